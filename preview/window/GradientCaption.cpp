#include "preview/window/GradientCaption.h"

#include "platform/com/CreateObject.h"
#include "platform/com/Dispatch.h"
#include "platform/runtime/Errors.h"
#include "preview/control/PreviewOptions.h"

using platform::com::ComPtr;
using platform::com::HRESULT;
using platform::runtime::raiseError;
using platform::runtime::skipOnError;
namespace forms = platform::forms;

namespace {

GradientCaptionCreator& creator()
{
    static GradientCaptionCreator current = [] {
        ComPtr<IGradientCaption> painter;
        const HRESULT hr = platform::com::CoCreateInstance(CLSID_GradientCaption, nullptr, IGradientCaption::IID,
                                                           painter.putVoid());
        if (platform::com::FAILED(hr))
            painter.reset();
        return painter;
    };
    return current;
}

void check(HRESULT hr)
{
    platform::com::checkResult(hr);
}

} // namespace

GradientCaptionCreator setGradientCaptionCreator(GradientCaptionCreator c)
{
    GradientCaptionCreator previous = std::move(creator());
    creator() = std::move(c);
    return previous;
}

IGradientCaption& GradientCaption::object()
{
    if (!m_object) {
        if (creator())
            m_object = creator()();
        if (!m_object)
            raiseError(platform::runtime::errCantCreateObject);
    }
    return *m_object;
}

void GradientCaption::SetColor(int32_t index, forms::OLE_COLOR& colour) { check(object().SetColor(index, &colour)); }

void GradientCaption::SetPicture(forms::Picture& picture) { check(object().SetPicture(&picture)); }

void GradientCaption::Repaint() { check(object().Repaint()); }

void GradientCaption::Attach(forms::Form& window) { check(object().Attach(&window)); }

void GradientCaption::Detach()
{
    if (m_object)
        check(m_object->Detach());
}

void AttachGradientTitleBar(GradientCaption& objGradient, forms::Form& window, forms::OLE_COLOR nColor2)
{
    if (!PreviewOptions::bUseGradientTitleBar)
        return;
    skipOnError([&] {
        forms::OLE_COLOR nColor1 = forms::vbBlack;
        objGradient.SetColor(1, nColor1);
    });
    skipOnError([&] { objGradient.SetColor(2, nColor2); });
    skipOnError([&] { objGradient.Attach(window); });
}

void DetachGradientTitleBar(GradientCaption& objGradient)
{
    if (!PreviewOptions::bUseGradientTitleBar)
        return;
    skipOnError([&] { objGradient.Detach(); });
}
