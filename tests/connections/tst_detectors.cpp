// The detectors over the link and offline: the heat and smoke detectors'
// alarm levels read and written through the fake master, the demo's
// detectors, and a saved file carrying the detectors' settings.
#include "devicefamilies.h"
#include "devicebench.h"
#include "di_bexil.h"
#include "di_lumeq.h"
#include "di_mavo.h"
#include "di_olvek.h"
#include "di_taskel.h"
#include "di_yolvik.h"
#include "fileconnection.h"
#include "hubroitem.h"
#include "simdetectors.h"
#include "widgetdevicewritesettings.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Bus addresses of the two fire detectors: the same numbers place them in the fake master, give
// their records, and find their items on the connection.
constexpr quint8 BexilNumber = 3;
constexpr quint8 MavoNumber = 4;

// Builds a simulated device with fixed firmware and hardware versions and with state bytes taken
// from hex, so each run of the link test starts every detector from the same reported state.
SimDevice fireDetector(quint8 number, quint8 type, const char *stateHex)
{
    SimDevice device = simDevice(number, type);
    device.record.firmwareVersion = 0x011F; // 1.31
    device.record.hardwareVersion = 0x0200; // 2.0
    device.state = QByteArray::fromHex(stateHex);
    return device;
}

// Pads the given leading bytes with zeros to 18 bytes, the length a written record is compared at;
// for example "02d437" is three bytes and gains fifteen zero bytes.
QByteArray record(const char *frontHex)
{
    const QByteArray front = QByteArray::fromHex(frontHex);
    return front + QByteArray(18 - front.size(), '\0');
}

QStringList rowTexts(const DeviceItem &item, const QString &group, const QStringList &names)
{
    QStringList shown;
    for (const QString &name : names) {
        QtProperty *row = propertyAt(item, {group, name});
        shown << (row ? row->valueText() : QStringLiteral("<none>"));
    }
    return shown;
}

// True as soon as one row directly under the group is marked modified; rows nested deeper are not
// looked at, and the group itself must exist because the lookup's result is used without a check.
bool anyModified(const DeviceItem &item, const QString &group)
{
    for (QtProperty *row : propertyAt(item, {group})->subProperties())
        if (row->isModified())
            return true;
    return false;
}

} // namespace

class DetectorsTest : public QObject
{
    Q_OBJECT
private slots:
    // Settings every test here shares: the shared connection-test setup first, then small device
    // timings and a small detector read delay, so the reads and write-backs awaited by the QTRY
    // checks below settle quickly.
    void initTestCase()
    {
        prepareConnectionTests();
        DeviceItem::setTimings(100, 300);
        FireDetectorItem::setReadDelay(100);
    }

    // Both detectors are read over the link, one is edited and written, broken replies are shown
    // to leave it alone, and the smoke detector's thresholds follow the same path.
    void alarmLevelsOverTheLink()
    {
        SimMaster sim(healthyRecord());
        sim.setDevice(fireDetector(BexilNumber, 2, "f4030064001700000000"));
        sim.setDevice(fireDetector(MavoNumber, 5, "f0030064003207000000"));
        SimDetectors detectors(sim);
        detectors.setRecord(BexilNumber, QByteArray::fromHex("02de46")); // B, warning at 70
        detectors.setRecord(MavoNumber, QByteArray::fromHex("02a9d532")); // 120, 100, 80, 75

        LinkedConnection connection;
        QVERIFY(connection.open(sim));
        // Devices arrive asynchronously after the link opens, so the test polls until both have
        // been announced.
        QTRY_COMPARE(connection.deviceConnected.size(), 2);
        QPointer<DI_Bexil> bexil = qobject_cast<DI_Bexil *>(connection.device(BexilNumber));
        QPointer<DI_Mavo> mavo = qobject_cast<DI_Mavo *>(connection.device(MavoNumber));
        QVERIFY(bexil && mavo);
        QVERIFY(bexil->hasFeature(1001) && mavo->hasFeature(1001));

        // The extra properties come, and the alarm level is read into them.
        const QStringList bexilRows{"Detector class", "Warning", "Threshold, °C"};
        QTRY_COMPARE(rowTexts(*bexil, "Temperature", bexilRows), QStringList({"B", "Enable", "70"}));
        QCOMPARE(bexil->deviceClass(), 7);
        QCOMPARE(sim.requests(PT_GET_RFADDITIONAL_DATA).first(), QByteArray::fromHex("8003"));

        // An edit of class and threshold goes out as the record, is acknowledged and read back.
        {
            EditorBench bench(*bexil);
            QVERIFY(bench.choose(propertyAt(*bexil, {"Temperature", "Detector class"}), 6));
            QVERIFY(bench.enter(propertyAt(*bexil, {"Temperature", "Threshold, °C"}), 55));
            QCOMPARE(panelOf(*bexil)->state(), int(WidgetDeviceWriteSettings::HasChanges));
            // Reads are counted before the write, so the read-back that follows the
            // acknowledgement shows as growth of this count.
            const int reads = sim.requests(PT_GET_RFADDITIONAL_DATA).size();
            pressWrite(*bexil);
            QTRY_COMPARE(sim.requests(PT_SET_RFADDITIONAL_DATA).size(), 1);
            // The write request is a fixed prefix followed by the record padded to 18 bytes; the
            // reply is then awaited before the panel can return to no changes.
            QCOMPARE(sim.requests(PT_SET_RFADDITIONAL_DATA).first(), QByteArray::fromHex("9603") + record("02d437"));
            QTRY_VERIFY(sim.requests(PT_GET_RFADDITIONAL_DATA).size() > reads);
            QTRY_COMPARE(panelOf(*bexil)->state(), int(WidgetDeviceWriteSettings::NoChanges));
            QCOMPARE(rowTexts(*bexil, "Temperature", bexilRows), QStringList({"A3", "Enable", "55"}));
            QVERIFY(!anyModified(*bexil, "Temperature"));
            QVERIFY(!bexil->isConfigurationChanged());
        }

        // A wrong or short reply changes nothing.
        for (SimDetectors::Answer answer : {SimDetectors::Answer::WrongType, SimDetectors::Answer::Short}) {
            // A fresh record is offered each round, but the reply is spoiled, so the values
            // written above must survive when the read is forced by name through the meta-object
            // system.
            detectors.setRecord(BexilNumber, QByteArray::fromHex("028a80"));
            detectors.setAnswer(answer);
            const int reads = sim.requests(PT_GET_RFADDITIONAL_DATA).size();
            QVERIFY(QMetaObject::invokeMethod(bexil, "readAlarmLevel"));
            QTRY_COMPARE(sim.requests(PT_GET_RFADDITIONAL_DATA).size(), reads + 1);
            // A QTRY check cannot wait for nothing to happen; the fixed wait gives the spoiled
            // reply time to arrive and be handled before the unchanged rows are checked.
            QTest::qWait(100);
            QCOMPARE(rowTexts(*bexil, "Temperature", bexilRows), QStringList({"A3", "Enable", "55"}));
            QCOMPARE(bexil->deviceClass(), 6);
        }
        // Normal answers again, so the smoke detector's reads below get whole records.
        detectors.setAnswer(SimDetectors::Answer::Record);

        // The smoke detector's thresholds the same way.
        const QStringList mavoRows{"Input type", "Daytime fire threshold", "Night fire threshold",
                                   "Daytime warning threshold", "Night warning threshold"};
        QTRY_COMPARE(rowTexts(*mavo, "Smoke sensor", mavoRows),
                     QStringList({"Smoke analogue", "120", "100", "80", "75"}));
        {
            EditorBench bench(*mavo);
            QVERIFY(bench.enter(propertyAt(*mavo, {"Smoke sensor", "Daytime fire threshold"}), 110));
            pressWrite(*mavo);
            // The second write overall, which is why its request is the last one and the count is
            // two.
            QTRY_COMPARE(sim.requests(PT_SET_RFADDITIONAL_DATA).size(), 2);
            QCOMPARE(sim.requests(PT_SET_RFADDITIONAL_DATA).last(), QByteArray::fromHex("9604") + record("029fd532"));
            QTRY_COMPARE(mavo->deviceValues(), QList<int>({110, 100, 80, 75, 1}));
            QTRY_COMPARE(panelOf(*mavo)->state(), int(WidgetDeviceWriteSettings::NoChanges));
            QVERIFY(!anyModified(*mavo, "Smoke sensor"));
        }

        QVERIFY(connection.close());
    }

    // The demo simulation shows each detector at its own address with the expected class and
    // status text, alarm and fault flags agree, and a four-level model appears only in the bundled
    // configuration file.
    void theDemoShowsThem()
    {
        SimulatedConnection simulation;
        QVERIFY(openDemo(simulation));
        const ShownDevices expected{
            {30, {"DI_Bexil", "Temperature: 23°C, Normal"}},
            {31, {"DI_Mavo", "Fire, Smoke: 0.12 dB/m, Alarm"}},
            {32, {"DI_Olvek", "Movement detected, Sensitivity: Level 3, Test mode"}},
            {33, {"DI_Yolvik", "Gerkon: Alarm, Motion: not detected, Tilt: not detected"}},
            {35, {"DI_Kemrel", "Movement detected, Sensitivity: Level 2"}},
            {36, {"DI_Lumeq", "Dirty lens"}},
            {37, {"DI_Yolvik_ISP1", "Motion: detected, Tilt: not detected"}},
            {38, {"DI_Yolvik_ISP2", "Normal"}},
            {39, {"DI_Olvek_ISP2", "Sensitivity: high, No movement detected, Normal"}},
            {40, {"DI_Taskel", "No movement detected, Near zone sensitivity: Level 2, Far zone sensitivity: Level 3, Normal"}},
            {41, {"DI_Taskel", "Movement detected, Near zone sensitivity: Level 1 (max), Far zone sensitivity: Level 2, "
                               "Main power failed"}},
            {42, {"DI_Olvek_Pemmel", "Failure"}}};
        compareShownDevices(simulation, expected);
        // The lookups below use the devices without a null check, so they run only when every
        // expected device was found.
        if (QTest::currentTestFailed())
            return;
        for (const auto &device : expected)
            QCOMPARE(simulation.device(device.first)->address(), quint8(device.first));
        QVERIFY(!simulation.device(34)); // the reed-switch model's second address
        QCOMPARE(simulation.device(33)->addressText(), QStringLiteral("33, 34"));
        for (int alarmed : {31, 33, 35, 37})
            QVERIFY2(simulation.device(alarmed)->hasAlarm(), qPrintable(QString::number(alarmed)));
        for (int faulty : {41, 42})
            QVERIFY2(simulation.device(faulty)->hasFault(), qPrintable(QString::number(faulty)));

        // The four-level model that simulations cannot describe comes from the bundled file.
        const QTemporaryDir copies;
        // The bundled file is opened from a copy in a temporary folder, not in place.
        FileConnection demo;
        QVERIFY(demo.connectToMaster(File, copiedInto(copies, QStringLiteral(TANDREL_EXAMPLES_DIR "/demo.conf")),
                                     MasterOrdinary));
        QVERIFY(qobject_cast<DI_Olvek_Pemmel *>(demo.device(43)));
        QCOMPARE(demo.device(43)->deviceType(), 52);
        QVERIFY(qobject_cast<DI_Yolvik *>(demo.device(33)));
        QVERIFY(demo.disconnectFromMaster());
    }

    // Settings set on the demo's devices are written to a saved file under their own keys, are
    // absent for a model without them, and come back unchanged when the file is opened again.
    void savedFileCarriesTheSettings()
    {
        SimulatedConnection simulation;
        QVERIFY(openDemo(simulation));
        auto *lumeq = qobject_cast<DI_Lumeq *>(simulation.device(36));
        auto *taskel = qobject_cast<DI_Taskel *>(simulation.device(40));
        auto *yolvik = qobject_cast<DI_Yolvik *>(simulation.device(33));
        auto *isp1 = qobject_cast<DI_Yolvik_ISP1 *>(simulation.device(37));
        QVERIFY(lumeq && taskel && yolvik && isp1);
        // Values the file's state blocks do not give.
        lumeq->setSpecRange(1);
        lumeq->setSpecSpeed(1);
        taskel->setNearSensitivity(3);
        taskel->setFarSensitivity(0);
        yolvik->setTiltSensitivity(6);
        isp1->setShiftDetection(0);
        isp1->setTiltSensitivity(7);

        QTemporaryDir folder;
        const QString path = savedConfiguration(simulation, folder, QStringLiteral("detectors.conf"));
        QVERIFY(!path.isEmpty());

        // Some expected keys for addresses 33 and 37 were not set above, so their values come from
        // the demo itself and must be saved as well.
        const QList<QPair<int, QJsonObject>> keys{
            {36, {{"specRange", 1}, {"specSpeed", 1}}},
            {40, {{"nearSensitivity", 3}, {"farSensitivity", 0}}},
            {33, {{"shiftDetection", 1}, {"shiftSensitivity", 2}, {"tiltDetection", 1}, {"tiltSensitivity", 6}}},
            {37, {{"shiftDetection", 0}, {"shiftSensitivity", 1}, {"tiltDetection", 1}, {"tiltSensitivity", 7}}}};
        for (const auto &device : keys) {
            // Each expected key must be present and equal; a missing key reads as undefined and
            // fails with the address and key in the message.
            const QJsonObject saved = savedDeviceEntry(path, device.first);
            for (auto it = device.second.begin(); it != device.second.end(); ++it)
                QVERIFY2(saved.value(it.key()) == it.value(), qPrintable(QStringLiteral("%1 %2").arg(device.first).arg(it.key())));
        }
        for (const char *key : {"shiftDetection", "tiltSensitivity", "specRange"})
            QVERIFY(!savedDeviceEntry(path, 38).contains(QLatin1String(key))); // the reed-switch model has none

        // The saved file is opened as a file connection, and each value set above must come back
        // through the detectors' own getters.
        FileConnection opened;
        QVERIFY(opened.connectToMaster(File, path, MasterOrdinary));
        auto *readLumeq = qobject_cast<DI_Lumeq *>(opened.device(36));
        auto *readTaskel = qobject_cast<DI_Taskel *>(opened.device(40));
        auto *readYolvik = qobject_cast<DI_Yolvik *>(opened.device(33));
        auto *readIsp1 = qobject_cast<DI_Yolvik_ISP1 *>(opened.device(37));
        QVERIFY(readLumeq && readTaskel && readYolvik && readIsp1);
        QCOMPARE(QList<int>({readLumeq->specRange(), readLumeq->specSpeed()}), QList<int>({1, 1}));
        QCOMPARE(QList<int>({readTaskel->nearSensitivity(), readTaskel->farSensitivity()}), QList<int>({3, 0}));
        QCOMPARE(readYolvik->tiltSensitivity(), 6);
        QCOMPARE(QList<int>({readIsp1->shiftDetection(), readIsp1->tiltSensitivity()}), QList<int>({0, 7}));
        QVERIFY(opened.disconnectFromMaster());
    }
};

// Qt Test builds the program's entry point, which runs every private slot of the class in order,
// with initTestCase first.
QTEST_MAIN(DetectorsTest)
#include "tst_detectors.moc"
