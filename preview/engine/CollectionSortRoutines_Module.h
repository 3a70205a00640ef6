#pragma once
// Sorting an ordered collection in place on its items' text property sKey, with a randomized
// quicksort. The document engine sorts a list of its records for the text and HTML exports; the report
// generator sorts its data rows.
//
// Keys compare character code by character code (case-sensitive); the empty key is the smallest. A
// range whose first and last items both have an empty key is left exactly as it is, at the top and in
// every sub-range the sort reaches, so a list without any key keeps its order. Items that change place
// are moved without their collection keys. The sort is not stable, and since the pivot is random two
// sorts of one input may order equal keys differently.
#include "platform/runtime/Collection.h"
#include "platform/runtime/Errors.h"

#include <QString>
#include <cstdint>
#include <type_traits>

namespace CollectionSortRoutines_Module {

// The random generator has been seeded (once per process, from the system timer, by the first sort
// that gets past its empty-range test).
inline bool bRandomized = false;

// 0 for equal keys; otherwise -1 when sKey1 comes first in the requested direction, else 1.
int16_t Compare(const QString& sKey1, const QString& sKey2, bool bAscending);

// Compare's result for keys whose ascending order is `order` (negative, 0 or positive, as
// QString::compare answers).
constexpr int16_t InDirection(int order, bool bAscending)
{
    if (order == 0)
        return 0;
    return (order < 0) == bAscending ? -1 : 1;
}

// A random whole number from nLow to nHigh, both included: Int((nHigh - nLow + 1) * Rnd + nLow) in
// single precision. A result that single-precision rounding would lift to nHigh + 1 gives nHigh.
int16_t RandomBetween(int16_t nLow, int16_t nHigh);

// Exchanges the items at two 1-based positions; both lose their collection keys, every other item
// keeps its place and key. A position out of range is error 9.
template <class T>
void SwapItems(platform::runtime::Collection<T>& col, int32_t nFirst, int32_t nSecond)
{
    col.swapItems(nFirst, nSecond);
}

namespace detail {

// Seeds the generator from the timer the first time.
void seedOnce();
// A random position from nLow to nHigh, both included; RandomBetween while the positions are 16-bit.
int32_t randomPosition(int32_t nLow, int32_t nHigh);

// The sort key of an item: a record or row held by pointer or by value. A null item is error 91.
template <class T>
const QString& keyOf(const T& item)
{
    if constexpr (requires { item->sKey; }) {
        if (!item)
            platform::runtime::raiseError(platform::runtime::errObjectNotSet);
        return item->sKey;
    } else {
        return item.sKey;
    }
}

// The items of a collection as the sort steps see them: keys read and items swapped by position.
template <class T>
struct CollectionItems {
    platform::runtime::Collection<T>& col;

    const QString& key(int32_t position) { return keyOf(col.Item(position)); }
    bool isEmpty(const QString& key) const { return key.isEmpty(); }
    int16_t compare(const QString& a, const QString& b, bool bAscending) const { return Compare(a, b, bAscending); }
    void swap(int32_t a, int32_t b) { SwapItems(col, a, b); }
};

// The sort's steps over any sequence of items addressed by 1-based positions. `Items` gives
// key(position), isEmpty(key), compare(key, key, bAscending) with Compare's results, and
// swap(position, position); a failure in any of them is a RuntimeError and ends that step.
//
// The smaller side of each partition is sorted first, by recursion, and the larger side then in the
// same call, so the depth stays logarithmic; the pivots are drawn in the same order as a sort that
// recursed on both sides would draw them.
template <class Items>
void quickSort(Items& items, int32_t nFirst, int32_t nLast, bool bAscending)
{
    using Key = std::remove_cvref_t<decltype(items.key(nFirst))>;
    for (;;) {
        try {
            // A range with no key at both ends stays as it is.
            if (items.isEmpty(items.key(nFirst)) && items.isEmpty(items.key(nLast)))
                return;
            seedOnce();
            if (nFirst >= nLast)
                return;
            if (nLast == nFirst + 1) {
                if (items.compare(items.key(nFirst), items.key(nLast), bAscending) > 0)
                    items.swap(nFirst, nLast);
                return;
            }

            items.swap(nLast, randomPosition(nFirst, nLast));
            const Key pivot = items.key(nLast);

            // From the left, skip every key up to the pivot's; from the right, every key from the
            // pivot's on; exchange the pair where both stop, until the two meet. Keys equal to the
            // pivot stop neither side. Both scans go on from where they stopped: starting them again
            // from the ends after each exchange finds the same pairs, since everything they passed
            // before is still on its side.
            int32_t i = nFirst;
            int32_t j = nLast;
            do {
                while (items.compare(items.key(i), pivot, bAscending) <= 0 && i < j)
                    ++i;
                while (items.compare(items.key(j), pivot, bAscending) >= 0 && j > i)
                    --j;
                if (i < j)
                    items.swap(i, j);
            } while (i < j);
            // The pivot goes to its place i.
            items.swap(i, nLast);

            if (i - nFirst < nLast - i) {
                quickSort(items, nFirst, i - 1, bAscending);
                nFirst = i + 1;
            } else {
                quickSort(items, i + 1, nLast, bAscending);
                nLast = i - 1;
            }
        } catch (const platform::runtime::RuntimeError&) {
            return;
        }
    }
}

} // namespace detail

// Sorts the items at positions nFirst..nLast (1-based) in place on sKey, ascending when bAscending is
// True. Nothing is raised: a failure inside one step of the recursion (a position out of range, an
// item that is not set) ends that step and leaves its range as far as it got; the rest goes on.
template <class T>
void QuickSort(platform::runtime::Collection<T>& col, int32_t nFirst, int32_t nLast, bool bAscending)
{
    detail::CollectionItems<T> items{col};
    detail::quickSort(items, nFirst, nLast, bAscending);
}

} // namespace CollectionSortRoutines_Module
