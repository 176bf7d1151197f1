// The flame detector: its status, range and speed settings, and "Fixate".
#include "devicebench.h"

#include "deviceclasses.h"

#include "devicesettings.h"
#include "di_lumeq.h"
#include "qtpropertymanager.h"
#include "registerdeviceclasses.h"
#include "widgetdevicewritesettings.h"

#include <QtTest>

#include <memory>

namespace {
std::unique_ptr<DI_Lumeq> lumeq(quint16 hardware = 0x020A, quint8 link = 2)
{
    deviceInfo_t info = makeInfo(22, 10, link);
    info.hardwareVersion = hardware;
    return std::make_unique<DI_Lumeq>(info, false);
}

// "Range", "Speed" and the detector's "Status", the last three top rows.
QList<QtProperty *> ownRows(const DeviceItem &item)
{
    // Takes the last three top-level rows, so it depends on the detector adding Range, Speed and
    // its own Status after the common rows. treeAndFixate checks that order, and every index used
    // through ownRows (0 Range, 1 Speed, 2 Status) rests on it.
    return item.topProperties().mid(item.topProperties().size() - 3);
}
} // namespace

class LumeqTest : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before all test functions, so every item built later finds its model names and
    // classes registered. The setTimings call is static, so both values of 10 apply to every
    // DeviceItem in this class.
    void initTestCase()
    {
        registerDeviceModelNames();
        registerDeviceClasses();
        DeviceItem::setTimings(10, 10);
    }

    // Each row is one state packet and what it must produce. The tree has two rows named "Status":
    // the common group, which holds the battery rows, and the detector's own last row. "levels"
    // therefore reads the detector row through ownRows and the battery rows through the group
    // path.
    void decoding_data()
    {
        QTest::addColumn<QByteArray>("state");
        QTest::addColumn<QStringList>("shown"); // Range, Speed, Status
        QTest::addColumn<QList<int>>("levels"); // Status, Main battery state, Reserve battery state
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("alarm");
        QTest::addColumn<bool>("fault");
        QTest::newRow("normal") << hexBytes("f0030064000000") << QStringList{"Long (< 25m)", "Slow (> 10 s)", "Normal"}
                                << QList<int>{0, 0, 0} << "Normal" << false << false;
        QTest::newRow("fire") << hexBytes("e0030064800803") << QStringList{"Short (< 12m)", "Fast (> 5 s)", "Fire"}
                              << QList<int>{1, 0, 0} << "Fire" << true << false;
        // This packet is nine bytes long where the other rows use seven, so decoding must accept
        // trailing bytes after the fields it reads.
        QTest::newRow("DE AD: not responding, though bit 3 is set")
            << hexBytes("f003006400deadbeef") << QStringList{"Short (< 12m)", "Slow (> 10 s)", "Not responding"}
            << QList<int>{2, 0, 0} << "Not responding" << false << false;
        // Alarm stays false even though this packet begins like the "fire" row. The not-responding
        // case wins over the base's fire report.
        QTest::newRow("not responding drops the base's fire")
            << hexBytes("e003006400dead") << QStringList{"Short (< 12m)", "Slow (> 10 s)", "Not responding"}
            << QList<int>{2, 0, 0} << "Not responding" << false << false;
        // Several conditions join into the status text with ", ". A case-open report raises a
        // fault even while the device is not responding.
        QTest::newRow("not responding, case open") << hexBytes("6003006400dead")
                                                   << QStringList{"Short (< 12m)", "Slow (> 10 s)", "Not responding"}
                                                   << QList<int>{2, 0, 0} << "Not responding, Case open" << false << true;
        QTest::newRow("attention") << hexBytes("f0030064001002") << QStringList{"Long (< 25m)", "Fast (> 5 s)", "Attention"}
                                   << QList<int>{0, 0, 0} << "Attention" << false << false;
        QTest::newRow("malfunction") << hexBytes("f0030064408000") << QStringList{"Long (< 25m)", "Slow (> 10 s)", "Malfunction"}
                                     << QList<int>{2, 0, 0} << "Malfunction, Fail" << false << true;
        // Losing both supplies raises the two battery rows to level 2 alongside the detector row.
        // All three names appear in the status text in that order.
        QTest::newRow("dirty lens, supplies lost") << hexBytes("90030064002000")
                                                   << QStringList{"Long (< 25m)", "Slow (> 10 s)", "Dirty lens"}
                                                   << QList<int>{2, 2, 2}
                                                   << "Dirty lens, Main power failed, Reserve power failed" << false << true;
    }
    void decoding()
    {
        QFETCH(QByteArray, state);
        QFETCH(QStringList, shown);
        QFETCH(QList<int>, levels);
        QFETCH(QString, status);
        QFETCH(bool, alarm);
        QFETCH(bool, fault);
        // A fresh item per data row, so no state or edit carries over between rows.
        const auto item = lumeq();
        item->updateState(item->deviceInfo(), state);
        const QList<QtProperty *> rows = ownRows(*item);
        QCOMPARE(texts(rows), shown);
        // propertyLevel returns a level type, so each one is cast to int to compare against the
        // QList<int> column.
        QCOMPARE((QList<int>{int(item->propertyLevel(rows.at(2))),
                             int(item->propertyLevel(propertyAt(*item, {"Status", "Main battery state"}))),
                             int(item->propertyLevel(propertyAt(*item, {"Status", "Reserve battery state"})))}),
                 levels);
        QCOMPARE(item->data(DeviceRole::StatusText).toString(), status);
        QCOMPARE(item->hasAlarm(), alarm);
        QCOMPARE(item->hasFault(), fault);
        // ClassValue must equal the position of the shown status in this list. For example,
        // "Normal" gives 0, "Fire" gives 4 and "Not responding" gives 5.
        QCOMPARE(item->data(DeviceRole::ClassValue).toInt(),
                 QStringList({"Normal", "Malfunction", "Dirty lens", "Attention", "Fire", "Not responding"})
                     .indexOf(shown.last()));
    }

    void treeAndFixate()
    {
        const auto item = lumeq();
        // "Status" appears twice: the common group at index 4 and the detector's own row last,
        // which is why ownRows takes rows from the end.
        QCOMPARE(propertyNames(item->topProperties()),
                 QStringList({"WD Type", "S/N", "Wireloop address", "Radio address", "Status", "Range", "Speed", "Status"}));
        QCOMPARE(propertyNames(propertyAt(*item, {"Status"})->subProperties()),
                 QStringList({"Main battery state", "Reserve battery state"}));
        // Attached before the action runs so the packet executeAction sends is recorded. Actions
        // go to capture.queued, while writes in the later tests go to capture.direct.
        PacketCapture capture(*item);
        QCOMPARE(item->actions().first(), (DeviceAction{0, QStringLiteral("Fixate")}));
        item->executeAction(0);
        // One action gives exactly one queued packet, and no direct packet is expected for it.
        QCOMPARE(capture.queued, QList<QByteArray>({hexBytes("6a050005000105")}));
        // Hardware 0 offers no "Fixate".
        const auto old = lumeq(0x0005);
        // For hardware 0x0005, every offered action must have an id of 1000 or more, so no id-0
        // "Fixate" is left. If the list is empty, the loop passes without checking anything.
        for (const DeviceAction &action : old->actions())
            QVERIFY(action.id >= 1000);
    }

    // range and speed are editor choice indices; cell is the one byte the memory write carries
    // after its fixed head. From the three rows, cell is 0x3c plus range plus twice speed: 1 and 1
    // give 0x3f, and 1 and 0 give 0x3d.
    void writes_data()
    {
        QTest::addColumn<int>("range");
        QTest::addColumn<int>("speed");
        QTest::addColumn<QByteArray>("cell");
        QTest::newRow("short and fast") << 1 << 1 << hexBytes("3f");
        QTest::newRow("long and slow") << 0 << 0 << hexBytes("3c");
        QTest::newRow("short and slow") << 1 << 0 << hexBytes("3d");
    }
    void writes()
    {
        QFETCH(int, range);
        QFETCH(int, speed);
        QFETCH(QByteArray, cell);
        const auto item = lumeq();
        // A device state is loaded first so the editors hold the device's values before they are
        // changed.
        item->updateState(item->deviceInfo(), hexBytes("f0030064000002"));
        EditorBench bench(*item);
        PacketCapture capture(*item);
        const QList<QtProperty *> rows = ownRows(*item);
        // choose returns whether the editor took the index, so a refused choice fails here rather
        // than as a wrong packet.
        QVERIFY(bench.choose(rows.at(0), range));
        QVERIFY(bench.choose(rows.at(1), speed));
        pressWrite(*item);
        // The restart once the master took the write.
        QCOMPARE(capture.direct, QList<QByteArray>({hexBytes("66054800") + cell}));
        // The restart packet c005 goes out only after callback 0 accepts the master's
        // acknowledgement of the write. Without that reply, capture.direct keeps the single write.
        QVERIFY(capture.callbacks.at(0)(packetOf("6705")));
        QCOMPARE(capture.direct, QList<QByteArray>({hexBytes("66054800") + cell, hexBytes("c005")}));
        // Acknowledging the restart does not finish the write. The panel stays in WritingSettings
        // until a device state confirms the new settings.
        QVERIFY(capture.callbacks.at(1)(packetOf("c105")));
        QCOMPARE(panelOf(*item)->state(), int(WidgetDeviceWriteSettings::WritingSettings));
    }

    void editKeptUntilDeviceAgrees()
    {
        const auto item = lumeq();
        item->updateState(item->deviceInfo(), hexBytes("f0030064000000"));
        EditorBench bench(*item);
        QtProperty *range = ownRows(*item).at(0);
        QVERIFY(bench.choose(range, 1));
        QVERIFY(item->isConfigurationChanged());
        // A state still reporting the old range must not overwrite the user's edit. Both the text
        // and the modified mark survive.
        item->updateState(item->deviceInfo(), hexBytes("f0030064000000"));
        QCOMPARE(range->valueText(), QStringLiteral("Short (< 12m)"));
        QVERIFY(range->isModified());
        // Once the device reports the edited value, the edit is settled: the mark clears and the
        // item no longer reports a configuration change.
        item->updateState(item->deviceInfo(), hexBytes("f0030064000001"));
        QVERIFY(!range->isModified());
        QVERIFY(!item->isConfigurationChanged());
        // The device's change follows into the unedited editor.
        item->updateState(item->deviceInfo(), hexBytes("f0030064000002"));
        QCOMPARE(texts(ownRows(*item).mid(0, 2)), QStringList({"Long (< 25m)", "Fast (> 5 s)"}));
    }

    void recordedFieldsAndLists()
    {
        const auto item = lumeq();
        RecordingCollector collector;
        item->installInfoCollector(&collector);
        // The collector records keys and values in the order the state update reports them. Only
        // the first four are checked.
        item->updateState(item->deviceInfo(), hexBytes("f0030064c08003"));
        QCOMPARE(collector.keys.mid(0, 4), QStringList({"fAlarm", "sensFailure", "fDistance", "fDetectionTime"}));
        QCOMPARE(collector.values.mid(0, 4), QVariantList({1, 1, 1, 1}));

        // The per-instance list and the static list for type 22 must match, so either one can be
        // used without an item.
        const QStringList fields{"gpMainPwr", "gpMainBattery", "reservPwrState", "rl", "gpRssi", "fAlarm", "sensFailure",
                                 "fDistance", "fDetectionTime"};
        QCOMPARE(item->fieldNames(), fields);
        QCOMPARE(DeviceItem::fieldNamesForType(22), fields);
        QCOMPARE(DeviceItem::parameterTitleForType(22, QStringLiteral("reservPwrState")),
                 QStringLiteral("Reserve battery state"));
        QCOMPARE(item->parameterKey(QStringLiteral("Detection time")), QStringLiteral("fDetectionTime"));
        // A title with no mapping gives an empty key rather than a guess.
        QVERIFY(item->parameterKey(QStringLiteral("Case")).isEmpty());
        // Code 21 has the layout but stays a plain item.
        std::unique_ptr<DeviceItem> plain(createDeviceItem(makeInfo(21), false));
        QCOMPARE(QString::fromLatin1(plain->metaObject()->className()), QStringLiteral("DeviceItem"));

        QCOMPARE(DeviceSettings::keys(22), QStringList({"specRange", "specSpeed"}));
        // The values are read through DeviceSettings from the item as the update above left it.
        QCOMPARE(DeviceSettings::value(item.get(), QStringLiteral("specRange")), QVariant(1));
        QCOMPARE(DeviceSettings::value(item.get(), QStringLiteral("specSpeed")), QVariant(1));
        // Setting the value from code does not count as a user edit, so the Range editor stays
        // unmodified.
        item->setSpecRange(0);
        QCOMPARE(item->specRange(), 0);
        QVERIFY(!ownRows(*item).at(0)->isModified());
    }
};

QTEST_MAIN(LumeqTest)
#include "tst_lumeq.moc"
