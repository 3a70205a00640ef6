#pragma once
// Timer: the seconds elapsed since local midnight, as a Single, with fractions of a second.
namespace platform::runtime {

float Timer();

} // namespace platform::runtime
