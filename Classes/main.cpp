#include "Classes/QuelvarinAppDelegate.h"

#include "platform/ui/ApplicationMain.h"

int main(int argc, char** argv)
{
    return applicationMain(argc, argv, [] { return QuelvarinAppDelegate::createWithMainInterface(); });
}
