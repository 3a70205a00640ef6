#pragma once
// The standard font object: a dispatch object with Name (its default member), Size (points, four
// decimals), Bold, Italic, Underline, Strikethrough, Weight and Charset. Containers hand it out as
// their ambient font and controls take and return it through their Font property.
#include "platform/com/Dispatch.h"
#include "platform/runtime/Currency.h"

#include <optional>

namespace platform::com {

struct FontDesc {
    QString name = QStringLiteral("MS Sans Serif");
    runtime::Currency size{8.25};
    int16_t weight = 400;
    int16_t charset = 0;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;

    // Bold is a weight above 550; setting it gives the weight 700 or 400.
    bool bold() const { return weight > 550; }
    void setBold(bool b) { weight = b ? 700 : 400; }
    friend bool operator==(const FontDesc&, const FontDesc&) = default;
};

struct IFontDisp : IDispatch {
    static constexpr GUID IID = {0xBEF6E003, 0xA874, 0x101A, {0x8B, 0xBA, 0x00, 0xAA, 0x00, 0x30, 0x0C, 0xAB}};
    using Base = IDispatch;
};

// Direct access to a font object of this layer, without going through Invoke.
struct IStdFontAccess : IUnknown {
    static constexpr GUID IID = {0x9A39A53F, 0x23BB, 0x4EAE, {0x82, 0x03, 0x94, 0x5C, 0x56, 0x86, 0xB5, 0x9A}};
    using Base = IUnknown;
    virtual FontDesc fontDesc() = 0;
    virtual void setFontDesc(const FontDesc& desc) = 0;
};

// Dispatch identifiers of the font's properties.
inline constexpr DISPID DISPID_FONT_NAME = 0;
inline constexpr DISPID DISPID_FONT_SIZE = 2;
inline constexpr DISPID DISPID_FONT_BOLD = 3;
inline constexpr DISPID DISPID_FONT_ITALIC = 4;
inline constexpr DISPID DISPID_FONT_UNDER = 5;
inline constexpr DISPID DISPID_FONT_STRIKE = 6;
inline constexpr DISPID DISPID_FONT_WEIGHT = 7;
inline constexpr DISPID DISPID_FONT_CHARSET = 8;

// The font object's interface description ("IFontDisp", class "StdFont").
const InterfaceDesc& stdFontInterface();

// A new font object (the runtime's New StdFont).
ComPtr<IFontDisp> newStdFont(const FontDesc& desc = {});
// The description of any font object: directly for this layer's fonts, by its properties for
// others; nullopt when the object is no font.
std::optional<FontDesc> fontDescOf(IUnknown* font);
// A new font object with the same description; Nothing for no font.
ComPtr<IFontDisp> cloneFont(IUnknown* font);

} // namespace platform::com
