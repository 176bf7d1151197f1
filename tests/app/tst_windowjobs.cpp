// The window's jobs without a window: each follows the owner of the current
// connection by itself. The connection is a simulated master on a file in a
// temporary folder; its devices come and go as the file is rewritten, and
// its master restarts and closes as a live one does.
#include "configurationcommands.h"
#include "devicecommands.h"
#include "fileconnection.h"
#include "keywordwatch.h"
#include "mastersim.h"
#include "reportcommands.h"
#include "rssitestdock.h"
#include "statisticsdock.h"
#include "waitgenerating.h"
#include "waitwidget.h"
#include "connectionfixture.h"
#include "connectionfollowups.h"
#include "connectionowner.h"
#include "devicelisthandover.h"
#include "deviceitem.h"
#include "devicetablemodel.h"
#include "expanderreconnect.h"
#include "firmwaredockfeed.h"
#include "hubroitem.h"
#include "idleconnection.h"
#include "joineddevicenumbering.h"
#include "masterreactions.h"
#include "masterrebootwatch.h"
#include "measurementwindows.h"
#include "deviceinfocollector.h"
#include "sqliteview.h"
#include "nearbydetection.h"
#include "nearbyexpanderview.h"
#include "nearbyhubromodel.h"
#include "paintpacer.h"
#include "progresswidget.h"
#include "settings.h"
#include "simulatedconnection.h"
#include "testsupport.h"
#include "updatestatusdock.h"

#include <QAction>
#include <QDockWidget>
#include <QStatusBar>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

namespace {

// Deleting objects that were scheduled with deleteLater happens here and now, for every receiver,
// instead of waiting for the event loop to come back. Tests use it so that released devices are
// gone before the next check or step.
void dropDeletedItems()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A simulated master as the current connection of an owner. Devices are
// "id:type", or "id:type:address" for one with an address of its own.
struct SimulationOnOwner
{
    // The temporary folder holds the simulation file and is removed together with the struct. Any
    // connection reading from it must therefore be done before that.
    QTemporaryDir dir;
    ConnectionOwner connections;

    // write, open and the connection all use this one path, so a rewrite changes the very file
    // that the open connection reads.
    QString path() const { return dir.filePath(QStringLiteral("jobs.sim")); }
    // This is null when there is no current connection or when the current one is not a
    // SimulatedConnection, for example after another kind has replaced it.
    SimulatedConnection *connection() const { return qobject_cast<SimulatedConnection *>(connections.current()); }
    HubroItem *master() const { return connection() ? connection()->master() : nullptr; }

    // Each entry becomes one JSON device whose serial is 7000 plus its id, with address 0 unless a
    // third part is given. For example "2:4" gives {"id": 2, "type": 4, "serial": 7002, "address":
    // 0}, and "1:4:5" gives address 5. Every entry needs at least "id:type", because the type is
    // read with at(1).
    bool write(const QStringList &devices) const
    {
        QByteArray text = R"({"master": {"bDevType": 41, "wMK2FWVer": "1.32", "dwSerialId": 5000}, "devices": [)";
        for (int i = 0; i < devices.size(); ++i) {
            const QStringList parts = devices.at(i).split(QLatin1Char(':'));
            // Every device after the first is preceded by ", ", so that the array stays valid
            // JSON.
            text += QStringLiteral(R"(%1{"id": %2, "type": %3, "serial": %4, "address": %5})")
                        .arg(i ? QStringLiteral(", ") : QString(), parts.at(0), parts.at(1),
                             QString::number(7000 + parts.at(0).toInt()), parts.value(2, QStringLiteral("0")))
                        .toUtf8();
        }
        QFile file(path());
        // WriteOnly truncates the old content. The result is false if the file cannot be opened or
        // if nothing was written, and the appended text closes the device array and the outer
        // object.
        return file.open(QIODevice::WriteOnly) && file.write(text + "]}") > 0;
    }
    // The simulation becomes the current connection; true once its master connected.
    bool open(const QStringList &devices)
    {
        // The file must exist with its devices before the connection reads it.
        if (!write(devices))
            return false;
        auto *made = new SimulatedConnection;
        connections.replace(made);
        // The spy is watching before connectToMaster is called. Thanks to the short-circuit, the
        // wait of up to five seconds only happens if the connect call succeeded.
        QSignalSpy connected(&connections, &ConnectionOwner::masterConnected);
        return made->connectToMaster(Simulation, path(), MasterOrdinary) && connected.wait(5000);
    }
    // The file without the devices left out; true once the connection let them go.
    bool rewrite(const QStringList &devices, int gone)
    {
        // The spy is made before the file changes, so every removal caused by the rewrite is
        // counted.
        QSignalSpy removed(&connections, &ConnectionOwner::deviceRemoved);
        if (!write(devices))
            return false;
        // This waits up to 100 times 100 ms, about ten seconds, and stops as soon as `gone`
        // removals are seen.
        for (int i = 0; i < 100 && removed.size() < gone; ++i)
            removed.wait(100);
        // Only exactly `gone` removals count as success, so one removal too many makes this false.
        return removed.size() == gone;
    }
    // The master restarts; true once the owner relayed it.
    bool restart()
    {
        QSignalSpy restarted(&connections, &ConnectionOwner::masterRestarted);
        connection()->restartMaster(1000);
        // A restart relayed while restartMaster was still running is already in the spy. Only if
        // the spy is still empty is there a wait of up to five seconds.
        return !restarted.isEmpty() || restarted.wait(5000);
    }
    // This calls connection() without a null check, so it needs a simulated connection to be
    // current.
    void close() { connection()->disconnectFromMaster(); }
};

// The visible top-level widget of the class, if any.
QWidget *shownWindow(const char *className)
{
    // inherits matches by class name through the meta-object, so subclasses of the named class are
    // found too. The first visible match wins.
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->inherits(className))
            return widget;
    return nullptr;
}

// The parts of the window that the commands work with, on `connections`.
struct CommandParts
{
    // The actions are parented to `window` and go with it. All scope pointers and lambdas refer to
    // members of this struct or to the given owner, so the struct must not outlive that owner.
    explicit CommandParts(const ConnectionOwner *connections)
    {
        const auto action = [this] { return new QAction(&window); };
        menuActions.autoNumber = action();
        menuActions.enableConfig = action();
        menuActions.keyboardLock = action();
        menuActions.channelScan = action();
        menuActions.indicationControl = action();
        menuActions.outputControl = action();
        menuActions.readEeprom = action();
        menuActions.writeEeprom = action();
        menuActions.lqiTest = action();
        menuActions.statisticGet = action();
        menuActions.statisticsReset = action();
        menuActions.setPreferredRS = action();
        menuActions.deleteDevice = action();
        menuActions.readProductCode = action();
        menuActions.updateDevice = action();
        menuActions.clearErrorLogs = action();
        menuActions.deactivateWaterMeters = action();
        menuActions.deleteAllDevices = action();
        // The view shows the same model that the device commands are given.
        view.setModel(&model);

        DeviceCommands::Scope deviceScope;
        deviceScope.window = &window;
        deviceScope.connections = connections;
        deviceScope.model = &model;
        // The getter hands back the member tree every time it is called.
        deviceScope.view = [this] { return &view; };
        deviceScope.updateDock = &updateDock;
        deviceScope.statisticsDock = &statisticsDock;
        deviceScope.rssiTestDock = &rssiTestDock;
        deviceScope.statusBar = &statusBar;
        devices = std::make_unique<DeviceCommands>(deviceScope, menuActions);

        ConfigurationCommands::Scope configurationScope;
        configurationScope.window = &window;
        configurationScope.connections = connections;
        configurationScope.model = &model;
        // The owner's current connection is read at each call, not at construction, so the
        // configuration commands reach whatever master is connected at that moment. The result is
        // null when there is no connection.
        configurationScope.master = [connections] {
            return connections->current() ? connections->current()->master() : nullptr;
        };
        // Both wait getters return the same ProgressWidget member.
        configurationScope.waitWindow = [this] { return &wait; };
        configurationScope.shownWaitWindow = [this] { return &wait; };
        configurationScope.statusBar = &statusBar;
        configuration = std::make_unique<ConfigurationCommands>(configurationScope);
    }

    // Members are destroyed in reverse order, so the two command objects declared last go before
    // the widgets and model that their scopes point at.
    QWidget window;
    DeviceTableModel model;
    QTreeView view;
    UpdateStatusDock updateDock;
    StatisticsDock statisticsDock;
    RSSITestDock rssiTestDock;
    QStatusBar statusBar;
    ProgressWidget wait;
    // The constructor fills every action before DeviceCommands is built from this set.
    DeviceCommands::Actions menuActions;
    std::unique_ptr<DeviceCommands> devices;
    std::unique_ptr<ConfigurationCommands> configuration;
};

// The ids are sorted so that lists can be compared regardless of order: devices 3 and 1 give {1,
// 3}. Duplicates are kept.
QList<int> numbersOf(const QList<DeviceItem *> &devices)
{
    QList<int> numbers;
    for (const DeviceItem *device : devices)
        numbers << device->deviceId();
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

} // namespace

class WindowJobsTest : public QObject
{
    Q_OBJECT
private slots:
    // This is run once, before the first test.
    void initTestCase() { prepareConnectionTests(); }
    // Every test starts with the long reconnect delay. Tests that need a restarted master back
    // lower it before the restart.
    void init() { SimulatedConnection::setReconnectDelay(60000); }
    void cleanup()
    {
        // Any test may change the post-connection delay, the auto-numbering setting, or leave
        // released items pending. This puts the first two back and deletes those items, so the
        // next test starts from the same state.
        ConnectionFollowUps::setPostConnectionDelay(2000);
        appSettings.remove(QLatin1String(SettingsKey::AutoNumbering));
        dropDeletedItems();
    }

    // The firmware dock takes each master that connects and the devices that
    // remain when one goes; the master's end or restart leaves it idle.
    void dockFeedFollowsTheMaster_data()
    {
        // `end` picks how the master stops: closed, or restarted.
        QTest::addColumn<QString>("end");
        QTest::newRow("master closed") << "close";
        QTest::newRow("master restarts") << "restart";
    }
    void dockFeedFollowsTheMaster()
    {
        QFETCH(QString, end);
        SimulationOnOwner sim;
        UpdateStatusDock dock;
        ExpanderReconnect reconnect(&sim.connections, [](ConnectionType, const QString &, MasterType) {});
        // The feed joins the owner to the dock. The reconnect object's reopen callback does
        // nothing here.
        FirmwareDockFeed feed({&sim.connections, &dock, &reconnect});
        QVERIFY(sim.open({"1:4", "2:4", "3:32"}));
        // Right after the connection, the dock holds the simulation's master.
        QCOMPARE(dock.master(), sim.master());

        // Device 2 is left out of the file. Devices 1 and 3 remain, even though 3 is of another
        // type.
        QVERIFY(sim.rewrite({"1:4", "3:32"}, 1));
        QCOMPARE(numbersOf(dock.availableDevices()), (QList<int>{1, 3}));

        // Upload is switched on first, so that turning it off can only come from the master's end.
        dock.setUploadEnabled(true);
        // The spy is made before the end, so the emission caused by the end is caught.
        QSignalSpy forgotten(&dock, &UpdateStatusDock::availableDevicesUpdated);
        if (end == QLatin1String("restart"))
            QVERIFY(sim.restart());
        else
            sim.close();
        QVERIFY(!dock.isUploadEnabled());
        QVERIFY(!forgotten.isEmpty());
        // The first argument of the last emission is the dock's device list, and it must be empty.
        QVERIFY(forgotten.last().first().value<QList<DeviceItem *>>().isEmpty());
    }

    // What follows a master's connection comes after the pause, for each
    // master that connects, also the one back from a restart.
    void followUpsComeForEachMaster()
    {
        // A 10 pause makes the follow-ups come soon. cleanup sets it back to 2000.
        ConnectionFollowUps::setPostConnectionDelay(10);
        // The stored sort settings are column 2, descending. The header only gets them from the
        // follow-ups.
        appSettings.setValue(QLatin1String(SettingsKey::SortColumn), 2);
        appSettings.setValue(QLatin1String(SettingsKey::SortOrder), int(Qt::DescendingOrder));
        SimulationOnOwner sim;
        QWidget window;
        QStandardItemModel rows(0, 4);
        QTreeView table;
        table.setModel(&rows);
        QHeaderView *header = table.header();
        // Section -1 clears the indicator, so section 2 below can only have been set by a
        // follow-up.
        header->setSortIndicator(-1, Qt::AscendingOrder);
        UpdateStatusDock dock;
        ExpanderReconnect reconnect(&sim.connections, [](ConnectionType, const QString &, MasterType) {});
        FirmwareDockFeed feed({&sim.connections, &dock, &reconnect});
        ConfigurationCommands::Scope configurationScope;
        configurationScope.window = &window;
        configurationScope.connections = &sim.connections;
        configurationScope.master = [&sim] { return sim.master(); };
        ConfigurationCommands configuration(configurationScope);
        // The follow-ups act on the owner, the feed, the configuration commands and this header.
        ConnectionFollowUps followUps({&sim.connections, &feed, &configuration, header});

        QVERIFY(sim.open({"1:4"}));
        // QTRY keeps polling because the follow-ups come after the pause, not during open.
        QTRY_COMPARE(header->sortIndicatorSection(), 2);
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);

        // Clearing the indicator again shows that the follow-ups run a second time, for the master
        // back from the restart.
        header->setSortIndicator(-1, Qt::AscendingOrder);
        // The reconnect delay is lowered so that the restarted master comes back within the wait
        // below.
        SimulatedConnection::setReconnectDelay(10);
        QSignalSpy back(&sim.connections, &ConnectionOwner::masterConnected);
        QVERIFY(sim.restart());
        QVERIFY(back.wait(5000));
        QTRY_COMPARE(header->sortIndicatorSection(), 2);
    }

    // Radio devices that join without an address are numbered; one that goes
    // before its turn, or whose master goes, is numbered no more.
    void numberingFollowsTheDevices_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<int>("numbered"); // devices given an address by the next step
        // In the "nothing" row, devices 2 and 3 have no address and both are numbered. When device
        // 2 goes, only 3 is left. Once the master closes or restarts, neither is numbered.
        QTest::newRow("nothing") << "" << 2;
        QTest::newRow("a device goes") << "device" << 1;
        QTest::newRow("the master closes") << "close" << 0;
        QTest::newRow("the master restarts") << "restart" << 0;
    }
    void numberingFollowsTheDevices()
    {
        QFETCH(QString, event);
        QFETCH(int, numbered);
        appSettings.setValue(QLatin1String(SettingsKey::AutoNumbering), true);
        // Numbering is switched on with a start number of 10. cleanup removes only the
        // auto-numbering key.
        appSettings.setValue(QLatin1String(SettingsKey::StartNumber), 10);
        SimulationOnOwner sim;
        // The numbering is made before the open, so it sees the devices join.
        JoinedDeviceNumbering numbering(&sim.connections);
        // Device 1 has an address of its own.
        QVERIFY(sim.open({"1:4:5", "2:4", "3:4"}));
        // This is like shownWindow, but only tells whether a WaitMovie is shown.
        const auto waitShown = [] {
            for (QWidget *widget : QApplication::topLevelWidgets())
                if (widget->isVisible() && widget->inherits("WaitMovie"))
                    return true;
            return false;
        };
        // Devices waiting for a number show this wait window right after the connection.
        QVERIFY(waitShown());
        // QPointer becomes null once a device is deleted. This lets the "device" row check that
        // device 2 is gone.
        QList<QPointer<DeviceItem>> devices;
        for (int number : {1, 2, 3})
            devices << sim.connection()->device(number);
        QSignalSpy sentBy2(devices[1].data(), &DeviceItem::sendPacket);
        QSignalSpy sentBy3(devices[2].data(), &DeviceItem::sendPacket);
        QSignalSpy sentBy1(devices[0].data(), &DeviceItem::sendPacket);

        if (event == QLatin1String("device"))
            QVERIFY(sim.rewrite({"1:4:5", "3:4"}, 1));
        else if (event == QLatin1String("close"))
            sim.close();
        else if (event == QLatin1String("restart"))
            QVERIFY(sim.restart());
        // The items let go are deleted before the step.
        dropDeletedItems();
        // One numbering step sends to the devices that are still due.
        numbering.step();

        // Device 1 has its own address 5, so nothing is ever sent to it.
        QCOMPARE(sentBy1.size(), 0);
        // This counts the devices among 2 and 3 that were sent anything. In the "device" row, 2 is
        // deleted before the step, so only 3 counts: 1.
        QCOMPARE(int(!sentBy2.isEmpty()) + int(!sentBy3.isEmpty()), numbered);
        if (event == QLatin1String("device"))
            QVERIFY(!devices[1]);
        // In every row, the wait window is gone after the step.
        QVERIFY(!waitShown());
    }

    // The device list hands on the arrivals of a connection that is not a
    // configuration file, and forgets what waits once the master goes.
    void listHandOverFollowsTheDevices()
    {
        SimulationOnOwner sim;
        QWidget window;
        PaintPacer pacer(&window);
        int arrivals = 0, views = 0;
        DeviceListHandOver::Scope scope;
        scope.pacer = &pacer;
        scope.connections = &sim.connections;
        // `views` counts calls to updateViews and `arrivals` counts calls to showArrivals. Hand-on
        // to the dock and the count are ignored here.
        scope.updateViews = [&views] { ++views; };
        scope.handOnToDock = [](const QList<DeviceItem *> &) {};
        scope.showCount = [](int) {};
        scope.showArrivals = [&arrivals] { ++arrivals; };
        DeviceListHandOver handOver(scope);

        QVERIFY(sim.open({"1:4", "2:4"}));
        // Both devices of the first file must lead to one call to showArrivals, within up to ten
        // seconds.
        QTRY_COMPARE_WITH_TIMEOUT(arrivals, 1, 10000);
        QVERIFY(views >= 1);

        // A device that comes while the master goes is not handed on.
        const int viewsBefore = views;
        // Device 3 is added to the file. The test waits until the owner reports it, so it is
        // pending at the moment the master closes.
        QVERIFY(sim.write({"1:4", "2:4", "3:4"}));
        QSignalSpy joined(&sim.connections, &ConnectionOwner::deviceConnected);
        QVERIFY(joined.wait(5000));
        sim.close();
        // The due hand-on is forced now instead of waiting for the pacer. By then the master is
        // gone, so nothing may be handed on.
        handOver.handOnDue();
        QCOMPARE(arrivals, 1);
        QCOMPARE(views, viewsBefore);
    }

    // The master's own reactions follow each master that connects: its
    // configuration state and keyboard lock in the actions, its nearby
    // detection in the view.
    void masterReactionsFollowEachMaster()
    {
        SimulationOnOwner sim;
        QWidget window;
        QAction enableConfig(QStringLiteral("Enable config"));
        QAction changePassword(QStringLiteral("Change password"));
        QAction keyboardLock(QStringLiteral("Lock keyboard"));
        QAction detect(QStringLiteral("Detect"));
        detect.setCheckable(true);
        ProgressWidget wait;
        // The watch's getter always returns the local wait widget.
        MasterRebootWatch watch(&sim.connections, [&wait] { return &wait; });
        MasterReactions reactions(
            {&sim.connections, &enableConfig, &watch, &window, &changePassword, &keyboardLock});
        QLineEdit filter;
        QComboBox sorting, viewMode;
        QTreeView tree;
        NearbyHubroModel nearbyModel;
        QStandardItemModel deviceRows;
        NearbyExpanderView nearbyView({&filter, &sorting, &viewMode, &tree, &detect}, &nearbyModel);
        // The tree shows the device rows until nearby detection starts.
        tree.setModel(&deviceRows);
        NearbyDetection::Scope nearbyScope;
        nearbyScope.connections = &sim.connections;
        nearbyScope.master = [&sim] { return sim.master(); };
        nearbyScope.model = &nearbyModel;
        nearbyScope.view = &nearbyView;
        nearbyScope.deviceModel = &deviceRows;
        nearbyScope.detect = &detect;
        NearbyDetection nearby(nearbyScope);
        // These spies count across both rounds, so round 0 expects 1 and round 1 expects 2.
        QSignalSpy left(&nearby, &NearbyDetection::deviceListLeft);
        QSignalSpy back(&nearby, &NearbyDetection::deviceListBack);

        // The first master, then another connection's.
        for (int round = 0; round < 2; ++round) {
            QVERIFY(sim.open({"1:4"}));
            HubroItem *master = sim.master();
            // The master's signals are emitted directly, and each action is checked right after,
            // within the same call.
            emit master->configStateChanged(1);
            QCOMPARE(enableConfig.text(), QStringLiteral("Disable config"));
            QVERIFY(enableConfig.isEnabled());
            emit master->configStateChanged(0);
            QCOMPARE(enableConfig.text(), QStringLiteral("Enable config"));
            emit master->keyboardLockChanged(true);
            QCOMPARE(keyboardLock.text(), QStringLiteral("Unlock keyboard"));
            emit master->keyboardLockChanged(false);
            QCOMPARE(keyboardLock.text(), QStringLiteral("Lock keyboard"));
            // Disabling the master's actions turns off the password change. It is switched back on
            // so that the next round starts from the same state.
            emit master->enableAction(false);
            QVERIFY(!changePassword.isEnabled());
            emit master->enableAction(true);

            // When detection starts, the tree shows the nearby model. When it stops, the device
            // rows come back.
            emit master->nearbyMasterDetectionStarted();
            QCOMPARE(left.size(), round + 1);
            QCOMPARE(tree.model(), &nearbyModel);
            emit master->nearbyMasterDetectionStopped();
            QCOMPARE(back.size(), round + 1);
            QCOMPARE(tree.model(), &deviceRows);
        }
    }

    // The viewer of measurements is told of each master that connects and
    // of each device that goes, once the device list has let it go.
    void measurementsViewFollowsTheDevices()
    {
        SimulationOnOwner sim;
        QWidget window;
        DeviceTableModel model;
        // The window's rows, told first.
        connect(&sim.connections, &ConnectionOwner::deviceConnected, &model, &DeviceTableModel::deviceConnected);
        // The master is added to the rows as a device, which is why the comparisons below add the
        // master.
        connect(&sim.connections, &ConnectionOwner::masterConnected, &model, &DeviceTableModel::deviceConnected);
        connect(&sim.connections, &ConnectionOwner::deviceRemoved, &model, &DeviceTableModel::removeDevice);
        connect(&sim.connections, &ConnectionOwner::masterGone, &model, &DeviceTableModel::clear);
        DeviceInfoCollector collector;
        QAction logging;
        QAction show;
        show.setCheckable(true);
        MeasurementWindows measurements(
            {&window, &sim.connections, &collector, &model, [&sim] { return sim.master(); }, &logging, &show});
        // Checking the action opens the viewer. It is then found among the visible top-level
        // widgets.
        show.setChecked(true);
        auto *view = qobject_cast<SQLiteView *>(shownWindow("SQLiteView"));
        QVERIFY(view);

        QVERIFY(sim.open({"1:4", "2:4", "3:32"}));
        // The viewer's devices are the connection's devices plus the master, compared by sorted
        // id.
        QCOMPARE(numbersOf(view->devices()), numbersOf(sim.connection()->devices() << sim.master()));
        QVERIFY(sim.rewrite({"1:4", "3:32"}, 1));
        QCOMPARE(numbersOf(view->devices()), numbersOf(sim.connection()->devices() << sim.master()));
        // After the rewrite there are three entries: devices 1 and 3, and the master.
        QCOMPARE(view->devices().size(), 3);

        // Another connection's master.
        QVERIFY(sim.open({"5:4"}));
        QCOMPARE(numbersOf(view->devices()), numbersOf(sim.connection()->devices() << sim.master()));
        // Unchecking hides the viewer, possibly later, so the check is polled.
        show.setChecked(false);
        QTRY_VERIFY(!shownWindow("SQLiteView"));
    }

    // The commands act on the owner's current connection: nothing without
    // one, and what its kind cannot do is refused with the reason.
    void commandsFollowTheCurrentConnection_data()
    {
        // -1 is the "none" row. The others are connection kinds, also handed to the model.
        QTest::addColumn<int>("kind"); // -1: no connection
        QTest::addColumn<QString>("deleteAllAnswer"); // the box's text, empty for none
        QTest::addColumn<QString>("saveAnswer");      // the box's text, "<dialog>" for the file dialog
        const QString simulated = "The devices of a simulation come from its file: remove them from the file.";
        const QString fromFile = "A configuration opened from a file cannot be saved from the device. "
                                 "Connect to the device to save its configuration.";
        QTest::newRow("none") << -1 << "" << "";
        QTest::newRow("simulation") << int(Simulation) << simulated << "<dialog>";
        QTest::newRow("configuration file") << int(File) << "Are you sure you want to remove all connected devices?"
                                            << fromFile;
    }
    void commandsFollowTheCurrentConnection()
    {
        QFETCH(int, kind);
        QFETCH(QString, deleteAllAnswer);
        QFETCH(QString, saveAnswer);
        // Every message box is recorded and answered with Cancel, so the question before deleting
        // all devices is declined.
        MessageBoxRecorder boxes;
        boxes.answer(QMessageBox::Cancel); // the question before all devices are deleted
        FileDialogScript files;   // cancelled
        SimulationOnOwner sim;
        // parts comes after sim, so it is destroyed first. Its scopes point at sim.connections.
        CommandParts parts(&sim.connections);
        if (kind == Simulation) {
            QVERIFY(sim.open({"1:4", "2:4"}));
        } else if (kind == File) {
            // An empty path means the example file could not be copied into the temporary folder.
            const QString copy = copiedInto(sim.dir, QStringLiteral(TANDREL_EXAMPLES_DIR "/demo.conf"));
            QVERIFY(!copy.isEmpty());
            auto *file = new FileConnection;
            // The file connection replaces the owner's current one. Its connect result is checked
            // without waiting for a signal.
            sim.connections.replace(file);
            QVERIFY(file->connectToMaster(File, copy, MasterOrdinary));
        }
        parts.model.setConnectionKind(kind);
        // With no connection the count is 0. Otherwise it is compared after the delete-all
        // command, which in every row must leave the devices as they were.
        const int devicesBefore = sim.connections.current() ? sim.connections.current()->devices().size() : 0;

        parts.devices->deleteAllDevices();
        // Without a connection, no box appears. A simulation is refused with its reason. A
        // configuration file is asked the question, which is cancelled.
        QTRY_COMPARE(boxes.count(), deleteAllAnswer.isEmpty() ? 0 : 1);
        if (!deleteAllAnswer.isEmpty())
            QCOMPARE(boxes.last().text, deleteAllAnswer);
        if (sim.connections.current())
            QCOMPARE(sim.connections.current()->devices().size(), devicesBefore);

        // The earlier box is cleared, so the save checks count only their own boxes.
        boxes.clear();
        parts.configuration->saveConfiguration();
        // Saving from a simulation opens the file dialog, which the script cancels, and shows no
        // box. Saving from a configuration file is refused with a box. With no connection there is
        // neither.
        if (saveAnswer == QLatin1String("<dialog>")) {
            QCOMPARE(files.requests().size(), 1);
            QCOMPARE(boxes.count(), 0);
        } else {
            QCOMPARE(files.requests().size(), 0);
            QCOMPARE(boxes.count(), saveAnswer.isEmpty() ? 0 : 1);
            if (!saveAnswer.isEmpty())
                QCOMPARE(boxes.last().text, saveAnswer);
        }
    }

    // The system report waits for its master only while it is connected:
    // the wait goes with the master, and nothing is written or asked.
    void reportWaitGoesWithTheMaster()
    {
        MessageBoxRecorder boxes;
        FileDialogScript files;
        // The report's own wait time is made long, so only the master's end can close the wait
        // window. It is set to 300000 at the end.
        ReportCommands::setWaitTime(60000);
        SimulationOnOwner sim;
        QWidget window;
        NearbyHubroModel nearbyModel;
        RSSITestDock rssiTestDock;
        QStatusBar statusBar;
        ReportCommands::Scope scope;
        scope.window = &window;
        scope.connections = &sim.connections;
        scope.nearbyModel = &nearbyModel;
        scope.rssiTestDock = &rssiTestDock;
        scope.statusBar = &statusBar;
        // The nearby hooks neither start nor stop anything.
        scope.startNearbyDetection = [] { return false; };
        scope.stopNearbyDetection = [] {};
        ReportCommands report(scope);

        // No master: no wait.
        report.generateReport();
        QVERIFY(!shownWindow("WaitGenerating"));

        QVERIFY(sim.open({"1:4"}));
        report.generateReport();
        // The QPointer becomes null when the wait window is deleted, which the poll after the
        // close relies on.
        QPointer<QWidget> wait = shownWindow("WaitGenerating");
        QVERIFY(wait);
        sim.close();
        QTRY_VERIFY(!wait);
        // Ending with the master opens no file dialog and no message box.
        QCOMPARE(files.requests().size(), 0);
        QCOMPARE(boxes.count(), 0);
        ReportCommands::setWaitTime(300000);
    }

    // The expander that updates itself: the link of the current connection
    // is closed and opened again at its address, unless the update ends by
    // itself or another connection came meanwhile.
    void expanderReconnectReopensTheLink_data()
    {
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("reopened");
        QTest::newRow("wait runs out") << "out" << true;
        QTest::newRow("another connection meanwhile") << "switch" << false;
        QTest::newRow("update read back") << "finished" << false;
    }
    void expanderReconnectReopensTheLink()
    {
        QFETCH(QString, end);
        QFETCH(bool, reopened);
        // The serial connection connects to this simulated master's address, and a reopen must aim
        // at that same address.
        SimMaster master(healthyRecord());
        ConnectionOwner connections;
        QList<QStringList> reopens;
        // Reopens are only recorded, as kind and address, instead of connecting again.
        ExpanderReconnect reconnect(&connections, [&reopens](ConnectionType kind, const QString &address, MasterType) {
            reopens << QStringList{QString::number(kind), address};
        });
        WaitWidget::Timings timings;
        // A 20 wait runs out quickly in the "out" and "switch" rows. 60000 keeps it from running
        // out before updateFinished in the "finished" row.
        timings.wait = end == QLatin1String("finished") ? 60000 : 20;
        WaitWidget::setTimings(timings);
        // The longer 200 delay in the "switch" row leaves time to replace the connection before
        // the reconnection is due.
        const int delay = end == QLatin1String("switch") ? 200 : 10;
        ExpanderReconnect::setDelay(delay);
        auto *live = ConnectionOwner::make(Serial);
        connections.replace(live);
        QSignalSpy connected(&connections, &ConnectionOwner::masterConnected);
        QVERIFY(live->connectToMaster(Serial, master.address(), MasterOrdinary));
        QVERIFY(connected.wait(10000));

        // Waiting for the update shows a WaitWidget, found by class name.
        reconnect.waitForUpdate();
        QPointer<QWidget> wait = shownWindow("WaitWidget");
        QVERIFY(wait);
        if (end == QLatin1String("finished")) {
            // A finished update closes the wait while the master stays connected.
            reconnect.updateFinished();
            QTRY_VERIFY(!wait || !wait->isVisible());
            QVERIFY(connections.hasMaster());
        } else {
            QSignalSpy gone(&connections, &ConnectionOwner::masterGone);
            // Without a finished update, the link is closed: the master goes and the live
            // connection is no longer connected.
            QVERIFY(gone.wait(5000));
            QVERIFY(!live->isConnected());
            if (end == QLatin1String("switch"))
                connections.replace(new IdleConnection);
            // A timer started now runs out after the reconnection's.
            QTimer later;
            later.setSingleShot(true);
            later.setTimerType(Qt::PreciseTimer);
            QSignalSpy due(&later, &QTimer::timeout);
            // Delay plus 50 gives 250 in the "switch" row and 60 otherwise. The precise timer
            // keeps the margin after the reconnection's timer.
            later.start(delay + 50);
            QVERIFY(due.wait(10000));
            QVERIFY(!wait || !wait->isVisible());
        }
        // Only the row whose wait ran out reopens, exactly once, with the serial kind and the
        // master's address.
        QCOMPARE(reopens.size(), reopened ? 1 : 0);
        if (reopened)
            QCOMPARE(reopens.first(), (QStringList{QString::number(Serial), master.address()}));
        // Default timings and the 20000 delay are set again, so later tests do not inherit the
        // short values.
        WaitWidget::setTimings(WaitWidget::Timings());
        ExpanderReconnect::setDelay(20000);
    }

    // The key words typed anywhere in the window but a text field: the log,
    // the service column and the measurement windows, with a connection or
    // without one.
    void keyWordsReachTheirParts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("shown"); // log, charge, logging, measurements, or none
        QTest::newRow("log") << "vobex" << false << "log";
        QTest::newRow("service view") << "trulm" << true << "charge";
        QTest::newRow("service view, no connection") << "trulm" << false << "charge";
        QTest::newRow("measurements logging") << "qz" << true << "logging";
        QTest::newRow("measurements") << "jq" << true << "measurements";
        // The "<field>" prefix means that the word is typed into the line edit instead of the
        // tree.
        QTest::newRow("typed into a field") << "<field>vobex" << true << "none";
    }
    void keyWordsReachTheirParts()
    {
        QFETCH(QString, typed);
        QFETCH(bool, connected);
        QFETCH(QString, shown);
        SimulationOnOwner sim;
        if (connected)
            QVERIFY(sim.open({"1:4"}));
        QWidget window;
        auto *tree = new QTreeView(&window);
        auto *field = new QLineEdit(&window);
        // The model has columns up to ChargeColumn so that this column can be hidden, and showing
        // it is the visible effect of the word.
        QStandardItemModel rows(0, DeviceTableModel::ChargeColumn + 1);
        tree->setModel(&rows);
        tree->setColumnHidden(DeviceTableModel::ChargeColumn, true);
        QDockWidget logDock;
        // The log dock starts hidden, so becoming visible shows that its word reached it.
        logDock.hide();
        QAction logging, measurements;
        QSignalSpy loggingAsked(&logging, &QAction::triggered);
        QSignalSpy measurementsAsked(&measurements, &QAction::triggered);
        KeyWordWatch::Parts parts;
        parts.window = &window;
        parts.connections = &sim.connections;
        parts.logDock = &logDock;
        parts.treeView = tree;
        parts.measurementsLogging = &logging;
        parts.showMeasurements = &measurements;
        KeyWordWatch watch(parts);

        const bool intoField = typed.startsWith(QLatin1String("<field>"));
        // mid(7) strips the seven-character "<field>" prefix. Typing into the tree needs no
        // stripping.
        QTest::keyClicks(intoField ? static_cast<QWidget *>(field) : tree, typed.mid(intoField ? 7 : 0));
        // Each row expects exactly one part to react: the dock shown, the column shown, or one
        // action triggered once. The field row expects none of them.
        QCOMPARE(!logDock.isHidden(), shown == QLatin1String("log"));
        QCOMPARE(!tree->isColumnHidden(DeviceTableModel::ChargeColumn), shown == QLatin1String("charge"));
        QCOMPARE(loggingAsked.size(), shown == QLatin1String("logging") ? 1 : 0);
        QCOMPARE(measurementsAsked.size(), shown == QLatin1String("measurements") ? 1 : 0);
    }

    // The wait for a rebooting master follows the owner: a restart starts
    // it, the master back ends it without a word.
    void rebootWatchFollowsTheRestart()
    {
        MessageBoxRecorder boxes;
        SimulationOnOwner sim;
        QPointer<ProgressWidget> wait;
        // The getter makes a ProgressWidget the first time it is asked and reuses it after that.
        // The QPointer becomes null if the widget is deleted elsewhere.
        MasterRebootWatch watch(&sim.connections, [&wait] {
            if (!wait)
                wait = new ProgressWidget;
            return wait.data();
        });
        QVERIFY(sim.open({"1:4"}));
        // A plain connection starts no wait.
        QVERIFY(!watch.isWaiting());
        // A 50 delay brings the restarted master back within the five-second wait below.
        SimulatedConnection::setReconnectDelay(50);
        QSignalSpy back(&sim.connections, &ConnectionOwner::masterConnected);
        QVERIFY(sim.restart());
        // The relayed restart starts the wait right away.
        QVERIFY(watch.isWaiting());
        QVERIFY(back.wait(5000));
        QVERIFY(!watch.isWaiting());
        // The master's return ends the wait, and the widget is hidden or deleted.
        QTRY_VERIFY(!wait || !wait->isVisible());
        // No message box may be shown along the way.
        QCOMPARE(boxes.requests().size(), 0);
        // Deleting through the QPointer removes the widget if it still exists, and does nothing if
        // it is already gone.
        delete wait;
    }
};

// QTEST_MAIN creates the application object that the widgets need and runs the private slots in
// order, calling init and cleanup around each one.
QTEST_MAIN(WindowJobsTest)
#include "tst_windowjobs.moc"
