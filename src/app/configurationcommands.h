#pragma once

#include "connectionowner.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class Connection;
class DeviceItem;
class DeviceTableModel;
class HubroItem;
class ProgressWidget;
class QStatusBar;
class QWidget;
namespace ConfigurationLoading {
enum class Confirm;
}

// The master's configuration to and from files: saved from the device,
// loaded into it, and checked against the backup that an update left.
class ConfigurationCommands : public QObject
{
    Q_OBJECT
public:
    // The parts of the window the commands work with.
    struct Scope
    {
        // Parent of the dialogs.
        QWidget *window = nullptr;
        // Holds the current connection.
        const ConnectionOwner *connections = nullptr;
        DeviceTableModel *model = nullptr;
        std::function<HubroItem *()> master;
        // The waiting window: made when there is none; the one there is, or none.
        std::function<ProgressWidget *()> waitWindow;
        std::function<ProgressWidget *()> shownWaitWindow;
        QStatusBar *statusBar = nullptr;
    };

    explicit ConfigurationCommands(const Scope &scope, QObject *parent = nullptr);

public slots:
    void saveConfiguration();
    void loadConfiguration(const QString &fileName = QString());
    // The backup of the master's configuration, kept across an update, is
    // loaded when the configuration now differs from it.
    void checkConfiguration();
    bool isConfigCorrupted();

private:
    Connection *connection() const { return scope.connections->current(); }
    QStatusBar *statusBar() const { return scope.statusBar; }
    // The device model's radio devices (the master left out), by device number.
    QList<DeviceItem *> radioDevicesInAddressOrder() const;
    void loadConfigurationFile(const QString &fileName, ConfigurationLoading::Confirm confirm);

    const Scope scope;
};
