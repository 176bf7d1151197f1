/*
 * Tests the registry that maps device type codes to item classes, and the items it builds. It
 * checks which class each code gives, which values an item records, and where its configuration
 * write is declared. It also covers the stored device pictures with their grey offline copies, the
 * configuration-file key tables, how titles follow installed translators, and the kit helpers for
 * kept texts, title tables and state bytes. Registration and timings are set once in initTestCase
 * and shared by every slot. Each slot that installs a translator removes it again, so the slots
 * after it see untranslated texts.
 */
#include "devicebench.h"

#include "deviceclasses.h"
#include "devicekit.h"
#include "devicesettings.h"
#include "di_dralo.h"
#include "registerdeviceclasses.h"
#include "resources.h"

#include <QTranslator>
#include <QtTest>

#include <memory>

namespace {
// Stands for another language: every text marked.
class MarkingTranslator : public QTranslator
{
public:
    // No file is loaded behind this translator, so it reports content to any code that asks
    // whether it holds translations.
    bool isEmpty() const override { return false; }
    // Context, disambiguation and count are ignored: any source text comes back prefixed, e.g.
    // "Alarm" gives "RU Alarm", so a test can tell translated text by that prefix.
    QString translate(const char *, const char *source, const char *, int) const override
    {
        return QStringLiteral("RU ") + QString::fromUtf8(source);
    }
};

// Every name of the tree, sub-properties included.
QStringList treeNames(const QList<QtProperty *> &properties)
{
    // Depth-first preorder: each property's name comes before the names of its whole subtree.
    QStringList names;
    for (QtProperty *property : properties)
        names << property->propertyName() << treeNames(property->subProperties());
    return names;
}

QImage imageOf(const QIcon &icon)
{
    // Uses the icon's first listed size and converts to ARGB32, so it can be compared with an
    // image passed through shown().
    return icon.pixmap(icon.availableSizes().value(0)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// An image as a pixmap of it shows it (premultiplied on the way).
QImage shown(const QImage &image)
{
    // Sends the expected image through the same pixmap conversion the icon's pixmap went through,
    // so the two compare in one format.
    return QPixmap::fromImage(image).toImage().convertToFormat(QImage::Format_ARGB32);
}
} // namespace

// QtTest runs these private slots in declaration order, after initTestCase.
class DeviceClassesTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        registerDeviceModelNames();
        registerDeviceClasses();
        // Calling registration twice must leave the registry as one call does, so code that
        // registers again does no harm.
        registerDeviceClasses(); // a second run changes nothing
        // Set once here for every item that the slots create.
        DeviceItem::setTimings(10, 10);
    }

    // What the measurement selection offers of a model is what its item
    // records: every listed value reaches the collector on a state update.
    // A few are recorded only in the device's mode that has them (the pulse
    // counter's input states and third input, the relay module's cable
    // state): left out here.
    void listedValuesAreRecorded()
    {
        // Excused entries use the same "code key" form that the loop below builds.
        const QStringList byMode{"13 Zone1State", "13 Zone2State", "13 Zone3fAlarm", "14 Zone3Mode"};
        QStringList missing;
        // Codes 1 to 73 are covered; master device types are not built as items here.
        for (int code = 1; code < 74; ++code) {
            if (masterDeviceTypes.contains(code))
                continue;
            // Each item lives for one iteration only, and the collector is installed before the
            // update so that the update's values reach it.
            std::unique_ptr<DeviceItem> item(createDeviceItem(makeInfo(code), false));
            RecordingCollector collector;
            item->installInfoCollector(&collector);
            // A 16-byte state made of one repeated byte value.
            item->updateState(item->deviceInfo(), QByteArray(16, char(0xF6)));
            for (const QString &key : item->fieldNames())
                if (!collector.keys.contains(key) && !byMode.contains(QStringLiteral("%1 %2").arg(code).arg(key)))
                    missing << QStringLiteral("%1 %2").arg(code).arg(key);
        }
        // All misses are gathered first, so a single failure lists every unrecorded "code key"
        // pair.
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
    }

    void factoryByCode()
    {
        // Codes 3, 63, 64 and 67 share one class and differ only in their picture. Any code not in
        // this table expects the base class through the default on the lookup below.
        QHash<int, QString> classes{{3, "DI_Dralo"}, {4, "DI_Tirun"},  {32, "DI_security"},
                                    {63, "DI_Dralo"}, {64, "DI_Dralo"}, {67, "DI_Dralo"}};
        // Polling and simple devices: meter readers, leak, climate and acoustic sensors.
        classes.insert({{10, "DI_Wemdar"}, {13, "DI_Nilvo"}, {19, "DI_Zelvo"}, {29, "DI_Rufta"}, {31, "DI_Wemdar"},
                        {34, "DI_Vuxo_ISP1"}, {55, "DI_Rufta_ISP1"}, {56, "DI_Zelvo"}});
        // Detectors: heat, smoke and flame, the infrared family, the shift sensors.
        classes.insert({{2, "DI_Bexil"},        {5, "DI_Mavo"},         {6, "DI_Olvek"},        {16, "DI_Yolvik"},
                        {18, "DI_Kemrel"},      {22, "DI_Lumeq"},       {24, "DI_Yolvik_ISP1"}, {25, "DI_Yolvik_ISP2"},
                        {26, "DI_Olvek_ISP2"},  {27, "DI_Taskel"},      {28, "DI_Taskel"},      {33, "DI_Olvek_Pemmel"},
                        {52, "DI_Olvek_Pemmel"}});
        // Supply and output devices: repeaters, mains socket, relay modules, signs and alert devices.
        classes.insert({{7, "DI_Hoxel"},      {14, "DI_Fotra"},         {15, "DI_FotraISP1"}, {20, "DI_Pondra"},
                        {23, "DI_Jorvu"},     {30, "DI_Sebrel"},        {49, "DI_Pondra_24_220"},
                        {50, "DI_Pondra_24_220"}, {57, "DI_Plimsa"},    {65, "DI_Drovi"},
                        {70, "DI_Vindrak"},   {71, "DI_Sebrel_ISP02"}});
        // All 256 values a type byte can take are checked for the class name.
        for (int code = 0; code < 256; ++code) {
            const QString expected = classes.value(code, QStringLiteral("DeviceItem"));
            QCOMPARE(DeviceClasses::className(code), expected);
            if (code >= 74)
                continue; // made as the unsupported type 12, checked below
            std::unique_ptr<DeviceItem> item(createDeviceItem(makeInfo(code), false));
            // The runtime class name comes from metaObject(), so a subclass without Q_OBJECT would
            // report its base's name and fail here.
            QCOMPARE(QString::fromLatin1(item->metaObject()->className()), expected);
            // Only the codes with their own class are checked for icons; base-class items are not.
            if (classes.contains(code)) {
                // The class shows its own picture, in colour and grey.
                QVERIFY2(!item->onlineIcon().isNull(), qPrintable(expected));
                QVERIFY(!item->offlineIcon().isNull());
                QVERIFY(!item->icon().isNull());
            }
        }
        // This must come before the creation: the test fails if this exact warning is not printed.
        QTest::ignoreMessage(QtWarningMsg, "Unsupported device type: 200, 200");
        std::unique_ptr<DeviceItem> unknown(createDeviceItem(makeInfo(200), false));
        QCOMPARE(QString::fromLatin1(unknown->metaObject()->className()), QStringLiteral("DeviceItem"));
    }

    // The configuration write is the base's slot: a class overriding it
    // lists it no second time, so a call by name takes one entry.
    void configurationWriteListedOnce_data()
    {
        QTest::addColumn<int>("code");
        QStringList seen;
        // One row per distinct class, taking its first code. For example, codes 3, 63, 64 and 67
        // give the single row "DI_Dralo" with code 3, and code 0 gives the "DeviceItem" row.
        for (int code = 0; code < 74; ++code) {
            const QString name = DeviceClasses::className(code);
            if (seen.contains(name))
                continue;
            seen << name;
            QTest::newRow(qPrintable(name)) << code;
        }
    }
    void configurationWriteListedOnce()
    {
        QFETCH(int, code);
        std::unique_ptr<DeviceItem> item(createDeviceItem(makeInfo(code), false));
        const QMetaObject *meta = item->metaObject();
        QStringList listed;
        // methodCount() includes inherited methods, and enclosingMetaObject() names the class that
        // declares each entry. A subclass declaring the slot again would add its own name to the
        // list.
        for (int i = 0; i < meta->methodCount(); ++i)
            if (meta->method(i).methodSignature() == "writeDeviceConfiguration()")
                listed << QString::fromLatin1(meta->method(i).enclosingMetaObject()->className());
        QCOMPARE(listed, QStringList{QStringLiteral("DeviceItem")});
        // The method must be a slot so that it can be invoked or connected by name.
        QCOMPARE(meta->method(meta->indexOfMethod("writeDeviceConfiguration()")).methodType(), QMetaMethod::Slot);
    }

    void pictures_data()
    {
        QTest::addColumn<QString>("path");
        // These rows take their file names from pictureFile(), so they follow its mapping.
        for (int type : {3, 63, 64, 67})
            QTest::newRow(qPrintable(QString::number(type)))
                << QStringLiteral(":/images/devices/") + DI_Dralo::pictureFile(type);
        QTest::newRow("contact sensor") << QStringLiteral(":/images/devices/zentar-tirun.png");
        QTest::newRow("alarm key") << QStringLiteral(":/images/devices/zentar-gurta.png");
        for (const char *file : {"zentar-bexil.png", "zentar-lumeq.png", "zentar-olvek.png", "zentar-olvek_isp2.png",
                                 "zentar-kemrel.png", "zentar-taskel.png", "zentar-yolvik.png"})
            QTest::newRow(file) << QStringLiteral(":/images/devices/") + QLatin1String(file);
        QTest::newRow("write button") << QStringLiteral(":/icons/images/icons/png/save.png");
    }
    void pictures()
    {
        QFETCH(QString, path);
        initTandrelResources();
        const QImage image(path);
        QVERIFY2(!image.isNull(), qPrintable(path));
        // The device item takes nothing else.
        QCOMPARE(image.format(), QImage::Format_ARGB32);
        // The top-left pixel must be at least partly transparent.
        QVERIFY(image.pixelColor(0, 0).alpha() < 255); // drawn on a clear ground
    }

    void pictureOfEachCallPoint()
    {
        // One class, four type codes, four distinct picture files.
        QCOMPARE(DI_Dralo::pictureFile(3), QStringLiteral("zentar-dralo.png"));
        QCOMPARE(DI_Dralo::pictureFile(63), QStringLiteral("zentar-quendal.png"));
        QCOMPARE(DI_Dralo::pictureFile(64), QStringLiteral("zentar-quendal_isp2.png"));
        QCOMPARE(DI_Dralo::pictureFile(67), QStringLiteral("zentar-dralo-4.png"));
    }

    void settingsKeysByType()
    {
        // QStringList comparison is ordered, so the key order is checked as well.
        QCOMPARE(DeviceSettings::keys(4), QStringList({"enabledCable", "enabledSabotage"}));
        // Includes code 0 and several classed types that have no file keys.
        for (int type : {3, 32, 25, 0, 2, 5, 6, 33})
            QVERIFY(DeviceSettings::keys(type).isEmpty());
        QCOMPARE(DeviceSettings::keys(22), QStringList({"specRange", "specSpeed"}));
        for (int type : {27, 28})
            QCOMPARE(DeviceSettings::keys(type), QStringList({"nearSensitivity", "farSensitivity"}));
        for (int type : {16, 24})
            QCOMPARE(DeviceSettings::keys(type),
                     QStringList({"shiftDetection", "shiftSensitivity", "tiltDetection", "tiltSensitivity"}));
        // A key of another type is not served.
        std::unique_ptr<DeviceItem> dralo(createDeviceItem(makeInfo(3), false));
        // A key that belongs to another type gives an invalid value on read and false on write,
        // and a null item also gives an invalid value.
        QVERIFY(!DeviceSettings::value(dralo.get(), QStringLiteral("enabledCable")).isValid());
        QVERIFY(!DeviceSettings::setValue(dralo.get(), QStringLiteral("enabledCable"), 1));
        QVERIFY(!DeviceSettings::value(nullptr, QStringLiteral("enabledCable")).isValid());
    }

    // Titles and setting names are translated once per language: a change of
    // the translators reaches the lookups by type code and the items made after it.
    void titlesFollowTheLanguage()
    {
        const QString rssi = QStringLiteral("gpRssi");
        QCOMPARE(DeviceItem::parameterTitleForType(6, rssi), QStringLiteral("Signal level"));
        QCOMPARE(DeviceItem::parameterTitleForType(6, QStringLiteral("sens")), QStringLiteral("Sensitivity"));
        std::unique_ptr<DeviceItem> before(createDeviceItem(makeInfo(6), false));
        QCOMPARE(before->parameterTitle(QStringLiteral("fAlarm")), QStringLiteral("Alarm"));
        QCOMPARE(before->data(DeviceRole::RssiText).toString(), QStringLiteral("-60 dBm"));
        // Texts a class keeps once translated (the contact sensor's groups).
        const auto contactGroups = [] {
            std::unique_ptr<DeviceItem> contact(createDeviceItem(makeInfo(4), false));
            return treeNames(contact->topProperties());
        };
        QVERIFY(contactGroups().contains(QStringLiteral("TIRUN Gerkon")));

        // The translator lives on the stack and is removed before the slot ends.
        MarkingTranslator translator;
        QVERIFY(QCoreApplication::installTranslator(&translator));
        QCOMPARE(DeviceItem::parameterTitleForType(6, rssi), QStringLiteral("RU Signal level"));
        // The reverse lookup finds the key from the translated title.
        QCOMPARE(DeviceItem::parameterKeyForType(6, QStringLiteral("RU Sensitivity")), QStringLiteral("sens"));
        QCOMPARE(DeviceItem::staticParameterTitle(rssi), QStringLiteral("RU Signal level"));
        // Code 200 has no class, yet its title still comes through the base table in the new
        // language.
        QCOMPARE(DeviceItem::parameterTitleForType(200, rssi), QStringLiteral("RU Signal level"));
        std::unique_ptr<DeviceItem> after(createDeviceItem(makeInfo(6), false));
        QCOMPARE(after->parameterTitle(QStringLiteral("fAlarm")), QStringLiteral("RU Alarm"));
        QCOMPARE(after->parameterKey(QStringLiteral("RU Signal level")), rssi);
        QVERIFY(treeNames(after->topProperties()).contains(QStringLiteral("RU Test mode")));
        QVERIFY(treeNames(after->topProperties()).contains(QStringLiteral("RU Main battery state")));
        QVERIFY(contactGroups().contains(QStringLiteral("RU TIRUN Gerkon")));
        // Field names are keys, not titles, so they do not change with the language.
        QCOMPARE(after->fieldNames(), before->fieldNames());
        // An item made before the install shows its RSSI text in the new language too.
        QCOMPARE(before->data(DeviceRole::RssiText).toString(), QStringLiteral("RU -60 dBm"));

        QVERIFY(QCoreApplication::removeTranslator(&translator));
        // After removal, lookups and new items return to the untranslated texts. The contact
        // groups return too, so texts a class keeps are translated again for each language.
        QCOMPARE(DeviceItem::parameterTitleForType(6, rssi), QStringLiteral("Signal level"));
        std::unique_ptr<DeviceItem> again(createDeviceItem(makeInfo(6), false));
        QCOMPARE(again->parameterTitle(QStringLiteral("fAlarm")), QStringLiteral("Alarm"));
        QVERIFY(treeNames(again->topProperties()).contains(QStringLiteral("Test mode")));
        QVERIFY(treeNames(again->topProperties()).contains(QStringLiteral("Main battery state")));
        QVERIFY(contactGroups().contains(QStringLiteral("TIRUN Gerkon")));
        QCOMPARE(before->data(DeviceRole::RssiText).toString(), QStringLiteral("-60 dBm"));
    }

    // Items show their class's picture online and its grey copy offline; the
    // items of one picture share it, decoded once.
    void picturesOnlineAndGrey_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("file");
        QTest::newRow("motion detector") << 6 << QStringLiteral("zentar-olvek.png");
        QTest::newRow("contact sensor") << 4 << QStringLiteral("zentar-tirun.png");
        QTest::newRow("repeater model") << 63 << DI_Dralo::pictureFile(63);
    }
    void picturesOnlineAndGrey()
    {
        QFETCH(int, code);
        QFETCH(QString, file);
        initTandrelResources();
        const QImage stored(QStringLiteral(":/images/devices/") + file);
        std::unique_ptr<DeviceItem> item(createDeviceItem(makeInfo(code), false));
        const QImage online = imageOf(item->onlineIcon());
        // Both the online icon and the default icon must match the stored file.
        QCOMPARE(online, shown(stored));
        QCOMPARE(imageOf(item->icon()), shown(stored));
        QImage grey = stored;
        // Grey conversion works in place on a copy and must report success and change the image.
        QVERIFY(DeviceItem::makeGrayscale(grey));
        QVERIFY(grey != stored);
        QCOMPARE(imageOf(item->offlineIcon()), shown(grey));
        // The view's icon follows the link state.
        QCOMPARE(item->data(Qt::DecorationRole).value<QIcon>().cacheKey(), item->onlineIcon().cacheKey());
        std::unique_ptr<DeviceItem> offline(createDeviceItem(makeInfo(code, 11, 0), false));
        // A second item, built from a record the view treats as offline, shows the first item's
        // grey icon, so items of one picture share it.
        QCOMPARE(offline->data(Qt::DecorationRole).value<QIcon>().cacheKey(), item->offlineIcon().cacheKey());
    }

    // Kept texts are found by their characters: a buffer that holds one
    // text, then another, gives each its own translation.
    void keptTextsFollowTheirCharacters()
    {
        const DeviceKit::KeptTr t(DI_Dralo::staticMetaObject);
        // One buffer is rewritten in place, so a lookup keyed by its address instead of its
        // characters would return "Alarm"'s translation for "Failure".
        char text[16];
        qstrcpy(text, "Alarm");
        QCOMPARE(t(text), DI_Dralo::tr("Alarm"));
        qstrcpy(text, "Failure");
        QCOMPARE(t(text), DI_Dralo::tr("Failure"));
        MarkingTranslator translator;
        QVERIFY(QCoreApplication::installTranslator(&translator));
        // The same kept-text object follows a translator installed after it was made.
        QCOMPARE(t(text), QStringLiteral("RU Failure"));
        QVERIFY(QCoreApplication::removeTranslator(&translator));
    }

    void titleTableHelpers()
    {
        const DeviceKit::TitledKeys table{{"a", "Same"}, {"b", "Same"}, {"c", "Other"}};
        // With duplicate titles, the first key in table order wins, giving "a". An unknown title
        // or key gives an empty string.
        QCOMPARE(DeviceKit::keyOfTitle(table, QStringLiteral("Same")), QStringLiteral("a"));
        QVERIFY(DeviceKit::keyOfTitle(table, QStringLiteral("None")).isEmpty());
        QVERIFY(DeviceKit::titleOfKey(table, QStringLiteral("z")).isEmpty());
    }

    void stateBytes()
    {
        DeviceKit::StateBlock state(4);
        // The block holds 4 bytes, so the fifth loaded byte is dropped. word(2) is little-endian
        // from bytes 2 and 3: 0x03 low, 0x04 high, giving 0x0403.
        state.load(hexBytes("0102030405"));
        QCOMPARE(state.word(2), quint16(0x0403));
        QCOMPARE(state.at(4), quint8(0)); // beyond the block
        // The low byte is 0x04 at index 3, and the high byte lies past the block, so it reads as
        // 0.
        QCOMPARE(state.word(3), quint16(0x0004));
        // A shorter load clears the bytes it does not cover: byte 0 becomes 0x80 with bit 7 set,
        // and byte 1, previously 0x02, becomes 0.
        state.load(hexBytes("80"));
        QVERIFY(state.bit(0, 7));
        QCOMPARE(state.at(1), quint8(0));
        // Setting mask 0x04 on byte 1 sets bit 2.
        state.setBits(1, 0x04);
        QVERIFY(state.bit(1, 2));
        // An empty load zeroes the whole block.
        state.load(QByteArray());
        QCOMPARE(state.at(1), quint8(0));
    }
};

// The moc include is needed because this file declares a Q_OBJECT class.
QTEST_MAIN(DeviceClassesTest)
#include "tst_deviceclasses.moc"
