#pragma once
// Where the layer's printers come from: section "Printing" of the platform settings (Settings.h):
//   "Printers"  "auto" (the default): the CUPS queues, or the PDF printer when CUPS offers none
//               (none at all while the scheduler does not answer);
//               "pdf": only the PDF printer, whatever CUPS offers;
//               "none": no printer at all (every Printer member fails as without a printer).
//   "PdfFolder" the folder that receives the PDF printer's jobs; the user's documents folder when
//               empty or missing.
#include <QString>

namespace platform::printing {

inline constexpr const char* kPrintingSection = "Printing";
inline constexpr const char* kPrintersKey = "Printers";
inline constexpr const char* kPdfFolderKey = "PdfFolder";

QString printingSetting(const QString& key, const QString& defaultValue = {});
void setPrintingSetting(const QString& key, const QString& value);

// The folder of the PDF printer's jobs (the setting, else the user's documents folder).
QString pdfFolder();

} // namespace platform::printing
