// The live device connection end to end: a scripted master on a
// pseudo-terminal, the serial link and its thread, the master item, the
// device poller and the device classes.
#include "blelibraries.h"
#include "connectionfixture.h"
#include "connectionowner.h"
#include "connectionusers.h"
#include "copyclock.h"
#include "deviceitem.h"
#include "frame.h"
#include "mastersim.h"
#include "messagecapture.h"
#include "notices.h"
#include "updateping.h"

#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <memory>

Q_DECLARE_METATYPE(FakeMaster::Layout)
// The firmware library declares it with its upload manager, which is not linked here.

namespace {

// A 125-address master's devices: the classes of types 3, 4 and 32, plain
// ones, a repeater (30) and a device behind it, and the last address.
QList<SimDevice> deviceMix()
{
    return {simDevice(0, 4),         simDevice(1, 3),  simDevice(2, 32),          simDevice(5, 12),
            simDevice(9, 30, 0x10), simDevice(10, 20, 0x10), simDevice(77, 32), simDevice(124, 4)};
}

// The pointer a signal carried, without looking at the object (it may be gone).
template <class T>
T *pointerIn(const QVariant &value)
{
    return *static_cast<T *const *>(value.constData());
}

QList<int> addressesOf(const QList<DeviceItem *> &items)
{
    QList<int> addresses;
    for (DeviceItem *item : items)
        addresses << item->deviceId();
    return addresses;
}

QList<int> range(int from, int count)
{
    QList<int> list;
    for (int i = 0; i < count; ++i)
        list << from + i;
    return list;
}

QByteArray le32(quint32 value)
{
    QByteArray data;
    for (int i = 0; i < 4; ++i)
        data.append(char((value >> (8 * i)) & 0xFF));
    return data;
}

// The master answers its first status request with `first`, then with its
// status; copies the link sends again go unanswered.
void answerStatusFirstWith(SimMaster &sim, const QByteArray &first)
{
    auto pending = std::make_shared<std::atomic<bool>>(true);
    const QByteArray status = statusAnswer(healthyRecord());
    sim.setScript(PT_HUBRO_INFO, [pending, first, status](const FakeMaster::Received &request) {
        if (request.resent)
            return QVector<FakeMaster::Reply>{};
        return QVector<FakeMaster::Reply>{FakeMaster::Reply(pending->exchange(false) ? first : status)};
    });
}

// The master does not hear its first status request, answers the copy with
// `copy`, and later requests with its status.
void answerStatusCopyWith(SimMaster &sim, const QByteArray &copy)
{
    auto requests = std::make_shared<std::atomic<int>>(0);
    const QByteArray status = statusAnswer(healthyRecord());
    sim.setScript(PT_HUBRO_INFO, [requests, copy, status](const FakeMaster::Received &request) {
        const int n = request.resent ? requests->load() : ++*requests;
        if (n > 1)
            return QVector<FakeMaster::Reply>{FakeMaster::Reply(status)};
        return QVector<FakeMaster::Reply>{request.resent ? FakeMaster::Reply(copy) : FakeMaster::Reply::dropped()};
    });
}

// A connection with its master, its devices and the signals it gave.
struct Run
{
    explicit Run(const hubroInfo_t &status, FakeMaster::Layout layout = FakeMaster::Layout::Serial,
                 const QList<SimDevice> &devices = deviceMix())
        : sim(status, layout), expected(devices)
    {
        for (const SimDevice &device : devices)
            sim.setDevice(device);
    }

    ConnectionType kind() const { return sim.fake.layout() == FakeMaster::Layout::Serial ? Serial : Kastrel; }

    // Connects and waits for the master and every device.
    void connectAll()
    {
        QVERIFY(sim.fake.isValid());
        QVERIFY(connection.connectToMaster(kind(), sim.address(), MasterOrdinary));
        QTRY_COMPARE(masterConnected.size(), 1);
        QTRY_COMPARE(deviceConnected.size(), expected.size());
        QCOMPARE(masterRequested.size(), 1);
    }

    // Waits until every request sent so far has been answered: a marker
    // request goes after them on the same link.
    void drainLink()
    {
        bool answered = false;
        connection.interface()->sendPacket(QByteArray(1, char(PT_USB_TEST_OK)), [&answered](const Packet &) {
            answered = true;
            return true;
        });
        QTRY_VERIFY(answered);
    }

    // Nothing in flight from then on (the poller stopped, the link drained),
    // so what the master sends by itself comes unsolicited.
    void quieten()
    {
        connection.poller()->onMasterDisconnected();
        drainLink();
    }

    // A packet the master sends by itself.
    void push(const QByteArray &packet) { sim.fake.writeRaw(sim.fake.wrap(0xEE, packet)); }

    // The master connected with its devices and quietened (`connected`), or
    // opened answering its status request with `updateAnswer`, a packet of
    // its update mode. Returns the sequence byte on which the master's own
    // packets of its update come clear of the link's requests.
    quint8 openForUpdate(bool connected, const QByteArray &updateAnswer)
    {
        if (connected) {
            connectAll();
            if (QTest::currentTestFailed())
                return 0;
            quieten();
            // Clear of the next request's.
            return quint8(sim.fake.received().constLast().sequence + 128);
        }
        answerStatusFirstWith(sim, updateAnswer);
        QSignalSpy updating(&connection, &Connection::masterUpdating);
        [&] {
            QVERIFY(connection.connectToMaster(Serial, sim.address(), MasterOrdinary));
            QTRY_COMPARE(updating.size(), 1);
        }();
        return 0; // the status request's, on a fresh link
    }

    SimMaster sim;
    QList<SimDevice> expected;
    DeviceConnection connection;
    QSignalSpy masterRequested{&connection, &Connection::masterRequested};
    QSignalSpy masterConnected{&connection, &Connection::masterConnected};
    QSignalSpy masterDisconnected{&connection, &Connection::masterDisconnected};
    QSignalSpy masterRestarted{&connection, &Connection::masterRestarted};
    QSignalSpy deviceConnected{&connection, &Connection::deviceConnected};
    QSignalSpy deviceRemoved{&connection, &Connection::deviceRemoved};
    QSignalSpy deviceStateChanged{&connection, &Connection::deviceStateChanged};
    QSignalSpy connectionLost{&connection, &Connection::connectionLost};
};

// Connects a run; when that fails the calling test ends there, before it
// reaches for items that are not there.
#define CONNECT_ALL(run) \
    do { \
        (run).connectAll(); \
        if (QTest::currentTestFailed()) \
            return; \
    } while (false)

hubroInfo_t firmwareZeroRecord()
{
    hubroInfo_t info = healthyRecord();
    info.wMK2FWVer = 0;
    return info;
}

// The delay of the master's reading after its update's end, for one test.
struct RereadAfter
{
    explicit RereadAfter(int ms) : saved(DeviceConnection::timings())
    {
        DeviceConnection::Timings timings = saved;
        timings.rereadAfterUpdate = ms;
        DeviceConnection::setTimings(timings);
    }
    ~RereadAfter() { DeviceConnection::setTimings(saved); }
    const DeviceConnection::Timings saved;
};

// The master item's timings, for one test.
struct MasterTimings
{
    explicit MasterTimings(const HubroItem::Timings &timings) { HubroItem::setTimings(timings); }
    ~MasterTimings() { HubroItem::setTimings(fastTimings()); }
};

QByteArray packetOf(PacketType type)
{
    return QByteArray(1, char(type));
}

QByteArray packetOf(PacketType type, quint32 remaining)
{
    return packetOf(type) + le32(remaining);
}

// The master's update progress told, as "stage percent" (erase, check,
// write, verify, end, stop).
QStringList progressTold(const QSignalSpy &progress)
{
    static const char *const stages[] = {"erase", "check", "write", "verify", "end", "stop"};
    QStringList told;
    for (const QList<QVariant> &signal : progress) {
        const int stage = int(signal.at(0).value<FirmwareUploadTypes::uploadStatus_t>());
        told << QStringLiteral("%1 %2")
                    .arg(QLatin1String(stage >= 0 && stage < 6 ? stages[stage] : "?"))
                    .arg(signal.at(1).toInt());
    }
    return told;
}

// A 32-device master with hardware 6: no event reading.
hubroInfo_t hubro32Hw6Record()
{
    hubroInfo_t info = hubro32Record();
    info.bHWVer = 6;
    return info;
}

} // namespace

class DeviceConnectionTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { prepareConnectionTests(); }
    // The largest stage counts of the master's update are kept for the
    // program run: each test starts without them.
    void init() { DeviceConnection::resetUpdateCountersForTesting(); }
    // Items a connection released go now, not with the next test.
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void connectsWithEveryDevice_data()
    {
        QTest::addColumn<FakeMaster::Layout>("layout");
        QTest::newRow("serial") << FakeMaster::Layout::Serial;
        QTest::newRow("wired bus") << FakeMaster::Layout::KastrelAt4;
    }
    void connectsWithEveryDevice()
    {
        QFETCH(FakeMaster::Layout, layout);
        Run run(healthyRecord(), layout);
        CONNECT_ALL(run);
        DeviceConnection &c = run.connection;

        QVERIFY(c.isConnected());
        QCOMPARE(c.portName(), run.sim.address());
        QCOMPARE(c.connectionType(), run.kind());
        HubroItem *master = c.master();
        QVERIFY(master);
        QCOMPARE(run.masterConnected.first().first().value<HubroItem *>(), master);
        QCOMPARE(c.device(255), master);
        QCOMPARE(master->maxDeviceCount(), 125);

        // One sweep of every address; the devices in address order.
        run.drainLink();
        QCOMPARE(run.sim.infoRequests().mid(0, 125), range(0, 125));
        const QList<int> expected{0, 1, 2, 5, 9, 10, 77, 124};
        QList<int> signalled;
        for (const QList<QVariant> &args : qAsConst(run.deviceConnected))
            signalled << args.first().value<DeviceItem *>()->deviceId();
        QCOMPARE(signalled, expected);
        QCOMPARE(addressesOf(c.devices()), expected);
        QCOMPARE(master->connectedDevices(), expected.size());
        QCOMPARE(c.device(3), nullptr);

        // Each type got its class, its record and its state bytes.
        QCOMPARE(c.device(0)->metaObject()->className(), "DI_Tirun");
        QCOMPARE(c.device(1)->metaObject()->className(), "DI_Dralo");
        QCOMPARE(c.device(2)->metaObject()->className(), "DI_security");
        QCOMPARE(c.device(5)->metaObject()->className(), "DeviceItem");
        QCOMPARE(c.device(10)->rlValue(), quint32(0x10)); // behind the repeater at 9
        QCOMPARE(c.device(9)->deviceType(), 30);
        QCOMPARE(c.device(124)->serialNumber(), quint32(100124));
        QCOMPARE(c.device(124)->stateBlock(), run.sim.device(124).state);
        QCOMPARE(c.device(5)->connectionState(), int(DeviceOnline));

        // One configuration-file object per device.
        QList<int> ids;
        for (const QJsonValue &value : c.devicesJArray())
            ids << value.toObject().value(QStringLiteral("id")).toInt();
        QCOMPARE(ids, expected);

        // The master answers event reads: events it is. The answer comes
        // after the sweep's last reply, so it may still be on its way.
        QTRY_VERIFY(c.poller()->isTimerActive());
        QCOMPARE(c.poller()->mode(), DevicePoller::Mode::EventRead);
        QCOMPARE(c.poller()->timerInterval(), 40);
    }

    void eventsKeepItemsCurrent()
    {
        Run run(healthyRecord());
        CONNECT_ALL(run);
        DeviceConnection &c = run.connection;

        SimDevice changed = run.sim.device(5);
        changed.state[3] = char(0x55);
        run.sim.setDevice(changed);
        run.sim.raiseEvent(5);
        QTRY_COMPARE(c.device(5)->stateBlock(), changed.state);

        // A device that drops off line reports its new state.
        SimDevice lost = run.sim.device(77);
        lost.record.linkState = 1;
        run.sim.setDevice(lost);
        run.sim.raiseEvent(77);
        QTRY_COMPARE(run.deviceStateChanged.size(), 1);
        QCOMPARE(run.deviceStateChanged.first().first().value<ConnectionState>(), DeviceNotOnlineLost);
        QCOMPARE(c.device(77)->connectionState(), int(DeviceNotOnlineLost));

        // A forced read without an event.
        SimDevice forced = run.sim.device(9);
        forced.state[0] = char(0x01);
        run.sim.setDevice(forced);
        emit c.device(9)->forceReadData(9);
        QTRY_COMPARE(c.device(9)->stateBlock(), forced.state);

        QCOMPARE(run.deviceConnected.size(), run.expected.size()); // no item made twice
        QCOMPARE(run.sim.fake.receivedCount(PT_DELETE_DEVICE), 0);
    }

    void pollingKeepsItemsCurrent_data()
    {
        QTest::addColumn<bool>("firmwareZero");
        QTest::addColumn<int>("eventReads");
        QTest::addColumn<int>("interval");
        // Not asked: polling starts at once, at the polling interval.
        QTest::newRow("firmware 0.0") << true << 0 << 5;
        // Asked and refused: the interval chosen before the answer stays.
        QTest::newRow("event reads refused") << false << 1 << 40;
    }
    void pollingKeepsItemsCurrent()
    {
        QFETCH(bool, firmwareZero);
        QFETCH(int, eventReads);
        QFETCH(int, interval);
        Run run(firmwareZero ? firmwareZeroRecord() : healthyRecord());
        run.sim.setEventsSupported(false);
        CONNECT_ALL(run);
        DeviceConnection &c = run.connection;
        // The refusal answers the request sent after the sweep: it may come
        // after the last device.
        QTRY_COMPARE(c.poller()->mode(), DevicePoller::Mode::Polling);
        QTRY_VERIFY(c.poller()->isTimerActive());
        QCOMPARE(c.poller()->timerInterval(), interval);

        SimDevice changed = run.sim.device(5);
        changed.state[3] = char(0x66);
        run.sim.setDevice(changed);
        QTRY_COMPARE(c.device(5)->stateBlock(), changed.state);
        // Requests, not transmissions: a loaded machine may see one re-sent.
        QSet<int> eventRequests;
        for (const FakeMaster::Received &r : run.sim.fake.received())
            if (r.type() == PT_NEW_EVENTS_READ)
                eventRequests.insert(r.sequence);
        QCOMPARE(eventRequests.size(), eventReads);

        // The ring goes on after the sweep's last address with address 0.
        QTRY_VERIFY(run.sim.infoRequests().indexOf(0, 125) > 0);
        const QList<int> asked = run.sim.infoRequests();
        QCOMPARE(asked.at(asked.indexOf(0, 125) - 1), 124);
    }

    void emptyAddressRemovesTheItemOnly()
    {
        Run run(healthyRecord());
        CONNECT_ALL(run);
        DeviceConnection &c = run.connection;
        DeviceItem *raw = c.device(5);
        QPointer<DeviceItem> item = raw;
        // Events are read once the poller reads them; an event raised before
        // may go with the first reading's answer.
        QTRY_COMPARE(c.poller()->mode(), DevicePoller::Mode::EventRead);
        QTRY_VERIFY(c.poller()->isTimerActive());
        run.drainLink();

        run.sim.dropDevice(5);
        run.sim.raiseEvent(5);
        QTRY_COMPARE(run.deviceRemoved.size(), 1);
        QCOMPARE(pointerIn<DeviceItem>(run.deviceRemoved.first().first()), raw);
        QCOMPARE(c.device(5), nullptr);
        QCOMPARE(c.master()->connectedDevices(), run.expected.size() - 1);
        for (const QJsonValue &value : c.devicesJArray())
            QVERIFY(value.toObject().value(QStringLiteral("id")).toInt() != 5);
        QCOMPARE(c.devicesJArray().size(), run.expected.size() - 1);
        QTRY_VERIFY(item.isNull()); // released later
        // The master was not asked to delete anything.
        QCOMPARE(run.sim.fake.receivedCount(PT_DELETE_DEVICE), 0);
    }

    // The answer to the first event read carries events too: a device the
    // master dropped while it was swept is read again and goes.
    void firstEventAnswerCounts()
    {
        Run run(healthyRecord());
        QHash<quint8, QByteArray> answers;
        for (int radio = 0; radio < 125; ++radio)
            answers.insert(quint8(radio), run.sim.infoAnswer(quint8(radio)));
        auto asked = std::make_shared<int>(0);
        run.sim.setScript(PT_GET_DEV_INFO, [answers, asked](const FakeMaster::Received &request) {
            const quint8 radio = quint8(request.packet.at(1));
            // Device 5 is gone after its first answer.
            if (radio == 5 && (*asked)++ > 0)
                return QVector<FakeMaster::Reply>{FakeMaster::Reply(QByteArray(1, char(PT_GET_DEV_INFO_ACK)) + char(5))};
            return QVector<FakeMaster::Reply>{FakeMaster::Reply(answers.value(radio))};
        });
        run.sim.raiseEvent(5);
        CONNECT_ALL(run);
        DeviceConnection &c = run.connection;
        QTRY_COMPARE(run.deviceRemoved.size(), 1);
        QCOMPARE(c.device(5), nullptr);
        QCOMPARE(c.poller()->mode(), DevicePoller::Mode::EventRead);
    }

    void removeDeviceAsksTheMaster_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("removed");
        QTest::newRow("acknowledged") << int(PT_DELETE_DEVICE_ACK) << true;
        QTest::newRow("refused") << int(PT_UNKNOWN_REQ_ERROR) << false;
    }
    void removeDeviceAsksTheMaster()
    {
        QFETCH(int, answer);
        QFETCH(bool, removed);
        Run run(healthyRecord());
        run.sim.setDeleteAnswer(quint8(answer));
        CONNECT_ALL(run);
        DeviceConnection &c = run.connection;
        DeviceItem *item = c.device(2);

        c.removeDeviceItem(item);
        run.drainLink();
        QCOMPARE(run.sim.fake.requestCount(PT_DELETE_DEVICE), 1);
        for (const FakeMaster::Received &r : run.sim.fake.received())
            if (r.type() == PT_DELETE_DEVICE)
                QCOMPARE(r.packet, QByteArray::fromHex("0b02"));
        QCOMPARE(run.deviceRemoved.size(), removed ? 1 : 0);
        QCOMPARE(c.device(2) == nullptr, removed);
    }

    void rebootReconnects_data()
    {
        QTest::addColumn<FakeMaster::Layout>("layout");
        QTest::newRow("serial") << FakeMaster::Layout::Serial;
        QTest::newRow("wired bus") << FakeMaster::Layout::KastrelAt4;
    }
    void rebootReconnects()
    {
        QFETCH(FakeMaster::Layout, layout);
        Run run(healthyRecord(), layout);
        CONNECT_ALL(run);
        DeviceConnection &c = run.connection;
        QPointer<HubroItem> oldMaster = c.master();

        // What the connection holds when it reports the reboot, read as it
        // reports it: a loaded machine may let the short reconnect time-out
        // pass before a test polling afterwards looks.
        struct Rebooting
        {
            bool seen = false, noMaster = false, noDevices = false, noInterface = false, pending = false;
            QString address;
        } rebooting;
        connect(&c, &Connection::masterRestarted, &c, [&c, &rebooting] {
            rebooting.seen = true;
            rebooting.noMaster = c.master() == nullptr;
            rebooting.noDevices = c.devices().isEmpty();
            rebooting.noInterface = c.interface() == nullptr;
            rebooting.pending = c.isReconnectPending();
            rebooting.address = c.reconnectAddress();
        });
        c.restartMaster(150);
        QTRY_COMPARE(run.masterRestarted.size(), 1);
        QCOMPARE(run.masterRestarted.first().first().toInt(), 150);
        QVERIFY(rebooting.seen);
        QVERIFY(rebooting.noMaster);
        QVERIFY(rebooting.noDevices);
        QVERIFY(rebooting.noInterface);
        QVERIFY(rebooting.pending);
        // On the wired bus the bus address stays part of it.
        QCOMPARE(rebooting.address, run.sim.address());

        QTRY_COMPARE(run.masterConnected.size(), 2);
        QTRY_COMPARE(run.deviceConnected.size(), 2 * run.expected.size());
        QVERIFY(oldMaster.isNull());
        QVERIFY(c.master());
        QCOMPARE(c.portName(), run.sim.address());
        QCOMPARE(c.connectionType(), run.kind());
        QCOMPARE(addressesOf(c.devices()).size(), run.expected.size());
        QCOMPARE(c.devicesJArray().size(), run.expected.size());
        QCOMPARE(run.sim.fake.receivedCount(PT_HUBRO_INFO) >= 2, true);
        QCOMPARE(run.masterDisconnected.size(), 0);
    }

    void breakReconnectKeepsItClosed()
    {
        Run run(healthyRecord());
        CONNECT_ALL(run);
        DeviceConnection &c = run.connection;
        // Long enough that the break comes first however loaded the machine.
        c.restartMaster(60000);
        QTRY_COMPARE(run.masterRestarted.size(), 1);
        QVERIFY(c.isReconnectPending());
        c.breakReconnect();
        QVERIFY(!c.isReconnectPending());
        QVERIFY(!run.masterRequested.wait(400));
        QCOMPARE(c.interface(), nullptr);
    }

    // A master behind a converter that writes 20 bytes at a time, its devices'
    // states holding whole frames and text rich in start bytes: every device is
    // read, the link holds.
    void twentyBytePiecesReadEveryDevice()
    {
        QList<SimDevice> devices;
        for (const quint8 radio : {0, 3, 17, 40, 64, 99, 124}) {
            SimDevice device = simDevice(radio, radio % 2 ? 12 : 20);
            device.state = QByteArray::fromHex("f000") + buildSerialFrame(quint8(radio + 1), QByteArray::fromHex("06aa"))
                + QByteArray("\"a\": \"\"\"\", \"b\": \"\\\"\\\"\"");
            devices << device;
        }
        Run run(healthyRecord(), FakeMaster::Layout::Serial, devices);
        run.sim.setPieceSize(20);
        CONNECT_ALL(run);
        DeviceConnection &c = run.connection;
        run.drainLink();
        QCOMPARE(run.sim.infoRequests().mid(0, 125), range(0, 125));
        for (const SimDevice &device : qAsConst(devices))
            QCOMPARE(c.device(device.record.radioAddress)->stateBlock(), device.state);
        QCOMPARE(run.connectionLost.size(), 0);
    }

    // The loss is told while the items are still there (for whoever says
    // why); then the connection goes down by itself.
    void silenceLosesTheLinkWithItemsKept()
    {
        Run run(healthyRecord());
        CONNECT_ALL(run);
        DeviceConnection &c = run.connection;
        QPointer<DeviceItem> item = c.device(0);
        bool connectedWhenLost = true;
        bool masterWhenLost = false;
        int devicesWhenLost = 0;
        int disconnectsWhenLost = -1;
        connect(&c, &Connection::connectionLost, this, [&] {
            connectedWhenLost = c.isConnected();
            masterWhenLost = c.master();
            devicesWhenLost = c.devices().size();
            disconnectsWhenLost = run.masterDisconnected.size();
        });

        run.sim.setSilent(true);
        QVERIFY(run.connectionLost.wait(5000));
        QVERIFY(!connectedWhenLost);
        QVERIFY(masterWhenLost);
        QCOMPARE(devicesWhenLost, run.expected.size());
        QCOMPARE(disconnectsWhenLost, 0);

        QCOMPARE(run.masterDisconnected.size(), 1);
        QCOMPARE(c.master(), nullptr);
        QVERIFY(c.devices().isEmpty());
        QCOMPARE(c.interface(), nullptr);
        QVERIFY(!c.poller()->isActive());
        QTRY_VERIFY(item.isNull());
        QCOMPARE(run.connectionLost.size(), 1);
        QCOMPARE(run.masterDisconnected.size(), 1);
    }

    // A lost link reaches whoever follows the owner, and the process-wide
    // users, with no window: the link's end is told while its master is
    // still held, then the master goes and the connection is down. A
    // master that could not be read ends the same way.
    void lostLinkReachesEveryoneWithoutAWindow_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("master silent") << "silent";
        QTest::newRow("line hung up") << "hung up";
        QTest::newRow("status answer too short") << "short";
    }
    void lostLinkReachesEveryoneWithoutAWindow()
    {
        QFETCH(QString, how);
        SimMaster sim(healthyRecord());
        sim.setDevice(simDevice(3, 4));
        if (how == QLatin1String("short"))
            sim.truncateStatusAnswer(1);
        ConnectionOwner owner;
        auto *connection = new DeviceConnection;
        owner.replace(connection);
        QStringList told;
        QObject userContext;
        ConnectionUsers::User user;
        user.masterGone = [&told] { told << QStringLiteral("user: gone"); };
        ConnectionUsers::join(&userContext, user);
        bool heldWhenLost = false;
        QString whyWhenLost;
        connect(&owner, &ConnectionOwner::connectionLost, this, [&] {
            told << QStringLiteral("lost");
            heldWhenLost = owner.hasMaster() && connection->master();
            whyWhenLost = connection->errorString();
        });
        connect(&owner, &ConnectionOwner::masterGone, this, [&told](bool rebooting) {
            told << (rebooting ? QStringLiteral("gone: rebooting") : QStringLiteral("gone"));
        });
        connect(&owner, &ConnectionOwner::masterDisconnected, this,
                [&told] { told << QStringLiteral("disconnected"); });
        QSignalSpy connected(&owner, &ConnectionOwner::masterConnected);

        QVERIFY(connection->connectToMaster(Serial, sim.address(), MasterOrdinary));
        QPointer<DeviceItem> device;
        if (how != QLatin1String("short")) {
            QVERIFY(connected.wait(10000));
            QTRY_VERIFY_WITH_TIMEOUT((device = connection->device(3)), 10000);
            if (how == QLatin1String("silent"))
                sim.setSilent(true);
            else
                sim.fake.hangUp();
        }
        QTRY_VERIFY_WITH_TIMEOUT(told.contains(QStringLiteral("disconnected")), 10000);
        QCOMPARE(told, (QStringList{"lost", "gone", "user: gone", "disconnected"}));
        QCOMPARE(heldWhenLost, how != QLatin1String("short"));
        QCOMPARE(whyWhenLost.isEmpty(), how != QLatin1String("short"));
        QVERIFY(!owner.hasMaster());
        QCOMPARE(owner.current(), connection);
        QCOMPARE(connection->master(), nullptr);
        QCOMPARE(connection->interface(), nullptr);
        QVERIFY(connection->devices().isEmpty());
        QTRY_VERIFY(device.isNull());
        QCOMPARE(told.size(), 4);
    }

    void hubro32ConnectsWithItsShortAnswer()
    {
        QList<SimDevice> devices{simDevice(0, 4), simDevice(7, 3, 0x10), simDevice(31, 12)};
        Run run(hubro32Hw6Record(), FakeMaster::Layout::Serial, devices);
        CONNECT_ALL(run);
        DeviceConnection &c = run.connection;
        QCOMPARE(c.master()->maxDeviceCount(), 32);
        QCOMPARE(c.master()->deviceType(), 0);

        // Hardware below 7: polling without asking, started at once.
        QCOMPARE(run.sim.fake.receivedCount(PT_NEW_EVENTS_READ), 0);
        QCOMPARE(c.poller()->mode(), DevicePoller::Mode::Polling);
        QVERIFY(c.poller()->isTimerActive());
        QTRY_VERIFY(run.sim.infoRequests().indexOf(0, 32) > 0);
        const QList<int> asked = run.sim.infoRequests();
        QCOMPARE(asked.mid(0, 32), range(0, 32));
        // The ring goes on with address 0 after the last one.
        QCOMPARE(asked.at(asked.indexOf(0, 32) - 1), 31);

        // The short record: state from byte 14, record bytes 13-19 zero.
        QCOMPARE(c.device(7)->stateBlock(), run.sim.device(7).state);
        QCOMPARE(c.device(7)->rlValue(), quint32(0));
        QCOMPARE(c.device(7)->serialNumber(), quint32(100007));
    }

    void shortStatusAnswerMakesNoMaster()
    {
        Run run(healthyRecord());
        run.sim.truncateStatusAnswer(1); // 77 record bytes from a 125-device master
        QVERIFY(run.connection.connectToMaster(Serial, run.sim.address(), MasterOrdinary));
        QTRY_COMPARE(run.masterRequested.size(), 1);
        // Not a silent dead end: the connection ends and says why. It lets
        // its link go by itself, so no request can follow the answer here.
        QTRY_COMPARE(run.connectionLost.size(), 1);
        QCOMPARE(run.connection.master(), nullptr);
        QCOMPARE(run.masterConnected.size(), 0);
        QCOMPARE(run.connection.errorString(),
                 QStringLiteral("The master's status answer is too short (79 bytes): the master cannot be read."));
    }

    void secondMasterConnectedWiresThePollerOnce()
    {
        Run run(healthyRecord());
        CONNECT_ALL(run);
        DeviceConnection &c = run.connection;
        run.drainLink();
        QCOMPARE(run.sim.infoRequests().size(), 125);

        // The master item reports itself connected again (as after a password removal).
        emit c.master()->connected();
        QCOMPARE(run.masterConnected.size(), 2);
        run.drainLink();
        QCOMPARE(run.sim.infoRequests().size(), 250);
        QCOMPARE(run.deviceConnected.size(), run.expected.size());
        QCOMPARE(c.devicesJArray().size(), run.expected.size());
    }

    void updateProgress_data()
    {
        QTest::addColumn<QList<quint32>>("remaining");
        QTest::addColumn<QList<int>>("percent");
        QTest::newRow("counting down") << QList<quint32>{1000, 500, 0} << QList<int>{0, 50, 100};
        QTest::newRow("first packet empty") << QList<quint32>{0} << QList<int>{100};
        QTest::newRow("a later, smaller update") << QList<quint32>{1000, 0, 250} << QList<int>{0, 100, 75};
        QTest::newRow("truncated") << QList<quint32>{3, 2} << QList<int>{0, 33};
    }
    void updateProgress()
    {
        QFETCH(QList<quint32>, remaining);
        QFETCH(QList<int>, percent);
        quint32 counter = 0;
        QList<int> got;
        for (const quint32 value : remaining)
            got << DeviceConnection::updateProgress(counter, value);
        QCOMPARE(got, percent);
    }

    void coreUpdatePacketsReportProgress()
    {
        Run run(healthyRecord());
        CONNECT_ALL(run);
        DeviceConnection &c = run.connection;
        run.quieten();

        QSignalSpy progress(&c, &Connection::masterCoreUpdateProgress);
        QSignalSpy upload(&c, &Connection::startUpload);
        run.push(QByteArray(1, char(PT_FW_UPDATE_ERASE)) + le32(200));
        run.push(QByteArray(1, char(PT_FW_UPDATE_ERASE)) + le32(50));
        run.push(QByteArray(1, char(PT_FW_UPDATE_BUSY)) + le32(0));
        run.push(QByteArray(1, char(PT_FW_UPLOAD_READY)));
        QTRY_COMPARE(progress.size(), 3);
        QTRY_COMPARE(upload.size(), 1);
        QCOMPARE(progress.at(0).at(0).value<FirmwareUploadTypes::uploadStatus_t>(), FirmwareUploadTypes::Erasing);
        QCOMPARE(progress.at(0).at(1).toInt(), 0);
        QCOMPARE(progress.at(1).at(1).toInt(), 75);
        QCOMPARE(progress.at(2).at(0).value<FirmwareUploadTypes::uploadStatus_t>(), FirmwareUploadTypes::Writing);
        QCOMPARE(progress.at(2).at(1).toInt(), 100);

        // Done: the master is asked for its status again a little later.
        const int statusRequests = run.sim.fake.receivedCount(PT_HUBRO_INFO);
        run.push(QByteArray(1, char(PT_FW_UPDATE_ACK)));
        QTRY_COMPARE(progress.size(), 4);
        QCOMPARE(progress.at(3).at(0).value<FirmwareUploadTypes::uploadStatus_t>(), FirmwareUploadTypes::Finished);
        QCOMPARE(progress.at(3).at(1).toInt(), 100);
        QTRY_VERIFY(run.sim.fake.receivedCount(PT_HUBRO_INFO) > statusRequests);
    }

    // A device-update ping answered late is sent again, and the master
    // answers both copies: the late acknowledgement is no end of the
    // master's own update, which would read it anew (and end a batch), also
    // while the poller asks on. The master's own end on the ping's sequence
    // byte still reads it: once no copy is owed, or once their time is over.
    void lateSecondAnswerIsNoUpdateEnd_data()
    {
        QTest::addColumn<bool>("polling");
        QTest::addColumn<bool>("answeredLate"); // else the first copy goes unanswered
        QTest::newRow("poller quiet") << false << true;
        QTest::newRow("poller running") << true << true;
        QTest::newRow("poller running, the first copy unanswered") << true << false;
    }
    void lateSecondAnswerIsNoUpdateEnd()
    {
        QFETCH(bool, polling);
        QFETCH(bool, answeredLate);
        ManualCopyClock clock;
        Run run(healthyRecord());
        CONNECT_ALL(run);
        DeviceConnection &c = run.connection;
        if (!polling)
            run.quieten();
        // The first copy answered three time-outs late (or never), the others at once.
        const int timeout = DeviceConnection::timings().transmitTimeout;
        run.sim.setScript(PT_FW_UPDATE_PING, pingAnsweredLateFirst(answeredLate ? 3 * timeout : -1));
        QSignalSpy progress(&c, &Connection::masterCoreUpdateProgress);
        UpdatePing ping(c.interface());
        QTRY_COMPARE(ping.answers, 1);
        const int statusRequests = run.sim.fake.requestCount(PT_HUBRO_INFO);
        if (answeredLate) {
            // Every copy the master got is answered.
            QTRY_COMPARE(ping.lateAnswers, run.sim.fake.receivedCount(PT_FW_UPDATE_PING) - 1);
            QVERIFY(ping.lateAnswers >= 1);
        } else {
            QVERIFY(run.sim.fake.receivedCount(PT_FW_UPDATE_PING) >= 2);
            run.drainLink();
        }
        // The connection heard each before this test did.
        QCOMPARE(progress.size(), 0);
        QVERIFY(!c.isRereadPending());
        QCOMPARE(run.masterDisconnected.size(), 0);
        QCOMPARE(ping.answers, 1);

        // A copy still owed holds the master's own packets of its kind back
        // only until the copies' time is over.
        if (!answeredLate)
            clock.passEveryWindow();
        QPointer<HubroItem> master = c.master();
        run.sim.fake.writeRaw(run.sim.fake.wrap(ping.sequence, QByteArray(1, char(PT_FW_UPDATE_ACK))));
        QTRY_COMPARE(progress.size(), 1);
        QCOMPARE(progress.at(0).at(0).value<FirmwareUploadTypes::uploadStatus_t>(), FirmwareUploadTypes::Finished);
        QTRY_COMPARE(run.masterConnected.size(), 2);
        QVERIFY(run.sim.fake.requestCount(PT_HUBRO_INFO) > statusRequests);
        QCOMPARE(run.masterDisconnected.size(), 1);
        QTRY_VERIFY(master.isNull());
        QCOMPARE(run.connectionLost.size(), 0);
    }

    // A master busy with its firmware update answers the status request
    // from its update mode: nothing ends and nobody asks again; the link
    // takes the next request at once, and the answer counts as the same
    // packet unasked would.
    void statusAnsweredFromTheUpdateMode_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("stage"); // of the progress it shows; -1: none
        QTest::addColumn<int>("percent");
        QTest::newRow("verifying") << QByteArray(1, char(PT_FW_UPDATE_VERIFY)) + le32(300)
                                   << int(FirmwareUploadTypes::Verifying) << 0;
        QTest::newRow("verified") << QByteArray(1, char(PT_FW_UPDATE_VERIFY_OK)) << -1 << 0;
        QTest::newRow("erased") << QByteArray(1, char(PT_FW_UPDATE_ERASE_OK)) << -1 << 0;
        // The busy answers of the upload mode: followed as the update's own.
        QTest::newRow("erasing for an upload") << QByteArray(1, char(PT_FW_ERASE_BUSY)) + le32(500)
                                               << int(FirmwareUploadTypes::Erasing) << 0;
        QTest::newRow("checking the erase") << QByteArray(1, char(PT_FW_CHECK_ERASE_BUSY)) + le32(40)
                                            << int(FirmwareUploadTypes::CheckingErase) << 0;
        QTest::newRow("verifying an upload") << QByteArray(1, char(PT_FW_VERIFY_BUSY)) + le32(0)
                                             << int(FirmwareUploadTypes::Verifying) << 100;
    }
    void statusAnsweredFromTheUpdateMode()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, stage);
        QFETCH(int, percent);
        Run run(healthyRecord());
        run.sim.setScript(PT_HUBRO_INFO, [answer](const FakeMaster::Received &request) {
            if (request.resent)
                return QVector<FakeMaster::Reply>{};
            return QVector<FakeMaster::Reply>{FakeMaster::Reply(answer)};
        });
        DeviceConnection &c = run.connection;
        QSignalSpy updating(&c, &Connection::masterUpdating);
        QSignalSpy progress(&c, &Connection::masterCoreUpdateProgress);
        QVERIFY(c.connectToMaster(Serial, run.sim.address(), MasterOrdinary));
        QTRY_COMPARE(updating.size(), 1);
        QVERIFY(c.interface());
        run.drainLink();
        QCOMPARE(run.sim.fake.requestCount(PT_HUBRO_INFO), 1);
        QVERIFY(c.interface());
        QCOMPARE(c.master(), nullptr);
        QVERIFY(c.isMasterUpdatingFirmware());
        QCOMPARE(c.errorString(), QString());
        QCOMPARE(run.connectionLost.size(), 0);
        QCOMPARE(run.masterDisconnected.size(), 0);
        QCOMPARE(progress.size(), stage < 0 ? 0 : 1);
        if (stage >= 0) {
            QCOMPARE(int(progress.first().at(0).value<FirmwareUploadTypes::uploadStatus_t>()), stage);
            QCOMPARE(progress.first().at(1).toInt(), percent);
        }
    }

    // A master read again after its update that is still busy stays as it
    // is, with its devices; the next acknowledgement reads it anew.
    void masterKeptWhileStillUpdating()
    {
        Run run(healthyRecord());
        CONNECT_ALL(run);
        DeviceConnection &c = run.connection;
        run.quieten();
        auto busy = std::make_shared<std::atomic<bool>>(true);
        const QByteArray status = statusAnswer(healthyRecord());
        run.sim.setScript(PT_HUBRO_INFO, [busy, status](const FakeMaster::Received &request) {
            if (request.resent)
                return QVector<FakeMaster::Reply>{};
            return QVector<FakeMaster::Reply>{
                FakeMaster::Reply(busy->exchange(false) ? QByteArray(1, char(PT_FW_UPDATE_BUSY)) + le32(0) : status)};
        });
        QPointer<HubroItem> master = c.master();
        const int devices = c.devices().size();
        QSignalSpy updating(&c, &Connection::masterUpdating);

        run.push(QByteArray(1, char(PT_FW_UPDATE_ACK)));
        QTRY_COMPARE(updating.size(), 1);
        QCOMPARE(c.master(), master.data());
        QCOMPARE(c.devices().size(), devices);
        QCOMPARE(run.masterDisconnected.size(), 0);
        QCOMPARE(run.connectionLost.size(), 0);

        run.push(QByteArray(1, char(PT_FW_UPDATE_ACK)));
        QTRY_COMPARE(run.masterConnected.size(), 2);
        QTRY_VERIFY(master.isNull());
        QVERIFY(c.master());
        QCOMPARE(run.masterDisconnected.size(), 1);
        QCOMPARE(updating.size(), 1);
        QCOMPARE(run.connectionLost.size(), 0);
    }

    // A master answering from its update mode is followed to the end of its
    // update and then read, whichever busy answer it gave; what it sends by
    // itself comes on the status request's sequence byte, as a master's own
    // packets may.
    void updatingMasterIsReadAtItsEnd_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("firstUnheard"); // the copy of the status request answered
        const QList<QPair<const char *, QByteArray>> answers{
            {"writing", QByteArray(1, char(PT_FW_UPDATE_BUSY)) + le32(900)},
            {"starting", QByteArray(1, char(PT_FW_UPDATE_START))},
            {"erasing for an upload", QByteArray(1, char(PT_FW_ERASE_BUSY)) + le32(900)},
            {"checking the erase", QByteArray(1, char(PT_FW_CHECK_ERASE_BUSY)) + le32(900)},
            {"verifying an upload", QByteArray(1, char(PT_FW_VERIFY_BUSY)) + le32(900)}};
        for (const auto &answer : answers) {
            QTest::newRow(answer.first) << answer.second << false;
            // The master's own packets come while the copy's answers may: of
            // the copy's kind, one is taken for its answer, the others pass.
            QTest::newRow(qPrintable(QStringLiteral("%1, the first request unheard").arg(answer.first)))
                << answer.second << true;
        }
    }
    void updatingMasterIsReadAtItsEnd()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, firstUnheard);
        ManualCopyClock clock;
        Run run(healthyRecord());
        if (firstUnheard)
            answerStatusCopyWith(run.sim, answer);
        else
            answerStatusFirstWith(run.sim, answer);
        DeviceConnection &c = run.connection;
        QSignalSpy updating(&c, &Connection::masterUpdating);
        QSignalSpy failed(&c, &Connection::masterUpdateFailed);
        QSignalSpy progress(&c, &Connection::masterCoreUpdateProgress);
        QVERIFY(c.connectToMaster(Serial, run.sim.address(), MasterOrdinary));
        QTRY_COMPARE(updating.size(), 1);
        QVERIFY(c.isMasterUpdatingFirmware());

        const quint8 sequence = run.sim.fake.received().constFirst().sequence;
        if (firstUnheard)
            QVERIFY(run.sim.fake.received().at(1).resent);
        const QList<QByteArray> ownPackets{QByteArray(1, char(PT_FW_UPDATE_ERASE)) + le32(10),
                                           QByteArray(1, char(PT_FW_UPDATE_BUSY)) + le32(5),
                                           QByteArray(1, char(PT_FW_UPDATE_VERIFY)) + le32(0),
                                           QByteArray(1, char(PT_FW_UPDATE_ACK))};
        for (const QByteArray &own : ownPackets)
            run.sim.fake.writeRaw(run.sim.fake.wrap(sequence, own));
        QTRY_COMPARE(run.masterConnected.size(), 1);
        QTRY_COMPARE(run.deviceConnected.size(), run.expected.size());
        QVERIFY(!c.isMasterUpdatingFirmware());
        QCOMPARE(progress.constLast().at(0).value<FirmwareUploadTypes::uploadStatus_t>(),
                 FirmwareUploadTypes::Finished);
        QCOMPARE(run.sim.fake.requestCount(PT_HUBRO_INFO), 2);
        QCOMPARE(updating.size(), 1);
        QCOMPARE(failed.size(), 0);
        QCOMPARE(run.connectionLost.size(), 0);
    }

    // A failed update is no refusal: it is told once, in words, the link
    // stays, and a new attempt is followed to the master's reading.
    void updateFailureIsToldAndTheLinkKept_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("asAnswer"); // else pushed during the update
        for (const int error : {int(PT_FW_UPDATE_ERROR), int(PT_FW_UPDATE_DATA_ERROR),
                                int(PT_FW_UPDATE_TASK_CREATE_ERROR), int(PT_FW_UPDATE_TIMEOUT)}) {
            const QByteArray name(packetTypeName(quint8(error)));
            QTest::newRow(QByteArray(name + ", the status answer").constData()) << error << true;
            QTest::newRow(QByteArray(name + ", during the update").constData()) << error << false;
        }
    }
    void updateFailureIsToldAndTheLinkKept()
    {
        QFETCH(int, error);
        QFETCH(bool, asAnswer);
        Run run(healthyRecord());
        answerStatusFirstWith(run.sim, asAnswer ? QByteArray(1, char(error))
                                                : QByteArray(1, char(PT_FW_UPDATE_BUSY)) + le32(100));
        DeviceConnection &c = run.connection;
        QSignalSpy updating(&c, &Connection::masterUpdating);
        QSignalSpy failed(&c, &Connection::masterUpdateFailed);
        QVERIFY(c.connectToMaster(Serial, run.sim.address(), MasterOrdinary));
        const quint8 sequence = 0; // the status request's, on a fresh link
        if (!asAnswer) {
            QTRY_COMPARE(updating.size(), 1);
            run.sim.fake.writeRaw(run.sim.fake.wrap(sequence, QByteArray(1, char(error))));
        }
        QTRY_COMPARE(failed.size(), 1);
        QVERIFY(failed.constFirst().at(0).toString().contains(QLatin1String(packetTypeName(quint8(error)))));
        QVERIFY(failed.constFirst().at(0).toString().startsWith(
            QLatin1String("The master reports that its firmware update failed")));
        QVERIFY(!c.isMasterUpdatingFirmware());
        // Told once: the same error again says nothing new.
        run.sim.fake.writeRaw(run.sim.fake.wrap(sequence, QByteArray(1, char(error))));
        run.drainLink();
        QCOMPARE(failed.size(), 1);
        QVERIFY(c.interface());
        QCOMPARE(c.master(), nullptr);
        QCOMPARE(c.errorString(), QString());
        QCOMPARE(run.connectionLost.size(), 0);
        QCOMPARE(run.masterDisconnected.size(), 0);

        // The master tries again, from its start, and this time its update ends.
        run.sim.fake.writeRaw(run.sim.fake.wrap(sequence, QByteArray(1, char(PT_FW_UPDATE_START))));
        run.sim.fake.writeRaw(run.sim.fake.wrap(sequence, QByteArray(1, char(PT_FW_UPDATE_BUSY)) + le32(5)));
        QTRY_COMPARE(updating.size(), asAnswer ? 1 : 2);
        QVERIFY(c.isMasterUpdatingFirmware());
        run.sim.fake.writeRaw(run.sim.fake.wrap(sequence, QByteArray(1, char(PT_FW_UPDATE_ACK))));
        QTRY_COMPARE(run.masterConnected.size(), 1);
        QVERIFY(!c.isMasterUpdatingFirmware());
        QCOMPARE(failed.size(), 1);
        QCOMPARE(run.connectionLost.size(), 0);
    }

    // A status request answered by the update's end reads the master again,
    // once; the same answer again asks no more and is told.
    void updateEndAnsweredAgainIsNotAskedAgain()
    {
        Run run(healthyRecord());
        run.sim.setScript(PT_HUBRO_INFO, [](const FakeMaster::Received &request) {
            if (request.resent)
                return QVector<FakeMaster::Reply>{};
            return QVector<FakeMaster::Reply>{FakeMaster::Reply(QByteArray(1, char(PT_FW_UPDATE_ACK)))};
        });
        DeviceConnection &c = run.connection;
        QSignalSpy updating(&c, &Connection::masterUpdating);
        QSignalSpy failed(&c, &Connection::masterUpdateFailed);
        QSignalSpy progress(&c, &Connection::masterCoreUpdateProgress);
        QVERIFY(c.connectToMaster(Serial, run.sim.address(), MasterOrdinary));
        QTRY_COMPARE(failed.size(), 1);
        QCOMPARE(run.sim.fake.requestCount(PT_HUBRO_INFO), 2);
        QVERIFY(!c.isRereadPending());
        QVERIFY(!c.isMasterUpdatingFirmware());
        QCOMPARE(progress.size(), 1); // "finished" once, not for each answer
        QCOMPARE(updating.size(), 1);
        QVERIFY(c.interface());
        QCOMPARE(run.connectionLost.size(), 0);
        run.drainLink();
        QCOMPARE(run.sim.fake.requestCount(PT_HUBRO_INFO), 2);
    }

    // A master that repeats the end of its update is read once, as long
    // after its first end as after a single one: the ends that follow
    // neither put the reading off nor add one, and "finished" is told once.
    void repeatedUpdateEndReadsTheMasterOnce_data()
    {
        QTest::addColumn<bool>("connected"); // else answering from its update mode as it is opened
        QTest::newRow("opened while updating") << false;
        QTest::newRow("connected") << true;
    }
    void repeatedUpdateEndReadsTheMasterOnce()
    {
        QFETCH(bool, connected);
        const int rereadMs = 1500;
        RereadAfter reread(rereadMs);
        Run run(healthyRecord());
        DeviceConnection &c = run.connection;
        QSignalSpy progress(&c, &Connection::masterCoreUpdateProgress);
        const quint8 own = run.openForUpdate(connected, packetOf(PT_FW_UPDATE_BUSY, 900));
        if (QTest::currentTestFailed())
            return;
        const int requested = run.masterRequested.size();
        const int connects = run.masterConnected.size();
        progress.clear();

        // Its end, then the same again, ever more often than the reading's delay,
        // until it is read.
        const QByteArray end = run.sim.fake.wrap(own, packetOf(PT_FW_UPDATE_ACK));
        run.sim.fake.writeRaw(end);
        QTRY_COMPARE(progress.size(), 1);
        QTimer repeating;
        connect(&repeating, &QTimer::timeout, this, [&] { run.sim.fake.writeRaw(end); });
        connect(&c, &Connection::masterRequested, &repeating, &QTimer::stop);
        repeating.start(rereadMs / 10);
        QTRY_COMPARE_WITH_TIMEOUT(run.masterRequested.size(), requested + 1, 8 * rereadMs);
        repeating.stop();
        QTRY_COMPARE(run.masterConnected.size(), connects + 1);

        // Ends after its reading (its devices read, nothing in flight): nothing more.
        QTRY_COMPARE(run.deviceConnected.size(), (connected ? 2 : 1) * run.expected.size());
        run.quieten();
        for (int i = 0; i < 3; ++i)
            run.sim.fake.writeRaw(end);
        run.drainLink();
        QVERIFY(!c.isRereadPending());
        QCOMPARE(run.masterRequested.size(), requested + 1);
        QCOMPARE(run.sim.fake.requestCount(PT_HUBRO_INFO), 2);
        QCOMPARE(progress.size(), 1);
        QCOMPARE(progress.constFirst().at(0).value<FirmwareUploadTypes::uploadStatus_t>(),
                 FirmwareUploadTypes::Finished);
        QCOMPARE(run.masterConnected.size(), connects + 1);
        QCOMPARE(run.connectionLost.size(), 0);
    }

    // A connected master whose status refresh is answered by its update's
    // failure: told as the update failing, once, and not as a refusal; the
    // master stays. Any other refusal is one still.
    void refreshAnsweredByUpdateFailure_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("failure"); // told as the update's; empty: a refusal
        QTest::newRow("update error") << int(PT_FW_UPDATE_ERROR)
            << "The master reports that its firmware update failed (update error, PT_FW_UPDATE_ERROR).";
        QTest::newRow("bad data") << int(PT_FW_UPDATE_DATA_ERROR)
            << "The master reports that its firmware update failed (bad firmware data, PT_FW_UPDATE_DATA_ERROR).";
        QTest::newRow("not started") << int(PT_FW_UPDATE_TASK_CREATE_ERROR)
            << "The master reports that its firmware update failed (the update could not start, "
               "PT_FW_UPDATE_TASK_CREATE_ERROR).";
        QTest::newRow("time out") << int(PT_FW_UPDATE_TIMEOUT)
            << "The master reports that its firmware update failed (its time ran out, PT_FW_UPDATE_TIMEOUT).";
        QTest::newRow("its table failing") << int(PT_USB_DBASE_ERROR) << QString();
    }
    void refreshAnsweredByUpdateFailure()
    {
        QFETCH(int, answer);
        QFETCH(QString, failure);
        const QString refusedNotice = QStringLiteral("master-status-refused");
        Notices::closeAll();
        MasterTimings refreshing(fastTimings(30));
        Run run(healthyRecord());
        auto refreshes = std::make_shared<std::atomic<int>>(0);
        const QByteArray status = statusAnswer(healthyRecord());
        run.sim.setScript(PT_HUBRO_INFO, [refreshes, status, answer](const FakeMaster::Received &request) {
            if (request.resent)
                return QVector<FakeMaster::Reply>{};
            // The first answer connects it; the refreshes get the failure.
            return QVector<FakeMaster::Reply>{
                FakeMaster::Reply((*refreshes)++ == 0 ? status : QByteArray(1, char(answer)))};
        });
        DeviceConnection &c = run.connection;
        QSignalSpy failed(&c, &Connection::masterUpdateFailed);
        CONNECT_ALL(run);
        QPointer<HubroItem> master = c.master();

        // Several refreshes answered so.
        QTRY_VERIFY(*refreshes > 4);
        run.drainLink();
        if (failure.isEmpty()) {
            QCOMPARE(failed.size(), 0);
            QVERIFY(Notices::isStanding(refusedNotice));
        } else {
            QCOMPARE(failed.size(), 1);
            QCOMPARE(failed.constFirst().at(0).toString(), failure);
            QVERIFY(!Notices::isStanding(refusedNotice));
        }
        QCOMPARE(c.master(), master.data());
        QVERIFY(!c.isMasterUpdatingFirmware());
        QCOMPARE(run.masterDisconnected.size(), 0);
        QCOMPARE(run.connectionLost.size(), 0);
        Notices::closeAll();
    }

    // A connected master whose status refreshes are answered from its update
    // mode is updating itself: the answers count as its own packets do, its
    // progress told and its end reading it again.
    void refreshAnsweredFromTheUpdateMode_data()
    {
        QTest::addColumn<QList<QByteArray>>("answers"); // to the refreshes, in turn; then its status
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<int>("reads"); // of the master after its first
        QTest::newRow("its progress")
            << QList<QByteArray>{packetOf(PT_FW_UPDATE_BUSY, 1000), packetOf(PT_FW_UPDATE_BUSY, 500),
                                 packetOf(PT_FW_UPDATE_VERIFY, 100)}
            << QStringList{"write 0", "write 50", "verify 0"} << 0;
        QTest::newRow("its end")
            << QList<QByteArray>{packetOf(PT_FW_UPDATE_BUSY, 1000), packetOf(PT_FW_UPDATE_ACK)}
            << QStringList{"write 0", "end 100"} << 1;
        // The upload mode answers so while an upload of ours runs, which
        // tells its own progress.
        QTest::newRow("the upload mode's count")
            << QList<QByteArray>{packetOf(PT_FW_ERASE_BUSY, 300), packetOf(PT_FW_ERASE_BUSY, 150)} << QStringList{}
            << 0;
    }
    void refreshAnsweredFromTheUpdateMode()
    {
        QFETCH(QList<QByteArray>, answers);
        QFETCH(QStringList, shown);
        QFETCH(int, reads);
        RereadAfter reread(reads ? 300 : 600000);
        Run run(healthyRecord());
        auto left = std::make_shared<QList<QByteArray>>(answers);
        auto first = std::make_shared<bool>(true);
        const QByteArray status = statusAnswer(healthyRecord());
        run.sim.setScript(PT_HUBRO_INFO, [left, first, status](const FakeMaster::Received &request) {
            if (request.resent)
                return QVector<FakeMaster::Reply>{};
            if (std::exchange(*first, false) || left->isEmpty())
                return QVector<FakeMaster::Reply>{FakeMaster::Reply(status)};
            return QVector<FakeMaster::Reply>{FakeMaster::Reply(left->takeFirst())};
        });
        DeviceConnection &c = run.connection;
        QSignalSpy progress(&c, &Connection::masterCoreUpdateProgress);
        QSignalSpy failed(&c, &Connection::masterUpdateFailed);
        CONNECT_ALL(run);
        run.quieten();
        QPointer<HubroItem> master = c.master();
        for (int i = 0; i < answers.size(); ++i) {
            master->requestStatus();
            run.drainLink();
        }
        QCOMPARE(progressTold(progress), shown);
        QTRY_COMPARE(run.masterConnected.size(), 1 + reads);
        if (reads == 0)
            QCOMPARE(c.master(), master.data());
        QCOMPARE(run.sim.fake.requestCount(PT_HUBRO_INFO), 1 + answers.size() + reads);
        QCOMPARE(failed.size(), 0);
        QVERIFY(!Notices::isStanding(QStringLiteral("master-status-refused")));
        QCOMPARE(run.connectionLost.size(), 0);
    }

    // A refresh answered from the update mode among its copies and the
    // master's own packets. The poller runs while the refresh is answered: a
    // first copy never heard and the copy answered tell the progress once; a
    // first copy answered late, behind the copy's answer and the poller's, is
    // no progress again. The master's own packets, on sequence byte 0 and on
    // the refresh's, are its progress once the copies' time is over.
    void refreshAnswerAmongCopies_data()
    {
        QTest::addColumn<bool>("answeredLate"); // else the first copy goes unheard
        QTest::newRow("the first copy unheard") << false;
        QTest::newRow("the first copy answered late") << true;
    }
    void refreshAnswerAmongCopies()
    {
        QFETCH(bool, answeredLate);
        ManualCopyClock clock;
        Run run(healthyRecord());
        auto asked = std::make_shared<std::atomic<int>>(0);
        const QByteArray status = statusAnswer(healthyRecord());
        const int late = answeredLate ? 3 * DeviceConnection::timings().transmitTimeout : -1;
        run.sim.setScript(PT_HUBRO_INFO, [asked, status, late](const FakeMaster::Received &request) {
            // The first status request reads the master; the refresh after it
            // is answered from the update mode, its first copy late or never.
            const int index = request.resent ? *asked - 1 : (*asked)++;
            if (index == 0)
                return QVector<FakeMaster::Reply>{FakeMaster::Reply(status)};
            FakeMaster::Reply busy(packetOf(PT_FW_UPDATE_BUSY, 1000));
            if (!request.resent) {
                if (late < 0)
                    return QVector<FakeMaster::Reply>{};
                busy.delayMs = late;
            }
            return QVector<FakeMaster::Reply>{busy};
        });
        DeviceConnection &c = run.connection;
        QSignalSpy progress(&c, &Connection::masterCoreUpdateProgress);
        CONNECT_ALL(run);
        int lateAnswers = 0;
        QObject counting;
        connect(c.interface(), &ConnectionInterface::unsolicitedPacket, &counting, [&lateAnswers](const Packet &p) {
            if (!p.request.isEmpty() && packetTypeOf(p) == PT_FW_UPDATE_BUSY)
                ++lateAnswers;
        });

        const QPointer<HubroItem> master = c.master();
        master->requestStatus();
        QTRY_COMPARE(progress.size(), 1);
        uint8_t refreshSequence = 0;
        int copies = 0;
        for (const FakeMaster::Received &request : run.sim.fake.received()) {
            if (request.type() != PT_HUBRO_INFO)
                continue;
            copies = request.resent ? copies + 1 : 1;
            refreshSequence = request.sequence;
        }
        QVERIFY(copies >= 2);
        // Every copy the master got is answered, the poller's requests too.
        if (answeredLate)
            QTRY_COMPARE(lateAnswers, copies - 1);
        const int requests = run.sim.fake.receivedCount();
        QTRY_VERIFY(run.sim.fake.receivedCount() > requests + 2);
        run.drainLink();
        QCOMPARE(progressTold(progress), QStringList{"write 0"});

        run.quieten();
        clock.passEveryWindow();
        run.sim.fake.writeRaw(run.sim.fake.wrap(0, packetOf(PT_FW_UPDATE_BUSY, 500)));
        run.sim.fake.writeRaw(run.sim.fake.wrap(refreshSequence, packetOf(PT_FW_UPDATE_BUSY, 200)));
        QTRY_COMPARE(progress.size(), 3);
        QCOMPARE(progressTold(progress), (QStringList{"write 0", "write 50", "write 80"}));
        QCOMPARE(c.master(), master.data());
        QCOMPARE(run.connectionLost.size(), 0);
    }

    // A master that failed and tries again is updating again from its start,
    // whether it was read or is held while it updates: the failure goes.
    void triedAgainIsUpdating_data()
    {
        QTest::addColumn<bool>("connected"); // else answering from its update mode as it is opened
        QTest::addColumn<QByteArray>("again");
        for (const bool connected : {false, true}) {
            const char *const how = connected ? "read" : "held";
            QTest::newRow(qPrintable(QStringLiteral("%1: its start").arg(QLatin1String(how))))
                << connected << packetOf(PT_FW_UPDATE_START);
            QTest::newRow(qPrintable(QStringLiteral("%1: counting over").arg(QLatin1String(how))))
                << connected << packetOf(PT_FW_UPDATE_BUSY, 900);
        }
    }
    void triedAgainIsUpdating()
    {
        QFETCH(bool, connected);
        QFETCH(QByteArray, again);
        Run run(healthyRecord());
        DeviceConnection &c = run.connection;
        QSignalSpy updating(&c, &Connection::masterUpdating);
        QSignalSpy failed(&c, &Connection::masterUpdateFailed);
        const quint8 own = run.openForUpdate(connected, packetOf(PT_FW_UPDATE_START));
        if (QTest::currentTestFailed())
            return;
        for (const QByteArray &packet : {packetOf(PT_FW_UPDATE_BUSY, 1000), packetOf(PT_FW_UPDATE_BUSY, 500),
                                         packetOf(PT_FW_UPDATE_ERROR)})
            run.sim.fake.writeRaw(run.sim.fake.wrap(own, packet));
        QTRY_COMPARE(failed.size(), 1);
        QVERIFY(!c.isMasterUpdatingFirmware());
        const int before = updating.size();

        run.sim.fake.writeRaw(run.sim.fake.wrap(own, again));
        QTRY_COMPARE(updating.size(), before + 1);
        QVERIFY(c.isMasterUpdatingFirmware());
        run.drainLink();
        QCOMPARE(updating.size(), before + 1);
        QCOMPARE(failed.size(), 1);
        QCOMPARE(c.master() != nullptr, connected);
    }

    // One failure is told per attempt of the master's update: errors between
    // the progress it goes on reporting are the same attempt's; a new one
    // begins with its start, or with progress starting over (a stage's count
    // rising, or an earlier stage again), and its own failure is told. What a
    // failed attempt goes on counting is not shown as progress; a new
    // attempt's is.
    void oneFailureToldPerAttempt_data()
    {
        QTest::addColumn<QList<QByteArray>>("pushed"); // after the status answer, its start
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("updating"); // masterUpdating told
        QTest::addColumn<bool>("updatingAtEnd");
        QTest::addColumn<QStringList>("shown"); // the progress told, stage and percent
        const QByteArray error = packetOf(PT_FW_UPDATE_ERROR);
        QList<QByteArray> alternating;
        for (quint32 remaining = 100; remaining > 50; --remaining)
            alternating << packetOf(PT_FW_UPDATE_BUSY, remaining) << error;
        QTest::newRow("errors between its progress") << alternating << 1 << 1 << false << QStringList{"write 0"};
        QTest::newRow("errors between stages")
            << QList<QByteArray>{packetOf(PT_FW_UPDATE_ERASE, 10), error, packetOf(PT_FW_UPDATE_ERASE_OK), error,
                                 packetOf(PT_FW_UPDATE_BUSY, 80), error, packetOf(PT_FW_UPDATE_VERIFY, 80), error}
            << 1 << 1 << false << QStringList{"erase 0"};
        QTest::newRow("counting down after its error")
            << QList<QByteArray>{packetOf(PT_FW_UPDATE_BUSY, 100), packetOf(PT_FW_UPDATE_BUSY, 50), error,
                                 packetOf(PT_FW_UPDATE_BUSY, 45), packetOf(PT_FW_UPDATE_BUSY, 25)}
            << 1 << 1 << false << QStringList{"write 0", "write 50"};
        QTest::newRow("tried again from its start")
            << QList<QByteArray>{packetOf(PT_FW_UPDATE_BUSY, 100), error, packetOf(PT_FW_UPDATE_START),
                                 packetOf(PT_FW_UPDATE_BUSY, 100), error, error}
            << 2 << 2 << false << QStringList{"write 0", "write 0"};
        QTest::newRow("tried again, counting over")
            << QList<QByteArray>{packetOf(PT_FW_UPDATE_BUSY, 100), packetOf(PT_FW_UPDATE_BUSY, 50), error,
                                 packetOf(PT_FW_UPDATE_BUSY, 100), error}
            << 2 << 2 << false << QStringList{"write 0", "write 50", "write 0"};
        QTest::newRow("tried again from an earlier stage")
            << QList<QByteArray>{packetOf(PT_FW_UPDATE_VERIFY, 50), error, packetOf(PT_FW_UPDATE_ERASE, 10), error}
            << 2 << 2 << false << QStringList{"verify 0", "erase 0"};
        QTest::newRow("tried again, going on")
            << QList<QByteArray>{packetOf(PT_FW_UPDATE_BUSY, 100), error, packetOf(PT_FW_UPDATE_START),
                                 packetOf(PT_FW_UPDATE_ERASE, 10), packetOf(PT_FW_UPDATE_BUSY, 90)}
            << 1 << 2 << true << QStringList{"write 0", "erase 0", "write 10"};
    }
    void oneFailureToldPerAttempt()
    {
        QFETCH(QList<QByteArray>, pushed);
        QFETCH(int, failures);
        QFETCH(int, updating);
        QFETCH(bool, updatingAtEnd);
        QFETCH(QStringList, shown);
        Run run(healthyRecord());
        answerStatusFirstWith(run.sim, packetOf(PT_FW_UPDATE_START));
        DeviceConnection &c = run.connection;
        QSignalSpy updatingSpy(&c, &Connection::masterUpdating);
        QSignalSpy failed(&c, &Connection::masterUpdateFailed);
        QSignalSpy progress(&c, &Connection::masterCoreUpdateProgress);
        QVERIFY(c.connectToMaster(Serial, run.sim.address(), MasterOrdinary));
        QTRY_COMPARE(updatingSpy.size(), 1);
        const quint8 sequence = 0; // the status request's, on a fresh link
        for (const QByteArray &packet : qAsConst(pushed))
            run.sim.fake.writeRaw(run.sim.fake.wrap(sequence, packet));
        run.drainLink();
        QCOMPARE(failed.size(), failures);
        QCOMPARE(updatingSpy.size(), updating);
        QCOMPARE(c.isMasterUpdatingFirmware(), updatingAtEnd);
        QCOMPARE(progressTold(progress), shown);
        QVERIFY(c.interface());
        QCOMPARE(c.master(), nullptr);
        QCOMPARE(run.connectionLost.size(), 0);
    }

    // A failed attempt's end is told, and the master read after it, whether
    // it was read before or opened while updating; what it counted between
    // its failure and its end is not shown.
    void failedAttemptsEndIsTold_data()
    {
        QTest::addColumn<bool>("connected"); // else answering from its update mode as it is opened
        QTest::newRow("opened while updating") << false;
        QTest::newRow("connected") << true;
    }
    void failedAttemptsEndIsTold()
    {
        QFETCH(bool, connected);
        Run run(healthyRecord());
        DeviceConnection &c = run.connection;
        QSignalSpy progress(&c, &Connection::masterCoreUpdateProgress);
        QSignalSpy failed(&c, &Connection::masterUpdateFailed);
        const quint8 own = run.openForUpdate(connected, packetOf(PT_FW_UPDATE_START));
        if (QTest::currentTestFailed())
            return;
        const int connects = run.masterConnected.size();
        for (const QByteArray &packet : {packetOf(PT_FW_UPDATE_BUSY, 100), packetOf(PT_FW_UPDATE_BUSY, 50),
                                         packetOf(PT_FW_UPDATE_ERROR), packetOf(PT_FW_UPDATE_BUSY, 20)})
            run.sim.fake.writeRaw(run.sim.fake.wrap(own, packet));
        QTRY_COMPARE(failed.size(), 1);
        run.drainLink();
        QCOMPARE(progressTold(progress), (QStringList{"write 0", "write 50"}));

        run.sim.fake.writeRaw(run.sim.fake.wrap(own, packetOf(PT_FW_UPDATE_ACK)));
        QTRY_COMPARE(progress.size(), 3);
        QCOMPARE(progressTold(progress).constLast(), QStringLiteral("end 100"));
        QTRY_COMPARE(run.masterConnected.size(), connects + 1);
        QCOMPARE(failed.size(), 1);
        QCOMPARE(run.connectionLost.size(), 0);
    }

    // A master opened again while it is busy in a later upload shows that
    // upload's progress from its own count, not against an earlier, larger
    // one; the core update's stages are measured against the largest count
    // of the program run.
    void laterUploadMeasuredOnItsOwn_data()
    {
        QTest::addColumn<int>("busy");
        QTest::addColumn<int>("stage");
        QTest::addColumn<int>("laterPercent"); // at 300 after 900
        QTest::newRow("erasing for an upload") << int(PT_FW_ERASE_BUSY) << int(FirmwareUploadTypes::Erasing) << 0;
        QTest::newRow("checking the erase") << int(PT_FW_CHECK_ERASE_BUSY) << int(FirmwareUploadTypes::CheckingErase)
                                            << 0;
        QTest::newRow("verifying an upload") << int(PT_FW_VERIFY_BUSY) << int(FirmwareUploadTypes::Verifying) << 0;
        QTest::newRow("writing, the core update") << int(PT_FW_UPDATE_BUSY) << int(FirmwareUploadTypes::Writing)
                                                  << 66;
    }
    void laterUploadMeasuredOnItsOwn()
    {
        QFETCH(int, busy);
        QFETCH(int, stage);
        QFETCH(int, laterPercent);
        QList<int> percents;
        for (const quint32 remaining : {900u, 300u}) {
            Run run(healthyRecord());
            answerStatusFirstWith(run.sim, packetOf(PacketType(busy), remaining));
            DeviceConnection &c = run.connection;
            QSignalSpy progress(&c, &Connection::masterCoreUpdateProgress);
            QVERIFY(c.connectToMaster(Serial, run.sim.address(), MasterOrdinary));
            QTRY_COMPARE(progress.size(), 1);
            QCOMPARE(int(progress.constFirst().at(0).value<FirmwareUploadTypes::uploadStatus_t>()), stage);
            percents << progress.constFirst().at(1).toInt();
            QVERIFY(c.disconnectFromMaster());
        }
        QCOMPARE(percents, (QList<int>{0, laterPercent}));
    }

    // A packet with a password hash that comes unasked is logged with the hash masked.
    void unsolicitedPasswordPacketsAreMasked()
    {
        Run run(healthyRecord());
        CONNECT_ALL(run);
        run.quieten();
        MessageCapture log;
        const QByteArray hash = QByteArray::fromHex("a1b2c3d4e5f60718");
        run.sim.fake.writeRaw(run.sim.fake.wrap(0xEE, QByteArray(1, char(PT_PASSWORD_LOGIN)) + hash));
        run.sim.fake.writeRaw(run.sim.fake.wrap(0xEF, QByteArray(1, char(PT_PASSWORD_CHANGE)) + hash + hash));
        // Each is logged as it comes and again as no handler of its type.
        const QString login = QStringLiteral("unsolicited packet e0") + QStringLiteral(" **").repeated(9);
        const QString change = QStringLiteral("unsolicited packet e6") + QStringLiteral(" **").repeated(17);
        QTRY_COMPARE(log.matching(QStringLiteral("^unsolicited packet ")), (QStringList{login, login, change, change}));
    }

    void connectFailures_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("address");
        QTest::newRow("no such port") << int(Serial) << QStringLiteral("/nonexistent/tty");
        QTest::newRow("no such bus port") << int(Kastrel) << QStringLiteral("/nonexistent/tty:5");
        QTest::newRow("bluetooth, built without its libraries") << int(Bluetooth) << QStringLiteral("00:11:22:33:44:55");
        QTest::newRow("file") << int(File) << QStringLiteral("/tmp/x.conf");
        QTest::newRow("simulation") << int(Simulation) << QStringLiteral("/tmp/x.sim");
    }
    void connectFailures()
    {
        QFETCH(int, kind);
        QFETCH(QString, address);
        BleLibraries::setAvailableForTesting(0);
        DeviceConnection c;
        QSignalSpy requested(&c, &Connection::masterRequested);
        QVERIFY(!c.connectToMaster(ConnectionType(kind), address, MasterOrdinary));
        BleLibraries::setAvailableForTesting(-1);
        QCOMPARE(c.interface(), nullptr);
        QVERIFY(!c.isConnected());
        QCOMPARE(c.portName(), QString());
        QVERIFY(c.disconnectFromMaster()); // nothing to close
        QCoreApplication::processEvents();
        QCOMPARE(requested.size(), 0);
    }

    void disconnectReleasesEverything()
    {
        Run run(healthyRecord());
        CONNECT_ALL(run);
        DeviceConnection &c = run.connection;
        QPointer<HubroItem> master = c.master();
        QPointer<DeviceItem> item = c.device(124);
        c.setLogFilter({PT_GET_DEV_INFO});

        QVERIFY(c.disconnectFromMaster());
        QCOMPARE(run.masterDisconnected.size(), 1);
        QCOMPARE(c.master(), nullptr);
        QVERIFY(c.devices().isEmpty());
        QCOMPARE(c.interface(), nullptr);
        QVERIFY(!c.poller()->isTimerActive());
        QTRY_VERIFY(master.isNull() && item.isNull());
        QVERIFY(c.disconnectFromMaster());
        QCOMPARE(run.masterDisconnected.size(), 1);
    }

    // The first status request goes unheard; the master, busy with its
    // firmware update, answers the copy from its update mode. Its own
    // acknowledgement of the update's end, on the request's sequence byte
    // (0, the link's first), is no answer to a copy: the master is read.
    void updateEndOnTheStatusRequestsNumberReadsTheMaster()
    {
        Run run(healthyRecord());
        auto updated = std::make_shared<std::atomic<bool>>(false);
        run.sim.setScript(PT_HUBRO_INFO, statusWhileUpdating(statusAnswer(healthyRecord()), updated));
        DeviceConnection &c = run.connection;
        QSignalSpy updating(&c, &Connection::masterUpdating);
        QVERIFY(c.connectToMaster(Serial, run.sim.address(), MasterOrdinary));
        QTRY_COMPARE(updating.size(), 1);
        QVERIFY(c.interface());
        QCOMPARE(c.master(), nullptr);
        const QVector<FakeMaster::Received> received = run.sim.fake.received();
        QVERIFY(received.size() >= 2);
        QCOMPARE(received.at(0).sequence, uint8_t(0));
        QVERIFY(received.at(1).resent);

        *updated = true;
        run.sim.fake.writeRaw(run.sim.fake.wrap(0, QByteArray(1, char(PT_FW_UPDATE_ACK))));
        QTRY_COMPARE(run.masterConnected.size(), 1);
        QVERIFY(c.master());
        QCOMPARE(updating.size(), 1);
        QCOMPARE(run.connectionLost.size(), 0);
    }
};

QTEST_MAIN(DeviceConnectionTest)
#include "tst_deviceconnection.moc"
