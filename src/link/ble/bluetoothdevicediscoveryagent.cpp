/*
 * Runs Bluetooth LE discovery through the Lookout library's functions. start() counts the run and,
 * when the build has the libraries, startWatching() loads and checks the library once per agent,
 * resolves its functions into m_api, initialises it and asks for adapter support. checkSupport()
 * reads the answer after a delay. With support, a poll timer steps through reading found devices
 * and starting advertisements, reading advertisements, asking for inactive devices to be removed,
 * and finally reading removals and finishing. Receivers may delete the agent inside a signal, so
 * each emit that can be followed by more work is guarded with a QPointer.
 */
#include "bluetoothdevicediscoveryagent.h"

#include "blelibraries.h"

#include <QDebug>
#include <QFileInfo>
#include <QPointer>

namespace {
BluetoothDeviceDiscoveryAgent::Timings &currentTimings()
{
    // Shared by every agent; the step is read when an agent is built and again at each run's
    // support check, and the delay before each support check.
    static BluetoothDeviceDiscoveryAgent::Timings timings;
    return timings;
}

// Separates the fields of each line the library hands out; a line must split into exactly three
// fields or it is skipped.
const QString Separator = QStringLiteral(";;");
} // namespace

void BluetoothDeviceDiscoveryAgent::setTimings(const Timings &timings)
{
    currentTimings() = timings;
}

BluetoothDeviceDiscoveryAgent::Timings BluetoothDeviceDiscoveryAgent::timings()
{
    return currentTimings();
}

BluetoothDeviceDiscoveryAgent::BluetoothDeviceDiscoveryAgent(QObject *parent)
    : DeviceDiscoveryAgent(parent)
    , m_pollTimer(this)
{
    m_pollTimer.setInterval(currentTimings().step);
    connect(&m_pollTimer, &QTimer::timeout, this, &BluetoothDeviceDiscoveryAgent::onPollTimer);
}

BluetoothDeviceDiscoveryAgent::~BluetoothDeviceDiscoveryAgent()
{
    qDebug().noquote() << QStringLiteral("BluetoothDeviceDiscoveryAgent::~BluetoothDeviceDiscoveryAgent()");
    m_pollTimer.stop();
    m_pollStep = 0;
    // finish() only when the functions were resolved; m_api holds nothing callable otherwise.
    if (m_bound)
        m_api.finish();
}

DiscoveredDevice BluetoothDeviceDiscoveryAgent::makeDevice(const QString &address)
{
    DiscoveredDevice device;
    // Every Bluetooth device gets the same fixed type, versions and flags; only the address
    // differs between them.
    device.serialNumber = 0;
    device.protocolVersion = 1;
    device.deviceType = 141;
    device.passwordEnabled = true;
    device.connectionType = Bluetooth;
    device.updateMode = 0;
    device.hardwareVersion = QVersionNumber(1, 0);
    device.mk2FirmwareVersion = QVersionNumber(1, 0);
    device.mk1FirmwareVersion = QVersionNumber(1, 0);
    device.address = address;
    device.modules = DiscoveredDevice::bluetooth;
    return device;
}

void BluetoothDeviceDiscoveryAgent::start()
{
    // Counted before anything else, so onPollTimer can tell whether a new run began while its
    // discoveryFinished was being handled.
    ++m_run;
    if (!BleLibraries::available()) {
        qWarning().noquote() << tr("Current OS do not support Bluetooth connection with device");
        // Every run ends with its discoveryFinished, or the dialog waits for ever.
        emit discoveryFinished(-1);
        return;
    }
    startWatching();
}

void BluetoothDeviceDiscoveryAgent::startWatching()
{
    // The library is found, loaded and resolved once per agent; later runs reuse m_api and skip
    // straight to init.
    if (!m_bound) {
        const BleLibraries::Found found = BleLibraries::find(QStringLiteral("Lookout"));
        // The file was in neither place; the path reported is the last one tried.
        if (!QFileInfo::exists(found.path)) {
            emit unavailable(tr("the library %1 was not found").arg(found.path));
            emit discoveryFinished(-1);
            qWarning().noquote() << QStringLiteral("Bluetooth device discovery agent can't start: file ") + found.path
                                        + QStringLiteral(" not found");
            return;
        }
        QString failure = found.refusal;
        // A refusal from find() is reported without any load attempt; otherwise load() writes its
        // own reason into failure.
        if (!failure.isEmpty() || !BleLibraries::load(m_library, found, &failure)) {
            emit unavailable(tr("the library %1 was not loaded: %2. The library and the folders on the way to it "
                                "must belong to you or to root, and nobody else may write to them")
                                 .arg(found.path, failure));
            emit discoveryFinished(-1);
            qWarning().noquote() << QStringLiteral("Bluetooth device discovery agent can't start: file ") + found.path
                                        + QStringLiteral(" not loaded: ") + failure;
            return;
        }
        qDebug().noquote() << QStringLiteral("BLE advertisement watcher DLL found ") + found.path;
        if (!resolveApi()) {
            emit unavailable(tr("the library %1 lacks functions this program needs").arg(found.path));
            emit discoveryFinished(-1);
            qWarning().noquote() << tr("Can't init BLE advertisement watcher");
            return;
        }
        m_bound = true;
    }
    m_api.init();
    m_api.checkBLESupport();
    // The adapter's answer is read only after the supportCheck delay, not right away.
    QTimer::singleShot(currentTimings().supportCheck, this, &BluetoothDeviceDiscoveryAgent::checkSupport);
}

bool BluetoothDeviceDiscoveryAgent::resolveApi()
{
    Api api;
    // Resolved into a local Api so m_api is assigned only when every function exists; the && chain
    // stops at the first missing name.
    const bool all = BleLibraries::resolve(m_library, api.init, "init") && BleLibraries::resolve(m_library, api.finish, "finish")
                     && BleLibraries::resolve(m_library, api.getBLESupport, "getBLESupport")
                     && BleLibraries::resolve(m_library, api.checkBLESupport, "checkBLESupport")
                     && BleLibraries::resolve(m_library, api.findDevices, "findDevices")
                     && BleLibraries::resolve(m_library, api.stopDeviceWatcher, "stopDeviceWatcher")
                     && BleLibraries::resolve(m_library, api.devWatcherStatus, "devWatcherStatus")
                     && BleLibraries::resolve(m_library, api.deviceCount, "deviceCount")
                     && BleLibraries::resolve(m_library, api.takeDevice, "takeDevice")
                     && BleLibraries::resolve(m_library, api.startAdvertisement, "startAdvertisement")
                     && BleLibraries::resolve(m_library, api.stopAdvertisement, "stopAdvertisement")
                     && BleLibraries::resolve(m_library, api.advWatcherStatus, "advWatcherStatus")
                     && BleLibraries::resolve(m_library, api.adverisementCount, "adverisementCount")
                     && BleLibraries::resolve(m_library, api.takeAdvertisement, "takeAdvertisement")
                     && BleLibraries::resolve(m_library, api.removeCount, "removeCount")
                     && BleLibraries::resolve(m_library, api.takeRemoved, "takeRemoved");
    if (!all) {
        qWarning().noquote() << QStringLiteral("Can't resolve BLE advertisement watcher API: ") + m_library.errorString();
        return false;
    }
    m_api = api;
    return true;
}

void BluetoothDeviceDiscoveryAgent::checkSupport()
{
    // 0 means the adapter is not ready and is asked again after another delay, 1 means no adapter,
    // 2 means no LE support, and 3 starts the search; anything else is reported with its number.
    const int support = m_api.getBLESupport();
    switch (support) {
    case 0:
        qWarning().noquote() << tr("Bluetooth adapter not ready");
        QTimer::singleShot(currentTimings().supportCheck, this, [this] {
            const int late = m_api.getBLESupport();
            // An adapter that answers only now is not searched in this run either.
            emit unavailable(late == 0 || late == 3 ? tr("the Bluetooth adapter did not answer in time (Rescan "
                                                         "asks again)")
                                                    : supportProblem(late));
            // The late answer itself is passed on, including 3.
            emit discoveryFinished(late);
        });
        break;
    case 1:
    case 2:
        emit unavailable(supportProblem(support));
        emit discoveryFinished(support);
        qWarning().noquote() << (support == 1 ? tr("Bluetooth adapter not found") : tr("BLE not supported"));
        break;
    case 3:
        qDebug().noquote() << tr("BLE supported");
        m_api.findDevices();
        m_pollStep = 0;
        // The interval is read again, so timings set after construction apply to this run.
        m_pollTimer.setInterval(currentTimings().step);
        m_pollTimer.start();
        break;
    default:
        emit unavailable(supportProblem(support));
        emit discoveryFinished(-1);
        qWarning().noquote() << tr("BLE support is unknown");
        break;
    }
}

QString BluetoothDeviceDiscoveryAgent::supportProblem(int support)
{
    switch (support) {
    case 1:
        return tr("no Bluetooth adapter was found");
    case 2:
        return tr("the Bluetooth adapter does not support Bluetooth LE");
    default:
        return tr("the Bluetooth adapter gave an answer this program does not know (%1)").arg(support);
    }
}

void BluetoothDeviceDiscoveryAgent::onPollTimer()
{
    QPointer<BluetoothDeviceDiscoveryAgent> self(this);
    // Post-increment runs steps 0, 1 and 2 once each, and the next tick takes the default branch,
    // which stops the timer until checkSupport resets the step.
    const int step = m_pollStep++;
    switch (step) {
    case 0:
        if (!readDevices())
            return;
        qDebug().noquote() << QStringLiteral("Device watcher stop");
        // The advertisement watcher started here is read by step 1 one interval later.
        m_api.startAdvertisement();
        break;
    case 1:
        if (!readAdvertisements())
            return;
        qDebug().noquote() << QStringLiteral("BLE advertisement watcher stop");
        break;
    case 2:
        emit removeInactive();
        break;
    default:
        // Stopped before any signal, so no further tick reaches a run that is ending.
        m_pollTimer.stop();
        if (!readRemoved())
            return;
        // The run number is noted before emitting, since a slot may call start() again.
        const int run = m_run;
        emit discoveryFinished(-1);
        // A run started from the end of this one has the library's new
        // context: that one is not let go. A later start makes its own.
        if (self && run == m_run && m_bound)
            m_api.finish();
        break;
    }
}

QStringList BluetoothDeviceDiscoveryAgent::takeAll(LookoutApi::DeviceCount count, LookoutApi::TakeDevice take) const
{
    QStringList lines;
    // Takes exactly as many lines as the count reported up front; each take fills one std::string.
    const int n = count();
    for (int i = 0; i < n; ++i) {
        std::string line;
        take(&line);
        lines << QString::fromStdString(line);
    }
    return lines;
}

bool BluetoothDeviceDiscoveryAgent::readDevices()
{
    static const char *const names[] = {"CREATED", "STARTED", "EnumerationCompleted", "STOPPING", "STOPPED", "ABORTED"};
    const int status = m_api.devWatcherStatus();
    if (status >= 0 && status < 6)
        qDebug().noquote() << QStringLiteral("Device watcher status: ") + QString::fromLatin1(names[status]);
    if (status == 5) { // the system ended the search
        QPointer<BluetoothDeviceDiscoveryAgent> self(this);
        emit unavailable(tr("the system stopped the Bluetooth search (is the Bluetooth adapter switched off?)"));
        // Devices are not read in this state; false only when a receiver deleted the agent, so the
        // poll otherwise goes on.
        return bool(self);
    }
    // Devices are read only while the watcher reports STARTED or EnumerationCompleted.
    if (status != 1 && status != 2)
        return true;
    QPointer<BluetoothDeviceDiscoveryAgent> self(this);
    const QStringList lines = takeAll(m_api.deviceCount, m_api.takeDevice);
    for (const QString &line : lines) {
        const QStringList parts = line.split(Separator);
        if (parts.size() != 3) {
            qWarning().noquote() << QStringLiteral("Bad format of device information: ") + line;
            continue;
        }
        // The second field serves as the device's address.
        emit deviceDiscovered(makeDevice(parts.at(1)), parts.at(0), parts.at(1), parts.at(2));
        if (!self)
            return false;
    }
    return true;
}

bool BluetoothDeviceDiscoveryAgent::readAdvertisements()
{
    const int status = m_api.advWatcherStatus();
    qDebug().noquote() << QStringLiteral("Advertisement watcher status: ") + QString::number(status);
    // Reading happens only at status 1; any other status skips it, but the poll still moves on.
    if (status != 1)
        return true;
    QPointer<BluetoothDeviceDiscoveryAgent> self(this);
    const QStringList lines = takeAll(m_api.adverisementCount, m_api.takeAdvertisement);
    for (const QString &line : lines) {
        const QStringList parts = line.split(Separator);
        if (parts.size() != 3) {
            qWarning().noquote() << QStringLiteral("Bad format of advertisement: ") + line;
            continue;
        }
        emit advReceived(parts.at(1), parts.at(2));
        if (!self)
            return false;
    }
    return true;
}

bool BluetoothDeviceDiscoveryAgent::readRemoved()
{
    QPointer<BluetoothDeviceDiscoveryAgent> self(this);
    const QStringList lines = takeAll(m_api.removeCount, m_api.takeRemoved);
    if (lines.isEmpty()) {
        // With nothing removed, an empty address is still emitted once.
        emit deviceRemoved(QString());
        return bool(self);
    }
    for (const QString &line : lines) {
        const QStringList parts = line.split(Separator);
        if (parts.size() != 3) {
            qWarning().noquote() << QStringLiteral("Bad format of device information: ") + line;
            continue;
        }
        // Removals pass the third field, not the second.
        emit deviceRemoved(parts.at(2));
        if (!self)
            return false;
    }
    return true;
}
