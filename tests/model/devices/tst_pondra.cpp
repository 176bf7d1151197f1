/*
 * Drives the two emergency-sign classes through state readings built as raw bytes: DI_Pondra for
 * battery type 20, and DI_Pondra_24_220 for mains types 49 and 50. Each test builds an item with
 * sign(), feeds it bytes through updateWith, and then either reads properties by path or captures
 * the packets the item queues. Property checks cover texts, levels, status text and the fault
 * flag. initTestCase registers model names and device classes once, before any test builds an
 * item. cleanup clears the UiSeams message-box hook after every test. The sign-test cases set the
 * static watchdog interval before building their item.
 */
#include "devicebench.h"

#include "devicesettings.h"
#include "di_pondra.h"
#include "notices.h"
#include "registerdeviceclasses.h"
#include "signtest.h"
#include "testsupport.h"
#include "uiseams.h"
#include "widgetdevicewritesettings.h"

#include <QtTest>

#include <memory>

namespace {
// Builds an item of class T for the given type with a chosen hardware version. The tests treat
// 0x0300 as the threshold: batterySign expects feature 1000, and batteryWallControl expects a
// wall-control write, only from that version on.
template <class T>
std::unique_ptr<T> sign(int type, quint16 hardware = 0x0300)
{
    // makeInfo fills the remaining device info; only the hardware version is overridden here.
    deviceInfo_t info = makeInfo(type);
    info.hardwareVersion = hardware;
    return std::make_unique<T>(info, false);
}

// A mains sign's 16 bytes: supply flags, external and battery millivolts,
// battery and line states, failure byte, display mode, brightness, wall
// control and the case and wall byte.
QByteArray mains(quint8 s0, quint16 external, quint16 battery, quint8 batteryState, quint8 line, quint8 failure,
                 quint8 mode, quint8 brightness, quint8 wall, quint8 caseAndWall)
{
    // All 16 bytes start at zero, so positions 1 to 3 and 11, which no argument sets, always read
    // as zero.
    QByteArray state(16, '\0');
    state[0] = char(s0);
    // Millivolt words are stored low byte first. For example, 24000 (0x5DC0) puts 0xC0 in byte 4
    // and 0x5D in byte 5.
    state[4] = char(external & 0xFF);
    state[5] = char(external >> 8);
    state[6] = char(battery & 0xFF);
    state[7] = char(battery >> 8);
    state[8] = char(batteryState);
    state[9] = char(line);
    state[10] = char(failure);
    state[12] = char(mode);
    state[13] = char(brightness);
    state[14] = char(wall);
    state[15] = char(caseAndWall);
    return state;
}

const QByteArray dark = hexBytes("f0000000" "0000" "0000"); // battery sign, display off
const QByteArray lit = hexBytes("f0000000" "0001" "0000");  // display on
} // namespace

class PondraTest : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before every other test, so all items built later see the registered classes and
    // the 10, 10 DeviceItem timings.
    void initTestCase()
    {
        registerDeviceModelNames();
        registerDeviceClasses();
        DeviceItem::setTimings(10, 10);
    }
    // Resets the message-box hook after each test, so a hook set during one test does not reach
    // the next.
    void cleanup() { UiSeams::setMessageBoxHook({}); }

    // Each row gives the hardware version and the battery sign's state bytes. It then gives the
    // expected Status rows plus the Emergency sign text, the case and detachment levels, the
    // status text, the fault flag and the outMask value the collector records.
    void batterySign_data()
    {
        QTest::addColumn<int>("hardware");
        QTest::addColumn<QByteArray>("state");
        QTest::addColumn<QStringList>("rows");   // Status rows, then "Emergency sign"
        QTest::addColumn<QStringList>("levels"); // case, detachment (when shown)
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("fault");
        QTest::addColumn<int>("outMask");

        // Detached with wall control on gives detachment level 2. In the next row wall control is
        // off, and the level stays 0 even though the row still reads Detached.
        QTest::newRow("on, detached with wall control on")
            << 0x0300 << hexBytes("f0000000" "0001" "0102")
            << QStringList{"Main battery state=Not inserted", "Reserve battery state=Good", "Condition of the case=Case is closed",
                           "Detachment from the wall=Detached", "Wall Control=On", "Emergency sign=On"}
            << QStringList{"0", "2"} << "Display: On" << true << 2;
        QTest::newRow("detached with wall control off: no fault level")
            << 0x0300 << hexBytes("f0000000" "0002" "0002")
            << QStringList{"Main battery state=Not inserted", "Reserve battery state=Good", "Condition of the case=Case is closed",
                           "Detachment from the wall=Detached", "Wall Control=Off", "Emergency sign=Off"}
            << QStringList{"0", "0"} << "Display: Off" << true << 0;
        // A masked display shows its mask number both in the Emergency sign row and in the status
        // text, and outMask records the same 5.
        QTest::newRow("case open, masked")
            << 0x0300 << hexBytes("f0000000" "0005" "0001")
            << QStringList{"Main battery state=Not inserted", "Reserve battery state=Good", "Condition of the case=Case is open",
                           "Detachment from the wall=Normal", "Wall Control=Off", "Emergency sign=Mask active: 5"}
            << QStringList{"2", "0"} << "Display: Mask active: 5" << true << 5;
        // On hardware 0x0205 only the two battery rows appear, so levels is empty and batterySign
        // skips its level check.
        QTest::newRow("old hardware: no case and wall rows")
            << 0x0205 << hexBytes("d0000000" "4001" "0103")
            << QStringList{"Main battery state=Not inserted", "Reserve battery state=Low", "Emergency sign=Fail"}
            << QStringList{} << "Display: Fail, Fail, Reserve power failed" << true << 1;
        // An empty state still yields every row. The status lists both power failures and Case
        // open, even though the case row reads Case is closed.
        QTest::newRow("no state bytes") << 0x0300 << QByteArray()
                                        << QStringList{"Main battery state=Not inserted", "Reserve battery state=Low",
                                                       "Condition of the case=Case is closed",
                                                       "Detachment from the wall=Normal", "Wall Control=Off",
                                                       "Emergency sign=Off"}
                                        << QStringList{"0", "0"} << "Display: Off, Main power failed, Reserve power failed, Case open"
                                        << true << 0;
    }
    void batterySign()
    {
        QFETCH(int, hardware);
        QFETCH(QByteArray, state);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, levels);
        QFETCH(QString, status);
        QFETCH(bool, fault);
        QFETCH(int, outMask);

        // Type 20 selects the battery sign; the hardware column decides which Status rows exist.
        const auto item = sign<DI_Pondra>(20, quint16(hardware));
        // The collector is installed before the update so that it records the fields the update
        // reports, outMask among them.
        RecordingCollector collector;
        item->installInfoCollector(&collector);
        updateWith(*item, state);
        QStringList shown;
        // Flattens each Status child into "name=value", so one comparison covers order, names and
        // texts together.
        for (QtProperty *property : propertyAt(*item, {"Status"})->subProperties())
            shown << property->propertyName() + QLatin1Char('=') + property->valueText();
        shown << QStringLiteral("Emergency sign=") + propertyAt(*item, {"Emergency sign"})->valueText();
        QCOMPARE(shown, rows);
        // Skipped for old hardware, whose tree has no case or detachment rows for propertyAt to
        // find.
        if (!levels.isEmpty())
            QCOMPARE(levelsOf(*item, {propertyAt(*item, {"Status", "Condition of the case"}),
                                      propertyAt(*item, {"Status", "Detachment from the wall"})}),
                     levels);
        QCOMPARE(item->data(DeviceRole::StatusText).toString(), status);
        QCOMPARE(item->hasFault(), fault);
        QCOMPARE(collector.valueOf("outMask").toInt(), outMask);
        // Feature 1000 is expected exactly when the hardware is 0x0300 or newer.
        QCOMPARE(item->hasFeature(1000), hardware >= 0x0300);
    }

    // Rows are built with mains(), so each byte's role is named at the call. Type 50 shows four
    // Power rows; type 49 shows three, without the external voltage.
    void mainsSign_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("state");
        QTest::addColumn<QStringList>("power");  // the "Power" rows
        QTest::addColumn<QStringList>("levels"); // External source, Battery, Emergency sign, Detachment
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("fault");

        QTest::newRow("all well")
            << 50 << mains(0xE0, 24000, 12600, 3, 1, 0x00, 1, 100, 1, 0)
            << QStringList{"Ok", "24.0 V", "Ok", "12.6 V"} << QStringList{"0", "0", "0", "0"} << "Display: On" << false;
        QTest::newRow("charging battery is no fault")
            << 50 << mains(0xE0, 24000, 12600, 4, 1, 0x00, 0, 100, 1, 0)
            << QStringList{"Ok", "24.0 V", "Ok (charging)", "12.6 V"} << QStringList{"0", "0", "0", "0"}
            << "Display: Off, Battery: Ok (charging)" << false;
        QTest::newRow("low battery")
            << 50 << mains(0xE0, 24000, 10000, 1, 1, 0x00, 0, 100, 1, 0)
            << QStringList{"Ok", "24.0 V", "Low voltage", "10.0 V"} << QStringList{"0", "2", "0", "0"}
            << "Display: Off, Battery: Low voltage" << true;
        // 999 mV with line state 2 reads Not detected at level 2 and is a fault. The next row, at
        // 1000 mV, reads Low with no fault. Both print 1.0 V because voltages are shown to one
        // decimal.
        QTest::newRow("low line below 1000 mV reads as none")
            << 50 << mains(0xE0, 999, 12600, 3, 2, 0x00, 0, 100, 1, 0)
            << QStringList{"Not detected", "1.0 V", "Ok", "12.6 V"} << QStringList{"2", "0", "0", "0"}
            << "Display: Off, External power: Not detected" << true;
        QTest::newRow("low line at 1000 mV")
            << 50 << mains(0xE0, 1000, 12600, 3, 2, 0x00, 0, 100, 1, 0)
            << QStringList{"Low", "1.0 V", "Ok", "12.6 V"} << QStringList{"0", "0", "0", "0"}
            << "Display: Off, External power: Low" << false;
        // Failure byte 0x40 shows Display: Fail. Case-and-wall byte 3 with wall control 1 puts
        // level 2 on both the Emergency sign and Detachment.
        QTest::newRow("failed display, case open and detached, wall control on")
            << 50 << mains(0xE0, 24000, 12600, 3, 1, 0x40, 1, 100, 1, 3)
            << QStringList{"Ok", "24.0 V", "Ok", "12.6 V"} << QStringList{"0", "0", "2", "2"}
            << "Display: Fail, Case open, Break away from the wall" << true;
        // Same detached byte but with wall control 0: detachment raises no level and no fault, and
        // the status does not mention it.
        QTest::newRow("detached, wall control off")
            << 50 << mains(0xE0, 24000, 12600, 3, 1, 0x00, 1, 100, 0, 2)
            << QStringList{"Ok", "24.0 V", "Ok", "12.6 V"} << QStringList{"0", "0", "0", "0"} << "Display: On" << false;
        // Battery state 9 and line state 7 have no names. Their texts are empty, and the status
        // text lists both with nothing after the colon.
        QTest::newRow("states beyond the names")
            << 50 << mains(0xE0, 24000, 12600, 9, 7, 0x00, 1, 100, 1, 0) << QStringList{"", "24.0 V", "", "12.6 V"}
            << QStringList{"0", "0", "0", "0"} << "Display: On, External power: , Battery: " << false;
        QTest::newRow("type 49 has no external voltage")
            << 49 << mains(0x60, 24000, 12600, 3, 1, 0x00, 1, 100, 1, 0) << QStringList{"Ok", "Ok", "12.6 V"}
            << QStringList{"0", "0", "0", "0"} << "Display: On" << false;
        // With no bytes, both voltages read 0.0 V and the battery reads No battery at level 2,
        // which makes the item a fault.
        QTest::newRow("no state bytes") << 50 << QByteArray() << QStringList{"Not detected", "0.0 V", "No battery", "0.0 V"}
                                        << QStringList{"0", "2", "0", "0"}
                                        << "Display: Off, External power: Not detected, Battery: No battery" << true;
    }
    void mainsSign()
    {
        QFETCH(int, type);
        QFETCH(QByteArray, state);
        QFETCH(QStringList, power);
        QFETCH(QStringList, levels);
        QFETCH(QString, status);
        QFETCH(bool, fault);

        // Hardware stays at the default 0x0300; only the type column varies.
        const auto item = sign<DI_Pondra_24_220>(type);
        updateWith(*item, state);
        QCOMPARE(texts(propertyAt(*item, {"Status", "Power"})->subProperties()), power);
        QCOMPARE(levelsOf(*item, {propertyAt(*item, {"Status", "Power", "External source"}),
                                  propertyAt(*item, {"Status", "Power", "Battery"}),
                                  propertyAt(*item, {"Emergency sign"}),
                                  propertyAt(*item, {"Status", "Detachment from the wall"})}),
                 levels);
        QCOMPARE(item->data(DeviceRole::StatusText).toString(), status);
        QCOMPARE(item->hasFault(), fault);
        if (type == 50) { // the external voltage shows as the internal one
            // Rebuilds the external millivolts from bytes 4 and 5 the way mains() wrote them, or
            // uses 0 for an empty state. For example, 24000 gives "24.0 V", and 999 gives "1.0 V"
            // because 'f' with one decimal rounds 0.999.
            const int external = state.isEmpty() ? 0 : quint8(state.at(4)) | quint8(state.at(5)) << 8;
            QCOMPARE(item->data(DeviceRole::Charge).toString(), QString("%1 V").arg(external / 1000.0, 0, 'f', 1));
        }
    }

    // Checks the layout of a fresh type-50 item before any reading. It covers the Status children,
    // the Power children (two of them named Voltage), the repeater base class and the recorded
    // field names in order.
    void mainsTree()
    {
        const auto item = sign<DI_Pondra_24_220>(50);
        QCOMPARE(propertyNames(propertyAt(*item, {"Status"})->subProperties()),
                 QStringList({"Condition of the case", "Detachment from the wall", "Brightness", "Wall Control", "Power"}));
        QCOMPARE(propertyNames(propertyAt(*item, {"Status", "Power"})->subProperties()),
                 QStringList({"External source", "Voltage", "Battery", "Voltage"}));
        QVERIFY(qobject_cast<DI_AbstractRepeater *>(item.get()));
        QCOMPARE(item->fieldNames(),
                 QStringList({"bWallControl", "stateCase", "stateWall", "bExtState", "wExtVoltage", "bBatteryState",
                              "wBatteryVoltage", "rl", "gpRssi", "outMask", "bBrightness"}));
        // The parameter key is looked up by type alone, without an item.
        QCOMPARE(DeviceItem::parameterKeyForType(49, "Board state"), QStringLiteral("outMask"));
        QVERIFY(item->isFeatureSupported(0));
        QVERIFY(!item->isFeatureSupported(1));
    }

    // Brightness readings are matched to the nearest named level. When no level is near enough,
    // the editor keeps its previous text, and the item then counts the row as changed.
    void brightnessFollowsTheNearestLevel()
    {
        const auto item = sign<DI_Pondra_24_220>(50);
        QtProperty *brightness = propertyAt(*item, {"Status", "Brightness"});
        // Feeds a full reading that differs only in the brightness byte and returns the editor's
        // text afterwards.
        const auto at = [&](quint8 level) {
            updateWith(*item, mains(0xE0, 24000, 12600, 3, 1, 0, 1, level, 1, 0));
            return brightness->valueText();
        };
        QCOMPARE(at(60), QStringLiteral("Medium"));
        QCOMPARE(at(10), QStringLiteral("Minimum"));
        QCOMPARE(at(30), QStringLiteral("Medium")); // near 10 and 50: the last wins
        QCOMPARE(at(75), QStringLiteral("Medium")); // near none: the editor keeps its value
        QVERIFY(item->isPropertyChanged(brightness)); // 50 is not what the device runs at
        QCOMPARE(at(100), QStringLiteral("Maximum"));
        // A reading of 100 is shown as Maximum, and the row no longer counts as changed.
        QVERIFY(!item->isPropertyChanged(brightness));
    }

    void mainsWrites()
    {
        const auto item = sign<DI_Pondra_24_220>(50);
        updateWith(*item, mains(0xE0, 24000, 12600, 3, 1, 0, 1, 100, 1, 0));
        EditorBench bench(*item);
        PacketCapture capture(*item);
        // With nothing edited, a write queues no packet.
        pressWrite(*item);
        QVERIFY(capture.queued.isEmpty());

        // Choosing brightness index 1 and wall control index 0 makes the next write queue one
        // packet per edited row, brightness first.
        QVERIFY(bench.choose(propertyAt(*item, {"Status", "Brightness"}), 1));
        QVERIFY(bench.choose(propertyAt(*item, {"Status", "Wall Control"}), 0));
        pressWrite(*item);
        QCOMPARE(capture.queued, QList<QByteArray>({hexBytes("6a05" "0005010132"), hexBytes("6a05" "00050101a0")}));
        // Cleared so that the slot calls below are compared on their own.
        capture.queued.clear();

        // The command slots, by name as the window calls them.
        QVERIFY(QMetaObject::invokeMethod(item.get(), "setBrightness", Q_ARG(int, -1)));
        // Indices -1, 0 and 3 each queue a brightness packet. The first and third packets are
        // identical because -1 and 3 both map to level 100, as brightnessLevel confirms below.
        QVERIFY(QMetaObject::invokeMethod(item.get(), "setBrightness", Q_ARG(int, 0)));
        QVERIFY(QMetaObject::invokeMethod(item.get(), "setBrightness", Q_ARG(int, 3)));
        QVERIFY(QMetaObject::invokeMethod(item.get(), "enableWallControl"));
        QVERIFY(QMetaObject::invokeMethod(item.get(), "disableWallControl"));
        // turnOn and turnOff queue the same packets that the sign test sends to switch the
        // display.
        QVERIFY(QMetaObject::invokeMethod(item.get(), "turnOn"));
        QVERIFY(QMetaObject::invokeMethod(item.get(), "turnOff"));
        QCOMPARE(capture.queued, QList<QByteArray>({hexBytes("6a05" "0005010164"), hexBytes("6a05" "000501010a"),
                                                    hexBytes("6a05" "0005010164"), hexBytes("6a05" "00050101a1"),
                                                    hexBytes("6a05" "00050101a0"), hexBytes("6a05" "0004010fff"),
                                                    hexBytes("6a05" "00040103ff")}));

        // The brightness levels; an index outside them is the last.
        QCOMPARE(DI_Pondra_24_220::brightnessLevel(-1), quint8(100));
        QCOMPARE(DI_Pondra_24_220::brightnessLevel(0), quint8(10));
        QCOMPARE(DI_Pondra_24_220::brightnessLevel(3), quint8(100));
    }

    void batteryWallControl()
    {
        const auto item = sign<DI_Pondra>(20);
        // A lit reading on the default 0x0300 hardware, so wall control is writable.
        updateWith(*item, hexBytes("f0000000" "0001" "0000"));
        EditorBench bench(*item);
        PacketCapture capture(*item);
        QVERIFY(bench.choose(propertyAt(*item, {"Status", "Wall Control"}), 1));
        pressWrite(*item);
        QCOMPARE(capture.queued, QList<QByteArray>{hexBytes("6a05" "0005010101")});
        // This reading differs from the first only in its last bytes. The edit mark clears, so the
        // device now reports what was written.
        updateWith(*item, hexBytes("f0000000" "0001" "0100"));
        QVERIFY(!propertyAt(*item, {"Status", "Wall Control"})->isModified());
        QVERIFY(bench.choose(propertyAt(*item, {"Status", "Wall Control"}), 0));
        pressWrite(*item);
        QCOMPARE(capture.queued.last(), hexBytes("6a05" "0005010100"));
        // The switch by name, as the window calls it.
        QVERIFY(QMetaObject::invokeMethod(item.get(), "enableWallControl", Q_ARG(int, 1)));
        QCOMPARE(capture.queued.last(), hexBytes("6a05" "0005010101"));

        // Old hardware has no wall control to write.
        const auto old = sign<DI_Pondra>(20, 0x0205);
        updateWith(*old, hexBytes("f0000000" "0001" "0000"));
        PacketCapture oldCapture(*old);
        pressWrite(*old);
        // Hardware 0x0205 queues nothing, even on a write.
        QVERIFY(oldCapture.queued.isEmpty());
    }

    void signFileKeys()
    {
        // Only type 50 exposes settings keys. The brightness value is the editor index, so a
        // reading of 50 gives 1, and setting 2 shows Maximum.
        QCOMPARE(DeviceSettings::keys(50), QStringList({"brightness", "wallControl"}));
        QCOMPARE(DeviceSettings::keys(49), QStringList());
        QCOMPARE(DeviceSettings::keys(20), QStringList());
        const auto mainsSign = sign<DI_Pondra_24_220>(50);
        updateWith(*mainsSign, mains(0xE0, 24000, 12600, 3, 1, 0, 1, 50, 1, 0));
        QCOMPARE(DeviceSettings::value(mainsSign.get(), "brightness"), QVariant(1));
        QCOMPARE(DeviceSettings::value(mainsSign.get(), "wallControl"), QVariant(1));
        QVERIFY(DeviceSettings::setValue(mainsSign.get(), "brightness", 2));
        QVERIFY(DeviceSettings::setValue(mainsSign.get(), "wallControl", 0));
        QCOMPARE(propertyAt(*mainsSign, {"Status", "Brightness"})->valueText(), QStringLiteral("Maximum"));
        QCOMPARE(propertyAt(*mainsSign, {"Status", "Wall Control"})->valueText(), QStringLiteral("Off"));
        // Type 49 has no keys, so value is invalid and setValue returns false.
        const auto smallSign = sign<DI_Pondra_24_220>(49);
        QVERIFY(!DeviceSettings::value(smallSign.get(), "brightness").isValid());
        QVERIFY(!DeviceSettings::setValue(smallSign.get(), "wallControl", 1));
    }

    void signTestSwitchesTheDisplay_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("battery sign") << 20;
        QTest::newRow("mains sign") << 50;
    }
    void signTestSwitchesTheDisplay()
    {
        QFETCH(int, type);
        // At 60 s the watchdog never fires during this test; only whether it is running is
        // checked.
        SignTest::setWatchdogInterval(60000);
        std::unique_ptr<DeviceItem> item;
        if (type == 20)
            item = sign<DI_Pondra>(type);
        else
            item = sign<DI_Pondra_24_220>(type);
        const QByteArray off = type == 20 ? dark : mains(0xE0, 24000, 12600, 3, 1, 0, 0, 100, 1, 0);
        const QByteArray on = type == 20 ? lit : mains(0xE0, 24000, 12600, 3, 1, 0, 1, 100, 1, 0);
        // signTest() is reached through the concrete class, so the item is cast according to its
        // type.
        const QTimer &watchdog = type == 20 ? static_cast<DI_Pondra *>(item.get())->signTest()->watchdog()
                                            : static_cast<DI_Pondra_24_220 *>(item.get())->signTest()->watchdog();
        PacketCapture capture(*item);
        const QByteArray turnOn = hexBytes("6a05" "0004010fff");
        const QByteArray turnOff = hexBytes("6a05" "00040103ff");

        // Not testing: readings send nothing.
        updateWith(*item, off);
        QVERIFY(capture.queued.isEmpty());
        // Started while lit: nothing until the display is dark.
        item->executeAction(0);
        updateWith(*item, on);
        QVERIFY(capture.queued.isEmpty());
        QVERIFY(!watchdog.isActive());
        updateWith(*item, off);
        // The first dark reading queues turnOn and starts the watchdog.
        QCOMPARE(capture.queued, QList<QByteArray>{turnOn});
        QVERIFY(watchdog.isActive());
        updateWith(*item, off); // the command has not taken effect yet
        QCOMPARE(capture.queued.size(), 1);
        // Each reading in the state the last command asked for turns the test around. Lit queues
        // turnOff, and dark then queues turnOn again.
        updateWith(*item, on);
        QCOMPARE(capture.queued, QList<QByteArray>({turnOn, turnOff}));
        updateWith(*item, off);
        QCOMPARE(capture.queued, QList<QByteArray>({turnOn, turnOff, turnOn}));

        // Action 1 ends the test and stops the watchdog. Only the mains sign queues a final
        // turnOff, which gives 4 packets instead of 3.
        item->executeAction(1);
        QVERIFY(!watchdog.isActive());
        // The mains sign is switched off at the end.
        QCOMPARE(capture.queued.size(), type == 20 ? 3 : 4);
        if (type == 50)
            QCOMPARE(capture.queued.last(), turnOff);
        updateWith(*item, on);
        // After the end, readings send nothing further.
        QCOMPARE(capture.queued.size(), type == 20 ? 3 : 4);
    }

    // A switch that has not taken effect when the watchdog expires is
    // repeated at the next reading and told in a notice that does not block:
    // once while it stands, however often the watchdog expires; once the
    // technician has closed it, the next expiry tells again.
    void watchdogNotices()
    {
        // At 30 ms the watchdog expires many times within QTRY_VERIFY's wait.
        SignTest::setWatchdogInterval(30);
        auto item = sign<DI_Pondra_24_220>(50);
        const QTimer &watchdog = item->signTest()->watchdog();
        const QByteArray off = mains(0xE0, 24000, 12600, 3, 1, 0, 0, 100, 1, 0);
        const QByteArray on = mains(0xE0, 24000, 12600, 3, 1, 0, 1, 100, 1, 0);
        const QByteArray turnOn = hexBytes("6a05" "0004010fff");
        const QByteArray turnOff = hexBytes("6a05" "00040103ff");
        PacketCapture capture(*item);
        int expiries = 0;
        // Counts expiries on the item's own timer, so the test can tell how often the pending
        // switch was turned around.
        connect(&watchdog, &QTimer::timeout, this, [&] { ++expiries; });
        MessageBoxRecorder boxes;
        boxes.holdNotices();

        item->startTesting();
        updateWith(*item, off);
        QCOMPARE(capture.queued, QList<QByteArray>{turnOn});
        // At least three expiries, yet only one notice, because the first notice still stands.
        QTRY_VERIFY(expiries >= 3);
        QCOMPARE(boxes.count(), 1);
        const UiSeams::MessageBoxRequest told = boxes.last();
        QCOMPARE(told.kind, UiSeams::MessageBoxRequest::Critical);
        QVERIFY(!told.modal && !told.awaitsAnswer);
        QCOMPARE(told.title, QStringLiteral("Failed to change state"));
        QVERIFY(told.text.startsWith(QStringLiteral("Error occurred: ")));
        QVERIFY(told.text.endsWith(QStringLiteral(".\nRetrying...")));
        // The notice's informative text names the sign.
        QCOMPARE(told.informativeText, item->shownName());

        // Each expiry turned the test around: after an odd number the next
        // dark reading repeats the switching on.
        const bool repeatOn = expiries % 2 == 1;
        updateWith(*item, repeatOn ? off : on);
        // Exactly one packet more: the repeat of the switch that the expiries left pending.
        QCOMPARE(capture.queued.size(), 2);
        QCOMPARE(capture.queued.last(), repeatOn ? turnOn : turnOff);

        // Closed by the technician: the next expiry tells again.
        Notices::closeAll();
        // QTRY waits for a further expiry, which must raise a second notice.
        QTRY_COMPARE(boxes.count(), 2);

        // Ended: the watchdog stops, the mains sign is switched off.
        item->executeAction(1);
        QVERIFY(!watchdog.isActive());
        // The ending turnOff is the third packet.
        QCOMPARE(capture.queued.size(), 3);
        QCOMPARE(capture.queued.last(), turnOff);

        // The sign removed while its notice stands: nothing refers to it.
        item.reset();
        // Destroying the item raises no further notice.
        QCOMPARE(boxes.count(), 2);
    }
};

// QTEST_MAIN supplies main(), and the moc include supplies the Q_OBJECT code for the class
// declared in this file.
QTEST_MAIN(PondraTest)
#include "tst_pondra.moc"
