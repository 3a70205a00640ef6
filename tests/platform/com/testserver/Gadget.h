#pragma once
// A small control with a table-driven dispatch interface, used by the COM layer's tests both
// in-process and from the test server library loaded through the class registry.
#include "platform/com/Control.h"
#include "platform/com/Server.h"

namespace gadget {
// Everything here has internal linkage: the test program and the server library each hold their own
// copy, so the server's objects run only the server's code.
namespace {

using namespace platform::com;
using platform::runtime::Variant;

inline constexpr GUID kLibId = {0x4CF4D022, 0x2CA5, 0x420D, {0xAB, 0x97, 0x8E, 0x98, 0x42, 0x0D, 0xB4, 0xF8}};
inline constexpr GUID kClsid = {0x24EB880B, 0xC0B6, 0x4DD5, {0x83, 0x41, 0xD7, 0x28, 0xCE, 0xF1, 0xA0, 0x97}};
inline constexpr GUID kIid = {0xAAFB036D, 0xF3E1, 0x40DB, {0x91, 0x2B, 0x7E, 0x03, 0x8B, 0x50, 0x83, 0x50}};
inline constexpr GUID kEventIid = {0xDB38B70D, 0xA26E, 0x42D8, {0x80, 0xFE, 0x9C, 0x41, 0x9A, 0x0D, 0xB4, 0xF8}};
inline constexpr GUID kEnumGuid = {0x82B24FEC, 0x70DE, 0x4EAC, {0x9E, 0x8C, 0x58, 0xE0, 0x69, 0x68, 0x16, 0x07}};
inline const QString kProgId = QStringLiteral("TestServer.Gadget");

enum : DISPID {
    idValue = 0x68030002,
    idCaption = 0x68030001,
    idCount = 0x68030000,
    idAdd = 0x60030010,
    idSwap = 0x60030011,
    idBump = 0x60030012,
    idDescribe = 0x60030013,
    idFail = 0x60030014,
    idSum = 0x60030015,
    idPing = 0x60030016,
    idLater = 0x60030017,
    idMeasure = 0x68030003,
    idPinged = 1,
};

struct _Gadget : IDispatch {
    static constexpr GUID IID = kIid;
    using Base = IDispatch;
};

inline const TypeLibDesc& typeLib()
{
    static const TypeLibDesc lib = [] {
        TypeLibDesc l;
        l.name = QStringLiteral("TestServer");
        l.libid = kLibId;
        l.majorVersion = 1;
        l.minorVersion = 2;
        l.lcid = 0x409;
        l.control = true;
        l.enums = {EnumDesc{QStringLiteral("ShadeType"), kEnumGuid,
                            {{QStringLiteral("gdLight"), 1}, {QStringLiteral("gdDark"), -2}}, {}}};

        InterfaceDesc i;
        i.name = QStringLiteral("_Gadget");
        i.iid = kIid;
        i.hidden = true;
        i.nonExtensible = true;
        const uint8_t rw = AccessGet | AccessLet;
        i.members = {
            property(QStringLiteral("Value"), idValue, AutoType::I4, rw, LetByVal),
            property(QStringLiteral("Caption"), idCaption, AutoType::Bstr, rw),
            property(QStringLiteral("Count"), idCount, AutoType::I4, AccessGet, NonBrowsable),
            property(QStringLiteral("Font"), DISPID_FONT, AutoType::Font, AccessGet | AccessSet),
            property(QStringLiteral("Measure"), idMeasure, AutoType::I4, AccessGet, NoFlags,
                     {param(QStringLiteral("sText"), AutoType::Bstr)}),
            method(QStringLiteral("Add"), idAdd,
                   {param(QStringLiteral("nA"), AutoType::I2),
                    optionalParam(QStringLiteral("nB"), AutoType::I2, Variant(int16_t(5))),
                    optionalParam(QStringLiteral("bTwice"), AutoType::Bool, Variant(false)),
                    optionalParam(QStringLiteral("nShade"), TypeRef::enumeration(QStringLiteral("ShadeType")))},
                   AutoType::I4),
            method(QStringLiteral("Swap"), idSwap,
                   {param(QStringLiteral("vA"), AutoType::Variant), param(QStringLiteral("vB"), AutoType::Variant)}),
            method(QStringLiteral("Bump"), idBump,
                   {param(QStringLiteral("nValue"), AutoType::I2), param(QStringLiteral("nStep"), AutoType::I2).byValue()}),
            method(QStringLiteral("Describe"), idDescribe, {optionalParam(QStringLiteral("vWhat"), AutoType::Variant)},
                   AutoType::Bstr),
            method(QStringLiteral("Fail"), idFail),
            method(QStringLiteral("Sum"), idSum, {paramArray(QStringLiteral("vData"))}, AutoType::R8),
            method(QStringLiteral("Ping"), idPing, {}, AutoType::I4, Hidden),
            method(QStringLiteral("Later"), idLater),
        };

        InterfaceDesc e;
        e.name = QStringLiteral("__Gadget");
        e.iid = kEventIid;
        e.dual = false;
        e.members = {method(QStringLiteral("Pinged"), idPinged)};

        l.interfaces = {i, e};
        l.classes = {CoClassDesc{QStringLiteral("Gadget"), kClsid, QStringLiteral("_Gadget"), QStringLiteral("__Gadget"),
                                 true, {}}};
        return l;
    }();
    return lib;
}

class Gadget final : public ControlObject<_Gadget> {
public:
    // `module`: the server that counts this object (none in-process).
    explicit Gadget(ServerModule* module = nullptr)
        : ControlObject(typeLib().interfaces[0], &typeLib(), QStringLiteral("Gadget"), kProgId, kEventIid)
    {
        if (module) {
            m_module = module;
            m_module->objectCreated();
        }
        auto& d = dispatcher();
        d.onGet(idValue, [this](DispatchArgs&) { return Variant(m_value); });
        d.onLet(idValue, [this](DispatchArgs& a) {
            m_value = a.value().toLong();
            PropertyChanged(QStringLiteral("Value"));
            return Variant();
        });
        d.onGet(idCaption, [this](DispatchArgs&) { return Variant(m_caption); });
        d.onLet(idCaption, [this](DispatchArgs& a) {
            m_caption = a.value().toString();
            PropertyChanged(QStringLiteral("Caption"));
            return Variant();
        });
        d.onGet(idCount, [this](DispatchArgs&) { return Variant(int16_t(m_calls)); });
        d.onGet(DISPID_FONT, [this](DispatchArgs&) { return Variant(m_font); });
        d.onSet(DISPID_FONT, [this](DispatchArgs& a) {
            m_font = queryInterface<IFontDisp>(a.value().toObject());
            PropertyChanged(QStringLiteral("Font"));
            return Variant();
        });
        d.onGet(idMeasure, [](DispatchArgs& a) { return Variant(int32_t(a.bstr(0).size() * 100)); });
        d.onMethod(idAdd, [this](DispatchArgs& a) {
            ++m_calls;
            int32_t sum = a.i2(0) + a.i2(1) + a.i4(3);
            return Variant(a.boolean(2) ? 2 * sum : sum);
        });
        d.onMethod(idSwap, [](DispatchArgs& a) {
            std::swap(a[0], a[1]);
            return Variant();
        });
        d.onMethod(idBump, [](DispatchArgs& a) {
            a[0] = Variant(int16_t(a.i2(0) + a.i2(1)));
            a[1] = Variant(int16_t(0));   // by value: the caller keeps its own
            return Variant();
        });
        d.onMethod(idDescribe, [](DispatchArgs& a) {
            return Variant(a.isMissing(0) ? QStringLiteral("missing") : platform::runtime::TypeName(a[0]));
        });
        d.onMethod(idFail, [this](DispatchArgs&) -> Variant {
            m_value = -1;   // done before the failure, and stays done
            platform::runtime::raiseError(platform::runtime::errInvalidPropertyValue, QStringLiteral("Bad value"),
                                          QStringLiteral("Gadget.Fail"));
        });
        d.onMethod(idSum, [](DispatchArgs& a) {
            double s = 0;
            for (const Variant& v : a.rest(0))
                s += v.toDouble();
            return Variant(s);
        });
        d.onMethod(idPing, [this](DispatchArgs&) { return Variant(int32_t(RaiseEvent(idPinged))); });
    }
    ~Gadget() override
    {
        if (m_module)
            m_module->objectDestroyed();
    }

protected:
    void InitProperties() override
    {
        m_font = Ambient().Font;
        m_caption = QStringLiteral("Gadget");
    }
    void ReadProperties(const PropertyBag& bag) override
    {
        m_font = queryInterface<IFontDisp>(bag.ReadProperty(QStringLiteral("Font"), Variant(Ambient().Font)).toObject());
        m_value = bag.ReadProperty(QStringLiteral("Value"), Variant(int32_t(0))).toLong();
        m_caption = bag.ReadProperty(QStringLiteral("Caption"), Variant(QStringLiteral("Gadget"))).toString();
    }
    void WriteProperties(PropertyBag& bag) override
    {
        bag.WriteProperty(QStringLiteral("Font"), Variant(m_font), Variant(Ambient().Font));
        bag.WriteProperty(QStringLiteral("Value"), Variant(m_value), Variant(int32_t(0)));
        bag.WriteProperty(QStringLiteral("Caption"), Variant(m_caption), Variant(QStringLiteral("Gadget")));
        if (!Ambient().UserMode)
            bag.WriteProperty(QStringLiteral("Designed"), Variant(true), Variant(false));
    }
    void Resize() override { setSize(540, 540); }

private:
    ServerModule* m_module = nullptr;
    int32_t m_value = 0;
    QString m_caption;
    int m_calls = 0;
    ComPtr<IFontDisp> m_font;
};

} // namespace

} // namespace gadget
