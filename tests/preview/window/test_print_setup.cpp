// The print setup dialog on the PDF printers: what it opens with, what Ok applies and prints (checked
// in the PDF files), printing to a file, the default-printer switch in WIN.INI, and the module
// routines behind it.
#include "platform/forms/Controls.h"
#include "platform/forms/Internal.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/Testing.h"
#include "platform/printing/Printer.h"
#include "platform/printing/WinIni.h"
#include "platform/runtime/Variant.h"
#include "platform/win32/kernel32.h"
#include "platform/win32/user32.h"
#include "preview/control/PreviewOptions.h"
#include "preview/engine/PreviewGlobals.h"
#include "preview/engine/Traduct_Module.h"
#include "preview/engine/clsvPreview.h"
#include "preview/window/Printer_Module.h"
#include "preview/window/frmPreview.h"
#include "preview/window/frmPrinterSetup.h"
#include "preview/window/frmWait.h"
#include "tests/preview/window/PreviewWindowFixture.h"
#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

using namespace PreviewGlobals;
using platform::runtime::Variant;
namespace forms = platform::forms;
namespace ftesting = platform::forms::testing;
namespace printing = platform::printing;
namespace win32 = platform::win32;

namespace {

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The texts of the pages of a PDF, one entry per page, blanks squeezed.
QStringList pageTexts(const QString& file)
{
    const auto m = QRegularExpression(R"(Pages:\s+(\d+))").match(run("pdfinfo", {file}));
    const int pages = m.hasMatch() ? m.captured(1).toInt() : 0;
    QStringList texts;
    for (int p = 1; p <= pages; ++p)
        texts << run("pdftotext", {"-f", QString::number(p), "-l", QString::number(p), file, "-"}).simplified();
    return texts;
}

// "612x792" for the first page of a PDF, in points.
QString firstPageSize(const QString& file)
{
    const auto m = QRegularExpression(R"(Page size:\s+([\d.]+) x ([\d.]+))").match(run("pdfinfo", {file}));
    return m.hasMatch() ? QString::number(qRound(m.captured(1).toDouble())) + "x"
                              + QString::number(qRound(m.captured(2).toDouble()))
                        : QString();
}

QStringList items(const forms::ComboBox& box)
{
    QStringList list;
    for (int16_t i = 0; i < box.ListCount(); ++i)
        list << box.List(i);
    return list;
}

// The printer an entry of the printer list names: a PDF printer's entry adds its folder.
QString printerOf(const QString& entry)
{
    return entry.section(QStringLiteral(" ("), 0, 0);
}

// The pixels of a widget's rendering within a few steps of a colour.
int pixelsNear(QWidget* w, const QColor& colour)
{
    const QImage img = w->grab().toImage();
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            n += std::abs(c.red() - colour.red()) < 24 && std::abs(c.green() - colour.green()) < 24
                 && std::abs(c.blue() - colour.blue()) < 24;
        }
    return n;
}

class PrintSetup : public ::testing::Test {
protected:
    void SetUp() override
    {
        ftesting::onProgramEnd([] {});
        folder = testenv::makeTempSubdir("jobs");
        printing::usePdfPrinters(folder, {"Alpha", "Beta", "Gamma"});
        PreviewOptions::bAllowDialogPrinter = true;
        PreviewOptions::bEnableSaveFileOption = true;
        PreviewOptions::nPrintCopies = 1;
        win32::testing::resetReportedVersion();
        win32::testing::clearSentMessages();
        doc.KillDoc();
        doc.Constructor();
        nPrintPaperBin = -1;
    }
    void TearDown() override { win32::testing::resetReportedVersion(); }

    // Pages 0 .. n-1, each with the one text "Sn" (n 1-based), in the given orientation and bin.
    void addPages(int n, int16_t orientation = 1, int16_t bin = 0)
    {
        for (int16_t p = 0; p < n; ++p) {
            auto line = std::make_shared<clsPreviewLine>();
            line->nPage = p;
            line->nCount = 0;
            line->nOrientation = orientation;
            line->nPaperBin = bin;
            line->nDrawWidth = 1;
            line->nBackColor = 0xFFFFFF;
            line->sFontName = QStringLiteral("Arial");
            line->dFontSize = 12;
            line->nCurrentX = 1440;
            line->nCurrentY = 1440;
            line->sText = "S" + QString::number(p + 1);
            colPreviewLines().Add(line, PreviewLineKey(p, 0));
            nLastPage = p;
        }
    }

    // Opens the dialog modally and runs `act` inside it; the dialog is closed afterwards when `act`
    // left it open.
    void open(const std::function<void(frmPrinterSetup&)>& act)
    {
        ftesting::onNextModal([&] {
            frmPrinterSetup& dialog = frmPrinterSetup::instance();
            act(dialog);
            if (dialog.isLoaded())
                dialog.Unload();
        });
        frmPrinterSetup::instance().Show(forms::vbModal);
        ASSERT_FALSE(frmPrinterSetup::instance().isLoaded());
    }

    std::vector<QStringList> printed()
    {
        std::vector<QStringList> out;
        for (const printing::PdfJob& job : printing::pdfJobs())
            out.push_back(pageTexts(job.file));
        return out;
    }

    std::optional<QString> storedDevice()
    {
        return printing::storedProfileValue(QStringLiteral("windows"), QStringLiteral("Device"));
    }

    clsvPreview& doc = vPreview();
    QString folder;
};

} // namespace

// The dialog opens on the current printer's settings and the options; Cancel applies nothing.
TEST_F(PrintSetup, OpensOnThePrinterAndTheOptions)
{
    printing::SetPrinter(1);
    printing::Printer().setPaperSize(9);
    printing::Printer().setPaperBin(5);
    printing::Printer().setOrientation(2);
    PreviewOptions::nPrintCopies = 3;
    open([this](frmPrinterSetup& d) {
        EXPECT_EQ(d.Caption(), "Print Setup");
        EXPECT_EQ(d.Height(), frmPrinterSetup::kNormalHeight);
        // The PDF printers say where their files go.
        const QString where = " (" + QDir::toNativeSeparators(folder) + ")";
        EXPECT_EQ(items(d.cbPrinter), QStringList({"Alpha" + where, "Beta" + where, "Gamma" + where}));
        EXPECT_EQ(d.cbPrinter.Text(), "Beta" + where);
        EXPECT_TRUE(d.cbPrinter.Enabled());
        EXPECT_EQ(d.cbSize.Text(), "A4, 210 x 297 mm");
        EXPECT_EQ(d.cbSize.ItemData(d.cbSize.ListIndex()), 9);
        EXPECT_EQ(d.cbSize.ListCount(), 8);
        EXPECT_EQ(d.cbSource.Text(), "Envelopes from the envelope feeder");
        EXPECT_EQ(d.cbSource.ItemData(0), 7);
        EXPECT_TRUE(d.optLandscape.Value());
        EXPECT_FALSE(d.optPortrait.Value());
        EXPECT_TRUE(d.pictLandscape.Visible());
        EXPECT_FALSE(d.pictPortrait.Visible());
        EXPECT_EQ(d.chkFile.Value(), forms::vbUnchecked);
        EXPECT_TRUE(d.chkFile.Enabled());
        EXPECT_EQ(items(d.cbFile), QStringList({"Structured file", "HTML file", "Text file", "Bitmap file"}));
        EXPECT_EQ(d.cbFile.ListIndex(), 0);
        for (forms::Control* c : std::initializer_list<forms::Control*>{&d.cbFile, &d.tbFile, &d.pictFile})
            EXPECT_FALSE(c->Visible()) << c->Name().toStdString();
        EXPECT_TRUE(d.optAllPage.Value());
        EXPECT_EQ(d.tbPages.Text(), "");
        EXPECT_EQ(d.tbCopies.Text(), "3");
        EXPECT_EQ(d.fraPrinter.Caption(), "Printer");
        EXPECT_EQ(d.optPage.Caption(), "Pa&ges");
        // The progress lines stay out of sight at the normal height.
        EXPECT_GE(d.lbMessage.Top(), d.ScaleHeight());
        EXPECT_GE(d.lbPage.Top(), d.ScaleHeight());
        d.tbPages.setText("2");
        d.optLandscape.setValue(false);
        d.optPortrait.setValue(true);
        ftesting::click(d.cmdCancel);
    });
    EXPECT_EQ(printing::Printer().Orientation(), 2);
    EXPECT_TRUE(printing::pdfJobs().empty());

    // The next opening starts afresh.
    open([](frmPrinterSetup& d) {
        EXPECT_EQ(d.tbPages.Text(), "");
        EXPECT_TRUE(d.optLandscape.Value());
    });
}

// The orientation picture stands beside the options at every opening, not only at the first one of
// the process: three openings in a row show the same picture, for either orientation.
TEST_F(PrintSetup, OrientationPictureAtEveryOpening)
{
    for (const int16_t orientation : {int16_t(1), int16_t(2)}) {
        printing::Printer().setOrientation(orientation);
        QImage first;
        for (int opening = 1; opening <= 3; ++opening) {
            open([&](frmPrinterSetup& d) {
                forms::PictureBox& shown = orientation == 1 ? d.pictPortrait : d.pictLandscape;
                ASSERT_TRUE(shown.Visible());
                QCoreApplication::processEvents();
                const QImage grab = forms::internal::widget(shown)->grab().toImage().convertToFormat(
                    QImage::Format_RGB32);
                if (opening == 1) {
                    // The first opening shows the picture itself, from the box's top-left corner: its
                    // opaque pixels as they are.
                    const QImage& picture = forms::internal::image(shown.picture());
                    ASSERT_FALSE(picture.isNull());
                    int opaque = 0, same = 0;
                    for (int y = 0; y < picture.height(); ++y)
                        for (int x = 0; x < picture.width(); ++x)
                            if (qAlpha(picture.pixel(x, y)) == 255) {
                                ++opaque;
                                same += (grab.pixel(x, y) & 0xFFFFFF) == (picture.pixel(x, y) & 0xFFFFFF);
                            }
                    EXPECT_GT(opaque, 0);
                    EXPECT_EQ(same, opaque) << "orientation " << orientation;
                    first = grab;
                } else {
                    EXPECT_EQ(grab, first) << "orientation " << orientation << ", opening " << opening;
                }
                ftesting::click(d.cmdCancel);
            });
        }
    }
}

// Texts in the interface language: the captions and the translated lists; the paper sizes are not.
TEST_F(PrintSetup, TranslatesCaptionsAndSources)
{
    Traduct_Module::nLanguageBase = 1000;
    open([](frmPrinterSetup& d) {
        EXPECT_EQ(d.Caption(), "Configuration de l'impression");
        EXPECT_EQ(d.cbSource.List(0), "Papier du bac par défaut");
        EXPECT_EQ(d.cbSize.List(0), "Letter, 8 1/2 x 11 in");
    });
    Traduct_Module::nLanguageBase = 0;
}

// The preview's print command presets the orientation from the document's first record, also when
// the engine opens the dialog for PREVIEW_PRINTER_DIALOG; the document stays.
TEST_F(PrintSetup, PrinterDialogModePresetsTheDocumentOrientation)
{
    addPages(2, 2);
    bool shown = false;
    ftesting::onNextModal([&] {
        shown = true;
        frmPrinterSetup& d = frmPrinterSetup::instance();
        EXPECT_TRUE(d.optLandscape.Value());
        EXPECT_TRUE(d.pictLandscape.Visible());
        EXPECT_FALSE(d.pictPortrait.Visible());
        ftesting::click(d.cmdCancel);
    });
    doc.EndDocument(Variant(PREVIEW_PRINTER_DIALOG));
    EXPECT_TRUE(shown);
    EXPECT_FALSE(frmPrinterSetup::instance().isLoaded());
    EXPECT_EQ(doc.Count(), 2);
    EXPECT_TRUE(printing::pdfJobs().empty());
}

// Ok prints all pages as one job, the preview's current page, or a range with one job per page; the
// document stays in memory and the dialog closes.
TEST_F(PrintSetup, OkPrintsAllCurrentOrRange)
{
    struct Case {
        const char* choice;
        const char* pages;
        std::vector<QStringList> jobs;
    };
    const Case cases[] = {
        {"all", "", {{"S1", "S2", "S3"}}},
        {"current", "", {{"S2"}}},
        {"range", "3,1", {{"S3"}, {"S1"}}},
        {"range", "2-3", {{"S2"}, {"S3"}}},
        {"range", "  ", {{"S1", "S2", "S3"}}},
    };
    for (const Case& c : cases) {
        printing::usePdfPrinters(testenv::makeTempSubdir("jobs"), {"Alpha", "Beta", "Gamma"});
        doc.KillDoc();
        addPages(3);
        frmPreview::instance().nCurrentPage = 1;
        open([&](frmPrinterSetup& d) {
            if (QString(c.choice) == "current")
                d.optCurrentPage.setValue(true);
            if (QString(c.choice) == "range") {
                d.optPage.setValue(true);
                d.tbPages.setText(c.pages);
            }
            ftesting::click(d.cmdPrint);
            EXPECT_FALSE(d.isLoaded()) << c.choice;
        });
        EXPECT_EQ(printed(), c.jobs) << c.choice << " " << c.pages;
        EXPECT_EQ(doc.Count(), 3) << c.choice;
    }
}

// While it prints, the dialog is the progress window: it grows to show its two lines, drawn in their
// own colours while the rest of the dialog is disabled, and a second Ok does nothing; the wait window
// stays away.
TEST_F(PrintSetup, IsTheProgressWindowWhilePrinting)
{
    addPages(3);
    QStringList seen;
    bool waitShown = false;
    int messageInk = 0;
    int pageInk = 0;
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        frmPrinterSetup& d = frmPrinterSetup::instance();
        if (!d.isLoaded())
            return;
        waitShown = waitShown || frmWait::instance().isLoaded();
        if (d.Height() != frmPrinterSetup::kProgressHeight)
            return;
        const bool linesShow = d.lbMessage.Top() + d.lbMessage.Height() <= d.ScaleHeight()
                               && d.lbPage.Top() + d.lbPage.Height() <= d.ScaleHeight();
        const QString snap = d.lbMessage.Caption() + "|" + d.lbPage.Caption() + (linesShow ? "" : "|hidden")
                             + (d.Enabled() ? "|enabled" : "");
        if (seen.isEmpty() || seen.last() != snap)
            seen << snap;
        // The lines keep their own colours on the disabled dialog: black, and the page in dark red.
        if (!d.Enabled() && d.lbPage.Caption().startsWith("Page")) {
            messageInk = std::max(messageInk, pixelsNear(forms::internal::widget(d.lbMessage), Qt::black));
            pageInk = std::max(pageInk, pixelsNear(forms::internal::widget(d.lbPage), QColor(0x80, 0, 0)));
        }
        ftesting::click(d.cmdPrint);
    });
    open([&](frmPrinterSetup& d) {
        d.optPage.setValue(true);
        d.tbPages.setText("1,3");
        timer.start();
        ftesting::click(d.cmdPrint);
        timer.stop();
    });
    EXPECT_TRUE(seen.contains("Please wait : Printing|Page 1")) << seen.join(", ").toStdString();
    EXPECT_TRUE(seen.contains("Please wait : Printing|Page 3")) << seen.join(", ").toStdString();
    EXPECT_TRUE(seen.filter("hidden").isEmpty() && seen.filter("enabled").isEmpty()) << seen.join(", ").toStdString();
    EXPECT_FALSE(waitShown);
    EXPECT_GT(messageInk, 20);
    EXPECT_GT(pageInk, 20);
    EXPECT_EQ(printing::pdfJobs().size(), 2u);

    // The next opening is enabled again.
    open([](frmPrinterSetup& d) { EXPECT_TRUE(d.Enabled()); });
}

// The chosen bin: the envelope feeder goes to every printed page whatever the range; the current
// default bin goes to the printer and leaves the pages their own bins.
TEST_F(PrintSetup, PaperSourceReachesThePages)
{
    struct Case {
        int16_t bin;
        const char* choice;
        const char* pages;
        QList<int16_t> pageBins;
    };
    const Case cases[] = {
        {5, "all", "", {5, 5}},
        {5, "current", "", {5}},
        {5, "range", "2", {5}},
        {5, "range", "", {5, 5}},
        {7, "all", "", {2, 2}},
    };
    for (const Case& c : cases) {
        printing::usePdfPrinters(testenv::makeTempSubdir("jobs"), {"Alpha", "Beta", "Gamma"});
        doc.KillDoc();
        addPages(2, 1, 2);
        frmPreview::instance().nCurrentPage = 0;
        open([&](frmPrinterSetup& d) {
            for (int16_t i = 0; i < d.cbSource.ListCount(); ++i)
                if (d.cbSource.ItemData(i) == c.bin)
                    d.cbSource.setListIndex(i);
            if (QString(c.choice) == "current")
                d.optCurrentPage.setValue(true);
            if (QString(c.choice) == "range") {
                d.optPage.setValue(true);
                d.tbPages.setText(c.pages);
            }
            ftesting::click(d.cmdPrint);
        });
        ASSERT_EQ(printing::pdfJobs().size(), 1u) << c.bin << c.choice;
        EXPECT_EQ(printing::pdfJobs()[0].pageBins, c.pageBins) << c.bin << " " << c.choice << " " << c.pages;
    }
}

// A size the list lacks opens with no size selected and is left alone; a bin the list lacks opens on
// the current default bin.
TEST_F(PrintSetup, SizeAndBinOutsideTheLists)
{
    addPages(1);
    printing::Printer().setPaperSize(7); // Executive
    printing::Printer().setPaperBin(14); // cassette
    open([](frmPrinterSetup& d) {
        EXPECT_EQ(d.cbSize.ListIndex(), -1);
        EXPECT_EQ(d.cbSource.ItemData(d.cbSource.ListIndex()), 7);
        ftesting::click(d.cmdPrint);
    });
    EXPECT_EQ(printing::Printer().PaperSize(), 7);
    ASSERT_EQ(printing::pdfJobs().size(), 1u);
    EXPECT_EQ(firstPageSize(printing::pdfJobs()[0].file), "522x756");

    // A size from the list reaches the sheet.
    open([](frmPrinterSetup& d) {
        d.cbSize.setListIndex(3);
        ftesting::click(d.cmdPrint);
    });
    ASSERT_EQ(printing::pdfJobs().size(), 2u);
    EXPECT_EQ(firstPageSize(printing::pdfJobs()[1].file), "595x842");
}

// Orientation and copies go to the printer (the current page here has no record, so nothing
// printed turns the sheet back); a copies text that is no number leaves the copies alone.
TEST_F(PrintSetup, OrientationAndCopiesGoToThePrinter)
{
    addPages(1);
    frmPreview::instance().nCurrentPage = 5;
    for (auto [copies, expected] : {std::pair{"3", 3}, std::pair{"", 3}, std::pair{"x2", 3}, std::pair{"12", 12}}) {
        open([&](frmPrinterSetup& d) {
            d.optCurrentPage.setValue(true);
            d.optLandscape.setValue(true);
            d.tbCopies.setText(copies);
            ftesting::click(d.cmdPrint);
        });
        EXPECT_EQ(printing::Printer().Copies(), expected) << copies;
        EXPECT_EQ(printing::Printer().Orientation(), 2);
    }
}

// Choosing another printer makes it current and this user's default printer (WIN.INI's Device, and
// the change notice to every window), and measures the margins again.
TEST_F(PrintSetup, AnotherPrinterBecomesCurrentAndDefault)
{
    addPages(1);
    nMarginWidth = 1;
    nMarginHeight = 1;
    open([](frmPrinterSetup& d) {
        EXPECT_EQ(printerOf(d.cbPrinter.Text()), "Alpha");
        d.cbPrinter.setListIndex(2);
        ftesting::click(d.cmdPrint);
    });
    EXPECT_EQ(printing::Printer().DeviceName(), "Gamma");
    EXPECT_EQ(storedDevice(), QString("Gamma,pdf,FILE:"));
    ASSERT_NE(printing::defaultPrinterDevice(), nullptr);
    EXPECT_EQ(printing::defaultPrinterDevice()->DeviceName(), "Gamma");
    ASSERT_EQ(win32::testing::sentMessages().size(), 1u);
    EXPECT_EQ(win32::testing::sentMessages()[0].hWnd, win32::HWND_BROADCAST);
    EXPECT_EQ(win32::testing::sentMessages()[0].wMsg, win32::WM_WININICHANGE);
    EXPECT_EQ(win32::testing::sentMessages()[0].lParam, "windows");
    EXPECT_EQ(nMarginWidth, 720);
    EXPECT_EQ(nMarginHeight, 720);
    EXPECT_EQ(printing::pdfJobs().size(), 1u);

    // The next opening shows the new printer; keeping it switches nothing and measures nothing.
    nMarginWidth = 1;
    win32::testing::clearSentMessages();
    printing::writeProfileValue("windows", "Device", QString());
    open([](frmPrinterSetup& d) {
        EXPECT_EQ(printerOf(d.cbPrinter.Text()), "Gamma");
        ftesting::click(d.cmdPrint);
    });
    EXPECT_EQ(storedDevice(), std::nullopt);
    EXPECT_TRUE(win32::testing::sentMessages().empty());
    EXPECT_EQ(nMarginWidth, 1);
    EXPECT_EQ(printing::pdfJobs().size(), 2u);
}

// The way to the default printer by Windows version; the chosen printer prints in every case.
TEST_F(PrintSetup, DefaultPrinterSwitchByWindowsVersion)
{
    struct Case {
        uint32_t major, minor, platformId;
        std::optional<QString> device;
        size_t notices;
    };
    const Case cases[] = {
        {4, 0, 2, QString("Beta,pdf,FILE:"), 1},  // NT 4.0: the profile
        {3, 51, 2, QString("Beta,pdf,FILE:"), 1}, // NT 3.51: the profile
        {4, 0, 1, QString("Beta,pdf,FILE:"), 0},  // 95: the spooler
        {4, 10, 1, std::nullopt, 0},              // 98: nothing
        {5, 0, 2, std::nullopt, 0},               // 2000: nothing
    };
    for (const Case& c : cases) {
        printing::usePdfPrinters(testenv::makeTempSubdir("jobs"), {"Alpha", "Beta", "Gamma"});
        printing::writeProfileValue("windows", "Device", QString());
        win32::testing::clearSentMessages();
        win32::testing::setReportedVersion(c.major, c.minor, 0, c.platformId);
        doc.KillDoc();
        addPages(1);
        open([](frmPrinterSetup& d) {
            d.cbPrinter.setListIndex(1);
            ftesting::click(d.cmdPrint);
        });
        EXPECT_EQ(storedDevice(), c.device) << c.major << "." << c.minor;
        EXPECT_EQ(win32::testing::sentMessages().size(), c.notices) << c.major << "." << c.minor;
        EXPECT_EQ(printing::Printer().DeviceName(), "Beta") << c.major << "." << c.minor;
        EXPECT_EQ(printing::pdfJobs().size(), 1u) << c.major << "." << c.minor;
    }
}

// Without the dialog printer option the list is disabled on the current printer and Ok switches
// nothing; without the save-file option the file controls are disabled.
TEST_F(PrintSetup, OptionsDisableThePrinterListAndTheFileControls)
{
    printing::SetPrinter(2);
    PreviewOptions::bAllowDialogPrinter = false;
    PreviewOptions::bEnableSaveFileOption = false;
    addPages(1);
    open([](frmPrinterSetup& d) {
        EXPECT_FALSE(d.cbPrinter.Enabled());
        EXPECT_EQ(printerOf(d.cbPrinter.Text()), "Gamma");
        for (forms::Control* c : std::initializer_list<forms::Control*>{&d.chkFile, &d.cbFile, &d.tbFile, &d.pictFile})
            EXPECT_FALSE(c->Enabled()) << c->Name().toStdString();
        ftesting::click(d.chkFile);
        EXPECT_EQ(d.chkFile.Value(), forms::vbUnchecked);
        ftesting::click(d.cmdPrint);
    });
    EXPECT_EQ(printing::Printer().DeviceName(), "Gamma");
    EXPECT_EQ(storedDevice(), std::nullopt);
    EXPECT_EQ(printing::pdfJobs().size(), 1u);
}

// Without any printer the dialog opens with empty or unselected lists, and Ok prints nothing: the
// print that did not go out is reported once.
TEST_F(PrintSetup, NoPrinter)
{
    printing::useNoPrinter();
    addPages(2);
    ftesting::answerNextMsgBox(forms::vbOK);
    open([](frmPrinterSetup& d) {
        EXPECT_EQ(d.cbPrinter.ListCount(), 0);
        EXPECT_EQ(d.cbSize.ListIndex(), -1);
        EXPECT_EQ(d.cbSource.ItemData(d.cbSource.ListIndex()), 7);
        EXPECT_TRUE(d.optPortrait.Value());
        ftesting::click(d.cmdPrint);
        EXPECT_FALSE(d.isLoaded());
    });
    ASSERT_EQ(ftesting::msgBoxes().size(), 1u);
    EXPECT_EQ(ftesting::msgBoxes()[0].Prompt, "Printer error");
    EXPECT_EQ(doc.Count(), 2);
}

// Printing to a file: the trimmed name, the four formats, the document kept, nothing printed.
TEST_F(PrintSetup, PrintsToAFileInFourFormats)
{
    const QString out = testenv::makeTempSubdir("out");
    struct Case {
        int16_t type;
        const char* name;
        QStringList written;
    };
    const Case cases[] = {
        {0, "doc.str", {"doc.str"}},
        {1, "doc.htm", {"doc.htm"}},
        {2, "doc.txt", {"doc.txt"}},
        {3, "page.bmp", {"page0.bmp", "page1.bmp"}},
    };
    for (const Case& c : cases) {
        doc.KillDoc();
        addPages(2);
        open([&](frmPrinterSetup& d) {
            ftesting::click(d.chkFile);
            EXPECT_TRUE(d.cbFile.Visible() && d.tbFile.Visible() && d.pictFile.Visible());
            d.cbFile.setListIndex(c.type);
            d.tbFile.setText("  " + out + "/" + c.name + "  ");
            ftesting::click(d.cmdPrint);
        });
        for (const QString& name : c.written) {
            const QFileInfo file(out + "/" + name);
            EXPECT_TRUE(file.exists() && file.size() > 0) << name.toStdString();
        }
        EXPECT_EQ(doc.Count(), 2) << c.name;
    }
    EXPECT_TRUE(printing::pdfJobs().empty());
    const QString text = QString::fromLatin1([&] {
        QFile f(out + "/doc.txt");
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }());
    EXPECT_TRUE(text.contains("S1") && text.contains("S2")) << text.toStdString();
}

// The key filters: the pages box takes digits, "," and "-" and selects "Pages" whatever the key; the
// copies box takes digits only; the file check box shows and hides the file controls.
TEST_F(PrintSetup, KeysAndClicks)
{
    open([](frmPrinterSetup& d) {
        int16_t key = 'a';
        d.tbPages.KeyPress(key);
        EXPECT_EQ(key, 0);
        EXPECT_TRUE(d.optPage.Value());
        for (char ch : {'5', ',', '-', '\b'}) {
            key = ch;
            d.tbPages.KeyPress(key);
            EXPECT_EQ(key, ch);
        }
        for (auto [ch, kept] : {std::pair{'7', true}, std::pair{'-', false}, std::pair{'x', false}}) {
            key = ch;
            d.tbCopies.KeyPress(key);
            EXPECT_EQ(key, kept ? ch : 0) << ch;
        }
        ftesting::click(d.chkFile);
        EXPECT_TRUE(d.tbFile.Visible());
        ftesting::click(d.chkFile);
        EXPECT_FALSE(d.cbFile.Visible() || d.tbFile.Visible() || d.pictFile.Visible());
        d.tbCopies.setText("12");
        d.tbCopies.SetFocus();
        QCoreApplication::processEvents();
        EXPECT_EQ(d.tbCopies.SelLength(), 2);
    });
}

// The labels' keys lead to their lists and boxes: Alt+Z to the size list, and so on; with the
// printer list disabled by the options, Alt+N goes on to the next control that takes the focus.
TEST_F(PrintSetup, LabelKeysLeadToTheirLists)
{
    struct Case {
        Qt::Key key;
        forms::Control& (*target)(frmPrinterSetup&);
        const char* what;
    };
    const Case cases[] = {
        {Qt::Key_Z, [](frmPrinterSetup& d) -> forms::Control& { return d.cbSize; }, "Si&ze"},
        {Qt::Key_S, [](frmPrinterSetup& d) -> forms::Control& { return d.cbSource; }, "&Source"},
        {Qt::Key_N, [](frmPrinterSetup& d) -> forms::Control& { return d.cbPrinter; }, "&Name"},
    };
    auto waitActive = [](frmPrinterSetup& d) {
        QWidget* window = forms::internal::window(d);
        ASSERT_TRUE(window && QTest::qWaitForWindowActive(window));
        d.optAllPage.SetFocus();
        QCoreApplication::processEvents();
    };
    open([&](frmPrinterSetup& d) {
        waitActive(d);
        for (const Case& c : cases) {
            previewtest::pressAlt(c.key);
            EXPECT_TRUE(previewtest::hasFocus(c.target(d))) << c.what;
        }
        // "Number of &copies" shares its key with "&Cancel": the key goes to each in turn and clicks
        // nothing.
        previewtest::pressAlt(Qt::Key_C);
        previewtest::pressAlt(Qt::Key_C);
        QTest::qWait(300);
        EXPECT_TRUE(d.isLoaded());
        EXPECT_TRUE(previewtest::hasFocus(d.tbCopies) || previewtest::hasFocus(d.cmdCancel));
    });
    PreviewOptions::bAllowDialogPrinter = false;
    open([&](frmPrinterSetup& d) {
        waitActive(d);
        previewtest::pressAlt(Qt::Key_N);
        EXPECT_TRUE(previewtest::hasFocus(d.chkFile));
    });
}

// ---- the module routines ---------------------------------------------------------------------------

TEST(Printer_Module, SplitDriverPort)
{
    struct Case {
        const char* entry;
        const char* driver;
        const char* port;
    };
    const Case cases[] = {
        {"pdf,FILE:,15,45", "pdf", "FILE:"},
        {"winspool,LPT1:", "winspool", ""},
        {"no comma", "", ""},
        {",LPT1:,15", "", "LPT1:"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        QString driver = "old";
        QString port = "old";
        Printer_Module::SplitDriverPort(c.entry, driver, port);
        EXPECT_EQ(driver, c.driver) << c.entry;
        EXPECT_EQ(port, c.port) << c.entry;
    }
}

// A printer without a [PrinterPorts] entry leaves the default printer alone.
TEST(Printer_Module, ProfileWayNeedsAnEntry)
{
    printing::usePdfPrinters(testenv::makeTempSubdir("jobs"), {"Alpha", "Beta"});
    Printer_Module::SetDefaultPrinterProfile("Nowhere");
    Printer_Module::SetDefaultPrinterSpooler("Nowhere");
    Printer_Module::SetDefaultPrinterSpooler("");
    EXPECT_EQ(printing::storedProfileValue("windows", "Device"), std::nullopt);
    Printer_Module::SetDefaultPrinterSpooler("Beta");
    EXPECT_EQ(printing::storedProfileValue("windows", "Device"), QString("Beta,pdf,FILE:"));
}

TEST(Printer_Module, FillListFromNulListAndPtrToString)
{
    class Host : public forms::Form {
    public:
        Host() : Form("Host") {}
        forms::ComboBox list{*this, "list"};
    } host;
    ftesting::onProgramEnd([] {});
    host.Load();
    const QChar nul(0);
    Printer_Module::FillListFromNulList(host.list, QString("A") + nul + " " + nul + " B C" + nul + nul + "    ");
    EXPECT_EQ(items(host.list), QStringList({"A", " B C"}));
    Printer_Module::FillListFromNulList(host.list, QString(nul) + nul);
    EXPECT_EQ(host.list.ListCount(), 0);
    host.Unload();

    const QByteArray longest(511, 'x'), tooLong(512, 'x');
    EXPECT_EQ(Printer_Module::PtrToString(reinterpret_cast<uintptr_t>("Gr\xfc\xdf" "e")), QString::fromUtf8("Grüße"));
    EXPECT_EQ(Printer_Module::PtrToString(reinterpret_cast<uintptr_t>(longest.constData())), QString(511, u'x'));
    EXPECT_EQ(Printer_Module::PtrToString(reinterpret_cast<uintptr_t>(tooLong.constData())), "");
    EXPECT_EQ(Printer_Module::PtrToString(0), "");
}
