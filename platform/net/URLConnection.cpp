/*
 * Runs one GET per connection through a process-wide QNetworkAccessManager and ends it at most
 * once through finish, whichever comes first of a bad address, an oversized body, the reply's end
 * or the time-out. start makes the connection own itself through m_keepAlive, and every Qt and
 * timer callback holds only a weak pointer, so the connection lives until finish drops that
 * self-reference and any pointer the caller kept is released. finish takes down the timer and the
 * reply before it calls the completion with the bytes gathered so far; cancel clears the
 * completion first, so that teardown reports nothing.
 */
#include "platform/net/URLConnection.h"

#include "platform/core/RunLoop.h"
#include "platform/core/Timer.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

// Created on first use and never destroyed here, so it outlives every reply it hands out.
QNetworkAccessManager& networkAccessManager()
{
    // One per process, on the main thread, where every connection runs.
    static auto* manager = new QNetworkAccessManager;
    return *manager;
}

}

std::shared_ptr<URLConnection> URLConnection::start(const QUrl& url, double timeoutSeconds, Completion completion,
    size_t maximumBytes)
{
    std::shared_ptr<URLConnection> connection(new URLConnection);
    connection->m_completion = std::move(completion);
    connection->m_maximumBytes = maximumBytes;
    // The self-reference that keeps the connection alive with no outside owner; finish moves it
    // out, and only then can the connection be destroyed.
    connection->m_keepAlive = connection;
    if (!url.isValid() || (url.scheme() != "http" && url.scheme() != "https") || url.host().isEmpty()) {
        // Reported on the next turn, like any other ending, never inside the caller's call.
        std::weak_ptr<URLConnection> weak = connection;
        dispatchAsyncMain([weak] {
            if (auto self = weak.lock())
                self->finish(Error { Error::Kind::BadAddress, 0, "unsupported address" });
        });
        return connection;
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferNetwork);
    QNetworkReply* reply = networkAccessManager().get(request);
    connection->m_reply = reply;
    std::weak_ptr<URLConnection> weak = connection;
    // The handlers use the reply as their context object, so they go with it; the m_reply check
    // makes a signal that arrives after finish has let go of the reply do nothing.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [weak, reply] {
        auto self = weak.lock();
        if (!self || self->m_reply != reply)
            return;
        QByteArray chunk = reply->readAll();
        // Example: with the default limit of 8,388,608 bytes, 8,388,000 bytes held plus a
        // 1,000-byte chunk exceed it, so the request fails with TooLarge and the completion gets
        // only the 8,388,000 bytes read before.
        if (self->m_data.size() + size_t(chunk.size()) > self->m_maximumBytes) {
            self->finish(Error { Error::Kind::TooLarge, 0, "the reply is too large" });
            return;
        }
        self->m_data.insert(self->m_data.end(), chunk.begin(), chunk.end());
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [weak, reply] {
        auto self = weak.lock();
        if (!self || self->m_reply != reply)
            return;
        QByteArray rest = reply->readAll();
        if (self->m_data.size() + size_t(rest.size()) > self->m_maximumBytes) {
            self->finish(Error { Error::Kind::TooLarge, 0, "the reply is too large" });
            return;
        }
        self->m_data.insert(self->m_data.end(), rest.begin(), rest.end());
        int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A transport failure shows as an error with no HTTP status; an error reply that still
        // carries a status, such as 404, and a finished reply with status 0 and no error both go
        // to the HTTPStatus branch.
        if (reply->error() != QNetworkReply::NoError && status == 0) {
            self->finish(Error { Error::Kind::Network, 0, reply->errorString().toStdString() });
        } else if (status < 200 || status > 299) {
            self->finish(Error { Error::Kind::HTTPStatus, status, "HTTP status " + std::to_string(status) });
        } else {
            self->finish(std::nullopt);
        }
    });
    // The timer holds only a weak pointer too, and finish invalidates it, so a firing after the
    // end finds nothing to do.
    connection->m_timeout = Timer::singleShot(timeoutSeconds, [weak] {
        if (auto self = weak.lock())
            self->finish(Error { Error::Kind::TimedOut, 0, "the request timed out" });
    });
    return connection;
}

URLConnection::~URLConnection()
{
    if (m_timeout)
        m_timeout->invalidate();
    if (m_reply) {
        m_reply->disconnect();
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void URLConnection::cancel()
{
    // Clearing the completion first makes the teardown in finish report nothing; a connection that
    // has already finished is left as it is.
    m_completion = nullptr;
    finish(std::nullopt);
}

void URLConnection::finish(const std::optional<Error>& error)
{
    // Once only: everything is taken down before the completion runs, which may start anew.
    auto self = std::move(m_keepAlive);
    if (!self)
        return;
    if (m_timeout) {
        m_timeout->invalidate();
        m_timeout.reset();
    }
    if (m_reply) {
        QNetworkReply* reply = m_reply;
        m_reply = nullptr;
        reply->disconnect();
        if (reply->isRunning())
            reply->abort();
        reply->deleteLater();
    }
    // Moved into a local before the call, so a completion that starts another connection finds the
    // member already empty; `self` keeps this object, and so m_data, alive until the call returns.
    auto completion = std::move(m_completion);
    m_completion = nullptr;
    if (completion)
        completion(m_data, error);
}
