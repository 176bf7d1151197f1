/*
 * Carries out the window's configuration commands against the current connection. Saving writes
 * the master's configuration to a .conf file through saveMasterConfiguration, with a wait window.
 * Loading goes through ConfigurationLoading. When the stored backup belongs to the connected
 * master, the live configuration is checked against it and the backup is loaded when it differs.
 * Every window part comes from the Scope copied at construction, and its callbacks are called at
 * each use rather than kept.
 */
#include "configurationcommands.h"

#include "blockingboxes.h"
#include "configurationbackupcheck.h"
#include "configurationloading.h"
#include "configurationsave.h"
#include "connection.h"
#include "devicetablemodel.h"
#include "hubroitem.h"
#include "notices.h"
#include "progresswidget.h"
#include "savefilename.h"
#include "settings.h"
#include "uiseams.h"

#include <QDebug>
#include <QDir>
#include <QStatusBar>

#include <algorithm>

// The scope is copied, and its pointers are used later, so they must stay valid as long as the
// commands do.
ConfigurationCommands::ConfigurationCommands(const Scope &scope, QObject *parent) : QObject(parent), scope(scope)
{
}

// Returns without saving when there is no connection or no master, when the user cancels the file
// dialog, or when the user declines the suffix.
void ConfigurationCommands::saveConfiguration()
{
    if (!connection())
        return;
    // A configuration file has no link to read the configuration back through:
    // refuse instead of waiting for replies that never come.
    if (scope.model->connectionKind() == File) {
        showWarningMessage(tr("A configuration opened from a file cannot be saved from the device. "
                              "Connect to the device to save its configuration."),
                           tr("Save configuration"));
        return;
    }
    HubroItem *master = scope.master();
    if (!master)
        return;

    QString fileName =
        UiSeams::getSaveFileName(scope.window, tr("Where to save configuration"),
                                 appSettings.value(QLatin1String(SettingsKey::LastSaveConfPath)).toString(),
                                 tr("Config files(*.conf)"));
    if (fileName.isEmpty())
        return;
    // The open and load dialogs list "*.conf" only.
    if (!withSuffixConfirmed(fileName, QStringLiteral("conf"), tr("Save configuration")))
        return;
    // The path is remembered only once the name is confirmed, so the next dialog starts there.
    appSettings.setValue(QLatin1String(SettingsKey::LastSaveConfPath), fileName);

    // Device numbers are taken now, before the read, sorted by device number.
    QList<int> deviceNumbers;
    for (const DeviceItem *device : radioDevicesInAddressOrder())
        deviceNumbers << device->deviceId();
    ProgressWidget *wait = scope.waitWindow();
    wait->setTitle(tr("Save configuration"));
    wait->setText(tr("Exporting configuration.\nPlease wait..."));
    wait->setClosable(false);
    // Whatever an earlier save said is not about this one.
    statusBar()->clearMessage();
    // Made before the save starts, so it sees a connection that ends during the read. Its cause
    // fills the message of any outcome other than Saved, ReadFailed and SaveFailed, and the
    // callback deletes it.
    auto *end = new ConfigurationLoading::ConnectionEndWatch(connection(), this);
    // The items as they are when the read ends: devices may have come or gone during the export.
    const auto items = [this] { return radioDevicesInAddressOrder(); };
    const bool started = saveMasterConfiguration(
        master, deviceNumbers, items, fileName, this, [this, fileName, end](const ConfigurationSaveResult &result) {
            const QString cause = end->cause();
            end->deleteLater();
            // Hides whatever wait window is up at that moment; there may be none.
            if (ProgressWidget *shown = scope.shownWaitWindow())
                shown->hide();
            const QString file = QDir::toNativeSeparators(fileName);
            // A successful save is told only in the status bar.
            if (result.outcome == ConfigurationSaveResult::Saved) {
                statusBar()->showMessage(tr("Configuration saved to %1").arg(file));
                return;
            }
            const QString title = tr("Save configuration");
            // Told, not waited for; a save that fails again is told once.
            const QString key = QStringLiteral("ConfigurationCommands/not saved");
            // The file is written whole or not at all: the save leaves no part of it.
            if (result.outcome == ConfigurationSaveResult::ReadFailed)
                Notices::tell(QMessageBox::Warning,
                              tr("The configuration could not be read from the device.\n%1").arg(result.reason), title,
                              QString(), key);
            else if (result.outcome == ConfigurationSaveResult::SaveFailed)
                Notices::tell(QMessageBox::Warning, tr("The configuration could not be saved to %1.").arg(file), title,
                              result.reason, key);
            else
                Notices::tell(QMessageBox::Warning, tr("The configuration was not saved: %1.").arg(cause), title,
                              tr("Nothing was written to %1. Save again once the master is connected.").arg(file),
                              key);
            // The status line keeps the short word, after the notice's own.
            statusBar()->showMessage(tr("Configuration not saved to %1").arg(file));
        });
    // Shown only when the save started, so a save refused at once leaves no wait window up.
    if (ProgressWidget *shown = started ? scope.shownWaitWindow() : nullptr)
        shown->show();
}

// stable_sort keeps the model's order for devices that have the same number.
QList<DeviceItem *> ConfigurationCommands::radioDevicesInAddressOrder() const
{
    QList<DeviceItem *> devices;
    const HubroItem *master = scope.master();
    for (DeviceItem *device : scope.model->devices())
        if (device != master)
            devices << device;
    std::stable_sort(devices.begin(), devices.end(),
                     [](const DeviceItem *a, const DeviceItem *b) { return a->deviceId() < b->deviceId(); });
    return devices;
}

void ConfigurationCommands::loadConfiguration(const QString &fileName)
{
    loadConfigurationFile(fileName, ConfigurationLoading::Confirm::Ask);
}

// The wait window is made not closable before the load, which is then given the wait-window
// callback itself.
void ConfigurationCommands::loadConfigurationFile(const QString &fileName, ConfigurationLoading::Confirm confirm)
{
    scope.waitWindow()->setClosable(false);
    ConfigurationLoading::load(connection(), fileName, scope.window, scope.waitWindow, confirm);
}

// Three cases. With no stored serial the check is skipped. With another master's serial, or no
// master, the backup is kept for later. With this master's serial the backup is checked.
void ConfigurationCommands::checkConfiguration()
{
    const QString key = QLatin1String(SettingsKey::Serial);
    const HubroItem *master = connection() ? connection()->master() : nullptr;
    if (!appSettings.contains(key)) {
        qDebug() << "Configuration\tcheck\t\t\t\tskipped";
    } else if (!master || !ConfigurationBackupCheck::isBackupOf(appSettings.value(key), master->serialNumber())) {
        // Another master's backup: it waits for its own master.
        qDebug().noquote() << QStringLiteral("Configuration check skipped: the backup belongs to master %1, "
                                             "the connected master is %2")
                                  .arg(appSettings.value(key).toString(),
                                       master ? QString::number(master->serialNumber()) : QStringLiteral("none"));
    } else {
        // Removed and written out before the check, so a later call finds no serial and skips the
        // check.
        appSettings.remove(key);
        appSettings.sync();
        isConfigCorrupted();
    }
    qDebug() << "End of configuration check";
}

// Only Differs counts as corrupted, and it loads the backup without asking. An unreadable backup
// or a count mismatch returns false and loads nothing.
bool ConfigurationCommands::isConfigCorrupted()
{
    const HubroItem *master = connection() ? connection()->master() : nullptr;
    if (!master)
        return false;
    const QString backupPath = appSettings.value(QLatin1String(SettingsKey::BackupPath)).toString();
    const ConfigurationBackupCheck::Verdict verdict = ConfigurationBackupCheck::check(
        backupPath, master->masterJson(), connection()->devicesJArray(),
        appSettings.value(QLatin1String(SettingsKey::CommonProps)).toStringList());
    if (verdict != ConfigurationBackupCheck::Verdict::Differs)
        return false;
    qWarning().noquote() << tr("The configuration is corrupted. The configuration from the backup will be loaded.");
    // The window's own repair after a firmware update: nobody to ask.
    if (!backupPath.isEmpty())
        loadConfigurationFile(backupPath, ConfigurationLoading::Confirm::DontAsk);
    return true;
}
