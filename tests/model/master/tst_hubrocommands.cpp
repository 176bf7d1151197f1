// The master item's own commands: the bytes each sends and what its answer
// does, for the acknowledgement, a refusal and other replies.
#include "appglobals.h"
#include "commandreport.h"
#include "configurationexporter.h"
#include "configurationimporter.h"
#include "masterbench.h"
#include "settings.h"
#include "statusfeed.h"
#include "testsupport.h"

#include <QInputDialog>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

using Invoke = std::function<void(HubroItem &)>;

// Drives a HubroItem connected through the fixture's scripted link and checks, for each command,
// the exact bytes it sends and how it handles the answer the script feeds back: the value respond
// returns, the signals emitted with their arguments, and any message box. The command table maps
// row names to calls, so one data-driven test covers every command. Further tests cover state kept
// from answers, filters built from stored settings, the channel group dialog, nearby master
// polling, clock setting, firmware header reads and the choice of configuration exporter and
// importer by master type. Each test connects a master first; cleanup releases it and restores the
// answer time-out that channelGroup shortens.
const QHash<QString, Invoke> &commands()
{
    // Built once on first use; each key is a command name as the data rows spell it, called with
    // the fixed arguments the expected bytes rely on, such as 13 for the type filter and
    // 0x01020304 for the serial.
    static const QHash<QString, Invoke> table{
        {"reboot", [](HubroItem &m) { m.reboot(20000); }},
        {"lock keyboard", [](HubroItem &m) { m.setKeyboardLock(true); }},
        {"unlock keyboard", [](HubroItem &m) { m.setKeyboardLock(false); }},
        {"clear log", [](HubroItem &m) { m.clearLog(); }},
        {"current status", [](HubroItem &m) { m.requestCurrentStatus(); }},
        {"nearby start", [](HubroItem &m) { m.startNearbyMasterDetection(); }},
        {"nearby stop", [](HubroItem &m) { m.stopNearbyMasterDetection(); }},
        {"scan start", [](HubroItem &m) { m.startChannelScan(); }},
        {"scan stop", [](HubroItem &m) { m.stopChannelScan(); }},
        {"config on", [](HubroItem &m) { m.toggleConfigurationMode(true); }},
        {"config off", [](HubroItem &m) { m.toggleConfigurationMode(false); }},
        {"tech run", [](HubroItem &m) { m.enableTechRun(); }},
        {"filter reset", [](HubroItem &m) { m.resetConfigFilter(); }},
        {"filter type", [](HubroItem &m) { m.setConfigFilterDevType(13); }},
        {"filter serial", [](HubroItem &m) { m.setConfigFilterSerial(0x01020304); }},
        {"update start fast", [](HubroItem &m) { m.sendDeviceUpdateStart(true); }},
        {"update start", [](HubroItem &m) { m.sendDeviceUpdateStart(false); }},
        {"update end", [](HubroItem &m) { m.sendDeviceUpdateEnd(); }},
        {"erase flash", [](HubroItem &m) { m.executeAction(HubroItem::EraseFlashAction); }},
        {"debug mode", [](HubroItem &m) { m.executeAction(HubroItem::DebugModeAction); }},
    };
    return table;
}

QByteArray ff(int count)
{
    // A run of count bytes of 0xFF; the older master's clear-log request is three bytes followed
    // by 34 of these, 37 in all.
    return QByteArray(count, char(0xFF));
}

} // namespace

class HubroCommandsTest : public QObject, public MasterFixture
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        initTestResources();
        registerDeviceModelNames();
        // The default answer time-out is kept so cleanup can put it back after channelGroup
        // changes it.
        m_answerTimeout = CommandReport::answerTimeout();
    }

    void init()
    {
        HubroItem::setTimings(fastTimings());
        // The filter settings are cleared before each test, so the filter rows expect zero serial
        // bytes and a zero last byte; only filtersTakeTheStoredChoices stores values.
        for (const char *key : {SettingsKey::SerialNumberFilter, SettingsKey::FilterRSSI, SettingsKey::FilterRSSIValue,
                                SettingsKey::TypeFilter, SettingsKey::DeviceTypeFilter})
            appSettings.remove(QLatin1String(key));
    }

    void cleanup()
    {
        releaseMaster();
        // Restored after each test, because channelGroup sets 200 ms for the row that expects no
        // answer and 10000 ms for the rest.
        CommandReport::setAnswerTimeout(m_answerTimeout);
    }

    void commandAndAnswer_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("older");
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QByteArray>("signal");
        QTest::addColumn<QVariantList>("arguments"); // empty: the signal must not come
        QTest::addColumn<QString>("boxTitle");

        const QVariantList none;
        // One invalid value: the signal must come exactly once, but its arguments are not
        // compared.
        const QVariantList once{QVariant()};
        // A reply of the unknown-request type, used as the refusal or the foreign answer in many
        // rows.
        const QByteArray other = bytesOf({PT_UNKNOWN_REQ_ERROR});

        QTest::newRow("reboot: ack") << "reboot" << false << bytesOf({0xB0}) << bytesOf({0xB1}) << true
                                     << QByteArray(SIGNAL(restarted(int))) << QVariantList{20000} << QString();
        QTest::newRow("reboot: other") << "reboot" << false << bytesOf({0xB0}) << other << false
                                       << QByteArray(SIGNAL(restarted(int))) << none << QString();
        QTest::newRow("lock keyboard: ack") << "lock keyboard" << false << bytesOf({0xA0, 1}) << bytesOf({0xA1, 0})
                                            << true << QByteArray() << none << QString();
        // For the keyboard lock an unknown-request reply still counts as the answer and respond
        // returns true, while the same reply to reboot returns false.
        QTest::newRow("lock keyboard: unknown request") << "lock keyboard" << false << bytesOf({0xA0, 1}) << other << true
                                              << QByteArray() << none << QString();
        QTest::newRow("unlock keyboard") << "unlock keyboard" << false << bytesOf({0xA0, 0}) << bytesOf({0xA1, 1})
                                         << true << QByteArray() << none << QString();
        QTest::newRow("clear log: ack") << "clear log" << false << bytesOf({0xED}) << bytesOf({0xEE}) << true
                                        << QByteArray(SIGNAL(logCleared())) << once << QString();
        QTest::newRow("clear log: other") << "clear log" << false << bytesOf({0xED}) << bytesOf({0x73}) << false
                                          << QByteArray(SIGNAL(logCleared())) << none << QString();
        // With the older master the same command goes out as a longer request of another type and
        // is answered by 0x73, which the newer master's row treats as foreign; the newer
        // acknowledgement 0xEE is foreign here in turn.
        QTest::newRow("clear log, older master: ack")
            << "clear log" << true << bytesOf({0x72, 0xD3, 0x03}) + ff(34) << bytesOf({0x73}) << true
            << QByteArray(SIGNAL(logCleared())) << once << QString();
        QTest::newRow("clear log, older master: other")
            << "clear log" << true << bytesOf({0x72, 0xD3, 0x03}) + ff(34) << bytesOf({0xEE}) << false
            << QByteArray(SIGNAL(logCleared())) << none << QString();
        // The status reply's second byte picks the signal: 0x28 gives uploadTimeout, 0x44 gives
        // updateInProgress with the following byte as its argument (7 here), and 0x45 gives
        // updateTimeout.
        QTest::newRow("current status: upload time-out")
            << "current status" << false << bytesOf({0xC8}) << bytesOf({0xC9, 0x28}) << true
            << QByteArray(SIGNAL(uploadTimeout())) << once << QString();
        QTest::newRow("current status: update busy")
            << "current status" << false << bytesOf({0xC8}) << bytesOf({0xC9, 0x44, 7}) << true
            << QByteArray(SIGNAL(updateInProgress(int))) << QVariantList{7} << QString();
        // Without the byte after 0x44 the reply is still taken as the answer, but updateInProgress
        // is not emitted.
        QTest::newRow("current status: update busy without its address")
            << "current status" << false << bytesOf({0xC8}) << bytesOf({0xC9, 0x44}) << true
            << QByteArray(SIGNAL(updateInProgress(int))) << none << QString();
        QTest::newRow("current status: update time-out")
            << "current status" << false << bytesOf({0xC8}) << bytesOf({0xC9, 0x45}) << true
            << QByteArray(SIGNAL(updateTimeout())) << once << QString();
        QTest::newRow("current status: other") << "current status" << false << bytesOf({0xC8}) << other << false
                                               << QByteArray(SIGNAL(updateTimeout())) << none << QString();
        QTest::newRow("nearby start: ack") << "nearby start" << false << bytesOf({0x82, 0}) << bytesOf({0x83}) << true
                                           << QByteArray(SIGNAL(nearbyMasterDetectionStarted())) << once << QString();
        // A foreign answer to nearby start or stop also shows a box titled Fail.
        QTest::newRow("nearby start: other") << "nearby start" << false << bytesOf({0x82, 0}) << other << false
                                             << QByteArray(SIGNAL(nearbyMasterDetectionStarted())) << none
                                             << QStringLiteral("Fail");
        QTest::newRow("nearby stop: ack") << "nearby stop" << false << bytesOf({0x84, 0}) << bytesOf({0x85}) << true
                                          << QByteArray(SIGNAL(nearbyMasterDetectionStopped())) << once << QString();
        QTest::newRow("nearby stop: other") << "nearby stop" << false << bytesOf({0x84, 0}) << other << false
                                            << QByteArray(SIGNAL(nearbyMasterDetectionStopped())) << none
                                            << QStringLiteral("Fail");
        QTest::newRow("scan start: ack") << "scan start" << false << bytesOf({0xD0}) << bytesOf({0xD1}) << true
                                         << QByteArray(SIGNAL(channelScanStarted())) << once << QString();
        // A refusal is the answer of the command's report; another type is no answer to it.
        QTest::newRow("scan start: unknown request") << "scan start" << false << bytesOf({0xD0}) << other << true
                                                     << QByteArray(SIGNAL(channelScanStarted())) << none << QString();
        // 0xD3 answers scan stop, so scan start does not take it as its own; the stop rows mirror
        // this with 0xD1.
        QTest::newRow("scan start: other") << "scan start" << false << bytesOf({0xD0}) << bytesOf({0xD3}) << false
                                           << QByteArray(SIGNAL(channelScanStarted())) << none << QString();
        QTest::newRow("scan stop: ack") << "scan stop" << false << bytesOf({0xD2}) << bytesOf({0xD3}) << true
                                        << QByteArray(SIGNAL(channelScanFinished())) << once << QString();
        QTest::newRow("scan stop: unknown request") << "scan stop" << false << bytesOf({0xD2}) << other << true
                                                    << QByteArray(SIGNAL(channelScanFinished())) << none << QString();
        QTest::newRow("scan stop: other") << "scan stop" << false << bytesOf({0xD2}) << bytesOf({0xD1}) << false
                                          << QByteArray(SIGNAL(channelScanFinished())) << none << QString();
        QTest::newRow("config on: ack") << "config on" << false << bytesOf({0x5A}) << bytesOf({0x5B}) << true
                                        << QByteArray(SIGNAL(configStateChanged(int))) << QVariantList{1} << QString();
        // A refusal to enter configuration mode is taken as the answer, emits configStateChanged
        // with 0 and shows an Error box.
        QTest::newRow("config on: refused") << "config on" << false << bytesOf({0x5A}) << bytesOf({0x4F}) << true
                                            << QByteArray(SIGNAL(configStateChanged(int))) << QVariantList{0}
                                            << QStringLiteral("Error");
        QTest::newRow("config on: unknown request") << "config on" << false << bytesOf({0x5A}) << other << true
                                          << QByteArray(SIGNAL(configStateChanged(int))) << none << QString();
        QTest::newRow("config off: ack") << "config off" << false << bytesOf({0x5C}) << bytesOf({0x5D}) << true
                                         << QByteArray(SIGNAL(configStateChanged(int))) << QVariantList{0} << QString();
        QTest::newRow("tech run: ack") << "tech run" << false << bytesOf({0x88, 1}) << bytesOf({0x89}) << true
                                       << QByteArray() << none << QString();
        QTest::newRow("tech run: other") << "tech run" << false << bytesOf({0x88, 1}) << other << false
                                         << QByteArray() << none << QString();
        // With no filter stored, reset sends five zero bytes after the type and accepts any
        // answer, while the type and serial filters return false and show an Error box on a
        // foreign one.
        QTest::newRow("filter reset: ack") << "filter reset" << false << bytesOf({0x5E, 0, 0, 0, 0, 0})
                                           << bytesOf({0x5F}) << true << QByteArray() << none << QString();
        QTest::newRow("filter reset: any answer") << "filter reset" << false << bytesOf({0x5E, 0, 0, 0, 0, 0})
                                                  << other << true << QByteArray() << none << QString();
        // The type filter request carries four zero serial bytes, the type 13 and one more zero
        // byte, one byte longer than the reset and serial requests.
        QTest::newRow("filter type: ack") << "filter type" << false << bytesOf({0x5E, 0, 0, 0, 0, 13, 0})
                                          << bytesOf({0x5F}) << true << QByteArray() << none << QString();
        QTest::newRow("filter type: other") << "filter type" << false << bytesOf({0x5E, 0, 0, 0, 0, 13, 0}) << other
                                            << false << QByteArray() << none << QStringLiteral("Error");
        // The serial 0x01020304 goes out lowest byte first: 4, 3, 2, 1.
        QTest::newRow("filter serial: ack") << "filter serial" << false << bytesOf({0x5E, 4, 3, 2, 1, 0})
                                            << bytesOf({0x5F}) << true << QByteArray() << none << QString();
        QTest::newRow("filter serial: other") << "filter serial" << false << bytesOf({0x5E, 4, 3, 2, 1, 0}) << other
                                              << false << QByteArray() << none << QStringLiteral("Error");
        // The third data byte depends on mode and master: 10 for fast, 40 for fast on the older
        // record, 100 otherwise; update end sends the same bytes as the plain start, 0x64 being
        // 100.
        QTest::newRow("update start, fast") << "update start fast" << false << bytesOf({0x6A, 0xFF, 0x20, 10, 0})
                                            << bytesOf({0x6B}) << true << QByteArray() << none << QString();
        QTest::newRow("update start, fast, 32-device master")
            << "update start fast" << true << bytesOf({0x6A, 0xFF, 0x20, 40, 0}) << bytesOf({0x6B}) << true
            << QByteArray() << none << QString();
        QTest::newRow("update start") << "update start" << false << bytesOf({0x6A, 0xFF, 0x20, 100, 0})
                                      << bytesOf({0x6B}) << true << QByteArray() << none << QString();
        QTest::newRow("update end: ack") << "update end" << false << bytesOf({0x6A, 0xFF, 0x20, 0x64, 0})
                                         << bytesOf({0x6B}) << true << QByteArray() << none << QString();
        QTest::newRow("update end: other") << "update end" << false << bytesOf({0x6A, 0xFF, 0x20, 0x64, 0}) << other
                                           << false << QByteArray() << none << QString();
        // flashErasingStarted comes in both cases: true on the acknowledgement, false on a foreign
        // answer.
        QTest::newRow("erase flash: ack") << "erase flash" << false << bytesOf({0x18}) << bytesOf({0x19}) << true
                                          << QByteArray(SIGNAL(flashErasingStarted(bool))) << QVariantList{true}
                                          << QString();
        QTest::newRow("erase flash: other") << "erase flash" << false << bytesOf({0x18}) << other << false
                                            << QByteArray(SIGNAL(flashErasingStarted(bool))) << QVariantList{false}
                                            << QString();
        // The debug mode answer has the same type byte as its request.
        QTest::newRow("debug mode: ack") << "debug mode" << false << bytesOf({0xFB}) << bytesOf({0xFB}) << true
                                         << QByteArray() << none << QString();
        QTest::newRow("debug mode: other") << "debug mode" << false << bytesOf({0xFB}) << other << false
                                           << QByteArray() << none << QString();
    }

    void commandAndAnswer()
    {
        QFETCH(QString, command);
        QFETCH(bool, older);
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, reply);
        QFETCH(bool, result);
        QFETCH(QByteArray, signal);
        QFETCH(QVariantList, arguments);
        QFETCH(QString, boxTitle);
        MessageBoxRecorder boxes;
        // The older record changes some requests, as the clear-log and fast update-start rows
        // show.
        QVERIFY(connectMaster(older ? hubro32Record() : healthyRecord()));
        std::unique_ptr<QSignalSpy> spy;
        // The spy exists only for rows naming a signal and is made before the command, so an
        // emission while the answer is handled is caught.
        if (!signal.isEmpty())
            spy = std::make_unique<QSignalSpy>(m_item.get(), signal.constData());

        // Each row's command must be a key of the table; an unknown key yields an empty
        // std::function, whose call throws.
        commands().value(command)(*m_item);
        QCOMPARE(m_link->sent, QList<QByteArray>{request});
        // The reply is fed to the pending request of the type in the request's first byte; the
        // returned value tells whether the item took it as its answer.
        QCOMPARE(m_link->respond(quint8(request.at(0)), reply), result);

        if (spy) {
            // An empty argument list means the signal must not come at all; otherwise it must come
            // exactly once.
            QCOMPARE(spy->count(), arguments.isEmpty() ? 0 : 1);
            if (!arguments.isEmpty() && arguments.first().isValid())
                QCOMPARE(spy->first(), arguments);
        }
        // The count is polled with the event loop running, so a box shown after the answer has
        // been handled is still counted.
        QTRY_COMPARE(boxes.count(), boxTitle.isEmpty() ? 0 : 1);
        if (!boxTitle.isEmpty()) {
            QCOMPARE(boxes.last().title, boxTitle);
            // Told beside the window: the item waits for no box.
            QVERIFY(!boxes.last().modal);
            QVERIFY(!boxes.last().awaitsAnswer);
        }
    }

    void answersRecordTheirState()
    {
        QVERIFY(connectMaster(healthyRecord()));
        m_item->startChannelScan();
        QVERIFY(m_link->respond(PT_USB_CHANNEL_SCAN_ENABLE, bytesOf({0xD1})));
        QVERIFY(m_item->isChannelScanMode());

        // connectMaster replaces the item, so the scan state above does not carry into the
        // configuration checks.
        QVERIFY(connectMaster(healthyRecord()));
        m_item->toggleConfigurationMode(true);
        QVERIFY(m_link->respond(PT_USB_CONFIG_ENABLE, bytesOf({0x5B})));
        QVERIFY(m_item->isConfigurationMode());
        // In configuration mode the item's background role is the green (90, 255, 90).
        QCOMPARE(m_item->data(Qt::BackgroundRole).value<QColor>(), QColor(90, 255, 90));
        m_item->toggleConfigurationMode(false);
        QVERIFY(m_link->respond(PT_USB_CONFIG_DISABLE, bytesOf({0x5D})));
        QVERIFY(!m_item->isConfigurationMode());
    }

    void answerAfterTheItemIsGone()
    {
        QVERIFY(connectMaster(healthyRecord()));
        // The spy exposes the response callback sent with the request as its second argument.
        QSignalSpy sent(m_item.get(), &DeviceItem::sendPacket);
        m_item->startChannelScan();
        QCOMPARE(sent.count(), 1);
        // The callback is taken out before the item is destroyed with its request still
        // unanswered.
        const ResponseCb cb = sent.first().at(1).value<ResponseCb>();
        m_item.reset();
        // The link still holds the callback; its answer must not reach the freed item.
        QVERIFY(!cb(m_link->packet(bytesOf({0xD1}))));
    }

    void commandsThatSendNothing()
    {
        MessageBoxRecorder boxes;
        QVERIFY(connectMaster(healthyRecord()));
        // After 125 connected radio devices the address space is full: entering configuration mode
        // is denied with a warning box and no packet, while leaving it still sends its request.
        for (int i = 0; i < 125; ++i)
            m_item->radioDeviceConnected();
        m_item->toggleConfigurationMode(true);
        QVERIFY(m_link->sent.isEmpty());
        QCOMPARE(boxes.last().title, QStringLiteral("Warning!"));
        QCOMPARE(boxes.last().text, QStringLiteral("The device address space is full"));
        QCOMPARE(boxes.last().informativeText, QString::fromUtf8("\xD0\xA1onfiguration denied"));
        m_item->toggleConfigurationMode(false);
        QCOMPARE(m_link->sent, QList<QByteArray>{bytesOf({0x5C})});

        hubroInfo_t running = healthyRecord();
        // With the record already in test run mode, enableTechRun sends nothing.
        running.bTestRunMode = 1;
        QVERIFY(connectMaster(running));
        m_item->enableTechRun();
        QVERIFY(m_link->sent.isEmpty());
    }

    void filtersTakeTheStoredChoices()
    {
        appSettings.setValue(QLatin1String(SettingsKey::SerialNumberFilter), 0x11223344u);
        appSettings.setValue(QLatin1String(SettingsKey::FilterRSSI), true);
        appSettings.setValue(QLatin1String(SettingsKey::FilterRSSIValue), -70);
        appSettings.setValue(QLatin1String(SettingsKey::TypeFilter), true);
        appSettings.setValue(QLatin1String(SettingsKey::DeviceTypeFilter), 27);
        QVERIFY(connectMaster(healthyRecord()));

        m_item->setConfigFilterDevType(4);
        // The type filter takes the stored serial 0x11223344 lowest byte first, then the new type
        // 4, then the stored RSSI -70 as one signed byte, since the RSSI filter is on.
        QCOMPARE(m_link->sent.last(), bytesOf({0x5E, 0x44, 0x33, 0x22, 0x11, 4, quint8(qint8(-70))}));
        m_item->setConfigFilterSerial(0xA0B0C0D0);
        // The serial filter takes the new serial and the stored type 27, with no RSSI byte.
        QCOMPARE(m_link->sent.last(), bytesOf({0x5E, 0xD0, 0xC0, 0xB0, 0xA0, 27}));
        // Once both requests are acknowledged, the stored serial is the new one.
        QVERIFY(m_link->respond(PT_USB_CONFIG_SET_FILTER, bytesOf({0x5F})));
        QVERIFY(m_link->respond(PT_USB_CONFIG_SET_FILTER, bytesOf({0x5F})));
        QCOMPARE(appSettings.value(QLatin1String(SettingsKey::SerialNumberFilter)).toUInt(), 0xA0B0C0D0u);
    }

    void rebootLogsWholeSeconds_data()
    {
        QTest::addColumn<int>("timeout");
        QTest::addColumn<int>("seconds");
        QTest::newRow("20000 ms") << 20000 << 20;
        // The log shows whole seconds, rounded down: 1999 ms gives 1.
        QTest::newRow("1999 ms") << 1999 << 1;
    }

    void rebootLogsWholeSeconds()
    {
        QFETCH(int, timeout);
        QFETCH(int, seconds);
        QVERIFY(connectMaster(healthyRecord()));
        m_item->reboot(timeout);
        // The message comes only once the reboot is acknowledged, so it is expected before
        // respond.
        QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Reconnect after %1 seconds").arg(seconds)));
        QVERIFY(m_link->respond(PT_REBOOT, bytesOf({0xB1})));
    }

    // The group chosen goes out, then the first channel of its list; the
    // master's acceptance of both restarts it. Every OK answers in the
    // status bar: sent and accepted, refused or unanswered (naming the step
    // that failed), or that the group chosen is the one in use.
    void channelGroup_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QByteArray>("groupAnswer"); // empty: none
        QTest::addColumn<QByteArray>("channelAnswer");
        QTest::addColumn<bool>("reboots");
        QTest::addColumn<QString>("boxTitle");
        QTest::addColumn<QString>("answer"); // the last text of the status bar
        // Text for a 0xFF reply, used in both refusal rows.
        const QString unknown = QStringLiteral("the master does not know this command");
        QTest::newRow("group 2, acknowledged") << QStringLiteral("Group 2") << bytesOf({0x8B}) << bytesOf({0x8D})
                                               << true << QStringLiteral("Restart required!")
                                               << "Set channel group: accepted by the master for Zentar-HUBRO125";
        // A refused group ends the sequence: no channel is sent and the report says so.
        QTest::newRow("group 2, refused") << QStringLiteral("Group 2") << bytesOf({0xFF}) << QByteArray() << false
                                          << QStringLiteral("Error")
                                          << "Set channel group: refused by the master for Zentar-HUBRO125 (the "
                                             "channel group: " + unknown + "; the channel not sent)";
        QTest::newRow("channel refused") << QStringLiteral("Group 2") << bytesOf({0x8B}) << bytesOf({0xFF}) << false
                                         << QStringLiteral("Error")
                                         << "Set channel group: refused by the master for Zentar-HUBRO125 (the "
                                            "channel: " + unknown + ")";
        // No answer at all: the shortened time-out ends the wait, and the status bar reports the
        // time-out without a box.
        QTest::newRow("group 2, ignored") << QStringLiteral("Group 2") << QByteArray() << QByteArray() << false
                                          << QString()
                                          << "Set channel group: no answer from the master for Zentar-HUBRO125 (the "
                                             "channel group: timed out; the channel not sent)";
        // Picking the group marked Current sends nothing and reports at once.
        QTest::newRow("the current group") << QStringLiteral("Default (Current)") << QByteArray() << QByteArray()
                                           << false << QString()
                                           << "Set channel group: Zentar-HUBRO125 already uses the group "
                                              "\"Default\", nothing was sent";
    }

    void channelGroup()
    {
        QFETCH(QString, choice);
        QFETCH(QByteArray, groupAnswer);
        QFETCH(QByteArray, channelAnswer);
        QFETCH(bool, reboots);
        QFETCH(QString, boxTitle);
        QFETCH(QString, answer);
        MessageBoxRecorder boxes;
        DialogScript dialogs;
        QStringList offered;
        dialogs.then([&](QDialog *dialog) {
            auto *input = qobject_cast<QInputDialog *>(dialog);
            offered = input->comboBoxItems();
            input->setTextValue(choice);
            return int(QDialog::Accepted);
        });
        QSignalSpy feed(StatusFeed::instance(), &StatusFeed::told);
        // silent marks the row whose group request goes out but is never answered; only there is
        // the time-out 200 ms, so the wait ends quickly.
        const bool silent = groupAnswer.isEmpty() && !choice.endsWith(QLatin1String("(Current)"));
        CommandReport::setAnswerTimeout(silent ? 200 : 10000);
        QVERIFY(connectMaster(healthyRecord()));
        // The action must be offered under this name before it is run.
        QVERIFY(m_item->actions().contains(DeviceAction{HubroItem::ChannelGroupAction, QStringLiteral("Set channel group")}));
        QSignalSpy channel(m_item.get(), &HubroItem::channelChanged);

        m_item->executeAction(HubroItem::ChannelGroupAction);
        QCOMPARE(dialogs.records().value(0).title, QStringLiteral("Set channel group"));
        // Four choices are offered, the one in use marked (Current).
        QCOMPARE(offered, QStringList({"Default (Current)", "Group 1", "Group 2", "Group 3"}));
        const auto lastAnswer = [&feed] { return feed.isEmpty() ? QString() : feed.last().at(0).toString(); };
        // Only the current-group row gets here: nothing goes out and the report is already in the
        // feed.
        if (groupAnswer.isEmpty() && !silent) {
            QVERIFY(m_link->sent.isEmpty());
            QCOMPARE(lastAnswer(), answer);
            return;
        }
        // Group 2 goes out as its number after the type byte.
        QCOMPARE(m_link->sent, QList<QByteArray>{bytesOf({0x8A, 2})});
        QCOMPARE(lastAnswer(),
                 QStringLiteral("Set channel group: sent to Zentar-HUBRO125, waiting for the master's answer..."));
        // In the silent row the request stays unanswered until the time-out.
        if (!silent)
            m_link->respond(PT_USB_CHANNEL_GROUP_SET, groupAnswer);
        if (!channelAnswer.isEmpty()) {
            // The first channel of group 2, fixed.
            QCOMPARE(m_link->sent.last(), bytesOf({0x8C, 0, 2}));
            // channelChanged comes as soon as the group is accepted, before the channel answer.
            QCOMPARE(channel.count(), 1);
            m_link->respond(PT_USB_CHANNEL_SET, channelAnswer);
        }
        QTRY_COMPARE(lastAnswer(), answer);
        // The second argument of the last status text is false only in the row that reboots.
        QCOMPARE(feed.last().at(1).toBool(), !reboots);
        QTRY_COMPARE(boxes.count(), boxTitle.isEmpty() ? 0 : 1);
        if (!boxTitle.isEmpty())
            QCOMPARE(boxes.last().title, boxTitle);
        // Only acceptance of both the group and the channel leads to a reboot request.
        QCOMPARE(m_link->countOf(PT_REBOOT), reboots ? 1 : 0);
        if (silent) {
            QCOMPARE(channel.count(), 0);
            // The time-out sends nothing further: neither a channel request nor a reboot.
            QCOMPARE(m_link->sent.size(), 1);
        }
    }

    void nearbyDetection()
    {
        MessageBoxRecorder boxes;
        QVERIFY(connectMaster(healthyRecord()));
        QSignalSpy heard(m_item.get(), &HubroItem::nearbyMasterInfoUpdated);
        int answer = 0;
        // Each request is answered with the next of these (the last repeats).
        const QList<QByteArray> answers{
            bytesOf({0x87, 0x39, 0x30, 0, 0, 0x00, 0x00, 0x01, 0x02, 0x70, 0x17, 0xC4, 41, 1}), // full
            bytesOf({0x87, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7}),                                  // serial 0
            bytesOf({0x87, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}),                                    // 11 bytes
        };
        // Each info read is answered from the list; answer counts requests, so the index runs 0,
        // 1, then 2 for every later one.
        m_link->script(PT_NEARBY_HUBRO_INFO_READ, [&](const QByteArray &) { return answers.at(qMin(answer++, 2)); });
        m_item->startNearbyMasterDetection();
        // Once acknowledged, detection is active and the item reports having a channel group.
        QVERIFY(m_link->respond(PT_NEARBY_HUBRO_INFO_READ_START, bytesOf({0x83})));
        QVERIFY(m_item->isNearbyDetectionActive());
        QVERIFY(m_item->hasChannelGroup());

        // The item polls for nearby info by itself; the wait ends at the first emission, made from
        // the full answer.
        QVERIFY(heard.wait(2000));
        const NearbyMasterInfo info = heard.first().first().value<NearbyMasterInfo>();
        // From the full answer: serial bytes 0x39 0x30 0 0, lowest first, give 12345; the master
        // bytes 0 0 1 2 are expected as 0x00000102; interval 0x70 0x17 gives 0x1770, 6000; 0xC4 as
        // a signed byte is -60.
        QCOMPARE(info.serial, 12345u);
        QCOMPARE(info.master, 0x00000102u);
        QCOMPARE(info.interval, 6000);
        QCOMPARE(info.rssi, -60);
        QCOMPARE(info.type, 41);
        QCOMPARE(info.configEnabled, 1);
        QCOMPARE(info.channel, 2);
        QVERIFY(info.time.isValid());

        // The serial-0 and the short answers are dropped; requests go on.
        QTRY_VERIFY(answer >= 5);
        // Of at least five answers, only the full one was emitted.
        QCOMPARE(heard.count(), 1);
        QVERIFY(m_link->results.count(true) >= 4);

        // The item lets its connection close without asking: a lost link
        // closes it all the same. The window asks before it closes one.
        QVERIFY(m_item->prepareDisconnect());
        QCOMPARE(boxes.count(), 0);

        m_item->stopNearbyMasterDetection();
        QVERIFY(m_link->respond(PT_NEARBY_HUBRO_INFO_READ_STOP, bytesOf({0x85})));
        QVERIFY(!m_item->isNearbyDetectionActive());
    }

    void clockIsSetWhenItIsOff()
    {
        hubroInfo_t late = healthyRecord();
        // The record's clock is an hour behind the current time.
        late.Time = quint32(QDateTime::currentSecsSinceEpoch() - 3600);
        m_item = std::make_unique<HubroItem>(late, false);
        m_link = std::make_unique<ScriptedLink>(*m_item);
        // The item is built directly with the late record, and the time request comes from the
        // item itself, with no command, so it is awaited.
        QTRY_COMPARE(m_link->countOf(PT_USB_TIME_SET), 1);
        const QByteArray request = m_link->sentOfType(PT_USB_TIME_SET).first();
        QCOMPARE(request.size(), 5);
        // The four bytes after the type are seconds since the epoch, lowest first; they must be
        // within 2 s of now.
        const qint64 sentTime = qint64(quint8(request[1]) | quint8(request[2]) << 8 | quint8(request[3]) << 16)
            | qint64(quint8(request[4])) << 24;
        QVERIFY(qAbs(sentTime - QDateTime::currentSecsSinceEpoch()) <= 2);
        QVERIFY(m_link->respond(PT_USB_TIME_SET, bytesOf({0x59})));

        // An older master's clock is left alone.
        QVERIFY(connectMaster(hubro32Record()));
        QSignalSpy sends(m_item.get(), &DeviceItem::sendPacket);
        // After connecting the older master, nothing is sent within 50 ms.
        QVERIFY(!sends.wait(50));
        QCOMPARE(m_link->countOf(PT_USB_TIME_SET), 0);
    }

    void firmwareHeaders()
    {
        QVERIFY(connectMaster(healthyRecord()));
        // Slot s: image type 40 + s, hardware 14.0, firmware 1.(30 + s),
        // build number 7 + s, built 2026-08-28 14:03 UTC; slot 3 answers short.
        const quint32 built = 1787925780u;
        // Each slot's 24-byte header follows 0x31 and the slot number: type at byte 0, hardware
        // major at 3, firmware minor and major at 4 and 5, build number at 7, and build time at 18
        // to 21, lowest byte first.
        m_link->script(PT_FW_READ_HEADER, [built](const QByteArray &request) -> QByteArray {
            const int slot = request.at(1);
            if (slot == 3)
                return bytesOf({0x31, 3, 1, 2, 3});
            QByteArray header(24, '\0');
            header[0] = char(40 + slot);
            header[3] = 14;
            header[4] = char(30 + slot);
            header[5] = 1;
            header[7] = char(7 + slot);
            for (int i = 0; i < 4; ++i)
                header[18 + i] = char((built >> (8 * i)) & 0xFF);
            return bytesOf({0x31, slot}) + header;
        });
        QSignalSpy done(m_item.get(), &HubroItem::firmwareHeadersUpdated);
        m_item->readUploadedFirmwareHeaders();
        QVERIFY(done.wait(2000));
        // The slots are read in the order 0, 1, 3, 2, and done is emitted once, after all four.
        QCOMPARE(m_link->sentOfType(PT_FW_READ_HEADER),
                 QList<QByteArray>({bytesOf({0x30, 0}), bytesOf({0x30, 1}), bytesOf({0x30, 3}), bytesOf({0x30, 2})}));
        QCOMPARE(done.count(), 1);

        // Times show in local time as day.month.year hours:minutes.
        const QString time = QDateTime::fromSecsSinceEpoch(built).toString(QStringLiteral("dd.MM.yy hh:mm"));
        const auto row = [this](const char *name) { return rowText(*m_item, QLatin1String(name)); };
        // The rows show slots 0, 1 and 2 by their versions 1.30, 1.31 and 1.32; only slot 1's row
        // adds the hardware 14.0, and slot 2's row leads with the model name for type 42.
        QCOMPARE(row("Backup radio firmware"), QStringLiteral("1.30 (%1)").arg(time));
        QCOMPARE(row("Backup core firmware"), QStringLiteral("1.31, 14.0 (%1)").arg(time));
        QCOMPARE(row("Uploaded WD Firmware"), QStringLiteral("%1 - 1.32 (%2)").arg(deviceModelNames.at(42), time));
        QCOMPARE(row("Base core firmware"), QString()); // too short for bytes 2-25
        // Expected: the build time for 0, 0 for the short slot 3, and -1 for 4, which the script
        // never answers.
        QCOMPARE(m_item->firmwareHeaderValue(0), qint64(built));
        QCOMPARE(m_item->firmwareHeaderValue(3), qint64(0));
        QCOMPARE(m_item->firmwareHeaderValue(4), qint64(-1));
        QCOMPARE(m_item->uploadFlag(), quint8(8));
        // The firmware dates match slot 2's header: type 40 + 2 = 42, and version bytes 32 and 1
        // read as 0x0120.
        QCOMPARE(m_item->firmwareDates().deviceType, quint16(42));
        QCOMPARE(m_item->firmwareDates().firmwareVersion, quint16(0x0120));
        QCOMPARE(m_item->firmwareDates().buildTime, quint32(built));
    }

    void radioFirmwareHeader()
    {
        QVERIFY(connectMaster(healthyRecord())); // its upload timer runs from now on
        // The 66-byte header: date, time, build number 9, version 1.21; sent
        // in pieces of 30, 30 and 6 bytes after a 10-byte piece header.
        QByteArray header(66, '\0');
        header.replace(0, 11, "Aug 28 2026");
        header.replace(14, 8, "14:03:59");
        header[28] = 9;
        header[64] = 21;
        header[65] = 1;
        int piece = 0;
        // Each ping is answered with the next piece: a 0x7E type byte, a 10-byte piece header with
        // the offset at its byte 7 and the length at its byte 9, then the data; the pieces cover
        // bytes 0-29, 30-59 and 60-65.
        m_link->script(PT_HEADER_FIRMWARE_READ_PING, [&](const QByteArray &) -> QByteArray {
            const int offset = piece * 30;
            const int length = qMin(30, 66 - offset);
            ++piece;
            QByteArray reply = bytesOf({0x7E, 0xFF, 0, 0, 0, 0, 0, 0, offset, 0, length});
            return reply + header.mid(offset, length);
        });
        // The read request is answered with 0x7B, after which the item pings for the pieces by
        // itself.
        m_link->script(PT_HEADER_FIRMWARE_READ_REQ, bytesOf({0x7B}));
        m_item->mk1HeaderRead();
        QTRY_COMPARE(piece, 3);
        QTRY_COMPARE(m_item->buildNumber(), quint8(9));
        QSignalSpy sends(m_item.get(), &DeviceItem::sendPacket);
        QVERIFY(!sends.wait(50)); // the whole header is there: no further ping
        QCOMPARE(m_link->countOf(PT_HEADER_FIRMWARE_READ_PING), 3);
        QtProperty *radio = findRow(*m_item, QStringLiteral("Radio firmware"));
        QVERIFY(radio);
        // The version shows major 1 from byte 65 and minor 21 from byte 64, followed by the date
        // and time from the text fields.
        QCOMPARE(radio->valueText(), QStringLiteral("1.21 (28.08.26 14:03)"));

        // Busy interface, failed read and a piece that does not fit.
        m_link->script(PT_HEADER_FIRMWARE_READ_REQ, bytesOf({0xFE}));
        QTest::ignoreMessage(QtDebugMsg, "Interface is busy");
        // The busy reply still counts as the answer: one more result, and it is true.
        const int answered = m_link->results.size();
        m_item->mk1HeaderRead();
        QTRY_COMPARE(m_link->results.size(), answered + 1);
        QCOMPARE(m_link->results.last(), true);
        // Offset 60 with length 10 would end at 70, past the 66-byte header, so the piece is
        // dropped.
        m_item->mk1HeaderReceived(bytesOf({0xFF, 0, 0, 0, 0, 0, 0, 60, 0, 10}) + QByteArray(10, 'x'));
        // A length of 10 with only one data byte is dropped as well; the row keeps its earlier
        // text.
        m_item->mk1HeaderReceived(bytesOf({0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 10, 1}));
        QCOMPARE(radio->valueText(), QStringLiteral("1.21 (28.08.26 14:03)"));

        // Without the upload timer no ping is sent.
        m_item->stopUploadTimer();
        const int pings = m_link->countOf(PT_HEADER_FIRMWARE_READ_PING);
        m_item->mk1HeaderPing();
        // The ping count is unchanged.
        QCOMPARE(m_link->countOf(PT_HEADER_FIRMWARE_READ_PING), pings);
    }

    void configurationExporterAndImporterByMasterType()
    {
        QVERIFY(connectMaster(hubro32Record()));
        std::unique_ptr<ConfigurationExporter> exporter(m_item->createConfigurationExporter({3, 5}));
        // The older master yields the Hubro32 exporter, whose last device number is 31; the device
        // numbers passed in stay pending.
        QCOMPARE(exporter->metaObject()->className(), "ConfigurationExporterHubro32");
        QCOMPARE(exporter->lastDeviceNumber(), 31);
        QCOMPARE(exporter->pendingDevices(), QList<int>({3, 5}));
        // A packet the exporter emits goes out through the item's link.
        emit exporter->sendPacket(bytesOf({0x01}), matchPacketType(0x02));
        QCOMPARE(m_link->sent, QList<QByteArray>{bytesOf({0x01})});
        std::unique_ptr<ConfigurationImporter> importer(m_item->createConfigurationImporter());
        QCOMPARE(importer->metaObject()->className(), "ConfigurationImporterHubro32");
        QCOMPARE(importer->master(), m_item.get());
        // The caller may delete them; else they go with the master item.
        importer.reset();
        // Once released, the exporter is owned only by the item; the QPointer turns null when
        // connectMaster replaces the item below, so the exporter was deleted with it.
        QPointer<ConfigurationExporter> child(exporter.release());

        QVERIFY(connectMaster(healthyRecord()));
        QVERIFY(!child);
        exporter.reset(m_item->createConfigurationExporter());
        QCOMPARE(exporter->metaObject()->className(), "ConfigurationExporterHubro125");
        // The newer master yields the Hubro125 classes, whose last device number is 124.
        QCOMPARE(exporter->lastDeviceNumber(), 124);
        importer.reset(m_item->createConfigurationImporter());
        QCOMPARE(importer->metaObject()->className(), "ConfigurationImporterHubro125");
        // The importer's packets also go out through the link.
        emit importer->sendPacket(bytesOf({0xA0, 1}), matchPacketType(0xA1));
        QCOMPARE(m_link->sent, QList<QByteArray>{bytesOf({0xA0, 1})});
    }

private:
    // The default answer time-out read in initTestCase and put back in cleanup.
    int m_answerTimeout = 0;
};

QTEST_MAIN(HubroCommandsTest)
#include "tst_hubrocommands.moc"
