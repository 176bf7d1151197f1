// The supply and output devices over the link, in the demo and in files: a
// master on a pseudo-terminal with a two-line repeater, a relay module and a
// mains sign behind it; the simulated demo in the tree; a saved file.
#include "devicefamilies.h"
#include "devicesettings.h"
#include "devicetablemodel.h"
#include "di_fotra.h"
#include "di_pondra.h"
#include "di_sebrel.h"
#include "fileconnection.h"
#include "hubroitem.h"
#include "qteditorfactory.h"
#include "qtpropertymanager.h"
#include "qttreepropertybrowser.h"
#include "signtest.h"
#include "widgetdevicewritesettings.h"

#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
// The numbers under which the master reports the three devices; the tests look each item up by
// them, and the expected packets below carry the same number as their second byte (03, 04, 06).
constexpr quint8 RepeaterNumber = 3;
constexpr quint8 RelayNumber = 4;
constexpr quint8 SignNumber = 6;

// Every byte but byte 12 is fixed, so the two states the sign test meets differ only there: 0 for
// the sign as first found, 1 for the state put back as lit.
QByteArray signState(quint8 mode)
{
    QByteArray state(16, '\0');
    state[0] = char(0xE0);
    state[8] = 3;
    state[9] = 1;
    state[12] = char(mode);
    state[13] = 100;
    state[14] = 1;
    return state;
}

// Three devices with fixed state blocks; the relay's record gets its hardware version set here,
// before the master is given it.
QList<SimDevice> devices()
{
    SimDevice repeater = simDevice(RepeaterNumber, 71, 0x20);
    repeater.state = QByteArray::fromHex("c0003831e02e041003010100");
    SimDevice relay = simDevice(RelayNumber, 14, 0x20);
    relay.record.hardwareVersion = 0x0200;
    relay.state = QByteArray::fromHex("e1000000" "00000000");
    SimDevice sign = simDevice(SignNumber, 50);
    sign.state = signState(0);
    return {repeater, relay, sign};
}

// A linear search over the item's enum properties by displayed name; the first match wins and
// nullptr means none, which choose verifies.
QtProperty *named(const DeviceItem *item, const QString &name)
{
    for (QtProperty *property : item->data(DeviceRole::EnumManager).value<QtEnumPropertyManager *>()->properties())
        if (property->propertyName() == name)
            return property;
    return nullptr;
}

// The user picks `index` for the item's editable property `name`.
void choose(DeviceItem *item, const QString &name, int index)
{
    // A throwaway browser and enum editor factory, so the pick goes through a real combo box just
    // as a user's would.
    QtTreePropertyBrowser browser;
    QtEnumEditorFactory factory;
    browser.setFactoryForManager(item->data(DeviceRole::EnumManager).value<QtEnumPropertyManager *>(), &factory);
    QtProperty *property = named(item, name);
    QVERIFY(property);
    // An item follows edits from the first turn of the event loop after it was made;
    // it may have been made in the turn that has just ended.
    item->postInit();
    browser.addProperty(property);
    // Declared after the browser and factory, the editor is destroyed before them when the
    // function returns.
    std::unique_ptr<QWidget> editor(factory.createEditor(property, &browser));
    qobject_cast<QComboBox *>(editor.get())->setCurrentIndex(index);
    // Setting the index only counts if it marks the property modified; the write button sends
    // modified properties.
    QVERIFY(property->isModified());
}

void pressWrite(DeviceItem *item)
{
    // The button is found by its object name on the item's write-settings panel.
    item->writeSettingsPanel()->findChild<QPushButton *>(QStringLiteral("pbWriteSettings"))->click();
}

// Only packets that send data, write EEPROM or reboot are kept, in the order received. Polling is
// left out, so the count rises only with writes and the last entry is the newest command.
QList<QByteArray> commands(const SimMaster &sim)
{
    QList<QByteArray> packets;
    for (const FakeMaster::Received &r : sim.fake.received())
        if (r.type() == PT_DEVICE_SEND_DATA || r.type() == PT_DEVICE_EEPROM_WRITE_REQ || r.type() == PT_REBOOT_DEVICE)
            packets << r.packet;
    return packets;
}

} // namespace

class SupplyDevicesTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { prepareConnectionTests(); }
    // Objects left to deleteLater in a test are destroyed here, before the next test starts.
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void overTheLink()
    {
        SimMaster sim(healthyRecord());
        for (const SimDevice &device : devices())
            sim.setDevice(device);
        LinkedConnection connection;
        QVERIFY(connection.open(sim));
        // All three items must exist before they are looked up; until then connection.device would
        // give nothing for a number.
        QTRY_COMPARE(connection.deviceConnected.size(), 3);
        QPointer<DeviceItem> repeater = connection.device(RepeaterNumber);
        QPointer<DeviceItem> relay = connection.device(RelayNumber);
        QPointer<DI_Pondra_24_220> sign = qobject_cast<DI_Pondra_24_220 *>(connection.device(SignNumber));
        // The casts check that the factory chose the class expected for each record.
        QVERIFY(qobject_cast<DI_Sebrel_ISP02 *>(repeater));
        QVERIFY(qobject_cast<DI_Fotra *>(relay));
        QVERIFY(sign);

        // The reserve supply goes through the command queue.
        choose(repeater, "Reserve power supply", 1);
        pressWrite(repeater);
        QTRY_COMPARE(commands(sim), QList<QByteArray>{QByteArray::fromHex("6a03" "000500020001")});

        // The relay's cable mode leaves as a request of the item's own.
        QSignalSpy queued(SendDataManager::instance(), &SendDataManager::sendPacket);
        choose(relay, "Cable mode", 2);
        pressWrite(relay);
        QTRY_COMPARE(commands(sim).size(), 2);
        QCOMPARE(commands(sim).last(), QByteArray::fromHex("6a04" "0005030102"));
        QCOMPARE(queued.size(), 0);

        // The sign test follows the readings the master gives.
        const QByteArray turnOn = QByteArray::fromHex("6a06" "0004010fff");
        const QByteArray turnOff = QByteArray::fromHex("6a06" "00040103ff");
        // A one-minute watchdog stays active through every check below, so the test sees it
        // running after the sign lights and stopped after endTesting.
        SignTest::setWatchdogInterval(60000);
        sign->startTesting();
        // The raised event makes the master report the sign's state with byte 12 at 0, and the
        // test answers with turnOn.
        sim.raiseEvent(SignNumber);
        QTRY_COMPARE(commands(sim).size(), 3);
        QCOMPARE(commands(sim).last(), turnOn);
        // With byte 12 at 1 the next event brings turnOff, while the test keeps running.
        SimDevice lit = sim.device(SignNumber);
        lit.state = signState(1);
        sim.setDevice(lit);
        sim.raiseEvent(SignNumber);
        QTRY_COMPARE(commands(sim).size(), 4);
        QCOMPARE(commands(sim).last(), turnOff);
        QVERIFY(sign->signTest()->watchdog().isActive());
        // Ending the test sends one more turnOff, even though the sign was already off.
        sign->endTesting();
        QTRY_COMPARE(commands(sim).size(), 5);
        QCOMPARE(commands(sim).last(), turnOff);
        QVERIFY(!sign->signTest()->watchdog().isActive());

        QVERIFY(connection.close());
    }

    void theDemoShowsThem()
    {
        SimulatedConnection simulation;
        QVERIFY(openDemo(simulation));
        const ShownDevices expected{
            {10, {"DI_Sebrel", "Normal"}},
            {61, {"DI_Plimsa", "Turned on by button, Voltage: 230 V, Current: 1.5 A, Power: 345.6 W"}},
            {62, {"DI_Fotra", "Out 1: On, Out 2: Off, No alarm"}},
            {63, {"DI_FotraISP1", "Out 1: Off, Out 2: Off, Normal"}},
            {64, {"DI_Pondra_24_220", "Display: Off, External power: Not detected, Battery: No battery"}},
            {65, {"DI_Pondra_24_220", "Display: Off, External power: Not detected, Battery: No battery"}},
            {66, {"DI_Jorvu", "Out #1: On, Out #2: Cut"}},
            {67, {"DI_Pondra", "Display: Mask active: 5, Normal"}},
            {68, {"DI_Hoxel", "Light: On, Sound: Fail"}}};
        compareShownDevices(simulation, expected);
        // The tree checks below look up these devices by number, so they are skipped once the
        // listing is wrong.
        if (QTest::currentTestFailed())
            return;

        // In the tree the devices heard through a repeater sit under it.
        DeviceTableModel model;
        model.setViewMode(DeviceTableModel::TreeMode);
        // The master goes in first, so each device added after it can find its parent.
        model.deviceConnected(simulation.master());
        for (DeviceItem *item : simulation.devices())
            model.deviceConnected(item);
        // Pairs of device and the repeater it sits under; 63 has no repeater and sits under the
        // master.
        const QList<QPair<int, int>> under{{11, 10}, {12, 10}, {62, 61}, {66, 64}};
        for (const auto &pair : under)
            QCOMPARE(model.parentOf(simulation.device(pair.first)), simulation.device(pair.second));
        QCOMPARE(model.parentOf(simulation.device(63)), static_cast<DeviceItem *>(simulation.master()));
        // A repeater taken out leaves its devices to the master, and takes them back.
        for (int repeater : {10, 61, 64}) {
            model.removeDevice(simulation.device(repeater));
            for (const auto &pair : under)
                if (pair.second == repeater)
                    QCOMPARE(model.parentOf(simulation.device(pair.first)), static_cast<DeviceItem *>(simulation.master()));
            model.deviceConnected(simulation.device(repeater));
        }
        for (const auto &pair : under)
            QCOMPARE(model.parentOf(simulation.device(pair.first)), simulation.device(pair.second));
        // The model is emptied before the connection closes, while its items still exist.
        model.clear();
        QVERIFY(simulation.disconnectFromMaster());
    }

    void settingsInFiles()
    {
        SimulatedConnection simulation;
        QVERIFY(openDemo(simulation));
        auto *sign = qobject_cast<DI_Pondra_24_220 *>(simulation.device(64));
        auto *smallSign = qobject_cast<DI_Pondra_24_220 *>(simulation.device(65));
        QVERIFY(sign && smallSign);
        // These values are the opposite of the bundled demo's (0 and 1, checked at the end), so a
        // read that gives 1 and 0 comes from the saved file.
        QVERIFY(DeviceSettings::setValue(sign, "brightness", 1));
        QVERIFY(DeviceSettings::setValue(sign, "wallControl", 0));

        QTemporaryDir folder;
        const QString path = savedConfiguration(simulation, folder, QStringLiteral("signs.conf"));
        QVERIFY(!path.isEmpty());
        QVERIFY(simulation.disconnectFromMaster());

        const QJsonObject saved = savedDeviceEntry(path, 64);
        QCOMPARE(saved.value("brightness"), QJsonValue(1));
        QCOMPARE(saved.value("wallControl"), QJsonValue(0));
        // The type-49 sign carries neither; the relay module its third input.
        QVERIFY(!savedDeviceEntry(path, 65).contains("brightness"));
        QVERIFY(!savedDeviceEntry(path, 65).contains("wallControl"));
        QCOMPARE(savedDeviceEntry(path, 62).value("enabledCable"), QJsonValue(false));

        FileConnection opened;
        QVERIFY(opened.connectToMaster(File, path, MasterOrdinary));
        auto *read = qobject_cast<DI_Pondra_24_220 *>(opened.device(64));
        QVERIFY(read);
        QCOMPARE(read->brightness(), 1);
        QCOMPARE(read->wallControl(), 0);
        QVERIFY(opened.disconnectFromMaster());

        // Devices a simulation cannot describe come from the bundled file.
        const QTemporaryDir copies;
        FileConnection demo;
        QVERIFY(demo.connectToMaster(File, copiedInto(copies, QStringLiteral(TANDREL_EXAMPLES_DIR "/demo.conf")),
                                     MasterOrdinary));
        // Numbers and class names of the devices that only the bundled file holds; the class name
        // is read from the meta-object, so a subclass would not match.
        const QList<QPair<int, QString>> fileOnly{{60, "DI_Sebrel_ISP02"}, {69, "DI_Drovi"}, {70, "DI_Vindrak"}};
        for (const auto &device : fileOnly) {
            QVERIFY2(demo.device(device.first), qPrintable(QString::number(device.first)));
            QCOMPARE(QString::fromLatin1(demo.device(device.first)->metaObject()->className()), device.second);
        }
        auto *demoSign = qobject_cast<DI_Pondra_24_220 *>(demo.device(64));
        QVERIFY(demoSign);
        QCOMPARE(demoSign->brightness(), 0);
        QCOMPARE(demoSign->wallControl(), 1);
        QVERIFY(demo.disconnectFromMaster());
    }
};

QTEST_MAIN(SupplyDevicesTest)
#include "tst_supplydevices.moc"
