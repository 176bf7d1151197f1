#include "measurementwindows.h"

#include "deviceinfocollector.h"
#include "devicetablemodel.h"
#include "hubroitem.h"
#include "screenfit.h"
#include "sqliteview.h"

#include <QAction>
#include <QSignalBlocker>

MeasurementWindows::MeasurementWindows(Scope scope, QObject *parent) : QObject(parent), scope(std::move(scope))
{
    connect(this->scope.logging, &QAction::triggered, this, [this] {
        this->scope.collector->openMeasurementsLogging(this->scope.model->devices(), this->scope.window);
    });
    connect(this->scope.show, &QAction::toggled, this, &MeasurementWindows::showView);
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
    delete measurementsView;
}

void MeasurementWindows::showView(bool checked)
{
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
    fitOnScreen(measurementsView, scope.window);
    measurementsView->show();
    measurementsView->raise();
}
