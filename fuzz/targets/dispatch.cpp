// fuzz-links: Preview
// The control's dispatch interface as any host may call it: any dispatch identifier (the members of
// its type information most of the time), any call flags, any number of arguments of any type, by
// value or by reference. Every call answers with a result code; a failure is an error, never a crash.
#include "fuzz/DispatchSupport.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzVariant.h"
#include "platform/com/Control.h"
#include "platform/com/Dispatch.h"
#include "platform/runtime/Locale.h"
#include "preview/control/PrintPreview.h"
#include "preview/engine/PreviewGlobals.h"
#include "preview/engine/clsvPreview.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <memory>
#include <vector>

using namespace platform::com;
using platform::runtime::Variant;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::startDispatchTarget(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    platform::runtime::setUserLocale(fuzz::consumeLocale(in));
    PreviewGlobals::vPreview().KillDoc();
    PreviewGlobals::vPreview().Constructor();
    {
        ComPtr<PrintPreview> object = makeObject<PrintPreview>();
        ControlHost host{ComPtr<IUnknown>(object->unknown())};
        IDispatch* dispatch = host.object().get();
        for (int call = 0; call < 6 && in.remaining_bytes() > 0; ++call) {
            const std::vector<DISPID>& ids = fuzz::dispatchTarget().memberIds;
            const DISPID id = in.ConsumeBool() ? ids[in.ConsumeIntegralInRange<size_t>(0, ids.size() - 1)]
                                               : in.ConsumeIntegral<DISPID>();
            const uint16_t flags = in.ConsumeBool()
                                       ? uint16_t(1u << in.ConsumeIntegralInRange<int>(0, 3))
                                       : in.ConsumeIntegral<uint16_t>();
            DispParams params;
            const int count = in.ConsumeIntegralInRange<int>(0, 9);
            for (int i = 0; i < count; ++i) {
                // Now and then the control itself as an object argument.
                params.args.push_back(in.ConsumeIntegralInRange<int>(0, 15) == 0 ? Variant(object->unknown())
                                                                                : fuzz::consumeVariant(in));
                params.byRef.push_back(in.ConsumeBool());
            }
            Variant result;
            ExcepInfo excep;
            uint32_t argErr = 0;
            (void)dispatch->Invoke(id, flags, params, in.ConsumeBool() ? &result : nullptr,
                                   in.ConsumeBool() ? &excep : nullptr, &argErr);
        }
    }
    fuzz::removeFiles(fuzz::dispatchTarget().scratch, QStringLiteral("*"));
    return 0;
}
