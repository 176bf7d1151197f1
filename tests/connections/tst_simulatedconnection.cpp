// The simulated connection on real simulation files in a temporary folder:
// refused files, the canned answers, a file edited on disk while the
// connection runs (written in place, replaced by rename, briefly missing),
// the serial counter and closing.

#include "appglobals.h"
#include "connectionfixture.h"
#include "deviceitem.h"
#include "filefollower.h"
#include "hubroitem.h"
#include "masterbench.h"
#include "mastersim.h"
#include "messagecapture.h"
#include "registerdeviceclasses.h"
#include "simulatedconnection.h"
#include "testsupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Two ways of writing a file: InPlace rewrites the existing file, while ByRename lets QSaveFile
// write a temporary file and rename it over the path on commit, so a watcher sees the file
// replaced.
enum class Save { InPlace, ByRename };

// Returns true only if the file opened, every byte was written and, for ByRename, the commit
// succeeded. Each test wraps it in QVERIFY, so a failed write stops the test at that point.
bool save(const QString &path, const QByteArray &contents, Save how = Save::InPlace)
{
    if (how == Save::ByRename) {
        QSaveFile file(path);
        // The && chain reaches commit() only after a full write. A QSaveFile that is never
        // committed is discarded, so a short write leaves the old file unchanged.
        return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size() && file.commit();
    }
    // For QFile, WriteOnly also truncates, so the same file on disk is emptied and rewritten
    // rather than replaced.
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

// A simulation file: a master of type 41 and the devices given, each
// "id:type" or "id:type:extra JSON".
QByteArray simulation(const QStringList &devices, const QByteArray &master = "\"dwSerialId\": 5000")
{
    // The master argument is spliced in after a comma, so it must be one or more JSON members. The
    // default gives the master dwSerialId 5000.
    QByteArray text = "{\"master\": {\"bDevType\": 41, \"wMK2FWVer\": \"1.32\", " + master + "}, \"devices\": [";
    for (int i = 0; i < devices.size(); ++i) {
        // The extra JSON may itself contain ':', so only parts 0 and 1 are taken as they are and
        // parts.mid(2) is joined back. For example, "1:3:{\"Z1\": {\"fAlarm\": 1}}" gives id 1,
        // type 3 and extra {"Z1": {"fAlarm": 1}}.
        const QStringList parts = devices.at(i).split(QLatin1Char(':'));
        // Every device gets serial 7000 + id, so {"1:3", "2:4"} becomes {"id": 1, "type": 3,
        // "serial": 7001}, {"id": 2, "type": 4, "serial": 7002}. The ", " separator is added only
        // from the second entry on.
        text += QStringLiteral("%1{\"id\": %2, \"type\": %3, \"serial\": %4%5}")
                    .arg(i ? QStringLiteral(", ") : QString(), parts.at(0), parts.at(1),
                         QString::number(7000 + parts.at(0).toInt()),
                         parts.size() > 2 ? QStringLiteral(", \"extra\": ") + parts.mid(2).join(QLatin1Char(':'))
                                          : QString())
                    .toUtf8();
    }
    return text + "]}";
}

// Collects ids in the order devices() lists them. The comparisons against lists such as {2, 4, 5}
// depend on that order.
QList<int> numbers(const SimulatedConnection &connection)
{
    QList<int> list;
    for (DeviceItem *item : connection.devices())
        list << item->deviceId();
    return list;
}

// The reply is read right after sendPacket returns, so this relies on the simulated connection
// calling back before it returns. If it does not, a default Packet comes back and the warning
// reports 0 calls.
Packet answer(SimulatedConnection &connection, const QByteArray &request)
{
    Packet reply;
    int calls = 0;
    connection.sendPacket(request, [&](const Packet &packet) {
        reply = packet;
        ++calls;
        // The callback returns true for the one reply it takes.
        return true;
    });
    if (calls != 1)
        qWarning("the callback ran %d times", calls);
    return reply;
}

// Objects released with deleteLater are normally destroyed only when control returns to an event
// loop. Sending the pending DeferredDelete events destroys them now, which the QPointer checks
// below depend on.
void dropDeletedItems()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class SimulatedConnectionTest : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // Created once in initTestCase and kept for the whole run.
    std::unique_ptr<MessageBoxRecorder> boxes;

    // Most tests share sim.sim and write it again before they connect, so no test depends on what
    // an earlier test left in the file.
    QString path(const QString &name = QStringLiteral("sim.sim")) const { return dir.filePath(name); }

private slots:
    void initTestCase()
    {
        prepareConnectionTests();
        // followsOnlyTheFileAndNeverGivesUp changes this timing to (10, 5) and sets it back to
        // these values at its end.
        FileFollower::setRetryTiming(10, 500);
        boxes = std::make_unique<MessageBoxRecorder>();
    }
    // Qt Test runs cleanup after each test function, so items released late by one test are gone
    // before the next test starts.
    void cleanup() { dropDeletedItems(); }

    void refusesWhatIsNoSimulation_data()
    {
        QTest::addColumn<QByteArray>("contents"); // "<none>": no file
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << QByteArray("<none>") << "does not exist";
        QTest::newRow("empty") << QByteArray("") << "is empty";
        QTest::newRow("not JSON") << QByteArray("{\"master\": {") << "not valid JSON";
        // Offset 25 is the opening quote of the second "devices": the first key, the array [{"id":
        // 1}] and ", " take up offsets 0 to 24.
        QTest::newRow("key written twice") << QByteArray(R"({"devices": [{"id": 1}], "devices": []})")
                                           << "not valid JSON: the key \"devices\" appears twice at offset 25";
        QTest::newRow("array") << QByteArray("[{\"master\": {}}]") << "does not hold a JSON object";
        // errorString is checked with contains, so each message only needs to appear somewhere in
        // the error text.
        QTest::newRow("empty object") << QByteArray("{}") << "describes nothing";
    }
    void refusesWhatIsNoSimulation()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QString, message);
        const QString file = path(QStringLiteral("refused.sim"));
        // Removing the file first matters because an earlier row may have left refused.sim behind,
        // and the "missing" row would then find a file.
        QFile::remove(file);
        if (contents != "<none>")
            QVERIFY(save(file, contents));

        SimulatedConnection connection;
        QSignalSpy announced(&connection, &Connection::deviceConnected);
        // A refused file leaves no master, no followed file and no announced devices, as the next
        // checks confirm.
        QVERIFY(!connection.connectToMaster(Simulation, file, MasterOrdinary));
        QVERIFY2(connection.errorString().contains(message), qPrintable(connection.errorString()));
        QVERIFY(!connection.master());
        QVERIFY(!connection.follower()->isWatching());
        QCOMPARE(announced.count(), 0);

        // Another kind is refused before the file is looked at.
        QVERIFY(save(file, simulation({"1:3"})));
        // The file now holds a valid simulation, so refusing it under the File kind shows that the
        // kind is checked on its own.
        QVERIFY(!connection.connectToMaster(File, file, MasterOrdinary));
        QVERIFY(!connection.master());
    }

    void buildsTheMasterAndTheDevices()
    {
        // The second device has no "id", and none of the three has a "serial", so this file
        // exercises both fallbacks.
        QVERIFY(save(path(), "{\"master\": {\"bDevType\": 41, \"wMK2FWVer\": \"1.32\"},"
                             " \"devices\": [{\"id\": 4, \"type\": 4}, {\"type\": 32}, {\"id\": 2, \"type\": 74}]}"));
        SimulatedConnection connection;
        QSignalSpy announced(&connection, &Connection::deviceConnected);
        QSignalSpy connected(&connection, &Connection::masterConnected);
        QVERIFY(connection.connectToMaster(Simulation, path(), MasterOrdinary));
        QVERIFY(connection.errorString().isEmpty());
        QVERIFY(connection.master());
        QCOMPARE(connection.master()->hubroInfo().bDevType, quint8(41));
        QCOMPARE(connection.master()->connectionType(), Simulation);
        // Trace: id 4 comes first, so the device without an id becomes 4 + 1 = 5, and id 2 is then
        // taken as given.
        QCOMPARE(numbers(connection), QList<int>({2, 4, 5})); // no "id": one past the largest so far
        QCOMPARE(announced.count(), 3);
        QCOMPARE(connection.device(4)->metaObject()->className(), "DI_Tirun");
        // Serials are handed out in file order starting at 999: device 4 gets 999, then device 5
        // gets 998.
        QCOMPARE(connection.device(4)->serialNumber(), quint32(999)); // no "serial": counted down
        QCOMPARE(connection.device(5)->serialNumber(), quint32(998));
        // The items exist at once, yet the connection does not count as connected until the master
        // item has finished starting up.
        QVERIFY(!connection.isConnected());

        // masterConnected follows the master item's own start-up.
        QCOMPARE(connected.count(), 0);
        // wait() runs the event loop, which the master item needs in order to finish its start-up
        // and emit masterConnected.
        QVERIFY(connected.wait(2000));
        QCOMPARE(connected.at(0).at(0).value<HubroItem *>(), connection.master());
    }

    // Whoever hears of a device's removal finds it out of the connection
    // already: on the master's restart and on connecting to the file again.
    void devicesGoneBeforeTheirRemovalIsTold_data()
    {
        QTest::addColumn<bool>("restart");
        QTest::newRow("the master restarts") << true;
        QTest::newRow("connected to the file again") << false;
    }
    void devicesGoneBeforeTheirRemovalIsTold()
    {
        QFETCH(bool, restart);
        QVERIFY(save(path(), simulation({"1:3", "2:4", "3:32"})));
        SimulatedConnection connection;
        QVERIFY(connection.connectToMaster(Simulation, path(), MasterOrdinary));
        QStringList stillListed;
        int told = 0;
        // Within the slot, a removed device must appear neither in devices() nor under its id in
        // device(). Any id still found there is recorded for the failure message.
        connect(&connection, &Connection::deviceRemoved, this, [&](DeviceItem *item) {
            ++told;
            if (connection.devices().contains(item) || connection.device(item->deviceId()) == item)
                stillListed << QString::number(item->deviceId());
        });
        // The test emits the master's restarted signal directly, so that path runs without a real
        // restart.
        if (restart)
            emit connection.master()->restarted(60000);
        else
            QVERIFY(connection.connectToMaster(Simulation, path(), MasterOrdinary));
        QCOMPARE(told, 3);
        QVERIFY2(stillListed.isEmpty(), qPrintable(stillListed.join(QLatin1String(", "))));
        // After a restart the devices stay gone. Connecting again removes the three devices and
        // builds them anew from the same file, so ids 1, 2 and 3 return.
        QCOMPARE(numbers(connection), restart ? QList<int>() : QList<int>({1, 2, 3}));
    }

    void answersTheMaster_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("reply"); // "<record>": 02 and the master's record
        QTest::newRow("status") << QByteArray::fromHex("01") << QByteArray("<record>");
        QTest::newRow("firmware header") << QByteArray::fromHex("3000") << QByteArray::fromHex("fe");
        QTest::newRow("radio firmware header") << QByteArray::fromHex("7a0102") << QByteArray::fromHex("fe");
        QTest::newRow("current status") << QByteArray::fromHex("c8") << QByteArray::fromHex("c900");
        QTest::newRow("known device") << QByteArray::fromHex("0504")
                                      << QByteArray::fromHex("06 04 5c1b0000 0001 0001 00 04 02 d8 00000000 00 00 0000"
                                                             "f0 03 00 64 0000 00 00 00");
        QTest::newRow("unknown device") << QByteArray::fromHex("0509") << QByteArray::fromHex("0609");
        // Here the reply repeats the request with its first byte raised by one: 44 aa bb is
        // answered by 45 aa bb.
        QTest::newRow("anything else") << QByteArray::fromHex("44aabb") << QByteArray::fromHex("45aabb");
    }
    void answersTheMaster()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, reply);
        // The file holds only device 4, so the 0504 row asks for a known device and 0509 for one
        // the file lacks.
        QVERIFY(save(path(), simulation({"4:4"})));
        SimulatedConnection connection;
        QVERIFY(connection.connectToMaster(Simulation, path(), MasterOrdinary));
        // The expected record comes from the connection's own master record, so it must be built
        // after connecting.
        if (reply == "<record>")
            reply = char(0x02) + hubroInfoToBytes(connection.masterRecord());

        // Taken before the call, so the packet's timestamp can be no earlier than the moment the
        // request was sent.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        const Packet packet = answer(connection, request);
        QCOMPARE(packet.data.toHex(' '), reply.toHex(' '));
        QCOMPARE(packet.request, request);
        QVERIFY(packet.timestamp >= before);
        // This passes only if a request without a callback is handled without error.
        connection.sendPacket(request); // no callback: the answer is dropped
    }

    void followsTheFile_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("written in place") << int(Save::InPlace);
        QTest::newRow("replaced by rename") << int(Save::ByRename);
    }
    void followsTheFile()
    {
        QFETCH(int, how);
        QVERIFY(save(path(), simulation({"1:3", "2:4", "3:32"})));
        SimulatedConnection connection;
        QVERIFY(connection.connectToMaster(Simulation, path(), MasterOrdinary));
        // QPointer lets the end of the test tell which original items were destroyed and which
        // survived both rounds.
        QPointer<DeviceItem> kept = connection.device(1);
        QPointer<DeviceItem> retyped = connection.device(2);
        QSignalSpy removed(&connection, &Connection::deviceRemoved);
        QSignalSpy announced(&connection, &Connection::deviceConnected);

        // Each save: one device changes its state, one its type, one goes,
        // one comes. Twice, so that the path is still followed after the first.
        for (int round = 0; round < 2; ++round) {
            removed.clear();
            announced.clear();
            const QString alarm = round == 0 ? QStringLiteral("{\"Z1\": {\"fAlarm\": 1}}") : QStringLiteral("{}");
            // Round 0 gives device 1 an alarm, turns device 2 from type 4 into type 32, drops
            // device 3 and adds device 9. Round 1 puts back the first file with an empty extra.
            // Each round therefore gives two announcements (the new device 2 and one added id) and
            // two removals.
            const QStringList devices = round == 0 ? QStringList{"1:3:" + alarm, "2:32", "9:4"}
                                                   : QStringList{"1:3:" + alarm, "2:4", "3:32"};
            // The data column holds an int, so it is cast back to Save here.
            QVERIFY(save(path(), simulation(devices), Save(how)));
            // QTRY_COMPARE keeps running the event loop until the count matches or its timeout
            // runs out, which gives the follower time to notice the save.
            QTRY_COMPARE(announced.count(), 2);
            QTRY_COMPARE(removed.count(), 2);
            QCOMPARE(numbers(connection), round == 0 ? QList<int>({1, 2, 9}) : QList<int>({1, 2, 3}));
            // Device 1 keeps its id and type, so it stays the very same object and only its state
            // follows the file.
            QCOMPARE(connection.device(1), kept.data());
            // The "fAlarm": 1 under Z1 in round 0 shows as bit 0x80 of stateByte(4). The empty
            // extra in round 1 clears it.
            QCOMPARE(connection.device(1)->stateByte(4) & 0x80, round == 0 ? 0x80 : 0);
            QCOMPARE(connection.device(2)->deviceType(), round == 0 ? 32 : 4);
            QVERIFY(connection.follower()->isWatching());
            // The master counts the simulated devices as they come and go.
            QVERIFY2(connection.master()->data(276).toString().startsWith(QStringLiteral("Devices connected: 3")),
                     qPrintable(connection.master()->data(276).toString()));
        }
        dropDeletedItems();
        // retyped still points to the first device 2, which was replaced in round 0 and released
        // on dropDeletedItems. kept is device 1, which was never replaced.
        QVERIFY(retyped.isNull()); // replaced items are released
        QVERIFY(kept);
    }

    void keepsGoingThroughBadSaves()
    {
        QVERIFY(save(path(), simulation({"1:3"})));
        SimulatedConnection connection;
        QVERIFY(connection.connectToMaster(Simulation, path(), MasterOrdinary));
        QSignalSpy announced(&connection, &Connection::deviceConnected);

        // Half-written: nothing changes, the file stays followed.
        QVERIFY(save(path(), "{\"devices\": [{\"id\": 1"));
        QTRY_VERIFY(connection.follower()->isWatching());
        // Valid JSON that is not an object is ignored as well. The announcement count below shows
        // that only the next good save added a device.
        QVERIFY(save(path(), "[]", Save::ByRename));
        QVERIFY(save(path(), simulation({"1:3", "2:32"}), Save::ByRename));
        QTRY_COMPARE(announced.count(), 1);
        QCOMPARE(numbers(connection), QList<int>({1, 2}));

        // Gone for a moment, as some editors do: followed again once it is back.
        QVERIFY(QFile::remove(path()));
        // Once the file is removed, the follower keeps retrying to find it again rather than
        // stopping.
        QTRY_VERIFY(connection.follower()->isRetrying());
        QVERIFY(save(path(), simulation({"1:3", "2:32", "3:4"})));
        // The spy was not cleared, so 2 means device 3 was the only device added after the file
        // came back.
        QTRY_COMPARE(announced.count(), 2);
        QVERIFY(connection.follower()->isWatching());
        QVERIFY(!connection.follower()->isRetrying());
    }

    // A folder that takes the file's name for a while is not followed in its
    // place, and a file gone for long is reported lost but still looked for.
    void followsOnlyTheFileAndNeverGivesUp()
    {
        // Timing set for this test only and restored on the last line.
        FileFollower::setRetryTiming(10, 5);
        MessageCapture log;
        QVERIFY(save(path(), simulation({"1:3"})));
        SimulatedConnection connection;
        QVERIFY(connection.connectToMaster(Simulation, path(), MasterOrdinary));
        QSignalSpy announced(&connection, &Connection::deviceConnected);
        QSignalSpy lost(connection.follower(), &FileFollower::lostChanged);

        QVERIFY(QFile::remove(path()));
        // A folder now stands at the file's path. The follower must report the file lost and keep
        // retrying without watching the folder.
        QVERIFY(QDir().mkdir(path()));
        QTRY_COMPARE(lost.count(), 1);
        QCOMPARE(lost.last().first().toBool(), true);
        QVERIFY(connection.follower()->isLost());
        QVERIFY(connection.follower()->isRetrying());
        QVERIFY(!connection.follower()->isWatching());

        QVERIFY(QDir().rmdir(path()));
        QVERIFY(save(path(), simulation({"1:3", "2:32"})));
        // Device 2 is the only new device, so one announcement shows the file is read again.
        // lostChanged then fires a second time with false.
        QTRY_COMPARE(announced.count(), 1);
        QCOMPARE(lost.count(), 2);
        QCOMPARE(lost.last().first().toBool(), false);
        QVERIFY(connection.follower()->isWatching());
        // The log tells what the follower does: it looks on, then follows again.
        const QString file = QStringLiteral("File (%1) ").arg(path());
        QCOMPARE(log.count(file + QStringLiteral("is gone, looked for until it is back")), 1);
        QCOMPARE(log.count(file + QStringLiteral("is back, followed again")), 1);
        // No "no longer followed" message means the follower never gave up during the time the
        // path was a folder.
        QCOMPARE(log.matching(QStringLiteral("no longer followed")), QStringList());

        // Followed as before: the next save is seen.
        QVERIFY(save(path(), simulation({"1:3", "2:32", "3:4"})));
        QTRY_COMPARE(announced.count(), 2);
        FileFollower::setRetryTiming(10, 500);
    }

    void refreshInstantShowsTheMasterAtOnce_data()
    {
        QTest::addColumn<QByteArray>("refresh");
        QTest::addColumn<bool>("atOnce");
        QTest::newRow("instant") << QByteArray("\"instant\"") << true;
        QTest::newRow("other") << QByteArray("\"later\"") << false;
        QTest::newRow("not text") << QByteArray("1") << false;
    }
    void refreshInstantShowsTheMasterAtOnce()
    {
        QFETCH(QByteArray, refresh);
        QFETCH(bool, atOnce);
        QVERIFY(save(path(), simulation({"1:3"})));
        SimulatedConnection connection;
        QSignalSpy connected(&connection, &Connection::masterConnected);
        QVERIFY(connection.connectToMaster(Simulation, path(), MasterOrdinary));
        QVERIFY(connected.wait(2000));
        QByteArray edited = simulation({"1:3"}, "\"dwSerialId\": 6000");
        // Inserting at offset 1, right after the opening brace, makes refresh the first member:
        // {"refresh": "instant", "master": ...}.
        edited.insert(1, "\"refresh\": " + refresh + ", ");
        QVERIFY(save(path(), edited));
        // The connection's record takes the new dwSerialId in every row. Only the refresh value
        // decides whether the master item shows it before the next status request.
        QTRY_VERIFY(connection.masterRecord().dwSerialId == 6000);
        // Only the exact string "instant" counts. The string "later" and the number 1 both leave
        // the item's serial unchanged for now.
        QCOMPARE(connection.master()->serialNumber() == 6000, atOnce);
        // The next status request brings it in any case.
        connection.master()->requestStatus();
        // This is checked without waiting, so the simulated status answer reaches the item within
        // requestStatus.
        QCOMPARE(connection.master()->serialNumber(), quint32(6000));
    }

    // A simulated 32-device master answers and reads as the same master does
    // live over the serial link: its short status answer, and its status text.
    void simulated32DeviceMasterAsLive_data()
    {
        QTest::addColumn<QByteArray>("master");
        QTest::addColumn<QString>("supplyMode"); // "WIRELOOP as supply"
        // The clock's low byte (0x7B) lies where the short answer puts RFNoise.
        const QByteArray common = "\"bDevType\": 0, \"wMK2FWVer\": \"1.32\", \"bCaseState\": 0, \"Time\": 1754000251";
        // With hardware 9, bJamperState decides the mode: 1 reads "No" and 0 reads "Yes".
        QTest::newRow("hardware 9, jumper set") << common + ", \"bHWVer\": 9, \"bJamperState\": 1" << "No";
        QTest::newRow("hardware 9, jumper clear") << common + ", \"bHWVer\": 9, \"bJamperState\": 0" << "Yes";
        // With hardware 10, the Options flag fWireloopPowerDisable decides the mode: 1 reads
        // "Allow" and its absence reads "Deny".
        QTest::newRow("hardware 10, Options bit 6 clear") << common + ", \"bHWVer\": 10" << "Deny";
        QTest::newRow("hardware 10, Options bit 6 set")
            << common + ", \"bHWVer\": 10, \"Options\": {\"fWireloopPowerDisable\": 1}" << "Allow";
    }
    void simulated32DeviceMasterAsLive()
    {
        QFETCH(QByteArray, master);
        QFETCH(QString, supplyMode);
        QVERIFY(save(path(), "{\"master\": {" + master + "}, \"devices\": []}"));
        SimulatedConnection simulated;
        QSignalSpy simulatedUp(&simulated, &Connection::masterConnected);
        QVERIFY(simulated.connectToMaster(Simulation, path(), MasterOrdinary));
        QVERIFY(simulatedUp.wait(2000));
        const hubroInfo_t record = simulated.masterRecord();
        QCOMPARE(quint8(record.Time & 0xFF), quint8(0x7B));

        // SimMaster is built from the simulated record, so the serial side starts from the same
        // values. The live connection reaches it as Serial at sim.address().
        SimMaster sim(record);
        QVERIFY(sim.fake.isValid());
        DeviceConnection live;
        QSignalSpy liveUp(&live, &Connection::masterConnected);
        QVERIFY(live.connectToMaster(Serial, sim.address(), MasterOrdinary));
        QVERIFY(liveUp.wait(5000));

        // The same answer, byte for byte (the serial frame's check byte aside).
        Packet liveAnswer;
        // The live reply arrives later over the serial link, so QTRY_VERIFY waits until the
        // callback has filled liveAnswer.
        live.interface()->sendPacket(QByteArray(1, char(PT_HUBRO_INFO)), [&liveAnswer](const Packet &reply) {
            liveAnswer = reply;
            return true;
        });
        QTRY_VERIFY(!liveAnswer.data.isEmpty());
        const Packet simulatedAnswer = answer(simulated, QByteArray(1, char(PT_HUBRO_INFO)));
        // The reply is one leading byte followed by 57 record bytes.
        QCOMPARE(simulatedAnswer.data.size(), 1 + 57);
        QCOMPARE(simulatedAnswer.data.toHex(' '), liveAnswer.data.chopped(1).toHex(' '));

        // After a refresh both items read the same: no interference from the
        // clock, no supply failure from a byte never sent, no fault.
        HubroItem *liveMaster = live.master();
        QSignalSpy liveRefreshed(liveMaster, &HubroItem::hubroInfoUpdated);
        liveMaster->requestStatus();
        // Only the live refresh is awaited. The simulated requestStatus that follows is answered
        // within the call.
        QVERIFY(liveRefreshed.wait(2000));
        HubroItem *simulatedMaster = simulated.master();
        simulatedMaster->requestStatus();
        for (HubroItem *item : {simulatedMaster, liveMaster}) {
            QCOMPARE(item->data(DeviceRole::StatusText).toString(), QStringLiteral("Devices connected: 0"));
            QCOMPARE(rowText(*item, QStringLiteral("WIRELOOP as supply")), supplyMode);
            QCOMPARE(rowText(*item, QStringLiteral("Radio noise")), QStringLiteral("No"));
            QVERIFY(!item->hasFault());
            QVERIFY(!item->hasAlarm());
        }
        // Both records must also match byte for byte after the refresh, not only in what the items
        // display.
        QCOMPARE(hubroInfoToBytes(simulatedMaster->hubroInfo()).toHex(' '),
                 hubroInfoToBytes(liveMaster->hubroInfo()).toHex(' '));
        live.disconnectFromMaster();
    }

    void serialNumbersOfDevicesWithoutOne()
    {
        // Given numbers, no serial numbers: the items are kept and take the
        // serial numbers handed out.
        const QByteArray file = "{\"master\": {}, \"devices\": [{\"id\": 1, \"type\": 3}, {\"id\": 2, \"type\": 3}]}";
        QVERIFY(save(path(), file));
        SimulatedConnection connection;
        QCOMPARE(connection.serialCounter(), 999);
        QVERIFY(connection.connectToMaster(Simulation, path(), MasterOrdinary));
        QCOMPARE(connection.device(1)->serialNumber(), quint32(999));
        QCOMPARE(connection.device(2)->serialNumber(), quint32(998));
        // After connecting, the counter has handed out 999 and 998 and stands at 997.
        QCOMPARE(connection.serialCounter(), 997); // not set back after connecting

        QSignalSpy changed(&connection, &Connection::deviceStateChanged);
        // Trace: the first reload starts from 997, so the devices get 997 and 996, and the counter
        // then reads 999. The later rounds start from 999 and give 999 and 998.
        for (const quint32 first : {997u, 999u, 999u}) {
            changed.clear();
            // The appended space changes the file only in the first round. The later rounds write
            // the same bytes, yet each one still gives two deviceStateChanged signals.
            QVERIFY(save(path(), file + " ", Save::ByRename));
            QTRY_COMPARE(changed.count(), 2);
            QCOMPARE(connection.device(1)->serialNumber(), first);
            QCOMPARE(connection.device(2)->serialNumber(), first - 1);
            QCOMPARE(connection.serialCounter(), 999);
        }
    }

    void closingStopsFollowing()
    {
        QVERIFY(save(path(), simulation({"1:3", "2:4"})));
        SimulatedConnection connection;
        QVERIFY(connection.connectToMaster(Simulation, path(), MasterOrdinary));
        QPointer<HubroItem> master = connection.master();
        QSignalSpy disconnected(&connection, &Connection::masterDisconnected);
        QSignalSpy announced(&connection, &Connection::deviceConnected);
        // Closing emits masterDisconnected once, empties the master and device list, stops
        // watching the file and releases the master item.
        QVERIFY(connection.disconnectFromMaster());
        QCOMPARE(disconnected.count(), 1);
        QVERIFY(!connection.master());
        QVERIFY(connection.devices().isEmpty());
        QVERIFY(!connection.follower()->isWatching());
        dropDeletedItems();
        QVERIFY(master.isNull());

        // A late change report brings nothing back.
        QVERIFY(save(path(), simulation({"1:3", "2:4", "3:32"})));
        // Signals can be emitted from outside the class, so a late change report is faked after
        // closing. It must not rebuild any device.
        emit connection.follower()->changed();
        QCOMPARE(announced.count(), 0);
        QVERIFY(connection.devices().isEmpty());
    }

    void theDemoRuns()
    {
        // TANDREL_EXAMPLES_DIR is a string literal that is joined with "/demo.sim" at compile
        // time.
        const QString demo = QStringLiteral(TANDREL_EXAMPLES_DIR "/demo.sim");
        SimulatedConnection connection;
        QVERIFY2(connection.connectToMaster(Simulation, demo, MasterOrdinary), qPrintable(connection.errorString()));
        const hubroInfo_t master = connection.masterRecord();
        QVERIFY(master.bDevType == 41 || master.bDevType == 141);
        QVERIFY((master.wMK2FWVer & 0xFF) >= 12); // passes the master's compatibility check
        // One item for every device of the file.
        QFile file(demo);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The device count is read from the file on its own with QJsonDocument, so it does not
        // rely on the connection's parsing.
        const int count = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("devices")).toArray().size();
        QVERIFY(count >= 12);
        QCOMPARE(connection.devices().size(), count);
        QSet<quint32> serials;
        QSet<QString> classes;
        bool repeated = false;
        for (DeviceItem *item : connection.devices()) {
            serials << item->serialNumber();
            classes << QString::fromLatin1(item->metaObject()->className());
            if (repeaterDeviceTypes.contains(item->deviceType())) {
                for (DeviceItem *other : connection.devices())
                    repeated = repeated || (other != item && other->rlValue() == item->rlValue() && other->rlValue());
            }
        }
        QCOMPARE(serials.size(), count);
        // 999 is the first number the counter hands to a device without "serial", so its absence
        // shows that no device fell back to the counter.
        QVERIFY(!serials.contains(999)); // every device has its own "serial"
        QVERIFY(classes.contains(QSet<QString>({"DI_Dralo", "DI_Tirun", "DI_security", "DI_Sebrel"})));
        QVERIFY(repeated); // a device behind the repeater
    }
};

// QTEST_MAIN supplies main() and runs every private slot in order. The included .moc file is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(SimulatedConnectionTest)
#include "tst_simulatedconnection.moc"
