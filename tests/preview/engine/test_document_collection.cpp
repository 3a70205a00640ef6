// The document's collection keeps page "/" index keys as numbers; whatever is done to it, it must
// answer exactly as the runtime's collection answers for the same steps.
#include "platform/runtime/Collection.h"
#include "preview/engine/PreviewLineCollection.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <random>

using platform::runtime::Collection;
using platform::runtime::Position;
using platform::runtime::RuntimeError;

namespace {

// The outcome of a step: its error number, or 0 and what it gave.
QString outcome(const std::function<QString()>& step)
{
    try {
        return QStringLiteral("ok ") + step();
    } catch (const RuntimeError& e) {
        return QStringLiteral("error %1").arg(e.number());
    }
}

QString tag(const clsPreviewLinePtr& p) { return p ? p->sText : QStringLiteral("null"); }

template <class C>
QString contents(const C& c)
{
    QStringList out;
    for (auto it = c.begin(); it != c.end(); ++it)
        out << tag(*it) + '@' + it.key();
    return out.join(',');
}

// Keys of both kinds, and texts that only look like page keys.
const char* const kKeys[] = {"0/0", "0/1", "0/2", "1/0", "1/7", "12/3", "-1/0", "-5/2", "0/40000",
                             "007/1", "0/-1", "0/01", "-0/1", "1/", "/1", "a", "A", "Page", "PAGE",
                             "0/2 ", "3/0", "32767/1", "32768/1", ""};

Position positionFrom(std::mt19937& rng, int count)
{
    switch (rng() % 3) {
    case 0:
        return Position();
    case 1:
        return Position(int(rng() % (count + 3)) - 1);
    default:
        return Position(QString::fromLatin1(kKeys[rng() % std::size(kKeys)]));
    }
}

} // namespace

TEST(DocumentCollection, AnswersAsTheRuntimeCollection)
{
    for (unsigned seed = 1; seed <= 20; ++seed) {
        std::mt19937 rng(seed);
        PreviewLineCollection doc;
        Collection<clsPreviewLinePtr> ref;
        for (int step = 0; step < 400; ++step) {
            const QString key = QString::fromLatin1(kKeys[rng() % std::size(kKeys)]);
            auto item = std::make_shared<clsPreviewLine>();
            item->sText = QString::number(step);
            QString a, b;
            switch (rng() % 10) {
            case 0:
            case 1:
            case 2: {
                const Position before = rng() % 4 == 0 ? positionFrom(rng, ref.Count()) : Position();
                const Position after = rng() % 4 == 0 ? positionFrom(rng, ref.Count()) : Position();
                a = outcome([&] { return tag(doc.Add(item, key, before, after)); });
                b = outcome([&] { return tag(ref.Add(item, key, before, after)); });
                break;
            }
            case 3: {
                int16_t page = 0;
                int32_t index = 0;
                if (PreviewLineCollection::parseKey(key, page, index)) {
                    a = outcome([&] { return tag(doc.AddRecord(item, page, index)); });
                    b = outcome([&] { return tag(ref.Add(item, key)); });
                }
                break;
            }
            case 4: {
                const Position which = positionFrom(rng, ref.Count());
                a = outcome([&] { doc.Remove(which); return QString(); });
                b = outcome([&] { ref.Remove(which); return QString(); });
                break;
            }
            case 5: {
                const Position which = positionFrom(rng, ref.Count());
                a = outcome([&] { return tag(doc.Item(which)); });
                b = outcome([&] { return tag(ref.Item(which)); });
                break;
            }
            case 6:
                a = QString::number(doc.Exists(key)) + (doc.find(key) ? tag(*doc.find(key)) : QString());
                b = QString::number(ref.Exists(key)) + (ref.find(key) ? tag(*ref.find(key)) : QString());
                break;
            case 7: {
                const int64_t i = int64_t(rng() % (ref.Count() + 2));
                const int64_t j = int64_t(rng() % (ref.Count() + 2));
                a = outcome([&] { doc.swapItems(i, j); return QString(); });
                b = outcome([&] { ref.swapItems(i, j); return QString(); });
                break;
            }
            case 8: {
                const int64_t i = int64_t(rng() % (ref.Count() + 2));
                a = outcome([&] { return doc.keyAt(i); });
                b = outcome([&] { return ref.keyAt(i); });
                break;
            }
            default:
                if (rng() % 20 == 0) {
                    doc.Clear();
                    ref.Clear();
                }
                break;
            }
            ASSERT_EQ(a, b) << "seed " << seed << " step " << step << " key " << key.toStdString();
            ASSERT_EQ(doc.Count(), ref.Count()) << "seed " << seed << " step " << step;
            ASSERT_EQ(contents(doc), contents(ref)) << "seed " << seed << " step " << step;
        }
        // A page's records are those its keys name, in the order of their index.
        for (int16_t page : {int16_t(-5), int16_t(-1), int16_t(0), int16_t(1), int16_t(12)}) {
            QStringList expected, got;
            for (int32_t i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 40000}) // every index the keys above name
                if (const clsPreviewLinePtr* p = ref.find(PreviewLineKey(page, i)))
                    expected << tag(*p);
            for (const clsPreviewLinePtr& p : doc.pageRecords(page, 40000))
                got << tag(p);
            EXPECT_EQ(got, expected) << "seed " << seed << " page " << page;
        }
    }
}

TEST(DocumentCollection, PageRecordsStopAtTheLastIndexAndSurviveClear)
{
    PreviewLineCollection doc;
    for (int i = 9; i >= 0; --i) {
        auto item = std::make_shared<clsPreviewLine>();
        item->sText = QString::number(i);
        doc.AddRecord(item, 2, i);
    }
    doc.Add(std::make_shared<clsPreviewLine>(), QStringLiteral("2/05")); // not a page key
    QStringList got;
    for (const clsPreviewLinePtr& p : doc.pageRecords(2, 4))
        got << p->sText;
    EXPECT_EQ(got.join(','), QStringLiteral("0,1,2,3,4"));
    EXPECT_TRUE(doc.pageRecords(2, -1).empty());
    EXPECT_TRUE(doc.pageRecords(3, 100).empty());
    clsPreviewLinePtr& kept = doc.Item(QStringLiteral("2/3"));
    doc.AddRecord(std::make_shared<clsPreviewLine>(), 0, 0);
    EXPECT_EQ(&doc.Item(QStringLiteral("2/3")), &kept); // items keep their addresses
    doc.Clear();
    EXPECT_EQ(doc.Count(), 0);
    EXPECT_TRUE(doc.pageRecords(2, 100).empty());
    EXPECT_FALSE(doc.Exists(QStringLiteral("2/3")));
    doc.AddRecord(std::make_shared<clsPreviewLine>(), 2, 3);
    EXPECT_EQ(doc.pageRecords(2, 100).size(), 1u);
    EXPECT_EQ(doc.keyAt(1), QStringLiteral("2/3"));
}
