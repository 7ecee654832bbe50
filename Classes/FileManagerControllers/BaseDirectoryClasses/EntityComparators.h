#pragma once

// The browser's six orders of a folder's children and the sort that applies a folder's
// sort-order code. Every order puts folders before files, in both directions.
//
// Each comparator is a total order (a strict weak ordering whose ties are broken to the full
// name where names can tie), so sorting with it is well defined; sortEntities() sorts stably,
// so children that compare as the same keep their stored order.
//
// Alphabetical order compares the names without extension run by run: a run of digits by its
// numeric value (leading zeros ignored, any length), any other run character by character,
// case-sensitively ("Zebra" before "apple"). Then the extensions decide, then the full names.
// So IMG_1 < IMG_2 < IMG_10, and photo7.jpg < photo7.png.

#include <memory>
#include <vector>

class BaseEntity;

enum class ComparisonResult { Ascending = -1, Same = 0, Descending = 1 };

ComparisonResult dateAddedAscendingCompareEntities(const BaseEntity& left, const BaseEntity& right);
ComparisonResult dateAddedDescendingCompareEntities(const BaseEntity& left, const BaseEntity& right);
ComparisonResult alphabeticalAscendingCompareEntities(const BaseEntity& left, const BaseEntity& right);
ComparisonResult alphabeticalDescendingCompareEntities(const BaseEntity& left, const BaseEntity& right);
ComparisonResult filetypeAscendingCompareEntities(const BaseEntity& left, const BaseEntity& right);
ComparisonResult filetypeDescendingCompareEntities(const BaseEntity& left, const BaseEntity& right);

// Sorts by a sort-order code 0 to 5; manual order (6) and unknown codes leave the order as it
// is. Date orders read each item's creation date once per sort; an item whose date cannot be
// read goes after those whose date is known, in both directions.
void sortEntities(std::vector<std::shared_ptr<BaseEntity>>& entities, int sortOrder);
