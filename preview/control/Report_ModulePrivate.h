#pragma once
// What the report generator's data passes and its layout share, and nobody else uses.
#include "preview/control/clsColumn.h"

#include <QString>

namespace Report_Module {

// The text without the blanks around it (blanks only, as the runtime's Trim).
QString trimBlanks(const QString& sText);

// A field as its column shows it: formatted with the column's pattern (blanks around it trimmed) when
// the pattern is not blank and the field reads as a number or a date, else the field itself.
QString formattedField(const clsColumn& column, const QString& sField);

} // namespace Report_Module
