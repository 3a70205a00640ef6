#pragma once
// Shared by the preview window's tests: documents whose pages carry a mark that tells them apart, a
// window shown modelessly, and readers of what the window's pictures hold.
#include "platform/forms/CommonControls.h"
#include "platform/forms/Internal.h"
#include "platform/forms/Testing.h"
#include "platform/printing/Printer.h"
#include "platform/runtime/Variant.h"
#include "preview/control/PreviewOptions.h"
#include "preview/engine/PreviewGlobals.h"
#include "preview/engine/Traduct_Module.h"
#include "preview/engine/clsvPreview.h"
#include "preview/window/frmPreview.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>

namespace previewtest {

namespace forms = platform::forms;
using platform::runtime::Variant;

// The mark of page k: a blue filled box 720 twips square, 1440 + k * 2160 twips from the left of the
// printable area, so that its place tells the page.
constexpr int32_t kMarkColour = 0xFF0000;  // blue, 0x00BBGGRR
constexpr double kMarkLeft = 1440;
constexpr double kMarkStep = 2160;

// Alt with a letter, pressed as the keyboard gives it to the control that has the focus in the
// active window; and whether a control (or a part of it, such as a combo box's text field) has it.
inline void pressAlt(Qt::Key letter)
{
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr) << "no control has the focus";
    QTest::keyClick(focus, letter, Qt::AltModifier);
    QApplication::processEvents();
}
inline bool hasFocus(const forms::Control& c)
{
    QWidget* w = forms::internal::widget(c);
    QWidget* focus = QApplication::focusWidget();
    return w && focus && (focus == w || w->isAncestorOf(focus));
}

// How clearly what an image shows stands out from its face (the colour most of its pixels have), as
// forms::PictureContrast measures a picture on a ground; and the same of what a widget draws.
inline double imageContrast(const QImage& image)
{
    const QImage img = image.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            ++counts[img.pixel(x, y)];
    QRgb face = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            face = it.key();
        }
    return forms::PictureContrast(forms::internal::makePicture(img), forms::fromQColor(QColor::fromRgb(face)));
}
inline double renderedContrast(QWidget* widget) { return imageContrast(widget->grab().toImage()); }

class PreviewWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        forms::testing::onProgramEnd([] {});
        platform::printing::usePdfPrinter(testenv::makeTempSubdir("pdf"));
        PreviewGlobals::bPreviewModal = false;
        // What an earlier test of the same process left: the language, the page the window was on.
        Traduct_Module::nLanguageBase = 0;
        w.nCurrentPage = 0;
        doc.Constructor();
    }
    void TearDown() override
    {
        if (w.isLoaded())
            w.Unload();
    }

    // A document of `pages` pages, each with its mark.
    void record(int pages, int16_t orientation = 1)
    {
        doc.KillDoc();
        doc.setOrientation(orientation);
        for (int k = 0; k < pages; ++k) {
            if (k > 0)
                doc.NewPages();
            const auto x = int16_t(kMarkLeft + k * kMarkStep);
            doc.TraceLine(x, 1440, int16_t(x + 720), 2160, Variant(kMarkColour), Variant(int16_t(2)));
        }
    }

    // Ends the document on the screen: the window opens modelessly on page 1.
    void show()
    {
        doc.EndDocument(Variant(int16_t(PREVIEW_SCREEN)));
        settle();
    }

    static void settle(int ms = 0)
    {
        QElapsedTimer t;
        t.start();
        do
            QApplication::processEvents();
        while (t.elapsed() < ms);
    }

    void resize(float width, float height)
    {
        w.Move(0, 0, width, height);
        settle();
    }

    QString label() { return w.StatusBar.Panels()(Variant(QStringLiteral("Page"))).Text(); }

    // The page whose mark a picture holds (-1 when it holds none), drawn at `scale` (1 for the canvas).
    static int markedPage(forms::PictureBox& picture, double scale)
    {
        const QImage& img = forms::internal::surface(picture);
        int left = -1;
        for (int y = 0; y < img.height() && left < 0; ++y)
            for (int x = 0; x < img.width(); ++x)
                if ((img.pixel(x, y) & 0xFFFFFF) == 0x0000FFu) {
                    left = x;
                    break;
                }
        if (left < 0)
            return -1;
        const double twips = left * 15.0 / scale - PreviewGlobals::nMarginWidth / 2.0;
        return int(std::lround((twips - kMarkLeft) / kMarkStep));
    }
    int canvasPage() { return markedPage(w.pictPreview(0), 1.0); }

    // Sends a key to a control's window as the keyboard does (the canvas unless told).
    void pageKey(Qt::Key key, forms::Control* control = nullptr)
    {
        QWidget* target = forms::internal::widget(control ? *control : w.pictPreview(0));
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, key);
    }

    clsvPreview& doc = PreviewGlobals::vPreview();
    frmPreview& w = frmPreview::instance();
};

} // namespace previewtest
