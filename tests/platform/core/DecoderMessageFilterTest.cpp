#include "platform/core/DecoderMessageFilter.h"

#include "tests/support/MediaFixtures.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

Q_LOGGING_CATEGORY(lcProgramOwn, "qv.test.own")

QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    return writer.write(image) ? bytes : QByteArray();
}

// Decodes the picture as the vault does, on this thread or on another one, and answers what
// reached standard error meanwhile.
std::string stderrWhileReading(const std::string& path, bool onAnotherThread)
{
    const auto read = [path] {
        QImageReader reader(QString::fromStdString(path));
        reader.read();
    };
    testing::internal::CaptureStderr();
    if (onAnotherThread)
        std::thread(read).join();
    else
        read();
    return testing::internal::GetCapturedStderr();
}

class DecoderMessageFilterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DecoderMessageFilter::install();
        ASSERT_TRUE(m_folder.isValid());
    }

    std::string write(const char* name, const QByteArray& bytes)
    {
        const QString path = m_folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        return path.toStdString();
    }

    QTemporaryDir m_folder;
};

// What the decoders say about damaged pictures, on any thread, never shows; the program's
// other warnings still do.
TEST_F(DecoderMessageFilterTest, onlyWhatTheDecodersSayIsLeftOut)
{
    const QByteArray tiff = encoded(detailedPicture(QSize(300, 200)), "tiff");
    ASSERT_FALSE(tiff.isEmpty()) << "Qt's TIFF plugin is installed";
    ASSERT_TRUE(writeJpegCutShort(m_folder.filePath("cut.jpg").toStdString()));
    ASSERT_TRUE(writeDecompressionBomb(m_folder.filePath("bomb.png").toStdString(), "png", QSize(30000, 30000)));
    struct Row {
        const char* name;
        std::string path;
    };
    const Row rows[] = {
        // libjpeg, through Qt's JPEG plugin: "Corrupt JPEG data: premature end of data segment".
        { "a JPEG cut short", m_folder.filePath("cut.jpg").toStdString() },
        // Qt's reader: "Rejecting image as it exceeds the current allocation limit".
        { "a picture over the allocation limit", m_folder.filePath("bomb.png").toStdString() },
        // libtiff, which prints by itself.
        { "a TIFF cut short", write("cut.tif", tiff.left(tiff.size() / 2)) },
        { "a TIFF whose directory is cut", write("headless.tif", tiff.left(12)) },
    };
    for (const Row& row : rows) {
        for (bool onAnotherThread : { false, true }) {
            SCOPED_TRACE(std::string(row.name) + (onAnotherThread ? ", on a worker thread" : ", on the main thread"));
            EXPECT_EQ(stderrWhileReading(row.path, onAnotherThread), "");
        }
    }

    testing::internal::CaptureStderr();
    qWarning("A warning without a category");
    qCWarning(lcProgramOwn, "A warning of the program's own");
    std::thread([] { qWarning("A warning from a worker"); }).join();
    const std::string shown = testing::internal::GetCapturedStderr();
    for (const char* line : { "A warning without a category\n", "qv.test.own: A warning of the program's own\n", "A warning from a worker\n" })
        EXPECT_NE(shown.find(line), std::string::npos) << line << " missing from:\n" << shown;
}

}
