/*
 * Tests for title cleaning and episode recognition. decrapify removes release tags without regard
 * to case wherever they appear, even inside words, and turns dots into spaces while keeping other
 * characters. tvShowEpisodeInfoFromString finds the first sNNeNN mark and derives a title-cased
 * show name from the text before it. Each cleaning case is also run with a non-ASCII character
 * added, so both the ASCII path and the non-ASCII path must follow the same rule.
 */
#include "MediaLibrary/QBTitleDecrapifier.h"

#include <gtest/gtest.h>

namespace {

TEST(QBTitleDecrapifierTest, dropsReleaseTagsAnywhereAndTurnsDotsIntoSpaces)
{
    struct Case {
        const char* input;
        const char* expected;
    };
    // A removed tag leaves the spaces around it, as "The  Collection" shows. Ripley loses its
    // "rip" because tags are matched inside words. Punctuation, case and digits outside tags are
    // kept.
    const Case cases[] = {
        { "Lost.S02E05.HDTV.XviD", "Lost S02E05 HDTV " },
        { "Ripley", "ley" },
        { "The.Dvd.Collection", "The  Collection" },
        { "movie.DIVX.h264.[FR]", "movie   " },
        { "  Keep  Spaces, CASE & 123 ", "  Keep  Spaces, CASE & 123 " },
        { "Amélie.dvdrip", "Amélie " },
        { "", "" },
    };
    for (auto& c : cases)
        EXPECT_EQ(QBTitleDecrapifier::decrapify(c.input), c.expected) << c.input;
}

TEST(QBTitleDecrapifierTest, removalsNeverOverlapNorJoinIntoNewTagsWhateverTheAlphabet)
{
    struct Case {
        const char* input;
        const char* expected;
    };
    // Each tag is removed once, in non-overlapping matches, and the gap is not searched again for
    // the same tag. Removing rip from riripp leaves a rip that stays, and the first [fr] goes
    // while [FR[fr is no tag.
    const Case cases[] = {
        { "riripp", "rip" },
        { "dvdvd", "vd" },
        { "ripRIPrip", "" },
        { "XVIDxviDxvi", "xvi" },
        { "h264H264.rip.h26", "  h26" },
        { "[fr][FR[fr", "[FR[fr" },
        { "DiVxrip.", " " },
        // A later tag may be made by removing an earlier one.
        { "divdvdx", "" },
    };
    // Names that are all ASCII and names that are not take different roads to the same rule.
    for (auto& c : cases) {
        const std::string input = c.input, expected = c.expected;
        EXPECT_EQ(QBTitleDecrapifier::decrapify(input), expected) << input;
        // é after the name and the emoji before it push the input onto the non-ASCII path. The
        // result must be the same cleaned text with the affix kept.
        EXPECT_EQ(QBTitleDecrapifier::decrapify(input + "é"), expected + "é") << input;
        EXPECT_EQ(QBTitleDecrapifier::decrapify("😀" + input), "😀" + expected) << input;
    }
}

TEST(QBTitleDecrapifierTest, recognisesTheFirstSeasonAndEpisodeMark)
{
    struct Case {
        const char* input;
        std::optional<QBEpisodeInfo> expected;
    };
    // The name is cut off before the first mark, trimmed, cleaned and title-cased, so
    // "THE.DVD.SHOW" becomes "The  Show". A mark at the very start gives no name. Text touching
    // the mark, as in "xs01e02", gives an empty name. Both numbers need two digits.
    const Case cases[] = {
        { "Lost S02E05 HDTV ", QBEpisodeInfo { 2, 5, "Lost" } },
        { "s01e02 Pilot", QBEpisodeInfo { 1, 2, std::nullopt } },
        { "xs01e02", QBEpisodeInfo { 1, 2, "" } },
        { "show name s10e20", QBEpisodeInfo { 10, 20, "Show Name" } },
        { "season s99e99", QBEpisodeInfo { 99, 99, "Season" } },
        { "a s01e02 b s03e04", QBEpisodeInfo { 1, 2, "A" } },
        { "THE.DVD.SHOW.s03e07", QBEpisodeInfo { 3, 7, "The  Show" } },
        { "Été s01e01", QBEpisodeInfo { 1, 1, "Été" } },
        { "😀s01e01", QBEpisodeInfo { 1, 1, "" } },
        { "S1E02", std::nullopt },
        { "s01e2", std::nullopt },
        { "s01e02", QBEpisodeInfo { 1, 2, std::nullopt } },
        // Five characters or fewer never match.
        { "", std::nullopt },
        { "s", std::nullopt },
        { "s0", std::nullopt },
        { "s01", std::nullopt },
        { "s01e", std::nullopt },
        { "s01e0", std::nullopt },
    };
    for (auto& c : cases) {
        EXPECT_EQ(QBTitleDecrapifier::tvShowEpisodeInfoFromString(std::string(c.input)), c.expected) << c.input;
        // The yes-or-no check must agree with whether full parsing finds a mark.
        EXPECT_EQ(QBTitleDecrapifier::isTVShowEpisodeTitle(c.input), c.expected.has_value()) << c.input;
    }
    // A missing string gives no episode.
    EXPECT_EQ(QBTitleDecrapifier::tvShowEpisodeInfoFromString(std::nullopt), std::nullopt);
}

}
