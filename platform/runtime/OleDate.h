#pragma once
// The runtime's Date: an OLE date, the number of days since 30 December 1899 as a double. The whole
// part counts days (negative before that day), the fraction is the time of day whatever the sign
// (-1.25 is 29 December 1899, 06:00).
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <compare>
#include <optional>

namespace platform::runtime {

class Variant;

class OleDate {
public:
    // 1 January 100 and 31 December 9999 23:59:59, the runtime's range.
    static constexpr double MinValue = -657434.0;
    static constexpr double MaxValue = 2958465.99998843;

    constexpr OleDate() noexcept = default;
    constexpr explicit OleDate(double days) noexcept : m_days(days) {}
    // Error 6 outside the runtime's range.
    static OleDate fromDateTime(const QDate& date, const QTime& time = QTime(0, 0));
    static OleDate fromDateTime(const QDateTime& dt) { return fromDateTime(dt.date(), dt.time()); }

    constexpr double value() const noexcept { return m_days; }
    QDate date() const;
    // Rounded to the second, as the runtime shows it.
    QTime time() const;
    QDateTime toDateTime() const { return QDateTime(date(), time()); }
    bool hasDate() const noexcept;   // the day is not 30 December 1899
    bool hasTime() const noexcept;   // the time rounds to something other than midnight

    friend constexpr bool operator==(OleDate a, OleDate b) noexcept = default;
    friend constexpr auto operator<=>(OleDate a, OleDate b) noexcept = default;

private:
    double m_days = 0.0;
};

// Today at midnight, and now (to the second).
OleDate Date();
OleDate Now();
// Fixes the day Date() and Now() report (Now keeps the clock's time of day); nullopt goes back to the
// clock.
void setTodayForTests(std::optional<QDate> today);

// Month and day outside their ranges carry into the next unit (DateSerial(2024, 13, 1) is
// 1 January 2025, day 0 is the last day of the month before); error 5 when the result is off range.
OleDate DateSerial(int year, int month, int day);
OleDate TimeSerial(int hour, int minute, int second);

int Year(OleDate d);
int Month(OleDate d);
int Day(OleDate d);
int Hour(OleDate d);
int Minute(OleDate d);
int Second(OleDate d);
// 1 = the first day of the week (`firstDayOfWeek` 1 = Sunday ... 7 = Saturday).
int Weekday(OleDate d, int firstDayOfWeek = 1);

// The same taking a Variant: converted with CDate (error 13 for a non-date text, 94 for Null).
int Year(const Variant& d);
int Month(const Variant& d);
int Day(const Variant& d);
int Hour(const Variant& d);
int Minute(const Variant& d);
int Second(const Variant& d);
int Weekday(const Variant& d, int firstDayOfWeek = 1);

} // namespace platform::runtime
