#include "platform/com/PropertyBag.h"

#include <gtest/gtest.h>

using namespace platform::com;
using platform::runtime::Currency;
using platform::runtime::OleDate;
using platform::runtime::RuntimeError;
using platform::runtime::Variant;

namespace {
int errorNumberOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const RuntimeError& e) {
        return e.number();
    }
    return 0;
}
} // namespace

TEST(ComPropertyBag, AKeyIsStoredOnlyWhenItDiffersFromItsDefault)
{
    const struct { const char* key; Variant value, def; bool stored; } cases[] = {
        {"PaperBin", int32_t(7), int32_t(7), false},
        {"PaperSize", int32_t(0), int32_t(9), true},
        {"PrintQuality", int16_t(-4), int32_t(-4), false},      // widths differ, value the same
        {"ShowDate", true, true, false},
        {"ShowPage", false, true, true},
        {"Caption", QStringLiteral("Print Preview"), QStringLiteral("Print Preview"), false},
        {"AppName", QStringLiteral("print preview"), QStringLiteral("Print Preview"), true},   // texts exactly
        {"ReportDate", OleDate(45000.0), OleDate(45000.0), false},
        {"FontSize", 8.25f, 8.25, false},
        {"Tag", Variant(), Variant::missing(), true},           // no default: always stored
    };
    PropertyBag bag;
    for (const auto& c : cases)
        bag.WriteProperty(QString::fromLatin1(c.key), c.value, c.def);
    for (const auto& c : cases)
        EXPECT_EQ(bag.contains(QString::fromLatin1(c.key)), c.stored) << c.key;

    // Writing a key back to its default forgets it.
    bag.WriteProperty(QStringLiteral("PaperSize"), int32_t(9), int32_t(9));
    EXPECT_FALSE(bag.contains(QStringLiteral("PaperSize")));
}

TEST(ComPropertyBag, KeysMatchWithoutRegardToCaseAndReadsTakeTheDefaultsType)
{
    const PropertyBag bag = PropertyBag::fromText(QStringLiteral(
        "paperbin = 0&\norientation = 2%\nCaption = \"abc\"\nBig = 40000&\n"));
    EXPECT_EQ(bag.ReadProperty(QStringLiteral("PaperBin"), int32_t(7)).toLong(), 0);
    const Variant o = bag.ReadProperty(QStringLiteral("ORIENTATION"), int32_t(1));
    EXPECT_EQ(o.type(), platform::runtime::vbLong);
    EXPECT_EQ(o.toLong(), 2);
    EXPECT_EQ(bag.ReadProperty(QStringLiteral("WindowState"), int32_t(2)).toLong(), 2);   // absent: the default
    EXPECT_EQ(bag.ReadProperty(QStringLiteral("caption")).toString(), QStringLiteral("abc"));
    EXPECT_EQ(errorNumberOf([&] { bag.ReadProperty(QStringLiteral("Caption"), int32_t(0)); }), 13);
    EXPECT_EQ(errorNumberOf([&] { bag.ReadProperty(QStringLiteral("Big"), int16_t(0)); }), 6);

    // A write in another case replaces the key and keeps its first spelling.
    PropertyBag b2 = bag;
    b2.WriteProperty(QStringLiteral("PAPERBIN"), int32_t(4), int32_t(7));
    EXPECT_EQ(b2.keys().first(), QStringLiteral("paperbin"));
    EXPECT_EQ(b2.ReadProperty(QStringLiteral("PaperBin"), int32_t(7)).toLong(), 4);
}

TEST(ComPropertyBag, TheTextFormKeepsEveryTypeAndValue)
{
    FontDesc arial;
    arial.name = QStringLiteral("Arial");
    arial.size = Currency(9.75);
    arial.setBold(true);
    arial.underline = true;
    arial.charset = 238;

    PropertyBag bag;
    bag.WriteProperty(QStringLiteral("Caption"), QStringLiteral("Say \"hi\"\\\n\ttab\x01"));
    bag.WriteProperty(QStringLiteral("ShowDate"), false);
    bag.WriteProperty(QStringLiteral("TextRotation"), int16_t(-90));
    bag.WriteProperty(QStringLiteral("BackColor"), int32_t(0xFFFFFF));
    bag.WriteProperty(QStringLiteral("FontSize"), 0.1f);
    bag.WriteProperty(QStringLiteral("Ratio"), 1.0 / 3.0);
    bag.WriteProperty(QStringLiteral("Amount"), Currency::fromRaw(-12345678));
    bag.WriteProperty(QStringLiteral("ReportDate"), OleDate::fromDateTime(QDate(2024, 2, 29)));
    bag.WriteProperty(QStringLiteral("Stamp"), OleDate::fromDateTime(QDate(1899, 12, 1), QTime(13, 45, 10)));
    bag.WriteProperty(QStringLiteral("Tag"), Variant::null());
    bag.WriteProperty(QStringLiteral("Picture"), Variant::nothing());
    bag.WriteProperty(QStringLiteral("Font"), Variant(newStdFont(arial)), Variant(newStdFont()));
    // Keys named as the text's own words are values like any other.
    bag.WriteProperty(QStringLiteral("BeginProperty"), QStringLiteral("x"));
    bag.WriteProperty(QStringLiteral("EndProperty"), int16_t(1));

    const QString text = bag.toText();
    EXPECT_TRUE(text.contains(QStringLiteral("BackColor = 16777215&\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("ReportDate = #2024-02-29#\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("BeginProperty Font\n   Name = \"Arial\"\n   Size = 9.75@\n"))) << text.toStdString();

    const PropertyBag back = PropertyBag::fromText(text);
    EXPECT_EQ(back.keys(), bag.keys());
    for (const QString& key : bag.keys()) {
        const Variant a = bag.ReadProperty(key), b = back.ReadProperty(key);
        EXPECT_EQ(a.type(), b.type()) << key.toStdString();
        if (a.isObject() && !a.isNothing()) {
            EXPECT_EQ(fontDescOf(a.objectRef().get()), fontDescOf(b.objectRef().get()));
        } else if (!a.isNull() && !a.isObject()) {
            EXPECT_EQ(a.toString(), b.toString()) << key.toStdString();
        }
    }
    EXPECT_EQ(back.ReadProperty(QStringLiteral("FontSize")).toSingle(), 0.1f);
    EXPECT_EQ(back.ReadProperty(QStringLiteral("Ratio")).toDouble(), 1.0 / 3.0);
    EXPECT_EQ(back.ReadProperty(QStringLiteral("Stamp")).toDate(), bag.ReadProperty(QStringLiteral("Stamp")).toDate());

    // Values that do not convert take the same way as any other fault of the text.
    for (const char* bad : {"Caption = \"open", "Key", "= 1&", "X = 12", "BeginProperty Font\nName = \"A\"", "X = 1&\nx = 2&",
                            "BeginProperty Font\nSize = \"big\"\nEndProperty", "BeginProperty Font\nWeight = 99999&\nEndProperty",
                            "BeginProperty Font\nCharset = 1e300#\nEndProperty", "BeginProperty Font\nName = Null\nEndProperty",
                            "BeginProperty Font\nItalic = \"maybe\"\nEndProperty", "BeginProperty Font\nSize = 1e300#\nEndProperty",
                            "X = 99999999999999999999&", "X = 99999%", "X = 1e999#", "X = #2024-13-45#", "X = 9999999999999999999@"})
        EXPECT_EQ(errorNumberOf([&] { PropertyBag::fromText(QString::fromLatin1(bad)); }), 380) << bad;
}

TEST(ComPropertyBag, FontsCompareByDescriptionAndReadBackAsNewFonts)
{
    FontDesc desc;
    desc.name = QStringLiteral("Arial");
    PropertyBag bag;
    // An equal font in another object is the default: not stored.
    bag.WriteProperty(QStringLiteral("Font"), Variant(newStdFont(desc)), Variant(newStdFont(desc)));
    EXPECT_FALSE(bag.contains(QStringLiteral("Font")));

    ComPtr<IFontDisp> written = newStdFont(desc);
    bag.WriteProperty(QStringLiteral("Font"), Variant(written), Variant(newStdFont()));
    const Variant read = bag.ReadProperty(QStringLiteral("font"), Variant(newStdFont()));
    ASSERT_TRUE(read.isObject());
    EXPECT_NE(identityOf(read.objectRef().get()), identityOf(written.get()));
    EXPECT_EQ(fontDescOf(read.objectRef().get())->name, QStringLiteral("Arial"));
    // Read as a number, a font is no number.
    EXPECT_EQ(errorNumberOf([&] { bag.ReadProperty(QStringLiteral("Font"), int32_t(0)); }), 13);
    // Values the bag cannot hold.
    EXPECT_EQ(errorNumberOf([&] { bag.WriteProperty(QStringLiteral("X"), Variant::error(5)); }), 13);
    EXPECT_EQ(errorNumberOf([&] { bag.WriteProperty(QStringLiteral("A=B"), 1); }), 5);
    EXPECT_EQ(errorNumberOf([&] { bag.WriteProperty(QStringLiteral("Two words"), 1); }), 5);
    EXPECT_TRUE(bag.ReadProperty(QStringLiteral("Absent")).isEmpty());
}
