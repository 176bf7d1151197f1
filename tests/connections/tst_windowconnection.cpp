// The main window with a live connection: it makes and holds the connection,
// tells the user when the link is lost after the master connected, and
// follows a master busy with its firmware update until it can be read.
#include "connectionfixture.h"
#include "connectionowner.h"
#include "deviceconnection.h"
#include "devicetablemodel.h"
#include "firmwarereplies.h"
#include "hubroitem.h"
#include "mainwindow.h"
#include "messagecapture.h"
#include "masterrebootwatch.h"
#include "mastersim.h"
#include "notices.h"
#include "passworddialog.h"
#include "progresswidget.h"
#include "simulatedconnection.h"
#include "sorteddevicemodel.h"
#include "statusfeed.h"
#include "updatestatusdock.h"
#include "windowtestcase.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {
// The healthy master with its password flag set.
hubroInfo_t protectedMaster()
{
    hubroInfo_t info = healthyRecord();
    info.Options.fPswE = 1;
    return info;
}

QVector<FakeMaster::Reply> replyOf(const QByteArray &packet)
{
    return {FakeMaster::Reply(packet)};
}

bool waitingWindowShown()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (qobject_cast<ProgressWidget *>(widget) && widget->isVisible())
            return true;
    return false;
}

const QString UpdatingText = QStringLiteral("The master is updating its firmware; it is read once the update is done.");

// What a master answering from its update mode comes back from: nothing (it
// is opened so), the wait after a firmware upload, a plain restart.
constexpr int FromNothing = 0, FromUpload = 1, FromRestart = 2;

// The master answers its status request from its update mode (`answer`)
// while the flag returned is set, which that answer clears, and with its
// status otherwise. A request the link sent again (its answer late on a busy
// machine) is answered by the first answer already.
std::shared_ptr<std::atomic<bool>> answerFromUpdateMode(SimMaster &sim, bool now,
                                                        const QByteArray &answer = busyReply(PT_FW_UPDATE_BUSY, 1000))
{
    auto updating = std::make_shared<std::atomic<bool>>(now);
    const QByteArray status = statusAnswer(healthyRecord());
    sim.setScript(PT_HUBRO_INFO, [=](const FakeMaster::Received &request) {
        if (request.resent)
            return QVector<FakeMaster::Reply>{};
        return replyOf(updating->exchange(false) ? answer : status);
    });
    return updating;
}

// Requests are sent again only `ms` apart while the guard returned lives.
auto resendsApart(int ms)
{
    DeviceConnection::Timings slow = DeviceConnection::timings();
    const DeviceConnection::Timings before = slow;
    slow.transmitTimeout = ms;
    DeviceConnection::setTimings(slow);
    return qScopeGuard([before] { DeviceConnection::setTimings(before); });
}

// What the window holds while Open device and Close device are read.
enum Held {
    HeldNothing,
    HeldSilentLink,     // the link open, the master not answering its status
    HeldPasswordAsked,  // the status read, the password asked
    HeldUpdatingMaster, // the master answered from its firmware-update mode
    HeldLiveMaster,
    HeldRestartingMaster,
    HeldFile,
    HeldSimulation,
    HeldRestartingSimulation,
};

// A copy of a bundled example in the folder.
QString copyExample(const QTemporaryDir &dir, const QString &example)
{
    const QString path = dir.filePath(example);
    QFile::remove(path);
    if (!QFile::copy(QStringLiteral(TANDREL_EXAMPLES_DIR "/") + example, path))
        return QString();
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

// How far a master came before its link went: no answer, its status read and
// its password asked, busy with its firmware update, connected.
constexpr int ReachedNothing = 0, ReachedPassword = 1, ReachedUpdating = 2, ReachedConnected = 3;
} // namespace

class WindowConnectionTest : public WindowTestCase
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        MasterRebootWatch::setWaitMargin(2000);
        HubroItem::setTimings(fastTimings());
        Notices::closeAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Open device and Close device follow what the window holds: Close
    // whenever something is held to close but a configuration file, Open
    // unless a live or simulated master is connected or restarts. Closed,
    // nothing is held, and nothing of it runs on: no reconnection, no
    // status request, no "No response from device", no notice.
    void connectionActionsFollowWhatIsHeld_data()
    {
        QTest::addColumn<int>("held");
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("close");
        QTest::newRow("nothing") << int(HeldNothing) << true << false;
        QTest::newRow("a link opening, the master silent") << int(HeldSilentLink) << true << true;
        QTest::newRow("a link opening, the password asked") << int(HeldPasswordAsked) << true << true;
        QTest::newRow("a master updating its firmware") << int(HeldUpdatingMaster) << true << true;
        QTest::newRow("a live master") << int(HeldLiveMaster) << false << true;
        QTest::newRow("a live master restarting") << int(HeldRestartingMaster) << false << true;
        QTest::newRow("a configuration file") << int(HeldFile) << true << false;
        QTest::newRow("a simulation") << int(HeldSimulation) << false << true;
        QTest::newRow("a simulation restarting") << int(HeldRestartingSimulation) << false << true;
    }
    void connectionActionsFollowWhatIsHeld()
    {
        QFETCH(int, held);
        QFETCH(bool, open);
        QFETCH(bool, close);
        // A restart's reconnection and its wait run out soon.
        const int reconnectTimeout = 300;
        MasterRebootWatch::setWaitMargin(300);
        SimulatedConnection::setReconnectDelay(-1);
        // A silent master is sent its status request again only seconds
        // later: the link is not given up before it is read here.
        const auto restore = resendsApart(3000);
        MessageBoxRecorder recorder;
        recorder.holdNotices();
        QTemporaryDir dir;
        SimMaster sim(held == HeldPasswordAsked ? protectedMaster() : healthyRecord());
        sim.setDevice(simDevice(3, 4));
        sim.setSilent(held == HeldSilentLink);
        if (held == HeldUpdatingMaster)
            answerFromUpdateMode(sim, true);
        MainWindow window{QString()};
        QAction *openAction = window.findChild<QAction *>(QStringLiteral("acOpenDevice"));
        QAction *closeAction = window.findChild<QAction *>(QStringLiteral("acCloseDevice"));
        QSignalSpy updating(window.connectionOwner(), &ConnectionOwner::masterUpdating);

        switch (held) {
        case HeldNothing:
            break;
        case HeldFile:
        case HeldSimulation:
        case HeldRestartingSimulation: {
            const bool file = held == HeldFile;
            const QString path = copyExample(dir, file ? QStringLiteral("demo.conf") : QStringLiteral("demo.sim"));
            QVERIFY(window.establishConnection(file ? File : Simulation, path));
            QTRY_VERIFY(window.isMasterConnected());
            break;
        }
        default:
            QVERIFY(window.establishConnection(Serial, sim.address()));
            break;
        }
        switch (held) {
        case HeldSilentLink:
            QTRY_VERIFY(sim.fake.receivedCount(PT_HUBRO_INFO) >= 1);
            break;
        case HeldPasswordAsked:
            QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<PasswordDialog *>(QApplication::activeModalWidget()), 10000);
            break;
        case HeldUpdatingMaster:
            QTRY_COMPARE_WITH_TIMEOUT(updating.size(), 1, 10000);
            break;
        case HeldLiveMaster:
        case HeldRestartingMaster:
            QTRY_VERIFY_WITH_TIMEOUT(window.isMasterConnected(), 10000);
            break;
        default:
            break;
        }
        if (held == HeldRestartingMaster || held == HeldRestartingSimulation) {
            QSignalSpy restarted(window.currentConnection(), &Connection::masterRestarted);
            window.currentConnection()->restartMaster(reconnectTimeout);
            // A simulation restarts at once, a live master once it took the request.
            QVERIFY(!restarted.isEmpty() || restarted.wait(10000));
            QVERIFY(waitingWindowShown());
        }
        QCOMPARE(openAction->isEnabled(), open);
        QCOMPARE(closeAction->isEnabled(), close);
        if (held == HeldNothing)
            return;

        // Closed: nothing held. A configuration file, which Close device
        // does not close, is closed by the window's own road.
        const QPointer<Connection> connection(window.currentConnection());
        if (closeAction->isEnabled())
            closeAction->trigger();
        else
            window.deviceClose();
        QVERIFY(openAction->isEnabled());
        QVERIFY(!closeAction->isEnabled());
        QVERIFY(!window.isMasterConnected());
        QVERIFY(!waitingWindowShown());
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QVERIFY(connection);
        if (auto *live = qobject_cast<DeviceConnection *>(connection.data())) {
            QVERIFY(!live->interface());
            QVERIFY(!live->isReconnectPending());
        }
        // Past the restart's reconnection and the end of its wait.
        const int statusRequests = sim.fake.requestCount(PT_HUBRO_INFO);
        QTest::qWait(reconnectTimeout + 300 + 500);
        QCOMPARE(sim.fake.requestCount(PT_HUBRO_INFO), statusRequests);
        QVERIFY(!connection->master());
        QCOMPARE(recorder.count(), 0);
        QVERIFY(openAction->isEnabled());
        QVERIFY(!closeAction->isEnabled());
    }

    // A master that updates its firmware is said so in the status bar, where
    // a menu's status tips do not wipe it, until the master is read, the
    // device closed, the update failed or the link lost. Meanwhile the
    // firmware dock shows the progress, also after an earlier master was
    // closed, and names no firmware it does not know.
    void updatingLineStaysUntilTheUpdateEnds_data()
    {
        QTest::addColumn<QString>("end");
        QTest::newRow("the master is read") << "read";
        QTest::newRow("the device is closed") << "closed";
        QTest::newRow("the update fails") << "failed";
        QTest::newRow("the link is lost") << "lost";
    }
    void updatingLineStaysUntilTheUpdateEnds()
    {
        QFETCH(QString, end);
        MessageBoxRecorder recorder;
        recorder.holdNotices();
        SimMaster sim(healthyRecord());
        // The status request is answered from the update mode when asked to.
        const auto updating = answerFromUpdateMode(sim, false);
        MainWindow window{QString()};
        auto *line = window.findChild<QLabel *>(QStringLiteral("lblMasterUpdating"));
        auto *dock = window.findChild<UpdateStatusDock *>();
        auto *stageText = dock->findChild<QLabel *>(QStringLiteral("lblUploadStatus"));
        QAction *closeAction = window.findChild<QAction *>(QStringLiteral("acCloseDevice"));
        QAction *openAction = window.findChild<QAction *>(QStringLiteral("acOpenDevice"));
        QVERIFY(line);
        QVERIFY(!line->isVisibleTo(&window));

        // An earlier master, closed: the dock's contents went grey with it.
        QVERIFY(window.establishConnection(Serial, sim.address()));
        QTRY_VERIFY_WITH_TIMEOUT(window.isMasterConnected(), 10000);
        closeAction->trigger();
        QVERIFY(!dock->widget()->isEnabled());

        *updating = true;
        QVERIFY(window.establishConnection(Serial, sim.address()));
        QSignalSpy updatingSaid(window.currentConnection(), &Connection::masterUpdating);
        QTRY_COMPARE_WITH_TIMEOUT(updatingSaid.size(), 1, 10000);
        QVERIFY(line->isVisibleTo(&window));
        QCOMPARE(line->text(), UpdatingText);
        QVERIFY(dock->widget()->isEnabled());
        QCOMPARE(stageText->text(), QStringLiteral("Firmware update in progress"));

        // The technician looks through the menus: their status tips come
        // and go in the status bar, the updating line stays.
        openAction->showStatusText(&window);
        QStatusTipEvent tip(QStringLiteral("Save configuration to file"));
        QCoreApplication::sendEvent(&window, &tip);
        QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("Save configuration to file"));
        QVERIFY(line->isVisibleTo(&window));

        const QPointer<Connection> connection(window.currentConnection());
        if (end == QLatin1String("read")) {
            sim.fake.writeRaw(sim.fake.wrap(0xEE, plainReply(PT_FW_UPDATE_ACK)));
            QTRY_VERIFY_WITH_TIMEOUT(window.isMasterConnected(), 10000);
        } else if (end == QLatin1String("closed")) {
            closeAction->trigger();
            QVERIFY(!connection->interface());
        } else if (end == QLatin1String("failed")) {
            QSignalSpy failed(connection.data(), &Connection::masterUpdateFailed);
            sim.fake.writeRaw(sim.fake.wrap(0xEE, plainReply(PT_FW_UPDATE_ERROR)));
            QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 10000);
            QVERIFY(connection->interface());
        } else {
            sim.fake.hangUp();
            QTRY_VERIFY_WITH_TIMEOUT(!connection->interface(), 10000);
        }
        QVERIFY(!line->isVisibleTo(&window));
        QCOMPARE(updatingSaid.size(), 1);
    }

    // A failed update, the master's answer to the status request or pushed
    // while it updates, is told once, in the connection's words; the link
    // stays, to be closed or to follow the master's next attempt, which shows
    // the updating line again and takes the failure's notice away. Read at
    // last, the failure no longer holds.
    void failedMasterUpdateIsToldOnce_data()
    {
        QTest::addColumn<bool>("pushed");
        QTest::newRow("the answer to the status request") << false;
        QTest::newRow("pushed while it updates") << true;
    }
    void failedMasterUpdateIsToldOnce()
    {
        QFETCH(bool, pushed);
        const QString why = QStringLiteral(
            "The master reports that its firmware update failed (update error, PT_FW_UPDATE_ERROR).");
        const QString key = QStringLiteral("master update failed");
        const QByteArray error = plainReply(PT_FW_UPDATE_ERROR);
        const QByteArray busy = busyReply(PT_FW_UPDATE_BUSY, 1000);
        MessageBoxRecorder recorder;
        recorder.holdNotices();
        SimMaster sim(healthyRecord());
        answerFromUpdateMode(sim, true, pushed ? busy : error);
        const auto push = [&sim](const QByteArray &packet) { sim.fake.writeRaw(sim.fake.wrap(0xEE, packet)); };
        MainWindow window{QString()};
        auto *line = window.findChild<QLabel *>(QStringLiteral("lblMasterUpdating"));
        QAction *closeAction = window.findChild<QAction *>(QStringLiteral("acCloseDevice"));
        QAction *openAction = window.findChild<QAction *>(QStringLiteral("acOpenDevice"));
        QVERIFY(window.establishConnection(Serial, sim.address()));
        Connection *connection = window.currentConnection();
        QSignalSpy updatingSaid(connection, &Connection::masterUpdating);
        QSignalSpy failed(connection, &Connection::masterUpdateFailed);
        if (pushed) {
            QTRY_COMPARE_WITH_TIMEOUT(updatingSaid.size(), 1, 10000);
            QVERIFY(line->isVisibleTo(&window));
            push(error);
        }
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 10000);
        QCOMPARE(recorder.count(), 1);
        QCOMPARE(recorder.last().kind, UiSeams::MessageBoxRequest::Warning);
        QCOMPARE(recorder.last().title, QStringLiteral("Firmware update"));
        QCOMPARE(recorder.last().text, why);
        QVERIFY(!recorder.last().modal);
        QVERIFY(Notices::isStanding(key));
        QVERIFY(!line->isVisibleTo(&window));
        QVERIFY(connection->interface());
        QVERIFY(!connection->master());
        QVERIFY(closeAction->isEnabled());
        QVERIFY(openAction->isEnabled());

        // The master tries again, from its start: the notice of the failed
        // attempt goes. It fails again, which is told anew.
        const QByteArray start = plainReply(PT_FW_UPDATE_START);
        const int attempts = updatingSaid.size();
        push(start);
        push(busy);
        QTRY_COMPARE_WITH_TIMEOUT(updatingSaid.size(), attempts + 1, 10000);
        QVERIFY(line->isVisibleTo(&window));
        QVERIFY(!Notices::isStanding(key));
        push(error);
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 2, 10000);
        QCOMPARE(recorder.count(), 2);
        QCOMPARE(recorder.last().text, why);
        QVERIFY(Notices::isStanding(key));
        QVERIFY(!line->isVisibleTo(&window));
        QVERIFY(closeAction->isEnabled());

        // At last it updates and is read.
        push(start);
        push(busy);
        QTRY_COMPARE_WITH_TIMEOUT(updatingSaid.size(), attempts + 2, 10000);
        push(plainReply(PT_FW_UPDATE_ACK));
        QTRY_VERIFY_WITH_TIMEOUT(window.isMasterConnected(), 10000);
        QVERIFY(!Notices::isStanding(key));
        QVERIFY(!line->isVisibleTo(&window));
        QCOMPARE(recorder.count(), 2);
    }

    // What the user is told of a lost link names how far the master had come.
    void lostLinkTellsTheUser_data()
    {
        QTest::addColumn<int>("reached");
        QTest::addColumn<int>("boxes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("details");
        // A link that was up says it was lost, not that it could not be made.
        QTest::newRow("after the master connected")
            << ReachedConnected << 1 << "The link to the master was lost."
            << "Check the cable and the master's power, then open the device again.";
        QTest::newRow("before the master answered") << ReachedNothing << 1 << "Unable to connect to device."
                                                    << "The link was lost before the master answered.";
        // It answered its status and waits for its password (nothing is sent
        // meanwhile: the port goes).
        QTest::newRow("while its password is asked")
            << ReachedPassword << 1 << "Unable to connect to device."
            << "The master answered, but the link was lost before it was opened.";
        QTest::newRow("while it updates its firmware")
            << ReachedUpdating << 1 << "Unable to connect to device."
            << "The link was lost while the master was updating its firmware.";
    }
    void lostLinkTellsTheUser()
    {
        QFETCH(int, reached);
        QFETCH(int, boxes);
        QFETCH(QString, text);
        QFETCH(QString, details);
        MessageBoxRecorder recorder;
        MessageCapture warnings(MessageCapture::of(QtWarningMsg), MessageCapture::Every);
        SimMaster sim(reached == ReachedPassword ? protectedMaster() : healthyRecord());
        sim.setDevice(simDevice(3, 4));
        sim.setSilent(reached == ReachedNothing);
        if (reached == ReachedUpdating)
            answerFromUpdateMode(sim, true);
        auto window = std::make_unique<MainWindow>(QString());
        QSignalSpy updating(window->connectionOwner(), &ConnectionOwner::masterUpdating);

        QVERIFY(window->establishConnection(Serial, sim.address()));
        switch (reached) {
        case ReachedConnected:
            // The sweep follows masterConnected.
            QTRY_VERIFY(sim.fake.receivedCount(PT_GET_DEV_INFO) >= 125);
            sim.setSilent(true);
            break;
        case ReachedPassword:
            QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<PasswordDialog *>(QApplication::activeModalWidget()), 10000);
            QVERIFY(window->currentConnection()->master());
            sim.fake.hangUp();
            break;
        case ReachedUpdating:
            QTRY_COMPARE_WITH_TIMEOUT(updating.size(), 1, 10000);
            sim.fake.hangUp();
            break;
        default:
            break;
        }
        const int lost = warnings.count(QStringLiteral("Connection lost"));
        QTRY_COMPARE(warnings.count(QStringLiteral("Connection lost")), lost + 1);
        QCOMPARE(recorder.count(), boxes);
        if (boxes) {
            QCOMPARE(recorder.last().title, QStringLiteral("Connection lost"));
            QCOMPARE(recorder.last().text, text);
            QCOMPARE(recorder.last().informativeText, details);
            QVERIFY(!recorder.last().modal);
        }
        QVERIFY(!window->findChild<QAction *>(QStringLiteral("acCloseDevice"))->isEnabled());
        QVERIFY(window->findChild<QAction *>(QStringLiteral("acOpenDevice"))->isEnabled());
        // The connection was forced down: nothing is sent any more, and a new
        // connection replaces it.
        SimMaster second(healthyRecord());
        QVERIFY(window->establishConnection(Serial, second.address()));
        QTRY_VERIFY(second.fake.receivedCount(PT_HUBRO_INFO) >= 1);
        window.reset();
        QCOMPARE(recorder.count(), boxes);
    }

    // The port of a protected master goes away while its password is asked
    // (nothing is sent meanwhile): the link notices at once, the dialog
    // closes and the connection ends as a lost one.
    void passwordDialogClosesAsThePortGoes()
    {
        // Re-sends 3 s apart: a request sent meanwhile would end the link
        // only after 18 s, so only the line's own hang-up ends it in time.
        const auto restore = resendsApart(3000);
        MessageBoxRecorder recorder;
        SimMaster sim(protectedMaster());
        MainWindow window{QString()};
        QVERIFY(window.establishConnection(Serial, sim.address()));
        QPointer<QWidget> dialog;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = QApplication::activeModalWidget()), 10000);
        QCOMPARE(dialog->metaObject()->className(), "PasswordDialog");
        const QPointer<Connection> connection(window.currentConnection());
        QSignalSpy lost(connection.data(), &Connection::connectionLost);

        sim.fake.hangUp();
        QTRY_VERIFY_WITH_TIMEOUT(!dialog || !dialog->isVisible(), 10000);
        QCOMPARE(lost.size(), 1);
        QTRY_VERIFY(!connection->interface());
        QTRY_VERIFY(!dialog);
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(sim.fake.requestCount(PT_PASSWORD_LOGIN), 0);
        QCOMPARE(recorder.count(), 1);
        QCOMPARE(recorder.last().title, QStringLiteral("Connection lost"));
        QVERIFY(!window.isMasterConnected());
        QVERIFY(window.findChild<QAction *>(QStringLiteral("acOpenDevice"))->isEnabled());
    }

    void failedLinkIsReported()
    {
        MessageBoxRecorder recorder;
        MainWindow window{QString()};
        QSignalSpy failed(&window, &MainWindow::establishFailed);
        QVERIFY(!window.establishConnection(Serial, QStringLiteral("/nonexistent/tty")));
        QCOMPARE(failed.size(), 1);
        QCOMPARE(recorder.count(), 1);
        QCOMPARE(recorder.last().text, QStringLiteral("The port /nonexistent/tty cannot be opened."));
        // The system's reason comes with it.
        QCOMPARE(recorder.last().informativeText, QStringLiteral("No such file or directory"));
        // Nothing is open: only opening is offered.
        QVERIFY(!window.findChild<QAction *>(QStringLiteral("acCloseDevice"))->isEnabled());
        QVERIFY(window.findChild<QAction *>(QStringLiteral("acOpenDevice"))->isEnabled());
    }

    void shortStatusAnswerIsShown()
    {
        MessageBoxRecorder recorder;
        SimMaster sim(healthyRecord());
        sim.truncateStatusAnswer(1);
        MainWindow window{QString()};
        QVERIFY(window.establishConnection(Serial, sim.address()));
        QTRY_COMPARE(recorder.count(), 1);
        QCOMPARE(recorder.last().title, QStringLiteral("Connection lost"));
        QVERIFY(recorder.last().text.startsWith(QStringLiteral("The master's status answer is too short")));
        QVERIFY(!window.isMasterConnected());
        QVERIFY(!window.currentConnection()->interface());
        QVERIFY(!window.findChild<QAction *>(QStringLiteral("acCloseDevice"))->isEnabled());
        QVERIFY(window.findChild<QAction *>(QStringLiteral("acOpenDevice"))->isEnabled());
    }

    // A master that refuses a request of the connect road: what the
    // technician is told, and whether the connection ends (as a lost one:
    // the window forces it down and offers to open a device again) or goes
    // on reading its devices.
    void refusingMasterIsTold_data()
    {
        QTest::addColumn<quint8>("refused"); // the request type
        QTest::addColumn<int>("after");      // requests of the type answered before
        QTest::addColumn<int>("address");    // a device read: only this address (-1: every one)
        QTest::addColumn<quint8>("answer");  // the master's refusal
        QTest::addColumn<bool>("events");    // the master reads events (else the ring walk)
        QTest::addColumn<QString>("title");  // of the box or notice (empty: nothing shown)
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ends");
        QTest::addColumn<QString>("notice"); // its key, withdrawn once the master takes the request again

        const QString unknown = QStringLiteral("the master does not know this command");
        const QString denied = QStringLiteral("access denied: log in with the master's password");
        const QString lost = QStringLiteral("Connection lost");
        const QString none;
        QTest::newRow("status, unknown request")
            << quint8(PT_HUBRO_INFO) << 0 << -1 << quint8(PT_UNKNOWN_REQ_ERROR) << true << lost
            << "The master refused to report its status (" + unknown + "): it cannot be read." << true << none;
        QTest::newRow("status, access denied")
            << quint8(PT_HUBRO_INFO) << 0 << -1 << quint8(PT_PASSWORD_ACCESS_DENIED) << true << lost
            << "The master refused to report its status (" + denied + "): it cannot be read." << true << none;
        QTest::newRow("login") << quint8(PT_PASSWORD_LOGIN) << 0 << -1 << quint8(PT_UNKNOWN_REQ_ERROR) << true << lost
                               << "The master refused the login (" + unknown + "): it cannot be used." << true << none;
        QTest::newRow("status refresh")
            << quint8(PT_HUBRO_INFO) << 1 << -1 << quint8(PT_USB_DBASE_ERROR) << true << "Master status"
            << "The master refuses to report its status (error PT_USB_DBASE_ERROR)." << false
            << "master-status-refused";
        // Its firmware update failed: told as such, and no refusal.
        QTest::newRow("status refresh, update failed")
            << quint8(PT_HUBRO_INFO) << 1 << -1 << quint8(PT_FW_UPDATE_ERROR) << true << "Firmware update"
            << "The master reports that its firmware update failed (update error, PT_FW_UPDATE_ERROR)." << false
            << none;
        // Busy with its firmware update: no refusal, nothing to tell.
        QTest::newRow("status refresh, updating")
            << quint8(PT_HUBRO_INFO) << 1 << -1 << quint8(PT_FW_UPDATE_BUSY) << true << none << none << false
            << none;
        QTest::newRow("status refresh, erasing for an upload")
            << quint8(PT_HUBRO_INFO) << 1 << -1 << quint8(PT_FW_ERASE_BUSY) << true << none << none << false
            << none;
        QTest::newRow("every device read")
            << quint8(PT_GET_DEV_INFO) << 0 << -1 << quint8(PT_UNKNOWN_REQ_ERROR) << true << "Radio devices"
            << "The master refuses to read its radio devices (" + unknown + ")." << false << "device-reads-refused";
        QTest::newRow("every device read, ring walk")
            << quint8(PT_GET_DEV_INFO) << 0 << -1 << quint8(PT_PASSWORD_ACCESS_DENIED) << false << "Radio devices"
            << "The master refuses to read its radio devices (" + denied + ")." << false << "device-reads-refused";
        // One device's read refused: logged, the others read on.
        QTest::newRow("one device read") << quint8(PT_GET_DEV_INFO) << 0 << 5 << quint8(PT_UNKNOWN_REQ_ERROR) << true
                                         << none << none << false << none;
        QTest::newRow("one device read, ring walk") << quint8(PT_GET_DEV_INFO) << 0 << 5
                                                    << quint8(PT_UNKNOWN_REQ_ERROR) << false << none << none << false
                                                    << none;
        // Event reads refused after the first: the devices are read in turn.
        QTest::newRow("event reads") << quint8(PT_NEW_EVENTS_READ) << 1 << -1 << quint8(PT_UNKNOWN_REQ_ERROR) << true
                                     << none << none << false << none;
        // What a master may not know: nothing to tell.
        QTest::newRow("current status") << quint8(PT_CURRENT_STATUS_REQ) << 0 << -1 << quint8(PT_UNKNOWN_REQ_ERROR)
                                        << true << none << none << false << none;
        QTest::newRow("firmware headers") << quint8(PT_FW_READ_HEADER) << 0 << -1 << quint8(PT_UNKNOWN_REQ_ERROR)
                                          << true << none << none << false << none;
    }
    void refusingMasterIsTold()
    {
        QFETCH(quint8, refused);
        QFETCH(int, after);
        QFETCH(int, address);
        QFETCH(quint8, answer);
        QFETCH(bool, events);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(bool, ends);
        QFETCH(QString, notice);
        MessageBoxRecorder recorder;
        recorder.holdNotices();
        MessageCapture warnings(MessageCapture::of(QtWarningMsg), MessageCapture::Every);
        DialogScript dialogs;
        const bool login = refused == PT_PASSWORD_LOGIN;
        if (login)
            dialogs.then([](QDialog *dialog) {
                dialog->findChild<QLineEdit *>(QStringLiteral("lePassword"))->setText(QStringLiteral("password"));
                return int(QDialogButtonBox::Ok);
            });
        // The status refresh and the master's start-up reads come soon.
        HubroItem::Timings timings = fastTimings(refused == PT_HUBRO_INFO && after > 0 ? 50 : 60000);
        timings.currentStatus = 10;
        timings.firmwareHeaders = 10;
        HubroItem::setTimings(timings);

        SimMaster sim(login ? protectedMaster() : healthyRecord());
        const QList<quint8> listed{3, 5, 9};
        for (const quint8 radio : listed)
            sim.setDevice(simDevice(radio, 4));
        sim.setEventsSupported(events);
        // The answers the master gives while it does not refuse (the script
        // runs with the simulation locked: they are made before).
        QHash<quint8, QByteArray> infoAnswers;
        for (int a = 0; a < 125; ++a)
            infoAnswers.insert(quint8(a), sim.infoAnswer(quint8(a)));
        const QByteArray status = statusAnswer(login ? protectedMaster() : healthyRecord());
        auto seen = std::make_shared<std::atomic<int>>(0);
        auto refusing = std::make_shared<std::atomic<bool>>(true);
        auto dropped = std::make_shared<std::atomic<int>>(-1); // answers as empty from then on
        sim.setScript(refused, [=](const FakeMaster::Received &request) {
            const quint8 arg = request.packet.size() > 1 ? quint8(request.packet.at(1)) : 0;
            const bool counted = !request.resent && (address < 0 || arg == address);
            const int nth = counted ? ++*seen : 0;
            if (*refusing && counted && nth > after)
                return replyOf(QByteArray(1, char(answer)));
            switch (refused) {
            case PT_HUBRO_INFO:
                return replyOf(status);
            case PT_GET_DEV_INFO:
                if (arg == *dropped)
                    return replyOf(bytesOf({PT_GET_DEV_INFO_ACK, arg}));
                return replyOf(infoAnswers.value(arg));
            case PT_NEW_EVENTS_READ:
                return replyOf(QByteArray(1, char(PT_NEW_EVENTS_READ_ACK)) + QByteArray(16, '\0'));
            default:
                return replyOf(QByteArray(1, char(PT_UNKNOWN_REQ_ERROR)));
            }
        });

        MainWindow window{QString()};
        QVERIFY(window.establishConnection(Serial, sim.address()));
        const QPointer<Connection> connection(window.currentConnection());
        if (title.isEmpty()) {
            // Nothing to tell: the master connects and its devices but the refused one are listed.
            QList<int> expected;
            for (const quint8 radio : listed)
                if (radio != address)
                    expected << radio;
            QTRY_VERIFY(window.isMasterConnected());
            QTRY_COMPARE(connection->devices().size(), expected.size());
            for (const int radio : expected)
                QVERIFY(connection->device(radio));
            QTRY_VERIFY(*seen > after);
        } else {
            QTRY_VERIFY(recorder.count() > 0);
            QCOMPARE(recorder.last().title, title);
            QCOMPARE(recorder.last().text, text);
        }
        // A warning names the master's answer, except for what a master may
        // not know and a master busy updating (an information line).
        if (refused != PT_CURRENT_STATUS_REQ && refused != PT_FW_READ_HEADER && !isCoreUpdatePacket(answer)
            && !isUploadBusyPacket(answer))
            QTRY_VERIFY(warnings.mentions(QString::fromLatin1(packetTypeName(answer))) > 0);

        if (ends) {
            // Ended as a lost link: the window let it go, opening is offered again.
            QVERIFY(!window.isMasterConnected());
            QTRY_VERIFY(!connection->interface());
            QVERIFY(!window.findChild<QAction *>(QStringLiteral("acCloseDevice"))->isEnabled());
            QVERIFY(window.findChild<QAction *>(QStringLiteral("acOpenDevice"))->isEnabled());
            QCOMPARE(recorder.count(), 1);
            return;
        }

        // It goes on: told once, however often the master refuses; a device
        // the master drops and reports leaves the list (in the ring walk
        // read in turn, past the refused address).
        QVERIFY(window.isMasterConnected());
        QVERIFY(connection->interface());
        if (refused == PT_HUBRO_INFO || refused == PT_GET_DEV_INFO) {
            // Reading events, the master is asked for a device again once it reports it.
            if (refused == PT_GET_DEV_INFO && events)
                sim.raiseEvent(quint8(address < 0 ? 3 : address));
            const int refusals = *seen;
            QTRY_VERIFY_WITH_TIMEOUT(*seen > refusals, 30000);
        }
        QCOMPARE(recorder.count(), title.isEmpty() ? 0 : 1);
        QSignalSpy removed(connection.data(), &Connection::deviceRemoved);
        if (notice.isEmpty()) {
            sim.dropDevice(9);
            *dropped = 9;
            sim.raiseEvent(9);
            QTRY_VERIFY_WITH_TIMEOUT(!connection->device(9), 30000);
            QCOMPARE(removed.size(), 1);
        } else {
            // Taken again: the notice goes, and the devices are read.
            QVERIFY(Notices::isStanding(notice));
            *refusing = false;
            sim.raiseEvent(3);
            QTRY_VERIFY_WITH_TIMEOUT(!Notices::isStanding(notice), 10000);
            if (refused == PT_GET_DEV_INFO)
                QTRY_VERIFY_WITH_TIMEOUT(connection->device(3), 10000);
        }
        QVERIFY(window.isMasterConnected());
        QCOMPARE(recorder.count(), title.isEmpty() ? 0 : 1);
    }

    // A master busy with its firmware update answers the status request
    // from its update mode: the link stays, the status bar says that it
    // updates (nothing says it refused), and the device can be closed, or
    // another opened; the answer and the master's own packets show the
    // progress in the update dock, which names no firmware it does not know;
    // its acknowledgement has it read again, and it connects. The same for a
    // master that comes back so from the restart after a firmware upload: no
    // "No response from device" while it reports its progress, however long
    // that takes.
    void updatingMasterIsFollowed_data()
    {
        QTest::addColumn<int>("before"); // what the master comes back from
        QTest::addColumn<QByteArray>("answer");        // to the status request
        QTest::addColumn<QList<QByteArray>>("packets"); // the master's own, after it
        QTest::addColumn<QList<int>>("stages");        // of the progress shown
        QTest::addColumn<QList<int>>("percents");

        const QByteArray ack = plainReply(PT_FW_UPDATE_ACK);
        const int erasing = FirmwareUploadTypes::Erasing;
        const int writing = FirmwareUploadTypes::Writing;
        const int verifying = FirmwareUploadTypes::Verifying;
        const int finished = FirmwareUploadTypes::Finished;
        // The stages' counts are the same in every row: the largest count of
        // a stage is kept for the program's run.
        QTest::newRow("busy, then verifying")
            << FromNothing << busyReply(PT_FW_UPDATE_BUSY, 1000)
            << QList<QByteArray>{busyReply(PT_FW_UPDATE_BUSY, 500), busyReply(PT_FW_UPDATE_VERIFY, 200),
                                 plainReply(PT_FW_UPDATE_VERIFY_OK), busyReply(PT_FW_UPDATE_VERIFY, 0), ack}
            << QList<int>{writing, writing, verifying, verifying, finished} << QList<int>{0, 50, 0, 100, 100};
        QTest::newRow("erasing, then writing")
            << FromNothing << busyReply(PT_FW_UPDATE_ERASE, 400)
            << QList<QByteArray>{busyReply(PT_FW_UPDATE_ERASE, 100), plainReply(PT_FW_UPDATE_ERASE_OK),
                                 busyReply(PT_FW_UPDATE_BUSY, 1000), busyReply(PT_FW_UPDATE_BUSY, 0), ack}
            << QList<int>{erasing, erasing, writing, writing, finished} << QList<int>{0, 75, 0, 100, 100};
        QTest::newRow("starting") << FromNothing << plainReply(PT_FW_UPDATE_START)
                                  << QList<QByteArray>{busyReply(PT_FW_UPDATE_BUSY, 1000), ack}
                                  << QList<int>{writing, finished} << QList<int>{0, 100};
        QTest::newRow("done") << FromNothing << ack << QList<QByteArray>{} << QList<int>{finished} << QList<int>{100};
        QTest::newRow("back from a firmware upload")
            << FromUpload << busyReply(PT_FW_UPDATE_BUSY, 1000)
            << QList<QByteArray>{busyReply(PT_FW_UPDATE_BUSY, 500), ack} << QList<int>{writing, writing, finished}
            << QList<int>{0, 50, 100};
        QTest::newRow("back from a restart")
            << FromRestart << busyReply(PT_FW_UPDATE_BUSY, 1000)
            << QList<QByteArray>{busyReply(PT_FW_UPDATE_BUSY, 500), ack} << QList<int>{writing, writing, finished}
            << QList<int>{0, 50, 100};
    }
    void updatingMasterIsFollowed()
    {
        QFETCH(int, before);
        const bool afterUpload = before != FromNothing;
        QFETCH(QByteArray, answer);
        QFETCH(QList<QByteArray>, packets);
        QFETCH(QList<int>, stages);
        QFETCH(QList<int>, percents);
        MessageBoxRecorder recorder;
        MessageCapture warnings(MessageCapture::of(QtWarningMsg), MessageCapture::Every);
        QStringList told;
        QObject feed;
        connect(StatusFeed::instance(), &StatusFeed::told, &feed, [&told](const QString &text) { told << text; });
        // What the dock shows as each step comes (the window has it first).
        QList<int> barShown;
        QStringList stageTexts;

        SimMaster sim(healthyRecord());
        sim.setDevice(simDevice(3, 4));
        // The next status request is answered from the update mode, the
        // others with the status.
        const auto updating = answerFromUpdateMode(sim, !afterUpload, answer);

        MainWindow window{QString()};
        auto *dock = window.findChild<UpdateStatusDock *>();
        auto *bar = dock->findChild<QProgressBar *>(QStringLiteral("pBarUpload"));
        auto *stageText = dock->findChild<QLabel *>(QStringLiteral("lblUploadStatus"));
        auto *updatingLine = window.findChild<QLabel *>(QStringLiteral("lblMasterUpdating"));
        QVERIFY(updatingLine);
        QVERIFY(window.establishConnection(Serial, sim.address()));
        auto *connection = qobject_cast<DeviceConnection *>(window.currentConnection());
        QVERIFY(connection);
        QSignalSpy updatingSaid(connection, &Connection::masterUpdating);
        QSignalSpy lost(connection, &Connection::connectionLost);
        QSignalSpy progress(connection, &Connection::masterCoreUpdateProgress);
        QSignalSpy connected(connection, &Connection::masterConnected);
        const int connections = afterUpload ? 1 : 0; // before the update
        // What stands as the master answers from its update mode.
        struct
        {
            QString line;
            bool open = false, close = false;
            bool master = true;
            int requests = -1;
        } said;
        connect(connection, &Connection::masterUpdating, connection, [&] {
            said.line = updatingLine->isVisibleTo(&window) ? updatingLine->text() : QString();
            said.open = window.findChild<QAction *>(QStringLiteral("acOpenDevice"))->isEnabled();
            said.close = window.findChild<QAction *>(QStringLiteral("acCloseDevice"))->isEnabled();
            said.master = connection->master() || connected.size() != connections;
            said.requests = sim.fake.requestCount(PT_HUBRO_INFO);
        });
        connect(connection, &Connection::masterCoreUpdateProgress, connection, [&] {
            barShown << bar->value();
            stageTexts << stageText->text();
        });

        QElapsedTimer sinceRestart;
        int waitTime = 0;
        if (afterUpload) {
            QTRY_COMPARE(connected.size(), 1);
            // The wait's time: the reconnect time-out of this master and a
            // margin, short here.
            const int hardware = connection->master()->hardwareVersion().majorVersion();
            waitTime = 2000;
            const int reconnectTimeout = before == FromUpload
                                             ? MasterRebootWatch::reconnectTimeoutAfterUpdate(40, hardware)
                                             : 60000;
            MasterRebootWatch::setWaitMargin(waitTime - reconnectTimeout);
            QSignalSpy restarted(connection, &Connection::masterRestarted);
            if (before == FromUpload)
                emit dock->waitUpdateComplate(40);
            else
                connection->restartMaster(reconnectTimeout);
            QVERIFY(restarted.wait(5000));
            sinceRestart.start();
            QVERIFY(waitingWindowShown());
            // The reconnection comes now instead of after the master's 70 s.
            *updating = true;
            connection->breakReconnect();
            QVERIFY(connection->connectToMaster(Serial, connection->reconnectAddress(), connection->masterType()));
        }
        const int statusRequests = afterUpload ? 2 : 1;

        // Answered from the update mode: no master, and the status bar says
        // why (as it is answered: an acknowledgement has the master read
        // again at once).
        QTRY_COMPARE(updatingSaid.size(), 1);
        QVERIFY(!said.master);
        QCOMPARE(said.requests, statusRequests);
        QCOMPARE(said.line, UpdatingText);
        QVERIFY(said.open);
        QVERIFY(said.close);
        QVERIFY(!waitingWindowShown());

        // Its progress, step by step, in the dock.
        const auto shownUpTo = [&](int count) {
            QList<int> signalled;
            for (const QList<QVariant> &step : qAsConst(progress))
                signalled << step.at(0).value<FirmwareUploadTypes::uploadStatus_t>() << step.at(1).toInt();
            QList<int> expected;
            for (int i = 0; i < count; ++i)
                expected << stages.at(i) << percents.at(i);
            return signalled == expected && barShown == percents.mid(0, count);
        };
        int steps = answer.at(0) == char(PT_FW_UPDATE_START) ? 0 : 1;
        QVERIFY(shownUpTo(steps));
        for (const QByteArray &packet : packets) {
            if (packet == plainReply(PT_FW_UPDATE_ACK)) {
                // Updating past the wait's time: nothing says the master is not back.
                if (afterUpload)
                    QTest::qWait(std::max(0, waitTime + 300 - int(sinceRestart.elapsed())));
                // The link held, and nobody asked the master again.
                QVERIFY(connection->interface());
                QVERIFY(!connection->master());
                QCOMPARE(sim.fake.requestCount(PT_HUBRO_INFO), statusRequests);
            }
            sim.fake.writeRaw(sim.fake.wrap(0xEE, packet));
            if (packet.size() > 1 || packet == plainReply(PT_FW_UPDATE_ACK)) {
                ++steps;
                QTRY_VERIFY(shownUpTo(steps));
            }
        }
        QCOMPARE(steps, stages.size());
        QCOMPARE(stageTexts.last(), QStringLiteral("Upload finished"));
        // The master's own update: no header of it was read.
        for (int i = 0; i < stages.size(); ++i)
            if (stages.at(i) == FirmwareUploadTypes::Writing)
                QCOMPARE(stageTexts.at(i), QStringLiteral("Firmware update in progress"));

        // Read again once the update is done: it connects, with its devices.
        QTRY_COMPARE(connected.size(), connections + 1);
        QVERIFY(connection->master());
        QVERIFY(window.isMasterConnected());
        QTRY_VERIFY(window.findChild<QAction *>(QStringLiteral("acCloseDevice"))->isEnabled());
        QTRY_COMPARE(connection->devices().size(), 1);
        QCOMPARE(sim.fake.requestCount(PT_HUBRO_INFO), statusRequests + 1);
        QVERIFY(!updatingLine->isVisibleTo(&window));
        QCOMPARE(updatingSaid.size(), 1);
        QCOMPARE(lost.size(), 0);
        for (const QString &text : qAsConst(told))
            QVERIFY2(!text.contains(QStringLiteral("refus")), qPrintable(text));
        QCOMPARE(recorder.count(), 0);
        QCOMPARE(warnings.mentions(QStringLiteral("Connection lost")), 0);
    }

    // A core update ends with an unsolicited acknowledgement: the master is
    // read again and replaces the old one in the window, its views shown and
    // the old master's row current.
    void masterReadAgainAfterACoreUpdate()
    {
        MessageBoxRecorder recorder;
        SimMaster sim(healthyRecord());
        sim.setDevice(simDevice(3, 4));
        sim.setDevice(simDevice(7, 12));
        MainWindow window{QString()};
        window.show();
        QVERIFY(window.establishConnection(Serial, sim.address()));
        QTRY_VERIFY(window.isMasterConnected());
        QTRY_COMPARE(window.currentConnection()->devices().size(), 2);
        QTRY_COMPARE(window.deviceTableModel()->devices().size(), 3);
        QPointer<HubroItem> oldMaster = window.currentConnection()->master();
        QAbstractItemView *view = window.currentItemView();
        const QModelIndex masterRow = window.sortedDeviceModel()->mapFromSource(
            window.deviceTableModel()->indexOfItem(oldMaster));
        view->setCurrentIndex(masterRow);
        QSignalSpy connected(window.currentConnection(), &Connection::masterConnected);

        const int statusRequests = sim.fake.receivedCount(PT_HUBRO_INFO);
        sim.fake.writeRaw(sim.fake.wrap(0xEE, QByteArray(1, char(PT_FW_UPDATE_ACK))));
        QTRY_VERIFY(sim.fake.receivedCount(PT_HUBRO_INFO) > statusRequests);
        QTRY_COMPARE(connected.size(), 1);
        QTRY_VERIFY(oldMaster.isNull());
        HubroItem *newMaster = window.currentConnection()->master();
        QVERIFY(newMaster);
        QTRY_COMPARE(window.currentConnection()->devices().size(), 2);
        QTRY_COMPARE(window.deviceTableModel()->devices().size(), 3);
        QVERIFY(window.deviceTableModel()->devices().contains(newMaster));
        QVERIFY(window.isMasterConnected());
        QCOMPARE(recorder.count(), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

QTEST_MAIN(WindowConnectionTest)
#include "tst_windowconnection.moc"
