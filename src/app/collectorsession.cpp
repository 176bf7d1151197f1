#include "collectorsession.h"

#include "connectioninterface.h"
#include "deviceeeprommanager.h"
#include "deviceinfocollector.h"
#include "firmwareuploadmanager.h"
#include "lqitestmanager.h"
#include "measurementfilenotices.h"
#include "senddatamanager.h"
#include "statisticsmanager.h"
#include "updatemanager.h"

#include <type_traits>

CollectorSession::CollectorSession(DeviceInfoCollector *collector, QStatusBar *statusBar, QObject *parent)
    : QObject(parent), collector(collector), notices(new MeasurementFileNotices(collector, statusBar, this))
{
}

void CollectorSession::begin()
{
    // Made once for the window's lifetime: a master that connects again adds
    // no second connection.
    collector->moveToThread(&thread);
    connect(&thread, &QThread::started, collector, &DeviceInfoCollector::openSessionDatabase, Qt::UniqueConnection);
    connect(&thread, &QThread::finished, collector, &DeviceInfoCollector::removeSessionDatabase,
            Qt::UniqueConnection);
    notices->watch();
    if (!thread.isRunning())
        thread.start(QThread::InheritPriority);
    collector->createDefaultTables();
}

void CollectorSession::end()
{
    if (thread.isRunning()) {
        thread.exit(0);
        thread.wait();
    }
    notices->sessionClosed();
}

void CollectorSession::linkManagers(ConnectionInterface *link)
{
    const auto wire = [link](auto *manager) {
        using Manager = std::remove_pointer_t<decltype(manager)>;
        connect(manager, &Manager::sendPacket, link, &ConnectionInterface::sendPacket, Qt::UniqueConnection);
    };
    wire(UpdateManager::instance());
    wire(StatisticsManager::instance());
    wire(DeviceEepromManager::instance());
    wire(LQITestManager::instance());
    wire(SendDataManager::instance());
    wire(FirmwareUploadManager::instance());
    connect(FirmwareUploadManager::instance(), &FirmwareUploadManager::sendRun, link, &ConnectionInterface::sendRun,
            Qt::UniqueConnection);
}
