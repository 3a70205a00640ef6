#pragma once
// The Screen object: the screen's resolution and size in twips, the screen-wide mouse pointer, the
// active form and the installed fonts.
#include <QStringList>
#include <cstdint>

namespace platform::forms {

class Form;

class Screen {
public:
    static float TwipsPerPixelX();  // from the screen's logical resolution (15 at 96 dpi)
    static float TwipsPerPixelY();
    static float Width();   // twips
    static float Height();  // twips
    // The pointer shown over every window of the program: 0 each window's own, 11 hourglass (see
    // Control::MousePointer for the values). Setting 0 restores the windows' own pointers.
    static int16_t MousePointer();
    static void setMousePointer(int16_t pointer);
    static Form* ActiveForm();  // nullptr when none of the program's forms is active
    static QStringList Fonts();
    static int16_t FontCount();
};

} // namespace platform::forms
