// The window's reactions to the master's commands and the nearby-master view.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "aboutdialog.h"
#include "connection.h"
#include "deviceconnection.h"
#include "devicetablemodel.h"
#include "hubroitem.h"
#include "masterpasswordflows.h"
#include "masterrebootwatch.h"
#include "messageboxes.h"
#include "nearbyexpanderview.h"
#include "nearbyhubromodel.h"
#include "progresswidget.h"
#include "propertywindow.h"
#include "qttreepropertybrowser.h"
#include "sorteddevicemodel.h"

#include <QDebug>
#include <QKeyEvent>
#include <QTreeWidget>

void MainWindow::updateMK1Header()
{
    if (!connection || !connection->interface()) {
        qDebug().noquote() << tr("Connection interface closed");
        return;
    }
    HubroItem *master = connection->master();
    if (!master) {
        qDebug().noquote() << tr("Device closed");
        return;
    }
    master->mk1HeaderRead();
}

ProgressWidget *MainWindow::waitWindow()
{
    if (!progressWidget)
        progressWidget = new ProgressWidget;
    return progressWidget;
}

void MainWindow::closeAfterGivenUpWait()
{
    Connection *current = connection;
    deviceClose();
    if (auto *live = qobject_cast<DeviceConnection *>(current))
        live->breakReconnect();
    // A rebooting master reports no disconnection: leave it here, so that
    // Open device is enabled again.
    if (masterIsConnected && (!connection || !connection->master()))
        masterDisconnected();
}

void MainWindow::waitForUpdatedMaster(int type)
{
    if (aboutDialog && aboutDialog->isVisible())
        aboutDialog->hide();
    rebootWatch->waitForUpdatedMaster(type);
}

void MainWindow::changePassword()
{
    MasterPasswordFlows::changePassword(connection ? connection->master() : nullptr, this);
}

void MainWindow::onChangePasswordFailed()
{
    MasterPasswordFlows::onChangePasswordFailed(connection ? connection->master() : nullptr, this);
}

bool MainWindow::requestNearbyDetection()
{
    HubroItem *master = masterItem();
    if (!master)
        return false;
    if (!master->supportsFeature(6)) {
        showInformationMessage(
            tr("This command is supported on base firmware 1.19 and radio firmware 1.06 and higher."),
            tr("Attention!"));
        return false;
    }
    connect(master, &HubroItem::nearbyMasterInfoUpdated, nearbyModel, &NearbyHubroModel::updateData,
            Qt::UniqueConnection);
    master->startNearbyMasterDetection();
    return true;
}

void MainWindow::startNearbyHubroDetection()
{
    requestNearbyDetection();
}

void MainWindow::stopNearbyHubroDetection()
{
    if (HubroItem *master = masterItem())
        master->stopNearbyMasterDetection();
}

void MainWindow::keyPressEvent(QKeyEvent *event)
{
    // The key words are read by KeyWordWatch, wherever the focus is; the keys
    // never reach the base handler.
    event->accept();
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        // The property columns follow the dock's width.
        if (properties && watched == properties->browser()->treeWidget()->viewport())
            properties->fitPropertyColumns();
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::nearbyDetectionModeEnabled()
{
    const QModelIndexList selected = currentItemView()->selectionModel()->selectedIndexes();
    itemViewCurrentItemChanged(QModelIndex(), selected.isEmpty() ? QModelIndex() : selected.first());
    if (HubroItem *master = connection ? connection->master() : nullptr)
        connect(master, &HubroItem::nearbyMasterInfoUpdated, nearbyModel, &NearbyHubroModel::updateData,
                Qt::UniqueConnection);
    nearbyView->enter();
    // After the switch: the change of view mode selects the current device anew.
    properties->clear();
}

void MainWindow::nearbyDetectionModeDisabled()
{
    nearbyView->leave(sortedModel);
    // The tree view has a new selection model after the change of model.
    for (QAbstractItemView *view : {static_cast<QAbstractItemView *>(ui->listView),
                                    static_cast<QAbstractItemView *>(ui->treeView)})
        connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
                &MainWindow::itemViewCurrentItemChanged, Qt::UniqueConnection);

    // The first device again, selected, so that the property window shows
    // the row that is marked.
    const QModelIndex first = sortedModel->index(0, 0);
    if (first.isValid())
        currentItemView()->selectionModel()->setCurrentIndex(
            first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    followCurrentIndex();
}

void MainWindow::onDeviceModelError(int code)
{
    if (code != 1)
        qWarning().noquote() << QStringLiteral("Error (%1) received from device table model").arg(code);
}

void MainWindow::onDeviceModelErrorText(const QString &text)
{
    showWarningMessage(text, windowTitle());
}
