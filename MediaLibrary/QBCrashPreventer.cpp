/*
 * Keeps each file's in-engine flag and the list of files between willParseFile and didParseFile.
 * The flag is saved to the store before the file is parsed. markCrasherFiles turns a flag still
 * set into an unsafe mark.
 */
#include "MediaLibrary/QBCrashPreventer.h"

#include "MediaLibrary/QBFile.h"
#include "MediaLibrary/QBFileParserQueue.h"
#include "MediaLibrary/QBMediaLibrary.h"
#include "MediaLibrary/QBThumbnailerQueue.h"
#include "platform/core/Log.h"

#include <algorithm>

QBCrashPreventer& QBCrashPreventer::sharedPreventer()
{
    static auto* preventer = new QBCrashPreventer;
    auto& thumbnailer = QBThumbnailerQueue::sharedThumbnailerQueue();
    auto& parser = QBFileParserQueue::sharedFileParserQueue();
    // Checked on every call, so the thumbnailer follows the parser's current queue each time the
    // preventer is fetched.
    if (thumbnailer.queue() != parser.queue())
        thumbnailer.setQueue(parser.queue());
    return *preventer;
}

void QBCrashPreventer::willParseFile(const std::shared_ptr<QBFile>& file)
{
    if (QBThumbnailerQueue::sharedThumbnailerQueue().queue() != QBFileParserQueue::sharedFileParserQueue().queue())
        logLine("Crash preventer: the thumbnailer and the parser do not share one queue");
    if (!m_parsedFiles.empty())
        logLine("Parsing multiple files at the same time. Crash preventer can't work accuratly.");
    file->setIsBeingParsed(true);
    // Saved before the file is listed or handed on, so the set flag is in the store while the
    // engine works.
    QBMediaLibrary::sharedMediaLibrary()->save();
    m_parsedFiles.push_back(file);
}

void QBCrashPreventer::didParseFile(const std::shared_ptr<QBFile>& file)
{
    file->setIsBeingParsed(false);
    // The cleared flag is not saved here; std::erase drops every entry holding this file.
    std::erase(m_parsedFiles, file);
}

bool QBCrashPreventer::isFileSafe(const std::shared_ptr<QBFile>& file) const
{
    return file && file->isSafe();
}

void QBCrashPreventer::markCrasherFiles()
{
    auto files = QBFile::allFiles();
    // An unreadable store marks nothing. Only files that allFiles returns, those on disk, are
    // looked at.
    if (!files)
        return;
    for (auto& file : *files) {
        if (file->isBeingParsed()) {
            file->setIsSafe(false);
            file->setIsBeingParsed(false);
        }
    }
}

void QBCrashPreventer::cancelAllFileParse()
{
    for (auto& file : m_parsedFiles)
        file->setIsBeingParsed(false);
    m_parsedFiles.clear();
    QBMediaLibrary::sharedMediaLibrary()->save();
}
