// The runtime's conversions and Format over values of every type, texts of any shape and any format
// pattern, in the locales the tests use. A conversion may refuse with the runtime's error; the
// questions (IsNumeric, IsDate) answer and never raise.
#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzVariant.h"
#include "platform/runtime/Conversions.h"
#include "platform/runtime/Errors.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Locale.h"

#include <cstdio>
#include <cstdlib>

using namespace platform::runtime;

namespace {

// Asks a question that must answer. Any RuntimeError prints the question, the error, the value's
// type name and, for a string, its text, then aborts so the fuzzer records a crash.
template <class F>
void mustAnswer(const char* what, const Variant& v, F question)
{
    try {
        (void)question(v);
    } catch (const RuntimeError& e) {
        std::fprintf(stderr, "%s raised error %d (%s) for a %s \"%s\"\n", what, int(e.number()),
                     qPrintable(e.description()), qPrintable(TypeName(v)),
                     v.isString() ? qPrintable(v.stringRef()) : "");
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    // The locale is chosen first, so every conversion and format in this run reads and writes
    // numbers and dates in it.
    setUserLocale(fuzz::consumeLocale(in));
    // At most eight rounds, ending early once the input is spent; each round takes a new value and
    // one operation.
    for (int round = 0; round < 8 && in.remaining_bytes() > 0; ++round) {
        const Variant v = fuzz::consumeVariant(in);
        // Cases 0–15 pick one operation each, and 16, 17 and 18 all fall to Format, so Format is
        // chosen three times in nineteen.
        const int op = in.ConsumeIntegralInRange<int>(0, 18);
        // The questions run outside the tolerance, so a raise from them aborts instead of being
        // skipped.
        mustAnswer("IsNumeric", v, [](const Variant& x) { return IsNumeric(x); });
        mustAnswer("IsDate", v, [](const Variant& x) { return IsDate(x); });
        fuzz::tolerateRuntimeErrors([&] {
            switch (op) {
            case 0: (void)CInt(v); break;
            case 1: (void)CLng(v); break;
            case 2: (void)CByte(v); break;
            case 3: (void)CSng(v); break;
            case 4: (void)CDbl(v); break;
            case 5: (void)CCur(v); break;
            case 6: (void)CStr(v); break;
            case 7: (void)CBool(v); break;
            case 8: (void)CDate(v); break;
            // A string value goes to Val as it is; any other value is first converted by CStr,
            // which may itself raise.
            case 9: (void)Val(v.isString() ? v.stringRef() : CStr(v)); break;
            case 10: (void)Int(v); break;
            case 11: (void)Fix(v); break;
            // The digit count takes input bytes only in this case, so later rounds read on from a
            // different place.
            case 12: (void)Round(v, in.ConsumeIntegralInRange<int>(-2, 30)); break;
            case 13: (void)Str(v); break;
            case 14: (void)TypeName(v); (void)v.toString(); break;
            case 15: (void)CStr(CDate(v)); break;
            default: (void)Format(v, fuzz::consumeText(in, 48)); break;
            }
        });
    }
    return 0;
}
