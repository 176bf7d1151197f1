// The main window's road to a master, end to end: a live master over the fake
// master on a pseudo-terminal in the views and the title, the managers wired
// once, the link lost, the restart; configuration and simulation files opened
// at start, from the dialog, the view command and by dropping; the
// reconnection after an expander update; and the start-up choice cancelled.
#include "connectionfixture.h"
#include "connectioninterface.h"
#include "deviceeeprommanager.h"
#include "devicetablemodel.h"
#include "dropfiles.h"
#include "configurationview.h"
#include "expanderreconnect.h"
#include "fakeagents.h"
#include "fileconnection.h"
#include "filelocker.h"
#include "firmwaredockfeed.h"
#include "firmwareuploadmanager.h"
#include "hubroitem.h"
#include "lqitestmanager.h"
#include "mainwindow.h"
#include "mastersim.h"
#include "senddatamanager.h"
#include "settings.h"
#include "sorteddevicemodel.h"
#include "statisticsmanager.h"
#include "updatemanager.h"
#include "updatestatusdock.h"
#include "waitwidget.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {
// Searches the window and all its descendants for the first QAction with this object name; yields
// null when no such action exists.
QAction *action(QWidget *window, const char *name)
{
    return window->findChild<QAction *>(QString::fromLatin1(name));
}

// A copy of a bundled example in the folder, under the given name.
QString copyExample(const QTemporaryDir &dir, const QString &example, const QString &name = QString())
{
    // An empty name keeps the example's own file name. The old copy is removed first because
    // QFile::copy will not overwrite an existing file, so a copy left by an earlier test function
    // would otherwise make this one fail.
    const QString path = dir.filePath(name.isEmpty() ? example : name);
    QFile::remove(path);
    if (!QFile::copy(QStringLiteral(TANDREL_EXAMPLES_DIR "/") + example, path))
        return QString();
    // Owner read and write are set on the copy so it can later be locked, rewritten and removed,
    // whatever permissions the bundled example carries.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

// Writes the bytes as a new file in the folder and returns its full path, or an empty string if
// the file cannot be opened; the result of the write itself is not checked.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(bytes);
    return file.fileName();
}

// A second FileLocker tries to lock the same path: when it cannot, another holder (here, the
// window) has the file, so the answer is true. For an unlocked file the second locker succeeds and
// the answer is false.
bool isLockedByOthers(const QString &path)
{
    FileLocker other;
    other.lockFile(path);
    return !other.isLocked();
}

// Only top-level widgets are searched; qobject_cast skips every top-level widget that is not a
// WaitWidget.
QList<WaitWidget *> waitWidgets()
{
    QList<WaitWidget *> found;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *wait = qobject_cast<WaitWidget *>(widget))
            found << wait;
    return found;
}

// Drops the files on the window through dropFiles, in the given order, as one drop.
void drop(MainWindow &window, const QStringList &files)
{
    dropFiles(&window, files);
}

// The master on the port as the serial agent reports it.
DiscoveredDevice discovered(const QString &port, const hubroInfo_t &record)
{
    // The master appears as a serial device at the given port, with type, serial number and
    // hardware version taken from its record. The hardware version becomes a one-segment version
    // number, for example bHWVer 6 gives version 6. Both module flags are set.
    DiscoveredDevice device;
    device.connectionType = Serial;
    device.address = port;
    device.deviceType = record.bDevType;
    device.serialNumber = record.dwSerialId;
    device.hardwareVersion = QVersionNumber(record.bHWVer);
    device.modules = DiscoveredDevice::wireloop | DiscoveredDevice::kastrel;
    return device;
}

// A dialog step choosing the entry in the row once the scan is over.
DialogScript::Step chooseRow(int row)
{
    // The step waits for the dialog's scan to end, within qWaitFor's default timeout, then selects
    // the row in lwDevices and accepts. It rejects if the dialog is not an OpenDeviceDialog or if
    // the scan is still running when the wait times out.
    return [row](QDialog *dialog) {
        auto *open = qobject_cast<OpenDeviceDialog *>(dialog);
        if (!open || !QTest::qWaitFor([open] { return !open->isScanning(); }))
            return int(QDialog::Rejected);
        open->findChild<QListWidget *>(QStringLiteral("lwDevices"))->setCurrentRow(row);
        return int(QDialog::Accepted);
    };
}

// The two status-bar answers of the TROMBEL view: with a wired-side master whose devices are
// listed, and with nothing listed.
const QString TrombelViewAnswer = QStringLiteral("TROMBEL view: the devices are listed by their Kastrel addresses");
const QString TrombelViewEmptyAnswer =
    QStringLiteral("TROMBEL view: no devices are listed by their Kastrel addresses");

// What the TROMBEL view action answers when pressed.
QString trombelViewAnswer(MainWindow &window)
{
    // The message is cleared first so an answer left by an earlier press cannot pass for this one.
    // The message is read right after trigger returns, so the answer has to be shown while the
    // action is triggered, not later.
    window.statusBar()->clearMessage();
    action(&window, "acTROMBELView")->trigger();
    return window.statusBar()->currentMessage();
}
} // namespace

// selections counts how often the window asks for a device selection through the hook installed in
// init. dir is one temporary folder shared by every test function; the copies written there
// replace one another by name.
class WindowRoadTest : public QObject
{
    Q_OBJECT

    int selections = 0;
    // It is valid for the whole run and is removed with the test object.
    QTemporaryDir dir;

private slots:
    void initTestCase()
    {
        // QTemporaryDir creates its folder on construction; an invalid one means no test function
        // could write its files.
        prepareConnectionTests();
        QVERIFY(dir.isValid());
    }
    // The hook captures this, so it is cleared before the test object goes away.
    void cleanupTestCase() { MainWindow::setDeviceSelection(nullptr); }
    // Each function starts with the counted selection: one of them takes it away.
    void init()
    {
        // The counter and the hook are reset before each function, so a count of 0 or 1 refers to
        // that function alone.
        selections = 0;
        MainWindow::setDeviceSelection([this](MainWindow *) { ++selections; });
    }
    void cleanup()
    {
        // Default timings, the 20000 ms reconnection delay and the default process starter are
        // restored, because some functions shorten or replace them. Wait widgets still open are
        // force-closed, and pending deferred deletions are run, so that the next function's
        // waitWidgets() starts from an empty list.
        WaitWidget::setTimings(WaitWidget::Timings());
        ExpanderReconnect::setDelay(20000);
        ConfigurationView::setProcessStarter(nullptr);
        for (WaitWidget *wait : waitWidgets())
            wait->forceClose();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A live master and its devices in the views; the link lost; the master's side closed.
    void liveMasterEndToEnd()
    {
        // The recorder catches every message box, so the loss of the link is counted instead of
        // blocking the test.
        MessageBoxRecorder boxes;
        auto sim = std::make_unique<SimMaster>(healthyRecord());
        // Two devices are set on the simulated master. The table then holds three entries, while
        // the device counter shows 2.
        sim->setDevice(simDevice(3, 4));
        sim->setDevice(simDevice(5, 3));
        auto window = std::make_unique<MainWindow>(QString());
        QCOMPARE(window->windowTitle(), QStringLiteral("Zentar Configurator"));

        // establishConnection returns as soon as the link is opened. The title and the devices
        // follow only after the master has been read, which is why the next checks retry.
        QVERIFY(window->establishConnection(Serial, sim->address()));
        QTRY_COMPARE(window->windowTitle(), QStringLiteral("Zentar-HUBRO125"));
        QTRY_COMPARE(window->deviceTableModel()->devices().size(), 3);
        QTRY_COMPARE(window->sortedDeviceModel()->rowCount(), 3);
        QVERIFY(window->isMasterConnected());
        QVERIFY(window->isCollectorRunning());
        QTRY_COMPARE(window->findChild<QLabel *>(QStringLiteral("lblDevCount"))->text(), QStringLiteral("2"));
        // While a live master is connected it cannot be opened again, and each action named in the
        // loop is enabled; QVERIFY2 prints the name of an action that fails the check.
        QVERIFY(!action(window.get(), "acOpenDevice")->isEnabled());
        for (const char *name : {"acCloseDevice", "acRestart", "acAutoNumber", "acDetectNearbyHubro"})
            QVERIFY2(action(window.get(), name)->isEnabled(), name);
        QVERIFY(action(window.get(), "acChangePassword")->isVisible());
        QVERIFY(action(window.get(), "acUpdatePanel")->isVisible());

        // Silence: the link gives up, the user is told, the window is back to no master.
        sim->setSilent(true);
        // The silent master is detected only after the link gives up, which can take longer than
        // the default retry time, hence the 10 s timeout. The exact count of 1 that follows shows
        // the loss is reported once.
        QTRY_VERIFY_WITH_TIMEOUT(boxes.count() >= 1, 10000);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Connection lost"));
        QCOMPARE(boxes.last().text, QStringLiteral("The link to the master was lost."));
        QVERIFY(!window->isMasterConnected());
        QVERIFY(!window->isCollectorRunning());
        QCOMPARE(window->windowTitle(), QStringLiteral("Zentar Configurator"));
        QVERIFY(window->deviceTableModel()->devices().isEmpty());
        QVERIFY(action(window.get(), "acOpenDevice")->isEnabled());
        QVERIFY(!action(window.get(), "acAutoNumber")->isEnabled());

        // A master whose side of the line closes while connected: nothing hangs.
        sim = std::make_unique<SimMaster>(healthyRecord());
        QVERIFY(window->establishConnection(Serial, sim->address()));
        QTRY_VERIFY(window->isMasterConnected());
        // The clock covers the master closing its side, the loss being detected and the window
        // being destroyed; the whole must finish within 10 s, so neither the detection nor the
        // teardown may block.
        QElapsedTimer clock;
        clock.start();
        sim.reset();
        QTRY_VERIFY_WITH_TIMEOUT(!window->isMasterConnected(), 10000);
        window.reset();
        QVERIFY(clock.elapsed() < 10000);
    }

    // The title by the entry chosen in the device dialog.
    void titleByChosenEntry_data()
    {
        // Each row gives the master kind, the row chosen in the dialog, the master type the
        // connection should report and the window title it should show.
        QTest::addColumn<bool>("hubro32");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("title");
        QTest::newRow("the master") << false << 0 << 0 << "Zentar-HUBRO125";
        QTest::newRow("its wired side") << false << 1 << 1 << "Zentar-TROMBEL";
        // Row 0 of a 32-device master with old hardware gives master type 2 and the HUBRO32 title.
        QTest::newRow("32-device master, old hardware") << true << 0 << 2 << "Zentar-HUBRO32";
    }
    void titleByChosenEntry()
    {
        QFETCH(bool, hubro32);
        QFETCH(int, row);
        QFETCH(int, type);
        QFETCH(QString, title);
        hubroInfo_t record = hubro32 ? hubro32Record() : healthyRecord();
        // The record's own hardware version is replaced with 6, so the 32-device row always runs
        // on hardware older than 7.
        if (hubro32)
            record.bHWVer = 6; // below 7: the slow 32-device master
        SimMaster sim(record);
        // The fake agents report the simulated master to the dialog's scan. They are declared
        // before the window, so they outlive it.
        FakeAgents agents;
        agents.serialDevices = {discovered(sim.address(), record)};
        DialogScript dialogs;
        // One scripted step answers the device dialog by choosing the row of the current data row.
        dialogs.then(chooseRow(row));
        MainWindow window{QString()};
        // deviceOpen shows the dialog and returns once the script has answered it; the checks
        // below run after that.
        window.deviceOpen();
        QCOMPARE(dialogs.records().size(), 1);
        QCOMPARE(dialogs.records().first().className, QStringLiteral("OpenDeviceDialog"));
        QVERIFY(window.currentConnection());
        QTRY_COMPARE(window.windowTitle(), title);
        // The TROMBEL view is shown only when the wired-side entry, row 1, was chosen.
        QCOMPARE(action(&window, "acTROMBELView")->isVisible(), row == 1);
        if (row == 1) {
            // Pressed, it answers in the status bar.
            QTRY_VERIFY(!window.deviceTableModel()->devices().isEmpty());
            // The answer is only compared once the table has devices, since with none listed the
            // view gives the empty answer.
            QCOMPARE(trombelViewAnswer(window), TrombelViewAnswer);
        }
        QVERIFY(action(&window, "acSaveConfiguration")->isVisible());
        // The master type is compared as an int with the type column.
        QCOMPARE(int(window.currentConnection()->masterType()), type);
    }

    // The link lost while the device dialog is open: the loss is told, and
    // the master chosen then opens in the old one's place.
    void linkLostWhileTheDialogIsOpen()
    {
        // The first master is held in a unique_ptr so the dialog step can destroy it while the
        // dialog is open.
        auto first = std::make_unique<SimMaster>(healthyRecord());
        // Only the second master is discovered, so row 0 of the dialog is the second master.
        SimMaster second(healthyRecord());
        FakeAgents agents;
        agents.serialDevices = {discovered(second.address(), healthyRecord())};
        MessageBoxRecorder boxes;
        MainWindow window{QString()};
        QVERIFY(window.establishConnection(Serial, first->address()));
        QTRY_VERIFY(window.isMasterConnected());
        // The QPointer turns null once the old connection object is deleted, which is checked
        // further down.
        const QPointer<Connection> old = window.currentConnection();
        DialogScript dialogs;
        // The step closes the first master's side of the line, then waits up to 10 s until both
        // the loss has been noticed and the scan is over, before choosing row 0. It rejects if
        // either never happens.
        dialogs.then([&](QDialog *dialog) {
            auto *open = qobject_cast<OpenDeviceDialog *>(dialog);
            first.reset(); // its side of the line closes
            if (!open || !QTest::qWaitFor([&] { return !window.isMasterConnected() && !open->isScanning(); }, 10000))
                return int(QDialog::Rejected);
            open->findChild<QListWidget *>(QStringLiteral("lwDevices"))->setCurrentRow(0);
            return int(QDialog::Accepted);
        });
        action(&window, "acOpenDevice")->trigger();
        QCOMPARE(dialogs.records().size(), 1);
        // By the time trigger returns, the loss has been reported exactly once, even though it
        // happened while the dialog was open.
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Connection lost"));
        QCOMPARE(boxes.last().text, QStringLiteral("The link to the master was lost."));
        QVERIFY(!old);
        QVERIFY(window.currentConnection());
        QCOMPARE(window.currentConnection()->portName(), second.address());
        QTRY_VERIFY(window.isMasterConnected());
        QTRY_COMPARE(window.windowTitle(), QStringLiteral("Zentar-HUBRO125"));
    }

    // A file chosen in the dialog: the file before it is closed first, and the
    // actions of a live master stay hidden.
    void fileChosenInTheDialog()
    {
        // Two copies of the same example under different names, so the title and the lock tell
        // which file is open.
        const QString first = copyExample(dir, QStringLiteral("demo.conf"), QStringLiteral("first.conf"));
        const QString second = copyExample(dir, QStringLiteral("demo.conf"), QStringLiteral("second.conf"));
        FakeAgents agents;
        FileDialogScript files;
        // The file dialog's answers are given out in order: the first file, then the second.
        files.answer(first).answer(second);
        DialogScript dialogs;
        // In the device dialog, pbViewConfig opens the file picker; the dialog's result after the
        // click is returned as its answer.
        const auto openFile = [](QDialog *dialog) {
            dialog->findChild<QPushButton *>(QStringLiteral("pbViewConfig"))->click();
            return dialog->result();
        };
        dialogs.then(openFile).then(openFile);

        MainWindow window{QString()};
        // The TROMBEL view is made visible by hand, so the check below shows that opening a file
        // hides it.
        action(&window, "acTROMBELView")->setVisible(true); // as a wired-side master left it
        action(&window, "acOpenDevice")->trigger();
        QCOMPARE(window.windowTitle(), QStringLiteral("first.conf"));
        // The opened configuration file stays locked by the window while it is open.
        QVERIFY(isLockedByOthers(first));
        QVERIFY(!action(&window, "acTROMBELView")->isVisible());
        QVERIFY(!action(&window, "acSaveConfiguration")->isVisible());

        action(&window, "acOpenDevice")->trigger();
        QCOMPARE(window.windowTitle(), QStringLiteral("second.conf"));
        // Opening the second file releases the first file's lock and locks the second.
        QVERIFY(!isLockedByOthers(first));
        QVERIFY(isLockedByOthers(second));
        // Both dialog steps were used, one for each trigger.
        QCOMPARE(dialogs.pendingSteps(), 0);
    }

    // A file opened after a wired-side master (the dialog's "Zentar-TROMBEL"
    // entry, master type 1) and its close, by every road that opens one: its
    // master is named by the file, its devices listed by their Wireloop
    // addresses, and the TROMBEL view is gone with the wired-side master.
    void aFileAfterAWiredSideMasterIsNamedByTheFile_data()
    {
        // road names the way the file is opened after the wired-side master is closed; kind is the
        // connection type expected for that file.
        QTest::addColumn<QString>("road");
        QTest::addColumn<int>("kind");
        QTest::newRow("device dialog, configuration file") << "dialog" << int(File);
        QTest::newRow("device dialog, simulation file") << "dialog" << int(Simulation);
        QTest::newRow("start-up path, configuration file") << "establish" << int(File);
        QTest::newRow("start-up path, simulation file") << "establish" << int(Simulation);
        QTest::newRow("configuration view, current window") << "view" << int(File);
        QTest::newRow("reloaded after another program's change") << "reload" << int(File);
        QTest::newRow("dropped simulation file") << "drop" << int(Simulation);
    }
    void aFileAfterAWiredSideMasterIsNamedByTheFile()
    {
        QFETCH(QString, road);
        QFETCH(int, kind);
        // The file kind decides which example is copied, under the name that the title check
        // expects.
        const bool simulation = kind == Simulation;
        const QString path = simulation ? copyExample(dir, QStringLiteral("demo.sim"), QStringLiteral("named.sim"))
                                        : copyExample(dir, QStringLiteral("demo.conf"), QStringLiteral("named.conf"));
        QVERIFY(!path.isEmpty());
        // The master item of both example files is expected to show this name.
        const QString masterName = QStringLiteral("Zentar-HUBRO125 exec. 01");
        SimMaster sim(healthyRecord());
        FakeAgents agents;
        agents.serialDevices = {discovered(sim.address(), healthyRecord())};
        MessageBoxRecorder boxes;
        FileDialogScript files;
        DialogScript dialogs;
        // Row 1 of the dialog is the master's wired side, which is what makes the TROMBEL view
        // appear.
        dialogs.then(chooseRow(1));
        MainWindow window{QString()};
        QAction *trombelView = action(&window, "acTROMBELView");
        DeviceTableModel *model = window.deviceTableModel();

        window.deviceOpen();
        QTRY_VERIFY(window.isMasterConnected());
        QTRY_COMPARE(window.windowTitle(), QStringLiteral("Zentar-TROMBEL"));
        // The model's master type shows that the wired-side master was taken.
        QCOMPARE(model->masterType(), MasterTrombel);
        QVERIFY(trombelView->isVisible());
        QTRY_VERIFY(!model->devices().isEmpty());
        QCOMPARE(trombelViewAnswer(window), TrombelViewAnswer);

        // Closed: the window is empty, and the action says nothing is listed.
        action(&window, "acCloseDevice")->trigger();
        QVERIFY(!window.isMasterConnected());
        QVERIFY(model->devices().isEmpty());
        QVERIFY(!trombelView->isVisible());
        // With nothing listed, the view answers with the empty text even though the action is
        // hidden.
        QCOMPARE(trombelViewAnswer(window), TrombelViewEmptyAnswer);

        if (road == QLatin1String("dialog")) {
            // The dialog road: the file picker returns the path, and the dialog step clicks
            // pbViewConfig to open it.
            files.answer(path);
            dialogs.then([](QDialog *dialog) {
                dialog->findChild<QPushButton *>(QStringLiteral("pbViewConfig"))->click();
                return dialog->result();
            });
            action(&window, "acOpenDevice")->trigger();
        } else if (road == QLatin1String("establish")) {
            // The start-up road: the path is opened directly with the kind of the data row.
            QVERIFY(window.establishConnection(ConnectionType(kind), path));
        } else if (road == QLatin1String("view")) {
            // The view road: the file picker returns the path, and the message box answer 1 opens
            // it in this window.
            files.answer(path);
            boxes.answer(1); // "Current window"
            action(&window, "acViewConfig")->trigger();
        } else if (road == QLatin1String("reload")) {
            // The reload road: the file is opened, then its connection asks for a reload as it
            // would after another program's change. The old connection object has to be deleted,
            // replaced by a new one.
            QVERIFY(window.establishConnection(File, path));
            const QPointer<Connection> first = window.currentConnection();
            emit qobject_cast<FileConnection *>(first.data())->reloadRequested(path);
            QTRY_VERIFY(!first);
        } else {
            // The drop road; only the simulation row uses it.
            drop(window, {path});
        }
        // Only the dialog road queues a step here; the check confirms it was used and that no step
        // was left over.
        QCOMPARE(dialogs.pendingSteps(), 0);
        QVERIFY(window.currentConnection());
        QCOMPARE(int(window.currentConnection()->connectionType()), kind);
        QTRY_VERIFY(window.isMasterConnected());
        // However the file was opened, the connection and the model must both report the ordinary
        // master type, not the wired side left by the earlier master.
        HubroItem *master = window.currentConnection()->master();
        QVERIFY(master);
        QCOMPARE(window.currentConnection()->masterType(), MasterOrdinary);
        QCOMPARE(model->masterType(), MasterOrdinary);
        // The master item's row is retried until the model has it; its text is the name the file
        // gives the master.
        QTRY_VERIFY(model->indexOfItem(master).isValid());
        QCOMPARE(model->indexOfItem(master).data().toString(), masterName);
        // A simulation file is titled by its master's name, a configuration file by its file name.
        QTRY_COMPARE(window.windowTitle(), simulation ? masterName : QStringLiteral("named.conf"));
        QVERIFY(!trombelView->isVisible());
        QCOMPARE(trombelViewAnswer(window), TrombelViewEmptyAnswer);
    }

    // The TROMBEL view goes with the wired-side master while it reboots and
    // comes back with it.
    void trombelViewFollowsTheWiredSideMaster()
    {
        // The same set-up as the wired-side dialog choice: the discovered master, and row 1
        // chosen.
        SimMaster sim(healthyRecord());
        FakeAgents agents;
        agents.serialDevices = {discovered(sim.address(), healthyRecord())};
        DialogScript dialogs;
        dialogs.then(chooseRow(1));
        MainWindow window{QString()};
        QAction *trombelView = action(&window, "acTROMBELView");
        window.deviceOpen();
        QTRY_VERIFY(window.isMasterConnected());
        QVERIFY(trombelView->isVisible());

        Connection *connection = window.currentConnection();
        // Both spies watch the same connection object; the check below shows it is kept across the
        // reboot and not replaced.
        QSignalSpy restarted(connection, &Connection::masterRestarted);
        QSignalSpy connected(connection, &Connection::masterConnected);
        // The argument 100 is passed to the reboot request; the wait below allows up to 20 s for
        // masterRestarted.
        connection->restartMaster(100);
        // The reboot request queues behind the reading of a master just connected.
        QVERIFY(restarted.wait(20000));
        // During the reboot the view is hidden and answers as if nothing were listed.
        QVERIFY(!trombelView->isVisible());
        QCOMPARE(trombelViewAnswer(window), TrombelViewEmptyAnswer);
        // A single masterConnected after the reboot brings back the view, the title and the listed
        // devices.
        QTRY_COMPARE_WITH_TIMEOUT(connected.size(), 1, 20000);
        QCOMPARE(window.currentConnection(), connection);
        QVERIFY(trombelView->isVisible());
        QCOMPARE(window.windowTitle(), QStringLiteral("Zentar-TROMBEL"));
        QTRY_VERIFY(!window.deviceTableModel()->devices().isEmpty());
        QCOMPARE(trombelViewAnswer(window), TrombelViewAnswer);
    }

    // The TROMBEL view reached through the toolbar's extension button (the
    // window too narrow for it): once the wired-side master is closed on the
    // toolbar, neither the extension button, with nothing beyond it, nor the
    // view's answer in the status bar stays.
    void closingAWiredSideMasterLeavesNoTrace()
    {
        SimMaster sim(healthyRecord());
        FakeAgents agents;
        agents.serialDevices = {discovered(sim.address(), healthyRecord())};
        DialogScript dialogs;
        dialogs.then(chooseRow(1));
        MainWindow window{QString()};
        // The toolbar's own extension button, the one Qt shows when not all actions fit, is looked
        // up by its object name.
        auto *bar = window.findChild<QToolBar *>(QStringLiteral("toolBar"));
        QVERIFY(bar);
        auto *extension = bar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
        QVERIFY(extension);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The toolbar width is measured before any master is open, while the master-only actions
        // are hidden.
        const int narrow = bar->sizeHint().width();

        window.deviceOpen();
        QTRY_VERIFY(window.isMasterConnected());
        QTRY_VERIFY(!window.deviceTableModel()->devices().isEmpty());
        QAction *trombelView = action(&window, "acTROMBELView");
        QVERIFY(trombelView->isVisible());
        // With the wired-side master open the toolbar wants more width. The window is then sized
        // halfway between the two widths, for example 400 and 500 give 450, so the actions no
        // longer fit, the extension button appears and the TROMBEL view's button is pushed out of
        // sight.
        const int wide = bar->sizeHint().width();
        QVERIFY2(wide > narrow + 20, qPrintable(QStringLiteral("%1 %2").arg(narrow).arg(wide)));
        window.resize((narrow + wide) / 2, window.height());
        QTRY_VERIFY(extension->isVisible());
        QTRY_VERIFY(!bar->widgetForAction(trombelView)->isVisible());

        // Clicking the extension button shows the hidden buttons, so the view's button becomes
        // clickable.
        QTest::mouseClick(extension, Qt::LeftButton);
        QTRY_VERIFY(bar->widgetForAction(trombelView)->isVisible());
        QTest::mouseClick(bar->widgetForAction(trombelView), Qt::LeftButton);
        QCOMPARE(window.statusBar()->currentMessage(), TrombelViewAnswer);

        // Closing through the toolbar button hides the view. With nothing left beyond the visible
        // width, the extension button goes and acDetectNearbyHubro is on the bar itself. The
        // status bar no longer holds the view's answer.
        QTest::mouseClick(bar->widgetForAction(action(&window, "acCloseDevice")), Qt::LeftButton);
        QVERIFY(!window.isMasterConnected());
        QVERIFY(!trombelView->isVisible());
        QTRY_VERIFY(!extension->isVisible());
        QVERIFY(bar->widgetForAction(action(&window, "acDetectNearbyHubro"))->isVisible());
        QVERIFY(window.statusBar()->currentMessage().isEmpty());
    }

    // However often the master connects, each manager reaches the link once.
    void managersWiredOnce()
    {
        SimMaster sim(healthyRecord());
        MainWindow window{QString()};
        QVERIFY(window.establishConnection(Serial, sim.address()));
        QTRY_VERIFY(window.isMasterConnected());
        // Two more masterConnected calls by hand: a manager wired again on each call would send
        // each of its packets two or three times.
        window.masterConnected();
        window.masterConnected();
        QVERIFY(window.isCollectorRunning());

        // The reply accepts any packet.
        const ResponseCb reply = [](const Packet &) { return true; };
        // Each manager sends one packet, a single byte with its own type from 0x70 to 0x75, so the
        // counts tell the managers apart.
        emit UpdateManager::instance()->sendPacket(QByteArray(1, char(0x70)), reply);
        emit StatisticsManager::instance()->sendPacket(QByteArray(1, char(0x71)), reply);
        emit DeviceEepromManager::instance()->sendPacket(QByteArray(1, char(0x72)), reply);
        emit LQITestManager::instance()->sendPacket(QByteArray(1, char(0x73)), reply);
        emit SendDataManager::instance()->sendPacket(QByteArray(1, char(0x74)), reply);
        emit FirmwareUploadManager::instance()->sendPacket(QByteArray(1, char(0x75)), reply);
        // The marker goes after any second copy of the others.
        emit UpdateManager::instance()->sendPacket(QByteArray(1, char(0x76)), reply);
        QTRY_VERIFY_WITH_TIMEOUT(sim.fake.receivedCount(0x76) >= 1, 5000);
        // Each type from 0x70 to 0x76 must have been received exactly once.
        for (int type = 0x70; type <= 0x76; ++type)
            QCOMPARE(sim.fake.receivedCount(uint8_t(type)), 1);
    }

    void restartByHardware_data()
    {
        // The hardware version of the master and the timeout masterRestarted should carry: 20000
        // for hardware 1, 40000 for hardware 2.
        QTest::addColumn<int>("hardware");
        QTest::addColumn<int>("timeout");
        QTest::newRow("hardware 1") << 1 << 20000;
        QTest::newRow("hardware 2") << 2 << 40000;
    }
    void restartByHardware()
    {
        QFETCH(int, hardware);
        QFETCH(int, timeout);
        hubroInfo_t record = healthyRecord();
        record.bHWVer = quint8(hardware);
        SimMaster sim(record);
        MainWindow window{QString()};
        QVERIFY(window.establishConnection(Serial, sim.address()));
        QTRY_VERIFY(window.isMasterConnected());
        QTRY_COMPARE(window.windowTitle(), QStringLiteral("Zentar-HUBRO125"));
        // The spy is attached before the trigger, so the first emission is caught.
        QSignalSpy restarted(window.currentConnection(), &Connection::masterRestarted);
        MessageBoxRecorder boxes; // "Restart the device now?": Yes
        action(&window, "acRestart")->trigger();
        // Only the confirmation box is shown.
        QCOMPARE(boxes.count(), 1);
        // The reboot request queues behind the reading of a master just connected.
        QVERIFY(restarted.wait(20000));
        // The timeout is the first argument of the first emission.
        QCOMPARE(restarted.first().first().toInt(), timeout);
        // Rebooting: nothing to open, the wait can be given up by closing,
        // and the title names no master while it is away.
        QVERIFY(window.isMasterConnected());
        QVERIFY(!window.isCollectorRunning());
        QVERIFY(!action(&window, "acOpenDevice")->isEnabled());
        QVERIFY(action(&window, "acCloseDevice")->isEnabled());
        QVERIFY(!action(&window, "acAutoNumber")->isEnabled());
        QCOMPARE(window.windowTitle(), QStringLiteral("Zentar Configurator"));
        QVERIFY(window.deviceTableModel()->devices().isEmpty());
    }

    void configurationFile()
    {
        // The copy keeps the example's own name, so the title is demo.conf.
        const QString path = copyExample(dir, QStringLiteral("demo.conf"));
        QVERIFY(!path.isEmpty());
        // The Ull setting is written before the file is opened; closing the file must remove it.
        appSettings.setValue(QLatin1String(SettingsKey::Ull), 5);
        MainWindow window{QString()};
        QVERIFY(window.establishConnection(File, path));
        QCOMPARE(window.windowTitle(), QStringLiteral("demo.conf"));
        QVERIFY(isLockedByOthers(path));
        // A configuration file counts as a connected master at once, with no retry needed.
        QVERIFY(window.isMasterConnected());
        // Actions that need a live master stay hidden or disabled, while auto-numbering is enabled
        // for a file.
        QVERIFY(!action(&window, "acChangePassword")->isVisible());
        QVERIFY(action(&window, "acOpenDevice")->isEnabled());
        QVERIFY(!action(&window, "acCloseDevice")->isEnabled());
        QVERIFY(!action(&window, "acRestart")->isEnabled());
        QVERIFY(action(&window, "acAutoNumber")->isEnabled());
        QVERIFY(!action(&window, "acUpdatePanel")->isVisible());
        QVERIFY(!action(&window, "acLQIPanel")->isVisible());
        // Devices of a file leave the counter alone.
        QCOMPARE(window.findChild<QLabel *>(QStringLiteral("lblDevCount"))->text(), QStringLiteral("0"));
        // The first row of the view becomes current once the file's devices are in.
        QTRY_COMPARE(window.currentItemView()->currentIndex().row(), 0);
        QVERIFY(window.deviceTableModel()->devices().size() > 1);

        // The close releases the file lock, empties the table, removes the Ull setting and
        // disables auto-numbering.
        window.deviceClose();
        QVERIFY(!isLockedByOthers(path));
        QVERIFY(window.deviceTableModel()->devices().isEmpty());
        QVERIFY(!appSettings.contains(QLatin1String(SettingsKey::Ull)));
        QVERIFY(!action(&window, "acAutoNumber")->isEnabled());
        // The second close has nothing to close.
        window.deviceClose(); // closed already: nothing happens
    }

    void simulationFile()
    {
        // The copy keeps the name demo.sim.
        const QString path = copyExample(dir, QStringLiteral("demo.sim"));
        MainWindow window{QString()};
        QVERIFY(window.establishConnection(Simulation, path));
        // A simulation file is titled by its master's name and loads its devices asynchronously,
        // hence the retries.
        QTRY_COMPARE(window.windowTitle(), QStringLiteral("Zentar-HUBRO125 exec. 01"));
        QTRY_VERIFY(window.deviceTableModel()->devices().size() > 1);
        // A simulation file is not locked, unlike a configuration file.
        QVERIFY(!isLockedByOthers(path));
        QVERIFY(!action(&window, "acUpdatePanel")->isVisible());
        QVERIFY(action(&window, "acAutoNumber")->isEnabled());
    }

    void failedOpeningLeavesNoMasterAction_data()
    {
        // kind is given as an int so that 9, which names no connection type, can be tried; an
        // empty warning title means no warning is expected.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title"); // of the warning; empty: none
        QTest::newRow("configuration file") << int(File) << "Configuration file opening";
        QTest::newRow("simulation file") << int(Simulation) << "Simulation file opening";
        QTest::newRow("unknown kind") << 9 << QString();
    }
    void failedOpeningLeavesNoMasterAction()
    {
        QFETCH(int, kind);
        QFETCH(QString, title);
        // The file neither has a known extension nor holds JSON, so both the configuration and the
        // simulation opening fail.
        const QString bogus = writeFile(dir, QStringLiteral("bogus.txt"), "not json");
        MessageBoxRecorder boxes;
        MainWindow window{QString()};
        // establishFailed must be emitted exactly once, whatever the kind.
        QSignalSpy failed(&window, &MainWindow::establishFailed);
        QVERIFY(!window.establishConnection(ConnectionType(kind), bogus));
        QCOMPARE(failed.size(), 1);
        // The failed opening leaves auto-numbering and saving disabled.
        QVERIFY(!action(&window, "acAutoNumber")->isEnabled());
        QVERIFY(!action(&window, "acSaveConfiguration")->isEnabled());
        // For the unknown kind there is no warning, no connection and no new device selection.
        if (title.isEmpty()) {
            QCOMPARE(boxes.count(), 0);
            QVERIFY(!window.currentConnection());
            QCOMPARE(selections, 0);
            return;
        }
        // For a known kind the warning is titled by the kind.
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, title);
        // The user chooses again.
        QCOMPARE(selections, 1);
    }

    // Each row copies an example under a name that may use capitals; kind is the expected
    // connection type.
    void startupPath_data()
    {
        QTest::addColumn<QString>("example");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        QTest::newRow("simulation") << "demo.sim" << "start.sim" << int(Simulation);
        // The upper-case extension still opens as a simulation, so the extension is compared
        // without regard to case.
        QTest::newRow("simulation, capitals") << "demo.sim" << "START.SIM" << int(Simulation);
        QTest::newRow("configuration") << "demo.conf" << "start.conf" << int(File);
    }
    void startupPath()
    {
        QFETCH(QString, example);
        QFETCH(QString, name);
        QFETCH(int, kind);
        const QString path = copyExample(dir, example, name);
        // The window gets the path at construction; the connection can appear later, hence the
        // retry.
        MainWindow window(path);
        QTRY_VERIFY(window.currentConnection());
        QCOMPARE(int(window.currentConnection()->connectionType()), kind);
        QTRY_VERIFY(window.isMasterConnected());
        // Only the configuration file is locked.
        QCOMPARE(isLockedByOthers(path), kind == File);
        // A start-up path that opens asks for no device selection.
        QCOMPARE(selections, 0);
    }

    void configurationView_data()
    {
        // choice is the message box answer: 0 new window, 1 current window, 2 cancel. starts is
        // what the process starter returns.
        QTest::addColumn<int>("choice");
        QTest::addColumn<bool>("starts");
        QTest::newRow("new window") << 0 << true;
        QTest::newRow("new window fails") << 0 << false;
        QTest::newRow("current window") << 1 << false;
        QTest::newRow("cancel") << 2 << false;
    }
    void configurationView()
    {
        QFETCH(int, choice);
        QFETCH(bool, starts);
        const QString path = copyExample(dir, QStringLiteral("demo.conf"), QStringLiteral("view.conf"));
        struct Start
        {
            QString program, directory;
            QStringList arguments;
        };
        QList<Start> started;
        // The starter records each call, always reports pid 4242 and the error text, and returns
        // starts.
        ConfigurationView::setProcessStarter([&started, starts](const QString &program, const QStringList &arguments,
                                                         const QString &directory, qint64 *pid, QString *error) {
            started.append({program, directory, arguments});
            *pid = 4242;
            *error = QStringLiteral("No such program");
            return starts;
        });
        MessageBoxRecorder boxes;
        // The message box recorder answers with the choice of the data row.
        boxes.answer(choice);
        FileDialogScript files;
        files.answer(path);

        MainWindow window{QString()};
        action(&window, "acViewConfig")->trigger();
        // The file picker is asked for once, with this caption, before the box asking where to
        // open the file.
        QCOMPARE(files.requests().size(), 1);
        QCOMPARE(files.requests().first().caption, QStringLiteral("Select configuration file"));
        QCOMPARE(boxes.requests().first().title, QStringLiteral("Configuration file"));
        QCOMPARE(boxes.requests().first().choices,
                 (QStringList{QStringLiteral("New window"), QStringLiteral("Current window"), QStringLiteral("Cancel")}));

        // A new window starts the program itself with the path as its only argument, in the
        // program's directory; the file is not opened here.
        if (choice == 0) {
            QCOMPARE(started.size(), 1);
            QCOMPARE(started.first().program, QCoreApplication::applicationFilePath());
            QCOMPARE(started.first().arguments, QStringList{path});
            QCOMPARE(started.first().directory, QCoreApplication::applicationDirPath());
            // If the start fails, a second box reports it, with the starter's error after a line
            // break.
            QCOMPARE(boxes.count(), starts ? 1 : 2);
            if (!starts) {
                QCOMPARE(boxes.last().title, QStringLiteral("Configuration view"));
                QCOMPARE(boxes.last().text, QStringLiteral("Failed to open in separate window.\nNo such program"));
            }
            QVERIFY(!window.currentConnection());
        } else if (choice == 1) {
            QVERIFY(started.isEmpty());
            QVERIFY(window.currentConnection());
            QCOMPARE(window.currentConnection()->connectionType(), File);
            QCOMPARE(window.windowTitle(), QStringLiteral("view.conf"));
            QVERIFY(isLockedByOthers(path));
        } else {
            QVERIFY(started.isEmpty());
            QVERIFY(!window.currentConnection());
        }
    }

    void droppedFiles_data()
    {
        // names are the dropped file names; outcome says which path handles them.
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("outcome"); // "firmware", "simulation", "none" or a warning text
        // A .vorl file among the dropped files goes to the firmware update even with a
        // configuration file next to it.
        QTest::newRow("firmware wins") << QStringList{"image.vorl", "site.conf"} << "firmware";
        // b.CONF counts as a configuration file, so two are refused; the extension is compared
        // without regard to case.
        QTest::newRow("two configurations")
            << QStringList{"a.conf", "b.CONF"} << "Only one config file can be loaded";
        QTest::newRow("two simulations") << QStringList{"a.sim", "b.sim"} << "Only one config file can be loaded";
        QTest::newRow("one simulation") << QStringList{"drop.sim"} << "simulation";
        // A single dropped configuration file opens nothing and warns of nothing.
        QTest::newRow("one configuration") << QStringList{"site.conf"} << "none";
        QTest::newRow("other file") << QStringList{"notes.txt"} << "Unsupported file extension";
        // A name ending in sim but without the dot is not a simulation file.
        QTest::newRow("sim without the point") << QStringList{"notasim"} << "Unsupported file extension";
    }
    void droppedFiles()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, outcome);
        QStringList paths;
        // Names ending in .sim get a copy of the simulation example; every other file gets the
        // bytes {}.
        for (const QString &name : names)
            paths << (name.endsWith(QLatin1String(".sim")) ? copyExample(dir, QStringLiteral("demo.sim"), name)
                                                           : writeFile(dir, name, "{}"));
        MessageBoxRecorder boxes;
        MainWindow window{QString()};
        auto *dock = window.findChild<UpdateStatusDock *>();
        // The dock is hidden first, so its being shown tells that the drop reached the firmware
        // update.
        dock->hide();
        drop(window, paths);

        QCOMPARE(!dock->isHidden(), outcome == QLatin1String("firmware"));
        QCOMPARE(window.currentConnection() != nullptr, outcome == QLatin1String("simulation"));
        if (outcome == QLatin1String("simulation")) {
            QCOMPARE(window.currentConnection()->connectionType(), Simulation);
            QTRY_VERIFY(window.isMasterConnected());
        }
        // Any outcome other than the three named ones is the text of the expected warning.
        const bool warned = outcome != QLatin1String("firmware") && outcome != QLatin1String("simulation")
                            && outcome != QLatin1String("none");
        if (outcome == QLatin1String("firmware")) {
            // The dock hands the container to the batch window, which reads it:
            // the file of this test is no container.
            QVERIFY(dock->compositeUpdateWindow());
            // The one box comes from the batch window failing to read the file.
            QCOMPARE(boxes.count(), 1);
            QCOMPARE(boxes.last().title, QStringLiteral("VORL format error"));
            // The batch window is closed so it does not stay open after the test.
            dock->closeCompasiteUpdateWidget();
        } else {
            // The simulation and none outcomes show no box, and each refused drop shows exactly
            // one.
            QCOMPARE(boxes.count(), warned ? 1 : 0);
        }
        if (warned) {
            QCOMPARE(boxes.last().title, QStringLiteral("Warning!"));
            QCOMPARE(boxes.last().text, outcome);
        }
    }

    // The expander updates itself: the link closes when the wait is over and
    // opens again with the same wired-bus address.
    void reconnectAfterExpanderUpdate()
    {
        // The wait lasts 40 ms and the reconnection follows after 40 ms, so the test runs quickly;
        // cleanup restores both values.
        WaitWidget::Timings t;
        t.wait = 40;
        WaitWidget::setTimings(t);
        ExpanderReconnect::setDelay(40);
        // The simulated master uses the KastrelAt4 layout and is opened as a Kastrel connection.
        SimMaster sim(healthyRecord(), FakeMaster::Layout::KastrelAt4);
        MainWindow window{QString()};
        QVERIFY(window.establishConnection(Kastrel, sim.address()));
        QTRY_VERIFY(window.isMasterConnected());
        Connection *first = window.currentConnection();
        // The number of PT_HUBRO_INFO packets received so far; a later, higher count shows the new
        // link read the master.
        const int statusReads = sim.fake.receivedCount(PT_HUBRO_INFO);

        // The value 255 is reported twice; the count of 1 below shows a repeat opens no second
        // wait widget.
        window.firmwareDockFeed()->onUpdateInProgress(255);
        window.firmwareDockFeed()->onUpdateInProgress(255);
        QCOMPARE(waitWidgets().size(), 1);
        QTRY_VERIFY(waitWidgets().isEmpty());
        // After the wait closes, a new connection object replaces the first one, on the same
        // address and of the same type.
        QTRY_VERIFY(window.currentConnection() != first);
        QTRY_VERIFY(window.isMasterConnected());
        QVERIFY(sim.fake.receivedCount(PT_HUBRO_INFO) > statusReads);
        QCOMPARE(window.currentConnection()->connectionType(), Kastrel);
        QCOMPARE(window.currentConnection()->portName(), sim.address());
    }

    void reconnectSkippedForAnotherConnection()
    {
        // The wait ends after 20 ms, but the reconnection waits 300 ms, which leaves time to open
        // another connection in between.
        WaitWidget::Timings t;
        t.wait = 20;
        WaitWidget::setTimings(t);
        ExpanderReconnect::setDelay(300);
        SimMaster sim(healthyRecord());
        const QString simulation = copyExample(dir, QStringLiteral("demo.sim"), QStringLiteral("other.sim"));
        MainWindow window{QString()};
        QVERIFY(window.establishConnection(Serial, sim.address()));
        QTRY_VERIFY(window.isMasterConnected());

        // The wait ends and the link is closed, as in the expander update.
        window.firmwareDockFeed()->onUpdateInProgress(255);
        QTRY_VERIFY(waitWidgets().isEmpty());
        QTRY_VERIFY(!window.isMasterConnected());
        // A simulation file is opened before the reconnection delay is over.
        QVERIFY(window.establishConnection(Simulation, simulation));
        const int statusReads = sim.fake.receivedCount(PT_HUBRO_INFO);
        // 450 ms is more than the 300 ms delay: the simulation stays open and the master receives
        // no further PT_HUBRO_INFO, so the reconnection did not happen.
        QTest::qWait(450);
        QCOMPARE(window.currentConnection()->connectionType(), Simulation);
        QCOMPARE(sim.fake.receivedCount(PT_HUBRO_INFO), statusReads);
    }

    void finishedUpdateNeedsNoReconnection()
    {
        SimMaster sim(healthyRecord());
        MainWindow window{QString()};
        QVERIFY(window.establishConnection(Serial, sim.address()));
        QTRY_VERIFY(window.isMasterConnected());
        Connection *connection = window.currentConnection();
        // The update reports progress, which opens the wait widget.
        window.firmwareDockFeed()->onUpdateInProgress(255);
        QCOMPARE(waitWidgets().size(), 1);
        // A finished core update closes the wait widget, and the same connection stays connected,
        // with no reconnection.
        emit connection->masterCoreUpdateProgress(FirmwareUploadTypes::Finished, 100);
        QTRY_VERIFY(waitWidgets().isEmpty());
        QCOMPARE(window.currentConnection(), connection);
        QVERIFY(window.isMasterConnected());
    }

    // Last: the program's exit is requested through the event loop.
    void cancelledStartupChoiceEndsTheProgram()
    {
        // With no hook, the window's own device selection runs and shows the device dialog, which
        // the script answers.
        MainWindow::setDeviceSelection(nullptr);
        FakeAgents agents;
        DialogScript dialogs;
        // Two rejections: one for each window below.
        dialogs.then([](QDialog *) { return int(QDialog::Rejected); });
        dialogs.then([](QDialog *) { return int(QDialog::Rejected); });

        // Cancelled later, from the menu: the program goes on.
        {
            // A path that cannot be opened sends the window to the device dialog, which the first
            // step rejects.
            MainWindow window{QStringLiteral("/nonexistent/dir/none.conf")};
            MessageBoxRecorder boxes;
            QTRY_COMPARE(dialogs.pendingSteps(), 1); // the failed file brings the dialog back
            // Had the rejection asked for the program's exit, this loop would end with 0 instead
            // of the 7 its timer gives.
            QEventLoop loop;
            QTimer::singleShot(100, &loop, [&loop] { loop.exit(7); });
            QCOMPARE(loop.exec(), 7);
        }
        // Cancelled at start with nothing open: the program's event loop ends
        // with code 0. It runs as the program's own loop, which clears the
        // exit as it returns (after a loop of its own, every later wait of
        // this program would end at once). Only the window's own exit ends
        // it: the dialog closing as the last window would quit it as well.
        const bool quitOnLastWindow = QGuiApplication::quitOnLastWindowClosed();
        // Quitting when the last window closes is turned off for the rest of the function and
        // restored by the scope guard.
        QGuiApplication::setQuitOnLastWindowClosed(false);
        const auto restore = qScopeGuard([quitOnLastWindow] { QGuiApplication::setQuitOnLastWindowClosed(quitOnLastWindow); });
        MainWindow window{QString()};
        // A safety timer: if the window never ends the loop, it ends after 5 s with code 1 and the
        // comparison fails. Its context is the window, so it does not fire once the window is
        // gone.
        QTimer::singleShot(5000, &window, [] { QCoreApplication::exit(1); });
        // The window, with nothing open and the dialog rejected, ends the program's loop with 0.
        QCOMPARE(QCoreApplication::exec(), 0);
        QCOMPARE(dialogs.pendingSteps(), 0);
    }
};

// QTEST_MAIN makes the program's main, which creates the application and runs every private slot.
// The moc include is needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(WindowRoadTest)
#include "tst_windowroad.moc"
