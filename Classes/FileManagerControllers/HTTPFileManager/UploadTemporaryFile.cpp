#include "UploadTemporaryFile.h"

#include "platform/core/AtomicFileWriter.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"

#include <QUuid>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace {

// The failures a test has asked for, by operation; 0 for none. Writes may be taken up on a
// writer thread.
std::atomic<int> g_injectedCreateError = 0;
std::atomic<int> g_injectedWriteError = 0;
std::atomic<int> g_injectedSyncError = 0;
int g_lastCreateError = 0;

// Answers the injected error of an operation once, then forgets it.
int takeInjected(std::atomic<int>& slot)
{
    return slot.exchange(0);
}

// A sync that a test holds back.
std::mutex g_holdMutex;
std::condition_variable g_holdChanged;
bool g_holdNextSync = false;
bool g_syncHeld = false;

void waitWhileHeld()
{
    std::unique_lock lock(g_holdMutex);
    if (!std::exchange(g_holdNextSync, false))
        return;
    g_syncHeld = true;
    g_holdChanged.wait_for(lock, std::chrono::seconds(60), [] { return !g_syncHeld; });
    g_syncHeld = false;
}

}

void UploadTemporaryFile::failNext(Operation operation, int error)
{
    switch (operation) {
    case Operation::Create:
        g_injectedCreateError = error;
        break;
    case Operation::Write:
        g_injectedWriteError = error;
        break;
    case Operation::Sync:
        g_injectedSyncError = error;
        break;
    }
}

void UploadTemporaryFile::holdNextSync()
{
    std::lock_guard lock(g_holdMutex);
    g_holdNextSync = true;
}

bool UploadTemporaryFile::isSyncHeld()
{
    std::lock_guard lock(g_holdMutex);
    return g_syncHeld;
}

void UploadTemporaryFile::releaseHeldSync()
{
    std::lock_guard lock(g_holdMutex);
    g_holdNextSync = false;
    g_syncHeld = false;
    g_holdChanged.notify_all();
}

int UploadTemporaryFile::lastCreateError()
{
    return g_lastCreateError;
}

UploadTemporaryFile::UploadTemporaryFile(std::string path, int fd)
    : m_path(std::move(path))
    , m_fd(fd)
{
    m_buffer.reserve(kWriteBufferSize);
}

bool UploadTemporaryFile::startThread(std::thread& thread, void (UploadTemporaryFile::*work)())
{
    if (thread.joinable())
        return true;
    // Out of threads, the file is written without them: more slowly, never less safely.
    try {
        thread = std::thread([this, work] { (this->*work)(); });
        return true;
    } catch (const std::system_error& error) {
        logFormat("cannot start a thread for the upload file: %@", error.what());
        return false;
    }
}

std::unique_ptr<UploadTemporaryFile> UploadTemporaryFile::create(const std::string& folder)
{
    // Named as a write in progress: an upload cut short by a crash goes at the next start.
    std::string path = folder + "/" + std::string(AtomicFileWriter::temporaryNamePrefix)
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    int fd = -1;
    if (int injected = takeInjected(g_injectedCreateError))
        errno = injected;
    else
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        g_lastCreateError = errno;
        logFormat("cannot create the upload file %@: %@", path, std::strerror(errno));
        return nullptr;
    }
    g_lastCreateError = 0;
    return std::unique_ptr<UploadTemporaryFile>(new UploadTemporaryFile(std::move(path), fd));
}

UploadTemporaryFile::~UploadTemporaryFile()
{
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
        m_queueChanged.notify_all();
    }
    if (m_writer.joinable())
        m_writer.join();
    stopEarlySyncs();
    if (m_fd >= 0)
        ::close(m_fd);
    // Gone already when the vault took it.
    ::unlink(m_path.c_str());
}

void UploadTemporaryFile::write(std::span<const uint8_t> bytes)
{
    while (!bytes.empty() && !m_failed && !m_finished) {
        size_t take = std::min(bytes.size(), kWriteBufferSize - m_buffer.size());
        m_buffer.insert(m_buffer.end(), bytes.begin(), bytes.begin() + ptrdiff_t(take));
        bytes = bytes.subspan(take);
        if (m_buffer.size() == kWriteBufferSize)
            handOver();
    }
}

void UploadTemporaryFile::handOver()
{
    // A small upload never needs the thread; the first full buffer starts it.
    if (!startThread(m_writer, &UploadTemporaryFile::writeQueuedBuffers)) {
        writeAll(m_buffer);
        m_buffer.clear();
        return;
    }
    std::unique_lock lock(m_mutex);
    m_queueChanged.wait(lock, [&] { return m_queue.size() < kBuffersInFlight || m_failed; });
    if (m_failed) {
        m_buffer.clear();
        return;
    }
    m_queue.push_back(std::move(m_buffer));
    m_queueChanged.notify_all();
    // A buffer that has been written before has its pages already: no page faults, no
    // allocation while the upload streams.
    if (m_writtenBuffers.empty()) {
        lock.unlock();
        m_buffer = {};
        m_buffer.reserve(kWriteBufferSize);
        return;
    }
    m_buffer = std::move(m_writtenBuffers.back());
    m_writtenBuffers.pop_back();
}

void UploadTemporaryFile::writeQueuedBuffers()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_queueChanged.wait(lock, [&] { return !m_queue.empty() || m_closing; });
        if (m_queue.empty())
            break;
        auto buffer = std::move(m_queue.front());
        m_queue.pop_front();
        lock.unlock();
        if (!m_failed)
            writeAll(buffer);
        buffer.clear();
        lock.lock();
        m_writtenBuffers.push_back(std::move(buffer));
        // Room in the queue, or a failure that ends the waiting.
        m_queueChanged.notify_all();
    }
    if (!m_syncWhenClosing)
        return;
    auto whenDone = std::move(m_whenDone);
    lock.unlock();
    stopEarlySyncs();
    syncAndClose();
    if (whenDone)
        dispatchAsyncMain([whenDone = std::move(whenDone), stored = !m_failed, error = m_errorCode.load()] { whenDone(stored, error); });
}

bool UploadTemporaryFile::writeAll(const std::vector<uint8_t>& buffer)
{
    size_t written = 0;
    while (written < buffer.size()) {
        ssize_t n = -1;
        if (int injected = takeInjected(g_injectedWriteError))
            errno = injected;
        else
            n = ::write(m_fd, buffer.data() + written, buffer.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that takes nothing without an error is a full disk by another name.
            fail("write", n == 0 ? ENOSPC : errno);
            return false;
        }
        written += size_t(n);
    }
    m_written += written;
    if (m_written - m_syncedUpTo >= kEarlySyncInterval && startThread(m_earlySyncer, &UploadTemporaryFile::syncWhileWriting)) {
        m_syncedUpTo = m_written;
        std::lock_guard lock(m_mutex);
        m_earlySyncDue = true;
        m_earlySyncChanged.notify_all();
    }
    return true;
}

void UploadTemporaryFile::syncWhileWriting()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_earlySyncChanged.wait(lock, [&] { return m_earlySyncDue || m_earlySyncsStopping; });
        // A sync that is due still runs, so that what it finds is never left to chance.
        if (!m_earlySyncDue)
            return;
        m_earlySyncDue = false;
        lock.unlock();
        // A failure is reported to one sync of the file only, so this one must count: the
        // final sync would not hear of it again.
        int injected = takeInjected(g_injectedSyncError);
        if (!m_failed && (injected || ::fdatasync(m_fd) != 0))
            fail("sync", injected ? injected : errno);
        lock.lock();
    }
}

void UploadTemporaryFile::stopEarlySyncs()
{
    {
        std::lock_guard lock(m_mutex);
        m_earlySyncsStopping = true;
        m_earlySyncChanged.notify_all();
    }
    if (m_earlySyncer.joinable())
        m_earlySyncer.join();
}

void UploadTemporaryFile::finish(Completion whenDone)
{
    if (m_finished)
        return;
    if (!m_buffer.empty() && !m_failed)
        handOver();
    m_finished = true;
    if (!startThread(m_writer, &UploadTemporaryFile::writeQueuedBuffers)) {
        stopEarlySyncs();
        syncAndClose();
        dispatchAsyncMain([whenDone = std::move(whenDone), stored = !m_failed, error = m_errorCode.load()] { whenDone(stored, error); });
        return;
    }
    std::lock_guard lock(m_mutex);
    m_whenDone = std::move(whenDone);
    m_syncWhenClosing = true;
    m_closing = true;
    m_queueChanged.notify_all();
}

void UploadTemporaryFile::syncAndClose()
{
    waitWhileHeld();
    if (!m_failed) {
        int injected = takeInjected(g_injectedSyncError);
        if (injected || ::fsync(m_fd) != 0)
            fail("sync", injected ? injected : errno);
    }
    if (::close(m_fd) != 0 && !m_failed)
        fail("close", errno);
    m_fd = -1;
}

void UploadTemporaryFile::fail(const char* what, int error)
{
    logFormat("cannot %@ the upload file %@: %@", what, m_path, std::strerror(error));
    int none = 0;
    m_errorCode.compare_exchange_strong(none, error);
    m_failed = true;
}
