#pragma once

#include "firmwaremap.h"
#include "vorl.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class DeviceItem;
class FirmwareBatchScope;

// The order of a firmware batch: the radio-device images, each with the
// devices it goes to, one after the other (the current entry), and the
// master's own images apart, for after them. Devices with a low battery are
// kept or left out as the user answers.
class FirmwareBatchPlan : public QObject
{
    Q_OBJECT
public:
    struct Entry
    {
        pVORL firmware;
        QList<QPointer<DeviceItem>> devices;
        QList<DeviceItem *> liveDevices() const;
    };

    // The scope outlives the plan.
    explicit FirmwareBatchPlan(FirmwareBatchScope &scope, QObject *parent = nullptr);

    // A new batch's plan: the master's images apart, the devices with a low
    // battery kept or left out as the user answers (asked per device, again
    // for each image, one question after the other). `planned` runs once the
    // device entries (entries()) are made: at once when nothing is asked;
    // never when the batch ends first (the connection went).
    void plan(const FirmwareMap &map, std::function<void()> planned);
    bool isPlanning() const { return m_planning.has_value(); }

    const QList<Entry> &entries() const { return m_entries; }
    // An entry is current: the batch runs.
    bool isRunning() const { return m_current >= 0 && m_current < m_entries.size(); }
    // An entry follows the current one.
    bool hasNextEntry() const { return isRunning() && m_current + 1 < m_entries.size(); }
    // The image of the current entry; null when no batch runs.
    pVORL currentImage() const;
    QList<DeviceItem *> currentDevices() const;
    // Moves to the next entry with devices and an image; false past the last.
    bool advance();
    void startAtFirst() { m_current = 0; }
    // Past the last entry: no entry is current.
    void passAll() { m_current = m_entries.size(); }
    // An entry of one device, outside a batch.
    void addEntry(const pVORL &firmware, DeviceItem *device);
    // The entries forgotten.
    void clear();
    // The batch ends without a word: no plan, no entry, no master image.
    void drop();
    // A device that went away leaves every entry.
    void removeDevice(DeviceItem *device);

    bool hasMasterImages() const { return !m_masterImages.isEmpty(); }
    pVORL nextMasterImage() const { return m_masterImages.value(0); }
    pVORL takeMasterImage() { return m_masterImages.isEmpty() ? pVORL() : m_masterImages.takeFirst(); }
    // More than one image of the master was planned (radio and core).
    bool severalMasterImages() const { return m_severalMasterImages; }

private:
    void planNext();
    void askLowBattery(DeviceItem *device);

    // A plan whose low-battery questions are still being asked.
    struct Planning
    {
        QList<Entry> given; // the device images and their devices, in order
        QList<Entry> kept;
        int entry = 0;  // the entry and the device being decided
        int device = 0;
        QList<QPointer<DeviceItem>> keptDevices; // of that entry
        std::function<void()> planned;
    };

    FirmwareBatchScope &m_scope;
    std::optional<Planning> m_planning;
    QList<Entry> m_entries;
    int m_current = 0; // past the last entry when no batch runs
    QList<pVORL> m_masterImages;
    bool m_severalMasterImages = false;
    bool m_lowBatteryYesToAll = false;
    bool m_lowBatteryNoToAll = false;
};
