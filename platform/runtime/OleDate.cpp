#include "platform/runtime/OleDate.h"

#include "platform/runtime/Conversions.h"
#include "platform/runtime/Errors.h"
#include "platform/runtime/Locale.h"
#include "platform/runtime/VariantText.h"

#include <cmath>

namespace platform::runtime {

namespace {

const QDate& epoch()
{
    static const QDate d(1899, 12, 30);
    return d;
}

std::optional<QDate>& fixedToday()
{
    static std::optional<QDate> d;
    return d;
}

// A value a Date can show: within a day of the runtime's range (so the day fits a whole number). A
// Date value comes from anywhere (a host's call, a file), so NaN and any other double reach here.
bool showable(double v) noexcept { return v > OleDate::MinValue - 1.0 && v < OleDate::MaxValue + 1.0; }

// Whole days from the epoch and seconds of the day, the time rounded to the second; error 6 for a
// value no Date can show.
void split(double v, qint64& days, int& seconds)
{
    if (!showable(v))
        raiseError(errOverflow);
    double whole = std::trunc(v);
    double frac = std::fabs(v - whole);
    days = static_cast<qint64>(whole);
    qint64 s = std::llround(frac * 86400.0);
    if (s >= 86400) {
        s -= 86400;
        days += 1;
    }
    seconds = int(s);
}

} // namespace

OleDate OleDate::fromDateTime(const QDate& date, const QTime& time)
{
    if (!date.isValid())
        raiseError(errOverflow);
    const qint64 days = epoch().daysTo(date);
    const double frac = time.isValid() ? time.msecsSinceStartOfDay() / 86400000.0 : 0.0;
    const double v = days >= 0 ? double(days) + frac : double(days) - frac;
    if (v < MinValue || v > MaxValue + 1e-9)
        raiseError(errOverflow);
    return OleDate(v);
}

QDate OleDate::date() const
{
    qint64 days;
    int seconds;
    split(m_days, days, seconds);
    return epoch().addDays(days);
}

QTime OleDate::time() const
{
    qint64 days;
    int seconds;
    split(m_days, days, seconds);
    return QTime(0, 0).addSecs(seconds);
}

// A value outside the range has a date part (reading it then raises the overflow) and no time part.
bool OleDate::hasDate() const noexcept { return !showable(m_days) || date() != epoch(); }

bool OleDate::hasTime() const noexcept
{
    if (!showable(m_days))
        return false;
    qint64 days;
    int seconds;
    split(m_days, days, seconds);
    return seconds != 0;
}

void setTodayForTests(std::optional<QDate> today) { fixedToday() = today; }

OleDate Date()
{
    const QDate today = fixedToday() ? *fixedToday() : QDate::currentDate();
    return OleDate::fromDateTime(today);
}

OleDate Now()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDate today = fixedToday() ? *fixedToday() : now.date();
    const QTime t = now.time();
    return OleDate::fromDateTime(today, QTime(t.hour(), t.minute(), t.second()));
}

OleDate DateSerial(int year, int month, int day)
{
    year = text::expandYear(year);
    const qint64 months = qint64(year) * 12 + (month - 1);
    const qint64 y = months >= 0 ? months / 12 : -((-months + 11) / 12);
    const int m = int(months - y * 12) + 1;
    if (y < 100 || y > 9999)
        raiseError(errInvalidCall);
    const QDate d = QDate(int(y), m, 1).addDays(qint64(day) - 1);
    if (!d.isValid() || d.year() < 100 || d.year() > 9999)
        raiseError(errInvalidCall);
    return OleDate::fromDateTime(d);
}

OleDate TimeSerial(int hour, int minute, int second)
{
    const qint64 total = qint64(hour) * 3600 + qint64(minute) * 60 + second;
    qint64 days = total / 86400;
    qint64 secs = total % 86400;
    if (secs < 0) {
        secs += 86400;
        days -= 1;
    }
    const QDate d = epoch().addDays(days);
    if (d.year() < 100 || d.year() > 9999)
        raiseError(errOverflow);
    return OleDate::fromDateTime(d, QTime(0, 0).addSecs(int(secs)));
}

int Year(OleDate d) { return d.date().year(); }
int Month(OleDate d) { return d.date().month(); }
int Day(OleDate d) { return d.date().day(); }
int Hour(OleDate d) { return d.time().hour(); }
int Minute(OleDate d) { return d.time().minute(); }
int Second(OleDate d) { return d.time().second(); }

int Weekday(OleDate d, int firstDayOfWeek)
{
    if (firstDayOfWeek < 0 || firstDayOfWeek > 7)
        raiseError(errInvalidCall);
    if (firstDayOfWeek == 0) {
        // The system's first day: Qt counts Monday 1 ... Sunday 7.
        const int qtFirst = int(userLocale().firstDayOfWeek());
        firstDayOfWeek = qtFirst % 7 + 1;
    }
    const int sundayBased = d.date().dayOfWeek() % 7 + 1;   // Sunday 1 ... Saturday 7
    return (sundayBased - firstDayOfWeek + 7) % 7 + 1;
}

int Year(const Variant& d) { return Year(CDate(d)); }
int Month(const Variant& d) { return Month(CDate(d)); }
int Day(const Variant& d) { return Day(CDate(d)); }
int Hour(const Variant& d) { return Hour(CDate(d)); }
int Minute(const Variant& d) { return Minute(CDate(d)); }
int Second(const Variant& d) { return Second(CDate(d)); }
int Weekday(const Variant& d, int firstDayOfWeek) { return Weekday(CDate(d), firstDayOfWeek); }

} // namespace platform::runtime
