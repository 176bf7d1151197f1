/*
 * Routes outgoing packets from six singleton managers to one connection: each manager's sendPacket
 * signal, and the firmware upload manager's sendRun, are connected to the matching slot of the
 * given link.
 */
#include "managerlinks.h"

#include "connectioninterface.h"
#include "deviceeeprommanager.h"
#include "firmwareuploadmanager.h"
#include "lqitestmanager.h"
#include "senddatamanager.h"
#include "statisticsmanager.h"
#include "updatemanager.h"

#include <type_traits>

void ManagerLinks::connectTo(ConnectionInterface *link)
{
    // The generic lambda takes each manager's own type, so &Manager::sendPacket names that class's
    // signal.
    const auto wire = [link](auto *manager) {
        using Manager = std::remove_pointer_t<decltype(manager)>;
        QObject::connect(manager, &Manager::sendPacket, link, &ConnectionInterface::sendPacket, Qt::UniqueConnection);
    };
    wire(UpdateManager::instance());
    wire(StatisticsManager::instance());
    wire(DeviceEepromManager::instance());
    wire(LQITestManager::instance());
    wire(SendDataManager::instance());
    wire(FirmwareUploadManager::instance());
    QObject::connect(FirmwareUploadManager::instance(), &FirmwareUploadManager::sendRun, link,
                     &ConnectionInterface::sendRun, Qt::UniqueConnection);
}
