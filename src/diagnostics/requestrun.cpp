/*
 * Runs one request over a queue of devices, serving only the first in the queue at a time; the
 * client gives the packets, judges the replies and is told of each cycle, each failure and the end
 * of the run. take() fills the queue and begin() sends to the first device; complete(), retry()
 * and fail() then move the run on. m_id numbers the runs: every reply callback and each step after
 * a call out to the client checks the id it captured, so a reply from an earlier run or an earlier
 * device is dropped. In Polled mode each device carries a RequestState, also set as a property on
 * the item, counting its cycles and pings.
 */
#include "requestrun.h"

#include "deviceitem.h"

#include <QDebug>
#include <QPointer>
#include <QVariant>

quint8 wireloopAddressOf(const DeviceItem *device)
{
    bool ok = false;
    // A missing or non-numeric address gives 0.
    const uint value = device->data(DeviceRole::WireloopAddress).toUInt(&ok);
    return ok ? quint8(value) : 0;
}

DeviceRequestRun::DeviceRequestRun(RequestRunClient *client, const char *stateProperty, QObject *parent)
    : QObject(parent), m_client(client), m_property(stateProperty)
{
    qRegisterMetaType<RequestState *>("RequestState *");
    m_timer.setSingleShot(true);
    // One single-shot timer drives the run: its timeout is the ping or, in Single mode, the time
    // limit.
    connect(&m_timer, &QTimer::timeout, this, &DeviceRequestRun::pingStep);
}

DeviceRequestRun::~DeviceRequestRun()
{
    clearQueue();
}

bool DeviceRequestRun::take(const QList<DeviceItem *> &devices, const Job &job)
{
    // A new run drops the old queue, and raising m_id makes the old run's pending replies miss.
    clearQueue();
    ++m_id;
    m_job = job;
    for (DeviceItem *device : devices) {
        // Null items and repeats are skipped: devices A, B, A queue as A, B.
        if (!device || m_entries.contains(device))
            continue;
        Entry entry;
        // An item destroyed mid-run leaves the queue through remove(device, true).
        entry.watch = connect(device, &QObject::destroyed, this, [this, device] { remove(device, true); });
        if (job.mode == Mode::Polled) {
            entry.state = new RequestState;
            device->setProperty(m_property.constData(), QVariant::fromValue(entry.state));
        }
        m_entries.insert(device, entry);
        m_queue << device;
    }
    return !m_queue.isEmpty();
}

void DeviceRequestRun::begin()
{
    DeviceItem *device = served();
    if (!device)
        return;
    if (RequestState *state = m_entries.value(device).state) {
        // Each begin is a new cycle with its ping count back at 0.
        ++state->cycle;
        state->attempts = 0;
    }
    const quint64 id = m_id;
    send(device, m_client->requestPacket(device));
    // sendRequest can call back into the run before it returns; cycleBegun is told only if the
    // same run still serves this device.
    if (serves(id, device))
        m_client->cycleBegun(device);
}

void DeviceRequestRun::stop()
{
    ++m_id;
    m_timer.stop();
    clearQueue();
}

void DeviceRequestRun::restart()
{
    if (!m_queue.isEmpty() && m_job.mode == Mode::Polled)
        m_timer.start(m_pingInterval);
}

void DeviceRequestRun::complete()
{
    if (m_queue.isEmpty())
        return;
    dropServed();
    next(false);
}

void DeviceRequestRun::retry()
{
    DeviceItem *device = served();
    if (!device)
        return;
    const RequestState *state = m_entries.value(device).state;
    // A device whose cycle count has reached MaxCycles fails as timed out; Single mode has no
    // state and fails at once.
    if (state && state->cycle < MaxCycles)
        begin();
    else
        fail(Failure::TimedOut);
}

void DeviceRequestRun::fail()
{
    fail(Failure::Unreadable);
}

void DeviceRequestRun::fail(Failure why)
{
    DeviceItem *device = served();
    if (!device)
        return;
    m_failure = why;
    qCritical().noquote() << m_job.failedLine.arg(device->deviceId());
    dropServed();
    const quint64 id = m_id;
    if (m_job.mode == Mode::Polled)
        m_client->deviceFailed(device);
    // deviceFailed may start or stop a run; the queue moves on only if m_id did not change
    // meanwhile.
    if (id == m_id)
        next(true);
}

void DeviceRequestRun::remove(DeviceItem *device)
{
    remove(device, false);
}

void DeviceRequestRun::pingStep()
{
    DeviceItem *device = served();
    if (!device)
        return;
    if (m_job.mode == Mode::Single) {
        fail(Failure::TimedOut);
        return;
    }
    RequestState *state = m_entries.value(device).state;
    // Cycle 0 means no request was sent yet, as after restart() without begin(); this timeout
    // sends the first one.
    if (state->cycle == 0) {
        begin();
        return;
    }
    // Example: with a limit of 2, a cycle's request is followed by two pings, one per timeout, and
    // the third timeout starts the next cycle through retry().
    if (state->attempts < m_job.limit) {
        ++state->attempts;
        send(device, m_client->pingPacket(device));
        return;
    }
    qWarning().noquote() << m_job.timeoutWarning;
    retry();
}

void DeviceRequestRun::send(DeviceItem *device, const QByteArray &data)
{
    // Polled devices are pinged every m_pingInterval; a Single request waits m_jobTimeout before
    // failing.
    m_timer.start(m_job.mode == Mode::Polled ? m_pingInterval : m_jobTimeout);
    const QPointer<DeviceRequestRun> self(this);
    const quint64 id = m_id;
    m_client->sendRequest(data, [self, id, device](const Packet &reply) {
        // A reply after the run or the served device changed goes unhandled and returns false.
        if (!self || !self->serves(id, device))
            return false;
        return self->m_client->handleReply(reply);
    });
}

bool DeviceRequestRun::serves(quint64 id, DeviceItem *device) const
{
    return id == m_id && !m_queue.isEmpty() && m_queue.first() == device;
}

void DeviceRequestRun::remove(DeviceItem *device, bool destroyed)
{
    const int at = m_queue.indexOf(device);
    if (at < 0)
        return;
    forget(device, destroyed);
    m_queue.removeAt(at);
    // A waiting device is just dropped; only the served one fails and moves the run on.
    if (at != 0)
        return;
    m_failure = destroyed ? Failure::Gone : Failure::Removed;
    const quint64 id = m_id;
    if (m_job.mode == Mode::Polled)
        m_client->deviceFailed(device);
    if (id == m_id)
        next(true);
}

void DeviceRequestRun::forget(DeviceItem *device, bool destroyed)
{
    const Entry entry = m_entries.take(device);
    disconnect(entry.watch);
    // A destroyed item is not touched: its properties are going with it.
    if (entry.state && !destroyed)
        device->setProperty(m_property.constData(), QVariant());
    // The state dies with its entry; the property was cleared first, so a live item keeps no
    // pointer to it.
    delete entry.state;
}

void DeviceRequestRun::dropServed()
{
    // Needs a non-empty queue: both callers check served() or the queue first.
    forget(m_queue.first(), false);
    m_queue.removeFirst();
}

void DeviceRequestRun::next(bool afterFailure)
{
    if (!m_queue.isEmpty()) {
        begin();
        return;
    }
    // With the queue empty the timer stops and the client learns whether the run ended after a
    // failure.
    m_timer.stop();
    m_client->runEnded(m_job.mode, afterFailure);
}

void DeviceRequestRun::clearQueue()
{
    for (DeviceItem *device : qAsConst(m_queue))
        forget(device, false);
    m_queue.clear();
}
