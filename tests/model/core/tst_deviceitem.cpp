/*
 * Exercises DeviceItem on its own. It covers the data returned for each role online and offline,
 * the property tree and status text, the change signals, and the recording of readings into an
 * InfoCollector. It also covers the line between the item's own property changes and a user's
 * edits, writes that lock properties until the device answers, icons, and the delayed extra
 * properties. Items are built from makeInfo records and fed state bytes through updateState, then
 * read back through data(), topProperties() and the write panel from panelOf. RecordingCollector
 * keeps every appended value in order, and editThroughEditor drives a real editor widget so that a
 * commit arrives as a user's edit would.
 */
#include "devicetestdata.h"
#include "exampledevice.h"
#include "testsupport.h"

#include "infocollector.h"
#include "deviceitem.h"
#include "propertytreetext.h"
#include "qteditorfactory.h"
#include "qttreepropertybrowser.h"
#include "settings.h"
#include "widgetdevicewritesettings.h"

#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {
// One appendValue call as RecordingCollector received it: the table name is stored as key and the
// device id as serial.
struct Value
{
    QString key;
    uint serial;
    QVariant value;
};

class RecordingCollector : public InfoCollector
{
public:
    // Appends in call order, so measurements can check the order of keys and pick values by their
    // position.
    void appendValue(QString tableName, uint deviceId, QVariant value) override
    {
        values.append(Value{tableName, deviceId, value});
    }
    QList<Value> values;
};

// Property names in list order, so a whole tree level can be compared as one string list.
QStringList names(const QList<QtProperty *> &properties)
{
    QStringList list;
    for (QtProperty *property : properties)
        list << property->propertyName();
    return list;
}

// Searches only direct sub-properties, not deeper levels, and returns the first match or null.
QtProperty *child(QtProperty *parent, const QString &name)
{
    for (QtProperty *property : parent->subProperties())
        if (property->propertyName() == name)
            return property;
    return nullptr;
}

// A commit from a real editor of the property (made by the factory of its
// manager in a browser): the user's edit.
template <class Factory, class Editor, class Set>
void editThroughEditor(QtProperty *property, Set set)
{
    Factory factory;
    QtTreePropertyBrowser browser;
    using Manager = std::remove_pointer_t<decltype(factory.propertyManager(property))>;
    // The factory is bound to the property's manager in a browser, and the property is added there
    // before the editor is made, as in a real view.
    browser.setFactoryForManager(qobject_cast<Manager *>(property->propertyManager()), &factory);
    browser.addProperty(property);
    // The editor, browser and factory are all locals, so the whole view lives only for this single
    // edit.
    std::unique_ptr<QWidget> editor(factory.createEditor(property, &browser));
    auto *typed = qobject_cast<Editor *>(editor.get());
    // On failure, QVERIFY returns from this helper, so set is never called with a null editor.
    QVERIFY(typed);
    set(typed);
}

void editEnum(QtProperty *property, int index)
{
    // Changing the combo box index commits the enum value through the factory.
    editThroughEditor<QtEnumEditorFactory, QComboBox>(property, [index](QComboBox *c) { c->setCurrentIndex(index); });
}

void editInt(QtProperty *property, int value)
{
    // Setting the spin box value commits the integer through the factory.
    editThroughEditor<QtSpinBoxFactory, QSpinBox>(property, [value](QSpinBox *s) { s->setValue(value); });
}

WidgetDeviceWriteSettings *panelOf(const DeviceItem &item)
{
    // The write panel is handed out through a data role as a QWidget pointer; this gives null if
    // the role holds no widget or a widget of another type.
    return qobject_cast<WidgetDeviceWriteSettings *>(item.data(DeviceRole::WritePanel).value<QWidget *>());
}
} // namespace

class DeviceItemTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Model names are registered before any item is made; short timings keep the delayed extra
        // properties quick.
        registerDeviceModelNames();
        DeviceItem::setTimings(10, 10);
    }

    void dataRoles_data()
    {
        // Each row gives a role, the value expected with link state 2 (online) and the value
        // expected with link state 1 (offline).
        QTest::addColumn<int>("role");
        QTest::addColumn<QVariant>("online");
        QTest::addColumn<QVariant>("offline");
        // The tooltip joins the address text, model, hardware and firmware versions, and the
        // ten-digit serial; it is the same in both link states.
        const QString tip = QStringLiteral(" #10, 11, 12, 13\nZentar-TIRUN \n(hw: 2.10 fw: 1.05)\ns/n: 0001234567");
        QTest::newRow("display") << 0 << QVariant(tip) << QVariant(tip);
        QTest::newRow("edit: the Wireloop address") << 2 << QVariant(10) << QVariant(10);
        // The background is invalid online and light grey offline; the foreground goes from black
        // to light grey.
        QTest::newRow("background") << 8 << QVariant() << QVariant(QColor(210, 210, 210));
        QTest::newRow("foreground") << 9 << QVariant(QColor(Qt::black)) << QVariant(QColor(Qt::lightGray));
        QTest::newRow("radio address") << 256 << QVariant(5) << QVariant(5);
        QTest::newRow("extra addresses") << 257 << QVariant(3) << QVariant(3);
        QTest::newRow("wireloop address") << 258 << QVariant(10) << QVariant(10);
        QTest::newRow("address text") << 259 << QVariant("10, 11, 12, 13") << QVariant("10, 11, 12, 13");
        QTest::newRow("model") << 260 << QVariant("Zentar-TIRUN") << QVariant("Zentar-TIRUN");
        QTest::newRow("type") << 261 << QVariant(4) << QVariant(4);
        // Role 262 packs the wired address in the low byte and the type above it: 10 + 4 * 256 =
        // 1034.
        QTest::newRow("address and type") << 262 << QVariant(10 + 4 * 256) << QVariant(10 + 4 * 256);
        QTest::newRow("serial text") << 263 << QVariant("0001234567") << QVariant("0001234567");
        QTest::newRow("serial") << 264 << QVariant(1234567u) << QVariant(1234567u);
        // The RSSI reads -60 only online and 0 offline; the rssi text, status and search text
        // follow it.
        QTest::newRow("rssi") << 272 << QVariant(-60) << QVariant(0);
        QTest::newRow("rssi text") << 273 << QVariant("-60 dBm") << QVariant("0 dBm");
        QTest::newRow("link state") << 274 << QVariant(2) << QVariant(1);
        QTest::newRow("status") << 276 << QVariant("Normal") << QVariant("Connection lost");
        QTest::newRow("charge") << 280 << QVariant("3.00 V") << QVariant("3.00 V");
        QTest::newRow("main power") << 281 << QVariant(true) << QVariant(true);
        QTest::newRow("firmware") << 284 << QVariant("1.05") << QVariant("1.05");
        QTest::newRow("hardware") << 285 << QVariant("2.10") << QVariant("2.10");
        QTest::newRow("rl") << 286 << QVariant(0x12345678u) << QVariant(0x12345678u);
        QTest::newRow("rl supported") << 287 << QVariant(1) << QVariant(1);
        QTest::newRow("kastrel address") << 288 << QVariant(40) << QVariant(40);
        // The search text is the hardware and firmware versions, model, rssi text, serial, status
        // and address text, joined by spaces.
        QTest::newRow("search text")
            << 289 << QVariant("2.10 1.05 Zentar-TIRUN -60 dBm 0001234567 Normal 10, 11, 12, 13")
            << QVariant("2.10 1.05 Zentar-TIRUN 0 dBm 0001234567 Connection lost 10, 11, 12, 13");
        QTest::newRow("flag of other types") << 290 << QVariant(0) << QVariant(0);
    }
    void dataRoles()
    {
        QFETCH(int, role);
        QFETCH(QVariant, online);
        QFETCH(QVariant, offline);
        // Both passes use the same record and state bytes, so only the link state differs between
        // them.
        for (quint8 link : {2, 1}) {
            deviceInfo_t info = makeInfo(4, 10, link);
            info.rl = 0x12345678;
            info.rlSupported = 1;
            DeviceItem item(info, false);
            item.updateState(info, hexBytes("f01c006400"));
            const QVariant expected = link == 2 ? online : offline;
            const QVariant actual = item.data(role);
            // Colours are compared as QColor, and an invalid expected value means the role must
            // give nothing at all. All other values are compared as strings, so 10 and "10" match.
            if (expected.type() == QVariant::Color)
                QCOMPARE(actual.value<QColor>(), expected.value<QColor>());
            else if (!expected.isValid())
                QVERIFY(!actual.isValid());
            else
                QCOMPARE(actual.toString(), expected.toString());
        }
    }

    void objectRoles()
    {
        const deviceInfo_t info = makeInfo(4);
        DeviceItem item(info, false);
        item.updateState(info, hexBytes("f0"));
        QCOMPARE(item.data(DeviceRole::Info).value<deviceInfo_t>(), info);
        QCOMPARE(item.data(DeviceRole::State).toByteArray(), hexBytes("f0"));
        // The top properties come in a fixed order that other tests index: 0 is the type name, 1
        // the serial, 2 the wired or kastrel address, 3 the radio address and the last one the
        // status group.
        QCOMPARE(names(item.data(DeviceRole::TopProperties).value<QList<QtProperty *>>()),
                 QStringList({"WD Type", "S/N", "Wireloop address", "Radio address", "Status"}));
        // Roles 268 to 271 hand out the enum, int, double and bool property managers; every one of
        // them must be editable.
        for (int role : {268, 269, 270, 271}) {
            auto *manager = qobject_cast<QtAbstractPropertyManager *>(item.data(role).value<QObject *>());
            QVERIFY2(manager, qPrintable(QString::number(role)));
            QVERIFY(manager->isEditable());
        }
        QVERIFY(qobject_cast<QtEnumPropertyManager *>(item.data(268).value<QObject *>()));
        QVERIFY(qobject_cast<QtIntPropertyManager *>(item.data(269).value<QObject *>()));
        QVERIFY(qobject_cast<QtDoublePropertyManager *>(item.data(270).value<QObject *>()));
        QVERIFY(qobject_cast<QtBoolPropertyManager *>(item.data(271).value<QObject *>()));
        QVERIFY(panelOf(item));
        QCOMPARE(item.type(), -1);

        // Roles the item does not answer itself are kept as a standard item's.
        item.setData(true, DeviceRole::EditMark);
        QCOMPARE(item.data(DeviceRole::EditMark).toBool(), true);
    }

    // The bool and double managers are made when first asked for, wired as
    // the others are: edits of their properties reach the item.
    void lateManagersReportEdits()
    {
        const deviceInfo_t info = makeInfo(4);
        DeviceItem item(info, false);
        item.postInit();
        QSignalSpy finished(&item, &DeviceItem::propertyChangedFinished);
        auto *bools = qobject_cast<QtBoolPropertyManager *>(item.data(271).value<QObject *>());
        auto *doubles = qobject_cast<QtDoublePropertyManager *>(item.data(270).value<QObject *>());
        QVERIFY(bools && doubles);
        // Asking again returns the same manager object, so the first request made it and later
        // ones reuse it.
        QCOMPARE(item.data(271).value<QObject *>(), bools);
        QCOMPARE(item.data(270).value<QObject *>(), doubles);
        QtProperty *flag = bools->addProperty(QStringLiteral("Flag"));
        bools->setValue(flag, true);
        // A value set on a property of the late manager emits propertyChangedFinished, once per
        // change.
        QCOMPARE(finished.count(), 1);
        QtProperty *level = doubles->addProperty(QStringLiteral("Level"));
        doubles->setValue(level, 2.5);
        QCOMPARE(finished.count(), 2);
        item.lockProperties(true);
        // lockProperties reaches the properties of the late managers too.
        QVERIFY(!flag->isEnabled() && !level->isEnabled());
    }

    void backgroundFollowsAlarmAndFault()
    {
        class Flags : public DeviceItem
        {
        public:
            using DeviceItem::DeviceItem;
            bool hasAlarm() const override { return alarm; }
            bool hasFault() const override { return fault; }
            bool alarm = false;
            bool fault = false;
        } item(makeInfo(4), false);
        item.setData(QColor(Qt::green), Qt::BackgroundRole);
        // With neither flag set, the background given through setData comes back as stored.
        QCOMPARE(item.data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::green));
        item.fault = true;
        // A fault replaces the stored colour with amber (255, 234, 173).
        QCOMPARE(item.data(Qt::BackgroundRole).value<QColor>(), QColor(255, 234, 173));
        item.alarm = true;
        // With both flags set, the alarm's red (255, 180, 180) wins over the fault's amber.
        QCOMPARE(item.data(Qt::BackgroundRole).value<QColor>(), QColor(255, 180, 180));
    }

    void statusText_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("state");
        QTest::addColumn<int>("link");
        QTest::addColumn<QString>("text");
        // Each row pairs a type, state bytes and a link state with the status text expected.
        QTest::newRow("normal") << 4 << hexBytes("f0000000 0000") << 2 << "Normal";
        QTest::newRow("alarm and case") << 4 << hexBytes("60") << 2 << "Alarm, Case open";
        QTest::newRow("reserve alone") << 4 << hexBytes("d0") << 2 << "Reserve power failed";
        QTest::newRow("fail bit") << 4 << hexBytes("f0000000 40") << 2 << "Fail";
        // The same byte e0 reads differently by type: Fire for 3, Fire extinguishing start for 63,
        // Smoke exhaust start for 64, and nothing for 6.
        QTest::newRow("fire") << 3 << hexBytes("e0") << 2 << "Fire";
        QTest::newRow("extinguishing") << 63 << hexBytes("e0") << 2 << "Fire extinguishing start";
        QTest::newRow("smoke exhaust") << 64 << hexBytes("e0") << 2 << "Smoke exhaust start";
        QTest::newRow("no alarm text, no fail") << 6 << hexBytes("e0000000 40") << 2 << "";
        // Type 13 reports neither the reserve supply nor the fail byte: only the main power text
        // is left.
        QTest::newRow("meter: no reserve, no fail") << 13 << hexBytes("90000000 40") << 2 << "Main power failed";
        // For type 14 even these bytes give no "Normal" text.
        QTest::newRow("never normal") << 14 << hexBytes("f0") << 2 << "";
        QTest::newRow("everything failed") << 4 << hexBytes("00000000 40") << 2
                                           << "Alarm, Fail, Main power failed, Reserve power failed, Case open";
        // An empty state reads like the "everything failed" row without Fail.
        QTest::newRow("empty state") << 4 << QByteArray() << 2
                                     << "Alarm, Main power failed, Reserve power failed, Case open";
        // Link 0 gives "Connection lost" whatever the bytes say.
        QTest::newRow("not online") << 4 << hexBytes("f0") << 0 << "Connection lost";
        // A file has no link to lose, and no state to tell of.
        QTest::newRow("from a file") << 4 << hexBytes("f0") << 3 << "";
        // A type without a class or a state layout: its bytes say nothing.
        QTest::newRow("unknown type") << 8 << hexBytes("00") << 2 << "";
        // Losing the link is reported even for a type whose bytes are not read.
        QTest::newRow("unknown type, not online") << 8 << hexBytes("00") << 0 << "Connection lost";
        // Type 21 is listed with a plain DeviceItem, yet its bytes are read, unlike those of the
        // unlisted type 8.
        QTest::newRow("known type without a class") << 21 << hexBytes("60") << 2 << "Alarm, Case open";
    }
    void statusText()
    {
        QFETCH(int, type);
        QFETCH(QByteArray, state);
        QFETCH(int, link);
        QFETCH(QString, text);
        const deviceInfo_t info = makeInfo(type, 10, quint8(link));
        DeviceItem item(info, false);
        item.updateState(info, state);
        QCOMPARE(item.data(DeviceRole::StatusText).toString(), text);
    }

    // An item of a configuration file, or of a type nobody can decode, shows
    // no reading: no signal, supply, case or status; the record's rows stay.
    void nothingShownThatWasNotRead_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("link");
        QTest::newRow("from a file") << 4 << 3;
        QTest::newRow("unknown type") << 8 << 2;
    }
    void nothingShownThatWasNotRead()
    {
        QFETCH(int, type);
        QFETCH(int, link);
        const deviceInfo_t info = makeInfo(type, 10, quint8(link));
        DeviceItem item(info, false);
        // The hidden rows are shown so that the voltage row exists and can be checked as empty
        // too.
        item.setHiddenPropertiesVisible(true);
        item.updateState(info, hexBytes("00000000 0000"));
        // The status group is the last top property.
        QtProperty *status = item.topProperties().last();
        for (const char *row : {"Case", "Main battery state", "Main battery voltage", "Reserve battery state"})
            QVERIFY2(child(status, row)->valueText().isEmpty(), row);
        QVERIFY(item.data(DeviceRole::StatusText).toString().isEmpty());
        QVERIFY(item.data(DeviceRole::Charge).toString().isEmpty());
        // The rssi text stays for an unknown type read live; only an item from a file has none.
        QCOMPARE(item.data(DeviceRole::RssiText).toString().isEmpty(), link == 3);
        // The record's own rows still show: the serial and the type name.
        QCOMPARE(item.topProperties().at(1)->valueText(), QStringLiteral("0001234567"));
        QCOMPARE(item.topProperties().at(0)->valueText(), item.typeName());
    }

    // Every item has an icon, so that its row lines up with the others; a
    // type without a picture of its own shows that it is not known.
    void everyTypeHasAnIcon()
    {
        // Called before any icon is looked up.
        initTestResources();
        for (const int type : {4, 8, 17}) {
            DeviceItem item(makeInfo(type), false);
            QVERIFY2(!item.data(Qt::DecorationRole).value<QIcon>().isNull(), qPrintable(QString::number(type)));
        }
        DeviceItem unknown(makeInfo(8), false);
        // The type row of an unlisted type reads "Unknown type: 8", as typeName does.
        QCOMPARE(unknown.topProperties().at(0)->valueText(), QStringLiteral("Unknown type: 8"));
    }

    void unsupportedTypeReadsAsTestDevice()
    {
        // Made from code 80, the item logs the warning and then reads as type 12.
        QTest::ignoreMessage(QtWarningMsg, "Unsupported device type: 80, 80");
        const deviceInfo_t info = makeInfo(80);
        DeviceItem item(info, false);
        QCOMPARE(item.deviceType(), 12);
        QCOMPARE(item.itemTypeName(), QStringLiteral("Zentar-TEST_DEV"));
        QSignalSpy updated(&item, &DeviceItem::updated);
        item.updateState(info, QByteArray());
        QCOMPARE(updated.count(), 0); // the record as built is no change
        item.updateState(info, hexBytes("f0"));
        item.updateState(info, hexBytes("f0"));
        // The first non-empty state is a change and emits updated; the same bytes again emit
        // nothing, so updated counts changes, not calls.
        QCOMPARE(updated.count(), 1);
        QCOMPARE(item.deviceType(), 12);
    }

    void versions()
    {
        deviceInfo_t info = makeInfo(4);
        // Firmware 0xFFFF counts as no version: firmwareVersion is null and its text reads 0.00.
        // The same hardware value becomes 255.255, one byte for each part.
        info.firmwareVersion = 0xFFFF;
        info.hardwareVersion = 0xFFFF;
        DeviceItem item(info, false);
        QVERIFY(item.firmwareVersion().isNull());
        QCOMPARE(item.hardwareVersion(), QVersionNumber(255, 255));
        QCOMPARE(item.data(DeviceRole::FirmwareText).toString(), QStringLiteral("0.00"));
        QCOMPARE(item.data(DeviceRole::HardwareText).toString(), QStringLiteral("255.255"));
        QCOMPARE(item.buildNumber(), quint8(7));
    }

    void updateSignals()
    {
        deviceInfo_t info = makeInfo(4);
        info.rlSupported = 1;
        DeviceItem item(info, false);
        item.updateState(info, hexBytes("f0"));
        QSignalSpy updated(&item, &DeviceItem::updated);
        QSignalSpy rssi(&item, &DeviceItem::rssiChanged);
        // The starting state is already applied, so each step below is measured against it.
        QSignalSpy parent(&item, &DeviceItem::parentChanged);

        info.rssi = -70; // only the signal level
        item.updateState(info, hexBytes("f0"));
        QCOMPARE(updated.count(), 0);
        // A change in RSSI alone emits rssiChanged but not updated.
        QCOMPARE(rssi.count(), 1);

        info.rssi = -75; // and the state block
        item.updateState(info, hexBytes("f1"));
        QCOMPARE(updated.count(), 1);
        // When the state bytes change as well, updated fires and rssiChanged stays at 1.
        QCOMPARE(rssi.count(), 1);

        info.reserved = 1; // any other record byte
        item.updateState(info, hexBytes("f1"));
        QCOMPARE(updated.count(), 2);

        info.rl = 0x00002001; // a new repeater
        item.updateState(info, hexBytes("f1"));
        // A new rl emits parentChanged as well as updated.
        QCOMPARE(parent.count(), 1);
        QCOMPARE(updated.count(), 3);
    }

    void addressText_data()
    {
        QTest::addColumn<bool>("kastrel");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("wireloop");
        QTest::addColumn<QByteArray>("state");
        QTest::addColumn<QString>("text");
        // The address list stops at 127, and a star stands for the addresses past it.
        QTest::newRow("past the range") << false << 4 << 126 << hexBytes("f00c") << "126, 127, *";
        // Wired address 0 reads "Not assigned", which the tooltip shows as a star.
        QTest::newRow("not assigned") << false << 4 << 0 << hexBytes("f01c") << "Not assigned";
        // A kastrel item shows its kastrel address, 40 in the makeInfo record, instead of the
        // wired one.
        QTest::newRow("kastrel address") << true << 4 << 10 << hexBytes("f0") << "40";
        // Types 40 and 2 show only their wired address, with no extra addresses, even for the
        // bytes that give type 4 its list.
        QTest::newRow("master takes none") << false << 40 << 10 << hexBytes("f01c") << "10";
        QTest::newRow("type 2 takes none") << false << 2 << 10 << hexBytes("f01c") << "10";
        QTest::newRow("zone byte 32 and up") << false << 4 << 10 << hexBytes("f03c") << "10";
    }
    void addressText()
    {
        QFETCH(bool, kastrel);
        QFETCH(int, type);
        QFETCH(int, wireloop);
        QFETCH(QByteArray, state);
        QFETCH(QString, text);
        const deviceInfo_t info = makeInfo(type, quint8(wireloop));
        DeviceItem item(info, kastrel);
        item.updateState(info, state);
        QCOMPARE(item.addressText(), text);
        QString starred = text;
        // The first line of the tooltip is " #" followed by the address text, with "Not assigned"
        // swapped for "*".
        QCOMPARE(item.toolTip().section(QLatin1Char('\n'), 0, 0),
                 QStringLiteral(" #") + starred.replace(QStringLiteral("Not assigned"), QStringLiteral("*")));
    }

    void sortsByTheWiredAddress()
    {
        deviceInfo_t a = makeInfo(4, 200), b = makeInfo(4, 20);
        a.kastrelAddress = 1;
        b.kastrelAddress = 2;
        // Both orders are built from the same two records: wired items sort by wired address (20
        // before 200), kastrel items by kastrel address (1 before 2). So a and b sort opposite
        // ways.
        DeviceItem wa(a, false), wb(b, false), ka(a, true), kb(b, true);
        QVERIFY(wb < wa); // unsigned: 20 before 200
        QVERIFY(ka < kb);
    }

    void propertyTree()
    {
        const deviceInfo_t info = makeInfo(4);
        DeviceItem item(info, false);
        const QList<QtProperty *> top = item.topProperties();
        QtProperty *status = top.last();
        // The battery voltage is a hidden row, absent until setHiddenPropertiesVisible(true).
        QCOMPARE(names(status->subProperties()), QStringList({"Case", "Main battery state", "Reserve battery state"}));
        QCOMPARE(top.at(1)->valueText(), QStringLiteral("0001234567"));
        QCOMPARE(top.at(3)->valueText(), QStringLiteral("5"));

        item.updateState(info, hexBytes("c0000064"));
        QCOMPARE(top.at(0)->valueText(), QStringLiteral("Zentar-TIRUN"));
        QCOMPARE(child(status, "Case")->valueText(), QStringLiteral("Closed"));
        QCOMPARE(child(status, "Main battery state")->valueText(), QStringLiteral("Good"));
        QCOMPARE(child(status, "Reserve battery state")->valueText(), QStringLiteral("Low"));

        item.setHiddenPropertiesVisible(true);
        // Calling it a second time adds no second voltage row, as the exact name list below shows.
        item.setHiddenPropertiesVisible(true);
        QCOMPARE(names(status->subProperties()),
                 QStringList({"Case", "Main battery state", "Main battery voltage", "Reserve battery state"}));
        QCOMPARE(child(status, "Main battery voltage")->valueText(), QStringLiteral("3.00 V"));
        item.updateState(info, hexBytes("00"));
        // A zero state reads "Not inserted" and "0 V".
        QCOMPARE(child(status, "Main battery state")->valueText(), QStringLiteral("Not inserted"));
        QCOMPARE(child(status, "Main battery voltage")->valueText(), QStringLiteral("0 V"));
        item.setHiddenPropertiesVisible(false);
        // Hiding takes the voltage row out again, back to three rows.
        QCOMPARE(status->subProperties().size(), 3);

        DeviceItem kastrel(info, true);
        // In kastrel mode, index 2 holds the kastrel address in place of the wired address.
        QCOMPARE(kastrel.topProperties().at(2)->propertyName(), QStringLiteral("Kastrel address"));
        QCOMPARE(kastrel.topProperties().at(2)->valueText(), QStringLiteral("40"));
    }

    void batteryRules()
    {
        // Type 22 has no "Not inserted"; repeater-like types keep no voltage.
        const deviceInfo_t lumeq = makeInfo(22);
        DeviceItem a(lumeq, false);
        a.updateState(lumeq, hexBytes("40"));
        // Type 22 reports "0 V" while its battery state still reads Good.
        QCOMPARE(a.data(DeviceRole::Charge).toString(), QStringLiteral("0 V"));
        QCOMPARE(child(a.topProperties().last(), "Main battery state")->valueText(), QStringLiteral("Good"));

        const deviceInfo_t sebrel = makeInfo(30);
        DeviceItem b(sebrel, false);
        b.updateState(sebrel, hexBytes("40000064"));
        // Type 30 gives empty charge text, not "0 V".
        QCOMPARE(b.data(DeviceRole::Charge).toString(), QString());
    }

    void measurements()
    {
        QVariantMap map;
        // The storing map is keyed by "type:serial", here type 4 and serial 1234567. It is read
        // from the shared settings when fillStoringMap runs.
        map.insert(QStringLiteral("4:1234567"), QStringList({"gpCase", "rl"}));
        appSettings.setValue(QLatin1String(SettingsKey::SQLiteStoringMap), map);

        deviceInfo_t info = makeInfo(4);
        info.rl = 0x20;
        DeviceItem item(info, false);
        RecordingCollector collector;
        item.updateState(info, hexBytes("f0"));
        // Nothing is collected before fillStoringMap installs the collector.
        QVERIFY(collector.values.isEmpty());

        // Installing the collector logs the model, serial and listed keys.
        QTest::ignoreMessage(QtDebugMsg, "Info collector installed in Zentar-TIRUN 1234567: gpCase, rl");
        item.fillStoringMap(&collector);
        QCOMPARE(item.infoCollector(), &collector);
        item.updateState(info, hexBytes("e2051f64"));
        QStringList keys;
        for (const Value &v : collector.values)
            keys << v.key;
        // All eleven base keys are recorded, not only the two listed in the map, and in this
        // order. The checks below pick values by position in this list.
        QCOMPARE(keys, QStringList({"gpMainBattery", "gpUndef", "gpAlarm", "rl", "gpRssi", "gpActiveZone",
                                    "multiFunc", "gpCtrlCase", "reservPwrState", "gpMainPwr", "gpCase"}));
        QCOMPARE(collector.values.at(0).serial, 1234567u);
        QCOMPARE(collector.values.at(0).value.toDouble(), 3.0);
        QCOMPARE(collector.values.at(1).value.toInt(), 0x1F);
        QCOMPARE(collector.values.at(3).value.toUInt(), 0x20u);
        QCOMPARE(collector.values.at(4).value.toInt(), -60);
        QCOMPARE(collector.values.at(5).value.toInt(), 5);
        QCOMPARE(collector.values.at(6).value.toInt(), 1);
        QCOMPARE(collector.values.at(10).value.toInt(), 1);

        collector.values.clear();
        info.linkState = 0;
        item.updateState(info, hexBytes("e2"));
        // Offline, the same eleven keys are still recorded, each with NaN in place of a reading.
        QCOMPARE(collector.values.size(), 11);
        for (const Value &v : collector.values)
            QVERIFY(std::isnan(v.value.toDouble()));
        // Removed so that the map does not reach later tests through the shared settings.
        appSettings.remove(QLatin1String(SettingsKey::SQLiteStoringMap));
    }

    void onlyEditorCommitsAreUserEdits()
    {
        const deviceInfo_t info = makeInfo(4);
        ExampleDevice item(info, false);
        item.postInit();
        item.updateState(info, hexBytes("f000"));
        WidgetDeviceWriteSettings *panel = panelOf(item);
        QSignalSpy finished(&item, &DeviceItem::propertyChangedFinished);

        // The item's own value changes, marks and locks are no edits.
        auto *enums = qobject_cast<QtEnumPropertyManager *>(item.data(268).value<QObject *>());
        // Setting the value through the manager is the item's own change. It marks nothing and
        // leaves the panel at 0, though propertyChangedFinished still fires.
        enums->setValue(item.enable, 1);
        item.lockProperties(true);
        item.lockProperties(false);
        item.setPropertyModified(item.near, true);
        item.setPropertyModified(item.near, false);
        QVERIFY(!item.enable->isModified());
        QCOMPARE(panel->state(), 0);
        QVERIFY(finished.count() > 0);
        // Back to 0, the value the device holds, before the real edit.
        enums->setValue(item.enable, 0);

        // An editor's commit of a value the device does not hold is.
        editEnum(item.enable, 1);
        QVERIFY(item.enable->isModified());
        QCOMPARE(panel->state(), 1);

        // The device does not hold it yet: the edit stays.
        item.updateState(info, hexBytes("f000"));
        QVERIFY(item.enable->isModified());
        // The editor keeps the user's 1 even though the device still reports 0.
        QCOMPARE(item.editorValue(item.enable), 1);
        QCOMPARE(panel->state(), 1);

        // Edited back to the device's value: the mark goes; the panel keeps
        // asking for a write, since the configuration is no longer clean.
        editEnum(item.enable, 0);
        QVERIFY(!item.enable->isModified());
        QCOMPARE(panel->state(), 1);

        // An unedited setting follows the device.
        item.updateState(info, hexBytes("f004"));
        // With f004 the device holds 1; the unedited property takes that value and the panel drops
        // back to state 0.
        QCOMPARE(item.editorValue(item.enable), 1);
        QVERIFY(!item.enable->isModified());
        QCOMPARE(panel->state(), 0);
    }

    void settingsSharingANameAreBothSeen()
    {
        const deviceInfo_t info = makeInfo(4);
        ExampleDevice item(info, false);
        item.postInit();
        item.updateState(info, hexBytes("f0000101"));
        editInt(item.near, 3);
        editInt(item.far, 3); // same name, same value text: still another setting
        QVERIFY(item.near->isModified());
        QVERIFY(item.far->isModified());
        // The group reads as modified while any of its children is.
        QVERIFY(item.isPropertyModified(item.group));

        // The device takes the near value only.
        item.updateState(info, hexBytes("f0000301"));
        QVERIFY(!item.near->isModified());
        QVERIFY(item.far->isModified());
        QCOMPARE(panelOf(item)->state(), 1);
    }

    void writeLocksUntilTheDeviceAnswers()
    {
        const deviceInfo_t info = makeInfo(4);
        ExampleDevice item(info, false);
        item.postInit();
        item.updateState(info, hexBytes("f000"));
        // far is marked never editable, so it stays disabled after the unlock below.
        item.setPropertyLevel(item.far, DeviceItem::MarkNeverEditable);
        QList<QByteArray> wire;
        // Records every packet that sendPacket emits; the response callback is ignored.
        const auto connection = connect(SendDataManager::instance(), &SendDataManager::sendPacket, this,
                                        [&wire](const QByteArray &data, const ResponseCb &) { wire << data; });

        editEnum(item.enable, 1);
        WidgetDeviceWriteSettings *panel = panelOf(item);
        QTest::mouseClick(panel->findChild<QPushButton *>(QStringLiteral("pbWriteSettings")), Qt::LeftButton);
        // Clicking write sends the edit, moves the panel to state 2 and disables the editable
        // properties.
        QCOMPARE(panel->state(), 2);
        QCOMPARE(wire.value(0), hexBytes("6a05 00010201"));
        QVERIFY(!item.enable->isEnabled());
        QVERIFY(!item.near->isEnabled());

        item.updateState(info, hexBytes("f004")); // the device holds the value now
        QVERIFY(!item.enable->isModified());
        QCOMPARE(panel->state(), 0);
        QVERIFY(item.enable->isEnabled());
        QVERIFY(item.near->isEnabled());
        // The unlock restores only what was editable before; far keeps its mark.
        QVERIFY(!item.far->isEnabled());
        disconnect(connection);
        // Disconnected and forgotten, so the shared SendDataManager holds nothing of this local
        // item afterwards.
        SendDataManager::forgetDevice(&item);
    }

    void plotActionFollowsTheRule_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<uint>("rl");
        QTest::addColumn<bool>("offered");
        // Rows pair a type and rl with whether feature 1 is offered. For 30 and 57, 0x10 and 0xF0
        // pass while 0x11 and 0x100 do not; for type 4, 0 passes and 0x10 does not.
        QTest::newRow("repeater, rl 0x10") << 30 << 0x10u << true;
        QTest::newRow("repeater, low bits set") << 30 << 0x11u << false;
        QTest::newRow("repeater, 256") << 30 << 0x100u << false;
        QTest::newRow("repeater 57, 0xF0") << 57 << 0xF0u << true;
        QTest::newRow("sensor, rl 0") << 4 << 0u << true;
        QTest::newRow("sensor, rl 0x10") << 4 << 0x10u << false;
    }
    void plotActionFollowsTheRule()
    {
        QFETCH(int, type);
        QFETCH(uint, rl);
        QFETCH(bool, offered);
        deviceInfo_t info = makeInfo(type);
        info.rl = rl;
        DeviceItem item(info, false);
        QCOMPARE(item.isFeatureSupported(1), offered);
        // Features 0 and 2 are never offered here, whatever rl is.
        QVERIFY(!item.isFeatureSupported(0));
        QVERIFY(!item.isFeatureSupported(2));

        // A class that answers false for feature 1 still offers the plot.
        class NoFeatures : public DeviceItem
        {
        public:
            using DeviceItem::DeviceItem;
            bool isFeatureSupported(int) const override { return false; }
        } classItem(info, false);
        for (DeviceItem *device : {&item, static_cast<DeviceItem *>(&classItem)}) {
            device->updateState(info, hexBytes("f0"));
            device->updateState(info, hexBytes("f0"));
            const QList<DeviceAction> actions = device->data(DeviceRole::Actions).value<QList<DeviceAction>>();
            const bool present = actions.contains(DeviceAction{1002, QStringLiteral("Plot RSSI data")});
            QCOMPARE(present, offered);
            // The plot is the only action either item has, so an item that does not offer it has
            // no actions at all.
            QCOMPARE(actions.size(), offered ? 1 : 0);
        }
        info.rl = 0x11; // fails for every type
        item.updateState(info, hexBytes("f0"));
        QVERIFY(item.actions().isEmpty());
    }

    void rowColoursFollowTheMarks()
    {
        const deviceInfo_t info = makeInfo(4);
        DeviceItem item(info, false);
        item.updateState(info, hexBytes("f0"));
        QtTreePropertyBrowser browser;
        // The property browser is set for the class as a whole; it is set back to null at the end
        // so no later item reaches this local browser.
        DeviceItem::setPropertyBrowser(&browser);
        for (QtProperty *property : item.topProperties())
            browser.addProperty(property);
        QtProperty *status = item.topProperties().last();
        QtProperty *caseProperty = child(status, "Case");
        QtProperty *battery = child(status, "Main battery state");
        QtProperty *reserve = child(status, "Reserve battery state");
        // Alarm with fault shows red, fault with highlight shows amber, and never-editable and
        // unmarked rows stay white.
        item.setPropertyLevel(caseProperty, DeviceItem::MarkAlarm | DeviceItem::MarkFault);
        item.setPropertyLevel(battery, DeviceItem::MarkFault | DeviceItem::MarkHighlight);
        item.setPropertyLevel(reserve, DeviceItem::MarkNeverEditable);
        item.refreshPropertyBrowser();
        const auto colour = [&browser](QtProperty *property) {
            return browser.backgroundColor(browser.items(property).value(0));
        };
        QCOMPARE(colour(caseProperty), QColor(255, 180, 180));
        QCOMPARE(colour(battery), QColor(255, 234, 173));
        QCOMPARE(colour(reserve), QColor(Qt::white));
        QCOMPARE(colour(item.topProperties().first()), QColor(Qt::white));

        deviceInfo_t offline = info;
        offline.linkState = 0;
        item.updateState(offline, hexBytes("f0"));
        // Offline the marks are no longer drawn, and the case row turns white.
        QCOMPARE(colour(caseProperty), QColor(Qt::white));
        DeviceItem::setPropertyBrowser(nullptr);
    }

    void grayscalePictures()
    {
        QImage image(2, 1, QImage::Format_ARGB32);
        image.setPixel(0, 0, qRgba(200, 100, 50, 128));
        image.setPixel(1, 0, qRgba(0, 255, 0, 255));
        QVERIFY(DeviceItem::makeGrayscale(image));
        // Each pixel comes out with equal channels and an unchanged alpha: (200, 100, 50) gives
        // 126, and pure green gives 127.
        QCOMPARE(image.pixel(0, 0), qRgba(126, 126, 126, 128));
        QCOMPARE(image.pixel(1, 0), qRgba(127, 127, 127, 255));

        QImage rgb(1, 1, QImage::Format_RGB32);
        rgb.fill(qRgb(200, 100, 50));
        QTest::ignoreMessage(QtWarningMsg, "Wrong image format. QImage::Format_ARGB32 supported only");
        // A non-ARGB32 image is refused with a warning and left unchanged.
        QVERIFY(!DeviceItem::makeGrayscale(rgb));
        QCOMPARE(rgb.pixel(0, 0), qRgb(200, 100, 50));

        DeviceItem item(makeInfo(4, 10, 1), false);
        // A refused image leaves the icon the item has.
        const qint64 before = item.onlineIcon().cacheKey();
        QTest::ignoreMessage(QtWarningMsg, "Wrong image format. QImage::Format_ARGB32 supported only");
        item.setDeviceImage(rgb);
        QCOMPARE(item.onlineIcon().cacheKey(), before);
        QImage picture(4, 4, QImage::Format_ARGB32);
        picture.fill(qRgba(255, 0, 0, 255));
        item.setDeviceImage(picture);
        QVERIFY(!item.onlineIcon().isNull());
        const QImage grey = item.data(Qt::DecorationRole).value<QIcon>().pixmap(4, 4).toImage();
        // Link 1 is offline, so DecorationRole gives the grey copy, whose red and green channels
        // match.
        QCOMPARE(qRed(grey.pixel(1, 1)), qGreen(grey.pixel(1, 1))); // not online: the grey copy
    }

    void parentPointerDoesNotDangle()
    {
        auto *repeater = new DeviceItem(makeInfo(30), false);
        DeviceItem device(makeInfo(4), false);
        device.setParentRepeater(repeater);
        QCOMPARE(device.parentRepeater(), repeater);
        delete repeater;
        // After the repeater is deleted, parentRepeater reads null instead of the freed address.
        QCOMPARE(device.parentRepeater(), nullptr);
    }

    void extraPropertiesAfterTheDelay()
    {
        class Extra : public DeviceItem
        {
        public:
            using DeviceItem::DeviceItem;
            bool addExtraProperties() override
            {
                ++calls;
                return true;
            }
            int calls = 0;
        } item(makeInfo(4), false);
        // addExtraProperties runs from the event loop once the delay has passed; QTRY_COMPARE
        // spins the loop until calls reaches 1 or the wait times out.
        QTRY_COMPARE(item.calls, 1);
    }

    // Items made together share one timer: each still gets its extra
    // properties once, in the order made, never before its own delay; an
    // item gone by then is skipped.
    void extraPropertiesOfManyItems()
    {
        // Static so that the local class's method can reach it, since a local class cannot
        // capture; cleared at the start of each run.
        static QList<int> order;
        order.clear();
        class Extra : public DeviceItem
        {
        public:
            using DeviceItem::DeviceItem;
            bool addExtraProperties() override
            {
                order.append(tag);
                since = made.elapsed();
                return true;
            }
            int tag = 0;
            QElapsedTimer made;
            qint64 since = -1;
        };
        // Five items are made with a 100 ms first delay, then one with 10 ms that falls due before
        // all of them.
        DeviceItem::setTimings(100, 10);
        std::vector<std::unique_ptr<Extra>> items;
        for (int id = 1; id <= 5; ++id) {
            items.push_back(std::make_unique<Extra>(makeInfo(4), false));
            items.back()->tag = id;
            items.back()->made.start();
        }
        // Set back to the short timings that the rest of the tests use.
        DeviceItem::setTimings(10, 10);
        auto early = std::make_unique<Extra>(makeInfo(4), false); // due before the others
        early->tag = 6;
        early->made.start();
        // Item 3 is deleted before its turn, so it must be skipped.
        items[2].reset();
        QTRY_COMPARE(order.size(), 5);
        // The calls follow due time and then order made: 6 first, then 1, 2, 4 and 5.
        QCOMPARE(order, (QList<int>{6, 1, 2, 4, 5}));
        for (const auto &item : items) {
            if (item)
                QVERIFY2(item->since >= 90, qPrintable(QString::number(item->since)));
        }
        // A further wait finds no second call for any item.
        QTest::qWait(20);
        QCOMPARE(order.size(), 5);
    }

    void serialTextHasTenDigits_data()
    {
        QTest::addColumn<uint>("serial");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0u << QStringLiteral("0000000000");
        QTest::newRow("seven digits") << 1234567u << QStringLiteral("0001234567");
        // The largest uint already has ten digits, so it gets no padding.
        QTest::newRow("largest") << 0xFFFFFFFFu << QStringLiteral("4294967295");
    }
    void serialTextHasTenDigits()
    {
        QFETCH(uint, serial);
        QFETCH(QString, text);
        deviceInfo_t info = makeInfo(4);
        info.serialNumber = serial;
        QCOMPARE(DeviceItem(info, false).data(DeviceRole::SerialText).toString(), text);
    }

    void infoText()
    {
        deviceInfo_t info = makeInfo(4);
        info.rl = 0x12345678;
        DeviceItem item(info, false);
        item.updateState(info, hexBytes("f0000064"));
        item.setHiddenPropertiesVisible(true);
        // The tree text at indent 1 is followed by the RSSI, supply voltage, versions and rl in
        // hex. rl 0x12345678 prints as 78563412, its bytes in reverse order.
        QCOMPARE(item.infoText(), propertyTreeText(item.topProperties(), 1)
                                      + QStringLiteral("    RSSI: -60\n    power supply voltage: 3.00 V"
                                                       "\n\n    Versions:\n        HW: 2.10\n        FW: 1.05"
                                                       "\n\n    RL: 78563412"));
    }
};

QTEST_MAIN(DeviceItemTest)
#include "tst_deviceitem.moc"
