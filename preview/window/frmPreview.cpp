#include "preview/window/frmPreview.h"

#include "platform/forms/Screen.h"
#include "platform/runtime/Errors.h"
#include "preview/engine/PreviewGlobals.h"
#include "preview/engine/Preview_Module.h"
#include "preview/engine/Traduct_Module.h"
#include "preview/engine/clsvPreview.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QScreen>
#include <QStringList>
#include <cmath>
#include <memory>

using platform::forms::Font;
using platform::runtime::skipOnError;
using platform::runtime::stopOnError;
namespace forms = platform::forms;

namespace {

// The metrics of one font as the window measures with it. `exact` is false when these metrics did not
// reproduce the window's own measurements of a few probe texts; such a font is then measured by the
// window itself, so the two ways can never disagree.
struct FontMetricsEntry {
    explicit FontMetricsEntry(const QFont& font) : metrics(font) {}
    QFontMetrics metrics;
    bool exact = true;
};

struct FontKey {
    Font font;
    bool operator==(const FontKey&) const = default;
};

size_t qHash(const FontKey& k, size_t seed = 0)
{
    const Font& f = k.font;
    return qHashMulti(seed, f.Name, f.Size, f.Bold, f.Italic, f.Underline, f.Strikethrough);
}

struct MetricsCache {
    QHash<FontKey, std::shared_ptr<FontMetricsEntry>> byFont;
    Font lastFont;
    std::shared_ptr<FontMetricsEntry> last;
};

MetricsCache& cache()
{
    static MetricsCache c;
    return c;
}

// The window's font as a screen font: the face without surrounding white space, the size in whole
// pixels at the screen's resolution.
QFont screenFont(const Font& font)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    QFont f(font.Name.trimmed());
    f.setPixelSize(std::max(1, int(std::lround(font.Size * dpi / 72.0))));
    f.setBold(font.Bold);
    f.setItalic(font.Italic);
    f.setUnderline(font.Underline);
    f.setStrikeOut(font.Strikethrough);
    return f;
}

bool hasLineBreak(const QString& text)
{
    for (QChar c : text)
        if (c == u'\r' || c == u'\n')
            return true;
    return false;
}

// Several lines: CR LF, CR and LF each end one.
QStringList textLines(const QString& text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t.split(QLatin1Char('\n'));
}

int widthPx(const QFontMetrics& fm, const QString& text)
{
    if (!hasLineBreak(text))
        return fm.horizontalAdvance(text);
    int width = 0;
    for (const QString& line : textLines(text))
        width = std::max(width, fm.horizontalAdvance(line));
    return width;
}

int heightPx(const QFontMetrics& fm, const QString& text)
{
    return (hasLineBreak(text) ? int(textLines(text).size()) : 1) * fm.height();
}

} // namespace

namespace {

// Places the layout keeps free for the top toolbar and the status bar (twips).
constexpr float kTopToolbarHeight = 420;
constexpr float kStatusBarHeight = 315;
// The smallest window the user can drag it to.
constexpr float kMinWidth = 2955;
constexpr float kMinHeight = 3555;

} // namespace

frmPreview::frmPreview() : Form(QStringLiteral("frmPreview"))
{
    Font font;
    font.Name = QStringLiteral("MS Sans Serif");
    font.Size = 8.25f;
    font.Bold = true;
    setFont(font);
    setCaption(QStringLiteral("Print Preview"));
    setWidth(9480);
    setHeight(6795);
    setStartUpPosition(forms::vbStartUpScreen);
    setShowInTaskbar(false);
    setKeyPreview(true);
    setBackColor(0xC0C0C0);

    Container.Move(120, 500, 11470, 7340);
    Container.setBackColor(0x808080);

    // The canvas stands for the whole sheet: no border, so its surface starts at the sheet's corner.
    forms::PictureBox& canvas = pictPreview(0);
    canvas.setBorderStyle(0);
    canvas.setAutoRedraw(true);
    canvas.setBackColor(forms::vbWindowBackground);
    Font canvasFont;
    canvasFont.Name = QStringLiteral("Times New Roman");
    canvasFont.Size = 8.25f;
    canvasFont.Bold = true;
    canvas.setFont(canvasFont);
    canvas.Move(50, 50, 12240, 15840);

    PictList.setBorderStyle(0);
    PictList.setAutoSize(true);
    PictList.setVisible(false);

    // White surfaces that keep what is stretched onto them; borderless like the canvas, so that a
    // page picture's size is the size of the copy on it. At design they stand at the resting place of
    // the page pictures, the second one 50 to the right of the first as in the two-page view.
    pictZoom.forEach([](forms::PictureBox& zoom) {
        zoom.setVisible(false);
        zoom.setBorderStyle(0);
        zoom.setAutoRedraw(true);
        zoom.setBackColor(forms::vbWhite);
    });
    pictZoom(0).Move(50, 50, 2000, 2000);
    pictZoom(1).Move(2100, 50, 2000, 2000);

    lbPageLabel.setCaption(QStringLiteral("Page 1/1"));
    lbPageLabel.Move(0, 6000, 1440, kStatusBarHeight);
}

void frmPreview::Form_Load()
{
    nCurrentPage = 0;
    ArrangeControls();
}

void frmPreview::Form_Unload(int16_t& /*Cancel*/)
{
    skipOnError([&] { Preview_Module::SavePreviewPosition(*this); });
    // Closing the window in any way discards the document.
    skipOnError([] { forms::Screen::setMousePointer(forms::vbHourglass); });
    skipOnError([] { PreviewGlobals::vPreview().Destructor(); });
    skipOnError([] { forms::Screen::setMousePointer(forms::vbDefault); });
}

void frmPreview::Form_Resize()
{
    bool minimised = false;
    skipOnError([&] { minimised = WindowState() == forms::vbMinimized; });
    // A minimised window stays minimised (it has no notification-area icon to come back from).
    if (minimised)
        return;
    skipOnError([&] {
        if (Width() < kMinWidth)
            setWidth(kMinWidth);
    });
    skipOnError([&] {
        if (Height() < kMinHeight)
            setHeight(kMinHeight);
    });
    szLastZoomText.clear();
    ArrangeControls();
}

// The container fills the window between the top toolbar's place and the status bar's; the page
// label stands in the status bar's place.
void frmPreview::ArrangeControls()
{
    stopOnError([&] {
        Container.setTop(kTopToolbarHeight + 80);
        Container.setHeight(std::max(0.0f, Height() - Container.Top() - 80 - kStatusBarHeight - kStatusBarHeight));
        Container.setWidth(std::max(0.0f, Width() - 3 * Container.Left()));
        lbPageLabel.Move(0, std::max(0.0f, ScaleHeight() - kStatusBarHeight), std::max(0.0f, ScaleWidth()),
                         kStatusBarHeight);
        PrintPageNumber(PageLabel());
    });
}

QString frmPreview::PageLabel() const
{
    return Traduct_Module::TranslateText(QStringLiteral("Page@5")) + QLatin1Char(' ')
           + QString::number(int32_t(nCurrentPage) + 1) + QLatin1Char('/') + QString::number(int32_t(nMaxPages) + 1);
}

void frmPreview::setMaxPages(int16_t value)
{
    nMaxPages = value;
    skipOnError([&] { PrintPageNumber(PageLabel()); });
}

void frmPreview::PrintPageNumber(const QString& szPage)
{
    lbPageLabel.setCaption(szPage);
}

namespace {

const FontMetricsEntry& metricsOf(const frmPreview& window)
{
    MetricsCache& c = cache();
    const Font font = window.font();
    if (c.last && font == c.lastFont)
        return *c.last;
    auto& slot = c.byFont[FontKey{font}];
    if (!slot) {
        // The window's own measurement also sets up the face substitutions that the screen font
        // relies on, so it comes first.
        static const QString probes[] = {QStringLiteral("A"), QStringLiteral("Wj, iq. 0123 - MW"),
                                         QStringLiteral("\u00e9\u20ac")};
        QList<float> expected;
        for (const QString& p : probes)
            expected << window.TextWidth(p) << window.TextHeight(p);
        slot = std::make_shared<FontMetricsEntry>(screenFont(font));
        const double upx = window.unitsPerPixelX();
        const double upy = window.unitsPerPixelY();
        int i = 0;
        for (const QString& p : probes) {
            if (float(widthPx(slot->metrics, p) * upx) != expected[i] || float(heightPx(slot->metrics, p) * upy) != expected[i + 1])
                slot->exact = false;
            i += 2;
        }
    }
    c.lastFont = font;
    c.last = slot;
    return *slot;
}

} // namespace

float frmPreview::MeasureTextWidth(const QString& text) const
{
    const FontMetricsEntry& m = metricsOf(*this);
    if (!m.exact)
        return TextWidth(text);
    return float(widthPx(m.metrics, text) * unitsPerPixelX());
}

float frmPreview::MeasureTextHeight(const QString& text) const
{
    const FontMetricsEntry& m = metricsOf(*this);
    if (!m.exact)
        return TextHeight(text);
    return float(heightPx(m.metrics, text) * unitsPerPixelY());
}
