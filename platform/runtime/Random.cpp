#include "platform/runtime/Random.h"

#include "platform/runtime/Timer.h"

#include <cstring>

namespace platform::runtime {

namespace {

constexpr uint32_t kMask = 0xFFFFFF;
constexpr float kScale = 16777216.0f; // 2^24

uint32_t g_seed = 327680;

float current() { return float(g_seed) / kScale; }

void advance() { g_seed = uint32_t((uint64_t(g_seed) * 1140671485u + 12820163u) & kMask); }

} // namespace

float Rnd()
{
    advance();
    return current();
}

float Rnd(float number)
{
    if (number < 0) {
        // The Single's bit pattern, folded to 24 bits, becomes the seed.
        uint32_t bits;
        std::memcpy(&bits, &number, sizeof bits);
        g_seed = (bits + (bits >> 24)) & kMask;
    }
    if (number != 0)
        advance();
    return current();
}

void Randomize(double number)
{
    // The high half of the Double, its two 16-bit halves combined, goes into bits 8..23.
    uint64_t bits;
    std::memcpy(&bits, &number, sizeof bits);
    const uint32_t high = uint32_t(bits >> 32);
    const uint32_t mixed = ((high & 0xFFFF) ^ (high >> 16)) << 8;
    g_seed = ((g_seed & 0xFF0000FF) | mixed) & kMask;
}

void Randomize() { Randomize(double(Timer())); }

uint32_t rndSeed() { return g_seed; }

void setRndSeed(uint32_t seed) { g_seed = seed & kMask; }

} // namespace platform::runtime
