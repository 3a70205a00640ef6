// The property bag's text form (outside input: a container keeps it with its form). Text that is no
// bag is refused with the bag's one error, 380; a bag that was read writes a text that reads back to
// the same bag; every stored value reads with every kind of default (a refusal is the runtime's error).
#include "fuzz/FuzzSupport.h"
#include "platform/com/PropertyBag.h"
#include "platform/runtime/Errors.h"

#include <cstdio>
#include <cstdlib>

using platform::com::PropertyBag;
using platform::runtime::Currency;
using platform::runtime::OleDate;
using platform::runtime::RuntimeError;
using platform::runtime::Variant;

using fuzz::fail;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 16 * 1024)
        return 0;
    const QString text = QString::fromUtf8(fuzz::bytes(data, size));
    PropertyBag bag;
    try {
        bag = PropertyBag::fromText(text);
    } catch (const RuntimeError& e) {
        if (e.number() != platform::runtime::errInvalidPropertyValue) {
            std::fprintf(stderr, "fromText raised error %d (%s)\n", int(e.number()), qPrintable(e.description()));
            fail("a text that is no bag must be refused with error 380", text);
        }
        return 0;
    }

    const QString written = bag.toText();
    try {
        if (PropertyBag::fromText(written).toText() != written)
            fail("a bag's text does not read back to the same bag", written);
    } catch (const RuntimeError& e) {
        std::fprintf(stderr, "error %d (%s)\n", int(e.number()), qPrintable(e.description()));
        fail("a bag's own text is refused", written);
    }

    const Variant defaults[] = {Variant::missing(), Variant(), Variant(QString()), Variant(int16_t(0)),
                                Variant(int32_t(0)), Variant(0.0f), Variant(0.0), Variant(Currency()),
                                Variant(false), Variant(OleDate(0.0)), Variant(uint8_t(0)), Variant::nothing()};
    PropertyBag copy;
    for (const QString& key : bag.keys()) {
        for (const Variant& d : defaults)
            fuzz::tolerateRuntimeErrors([&] { (void)bag.ReadProperty(key, d); });
        fuzz::tolerateRuntimeErrors([&] { copy.WriteProperty(key, bag.ReadProperty(key)); });
    }
    return 0;
}
