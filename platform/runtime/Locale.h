#pragma once
// The user's regional settings. Every conversion between text and numbers or dates in the runtime
// reads them from here; tests switch them with setUserLocale.
#include <QLocale>
#include <QString>

namespace platform::runtime {

// The user's locale: QLocale::system() until setUserLocale is called.
QLocale userLocale();
void setUserLocale(const QLocale& locale);
// Back to QLocale::system().
void resetUserLocale();

// The month's name (1-12) in the user's language, in the stand-alone form; error 5 outside 1-12.
QString MonthName(int month, bool abbreviate = false);
// The weekday's name (1 = Sunday ... 7 = Saturday) in the user's language; error 5 outside 1-7.
QString WeekdayName(int weekday, bool abbreviate = false);

} // namespace platform::runtime
