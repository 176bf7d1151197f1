/*
 * Tests the DI_Tirun device item, type 4, which has a reed-switch group and a controlled-circuit
 * group. The helpers below build an item with a chosen firmware and link state and feed it hex
 * state bytes through updateState. The tests then read the property tree, levels, colours, status
 * text and alarm and fault flags. They also check recorded fields, the packets sent when the
 * "Enable controlled circuit" setting is edited and written, feature support by firmware, field
 * and title lookups, and the configuration-file keys. initTestCase registers the model names and
 * device classes, which every other test relies on to build items and look up type 4.
 */
#include "devicebench.h"

#include "devicesettings.h"
#include "di_tirun.h"
#include "qtpropertymanager.h"
#include "registerdeviceclasses.h"
#include "widgetdevicewritesettings.h"

#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {
// Path of the reed-switch group; propertyAt takes it alone or as a prefix for its child rows.
const QStringList gerkonPath{"TIRUN Gerkon"};
// Path of the controlled-circuit group, used the same way as gerkonPath.
const QStringList circuitPath{"Controlled circuit"};

// Builds a type-4 item. The defaults give firmware 0x0106 and link state 2, which the decoding
// rows treat as online; link 1 gives "Connection lost".
std::unique_ptr<DI_Tirun> tirun(quint16 firmware = 0x0106, quint8 linkState = 2)
{
    // Type 4 is the number that fieldNamesForType, parameterTitleForType and DeviceSettings::keys
    // are queried with later.
    deviceInfo_t info = makeInfo(4, 10, linkState);
    info.firmwareVersion = firmware;
    return std::make_unique<DI_Tirun>(info, false);
}

// Starts from the item's current info so that only the link state changes, then applies the state
// bytes parsed from the hex text.
void update(DeviceItem &item, const char *stateHex, quint8 linkState = 2)
{
    deviceInfo_t info = item.deviceInfo();
    info.linkState = linkState;
    item.updateState(info, hexBytes(stateHex));
}

// The editable setting row inside the circuit group; several tests locate it this way.
QtProperty *enableCircuit(const DeviceItem &item)
{
    return propertyAt(item, circuitPath + QStringList{"Enable controlled circuit"});
}

// The rows of the tree, taken while all of them are shown.
struct TirunRows
{
    // Every pointer is taken once, up front. decoding later reads circuitState, circuitValue and
    // adc through these pointers even when the circuit group no longer lists them as children.
    explicit TirunRows(const DeviceItem &item)
        : gerkon(propertyAt(item, gerkonPath)), gerkonState(propertyAt(item, gerkonPath + QStringList{"State"})),
          gerkonValue(propertyAt(item, gerkonPath + QStringList{"Value"})),
          sabotage(propertyAt(item, gerkonPath + QStringList{"Sabotage"})), circuit(propertyAt(item, circuitPath)),
          enable(enableCircuit(item)), circuitState(propertyAt(item, circuitPath + QStringList{"State"})),
          circuitValue(propertyAt(item, circuitPath + QStringList{"Value"})),
          adc(propertyAt(item, circuitPath + QStringList{"ADC"})), caseState(propertyAt(item, {"Status", "Case"})),
          mainBattery(propertyAt(item, {"Status", "Main battery state"}))
    {
    }
    // Eleven rows, in the order the initializer list fills them.
    QtProperty *gerkon, *gerkonState, *gerkonValue, *sabotage, *circuit, *enable, *circuitState, *circuitValue, *adc,
        *caseState, *mainBattery;
};

// The device's report with the controlled circuit off. It differs from cableOn only in the second
// byte, 00 here.
const char *const cableOff = "c00000000000000300";
// The circuit-on report; stateEchoIsNoEdit shows the editor reading "Yes" after it and "No" after
// cableOff.
const char *const cableOn = "c00400000000000300";
} // namespace

class TirunTest : public QObject
{
    Q_OBJECT
private slots:
    // Runs once, before any other slot.
    void initTestCase()
    {
        registerDeviceModelNames();
        registerDeviceClasses();
        DeviceItem::setTimings(10, 10);
    }

    // Each row gives one state and link, then the texts, visibility, levels, status and flags
    // expected after decoding it.
    void decoding_data()
    {
        QTest::addColumn<QByteArray>("state");
        QTest::addColumn<int>("link");
        QTest::addColumn<QStringList>("gerkon");  // State, Value, Sabotage
        QTest::addColumn<QStringList>("circuit"); // State, Value, ADC
        QTest::addColumn<bool>("circuitShown");
        // Each entry is compared with int(propertyLevel) of the matching row, in the listed order.
        QTest::addColumn<QList<int>>("levels"); // gerkon State, circuit State, Case, Main battery state
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("alarm");
        QTest::addColumn<bool>("fault");

        const QStringList quietGerkon{"No alarm", "No magnet", "Disable"};
        const QStringList zeroCircuit{"No alarm", "", "0"};
        // With no state bytes at link 2, the status still reports main power failed and case open,
        // with both alarm and fault set.
        QTest::newRow("no state bytes") << QByteArray() << 2 << quietGerkon << zeroCircuit << false
                                        << QList<int>{0, 0, 1, 2} << "Main power failed, Case open" << true << true;
        // The same empty state at link 1 keeps alarm set but clears fault, and the status becomes
        // "Connection lost".
        QTest::newRow("no state bytes, link lost") << QByteArray() << 1 << quietGerkon << zeroCircuit << false
                                                   << QList<int>{0, 0, 1, 2} << "Connection lost" << true << false;
        // The last byte, 0x2a, shows as ADC "42", and decoding expects Value2 to equal it as well.
        QTest::newRow("quiet, circuit on in Norma")
            << hexBytes("c0040000000100032a") << 2 << QStringList{"No alarm", "Gerkon 1", "Disable"}
            << QStringList{"No alarm", "Norma", "42"} << true << QList<int>{0, 0, 0, 0} << "No alarm, Cable: Norma"
            << false << false;
        QTest::newRow("reed alarm on sabotage")
            << hexBytes("c00000008083000000") << 2 << QStringList{"Alarm", "Sabotage", "Enable"} << zeroCircuit
            << false << QList<int>{1, 0, 0, 0} << "Reed switch: Alarm (sabotage)" << true << false;
        QTest::newRow("reed alarm on gerkon 2")
            << hexBytes("c00000008002000000") << 2 << QStringList{"Alarm", "Gerkon 2", "Disable"} << zeroCircuit
            << false << QList<int>{1, 0, 0, 0} << "Reed switch: Alarm" << true << false;
        // A link state other than 2 replaces the status with "Connection lost" and clears alarm.
        // The gerkon texts and levels are still decoded.
        QTest::newRow("reed alarm, link byte not 2")
            << hexBytes("c00000008002000000") << 1 << QStringList{"Alarm", "Gerkon 2", "Disable"} << zeroCircuit
            << false << QList<int>{1, 0, 0, 0} << "Connection lost" << false << false;
        // The failure bit alone gives gerkon level 2 and adds "Failure" to the status, with the
        // case reported open.
        QTest::newRow("zone failure, case open")
            << hexBytes("400000004000000000") << 2 << QStringList{"Failure", "No magnet", "Disable"} << zeroCircuit
            << false << QList<int>{2, 0, 1, 0} << "Failure, Case open" << true << false;
        // When both the alarm and the failure bit are set, the State text is empty while the level
        // is 2, and the status reports only the alarm.
        QTest::newRow("zone alarm and failure")
            << hexBytes("c0000000c000000000") << 2 << QStringList{"", "No magnet", "Disable"} << zeroCircuit << false
            << QList<int>{2, 0, 0, 0} << "Reed switch: Alarm" << true << false;
        // A short circuit is a fault without an alarm; the circuit level is 2.
        QTest::newRow("circuit short")
            << hexBytes("c00400000000400105") << 2 << quietGerkon << QStringList{"Failure", "Short circuit", "5"}
            << true << QList<int>{0, 2, 0, 0} << "No alarm, Cable: Short circuit" << false << true;
        // Fail 1 sets both alarm and fault, with circuit level 1 and ADC 16 from the last byte
        // 0x10.
        QTest::newRow("circuit fail 1")
            << hexBytes("c00400000000800210") << 2 << quietGerkon << QStringList{"Alarm", "Fail 1", "16"} << true
            << QList<int>{0, 1, 0, 0} << "No alarm, Cable: Fail 1" << true << true;
        QTest::newRow("circuit break")
            << hexBytes("c00400000000000500") << 2 << quietGerkon << QStringList{"No alarm", "Break", "0"} << true
            << QList<int>{0, 2, 0, 0} << "No alarm, Cable: Break" << false << true;
        // With the circuit off, its bytes are still decoded into texts and a level of 1. The rows
        // are hidden, though, and the state adds nothing to the status, alarm or fault.
        QTest::newRow("circuit off: its bytes raise nothing")
            << hexBytes("c00000000000c004ff") << 2 << quietGerkon << QStringList{"", "Fail 2", "255"} << false
            << QList<int>{0, 1, 0, 0} << "No alarm" << false << false;
        QTest::newRow("main power failed, circuit on")
            << hexBytes("800400000000000300") << 2 << quietGerkon << QStringList{"No alarm", "Norma", "0"} << true
            << QList<int>{0, 0, 0, 2} << "Main power failed, Cable: Norma" << false << true;
        // A two-byte state: the missing bytes decode as zero, so "Cable: " is followed by an empty
        // value and Value2 is 0.
        QTest::newRow("short state: missing bytes read as zero")
            << hexBytes("c004") << 2 << quietGerkon << zeroCircuit << true << QList<int>{0, 0, 0, 0}
            << "No alarm, Cable: " << false << false;
    }
    // Runs once per row of decoding_data, on a fresh item each time.
    void decoding()
    {
        QFETCH(QByteArray, state);
        QFETCH(int, link);
        QFETCH(QStringList, gerkon);
        QFETCH(QStringList, circuit);
        QFETCH(bool, circuitShown);
        QFETCH(QList<int>, levels);
        QFETCH(QString, status);
        QFETCH(bool, alarm);
        QFETCH(bool, fault);

        // The item is created with the row's link state, so the construction and both updates all
        // see the same link.
        const auto item = tirun(0x0106, quint8(link));
        const TirunRows rows(*item);
        // A state before: nothing of it may survive the update.
        update(*item, "ffffffffffffffffff", quint8(link));
        // Copies the info again so that the second update carries the row's link as well.
        deviceInfo_t info = item->deviceInfo();
        info.linkState = quint8(link);
        item->updateState(info, state);

        QCOMPARE(texts({rows.gerkonState, rows.gerkonValue, rows.sabotage}), gerkon);
        QCOMPARE(texts({rows.circuitState, rows.circuitValue, rows.adc}), circuit);
        // Hidden rows leave the group's child list, so only the setting row stays when the circuit
        // is off.
        QCOMPARE(propertyNames(rows.circuit->subProperties()),
                 circuitShown ? QStringList({"Enable controlled circuit", "State", "Value", "ADC"})
                              : QStringList({"Enable controlled circuit"}));
        QList<int> actualLevels;
        // This order must match the levels column.
        for (QtProperty *property : {rows.gerkonState, rows.circuitState, rows.caseState, rows.mainBattery})
            actualLevels << int(item->propertyLevel(property));
        QCOMPARE(actualLevels, levels);
        QCOMPARE(item->data(DeviceRole::StatusText).toString(), status);
        QCOMPARE(item->hasAlarm(), alarm);
        QCOMPARE(item->hasFault(), fault);
        // Value2 is byte 8 of the state read unsigned, or 0 when the state has 8 bytes or fewer.
        // For example, "...2a" gives 42 and "c004" gives 0.
        QCOMPARE(item->data(DeviceRole::Value2).toInt(), state.size() > 8 ? int(quint8(state.at(8))) : 0);
    }

    // Checks the tree layout and editor metadata before any state update, then the row colours
    // after one.
    void treeRowsAndColours()
    {
        const auto item = tirun();
        const TirunRows rows(*item);
        QCOMPARE(propertyNames(item->topProperties()),
                 QStringList({"WD Type", "S/N", "Wireloop address", "Radio address", "Status", "TIRUN Gerkon",
                              "Controlled circuit"}));
        QCOMPARE(propertyNames(propertyAt(*item, {"Status"})->subProperties()),
                 QStringList({"Case", "Main battery state"}));
        QCOMPARE(propertyNames(rows.gerkon->subProperties()), QStringList({"State", "Value", "Sabotage"}));
        // Before any state arrives, the circuit Value row already reads "Norma".
        QCOMPARE(rows.circuitValue->valueText(), QStringLiteral("Norma"));
        // The one setting is editable and carries the pencil beside each choice.
        auto *editable = item->data(DeviceRole::EnumManager).value<QtEnumPropertyManager *>();
        QVERIFY(editable->properties().contains(rows.enable));
        QCOMPARE(editable->enumNames(rows.enable), QStringList({"No", "Yes"}));
        QCOMPARE(editable->enumIcons(rows.enable).size(), 2);
        QVERIFY(!editable->enumIcons(rows.enable).value(1).isNull());
        QVERIFY(!editable->properties().contains(rows.gerkonState));
        // The doubled backslash in the C++ literal is a single one in the text, so the panel reads
        // "Cable on\off".
        QVERIFY(panelOf(*item)->text().startsWith(QStringLiteral("You can customize device behaviour:<br><b>Cable on\\off</b>")));
        QVERIFY(panelOf(*item)->text().endsWith(QStringLiteral("wired sensor to device<br>")));

        // The bench exists before the update, so the colours it reports reflect the state applied
        // next.
        EditorBench bench(*item);
        // This state paints the gerkon State and Case rows in the alarm colour and circuit State
        // in the fault colour, and the item background takes the alarm colour.
        update(*item, "400400008083400105");
        const QColor alarm(255, 180, 180), fault(255, 234, 173), normal(Qt::white);
        QCOMPARE(bench.colour(rows.gerkonState), alarm);
        QCOMPARE(bench.colour(rows.caseState), alarm);
        QCOMPARE(bench.colour(rows.circuitState), fault);
        QCOMPARE(bench.colour(rows.mainBattery), normal);
        QCOMPARE(item->data(Qt::BackgroundRole).value<QColor>(), alarm);
        // Off line every row is white, and the list row grey.
        update(*item, "400400008083400105", 1);
        QCOMPARE(bench.colour(rows.gerkonState), normal);
        QCOMPARE(item->data(Qt::BackgroundRole).value<QColor>(), QColor(210, 210, 210));
    }

    // Keys and values are compared in order, position by position, against what the collector
    // records first.
    void recordedFields_data()
    {
        QTest::addColumn<QByteArray>("state");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QVariantList>("values");
        const QStringList zoneOne{"workMode", "gerkonState", "Zone1fFail", "Zone1fAlarm", "Zone1btfReedSwState",
                                  "Zone1fSabotageEnbl"};
        // With the circuit on, two Zone2 fields follow the zone-one fields; the eight values pair
        // with the eight keys.
        QTest::newRow("circuit on") << hexBytes("c00400008083c0047f") << zoneOne + QStringList{"Zone2fAlarm", "Zone2bTrainState"}
                                    << QVariantList{1, 1, 0, 1, 3, 1, 3, 4};
        // With the circuit off, the Zone2 fields are left out of the whole record, which the check
        // after the prefix in recordedFields enforces.
        QTest::newRow("circuit off: no second zone") << hexBytes("c00000004001c0047f") << zoneOne
                                                     << QVariantList{0, 2, 1, 0, 1, 0};
    }
    void recordedFields()
    {
        QFETCH(QByteArray, state);
        QFETCH(QStringList, keys);
        QFETCH(QVariantList, values);
        const auto item = tirun();
        RecordingCollector collector;
        // The collector is installed before the update, so it records exactly this update.
        item->installInfoCollector(&collector);
        item->updateState(item->deviceInfo(), state);

        // The class's own fields come first, the base's after them.
        QCOMPARE(collector.keys.mid(0, keys.size()), keys);
        QVERIFY(!collector.keys.mid(keys.size()).contains(QStringLiteral("Zone2fAlarm")));
        QCOMPARE(collector.values.mid(0, keys.size()), values);
        // Every record collected carries serial 1234567.
        for (uint serial : collector.serials)
            QCOMPARE(serial, 1234567u);
    }

    // Firmware 0x0106 and 0x010e send one queued packet whose last byte is the choice. Firmware
    // 0x0105 and 0xffff instead send two direct packets: a write ending in the choice, then
    // "c005".
    void userEditGoesOut_data()
    {
        QTest::addColumn<int>("firmware");
        QTest::addColumn<QByteArray>("deviceState");
        QTest::addColumn<int>("choice");
        QTest::addColumn<QList<QByteArray>>("queued");
        QTest::addColumn<QList<QByteArray>>("direct");
        using Packets = QList<QByteArray>;
        QTest::newRow("1.6: switched on by the queue")
            << 0x0106 << hexBytes(cableOff) << 1 << Packets{hexBytes("6a0500010201")} << Packets{};
        QTest::newRow("1.14: switched off by the queue")
            << 0x010e << hexBytes(cableOn) << 0 << Packets{hexBytes("6a0500010200")} << Packets{};
        QTest::newRow("1.5: memory write and restart")
            << 0x0105 << hexBytes(cableOff) << 1 << Packets{} << Packets{hexBytes("6605480001"), hexBytes("c005")};
        QTest::newRow("no firmware version: memory write")
            << 0xffff << hexBytes(cableOn) << 0 << Packets{} << Packets{hexBytes("6605480000"), hexBytes("c005")};
    }
    void userEditGoesOut()
    {
        QFETCH(int, firmware);
        QFETCH(QByteArray, deviceState);
        QFETCH(int, choice);
        QFETCH(QList<QByteArray>, queued);
        QFETCH(QList<QByteArray>, direct);

        // Built with only the firmware varying; the link stays at 2.
        const auto item = tirun(quint16(firmware));
        // The device state sets the current value, and each row's choice is its opposite, so the
        // edit is a real change.
        item->updateState(item->deviceInfo(), deviceState);
        EditorBench bench(*item);
        PacketCapture capture(*item);
        WidgetDeviceWriteSettings *panel = panelOf(*item);
        QtProperty *enable = enableCircuit(*item);
        QCOMPARE(panel->state(), int(WidgetDeviceWriteSettings::NoChanges));

        // choose returns false if the row could not be set.
        QVERIFY(bench.choose(enable, choice));
        QVERIFY(enable->isModified());
        QVERIFY(item->isConfigurationChanged());
        QCOMPARE(panel->state(), int(WidgetDeviceWriteSettings::HasChanges));
        QVERIFY(capture.queued.isEmpty() && capture.direct.isEmpty()); // nothing leaves before the write

        pressWrite(*item);
        QCOMPARE(capture.queued, queued);
        QCOMPARE(capture.direct, direct.mid(0, 1)); // the restart waits for the write's acknowledgement
        QCOMPARE(panel->state(), int(WidgetDeviceWriteSettings::WritingSettings));
        QVERIFY(!enable->isEnabled()); // locked while writing
        // When the write goes out directly, the first callback claims only "67" and, once it does,
        // the restart appears. The second callback claims only "c1".
        if (!direct.isEmpty()) {
            // Each request takes only its own acknowledgement.
            QVERIFY(!capture.callbacks.at(0)(packetOf("c1")));
            QVERIFY(capture.callbacks.at(0)(packetOf("67")));
            QCOMPARE(capture.direct, direct);
            QVERIFY(!capture.callbacks.at(1)(packetOf("67")));
            QVERIFY(capture.callbacks.at(1)(packetOf("c1")));
        }

        // The device reports the new value: the mark goes, the panel rests.
        QByteArray echoed = deviceState;
        // Byte 1 becomes 0x04 for Yes and 0x00 for No, the same difference as between cableOn and
        // cableOff.
        echoed[1] = char(choice ? 0x04 : 0x00);
        item->updateState(item->deviceInfo(), echoed);
        QVERIFY(!enable->isModified());
        QVERIFY(!item->isConfigurationChanged());
        QCOMPARE(panel->state(), int(WidgetDeviceWriteSettings::NoChanges));
        // The row unlocks once the echoed value matches the written one.
        QVERIFY(enable->isEnabled());
        QCOMPARE(capture.queued, queued); // and nothing more went out
        QCOMPARE(capture.direct, direct);
    }

    // Device reports and configuration-file setters move the editor without counting as edits;
    // only bench.choose does.
    void stateEchoIsNoEdit()
    {
        const auto item = tirun();
        EditorBench bench(*item);
        PacketCapture capture(*item);
        const TirunRows rows(*item);
        WidgetDeviceWriteSettings *panel = panelOf(*item);

        // The device switches its circuit on and off: the editor follows.
        update(*item, cableOn);
        QCOMPARE(rows.enable->valueText(), QStringLiteral("Yes"));
        update(*item, cableOff);
        QCOMPARE(rows.enable->valueText(), QStringLiteral("No"));
        // So do the configuration file's setters.
        QVERIFY(DeviceSettings::setValue(item.get(), QStringLiteral("enabledCable"), 1));
        QCOMPARE(rows.enable->valueText(), QStringLiteral("Yes"));
        QVERIFY(!rows.enable->isModified());
        QCOMPARE(panel->state(), int(WidgetDeviceWriteSettings::NoChanges));
        update(*item, cableOff);
        QCOMPARE(rows.enable->valueText(), QStringLiteral("No"));

        // A user edit survives state updates that still show the old value...
        QVERIFY(bench.choose(rows.enable, 1));
        update(*item, cableOff);
        update(*item, cableOff);
        QCOMPARE(rows.enable->valueText(), QStringLiteral("Yes"));
        QVERIFY(rows.enable->isModified());
        QCOMPARE(panel->state(), int(WidgetDeviceWriteSettings::HasChanges));
        // ...and taking it back to the device's value leaves nothing to write:
        // the panel rests again with the next state update.
        QVERIFY(bench.choose(rows.enable, 0));
        QVERIFY(!rows.enable->isModified());
        QVERIFY(!item->isConfigurationChanged());
        update(*item, cableOff);
        QCOMPARE(panel->state(), int(WidgetDeviceWriteSettings::NoChanges));
        QVERIFY(capture.queued.isEmpty() && capture.direct.isEmpty());
    }

    // Calling writeDeviceConfiguration with nothing edited sends no packet, yet the panel still
    // switches to WritingSettings.
    void writeWithoutEditSendsNothing()
    {
        const auto item = tirun();
        update(*item, cableOff);
        PacketCapture capture(*item);
        item->writeDeviceConfiguration();
        QVERIFY(capture.queued.isEmpty() && capture.direct.isEmpty());
        QCOMPARE(panelOf(*item)->state(), int(WidgetDeviceWriteSettings::WritingSettings));
    }

    // invokeMethod finds the two methods by name and returns false if either is missing. Each
    // queues one packet, the first ending in 01 and the second in 00.
    void sabotageSwitch()
    {
        const auto item = tirun();
        PacketCapture capture(*item);
        QVERIFY(QMetaObject::invokeMethod(item.get(), "enableSabotage"));
        QVERIFY(QMetaObject::invokeMethod(item.get(), "disableSabotage"));
        QCOMPARE(capture.queued, QList<QByteArray>({hexBytes("6a050005010101"), hexBytes("6a050005010100")}));
    }

    // Feature 0 is supported from firmware 0x010e upward. 0xffff, used elsewhere for an absent
    // version, counts as unsupported. Features 1 and 7 are unsupported even on newer firmware.
    void features_data()
    {
        QTest::addColumn<int>("firmware");
        QTest::addColumn<int>("feature");
        QTest::addColumn<bool>("supported");
        QTest::newRow("1.13") << 0x010d << 0 << false;
        QTest::newRow("1.14") << 0x010e << 0 << true;
        QTest::newRow("2.0") << 0x0200 << 0 << true;
        QTest::newRow("no version") << 0xffff << 0 << false;
        QTest::newRow("feature 1") << 0x0200 << 1 << false;
        QTest::newRow("unknown feature") << 0x0900 << 7 << false;
    }
    void features()
    {
        QFETCH(int, firmware);
        QFETCH(int, feature);
        QFETCH(bool, supported);
        // A fresh item is built for each row; no state update is needed.
        QCOMPARE(tirun(quint16(firmware))->isFeatureSupported(feature), supported);
    }

    void titlesAndKeys()
    {
        const auto item = tirun();
        const QStringList fields{"workMode", "gpCase", "gpMainPwr", "gpMainBattery", "rl", "gpRssi", "Zone1fAlarm",
                                 "Zone1btfReedSwState", "Zone1fSabotageEnbl", "Zone2fAlarm", "Zone2bTrainState"};
        // The instance list, the static list and the per-type lookup must agree, in the same
        // order.
        QCOMPARE(item->fieldNames(), fields);
        QCOMPARE(DI_Tirun::staticFieldNames(), fields);
        QCOMPARE(DeviceItem::fieldNamesForType(4), fields);

        const QList<QPair<QString, QString>> pairs{
            {"gpCase", "Case"},           {"gpMainPwr", "Battery state"},   {"gpMainBattery", "Battery voltage"},
            {"rl", "RL"},                 {"gpRssi", "Signal level"},       {"workMode", "Work mode"},
            {"Zone1fAlarm", "Gerkon alarm"}, {"Zone1btfReedSwState", "Gerkon state"},
            {"Zone1fSabotageEnbl", "Sabotage"}, {"Zone2fAlarm", "Cable alarm"}, {"Zone2bTrainState", "Cable value"}};
        // Each pair is checked in both directions, statically by type and through the item.
        for (const auto &pair : pairs) {
            QCOMPARE(DeviceItem::parameterTitleForType(4, pair.first), pair.second);
            QCOMPARE(DeviceItem::parameterKeyForType(4, pair.second), pair.first);
            QCOMPARE(item->parameterTitle(pair.first), pair.second);
            QCOMPARE(item->parameterKey(pair.second), pair.first);
        }
        // Base keys the sensor does not have are gone.
        for (const char *key : {"gpUndef", "multiFunc", "reservPwrState", "gpAlarm", "gpCtrlCase", "gpActiveZone"}) {
            QVERIFY2(item->parameterTitle(key).isEmpty(), key);
            QVERIFY2(DI_Tirun::staticParameterTitle(key).isEmpty(), key);
        }
        // The reverse lookup is empty too, for a title this type lacks.
        QVERIFY(DI_Tirun::staticParameterKey(QStringLiteral("Reserv power")).isEmpty());
    }

    void configurationFileKeys()
    {
        const auto item = tirun();
        // This state makes both configuration values read 1.
        update(*item, "c00400000080000300");
        QCOMPARE(DeviceSettings::keys(4), QStringList({"enabledCable", "enabledSabotage"}));
        QCOMPARE(DeviceSettings::value(item.get(), QStringLiteral("enabledCable")), QVariant(1));
        QCOMPARE(DeviceSettings::value(item.get(), QStringLiteral("enabledSabotage")), QVariant(1));
        QCOMPARE(item->enabledSabotage(), 1);

        // The file connection sets the values after the state update.
        QVERIFY(DeviceSettings::setValue(item.get(), QStringLiteral("enabledSabotage"), 0));
        QVERIFY(DeviceSettings::setValue(item.get(), QStringLiteral("enabledCable"), 0));
        QCOMPARE(propertyAt(*item, gerkonPath + QStringList{"Sabotage"})->valueText(), QStringLiteral("Disable"));
        QCOMPARE(item->enabledCable(), 0);
        QVERIFY(!enableCircuit(*item)->isModified());

        // For an unknown key, value gives an invalid QVariant and setValue returns false.
        QVERIFY(!DeviceSettings::value(item.get(), QStringLiteral("brightness")).isValid());
        QVERIFY(!DeviceSettings::setValue(item.get(), QStringLiteral("brightness"), 1));
    }
};

// Q_OBJECT is declared in this .cpp, so the moc output must be included at the end.
QTEST_MAIN(TirunTest)
#include "tst_tirun.moc"
