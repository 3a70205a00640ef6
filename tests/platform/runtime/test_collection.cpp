#include "platform/runtime/Collection.h"

#include <gtest/gtest.h>

#include <functional>

using namespace platform::runtime;

namespace {

int errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const RuntimeError& e) {
        return e.number();
    }
    return 0;
}

QString joined(const Collection<QString>& c)
{
    QStringList out;
    for (const QString& s : c)
        out << s;
    return out.join(',');
}

} // namespace

TEST(Collection, KeysIgnoreCaseAndDuplicatesAreRefused)
{
    Collection<int> c;
    c.Add(1, "Page");
    c.Add(2, QStringLiteral("0/12"));
    EXPECT_EQ(c.Item("PAGE"), 1);
    EXPECT_EQ(c("page"), 1);
    EXPECT_EQ(c[QString("0/12")], 2);
    EXPECT_TRUE(c.Exists("pAgE"));
    EXPECT_EQ(errorOf([&] { c.Add(3, "pagE"); }), errDuplicateKey);
    EXPECT_EQ(c.Count(), 2); // the refused item is not stored
    EXPECT_EQ(c.keyAt(1), "Page"); // the key keeps the case it was given
    // Non-ASCII letters fold too.
    c.Add(4, QString::fromUtf8("Élan"));
    EXPECT_EQ(c.Item(QString::fromUtf8("éLAN")), 4);
    // An empty key stores the item without a key; several may do so.
    c.Add(5, "");
    c.Add(6);
    EXPECT_EQ(c.Count(), 5);
}

TEST(Collection, ErrorsOfLookupAndRemove)
{
    Collection<int> c;
    EXPECT_EQ(errorOf([&] { c.Item(1); }), errSubscript);
    c.Add(10, "a");
    c.Add(20, "b");
    struct Case { const char* what; std::function<void()> f; int err; };
    const Case cases[] = {
        {"index 0", [&] { c.Item(0); }, errSubscript},
        {"index -1", [&] { c.Item(-1); }, errSubscript},
        {"index Count+1", [&] { c.Item(3); }, errSubscript},
        {"missing key", [&] { c.Item("zz"); }, errCollectionKeyNotFound},
        {"empty key", [&] { c.Item(""); }, errInvalidCall},
        {"remove index 0", [&] { c.Remove(0); }, errSubscript},
        {"remove Count+1", [&] { c.Remove(3); }, errSubscript},
        {"remove missing key", [&] { c.Remove("zz"); }, errInvalidCall},
        {"key of index 3", [&] { c.keyAt(3); }, errSubscript},
    };
    for (const Case& k : cases)
        EXPECT_EQ(errorOf(k.f), k.err) << k.what;
    EXPECT_EQ(c.Count(), 2);
    // Probing never throws.
    EXPECT_EQ(c.find("zz"), nullptr);
    EXPECT_EQ(c.find(""), nullptr);
    EXPECT_FALSE(c.Exists(""));
    ASSERT_NE(c.find("B"), nullptr);
    EXPECT_EQ(*c.find("B"), 20);
}

TEST(Collection, BeforeAndAfterByIndexAndKey)
{
    Collection<QString> c;
    c.Add("a", "ka");
    c.Add("c", "kc");
    c.Add("b", "kb", 2);            // before index 2
    EXPECT_EQ(joined(c), "a,b,c");
    c.Add("d", "kd", {}, "KC");     // after key kc (any case)
    c.Add("0", {}, "ka");           // before key ka
    c.Add("a2", {}, {}, 2);         // after index 2
    c.Add("e", {}, {}, c.Count());  // after the last item = at the end
    c.Add("first", {}, 1);
    EXPECT_EQ(joined(c), "first,0,a,a2,b,c,d,e");
    EXPECT_EQ(c.Item("kd"), "d");

    struct Case { const char* what; std::function<void()> f; };
    const Case bad[] = {
        {"before 0", [&] { c.Add("x", {}, 0); }},
        {"before Count+1", [&] { c.Add("x", {}, c.Count() + 1); }},
        {"after 0", [&] { c.Add("x", {}, {}, 0); }},
        {"after Count+1", [&] { c.Add("x", {}, {}, c.Count() + 1); }},
        {"before missing key", [&] { c.Add("x", {}, "nope"); }},
        {"after empty key", [&] { c.Add("x", {}, {}, ""); }},
        {"both given", [&] { c.Add("x", {}, 1, 1); }},
    };
    for (const Case& k : bad)
        EXPECT_EQ(errorOf(k.f), errInvalidCall) << k.what;
    EXPECT_EQ(c.Count(), 8);
    // A refused position leaves the key free.
    EXPECT_EQ(errorOf([&] { c.Add("x", "kx", 0); }), errInvalidCall);
    EXPECT_FALSE(c.Exists("kx"));
    Collection<QString> empty;
    EXPECT_EQ(errorOf([&] { empty.Add("x", {}, 1); }), errInvalidCall);
}

TEST(Collection, RemoveKeepsOrderKeysAndAddresses)
{
    Collection<QString> c;
    for (int i = 1; i <= 6; ++i)
        c.Add(QString::number(i), "k" + QString::number(i));
    QString* five = &c.Item("k5");
    c.Remove(2);
    c.Remove("K4");
    EXPECT_EQ(joined(c), "1,3,5,6");
    EXPECT_EQ(c.Item(3), "5");
    EXPECT_EQ(c.Item("k6"), "6");
    EXPECT_FALSE(c.Exists("k2"));
    EXPECT_EQ(&c.Item("k5"), five);    // the remaining items did not move
    for (int i = 0; i < 1000; ++i)
        c.Add("x");
    EXPECT_EQ(&c.Item(3), five);
    c.Add("again", "k2");               // a removed key can be used again
    EXPECT_EQ(c.Item("k2"), "again");
    c.Clear();
    EXPECT_EQ(c.Count(), 0);
    EXPECT_FALSE(c.Exists("k1"));
}

TEST(Collection, IterationSurvivesClearAndAppend)
{
    Collection<int> c;
    c.Add(1);
    c.Add(2);
    c.Add(3);
    std::vector<int> seen;
    for (int v : c) {
        seen.push_back(v);
        if (v == 1)
            c.Add(4);
        if (v == 2)
            c.Clear(); // as an event handler running under DoEvents might
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    c.Add(7, "s");
    auto it = c.begin();
    EXPECT_EQ(it.position(), 1);
    EXPECT_EQ(it.key(), "s");
}

TEST(Collection, SwapItemsDropsTheirKeys)
{
    Collection<QString> c;
    c.Add("a", "ka");
    c.Add("b", "kb");
    c.Add("c", "kc");
    c.swapItems(1, 3);
    EXPECT_EQ(joined(c), "c,b,a");
    EXPECT_FALSE(c.Exists("ka"));
    EXPECT_FALSE(c.Exists("kc"));
    EXPECT_EQ(c.Item("kb"), "b");
    EXPECT_TRUE(c.keyAt(1).isEmpty());
    EXPECT_EQ(errorOf([&] { c.swapItems(0, 1); }), errSubscript);
}

TEST(Collection, ReserveAndKeysGivenAsCharactersKeepTheSemantics)
{
    Collection<QString> c;
    c.Add("a", "Ka");
    c.Add("b");
    c.reserve(1000);
    c.reserve(10); // less than is there: nothing changes
    EXPECT_EQ(joined(c), "a,b");
    EXPECT_EQ(c.Item("KA"), "a");
    // Keys given as characters: short folded ones are kept inline, others as text; both answer
    // lookups, duplicates, keyAt and the iterator like any key.
    const char16_t shortKey[] = u"0/12";
    c.Add("c", QStringView(shortKey, 4));
    c.Add("d", QStringView(u"Mixed-Case"));
    c.Add("e", QStringView(u"a-key-longer-than-fourteen"));
    EXPECT_EQ(c.Item("0/12"), "c");
    EXPECT_EQ(c.Item("mixed-case"), "d");
    EXPECT_EQ(c.Item("A-KEY-LONGER-THAN-FOURTEEN"), "e");
    EXPECT_EQ(errorOf([&] { c.Add("x", QStringView(u"0/12")); }), errDuplicateKey);
    EXPECT_EQ(errorOf([&] { c.Add("x", QStringView(u"KA")); }), errDuplicateKey);
    EXPECT_EQ(c.keyAt(3), "0/12");
    EXPECT_EQ(c.keyAt(4), "Mixed-Case");
    auto it = c.begin();
    ++it;
    ++it;
    EXPECT_EQ(it.key(), "0/12");
    c.Add("f", QStringView(u"k2"), 1); // before/after work the same way
    EXPECT_EQ(joined(c), "f,a,b,c,d,e");
    c.Remove("0/12");
    EXPECT_FALSE(c.Exists("0/12"));
    EXPECT_EQ(joined(c), "f,a,b,d,e");
}

TEST(Collection, ManyKeysSurviveRemovalsAndClearKeepsNothingButRoom)
{
    // Enough keys to fill and grow the key table several times; removing every third one must not
    // lose any other.
    Collection<int> c;
    const int n = 5000;
    for (int i = 0; i < n; ++i)
        c.Add(i, QString::number(i / 50) + '/' + QString::number(i % 50));
    for (int i = 0; i < n; i += 3)
        c.Remove(QString::number(i / 50) + '/' + QString::number(i % 50));
    int found = 0;
    for (int i = 0; i < n; ++i) {
        const int* v = c.find(QString::number(i / 50) + '/' + QString::number(i % 50));
        if (i % 3 == 0) {
            EXPECT_EQ(v, nullptr) << i;
        } else if (v && *v == i) {
            ++found;
        }
    }
    EXPECT_EQ(found, n - (n + 2) / 3);
    EXPECT_EQ(c.Count(), found);
    // Removed places are used again; the items keep their addresses.
    int* kept = &c.Item("0/1");
    for (int i = 0; i < n; ++i)
        c.Add(-i);
    EXPECT_EQ(&c.Item("0/1"), kept);
    c.Clear();
    EXPECT_EQ(c.Count(), 0);
    EXPECT_FALSE(c.Exists("0/1"));
    c.Add(7, "0/1"); // the room kept by Clear holds no trace of the old items
    EXPECT_EQ(c.Item("0/1"), 7);
    EXPECT_EQ(c.Count(), 1);
}
