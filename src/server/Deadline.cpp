/*
 * Turns a wait in seconds into a wrapped time of day and back into a remaining length, which then
 * drives a monotonic timer.
 */
#include "server/Deadline.h"

#include "platform/Wait.h"
#include "server/ServerGlobals.h"

#include <cmath>
#include <QTime>

namespace {
constexpr int32_t kDay = 86400;
}

double SecondsSinceMidnight()
{
    return QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
}

int32_t DeadlineAt(double clock, int32_t seconds)
{
    // One subtraction wraps only waits of up to a day: clock 86395.4 plus 20 gives 86415, stored
    // as 15.
    int64_t sum = static_cast<int64_t>(std::nearbyint(clock)) + seconds;
    if (sum >= kDay)
        sum -= kDay;
    return static_cast<int32_t>(sum);
}

int32_t Deadline(int32_t seconds)
{
    return DeadlineAt(SecondsSinceMidnight(), seconds);
}

double SecondsUntil(int32_t deadline, double clock)
{
    double left = deadline - clock;
    // A deadline that wrapped lies after midnight: the clock reaches it on the next day.
    if (left < -kDay / 2.0)
        left += kDay;
    return left;
}

QDeadlineTimer DeadlineTimer(int32_t seconds)
{
    // One clock reading serves both steps, so they cannot straddle midnight. With deadline 15 and
    // clock 86395.4, 19.6 seconds are left.
    const double clock = SecondsSinceMidnight();
    const double left = SecondsUntil(DeadlineAt(clock, seconds), clock);
    return QDeadlineTimer(std::max<qint64>(0, static_cast<qint64>(std::ceil(left * 1000.0))));
}

bool WaitForServer(const std::function<bool()>& done)
{
    return Wait::pumpUntil(done, DeadlineTimer(serverGlobals().ServerWaitSeconds));
}
