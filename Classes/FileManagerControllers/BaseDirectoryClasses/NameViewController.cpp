/*
 * The shared base of the name screens. viewDidLoad builds a label and a field from the subclass's
 * layout(), and viewDidAppear opens the keyboard. A subclass action then reads typedName() and
 * passes it through checkName() before writing. It calls close() to dismiss the keyboard and pop
 * the screen. A failed check only alerts and leaves the screen in place.
 */
#include "Classes/FileManagerControllers/BaseDirectoryClasses/NameViewController.h"

#include "Classes/Common/DataModel/Directory.h"
#include "Classes/Common/FileManager.h"
#include "Classes/Common/Utils.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/core/StringFormat.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

void NameViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    view()->setBackgroundColor(Qt::white);
    // Both views span the width minus 20-point margins on each side: a 320-point view gives
    // 280-point-wide frames.
    const double width = view()->bounds().width();
    // layout() is pure virtual and called once here, so the subclass's values must be ready by
    // viewDidLoad.
    const Layout parts = layout();

    m_lblText = std::make_shared<Label>(QRectF(20, 20, width - 40, 20));
    Utils::setTextStyle(1, m_lblText);
    m_lblText->setText(localizedString(parts.labelKey));
    view()->addSubview(m_lblText);

    m_txtName = std::make_shared<TextField>(QRectF(20, 40, width - 40, 34));
    m_txtName->setBorderStyle(TextBorderStyle::RoundedRect);
    m_txtName->setBackgroundColor(Qt::transparent);
    m_txtName->setTextAlignment(TextAlignment::Left);
    m_txtName->setContentVerticalAlignment(ContentVerticalAlignment::Center);
    Utils::setTextStyle(1, m_txtName);
    // Only a layout with a placeholder key gets the "Done" return key and this controller as the
    // field's delegate; the rename screen passes an empty one and gets neither.
    if (!parts.placeholderKey.empty()) {
        m_txtName->setPlaceholder(localizedString(parts.placeholderKey));
        m_txtName->setReturnKeyTitle("Done");
        m_txtName->setDelegate(std::static_pointer_cast<NameViewController>(sharedController()));
    }
    // The first text is pre-filled, such as the rename screen's current name.
    m_txtName->setText(parts.text);
    view()->addSubview(m_txtName);
}

void NameViewController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    // The keyboard opens as soon as the screen is there: typing the name is all it asks.
    m_txtName->becomeFirstResponder();
}

std::string NameViewController::typedName() const
{
    // Before viewDidLoad the field is null, and the answer is an empty string.
    return m_txtName ? m_txtName->text() : std::string();
}

void NameViewController::showValidationAlert(const std::string& message)
{
    showAlertMessage(message, localizedString("Validation"));
}

bool NameViewController::checkName(const std::string& typed, const std::string& fullName, const std::shared_ptr<Directory>& folder,
    const std::string& emptyKey)
{
    // Checks run in order: empty, then taken, then not allowed; only the first failure is shown.
    if (typed.empty()) {
        showValidationAlert(localizedString(emptyKey));
        return false;
    }
    // The full name is tested, so typing "a" to rename "b.txt" checks "a.txt" against the folder.
    if (Utils::isExistFileWithName(fullName, folder)) {
        showValidationAlert(formatString(localizedString("NameTakenErrorMsg"), typed));
        return false;
    }
    // The store refuses names that could leave the folder or clash with its own files; say so
    // here rather than fail later.
    if (!FileManager::isValidEntityName(fullName)) {
        showValidationAlert(formatString(localizedString("NameNotAllowedErrorMsg"), typed));
        return false;
    }
    return true;
}

void NameViewController::close(bool animated)
{
    // The keyboard is resigned before the pop.
    if (m_txtName)
        m_txtName->resignFirstResponder();
    // Without a navigation controller the screen only drops the keyboard and stays.
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(animated);
}
