#include "platform/runtime/CodePage.h"
#include "platform/runtime/Errors.h"

#include <QSet>
#include <gtest/gtest.h>

#include <functional>

using namespace platform::runtime;

namespace {

QByteArray allBytes()
{
    QByteArray b(256, Qt::Uninitialized);
    for (int i = 0; i < 256; ++i)
        b[i] = char(i);
    return b;
}

int errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const RuntimeError& e) {
        return e.number();
    }
    return 0;
}

} // namespace

TEST(CodePage, EveryByteRoundTripsThroughText)
{
    const QByteArray bytes = allBytes();
    const QString ansiText = fromAnsi(bytes);
    const QString oemText = fromOem(bytes);
    ASSERT_EQ(ansiText.size(), 256);
    ASSERT_EQ(oemText.size(), 256);
    EXPECT_EQ(toAnsi(ansiText), bytes);
    EXPECT_EQ(toOem(oemText), bytes);
    // Each code page gives 256 distinct characters, so no two bytes collapse into one.
    EXPECT_EQ(QSet<QChar>(ansiText.begin(), ansiText.end()).size(), 256);
    EXPECT_EQ(QSet<QChar>(oemText.begin(), oemText.end()).size(), 256);
}

TEST(CodePage, KnownCharacters)
{
    struct Case { char16_t unit; int ansi; int oem; };
    const Case cases[] = {
        {u'A', 0x41, 0x41},
        {u'é', 0xE9, 0x82},
        {u'€', 0x80, '?'},
        {u'Ç', 0xC7, 0x80},
        {u'ß', 0xDF, 0xE1},
        {u'½', 0xBD, 0xAB},
        {u'“', 0x93, '?'},
        {u'─', '?', 0xC4},   // box drawing exists only in the OEM page
        {u'╬', '?', 0xCE},
        {u'\u0081', 0x81, '?'}, // unassigned in 1252: kept as the C1 control
        {u'中', '?', '?'},
    };
    for (const Case& c : cases) {
        const QString s(QChar(c.unit));
        EXPECT_EQ(uint8_t(toAnsi(s).at(0)), c.ansi) << int(c.unit);
        EXPECT_EQ(uint8_t(toOem(s).at(0)), c.oem) << int(c.unit);
    }
    EXPECT_EQ(fromOem(QByteArray("\x82")), QString::fromUtf8("é"));
    EXPECT_EQ(fromAnsi(QByteArray("\xE9")), QString::fromUtf8("é"));
    // One byte per UTF-16 unit: a character outside the BMP keeps its width of two.
    EXPECT_EQ(toAnsi(QString::fromUtf8("a\U0001F600b")), QByteArray("a??b"));
    EXPECT_EQ(toAnsi(QString::fromUtf8("Prêt 中文")), QByteArray("Pr\xEAt ??"));
    // NUL survives both ways.
    EXPECT_EQ(toAnsi(QString(QChar(0))), QByteArray(1, '\0'));
}

TEST(CodePage, AscChrAndTheirWideForms)
{
    EXPECT_EQ(Asc("A"), 65);
    EXPECT_EQ(Asc("Abc"), 65);
    EXPECT_EQ(Asc(QString::fromUtf8("€")), 128);
    EXPECT_EQ(Asc(QString::fromUtf8("中")), 63);
    EXPECT_EQ(Chr(233), QString::fromUtf8("é"));
    EXPECT_EQ(Chr(0x80), QString::fromUtf8("€"));
    EXPECT_EQ(Chr(0).size(), 1);
    EXPECT_EQ(AscW(QString::fromUtf8("€")), 0x20AC);
    EXPECT_EQ(AscW(QString(QChar(0xFFFF))), -1);
    EXPECT_EQ(ChrW(0x4E2D), QString::fromUtf8("中"));
    EXPECT_EQ(ChrW(-1), QString(QChar(0xFFFF)));
    for (auto f : std::initializer_list<std::function<void()>>{
             [] { Asc(""); }, [] { AscW(""); }, [] { Chr(256); }, [] { Chr(-1); },
             [] { ChrW(65536); }, [] { ChrW(-32769); }})
        EXPECT_EQ(errorOf(f), errInvalidCall);
}
