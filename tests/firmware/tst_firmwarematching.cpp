// Which targets a firmware header fits: the match level against a radio
// device and the test of the master's own sections; reading the files of a
// batch and whether they hold anything for the master or its devices.
#include "containerbuilder.h"
#include "deviceitem.h"
#include "firmwarematching.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(DeviceFacts)
Q_DECLARE_METATYPE(MasterFacts)

namespace {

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

DeviceFacts device(int type, QVersionNumber hardware, QVersionNumber firmware, int build = 0)
{
    DeviceFacts d;
    d.type = type;
    d.hardware = hardware;
    d.firmware = firmware;
    d.buildNumber = build;
    return d;
}

MasterFacts master(int type, int hardwareMajor, QVersionNumber radio = QVersionNumber(1, 0))
{
    MasterFacts m;
    m.type = type;
    m.hardwareMajor = hardwareMajor;
    m.radioFirmware = radio;
    return m;
}

} // namespace

class FirmwareMatchingTest : public QObject
{
    Q_OBJECT
private slots:
    void levels_data()
    {
        QTest::addColumn<HUBRO32BootSectionHeader_t>("file");
        QTest::addColumn<DeviceFacts>("target");
        QTest::addColumn<int>("masterType");
        QTest::addColumn<int>("level");
        const QVersionNumber v12(1, 2);
        QTest::newRow("other type") << header(4, 0x0100, 0x0200) << device(5, {1, 0}, {1, 0}) << 40 << 0;
        QTest::newRow("type compared by its low byte") << header(12, 0x0100, 0x0200) << device(12 + 256, {1, 0}, {1, 0})
                                                        << 40 << 3;
        QTest::newRow("other hardware major") << header(4, 0x0200, 0x0200) << device(4, {1, 9}, {1, 0}) << 40 << 1;
        QTest::newRow("minor hardware ignored") << header(4, 0x0105, 0x0200) << device(4, {1, 0}, {1, 0}) << 40 << 3;
        QTest::newRow("device without hardware") << header(4, 0x0000, 0x0200) << device(4, {}, {1, 0}) << 40 << 3;
        QTest::newRow("1.10 against 1.9") << header(4, 0x0100, 0x0109) << device(4, {1, 0}, {1, 10}) << 40 << 2;
        QTest::newRow("1.10 against 2.0") << header(4, 0x0100, 0x0200) << device(4, {1, 0}, {1, 10}) << 40 << 3;
        QTest::newRow("equal, master 0, higher build") << header(4, 0x0100, 0x0105, 9) << device(4, {1, 0}, {1, 5}, 2)
                                                       << 0 << 2;
        QTest::newRow("equal, higher build in file") << header(4, 0x0100, 0x0105, 9) << device(4, {1, 0}, {1, 5}, 2)
                                                     << 40 << 3;
        QTest::newRow("equal, same build") << header(4, 0x0100, 0x0105, 2) << device(4, {1, 0}, {1, 5}, 2) << 40 << 2;
        QTest::newRow("equal, lower build in file") << header(4, 0x0100, 0x0105, 1) << device(4, {1, 0}, {1, 5}, 2)
                                                    << 40 << 2;
        QTest::newRow("30: hw 1.2, fw 1.2 file") << header(30, 0x0102, 0x0102) << device(30, v12, {1, 0}) << 40 << 1;
        QTest::newRow("30: hw 1.2, fw 1.3 file") << header(30, 0x0102, 0x0103) << device(30, v12, {1, 0}) << 40 << 3;
        QTest::newRow("30: hw 1.1, fw 1.2 file") << header(30, 0x0101, 0x0102) << device(30, {1, 1}, {1, 0}) << 40 << 3;
        QTest::newRow("30: hw 2.0, old file") << header(30, 0x0200, 0x0102) << device(30, {2, 0}, {1, 0}) << 40 << 1;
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
        QTest::newRow("0, 32-bit blocks, hw 8") << header(0, 0x0100, 0x0100, 0, 0x03) << master(0, 8) << false;
        QTest::newRow("0, 32-bit blocks, hw 9") << header(0, 0x0100, 0x0100, 0, 0x03) << master(0, 9) << true;
        QTest::newRow("core, same hardware") << header(41, 0x0300, 0x0100) << master(40, 3) << true;
        QTest::newRow("core 141, other hardware") << header(141, 0x0200, 0x0100) << master(40, 3) << false;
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

    void sectionTypesByMaster()
    {
        QCOMPARE(radioSectionTypes(0), QList<int>{0});
        QCOMPARE(coreSectionTypes(1), QList<int>{1});
        QCOMPARE(radioSectionTypes(44), (QList<int>{40, 43}));
        QCOMPARE(coreSectionTypes(44), (QList<int>{41, 44}));
        QCOMPARE(radioSectionTypes(40), (QList<int>{40, 43, 42}));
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
        QTest::newRow("two files") << QStringList{"good", "pair"} << QString() << QString() << 3;
        QTest::newRow("empty file") << QStringList{"good", "empty"} << "No firmware in the file"
                                    << "x1.vorl: the file holds no firmware" << 0;
        QTest::newRow("no data line") << QStringList{"bare"} << "No firmware in the file"
                                      << "x0.vorl: the file holds no firmware" << 0;
        QTest::newRow("a data line in one container") << QStringList{"bare+good"} << QString() << QString() << 2;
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
        const ContainerBuilder good = ContainerBuilder().type(4).record(recordV1(0x1000, "abcd"));
        const QByteArray end = "\n---END_OF_VORL---\n";
        QStringList paths;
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
            const QString path = dir.filePath(QStringLiteral("x%1.vorl").arg(paths.size()));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(bytes), qint64(bytes.size()));
            paths << path;
        }
        const FirmwareFiles read = readFirmwareFiles(paths);
        QCOMPARE(read.fault, fault);
        QCOMPARE(read.reason, reason);
        QCOMPARE(read.withoutFirmware, fault == QLatin1String("No firmware in the file"));
        int count = 0;
        for (const QList<pVORL> &file : read.containers)
            count += file.size();
        QCOMPARE(count, containers);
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
        QTest::newRow("another type") << 7 << quint16(0x0107) << false;
        QTest::newRow("master radio") << 40 << quint16(0x0107) << true;
        QTest::newRow("radio of the other master") << 0 << quint16(0x0107) << false;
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
        QCOMPARE(hasUsableFirmware({{container}}, master(40, 14), devices), usable);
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
        QTest::newRow("all") << QList<int>{3, 5, 7, 9} << true << true << QList<int>{3};
        QTest::newRow("offline last") << QList<int>{5, 3, 7} << true << true << QList<int>{3};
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
        const DeviceFit fit = fitDevices(header(4, 0x0100, 0x0106), devices, 40);
        QCOMPARE(fit.any, any);
        QCOMPARE(fit.online, online);
        QList<int> newer;
        for (const DeviceItem *device : fit.newerFor)
            newer << device->deviceId();
        QCOMPARE(newer, newerFor);
    }
};

QTEST_MAIN(FirmwareMatchingTest)
#include "tst_firmwarematching.moc"
