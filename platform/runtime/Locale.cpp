#include "platform/runtime/Locale.h"

#include "platform/runtime/Errors.h"

#include <optional>

namespace platform::runtime {

namespace {
std::optional<QLocale>& overrideLocale()
{
    static std::optional<QLocale> locale;
    return locale;
}
} // namespace

QLocale userLocale()
{
    const auto& o = overrideLocale();
    return o ? *o : QLocale::system();
}

void setUserLocale(const QLocale& locale) { overrideLocale() = locale; }

void resetUserLocale() { overrideLocale().reset(); }

QString MonthName(int month, bool abbreviate)
{
    if (month < 1 || month > 12)
        raiseError(errInvalidCall);
    return userLocale().standaloneMonthName(month, abbreviate ? QLocale::ShortFormat : QLocale::LongFormat);
}

QString WeekdayName(int weekday, bool abbreviate)
{
    if (weekday < 1 || weekday > 7)
        raiseError(errInvalidCall);
    // Qt counts Monday as 1 and Sunday as 7.
    const int qtDay = weekday == 1 ? 7 : weekday - 1;
    return userLocale().standaloneDayName(qtDay, abbreviate ? QLocale::ShortFormat : QLocale::LongFormat);
}

} // namespace platform::runtime
