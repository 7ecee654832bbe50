/*
 * Builds the alert and shows it on the calling thread, with no move to the main thread.
 */
#include "Classes/Common/ShowAlertMessage.h"

#include "platform/core/LocalizedStrings.h"
#include "platform/ui/AlertView.h"

void showAlertMessage(const std::string& message, const std::string& title)
{
    auto alert = std::make_shared<AlertView>(title, message, std::weak_ptr<AlertViewDelegate>(), localizedString("OK"));
    alert->show();
}
