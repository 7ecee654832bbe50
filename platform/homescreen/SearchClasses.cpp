/*
 * Registers a class with three instance variables under the class named NSObject, and gives it no
 * methods.
 */
#include "platform/homescreen/HomeScreenClasses.h"
#include "platform/homescreen/RuntimeClass.h"

void registerSearchClasses()
{
    RuntimeClass::define("SPSearchResultDeserializer", RuntimeClass::named("NSObject"),
        { { "_data", "@\"NSData\"" }, { "_resultCount", "I" }, { "_domain", "i" } });
}
