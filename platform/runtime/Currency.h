#pragma once
// The runtime's Currency: a 64-bit integer scaled by 10,000 (four decimal places), range
// -922,337,203,685,477.5808 to 922,337,203,685,477.5807. Leaving the range raises error 6 (Overflow).
#include <QString>
#include <compare>
#include <concepts>
#include <cstdint>

namespace platform::runtime {

class Currency {
public:
    static constexpr int64_t Scale = 10000;

    constexpr Currency() noexcept = default;
    // Whole units; error 6 when they do not fit.
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    explicit Currency(T units) : m_raw(fromUnits(static_cast<long double>(units))) {}
    // Rounds to four decimals, halves to even; error 6 out of range or for NaN.
    explicit Currency(double value);

    static constexpr Currency fromRaw(int64_t raw) noexcept { Currency c; c.m_raw = raw; return c; }
    static Currency maxValue() noexcept { return fromRaw(INT64_MAX); }
    static Currency minValue() noexcept { return fromRaw(INT64_MIN); }

    constexpr int64_t raw() const noexcept { return m_raw; }
    double toDouble() const noexcept { return static_cast<double>(m_raw) / Scale; }

    Currency operator-() const;
    friend Currency operator+(Currency a, Currency b);
    friend Currency operator-(Currency a, Currency b);
    // Product and quotient round to four decimals, halves to even; error 11 on division by zero.
    friend Currency operator*(Currency a, Currency b);
    friend Currency operator/(Currency a, Currency b);
    Currency& operator+=(Currency o) { return *this = *this + o; }
    Currency& operator-=(Currency o) { return *this = *this - o; }
    Currency& operator*=(Currency o) { return *this = *this * o; }
    Currency& operator/=(Currency o) { return *this = *this / o; }

    friend constexpr bool operator==(Currency a, Currency b) noexcept = default;
    friend constexpr auto operator<=>(Currency a, Currency b) noexcept = default;

    // Rounds to `decimals` (0-4) places, halves to even.
    Currency rounded(int decimals) const;

private:
    static int64_t fromUnits(long double units);
    int64_t m_raw = 0;
};

} // namespace platform::runtime
