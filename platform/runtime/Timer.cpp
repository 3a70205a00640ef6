#include "platform/runtime/Timer.h"

#include <QTime>

namespace platform::runtime {

float Timer()
{
    return float(QTime::currentTime().msecsSinceStartOfDay()) / 1000.0f;
}

} // namespace platform::runtime
