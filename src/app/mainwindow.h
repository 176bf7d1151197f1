#pragma once

#include "connectionactions.h"
#include "connectiontypes.h"

#include <QList>
#include <QMainWindow>
#include <QModelIndex>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace Ui {
class MainWindow;
}
class AboutDialog;
class CollectorSession;
class ConfigurationCommands;
class ConfigurationView;
class Connection;
class ConnectionFollowUps;
class ConnectionOwner;
class DeviceInfoCollector;
class DeviceItem;
class DeviceColumnFit;
class DeviceCommands;
class ExpanderReconnect;
class FirmwareDockFeed;
class DeviceTableModel;
class KeyWordWatch;
class LanguageMenu;
class HubroItem;
class JoinedDeviceNumbering;
class LogPanel;
class MasterRebootWatch;
class MeasurementWindows;
class NearbyDetection;
class NearbyExpanderView;
class NearbyHubroModel;
class DeviceListHandOver;
class MasterReactions;
class PaintPacer;
class ProgressWidget;
class PropertyWindow;
class ReportCommands;
class QAbstractItemView;
class QActionGroup;
class QLabel;
class QtTreePropertyBrowser;
class RSSITestDock;
class ServiceDocks;
class SortedDeviceModel;
class StatisticsDock;
class TaskbarIndicator;
class UpdateStatusDock;

// The program's main window: the device views over the device model, the log
// and property docks, the firmware, link-quality and statistics docks, and
// the menus and toolbar. It makes the current connection, which its
// ConnectionOwner holds, and follows it.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(const QString &filePath, QWidget *parent = nullptr);
    ~MainWindow() override;

    // The command-line file given at start (empty when none).
    QString startupFilePath() const { return startupFile; }

    // What the start step runs when no file was given: the device selection
    // (deviceOpen). Tests replace it so that no modal dialog opens; an empty
    // function restores the default.
    using DeviceSelection = std::function<void(MainWindow *window)>;
    static void setDeviceSelection(DeviceSelection selection);

    Connection *currentConnection() const;
    ConnectionOwner *connectionOwner() const { return connections; }
    bool isMasterConnected() const { return masterIsConnected; }
    // What the window holds of its connection, which Open device and Close
    // device follow (connectionActionStates).
    ConnectionHold connectionHold() const;
    bool isCollectorRunning() const;
    // The session's measurement collector (it lives in its own thread while a master is connected).
    DeviceInfoCollector *measurementCollector() const { return collector; }

    // "1.14.4043 05.12.2026": the program version, its build number padded to
    // three digits, and the build date.
    static QString statusBarText();

    DeviceTableModel *deviceTableModel() const { return deviceModel; }
    SortedDeviceModel *sortedDeviceModel() const { return sortedModel; }
    QtTreePropertyBrowser *propertyTreeBrowser() const;
    DeviceItem *propertyWindowItem() const;
    // The window's jobs, each bound to its part of the form.
    PropertyWindow *propertyWindow() const { return properties; }
    DeviceCommands *deviceCommands() const { return commands; }
    ReportCommands *reportCommands() const { return report; }
    ConfigurationCommands *configurationCommands() const { return configuration; }
    JoinedDeviceNumbering *joinedDeviceNumbering() const { return numbering; }
    LogPanel *logView() const { return logPanel; }
    NearbyDetection *nearbyDetection() const { return nearby; }
    FirmwareDockFeed *firmwareDockFeed() const { return firmwareFeed; }
    LanguageMenu *languageMenu() const { return language; }
    // The waiting window of long operations; a new one when the user's close
    // deleted the last.
    ProgressWidget *waitWindow();
    TaskbarIndicator *taskbar() const { return taskbarButton; }

    // The view in use (list view in Tile mode, else the tree view) and the
    // radio devices selected in it, in ascending order.
    QAbstractItemView *currentItemView() const;
    QList<DeviceItem *> selectedDevices() const;
    // The same devices in the order of the selection.
    QList<DeviceItem *> selectedRadioDevices() const;

public slots:
    // Device views.
    void sortList();
    void viewModeChanged(int mode);
    void applyViewMode(int mode);
    // The tile view holds the device model only while it is shown.
    void holdTileModel(bool shown);
    void setFilter();
    bool sameType(const QModelIndexList &indexes) const;
    void itemViewCurrentItemChanged(const QModelIndex &currentIdx, const QModelIndex &previousIdx);

    void unlockMainwindow(bool state);

    // Connection road.
    void deviceOpen();
    void deviceClose();
    bool establishConnection(ConnectionType connectionType, const QString &connectionAddress);
    // The master or a radio device came: a row in the views.
    void addItemToViews(DeviceItem *device);
    // A radio device of a live connection came: able to start the master's
    // tech run.
    void radioDeviceJoined(DeviceItem *device);
    void masterConnected();
    void masterDisconnected();
    void masterRestarted();
    void onConnectionLost();
    void restartMaster();
    void waitForUpdatedMaster(int type);

    // Commands of the menus and the toolbar that stay with the window.
    void openConfigurationView();
    bool isConfigEnabled() const;
    // Sorts the devices anew after they were given new numbers.
    void sortRenumbered();

    void setupTaskbar();

signals:
    void establishFailed();

protected:
    void closeEvent(QCloseEvent *event) override;
    // The first show restores the saved window state once more: restored
    // before the window has its size, the docks come back squeezed.
    void showEvent(QShowEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    // The hidden key words: the keys never reach the base handler.
    void keyPressEvent(QKeyEvent *event) override;
    // Fits the property columns to the dock's width.
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    // Reactions to the connection and to its master item.
    void onDeviceRemoved(DeviceItem *device);
    void onDeviceAddressChanged();
    void onLockMainwindow();
    void onUnlockMainwindow();
    // The user gave the wait for a rebooted master up: the device is closed,
    // its reconnection stopped, and another device can be opened.
    void closeAfterGivenUpWait();

private:
    // The window's own reactions to the connection's life; made before any
    // job follows the owner, they come first.
    void followConnections();
    // What the window holds of its connection changed: Open device, Close
    // device and the updating master's line are derived from it now, and
    // once more when the connection has done what follows its news (a link
    // let go after masterDisconnected).
    void connectionStateChanged();
    void showConnectionState();
    // The master answered from its firmware-update mode, or reports that the
    // update failed (`why`).
    void onMasterUpdating();
    void onMasterUpdateFailed(const QString &why);
    void setupDocks();
    void setupDeviceCommands();
    void setupActions();
    void openStartupTarget(const QString &path);
    // The device selection of the start step (deviceOpen unless replaced).
    void runDeviceSelection();
    // deviceClose with its answer: false when the device stays open. True,
    // doing nothing, without a connection.
    bool closeCurrentDevice();
    // Lets the window forget the current connection, then deletes it.
    void dropConnection();
    void installDeviceDelegates();
    // What the end of a master and its reboot share in the window: tests
    // stopped, the docks and device actions disabled, the views and the
    // property window empty, the collector's thread ended. The jobs that
    // keep the master's devices let them go before (ConnectionOwner::masterGone).
    void leaveMaster();
    void showDeviceCount(int count);
    bool radioDevicesLinked() const;
    // Shows the view's current device when it is selected, else nothing.
    void followCurrentIndex();
    // While nearby masters are listed: no device shown, and back to the
    // first device, selected, when the device list is back.
    void leaveCurrentDevice();
    void followDeviceListBack();
    void onDeviceModelError(int code);
    void onDeviceModelErrorText(const QString &text);
    HubroItem *masterItem() const;
    Connection *connection() const { return currentConnection(); }

    Ui::MainWindow *ui;
    // Goes first when the window goes.
    LogPanel *logPanel = nullptr;
    QActionGroup *deviceActions = nullptr;
    QActionGroup *connectionActions = nullptr;
    MasterType masterType = MasterOrdinary;
    TaskbarIndicator *taskbarButton = nullptr;
    // Holds the connection the connection road makes; none until then.
    ConnectionOwner *connections = nullptr;
    DeviceTableModel *deviceModel = nullptr;
    NearbyHubroModel *nearbyModel = nullptr;
    // Shows nearbyModel in the tree view while nearby masters are detected.
    NearbyExpanderView *nearbyView = nullptr;
    NearbyDetection *nearby = nullptr;
    SortedDeviceModel *sortedModel = nullptr;
    DeviceInfoCollector *collector = nullptr;
    CollectorSession *collectorSession = nullptr;
    bool masterIsConnected = false;
    // The master restarts and is waited for: from its restart until it is
    // back, updating, gone or not back, or the device is closed.
    bool restartAwaited = false;
    // Runs for 3 s after a Bluetooth link went down: Open device waits.
    QTimer bluetoothSettle;
    // The deferred second derivation of connectionStateChanged.
    QTimer connectionStateDue;
    // Stays in the status bar while a master updates its firmware.
    QLabel *updatingLabel = nullptr;
    QTimer refreshTimer;
    MasterRebootWatch *rebootWatch = nullptr;
    // The window's reactions to the master's scan, flash erase and configuration state.
    MasterReactions *masterReactions = nullptr;
    AboutDialog *aboutDialog = nullptr;
    KeyWordWatch *keyWords = nullptr;
    LanguageMenu *language = nullptr;
    ConfigurationView *configurationView = nullptr;
    PropertyWindow *properties = nullptr;
    ServiceDocks *docks = nullptr;
    UpdateStatusDock *updateDock = nullptr;
    RSSITestDock *rssiTestDock = nullptr;
    StatisticsDock *statisticsDock = nullptr;
    QString startupFile;
    // Deletes itself when a close is accepted; the guarded pointer drops it
    // then, and waitWindow() makes the next.
    QPointer<ProgressWidget> progressWidget;
    PaintPacer *paintPacer = nullptr;
    DeviceCommands *commands = nullptr;
    ReportCommands *report = nullptr;
    ConfigurationCommands *configuration = nullptr;
    JoinedDeviceNumbering *numbering = nullptr;
    DeviceColumnFit *columnFit = nullptr;
    // Hands the device list on to what shows it once a burst of arrivals is over.
    DeviceListHandOver *deviceList = nullptr;
    MeasurementWindows *measurements = nullptr;
    QStringList draggedFiles;
    ExpanderReconnect *expanderReconnect = nullptr;
    FirmwareDockFeed *firmwareFeed = nullptr;
    ConnectionFollowUps *followUps = nullptr;
    bool shownBefore = false;
    // Set while the start step's device selection runs.
    bool startupChoice = false;
    // What the TROMBEL view said in the status bar last, until it is hidden.
    QString trombelViewAnswer;
};
