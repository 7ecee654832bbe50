#pragma once

// Mailing vault files: a mail composer with the files attached, each under its own name and
// its kind's MIME type, ready to present. Shared by the browser and the photo viewer.
//
// The files' sizes are checked before any is read: more than MaxEmailAttachmentBytes in all
// is refused with the "DataEmailErrorMsg" alert, so a huge selection is never loaded.

#include <cstdint>
#include <memory>
#include <vector>

class File;
class MailComposeViewController;
class MailComposeViewControllerDelegate;

class FileMailComposer {
public:
    // 15 MiB: what a mail may carry in all.
    static constexpr uint64_t MaxEmailAttachmentBytes = 15'728'640;

    // nullptr after an alert when the files are too large together or one cannot be read.
    static std::shared_ptr<MailComposeViewController> composerForFiles(const std::vector<std::shared_ptr<File>>& files,
        std::weak_ptr<MailComposeViewControllerDelegate> delegate);
};
