/*
 * Checks that launchOptionsFromArguments takes the first argument that does not start with a dash
 * as the launch URL. Local paths become percent-encoded file URLs, relative ones resolved against
 * the working directory, and file URLs pass through unchanged. With no such argument the URL is
 * empty.
 */
#include "platform/ui/ApplicationMain.h"

#include "platform/ui/Application.h"

#include <QDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

TEST(LaunchOptionsTest, theFirstArgumentThatIsNoOptionIsTheLaunchURL)
{
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string url;
    };
    // Expected URLs for relative names are built from the current directory at run time; the colon
    // case uses full encoding and must not be read as a URL scheme.
    const Case cases[] = {
        { "no arguments", {}, "" },
        { "an absolute path", { "/videos/My Film.mkv" }, "file:///videos/My%20Film.mkv" },
        { "options skipped", { "-v", "/a.avi", "/b.avi" }, "file:///a.avi" },
        { "an address stays", { "file:///c/d.mp4" }, "file:///c/d.mp4" },
        { "a relative path", { "e.mp4" }, QUrl::fromLocalFile(QDir::current().absoluteFilePath("e.mp4")).toString().toStdString() },
        { "a name with a colon", { "part:2.mp4" },
            QUrl::fromLocalFile(QDir::current().absoluteFilePath("part:2.mp4")).toString(QUrl::FullyEncoded).toStdString() },
    };
    for (const auto& c : cases)
        EXPECT_EQ(launchOptionsFromArguments(c.arguments).url, c.url) << c.name;
}

}
