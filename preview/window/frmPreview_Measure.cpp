// Measuring texts in the window's font: the document engine's text widths and heights.
#include "preview/window/frmPreview.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QScreen>
#include <QStringList>
#include <cmath>
#include <memory>

using platform::forms::Font;

namespace {

// The metrics of one font as the window measures with it. `exact` is false when these metrics did not
// reproduce the window's own measurements of a few probe texts; such a font is then measured by the
// window itself, so the two ways can never disagree.
struct FontMetricsEntry {
    explicit FontMetricsEntry(const QFont& font) : metrics(font), lineHeight(metrics.height()) {}
    QFontMetrics metrics;
    int lineHeight;   // pixels, asked once: every text of the document measures its height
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

int heightPx(int lineHeight, const QString& text)
{
    return (hasLineBreak(text) ? int(textLines(text).size()) : 1) * lineHeight;
}

} // namespace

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
            if (float(widthPx(slot->metrics, p) * upx) != expected[i] || float(heightPx(slot->lineHeight, p) * upy) != expected[i + 1])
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
    return float(heightPx(m.lineHeight, text) * unitsPerPixelY());
}
