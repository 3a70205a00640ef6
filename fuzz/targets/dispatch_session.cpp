// fuzz-links: Preview
// A host's session with the control: one control takes a sequence of calls whose effects carry over
// from call to call (a loaded file, the window state, the zoom, a preview left shown), with the
// window events processed or the preview closed between them, as a program and its user would.
// Any member may be called with any arguments; text arguments may name prepared files (a text file
// of many pages with a page marker, a short one, an output file), so that loads really load.
//
// The input is read from the front, one call after another:
//   member   1 byte: 0xFF then a DISPID of 4 bytes (little-endian); 0xFE processes pending window
//            events; 0xFD closes the preview window; anything else picks a member of the type
//            information (the byte modulo their number)
//   kind     1 byte: the low 2 bits pick method, get, let or set; bit 6 adds a second kind from
//            bits 2-3
//   count    1 byte: the number of arguments, modulo 8
//   argument 1 byte of type (bit 7: by reference; the rest modulo 16) and its value:
//            0 Empty, 1 Null, 2 Integer (2 bytes), 3 Long (4), 4 Single (4), 5 Double (8),
//            6 Boolean (1), 7 text (a length byte and that many Latin-1 bytes), 8 Missing,
//            9 Nothing, 10 the control itself, 11 a prepared file name or text (1 byte picks it),
//            12 Currency (8), 13 Date (8, a double), 14 Error (4), 15 Byte (1)
// Every call answers with a result code; a failure is an error, never a crash.
#include "fuzz/DispatchSupport.h"
#include "fuzz/FuzzSupport.h"
#include "platform/com/Control.h"
#include "platform/com/Dispatch.h"
#include "platform/runtime/DoEvents.h"
#include "preview/control/PrintPreview.h"
#include "preview/engine/PreviewGlobals.h"
#include "preview/engine/clsvPreview.h"
#include "preview/window/frmPreview.h"

#include <cstring>
#include <vector>

using namespace platform::com;
using platform::runtime::Currency;
using platform::runtime::OleDate;
using platform::runtime::Variant;

namespace {

constexpr int kMaxCalls = 24;
constexpr uint8_t kRawDispId = 0xFF;
constexpr uint8_t kPumpEvents = 0xFE;
constexpr uint8_t kClosePreview = 0xFD;


// Names and texts a text argument may stand for.
std::vector<QString>& prepared()
{
    static std::vector<QString> texts;
    return texts;
}

// The input read from its front; past the end every read gives zeros.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool done() const { return m_at >= m_size; }
    template <class T>
    T take()
    {
        T value{};
        const size_t n = std::min(sizeof value, m_size - std::min(m_at, m_size));
        if (n > 0)
            std::memcpy(&value, m_data + m_at, n);
        m_at += sizeof value;
        return value;
    }
    QString text()
    {
        const size_t length = take<uint8_t>();
        const size_t n = std::min(length, m_size - std::min(m_at, m_size));
        QString s = QString::fromLatin1(reinterpret_cast<const char*>(m_data + std::min(m_at, m_size)), qsizetype(n));
        m_at += length;
        return s;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

Variant argument(Reader& in, uint8_t type, IUnknown* control)
{
    switch (type % 16) {
    case 0: return Variant();
    case 1: return Variant::null();
    case 2: return Variant(in.take<int16_t>());
    case 3: return Variant(in.take<int32_t>());
    case 4: return Variant(in.take<float>());
    case 5: return Variant(in.take<double>());
    case 6: return Variant(in.take<uint8_t>() != 0);
    case 7: return Variant(in.text());
    case 8: return Variant::missing();
    case 9: return Variant::nothing();
    case 10: return Variant(control);
    case 11: return Variant(prepared()[in.take<uint8_t>() % prepared().size()]);
    case 12: return Variant(Currency::fromRaw(in.take<int64_t>()));
    case 13: return Variant(OleDate(in.take<double>()));
    case 14: return Variant::error(in.take<int32_t>());
    default: return Variant(in.take<uint8_t>());
    }
}

void closePreview()
{
    frmPreview& window = frmPreview::instance();
    if (window.isLoaded())
        window.Unload();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::startDispatchTarget(argc, argv);
    // The prepared files live in the temporary home, outside the scratch folder, so that removing an
    // input's leftovers keeps them.
    QByteArray report;
    for (int i = 0; i < 300; ++i) {
        if (i > 0 && i % 60 == 0)
            report += "--PAGE--";
        report += "Line " + QByteArray::number(i + 1) + " of the report\r\n";
    }
    prepared() = {fuzz::writeTempFile(QStringLiteral("report.txt"), report),
                  fuzz::writeTempFile(QStringLiteral("short.txt"), "one\r\n\ftwo\r\nthree\r\n"),
                  QStringLiteral("out.str"), QStringLiteral("--PAGE--"), QStringLiteral("Arial")};
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader in(data, size);
    // Each session starts from a closed preview and an empty document.
    closePreview();
    PreviewGlobals::vPreview().KillDoc();
    PreviewGlobals::vPreview().Constructor();
    {
        ComPtr<PrintPreview> object = makeObject<PrintPreview>();
        ControlHost host{ComPtr<IUnknown>(object->unknown())};
        IDispatch* dispatch = host.object().get();
        for (int call = 0; call < kMaxCalls && !in.done(); ++call) {
            const uint8_t member = in.take<uint8_t>();
            if (member == kPumpEvents) {
                platform::runtime::DoEvents();
                continue;
            }
            if (member == kClosePreview) {
                closePreview();
                continue;
            }
            const std::vector<DISPID>& ids = fuzz::dispatchTarget().memberIds;
            const DISPID id = member == kRawDispId ? in.take<DISPID>() : ids[member % ids.size()];
            const uint8_t kind = in.take<uint8_t>();
            uint16_t flags = uint16_t(1u << (kind & 3));
            if (kind & 0x40)
                flags |= uint16_t(1u << ((kind >> 2) & 3));
            DispParams params;
            const int count = in.take<uint8_t>() % 8;
            for (int i = 0; i < count; ++i) {
                const uint8_t type = in.take<uint8_t>();
                params.args.push_back(argument(in, type & 0x7F, object->unknown()));
                params.byRef.push_back((type & 0x80) != 0);
            }
            Variant result;
            ExcepInfo excep;
            uint32_t argErr = 0;
            (void)dispatch->Invoke(id, flags, params, &result, &excep, &argErr);
        }
        platform::runtime::DoEvents();
        closePreview();
    }
    fuzz::removeFiles(fuzz::dispatchTarget().scratch, QStringLiteral("*"));
    return 0;
}
