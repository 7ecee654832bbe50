#pragma once

// A running server on 127.0.0.1 with a document root in a temporary folder and a small
// "/files" handler standing in for the web file manager:
//   /files/list           sendString with the request's parameters
//   /files/upload         records the upload, optionally moves its file away, redirects to "/"
//   /files/missing        handleResourceNotFound
//   /files/method         handleUnknownMethod
//   /files/shrinking      serves a file that is cut short after its header was promised
//   /files/later          answers from a background thread, when `releaseLater` is set

#include "FileManagerControllers/HTTPFileManager/HTTPConnection.h"
#include "FileManagerControllers/HTTPFileManager/HTTPServer.h"
#include "platform/core/NotificationCenter.h"
#include "tests/support/LoopbackClient.h"

#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>

// What the Wi-Fi transfer screen reads from a dying connection, taken during the notice.
struct DeathNotice {
    std::weak_ptr<HTTPConnection> connection;
    int32_t bodyReadCount { 0 };
    int32_t bodyLength { 0 };
    HTTPConnection::Parameters params;
};

// The Host field the server accepts from a local client.
inline std::string hostField(uint16_t port)
{
    return "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
}

struct RecordedUpload {
    HTTPConnection::Parameters params;
    std::optional<std::string> uploadedFilePath;
    std::string storedContent;
};

class HTTPServerFixture : public ::testing::Test {
public:
    // Multipart form body with one file part named `fieldName`.
    static std::string multipartBody(const std::string& boundary, const std::string& fileName,
        const std::string& content, const std::string& fieldName = "newfile");
    static std::string uploadRequest(uint16_t port, const std::string& boundary, const std::string& body,
        const std::string& path = "/files/upload");
    std::string uploadRequest(const std::string& boundary, const std::string& body, const std::string& path = "/files/upload") const
    {
        return uploadRequest(port(), boundary, body, path);
    }

protected:
    void SetUp() override;
    void TearDown() override;

    std::string root() const { return m_root; }
    std::string writeFile(const std::string& relativePath, const std::string& contents) const;
    uint16_t port() const { return server->port(); }
    std::string hostField() const { return ::hostField(port()); }
    std::string get(const std::string& path, const std::string& extraHeaders = "") const
    {
        return "GET " + path + " HTTP/1.1\r\n" + hostField() + extraHeaders + "\r\n";
    }
    std::vector<std::string> uploadFolderEntries() const;

    QTemporaryDir folder;
    std::shared_ptr<HTTPServer> server;
    std::vector<RecordedUpload> uploads;
    bool moveUploads { true };
    std::atomic<bool> releaseLater { false };
    std::vector<std::string> progress;
    std::vector<std::string> started;
    std::vector<DeathNotice> died;

private:
    std::string m_root;
    NotificationObserver m_progressObserver;
    NotificationObserver m_startedObserver;
    NotificationObserver m_diedObserver;
};
