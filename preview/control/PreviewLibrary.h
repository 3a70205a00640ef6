#pragma once
// What the control library knows of itself: its own App object, with the library's title and
// version (the host program has its own).
#include "platform/runtime/App.h"

namespace PreviewLibrary {

// Title "Preview", version 3.5.16.
platform::runtime::AppObject& App();

} // namespace PreviewLibrary
