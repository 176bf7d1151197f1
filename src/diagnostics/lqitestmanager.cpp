/*
 * Runs LQI (RSSI) read tests on devices one at a time through the request run m_run.
 * requestPacket() and pingPacket() build the bytes sent, and sendRequest() hands them on through
 * the sendPacket signal. handleReply() sorts the master's answers: an ACK, BUSY or ERROR calls
 * restart() on the run, READY decodes a result and completes the device, and a READY that is too
 * short fails it. cycleBegun(), deviceFailed() and runEnded() pass the run's progress on as
 * signals.
 */
#include "lqitestmanager.h"

#include "connectionusers.h"
#include "deviceitem.h"

#include <QDebug>

LQITestManager *LQITestManager::instance()
{
    // Sends through the link of the master connected; the test ends with the
    // master, and a device that goes leaves it.
    static LQITestManager *manager = [] {
        auto *made = new LQITestManager;
        ConnectionUsers::User user;
        user.sendThrough = ConnectionUsers::roadOf(made);
        user.masterGone = [made] { made->stop(); };
        user.deviceRemoved = [made](DeviceItem *device) { made->removeDevice(device); };
        ConnectionUsers::join(made, user);
        return made;
    }();
    return manager;
}

LQITestManager::LQITestManager(QObject *parent) : QObject(parent), m_run(this, "lqi_request_state")
{
    // Registering the type by name lets rssiShortTest_t travel in queued signal connections.
    qRegisterMetaType<rssiShortTest_t>("rssiShortTest_t");
}

LQITestManager::~LQITestManager() = default;

void LQITestManager::setMaxAttempts(quint32 attempts)
{
    // A value of 0 becomes 1. A running test takes the new limit at once.
    m_maxAttempts = qMax<quint32>(1, attempts);
    if (isBusy())
        m_run.setLimit(m_maxAttempts);
}

void LQITestManager::start(const QList<DeviceItem *> &devices)
{
    if (isBusy()) {
        qWarning().noquote() << QStringLiteral("LQITestManager is busy. Command ignored.");
        return;
    }
    const DeviceRequestRun::Job job{Mode::Polled, m_maxAttempts, QStringLiteral("LQI Test timeout"),
                                   QStringLiteral("Failed to test LQI on device #%1")};
    if (!m_run.take(devices, job))
        return;
    // Listeners of testsStarted may stop or restart the run. If the id has changed by the time
    // they return, the run taken here is not begun.
    const quint64 id = m_run.id();
    emit testsStarted(m_run.queue());
    if (id == m_run.id())
        m_run.begin();
}

void LQITestManager::stop()
{
    m_run.stop();
}

void LQITestManager::removeDevice(DeviceItem *device)
{
    m_run.remove(device);
}

void LQITestManager::testPing()
{
    m_run.pingStep();
}

QByteArray LQITestManager::requestPacket(DeviceItem *device) const
{
    // The request is three bytes: the packet type, the device id in one byte, and a zero byte.
    QByteArray data(1, char(PT_RSSI_TEST_READ_REQ));
    data.append(char(device->deviceId()));
    data.append('\0');
    return data;
}

QByteArray LQITestManager::pingPacket(DeviceItem *device) const
{
    Q_UNUSED(device)
    return QByteArray(1, char(PT_RSSI_TEST_READ_PING));
}

void LQITestManager::sendRequest(const QByteArray &data, const ResponseCb &cb)
{
    emit sendPacket(data, cb);
}

bool LQITestManager::handleReply(const Packet &reply)
{
    // An empty reply is read as type 0.
    switch (reply.data.isEmpty() ? 0 : quint8(reply.data.at(0))) {
    case PT_RSSI_TEST_READ_ACK:
        m_run.restart();
        qDebug().noquote() << QStringLiteral("LQI read started");
        return true;
    case PT_RSSI_TEST_READ_BUSY:
    case PT_RSSI_TEST_READ_ERROR:
        m_run.restart();
        return true;
    case PT_RSSI_TEST_READ_READY: {
        DeviceItem *device = m_run.served();
        rssiShortTest_t result;
        // A reply too short to decode fails only the device being served.
        if (!rssiShortTestFromReply(reply.data, &result)) {
            qWarning().noquote() << QStringLiteral("LQI answer of device #%1 too short: %2 bytes")
                                        .arg(device->deviceId())
                                        .arg(reply.data.size());
            m_run.fail();
            return true;
        }
        // The same id guard as in start(): a listener of testFinished may end the run, and then
        // complete() is skipped.
        const quint64 id = m_run.id();
        emit testFinished(device, result);
        if (id == m_run.id())
            m_run.complete();
        return true;
    }
    default:
        // Returning false leaves the reply unhandled.
        return false;
    }
}

void LQITestManager::cycleBegun(DeviceItem *device)
{
    emit testStarted(device);
}

void LQITestManager::deviceFailed(DeviceItem *device)
{
    emit testFailed(device);
}

void LQITestManager::runEnded(Mode mode, bool afterFailure)
{
    Q_UNUSED(mode)
    if (afterFailure)
        qDebug().noquote() << QStringLiteral("LQI Test finished");
}
