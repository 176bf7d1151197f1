/*
 * Builds the order of a firmware batch from a firmware map. Images for a master device type are
 * set apart, and each other image keeps only the devices the user allows. planNext walks the given
 * entries device by device, with a cursor kept in m_planning. A low-battery question therefore
 * suspends the walk, and its answer resumes it where it stopped. Once every entry is decided, the
 * kept entries become m_entries, the planning state goes and `planned` runs. advance, currentImage
 * and currentDevices then move through those entries, reading devices through QPointer guards so
 * that devices gone meanwhile are skipped.
 */
#include "firmwarebatchplan.h"

#include "deviceguards.h"
#include "deviceitem.h"
#include "firmwarebatchscope.h"
#include "firmwarebatchtext.h"
#include "firmwarematching.h"
#include "notices.h"

#include <QDebug>

namespace {

// The role read to decide whether a device's battery is fine; kernel-type devices skip this check
// in planNext.
constexpr int BatteryGoodRole = DeviceRole::MainPowerGood;

} // namespace

QList<DeviceItem *> FirmwareBatchPlan::Entry::liveDevices() const
{
    return stillThere(devices);
}

FirmwareBatchPlan::FirmwareBatchPlan(FirmwareBatchScope &scope, QObject *parent) : QObject(parent), m_scope(scope) {}

void FirmwareBatchPlan::plan(const FirmwareMap &map, std::function<void()> planned)
{
    // A new epoch comes first, so a question still open from an earlier batch no longer acts on
    // this plan.
    m_scope.newBatch();
    m_entries.clear();
    m_current = 0;
    m_masterImages.clear();
    Planning planning;
    for (const FirmwareMap::Entry &entry : map.entries()) {
        // Map entries without an image are left out.
        if (!entry.first)
            continue;
        // Master images keep the map's order and are taken later one at a time by takeMasterImage.
        if (isMasterDeviceType(entry.first->deviceType()))
            m_masterImages << entry.first;
        else
            planning.given << Entry{entry.first, guarded(entry.second)};
    }
    // Fixed here, before any master image is taken, so it still holds when askRestart needs it
    // after the last upload.
    m_severalMasterImages = m_masterImages.size() > 1;
    planning.planned = std::move(planned);
    m_planning = std::move(planning);
    // When no question is needed, the whole walk and `planned` run before plan returns.
    planNext();
}

void FirmwareBatchPlan::planNext()
{
    Planning &p = *m_planning;
    while (p.entry < p.given.size()) {
        const Entry &entry = p.given.at(p.entry);
        // Only at the first device of an entry: resuming after an answer always comes with
        // p.device already advanced past 0.
        if (p.device == 0) {
            // The answers "to all" hold for one image.
            m_lowBatteryYesToAll = false;
            m_lowBatteryNoToAll = false;
            p.keptDevices.clear();
        }
        while (p.device < entry.devices.size()) {
            DeviceItem *device = entry.devices.at(p.device);
            // The guard went null: the device was destroyed since the map was made.
            if (!device) { // gone meanwhile
                ++p.device;
                continue;
            }
            // Kept at once on "yes to all", a good battery, or a kernel type (low byte of
            // deviceType). Otherwise the user is asked and the walk returns; the answer's callback
            // advances p.device and calls planNext again.
            if (m_lowBatteryYesToAll || device->data(BatteryGoodRole).toBool()
                || (device->deviceType() & 0xFF) == KernelType) {
                p.keptDevices << device;
            } else if (!m_lowBatteryNoToAll) {
                askLowBattery(device);
                return;
            }
            ++p.device;
        }
        // Counts null devices and left-out ones alike, e.g. 5 given and 3 kept logs "2 devices
        // will be skipped".
        const int dropped = entry.devices.size() - p.keptDevices.size();
        if (dropped > 0)
            qDebug().noquote() << QString::number(dropped) + QStringLiteral(" devices will be skipped");
        // An entry left with no device drops out of the plan entirely.
        if (!p.keptDevices.isEmpty())
            p.kept << Entry{entry.firmware, p.keptDevices};
        ++p.entry;
        p.device = 0;
    }
    m_entries = p.kept;
    m_current = 0;
    // The callback is taken out and the planning reset before it runs, so isPlanning() is already
    // false inside it.
    const std::function<void()> planned = std::move(p.planned);
    m_planning.reset();
    if (planned)
        planned();
}

void FirmwareBatchPlan::askLowBattery(DeviceItem *device)
{
    const QPointer<DeviceItem> guard(device);
    const QMessageBox::StandardButtons buttons
        = QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No | QMessageBox::NoToAll;
    const UiSeams::MessageBoxRequest question = Notices::question(
        UiSeams::MessageBoxRequest::WarningQuestion,
        DockText::tr("Warning! Low battery of the device with the address %1\nThis can impact on the "
                     "update process. In some cases it can be impossible to update device with low "
                     "battery. Do you want to proceed?")
            .arg(device->data(DeviceRole::AddressText).toString()),
        QString(), DockText::tr("Battery is low"), buttons, QMessageBox::No, QMessageBox::No);
    // Whatever the answer, the batch would have gone on.
    m_scope.ask(this, question, buttons, DockText::tr("The firmware update was not started."),
                [this, guard](int answer) {
                    // The plan ends only with its batch (a new epoch).
                    Planning &p = *m_planning;
                    // A device destroyed while the question was open counts as No. No and No to
                    // all both leave the device out; p.device advances in every case.
                    switch (guard ? answer : int(QMessageBox::No)) { // a device gone meanwhile is left out
                    case QMessageBox::YesToAll:
                        m_lowBatteryYesToAll = true;
                        p.keptDevices << guard.data();
                        break;
                    case QMessageBox::Yes:
                        p.keptDevices << guard.data();
                        break;
                    case QMessageBox::NoToAll:
                        m_lowBatteryNoToAll = true;
                        m_lowBatteryYesToAll = false;
                        break;
                    default:
                        break;
                    }
                    ++p.device;
                    planNext();
                });
}

pVORL FirmwareBatchPlan::currentImage() const
{
    // Null whenever m_current is past the last entry, including after drop or passAll.
    return isRunning() ? m_entries.at(m_current).firmware : pVORL();
}

QList<DeviceItem *> FirmwareBatchPlan::currentDevices() const
{
    return isRunning() ? m_entries.at(m_current).liveDevices() : QList<DeviceItem *>();
}

bool FirmwareBatchPlan::advance()
{
    // Entries whose image is null or whose devices are all gone are skipped. E.g. current 0 of 3
    // entries with entry 1 empty moves straight to 2.
    for (int next = m_current + 1; next < m_entries.size(); ++next) {
        const Entry &entry = m_entries.at(next);
        if (entry.firmware && !entry.liveDevices().isEmpty()) {
            m_current = next;
            return true;
        }
    }
    // No entry left: m_current goes past the end, so isRunning() turns false.
    m_current = m_entries.size();
    return false;
}

void FirmwareBatchPlan::addEntry(const pVORL &firmware, DeviceItem *device)
{
    // Appended after any existing entries; m_current is not moved.
    m_entries << Entry{firmware, guarded({device})};
}

void FirmwareBatchPlan::clear()
{
    m_entries.clear();
    m_current = 0;
}

void FirmwareBatchPlan::drop()
{
    // A question still open about this batch no longer acts.
    m_scope.newBatch();
    m_planning.reset();
    m_masterImages.clear();
    // The entries stay readable through entries(), but none is current any more.
    m_current = m_entries.size();
}

void FirmwareBatchPlan::removeDevice(DeviceItem *device)
{
    if (!device)
        return;
    // Walks backwards so removals keep the remaining indices valid; null guards are removed along
    // with the device.
    for (Entry &entry : m_entries)
        for (int i = entry.devices.size() - 1; i >= 0; --i)
            if (!entry.devices.at(i) || entry.devices.at(i) == device)
                entry.devices.removeAt(i);
}
