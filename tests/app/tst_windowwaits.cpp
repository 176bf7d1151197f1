// The window's waits: the waiting window of long operations after Escape,
// the restart of the master with its question and a wait the user can give
// up, and the firmware upload offered a while after the master connects.
#include "configurationcommands.h"
#include "connectionfollowups.h"
#include "deviceconnection.h"
#include "firmwarereplies.h"
#include "hubroitem.h"
#include "masterrebootwatch.h"
#include "notices.h"
#include "progresswidget.h"
#include "updatestatusdock.h"
#include "windowfixture.h"
#include "windowtestcase.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

namespace {
QList<ProgressWidget *> shownWaitingWindows()
{
    QList<ProgressWidget *> shown;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *wait = qobject_cast<ProgressWidget *>(widget))
            if (wait->isVisible())
                shown << wait;
    return shown;
}

// What the waiting window of a rebooting master asks before its Yes gives the wait up.
const QString GiveUpQuestion = QStringLiteral(
    "Stop waiting and close the device?\nIt is not connected again when it comes back; open it again with Open "
    "device.");

QAction *action(MainWindow &window, const char *name)
{
    return window.findChild<QAction *>(QLatin1String(name));
}

struct Bench : WindowOnMaster
{
    Bench()
    {
        sim.setDevice(simDevice(3, 4));
        sim.setDevice(simDevice(7, 5));
    }
};

// What reboots the master and is waited for.
enum class Reboot { AfterUpdate, Restart, FlashErase };

void startReboot(Bench &b, Reboot reboot)
{
    switch (reboot) {
    case Reboot::AfterUpdate:
        b.window->findChild<UpdateStatusDock *>()->waitUpdateComplate(40);
        break;
    case Reboot::Restart:
        action(*b.window, "acRestart")->trigger();
        break;
    case Reboot::FlashErase:
        b.sim.setScript(PT_FW_UPLOAD_ERASE_FLASH, [](const FakeMaster::Received &) {
            return QVector<FakeMaster::Reply>{FakeMaster::Reply(QByteArray(1, char(PT_FW_UPLOAD_ERASE_FLASH_ACK)))};
        });
        b.connection()->master()->executeAction(HubroItem::EraseFlashAction);
        break;
    }
}
} // namespace

Q_DECLARE_METATYPE(Reboot)

class WindowWaitsTest : public WindowTestCase
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        ConnectionFollowUps::setPostConnectionDelay(2000);
        MasterRebootWatch::setWaitMargin(2000);
        MasterRebootWatch::setEraseReconnectTimeout(180000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Escape on the window shown while a configuration is saved: stop() as
    // from the title bar, and the next save has a waiting window again.
    void escapeDuringASaveAndTheNextSave()
    {
        QTemporaryDir dir;
        Bench b;
        QVERIFY(b.open(2));
        MessageBoxRecorder boxes;
        FileDialogScript files;
        files.answer(dir.filePath(QStringLiteral("first.conf")));
        b.window->configurationCommands()->saveConfiguration();
        QCOMPARE(shownWaitingWindows().size(), 1);
        ProgressWidget *wait = shownWaitingWindows().first();
        QCOMPARE(wait->windowTitle(), QStringLiteral("Save configuration"));
        QVERIFY(!wait->isClosable());
        QPointer<ProgressWidget> guard(wait);
        QSignalSpy stop(wait, &ProgressWidget::stop);
        QTest::keyClick(wait, Qt::Key_Escape);
        QCOMPARE(stop.size(), 1);
        QVERIFY(!wait->isVisible());
        QTRY_VERIFY(!guard);
        // The save itself goes on.
        QTRY_VERIFY(QFile::exists(dir.filePath(QStringLiteral("first.conf"))));

        files.answer(dir.filePath(QStringLiteral("second.conf")));
        b.window->configurationCommands()->saveConfiguration();
        QCOMPARE(shownWaitingWindows().size(), 1);
        QCOMPARE(shownWaitingWindows().first()->windowTitle(), QStringLiteral("Save configuration"));
        QTRY_VERIFY(QFile::exists(dir.filePath(QStringLiteral("second.conf"))));
        QTRY_VERIFY(shownWaitingWindows().isEmpty());
        QCOMPARE(boxes.count(), 0);
    }

    // The waits for a rebooted master, after a firmware update, a restart
    // and a flash erase: Escape asks whether to stop waiting and close the
    // device, No first; No leaves the window and the wait as they were, and
    // Yes does what it asked: the wait is given up, the device is closed, it
    // is not reconnected, and another device can be opened.
    void escapeGivesTheRestartWaitUp_data()
    {
        QTest::addColumn<Reboot>("reboot");
        QTest::addColumn<QString>("title");
        QTest::newRow("after a firmware update") << Reboot::AfterUpdate << QStringLiteral("Firmware updating");
        QTest::newRow("after a restart") << Reboot::Restart << QStringLiteral("Device restart");
        QTest::newRow("after a flash erase") << Reboot::FlashErase << QStringLiteral("Flash erasing");
    }
    void escapeGivesTheRestartWaitUp()
    {
        QFETCH(Reboot, reboot);
        QFETCH(QString, title);
        Bench b;
        QVERIFY(b.open(2));
        auto *live = qobject_cast<DeviceConnection *>(b.connection());
        QVERIFY(live);
        MessageBoxRecorder boxes; // every question not scripted: Yes
        QSignalSpy restarted(live, &Connection::masterRestarted);
        startReboot(b, reboot);
        QVERIFY(restarted.wait(5000));
        QVERIFY(live->isReconnectPending());
        QVERIFY(!action(*b.window, "acOpenDevice")->isEnabled());
        QVERIFY(action(*b.window, "acCloseDevice")->isEnabled());
        QCOMPARE(shownWaitingWindows().size(), 1);
        ProgressWidget *wait = shownWaitingWindows().first();
        QCOMPARE(wait->windowTitle(), title);
        QVERIFY(wait->isClosable());

        const int asked = boxes.count();
        boxes.answer(QMessageBox::No);
        QTest::keyClick(wait, Qt::Key_Escape);
        QCOMPARE(boxes.count(), asked + 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Waiting window"));
        QCOMPARE(boxes.last().text, GiveUpQuestion);
        QCOMPARE(boxes.last().defaultButton, QMessageBox::No);
        QCOMPARE(boxes.last().escapeButton, QMessageBox::No);
        QCoreApplication::processEvents();
        QCOMPARE(shownWaitingWindows(), QList<ProgressWidget *>{wait});
        QVERIFY(live->isReconnectPending());
        QVERIFY(!action(*b.window, "acOpenDevice")->isEnabled());

        QTest::keyClick(wait, Qt::Key_Escape);
        QCOMPARE(boxes.count(), asked + 2);
        QCOMPARE(boxes.last().title, QStringLiteral("Waiting window"));
        QCOMPARE(boxes.last().text, GiveUpQuestion);
        QVERIFY(!wait->isVisible());
        QVERIFY(!live->isReconnectPending());
        QVERIFY(!b.window->isMasterConnected());
        QVERIFY(action(*b.window, "acOpenDevice")->isEnabled());
        QVERIFY(!action(*b.window, "acCloseDevice")->isEnabled());
        QVERIFY(b.window->statusBar()->currentMessage().isEmpty());
    }

    // Close device gives each wait for a rebooted master up as well: the
    // waiting window goes, the master is not reconnected, and nothing is said
    // later; another device can be opened.
    void closeGivesTheRestartWaitUp_data()
    {
        escapeGivesTheRestartWaitUp_data();
    }
    void closeGivesTheRestartWaitUp()
    {
        QFETCH(Reboot, reboot);
        // Each wait runs out 300 ms after the master restarted.
        const int waitTime = 300;
        MasterRebootWatch::setEraseReconnectTimeout(waitTime);
        MasterRebootWatch::setWaitMargin(0);
        Bench b;
        QVERIFY(b.open(2));
        auto *live = qobject_cast<DeviceConnection *>(b.connection());
        QVERIFY(live);
        if (reboot == Reboot::AfterUpdate) {
            const int hardware = live->master()->hardwareVersion().majorVersion();
            MasterRebootWatch::setWaitMargin(waitTime - MasterRebootWatch::reconnectTimeoutAfterUpdate(40, hardware));
        }
        MessageBoxRecorder boxes;
        QSignalSpy restarted(live, &Connection::masterRestarted);
        if (reboot == Reboot::Restart)
            live->restartMaster(waitTime);
        else
            startReboot(b, reboot);
        QVERIFY(restarted.wait(5000));
        QCOMPARE(shownWaitingWindows().size(), 1);
        QAction *close = action(*b.window, "acCloseDevice");
        QVERIFY(close->isEnabled());

        close->trigger();
        QVERIFY(shownWaitingWindows().isEmpty());
        QVERIFY(!live->isReconnectPending());
        QVERIFY(!b.window->isMasterConnected());
        QVERIFY(action(*b.window, "acOpenDevice")->isEnabled());
        QVERIFY(!close->isEnabled());
        QVERIFY(b.window->statusBar()->currentMessage().isEmpty());
        const int statusRequests = b.sim.fake.requestCount(PT_HUBRO_INFO);
        QTest::qWait(waitTime + 700); // past the end of the wait
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(b.sim.fake.requestCount(PT_HUBRO_INFO), statusRequests);
        QVERIFY(action(*b.window, "acOpenDevice")->isEnabled());
    }

    // The wait after a flash erase is the wait of every reboot: a master
    // that is back ends it and its window without a word; one that is not
    // back when it runs out is reported once, under the erase's title.
    void flashEraseWaitEnds_data()
    {
        QTest::addColumn<bool>("comesBack");
        QTest::addColumn<int>("margin"); // of the wait, ms: room for a reconnection on a busy machine
        QTest::newRow("back") << true << 3000;
        QTest::newRow("silent") << false << 300;
    }
    void flashEraseWaitEnds()
    {
        QFETCH(bool, comesBack);
        QFETCH(int, margin);
        MasterRebootWatch::setEraseReconnectTimeout(50);
        MasterRebootWatch::setWaitMargin(margin);
        Bench b;
        QVERIFY(b.open(2));
        MessageBoxRecorder boxes;
        QSignalSpy restarted(b.connection(), &Connection::masterRestarted);
        startReboot(b, Reboot::FlashErase);
        QVERIFY(restarted.wait(5000));
        b.sim.setSilent(!comesBack);
        QCOMPARE(shownWaitingWindows().size(), 1);
        if (comesBack) {
            QTRY_VERIFY(b.connection()->master());
            QTRY_VERIFY(shownWaitingWindows().isEmpty());
            QTRY_VERIFY(action(*b.window, "acCloseDevice")->isEnabled());
            QTest::qWait(margin + 200); // past the end of the wait
            QCOMPARE(boxes.count(), 0);
            return;
        }
        const auto noResponse = [&boxes] {
            QStringList titles;
            for (const UiSeams::MessageBoxRequest &box : boxes.requests())
                if (box.text == QLatin1String("No response from device"))
                    titles << box.title;
            return titles;
        };
        QSignalSpy lost(b.connection(), &Connection::connectionLost);
        QTRY_COMPARE(noResponse(), QStringList{QStringLiteral("Flash erasing")});
        QVERIFY(shownWaitingWindows().isEmpty());
        QVERIFY(action(*b.window, "acOpenDevice")->isEnabled());
        // The reconnection's link, lost after the wait ran out, says nothing more.
        QTRY_COMPARE_WITH_TIMEOUT(lost.size(), 1, 10000);
        QCOMPARE(noResponse(), QStringList{QStringLiteral("Flash erasing")});
        QCOMPARE(boxes.count(), 1);
    }

    // A master that does not come back from a restart is told of in one box,
    // the restart's, whether its reconnection's link is lost within the wait
    // or after it ran out; one back that cannot be read gives the reason there.
    void restartNotBackToldOnce_data()
    {
        QTest::addColumn<int>("margin"); // of the wait, ms
        QTest::addColumn<bool>("refuses"); // the status, else silent
        QTest::addColumn<QString>("text");
        const QString none = QStringLiteral("No response from device");
        QTest::newRow("link lost within the wait") << 60000 << false << none;
        QTest::newRow("link lost after the wait") << 0 << false << none;
        QTest::newRow("status refused within the wait")
            << 60000 << true
            << QStringLiteral("The master refused to report its status (the master does not know this command): "
                              "it cannot be read.");
    }
    void restartNotBackToldOnce()
    {
        QFETCH(int, margin);
        QFETCH(bool, refuses);
        QFETCH(QString, text);
        MasterRebootWatch::setWaitMargin(margin);
        Bench b;
        QVERIFY(b.open(2));
        MessageBoxRecorder boxes;
        boxes.holdNotices();
        QSignalSpy restarted(b.connection(), &Connection::masterRestarted);
        QSignalSpy lost(b.connection(), &Connection::connectionLost);
        b.connection()->restartMaster(50);
        QVERIFY(restarted.wait(5000));
        if (refuses)
            b.sim.setScript(PT_HUBRO_INFO, [](const FakeMaster::Received &) {
                return QVector<FakeMaster::Reply>{FakeMaster::Reply(QByteArray(1, char(PT_UNKNOWN_REQ_ERROR)))};
            });
        else
            b.sim.setSilent(true);
        QTRY_COMPARE_WITH_TIMEOUT(lost.size(), 1, 10000);
        QTRY_COMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Device restart"));
        QCOMPARE(boxes.last().text, text);
        QVERIFY(!Notices::isStanding(QStringLiteral("connection lost")));
        QTRY_VERIFY(shownWaitingWindows().isEmpty());
        QVERIFY(!b.window->isMasterConnected());
        QVERIFY(action(*b.window, "acOpenDevice")->isEnabled());
        QCOMPARE(boxes.count(), 1);
    }

    // The wait's window goes when the rebooted master is back.
    void restartWaitEndsWhenTheMasterIsBack()
    {
        Bench b;
        QVERIFY(b.open(2));
        MessageBoxRecorder boxes;
        QSignalSpy restarted(b.connection(), &Connection::masterRestarted);
        b.connection()->restartMaster(50);
        QVERIFY(restarted.wait(5000));
        QCOMPARE(shownWaitingWindows().size(), 1);
        QCOMPARE(shownWaitingWindows().first()->windowTitle(), QStringLiteral("Device restart"));
        QTRY_VERIFY(b.connection()->master());
        QTRY_VERIFY(shownWaitingWindows().isEmpty());
        QTRY_VERIFY(action(*b.window, "acCloseDevice")->isEnabled());
        QCOMPARE(boxes.count(), 0);
    }

    // The title names the master only while it is read: not while it
    // restarts, nor once it is back answering from its update mode with an
    // empty table; read again, it is named again.
    void titleNamesOnlyAMasterRead_data()
    {
        QTest::addColumn<bool>("fromUpdateMode");
        QTest::newRow("back read") << false;
        QTest::newRow("back in its update mode, then read") << true;
    }
    void titleNamesOnlyAMasterRead()
    {
        QFETCH(bool, fromUpdateMode);
        const QString none = QStringLiteral("Zentar Configurator");
        Bench b;
        QVERIFY(b.open(2));
        const QString named = b.connection()->master()->itemTypeName();
        QCOMPARE(b.window->windowTitle(), named);
        MessageBoxRecorder boxes;
        auto *live = qobject_cast<DeviceConnection *>(b.connection());
        QVERIFY(live);
        // The first status request after the restart is answered from the update mode.
        if (fromUpdateMode)
            b.sim.setScript(PT_HUBRO_INFO, [answered = false](const FakeMaster::Received &request) mutable {
                if (answered || request.resent)
                    return QVector<FakeMaster::Reply>{};
                answered = true;
                return QVector<FakeMaster::Reply>{FakeMaster::Reply(busyReply(PT_FW_UPDATE_BUSY, 1000))};
            });
        QSignalSpy restarted(live, &Connection::masterRestarted);
        QSignalSpy updating(live, &Connection::masterUpdating);
        QSignalSpy connected(live, &Connection::masterConnected);
        live->restartMaster(50);
        QVERIFY(restarted.wait(5000));
        QCOMPARE(b.window->windowTitle(), none);
        if (fromUpdateMode) {
            QTRY_COMPARE_WITH_TIMEOUT(updating.size(), 1, 10000);
            QVERIFY(!live->master());
            QCOMPARE(b.window->windowTitle(), none);
            QVERIFY(b.window->deviceTableModel()->devices().isEmpty());
            // Its update done, it is read.
            b.sim.setScript(PT_HUBRO_INFO, nullptr);
            b.sim.fake.writeRaw(b.sim.fake.wrap(0xEE, plainReply(PT_FW_UPDATE_ACK)));
        }
        QTRY_COMPARE_WITH_TIMEOUT(connected.size(), 1, 10000);
        QCOMPARE(b.window->windowTitle(), named);
        QCOMPARE(boxes.count(), 0);
    }

    // "Upload firmware" is offered a while after the master connects, also
    // when the master never tells its stored firmware.
    void uploadOfferedAfterTheConnection()
    {
        ConnectionFollowUps::setPostConnectionDelay(100);
        Bench b; // answers no firmware header
        b.window = std::make_unique<MainWindow>(QString());
        auto *upload = b.window->findChild<QPushButton *>(QStringLiteral("pbUploadFirmware"));
        bool enabledAtConnection = true;
        bool headersRead = false;
        QVERIFY(b.window->establishConnection(Serial, b.sim.address()));
        QObject::connect(b.connection(), &Connection::masterConnected, b.window.get(), [&](HubroItem *master) {
            enabledAtConnection = upload->isEnabled();
            QObject::connect(master, &HubroItem::firmwareHeadersUpdated, [&] { headersRead = true; });
        });
        QTRY_VERIFY(b.window->isMasterConnected());
        QVERIFY(!enabledAtConnection);
        QTRY_VERIFY(upload->isEnabled());
        QVERIFY(!headersRead);
    }
};

QTEST_MAIN(WindowWaitsTest)
#include "tst_windowwaits.moc"
