#pragma once

// Parses one file through the media engine: its tracks replace the file's track records and
// its length becomes the file's duration. A parse that fails or passes its deadline changes
// nothing, so the next update pass queues the file again.

#include "MediaLibrary/QBFileOperation.h"
#include "platform/media/MediaInfoParser.h"

#include <optional>

class QBParsingOperation : public QBFileOperation {
public:
    using QBFileOperation::QBFileOperation;

protected:
    void runEngine(const std::string& path, std::stop_token stop) override;
    void apply(QBFile& file) override;
    QBFileWorkQueue& owningQueue() override;

private:
    std::optional<MediaInfo> m_info;
};
