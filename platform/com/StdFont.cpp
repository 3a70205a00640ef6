#include "platform/com/StdFont.h"

#include "platform/com/Dispatcher.h"

namespace platform::com {

using runtime::Variant;

const InterfaceDesc& stdFontInterface()
{
    static const InterfaceDesc desc = [] {
        InterfaceDesc d;
        d.name = QStringLiteral("IFontDisp");
        d.iid = IFontDisp::IID;
        d.dual = false;
        const uint8_t rw = AccessGet | AccessLet;
        d.members = {
            property(QStringLiteral("Name"), DISPID_FONT_NAME, AutoType::Bstr, rw, DefaultMember),
            property(QStringLiteral("Size"), DISPID_FONT_SIZE, AutoType::Currency, rw),
            property(QStringLiteral("Bold"), DISPID_FONT_BOLD, AutoType::Bool, rw),
            property(QStringLiteral("Italic"), DISPID_FONT_ITALIC, AutoType::Bool, rw),
            property(QStringLiteral("Underline"), DISPID_FONT_UNDER, AutoType::Bool, rw),
            property(QStringLiteral("Strikethrough"), DISPID_FONT_STRIKE, AutoType::Bool, rw),
            property(QStringLiteral("Weight"), DISPID_FONT_WEIGHT, AutoType::I2, rw),
            property(QStringLiteral("Charset"), DISPID_FONT_CHARSET, AutoType::I2, rw),
        };
        return d;
    }();
    return desc;
}

namespace {

class StdFont final : public DispatchObject<IFontDisp, IStdFontAccess> {
public:
    explicit StdFont(const FontDesc& desc)
        : DispatchObject(stdFontInterface(), nullptr, QStringLiteral("StdFont")), m_desc(desc)
    {
        auto& d = dispatcher();
        d.onGet(DISPID_FONT_NAME, [this](DispatchArgs&) { return Variant(m_desc.name); });
        d.onLet(DISPID_FONT_NAME, [this](DispatchArgs& a) { m_desc.name = a.value().toString(); return Variant(); });
        d.onGet(DISPID_FONT_SIZE, [this](DispatchArgs&) { return Variant(m_desc.size); });
        d.onLet(DISPID_FONT_SIZE, [this](DispatchArgs& a) {
            const runtime::Currency size = a.value().toCurrency();
            if (size <= runtime::Currency())
                runtime::raiseError(runtime::errInvalidPropertyValue);
            m_desc.size = size;
            return Variant();
        });
        d.onGet(DISPID_FONT_BOLD, [this](DispatchArgs&) { return Variant(m_desc.bold()); });
        d.onLet(DISPID_FONT_BOLD, [this](DispatchArgs& a) { m_desc.setBold(a.value().toBoolean()); return Variant(); });
        flag(DISPID_FONT_ITALIC, &FontDesc::italic);
        flag(DISPID_FONT_UNDER, &FontDesc::underline);
        flag(DISPID_FONT_STRIKE, &FontDesc::strikethrough);
        d.onGet(DISPID_FONT_WEIGHT, [this](DispatchArgs&) { return Variant(m_desc.weight); });
        d.onLet(DISPID_FONT_WEIGHT, [this](DispatchArgs& a) {
            const int16_t w = a.value().toInteger();
            if (w < 0 || w > 1000)
                runtime::raiseError(runtime::errInvalidPropertyValue);
            m_desc.weight = w;
            return Variant();
        });
        d.onGet(DISPID_FONT_CHARSET, [this](DispatchArgs&) { return Variant(m_desc.charset); });
        d.onLet(DISPID_FONT_CHARSET, [this](DispatchArgs& a) { m_desc.charset = a.value().toInteger(); return Variant(); });
    }

    FontDesc fontDesc() override { return m_desc; }
    void setFontDesc(const FontDesc& desc) override { m_desc = desc; }

private:
    void flag(DISPID id, bool FontDesc::*field)
    {
        dispatcher().onGet(id, [this, field](DispatchArgs&) { return Variant(m_desc.*field); });
        dispatcher().onLet(id, [this, field](DispatchArgs& a) { m_desc.*field = a.value().toBoolean(); return Variant(); });
    }
    FontDesc m_desc;
};

} // namespace

ComPtr<IFontDisp> newStdFont(const FontDesc& desc)
{
    ComPtr<StdFont> font = makeObject<StdFont>(desc);
    return ComPtr<IFontDisp>(font.get());
}

std::optional<FontDesc> fontDescOf(IUnknown* font)
{
    if (!font)
        return std::nullopt;
    if (auto access = queryInterface<IStdFontAccess>(font))
        return access->fontDesc();
    ComPtr<IDispatch> d = queryInterface<IDispatch>(font);
    if (!d)
        return std::nullopt;
    try {
        FontDesc f;
        f.name = CallByName(d, QStringLiteral("Name"), vbGet).toString();
        f.size = CallByName(d, QStringLiteral("Size"), vbGet).toCurrency();
        f.weight = CallByName(d, QStringLiteral("Weight"), vbGet).toInteger();
        f.charset = CallByName(d, QStringLiteral("Charset"), vbGet).toInteger();
        f.italic = CallByName(d, QStringLiteral("Italic"), vbGet).toBoolean();
        f.underline = CallByName(d, QStringLiteral("Underline"), vbGet).toBoolean();
        f.strikethrough = CallByName(d, QStringLiteral("Strikethrough"), vbGet).toBoolean();
        return f;
    } catch (const runtime::RuntimeError&) {
        return std::nullopt;
    }
}

ComPtr<IFontDisp> cloneFont(IUnknown* font)
{
    if (auto desc = fontDescOf(font))
        return newStdFont(*desc);
    return {};
}

} // namespace platform::com
