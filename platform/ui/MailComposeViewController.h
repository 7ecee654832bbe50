#pragma once

// The mail composer. There is no mail service here: "Send" writes the message, as RFC 5322
// text with its attachments as MIME parts, into the outbox folder of the app home
// (Outbox/, files of mode 0600), where a person or another program can pick it up.
//
// The screen has a bar with Cancel and Send, To and Subject fields, the attached files' names
// and sizes, and a body the user fills. Send is enabled only while To holds an address, and
// sends nothing without one. The sender is QUELVARIN_MAIL_FROM, or else the user's
// login at localhost. The delegate hears how it ended (sent, cancelled, or failed when the
// outbox could not be written) and takes the screen away; the composer never dismisses itself.

#include "platform/core/MailMessage.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>
#include <vector>

class BarButtonItem;
class Label;
class MailComposeViewController;
class NavigationBar;
class TextField;
class TextView;

enum class MailComposeResult { Cancelled = 0, Saved = 1, Sent = 2, Failed = 3 };

class MailComposeViewControllerDelegate {
public:
    virtual ~MailComposeViewControllerDelegate() = default;
    // `error` is empty unless the result is Failed.
    virtual void mailComposeControllerDidFinishWithResult(MailComposeViewController& controller, MailComposeResult result,
        const std::string& error)
        = 0;
};

class MailComposeViewController : public ViewController {
public:
    MailComposeViewController();
    ~MailComposeViewController() override;

    // Always true: the outbox takes every message.
    static bool canSendMail() { return true; }
    static std::string senderAddress();
    static std::string outboxDirectory();

    std::shared_ptr<MailComposeViewControllerDelegate> mailComposeDelegate() const { return m_delegate.lock(); }
    void setMailComposeDelegate(std::weak_ptr<MailComposeViewControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    void setToRecipients(const std::vector<std::string>& recipients);
    void setSubject(const std::string& subject);
    void setMessageBody(const std::string& body);
    void addAttachmentData(const Value::Data& data, const std::string& mimeType, const std::string& fileName);
    const std::vector<MailAttachment>& attachments() const { return m_message.attachments(); }

    // The screen's own bar (black when the presenter asks for it).
    const std::shared_ptr<NavigationBar>& navigationBar();
    const std::shared_ptr<TextField>& toField() { return loadedPart(m_toField); }
    const std::shared_ptr<TextField>& subjectField() { return loadedPart(m_subjectField); }
    const std::shared_ptr<TextView>& bodyView() { return loadedPart(m_bodyView); }
    // The attached files, one "name (size)" a line.
    const std::shared_ptr<Label>& attachmentsLabel() { return loadedPart(m_attachmentsLabel); }

    // The two bar buttons. Send does nothing while no recipient is typed.
    void send();
    const std::shared_ptr<BarButtonItem>& sendItem() { return loadedPart(m_sendItem); }
    void cancel();
    // The file the last send wrote; empty before.
    const std::string& lastMessagePath() const { return m_lastMessagePath; }

    void loadView() override;
    void viewDidLoad() override;

private:
    template<typename Part>
    const std::shared_ptr<Part>& loadedPart(const std::shared_ptr<Part>& part)
    {
        view();
        return part;
    }
    void finish(MailComposeResult result, const std::string& error);
    std::vector<std::string> typedRecipients() const;
    void updateSendButton();
    std::string attachmentsSummary() const;

    MailMessage m_message;
    std::weak_ptr<MailComposeViewControllerDelegate> m_delegate;
    std::shared_ptr<NavigationBar> m_navigationBar;
    std::shared_ptr<BarButtonItem> m_sendItem;
    std::shared_ptr<TextField> m_toField;
    std::shared_ptr<TextField> m_subjectField;
    std::shared_ptr<Label> m_attachmentsLabel;
    std::shared_ptr<TextView> m_bodyView;
    std::string m_lastMessagePath;
};
