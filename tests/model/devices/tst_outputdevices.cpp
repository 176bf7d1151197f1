/*
 * Tests the output-capable device items against canned state bytes. Each data-driven case builds a
 * fresh item through the device helper, applies raw state through updateWith and then checks the
 * property texts, the property levels, the status text, the fault flag and the values pushed into
 * a RecordingCollector. The write tests add an EditorBench to edit properties and a PacketCapture
 * to collect queued packets. They then drive writeDeviceConfiguration or pressWrite and feed back
 * state to show when an edit counts as taken. The zones-handler tests also swap deviceInfo through
 * updateState so the version-gated property appears, disappears and returns.
 */
#include "devicebench.h"

#include "di_drovi.h"
#include "di_hoxel.h"
#include "di_jorvu.h"
#include "di_vindrak.h"
#include "registerdeviceclasses.h"
#include "widgetdevicewritesettings.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {
// Starts from makeInfo(type) and overrides only the three version fields, so each test builds its
// item from the same base info. The defaults are firmware 0x0105, hardware 0x020A and build 7. The
// new item is owned by the returned unique_ptr and is destroyed at the end of each test slot.
template <class T>
std::unique_ptr<T> device(int type, quint16 firmware = 0x0105, quint16 hardware = 0x020A, quint8 build = 7)
{
    deviceInfo_t info = makeInfo(type);
    info.firmwareVersion = firmware;
    info.hardwareVersion = hardware;
    info.buildNumber = build;
    return std::make_unique<T>(info, false);
}

// Short local alias for propertyNames, used wherever a test compares property names rather than
// values.
QStringList names(const QList<QtProperty *> &properties)
{
    return propertyNames(properties);
}
} // namespace

// Each private slot is a QtTest case. A slot with a matching _data slot runs once per row added
// there.
class OutputDevicesTest : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before every test. The calls set up the names and classes that makeInfo and the
    // DI_ constructors rely on. setTimings is called on DeviceItem itself, so the 10, 10 values
    // hold for every item the tests create.
    void initTestCase()
    {
        registerDeviceModelNames();
        registerDeviceClasses();
        DeviceItem::setTimings(10, 10);
    }

    // ------------------------------------------------------------ sounder

    void sounder_data()
    {
        QTest::addColumn<QByteArray>("state");
        QTest::addColumn<QStringList>("outs");   // Light out, Sound out
        QTest::addColumn<QStringList>("levels"); // the same
        QTest::addColumn<QList<int>>("codes");   // lightOut, soundOut
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("fault");

        // In the first row the sounder text carries a number ("Mask active: 5"), and the
        // collector's soundOut code is also 5. The status ends with "Normal" and there is no
        // fault.
        QTest::newRow("light on, sound masked") << hexBytes("f0000000" "0041" "0045") << QStringList{"On", "Mask active: 5"}
                                                << QStringList{"0", "0"} << QList<int>{2, 5}
                                                << "Light: On, Sound: Mask active: 5, Normal" << false;
        QTest::newRow("light failed") << hexBytes("f0000000" "4041" "0042") << QStringList{"Fail", "Off"}
                                      << QStringList{"2", "0"} << QList<int>{1, 0}
                                      << "Light: Fail, Sound: Off" << true;
        // The failure flags still raise both levels to "2" and add "Fail" to the status even
        // though both outputs read "Off" with code 0. A fault can be reported for an output that
        // is not switched on.
        QTest::newRow("failure of an output not enabled") << hexBytes("f0000000" "4001" "4000")
                                                          << QStringList{"Off", "Off"} << QStringList{"2", "2"}
                                                          << QList<int>{0, 0} << "Light: Off, Sound: Off, Fail"
                                                          << true;
        // Both outputs are on, yet the power and case conditions alone make hasFault true. They
        // replace the trailing "Normal" in the status.
        QTest::newRow("case open, supply trouble") << hexBytes("50000000" "0041" "0041") << QStringList{"On", "On"}
                                                   << QStringList{"0", "0"} << QList<int>{2, 2}
                                                   << "Light: On, Sound: On, Reserve power failed, Case open" << true;
    }
    // The collector is installed before updateWith so that the values produced by that update are
    // recorded. lightOut and soundOut are read back as ints in that order to match the codes
    // column.
    void sounder()
    {
        QFETCH(QByteArray, state);
        QFETCH(QStringList, outs);
        QFETCH(QStringList, levels);
        QFETCH(QList<int>, codes);
        QFETCH(QString, status);
        QFETCH(bool, fault);
        const auto item = device<DI_Hoxel>(7);
        RecordingCollector collector;
        item->installInfoCollector(&collector);
        updateWith(*item, state);
        // The two sub-properties of "Outs" are expected in the order light, sound. texts and
        // levelsOf are compared position by position.
        const QList<QtProperty *> rows = propertyAt(*item, {"Outs"})->subProperties();
        QCOMPARE(texts(rows), outs);
        QCOMPARE(levelsOf(*item, rows), levels);
        QCOMPARE((QList<int>{collector.valueOf("lightOut").toInt(), collector.valueOf("soundOut").toInt()}), codes);
        QCOMPARE(item->data(DeviceRole::StatusText).toString(), status);
        QCOMPARE(item->hasFault(), fault);
    }

    // The rows sit around the version boundary named in them: 1.11 build 103 hides the zones
    // handler, build 104 and 1.12 show it. Hardware 0x0105 hides it even with firmware 0x0201 and
    // build 200.
    void zonesHandlerByVersion_data()
    {
        QTest::addColumn<int>("firmware");
        QTest::addColumn<int>("hardware");
        QTest::addColumn<int>("build");
        QTest::addColumn<bool>("shown");
        QTest::newRow("1.11 build 103") << 0x010B << 0x0200 << 103 << false;
        QTest::newRow("1.11 build 104") << 0x010B << 0x0200 << 104 << true;
        QTest::newRow("1.12 build 1") << 0x010C << 0x0200 << 1 << true;
        QTest::newRow("hardware 1.x") << 0x0201 << 0x0105 << 200 << false;
    }
    // The property, isFeatureSupported(2) and the updateProperties signal must all agree. A tree
    // rebuild is signalled exactly once when the feature is present and never when it is absent.
    void zonesHandlerByVersion()
    {
        QFETCH(int, firmware);
        QFETCH(int, hardware);
        QFETCH(int, build);
        QFETCH(bool, shown);
        const auto item = device<DI_Hoxel>(7, quint16(firmware), quint16(hardware), quint8(build));
        QSignalSpy rebuilt(item.get(), &DeviceItem::updateProperties);
        // This state reads as "United". The f0 state used in zonesHandlerComesAndGoes reads as
        // "Separated" instead.
        updateWith(*item, hexBytes("f2000000" "0041" "0041"));
        QCOMPARE(names(item->topProperties()).contains("Zones handler"), shown);
        QCOMPARE(item->isFeatureSupported(2), shown);
        QCOMPARE(rebuilt.count(), shown ? 1 : 0);
        if (shown)
            QCOMPARE(propertyAt(*item, {"Zones handler"})->valueText(), QStringLiteral("United"));
    }

    // Firmware 0x010C has the feature, so the first update already builds "Zones handler" and
    // counts one rebuild.
    void zonesHandlerComesAndGoes()
    {
        const auto item = device<DI_Hoxel>(7, 0x010C);
        EditorBench bench(*item);
        PacketCapture capture(*item);
        QSignalSpy rebuilt(item.get(), &DeviceItem::updateProperties);
        updateWith(*item, hexBytes("f0000000" "0041" "0041"));
        QtProperty *zones = propertyAt(*item, {"Zones handler"});
        QVERIFY(zones);
        QCOMPARE(zones->valueText(), QStringLiteral("Separated"));

        // Sent at every write, edited or not (the window calls the slot).
        QVERIFY(QMetaObject::invokeMethod(item.get(), "writeDeviceConfiguration"));
        // One packet is queued for the unedited value. After choosing index 1 the same packet is
        // expected with its last byte changed from 00 to 01.
        QCOMPARE(capture.queued, QList<QByteArray>{hexBytes("6a05" "000501020100")});
        updateWith(*item, hexBytes("f0000000" "0041" "0041"));
        // The property is added to the bench's browser before bench.choose is called on it.
        bench.browser().addProperty(zones);
        QVERIFY(bench.choose(zones, 1));
        // A single edit marks both the property and the whole configuration as changed.
        QVERIFY(item->isPropertyChanged(zones));
        QVERIFY(item->isConfigurationChanged());
        pressWrite(*item);
        QCOMPARE(capture.queued.last(), hexBytes("6a05" "000501020101"));

        // New firmware without the feature: the setting goes, writes send nothing.
        deviceInfo_t older = item->deviceInfo();
        older.firmwareVersion = 0x010A;
        // The older version is applied with updateState, not updateWith, so that the changed
        // deviceInfo is taken in.
        item->updateState(older, hexBytes("f0000000" "0041" "0041"));
        QVERIFY(!names(item->topProperties()).contains("Zones handler"));
        // A second rebuild, after the one at the first update, removes the property. The pending
        // edit is dropped with it, so neither change flag stays set.
        QCOMPARE(rebuilt.count(), 2);
        QVERIFY(!item->isConfigurationChanged());
        QVERIFY(!item->isPropertyChanged(zones));
        const int sent = capture.queued.size();
        // With no zones setting nothing is queued. The write panel still goes to WritingSettings.
        QVERIFY(QMetaObject::invokeMethod(item.get(), "writeDeviceConfiguration"));
        QCOMPARE(capture.queued.size(), sent);
        QCOMPARE(panelOf(*item)->state(), int(WidgetDeviceWriteSettings::WritingSettings));

        // And it comes back with a firmware that has it.
        deviceInfo_t newer = item->deviceInfo();
        newer.firmwareVersion = 0x010C;
        item->updateState(newer, hexBytes("f2000000" "0041" "0041"));
        QVERIFY(names(item->topProperties()).contains("Zones handler"));
        // Restoring 0x010C brings the property back with a third rebuild.
        QCOMPARE(rebuilt.count(), 3);
    }

    // ------------------------------------------------------------ light and sound

    void lightAndSound_data()
    {
        QTest::addColumn<QByteArray>("state");
        QTest::addColumn<int>("link");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("fault");

        // The link column is passed to updateWith. Link 2 is used for the three rows with normal
        // status.
        QTest::newRow("normal") << hexBytes("f200" "b80b" "540b" "0303" "00" "01" "0f" "00" "02" "00") << 2
                                << QStringList{"Normal", "Normal", "3000 mV", "2900 mV", "United", "On", "15", "Off", "0"}
                                << "Light: On, Sound: Off, Normal" << false;
        QTest::newRow("one battery low, case closed")
            << hexBytes("f000" "b80b" "540b" "0302" "40" "07" "03" "40" "01" "05") << 2
            << QStringList{"Normal", "Low", "3000 mV", "2900 mV", "Separated", "Fail", "3", "Fail", "5"}
            << "Light: Fail, Sound: Fail" << true;
        // An out-of-range first battery state gives an empty row text rather than a name. The
        // second battery state still reads "Normal".
        QTest::newRow("battery state beyond the names")
            << hexBytes("f000" "0000" "0000" "0503" "00" "09" "00" "00" "00" "00") << 2
            << QStringList{"", "Normal", "0 mV", "0 mV", "Separated", "Mask active: 9", "0", "Off", "0"}
            << "Light: Mask active: 9, Sound: Off" << true;
        // With link 1 the status becomes just "Connection lost", and the row texts still follow
        // the state bytes.
        QTest::newRow("off line, case open") << hexBytes("7000" "0000" "0000" "0303" "00" "00" "00" "00" "00" "00") << 1
                                             << QStringList{"Normal", "Normal", "0 mV", "0 mV", "Separated", "Off", "0",
                                                            "Off", "0"}
                                             << "Connection lost" << true;
    }
    // mid(5) skips the first five top properties so that only the rows listed in the data are
    // compared.
    void lightAndSound()
    {
        QFETCH(QByteArray, state);
        QFETCH(int, link);
        QFETCH(QStringList, rows);
        QFETCH(QString, status);
        QFETCH(bool, fault);
        const auto item = device<DI_Vindrak>(70);
        updateWith(*item, state, quint8(link));
        QCOMPARE(texts(item->topProperties().mid(5)), rows);
        QCOMPARE(item->data(DeviceRole::StatusText).toString(), status);
        QCOMPARE(item->hasFault(), fault);
        // The reserve battery row is level 0 when it reads "Normal" and DeviceItem::MarkFault
        // otherwise. In the data this is set only by the "Low" row.
        QCOMPARE(item->propertyLevel(propertyAt(*item, {"Reserve battery state"})),
                 rows.at(1) == "Normal" ? 0u : quint32(DeviceItem::MarkFault));
    }

    void lightAndSoundTree()
    {
        const auto item = device<DI_Vindrak>(70);
        QCOMPARE(names(item->topProperties().mid(5)),
                 QStringList({"Main battery state", "Reserve battery state", "Main voltage", "Reserve voltage",
                              "Notification handler", "Light notification", "Brightness", "Sound notification",
                              "Volume"}));
        // "Case" is the only sub-property under "Status" for this device.
        QCOMPARE(names(propertyAt(*item, {"Status"})->subProperties()), QStringList{"Case"});
        // Only what the state tells of the two notifications is offered, and
        // every one of it is recorded.
        QCOMPARE(item->fieldNames().mid(11),
                 QStringList({"Zone1fFail", "Zone1btfOutMask", "Zone2fFail", "Zone2btfOutMask"}));
        RecordingCollector collector;
        item->installInfoCollector(&collector);
        updateWith(*item, hexBytes("f200" "b80b" "540b" "0303" "00" "05" "0f" "40" "02" "00"));
        QList<int> recorded;
        for (const QString &key : item->fieldNames().mid(11))
            recorded << collector.valueOf(key).toInt();
        // The four keys after the first eleven field names are recorded for this state as 0, 5, 1
        // and 2, in fieldNames order.
        QCOMPARE(recorded, (QList<int>{0, 5, 1, 2}));
    }

    void lightAndSoundWrites()
    {
        const auto item = device<DI_Vindrak>(70);
        const QByteArray state = hexBytes("f000" "b80b" "540b" "0303" "00" "01" "0f" "00" "02" "00");
        updateWith(*item, state);
        EditorBench bench(*item);
        PacketCapture capture(*item);
        // Nothing edited: sent all the same.
        QVERIFY(QMetaObject::invokeMethod(item.get(), "writeDeviceConfiguration"));
        // An unedited write queues one packet. Changing the volume to 7 later changes only its
        // final byte, from 00 to 07.
        QCOMPARE(capture.queued, QList<QByteArray>{hexBytes("6a05" "0005010401" "000f00")});

        updateWith(*item, state);
        QtProperty *volume = propertyAt(*item, {"Volume"});
        QtProperty *handler = propertyAt(*item, {"Notification handler"});
        QVERIFY(bench.choose(volume, 7));
        // Each setting answers for the whole configuration.
        QVERIFY(item->isPropertyChanged(handler));
        // The same state applied again keeps the pending edit, and volume still shows 7.
        updateWith(*item, state);
        QCOMPARE(volume->valueText(), QStringLiteral("7"));
        pressWrite(*item);
        QCOMPARE(capture.queued.last(), hexBytes("6a05" "0005010401" "000f07"));
        QByteArray taken = state;
        // Byte 13 is the last of the fourteen state bytes. Setting it to the written 7 makes the
        // device report the new volume. That clears the volume's modified flag and the handler's
        // changed flag.
        taken[13] = 7;
        updateWith(*item, taken);
        QVERIFY(!volume->isModified());
        QVERIFY(!item->isPropertyChanged(handler));
    }

    // ------------------------------------------------------------ voice alert

    void voiceAlert_data()
    {
        QTest::addColumn<QByteArray>("state");
        QTest::addColumn<QString>("voice");
        QTest::addColumn<QString>("wall");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("fault");
        // The values of fieldNames after the base keys, in order: Zone1fFail,
        // Zone1btfOutMask, Zone1fMaskActive, Zone1fOutActive, Zone1fWallControl.
        QTest::addColumn<QList<int>>("fields");
        // In the first row the voice text carries the mask value 63, and the same 63 appears as
        // the second recorded field.
        QTest::newRow("mask 63") << hexBytes("f0000000" "00" "7f" "01") << "Mask active: 63" << "On"
                                 << "Voice alert: Mask active: 63, Normal" << false << QList<int>{0, 63, 1, 1, 1};
        // The status ends in "Fail" while hasFault is false, and the voice output reads "Off".
        QTest::newRow("not active whatever the mode") << hexBytes("f0000000" "40" "03" "00") << "Off" << "Off"
                                                      << "Voice alert: Off, Fail" << false
                                                      << QList<int>{1, 3, 0, 0, 0};
        QTest::newRow("on, supply trouble") << hexBytes("d0000000" "00" "41" "00") << "On" << "Off"
                                            << "Voice alert: On, Reserve power failed" << true
                                            << QList<int>{0, 1, 0, 1, 0};
    }
    // Device type 65 exposes the voice alert and a "Wall Control" entry under "Status". Both texts
    // are compared before the recorded fields.
    void voiceAlert()
    {
        QFETCH(QByteArray, state);
        QFETCH(QString, voice);
        QFETCH(QString, wall);
        QFETCH(QString, status);
        QFETCH(bool, fault);
        QFETCH(QList<int>, fields);
        const auto item = device<DI_Drovi>(65);
        RecordingCollector collector;
        item->installInfoCollector(&collector);
        updateWith(*item, state);
        QCOMPARE(propertyAt(*item, {"Voice alert"})->valueText(), voice);
        QCOMPARE(propertyAt(*item, {"Status", "Wall Control"})->valueText(), wall);
        QCOMPARE(item->data(DeviceRole::StatusText).toString(), status);
        QCOMPARE(item->hasFault(), fault);
        QList<int> recorded;
        for (const QString &key : item->fieldNames().mid(11)) {
            // Each key must have been reported to the collector, not just read back as a default.
            // The message names the missing key.
            QVERIFY2(collector.keys.contains(key), qPrintable(key));
            recorded << collector.valueOf(key).toInt();
        }
        QCOMPARE(recorded, fields);
    }

    // Unlike the other devices, an unedited write queues nothing here, though the panel still goes
    // to WritingSettings. After choosing index 1 one packet is sent. A state whose last byte is 01
    // then clears the wall control's modified flag.
    void voiceAlertWallControl()
    {
        const auto item = device<DI_Drovi>(65);
        updateWith(*item, hexBytes("f0000000" "00" "41" "00"));
        EditorBench bench(*item);
        PacketCapture capture(*item);
        QVERIFY(QMetaObject::invokeMethod(item.get(), "writeDeviceConfiguration"));
        QVERIFY(capture.queued.isEmpty());
        QCOMPARE(panelOf(*item)->state(), int(WidgetDeviceWriteSettings::WritingSettings));
        updateWith(*item, hexBytes("f0000000" "00" "41" "00"));
        QtProperty *wall = propertyAt(*item, {"Status", "Wall Control"});
        QVERIFY(bench.choose(wall, 1));
        QVERIFY(item->isPropertyChanged(wall));
        pressWrite(*item);
        QCOMPARE(capture.queued, QList<QByteArray>{hexBytes("6a05" "00050101a1")});
        updateWith(*item, hexBytes("f0000000" "00" "41" "01"));
        QVERIFY(!wall->isModified());
    }

    // ------------------------------------------------------------ two outputs

    void twoOutputs_data()
    {
        QTest::addColumn<QByteArray>("state");
        QTest::addColumn<QStringList>("outs");
        QTest::addColumn<QStringList>("levels");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("fault");
        QTest::newRow("mask 3 and on") << hexBytes("f0000064" "0300" "0100") << QStringList{"Mask active: 3", "On"}
                                       << QStringList{"0", "0"} << "Normal, Out #1: Mask active: 3, Out #2: On" << false;
        QTest::newRow("failure before short circuit, cut")
            << hexBytes("f0000064" "4080" "0240") << QStringList{"Fail", "Cut"} << QStringList{"2", "2"}
            << "Fail, Out #1: Fail, Out #2: Cut" << true;
        QTest::newRow("short circuit") << hexBytes("f0000064" "0080" "0000") << QStringList{"Short circuit", "Off"}
                                       << QStringList{"2", "0"} << "Out #1: Short circuit, Out #2: Off" << true;
        // With an empty state both outputs read "Off" at level 0. The status reports main and
        // reserve power failed and case open, which gives a fault.
        QTest::newRow("no state bytes") << QByteArray() << QStringList{"Off", "Off"} << QStringList{"0", "0"}
                                        << "Main power failed, Reserve power failed, Case open, Out #1: Off, Out #2: Off" << true;
    }
    void twoOutputs()
    {
        QFETCH(QByteArray, state);
        QFETCH(QStringList, outs);
        QFETCH(QStringList, levels);
        QFETCH(QString, status);
        QFETCH(bool, fault);
        // Device type 23 has two outputs read from "Out 1 state" and "Out 2 state". No row in the
        // data raises an alarm.
        const auto item = device<DI_Jorvu>(23);
        RecordingCollector collector;
        item->installInfoCollector(&collector);
        updateWith(*item, state);
        QtProperty *out1 = propertyAt(*item, {"Out 1 state"});
        QtProperty *out2 = propertyAt(*item, {"Out 2 state"});
        QCOMPARE(texts({out1, out2}), outs);
        QCOMPARE(levelsOf(*item, {out1, out2}), levels);
        QCOMPARE(item->data(DeviceRole::StatusText).toString(), status);
        QCOMPARE(item->hasFault(), fault);
        QVERIFY(!item->hasAlarm());
        // The first eight collected keys come four per output: mask, fail, cut and short circuit,
        // in the same order for both outputs.
        QCOMPARE(collector.keys.mid(0, 8),
                 QStringList({"Zone1btfOutMask", "Zone1fFail", "Zone1fCut", "Zone1fShortCircuit", "Zone2btfOutMask",
                              "Zone2fFail", "Zone2fCut", "Zone2fShortCircuit"}));
    }
};

// QTEST_MAIN supplies main() and runs every slot. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(OutputDevicesTest)
#include "tst_outputdevices.moc"
