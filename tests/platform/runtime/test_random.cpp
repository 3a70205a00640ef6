#include "platform/runtime/Random.h"

#include <gtest/gtest.h>

#include <vector>

using namespace platform::runtime;

TEST(Rnd, SequenceWithoutRandomizeAndNegativeSeeds)
{
    // The generator's start: the same three numbers on every run.
    EXPECT_FLOAT_EQ(Rnd(), 0.7055475f);
    EXPECT_FLOAT_EQ(Rnd(), 0.5334240f);
    EXPECT_FLOAT_EQ(Rnd(1), 0.5795186f);
    EXPECT_FLOAT_EQ(Rnd(0), 0.5795186f); // 0 repeats the last number
    // A negative argument seeds: the same argument, the same number.
    EXPECT_FLOAT_EQ(Rnd(-1), 0.2240070f);
    const float next = Rnd();
    EXPECT_FLOAT_EQ(Rnd(-1), 0.2240070f);
    EXPECT_FLOAT_EQ(Rnd(), next);
}

TEST(Rnd, RandomizeWithAFixedSeedIsRepeatable)
{
    auto firstFive = [](uint32_t start, double seed) {
        setRndSeed(start);
        Randomize(seed);
        std::vector<float> v;
        for (int i = 0; i < 5; ++i)
            v.push_back(Rnd());
        return v;
    };
    const auto a = firstFive(327680, 42.5);
    EXPECT_EQ(a, firstFive(327680, 42.5));
    EXPECT_NE(a, firstFive(327680, 43.5));
    for (float x : a) {
        EXPECT_GE(x, 0.0f);
        EXPECT_LT(x, 1.0f);
    }
    // Randomize replaces bits 8..23 of the seed with the folded high half of the Double and keeps
    // the low byte: 1.0 is 0x3FF00000 00000000.
    setRndSeed(0xAB12CD);
    Randomize(1.0);
    EXPECT_EQ(rndSeed(), 0x3FF0CDu);
    // From the timer: still a number in range, and the seed stays 24 bits.
    Randomize();
    EXPECT_LT(rndSeed(), 1u << 24);
    const float r = Rnd();
    EXPECT_GE(r, 0.0f);
    EXPECT_LT(r, 1.0f);
}
