#pragma once

// A media library over a temporary app home, on the manual clock, with the shared work queue
// stopped unless a test starts it. Each test gets a fresh shared library. Work a test leaves
// queued stays behind in the stopped queue; its records belong to a closed store, so when a
// later test starts the queue those operations end at once without touching the engine.

#include "MediaLibrary/QBFile.h"
#include "MediaLibrary/QBFileParserQueue.h"
#include "MediaLibrary/QBMediaLibrary.h"
#include "MediaLibrary/QBThumbnailerQueue.h"
#include "platform/core/Clock.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Paths.h"
#include "platform/core/RunLoop.h"
#include "platform/store/ObjectContext.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

class MediaLibraryFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previousHome = Paths::homeDirectory();
        Paths::setHomeDirectory(m_home.path().toStdString());
        FileSystem::createDirectory(Paths::documentsDirectory());
        Clock::useManualClock();
        QBMediaLibrary::resetSharedMediaLibrary();
        library()->libraryDidDisappear();
    }

    void TearDown() override
    {
        library()->libraryDidDisappear();
        library()->applicationWillExit();
        QBMediaLibrary::resetSharedMediaLibrary();
        Clock::useRealClock();
        Paths::setHomeDirectory(m_previousHome);
    }

    static std::shared_ptr<QBMediaLibrary> library() { return QBMediaLibrary::sharedMediaLibrary(); }
    static std::shared_ptr<ObjectContext> context() { return library()->managedObjectContext(); }

    // Every queued file's work has ended and its end steps have run on the main thread.
    static bool waitForIdleQueue(double seconds = 60)
    {
        return RunLoop::runUntil([&] {
            return QBFileParserQueue::sharedFileParserQueue().fileCount() == 0
                && QBThumbnailerQueue::sharedThumbnailerQueue().fileCount() == 0;
        }, seconds);
    }

    // A file of `size` bytes in Documents (sparse, so big ones cost nothing).
    std::string documentWithSize(const std::string& name, uint64_t size = 10)
    {
        std::string path = FileSystem::join(Paths::documentsDirectory(), name);
        int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
        EXPECT_GE(fd, 0) << path;
        EXPECT_EQ(::ftruncate(fd, off_t(size)), 0);
        ::close(fd);
        return path;
    }

    static std::shared_ptr<QBFile> fileAt(const std::string& path)
    {
        auto found = context()->fetch<QBFile>({ "File", Predicate::equals("url", QBFile::fileURLStringFromPath(path)) });
        return found && found->size() == 1 ? found->front() : nullptr;
    }

    static std::vector<std::shared_ptr<QBFile>> allRecords()
    {
        return context()->fetch<QBFile>({ "File", {}, { { "title" } } }).value_or(std::vector<std::shared_ptr<QBFile>> {});
    }

    QTemporaryDir m_home;
    std::string m_previousHome;
};
