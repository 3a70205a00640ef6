// The control's named styles: adding or overwriting a style, putting it on the pen, and describing
// one style or all of them as text. The list itself is the library's (Preview_Module::colStyles).
#include "preview/control/PrintPreview.h"

#include "platform/runtime/Errors.h"
#include "preview/engine/Preview_Module.h"

using namespace platform::runtime;
using Preview_Module::colStyles;

namespace {

// Styles are keyed by the name in upper case, so a name matches whatever case it is given in.
QString styleKey(const QString& sStyleName)
{
    return sStyleName.toUpper();
}

QString truthText(bool b)
{
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

void PrintPreview::AddStyle(const QString& sStyleName, const QString& sFontName, float dFontSize, bool bFontBold,
                            bool bFontUnderline, bool bFontItalic, int32_t nForeColor, int32_t nBackColor)
{
    if (DocumentGuardHolds())
        return;
    // A nameless style could never be applied or described; it is not added.
    if (sStyleName.isEmpty())
        return;
    const clsStyles style{sStyleName, sFontName, dFontSize, bFontBold, bFontUnderline, bFontItalic, nForeColor,
                          nBackColor};
    const QString key = styleKey(sStyleName);
    Collection<clsStyles>& col = colStyles();
    // A name already in the list is overwritten in place, the caller's spelling included, so the style
    // keeps the place where it was first added.
    if (clsStyles* existing = col.find(key)) {
        *existing = style;
        return;
    }
    col.Add(style, key);
}

void PrintPreview::ApplyStyle(const QString& sStyleName)
{
    if (DocumentGuardHolds())
        return;
    const clsStyles* found = colStyles().find(styleKey(sStyleName));
    if (!found)
        return;
    // A copy: a let that lets pending events run must not leave us reading a dropped list.
    const clsStyles style = *found;
    stopOnError([&] {
        setFontName(style.sFontName);
        setFontSize(style.dFontSize);
        setFontBold(style.bFontBold);
        setFontUnderline(style.bFontUnderline);
        setFontItalic(style.bFontItalic);
        setForeColor(style.nForeColor);
        setBackColor(style.nBackColor);
    });
}

QString PrintPreview::GetStyle(const QString& sStyleName) const
{
    const clsStyles* style = colStyles().find(styleKey(sStyleName));
    if (!style)
        return QStringLiteral("Non existing style : ") + sStyleName;
    return QStringLiteral("Style: ") + style->sStyle + QStringLiteral(",Font: ") + style->sFontName
           + QStringLiteral(",Size: ") + Variant(style->dFontSize).toString() + QStringLiteral(",Bold: ")
           + truthText(style->bFontBold) + QStringLiteral(",Underline: ") + truthText(style->bFontUnderline)
           + QStringLiteral(",Italic: ") + truthText(style->bFontItalic) + QStringLiteral(",Fore: ")
           + QString::number(style->nForeColor) + QStringLiteral(",Back: ") + QString::number(style->nBackColor);
}

QString PrintPreview::GetAllStyles() const
{
    QString names;
    for (const clsStyles& style : colStyles())
        names += style.sStyle + QStringLiteral(" / ");
    names.chop(3);
    return names;
}
