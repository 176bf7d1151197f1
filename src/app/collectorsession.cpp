#include "collectorsession.h"

#include "deviceinfocollector.h"
#include "measurementfilenotices.h"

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
