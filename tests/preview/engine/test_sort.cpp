// The record sort: order, direction, empty keys, lost collection keys, failures, the random pivot.
#include "platform/runtime/Collection.h"
#include "platform/runtime/Random.h"
#include "preview/engine/CollectionSortRoutines_Module.h"
#include "preview/engine/clsPreviewLine.h"
#include "tests/support/TestEnvironment.h"

#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <random>

using namespace CollectionSortRoutines_Module;
using platform::runtime::Collection;

namespace {

struct Row {
    QString sKey;
    int nId = 0;  // arrival position, to tell equal keys apart
};
using RowPtr = std::shared_ptr<Row>;

Collection<RowPtr> rows(const QStringList& keys, bool keyed = false)
{
    Collection<RowPtr> c;
    int id = 0;
    for (const QString& k : keys) {
        ++id;
        c.Add(std::make_shared<Row>(Row{k, id}), keyed ? QStringLiteral("k%1").arg(id) : QString());
    }
    return c;
}

QStringList keys(Collection<RowPtr>& c)
{
    QStringList out;
    for (const RowPtr& r : c)
        out << (r ? r->sKey : QStringLiteral("<null>"));
    return out;
}

// Sorts a copy of the keys with a given seed and returns the keys in their new order.
QStringList sorted(const QStringList& input, bool ascending, uint32_t seed, int32_t first = 1, int32_t last = -1)
{
    bRandomized = true;
    platform::runtime::setRndSeed(seed);
    Collection<RowPtr> c = rows(input);
    QuickSort(c, first, last < 0 ? c.Count() : last, ascending);
    return keys(c);
}

} // namespace

TEST(Compare, EqualFirstAndSecondInBothDirections)
{
    struct Case {
        const char* a;
        const char* b;
        int ascending;
        int descending;
    };
    const Case table[] = {
        {"a", "a", 0, 0},
        {"a", "b", -1, 1},
        {"b", "a", 1, -1},
        {"B", "a", -1, 1},   // character codes: capitals come first
        {"a", "ab", -1, 1},  // a text that starts a longer one comes first
        {"", "0", -1, 1},    // the empty text is the smallest
        {"0000014400", "0001000120", -1, 1},
    };
    for (const Case& c : table) {
        EXPECT_EQ(Compare(QString::fromUtf8(c.a), QString::fromUtf8(c.b), true), c.ascending) << c.a << " " << c.b;
        EXPECT_EQ(Compare(QString::fromUtf8(c.a), QString::fromUtf8(c.b), false), c.descending) << c.a << " " << c.b;
    }
}

// Whatever pivots the generator draws, the small cases come out the same.
TEST(QuickSort, SmallRangesAndEmptyKeys)
{
    struct Case {
        QStringList input;
        QStringList expected;
    };
    const Case table[] = {
        {{"a"}, {"a"}},
        {{"b", "a"}, {"a", "b"}},
        {{"a", "b"}, {"a", "b"}},
        {{"c", "a", "d", "b", "e"}, {"a", "b", "c", "d", "e"}},
        // Page digits come before the height: page 0 at y 14400 before page 1 at y 120.
        {{PreviewSortKey(1, 120), PreviewSortKey(0, 14400)}, {PreviewSortKey(0, 14400), PreviewSortKey(1, 120)}},
        // The empty key is the smallest ...
        {{"b", "", "a"}, {"", "a", "b"}},
        // ... but a range with an empty key at both ends is left as it is.
        {{"", "b", "a", ""}, {"", "b", "a", ""}},
        {{"", "", ""}, {"", "", ""}},
        // Sorted already, with empty keys first: a pivot among the empty keys moves nothing.
        {{"", "", "", "", "a"}, {"", "", "", "", "a"}},
    };
    for (const Case& c : table)
        for (uint32_t seed = 0; seed < 0x1000000; seed += 0x1FFFF)
            EXPECT_EQ(sorted(c.input, true, seed), c.expected) << c.input.join(',').toStdString() << " seed " << seed;
}

namespace {

// The sort written out plainly on a list, step by step as the record sort is specified: both scans
// start again from the ends at every pass of the partition, and the pivots come from the same
// generator in the same order.
struct Reference {
    std::vector<Row>& items;
    bool ascending;

    const QString& key(int32_t position) const { return items[size_t(position - 1)].sKey; }
    void swap(int32_t a, int32_t b) { std::swap(items[size_t(a - 1)], items[size_t(b - 1)]); }

    void sort(int32_t first, int32_t last)
    {
        if (key(first).isEmpty() && key(last).isEmpty())
            return;
        if (first >= last)
            return;
        if (last == first + 1) {
            if (Compare(key(first), key(last), ascending) > 0)
                swap(first, last);
            return;
        }
        swap(last, RandomBetween(int16_t(first), int16_t(last)));
        const QString pivot = key(last);
        int32_t i = first;
        int32_t j = last;
        while (i < j) {
            i = first;
            j = last;
            while (Compare(key(i), pivot, ascending) <= 0 && i < j)
                ++i;
            while (Compare(key(j), pivot, ascending) >= 0 && j > i)
                --j;
            if (i < j)
                swap(i, j);
        }
        swap(i, last);
        if (i - first < last - i) {
            sort(first, i - 1);
            sort(i + 1, last);
        } else {
            sort(i + 1, last);
            sort(first, i - 1);
        }
    }
};

} // namespace

// Over many seeds and small inputs full of repeated and empty keys, the sort gives exactly what the
// plain step-by-step sort gives with the same pivots: the same order of the items, not only of
// their keys.
TEST(QuickSort, SameResultAsTheStepByStepSort)
{
    std::mt19937 gen(2024);
    const QString alphabet[] = {"", "", "a", "b", "b", "c", "d"};
    for (int round = 0; round < 4000; ++round) {
        const int n = 1 + int(gen() % 12);
        std::vector<Row> input;
        for (int k = 0; k < n; ++k)
            input.push_back(Row{alphabet[gen() % std::size(alphabet)], k + 1});
        const bool ascending = gen() % 4 != 0;
        const uint32_t seed = gen() & 0xFFFFFF;

        std::vector<Row> expected = input;
        bRandomized = true;
        platform::runtime::setRndSeed(seed);
        Reference{expected, ascending}.sort(1, n);

        Collection<RowPtr> c;
        for (const Row& r : input)
            c.Add(std::make_shared<Row>(r));
        platform::runtime::setRndSeed(seed);
        QuickSort(c, 1, n, ascending);

        QStringList got;
        QStringList want;
        for (const RowPtr& r : c)
            got << r->sKey + ":" + QString::number(r->nId);
        for (const Row& r : expected)
            want << r.sKey + ":" + QString::number(r.nId);
        ASSERT_EQ(got, want) << "seed " << seed << (ascending ? " ascending" : " descending");
    }
}

// A range of one item or an empty range changes nothing; so does a range beyond the collection.
TEST(QuickSort, DegenerateRangesChangeNothing)
{
    const QStringList input{"c", "b", "a"};
    EXPECT_EQ(sorted(input, true, 7, 2, 2), input);
    EXPECT_EQ(sorted(input, true, 7, 3, 1), input);
    EXPECT_EQ(sorted(input, true, 7, 0, 0), input);
    EXPECT_EQ(sorted(input, true, 7, 4, 9), input);
    // Only the range given is sorted.
    EXPECT_EQ(sorted({"z", "c", "b", "a", "y"}, true, 7, 2, 4), (QStringList{"z", "a", "b", "c", "y"}));
}

// Large inputs in both directions, with and without many equal keys: the result is the input in key
// order, every item kept exactly once; descending is ascending reversed.
TEST(QuickSort, LargeInputsBothDirections)
{
    std::mt19937 gen(42);
    for (int distinct : {5, 50000}) {
        QStringList input;
        for (int i = 0; i < 20000; ++i)
            input << QStringLiteral("%1").arg(int(gen() % distinct), 6, 10, QLatin1Char('0'));
        QStringList expected = input;
        std::sort(expected.begin(), expected.end());
        for (uint32_t seed : {3u, 99u}) {
            EXPECT_EQ(sorted(input, true, seed), expected) << distinct;
            QStringList reversed(expected.rbegin(), expected.rend());
            EXPECT_EQ(sorted(input, false, seed), reversed) << distinct;
        }
    }
}

// Items that change place lose their collection keys; items that never move keep theirs.
TEST(QuickSort, MovedItemsLoseTheirKeys)
{
    bRandomized = true;
    platform::runtime::setRndSeed(11);
    Collection<RowPtr> c = rows({"b", "a"}, true);
    c.Add(std::make_shared<Row>(Row{"z", 3}), QStringLiteral("k3"));
    QuickSort(c, 1, 2, true);
    EXPECT_EQ(keys(c), (QStringList{"a", "b", "z"}));
    EXPECT_FALSE(c.Exists(QStringLiteral("k1")));
    EXPECT_FALSE(c.Exists(QStringLiteral("k2")));
    EXPECT_EQ(c.Item(QStringLiteral("k3"))->sKey, QStringLiteral("z"));

    // A sorted pair is left in place with its keys.
    Collection<RowPtr> d = rows({"a", "b"}, true);
    QuickSort(d, 1, 2, true);
    EXPECT_EQ(d.Item(QStringLiteral("k1"))->sKey, QStringLiteral("a"));
    EXPECT_EQ(d.Item(QStringLiteral("k2"))->sKey, QStringLiteral("b"));
}

// A failure inside the sort (an item that is not set) is never raised; it ends that part of the
// sort and the items all stay in the collection.
TEST(QuickSort, FailureEndsQuietly)
{
    bRandomized = true;
    platform::runtime::setRndSeed(5);
    Collection<RowPtr> c = rows({"d", "c", "b", "a"});
    c.Add(RowPtr());
    c.Add(std::make_shared<Row>(Row{"e", 6}));
    EXPECT_NO_THROW(QuickSort(c, 1, c.Count(), true));
    EXPECT_EQ(c.Count(), 6);
    QStringList all = keys(c);
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (QStringList{"<null>", "a", "b", "c", "d", "e"}));
}

// The generator is seeded once, by the first sort that gets past the empty-range test.
TEST(QuickSort, SeedsOnceWhenItFirstSorts)
{
    bRandomized = false;
    Collection<RowPtr> c = rows({"", "b", "a", ""});
    QuickSort(c, 1, 4, true);
    EXPECT_FALSE(bRandomized);
    QuickSort(c, 2, 3, true);
    EXPECT_TRUE(bRandomized);
    EXPECT_EQ(keys(c), (QStringList{"", "a", "b", ""}));
}

// Every value between the bounds is drawn, and nothing outside them, including for the largest number
// the generator gives (single-precision rounding would make it the upper bound + 1).
TEST(RandomBetween, StaysWithinItsBounds)
{
    platform::runtime::setRndSeed(1);
    bool seen[4] = {};
    for (int i = 0; i < 400; ++i) {
        const int16_t v = RandomBetween(3, 6);
        ASSERT_GE(v, 3);
        ASSERT_LE(v, 6);
        seen[v - 3] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2] && seen[3]);

    // The seed whose next number is the largest, (2^24 - 1) / 2^24.
    uint32_t before = 0;
    for (uint32_t s = 0; s < (1u << 24); ++s)
        if (((uint64_t(s) * 1140671485u + 12820163u) & 0xFFFFFF) == 0xFFFFFF) {
            before = s;
            break;
        }
    platform::runtime::setRndSeed(before);
    EXPECT_EQ(RandomBetween(30000, 32767), 32767);
    platform::runtime::setRndSeed(before);
    EXPECT_EQ(RandomBetween(1, 3), 3);
}
