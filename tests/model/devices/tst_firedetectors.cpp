// The heat and smoke detectors: decoding, case and tech-run commands, and
// the alarm-level exchange as the item sends and takes its packets.
#include "devicebench.h"

#include "deviceclasses.h"

#include "di_bexil.h"
#include "di_mavo.h"
#include "qtpropertymanager.h"
#include "registerdeviceclasses.h"
#include "settings.h"
#include "widgetdevicewritesettings.h"

#include <QtTest>

#include <algorithm>

#include <memory>

namespace {
constexpr int ExtraDelayMs = 10;
constexpr int ReadDelayMs = 10;

// Builds a detector of class T straight from a device info, with no registry lookup. The default
// firmware 0x011F and hardware 0x0200 are the pair that the "2.0, 1.31" row of
// bexilFeaturesAndLists expects to have every checked feature but 7, so tests that omit them get
// the fullest item.
template <class T>
std::unique_ptr<T> detector(int type, quint16 firmware = 0x011F, quint16 hardware = 0x0200, quint8 link = 2)
{
    deviceInfo_t info = makeInfo(type, 10, link);
    info.firmwareVersion = firmware;
    info.hardwareVersion = hardware;
    return std::make_unique<T>(info, false);
}

void update(DeviceItem &item, const char *stateHex, quint8 link = 2)
{
    // Starts from the item's own info so that firmware and hardware stay as built, and only the
    // link state changes.
    deviceInfo_t info = item.deviceInfo();
    info.linkState = link;
    item.updateState(info, hexBytes(stateHex));
}

// A record of 18 bytes: the given front, zeros after it.
QByteArray record(const char *frontHex)
{
    // The front must be at most 18 bytes. For example, record("02de80") gives three bytes followed
    // by fifteen zeros, the length that every written alarm-level record below has after its
    // two-byte header.
    QByteArray r = hexBytes(frontHex);
    return r + QByteArray(18 - r.size(), '\0');
}

// The item's own context actions (ids below 1000).
QList<DeviceAction> classActions(const DeviceItem &item)
{
    // Keeps the ids below 1000 so that techRun can compare the whole list against the single Tech
    // run entry.
    QList<DeviceAction> own;
    for (const DeviceAction &action : item.actions())
        if (action.id < 1000)
            own << action;
    return own;
}

// The case entries among them: all but the tech run (id 3).
QList<DeviceAction> caseEntries(const DeviceItem &item)
{
    QList<DeviceAction> own = classActions(item);
    // Uses erase and remove_if, so several entries with id 3 would all go and the order of the
    // rest is kept.
    own.erase(std::remove_if(own.begin(), own.end(), [](const DeviceAction &a) { return a.id == 3; }), own.end());
    return own;
}

// Waits until the item's extra properties are there and its first read went out.
bool readRequested(const PacketCapture &capture, const QByteArray &request)
{
    // qWaitFor keeps the event loop running, which lets the delayed extra properties and the first
    // read go out. After 2000 ms it gives up and returns false, so a missing request fails the
    // QVERIFY around it instead of hanging.
    return QTest::qWaitFor([&] { return capture.direct.contains(request); }, 2000);
}
} // namespace

class FireDetectorsTest : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before every test. The class registry has to be filled before createDeviceItem can
    // turn types 2 and 5 into DI_Bexil and DI_Mavo. The short extra-property delay and read delay
    // keep each wait below within milliseconds.
    void initTestCase()
    {
        registerDeviceModelNames();
        registerDeviceClasses();
        DeviceItem::setTimings(ExtraDelayMs, 50);
        FireDetectorItem::setReadDelay(ReadDelayMs);
    }

    // ------------------------------------------------------------ heat detector

    void bexilDecoding_data()
    {
        // One column for the raw state bytes and one for the link state that comes with them. The
        // rest are the expected results, read back after the update.
        QTest::addColumn<QByteArray>("state");
        QTest::addColumn<int>("link");
        QTest::addColumn<QStringList>("shown"); // State, Value
        QTest::addColumn<QList<int>>("levels"); // State, Value, Case, Main battery, Reserve battery
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("alarm");
        QTest::addColumn<bool>("fault");
        QTest::addColumn<int>("value277");

        // In every row, value277 is the temperature or the failure code that the Value row shows
        // in brackets, so "(-61)" gives -61 and "(5)" gives 5.
        QTest::newRow("23 degrees") << hexBytes("f40300640017") << 2 << QStringList{"No alarm", "23°C"}
                                    << QList<int>{0, 0, 0, 0, 0} << "Temperature: 23°C, Normal" << false << false << 23;
        QTest::newRow("minus 5, case open") << hexBytes("7003006400fb") << 2
                                            << QStringList{"No alarm", "-5°C"} << QList<int>{0, 0, 2, 0, 0}
                                            << "Temperature: -5°C, Case open" << false << true << -5;
        QTest::newRow("fire") << hexBytes("e00300648046") << 2 << QStringList{"Fire", "70°C"}
                              << QList<int>{1, 0, 0, 0, 0} << "Temperature: 70°C, Fire" << true << false << 70;
        QTest::newRow("failure 0xC3") << hexBytes("f003006440c3") << 2
                                      << QStringList{"Failure", "reference resistor sort circuit (-61)"}
                                      << QList<int>{2, 2, 0, 0, 0}
                                      << "Temperature: reference resistor sort circuit (-61), Fail" << false << true
                                      << -61;
        QTest::newRow("unknown failure code") << hexBytes("f00300644005") << 2
                                              << QStringList{"Failure", "General failure (5)"}
                                              << QList<int>{2, 2, 0, 0, 0} << "Temperature: General failure (5), Fail"
                                              << false << true << 5;
        // Index 3 has no name: the row shows none, the fire wins the level.
        QTest::newRow("fire and failure") << hexBytes("e0030064c0c0") << 2
                                          << QStringList{"", "termistor short circuit (-64)"}
                                          << QList<int>{1, 2, 0, 0, 0}
                                          << "Temperature: termistor short circuit (-64), Fire, Fail" << true << true
                                          << -64;
        QTest::newRow("supplies lost") << hexBytes("901300640014") << 2 << QStringList{"No alarm", "20°C"}
                                       << QList<int>{0, 0, 0, 2, 2}
                                       << "Temperature: 20°C, Main power failed, Reserve power failed" << false << true
                                       << 20;
        // With link 1 and no state bytes, the Case and battery rows go to level 2 and the text
        // becomes "Connection lost", yet hasFault stays false. The Value row is left blank.
        QTest::newRow("offline, empty state") << QByteArray() << 1 << QStringList{"No alarm", ""}
                                              << QList<int>{0, 0, 2, 2, 2} << "Connection lost" << false << false << 0;
    }
    void bexilDecoding()
    {
        QFETCH(QByteArray, state);
        QFETCH(int, link);
        QFETCH(QStringList, shown);
        QFETCH(QList<int>, levels);
        QFETCH(QString, status);
        QFETCH(bool, alarm);
        QFETCH(bool, fault);
        QFETCH(int, value277);

        const auto item = detector<DI_Bexil>(2);
        // A prior state with every bit set, sent with the row's link, makes sure each checked
        // value comes from the row's own update and not from a freshly built item.
        update(*item, "ffffffffffffffffffffff", quint8(link));
        deviceInfo_t info = item->deviceInfo();
        info.linkState = quint8(link);
        // The expected warning must be registered before the call that logs it. QtTest also fails
        // the test if a registered message never arrives, so only the empty row registers it.
        if (state.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, "Zone info in BEXIL is empty");
        item->updateState(info, state);

        QtProperty *stateRow = propertyAt(*item, {"Temperature", "State"});
        QtProperty *value = propertyAt(*item, {"Temperature", "Value"});
        QCOMPARE(texts({stateRow, value}), shown);
        // levelNumbers gives one level per row, in the order listed, so the columns line up with
        // the comment on the levels column.
        QCOMPARE(levelNumbers(*item, {stateRow, value, propertyAt(*item, {"Status", "Case"}),
                                  propertyAt(*item, {"Status", "Main battery state"}),
                                  propertyAt(*item, {"Status", "Reserve battery state"})}),
                 levels);
        QCOMPARE(item->data(DeviceRole::StatusText).toString(), status);
        QCOMPARE(item->hasAlarm(), alarm);
        QCOMPARE(item->hasFault(), fault);
        // ClassValue carries the number alone, without the unit or failure text that StatusText
        // and the Value row add.
        QCOMPARE(item->data(DeviceRole::ClassValue).toInt(), value277);
    }

    void bexilRecordedFields()
    {
        // The hardware is 0x0100, unlike the default 0x0200.
        const auto item = detector<DI_Bexil>(2, 0x011F, 0x0100); // no alarm level: nothing of it recorded
        RecordingCollector collector;
        item->installInfoCollector(&collector);
        update(*item, "f003006440c3");
        // The state is the one from the "failure 0xC3" decoding row. Its fail flag 1, alarm 0,
        // temperature -61 and state 2 match that row's fault, alarm, value277 and State level.
        QCOMPARE(collector.keys.mid(0, 4), QStringList({"fFail", "fAlarm", "cTempr", "devState"}));
        QCOMPARE(collector.values.mid(0, 4), QVariantList({1, 0, -61, 2}));
        QVERIFY(!collector.keys.contains(QStringLiteral("class")));
    }

    void bexilFeaturesAndLists_data()
    {
        QTest::addColumn<int>("firmware");
        QTest::addColumn<int>("hardware");
        // The first three flags come from isFeatureSupported and the last three from hasFeature,
        // each in the listed id order.
        QTest::addColumn<QList<bool>>("features"); // 0, 3, 4, 1000, 1001, 7
        QTest::addColumn<int>("fields");
        QTest::newRow("2.0, 1.31") << 0x011F << 0x0200 << QList<bool>{true, true, true, true, true, false} << 13;
        // Going from 0x011F to 0x011E loses supported features 3 and 4 and three field names (13
        // down to 10). Going on to 0x011D also loses hasFeature 1001. Hardware 0x0109 loses all
        // six flags, even with firmware 0x011F.
        QTest::newRow("2.0, 1.30") << 0x011E << 0x0200 << QList<bool>{true, false, false, true, true, false} << 10;
        QTest::newRow("2.0, 1.29") << 0x011D << 0x0200 << QList<bool>{false, false, false, true, false, false} << 10;
        QTest::newRow("1.9, 1.31") << 0x011F << 0x0109 << QList<bool>{false, false, false, false, false, false} << 10;
    }
    void bexilFeaturesAndLists()
    {
        QFETCH(int, firmware);
        QFETCH(int, hardware);
        QFETCH(QList<bool>, features);
        QFETCH(int, fields);
        const auto item = detector<DI_Bexil>(2, quint16(firmware), quint16(hardware));
        QList<bool> actual;
        for (int feature : {0, 3, 4})
            actual << item->isFeatureSupported(feature);
        for (int feature : {1000, 1001, 7})
            actual << item->hasFeature(feature);
        QCOMPARE(actual, features);
        // An item's field list is always a prefix of the class's static list, cut to the row's
        // length.
        QCOMPARE(item->fieldNames(), DI_Bexil::staticFieldNames().mid(0, fields));
        // The type's lookups hold the fuller list.
        QCOMPARE(DeviceItem::fieldNamesForType(2).size(), 13);
        QCOMPARE(DeviceItem::parameterTitleForType(2, QStringLiteral("warnThValue")),
                 QStringLiteral("Value of warning threshold"));
        // Maps a display name to the key the item stores it under. "Work mode" is not one of the
        // heat detector's names, so the result is empty.
        QCOMPARE(item->parameterKey(QStringLiteral("Reserve battery state")), QStringLiteral("reservPwrState"));
        QVERIFY(item->parameterKey(QStringLiteral("Work mode")).isEmpty());
    }

    void caseActions_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("firmware");
        QTest::addColumn<int>("hardware");
        QTest::addColumn<QByteArray>("state");
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<QString>("toggleText");
        QTest::addColumn<QByteArray>("toggleWrite");
        // The ids column lists the case entries in order. Two actions (0 and 1) come with no
        // toggle text, and a single action 2 is a toggle whose text and write depend on the state
        // byte.
        QTest::newRow("heat, hardware 1: two actions") << 2 << 0x011F << 0x0100 << hexBytes("f4") << QList<int>{0, 1}
                                                      << QString() << QByteArray();
        // With state byte f4 the toggle reads "Disable case", and with f0 it reads "Enable case".
        // These two bytes differ only in bit 0x04, the bit the test flips below.
        QTest::newRow("heat, case control on") << 2 << 0x011D << 0x0200 << hexBytes("f4") << QList<int>{2}
                                               << "Disable case" << hexBytes("66053e0000");
        QTest::newRow("heat, case control off") << 2 << 0x011D << 0x0200 << hexBytes("f0") << QList<int>{2}
                                                << "Enable case" << hexBytes("66053e0001");
        // In these rows the heat detector picks the set by its hardware and the smoke detector by
        // its firmware. Smoke 0x011C gets two actions even on hardware 0x0200, while 0x011D gets
        // the toggle even on hardware 0x0100.
        QTest::newRow("smoke, 1.28: two actions") << 5 << 0x011C << 0x0200 << hexBytes("f4") << QList<int>{0, 1}
                                                 << QString() << QByteArray();
        QTest::newRow("smoke, 1.29 on hardware 1") << 5 << 0x011D << 0x0100 << hexBytes("f0") << QList<int>{2}
                                                   << "Enable case" << hexBytes("66053e0001");
    }
    void caseActions()
    {
        QFETCH(int, type);
        QFETCH(int, firmware);
        QFETCH(int, hardware);
        QFETCH(QByteArray, state);
        QFETCH(QList<int>, ids);
        QFETCH(QString, toggleText);
        QFETCH(QByteArray, toggleWrite);

        // createDeviceItem picks the class from the type through the registry. The lambda, called
        // on the spot, sets the row's versions on the info first.
        std::unique_ptr<DeviceItem> item(createDeviceItem(
            [&] {
                deviceInfo_t info = makeInfo(type);
                info.firmwareVersion = quint16(firmware);
                info.hardwareVersion = quint16(hardware);
                return info;
            }(),
            false));
        item->updateState(item->deviceInfo(), state);
        // The case entries come with the extra properties after their delay, not at construction,
        // so this polls until they appear.
        QTRY_VERIFY(!caseEntries(*item).isEmpty());
        QList<int> actual;
        for (const DeviceAction &action : caseEntries(*item))
            actual << action.id;
        QCOMPARE(actual, ids);

        // Added once, however often the extra properties are asked for.
        item->addExtraProperties();
        // A second call must not add the entries again. A duplicate would grow the list past the
        // row's ids.
        QCOMPARE(caseEntries(*item).size(), ids.size());

        PacketCapture capture(*item);
        // Only the toggle rows take this branch. The two-action rows check that both fixed writes
        // go out.
        if (ids == QList<int>{2}) {
            QCOMPARE(caseEntries(*item).first().text, toggleText);
            item->executeAction(2);
            // The reboot that applies the setting follows its acknowledgement.
            QCOMPARE(capture.direct, QList<QByteArray>({toggleWrite}));
            QVERIFY(capture.callbacks.at(0)(packetOf("67")));
            QCOMPARE(capture.direct, QList<QByteArray>({toggleWrite, hexBytes("c005")}));
            // The text follows the device.
            QByteArray flipped = state;
            // XOR with 0x04 turns f4 into f0 and back, which switches the state between the two
            // toggle rows' bytes.
            flipped[0] = char(quint8(state.at(0)) ^ 0x04);
            item->updateState(item->deviceInfo(), flipped);
            QVERIFY(caseEntries(*item).first().text != toggleText);
        } else {
            QCOMPARE(caseEntries(*item).first().text, QStringLiteral("Disable case"));
            // Action 1 sends the same packet as the "Enable case" toggle and action 0 the same as
            // "Disable case". Each is sent at once, in the order the actions are run.
            item->executeAction(1);
            item->executeAction(0);
            QCOMPARE(capture.direct, QList<QByteArray>({hexBytes("66053e0001"), hexBytes("66053e0000")}));
            // Each reboot follows its own written setting.
            QVERIFY(capture.callbacks.at(1)(packetOf("67")));
            QVERIFY(capture.callbacks.at(0)(packetOf("67")));
            QCOMPARE(capture.direct, QList<QByteArray>({hexBytes("66053e0001"), hexBytes("66053e0000"),
                                                        hexBytes("c005"), hexBytes("c005")}));
        }
    }

    void techRun()
    {
        // The tech-run packet takes its last two bytes from these settings. Here IndicationTime 5
        // gives "05" and the removed LQITime gives "00", while techRunListedOnce sets 7 and
        // expects "07".
        appSettings.setValue(QLatin1String(SettingsKey::IndicationTime), 5);
        appSettings.remove(QLatin1String(SettingsKey::LQITime));
        // Both detector types must build the same packet from the same settings, apart from the
        // smoke detector's log line.
        for (int type : {2, 5}) {
            std::unique_ptr<DeviceItem> item(createDeviceItem(makeInfo(type), false));
            // Offered from the start, before the case entries come.
            QCOMPARE(classActions(*item), QList<DeviceAction>{(DeviceAction{3, QStringLiteral("Tech run")})});
            PacketCapture capture(*item);
            // The smoke detector tells it in the log with its address.
            if (type == 5)
                QTest::ignoreMessage(QtDebugMsg, "MAVO enable techrun 10");
            item->executeAction(3);
            // The tech run goes through the queue, not the direct path that the case and
            // alarm-level writes use.
            QCOMPARE(capture.queued, QList<QByteArray>({hexBytes("6a050005010301" "05" "00")}));
        }
        // Clears the setting so later tests that read it start without it.
        appSettings.remove(QLatin1String(SettingsKey::IndicationTime));
    }

    // The window's device actions reach the tech run by name: each
    // detector's class chain lists it once, and the call runs the
    // detector's own override (the smoke detector's log line first).
    void techRunListedOnce_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("className");
        QTest::newRow("heat detector") << 2 << "DI_Bexil";
        QTest::newRow("smoke detector") << 5 << "DI_Mavo";
    }
    void techRunListedOnce()
    {
        QFETCH(int, type);
        QFETCH(QString, className);
        appSettings.setValue(QLatin1String(SettingsKey::IndicationTime), 5);
        appSettings.setValue(QLatin1String(SettingsKey::LQITime), 7);
        std::unique_ptr<DeviceItem> item(createDeviceItem(makeInfo(type), false));
        // metaObject() is the most-derived class's, so the method list below includes every
        // inherited method.
        const QMetaObject *meta = item->metaObject();
        QCOMPARE(QString::fromLatin1(meta->className()), className);
        QStringList listed;
        for (int i = 0; i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            // enclosingMetaObject gives the class that declares each match. A subclass that
            // declared the slot again would add a second name here.
            if (method.methodSignature() == "enableTechRunMode()")
                listed << QString::fromLatin1(method.enclosingMetaObject()->className());
        }
        // Declared as a slot once, by the detectors' common base.
        QCOMPARE(listed, QStringList{QStringLiteral("FireDetectorItem")});
        QCOMPARE(meta->method(meta->indexOfMethod("enableTechRunMode()")).methodType(), QMetaMethod::Slot);

        PacketCapture capture(*item);
        if (type == 5)
            QTest::ignoreMessage(QtDebugMsg, "MAVO enable techrun 10");
        // Calling the slot by name still reaches each detector's own override, as the log line
        // expected for type 5 shows.
        QVERIFY(QMetaObject::invokeMethod(item.get(), "enableTechRunMode"));
        QCOMPARE(capture.queued, QList<QByteArray>({hexBytes("6a050005010301" "05" "07")}));
        appSettings.remove(QLatin1String(SettingsKey::IndicationTime));
        appSettings.remove(QLatin1String(SettingsKey::LQITime));
    }

    void bexilAlarmLevelRead_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("editors"); // Detector class, Warning, Threshold
        // The device column holds the item's stored class number, warning flag and warning value
        // after the reply. These can differ from the editors' texts, as in the rows below.
        QTest::addColumn<QList<int>>("device");   // class, warning flag, warning value
        // In the first two rows the stored warning value is -128 while the threshold editor shows
        // 50. With the warning disabled, the editor does not mirror the stored value.
        QTest::newRow("A1R, no warning") << hexBytes("8105028a80") << QStringList{"A1R", "Disable", "50"}
                                         << QList<int>{0, 0, -128};
        QTest::newRow("62 degrees without R reads A1R") << hexBytes("810502cc80") << QStringList{"A1R", "Disable", "50"}
                                                        << QList<int>{0, 0, -128};
        QTest::newRow("B with warning at 70") << hexBytes("810502de46") << QStringList{"B", "Enable", "70"}
                                              << QList<int>{7, 1, 70};
        QTest::newRow("A2R with warning at -10") << hexBytes("8105028ff6") << QStringList{"A2R", "Enable", "-10"}
                                                 << QList<int>{1, 1, -10};
        // Here the stored values are all 0, yet the editors show the same three texts as in the
        // no-warning rows.
        QTest::newRow("class byte bit 7 clear: off") << hexBytes("8105000046") << QStringList{"A1R", "Disable", "50"}
                                                     << QList<int>{0, 0, 0};
    }
    void bexilAlarmLevelRead()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, editors);
        QFETCH(QList<int>, device);

        const auto item = detector<DI_Bexil>(2);
        PacketCapture capture(*item);
        EditorBench bench(*item);
        // The alarm-level rows and the first read appear only after the extra-property delay, so
        // the test waits for the read before looking up the rows.
        QVERIFY(readRequested(capture, hexBytes("8005")));
        QtProperty *classRow = propertyAt(*item, {"Temperature", "Detector class"});
        QtProperty *warning = propertyAt(*item, {"Temperature", "Warning"});
        QtProperty *threshold = propertyAt(*item, {"Temperature", "Threshold, °C"});
        QVERIFY(classRow && warning && threshold);
        // -1 marks that no class has been read yet. Until a reply comes, the item also reports its
        // configuration as changed, unlike before the extra properties exist.
        QCOMPARE(item->deviceClass(), -1);
        QVERIFY(item->isConfigurationChanged()); // nothing read yet

        Packet packet;
        packet.data = reply;
        // The first callback belongs to the read just sent. It returns true when it takes the
        // reply.
        QVERIFY(capture.callbacks.first()(packet));
        QCOMPARE(texts({classRow, warning, threshold}), editors);
        QCOMPARE((QList<int>{item->deviceClass(), item->deviceWarning(), item->deviceWarningValue()}), device);
        // Values that come from the device become the editors' baseline, not edits, so nothing is
        // marked modified and the write panel stays idle.
        for (QtProperty *editor : {classRow, warning, threshold})
            QVERIFY(!editor->isModified());
        QCOMPARE(panelOf(*item)->state(), int(WidgetDeviceWriteSettings::NoChanges));
    }

    void bexilWrongRepliesChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("warning");
        // A reply of the wrong type is refused (false), which leaves it for other handlers. A
        // short reply of the right type is taken (true) but ignored. Both log a warning.
        QTest::newRow("wrong type") << hexBytes("9705") << false << "5 BEXIL. Wrong packet type: 0x97";
        QTest::newRow("short") << hexBytes("810502de") << true << "5: alarm level reply of 4 bytes, 5 expected";
    }
    void bexilWrongRepliesChangeNothing()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, taken);
        QFETCH(QString, warning);
        const auto item = detector<DI_Bexil>(2);
        PacketCapture capture(*item);
        QVERIFY(readRequested(capture, hexBytes("8005")));
        Packet good;
        good.data = hexBytes("810502de46");
        // A good reply first sets B, Enable and 70 with class 7, as in the "B with warning at 70"
        // read row, so any change made by the bad reply would show.
        QVERIFY(capture.callbacks.first()(good));

        // The message must match exactly, including the "5 BEXIL." prefix on the wrong-type text.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
        Packet packet;
        packet.data = reply;
        QCOMPARE(capture.callbacks.first()(packet), taken);
        QCOMPARE(texts({propertyAt(*item, {"Temperature", "Detector class"}), propertyAt(*item, {"Temperature", "Warning"}),
                        propertyAt(*item, {"Temperature", "Threshold, °C"})}),
                 QStringList({"B", "Enable", "70"}));
        QCOMPARE(item->deviceClass(), 7);
    }

    void bexilWrites_data()
    {
        // classIndex is the position in the class editor. In these rows 0 is A1R, 1 is A2R, 3 is
        // BR and 6 is A3.
        QTest::addColumn<int>("classIndex");
        QTest::addColumn<int>("warning");
        QTest::addColumn<int>("threshold");
        QTest::addColumn<QByteArray>("packet");
        // The off record here is the same packet that offAlarmLevel sends in bexilSlotsByName, and
        // "A2R, warning off" equals setAlarmLevel(65, true). With the warning off, the threshold
        // column does not reach the packet.
        QTest::newRow("A1R, warning off: the off record") << 0 << 0 << 0 << hexBytes("9605") + record("000080");
        QTest::newRow("A3, warning at 55") << 6 << 1 << 55 << hexBytes("9605") + record("02d437");
        QTest::newRow("BR, warning at -20") << 3 << 1 << -20 << hexBytes("9605") + record("029eec");
        QTest::newRow("A2R, warning off") << 1 << 0 << 90 << hexBytes("9605") + record("028f80");
    }
    void bexilWrites()
    {
        QFETCH(int, classIndex);
        QFETCH(int, warning);
        QFETCH(int, threshold);
        QFETCH(QByteArray, packet);

        const auto item = detector<DI_Bexil>(2);
        PacketCapture capture(*item);
        EditorBench bench(*item);
        QVERIFY(readRequested(capture, hexBytes("8005")));
        Packet first;
        first.data = hexBytes("810502de46"); // B, warning at 70
        // takeFirst removes the read's callback, so from here on callbacks.first() is the write
        // acknowledgement's callback. Clearing direct leaves the write as the only packet sent.
        QVERIFY(capture.callbacks.takeFirst()(first));
        capture.direct.clear();

        QtProperty *classRow = propertyAt(*item, {"Temperature", "Detector class"});
        QtProperty *warningRow = propertyAt(*item, {"Temperature", "Warning"});
        QtProperty *thresholdRow = propertyAt(*item, {"Temperature", "Threshold, °C"});
        QVERIFY(bench.choose(classRow, classIndex));
        // A threshold of 0 may not be enterable. The row that uses it writes the off record
        // anyway, so a failed entry is allowed there.
        QVERIFY(bench.enter(thresholdRow, threshold) || threshold == 0);
        QVERIFY(bench.choose(warningRow, warning));
        // At least one editor must differ from the B/Enable/70 baseline, or the write would have
        // nothing to send.
        QVERIFY(classRow->isModified() || warningRow->isModified() || thresholdRow->isModified());
        QCOMPARE(panelOf(*item)->state(), int(WidgetDeviceWriteSettings::HasChanges));

        pressWrite(*item);
        QCOMPARE(capture.direct, QList<QByteArray>({packet}));
        // Only the acknowledgement moves the panel.
        QCOMPARE(panelOf(*item)->state(), int(WidgetDeviceWriteSettings::HasChanges));
        // A refusal is an answer too: the panel says so and stays ready to write.
        QVERIFY(capture.callbacks.first()(packetOf("ff05")));
        QCOMPARE(panelOf(*item)->state(), int(WidgetDeviceWriteSettings::HasChanges));
        QVERIFY(panelOf(*item)->answerFailed());
        QVERIFY(capture.callbacks.first()(packetOf("9705")));
        QCOMPARE(panelOf(*item)->state(), int(WidgetDeviceWriteSettings::SettingsSaved));

        // The read that follows brings the device's values and rests the panel.
        QVERIFY(readRequested(capture, hexBytes("8005")));
        Packet echo;
        // The echo is the read-reply header followed by the record's first three bytes, the same
        // layout as the five-byte replies of bexilAlarmLevelRead.
        echo.data = hexBytes("8105") + packet.mid(2, 3);
        // last() is the callback of the read that has just gone out.
        QVERIFY(capture.callbacks.last()(echo));
        QCOMPARE(panelOf(*item)->state(), int(WidgetDeviceWriteSettings::NoChanges));
        for (QtProperty *editor : {classRow, warningRow, thresholdRow})
            QVERIFY(!editor->isModified());
        // After a warning-off write, the item may still report its configuration as changed, so
        // only the warning rows must come back unchanged.
        QVERIFY(!item->isConfigurationChanged() || warning == 0);
    }

    void bexilSlotsByName()
    {
        const auto item = detector<DI_Bexil>(2);
        PacketCapture capture(*item);
        QVERIFY(readRequested(capture, hexBytes("8005")));
        capture.direct.clear();
        // 0x40 is added when diffModeDis is false, as the device takes it.
        QVERIFY(QMetaObject::invokeMethod(item.get(), "setAlarmLevel", Q_ARG(int, 80), Q_ARG(bool, false)));
        QVERIFY(QMetaObject::invokeMethod(item.get(), "setAlarmLevel", Q_ARG(int, 65), Q_ARG(bool, true)));
        QVERIFY(QMetaObject::invokeMethod(item.get(), "offAlarmLevel"));
        QCOMPARE(capture.direct, QList<QByteArray>({hexBytes("9605") + record("02de80"), hexBytes("9605") + record("028f80"),
                                                    hexBytes("9605") + record("000080")}));

        QVERIFY(QMetaObject::invokeMethod(item.get(), "readAlarmLevel"));
        QCOMPARE(capture.direct.last(), hexBytes("8005"));
        // While the address is being reset the item reads nothing.
        item->resetAddress();
        const int sent = capture.direct.size();
        QVERIFY(QMetaObject::invokeMethod(item.get(), "readAlarmLevel"));
        QCOMPARE(capture.direct.size(), sent);

        // Switching the warning off locally sends nothing.
        QVERIFY(QMetaObject::invokeMethod(item.get(), "disableWarningThreshold"));
        QCOMPARE((QList<int>{item->deviceClass(), item->deviceWarning(), item->deviceWarningValue()}),
                 QList<int>({0, 0, 0}));
        QCOMPARE(propertyAt(*item, {"Temperature", "Detector class"})->valueText(), QStringLiteral("A1R"));
        QCOMPARE(capture.direct.size(), sent);
    }

    void beforeExtraPropertiesNothingIsWritten()
    {
        // A 60-second extra-property delay keeps both detectors without their extra properties for
        // the whole test. The shorter delay is restored right after building, for the tests that
        // follow.
        DeviceItem::setTimings(60000, 50);
        const auto bexil = detector<DI_Bexil>(2);
        const auto mavo = detector<DI_Mavo>(5);
        DeviceItem::setTimings(ExtraDelayMs, 50);
        PacketCapture bexilCapture(*bexil);
        PacketCapture mavoCapture(*mavo);
        // Without the extra properties neither item reports a change. This contrasts with
        // bexilAlarmLevelRead, where the flag is set once the rows exist but nothing has been
        // read.
        QVERIFY(!bexil->isConfigurationChanged() && !mavo->isConfigurationChanged());
        bexil->writeDeviceConfiguration();
        bexil->setAlarmLevel(60, true);
        mavo->writeDeviceConfiguration();
        mavo->setAlarmLevel();
        // Neither an explicit write nor a direct alarm-level call sends a packet before the extra
        // properties are there.
        QVERIFY(bexilCapture.direct.isEmpty() && mavoCapture.direct.isEmpty());
    }

    void removedItemAsksNothing()
    {
        auto item = detector<DI_Bexil>(2);
        PacketCapture capture(*item);
        QVERIFY(readRequested(capture, hexBytes("8005")));
        // The callbacks are copied so they can be called after the item is gone.
        const ResponseCb read = capture.callbacks.first();
        item->writeDeviceConfiguration();
        QVERIFY(QMetaObject::invokeMethod(item.get(), "offAlarmLevel"));
        const ResponseCb ack = capture.callbacks.last();
        // The acknowledgement schedules a read after ReadDelayMs. Destroying the item just after
        // must cancel it, which the count of reads checks after three delays have passed.
        QVERIFY(ack(packetOf("9705"))); // a read is now due
        item.reset();
        QTest::qWait(3 * ReadDelayMs);
        QCOMPARE(capture.direct.count(hexBytes("8005")), 1);
        // Late replies for it are not taken.
        QVERIFY(!read(packetOf("810502de46")));
        QVERIFY(!ack(packetOf("9705")));
    }

    // ------------------------------------------------------------ smoke detector

    void mavoDecoding_data()
    {
        QTest::addColumn<QByteArray>("state");
        // The smoke row's name changes with the state: "Smoke level" in normal and fire states,
        // "Error code" on failure.
        QTest::addColumn<QStringList>("shown"); // State, smoke row's name, its value, Dust level
        QTest::addColumn<QList<int>>("levels"); // State, smoke row, Dust level
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("alarm");
        QTest::addColumn<bool>("fault");
        QTest::addColumn<int>("value277");
        // value277 is the smoke level in thousandths of dB/m (0.05 gives 50, 0.12 gives 120). On
        // failure it is the error code instead (12, 9).
        QTest::newRow("quiet") << hexBytes("f00300640032070000") << QStringList{"No alarm", "Smoke level", "0.05 dB/m", "7%"}
                               << QList<int>{0, 0, 0} << "Dust: 7%, Normal" << false << false << 50;
        QTest::newRow("fire") << hexBytes("e003006480780a") << QStringList{"Fire", "Smoke level", "0.12 dB/m", "10%"}
                              << QList<int>{1, 0, 0} << "Fire, Smoke: 0.12 dB/m, Alarm" << true << false << 120;
        // When the detector is both dusted and failed, the State row shows "Dusted" rather than
        // "Failure", yet hasFault is still true.
        QTest::newRow("dusted and failed reads dusted")
            << hexBytes("f0030064600c5a") << QStringList{"Dusted", "Error code", "12", "90%"} << QList<int>{2, 2, 2}
            << "Dusted, Dust: 90%, Fail" << false << true << 12;
        QTest::newRow("failed") << hexBytes("f00300644009") << QStringList{"Failure", "Error code", "9", "0%"}
                                << QList<int>{2, 2, 2} << "Dust: 0%, Fail" << false << true << 9;
    }
    void mavoDecoding()
    {
        QFETCH(QByteArray, state);
        QFETCH(QStringList, shown);
        QFETCH(QList<int>, levels);
        QFETCH(QString, status);
        QFETCH(bool, alarm);
        QFETCH(bool, fault);
        QFETCH(int, value277);
        const auto item = detector<DI_Mavo>(5);
        item->updateState(item->deviceInfo(), state);
        // The first three sub-rows are state, smoke and dust, and the alarm-level editors follow
        // them, as mavoAlarmLevelRead shows.
        const QList<QtProperty *> rows = propertyAt(*item, {"Smoke sensor"})->subProperties();
        QtProperty *stateRow = rows.at(0), *smoke = rows.at(1), *dust = rows.at(2);
        QCOMPARE((QStringList{stateRow->valueText(), smoke->propertyName(), smoke->valueText(), dust->valueText()}), shown);
        QCOMPARE(levelNumbers(*item, {stateRow, smoke, dust}), levels);
        QCOMPARE(item->data(DeviceRole::StatusText).toString(), status);
        QCOMPARE(item->hasAlarm(), alarm);
        QCOMPARE(item->hasFault(), fault);
        QCOMPARE(item->data(DeviceRole::ClassValue).toInt(), value277);
    }

    void mavoAlarmLevelRead_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("editors"); // Input type, four thresholds
        QTest::addColumn<bool>("thresholdsActive");
        // Zero fields do not show as 0. Each threshold shows its lowest code: 80 and 70 for the
        // fire and warning thresholds.
        QTest::newRow("zero fields read the lowest codes") << hexBytes("810502000000") << QStringList{"Smoke analogue", "80", "80", "70", "70"} << true;
        QTest::newRow("thresholds set") << hexBytes("810502a9d532") << QStringList{"Smoke analogue", "120", "100", "80", "75"} << true;
        // Mode 0 reads as "Smoke fire" and keeps the four thresholds but disables them, with the
        // same numbers as the "thresholds set" row.
        QTest::newRow("mode 0 reads smoke fire, greyed") << hexBytes("810500a9d532") << QStringList{"Smoke fire", "120", "100", "80", "75"} << false;
    }
    void mavoAlarmLevelRead()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, editors);
        QFETCH(bool, thresholdsActive);
        const auto item = detector<DI_Mavo>(5);
        PacketCapture capture(*item);
        EditorBench bench(*item);
        QVERIFY(readRequested(capture, hexBytes("8005")));
        const QList<QtProperty *> rows = propertyAt(*item, {"Smoke sensor"})->subProperties().mid(3);
        QCOMPARE(propertyNames(rows), QStringList({"Input type", "Daytime fire threshold", "Night fire threshold",
                                                   "Daytime warning threshold", "Night warning threshold"}));
        Packet packet;
        packet.data = reply;
        QVERIFY(capture.callbacks.first()(packet));
        QCOMPARE(texts(rows), editors);
        for (QtProperty *threshold : rows.mid(1)) {
            QCOMPARE(threshold->isEnabled(), thresholdsActive);
            // Disabled thresholds also carry MarkNeverEditable in their level, while active ones
            // carry no mark.
            QCOMPARE(item->propertyLevel(threshold), thresholdsActive ? 0u : quint32(DeviceItem::MarkNeverEditable));
        }
        for (QtProperty *row : rows)
            QVERIFY(!row->isModified());
        // Unlike bexilWrites, a read always clears the changed flag here, whichever mode it
        // brings.
        QVERIFY(!item->isConfigurationChanged());
        QCOMPARE(panelOf(*item)->state(), int(WidgetDeviceWriteSettings::NoChanges));

        // Short replies and replies of another type change nothing.
        QTest::ignoreMessage(QtWarningMsg, "5: alarm level reply of 5 bytes, 6 expected");
        QVERIFY(capture.callbacks.first()(packetOf("8105020000")));
        QTest::ignoreMessage(QtWarningMsg, "Wrong packet type: 0xff");
        // A reply of another type is refused (false). A short one is taken but ignored, so the
        // editors keep the texts of the good reply.
        QVERIFY(!capture.callbacks.first()(packetOf("ff05")));
        QCOMPARE(texts(rows), editors);
    }

    void mavoWrites()
    {
        const auto item = detector<DI_Mavo>(5);
        PacketCapture capture(*item);
        EditorBench bench(*item);
        QVERIFY(readRequested(capture, hexBytes("8005")));
        // takeFirst drops the read's callback. The later acknowledgements and reads are then taken
        // with last().
        QVERIFY(capture.callbacks.takeFirst()(packetOf("810502000000")));
        capture.direct.clear();
        const QList<QtProperty *> rows = propertyAt(*item, {"Smoke sensor"})->subProperties().mid(3);

        // Four thresholds typed: the whole record goes out.
        for (int i = 0; i < 4; ++i)
            QVERIFY(bench.enter(rows.at(i + 1), QList<int>{120, 100, 80, 75}.at(i)));
        QVERIFY(item->isConfigurationChanged());
        pressWrite(*item);
        QCOMPARE(capture.direct, QList<QByteArray>({hexBytes("9605") + record("02a9d532")}));
        QVERIFY(capture.callbacks.last()(packetOf("9705")));
        QCOMPARE(panelOf(*item)->state(), int(WidgetDeviceWriteSettings::SettingsSaved));
        QVERIFY(readRequested(capture, hexBytes("8005")));
        QVERIFY(capture.callbacks.last()(packetOf("810502a9d532")));
        QCOMPARE(panelOf(*item)->state(), int(WidgetDeviceWriteSettings::NoChanges));
        QVERIFY(!item->isConfigurationChanged());
        // The four thresholds come first and the input-type flag last: 1 for "Smoke analogue", 0
        // after "Smoke fire".
        QCOMPARE(item->deviceValues(), QList<int>({120, 100, 80, 75, 1}));

        // "Smoke fire" alone: eighteen zero bytes.
        capture.direct.clear();
        // Choosing index 0 of the input-type editor selects "Smoke fire". This at once disables
        // the thresholds, and the write then carries only zeros.
        QVERIFY(bench.choose(rows.at(0), 0));
        QVERIFY(rows.at(0)->isModified());
        QVERIFY(!rows.at(1)->isEnabled());
        pressWrite(*item);
        QCOMPARE(capture.direct, QList<QByteArray>({hexBytes("9605") + QByteArray(18, '\0')}));

        QVERIFY(capture.callbacks.last()(packetOf("9705")));
        QVERIFY(readRequested(capture, hexBytes("8005")));
        // The device keeps its thresholds in mode 0, so the item's values keep them too and only
        // the flag drops to 0.
        QVERIFY(capture.callbacks.last()(packetOf("810500a9d532")));
        QCOMPARE(item->deviceValues(), QList<int>({120, 100, 80, 75, 0}));

        // An echo of the state is no edit and sends nothing.
        capture.direct.clear();
        // A state update with unchanged values must not mark any alarm-level row, so
        // writeDeviceConfiguration finds nothing to send.
        update(*item, "f00300640032070000");
        for (QtProperty *row : rows)
            QVERIFY(!row->isModified());
        item->writeDeviceConfiguration();
        QVERIFY(capture.direct.isEmpty());
    }

    void mavoListsAndFeatures()
    {
        const auto item = detector<DI_Mavo>(5);
        // At the default firmware 0x011F the smoke detector lists 16 field names. At 0x011E it
        // lists only the first 11, while the type lookup always gives the full static list.
        QCOMPARE(item->fieldNames().size(), 16);
        QCOMPARE(detector<DI_Mavo>(5, 0x011E)->fieldNames(), DI_Mavo::staticFieldNames().mid(0, 11));
        QCOMPARE(DeviceItem::fieldNamesForType(5), DI_Mavo::staticFieldNames());
        QCOMPARE(DeviceItem::parameterKeyForType(5, QStringLiteral("Night warning threshold")), QStringLiteral("th4"));
        // In these rows, feature 1000 is present at firmware 0x011D on hardware 0x0100, and 1001
        // first appears with firmware 0x011E on hardware 0x0200.
        QVERIFY(detector<DI_Mavo>(5, 0x011D, 0x0100)->hasFeature(1000));
        QVERIFY(!detector<DI_Mavo>(5, 0x011D, 0x0100)->hasFeature(1001));
        QVERIFY(detector<DI_Mavo>(5, 0x011E, 0x0200)->hasFeature(1001));
        // Feature 4 stays off for the smoke detector at the default versions, although the heat
        // detector supports it at the same versions.
        QVERIFY(!item->isFeatureSupported(4));
    }
};

// Runs every private slot in declaration order, with each _data slot feeding its rows to the test
// of the same name.
QTEST_MAIN(FireDetectorsTest)
#include "tst_firedetectors.moc"
