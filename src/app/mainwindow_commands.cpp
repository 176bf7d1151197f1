// The window's reactions to the connection and its commands.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "aboutdialog.h"
#include "appglobals.h"
#include "autonumberdialog.h"
#include "autonumbering.h"
#include "commandreport.h"
#include "configurationbackupcheck.h"
#include "configurationexporter.h"
#include "configurationloading.h"
#include "configurationsave.h"
#include "connection.h"
#include "deviceconnection.h"
#include "devicecontextmenu.h"
#include "deviceeeprommanager.h"
#include "deviceguards.h"
#include "deviceindicationcontrol.h"
#include "deviceoutputcontrol.h"
#include "deviceupdatechoice.h"
#include "deviceinfocollector.h"
#include "di_abstractrepeater.h"
#include "devicetablemodel.h"
#include "diagnosticsrules.h"
#include "hubroitem.h"
#include "lqitestmanager.h"
#include "masterrebootwatch.h"
#include "hiddenkeywords.h"
#include "masterpasswordflows.h"
#include "messageboxes.h"
#include "nearbyexpanderview.h"
#include "nearbyhubromodel.h"
#include "offlineconnections.h"
#include "productcode.h"
#include "progresswidget.h"
#include "propertywindow.h"
#include "qttreepropertybrowser.h"
#include "rssitestdock.h"
#include "savefilename.h"
#include "senddatamanager.h"
#include "settings.h"
#include "setpreferredrsdialog.h"
#include "sorteddevicemodel.h"
#include "statisticsdock.h"
#include "statisticsmanager.h"
#include "uiseams.h"
#include "updatemanager.h"
#include "updatestatusdock.h"
#include "versiontext.h"
#include "waitmovie.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QStatusBar>
#include <QDebug>
#include <QHeaderView>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>
#include <QTreeWidget>
#include <QComboBox>
#include <QSet>
#include <QMenu>
#include <QMessageBox>

#include <algorithm>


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

void MainWindow::saveConfiguration()
{
    if (!connection)
        return;
    // A configuration file has no link to read the configuration back through:
    // refuse instead of waiting for replies that never come.
    if (deviceModel->connectionKind() == File) {
        showWarningMessage(tr("A configuration opened from a file cannot be saved from the device. "
                              "Connect to the device to save its configuration."),
                           tr("Save configuration"));
        return;
    }
    HubroItem *master = masterItem();
    if (!master)
        return;

    QString fileName =
        UiSeams::getSaveFileName(this, tr("Where to save configuration"),
                                 appSettings.value(QLatin1String(SettingsKey::LastSaveConfPath)).toString(),
                                 tr("Config files(*.conf)"));
    if (fileName.isEmpty())
        return;
    // The open and load dialogs list "*.conf" only.
    if (!withSuffixConfirmed(fileName, QStringLiteral("conf"), tr("Save configuration")))
        return;
    appSettings.setValue(QLatin1String(SettingsKey::LastSaveConfPath), fileName);

    QList<int> deviceNumbers;
    for (const DeviceItem *device : radioDevicesInAddressOrder())
        deviceNumbers << device->deviceId();
    ProgressWidget *wait = waitWindow();
    wait->setTitle(tr("Save configuration"));
    wait->setText(tr("Exporting configuration.\nPlease wait..."));
    wait->setClosable(false);
    // Whatever an earlier save said is not about this one.
    statusBar()->clearMessage();
    auto *end = new ConfigurationLoading::ConnectionEndWatch(connection, this);
    // The items as they are when the read ends: devices may have come or gone during the export.
    const auto items = [this] { return radioDevicesInAddressOrder(); };
    const bool started = saveMasterConfiguration(
        master, deviceNumbers, items, fileName, this, [this, fileName, end](const ConfigurationSaveResult &result) {
            const QString cause = end->cause();
            end->deleteLater();
            if (progressWidget)
                progressWidget->hide();
            const QString file = QDir::toNativeSeparators(fileName);
            if (result.outcome == ConfigurationSaveResult::Saved) {
                statusBar()->showMessage(tr("Configuration saved to %1").arg(file));
                return;
            }
            statusBar()->showMessage(tr("Configuration not saved to %1").arg(file));
            const QString title = tr("Save configuration");
            // The file is written whole or not at all: the save leaves no part of it.
            if (result.outcome == ConfigurationSaveResult::ReadFailed)
                showWarningMessage(tr("The configuration could not be read from the device.\n%1").arg(result.reason),
                                   title);
            else if (result.outcome == ConfigurationSaveResult::SaveFailed)
                showWarningDetails(tr("The configuration could not be saved to %1.").arg(file), result.reason, title);
            else
                showWarningDetails(tr("The configuration was not saved: %1.").arg(cause),
                                   tr("Nothing was written to %1. Save again once the master is connected.").arg(file),
                                   title);
        });
    if (started && progressWidget)
        progressWidget->show();
}

QList<DeviceItem *> MainWindow::radioDevicesInAddressOrder() const
{
    QList<DeviceItem *> devices;
    const HubroItem *master = masterItem();
    for (DeviceItem *device : deviceModel->devices())
        if (device != master)
            devices << device;
    std::stable_sort(devices.begin(), devices.end(),
                     [](const DeviceItem *a, const DeviceItem *b) { return a->deviceId() < b->deviceId(); });
    return devices;
}

void MainWindow::loadConfiguration(const QString &fileName)
{
    loadConfigurationFile(fileName, ConfigurationLoading::Confirm::Ask);
}

void MainWindow::loadConfigurationFile(const QString &fileName, ConfigurationLoading::Confirm confirm)
{
    ProgressWidget *wait = waitWindow();
    wait->setClosable(false);
    ConfigurationLoading::load(connection, fileName, this, wait, confirm);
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

namespace {
// Widgets where letters are ordinary typing: they never feed the key words.
bool takesTyping(const QWidget *widget, const QWidget *propertyBrowser)
{
    if (qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget))
        return true;
    if (const auto *text = qobject_cast<const QTextEdit *>(widget))
        return !text->isReadOnly();
    if (const auto *text = qobject_cast<const QPlainTextEdit *>(widget))
        return !text->isReadOnly();
    if (const auto *combo = qobject_cast<const QComboBox *>(widget))
        return combo->isEditable();
    // The property editors choose their entries by the letters typed.
    return propertyBrowser && propertyBrowser->isAncestorOf(widget);
}
} // namespace

void MainWindow::keyPressEvent(QKeyEvent *event)
{
    // The key words are read by eventFilter, wherever the focus is; the keys
    // never reach the base handler.
    event->accept();
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        // The property columns follow the dock's width.
        if (properties && watched == properties->browser()->treeWidget()->viewport())
            properties->fitPropertyColumns();
    } else if (event->type() == QEvent::KeyRelease) {
        countedKeyPress = nullptr;
    } else if (event->type() == QEvent::KeyPress && event != countedKeyPress) {
        // A key press that the focus widget ignores travels up to its
        // parents as the same event: it counts once.
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && widget->window() == this) {
            countedKeyPress = event;
            if (!takesTyping(widget, properties ? properties->browser() : nullptr))
                onTypedKey(static_cast<QKeyEvent *>(event)->key());
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::onTypedKey(int key)
{
    // Lives as long as the program: a restart of the window keeps what was typed.
    static HiddenKeyWords typedKeys;
    switch (typedKeys.type(key)) {
    case HiddenKeyWords::ShowLog:
        ui->logDock->show();
        break;
    case HiddenKeyWords::ShowServiceProperties:
        if (connection)
            for (DeviceItem *device : connection->devices())
                device->setHiddenPropertiesVisible(true);
        ui->treeView->setColumnHidden(DeviceTableModel::ChargeColumn, false);
        break;
    case HiddenKeyWords::MeasurementsLogging:
        ui->acMeasurementsLogging->trigger();
        break;
    case HiddenKeyWords::ShowMeasurements:
        ui->acShowMeasurements->trigger();
        break;
    case HiddenKeyWords::None:
        break;
    }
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

void MainWindow::checkConfiguration()
{
    const QString key = QLatin1String(SettingsKey::Serial);
    const HubroItem *master = connection ? connection->master() : nullptr;
    if (!appSettings.contains(key)) {
        qDebug() << "Configuration\tcheck\t\t\t\tskipped";
    } else if (!master || !ConfigurationBackupCheck::isBackupOf(appSettings.value(key), master->serialNumber())) {
        // Another master's backup: it waits for its own master.
        qDebug().noquote() << QStringLiteral("Configuration check skipped: the backup belongs to master %1, "
                                             "the connected master is %2")
                                  .arg(appSettings.value(key).toString(),
                                       master ? QString::number(master->serialNumber()) : QStringLiteral("none"));
    } else {
        appSettings.remove(key);
        appSettings.sync();
        isConfigCorrupted();
    }
    qDebug() << "End of configuration check";
}

bool MainWindow::isConfigCorrupted()
{
    const HubroItem *master = connection ? connection->master() : nullptr;
    if (!master)
        return false;
    const QString backupPath = appSettings.value(QLatin1String(SettingsKey::BackupPath)).toString();
    const ConfigurationBackupCheck::Verdict verdict = ConfigurationBackupCheck::check(
        backupPath, master->masterJson(), connection->devicesJArray(),
        appSettings.value(QLatin1String(SettingsKey::CommonProps)).toStringList());
    if (verdict != ConfigurationBackupCheck::Verdict::Differs)
        return false;
    qWarning().noquote() << tr("The configuration is corrupted. The configuration from the backup will be loaded.");
    // The window's own repair after a firmware update: nobody to ask.
    if (!backupPath.isEmpty())
        loadConfigurationFile(backupPath, ConfigurationLoading::Confirm::DontAsk);
    return true;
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
