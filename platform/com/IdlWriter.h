#pragma once
// A readable interface definition text of a type library description: the library's attributes,
// its enumerations with their GUIDs and constants, each interface with every member's dispatch
// identifier, accessors, parameters (direction, optional flags, defaults) and flags, the event
// interfaces, and the classes.
#include "platform/com/TypeInfo.h"

namespace platform::com {

QString writeIdl(const TypeLibDesc& lib);

// The text of one member as it stands in the interface (one line per accessor).
QStringList idlLinesOf(const MemberDesc& member, bool dispatchOnly);

} // namespace platform::com
