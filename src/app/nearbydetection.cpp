#include "nearbydetection.h"

#include "connection.h"
#include "hubroitem.h"
#include "mainwindow.h"
#include "messageboxes.h"
#include "nearbyexpanderview.h"
#include "nearbyhubromodel.h"
#include "propertywindow.h"
#include "sorteddevicemodel.h"

#include <QAbstractItemView>
#include <QAction>

NearbyDetection::NearbyDetection(Scope scope, QObject *parent) : QObject(parent), scope(std::move(scope))
{
    QAction *detect = this->scope.detect;
    connect(detect, &QAction::triggered, this, [this, detect] {
        HubroItem *master = this->scope.master();
        if (master && master->hasChannelGroup())
            stop();
        else if (!request())
            detect->setChecked(false); // nothing started
    });
}

void NearbyDetection::follow(HubroItem *master)
{
    connect(master, &HubroItem::nearbyMasterDetectionStarted, this, &NearbyDetection::modeEnabled,
            Qt::UniqueConnection);
    connect(master, &HubroItem::nearbyMasterDetectionStopped, this, &NearbyDetection::modeDisabled,
            Qt::UniqueConnection);
}

bool NearbyDetection::request()
{
    HubroItem *master = scope.master();
    if (!master)
        return false;
    if (!master->supportsFeature(6)) {
        showInformationMessage(
            tr("This command is supported on base firmware 1.19 and radio firmware 1.06 and higher."),
            tr("Attention!"));
        return false;
    }
    connect(master, &HubroItem::nearbyMasterInfoUpdated, scope.model, &NearbyHubroModel::updateData,
            Qt::UniqueConnection);
    master->startNearbyMasterDetection();
    return true;
}

void NearbyDetection::stop()
{
    if (HubroItem *master = scope.master())
        master->stopNearbyMasterDetection();
}

void NearbyDetection::modeEnabled()
{
    MainWindow *window = scope.window;
    const QModelIndexList selected = window->currentItemView()->selectionModel()->selectedIndexes();
    window->itemViewCurrentItemChanged(QModelIndex(), selected.isEmpty() ? QModelIndex() : selected.first());
    Connection *connection = scope.connection();
    if (HubroItem *master = connection ? connection->master() : nullptr)
        connect(master, &HubroItem::nearbyMasterInfoUpdated, scope.model, &NearbyHubroModel::updateData,
                Qt::UniqueConnection);
    scope.view->enter();
    // After the switch: the change of view mode selects the current device anew.
    window->propertyWindow()->clear();
}

void NearbyDetection::modeDisabled()
{
    MainWindow *window = scope.window;
    SortedDeviceModel *sortedModel = window->sortedDeviceModel();
    scope.view->leave(sortedModel);
    // The tree view has a new selection model after the change of model.
    for (QAbstractItemView *view : {scope.listView, scope.treeView})
        connect(view->selectionModel(), &QItemSelectionModel::currentChanged, window,
                &MainWindow::itemViewCurrentItemChanged, Qt::UniqueConnection);

    // The first device again, selected, so that the property window shows
    // the row that is marked.
    const QModelIndex first = sortedModel->index(0, 0);
    if (first.isValid())
        window->currentItemView()->selectionModel()->setCurrentIndex(
            first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scope.followCurrentIndex();
}
