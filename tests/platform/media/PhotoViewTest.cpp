/*
 * Tests the image pipeline behind a photo page. ImageCache keeps decoded images within a byte
 * budget, ImageRequestQueue decodes local files on request and answers through callbacks, and
 * PhotoView asks the queue for a preview and then the full picture, taking both from the shared
 * cache when it can. FilePhoto is a photo item whose version 1 is the JPEG written in SetUp. The
 * fixture empties the shared cache around each test, and TearDown waits for the queue to drain
 * before restoring its content limit, so no request from one test answers in the next.
 */
#include "platform/media/ImageCache.h"
#include "platform/media/ImageRequestQueue.h"
#include "platform/media/PhotoView.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"

#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// A 2000 by 1500 photo whose only URL is version 1; every other version answers an empty string.
class FilePhoto : public PhotoItem {
public:
    explicit FilePhoto(std::string url) : m_url(std::move(url)) { }
    std::shared_ptr<PhotoSource> photoSource() const override { return nullptr; }
    int index() const override { return 0; }
    QSizeF size() const override { return { 2000, 1500 }; }
    std::string caption() const override { return "beach"; }
    std::string URLForVersion(int version) const override { return version == 1 ? m_url : std::string {}; }

private:
    std::string m_url;
};

class PhotoViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ImageCache::shared().removeAll();
        QImage picture(2000, 1500, QImage::Format_RGB32);
        picture.fill(Qt::darkYellow);
        ASSERT_TRUE(picture.save(dir.filePath("beach.jpg"), "jpeg"));
        url = QUrl::fromLocalFile(dir.filePath("beach.jpg")).toString().toStdString();
    }
    void TearDown() override
    {
        ASSERT_TRUE(waitForQueue());
        ImageRequestQueue::mainQueue().setMaxContentLength(ImageRequestQueue::defaultMaxContentLength);
        ImageCache::shared().removeAll();
    }
    static bool waitForQueue()
    {
        // True once the queue has no outstanding requests, false if runUntil gives up first.
        return RunLoop::runUntil([] { return ImageRequestQueue::mainQueue().outstandingCount() == 0; });
    }

    QTemporaryDir dir;
    std::string url;
};

TEST(ImageCacheTest, evictsTheLeastRecentlyUsedPastItsBudgetAndEmptiesOnAMemoryWarning)
{
    QImage tile(100, 100, QImage::Format_RGB32); // 40,000 bytes
    ImageCache cache(100000);
    cache.storeImage(tile, "a");
    cache.storeImage(tile, "b");
    EXPECT_FALSE(cache.imageForKey("a").isNull()); // "a" is now the more recent
    // Storing c would make 120,000 bytes, over the 100,000 budget, so the least recently used
    // entry, b, is evicted, which leaves a and c at 80,000.
    cache.storeImage(tile, "c");
    EXPECT_TRUE(cache.hasImageForKey("a"));
    EXPECT_FALSE(cache.hasImageForKey("b"));
    EXPECT_EQ(cache.totalCost(), 80000u);
    // 200 by 200 at four bytes a pixel is 160,000 bytes, so nothing is stored and nothing is
    // evicted for it.
    cache.storeImage(QImage(200, 200, QImage::Format_RGB32), "huge");
    EXPECT_FALSE(cache.hasImageForKey("huge")) << "larger than the whole budget";
    EXPECT_EQ(cache.count(), 2u);
    // The memory warning empties this local cache as well, not only the shared one.
    Application::shared().simulateMemoryWarning();
    EXPECT_EQ(cache.count(), 0u);
    EXPECT_EQ(cache.totalCost(), 0u);
}

TEST_F(PhotoViewTest, theQueueServesLocalFilesWithinItsLimitsOnly)
{
    auto& queue = ImageRequestQueue::mainQueue();
    struct Case {
        std::string url;
        size_t limit;
        bool loads;
    };
    // A limit of 0 lets the file through, and 100 bytes is less than the JPEG, so the same file is
    // then refused. A remote URL and a missing file fail under any limit.
    const Case cases[] = {
        { url, 0, true },
        { url, 100, false },
        { "http://example.invalid/beach.jpg", 0, false },
        { QUrl::fromLocalFile(dir.filePath("missing.jpg")).toString().toStdString(), 0, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url + " limit " + std::to_string(c.limit));
        queue.setMaxContentLength(c.limit);
        QImage got;
        // Starts non-empty so that a callback which never ran cannot pass as a successful load.
        std::string error = "unanswered";
        queue.send(c.url, 64, false, [&](const QImage& image, const std::string& why) {
            got = image;
            error = why;
        });
        ASSERT_TRUE(waitForQueue());
        // In each case the image is null exactly when the error text is non-empty.
        EXPECT_EQ(!got.isNull(), c.loads);
        EXPECT_EQ(error.empty(), c.loads) << error;
        if (c.loads) {
            // Asked for 64, the 2000 by 1500 picture comes back with its longest side 64 and its
            // 4:3 shape kept: 64 by 48.
            EXPECT_EQ(got.size(), QSize(64, 48));
        }
    }

    // Suspended: nothing starts until resumed; a cancelled request never answers.
    queue.setMaxContentLength(0);
    queue.setSuspended(true);
    int answers = 0;
    queue.send(url, 32, false, [&](const QImage&, const std::string&) { ++answers; });
    auto cancelled = queue.send(url, 32, false, [&](const QImage&, const std::string&) { ++answers; });
    cancelled->cancel();
    RunLoop::processEvents();
    // The cancelled request still counts as outstanding while the queue is suspended.
    EXPECT_EQ(queue.outstandingCount(), 2);
    queue.setSuspended(false);
    ASSERT_TRUE(waitForQueue());
    // After resuming, only the request that was not cancelled answered.
    EXPECT_EQ(answers, 1);
}

TEST_F(PhotoViewTest, aPageShowsAPreviewThenTheFullPictureAndKeepsTheFullOne)
{
    // Lifts the size limit so the 2000 by 1500 JPEG can be served.
    ImageRequestQueue::mainQueue().setMaxContentLength(0);
    auto page = std::make_shared<PhotoView>(QRectF(0, 0, 320, 240));
    page->setDefaultImage(Image(QImage(10, 10, QImage::Format_RGB32)));
    page->setPhoto(std::make_shared<FilePhoto>(url));
    // Until an image arrives, the page shows its default image.
    EXPECT_EQ(page->shown(), PhotoView::Shown::DefaultImage);
    EXPECT_EQ(page->captionLabel()->text(), "beach");
    EXPECT_FALSE(page->loadPreview(false)) << "nothing cached, nothing asked";
    // When allowed to ask, the page sends a request and animates its activity indicator until the
    // answer arrives.
    EXPECT_TRUE(page->loadPreview(true));
    EXPECT_TRUE(page->activityView()->isAnimating());
    ASSERT_TRUE(waitForQueue());
    EXPECT_EQ(page->shown(), PhotoView::Shown::Preview);
    EXPECT_EQ(page->image().size(), QSizeF(1000, 750)) << "halved: the least reduction that the decoder makes itself";
    EXPECT_FALSE(page->activityView()->isAnimating());

    // The full picture replaces the preview; isLoadingFullImage is true while its request is
    // outstanding.
    page->loadImage();
    EXPECT_TRUE(page->isLoadingFullImage());
    ASSERT_TRUE(waitForQueue());
    EXPECT_EQ(page->shown(), PhotoView::Shown::Full);
    EXPECT_EQ(page->image().size(), QSizeF(2000, 1500));
    page->loadPreview(true);
    EXPECT_EQ(page->shown(), PhotoView::Shown::Full) << "a preview never replaces the full picture";

    // Another page of the same photo takes both from the cache.
    auto again = std::make_shared<PhotoView>();
    again->setPhoto(std::make_shared<FilePhoto>(url));
    // The cache already holds the full picture from the first page, so no request is needed and
    // the new page goes straight to Full.
    EXPECT_TRUE(again->loadPreview(false));
    EXPECT_EQ(again->shown(), PhotoView::Shown::Full);

    // Hidden extras hide the caption too.
    page->setHidesExtras(true);
    EXPECT_TRUE(page->captionLabel()->isHidden());
}

}
