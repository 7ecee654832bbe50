/*
 * Checks that FileURL turns a path's raw bytes into a file URL and back without change,
 * percent-encoding bytes that are not UTF-8. For UTF-8 names it must match QUrl's fully encoded
 * form. URLs of another scheme, or with a host or query, give no path.
 */
#include "platform/core/FileURL.h"

#include <QUrl>
#include <gtest/gtest.h>

TEST(FileURLTest, pathsKeepTheirBytesThroughAURL)
{
    struct Case {
        const char* name;
        std::string path;
        std::string url;
    };
    const Case cases[] = {
        { "plain", "/home/me/clip.mkv", "file:///home/me/clip.mkv" },
        { "UTF-8 and blanks", "/v/Caf\xc3\xa9 (2).mkv", "file:///v/Caf%C3%A9%20(2).mkv" },
        { "Latin-1 bytes", "/v/Caf\xe9.mkv", "file:///v/Caf%E9.mkv" },
        { "Latin-1 with a percent sign and a hash", "/v/100%\xff#1?.avi", "file:///v/100%25%FF%231%3F.avi" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FileURL::fromPath(c.path), c.url);
        EXPECT_EQ(FileURL::toPath(c.url), c.path);
    }
    // Names that are UTF-8 keep the URL they always had.
    const std::string utf8 = "/v/a,b;c=d@e:f[g]h{i}~\xc3\xa9.mkv";
    EXPECT_EQ(FileURL::fromPath(utf8), QUrl::fromLocalFile(QString::fromStdString(utf8)).toString(QUrl::FullyEncoded).toStdString());
    EXPECT_EQ(FileURL::toPath(FileURL::fromPath(utf8)), utf8);

    // An encoded NUL cannot be part of a path, so "%00" is refused, as is the empty string.
    for (const char* other : { "http://host/a.mkv", "file://host/a.mkv", "file:///a.mkv?x=1", "file:///a%00b.mkv", "" })
        EXPECT_EQ(FileURL::toPath(other), std::nullopt) << other;
}
