/*
 * Decides which firmware images fit the master and its radio devices, and plans a batch from them.
 * Fact structs copied from the master and device items feed matchLevel, which ranks one image
 * header against one device. The per-master-type section lists decide which images are master
 * sections. readFirmwareFiles loads the containers and stops at the first bad file.
 * classifyContainers splits them into master sections and device firmwares, and the row builders
 * and planBatch then turn a chosen subset into a map from image to targets. Outdated images are
 * put to the caller through the AskOutdated callback.
 */
#include "firmwarematching.h"

#include "appglobals.h"
#include "deviceitem.h"
#include "hubroitem.h"
#include "versiontext.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QFileInfo>

#include <algorithm>

// Containers of these device types are passed over by hasUsableFirmware and classifyContainers.
const QList<int> &skippedDeviceTypes()
{
    static const QList<int> types{35, 36, 37, 38, 39, 58, 59, 61, 62};
    return types;
}

const QList<int> &masterSectionTypes()
{
    static const QList<int> types{0, 1, 40, 41, 42, 43, 44, 141};
    return types;
}

bool isMasterDeviceType(int type)
{
    // Type 45 counts as a master type in addition to every section type.
    return type == 45 || masterSectionTypes().contains(type);
}

MasterFacts masterFactsOf(const HubroItem *master)
{
    MasterFacts facts;
    // A null master gives default-constructed facts.
    if (!master)
        return facts;
    // Only the low byte of the type is kept, since matching compares it with the header's
    // deviceType.
    facts.type = master->deviceType() & 0xFF;
    facts.hardwareMajor = master->hardwareVersion().majorVersion();
    facts.hardware = master->hardwareVersion();
    facts.radioFirmware = master->radioFirmwareVersion();
    facts.coreFirmware = master->firmwareVersion();
    facts.buildNumber = master->buildNumber();
    // This header value is kept as coreBuildTime, which masterSectionOutdated compares with an
    // image's build time.
    facts.coreBuildTime = quint32(master->firmwareHeaderValue(1));
    return facts;
}

DeviceFacts deviceFactsOf(const DeviceItem *device)
{
    DeviceFacts facts;
    if (!device)
        return facts;
    facts.type = device->deviceType() & 0xFF;
    facts.hardware = device->hardwareVersion();
    facts.firmware = device->firmwareVersion();
    facts.buildNumber = device->buildNumber();
    return facts;
}

QList<int> radioSectionTypes(int masterType)
{
    // For example, master type 44 has radio sections {40, 43} and core sections {41, 44}; types 0
    // and 1 each have a single section of each kind.
    if (masterType == 0 || masterType == 1)
        return {0};
    if (masterType == 44)
        return {40, 43};
    return {40, 43, 42};
}

QList<int> coreSectionTypes(int masterType)
{
    if (masterType == 0 || masterType == 1)
        return {1};
    return {41, 44};
}

int matchLevel(const HUBRO32BootSectionHeader_t &header, const DeviceFacts &device, int masterType)
{
    // The checks run in this order: type, per-type hardware rules, hardware major, packed firmware
    // version, then build number.
    if ((device.type & 0xFF) != header.deviceType)
        return NotForDevice;
    const QVersionNumber fileHardware = versionOfPackedWord(header.hardwareVersion);
    // For type 13, hardware 2.6 and a file built for 2.6 must go together; either one without the
    // other is incompatible.
    if (device.type == 13) {
        const QVersionNumber special(2, 6);
        const bool deviceSpecial = device.hardware.majorVersion() == 2 && device.hardware.minorVersion() == 6;
        const bool fileSpecial = fileHardware == special;
        if (deviceSpecial != fileSpecial)
            return IncompatibleHardware;
    } else if (device.type == 30) {
        // For type 30, hardware from 1.2 on rejects files whose packed firmware version is below
        // 0x0103.
        if (packedVersion(device.hardware) >= packedVersion(QVersionNumber(1, 2)) && header.firmwareVersion < 0x0103)
            return IncompatibleHardware;
    }
    // The header keeps the hardware major in the high byte of its packed word.
    if (device.hardware.majorVersion() != (header.hardwareVersion >> 8))
        return IncompatibleHardware;
    const int deviceFirmware = packedVersion(device.firmware);
    if (deviceFirmware < header.firmwareVersion)
        return Newer;
    if (deviceFirmware > header.firmwareVersion)
        return NotNewer;
    // For master type 0, an equal firmware version is never Newer, whatever the build numbers.
    if (masterType == 0)
        return NotNewer;
    // For example, equal versions with device build 5 and file build 7 give Newer; with builds 7
    // and 7 they give NotNewer.
    return device.buildNumber < header.buildNumber ? Newer : NotNewer;
}

bool fitsMasterRadio(const HUBRO32BootSectionHeader_t &header, const MasterFacts &master)
{
    switch (header.deviceType) {
    case 40:
    case 43:
        // Types 40 and 43 fit any master except type 0.
        return master.type != 0;
    case 0:
        // Type 0 fits only a type 0 master whose radio firmware major is not 255, and not at all
        // when flag bit 0 is set and the hardware major is below 9.
        return master.type == 0 && master.radioFirmware.majorVersion() != 255
               && !((header.flags & 0x01) && master.hardwareMajor < 9);
    default:
        return false;
    }
}

bool isMasterSectionFor(const HUBRO32BootSectionHeader_t &header, const MasterFacts &master)
{
    switch (header.deviceType) {
    case 0:
    case 40:
    case 43:
        return fitsMasterRadio(header, master);
    case 1:
    case 41:
    case 141:
    case 44:
        // Core sections fit only when their hardware major equals the master's.
        return (header.hardwareVersion >> 8) == master.hardwareMajor;
    default:
        return false;
    }
}

DeviceFit fitDevices(const HUBRO32BootSectionHeader_t &header, const QList<DeviceItem *> &devices, int masterType)
{
    DeviceFit fit;
    for (DeviceItem *device : devices) {
        const int level = matchLevel(header, deviceFactsOf(device), masterType);
        // Images that are not for the device, or that have incompatible hardware, do not count as
        // fitting.
        if (level <= IncompatibleHardware)
            continue;
        // Online once any fitting device is: an offline device examined last
        // must not drop the image from the run.
        fit.any = true;
        if (device->isOnline()) {
            fit.online = true;
            fit.onlineDevices << device;
            // newerFor holds only online devices for which the image is newer.
            if (level == Newer)
                fit.newerFor << device;
        }
    }
    return fit;
}

// The texts are the batch window's: it shows them.
FirmwareFiles readFirmwareFiles(const QStringList &paths)
{
    FirmwareFiles read;
    // Clears the containers read so far, so a failing file leaves the whole result empty; it
    // returns a copy of read. The texts are stored untranslated by QT_TRANSLATE_NOOP and
    // translated only here.
    const auto fail = [&read](const char *fault, const char *title, const QString &reason) {
        read.containers.clear();
        read.fault = QCoreApplication::translate("CompositeUpdate", fault);
        read.faultTitle = QCoreApplication::translate("CompositeUpdate", title);
        read.reason = reason;
        return read;
    };
    const auto reasonOf = [](const QString &name, const QString &reason) {
        return QCoreApplication::translate("CompositeUpdate", "%1: %2").arg(name, reason);
    };
    for (const QString &file : paths) {
        const QString name = QFileInfo(file).fileName();
        try {
            // loadCombinedFirmware reports failures by throwing; the first file that fails ends
            // the loop.
            const QList<pVORL> containers = loadCombinedFirmware(file, false);
            // An empty file, or containers without a data line: nothing to send to anything.
            const bool empty = std::none_of(containers.cbegin(), containers.cend(),
                                            [](const pVORL &container) { return !container->lines().isEmpty(); });
            if (empty) {
                qWarning().noquote() << QStringLiteral("No firmware in %1").arg(file);
                read.withoutFirmware = true;
                return fail(
                    QT_TRANSLATE_NOOP("CompositeUpdate", "No firmware in the file"),
                    QT_TRANSLATE_NOOP("CompositeUpdate", "Firmware update file open"),
                    reasonOf(name, QCoreApplication::translate("CompositeUpdate", "the file holds no firmware")));
            }
            read.containers << containers;
        } catch (const bad_format_exception &e) {
            qWarning().noquote() << QStringLiteral("bad_format_exception: ") + e.message();
            return fail(QT_TRANSLATE_NOOP("CompositeUpdate", "Wrong VORL file format"),
                        QT_TRANSLATE_NOOP("CompositeUpdate", "VORL format error"),
                        reasonOf(name, e.message().trimmed()));
        } catch (const vorl_exception &e) {
            qWarning().noquote() << QStringLiteral("Error loading firmware: %1").arg(e.message());
            // The reader's reason (a file too large, not a regular file) is in the detail.
            QString reason = reasonOf(name, e.message());
            // The detail, when there is one, goes on its own line under the reason.
            if (!e.detail().isEmpty())
                reason += QLatin1Char('\n') + e.detail();
            return fail(QT_TRANSLATE_NOOP("CompositeUpdate", "Error loading firmware"),
                        QT_TRANSLATE_NOOP("CompositeUpdate", "Firmware update file open"), reason);
        }
    }
    return read;
}

bool hasUsableFirmware(const QList<QList<pVORL>> &files, const MasterFacts &master,
                       const QList<DeviceFacts> &devices)
{
    // The section types of both kinds for this master, used to accept master sections below.
    const QList<int> sections = radioSectionTypes(master.type) + coreSectionTypes(master.type);
    for (const QList<pVORL> &containers : files) {
        for (const pVORL &container : containers) {
            const int type = container->deviceType();
            if (skippedDeviceTypes().contains(type))
                continue;
            // A kernel image counts as usable whatever the master.
            if (type == KernelType)
                return true;
            if (isMasterSectionFor(container->fileHeader(), master) && sections.contains(type))
                return true;
            // NotNewer or better means the image fits a device even when it is not newer, which is
            // enough to call the files usable.
            for (const DeviceFacts &device : devices)
                if (matchLevel(container->fileHeader(), device, master.type) >= NotNewer)
                    return true;
        }
    }
    return false;
}

bool masterSectionNewer(const HUBRO32BootSectionHeader_t &header, int kind, const HubroItem *master)
{
    if (!master)
        return false;
    // Kind 0 compares the running version first; on an equal version, either a lower build number
    // or a lower header value 0 than the image's build time makes the image newer.
    if (kind == 0) {
        const quint16 running = master->mk1FirmwareVersion();
        if (running < header.firmwareVersion)
            return true;
        return running == header.firmwareVersion
               && (master->buildNumber() < header.buildNumber
                   || master->firmwareHeaderValue(0) < qint64(header.buildTime));
    }
    // Any kind other than 0 compares the upload flag with the build number and header value 1 with
    // the build time.
    return master->uploadFlag() < header.buildNumber || master->firmwareHeaderValue(1) < qint64(header.buildTime);
}

bool masterSectionOutdated(const HUBRO32BootSectionHeader_t &header, int kind, const MasterFacts &master)
{
    // Kind 1 checks the core firmware; any other kind checks the radio firmware.
    const int running = packedVersion(kind == 1 ? master.coreFirmware : master.radioFirmware);
    // A running version above the image's makes the image outdated, and a lower one does not.
    // Equal versions are decided by build number for kind 0 and by build time otherwise.
    if (running > header.firmwareVersion)
        return true;
    if (running < header.firmwareVersion)
        return false;
    if (kind == 0)
        return master.buildNumber > header.buildNumber;
    return master.coreBuildTime > header.buildTime;
}

QString firmwareLabelText(int typeCode, const QString &hardware, const QString &firmware)
{
    // deviceTypeName answers "Unknown type: %1" past the table's last code.
    return deviceTypeName(typeCode) + QLatin1Char(' ') + QCoreApplication::translate("UpdateStatusWidget", "hw ")
           + hardware + QLatin1Char(' ') + QCoreApplication::translate("UpdateStatusWidget", "fw ") + firmware;
}

QString firmwareHeaderText(const HUBRO32BootSectionHeader_t &header)
{
    // buildTime is read as seconds since the Unix epoch; the format string starts with a space to
    // separate the date from the label.
    const QDateTime built = QDateTime::fromSecsSinceEpoch(qint64(header.buildTime));
    return firmwareLabelText(header.deviceType, QString::number(header.hardwareVersion >> 8),
                             versionToString(versionOfPackedWord(header.firmwareVersion)))
           + built.toString(QStringLiteral(" (dd.MM.yyyy hh:mm:ss)"));
}

QString firmwareImageText(const pVORL &firmware)
{
    // A null image gives a fixed placeholder text instead of a label.
    if (!firmware)
        return QCoreApplication::translate("UpdateStatusWidget", "No information");
    return firmwareLabelText(firmware->deviceType(), QString::number(firmware->hardwareVersion().majorVersion()),
                             versionToString(firmware->firmwareVersion()))
           + QStringLiteral(" (") + firmware->date().toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char(' ')
           + firmware->time().toString(QStringLiteral("hh:mm:ss")) + QLatin1Char(')');
}

// ---------------------------------------------------------------- the batch window's plan

QList<DeviceItem *> presentDevices(const QList<DeviceItem *> &devices)
{
    QList<DeviceItem *> present;
    for (DeviceItem *device : devices) {
        const int state = device->connectionState();
        // Only connection states 1 to 3 are kept; 0 and anything above 3 are dropped and logged.
        if (state == 0 || state > 3) {
            qDebug() << "Removed device found";
            continue;
        }
        present << device;
    }
    return present;
}

bool ContainerOrder::operator()(const pVORL &a, const pVORL &b) const
{
    // A null container sorts as an empty header. Equal headers fall back to address order, so two
    // distinct containers with the same header stay distinct map keys.
    const QByteArray ha = a ? a->rawHeader() : QByteArray();
    const QByteArray hb = b ? b->rawHeader() : QByteArray();
    if (ha != hb)
        return ha < hb;
    return a.data() < b.data();
}

KernelFound classifyContainers(const QList<pVORL> &containers, const MasterFacts &master,
                               const QList<DeviceItem *> &devices, bool asking, FirmwareClasses &classes)
{
    for (const pVORL &container : containers) {
        const int type = container->deviceType();
        if (skippedDeviceTypes().contains(type))
            continue;
        if (type == KernelType) {
            // The first kernel container ends classification, and containers after it are not
            // classified. Without a master type other than 0, or when not asking, it is only
            // passed over.
            if (master.type == 0 || !asking)
                return {KernelImage::PassedOver, container};
            if (master.hardware != container->hardwareVersion())
                return {KernelImage::Incompatible, container};
            return {KernelImage::Offered, container};
        }
        if (isMasterSectionFor(container->fileHeader(), master)) {
            if (radioSectionTypes(master.type).contains(type))
                classes.masterSections[container] = 0;
            // A container is classed as a radio section (0) or a core section (1); master section
            // containers are still tried as device firmware below.
            if (coreSectionTypes(master.type).contains(type))
                classes.masterSections[container] = 1;
        }
        // A container listed twice is fitted only once.
        if (classes.deviceFirmwares.count(container) == 0) {
            const DeviceFit fit = fitDevices(container->fileHeader(), devices, master.type);
            if (fit.any)
                classes.deviceFirmwares[container] = fit.online ? 1 : 0;
            for (DeviceItem *device : fit.newerFor)
                if (!classes.newerFor.contains(device))
                    classes.newerFor << device;
        }
    }
    return {};
}

Qt::CheckState checkStateOf(int chosen, int of)
{
    // For example, 0 of 3 gives Unchecked, 2 of 3 PartiallyChecked, and 3 of 3 Checked.
    if (chosen <= 0)
        return Qt::Unchecked;
    return chosen >= of ? Qt::Checked : Qt::PartiallyChecked;
}

QList<FirmwareRow> deviceFirmwareRows(const ContainerMap &deviceFirmwares, const QList<DeviceItem *> &devices,
                                      const QList<DeviceItem *> &chosen, int masterType)
{
    QList<FirmwareRow> rows;
    for (const auto &entry : deviceFirmwares) {
        FirmwareRow row;
        row.header = entry.first->fileHeader();
        const DeviceFit fit = fitDevices(row.header, devices, masterType);
        // fitting counts online fitting devices. chosen counts only the chosen devices for which
        // the image is newer, so an image with no online fitting device gives no row.
        row.fitting = fit.onlineDevices.size();
        for (DeviceItem *device : fit.newerFor)
            if (chosen.contains(device))
                ++row.chosen;
        if (row.fitting > 0)
            rows << row;
    }
    return rows;
}

QList<QPair<DeviceItem *, bool>> storedImageDevices(const HUBRO32BootSectionHeader_t &stored,
                                                    const QList<DeviceItem *> &devices, const QHash<int, bool> &kept,
                                                    int masterType)
{
    QList<QPair<DeviceItem *, bool>> fitting;
    for (DeviceItem *device : devices) {
        if (!device->isOnline())
            continue;
        const int level = matchLevel(stored, deviceFactsOf(device), masterType);
        // A kept choice for the device id overrides the default, which checks the device only when
        // the image is newer.
        if (level > IncompatibleHardware)
            fitting << qMakePair(device, kept.value(device->deviceId(), level == Newer));
    }
    return fitting;
}

StoredImage storedImageKind(const HUBRO32BootSectionHeader_t &stored)
{
    // A type 0 header whose hardware word is 0 or 0x00FF counts as no stored image.
    if (stored.deviceType == 0 && (stored.hardwareVersion == 0 || stored.hardwareVersion == 0x00FF))
        return StoredImage::None;
    return stored.deviceType == KernelType ? StoredImage::Kernel : StoredImage::ForDevices;
}

bool sameTargets(const HUBRO32BootSectionHeader_t &a, const HUBRO32BootSectionHeader_t &b)
{
    return a.deviceType == b.deviceType && a.hardwareVersion == b.hardwareVersion;
}

bool sameFirmwareRow(const HUBRO32BootSectionHeader_t &a, const HUBRO32BootSectionHeader_t &b)
{
    return sameTargets(a, b) && a.firmwareVersion == b.firmwareVersion && a.buildNumber == b.buildNumber
           && a.buildTime == b.buildTime;
}

QList<int> newestPerTargets(const QList<HUBRO32BootSectionHeader_t> &headers)
{
    // The best row is kept per (device type, hardware word), and the result follows the map's key
    // order, not the row order.
    std::map<std::pair<int, int>, int> best;
    for (int row = 0; row < headers.size(); ++row) {
        const HUBRO32BootSectionHeader_t &h = headers.at(row);
        const auto found = best.emplace(std::make_pair(int(h.deviceType), int(h.hardwareVersion)), row);
        if (found.second)
            continue;
        const HUBRO32BootSectionHeader_t &b = headers.at(found.first->second);
        // For example, two rows for the same target with firmware 0x0101 and builds 4 and 6 keep
        // the build 6 row; a higher firmware version wins before builds are compared.
        if (h.firmwareVersion > b.firmwareVersion
            || (h.firmwareVersion == b.firmwareVersion && h.buildNumber > b.buildNumber))
            found.first->second = row;
    }
    QList<int> rows;
    for (const auto &entry : best)
        rows << entry.second;
    return rows;
}

pVORL containerOf(const ContainerMap &containers, const HUBRO32BootSectionHeader_t &header)
{
    for (const auto &entry : containers)
        if (entry.first->fileHeader() == header)
            return entry.first;
    return pVORL();
}

FirmwareMap planBatch(const BatchChoice &choice, const AskOutdated &ask)
{
    FirmwareMap map;
    OutdatedAnswer answer = OutdatedAnswer::NotAsked;
    // Outdated devices over every device image with an online device, not only the chosen rows'.
    int outdated = 0;
    // The outdated count covers only images marked as having an online fitting device.
    for (const auto &entry : choice.deviceFirmwares) {
        if (!entry.second)
            continue;
        for (DeviceItem *device : choice.devices)
            if (matchLevel(entry.first->fileHeader(), deviceFactsOf(device), choice.master.type) == NotNewer)
                ++outdated;
    }
    for (const BatchChoice::Firmware &firmware : choice.firmwares) {
        const HUBRO32BootSectionHeader_t &header = firmware.header;
        for (const auto &section : choice.masterSections) {
            if (section.first->fileHeader() != header)
                continue;
            // An outdated master section is asked about alone. Only No skips it, and the answer is
            // kept for the device images after it.
            if (masterSectionOutdated(header, section.second, choice.master)) {
                answer = ask({firmware.name, false});
                if (answer == OutdatedAnswer::No)
                    continue;
            }
            // A master section targets only the master item.
            map.insert(section.first, {choice.masterItem});
        }
        for (const auto &entry : choice.deviceFirmwares) {
            if (!entry.second || entry.first->fileHeader() != header)
                continue;
            QList<DeviceItem *> targets;
            // Targets include devices for which the image is not newer, not only those for which
            // it is.
            for (DeviceItem *device : choice.devices)
                if (matchLevel(header, deviceFactsOf(device), choice.master.type) > IncompatibleHardware)
                    targets << device;
            if (outdated > 0) {
                // A to-all answer is reused; any other answer is asked again for each device image
                // while any outdated device was counted. The second field is true when more than
                // one was counted.
                if (answer != OutdatedAnswer::NoToAll && answer != OutdatedAnswer::YesToAll)
                    answer = ask({firmware.name, outdated > 1});
                // No to all ends planning and keeps what was mapped so far.
                if (answer == OutdatedAnswer::NoToAll)
                    return map;
                if (answer == OutdatedAnswer::No)
                    continue;
            }
            // An image with no fitting device gets no entry.
            if (!targets.isEmpty())
                map.insert(entry.first, targets);
        }
    }
    return map;
}

std::optional<QList<DeviceItem *>> planStoredImage(const HUBRO32BootSectionHeader_t &stored,
                                                   const QList<DeviceItem *> &devices, int masterType,
                                                   const AskOutdated &ask)
{
    bool outdated = false;
    QList<DeviceItem *> newer;
    for (DeviceItem *device : devices) {
        const int level = matchLevel(stored, deviceFactsOf(device), masterType);
        if (level == NotNewer)
            outdated = true;
        else if (level == Newer)
            newer << device;
    }
    // For example, one newer device and one with an incompatible image give just the newer device,
    // without asking.
    if (!outdated)
        return newer;
    // Any answer but Yes gives nullopt, so nothing is updated.
    if (ask({deviceTypeName(stored.deviceType & 0xFF), false}) != OutdatedAnswer::Yes)
        return std::nullopt;
    // On Yes the whole list passed in is returned, not only the outdated and newer devices.
    return devices;
}
