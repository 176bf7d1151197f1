// The device views, the device filter and the property window.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "appglobals.h"
#include "devicecolumnfit.h"
#include "devicecommands.h"
#include "devicetablemodel.h"
#include "propertywindow.h"
#include "qttreepropertybrowser.h"
#include "servicedocks.h"
#include "settings.h"
#include "sorteddevicemodel.h"

#include <QDebug>
#include <QHeaderView>
#include <QSet>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>



QtTreePropertyBrowser *MainWindow::propertyTreeBrowser() const
{
    return properties->browser();
}

DeviceItem *MainWindow::propertyWindowItem() const
{
    return properties->item();
}

QAbstractItemView *MainWindow::currentItemView() const
{
    if (ui->cbViewMode->currentIndex() == 0)
        return ui->listView;
    return ui->treeView;
}

QList<DeviceItem *> MainWindow::selectedRadioDevices() const
{
    return commands->selectedRadioDevices();
}

QList<DeviceItem *> MainWindow::selectedDevices() const
{
    return commands->selectedDevices();
}

HubroItem *MainWindow::masterItem() const
{
    return commands->masterItem();
}

bool MainWindow::sameType(const QModelIndexList &indexes) const
{
    return commands->sameType(indexes);
}

bool MainWindow::isConfigEnabled() const
{
    return commands->isConfigEnabled();
}

bool MainWindow::radioDevicesLinked() const
{
    return commands->radioDevicesLinked();
}

void MainWindow::sortRenumbered()
{
    if (ui->cbViewMode->currentIndex() == 0) {
        sortList();
    } else {
        sortedModel->setSortRole(Qt::DisplayRole);
        sortedModel->sort(appSettings.value(QLatin1String(SettingsKey::SortColumn)).toInt(),
                          Qt::SortOrder(appSettings.value(QLatin1String(SettingsKey::SortOrder)).toInt()));
    }
}

void MainWindow::sortList()
{
    sortedModel->applySortChoice(ui->cbSorting->currentIndex());
}

void MainWindow::viewModeChanged(int mode)
{
    ui->pbCollapseTree->setVisible(mode == 2);
    ui->pbExpandTree->setVisible(mode == 2);
    applyViewMode(mode);
    if (mode == 0)
        sortList();
    else
        sortedModel->setSortRole(Qt::DisplayRole);
}

void MainWindow::holdTileModel(bool shown)
{
    QAbstractItemModel *wanted = shown ? sortedModel : nullptr;
    if (ui->listView->model() == wanted)
        return;
    // A hidden tile view would still follow every row that arrives or
    // changes (its item sizes, a timer per inserted row) for nothing.
    QItemSelectionModel *old = ui->listView->selectionModel();
    ui->listView->setModel(wanted);
    if (old && old != ui->listView->selectionModel()) {
        disconnect(old, nullptr, this, nullptr);
        old->deleteLater();
    }
    connect(ui->listView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &MainWindow::itemViewCurrentItemChanged);
}

void MainWindow::applyViewMode(int mode)
{
    // The tree view keeps the device model while the tiles show and follows
    // their current device: the device shown before the switch.
    DeviceItem *device = DeviceTableModel::itemAt(ui->treeView->currentIndex());
    ui->treeView->setVisible(mode != 0);
    ui->listView->setVisible(mode == 0);
    holdTileModel(mode == 0);
    // The table is not fitted while the tiles hide it.
    if (mode != 0)
        columnFit->fitSoon();
    ui->lblSort->setVisible(mode == 0);
    ui->cbSorting->setVisible(mode == 0);

    QAbstractItemView *view = currentItemView();
    if (!device) {
        deviceModel->setViewMode(mode);
        return;
    }
    const bool disconnected = properties->stopFollowing(device);
    qDebug() << "disconnecting updates" << disconnected;
    deviceModel->setViewMode(mode);
    const QModelIndex index = sortedModel->mapFromSource(deviceModel->indexOfItem(device));
    view->setCurrentIndex(index);
    view->scrollTo(index);
}

void MainWindow::setFilter()
{
    const QString text = ui->leFilter->text();
    sortedModel->applyFilterText(text);
    followCurrentIndex();
}

void MainWindow::itemViewCurrentItemChanged(const QModelIndex &currentIdx, const QModelIndex &previousIdx)
{
    properties->show(DeviceTableModel::itemAt(currentIdx), DeviceTableModel::itemAt(previousIdx),
                     deviceModel->devices());

    QAbstractItemView *other = ui->cbViewMode->currentIndex() != 0 ? static_cast<QAbstractItemView *>(ui->listView)
                                                                   : static_cast<QAbstractItemView *>(ui->treeView);
    // A view without the device model (the hidden tile view) has nothing to follow.
    if (currentIdx.isValid() && currentIdx.model() != other->model())
        return;
    const QSignalBlocker blocker(other->selectionModel());
    other->setCurrentIndex(currentIdx);
}

void MainWindow::followCurrentIndex()
{
    // The property window shows the view's current device, selected, or nothing.
    QAbstractItemView *view = currentItemView();
    const QModelIndex current = view->currentIndex();
    DeviceItem *item = current.isValid() && view->selectionModel()->isSelected(current)
                           ? DeviceTableModel::itemAt(current)
                           : nullptr;
    if (item != properties->item())
        itemViewCurrentItemChanged(item ? current : QModelIndex(), QModelIndex());
}

void MainWindow::leaveCurrentDevice()
{
    const QModelIndexList selected = currentItemView()->selectionModel()->selectedIndexes();
    itemViewCurrentItemChanged(QModelIndex(), selected.isEmpty() ? QModelIndex() : selected.first());
}

void MainWindow::followDeviceListBack()
{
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

void MainWindow::unlockMainwindow(bool state)
{
    ui->centralWidget->setEnabled(state);
    ui->menuBar->setEnabled(state);
    ui->toolBar->setEnabled(state);
    properties->browser()->setEnabled(state);
    docks->setEnabled(state);
}

