// Which targets a firmware header fits: the match level against a radio
// device and the test of the master's own sections; reading the files of a
// batch and whether they hold anything for the master or its devices; the
// batch window's plan: what the files hold, its rows, "select all", the
// image stored in the master, and the images and targets "Update" asks for.
#include "containerbuilder.h"
#include "deviceitem.h"
#include "firmwarematching.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Registers both fact types with Qt's meta-type system so that QTest::addColumn and QFETCH can
// carry them in data rows.
Q_DECLARE_METATYPE(DeviceFacts)
Q_DECLARE_METATYPE(MasterFacts)

namespace {

// Sets only the fields the matching rows vary. The type is narrowed to quint16, and build and
// flags to quint8, so a build above 255 would wrap. Flags default to 0x02; the master-section rows
// pass 0x03 for the cases they name "32-bit blocks".
HUBRO32BootSectionHeader_t header(int type, quint16 hardware, quint16 firmware, int build = 0, int flags = 0x02)
{
    HUBRO32BootSectionHeader_t h;
    h.deviceType = quint16(type);
    h.hardwareVersion = hardware;
    h.firmwareVersion = firmware;
    h.buildNumber = quint8(build);
    h.flags = quint8(flags);
    return h;
}

// The hardware may be left as an empty QVersionNumber, as in the "device without hardware" row.
DeviceFacts device(int type, QVersionNumber hardware, QVersionNumber firmware, int build = 0)
{
    DeviceFacts d;
    d.type = type;
    d.hardware = hardware;
    d.firmware = firmware;
    d.buildNumber = build;
    return d;
}

// Only the hardware major and the radio firmware are set, with the radio defaulting to 1.0.
// masterOfHardware14 also fills the full hardware version.
MasterFacts master(int type, int hardwareMajor, QVersionNumber radio = QVersionNumber(1, 0))
{
    MasterFacts m;
    m.type = type;
    m.hardwareMajor = hardwareMajor;
    m.radioFirmware = radio;
    return m;
}

// Radio devices by address: 3 type 4 on 1.05 and 5 type 4 on 1.06, both
// online; 7 type 4 on 1.05 and 11 type 6 on 1.05, offline; 9 type 7 on
// 1.05 and 13 type 7 on 1.06, online. All of hardware 1.0.
struct Radios
{
    // Each DeviceItem lives in a unique_ptr inside the map. The raw pointers handed out by of()
    // stay valid for as long as this Radios object does, so every test keeps it in scope across
    // all its calls.
    Radios()
    {
        for (const int radio : {3, 5, 7, 9, 11, 13}) {
            deviceInfo_t info;
            info.radioAddress = quint8(radio);
            // Address 11 gets type 6, and 9 and 13 get type 7; 3, 5 and 7 fall through to type 4.
            info.deviceType = radio == 11 ? 6 : (radio >= 9 ? 7 : 4);
            info.hardwareVersion = 0x0100;
            info.firmwareVersion = radio == 5 || radio == 13 ? 0x0106 : 0x0105;
            info.linkState = radio == 7 || radio == 11 ? 0 : 2;
            items[radio] = std::make_unique<DeviceItem>(info, false);
        }
    }
    // Returns the pointers in the order asked. std::map::at throws std::out_of_range for an
    // address that is not one of the six.
    QList<DeviceItem *> of(const QList<int> &radios) const
    {
        QList<DeviceItem *> list;
        for (const int radio : radios)
            list << items.at(radio).get();
        return list;
    }
    // Ascending address order, so results that keep device order list 3 before 5 before 9.
    QList<DeviceItem *> all() const { return of({3, 5, 7, 9, 11, 13}); }
    std::map<int, std::unique_ptr<DeviceItem>> items;
};

// The expected lists are radio addresses, so these comparisons rely on deviceId() giving the
// address set in Radios.
QList<int> numbersOf(const QList<DeviceItem *> &devices)
{
    QList<int> numbers;
    for (const DeviceItem *device : devices)
        numbers << device->deviceId();
    return numbers;
}

// "type:value" of each container, sorted.
QStringList typesOf(const ContainerMap &containers)
{
    QStringList types;
    // entry.first is the container and entry.second its mapped value. Sorting makes the comparison
    // independent of the map's iteration order.
    for (const auto &entry : containers)
        types << QStringLiteral("%1:%2").arg(entry.first->deviceType()).arg(entry.second);
    types.sort();
    return types;
}

// The single record's payload is the decimal type followed by the decimal firmware. For example,
// type 4 with firmware 0x0106 gives "4262", so containers of different type or firmware differ in
// content. Each call parses a new container.
pVORL imageOf(int type, quint16 hardware, quint16 firmware)
{
    return ContainerBuilder()
        .type(quint16(type))
        .hardware(hardware)
        .firmware(firmware)
        .build(0)
        .record(recordV1(0x1000, QByteArray::number(type) + QByteArray::number(firmware)))
        .parse();
}

// The test containers by name, for a master of hardware 14.
pVORL namedImage(const QString &name)
{
    if (name == QLatin1String("radio"))
        return imageOf(40, 0x0100, 0x0100);
    if (name == QLatin1String("core"))
        return imageOf(41, 0x0E00, 0x0100);
    if (name == QLatin1String("core hw 3"))
        return imageOf(41, 0x0300, 0x0100);
    if (name == QLatin1String("kernel"))
        return imageOf(45, 0x0E00, 0x0100);
    if (name == QLatin1String("kernel hw 3"))
        return imageOf(45, 0x0300, 0x0100);
    // Type 37 is asserted to be among skippedDeviceTypes() in sectionTypesByMaster.
    if (name == QLatin1String("skipped"))
        return imageOf(37, 0x0100, 0x0106);
    // "four" gives type 4 and "six" type 6; any other name, "seven" included, gives type 7. All
    // three are built on hardware 1.0 with firmware 1.06: equal to devices 5 and 13, and newer
    // than the 1.05 of 3, 7, 9 and 11.
    const int type = name == QLatin1String("four") ? 4 : (name == QLatin1String("six") ? 6 : 7);
    return imageOf(type, 0x0100, 0x0106);
}

MasterFacts masterOfHardware14(int type)
{
    // Radio firmware 2.0 makes the "radio" container, built at 1.0, older than what this master
    // runs.
    MasterFacts m = master(type, 14, QVersionNumber(2, 0));
    m.hardware = QVersionNumber(14, 0);
    return m;
}

// Answers to the outdated question from a list, and the questions asked.
struct OutdatedAnswers
{
    explicit OutdatedAnswers(const QList<OutdatedAnswer> &answers) : answers(answers) {}
    // The lambda captures this, so the OutdatedAnswers object must outlive every call of the
    // returned function. Once the list runs out, each further question gets No.
    AskOutdated ask()
    {
        return [this](const OutdatedQuestion &question) {
            asked << QStringLiteral("%1%2").arg(question.name, question.many ? QStringLiteral(" (to all)") : QString());
            return answers.isEmpty() ? OutdatedAnswer::No : answers.takeFirst();
        };
    }
    // Consumed from the front, one answer per question.
    QList<OutdatedAnswer> answers;
    // Each question's name, with " (to all)" appended when the question covers many.
    QStringList asked;
};

} // namespace

// Needed so that QList<OutdatedAnswer> can serve as a data column.
Q_DECLARE_METATYPE(OutdatedAnswer)

class FirmwareMatchingTest : public QObject
{
    Q_OBJECT
private slots:
    // Each row gives a file header, a device's facts, the master type and the level matchLevel is
    // expected to return.
    void levels_data()
    {
        QTest::addColumn<HUBRO32BootSectionHeader_t>("file");
        QTest::addColumn<DeviceFacts>("target");
        QTest::addColumn<int>("masterType");
        QTest::addColumn<int>("level");
        const QVersionNumber v12(1, 2);
        QTest::newRow("other type") << header(4, 0x0100, 0x0200) << device(5, {1, 0}, {1, 0}) << 40 << 0;
        // Device type 268 is 12 + 256; its low byte, 12, equals the header's type, so the row
        // expects the same level as a full match.
        QTest::newRow("type compared by its low byte") << header(12, 0x0100, 0x0200) << device(12 + 256, {1, 0}, {1, 0})
                                                        << 40 << 3;
        QTest::newRow("other hardware major") << header(4, 0x0200, 0x0200) << device(4, {1, 9}, {1, 0}) << 40 << 1;
        // Header hardware 0x0105 is 1.5 against the device's 1.0. Only the major is compared for
        // type 4, so the level is 3.
        QTest::newRow("minor hardware ignored") << header(4, 0x0105, 0x0200) << device(4, {1, 0}, {1, 0}) << 40 << 3;
        QTest::newRow("device without hardware") << header(4, 0x0000, 0x0200) << device(4, {}, {1, 0}) << 40 << 3;
        // 0x0109 is firmware 1.9 and the device runs 1.10. The minor is compared as a number, so
        // the file counts as older (level 2), not newer.
        QTest::newRow("1.10 against 1.9") << header(4, 0x0100, 0x0109) << device(4, {1, 0}, {1, 10}) << 40 << 2;
        QTest::newRow("1.10 against 2.0") << header(4, 0x0100, 0x0200) << device(4, {1, 0}, {1, 10}) << 40 << 3;
        // The same headers as the next row. Under master type 0, a higher build in the file still
        // gives 2; under master 40 it gives 3.
        QTest::newRow("equal, master 0, higher build") << header(4, 0x0100, 0x0105, 9) << device(4, {1, 0}, {1, 5}, 2)
                                                       << 0 << 2;
        QTest::newRow("equal, higher build in file") << header(4, 0x0100, 0x0105, 9) << device(4, {1, 0}, {1, 5}, 2)
                                                     << 40 << 3;
        QTest::newRow("equal, same build") << header(4, 0x0100, 0x0105, 2) << device(4, {1, 0}, {1, 5}, 2) << 40 << 2;
        QTest::newRow("equal, lower build in file") << header(4, 0x0100, 0x0105, 1) << device(4, {1, 0}, {1, 5}, 2)
                                                    << 40 << 2;
        // For type 30 the hardware minor matters. With hardware 1.2, file firmware 1.2 gives 1
        // while 1.3 gives 3; hardware 1.1 with 1.2 gives 3; and hardware 2.0 with the 1.2 file
        // gives 1.
        QTest::newRow("30: hw 1.2, fw 1.2 file") << header(30, 0x0102, 0x0102) << device(30, v12, {1, 0}) << 40 << 1;
        QTest::newRow("30: hw 1.2, fw 1.3 file") << header(30, 0x0102, 0x0103) << device(30, v12, {1, 0}) << 40 << 3;
        QTest::newRow("30: hw 1.1, fw 1.2 file") << header(30, 0x0101, 0x0102) << device(30, {1, 1}, {1, 0}) << 40 << 3;
        QTest::newRow("30: hw 2.0, old file") << header(30, 0x0200, 0x0102) << device(30, {2, 0}, {1, 0}) << 40 << 1;
        // For type 13, hardware 2.5 and 2.6 do not match in either direction. With equal hardware,
        // file 2.0 against device 1.0 gives 3, and equal firmware gives 2.
        QTest::newRow("13: 2.6 device, 2.5 file") << header(13, 0x0205, 0x0200) << device(13, {2, 6}, {1, 0}) << 40 << 1;
        QTest::newRow("13: 2.5 device, 2.6 file") << header(13, 0x0206, 0x0200) << device(13, {2, 5}, {1, 0}) << 40 << 1;
        QTest::newRow("13: both 2.6") << header(13, 0x0206, 0x0200) << device(13, {2, 6}, {1, 0}) << 40 << 3;
        QTest::newRow("13: both 2.5") << header(13, 0x0205, 0x0100) << device(13, {2, 5}, {1, 0}) << 40 << 2;
    }
    void levels()
    {
        QFETCH(HUBRO32BootSectionHeader_t, file);
        QFETCH(DeviceFacts, target);
        QFETCH(int, masterType);
        QFETCH(int, level);
        QCOMPARE(matchLevel(file, target, masterType), level);
    }

    // Each row asks whether a header is one of the master's own sections. Type 0 fits only master
    // type 0, and not when the radio runs 255.x.
    void masterSections_data()
    {
        QTest::addColumn<HUBRO32BootSectionHeader_t>("file");
        QTest::addColumn<MasterFacts>("target");
        QTest::addColumn<bool>("fits");
        QTest::newRow("40 on master 40") << header(40, 0x0100, 0x0100) << master(40, 1) << true;
        QTest::newRow("43 on master 0") << header(43, 0x0100, 0x0100) << master(0, 1) << false;
        QTest::newRow("0 on master 0") << header(0, 0x0100, 0x0100) << master(0, 8) << true;
        QTest::newRow("0 on master 40") << header(0, 0x0100, 0x0100) << master(40, 8) << false;
        QTest::newRow("0, radio 255.x") << header(0, 0x0100, 0x0100) << master(0, 8, {255, 0}) << false;
        // The same type-0 header with flags 0x03 is refused on hardware major 8 and accepted on 9.
        QTest::newRow("0, 32-bit blocks, hw 8") << header(0, 0x0100, 0x0100, 0, 0x03) << master(0, 8) << false;
        QTest::newRow("0, 32-bit blocks, hw 9") << header(0, 0x0100, 0x0100, 0, 0x03) << master(0, 9) << true;
        // Type 41 with header hardware 0x0300 fits master 40 of hardware major 3. Type 141 with
        // 0x0200 does not fit hardware 3.
        QTest::newRow("core, same hardware") << header(41, 0x0300, 0x0100) << master(40, 3) << true;
        QTest::newRow("core 141, other hardware") << header(141, 0x0200, 0x0100) << master(40, 3) << false;
        // Header hardware 0x0205 fits a master of hardware major 2, so only the major byte is
        // compared here.
        QTest::newRow("core 1, same hardware") << header(1, 0x0205, 0x0100) << master(1, 2) << true;
        QTest::newRow("42 is no section") << header(42, 0x0100, 0x0100) << master(40, 1) << false;
        QTest::newRow("a device type") << header(12, 0x0100, 0x0100) << master(40, 1) << false;
    }
    void masterSections()
    {
        QFETCH(HUBRO32BootSectionHeader_t, file);
        QFETCH(MasterFacts, target);
        QFETCH(bool, fits);
        QCOMPARE(isMasterSectionFor(file, target), fits);
    }

    // The lists are compared in order, e.g. {40, 43, 42} for master 40. The parentheses keep the
    // commas inside the braces from splitting QCOMPARE's macro arguments.
    void sectionTypesByMaster()
    {
        QCOMPARE(radioSectionTypes(0), QList<int>{0});
        QCOMPARE(coreSectionTypes(1), QList<int>{1});
        QCOMPARE(radioSectionTypes(44), (QList<int>{40, 43}));
        QCOMPARE(coreSectionTypes(44), (QList<int>{41, 44}));
        QCOMPARE(radioSectionTypes(40), (QList<int>{40, 43, 42}));
        // Master type 141 gets the same core section types as 44.
        QCOMPARE(coreSectionTypes(141), (QList<int>{41, 44}));
        QVERIFY(skippedDeviceTypes().contains(37));
        QVERIFY(isMasterDeviceType(45) && isMasterDeviceType(141) && !isMasterDeviceType(12));
    }

    // The files of a batch read in order; the first that cannot be used ends
    // the read with its name and reason, and no container is kept.
    void readingFiles_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<int>("containers"); // of the files read, or 0
        // "good" holds one container and "pair" holds two, joined by the end marker, so 3 in all.
        QTest::newRow("two files") << QStringList{"good", "pair"} << QString() << QString() << 3;
        // The empty file is the second of the batch, hence x1 in the reason; the good file before
        // it is not kept either.
        QTest::newRow("empty file") << QStringList{"good", "empty"} << "No firmware in the file"
                                    << "x1.vorl: the file holds no firmware" << 0;
        QTest::newRow("no data line") << QStringList{"bare"} << "No firmware in the file"
                                      << "x0.vorl: the file holds no firmware" << 0;
        // The record-less type-7 container still counts when another container of the same file
        // carries data, giving 2.
        QTest::newRow("a data line in one container") << QStringList{"bare+good"} << QString() << QString() << 2;
        // The broken header is the first file, so the good one after it is never counted.
        QTest::newRow("broken header") << QStringList{"broken", "good"} << "Wrong VORL file format"
                                       << "x0.vorl: Header crc is broken" << 0;
    }
    void readingFiles()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        QFETCH(int, containers);
        QTemporaryDir dir;
        // A type-4 container with a single record, used alone or as part of other kinds.
        const ContainerBuilder good = ContainerBuilder().type(4).record(recordV1(0x1000, "abcd"));
        // Separator placed between two containers written into one file.
        const QByteArray end = "\n---END_OF_VORL---\n";
        QStringList paths;
        // "empty" matches none of the branches below, so its file is written with zero bytes.
        for (const QString &kind : files) {
            QByteArray bytes;
            if (kind == QLatin1String("good"))
                bytes = good.bytes();
            else if (kind == QLatin1String("pair"))
                bytes = good.bytes() + end + ContainerBuilder().type(7).record(recordV1(0x1000, "ef")).bytes();
            else if (kind == QLatin1String("bare"))
                bytes = ContainerBuilder().type(4).bytes();
            else if (kind == QLatin1String("bare+good"))
                bytes = ContainerBuilder().type(7).bytes() + end + good.bytes();
            else if (kind == QLatin1String("broken"))
                bytes = ContainerBuilder(good).spoilHeaderSum().bytes();
            // Files are named by their position, x0.vorl, x1.vorl and so on, which is why the
            // expected reasons name them that way.
            const QString path = dir.filePath(QStringLiteral("x%1.vorl").arg(paths.size()));
            // The QFile is closed when it leaves scope at the end of each iteration, so the bytes
            // are on disk before readFirmwareFiles opens the paths.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(bytes), qint64(bytes.size()));
            paths << path;
        }
        const FirmwareFiles read = readFirmwareFiles(paths);
        QCOMPARE(read.fault, fault);
        QCOMPARE(read.reason, reason);
        // The flag is expected to be true exactly when the fault is the "No firmware in the file"
        // text.
        QCOMPARE(read.withoutFirmware, fault == QLatin1String("No firmware in the file"));
        int count = 0;
        for (const QList<pVORL> &file : read.containers)
            count += file.size();
        QCOMPARE(count, containers);
        // On success there is one container list per file, in file order; on a fault the list is
        // empty.
        QCOMPARE(read.containers.size(), read.ok() ? files.size() : 0);
    }

    // A batch is usable when one container fits the master or the hardware
    // of a device (older than what it runs too); skipped types never count.
    void usableFirmware_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<quint16>("firmware");
        QTest::addColumn<bool>("usable");
        // Master of type 40 (hardware 14) and a device of type 4, hardware 1, firmware 1.06.
        QTest::newRow("newer for the device") << 4 << quint16(0x0107) << true;
        QTest::newRow("same as the device") << 4 << quint16(0x0106) << true;
        QTest::newRow("older than the device") << 4 << quint16(0x0105) << true;
        // Type 7 matches neither the master nor the only device, which is of type 4.
        QTest::newRow("another type") << 7 << quint16(0x0107) << false;
        QTest::newRow("master radio") << 40 << quint16(0x0107) << true;
        // A type-0 radio container is refused for a master of type 40.
        QTest::newRow("radio of the other master") << 0 << quint16(0x0107) << false;
        // Type 45 counts as usable even though the container is built for hardware 1.0 and the
        // master has hardware major 14.
        QTest::newRow("kernel") << 45 << quint16(0x0100) << true;
        QTest::newRow("skipped type") << 59 << quint16(0x0107) << false;
    }
    void usableFirmware()
    {
        QFETCH(int, type);
        QFETCH(quint16, firmware);
        QFETCH(bool, usable);
        const pVORL container =
            ContainerBuilder().type(quint16(type)).hardware(0x0100).firmware(firmware).record(recordV1(0x1000, "ab")).parse();
        const QList<DeviceFacts> devices{device(4, QVersionNumber(1, 0), QVersionNumber(1, 6))};
        // {{container}} is a batch of one file holding one container.
        QCOMPARE(hasUsableFirmware({{container}}, master(40, 14), devices), usable);
        // Without devices, the type-4 image has nothing to fit. Every other row's result is
        // unchanged.
        QCOMPARE(hasUsableFirmware({{container}}, master(40, 14), {}), usable && type != 4);
    }

    // The devices an image fits: an offline one counts as fitting but keeps
    // the image offline only while no fitting device is online, whatever
    // the order; only online devices it is newer for are preselected.
    void devicesAnImageFits_data()
    {
        QTest::addColumn<QList<int>>("radios"); // of the devices below, in order
        QTest::addColumn<bool>("any");
        QTest::addColumn<bool>("online");
        QTest::addColumn<QList<int>>("newerFor");
        // 3 is the only online type-4 device on 1.05, below the file's 1.06. 5 runs the same
        // firmware, 7 is offline and 9 is of another type.
        QTest::newRow("all") << QList<int>{3, 5, 7, 9} << true << true << QList<int>{3};
        // Putting the offline device last, after online ones, leaves online true.
        QTest::newRow("offline last") << QList<int>{5, 3, 7} << true << true << QList<int>{3};
        // Offline device 7 fits, so any is true, but no online device fits. 9 is of another type.
        QTest::newRow("offline only") << QList<int>{7, 9} << true << false << QList<int>{};
        QTest::newRow("another type") << QList<int>{9} << false << false << QList<int>{};
    }
    void devicesAnImageFits()
    {
        QFETCH(QList<int>, radios);
        QFETCH(bool, any);
        QFETCH(bool, online);
        QFETCH(QList<int>, newerFor);
        // 3: type 4 on 1.05, 5: type 4 on 1.06, 7: type 4 on 1.05 offline, 9: type 7.
        std::map<int, std::unique_ptr<DeviceItem>> items;
        // A local copy of the first four devices from Radios, with the same types, firmwares and
        // link states.
        for (const int radio : {3, 5, 7, 9}) {
            deviceInfo_t info;
            info.radioAddress = quint8(radio);
            info.deviceType = radio == 9 ? 7 : 4;
            info.hardwareVersion = 0x0100;
            info.firmwareVersion = radio == 5 ? 0x0106 : 0x0105;
            info.linkState = radio == 7 ? 0 : 2;
            items[radio] = std::make_unique<DeviceItem>(info, false);
        }
        QList<DeviceItem *> devices;
        for (const int radio : radios)
            devices << items[radio].get();
        // The same header as the "four" named image: type 4, hardware 1.0, firmware 1.06, under
        // master 40.
        const DeviceFit fit = fitDevices(header(4, 0x0100, 0x0106), devices, 40);
        QCOMPARE(fit.any, any);
        QCOMPARE(fit.online, online);
        QList<int> newer;
        for (const DeviceItem *device : fit.newerFor)
            newer << device->deviceId();
        QCOMPARE(newer, newerFor);
    }

    // What a file's containers hold: the master's sections by kind, the
    // device images (online or not) and the online devices they are newer
    // for, in file order up to a kernel image, which is offered only when
    // the user loads the files, to a master of the second model, of its
    // hardware.
    void classifying_data()
    {
        QTest::addColumn<QStringList>("containers");
        QTest::addColumn<int>("masterType");
        QTest::addColumn<bool>("asking");
        QTest::addColumn<QStringList>("sections");
        QTest::addColumn<QStringList>("deviceImages");
        QTest::addColumn<QList<int>>("newerFor");
        QTest::addColumn<int>("kernel");
        // "four" appears twice. Each namedImage call parses its own container, so two distinct
        // type-4 entries are expected.
        const QStringList all{"radio", "core", "core hw 3", "four", "seven", "six", "skipped", "four"};
        // Radio 40 maps to 0 and core 41 of hardware 14 maps to 1, while "core hw 3" is left out.
        // Type 6 maps to 0, its only device 11 being offline. Skipped type 37 is absent. The
        // newer-for list is 3 and 9, the online devices on 1.05.
        QTest::newRow("sections and device images")
            << all << 40 << true << QStringList{"40:0", "41:1"} << QStringList{"4:1", "4:1", "6:0", "7:1"}
            << QList<int>{3, 9} << int(KernelImage::None);
        // Master type 0 takes neither the radio 40 nor the core 41 container as a section; the
        // device images are unchanged.
        QTest::newRow("first model: no section of the second")
            << all << 0 << true << QStringList() << QStringList{"4:1", "4:1", "6:0", "7:1"} << QList<int>{3, 9}
            << int(KernelImage::None);
        // Nothing after the kernel is classified, so "seven" is missing and only device 3 is
        // newer-for.
        QTest::newRow("kernel offered, the rest of the file left")
            << QStringList{"four", "kernel", "seven"} << 40 << true << QStringList() << QStringList{"4:1"}
            << QList<int>{3} << int(KernelImage::Offered);
        QTest::newRow("kernel passed over outside a load")
            << QStringList{"four", "kernel", "seven"} << 40 << false << QStringList() << QStringList{"4:1"}
            << QList<int>{3} << int(KernelImage::PassedOver);
        // The kernel comes first, so no other container is classified.
        QTest::newRow("kernel passed over on the first model")
            << QStringList{"kernel", "four"} << 0 << true << QStringList() << QStringList() << QList<int>()
            << int(KernelImage::PassedOver);
        // The radio before the kernel is kept; "four" after it is not.
        QTest::newRow("kernel of other hardware")
            << QStringList{"radio", "kernel hw 3", "four"} << 40 << true << QStringList{"40:0"} << QStringList()
            << QList<int>() << int(KernelImage::Incompatible);
    }
    void classifying()
    {
        QFETCH(QStringList, containers);
        QFETCH(int, masterType);
        QFETCH(bool, asking);
        QFETCH(QStringList, sections);
        QFETCH(QStringList, deviceImages);
        QFETCH(QList<int>, newerFor);
        QFETCH(int, kernel);
        Radios radios;
        QList<pVORL> file;
        for (const QString &name : containers)
            file << namedImage(name);
        FirmwareClasses classes;
        // classes is filled in place; the returned value reports only the kernel.
        const KernelFound found =
            classifyContainers(file, masterOfHardware14(masterType), radios.all(), asking, classes);
        QCOMPARE(typesOf(classes.masterSections), sections);
        QCOMPARE(typesOf(classes.deviceFirmwares), deviceImages);
        QCOMPARE(numbersOf(classes.newerFor), newerFor);
        QCOMPARE(int(found.kind), kernel);
        // The kernel container is returned for every kind except None, including PassedOver and
        // Incompatible.
        QCOMPARE(found.image ? found.image->deviceType() : 0, kernel == int(KernelImage::None) ? 0 : 45);

        // Classified again (another file with the same containers): nothing doubles.
        classifyContainers(file, masterOfHardware14(masterType), radios.all(), asking, classes);
        QCOMPARE(numbersOf(classes.newerFor), newerFor);
        QCOMPARE(typesOf(classes.deviceFirmwares), deviceImages);
    }

    // A row per device image with an online device it fits: how many it
    // fits and how many of the chosen it is newer for make its tick.
    void deviceImageRows_data()
    {
        QTest::addColumn<QList<int>>("chosen");
        QTest::addColumn<QStringList>("rows"); // "type chosen/fitting tick"
        // There is no row for type 6, which has no online device. Type 4 fits online 3 and 5, and
        // type 7 fits 9 and 13.
        QTest::newRow("none chosen") << QList<int>{} << QStringList{"4 0/2 0", "7 0/2 0"};
        QTest::newRow("the newer four") << QList<int>{3} << QStringList{"4 1/2 1", "7 0/2 0"};
        // 5 and 13 are chosen but run 1.06, so they do not raise either row's chosen count.
        QTest::newRow("a device it is not newer for") << QList<int>{3, 5, 13} << QStringList{"4 1/2 1", "7 0/2 0"};
        QTest::newRow("all it is newer for") << QList<int>{3, 9} << QStringList{"4 1/2 1", "7 1/2 1"};
    }
    void deviceImageRows()
    {
        QFETCH(QList<int>, chosen);
        QFETCH(QStringList, rows);
        Radios radios;
        FirmwareClasses classes;
        classifyContainers({namedImage("four"), namedImage("six"), namedImage("seven")}, masterOfHardware14(40),
                           radios.all(), true, classes);
        QStringList shown;
        // Rows are built from the classified device images, all devices and the chosen ones, under
        // master type 40.
        for (const FirmwareRow &row : deviceFirmwareRows(classes.deviceFirmwares, radios.all(), radios.of(chosen), 40))
            shown << QStringLiteral("%1 %2/%3 %4").arg(row.header.deviceType).arg(row.chosen).arg(row.fitting).arg(
                int(row.state()));
        // Sorted, so the row order is not part of the expectation.
        shown.sort();
        QCOMPARE(shown, rows);
        // Two fitting devices of two chosen give Checked, and none of none gives Unchecked.
        QCOMPARE(checkStateOf(2, 2), Qt::Checked);
        QCOMPARE(checkStateOf(0, 0), Qt::Unchecked);
    }

    // The image stored in the master: the online devices it fits, ticked
    // when it is newer for them unless the window kept another tick.
    void storedImage_data()
    {
        QTest::addColumn<QList<int>>("keptTicked");
        QTest::addColumn<QList<int>>("keptUnticked");
        QTest::addColumn<QList<int>>("ticked");
        // 3 is ticked as the newer one; 5 already runs 1.06.
        QTest::newRow("newer ones") << QList<int>{} << QList<int>{} << QList<int>{3};
        // The kept ticks override the default: 5 ticked, 3 unticked.
        QTest::newRow("kept ticks") << QList<int>{5} << QList<int>{3} << QList<int>{5};
        // Offline 7 is never listed, so its kept tick is ignored and 3 keeps its default tick.
        QTest::newRow("a tick kept of an offline device") << QList<int>{7} << QList<int>{} << QList<int>{3};
    }
    void storedImage()
    {
        QFETCH(QList<int>, keptTicked);
        QFETCH(QList<int>, keptUnticked);
        QFETCH(QList<int>, ticked);
        Radios radios;
        // Keyed by radio address, relying on deviceId() being that address.
        QHash<int, bool> kept;
        for (const int radio : keptTicked)
            kept.insert(radio, true);
        for (const int radio : keptUnticked)
            kept.insert(radio, false);
        QList<int> listed;
        QList<int> tickedNow;
        // Each entry pairs a listed device with whether it is ticked.
        for (const auto &device : storedImageDevices(namedImage("four")->fileHeader(), radios.all(), kept, 40)) {
            listed << device.first->deviceId();
            if (device.second)
                tickedNow << device.first->deviceId();
        }
        // Only the online type-4 devices: 7 is offline and the rest are of other types.
        QCOMPARE(listed, (QList<int>{3, 5}));
        QCOMPARE(tickedNow, ticked);
    }

    void storedImageKinds_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("hardware");
        QTest::addColumn<int>("kind");
        // All headers here carry firmware 0x0100; only the type and hardware vary.
        QTest::newRow("erased") << 0 << 0 << int(StoredImage::None);
        QTest::newRow("erased, hardware 0x00FF") << 0 << 0x00FF << int(StoredImage::None);
        QTest::newRow("radio of the first model") << 0 << 0x0100 << int(StoredImage::ForDevices);
        QTest::newRow("kernel") << 45 << 0x0E00 << int(StoredImage::Kernel);
        // Hardware 0 yields None for type 0 only; a type-4 header with hardware 0 still counts as
        // ForDevices.
        QTest::newRow("a device image") << 4 << 0 << int(StoredImage::ForDevices);
    }
    void storedImageKinds()
    {
        QFETCH(int, type);
        QFETCH(int, hardware);
        QFETCH(int, kind);
        QCOMPARE(int(storedImageKind(header(type, quint16(hardware), 0x0100))), kind);
    }

    // "Select all": the newest image for each type and hardware, the build
    // number deciding between equal firmwares, the first row between equal ones.
    void newestPerTargets_data()
    {
        QTest::addColumn<QList<HUBRO32BootSectionHeader_t>>("rows");
        QTest::addColumn<QList<int>>("chosen");
        // The result lists row indices.
        QTest::newRow("one each") << QList<HUBRO32BootSectionHeader_t>{header(4, 0x0100, 0x0105),
                                                                      header(7, 0x0100, 0x0101)}
                                  << QList<int>{0, 1};
        // 0x0201 is 2.1 and 0x0110 is 1.16. 2.1 is the highest, so row 1 wins over both.
        QTest::newRow("newer firmware") << QList<HUBRO32BootSectionHeader_t>{header(4, 0x0100, 0x0105),
                                                                            header(4, 0x0100, 0x0201),
                                                                            header(4, 0x0100, 0x0110)}
                                        << QList<int>{1};
        QTest::newRow("build number") << QList<HUBRO32BootSectionHeader_t>{header(4, 0x0100, 0x0105, 3),
                                                                          header(4, 0x0100, 0x0105, 7)}
                                      << QList<int>{1};
        QTest::newRow("equal rows") << QList<HUBRO32BootSectionHeader_t>{header(4, 0x0100, 0x0105, 3),
                                                                        header(4, 0x0100, 0x0105, 3)}
                                    << QList<int>{0};
        // The two hardware versions form separate groups. The expected order is {1, 0}, with the
        // hardware 1.0 row first although it is listed second.
        QTest::newRow("other hardware apart") << QList<HUBRO32BootSectionHeader_t>{header(4, 0x0200, 0x0105),
                                                                                  header(4, 0x0100, 0x0101)}
                                              << QList<int>{1, 0};
    }
    void newestPerTargets()
    {
        QFETCH(QList<HUBRO32BootSectionHeader_t>, rows);
        QFETCH(QList<int>, chosen);
        // The global qualifier is needed because this slot has the same name and would otherwise
        // be found first inside the class.
        QCOMPARE(::newestPerTargets(rows), chosen);
    }

    // "Update" with files: the master's outdated section is asked of alone;
    // outdated devices once for the device images until a "to all" answer;
    // "no to all" keeps what was planned before it. Each image goes to the
    // chosen devices it fits.
    void batchPlan_data()
    {
        QTest::addColumn<QList<OutdatedAnswer>>("answers");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<QStringList>("planned"); // "type: devices"
        // The display name given to the master's radio image in choice.firmwares; it is asked of
        // without " (to all)".
        const QString radio = QStringLiteral("HUBRO125 RADIO");
        const QString four = QStringLiteral("four (to all)");
        const QString seven = QStringLiteral("seven (to all)");
        using A = OutdatedAnswer;
        // The master's radio goes to address 1. Type 4 goes to 3 and 5, and type 7 to 9 and 13,
        // with 5 and 13 running the same firmware as the file.
        QTest::newRow("yes to each") << QList<A>{A::Yes, A::Yes, A::Yes} << QStringList{radio, four, seven}
                                     << QStringList{"40: 1", "4: 3 5", "7: 9 13"};
        // YesToAll on "four" plans "seven" as well without asking of it.
        QTest::newRow("no to the master, yes to all") << QList<A>{A::No, A::YesToAll} << QStringList{radio, four}
                                                      << QStringList{"4: 3 5", "7: 9 13"};
        // NoToAll drops "four" and everything after it, but keeps the radio planned earlier.
        QTest::newRow("no to all") << QList<A>{A::Yes, A::NoToAll} << QStringList{radio, four}
                                   << QStringList{"40: 1"};
        // No on "four" drops only that image; "seven" is still asked of and planned.
        QTest::newRow("no to one") << QList<A>{A::Yes, A::No, A::Yes} << QStringList{radio, four, seven}
                                   << QStringList{"40: 1", "7: 9 13"};
    }
    void batchPlan()
    {
        QFETCH(QList<OutdatedAnswer>, answers);
        QFETCH(QStringList, asked);
        QFETCH(QStringList, planned);
        Radios radios;
        deviceInfo_t masterInfo;
        masterInfo.radioAddress = 1;
        // Address 1 is what the planned "40: 1" line expects for the master.
        DeviceItem masterItem(masterInfo, false);
        BatchChoice choice;
        choice.master = masterOfHardware14(40);
        choice.masterItem = &masterItem;
        choice.devices = radios.of({3, 5, 9, 13});
        // The master runs radio 2.0: the file's 1.0 is outdated.
        const pVORL radioImage = namedImage("radio");
        // The master's radio section, mapped to 0 as classifying gives an older radio.
        choice.masterSections[radioImage] = 0;
        const pVORL fourImage = namedImage("four");
        const pVORL sevenImage = namedImage("seven");
        // Device images mapped to 1, as classifying gives for images with an online device.
        choice.deviceFirmwares[fourImage] = 1;
        choice.deviceFirmwares[sevenImage] = 1;
        choice.deviceFirmwares[namedImage("six")] = 0; // no online device: never asked of nor planned
        // Gives each header the name used in the questions, which the user.asked expectations
        // match.
        choice.firmwares = {{radioImage->fileHeader(), QStringLiteral("HUBRO125 RADIO")},
                            {fourImage->fileHeader(), QStringLiteral("four")},
                            {sevenImage->fileHeader(), QStringLiteral("seven")}};
        OutdatedAnswers user(answers);
        QStringList shown;
        // user lives on the stack until the end of this slot, outliving the captured lambda.
        const FirmwareMap map = planBatch(choice, user.ask());
        // Entries are compared in the order the map returns them.
        for (const FirmwareMap::Entry &entry : map.entries()) {
            QString line = QString::number(entry.first->deviceType()) + QLatin1Char(':');
            for (const int number : numbersOf(entry.second))
                line += QLatin1Char(' ') + QString::number(number);
            shown << line;
        }
        QCOMPARE(user.asked, asked);
        QCOMPARE(shown, planned);
    }

    // "Update" from the stored image: the devices it is newer for without a
    // word; any it is not newer for is asked of once, and only "yes" sends all.
    void storedImagePlan_data()
    {
        QTest::addColumn<QList<int>>("chosen");
        QTest::addColumn<QList<OutdatedAnswer>>("answers");
        QTest::addColumn<int>("questions");
        QTest::addColumn<QList<int>>("sent"); // -1: nothing sent
        using A = OutdatedAnswer;
        // Device 3 runs 1.05, older than the image's 1.06, so it is sent without a question.
        QTest::newRow("newer only") << QList<int>{3} << QList<A>{} << 0 << QList<int>{3};
        // Device 5 runs 1.06. One question covers it, and Yes sends both 3 and 5.
        QTest::newRow("outdated, yes") << QList<int>{3, 5} << QList<A>{A::Yes} << 1 << QList<int>{3, 5};
        QTest::newRow("outdated, no") << QList<int>{3, 5} << QList<A>{A::No} << 1 << QList<int>{-1};
        // YesToAll is not taken as yes here: nothing is sent.
        QTest::newRow("outdated, yes to all is no answer here") << QList<int>{5} << QList<A>{A::YesToAll} << 1
                                                                << QList<int>{-1};
    }
    void storedImagePlan()
    {
        QFETCH(QList<int>, chosen);
        QFETCH(QList<OutdatedAnswer>, answers);
        QFETCH(int, questions);
        QFETCH(QList<int>, sent);
        Radios radios;
        OutdatedAnswers user(answers);
        // An empty optional means nothing is sent; it is mapped to {-1} below.
        const std::optional<QList<DeviceItem *>> devices =
            planStoredImage(namedImage("four")->fileHeader(), radios.of(chosen), 40, user.ask());
        QCOMPARE(user.asked.size(), questions);
        QCOMPARE(devices ? numbersOf(*devices) : QList<int>{-1}, sent);
    }
};

// QTEST_MAIN supplies main(). Because the Q_OBJECT class is defined in this .cpp file, its moc
// output must be included at the end.
QTEST_MAIN(FirmwareMatchingTest)
#include "tst_firmwarematching.moc"
