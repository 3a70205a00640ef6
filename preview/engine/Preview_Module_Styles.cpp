// The process-wide list of named styles and the predefined styles every control starts with.
#include "preview/engine/Preview_Module.h"


using platform::runtime::Collection;

namespace Preview_Module {

Collection<clsStyles>& colStyles()
{
    static Collection<clsStyles> col;
    return col;
}

void DropStyles()
{
    colStyles().Clear();
}

void CreateDefaultStyles()
{
    constexpr int32_t kBlack = 0;
    constexpr int32_t kNoBackground = 0xFFFFFF;
    const QString times = QStringLiteral("Times New Roman");
    const QString arial = QStringLiteral("Arial");
    const clsStyles predefined[] = {
        {QStringLiteral("Normal"), times, 10, false, false, false, kBlack, kNoBackground},
        {QStringLiteral("Heading1"), arial, 14, true, true, false, kBlack, kNoBackground},
        {QStringLiteral("Heading2"), arial, 12, true, false, true, kBlack, kNoBackground},
        {QStringLiteral("Heading3"), arial, 12, false, true, false, kBlack, kNoBackground},
        {QStringLiteral("Heading4"), arial, 12, true, false, true, kBlack, kNoBackground},
        {QStringLiteral("Heading5"), arial, 11, true, true, false, kBlack, kNoBackground},
    };
    Collection<clsStyles>& col = colStyles();
    for (const clsStyles& style : predefined) {
        // A name already in the list (predefined earlier, or the host's own) keeps its values.
        if (!col.Exists(style.sStyle.toUpper()))
            col.Add(style, style.sStyle.toUpper());
    }
}

} // namespace Preview_Module
