#pragma once
// The report generator's process-wide data. Only the two settings that the control's life cycle
// resets are here so far; the columns, rows, sort keys and calculations join them with the report
// members.
#include <QString>
#include <cstdint>

namespace Report_Module {

// Ends every field of a row text: always the one NUL character.
inline QString sFieldSeparator = QString(QChar(u'\0'));
// Number of horizontal sections of the report layout.
inline int16_t nSections = 1;

} // namespace Report_Module
