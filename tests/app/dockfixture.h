#pragma once

// The main window's firmware dock on the simulated master, which takes
// firmware (SimFirmware): devices 3 and 5 of type 4 and a detector of type 7
// at 9, and the images for them and for the master.

#include "containerbuilder.h"
#include "firmwareuploadmanager.h"
#include "hubroitem.h"
#include "simfirmware.h"
#include "updatemanager.h"
#include "updatestatusdock.h"
#include "windowfixture.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

inline void addDevices(SimMaster &sim)
{
    for (const quint8 radio : {3, 5})
        sim.setDevice(simDevice(radio, 4));
    sim.setDevice(simDevice(9, 7));
}

// The update and upload managers ask the master again after 5 ms while it is
// busy (the other waits as they are).
inline void shortenFirmwarePings()
{
    FirmwareTimings t;
    t.updatePing = 5;
    t.uploadPing = 5;
    UpdateManager::instance()->setTimings(t);
    FirmwareUploadManager::instance()->setTimings(t);
}

struct DockOnMaster : WindowOnMaster
{
    DockOnMaster() { addDevices(sim); }
    // Opens the window once `devices` radio devices have arrived; the dock's waits short.
    bool openDock(int devices = 3)
    {
        if (!open(devices))
            return false;
        dock = window->findChild<UpdateStatusDock *>();
        if (dock)
            dock->setDelays(shortDelays());
        return dock != nullptr;
    }
    // The dock's waits as openDock() sets them.
    static UpdateStatusDock::Delays shortDelays()
    {
        UpdateStatusDock::Delays d;
        d.step = 1;
        d.nextImage = 1;
        d.recheck = 1;
        d.attach = 20;
        return d;
    }
    HubroItem *master() const { return connection()->master(); }
    // The master's stored headers read; false when it does not answer.
    bool readHeaders() const
    {
        QSignalSpy read(master(), &HubroItem::firmwareHeadersUpdated);
        master()->readUploadedFirmwareHeaders();
        return read.wait(5000);
    }
    QPushButton *button(const char *name) const { return dock->findChild<QPushButton *>(QLatin1String(name)); }
    QString uploadStatus() const { return dock->findChild<QLabel *>(QStringLiteral("lblUploadStatus"))->text(); }

    SimFirmware firmware{sim};
    UpdateStatusDock *dock = nullptr;
};

// A device image for the two devices of type 4 (hardware 1, newer than their 1.05).
inline ContainerBuilder deviceImageBuilder()
{
    return ContainerBuilder().type(4).record(recordV1(0x1000, "abcdefgh")).record(recordV1(0x1008, "ijkl"));
}

inline pVORL deviceImage()
{
    return deviceImageBuilder().parse();
}

// The master's own radio image.
inline pVORL masterImage()
{
    return ContainerBuilder().type(40).record(recordV1(0x2000, "radio!")).parse();
}
