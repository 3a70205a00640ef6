#include "preview/control/PreviewLibrary.h"

namespace PreviewLibrary {

platform::runtime::AppObject& App()
{
    static platform::runtime::AppObject app(QStringLiteral("Preview"), 3, 5, 16);
    return app;
}

} // namespace PreviewLibrary
