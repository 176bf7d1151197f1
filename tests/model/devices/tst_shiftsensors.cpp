// The shift sensors: the accelerometer model, the one with a reed switch
// beside it, and the reed-switch model.
#include "devicebench.h"

#include "deviceclasses.h"

#include "devicesettings.h"
#include "di_yolvik.h"
#include "qtpropertymanager.h"
#include "registerdeviceclasses.h"
#include "widgetdevicewritesettings.h"

#include <QtTest>

#include <memory>

namespace {
// Paths into the property tree: the shift group, and its Settings child whose rows the write tests
// walk.
const QStringList shiftPath{"Shift sensor"};
const QStringList settingsPath{"Shift sensor", "Settings"};

// Creates the item through the registry, so its class follows the type: 24, 16 and 25 give the
// three classes that tree checks. accelerometerDecoding uses link 2 for online rows and link 1 for
// Connection lost.
std::unique_ptr<DeviceItem> item(int type, quint8 link = 2, quint8 address = 10)
{
    return std::unique_ptr<DeviceItem>(createDeviceItem(makeInfo(type, address, link), false));
}

// Returns the four Settings rows followed by Auto fixate, which sits at the top level but is
// edited and written with them. Rows 0 to 3 are shift detection, shift sensitivity, tilt detection
// and tilt sensitivity.
QList<QtProperty *> settingRows(const DeviceItem &item)
{
    QList<QtProperty *> rows = propertyAt(item, settingsPath)->subProperties();
    rows << propertyAt(item, {"Auto fixate"});
    return rows;
}
} // namespace

class ShiftSensorsTest : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before every other test: registers names and classes and sets the 10, 10 timings.
    void initTestCase()
    {
        registerDeviceModelNames();
        registerDeviceClasses();
        DeviceItem::setTimings(10, 10);
    }

    // Checks which class each type resolves to, and the top rows after the five common ones. Type
    // 24 ends with the shift group and Auto fixate, type 16 adds Gerkon after them, and type 25
    // has only Gerkon.
    void tree()
    {
        const auto isp1 = item(24);
        QCOMPARE(QString::fromLatin1(isp1->metaObject()->className()), QStringLiteral("DI_Yolvik_ISP1"));
        QCOMPARE(propertyNames(isp1->topProperties()),
                 QStringList({"WD Type", "S/N", "Wireloop address", "Radio address", "Status", "Shift sensor", "Auto fixate"}));
        QCOMPARE(propertyNames(propertyAt(*isp1, shiftPath)->subProperties()), QStringList({"Tilt", "Shift", "Settings"}));
        QCOMPARE(propertyNames(settingRows(*isp1)), QStringList({"Shift detection", "Shift sensitivity", "Tilt detection",
                                                                 "Tilt sensitivity", "Auto fixate"}));
        QCOMPARE(propertyNames(propertyAt(*isp1, {"Status"})->subProperties()),
                 QStringList({"Case", "Main battery state"}));
        QList<int> ids;
        // Only ids below 1000 are compared, which leaves 0, 1 and 2.
        for (const DeviceAction &action : isp1->actions())
            if (action.id < 1000)
                ids << action.id;
        QCOMPARE(ids, QList<int>({0, 1, 2}));

        const auto yolvik = item(16);
        QCOMPARE(QString::fromLatin1(yolvik->metaObject()->className()), QStringLiteral("DI_Yolvik"));
        QCOMPARE(propertyNames(yolvik->topProperties()).mid(5), QStringList({"Shift sensor", "Auto fixate", "Gerkon"}));
        const auto isp2 = item(25);
        QCOMPARE(propertyNames(isp2->topProperties()).mid(5), QStringList({"Gerkon"}));
    }

    void accelerometerDecoding_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("state");
        QTest::addColumn<QStringList>("shown"); // Tilt, Shift, four settings, Auto fixate
        QTest::addColumn<QList<int>>("levels"); // group, Tilt, Shift, Case, Main battery state
        QTest::addColumn<bool>("groupEnabled");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("alarm");
        QTest::addColumn<bool>("fault");
        QTest::newRow("quiet, all on") << 24 << hexBytes("f0020064000001050000")
                                       << QStringList{"not detected", "not detected", "Enabled", "High", "Enabled", "25°", "Enabled"}
                                       << QList<int>{0, 0, 0, 0, 0} << true << "Motion: not detected, Tilt: not detected, Normal"
                                       << false << false;
        // Shift and tilt detected raise level 1 on both rows and on the group. They count as an
        // alarm even with both detections disabled.
        QTest::newRow("shift and tilt, detections off")
            << 24 << hexBytes("e00200640003081f00")
            << QStringList{"detected", "detected", "Disabled", "Highest", "Disabled", "45°", "Disabled"}
            << QList<int>{1, 1, 1, 0, 0} << true << "Motion: detected, Tilt: detected" << true << false;
        // Accelerometer off disables the group. The open case gets level 1 and the low battery
        // level 2; this is a fault, not an alarm.
        QTest::newRow("accelerometer off, case open, low battery")
            << 24 << hexBytes("500000640000030300")
            << QStringList{"not detected", "not detected", "Enabled", "Low", "Enabled", "15°", "Enabled"}
            << QList<int>{0, 0, 0, 1, 2} << false
            << "Motion: not detected, Tilt: not detected, Reserve power failed, Case open" << false
            << true;
        // Shift sensitivity 6 has no name and shows as empty, while the other rows decode as
        // usual.
        QTest::newRow("shift sensitivity 6 has no name") << 24 << hexBytes("f00200640000060000")
                                                         << QStringList{"not detected", "not detected", "Enabled", "",
                                                                        "Enabled", "3°", "Enabled"}
                                                         << QList<int>{0, 0, 0, 0, 0} << true
                                                         << "Motion: not detected, Tilt: not detected, Normal" << false << false;
        // Connection lost replaces the whole status text, yet the detected shift still counts as
        // an alarm.
        QTest::newRow("reed model, link lost") << 16 << hexBytes("f00600640001000080")
                                               << QStringList{"not detected", "detected", "Enabled", "Highest", "Enabled", "3°",
                                                              "Enabled"}
                                               << QList<int>{1, 0, 1, 0, 0} << true << "Connection lost" << true << false;
    }
    void accelerometerDecoding()
    {
        QFETCH(int, type);
        QFETCH(QByteArray, state);
        QFETCH(QStringList, shown);
        QFETCH(QList<int>, levels);
        QFETCH(bool, groupEnabled);
        QFETCH(QString, status);
        QFETCH(bool, alarm);
        QFETCH(bool, fault);
        // The row's expected status decides the link: Connection lost rows use link 1, and all
        // others use link 2.
        const bool online = status != QStringLiteral("Connection lost");
        const auto sensor = item(type, online ? 2 : 1);
        // The state is fed with the item's own device info, so only the bytes change between rows.
        sensor->updateState(sensor->deviceInfo(), state);
        QtProperty *group = propertyAt(*sensor, shiftPath);
        QtProperty *tilt = propertyAt(*sensor, shiftPath + QStringList{"Tilt"});
        QtProperty *shift = propertyAt(*sensor, shiftPath + QStringList{"Shift"});
        QCOMPARE(texts(QList<QtProperty *>{tilt, shift} + settingRows(*sensor)), shown);
        QList<int> actual;
        // Levels are read in the same order as the levels column, with the group first.
        for (QtProperty *p : {group, tilt, shift, propertyAt(*sensor, {"Status", "Case"}),
                              propertyAt(*sensor, {"Status", "Main battery state"})})
            actual << int(sensor->propertyLevel(p));
        QCOMPARE(actual, levels);
        QCOMPARE(group->isEnabled(), groupEnabled);
        // Auto fixate stays enabled in every row, even where the shift group is disabled.
        QVERIFY(propertyAt(*sensor, {"Auto fixate"})->isEnabled());
        QCOMPARE(sensor->data(DeviceRole::StatusText).toString(), status);
        QCOMPARE(sensor->hasAlarm(), alarm);
        QCOMPARE(sensor->hasFault(), fault);
    }

    void reedModel()
    {
        const auto yolvik = item(16, 2, 10);
        RecordingCollector collector;
        yolvik->installInfoCollector(&collector);
        // The reed alarm shows as Gerkon Alarm at level MarkAlarm and leads the status text.
        yolvik->updateState(yolvik->deviceInfo(), hexBytes("f00400640000000080"));
        QtProperty *gerkon = propertyAt(*yolvik, {"Gerkon"});
        QCOMPARE(gerkon->valueText(), QStringLiteral("Alarm"));
        QCOMPARE(yolvik->propertyLevel(gerkon), quint32(DeviceItem::MarkAlarm));
        QVERIFY(gerkon->isEnabled());
        // The accelerometer's own bit decides its group, last.
        QVERIFY(!propertyAt(*yolvik, shiftPath)->isEnabled());
        QCOMPARE(yolvik->data(DeviceRole::StatusText).toString(),
                 QStringLiteral("Gerkon: Alarm, Motion: not detected, Tilt: not detected"));
        // The two YOLVIK-prefixed fields are recorded before Accelerometer.
        QCOMPARE(collector.keys.mid(0, 3), QStringList({"YOLVIKfAlarm", "YOLVIKbActiveZone", "Accelerometer"}));
        QCOMPARE(collector.valueOf("fAlarm"), QVariant(1));
        QCOMPARE(collector.valueOf("Accelerometer"), QVariant(0)); // the accelerometer's record comes last

        // One further Wireloop address, whatever the state says.
        QCOMPARE(yolvik->data(DeviceRole::ExtraAddresses).toInt(), 1);
        // Address 10 with one extra address shows as "10, 11", and a later reading leaves it
        // unchanged.
        QCOMPARE(yolvik->addressText(), QStringLiteral("10, 11"));
        yolvik->updateState(yolvik->deviceInfo(), hexBytes("f00000640000000000"));
        QCOMPARE(yolvik->addressText(), QStringLiteral("10, 11"));
        const auto last = item(16, 2, 127);
        // At address 127 the extra address shows as "*".
        QCOMPARE(last->addressText(), QStringLiteral("127, *"));
        // Type 24 shows only its own address.
        QCOMPARE(item(24)->addressText(), QStringLiteral("10"));

        // A reed alarm counts offline too.
        const auto offline = item(16, 1);
        offline->updateState(offline->deviceInfo(), hexBytes("f00000640000000080"));
        // The offline reed alarm counts as an alarm but not as a fault.
        QVERIFY(offline->hasAlarm());
        QVERIFY(!offline->hasFault());
    }

    void reedSwitchOnly_data()
    {
        QTest::addColumn<QByteArray>("state");
        QTest::addColumn<int>("link");
        QTest::addColumn<QString>("gerkon");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("alarm");
        QTest::addColumn<bool>("fault");
        // Reed-only states are five bytes, shorter than the accelerometer models' states.
        QTest::newRow("normal") << hexBytes("f002006400") << 2 << "Normal" << "Normal" << false << false;
        // The base text says "Normal": nothing more is said, as the model has it.
        QTest::newRow("reed alarm") << hexBytes("f002006480") << 2 << "Alarm" << "Reed switch: Alarm" << true << false;
        QTest::newRow("reed alarm, case open") << hexBytes("7002006480") << 2 << "Alarm" << "Reed switch: Alarm, Case open"
                                               << true << false;
        QTest::newRow("main power lost") << hexBytes("b002006400") << 2 << "Normal" << "Reed switch: Normal, Main power failed"
                                         << false << true;
        // hasAlarm is true without a reed alarm, and Gerkon still reads Normal.
        QTest::newRow("zone zero alarm") << hexBytes("f002806400") << 2 << "Normal" << "Reed switch: Normal" << true << false;
        // An empty offline state: Gerkon reads Normal from zeros, and the item is a fault.
        QTest::newRow("offline zeros") << QByteArray() << 1 << "Normal" << "Connection lost" << false << true;
    }
    void reedSwitchOnly()
    {
        QFETCH(QByteArray, state);
        QFETCH(int, link);
        QFETCH(QString, gerkon);
        QFETCH(QString, status);
        QFETCH(bool, alarm);
        QFETCH(bool, fault);
        const auto isp2 = item(25, quint8(link));
        isp2->updateState(isp2->deviceInfo(), state);
        QCOMPARE(propertyAt(*isp2, {"Gerkon"})->valueText(), gerkon);
        QCOMPARE(isp2->data(DeviceRole::StatusText).toString(), status);
        QCOMPARE(isp2->hasAlarm(), alarm);
        QCOMPARE(isp2->hasFault(), fault);
    }

    void writesEverySetting()
    {
        // The same write is checked for the accelerometer model and for the one with the reed
        // switch.
        for (int type : {24, 16}) {
            const auto sensor = item(type);
            EditorBench bench(*sensor);
            PacketCapture capture(*sensor);
            // A reading comes first, so that choosing index 0 changes every editor from a device
            // value.
            sensor->updateState(sensor->deviceInfo(), hexBytes("f00200640000030700"));
            // Every editor to its first value.
            const QList<QtProperty *> rows = settingRows(*sensor);
            for (QtProperty *row : rows)
                QVERIFY(bench.choose(row, 0));
            for (QtProperty *row : rows)
                QVERIFY(row->isModified());
            pressWrite(*sensor);
            // Acknowledging the first direct packet lets the restart go out. Both packets are sent
            // direct, and none are queued.
            QVERIFY(capture.acknowledge(0)); // the restart follows
            QCOMPARE(capture.direct, QList<QByteArray>({hexBytes("6605480008" "18"), hexBytes("c005")}));
            QVERIFY(capture.queued.isEmpty());

            // The device reports them: the marks go.
            sensor->updateState(sensor->deviceInfo(), hexBytes("f00200640000081800"));
            for (QtProperty *row : rows)
                QVERIFY(!row->isModified());
            // A write without an edit still sends every setting.
            sensor->writeDeviceConfiguration();
            QVERIFY(capture.acknowledge(2));
            QCOMPARE(capture.direct.mid(2), QList<QByteArray>({hexBytes("6605480008" "18"), hexBytes("c005")}));
        }
    }

    // A row stays marked while readings disagree with the edit, and it loses the mark once a
    // reading matches.
    void modifiedDetectionLosesMarkWhenDeviceAgrees()
    {
        const auto sensor = item(24);
        sensor->updateState(sensor->deviceInfo(), hexBytes("f00200640000080000"));
        EditorBench bench(*sensor);
        QtProperty *detection = settingRows(*sensor).first();
        QCOMPARE(detection->valueText(), QStringLiteral("Disabled"));
        QVERIFY(bench.choose(detection, 1));
        QVERIFY(detection->isModified());
        // The same Disabled reading still disagrees with the edited Enabled, so the mark stays.
        sensor->updateState(sensor->deviceInfo(), hexBytes("f00200640000080000"));
        QVERIFY(detection->isModified());
        sensor->updateState(sensor->deviceInfo(), hexBytes("f00200640000000000"));
        QVERIFY(!detection->isModified());
        QCOMPARE(detection->valueText(), QStringLiteral("Enabled"));
    }

    void actionsAndRecordedFields()
    {
        const auto sensor = item(24);
        PacketCapture capture(*sensor);
        // Actions 0, 1 and 2 each queue one packet, in id order.
        for (int id : {0, 1, 2})
            sensor->executeAction(id);
        QCOMPARE(capture.queued, QList<QByteArray>({hexBytes("6a05000501020501"), hexBytes("6a0500010101"),
                                                    hexBytes("6a0500010100")}));

        RecordingCollector collector;
        // Installed after the actions, so it records only the reading below. On this model the
        // fields carry a Zone1 prefix.
        sensor->installInfoCollector(&collector);
        sensor->updateState(sensor->deviceInfo(), hexBytes("f0020064800b1b1700"));
        const QStringList keys{"Accelerometer",        "Zone1fAlarm",          "Zone1fShift",
                               "Zone1fLean",           "Zone1shiftDisableDetection", "Zone1shiftSensitivity",
                               "Zone1tiltAutoFix",     "Zone1tiltDisableDetection",  "Zone1tiltSensitivity"};
        QCOMPARE(collector.keys.mid(0, keys.size()), keys);
        QCOMPARE(collector.values.mid(0, keys.size()), QVariantList({1, 1, 1, 1, 0, 3, 0, 1, 7}));
    }

    void listsAndFileKeys()
    {
        const QStringList isp1Fields{"gpCase",      "gpMainPwr",   "gpMainBattery",         "rl",
                                     "gpRssi",      "Accelerometer", "Zone1fAlarm",         "Zone1fShift",
                                     "Zone1shiftSensitivity", "Zone1shiftDisableDetection", "Zone1fLean",
                                     "Zone1tiltSensitivity", "Zone1tiltDisableDetection", "Zone1tiltAutoFix"};
        QCOMPARE(DeviceItem::fieldNamesForType(24), isp1Fields);
        // Type 16 lists the same fields as type 24, with fAlarm appended.
        QCOMPARE(DeviceItem::fieldNamesForType(16), isp1Fields + QStringList{"fAlarm"});
        QCOMPARE(DeviceItem::fieldNamesForType(25),
                 QStringList({"gpRssi", "gpMainPwr", "gpMainBattery", "rl", "gpCase", "fAlarm"}));
        for (int type : {16, 24, 25})
            QCOMPARE(item(type)->fieldNames(), DeviceItem::fieldNamesForType(type));
        QCOMPARE(DeviceItem::parameterTitleForType(16, QStringLiteral("fAlarm")), QStringLiteral("Gerkon alarm"));
        // Titles depend on the type: fAlarm has a title on type 16 but none on type 24.
        QVERIFY(DeviceItem::parameterTitleForType(24, QStringLiteral("fAlarm")).isEmpty());
        QCOMPARE(DeviceItem::parameterTitleForType(24, QStringLiteral("Accelerometer")), QStringLiteral("Shift sensor"));
        QCOMPARE(DeviceItem::parameterTitleForType(25, QStringLiteral("gpCase")), QStringLiteral("Case"));
        QVERIFY(DeviceItem::parameterTitleForType(25, QStringLiteral("gpCtrlCase")).isEmpty());

        const QStringList keys{"shiftDetection", "shiftSensitivity", "tiltDetection", "tiltSensitivity"};
        // Both accelerometer models share the four keys. Type 25 has none, and autoFixate is not a
        // settings key.
        QCOMPARE(DeviceSettings::keys(24), keys);
        QCOMPARE(DeviceSettings::keys(16), keys);
        QVERIFY(DeviceSettings::keys(25).isEmpty());
        const auto yolvik = item(16);
        yolvik->updateState(yolvik->deviceInfo(), hexBytes("f00200640000021300"));
        QCOMPARE((QList<QVariant>{DeviceSettings::value(yolvik.get(), QStringLiteral("shiftDetection")),
                                  DeviceSettings::value(yolvik.get(), QStringLiteral("shiftSensitivity")),
                                  DeviceSettings::value(yolvik.get(), QStringLiteral("tiltDetection")),
                                  DeviceSettings::value(yolvik.get(), QStringLiteral("tiltSensitivity"))}),
                 QList<QVariant>({1, 2, 1, 3}));
        QVERIFY(!DeviceSettings::value(yolvik.get(), QStringLiteral("autoFixate")).isValid());
        auto *typed = qobject_cast<DI_Yolvik_ISP1 *>(yolvik.get());
        QVERIFY(typed);
        // The typed setters change the editors and are read back, yet row 3 is not marked modified
        // afterwards.
        typed->setTiltSensitivity(7);
        typed->setShiftDetection(0);
        QCOMPARE(typed->tiltSensitivity(), 7);
        QCOMPARE(typed->shiftDetection(), 0);
        QVERIFY(!settingRows(*yolvik).at(3)->isModified());
    }
};

// QTEST_MAIN supplies main(), and the moc include supplies the Q_OBJECT code for ShiftSensorsTest.
QTEST_MAIN(ShiftSensorsTest)
#include "tst_shiftsensors.moc"
