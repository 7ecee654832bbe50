/*
 * Checks the shared default NotificationCenter: observers register for a name, optionally for one
 * sender only, and post hands each matching observer a Notification with the sender and a
 * user-info dictionary. The token addObserver returns removes its observer when it is reset or
 * destroyed, even while a delivery is in progress. A posted object stays alive until the delivery
 * finishes, even when its last outside owner lets go mid-delivery. Every test keeps its tokens as
 * locals, so its observers are gone before the next test uses the singleton.
 */
#include "platform/core/NotificationCenter.h"

#include <gtest/gtest.h>

TEST(NotificationCenter, deliversByNameAndSenderWithUserInfo)
{
    auto& center = NotificationCenter::defaultCenter();
    auto sender = std::make_shared<int>(7);
    std::vector<std::string> seen;
    // With no sender given, this observer takes every post of the name, whatever object is posted.
    auto any = center.addObserver("UploadingProgress", [&](const Notification& n) { seen.push_back("any:" + n.userInfo.stringFor("file")); });
    // Filtered by the sender's address, so it sees only the first post.
    auto mine = center.addObserver("UploadingProgress", [&](const Notification&) { seen.push_back("mine"); }, sender.get());
    center.post("UploadingProgress", sender, Value::Dictionary { { "file", "a.jpg" } });
    // A different object under the same name reaches only the unfiltered observer.
    center.post("UploadingProgress", std::make_shared<int>(8), Value::Dictionary { { "file", "b.jpg" } });
    // A name nobody observes adds nothing to the record.
    center.post("Other");
    EXPECT_EQ(seen, (std::vector<std::string> { "any:a.jpg", "mine", "any:b.jpg" }));
}

TEST(NotificationCenter, observerGoneWithItsTokenEvenDuringDelivery)
{
    auto& center = NotificationCenter::defaultCenter();
    int second = 0;
    NotificationObserver secondObserver;
    // Resets the second observer's token in the middle of the same delivery.
    auto first = center.addObserver("FileDeleted", [&](const Notification&) { secondObserver.reset(); });
    secondObserver = center.addObserver("FileDeleted", [&](const Notification&) { ++second; });
    center.post("FileDeleted");
    EXPECT_EQ(second, 0) << "removed by an earlier observer of the same delivery";
    {
        // The token dies at the end of the block, so this observer never receives the following
        // post.
        auto scoped = center.addObserver("FileDeleted", [&](const Notification&) { ++second; });
    }
    center.post("FileDeleted");
    EXPECT_EQ(second, 0);
}

TEST(NotificationCenter, postedObjectOutlivesItsLastOwnerDuringDelivery)
{
    auto& center = NotificationCenter::defaultCenter();
    auto owner = std::make_shared<std::string>("connection");
    std::weak_ptr<std::string> watch = owner;
    bool aliveInSecond = false;
    // Releases the test's own reference during delivery, leaving the notification's reference as
    // the only one.
    auto drop = center.addObserver("HTTPConnectionDidDie", [&](const Notification&) { owner.reset(); });
    auto check = center.addObserver("HTTPConnectionDidDie", [&](const Notification& n) {
        aliveInSecond = !watch.expired() && *static_cast<std::string*>(n.object.get()) == "connection";
    });
    // The notification holds the pointer for as long as the delivery runs.
    center.post("HTTPConnectionDidDie", std::shared_ptr<void>(owner));
    EXPECT_TRUE(aliveInSecond);
    // After post returns nothing keeps the object, so the center holds no copy beyond the
    // delivery.
    EXPECT_TRUE(watch.expired());
}
