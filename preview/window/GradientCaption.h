#pragma once
// The gradient title bar. An outside class, GradientCaption, paints a window's title bar with a colour
// gradient; the library's windows each hold one instance in their variable objGradient, created on first
// use, set its colours (or, for the preview window, its picture), attach it when they load and detach it
// when they unload. The class is not one of the library's own: where it is not installed, creating it
// fails, every call is skipped and the window keeps its ordinary title bar.
#include "platform/com/Unknown.h"
#include "platform/forms/Color.h"

#include <cstdint>
#include <functional>

namespace platform::forms {
class Form;
class Picture;
} // namespace platform::forms

// The painter's interface, in the order of its slots (its other members are not used).
struct IGradientCaption : platform::com::IUnknown {
    static constexpr platform::com::GUID IID = {0x5BF1B61D, 0xC8A4, 0x11D2, {0x84, 0x58, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}};
    using Base = platform::com::IUnknown;

    // Colour 1 is where the gradient starts (left), colour 2 where it ends.
    virtual platform::com::HRESULT SetColor(int32_t index, platform::forms::OLE_COLOR* colour) = 0;
    virtual platform::com::HRESULT SetPicture(platform::forms::Picture* picture) = 0;
    virtual platform::com::HRESULT Repaint() = 0;
    virtual platform::com::HRESULT Attach(platform::forms::Form* window) = 0;
    virtual platform::com::HRESULT Detach() = 0;
};

inline constexpr platform::com::GUID CLSID_GradientCaption = {0x5BF1B61E, 0xC8A4, 0x11D2, {0x84, 0x58, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}};

// A window's variable of the class. Each call but Detach creates the instance when there is none yet;
// when the class cannot be created the call raises error 429 (and the next call tries again), and a call
// that the painter refuses raises its error. Callers make every call with errors ignored.
class GradientCaption {
public:
    GradientCaption() = default;
    GradientCaption(const GradientCaption&) = delete;
    GradientCaption& operator=(const GradientCaption&) = delete;

    void SetColor(int32_t index, platform::forms::OLE_COLOR& colour);
    void SetPicture(platform::forms::Picture& picture);
    void Repaint();
    void Attach(platform::forms::Form& window);
    // Detaching a painter that was never created does nothing.
    void Detach();

    // True while the variable holds no instance.
    bool isNothing() const { return !m_object; }

private:
    IGradientCaption& object();

    platform::com::ComPtr<IGradientCaption> m_object;
};

// How a new instance is made: by default through the class registry (the class's CLSID and interface).
// Tests install a painter of their own. Returns the previous creator.
using GradientCaptionCreator = std::function<platform::com::ComPtr<IGradientCaption>()>;
GradientCaptionCreator setGradientCaptionCreator(GradientCaptionCreator creator);

// What every dialog of the library does with its painter when the gradient title bar is on: at load,
// colour 1 black, colour 2 the window's own colour, then attach; at unload, detach. Each step that fails
// is skipped; with the option off nothing is called.
void AttachGradientTitleBar(GradientCaption& objGradient, platform::forms::Form& window,
                            platform::forms::OLE_COLOR nColor2);
void DetachGradientTitleBar(GradientCaption& objGradient);
