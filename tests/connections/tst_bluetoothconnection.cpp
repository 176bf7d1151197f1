// The live connection over Bluetooth LE end to end: the Tether stand-in beside
// this program, a peripheral in the process passing the link's bytes to a
// simulated master on a pseudo-terminal and its replies back in notifications
// of 20 bytes; the master item, the poller and the device classes. Also the
// link lost, the master's restart with a new link, and a build without the
// libraries.
#include "blelibraries.h"
#include "blepeer.h"
#include "bluetoothfixture.h"
#include "copyclock.h"
#include "deviceitem.h"
#include "eventwait.h"
#include "mastersim.h"
#include "tetherinterface.h"
#include "updateping.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {
const QString Address = QStringLiteral("C0:FF:EE:00:00:01");

QList<SimDevice> devices()
{
    return {simDevice(0, 4), simDevice(1, 3), simDevice(2, 32), simDevice(9, 30, 0x10), simDevice(124, 4)};
}

struct Run
{
    explicit Run(BlePeripheral &peer)
        : sim(healthyRecord())
    {
        for (const SimDevice &device : devices())
            sim.setDevice(device);
        relayed = peer.relayTo(sim.fake.portName());
    }

    TetherInterface *link() const { return qobject_cast<TetherInterface *>(connection.interface()); }

    bool connectAll()
    {
        if (!relayed || !connection.connectToMaster(Bluetooth, Address, MasterOrdinary))
            return false;
        return runUntil([this] { return deviceConnected.size() == devices().size(); })
               && masterConnected.size() == 1;
    }

    SimMaster sim;
    bool relayed = false;
    DeviceConnection connection;
    QSignalSpy masterConnected{&connection, &Connection::masterConnected};
    QSignalSpy masterDisconnected{&connection, &Connection::masterDisconnected};
    QSignalSpy masterRestarted{&connection, &Connection::masterRestarted};
    QSignalSpy deviceConnected{&connection, &Connection::deviceConnected};
    QSignalSpy connectionLost{&connection, &Connection::connectionLost};
};

void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
} // namespace

class BluetoothConnectionTest : public QObject
{
    Q_OBJECT

    BlePeripheral m_peer;
    std::unique_ptr<MessageBoxRecorder> m_boxes;

private slots:
    void initTestCase()
    {
        prepareBluetoothConnectionTests();
        StandIns::setTether(&m_peer);
    }
    void init()
    {
        m_boxes = std::make_unique<MessageBoxRecorder>();
        m_peer.connectError.clear();
        BleLibraries::setAvailableForTesting(-1);
    }
    void cleanup()
    {
        m_boxes.reset();
        settle();
    }

    void connectsWithEveryDevice()
    {
        Run run(m_peer);
        QVERIFY(run.relayed);
        QVERIFY(run.connection.connectToMaster(Bluetooth, Address, MasterOrdinary));
        // Connected, not yet open: the state checks tell when it is ready.
        TetherInterface *link = run.link();
        QVERIFY(link);
        QVERIFY(link->isQuiet());
        QVERIFY(!run.connection.isConnected());
        QCOMPARE(run.connection.portName(), Address);
        QVERIFY(runUntil([&] { return run.masterConnected.size() == 1; }));
        QVERIFY(!link->isQuiet());
        QVERIFY(runUntil([&] { return run.deviceConnected.size() == devices().size(); }));
        QCOMPARE(run.connection.connectionType(), Bluetooth);
        QVERIFY(run.connection.master());
        QCOMPARE(run.connection.master()->serialNumber(), healthyRecord().dwSerialId);
        // The 83-byte status answer came in pieces and was read whole.
        QVERIFY(run.sim.fake.receivedCount(PT_HUBRO_INFO) >= 1);
        QCOMPARE(m_boxes->count(), 0);

        // The poller keeps up: nothing piles up behind the request in flight.
        int most = 0;
        QElapsedTimer clock;
        clock.start();
        runUntil([&] {
            most = std::max(most, link->pendingCount());
            return clock.elapsed() >= 300;
        });
        QVERIFY2(most <= 1, qPrintable(QString::number(most)));

        QVERIFY(run.connection.disconnectFromMaster());
        QCOMPARE(run.masterDisconnected.size(), 1);
        settle();
        QCOMPARE(m_peer.liveControllers, 0);
    }

    // A restart lets the link go; the new link after the wait works.
    void restartReconnectsWithANewLink()
    {
        Run run(m_peer);
        QVERIFY(run.connectAll());
        QPointer<TetherInterface> first = run.link();
        run.connection.restartMaster(150);
        QTRY_COMPARE(run.masterRestarted.size(), 1);
        QCOMPARE(run.connection.interface(), nullptr);
        QCOMPARE(run.connection.reconnectAddress(), Address);
        QVERIFY(runUntil([&] { return run.deviceConnected.size() == 2 * devices().size(); }));
        QCOMPARE(run.masterConnected.size(), 2);
        settle();
        QVERIFY(first.isNull());
        QCOMPARE(m_peer.liveControllers, 1);
        QVERIFY(run.link()->ownsLibraryObject());
        // Still answering after the old link is gone.
        bool answered = false;
        run.connection.interface()->sendPacket(QByteArray(1, char(PT_HUBRO_INFO)), [&answered](const Packet &p) {
            answered = uint8_t(p.data.at(0)) == PT_HUBRO_INFO_ACK;
            return answered;
        });
        QVERIFY(runUntil([&] { return answered; }));
        QCOMPARE(m_boxes->count(), 0);
        QVERIFY(run.connection.disconnectFromMaster());
    }

    void losingTheLinkTellsTheUser()
    {
        Run run(m_peer);
        QVERIFY(run.connectAll());
        // As on the serial link, the loss is told while the items are there;
        // then the connection goes down by itself.
        bool ownedWhenLost = true;
        bool masterWhenLost = false;
        connect(&run.connection, &Connection::connectionLost, this, [&] {
            ownedWhenLost = !run.link() || run.link()->ownsLibraryObject();
            masterWhenLost = run.connection.master();
        });
        m_peer.dropLink();
        QVERIFY(runUntil([&] { return run.connectionLost.size() == 1; }));
        QVERIFY(!ownedWhenLost);
        QVERIFY(masterWhenLost);
        QCOMPARE(run.masterDisconnected.size(), 1);
        QCOMPARE(run.connection.master(), nullptr);
        QCOMPARE(m_boxes->count(), 1);
        QCOMPARE(m_boxes->last().text, QStringLiteral("Unable to connect to BLE device."));
    }

    // A settings reset restarts the master: its link goes quietly.
    void aSettingsResetQuietsTheLink()
    {
        Run run(m_peer);
        QVERIFY(run.connectAll());
        QVERIFY(!run.link()->isQuiet());
        QVERIFY(QMetaObject::invokeMethod(run.connection.master(), "settingsResetStarted"));
        QVERIFY(run.link()->isQuiet());
        m_peer.dropLink();
        QVERIFY(runUntil([&] { return run.connectionLost.size() == 1; }));
        QCOMPARE(m_boxes->count(), 0);
    }

    // A new connect waits out the gap after the last link in an event loop:
    // the connection closed or gone meanwhile leaves no link and no master.
    void endedWhileTheConnectWaits_data()
    {
        QTest::addColumn<bool>("deleted"); // else closed
        QTest::newRow("closed") << false;
        QTest::newRow("deleted") << true;
    }
    void endedWhileTheConnectWaits()
    {
        QFETCH(bool, deleted);
        Run run(m_peer);
        QVERIFY(run.connectAll());
        QVERIFY(run.connection.disconnectFromMaster());
        DeviceConnection *connection = deleted ? new DeviceConnection : &run.connection;
        QPointer<DeviceConnection> alive(connection);
        QSignalSpy masterConnected(connection, &Connection::masterConnected);
        int ended = 0;
        QTimer::singleShot(0, this, [&] {
            ++ended;
            if (deleted)
                delete connection;
            else
                connection->forceDisconnect();
        });
        QVERIFY(!connection->connectToMaster(Bluetooth, Address, MasterOrdinary));
        QCOMPARE(ended, 1); // within the wait
        QCOMPARE(bool(alive), !deleted);
        if (!deleted)
            QCOMPARE(run.connection.interface(), nullptr);
        settle();
        QTRY_COMPARE(m_peer.liveControllers, 0);
        QCOMPARE(masterConnected.size(), 0);
        if (!deleted)
            QCOMPARE(run.connection.master(), nullptr);
        QCOMPARE(m_boxes->count(), 0);
    }

    void aFailedConnectLeavesNoLink()
    {
        Run run(m_peer);
        m_peer.connectError = QStringLiteral("Connection refused");
        QVERIFY(!run.connection.connectToMaster(Bluetooth, Address, MasterOrdinary));
        QCOMPARE(run.connection.interface(), nullptr);
        QCOMPARE(m_boxes->count(), 1);
        QCOMPARE(m_boxes->last().text, QStringLiteral("Unable to connect to BLE device."));
    }

    // The first status request goes unheard; the master, busy with its
    // firmware update, answers the copy from its update mode. Its own
    // acknowledgement of the update's end, on the request's sequence byte,
    // is no answer to a copy: the master is read.
    void updateEndOnTheStatusRequestsNumberReadsTheMaster()
    {
        Run run(m_peer);
        QVERIFY(run.relayed);
        auto updated = std::make_shared<std::atomic<bool>>(false);
        run.sim.setScript(PT_HUBRO_INFO, statusWhileUpdating(statusAnswer(healthyRecord()), updated));
        DeviceConnection &c = run.connection;
        QSignalSpy updating(&c, &Connection::masterUpdating);
        QVERIFY(c.connectToMaster(Bluetooth, Address, MasterOrdinary));
        QVERIFY(runUntil([&] { return updating.size() == 1; }));
        QVERIFY(c.interface());
        QCOMPARE(c.master(), nullptr);
        const QVector<FakeMaster::Received> received = run.sim.fake.received();
        QVERIFY(received.size() >= 2);
        QCOMPARE(received.at(0).type(), uint8_t(PT_HUBRO_INFO));
        QVERIFY(received.at(1).resent);
        QCOMPARE(run.sim.fake.requestCount(PT_HUBRO_INFO), 1);

        *updated = true;
        run.sim.fake.writeRaw(run.sim.fake.wrap(received.at(0).sequence, QByteArray(1, char(PT_FW_UPDATE_ACK))));
        QVERIFY(runUntil([&] { return run.masterConnected.size() == 1; }));
        QVERIFY(c.master());
        QCOMPARE(updating.size(), 1);
        QCOMPARE(run.connectionLost.size(), 0);
        QCOMPARE(m_boxes->count(), 0);
        QVERIFY(c.disconnectFromMaster());
    }

    // A device-update ping whose first write is answered three re-send
    // times late and whose copy is answered at once, while the poller asks
    // on: the late acknowledgement is no end of the master's own update. The
    // master's own end on the ping's sequence byte still reads it: once no
    // copy is owed, or once their time is over.
    void lateSecondAnswerIsNoUpdateEnd_data()
    {
        QTest::addColumn<bool>("answeredLate"); // else the first write goes unanswered
        QTest::newRow("answered late") << true;
        QTest::newRow("unanswered") << false;
    }
    void lateSecondAnswerIsNoUpdateEnd()
    {
        QFETCH(bool, answeredLate);
        ManualCopyClock clock;
        // Polling at a pace that keeps the 8-bit request numbers from coming
        // round to the ping's within the test.
        struct Restore
        {
            DevicePoller::Intervals saved = DevicePoller::intervals();
            ~Restore() { DevicePoller::setIntervals(saved); }
        } restore;
        DevicePoller::Intervals intervals = restore.saved;
        intervals.bluetooth = 20;
        DevicePoller::setIntervals(intervals);
        Run run(m_peer);
        QVERIFY(run.connectAll());
        DeviceConnection &c = run.connection;
        const int resend = TetherInterface::timings().resend;
        run.sim.setScript(PT_FW_UPDATE_PING, pingAnsweredLateFirst(answeredLate ? 3 * resend : -1));
        QSignalSpy progress(&c, &Connection::masterCoreUpdateProgress);
        UpdatePing ping(c.interface());
        QVERIFY(runUntil([&] { return ping.answers == 1; }));
        const int statusRequests = run.sim.fake.requestCount(PT_HUBRO_INFO);
        const int pings = run.sim.fake.receivedCount(PT_FW_UPDATE_PING);
        QVERIFY(pings >= 2);
        if (answeredLate) {
            // Every write the master got is answered.
            QVERIFY(runUntil([&] { return ping.lateAnswers == run.sim.fake.receivedCount(PT_FW_UPDATE_PING) - 1; }));
        } else {
            // The poller asks on meanwhile.
            const int requests = run.sim.fake.receivedCount();
            QVERIFY(runUntil([&] { return run.sim.fake.receivedCount() > requests + 2; }));
        }
        // The connection heard each before this test did.
        QCOMPARE(progress.size(), 0);
        QVERIFY(!c.isRereadPending());
        QCOMPARE(run.masterDisconnected.size(), 0);
        QCOMPARE(ping.answers, 1);

        if (!answeredLate)
            clock.passEveryWindow();
        QPointer<HubroItem> master = c.master();
        run.sim.fake.writeRaw(run.sim.fake.wrap(ping.sequence, QByteArray(1, char(PT_FW_UPDATE_ACK))));
        QVERIFY(runUntil([&] { return run.masterConnected.size() == 2; }));
        QCOMPARE(progress.size(), 1);
        QCOMPARE(progress.at(0).at(0).value<FirmwareUploadTypes::uploadStatus_t>(), FirmwareUploadTypes::Finished);
        QVERIFY(run.sim.fake.requestCount(PT_HUBRO_INFO) > statusRequests);
        QCOMPARE(run.masterDisconnected.size(), 1);
        QVERIFY(runUntil([&] { return master.isNull(); }));
        QCOMPARE(run.connectionLost.size(), 0);
        QCOMPARE(m_boxes->count(), 0);
        QVERIFY(c.disconnectFromMaster());
    }

    void withoutTheLibrariesBluetoothIsRefused()
    {
        BleLibraries::setAvailableForTesting(0);
        QTest::ignoreMessage(QtWarningMsg, "Connection type Bluetooth is not available");
        DeviceConnection connection;
        QVERIFY(!connection.connectToMaster(Bluetooth, Address, MasterOrdinary));
        QCOMPARE(connection.interface(), nullptr);
    }
};

QTEST_MAIN(BluetoothConnectionTest)
#include "tst_bluetoothconnection.moc"
