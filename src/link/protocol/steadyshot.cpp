/*
 * Fires one timeout() at an absolute moment of the steady clock. On Linux, start() arms a timerfd
 * with an absolute CLOCK_MONOTONIC time, and a socket notifier passes its readability on to
 * fire(). When no descriptor could be made, or arming it fails, a precise single-shot QTimer
 * counts the remaining milliseconds instead. Both paths end in fire(), which emits only while
 * m_active is set and clears it first, so a stop() made before a late wakeup silences that wakeup.
 */
#include "steadyshot.h"

#include <algorithm>
#include <chrono>

#ifdef Q_OS_LINUX
#include <QSocketNotifier>

#include <cstdint>
#include <sys/timerfd.h>
#include <unistd.h>
#endif

SteadyShot::SteadyShot(QObject *parent)
    : QObject(parent)
    , m_timer(this)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &SteadyShot::fire);
#ifdef Q_OS_LINUX
    // steady_clock is CLOCK_MONOTONIC here.
    m_fd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
#endif
}

SteadyShot::~SteadyShot()
{
#ifdef Q_OS_LINUX
    // The notifier is deleted before the descriptor it watches is closed.
    delete m_notifier;
    if (m_fd >= 0)
        ::close(m_fd);
#endif
}

qint64 SteadyShot::nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void SteadyShot::start(qint64 dueNs)
{
    m_active = true;
#ifdef Q_OS_LINUX
    if (m_fd >= 0) {
        if (!m_notifier) {
            // Made on first use, so it belongs to the thread that uses it.
            m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read);
            m_notifier->setEnabled(false);
            connect(m_notifier, &QSocketNotifier::activated, this, &SteadyShot::fire);
        }
        itimerspec due{};
        // Zero would disarm: a moment already past is the earliest one.
        dueNs = std::max<qint64>(dueNs, 1);
        due.it_value.tv_sec = time_t(dueNs / 1000000000LL);
        due.it_value.tv_nsec = long(dueNs % 1000000000LL);
        // If arming fails, control falls through to the QTimer path below.
        if (timerfd_settime(m_fd, TFD_TIMER_ABSTIME, &due, nullptr) == 0) {
            m_notifier->setEnabled(true);
            return;
        }
    }
#endif
    // The wait is rounded up to whole milliseconds so the shot never comes early: 2.3 ms ahead
    // gives (2,300,000 + 999,999) / 1,000,000 = 3 ms, and a moment already past gives 0.
    m_timer.start(int(std::max<qint64>(0, (dueNs - nowNs() + 999999) / 1000000)));
}

void SteadyShot::stop()
{
    m_active = false;
    m_timer.stop();
#ifdef Q_OS_LINUX
    if (m_notifier && m_notifier->isEnabled()) {
        m_notifier->setEnabled(false);
        const itimerspec disarm{};
        // An all-zero itimerspec disarms, so an expiry still pending cannot make the descriptor
        // readable later.
        timerfd_settime(m_fd, 0, &disarm, nullptr);
    }
#endif
}

void SteadyShot::fire()
{
#ifdef Q_OS_LINUX
    if (m_notifier && m_notifier->isEnabled()) {
        // Re-armed for later after the descriptor turned readable: nothing to read yet.
        uint64_t expirations = 0;
        // The read is non-blocking: when it fails, the notifier stays enabled for the true expiry.
        if (::read(m_fd, &expirations, sizeof expirations) != ssize_t(sizeof expirations))
            return;
        m_notifier->setEnabled(false);
    }
#endif
    if (!m_active)
        return;
    m_active = false;
    emit timeout();
}
