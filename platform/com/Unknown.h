#pragma once
// The base of the component object model: GUIDs, result codes, IUnknown and an intrusive smart
// pointer that holds one reference.
#include <QString>
#include <QStringView>
#include <cstdint>
#include <cstddef>
#include <optional>
#include <type_traits>
#include <utility>

namespace platform::com {

using HRESULT = int32_t;
using SCODE = int32_t;

constexpr HRESULT hresult(uint32_t code) noexcept { return static_cast<HRESULT>(code); }
constexpr bool SUCCEEDED(HRESULT hr) noexcept { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) noexcept { return hr < 0; }

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = hresult(0x80004001);
inline constexpr HRESULT E_NOINTERFACE = hresult(0x80004002);
inline constexpr HRESULT E_POINTER = hresult(0x80004003);
inline constexpr HRESULT E_ABORT = hresult(0x80004004);
inline constexpr HRESULT E_FAIL = hresult(0x80004005);
inline constexpr HRESULT E_UNEXPECTED = hresult(0x8000FFFF);
inline constexpr HRESULT E_ACCESSDENIED = hresult(0x80070005);
inline constexpr HRESULT E_OUTOFMEMORY = hresult(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = hresult(0x80070057);
inline constexpr HRESULT DISP_E_UNKNOWNINTERFACE = hresult(0x80020001);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = hresult(0x80020003);
inline constexpr HRESULT DISP_E_PARAMNOTFOUND = hresult(0x80020004);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = hresult(0x80020005);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = hresult(0x80020006);
inline constexpr HRESULT DISP_E_NONAMEDARGS = hresult(0x80020007);
inline constexpr HRESULT DISP_E_BADVARTYPE = hresult(0x80020008);
inline constexpr HRESULT DISP_E_EXCEPTION = hresult(0x80020009);
inline constexpr HRESULT DISP_E_OVERFLOW = hresult(0x8002000A);
inline constexpr HRESULT DISP_E_BADINDEX = hresult(0x8002000B);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = hresult(0x8002000E);
inline constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = hresult(0x8002000F);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = hresult(0x80040110);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = hresult(0x80040111);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = hresult(0x80040154);
inline constexpr HRESULT CO_E_CLASSSTRING = hresult(0x800401F3);

struct GUID {
    uint32_t Data1 = 0;
    uint16_t Data2 = 0;
    uint16_t Data3 = 0;
    uint8_t Data4[8] = {};

    friend constexpr bool operator==(const GUID& a, const GUID& b) noexcept
    {
        if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
            return false;
        for (int i = 0; i < 8; ++i)
            if (a.Data4[i] != b.Data4[i])
                return false;
        return true;
    }
    bool isNull() const noexcept { return *this == GUID{}; }

    // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case hexadecimal.
    QString toString() const
    {
        auto hex = [](uint64_t v, int width) {
            return QString::number(v, 16).rightJustified(width, QLatin1Char('0')).toUpper();
        };
        QString s = QLatin1Char('{') + hex(Data1, 8) + QLatin1Char('-') + hex(Data2, 4) + QLatin1Char('-')
            + hex(Data3, 4) + QLatin1Char('-');
        for (int i = 0; i < 8; ++i) {
            if (i == 2)
                s += QLatin1Char('-');
            s += hex(Data4[i], 2);
        }
        return s + QLatin1Char('}');
    }

    // Reads the braced form (the braces may be left out); hexadecimal digits in either case.
    static std::optional<GUID> fromString(QStringView text)
    {
        text = text.trimmed();
        if (text.startsWith(QLatin1Char('{'))) {
            if (!text.endsWith(QLatin1Char('}')))
                return std::nullopt;
            text = text.mid(1, text.size() - 2);
        }
        if (text.size() != 36 || text[8] != QLatin1Char('-') || text[13] != QLatin1Char('-')
            || text[18] != QLatin1Char('-') || text[23] != QLatin1Char('-'))
            return std::nullopt;
        bool ok = true;
        auto field = [&](qsizetype from, qsizetype len) -> uint64_t {
            uint64_t v = 0;
            for (qsizetype i = from; i < from + len; ++i) {
                const char16_t c = text[i].unicode();
                int d;
                if (c >= u'0' && c <= u'9') d = c - u'0';
                else if (c >= u'a' && c <= u'f') d = c - u'a' + 10;
                else if (c >= u'A' && c <= u'F') d = c - u'A' + 10;
                else { ok = false; return 0; }
                v = v * 16 + uint64_t(d);
            }
            return v;
        };
        GUID g;
        g.Data1 = uint32_t(field(0, 8));
        g.Data2 = uint16_t(field(9, 4));
        g.Data3 = uint16_t(field(14, 4));
        g.Data4[0] = uint8_t(field(19, 2));
        g.Data4[1] = uint8_t(field(21, 2));
        for (int i = 0; i < 6; ++i)
            g.Data4[2 + i] = uint8_t(field(24 + 2 * i, 2));
        if (!ok)
            return std::nullopt;
        return g;
    }
};
using IID = GUID;
using CLSID = GUID;

inline constexpr GUID IID_NULL{};
inline constexpr GUID IID_IUnknown{0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

struct IUnknown {
    virtual HRESULT QueryInterface(const GUID& iid, void** object) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

protected:
    virtual ~IUnknown() = default;
};

// Holds one reference to a COM object: copying adds a reference, destruction releases it.
// Constructing from a raw pointer adds a reference; attach() takes over one the caller owns.
template <class T>
class ComPtr {
public:
    ComPtr() noexcept = default;
    ComPtr(std::nullptr_t) noexcept {}
    ComPtr(T* p) noexcept : m_p(p) { if (m_p) m_p->AddRef(); }
    ComPtr(const ComPtr& o) noexcept : ComPtr(o.m_p) {}
    ComPtr(ComPtr&& o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    ComPtr(const ComPtr<U>& o) noexcept : ComPtr(static_cast<T*>(o.get())) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    ComPtr(ComPtr<U>&& o) noexcept : m_p(o.detach()) {}
    ~ComPtr() { reset(); }

    ComPtr& operator=(const ComPtr& o) noexcept { ComPtr(o).swap(*this); return *this; }
    ComPtr& operator=(ComPtr&& o) noexcept { ComPtr(std::move(o)).swap(*this); return *this; }
    ComPtr& operator=(T* p) noexcept { ComPtr(p).swap(*this); return *this; }
    ComPtr& operator=(std::nullptr_t) noexcept { reset(); return *this; }

    // Takes over a reference that the caller already owns (no AddRef).
    static ComPtr fromAttached(T* p) noexcept { ComPtr c; c.m_p = p; return c; }
    void attach(T* p) noexcept { reset(); m_p = p; }
    // Gives the reference to the caller (no Release).
    T* detach() noexcept { return std::exchange(m_p, nullptr); }

    void reset() noexcept
    {
        if (T* p = std::exchange(m_p, nullptr))
            p->Release();
    }
    // Releases what is held and gives the slot for an out-parameter that returns an owned reference.
    T** put() noexcept { reset(); return &m_p; }
    void** putVoid() noexcept { return reinterpret_cast<void**>(put()); }

    T* get() const noexcept { return m_p; }
    T* operator->() const noexcept { return m_p; }
    T& operator*() const noexcept { return *m_p; }
    explicit operator bool() const noexcept { return m_p != nullptr; }
    void swap(ComPtr& o) noexcept { std::swap(m_p, o.m_p); }

    // QueryInterface for `iid`; an empty pointer when the object does not offer it.
    template <class U>
    ComPtr<U> as(const GUID& iid) const
    {
        ComPtr<U> out;
        if (m_p)
            m_p->QueryInterface(iid, out.putVoid());
        return out;
    }

    friend bool operator==(const ComPtr& a, const ComPtr& b) noexcept { return a.m_p == b.m_p; }
    friend bool operator==(const ComPtr& a, std::nullptr_t) noexcept { return a.m_p == nullptr; }

private:
    T* m_p = nullptr;
};

} // namespace platform::com
