#include "preview/engine/CollectionSortRoutines_Module.h"

#include "platform/runtime/Random.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

using namespace platform::runtime;

namespace CollectionSortRoutines_Module {

int16_t Compare(const QString& sKey1, const QString& sKey2, bool bAscending)
{
    return InDirection(QString::compare(sKey1, sKey2, Qt::CaseSensitive), bAscending);
}

int16_t RandomBetween(int16_t nLow, int16_t nHigh)
{
    const float span = float(int32_t(nHigh) - int32_t(nLow) + 1);
    const float value = std::floor(span * Rnd() + float(nLow));
    // The largest Rnd can round up to nHigh + 1 in single precision; it stands for nHigh.
    const int32_t whole = std::clamp<int32_t>(int32_t(value), std::min(nLow, nHigh), std::max(nLow, nHigh));
    return int16_t(whole);
}

namespace detail {

void seedOnce()
{
    if (bRandomized)
        return;
    Randomize();
    bRandomized = true;
}

int32_t randomPosition(int32_t nLow, int32_t nHigh)
{
    if (std::in_range<int16_t>(nLow) && std::in_range<int16_t>(nHigh))
        return RandomBetween(int16_t(nLow), int16_t(nHigh));
    // Ranges beyond 16-bit positions (the exports of very large documents) draw in double precision.
    const double value = std::floor((double(nHigh) - nLow + 1) * double(Rnd()) + nLow);
    return std::clamp<int32_t>(int32_t(value), nLow, nHigh);
}

} // namespace detail

} // namespace CollectionSortRoutines_Module
