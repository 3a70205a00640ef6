#include "platform/printing/PrinterSettings.h"

#include "platform/runtime/Settings.h"

#include <QStandardPaths>

namespace platform::printing {

QString printingSetting(const QString& key, const QString& defaultValue)
{
    return runtime::platformSetting(QString::fromLatin1(kPrintingSection), key, defaultValue);
}

void setPrintingSetting(const QString& key, const QString& value)
{
    runtime::setPlatformSetting(QString::fromLatin1(kPrintingSection), key, value);
}

QString pdfFolder()
{
    const QString folder = printingSetting(QString::fromLatin1(kPdfFolderKey)).trimmed();
    if (!folder.isEmpty())
        return folder;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

} // namespace platform::printing
