#include "signtest.h"

#include "commandreport.h"
#include "deviceitem.h"
#include "messageboxes.h"

#include <QDebug>
#include <QPointer>
#include <QTime>

namespace {
int watchdogInterval = 40000;
}

SignTest::SignTest(DeviceItem *item) : QObject(item), m_item(item)
{
    m_watchdog.setInterval(watchdogInterval);
    connect(&m_watchdog, &QTimer::timeout, this, &SignTest::expired);
}

void SignTest::setWatchdogInterval(int ms)
{
    watchdogInterval = ms;
}

void SignTest::start()
{
    m_toggle = false;
    m_running = true;
    m_watchdog.setInterval(watchdogInterval);
    m_watchdog.stop();
    CommandReport::notice(tr("Sign test started on %1: the display is switched on and off at each reading until "
                             "the test ends"),
                          {m_item});
}

void SignTest::end(bool switchOff)
{
    m_running = false;
    m_watchdog.stop();
    if (switchOff)
        CommandReport::send(tr("End sign test"), {m_item}, offPayload());
    else
        CommandReport::notice(tr("Sign test ended on %1"), {m_item});
}

void SignTest::onReading(bool lit)
{
    if (!m_running)
        return;
    if (lit && m_toggle) {
        turnOff(m_item);
        m_toggle = false;
        m_watchdog.start();
    } else if (!lit && !m_toggle) {
        turnOn(m_item);
        m_toggle = true;
        m_watchdog.start();
    }
}

QByteArray SignTest::offPayload()
{
    return QByteArray::fromHex("00040103FF");
}

void SignTest::turnOn(DeviceItem *item)
{
    CommandReport::send(tr("Sign display on"), {item}, QByteArray::fromHex("0004010FFF"));
}

void SignTest::turnOff(DeviceItem *item)
{
    CommandReport::send(tr("Sign display off"), {item}, offPayload());
}

void SignTest::expired()
{
    // The next reading repeats the command that did not take effect.
    m_toggle = !m_toggle;
    if (m_boxOpen) {
        qWarning().noquote() << QStringLiteral("Sign %1: state still not changed").arg(m_item->deviceId());
        return;
    }
    m_boxOpen = true;
    // Shown from the event loop, not from the timer's own expiry: the
    // watchdog keeps running while the box is open.
    QMetaObject::invokeMethod(this, &SignTest::showFailure, Qt::QueuedConnection);
}

void SignTest::showFailure()
{
    // The box runs the event loop: the item, and this with it, may go meanwhile.
    QPointer<SignTest> self(this);
    showCriticalMessage(tr("Error occurred: %1.\nRetrying...").arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss"))),
                        tr("Failed to change state"));
    if (self)
        m_boxOpen = false;
}

QList<DeviceAction> SignTest::actions()
{
    return {DeviceAction{StartAction, tr("Start sign test")}, DeviceAction{EndAction, tr("End sign test")}};
}
