#pragma once
// Variants of every type the runtime has, drawn from the fuzzer's bytes: texts that look like
// numbers and dates as often as arbitrary ones, and every double (NaN, infinities, the limits).
#include "platform/runtime/Variant.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QLocale>
#include <QString>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace fuzz {

inline QString consumeText(FuzzedDataProvider& in, size_t maxLength = 64)
{
    const std::string s = in.ConsumeRandomLengthString(maxLength);
    // Both readings: the bytes as UTF-8 and as Latin-1 (so every 8-bit character appears).
    return in.ConsumeBool() ? QString::fromUtf8(s.data(), qsizetype(s.size()))
                            : QString::fromLatin1(s.data(), qsizetype(s.size()));
}

inline double consumeDouble(FuzzedDataProvider& in)
{
    static constexpr double specials[] = {0.0, -0.0, 0.5, -0.5, 1.5, 2.5, 32767.5, -32768.5, 2147483647.5,
                                          2958465.99998843, -657434.0, 922337203685477.5807,
                                          std::numeric_limits<double>::infinity(),
                                          -std::numeric_limits<double>::infinity(),
                                          std::numeric_limits<double>::quiet_NaN(),
                                          std::numeric_limits<double>::max(),
                                          std::numeric_limits<double>::lowest(),
                                          std::numeric_limits<double>::denorm_min()};
    if (in.ConsumeBool())
        return specials[in.ConsumeIntegralInRange<size_t>(0, std::size(specials) - 1)];
    double d = 0;
    const std::vector<uint8_t> raw = in.ConsumeBytes<uint8_t>(sizeof d);
    if (!raw.empty())
        std::memcpy(&d, raw.data(), raw.size());
    return d;
}

// One value; objects are left out (the caller adds its own when it has one).
inline platform::runtime::Variant consumeVariant(FuzzedDataProvider& in)
{
    using platform::runtime::Currency;
    using platform::runtime::OleDate;
    using platform::runtime::Variant;
    switch (in.ConsumeIntegralInRange<int>(0, 13)) {
    case 0: return Variant();
    case 1: return Variant::null();
    case 2: return Variant(in.ConsumeIntegral<int16_t>());
    case 3: return Variant(in.ConsumeIntegral<int32_t>());
    case 4: return Variant(static_cast<float>(consumeDouble(in)));
    case 5: return Variant(consumeDouble(in));
    case 6: return Variant(Currency::fromRaw(in.ConsumeIntegral<int64_t>()));
    case 7: return Variant(OleDate(in.ConsumeBool() ? consumeDouble(in)
                                                    : in.ConsumeFloatingPointInRange(OleDate::MinValue,
                                                                                     OleDate::MaxValue)));
    case 8: return Variant(in.ConsumeBool());
    case 9: return Variant(in.ConsumeIntegral<uint8_t>());
    case 10: return Variant::error(in.ConsumeIntegral<int32_t>());
    case 11: return Variant::missing();
    case 12: return Variant::nothing();
    default: return Variant(consumeText(in));
    }
}

inline QLocale consumeLocale(FuzzedDataProvider& in)
{
    static const char* const names[] = {"en_US", "de_DE", "fr_FR", "en_GB", "C"};
    return QLocale(QString::fromLatin1(names[in.ConsumeIntegralInRange<size_t>(0, std::size(names) - 1)]));
}

} // namespace fuzz
