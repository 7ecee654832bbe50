/*
 * Builds the compose screen, and Send writes the message to an outbox folder. Recipients, subject,
 * body and attachments live in m_message and may be set before the view exists. viewDidLoad copies
 * them into the fields, and after that the setters update both. send reads the fields back,
 * serialises the message to a uniquely named .eml file, and finish reports the result to the
 * delegate. Send is enabled only while the To field yields an address.
 */
#include "platform/ui/MailComposeViewController.h"

#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

#include <QDateTime>
#include <QLocale>
#include <QUuid>

#include <algorithm>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace {

constexpr double kBarHeight = 44;
constexpr double kFieldHeight = 36;
constexpr double kMargin = 8;
constexpr double kCaptionWidth = 62;
constexpr double kFontSize = 15;

// Tries the password entry of the effective user, then USER, then the fixed "user"; empty names
// count as missing.
std::string loginName()
{
    if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_name && *entry->pw_name)
        return entry->pw_name;
    if (const char* user = std::getenv("USER"); user && *user)
        return user;
    return "user";
}

std::shared_ptr<Label> caption(const std::string& text, double top)
{
    auto label = std::make_shared<Label>(QRectF(kMargin, top, kCaptionWidth, kFieldHeight));
    label->setText(text);
    label->setTextColor(Qt::gray);
    label->setFont(Font::systemFont(kFontSize));
    return label;
}

// The attachments list lies under the fields, one line per file up to a few, and the body
// under it; both follow the list's length, also for files attached once the screen is built.
constexpr double kAttachmentLineHeight = 18;
constexpr double kAttachmentListMaximum = 120;
constexpr double kAttachmentListGap = 4;

// One line per attachment, capped at 120 points, with the body placed under the list. Example: a
// list top of 122 with 3 files gives height 54 and a body top of 122 + 54 + 4 = 180. With no files
// the gap is taken back, so the body starts at 118, right under the last separator. The body's
// height never goes negative.
void placeAttachmentList(Label& list, View& body, size_t count, double screenHeight)
{
    const double height = std::min(kAttachmentListMaximum, kAttachmentLineHeight * double(count));
    list.setFrame(QRectF(list.frame().left(), list.frame().top(), list.frame().width(), height));
    const double bodyTop = list.frame().top() + height + (height > 0 ? kAttachmentListGap : -kAttachmentListGap);
    body.setFrame(QRectF(body.frame().left(), bodyTop, body.frame().width(), std::max(0.0, screenHeight - bodyTop)));
}

std::shared_ptr<View> separator(double top, double width)
{
    auto line = std::make_shared<View>(QRectF(0, top, width, 1));
    line->setBackgroundColor(QColor(200, 200, 200));
    line->setAutoresizingMask(AutoresizingFlexibleWidth);
    return line;
}

} // namespace

MailComposeViewController::MailComposeViewController()
{
    m_message.setFrom(senderAddress());
}

MailComposeViewController::~MailComposeViewController() = default;

// An environment-supplied address when set and not empty, else the login name at localhost.
std::string MailComposeViewController::senderAddress()
{
    if (const char* from = std::getenv("QUELVARIN_MAIL_FROM"); from && *from)
        return from;
    return loginName() + "@localhost";
}

std::string MailComposeViewController::outboxDirectory()
{
    return FileSystem::join(Paths::homeDirectory(), "Outbox");
}

void MailComposeViewController::setToRecipients(const std::vector<std::string>& recipients)
{
    m_message.setTo(recipients);
    if (m_toField) {
        std::string shown;
        for (const auto& address : recipients)
            shown += (shown.empty() ? "" : ", ") + address;
        m_toField->setText(shown);
        updateSendButton();
    }
}

// Before the view loads, the stored list is returned. After that, the To field is split at commas,
// trimmed and emptied parts dropped, so "a, , b" gives two entries.
std::vector<std::string> MailComposeViewController::typedRecipients() const
{
    std::vector<std::string> recipients;
    if (!m_toField)
        return m_message.to();
    const QStringList parts = QString::fromStdString(m_toField->text()).split(QChar(','), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        if (const QString address = part.trimmed(); !address.isEmpty())
            recipients.push_back(address.toStdString());
    }
    return recipients;
}

void MailComposeViewController::updateSendButton()
{
    if (m_sendItem)
        m_sendItem->setEnabled(!typedRecipients().empty());
}

void MailComposeViewController::setSubject(const std::string& subject)
{
    m_message.setSubject(subject);
    if (m_subjectField)
        m_subjectField->setText(subject);
}

void MailComposeViewController::setMessageBody(const std::string& body)
{
    m_message.setBody(body);
    if (m_bodyView)
        m_bodyView->setText(body);
}

void MailComposeViewController::addAttachmentData(const Value::Data& data, const std::string& mimeType, const std::string& fileName)
{
    m_message.addAttachment({ data, mimeType, fileName });
    // Only after loading; before that, viewDidLoad builds the list from the stored attachments.
    if (m_attachmentsLabel) {
        m_attachmentsLabel->setText(attachmentsSummary());
        placeAttachmentList(*m_attachmentsLabel, *m_bodyView, m_message.attachments().size(), view()->bounds().height());
    }
}

std::string MailComposeViewController::attachmentsSummary() const
{
    std::string summary;
    // The C locale and SI units make 1500 bytes read as 1.5 kB whatever the system locale.
    const QLocale locale = QLocale::c();
    for (const auto& attachment : m_message.attachments()) {
        if (!summary.empty())
            summary += "\n";
        summary += attachment.fileName + " ("
            + locale.formattedDataSize(qint64(attachment.data.size()), 1, QLocale::DataSizeSIFormat).toStdString() + ")";
    }
    return summary;
}

const std::shared_ptr<NavigationBar>& MailComposeViewController::navigationBar()
{
    // Loads the view first, since the bar is made in viewDidLoad.
    view();
    return m_navigationBar;
}

void MailComposeViewController::loadView()
{
    ViewController::loadView();
    view()->setBackgroundColor(Qt::white);
}

void MailComposeViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    const double width = view()->bounds().width();
    const double height = view()->bounds().height();
    // Handlers hold the controller weakly, so the bar items and the field do not keep it alive,
    // and a tap after it is gone does nothing.
    std::weak_ptr<MailComposeViewController> weakSelf = std::static_pointer_cast<MailComposeViewController>(sharedController());
    auto action = [weakSelf](void (MailComposeViewController::*member)()) {
        return [weakSelf, member](BarButtonItem&) {
            if (auto self = weakSelf.lock())
                ((*self).*member)();
        };
    };

    m_navigationBar = std::make_shared<NavigationBar>(QRectF(0, 0, width, kBarHeight));
    auto item = std::make_shared<NavigationItem>("New Message");
    item->setLeftBarButtonItem(std::make_shared<BarButtonItem>(BarButtonSystemItem::Cancel, action(&MailComposeViewController::cancel)));
    m_sendItem = std::make_shared<BarButtonItem>("Send", BarButtonItemStyle::Done, action(&MailComposeViewController::send));
    item->setRightBarButtonItem(m_sendItem);
    m_navigationBar->setItems({ item });
    view()->addSubview(m_navigationBar);

    // Each row adds a caption, an input and a one-point separator, moving top down 37 points: To
    // ends at 81, Subject at 118.
    double top = kBarHeight;
    auto field = [&](const std::string& title) {
        view()->addSubview(caption(title, top));
        auto input = std::make_shared<TextField>(QRectF(kMargin + kCaptionWidth, top, width - kCaptionWidth - 2 * kMargin, kFieldHeight));
        input->setFont(Font::systemFont(kFontSize));
        input->setContentVerticalAlignment(ContentVerticalAlignment::Center);
        input->setAutoresizingMask(AutoresizingFlexibleWidth);
        view()->addSubview(input);
        top += kFieldHeight;
        view()->addSubview(separator(top, width));
        top += 1;
        return input;
    };
    m_toField = field("To:");
    m_subjectField = field("Subject:");
    m_toField->addTarget(ControlEventEditingChanged, [weakSelf](Control&) {
        if (auto self = weakSelf.lock())
            self->updateSendButton();
    });
    // Copies values set before loading into the fields, which also sets Send's state.
    setToRecipients(m_message.to());
    setSubject(m_message.subject());

    m_attachmentsLabel = std::make_shared<Label>();
    m_attachmentsLabel->setFont(Font::systemFont(13));
    m_attachmentsLabel->setTextColor(QColor(40, 90, 180));
    m_attachmentsLabel->setNumberOfLines(0);
    m_attachmentsLabel->setText(attachmentsSummary());
    // Starts four points under the separator with no height; placeAttachmentList then sizes it and
    // moves the body.
    m_attachmentsLabel->setFrame(QRectF(kMargin, top + kAttachmentListGap, width - 2 * kMargin, 0));
    m_attachmentsLabel->setAutoresizingMask(AutoresizingFlexibleWidth);
    view()->addSubview(m_attachmentsLabel);

    m_bodyView = std::make_shared<TextView>(QRectF(0, top, width, std::max(0.0, height - top)));
    m_bodyView->setFont(Font::systemFont(kFontSize));
    m_bodyView->setText(m_message.body());
    m_bodyView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    view()->addSubview(m_bodyView);
    placeAttachmentList(*m_attachmentsLabel, *m_bodyView, m_message.attachments().size(), height);
}

void MailComposeViewController::send()
{
    // As on the phone, a message goes nowhere without a recipient: Send waits for one.
    const auto recipients = typedRecipients();
    if (recipients.empty())
        return;
    // Without a loaded view, the message keeps what the setters stored.
    if (m_toField) {
        m_message.setTo(recipients);
        m_message.setSubject(m_subjectField->text());
        m_message.setBody(m_bodyView->text());
    }
    const std::string folder = outboxDirectory();
    const std::string uniqueId = QUuid::createUuid().toString(QUuid::Id128).toStdString();
    // UTC time to the second plus the first eight hex digits of the id also passed to serialize,
    // so messages sent in the same second get different names.
    const std::string name = QDateTime::currentDateTimeUtc().toString("yyyyMMdd-HHmmss").toStdString() + "-" + uniqueId.substr(0, 8) + ".eml";
    const std::string path = FileSystem::join(folder, name);
    const std::string text = m_message.serialize(std::time(nullptr), uniqueId);
    // On failure the delegate gets Failed with a message and no path is recorded.
    if (!FileSystem::createDirectory(folder, 0700) || !FileSystem::writeAtomically(path, text)) {
        finish(MailComposeResult::Failed, "The message could not be written to the outbox.");
        return;
    }
    m_lastMessagePath = path;
    finish(MailComposeResult::Sent, {});
}

void MailComposeViewController::cancel()
{
    finish(MailComposeResult::Cancelled, {});
}

void MailComposeViewController::finish(MailComposeResult result, const std::string& error)
{
    // Keeps the controller alive through the delegate call, even if the delegate lets its last
    // reference go.
    auto protector = sharedController();
    if (auto delegate = m_delegate.lock())
        delegate->mailComposeControllerDidFinishWithResult(*this, result, error);
}
