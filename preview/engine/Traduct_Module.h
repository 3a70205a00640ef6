#pragma once
// Translation of the library's interface texts. Every caption, tooltip and message of the library's
// windows is written as its English form, "@" and a string number ("Page@5"); the text shown is the
// entry of that number in the current language, or the English form when there is none.
#include <QString>
#include <cstdint>

namespace platform::forms {
class Form;
}

namespace Traduct_Module {

// Base of the current interface language, added to every string number: 0 English, 1000 French,
// 2000 Spanish, 3000 German, 4000 Dutch, 5000 Italian, 6000 Danish, 7000 Portuguese, 8000 Hungarian,
// 9000 Turkish. Process-wide; the control's language members set it.
extern int32_t nLanguageBase;

// When set, texts come from the replacement list (Preview_Module::colInterfaceTexts) instead of the
// string table. Process-wide; the control's ModifyInterfaceText property sets it.
extern bool bModifyInterfaceText;

// English and the library's own texts again (both values above at their start).
void resetState();

// The shown form of a tagged text; a text without a tag, or whose tag is not a number, comes back
// unchanged. Never fails.

QString TranslateText(const QString& s);

// Translates, in place, the caption of a window and those of its labels, menu items, command
// buttons, frames, check boxes and option buttons, in the order of its controls; other controls keep
// their texts. The first failure ends the window's translation.
void TranslateForm(platform::forms::Form& frm);

} // namespace Traduct_Module
