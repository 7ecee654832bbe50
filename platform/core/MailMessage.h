#pragma once

// An e-mail message with attachments, written as RFC 5322 text with MIME parts: the mail
// composer stand-in keeps what it "sends" in this form.
//
// Everything typed goes into headers safely: an address ends at its first line break, other
// header values lose their control characters (so no one can add a header), a subject outside ASCII is
// written as RFC 2047 encoded words, and attachment names as RFC 2231 parameters in UTF-8.
// The body and every attachment are base64; an attachment's content type is the one given
// when it is a full type ("image/png"), or else found from the file name's extension within
// the given kind ("image" and "photo.jpg" give "image/jpeg"; an unknown one gives
// "application/octet-stream").

#include "platform/core/Value.h"

#include <ctime>
#include <string>
#include <vector>

struct MailAttachment {
    Value::Data data;
    std::string mimeType;
    std::string fileName;
};

class MailMessage {
public:
    const std::string& from() const { return m_from; }
    void setFrom(const std::string& from) { m_from = from; }
    const std::vector<std::string>& to() const { return m_to; }
    void setTo(const std::vector<std::string>& to) { m_to = to; }
    const std::string& subject() const { return m_subject; }
    void setSubject(const std::string& subject) { m_subject = subject; }
    const std::string& body() const { return m_body; }
    void setBody(const std::string& body) { m_body = body; }
    const std::vector<MailAttachment>& attachments() const { return m_attachments; }
    void addAttachment(MailAttachment attachment) { m_attachments.push_back(std::move(attachment)); }

    // The whole message with CRLF line ends, dated `date`; `uniqueId` (letters and digits)
    // makes the message id and the part boundary.
    std::string serialize(std::time_t date, const std::string& uniqueId) const;

    static std::string contentTypeFor(const std::string& mimeType, const std::string& fileName);

private:
    std::string m_from;
    std::vector<std::string> m_to;
    std::string m_subject;
    std::string m_body;
    std::vector<MailAttachment> m_attachments;
};
