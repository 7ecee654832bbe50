/*
 * Drives MailComposeViewController inside a window. Sending writes the typed headers and a base64
 * body to one file in the outbox directory and reports Sent to the delegate. Cancelling writes
 * nothing, and a plain file where the outbox folder should be makes a send report Failed with an
 * error text. Before each test the fixture presents a composer with one attachment; afterwards it
 * clears the sender variable and the root controller.
 */
#include "tests/platform/ui/UiTestFixture.h"

#include "platform/core/FileSystem.h"
#include "platform/ui/MailComposeViewController.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"

#include <cstdlib>

namespace {

class ResultRecorder : public MailComposeViewControllerDelegate {
public:
    void mailComposeControllerDidFinishWithResult(MailComposeViewController&, MailComposeResult result, const std::string& error) override
    {
        results.push_back(result);
        errors.push_back(error);
    }
    // Both vectors grow together, one entry per callback, so index i of each belongs to the same
    // call.
    std::vector<MailComposeResult> results;
    std::vector<std::string> errors;
};

class MailComposer : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        presenter = std::make_shared<ViewController>();
        window->setRootViewController(presenter);
        composer = std::make_shared<MailComposeViewController>();
        composer->setMailComposeDelegate(recorder);
        // Only the fixture's composer carries this three-byte attachment; the send test builds its
        // own composer without it.
        composer->addAttachmentData(Value::Data { 1, 2, 3 }, "application", "data.bin");
        presenter->presentViewController(composer, false);
        driver().runPending();
    }

    void TearDown() override
    {
        ::unsetenv("QUELVARIN_MAIL_FROM");
        window->setRootViewController(nullptr);
        UiTest::TearDown();
    }

    std::shared_ptr<ViewController> presenter;
    std::shared_ptr<MailComposeViewController> composer;
    // Made at construction, before SetUp, so both composers in a test report to the same recorder.
    std::shared_ptr<ResultRecorder> recorder = std::make_shared<ResultRecorder>();
};

TEST_F(MailComposer, sendWritesWhatTheUserTypedIntoThePrivateOutbox)
{
    ::setenv("QUELVARIN_MAIL_FROM", "me@example.org", 1);
    // The fixture's composer is dismissed and replaced by one created after the variable is set.
    composer = std::make_shared<MailComposeViewController>();
    composer->setMailComposeDelegate(recorder);
    presenter->dismissViewControllerAnimated(false);
    presenter->presentViewController(composer, false);
    driver().runPending();

    driver().tap(*composer->toField());
    driver().typeText("a@example.org, b@example.org");
    driver().tap(*composer->subjectField());
    driver().typeText("Hello");
    // Near its top: the keyboard covers the rest.
    driver().tapAt(TestDriver::screenPoint(*composer->bodyView(), QPointF(160, 20)));
    driver().typeText("See you.");
    // The right bar button sends; the recorder must then hold exactly one Sent.
    driver().tap(*composer->navigationBar()->rightView());
    ASSERT_EQ(recorder->results, (std::vector<MailComposeResult> { MailComposeResult::Sent }));

    // Exactly one file is in the outbox, and its path must be the one the composer reports as its
    // last message.
    const auto names = FileSystem::listDirectory(MailComposeViewController::outboxDirectory());
    ASSERT_EQ(names.size(), 1u);
    const std::string path = FileSystem::join(MailComposeViewController::outboxDirectory(), names[0]);
    EXPECT_EQ(path, composer->lastMessagePath());
    auto text = FileSystem::readTextFile(path);
    ASSERT_TRUE(text);
    // Each header line must end in CR LF.
    for (const char* line : { "From: me@example.org\r\n", "To: a@example.org, b@example.org\r\n", "Subject: Hello\r\n" })
        EXPECT_NE(text->find(line), std::string::npos) << line;
    EXPECT_NE(text->find("U2VlIHlvdS4="), std::string::npos) << "the body, in base64";
}

TEST_F(MailComposer, cancelWritesNothingAndAnUnwritableOutboxFails)
{
    // With no sender variable set, the default address must end in an at-sign followed by
    // localhost; only the part from the first @ on is compared.
    EXPECT_EQ(MailComposeViewController::senderAddress().substr(MailComposeViewController::senderAddress().find('@')), "@localhost");
    driver().tap(*composer->navigationBar()->leftView());
    EXPECT_EQ(recorder->results, (std::vector<MailComposeResult> { MailComposeResult::Cancelled }));
    // Cancelling must not even create the outbox directory.
    EXPECT_FALSE(FileSystem::exists(MailComposeViewController::outboxDirectory()));

    // A file where the outbox folder belongs: the message cannot be kept, and says so.
    ASSERT_TRUE(FileSystem::writeAtomically(MailComposeViewController::outboxDirectory(), std::string("in the way")));
    composer->setToRecipients({ "a@example.org" });
    // send() is called directly, not through the bar button, after one recipient is set.
    composer->send();
    // Two results: the Cancelled from the left button, then this send.
    ASSERT_EQ(recorder->results.size(), 2u);
    EXPECT_EQ(recorder->results[1], MailComposeResult::Failed);
    EXPECT_FALSE(recorder->errors[1].empty());
    // A failed send leaves the last message path empty.
    EXPECT_TRUE(composer->lastMessagePath().empty());
}

} // namespace
