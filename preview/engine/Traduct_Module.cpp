#include "preview/engine/Traduct_Module.h"

#include "preview/engine/Preview_Module.h"
#include "preview/resources/InterfaceTexts.h"

#include "platform/forms/Form.h"
#include "platform/runtime/Conversions.h"
#include "platform/runtime/Errors.h"
#include "platform/runtime/Resources.h"

#include <limits>

namespace Traduct_Module {

int32_t nLanguageBase = 0;
bool bModifyInterfaceText = false;

void resetState()
{
    nLanguageBase = 0;
    bModifyInterfaceText = false;
}

namespace {

// The text with its leading and trailing blanks removed (blanks only, as the runtime's Trim).
QString trimBlanks(const QString& s)
{
    qsizetype first = 0, last = s.size();
    while (first < last && s[first] == u' ')
        ++first;
    while (last > first && s[last - 1] == u' ')
        --last;
    return s.mid(first, last - first);
}

// The entry `id` of the string table or the replacement list, trimmed; a missing entry of the string
// table raises the runtime's error, a missing item of the list gives the empty text.
QString lookUp(int64_t id)
{
    if (!bModifyInterfaceText) {
        if (id < std::numeric_limits<int>::min() || id > std::numeric_limits<int>::max())
            return {};
        return trimBlanks(platform::runtime::LoadResString(int(id), QString::fromLatin1(InterfaceTexts::kModuleName)));
    }
    const QString* item = Preview_Module::colInterfaceTexts().find(QStringLiteral("ID") + QString::number(id));
    return item ? trimBlanks(*item) : QString();
}

} // namespace

QString TranslateText(const QString& s)
{
    const qsizetype at = s.indexOf(u'@');
    if (at < 0)
        return s;
    const QString tail = s.mid(at + 1);
    QString t;
    try {
        if (!platform::runtime::IsNumeric(tail))
            return s;
        // A number too large for 32 bits, like any other failure, means "no entry".
        const int32_t n = platform::runtime::CLng(tail);
        t = lookUp(int64_t(n) + nLanguageBase);
    } catch (const std::exception&) {
        t.clear();
    }
    return t.isEmpty() ? s.left(at) : t;
}

void TranslateForm(platform::forms::Form& frm)
{
    using platform::forms::ControlKind;
    platform::runtime::stopOnError([&] {
        frm.setCaption(TranslateText(frm.Caption()));
        const platform::forms::ControlCollection& controls = frm.Controls();
        for (int i = 0; i < controls.Count(); ++i) {
            platform::forms::Control& c = controls(i);
            switch (c.Kind()) {
            case ControlKind::Label:
            case ControlKind::Menu:
            case ControlKind::CommandButton:
            case ControlKind::Frame:
            case ControlKind::CheckBox:
            case ControlKind::OptionButton:
                c.setCaption(TranslateText(c.Caption()));
                break;
            default:
                break;
            }
        }
    });
}

} // namespace Traduct_Module
