#include "platform/runtime/Money.h"

#include "platform/runtime/Errors.h"
#include "platform/runtime/Format.h"

namespace platform::runtime {

QString FormatMoney(Currency value, const QString& format)
{
    return Format(Variant(value.rounded(2)), format);
}

QString FormatMoney(const Variant& value, const QString& format)
{
    Currency money;
    try {
        money = value.toCurrency();
    } catch (const RuntimeError&) {
        return Format(value, format);
    }
    return FormatMoney(money, format);
}

} // namespace platform::runtime
