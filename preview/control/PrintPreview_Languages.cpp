// The control's interface language and the host's replacements of the interface texts.
#include "preview/control/PrintPreview.h"

#include "preview/engine/Preview_Module.h"
#include "preview/engine/Traduct_Module.h"
#include "preview/resources/InterfaceTexts.h"

using Traduct_Module::nLanguageBase;

namespace {

// The replacement list is keyed by the English entries' numbers: "ID" and the string number.
QString textKey(int32_t nTextID)
{
    return QStringLiteral("ID") + QString::number(nTextID);
}

} // namespace

void PrintPreview::SetLanguageEnglish() { nLanguageBase = 0; }
void PrintPreview::SetLanguageFrench() { nLanguageBase = 1000; }
void PrintPreview::SetLanguageSpanish() { nLanguageBase = 2000; }
void PrintPreview::SetLanguageGerman() { nLanguageBase = 3000; }
void PrintPreview::SetLanguageDutch() { nLanguageBase = 4000; }
void PrintPreview::SetLanguageItalian() { nLanguageBase = 5000; }
void PrintPreview::SetLanguageDanish() { nLanguageBase = 6000; }
void PrintPreview::SetLanguagePortuguese() { nLanguageBase = 7000; }
void PrintPreview::SetLanguageHungarian() { nLanguageBase = 8000; }
void PrintPreview::SetLanguageTurkish() { nLanguageBase = 9000; }

QString PrintPreview::GetInterfaceText(int32_t nTextID) const
{
    const QString* text = Preview_Module::colInterfaceTexts().find(textKey(nTextID));
    return text ? *text : QString();
}

void PrintPreview::SetInterfaceText(int32_t nTextID, const QString& sTextID)
{
    if (nTextID > InterfaceTexts::kLastStringNumber)
        return;
    // Only numbers the list was filled with can be replaced; any other (negative, or without a text in
    // the table) changes nothing.
    QString* text = Preview_Module::colInterfaceTexts().find(textKey(nTextID));
    if (!text)
        return;
    *text = sTextID;
}
