#pragma once
// A font as forms, controls and picture boxes carry it.
#include <QString>
#include <cstdint>

namespace platform::forms {

struct Font {
    QString Name = QStringLiteral("MS Sans Serif");
    float Size = 8.25f;  // points
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool Strikethrough = false;
    int16_t Charset = 0;  // kept for the caller; the screen's text output does not use it

    bool operator==(const Font&) const = default;
};

} // namespace platform::forms
