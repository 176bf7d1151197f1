#pragma once

#include "connectionowner.h"
#include "devicecontextmenu.h"

#include <QList>
#include <QModelIndexList>
#include <QObject>
#include <QPointer>

#include <functional>

class AutoNumberDialog;
class Connection;
class DeviceItem;
class DeviceOutputControl;
class DeviceTableModel;
class HubroItem;
class ProductCode;
class QAbstractItemView;
class QStatusBar;
class QWidget;
class RSSITestDock;
class StatisticsDock;
class UpdateStatusDock;

// The commands of the device actions and of the device views' context menu.
// Each goes to the devices selected in the view in use, or to the master;
// commands that cannot be undone ask first, and what the connection kind
// cannot do is refused with the reason.
class DeviceCommands : public QObject
{
    Q_OBJECT
public:
    // The parts of the window the commands work with.
    struct Scope
    {
        // Parent of the menus and dialogs.
        QWidget *window = nullptr;
        // Holds the current connection.
        const ConnectionOwner *connections = nullptr;
        DeviceTableModel *model = nullptr;
        // The device view in use.
        std::function<QAbstractItemView *()> view;
        UpdateStatusDock *updateDock = nullptr;
        StatisticsDock *statisticsDock = nullptr;
        RSSITestDock *rssiTestDock = nullptr;
        QStatusBar *statusBar = nullptr;
    };
    // The actions the commands answer, and those the context menu offers.
    struct Actions : DeviceContextMenu::Actions
    {
        QAction *deleteAllDevices = nullptr;
    };

    DeviceCommands(const Scope &scope, const Actions &actions, QObject *parent = nullptr);
    ~DeviceCommands() override;

    // The radio devices selected in the view in use, in the order of the
    // selection, and the same in ascending order of their numbers.
    QList<DeviceItem *> selectedRadioDevices() const;
    QList<DeviceItem *> selectedDevices() const;
    // The master of the device model: the item of a master type, and the
    // same as the master item that carries the master's commands.
    DeviceItem *masterDevice() const;
    HubroItem *masterItem() const;
    bool sameType(const QModelIndexList &indexes) const;
    // The master takes more devices.
    bool isConfigEnabled() const;
    // True while radio devices are reached through a link (not a file or a
    // simulation): only then can their settings be written.
    bool radioDevicesLinked() const;

    DeviceOutputControl *outputControl() const { return output; }

public slots:
    void setPreferredRs();
    void hubroToggleConfig();
    void deleteAllDevices();
    // Deactivates every online water-meter reader, when the user agrees.
    void deactivateZelvo();
    void firmwareUpdateDevice();
    void autoNumber();
    void deleteDevice();
    void deviceSetIndication();
    void deviceSetOutput();
    void deviceEepromRead();
    void deviceEepromWrite();
    void statisticsReset();
    void statisticsGet();
    // Asks first: the cleared events cannot be read again.
    void clearErrorLogs();
    void lqiTest();
    void onReadProductCode();
    // A model's own entry of the context menu (its code in "action_code").
    void customDeviceMenuTriggered();
    void itemViewContextMenuRequested(const QPoint &pos);

signals:
    // Devices were given new numbers: the views sort them anew.
    void devicesRenumbered();

private:
    Connection *connection() const { return scope.connections->current(); }
    QAbstractItemView *currentItemView() const { return scope.view(); }
    QStatusBar *statusBar() const { return scope.statusBar; }
    bool isSimulation() const;
    // Say why at once, instead of sending into nothing: true when refused.
    bool refuseWithoutRadioLink(const QString &title);
    bool refuseDeletingInSimulation(const QString &title);
    // Deletes the devices as `command`, answered on screen: a device leaves
    // the lists once the master confirmed its deletion; a configuration
    // file's devices leave the file at once.
    void deleteDevices(const QString &command, const QList<DeviceItem *> &devices);

    const Scope scope;
    const Actions actions;
    QWidget *const window;
    DeviceTableModel *const deviceModel;
    UpdateStatusDock *const updateDock;
    StatisticsDock *const statisticsDock;
    RSSITestDock *const rssiTestDock;
    DeviceOutputControl *output = nullptr;
    // Made on first use; it keeps its values while the window lives.
    AutoNumberDialog *autoNumberDialog = nullptr;
    // Parentless; deletes itself when closed.
    QPointer<ProductCode> productCodeWindow;
};
