#include "platform/printing/Printer.h"

#include "platform/forms/Picture.h"
#include "platform/runtime/Errors.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>

#include <limits>

#include <gtest/gtest.h>

using namespace platform::printing;
using platform::runtime::RuntimeError;

namespace {

template <typename F>
int errorOf(F&& f)
{
    try {
        f();
    } catch (const RuntimeError& e) {
        return e.number();
    }
    return 0;
}

class PdfPrinter : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = testenv::makeTempSubdir(QStringLiteral("jobs"));
        usePdfPrinter(folder);
    }
    QString folder;
};

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST_F(PdfPrinter, IsTheOnePrinterOfTheCollectionWithLetterGeometry)
{
    ASSERT_EQ(Printers().Count(), 1);
    EXPECT_EQ(Printers().Item(0).DeviceName(), "PDF");
    EXPECT_EQ(Printers().Item(0).DriverName(), "pdf");
    EXPECT_EQ(Printers().Item(0).Port(), "FILE:");
    EXPECT_EQ(errorOf([] { Printers().Item(1); }), 9);

    PrinterObject& p = Printer();
    EXPECT_EQ(p.DeviceName(), "PDF");
    EXPECT_EQ(p.Width(), 12240);
    EXPECT_EQ(p.Height(), 15840);
    EXPECT_DOUBLE_EQ(p.ScaleWidth(), 11520);    // a quarter inch on every side
    EXPECT_DOUBLE_EQ(p.ScaleHeight(), 15120);
    EXPECT_DOUBLE_EQ(p.TwipsPerPixelX(), 2.4);  // 600 dpi
    EXPECT_DOUBLE_EQ(p.TwipsPerPixelY(), 2.4);
    EXPECT_EQ(p.Orientation(), 1);
    EXPECT_EQ(p.PaperSize(), 1);
    EXPECT_EQ(p.PaperBin(), 7);
    EXPECT_EQ(p.ColorMode(), 2);
    EXPECT_EQ(p.Copies(), 1);
    EXPECT_NE(p.hDC(), 0u);
    EXPECT_EQ(printerFromDC(p.hDC()), &p);
    EXPECT_EQ(printerFromDC(p.hDC() + 1), nullptr);
}

TEST_F(PdfPrinter, OrientationTurnsTheSheetAndRefusesOtherValues)
{
    PrinterObject& p = Printer();
    p.setOrientation(2);
    EXPECT_EQ(p.Orientation(), 2);
    EXPECT_EQ(p.Width(), 15840);
    EXPECT_EQ(p.Height(), 12240);
    EXPECT_DOUBLE_EQ(p.ScaleWidth(), 15120);
    EXPECT_DOUBLE_EQ(p.ScaleHeight(), 11520);
    EXPECT_EQ(errorOf([&] { p.setOrientation(0); }), 380);
    EXPECT_EQ(errorOf([&] { p.setOrientation(3); }), 380);
    EXPECT_EQ(p.Orientation(), 2);
    p.setOrientation(1);
    EXPECT_EQ(p.Width(), 12240);
    EXPECT_EQ(p.Height(), 15840);
}

TEST_F(PdfPrinter, PaperSizeCodesGiveTheirSheets)
{
    struct Case { int code; int width; int height; };
    const Case cases[] = {
        {9, 11906, 16838},   // A4 210 x 297 mm
        {5, 12240, 20160},   // Legal 8.5 x 14 in
        {8, 16838, 23811},   // A3
        {11, 8391, 11906},   // A5
        {1, 12240, 15840},   // Letter
    };
    PrinterObject& p = Printer();
    for (const Case& c : cases) {
        p.setPaperSize(c.code);
        EXPECT_EQ(p.PaperSize(), c.code);
        EXPECT_EQ(p.Width(), c.width) << c.code;
        EXPECT_EQ(p.Height(), c.height) << c.code;
        EXPECT_DOUBLE_EQ(p.ScaleWidth(), c.width - 720) << c.code;
        EXPECT_DOUBLE_EQ(p.ScaleHeight(), c.height - 720) << c.code;
    }
    p.setPaperSize(9);
    p.setOrientation(2);
    EXPECT_EQ(p.Width(), 16838);
    EXPECT_EQ(p.Height(), 11906);
    // A second code for the same sheet is reported as it was set.
    p.setPaperSize(17);
    EXPECT_EQ(p.PaperSize(), 17);
}

TEST_F(PdfPrinter, RefusedSettingsAreError380AndKeepTheOldValue)
{
    PrinterObject& p = Printer();
    p.setPaperSize(9);
    for (int code : {0, -1, 14, 256, 1000})
        EXPECT_EQ(errorOf([&] { p.setPaperSize(code); }), 380) << code;
    EXPECT_EQ(p.PaperSize(), 9);
    EXPECT_EQ(p.Width(), 11906);

    for (int bin : {1, 2, 3, 4, 5, 11, 14, 15, 7})
        EXPECT_EQ(errorOf([&] { p.setPaperBin(bin); }), 0) << bin;
    for (int bin : {0, 12, 13, 16, -1})
        EXPECT_EQ(errorOf([&] { p.setPaperBin(bin); }), 380) << bin;
    EXPECT_EQ(p.PaperBin(), 7);

    EXPECT_EQ(errorOf([&] { p.setCopies(0); }), 380);
    p.setCopies(3);
    EXPECT_EQ(p.Copies(), 3);
    EXPECT_EQ(errorOf([&] { p.setColorMode(3); }), 380);
    p.setColorMode(1);
    EXPECT_EQ(p.ColorMode(), 1);

    p.setPrintQuality(-1);
    EXPECT_EQ(p.PrintQuality(), -1);
    EXPECT_DOUBLE_EQ(p.TwipsPerPixelX(), 2.4);
    EXPECT_EQ(errorOf([&] { p.setPrintQuality(-5); }), 380);
    EXPECT_EQ(errorOf([&] { p.setPrintQuality(0); }), 380);
    EXPECT_EQ(errorOf([&] { p.setPrintQuality(601); }), 380);
    p.setPrintQuality(300);
    EXPECT_EQ(p.PrintQuality(), 300);
    EXPECT_DOUBLE_EQ(p.TwipsPerPixelX(), 4.8);
    EXPECT_EQ(p.Width(), 11906);   // the sheet does not depend on the resolution
}

TEST_F(PdfPrinter, FontListIsSortedAndHasTheMappedWindowsFaces)
{
    PrinterObject& p = Printer();
    ASSERT_GT(p.FontCount(), 0);
    QStringList fonts;
    for (int i = 0; i < p.FontCount(); ++i)
        fonts.append(p.Fonts(i));
    for (int i = 1; i < fonts.size(); ++i)
        EXPECT_LT(fonts[i - 1].compare(fonts[i], Qt::CaseInsensitive), 0) << fonts[i - 1].toStdString() << " " << fonts[i].toStdString();
    EXPECT_TRUE(fonts.contains("Times New Roman"));
    EXPECT_TRUE(fonts.contains("Courier New"));
    EXPECT_TRUE(fonts.contains("Liberation Serif"));
    EXPECT_FALSE(fonts.contains("MS Sans Serif"));   // a screen font, not a printer's
    EXPECT_EQ(errorOf([&] { p.Fonts(p.FontCount()); }), 381);
    EXPECT_EQ(errorOf([&] { p.Fonts(-1); }), 381);
}

TEST_F(PdfPrinter, SetPrinterGivesTheChosenPrinterWithItsDefaults)
{
    usePdfPrinters(folder, {"Zeta", "alpha", "Beta", "PDF"});
    ASSERT_EQ(Printers().Count(), 4);
    QStringList names;
    for (int i = 0; i < Printers().Count(); ++i)
        names.append(Printers().Item(i).DeviceName());
    EXPECT_EQ(names, (QStringList{"alpha", "Beta", "PDF", "Zeta"}));

    EXPECT_EQ(Printer().DeviceName(), "alpha");   // no default set: the first
    Printer().setOrientation(2);
    SetPrinter(Printers().Item(2));
    EXPECT_EQ(Printer().DeviceName(), "PDF");
    EXPECT_EQ(Printer().Orientation(), 1);
    SetPrinter(3);
    EXPECT_EQ(Printer().DeviceName(), "Zeta");
    EXPECT_EQ(errorOf([] { SetPrinter(4); }), 9);
    EXPECT_EQ(Printer().DeviceName(), "Zeta");
}

TEST(NoPrinter, EveryMemberFailsAndTheCollectionIsEmpty)
{
    useNoPrinter();
    EXPECT_EQ(Printers().Count(), 0);
    EXPECT_EQ(defaultPrinterDevice(), nullptr);
    EXPECT_EQ(errorOf([] { Printers().Item(0); }), 9);
    PrinterObject& p = Printer();
    EXPECT_EQ(errorOf([&] { p.Width(); }), 484);
    EXPECT_EQ(errorOf([&] { p.ScaleHeight(); }), 484);
    EXPECT_EQ(errorOf([&] { p.TwipsPerPixelX(); }), 484);
    EXPECT_EQ(errorOf([&] { p.setOrientation(2); }), 484);
    EXPECT_EQ(errorOf([&] { p.setPaperSize(9); }), 484);
    EXPECT_EQ(errorOf([&] { p.FontCount(); }), 484);
    EXPECT_EQ(errorOf([&] { p.DeviceName(); }), 484);
    EXPECT_EQ(errorOf([&] { p.hDC(); }), 484);
    EXPECT_EQ(errorOf([&] { p.Print("x"); }), 482);
    EXPECT_EQ(errorOf([&] { p.NewPage(); }), 482);
    EXPECT_EQ(errorOf([&] { p.EndDoc(); }), 482);
}

TEST(NoPrinter, TheChoiceSurvivesAsASettingAndCanBeUndone)
{
    useNoPrinter();
    resetPrinters();   // as a new process would: only the setting remains
    EXPECT_EQ(Printers().Count(), 0);
    usePdfPrinter(testenv::makeTempSubdir("jobs"));
    EXPECT_EQ(Printers().Count(), 1);
    EXPECT_EQ(Printer().Width(), 12240);
}

TEST_F(PdfPrinter, EachJobIsANewPdfFileWithItsPages)
{
    PrinterObject& p = Printer();
    EXPECT_EQ(p.Page(), 0);
    p.setFontName("Times New Roman");
    p.setFontSize(14);
    p.setCurrentX(1440);
    p.setCurrentY(1440);
    p.Print("Hello printer");
    EXPECT_DOUBLE_EQ(p.CurrentX(), 0);
    EXPECT_GT(p.CurrentY(), 1440);
    EXPECT_EQ(p.Page(), 1);
    p.Line(720, 720, 5000, 720);
    p.Line(720, 2000, 5000, 4000, 0x0000FF, LineShape::FilledBox);
    p.Circle(3000, 6000, 1000);
    p.PSet(100, 100);
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(Qt::red);
    p.PaintPicture(picture, 2000, 8000);
    p.NewPage();
    EXPECT_EQ(p.Page(), 2);
    p.Print("Second page");
    const QString file = lastPdfJobFile();
    p.EndDoc();
    EXPECT_EQ(p.Page(), 0);

    ASSERT_TRUE(QFileInfo(file).isFile());
    EXPECT_EQ(QFileInfo(file).absolutePath(), QFileInfo(folder).absoluteFilePath());
    EXPECT_TRUE(run("pdfinfo", {file}).contains(QRegularExpression("Pages:\\s+2\\b")));
    EXPECT_TRUE(run("pdfinfo", {file}).contains("612 x 792 pts"));
    const QString text = run("pdftotext", {file, "-"});
    EXPECT_TRUE(text.contains("Hello printer"));
    EXPECT_TRUE(text.contains("Second page"));

    p.Print("next job");
    EXPECT_NE(lastPdfJobFile(), file);
    const QString killed = lastPdfJobFile();
    p.KillDoc();
    EXPECT_FALSE(QFile::exists(killed));
    EXPECT_TRUE(QFile::exists(file));
}

namespace {

// Page 1 of a PDF file rendered at 96 dpi (one pixel per 15 twips).
QImage renderFirstPage(const QString& pdf)
{
    const QString base = testenv::makeTempSubdir("render") + QStringLiteral("/page");
    QProcess p;
    p.start("pdftoppm", {"-r", "96", "-f", "1", "-l", "1", "-png", "-singlefile", pdf, base});
    p.waitForFinished(30000);
    return QImage(base + QStringLiteral(".png"));
}

// The smallest rectangle holding every pixel of nearly this colour (0x00RRGGBB); empty when none.
QRect boundsOf(const QImage& page, QRgb colour)
{
    QRect r;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QRgb c = page.pixel(x, y);
            if (std::abs(qRed(c) - qRed(colour)) < 40 && std::abs(qGreen(c) - qGreen(colour)) < 40
                && std::abs(qBlue(c) - qBlue(colour)) < 40)
                r |= QRect(x, y, 1, 1);
        }
    return r;
}

} // namespace

// A picture of the forms layer prints at the size it shows at on the screen (its pixels at 15 twips),
// whatever resolution its file records; an empty picture fails without starting a job.
TEST_F(PdfPrinter, PaintsAFormsPictureAtItsScreenSize)
{
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(QColor(0, 0, 255));
    image.setDotsPerMeterX(11811);  // 300 dpi in the file
    image.setDotsPerMeterY(11811);
    const QString path = testenv::makeTempSubdir("pictures") + QStringLiteral("/blue.png");
    ASSERT_TRUE(image.save(path));
    const platform::forms::Picture picture = platform::forms::LoadPicture(path);
    ASSERT_FLOAT_EQ(picture.Width(), 600.0f);

    PrinterObject& p = Printer();
    EXPECT_EQ(errorOf([&] { p.PaintPicture(platform::forms::Picture(), 0, 0); }), 481);
    EXPECT_EQ(p.Page(), 0);

    p.PaintPicture(picture, 1440, 2880);
    const QString file = lastPdfJobFile();
    p.EndDoc();
    const QImage page = renderFirstPage(file);
    ASSERT_EQ(page.size(), QSize(816, 1056));  // Letter at 96 dpi
    const QRect blue = boundsOf(page, qRgb(0, 0, 255));
    EXPECT_NEAR(blue.left(), 96, 1);
    EXPECT_NEAR(blue.top(), 192, 1);
    EXPECT_NEAR(blue.width(), 40, 1);
    EXPECT_NEAR(blue.height(), 20, 1);

    useNoPrinter();
    EXPECT_EQ(errorOf([&] { Printer().PaintPicture(picture, 0, 0); }), 482);
}

TEST_F(PdfPrinter, FiguresThatDoNotFitTheDeviceAreRefusedBeforeThePageStarts)
{
    PrinterObject& p = Printer();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(errorOf([&] { p.Circle(3000, 3000, nan); }), 6);
    EXPECT_EQ(errorOf([&] { p.Circle(3000, 3000, inf); }), 6);
    EXPECT_EQ(errorOf([&] { p.Circle(3000, 3000, 1e300, {}, 0, 0, 0.5); }), 6);
    EXPECT_EQ(errorOf([&] { p.Line(0, 0, 1e300, 0); }), 6);
    EXPECT_EQ(errorOf([&] { p.PSet(nan, 0); }), 6);
    EXPECT_EQ(p.Page(), 0);
    // A sound figure still prints.
    p.Circle(3000, 3000, 1000);
    EXPECT_EQ(p.Page(), 1);
    p.EndDoc();
}
