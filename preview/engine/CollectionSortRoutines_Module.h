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

namespace CollectionSortRoutines_Module {

// The random generator has been seeded (once per process, from the system timer, by the first sort
// that gets past its empty-range test).
inline bool bRandomized = false;

// 0 for equal keys; otherwise -1 when sKey1 comes first in the requested direction, else 1.
int16_t Compare(const QString& sKey1, const QString& sKey2, bool bAscending);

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

template <class T>
const QString& keyAt(platform::runtime::Collection<T>& col, int32_t position)
{
    return keyOf(col.Item(position));
}

} // namespace detail

// Sorts the items at positions nFirst..nLast (1-based) in place on sKey, ascending when bAscending is
// True. Nothing is raised: a failure inside one step of the recursion (a position out of range, an
// item that is not set) ends that step and leaves its range as far as it got; the rest goes on.
//
// The smaller side of each partition is sorted first, by recursion, and the larger side then in the
// same call, so the depth stays logarithmic; the pivots are drawn in the same order as a sort that
// recursed on both sides would draw them.
template <class T>
void QuickSort(platform::runtime::Collection<T>& col, int32_t nFirst, int32_t nLast, bool bAscending)
{
    using detail::keyAt;
    for (;;) {
        try {
            // A range with no key at both ends stays as it is.
            if (keyAt(col, nFirst).isEmpty() && keyAt(col, nLast).isEmpty())
                return;
            detail::seedOnce();
            if (nFirst >= nLast)
                return;
            if (nLast == nFirst + 1) {
                if (Compare(keyAt(col, nFirst), keyAt(col, nLast), bAscending) > 0)
                    SwapItems(col, nFirst, nLast);
                return;
            }

            SwapItems(col, nLast, detail::randomPosition(nFirst, nLast));
            const QString pivot = keyAt(col, nLast);

            // From the left, skip every key up to the pivot's; from the right, every key from the
            // pivot's on; exchange the pair where both stop, until the two meet. Keys equal to the
            // pivot stop neither side. Both scans go on from where they stopped: starting them again
            // from the ends after each exchange finds the same pairs, since everything they passed
            // before is still on its side.
            int32_t i = nFirst;
            int32_t j = nLast;
            do {
                while (Compare(keyAt(col, i), pivot, bAscending) <= 0 && i < j)
                    ++i;
                while (Compare(keyAt(col, j), pivot, bAscending) >= 0 && j > i)
                    --j;
                if (i < j)
                    SwapItems(col, i, j);
            } while (i < j);
            // The pivot goes to its place i.
            SwapItems(col, i, nLast);

            if (i - nFirst < nLast - i) {
                QuickSort(col, nFirst, i - 1, bAscending);
                nFirst = i + 1;
            } else {
                QuickSort(col, i + 1, nLast, bAscending);
                nLast = i - 1;
            }
        } catch (const platform::runtime::RuntimeError&) {
            return;
        }
    }
}

} // namespace CollectionSortRoutines_Module
