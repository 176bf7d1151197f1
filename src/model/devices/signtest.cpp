/*
 * Runs the sign test. start() arms the test. Each onReading() compares the reading with m_toggle,
 * sends the opposite switch command and restarts the watchdog. expired() flips m_toggle so that
 * the next reading sends the command again, and raises a notice keyed by the sign's serial number.
 * end() stops the watchdog and either switches the display off or only reports the end.
 */
#include "signtest.h"

#include "commandreport.h"
#include "deviceitem.h"
#include "notices.h"

#include <QDebug>
#include <QTime>

namespace {
// It is read at construction and again at each start(), so setWatchdogInterval also affects tests
// that already exist when they are next started.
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
    // False means the test last asked for dark. The first dark reading therefore switches the
    // display on.
    m_toggle = false;
    m_running = true;
    m_watchdog.setInterval(watchdogInterval);
    // The watchdog runs only after a command has been sent.
    m_watchdog.stop();
    CommandReport::say(tr("Sign test started on %1: the display is switched on and off at each reading until "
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
        CommandReport::say(tr("Sign test ended on %1"), {m_item});
}

void SignTest::onReading(bool lit)
{
    if (!m_running)
        return;
    // Trace: m_toggle is true (lit was asked) and the reading is lit, so the display is switched
    // off and m_toggle becomes false. A reading that does not match the asked state sends nothing
    // and leaves the watchdog running.
    if (lit && m_toggle) {
        turnOff(m_item);
        m_toggle = false;
        // start() restarts the full interval for the command just sent.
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
    // Example: lit was asked but the sign stays dark. m_toggle becomes false, so the next dark
    // reading sends "on" again.
    qWarning().noquote() << QStringLiteral("Sign %1: state not changed, retrying").arg(m_item->deviceId());
    // Told once while the technician has not closed it: each further expiry
    // only brings its time up to date.
    Notices::tell(QMessageBox::Critical,
                  tr("Error occurred: %1.\nRetrying...").arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss"))),
                  tr("Failed to change state"), m_item->shownName(),
                  QStringLiteral("SignTest/%1").arg(m_item->serialNumber()));
}

QList<DeviceAction> SignTest::actions()
{
    return {DeviceAction{StartAction, tr("Start sign test")}, DeviceAction{EndAction, tr("End sign test")}};
}
