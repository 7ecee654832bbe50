/*
 * Checks that MailMessage builds a message which Python's standard e-mail parser reads back
 * exactly as built, and that contentTypeFor picks a MIME type from a kind and a file name. The
 * first test builds a message with a non-ASCII subject, a To entry carrying a smuggled header and
 * four attachments, then serializes it to a temporary file. It runs python3 on that file with the
 * embedded reader script and compares the JSON it prints with the expected text, comparing
 * attachment contents by SHA-256 digest. It skips when python3 cannot be found.
 */
#include "platform/core/FileSystem.h"
#include "platform/core/MailMessage.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Reads a message with Python's own e-mail parser and prints what a mail program would see.
const char* const kPythonReader = R"(
import email, email.policy, hashlib, json, sys
with open(sys.argv[1], 'rb') as f:
    message = email.message_from_binary_file(f, policy=email.policy.default)
parts = []
for part in message.iter_attachments():
    payload = part.get_payload(decode=True)
    parts.append({'name': part.get_filename(), 'type': part.get_content_type(), 'sha256': hashlib.sha256(payload).hexdigest()})
print(json.dumps({
    'from': str(message['From']), 'to': str(message['To']), 'subject': str(message['Subject']),
    'bcc': message['Bcc'] is not None, 'defects': len(message.defects),
    'body': message.get_body(('plain',)).get_content(), 'attachments': parts,
}, sort_keys=True, ensure_ascii=False))
)";

// Copies the string's bytes unchanged, so attachment contents can be written as literals,
// including non-ASCII bytes.
Value::Data bytesOf(const std::string& text)
{
    return Value::Data(text.begin(), text.end());
}

std::string sha256(const Value::Data& data)
{
    // Lowercase hex, matching what Python's hexdigest prints, so the two digests compare as plain
    // strings.
    return QCryptographicHash::hash(QByteArrayView(data.data(), qsizetype(data.size())), QCryptographicHash::Sha256).toHex().toStdString();
}

TEST(MailMessage, pythonsParserReadsTheMessageWithItsAttachmentsIntact)
{
    const QString python = QStandardPaths::findExecutable("python3");
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed";

    Value::Data binary;
    // Since 7 shares no factor with 256, the first 256 values of i * 7 truncated to a byte cover
    // every byte value, so the binary attachment includes bytes that any text encoding would
    // alter.
    for (int i = 0; i < 3000; ++i)
        binary.push_back(uint8_t(i * 7));
    const Value::Data pdf = bytesOf("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
    // Mixes CRLF and bare LF; the digest comparison shows that line endings inside an attachment
    // arrive unchanged.
    const Value::Data text = bytesOf("line one\r\nline two\n");

    MailMessage message;
    message.setFrom("owner@localhost");
    // Typed headers cannot add headers of their own.
    message.setTo({ "friend@example.org", "other@example.org\r\nBcc: spy@example.org" });
    // Non-ASCII letters, an em dash, CJK and a symbol, long enough that the header has to be
    // encoded and folded; the decoded subject must still equal this string.
    const std::string subject = "Urlaubsbilder: Grüße aus Köln — 東京 ✓ and a long tail of words to fold it";
    message.setSubject(subject);
    message.setBody("Hello,\nthe files are attached.\n");
    // A name with non-ASCII, double quotes and a semicolon, all of which must survive in the
    // filename parameter.
    message.addAttachment({ binary, "image", "Grüße ✓ \"quoted\"; name.jpg" });
    message.addAttachment({ pdf, "application", "report.pdf" });
    message.addAttachment({ text, "text", "notes.txt" });
    message.addAttachment({ bytesOf("x"), "application", "unknown.qqq" });

    QTemporaryDir folder;
    const std::string path = FileSystem::join(folder.path().toStdString(), "message.eml");
    ASSERT_TRUE(FileSystem::writeAtomically(path, message.serialize(1700000000, "0123456789abcdef")));

    QProcess process;
    // The script goes through -c and the message path becomes sys.argv[1].
    process.start(python, { "-c", kPythonReader, QString::fromStdString(path) });
    // A hung interpreter fails the test after 30 seconds instead of blocking it.
    ASSERT_TRUE(process.waitForFinished(30000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    // trimmed drops the newline that print adds.
    const std::string output = QString::fromUtf8(process.readAllStandardOutput()).trimmed().toStdString();

    // Keys appear in sorted order because the script passes sort_keys, with json.dumps' default ",
    // " and ": " separators; ensure_ascii=False keeps the subject and names unescaped, so they are
    // spliced in as they are.
    const std::string expected = std::string(R"({"attachments": [)")
        + R"({"name": "Grüße ✓ \"quoted\"; name.jpg", "sha256": ")" + sha256(binary) + R"(", "type": "image/jpeg"}, )"
        + R"({"name": "report.pdf", "sha256": ")" + sha256(pdf) + R"(", "type": "application/pdf"}, )"
        + R"({"name": "notes.txt", "sha256": ")" + sha256(text) + R"(", "type": "text/plain"}, )"
        + R"({"name": "unknown.qqq", "sha256": ")" + sha256(bytesOf("x")) + R"(", "type": "application/octet-stream"}], )"
        + R"("bcc": false, "body": "Hello,\nthe files are attached.\n", "defects": 0, "from": "owner@localhost", )"
        + R"("subject": ")" + subject + R"(", "to": "friend@example.org, other@example.org"})";
    EXPECT_EQ(output, expected);
}

TEST(MailMessage, contentTypesFollowTheKindAndTheFileName)
{
    struct Case {
        const char* kind;
        const char* name;
        const char* expected;
    };
    // The expected type depends on both inputs: a.PNG shows the extension matched regardless of
    // case, an image kind with a .pdf name falls back to octet-stream, a kind with a slash is used
    // as the whole type, and a text kind with an unknown extension gets octet-stream rather than
    // text/plain.
    const Case cases[] = {
        { "image", "a.PNG", "image/png" },
        { "video", "clip.mov", "video/quicktime" },
        { "audio", "song.mp3", "audio/mpeg" },
        { "application", "sheet.xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet" },
        { "image", "not-a-picture.pdf", "application/octet-stream" },
        { "image/gif", "anything.bin", "image/gif" },
        { "text", "notes.zzq", "application/octet-stream" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(MailMessage::contentTypeFor(c.kind, c.name), c.expected) << c.kind << " " << c.name;
}

} // namespace
