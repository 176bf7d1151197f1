// Bluetooth discovery over the Lookout stand-in beside this program and
// scripted watchers: the steps of a run, the lines it rejects, the adapter
// answers, a missing library or export, rescans, and an agent deleted mid-run.
#include "blelibraries.h"
#include "bluetoothdevicediscoveryagent.h"
#include "lookoutradio.h"
#include "messagecapture.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Every signal of an agent, in order, as text.
struct Trace
{
    // Each lambda captures this and has no context object, so it stays connected for as long as
    // the agent lives. Events are appended as the signals are emitted, so the list keeps their
    // order.
    explicit Trace(BluetoothDeviceDiscoveryAgent &agent)
    {
        // deviceDiscovered is overloaded; QOverload picks the four-argument form, and only that
        // form is traced.
        QObject::connect(&agent, QOverload<DiscoveredDevice, QString, QString, QString>::of(
                                     &BluetoothDeviceDiscoveryAgent::deviceDiscovered),
                         [this](const DiscoveredDevice &device, const QString &name, const QString &address,
                                const QString &id) {
                             // The structs are kept beside the text so that aRun can compare the
                             // first one with the record makeDevice builds.
                             devices << device;
                             events << QStringLiteral("device %1|%2|%3").arg(name, address, id);
                         });
        QObject::connect(&agent, &BluetoothDeviceDiscoveryAgent::advReceived,
                         [this](const QString &address, const QString &info) {
                             events << QStringLiteral("adv %1|%2").arg(address, info);
                         });
        QObject::connect(&agent, &BluetoothDeviceDiscoveryAgent::removeInactive,
                         [this] { events << QStringLiteral("removeInactive"); });
        QObject::connect(&agent, &BluetoothDeviceDiscoveryAgent::deviceRemoved,
                         [this](const QString &id) { events << QStringLiteral("removed %1").arg(id); });
        // discoveryFinished is declared on the base DeviceDiscoveryAgent and carries the final
        // state as an int. The text "finished <state>" is what finished() and the tests look for.
        QObject::connect(&agent, &DeviceDiscoveryAgent::discoveryFinished,
                         [this](int state) { events << QStringLiteral("finished %1").arg(state); });
    }
    // True only while the last event is a finish, so QTRY_VERIFY on it stops at the first finish.
    // Any event after it would make this false again.
    bool finished() const { return !events.isEmpty() && events.last().startsWith(QLatin1String("finished")); }

    QStringList events;
    QList<DiscoveredDevice> devices;
};

// The advertisement text expected for a master with serial 5150. aRun derives the text for its
// second master by replacing 5150 with 7.
const QString MasterInfo = QStringLiteral("device type: 141, hardware: 1, radio: 0, core: 0, bluetooth: 0, "
                                          "serial: 5150, kastrel: 0, password: 0");
} // namespace

class BluetoothDiscoveryTest : public QObject
{
    Q_OBJECT

    LookoutRadio m_radio;

private slots:
    // The timings are set once for the whole class: the adapter check gets 20 ms and a step 40 ms.
    // Waits such as 3 * step (120 ms) in later tests derive from them.
    void initTestCase()
    {
        registerDiscoveredDeviceMetaType();
        BluetoothDeviceDiscoveryAgent::Timings timings;
        timings.supportCheck = 20;
        timings.step = 40;
        BluetoothDeviceDiscoveryAgent::setTimings(timings);
        // From here on, agents reach m_radio in place of the real library.
        StandIns::setLookout(&m_radio);
    }
    // support 3 with no delay gives the "BLE supported" path. Statuses of 1 are logged as "Device
    // watcher status: STARTED" and "Advertisement watcher status: 1".
    void init()
    {
        m_radio.support = 3;
        m_radio.supportDelayMs = 0;
        m_radio.deviceStatus = 1;
        m_radio.advertisementStatus = 1;
        m_radio.devices.clear();
        m_radio.removals.clear();
        m_radio.advertisements.clear();
        // These two lines undo the overrides set by aMissingLibraryEndsTheRun and
        // withoutTheLibrariesNothingStarts.
        BleLibraries::setFolderForTesting(QString());
        BleLibraries::setAvailableForTesting(-1);
    }
    // Every test must end with all radio contexts released, including after failures at the
    // adapter check or a deletion mid-run.
    void cleanup() { QCOMPARE(m_radio.alive, 0); }

    // A full run: only the first master gets a device event, both masters give advertisements, and
    // then come removeInactive, one empty removal, and finished -1.
    void aRun()
    {
        m_radio.addMaster("ZORVO HUBRO", 0xC0FFEE000001ull, 5150);
        m_radio.addMaster("ZORVO LATE", 0xC0FFEE000002ull, 7, 200, 0); // found after the first step
        m_radio.removals.push_back({60, "BluetoothLE#C0:FF:EE:00:00:01"}); // taken already: not reported
        MessageCapture log;
        BluetoothDeviceDiscoveryAgent agent;
        Trace trace(agent);
        agent.start();
        QTRY_VERIFY(trace.finished());
        // The late master shows up only as an advertisement, with its serial 7 put in place of
        // 5150.
        QCOMPARE(trace.events,
                 (QStringList{QStringLiteral("device ZORVO HUBRO|C0:FF:EE:00:00:01|BluetoothLE#C0:FF:EE:00:00:01"),
                              QStringLiteral("adv C0:FF:EE:00:00:01|") + MasterInfo,
                              QStringLiteral("adv C0:FF:EE:00:00:02|")
                                  + QString(MasterInfo).replace(QStringLiteral("5150"), QStringLiteral("7")),
                              QStringLiteral("removeInactive"), QStringLiteral("removed "),
                              QStringLiteral("finished -1")}));
        // The device signal carries the default record built from the address alone, so the
        // master's serial 5150 is not in it (makeDevice gives serial 0).
        QCOMPARE(trace.devices.first(), BluetoothDeviceDiscoveryAgent::makeDevice(QStringLiteral("C0:FF:EE:00:00:01")));
        QCOMPARE(log.count(QStringLiteral("BLE supported")), 1);
        QCOMPARE(log.count(QStringLiteral("Device watcher status: STARTED")), 1);
        QCOMPARE(log.count(QStringLiteral("Advertisement watcher status: 1")), 1);
        // The run's end let the library's watchers go.
        QCOMPARE(m_radio.alive, 0);
    }

    // These are the defaults makeDevice puts into every record, with only the address taken from
    // its argument.
    void aMasterRecord()
    {
        const DiscoveredDevice device = BluetoothDeviceDiscoveryAgent::makeDevice(QStringLiteral("AA:BB"));
        QCOMPARE(device.serialNumber, 0u);
        QCOMPARE(device.protocolVersion, 1u);
        QCOMPARE(int(device.deviceType), 141);
        QVERIFY(device.passwordEnabled);
        QCOMPARE(device.connectionType, Bluetooth);
        QCOMPARE(device.updateMode, 0);
        for (const QVersionNumber &version : {device.hardwareVersion, device.mk1FirmwareVersion, device.mk2FirmwareVersion})
            QCOMPARE(version, QVersionNumber(1, 0));
        QCOMPARE(device.address, QStringLiteral("AA:BB"));
        QCOMPARE(int(device.modules), int(DiscoveredDevice::bluetooth));
    }

    // The master appears at 60 ms, after the first 40 ms step, so it gets no device event. Its
    // removal at 90 ms is reported with its id, and no empty removal is emitted in this run.
    void removedDevicesAreReported()
    {
        m_radio.addMaster("ZORVO GONE", 0x1ull, 1, 60); // found after the first step ...
        m_radio.removals.push_back({90, "BluetoothLE#00:00:00:00:00:01"}); // ... and removed before the last
        BluetoothDeviceDiscoveryAgent agent;
        Trace trace(agent);
        agent.start();
        QTRY_VERIFY(trace.finished());
        QVERIFY(trace.events.contains(QStringLiteral("removed BluetoothLE#00:00:00:00:00:01")));
        QVERIFY(!trace.events.contains(QStringLiteral("removed ")));
        QVERIFY(trace.devices.isEmpty());
    }

    void linesOfTheWrongShape_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QStringList>("reported");
        // ";;" in the name breaks the ";;"-joined line "name;;address;;id", so the device is
        // rejected with that warning. Only the one good advertisement is reported.
        QTest::newRow(";; in the name") << "ZORVO;;X" << "A1" << "Bad format of device information: ZORVO;;X;;A1;;id"
                                        << QStringList{QStringLiteral("adv")};
        // An empty address is not rejected: the device is reported with an empty middle field, and
        // no warning is expected.
        QTest::newRow("an empty address") << "ZORVO" << "" << QString()
                                          << QStringList{QStringLiteral("device ZORVO||id"), QStringLiteral("adv")};
    }
    // Every row also scripts two advertisements. The one whose name holds ";;" must be rejected
    // exactly once, and the plain "ZORVO" one must pass as "adv".
    void linesOfTheWrongShape()
    {
        QFETCH(QString, name);
        QFETCH(QString, address);
        QFETCH(QString, warning);
        QFETCH(QStringList, reported);
        LookoutDevice device;
        device.name = name.toStdString();
        device.id = "id";
        device.properties = {{"DeviceAddress", address.toStdString()}};
        m_radio.devices.push_back({0, device});
        LookoutAdvertisement advertisement;
        advertisement.localName = "ZORVO;;X";
        // Address 1 is formatted as 00:00:00:00:00:01, as the pattern checked below expects.
        advertisement.address = 1;
        advertisement.manufacturerData = {std::string(16, '\0')};
        m_radio.advertisements.push_back({0, advertisement});
        advertisement.localName = "ZORVO";
        m_radio.advertisements.push_back({0, advertisement});

        MessageCapture log;
        BluetoothDeviceDiscoveryAgent agent;
        Trace trace(agent);
        agent.start();
        QTRY_VERIFY(trace.finished());
        QStringList kinds;
        // Removal and finish events are dropped, and each advertisement is reduced to "adv", so a
        // row states only which reports came through and in what order.
        for (const QString &event : qAsConst(trace.events))
            if (!event.startsWith(QLatin1String("remove")) && !event.startsWith(QLatin1String("finished")))
                kinds << (event.startsWith(QLatin1String("adv")) ? QStringLiteral("adv") : event);
        QCOMPARE(kinds, reported);
        QCOMPARE(log.matching(QStringLiteral("^Bad format of advertisement: ZORVO;;X;;00:00:00:00:00:01;;")).size(), 1);
        if (!warning.isEmpty())
            QCOMPARE(log.count(warning), 1);
    }

    // The system ended the search (an adapter switched off): the run goes
    // on to its end, and says why it lists nothing.
    void aSearchStoppedBySystemIsTold()
    {
        // With both watchers reporting status 5, the scripted master is never read. The run still
        // ends with removeInactive, an empty removal and finished -1, and unavailable is emitted
        // once.
        m_radio.addMaster("ZORVO HUBRO", 0x1ull, 1);
        m_radio.deviceStatus = 5; // aborted
        m_radio.advertisementStatus = 5;
        BluetoothDeviceDiscoveryAgent agent;
        Trace trace(agent);
        QSignalSpy told(&agent, &BluetoothDeviceDiscoveryAgent::unavailable);
        agent.start();
        QTRY_VERIFY(trace.finished());
        QCOMPARE(trace.events, (QStringList{QStringLiteral("removeInactive"), QStringLiteral("removed "),
                                            QStringLiteral("finished -1")}));
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.at(0).at(0).toString(),
                 QStringLiteral("the system stopped the Bluetooth search (is the Bluetooth adapter switched off?)"));
    }

    void watcherStatusesGateTheReading()
    {
        m_radio.addMaster("ZORVO HUBRO", 0x1ull, 1);
        // Neither status lets the watchers be read, so no device or advertisement reaches the
        // trace. The device watcher's status is logged by name.
        m_radio.deviceStatus = 3;        // stopping
        m_radio.advertisementStatus = 2; // stopping
        MessageCapture log;
        BluetoothDeviceDiscoveryAgent agent;
        Trace trace(agent);
        agent.start();
        QTRY_VERIFY(trace.finished());
        QCOMPARE(trace.events, (QStringList{QStringLiteral("removeInactive"), QStringLiteral("removed "),
                                            QStringLiteral("finished -1")}));
        QCOMPARE(log.count(QStringLiteral("Device watcher status: STOPPING")), 1);
    }

    // In the row "answered late", support 3 is the supported answer, but it comes after 30 ms,
    // past the 20 ms adapter check. So it is handled as not ready, and the run finishes with 3.
    void adapterAnswers_data()
    {
        QTest::addColumn<int>("support");
        QTest::addColumn<int>("delay");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<int>("finished");
        QTest::addColumn<QString>("reason"); // what the dialog is told
        QTest::newRow("no adapter") << 1 << 0 << "Bluetooth adapter not found" << 1
                                    << "no Bluetooth adapter was found";
        QTest::newRow("no LE") << 2 << 0 << "BLE not supported" << 2
                               << "the Bluetooth adapter does not support Bluetooth LE";
        QTest::newRow("answered late") << 3 << 30 << "Bluetooth adapter not ready" << 3
                                       << "the Bluetooth adapter did not answer in time (Rescan asks again)";
        QTest::newRow("never answered") << 0 << 0 << "Bluetooth adapter not ready" << 0
                                        << "the Bluetooth adapter did not answer in time (Rescan asks again)";
        QTest::newRow("unknown value") << 7 << 0 << "BLE support is unknown" << -1
                                       << "the Bluetooth adapter gave an answer this program does not know (7)";
    }
    // Each row ends at the adapter check: the only event is the finish, and unavailable is emitted
    // exactly once with the row's reason.
    void adapterAnswers()
    {
        QFETCH(int, support);
        QFETCH(int, delay);
        QFETCH(QString, warning);
        QFETCH(int, finished);
        m_radio.support = support;
        m_radio.supportDelayMs = delay;
        m_radio.addMaster("ZORVO HUBRO", 0x1ull, 1);
        MessageCapture log;
        auto agent = std::make_unique<BluetoothDeviceDiscoveryAgent>();
        Trace trace(*agent);
        QStringList told; // the reasons, each before the end of the run
        // The lambda marks any reason that arrives after the finish with " (late)", so comparing
        // told with the bare reason proves the reason came first. The agent is the context, so the
        // lambda is disconnected when the agent goes.
        connect(agent.get(), &BluetoothDeviceDiscoveryAgent::unavailable, agent.get(),
                [&](const QString &reason) { told << reason + (trace.finished() ? QStringLiteral(" (late)") : QString()); });
        agent->start();
        QTRY_VERIFY(trace.finished());
        QCOMPARE(trace.events, QStringList{QStringLiteral("finished %1").arg(finished)});
        QFETCH(QString, reason);
        QCOMPARE(told, QStringList{reason});
        QCOMPARE(log.count(warning), 1);
        // No watching: the radio never had a device watcher started.
        QVERIFY(m_radio.last && !m_radio.last->hasDeviceWatcher());
        // Waiting three steps (120 ms) shows that no step runs after a run ended at the check.
        QTest::qWait(3 * BluetoothDeviceDiscoveryAgent::timings().step);
        QCOMPARE(trace.events.size(), 1);
        // The agent is deleted here, before trace and told, which its lambdas refer to, go out of
        // scope.
        agent.reset();
    }

    // A run that ended at the adapter check left its context; the next start
    // does not pile another one on it.
    void rescansDoNotPileUpContexts()
    {
        // Support 1 means no adapter, so each run ends at the check with "finished 1". Run n
        // therefore leaves exactly n events.
        m_radio.support = 1;
        auto agent = std::make_unique<BluetoothDeviceDiscoveryAgent>();
        Trace trace(*agent);
        for (int run = 1; run <= 3; ++run) {
            agent->start();
            QTRY_COMPARE(trace.events.size(), run);
            // One context stays alive across the three starts, and it is released only when the
            // agent is deleted.
            QCOMPARE(m_radio.alive, 1);
        }
        agent.reset();
        QCOMPARE(m_radio.alive, 0);
    }

    // The device dialog's rescan: a run started from the end of the last one,
    // at once or at the next turn of the event loop, is a whole run of its
    // own, and the library is let go at its end.
    void restartedFromItsEnd_data()
    {
        QTest::addColumn<bool>("queued");
        QTest::newRow("at once") << false;
        QTest::newRow("queued") << true;
    }
    void restartedFromItsEnd()
    {
        QFETCH(bool, queued);
        m_radio.addMaster("ZORVO HUBRO", 0xC0FFEE000001ull, 5150);
        BluetoothDeviceDiscoveryAgent agent;
        Trace trace(agent);
        // starts++ == 1 holds only at the first finish, so exactly one restart happens.
        int starts = 1;
        // With a direct connection, start() is called from inside the finish emission. The queued
        // row calls it at the next turn of the event loop.
        connect(
            &agent, &DeviceDiscoveryAgent::discoveryFinished, &agent,
            [&] {
                if (starts++ == 1)
                    agent.start();
            },
            queued ? Qt::QueuedConnection : Qt::DirectConnection);
        agent.start();
        QTRY_COMPARE(trace.events.count(QStringLiteral("finished -1")), 2);
        const QStringList run{QStringLiteral("device ZORVO HUBRO|C0:FF:EE:00:00:01|BluetoothLE#C0:FF:EE:00:00:01"),
                              QStringLiteral("adv C0:FF:EE:00:00:01|") + MasterInfo,
                              QStringLiteral("removeInactive"), QStringLiteral("removed "),
                              QStringLiteral("finished -1")};
        // The second run repeats the first exactly, so nothing found in the first run carries over
        // into it.
        QCOMPARE(trace.events, run + run);
        QCOMPARE(m_radio.alive, 0);
    }

    void deletedMidRun_data()
    {
        QTest::addColumn<int>("afterMs");
        // 5 ms falls before the 20 ms adapter check. The 70 ms row falls between the first step at
        // 40 ms and the second at 80 ms.
        QTest::newRow("before the adapter check") << 5;
        QTest::newRow("between the steps") << 70;
    }
    // The agent is held by a raw pointer so that it is deleted at an exact moment. signalsAfter
    // counts only finishes that come once deleted is set, and receiver outlives the agent as the
    // connection's context.
    void deletedMidRun()
    {
        QFETCH(int, afterMs);
        m_radio.addMaster("ZORVO HUBRO", 0x1ull, 1);
        QObject receiver;
        int signalsAfter = 0;
        bool deleted = false;
        auto *agent = new BluetoothDeviceDiscoveryAgent;
        connect(agent, &DeviceDiscoveryAgent::discoveryFinished, &receiver, [&] { signalsAfter += deleted; });
        agent->start();
        QTest::qWait(afterMs);
        delete agent;
        deleted = true;
        QCOMPARE(m_radio.alive, 0);
        // Six steps (240 ms) cover any timer the deleted agent could have left behind.
        QTest::qWait(6 * BluetoothDeviceDiscoveryAgent::timings().step);
        QCOMPARE(signalsAfter, 0);
    }

    void aMissingLibraryEndsTheRun_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("warnings");
        QTest::addColumn<QString>("reason"); // what the agent tells, a pattern
        // "empty" selects a fresh temporary folder. The other row uses the without-export folder
        // beside the test binary.
        QTest::newRow("no file")
            << "empty"
            << QStringList{"^Bluetooth device discovery agent can't start: file .*/Lookout/release/libLookout.so not "
                           "found$"}
            << "^the library .*/Lookout/release/libLookout.so was not found$";
        QTest::newRow("an export missing") << "without-export"
                                           << QStringList{"^Can't resolve BLE advertisement watcher API: ",
                                                          "^Can't init BLE advertisement watcher$"}
                                           << "^the library .*/without-export/libLookout.so lacks functions this "
                                              "program needs$";
    }
    // A library failure ends the run inside start(), with no context made. A second start, once
    // the folder override is cleared, binds the library and reports the missing adapter instead.
    void aMissingLibraryEndsTheRun()
    {
        QFETCH(QString, folder);
        QFETCH(QStringList, warnings);
        QFETCH(QString, reason);
        QTemporaryDir empty;
        BleLibraries::setFolderForTesting(folder == QLatin1String("empty")
                                              ? empty.path()
                                              : QCoreApplication::applicationDirPath() + QLatin1Char('/') + folder);
        MessageCapture log;
        // made_ is sampled so that the check below shows the failed start made no context.
        const int contexts = m_radio.made_;
        BluetoothDeviceDiscoveryAgent agent;
        Trace trace(agent);
        QSignalSpy told(&agent, &BluetoothDeviceDiscoveryAgent::unavailable);
        agent.start();
        // No QTRY here: the finish must already have been emitted by the time start() returns.
        QCOMPARE(trace.events, QStringList{QStringLiteral("finished -1")});
        QCOMPARE(told.size(), 1);
        QVERIFY2(QRegularExpression(reason).match(told.at(0).at(0).toString()).hasMatch(),
                 qPrintable(told.at(0).at(0).toString()));
        for (const QString &warning : warnings)
            QCOMPARE(log.matching(warning).size(), 1);
        QCOMPARE(m_radio.made_, contexts);

        // Found later: the next start binds it.
        BleLibraries::setFolderForTesting(QString());
        // Support 1 makes the second run end at the adapter check, which gives a known reason to
        // compare.
        m_radio.support = 1;
        agent.start();
        QTRY_COMPARE(trace.events.size(), 2);
        QCOMPARE(trace.events.last(), QStringLiteral("finished 1"));
        // The library is no reason any more; the missing adapter is.
        QCOMPARE(told.size(), 2);
        QCOMPARE(told.at(1).at(0).toString(), QStringLiteral("no Bluetooth adapter was found"));
    }

    void withoutTheLibrariesNothingStarts()
    {
        // With availability forced to 0, start() finishes at once with -1. ignoreMessage also
        // fails the test if the expected warning is never emitted.
        BleLibraries::setAvailableForTesting(0);
        QTest::ignoreMessage(QtWarningMsg, "Current OS do not support Bluetooth connection with device");
        BluetoothDeviceDiscoveryAgent agent;
        Trace trace(agent);
        agent.start();
        QCOMPARE(trace.events, QStringList{QStringLiteral("finished -1")});
    }
};

// The tests need no GUI, so QTEST_GUILESS_MAIN is used, which runs them under a QCoreApplication.
QTEST_GUILESS_MAIN(BluetoothDiscoveryTest)
#include "tst_bluetoothdiscovery.moc"
