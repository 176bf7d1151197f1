/*
 * Wires the logging action to a new MeasurementsLogging window each time it fires, and the
 * checkable show action to a single SQLiteView held in a QPointer. The viewer is created on the
 * first tick and deletes itself when closed, which nulls the pointer. Its destruction unticks the
 * action with the action's signals blocked, so showView(false) is not entered again. updateView
 * hands the viewer the master and the device list whenever a master connects or a device is
 * removed, and does nothing while no viewer exists.
 */
#include "measurementwindows.h"

#include "connectionowner.h"
#include "deviceinfocollector.h"
#include "devicetablemodel.h"
#include "hubroitem.h"
#include "measurementslogging.h"
#include "screenfit.h"
#include "sqliteview.h"

#include <QAction>
#include <QSignalBlocker>

MeasurementWindows::MeasurementWindows(Scope scope, QObject *parent) : QObject(parent), scope(std::move(scope))
{
    connect(this->scope.logging, &QAction::triggered, this, [this] {
        openLogging(this->scope.collector, this->scope.model->devices(), this->scope.window);
    });
    connect(this->scope.show, &QAction::toggled, this, &MeasurementWindows::showView);
    connect(this->scope.connections, &ConnectionOwner::masterConnected, this, &MeasurementWindows::updateView);
    connect(this->scope.connections, &ConnectionOwner::deviceRemoved, this, &MeasurementWindows::updateView);
}

void MeasurementWindows::openLogging(DeviceInfoCollector *collector, const QList<DeviceItem *> &devices,
                                     QWidget *parent)
{
    // The device model's list holds the expander too: it goes in as the master only.
    HubroItem *master = nullptr;
    QList<DeviceItem *> radioDevices;
    // Null entries are skipped, the first HubroItem becomes the master, and any later HubroItem is
    // left out of both. Example: [hubroA, null, radio1, hubroB] gives master hubroA and
    // radioDevices [radio1].
    for (DeviceItem *device : devices) {
        if (!device)
            continue;
        if (auto *hubro = qobject_cast<HubroItem *>(device)) {
            if (!master)
                master = hubro;
            continue;
        }
        radioDevices << device;
    }
    auto *window = new MeasurementsLogging(radioDevices, master, parent);
    // The choice as the window shows it; both storing-map handlers compare with it.
    window->initMap(collector->openChoice());
    window->connectSignals();
    // Direct: the handlers post themselves to the GUI thread and use the
    // items while they exist.
    QObject::connect(window, &MeasurementsLogging::resetStoringMap, collector, &DeviceInfoCollector::resetStoringMap,
                     Qt::DirectConnection);
    QObject::connect(window, &MeasurementsLogging::setStoringMap, collector, &DeviceInfoCollector::setStoringMap,
                     Qt::DirectConnection);
    fitOnScreen(window, parent);
    window->show();
}

void MeasurementWindows::updateView()
{
    if (!measurementsView)
        return;
    measurementsView->setMaster(scope.master());
    measurementsView->setDevices(scope.model->devices());
}

void MeasurementWindows::deleteView()
{
    // Deleting through a null QPointer does nothing; a live viewer fires destroyed, whose handler
    // touches scope.show.
    delete measurementsView;
}

void MeasurementWindows::showView(bool checked)
{
    // Closing is enough to end the viewer, since WA_DeleteOnClose deletes it and the QPointer
    // becomes null.
    if (!checked) {
        if (measurementsView)
            measurementsView->close();
        return;
    }
    if (!measurementsView) {
        measurementsView = new SQLiteView(scope.collector);
        measurementsView->setAttribute(Qt::WA_DeleteOnClose);
        measurementsView->setMaster(scope.master());
        measurementsView->setDevices(scope.model->devices());
        // Unticked as it goes, without asking the going window to close again.
        QAction *show = scope.show;
        connect(measurementsView, &QObject::destroyed, this, [show] {
            const QSignalBlocker quiet(show);
            show->setChecked(false);
        });
    }
    // A repeated tick refits and raises the viewer that exists rather than making a second one.
    fitOnScreen(measurementsView, scope.window);
    measurementsView->show();
    measurementsView->raise();
}
