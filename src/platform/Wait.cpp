#include "platform/Wait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace Wait {

namespace {
// Conditions are polled at least this often, in case they change without an event.
constexpr int kPollMs = 10;
} // namespace

bool pumpUntil(const std::function<bool()>& done, QDeadlineTimer timeout)
{
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(kPollMs);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || timeout.hasExpired())
            loop.quit();
    });
    if (done())
        return true;
    if (timeout.hasExpired())
        return done();
    poll.start();
    loop.exec();
    return done();
}

void pumpFor(int milliseconds)
{
    pumpUntil([] { return false; }, QDeadlineTimer(milliseconds));
}

void pumpOnce()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace Wait
