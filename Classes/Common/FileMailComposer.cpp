/*
 * Builds a mail composer with the given files attached, in two passes. The first pass sums the
 * sizes the file system reports and reads no bytes; the second reads each file, counts its real
 * length against the same limit and attaches it. Any refusal shows an alert and returns nullptr,
 * and a composer already built is dropped with it.
 */
#include "Classes/Common/FileMailComposer.h"

#include "Classes/Common/DataModel/File.h"
#include "Classes/Common/Utils.h"
#include "platform/core/FileSystem.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/ui/MailComposeViewController.h"
#include "platform/ui/NavigationBar.h"

namespace {

// A fixed English title, as the refusal has always read.
constexpr const char* kFailedTitle = "Failed!";

// Shows the localized message under the fixed title; each caller returns nullptr right after.
void refuse(const char* messageKey)
{
    showAlertMessage(localizedString(messageKey), kFailedTitle);
}

} // namespace

std::shared_ptr<MailComposeViewController> FileMailComposer::composerForFiles(const std::vector<std::shared_ptr<File>>& files,
    std::weak_ptr<MailComposeViewControllerDelegate> delegate)
{
    uint64_t total = 0;
    for (const auto& file : files) {
        // A null file is refused the same way as one whose size cannot be read.
        auto size = file ? FileSystem::fileSize(file->path()) : std::nullopt;
        if (!size) {
            refuse("DataEmailReadErrorMsg");
            return nullptr;
        }
        total += *size;
        // Checked after each addition, so a 10 MiB file followed by a 6 MiB one (16 MiB in all) is
        // refused at the second.
        if (total > MaxEmailAttachmentBytes) {
            refuse("DataEmailErrorMsg");
            return nullptr;
        }
    }

    // Only reached once every size has passed.
    auto composer = std::make_shared<MailComposeViewController>();
    composer->setMailComposeDelegate(std::move(delegate));
    composer->navigationBar()->setBarStyle(BarStyle::Black);
    uint64_t attached = 0;
    for (const auto& file : files) {
        auto bytes = FileSystem::readFile(file->path());
        if (!bytes) {
            refuse("DataEmailReadErrorMsg");
            return nullptr;
        }
        // A file that grew since its size was read still counts against the limit.
        attached += bytes->size();
        if (attached > MaxEmailAttachmentBytes) {
            refuse("DataEmailErrorMsg");
            return nullptr;
        }
        composer->addAttachmentData(*bytes, Utils::getMIMETypeForFileType(file->type()), file->name());
    }
    return composer;
}
