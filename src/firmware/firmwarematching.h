#pragma once

// Which targets a firmware container may go to: a radio device of the master
// or one of the master's own sections. Pure functions of a header and small
// descriptions of the device and the master.

#include "bootsectionheader.h"
#include "firmwaremap.h"
#include "vorl.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVersionNumber>

#include <functional>
#include <map>
#include <optional>

class DeviceItem;
class HubroItem;

// The device type of the kernel image: the master's whole software.
constexpr int KernelType = 45;
// Device types whose containers are ignored wherever containers are looked at.
const QList<int> &skippedDeviceTypes();
// Device types of the master's own sections.
const QList<int> &masterSectionTypes();
// The master's own device types: their firmware goes to the master, not to radio devices.
bool isMasterDeviceType(int type);

struct MasterFacts
{
    int type = 0;                        // the master's device-type code
    int hardwareMajor = 0;
    QVersionNumber hardware;
    QVersionNumber radioFirmware;        // the radio part's firmware version
    QVersionNumber coreFirmware;         // the core's firmware version
    int buildNumber = 0;                 // of the radio part
    quint32 coreBuildTime = 0;           // of the core's stored image
};

struct DeviceFacts
{
    int type = 0;                        // low byte of the device-type code
    QVersionNumber hardware;
    QVersionNumber firmware;
    int buildNumber = 0;
};

MasterFacts masterFactsOf(const HubroItem *master);
DeviceFacts deviceFactsOf(const DeviceItem *device);

// Radio and core section types of a master of this type.
QList<int> radioSectionTypes(int masterType);
QList<int> coreSectionTypes(int masterType);

enum MatchLevel { NotForDevice = 0, IncompatibleHardware = 1, NotNewer = 2, Newer = 3 };

// How a firmware fits one radio device: 0 other type, 1 incompatible
// hardware, 2 compatible but not newer, 3 newer.
int matchLevel(const HUBRO32BootSectionHeader_t &header, const DeviceFacts &device, int masterType);
// A radio section (types 0, 40, 43) that the master can take.
bool fitsMasterRadio(const HUBRO32BootSectionHeader_t &header, const MasterFacts &master);
// A radio or core section that fits the master.
bool isMasterSectionFor(const HUBRO32BootSectionHeader_t &header, const MasterFacts &master);

// The devices whose hardware an image fits: whether there is one, whether
// one of them is online, the online ones, and those it is newer for, in order.
struct DeviceFit
{
    bool any = false;
    bool online = false;
    QList<DeviceItem *> onlineDevices;
    QList<DeviceItem *> newerFor;
};
DeviceFit fitDevices(const HUBRO32BootSectionHeader_t &header, const QList<DeviceItem *> &devices, int masterType);

// A version as one number: major * 256 + minor (missing segments count 0).
inline int packedVersion(const QVersionNumber &version)
{
    return version.majorVersion() * 256 + version.minorVersion();
}

// Firmware files read for the batch window: the containers of each file in
// file order, or the first file that cannot be used and why.
struct FirmwareFiles
{
    QList<QList<pVORL>> containers;
    // Empty when every file was read; otherwise the box's text, title and
    // informative text (the file's name and the reason).
    QString fault;
    QString faultTitle;
    QString reason;
    bool withoutFirmware = false; // the file was read but holds no firmware
    bool ok() const { return fault.isEmpty(); }
};
FirmwareFiles readFirmwareFiles(const QStringList &paths);

// Whether any container of the files can go to the master (a section of its
// kind, the kernel) or is at least as new as what one of the devices runs.
bool hasUsableFirmware(const QList<QList<pVORL>> &files, const MasterFacts &master,
                       const QList<DeviceFacts> &devices);

// A master section (kind 0 radio, 1 core) against what the master runs:
// newer than it, or older (outdated).
bool masterSectionNewer(const HUBRO32BootSectionHeader_t &header, int kind, const HubroItem *master);
bool masterSectionOutdated(const HUBRO32BootSectionHeader_t &header, int kind, const MasterFacts &master);

// How the firmware windows name an image: "<type> hw <major> fw <version>",
// then the build time of a header or the date and time of a container.
QString firmwareLabelText(int typeCode, const QString &hardware, const QString &firmware);
QString firmwareHeaderText(const HUBRO32BootSectionHeader_t &header);
QString firmwareImageText(const pVORL &firmware);

// ---------------------------------------------------------------- the batch window's plan

// The devices of a connection that are there (an item being removed is not).
QList<DeviceItem *> presentDevices(const QList<DeviceItem *> &devices);

// Containers in a steady order: by their raw header, then one container
// before another with the same header.
struct ContainerOrder
{
    bool operator()(const pVORL &a, const pVORL &b) const;
};
using ContainerMap = std::map<pVORL, int, ContainerOrder>;

// What the loaded files hold for a master and its devices.
struct FirmwareClasses
{
    ContainerMap masterSections;  // each with its kind: 0 radio, 1 core
    ContainerMap deviceFirmwares; // each with 1 when a device it fits is online, else 0
    QList<DeviceItem *> newerFor; // the online devices an image is newer for, once each
};

// A kernel image among the containers: passed over (not asked outside the
// user's load, nor of a master of the first model), not for this master's
// hardware, or offered to the user.
enum class KernelImage { None, PassedOver, Incompatible, Offered };
struct KernelFound
{
    KernelImage kind = KernelImage::None;
    pVORL image;
};

// Adds what a file's containers hold to `classes`, in the file's order,
// up to a kernel image (the file's classification ends there). `asking`:
// the user loads the files and can be asked of the kernel image.
KernelFound classifyContainers(const QList<pVORL> &containers, const MasterFacts &master,
                               const QList<DeviceItem *> &devices, bool asking, FirmwareClasses &classes);

// The check of a row standing for `of` items, `chosen` of them ticked.
Qt::CheckState checkStateOf(int chosen, int of);

// A row of the firmware table: an image, the online devices it fits and,
// of those, the chosen ones it is newer for.
struct FirmwareRow
{
    HUBRO32BootSectionHeader_t header;
    int fitting = 0;
    int chosen = 0;
    Qt::CheckState state() const { return checkStateOf(chosen, fitting); }
};
// The device images' rows, in the map's order; an image that fits no online
// device has none.
QList<FirmwareRow> deviceFirmwareRows(const ContainerMap &deviceFirmwares, const QList<DeviceItem *> &devices,
                                      const QList<DeviceItem *> &chosen, int masterType);

// The online devices the image stored in the master fits, each ticked as
// `kept` says by device number, otherwise when the image is newer for it.
QList<QPair<DeviceItem *, bool>> storedImageDevices(const HUBRO32BootSectionHeader_t &stored,
                                                    const QList<DeviceItem *> &devices, const QHash<int, bool> &kept,
                                                    int masterType);

// What the master keeps in its flash: nothing, the kernel, or an image for devices.
enum class StoredImage { None, Kernel, ForDevices };
StoredImage storedImageKind(const HUBRO32BootSectionHeader_t &stored);

// Images for the same targets: the same device type and hardware.
bool sameTargets(const HUBRO32BootSectionHeader_t &a, const HUBRO32BootSectionHeader_t &b);
// The same row of the firmware table: same targets, firmware, build number and time.
bool sameFirmwareRow(const HUBRO32BootSectionHeader_t &a, const HUBRO32BootSectionHeader_t &b);
// "Select all": of the rows' images, the newest (firmware, then build number)
// for each device type and hardware; their indexes, by type and hardware.
QList<int> newestPerTargets(const QList<HUBRO32BootSectionHeader_t> &headers);
// The container of a device image shown as this header; none when none is.
pVORL containerOf(const ContainerMap &containers, const HUBRO32BootSectionHeader_t &header);

// The answer to "the selected software is outdated".
enum class OutdatedAnswer { NotAsked = -1, No = 0, Yes = 1, NoToAll = 2, YesToAll = 3 };

// Asked before an image goes to targets that run it or a newer one: the
// image's name as the window shows it; `many` offers the "to all" answers.
struct OutdatedQuestion
{
    QString name;
    bool many = false;
};
using AskOutdated = std::function<OutdatedAnswer(const OutdatedQuestion &question)>;

// What the user chose in the batch window, with what its files hold.
struct BatchChoice
{
    struct Firmware
    {
        HUBRO32BootSectionHeader_t header;
        QString name;
    };
    QList<Firmware> firmwares;    // the chosen rows, in the table's order
    ContainerMap masterSections;  // as classified
    ContainerMap deviceFirmwares;
    QList<DeviceItem *> devices;  // the chosen devices
    MasterFacts master;
    DeviceItem *masterItem = nullptr; // the target of the master's sections
};

// The images and their targets for the chosen rows. The master's outdated
// sections are asked of each; the outdated devices once for all device
// images until a "to all" answer; "no to all" keeps what was planned before it.
FirmwareMap planBatch(const BatchChoice &choice, const AskOutdated &ask);

// The devices to update from the image stored in the master: those it is
// newer for; all of them once the user accepts it for those it is not newer
// for; none (nullopt) when the user refuses.
std::optional<QList<DeviceItem *>> planStoredImage(const HUBRO32BootSectionHeader_t &stored,
                                                   const QList<DeviceItem *> &devices, int masterType,
                                                   const AskOutdated &ask);
