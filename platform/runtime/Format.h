#pragma once
// The runtime's Format: named formats and the pattern language for numbers, dates and text, in the
// user's locale.
#include "platform/runtime/Variant.h"

namespace platform::runtime {

// Named formats (compared without regard to case): "General Number", "Currency", "Fixed", "Standard",
// "Percent", "Scientific", "Yes/No", "True/False", "On/Off", "General Date", "Long Date",
// "Medium Date", "Short Date", "Long Time", "Medium Time", "Short Time". Anything else is a pattern:
// 0 # . , % E+ E- for numbers, d dd ddd dddd m mm mmm mmmm yy yyyy h hh n nn s ss AM/PM am/pm A/P
// AMPM / : for dates, @ & ! < > for text, \x and "text" literals, and up to four sections
// (positive;negative;zero;null). An empty format is CStr (Null gives "").
QString Format(const Variant& value, const QString& format = {});

} // namespace platform::runtime
