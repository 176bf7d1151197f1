#pragma once

#include <QObject>
#include <QTimer>

class QSocketNotifier;

// A single shot at a moment of the steady clock (std::chrono::steady_clock, nanoseconds),
// kept to the microsecond where the system allows it (Linux: a timerfd watched by the
// event loop) and else to the next millisecond. Lives and is used in one thread; stop()
// there before the thread's event loop ends.
class SteadyShot : public QObject
{
    Q_OBJECT
public:
    explicit SteadyShot(QObject *parent = nullptr);
    ~SteadyShot() override;

    static qint64 nowNs();

    // (Re)arms the shot for `dueNs`; a moment already past fires on the next turn of the loop.
    void start(qint64 dueNs);
    void stop();
    bool isActive() const { return m_active; }

signals:
    void timeout();

private:
    void fire();

    bool m_active = false;
    QTimer m_timer; // where no timerfd serves
#ifdef Q_OS_LINUX
    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr; // enabled only while armed
#endif
};
