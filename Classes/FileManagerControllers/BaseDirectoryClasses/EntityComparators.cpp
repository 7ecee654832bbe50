/*
 * Implements the six folder orders as three-way comparators and a sort that picks one by
 * sort-order code and applies it with std::stable_sort. Each comparator first ranks folders ahead
 * of files. It then compares dates, natural-order names or lowercased extensions, and flips the
 * result for descending orders. Date sorts read each item's creation time once into a map before
 * sorting, while the public date comparators read it on every call.
 */
#include "Classes/FileManagerControllers/BaseDirectoryClasses/EntityComparators.h"

#include "Classes/Common/DataModel/Directory.h"
#include "platform/core/FileSystem.h"

#include <QString>

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace {

// Maps the sign of a difference to the enum: -3 gives Ascending, 0 gives Same, 2 gives Descending.
ComparisonResult resultOf(int difference)
{
    return difference < 0 ? ComparisonResult::Ascending : difference > 0 ? ComparisonResult::Descending : ComparisonResult::Same;
}

ComparisonResult reversed(ComparisonResult result)
{
    // Relies on the enum's values being -1, 0 and 1: negating swaps Ascending and Descending and
    // leaves Same as it is.
    return ComparisonResult(-int(result));
}

bool isFolder(const BaseEntity& entity)
{
    return dynamic_cast<const Directory*>(&entity) != nullptr;
}

// Folders come before files whatever the direction.
ComparisonResult foldersFirst(const BaseEntity& left, const BaseEntity& right)
{
    // A folder scores 0 and a file 1, so folder against file gives 0 - 1 = -1, Ascending; two
    // folders or two files give Same.
    return resultOf(int(!isFolder(left)) - int(!isFolder(right)));
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int compareBytes(std::string_view left, std::string_view right)
{
    const int difference = left.compare(right);
    return difference < 0 ? -1 : difference > 0 ? 1 : 0;
}

// Two digit runs by value: without leading zeros the longer run is the larger number, and
// runs of one length compare as digit strings. No conversion, so no run is too long.
int compareNumbers(std::string_view left, std::string_view right)
{
    // Stripping leading zeros makes "007" equal "7"; a run of only zeros becomes empty, the
    // smallest value.
    auto significant = [](std::string_view digits) {
        const size_t first = digits.find_first_not_of('0');
        return first == std::string_view::npos ? std::string_view() : digits.substr(first);
    };
    left = significant(left);
    right = significant(right);
    // Example: "007" against "12" becomes "7" against "12", and the shorter run is the smaller, so
    // the result is -1.
    if (left.size() != right.size())
        return left.size() < right.size() ? -1 : 1;
    return compareBytes(left, right);
}

std::string_view nextRun(std::string_view text, size_t at)
{
    // Takes the longest run of digits or of non-digits starting at at; the caller keeps at below
    // the size, so the run has at least one character.
    const bool digits = isDigit(text[at]);
    size_t end = at;
    while (end < text.size() && isDigit(text[end]) == digits)
        ++end;
    return text.substr(at, end - at);
}

// Run by run; a digit run against another run is decided by their first characters, and as
// every digit sorts on the same side of any other character this stays transitive.
int compareNaturally(std::string_view left, std::string_view right)
{
    size_t l = 0;
    size_t r = 0;
    while (l < left.size() && r < right.size()) {
        const std::string_view leftRun = nextRun(left, l);
        const std::string_view rightRun = nextRun(right, r);
        // Two digit runs compare by value and any other pair by bytes, so "a1" against "a01" reads
        // "a" = "a", then 1 = 01, and ends equal.
        const int difference = isDigit(leftRun.front()) && isDigit(rightRun.front()) ? compareNumbers(leftRun, rightRun)
                                                                                    : compareBytes(leftRun, rightRun);
        if (difference != 0)
            return difference;
        l += leftRun.size();
        r += rightRun.size();
    }
    // If only the left name has text left, 1 - 0 = 1 puts it after the right one; both used up
    // gives 0.
    return (l < left.size()) - (r < right.size());
}

int compareNames(const BaseEntity& left, const BaseEntity& right)
{
    const std::string& leftName = left.name();
    const std::string& rightName = right.name();
    // Names equal in natural order, such as "a01" and "a1", fall through to the extension and then
    // to the full bytes, where '0' < '1' puts "a01" first.
    if (int difference = compareNaturally(FileSystem::deletingPathExtension(leftName), FileSystem::deletingPathExtension(rightName)))
        return difference;
    if (int difference = compareBytes(FileSystem::pathExtension(leftName), FileSystem::pathExtension(rightName)))
        return difference;
    return compareBytes(leftName, rightName);
}

std::string lowercasedExtension(const BaseEntity& entity)
{
    // Lowercasing makes JPG and jpg the same type; equal extensions give Same, so the stable sort
    // keeps their stored order.
    return QString::fromStdString(FileSystem::pathExtension(entity.name())).toLower().toStdString();
}

std::optional<double> creationDate(const BaseEntity& entity)
{
    return FileSystem::creationTime(entity.path());
}

// Known dates in the direction asked; unknown dates after them.
int compareDates(const std::optional<double>& left, const std::optional<double>& right, bool ascending)
{
    // The unknown check comes before the direction is applied, so an unknown date goes last in
    // both directions: unknown against known gives 1 - 0 = 1.
    if (!left || !right)
        return int(!left) - int(!right);
    const int difference = *left < *right ? -1 : *left > *right ? 1 : 0;
    return ascending ? difference : -difference;
}

// Reads both creation dates from the file system on each call; sortEntities caches them instead.
ComparisonResult compareByDate(const BaseEntity& left, const BaseEntity& right, bool ascending)
{
    if (auto first = foldersFirst(left, right); first != ComparisonResult::Same)
        return first;
    return resultOf(compareDates(creationDate(left), creationDate(right), ascending));
}

ComparisonResult compareByName(const BaseEntity& left, const BaseEntity& right, bool ascending)
{
    if (auto first = foldersFirst(left, right); first != ComparisonResult::Same)
        return first;
    const ComparisonResult byName = resultOf(compareNames(left, right));
    return ascending ? byName : reversed(byName);
}

ComparisonResult compareByType(const BaseEntity& left, const BaseEntity& right, bool ascending)
{
    if (auto first = foldersFirst(left, right); first != ComparisonResult::Same)
        return first;
    const ComparisonResult byType = resultOf(compareBytes(lowercasedExtension(left), lowercasedExtension(right)));
    return ascending ? byType : reversed(byType);
}

template<typename Compare>
void stableSortBy(std::vector<std::shared_ptr<BaseEntity>>& entities, Compare compare)
{
    // Only Ascending counts as less; pairs that compare as Same keep their stored order because
    // the sort is stable.
    std::stable_sort(entities.begin(), entities.end(),
        [&](const auto& left, const auto& right) { return compare(*left, *right) == ComparisonResult::Ascending; });
}

} // namespace

ComparisonResult dateAddedAscendingCompareEntities(const BaseEntity& left, const BaseEntity& right)
{
    return compareByDate(left, right, true);
}

ComparisonResult dateAddedDescendingCompareEntities(const BaseEntity& left, const BaseEntity& right)
{
    return compareByDate(left, right, false);
}

ComparisonResult alphabeticalAscendingCompareEntities(const BaseEntity& left, const BaseEntity& right)
{
    return compareByName(left, right, true);
}

ComparisonResult alphabeticalDescendingCompareEntities(const BaseEntity& left, const BaseEntity& right)
{
    return compareByName(left, right, false);
}

ComparisonResult filetypeAscendingCompareEntities(const BaseEntity& left, const BaseEntity& right)
{
    return compareByType(left, right, true);
}

ComparisonResult filetypeDescendingCompareEntities(const BaseEntity& left, const BaseEntity& right)
{
    return compareByType(left, right, false);
}

void sortEntities(std::vector<std::shared_ptr<BaseEntity>>& entities, int sortOrder)
{
    switch (sortOrder) {
    case SortOrderDateAscending:
    case SortOrderDateDescending: {
        // One read per item: a date that changed while sorting cannot break the order.
        std::unordered_map<const BaseEntity*, std::optional<double>> dates;
        // Keyed by the entity's address, which stays valid while the vector holds its pointer; a
        // child listed twice shares one entry.
        for (const auto& entity : entities)
            dates[entity.get()] = creationDate(*entity);
        const bool ascending = sortOrder == SortOrderDateAscending;
        stableSortBy(entities, [&](const BaseEntity& left, const BaseEntity& right) {
            if (auto first = foldersFirst(left, right); first != ComparisonResult::Same)
                return first;
            // Every address was inserted above, so operator[] only looks up and never adds an
            // empty date.
            return resultOf(compareDates(dates[&left], dates[&right], ascending));
        });
        break;
    }
    case SortOrderAlphabeticalAscending:
        stableSortBy(entities, alphabeticalAscendingCompareEntities);
        break;
    case SortOrderAlphabeticalDescending:
        stableSortBy(entities, alphabeticalDescendingCompareEntities);
        break;
    case SortOrderFileTypeAscending:
        stableSortBy(entities, filetypeAscendingCompareEntities);
        break;
    case SortOrderFileTypeDescending:
        stableSortBy(entities, filetypeDescendingCompareEntities);
        break;
    default:
        break;
    }
}
