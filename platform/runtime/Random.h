#pragma once
// The runtime's random numbers: a 24-bit linear congruential generator,
//   x = (x * 1140671485 + 12820163) mod 2^24,  Rnd = x / 2^24,
// starting from the seed 327680, so a program that never calls Randomize sees the same sequence on
// every run (0.7055475, 0.533424, 0.5795186, ...). One generator per process, used from the
// user-interface thread.
#include <cstdint>

namespace platform::runtime {

// The next number in [0, 1).
float Rnd();
// With an argument: below 0 the argument itself seeds the generator (the same argument always gives
// the same number), 0 repeats the last number, above 0 gives the next number.
float Rnd(float number);

// Randomize mixes a number into bits 8..23 of the seed, keeping its low byte; without
// an argument the number is the system timer (Timer), so each run starts elsewhere.
void Randomize();
void Randomize(double number);

// The generator's state, for tests that need a known sequence: setting the seed fixes every later
// Rnd. The seed is 24 bits; higher bits are dropped.
uint32_t rndSeed();
void setRndSeed(uint32_t seed);

} // namespace platform::runtime
