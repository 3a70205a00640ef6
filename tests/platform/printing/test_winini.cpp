#include "platform/printing/Printer.h"
#include "platform/printing/WinIni.h"
#include "platform/win32/kernel32.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace platform::printing;
using namespace platform::win32;

namespace {

const QString kNull;   // a null text: no section or key name

// A text with the NULs of the literal, all but its terminating one.
template <size_t N>
QString nuls(const char (&text)[N])
{
    return QString::fromLatin1(text, N - 1);
}

class WinIni : public ::testing::Test {
protected:
    void SetUp() override { usePdfPrinters(testenv::makeTempSubdir("jobs"), {"beta", "Alpha", "PDF"}); }
};

} // namespace

TEST_F(WinIni, PrinterPortsListsThePrintersInCollectionOrder)
{
    QString buffer(8192, QLatin1Char(' '));
    const uint32_t n = GetProfileStringA("PrinterPorts", kNull, "", buffer, 8192);
    EXPECT_EQ(n, 15u);   // the closing NUL not counted
    EXPECT_EQ(buffer.left(16), nuls("Alpha\0beta\0PDF\0\0"));
    EXPECT_EQ(buffer.mid(16, 3), "   ");   // the rest of the buffer is left as it was
    EXPECT_EQ(GetProfileStringA("PrinterPorts", kNull, ""), nuls("Alpha\0beta\0PDF\0\0"));

    EXPECT_EQ(GetProfileStringA("printerports", "BETA", ""), "pdf,FILE:,15,45");
    EXPECT_EQ(GetProfileStringA("PrinterPorts", "gamma", "none  "), "none");
    EXPECT_EQ(WriteProfileStringA("PrinterPorts", "gamma", "pdf,FILE:,15,45"), 0);
    EXPECT_EQ(GetProfileStringA("PrinterPorts", kNull, ""), nuls("Alpha\0beta\0PDF\0\0"));
}

TEST_F(WinIni, ShortBuffersCutTheTextOrTheList)
{
    QString buffer;
    EXPECT_EQ(GetProfileStringA("PrinterPorts", kNull, "", buffer, 10), 8u);
    EXPECT_EQ(buffer, nuls("Alpha\0be\0\0"));
    buffer.clear();
    EXPECT_EQ(GetProfileStringA("PrinterPorts", "Alpha", "", buffer, 6), 5u);
    EXPECT_EQ(buffer, nuls("pdf,F\0"));
}

TEST_F(WinIni, DeviceIsTheDefaultPrinterAndWritingItSwitchesIt)
{
    EXPECT_EQ(GetProfileStringA("windows", "Device", ""), "Alpha,pdf,FILE:");
    EXPECT_EQ(Printer().DeviceName(), "Alpha");

    // The print setup dialog's way: the driver and port from [PrinterPorts], then Device.
    const QString entry = GetProfileStringA("PrinterPorts", "PDF", "");
    const QString driver = entry.section(',', 0, 0), port = entry.section(',', 1, 1);
    ASSERT_EQ(WriteProfileStringA("windows", "Device", "PDF," + driver + "," + port), 1);
    EXPECT_EQ(GetProfileStringA("windows", "Device", ""), "PDF,pdf,FILE:");
    EXPECT_EQ(Printer().DeviceName(), "Alpha");   // the current printer stays until chosen
    EXPECT_EQ(defaultPrinterDevice()->DeviceName(), "PDF");
    resetPrinters();                               // the next program starts on the new default
    EXPECT_EQ(Printer().DeviceName(), "PDF");

    // A name that is not a printer leaves the default to the platform.
    WriteProfileStringA("windows", "Device", "Gone,pdf,FILE:");
    EXPECT_EQ(GetProfileStringA("windows", "Device", ""), "Alpha,pdf,FILE:");
    EXPECT_EQ(GetProfileStringA("windows", kNull, ""), nuls("Device\0\0"));
}

TEST_F(WinIni, StoredSectionsReadWriteAndDeleteAsWin32)
{
    EXPECT_EQ(WriteProfileStringA("Desktop", "Wallpaper", "  \"Düsseldorf.bmp\"  "), 1);
    EXPECT_EQ(WriteProfileStringA("Desktop", "TileWallpaper", "0"), 1);
    EXPECT_EQ(GetProfileStringA("DESKTOP", "wallpaper", ""), "Düsseldorf.bmp");
    EXPECT_EQ(GetProfileStringA("Desktop", kNull, ""), nuls("Wallpaper\0TileWallpaper\0\0"));
    EXPECT_EQ(GetProfileStringA("Nowhere", kNull, "dflt "), "dflt");

    QFile file(winIniPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.contains("[Desktop]\r\nWallpaper=\"D\xFC" "sseldorf.bmp\"\r\n"));   // ANSI text
    file.close();

    EXPECT_EQ(WriteProfileStringA("Desktop", "Wallpaper", kNull), 1);
    EXPECT_EQ(GetProfileStringA("Desktop", "Wallpaper", "gone"), "gone");
    EXPECT_EQ(WriteProfileStringA("Desktop", kNull, kNull), 1);
    EXPECT_EQ(GetProfileStringA("Desktop", "TileWallpaper", "gone"), "gone");
    EXPECT_EQ(GetProfileStringA("Desktop", kNull, "none"), "none");
}

TEST(WinIniNoPrinter, ListsNoPrinterAndHasNoDevice)
{
    useNoPrinter();
    QString buffer(16, QLatin1Char('x'));
    EXPECT_EQ(GetProfileStringA("PrinterPorts", kNull, "", buffer, 16), 0u);
    EXPECT_EQ(buffer.left(2), nuls("\0\0"));
    EXPECT_EQ(GetProfileStringA("windows", "Device", "none"), "none");
}

TEST_F(WinIni, LineWithoutANameIsKeptAsItStandsAndNamesNothing)
{
    QFile file(winIniPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Tests]\r\n =v\r\nkey=1\r\n");
    file.close();
    EXPECT_EQ(profileKeyNames(QStringLiteral("Tests")), QStringList{QStringLiteral("key")});
    EXPECT_FALSE(storedProfileValue(QStringLiteral("Tests"), QStringLiteral("")).has_value());
    // A write elsewhere in the file leaves the line as it was.
    EXPECT_TRUE(writeProfileValue(QStringLiteral("Tests"), QStringLiteral("other"), QStringLiteral("2")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("[Tests]\r\n =v\r\nkey=1\r\nother=2\r\n"));
    file.close();
    // A blank name is refused: it could never be read back.
    EXPECT_FALSE(writeProfileValue(QStringLiteral("Tests"), QStringLiteral(" "), QStringLiteral("3")));
    EXPECT_FALSE(writeProfileValue(QStringLiteral("Tests"), QStringLiteral(""), QStringLiteral("3")));
}

TEST_F(WinIni, NamesAndValuesThatWouldNotReadBackAreRefusedAndChangeNothing)
{
    const QByteArray text("[A]\r\n[B]\r\nkey=1\r\n");
    QFile file(winIniPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    const struct { const char* section; const char* key; const char* value; } refused[] = {
        {"A", "[B]", "v"},        // would read as a header before [B], hiding its keys
        {"A", " [B]", "v"},
        {"A", ";c", "v"},         // would read as a comment
        {"A", "k=x", "v"},        // would read as key "k"
        {"A", "k\nB", "v"},
        {"A", "k", "1\r\n[B]"}, // a second line
        {"B]x", "k", "v"},        // would read as section "B"
        {"A\n[B]", "k", "v"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.key);
        EXPECT_FALSE(writeProfileValue(QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                                       QString::fromUtf8(c.value)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), text);
        file.close();
    }
    EXPECT_EQ(storedProfileValue(QStringLiteral("B"), QStringLiteral("key")), QStringLiteral("1"));
    // A key with a bracket or a semicolon further in reads back as written.
    EXPECT_TRUE(writeProfileValue(QStringLiteral("A"), QStringLiteral("k[1];x"), QStringLiteral("[v]")));
    EXPECT_EQ(storedProfileValue(QStringLiteral("A"), QStringLiteral("k[1];x")), QStringLiteral("[v]"));
}
