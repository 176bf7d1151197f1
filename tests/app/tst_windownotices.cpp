// The master's restart question as the main window shows it over the fake
// master: a box sized to its texts, over the window and wholly on the screen;
// its copy in the status bar goes once it is answered or its master's link
// went. The notice of a lost link, which goes once a master connects again.
// The status bar's lines that stand: a device memory job's while it runs,
// a failed master update's until the master tries again, ends its update,
// is read or restarts.
#include "connectioninterface.h"
#include "deviceconnection.h"
#include "deviceeeprommanager.h"
#include "eepromreadwindow.h"
#include "firmwarereplies.h"
#include "hubroitem.h"
#include "masterbench.h"
#include "notices.h"
#include "qtpropertymanager.h"
#include "statusfeed.h"
#include "testsupport.h"
#include "windowfixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QScopeGuard>
#include <QScreen>
#include <QSpinBox>
#include <QStatusBar>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <memory>

namespace {
const QString RestartLine = QStringLiteral("Reboot required: Your settings has been saved. Device should be "
                                           "restarted for settings to take effect. Restart now?");

// The settings row's edit as the technician commits it: the master writes
// the interval, and once it is accepted asks for the restart.
void editInterval(HubroItem &master)
{
    QtProperty *row = findRow(master, QStringLiteral("Interval"));
    QVERIFY(row);
    master.data(DeviceRole::EnumManager).value<QtEnumPropertyManager *>()->setValue(row, 1);
    master.onPropertyChanged(row, true);
}

QMessageBox *shownBox()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
            return box;
    return nullptr;
}

// What the status bar shows: its message and the texts of its labels on
// screen, but the program's version.
QStringList statusLines(MainWindow &window)
{
    QStringList lines;
    QStatusBar *bar = window.statusBar();
    if (!bar->currentMessage().isEmpty())
        lines << bar->currentMessage();
    for (QLabel *label : bar->findChildren<QLabel *>())
        if (label->objectName() != QLatin1String("lblVersion") && label->isVisibleTo(&window)
            && !label->text().isEmpty())
            lines << label->text();
    return lines;
}

QString describe(const QRect &frame)
{
    return QStringLiteral("%1,%2 %3x%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
}
} // namespace

class WindowNoticesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { prepareWindowDiagnosticsTests(); }
    void cleanup()
    {
        Notices::closeAll();
        DeviceEepromManager *eeprom = DeviceEepromManager::instance();
        eeprom->run().stop();
        eeprom->run().setPingInterval(1000);
        if (EepromReadWindow *results = eeprom->resultsWindow())
            results->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A device memory read says how it goes in a line of the status bar that
    // stands while the job runs: a menu's status tip and a newer text show
    // beside it, and it stays. Its end is an ordinary line.
    void memoryJobLineStandsWhileItRuns()
    {
        MessageBoxRecorder boxes;
        WindowOnMaster bench;
        bench.sim.setDevice(simDevice(3, 4));
        QVERIFY(bench.open(1));
        bench.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(bench.window.get()));
        // The device takes the read and stays busy until its data are there.
        const auto dataThere = std::make_shared<std::atomic<bool>>(false);
        for (const quint8 type : {PT_DEVICE_EEPROM_READ_REQ, PT_DEVICE_EEPROM_READ_PING})
            bench.sim.setScript(type, [type, dataThere](const FakeMaster::Received &) {
                QByteArray reply = bytesOf({PT_DEVICE_EEPROM_READ_ACK, 3});
                if (type == PT_DEVICE_EEPROM_READ_PING)
                    reply = *dataThere ? bytesOf({PT_DEVICE_EEPROM_RECEIVED, 3, 0x7A, 0x00, 0x00, 0x61, 0, 0, 0})
                                       : bytesOf({PT_DEVICE_EEPROM_READ_BUSY, 3});
                return QVector<FakeMaster::Reply>{FakeMaster::Reply(reply)};
            });
        DeviceEepromManager::instance()->run().setPingInterval(20);
        DialogScript dialogs;
        dialogs.then([](QDialog *dialog) {
            dialog->findChild<QComboBox *>(QStringLiteral("cbAddress"))->setCurrentText(QStringLiteral("0x7A"));
            dialog->findChild<QSpinBox *>(QStringLiteral("sbLength"))->setValue(4);
            return int(QDialog::Accepted);
        });
        const QString header = QStringLiteral("Read device EEPROM at 0x007A, length 4: ");
        const auto jobLineShown = [&bench, &header] {
            const QStringList lines = statusLines(*bench.window);
            return std::any_of(lines.cbegin(), lines.cend(),
                               [&header](const QString &line) { return line.startsWith(header); });
        };
        bench.select({3});
        bench.window->findChild<QAction *>(QStringLiteral("acDeviceReadEeprom"))->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(bench.requests(PT_DEVICE_EEPROM_READ_PING).size() >= 2, 10000);
        QVERIFY2(jobLineShown(), qPrintable(statusLines(*bench.window).join(QLatin1Char('\n'))));

        // The technician looks through the menus; another text comes.
        QStatusBar *status = bench.window->statusBar();
        QStatusTipEvent tip(QStringLiteral("Save configuration to file"));
        QCoreApplication::sendEvent(bench.window.get(), &tip);
        QCOMPARE(status->currentMessage(), QStringLiteral("Save configuration to file"));
        QVERIFY2(jobLineShown(), qPrintable(statusLines(*bench.window).join(QLatin1Char('\n'))));
        QStatusTipEvent tipGone{QString()};
        QCoreApplication::sendEvent(bench.window.get(), &tipGone);
        StatusFeed::tell(QStringLiteral("Configuration saved to site.conf"));
        QVERIFY2(jobLineShown(), qPrintable(statusLines(*bench.window).join(QLatin1Char('\n'))));
        // Still going on.
        const int pings = bench.requests(PT_DEVICE_EEPROM_READ_PING).size();
        QTRY_VERIFY_WITH_TIMEOUT(bench.requests(PT_DEVICE_EEPROM_READ_PING).size() > pings, 10000);
        QVERIFY2(jobLineShown(), qPrintable(statusLines(*bench.window).join(QLatin1Char('\n'))));

        *dataThere = true;
        QTRY_VERIFY_WITH_TIMEOUT(!DeviceEepromManager::instance()->isBusy(), 10000);
        QCOMPARE(statusLines(*bench.window),
                 QStringList{header + QStringLiteral("read from ") + bench.device(3)->shownName()
                             + QStringLiteral("; see the log and the Device EEPROM window")});
        QCOMPARE(boxes.count(), 0);
    }

    // A failed update of the master is said once, on a line of its own, not
    // beside the updating line, whether the master was read before or its
    // link is held while it updates; whether its notice still stands or the
    // technician closed it. What the failed attempt goes on counting leaves
    // the line standing; it goes when the master tries again (its start, with
    // or without progress), ends its update, is read, or restarts, and its
    // notice with it, but for a restart.
    void masterUpdateFailureLineGoes_data()
    {
        QTest::addColumn<bool>("connected"); // else answering from its update mode as it is opened
        QTest::addColumn<QString>("then");   // attempt, start (alone), end, read or restart
        QTest::addColumn<bool>("noticeStands");
        QTest::newRow("held: a new attempt, the notice standing") << false << "attempt" << true;
        QTest::newRow("held: a new attempt, the notice closed") << false << "attempt" << false;
        QTest::newRow("held: its start alone") << false << "start" << true;
        QTest::newRow("held: its end") << false << "end" << true;
        QTest::newRow("held: read, the notice standing") << false << "read" << true;
        QTest::newRow("held: read, the notice closed") << false << "read" << false;
        QTest::newRow("read: a new attempt") << true << "attempt" << true;
        QTest::newRow("read: its start alone") << true << "start" << true;
        QTest::newRow("read: its end") << true << "end" << false;
        QTest::newRow("read: read again") << true << "read" << true;
        QTest::newRow("read: restarted") << true << "restart" << false;
    }
    void masterUpdateFailureLineGoes()
    {
        QFETCH(bool, connected);
        QFETCH(QString, then);
        QFETCH(bool, noticeStands);
        const QString why = QStringLiteral(
            "The master reports that its firmware update failed (update error, PT_FW_UPDATE_ERROR).");
        const QString updatingText =
            QStringLiteral("The master is updating its firmware; it is read once the update is done.");
        // The end and the restart are seen before the master is read again.
        const DeviceConnection::Timings timings = DeviceConnection::timings();
        const auto restoreTimings = qScopeGuard([timings] { DeviceConnection::setTimings(timings); });
        if (then == QLatin1String("end")) {
            DeviceConnection::Timings later = timings;
            later.rereadAfterUpdate = 600000;
            DeviceConnection::setTimings(later);
        }
        MessageBoxRecorder boxes;
        boxes.holdNotices(noticeStands);
        SimMaster sim(healthyRecord());
        // Held: the first status request is answered from the update mode.
        const auto fromUpdateMode = std::make_shared<std::atomic<bool>>(!connected);
        sim.setScript(PT_HUBRO_INFO, [fromUpdateMode](const FakeMaster::Received &request) {
            if (request.resent)
                return QVector<FakeMaster::Reply>{};
            return QVector<FakeMaster::Reply>{FakeMaster::Reply(
                fromUpdateMode->exchange(false) ? busyReply(PT_FW_UPDATE_BUSY, 1000) : statusAnswer(healthyRecord()))};
        });
        const auto push = [&sim](const QByteArray &packet) { sim.pushOwn(packet); };
        MainWindow window{QString()};
        QVERIFY(window.establishConnection(Serial, sim.address()));
        Connection *connection = window.currentConnection();
        QSignalSpy updating(connection, &Connection::masterUpdating);
        QSignalSpy failed(connection, &Connection::masterUpdateFailed);
        QSignalSpy progress(connection, &Connection::masterCoreUpdateProgress);
        QSignalSpy read(connection, &Connection::masterConnected);
        const auto lineShown = [&window, &why] { return statusLines(window).contains(why); };
        if (connected) {
            QTRY_VERIFY_WITH_TIMEOUT(window.isMasterConnected(), 10000);
            push(plainReply(PT_FW_UPDATE_START));
            push(busyReply(PT_FW_UPDATE_BUSY, 1000));
            QTRY_COMPARE_WITH_TIMEOUT(progress.size(), 1, 10000);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(updating.size(), 1, 10000);
            QCOMPARE(statusLines(window), QStringList{updatingText});
        }
        const int reads = read.size();

        push(plainReply(PT_FW_UPDATE_ERROR));
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 10000);
        if (connected)
            QVERIFY2(lineShown(), qPrintable(statusLines(window).join(QLatin1Char('\n'))));
        else
            QCOMPARE(statusLines(window), QStringList{why});
        QCOMPARE(boxes.count(), 1);
        // It counts on in the failed attempt: the line stands.
        QSignalSpy unsolicited(connection->interface(), &ConnectionInterface::unsolicitedPacket);
        push(busyReply(PT_FW_UPDATE_BUSY, 500));
        QTRY_COMPARE_WITH_TIMEOUT(unsolicited.size(), 1, 10000);
        QVERIFY2(lineShown(), qPrintable(statusLines(window).join(QLatin1Char('\n'))));
        const int told = progress.size();

        if (then == QLatin1String("attempt")) {
            push(plainReply(PT_FW_UPDATE_START));
            push(busyReply(PT_FW_UPDATE_BUSY, 800));
            QTRY_COMPARE_WITH_TIMEOUT(progress.size(), told + 1, 10000);
            if (!connected) {
                QCOMPARE(updating.size(), 2);
                QCOMPARE(statusLines(window), QStringList{updatingText});
            }
        } else if (then == QLatin1String("start")) {
            const int before = updating.size();
            push(plainReply(PT_FW_UPDATE_START));
            QTRY_COMPARE_WITH_TIMEOUT(updating.size(), before + 1, 10000);
            if (!connected)
                QCOMPARE(statusLines(window), QStringList{updatingText});
        } else if (then == QLatin1String("end")) {
            push(plainReply(PT_FW_UPDATE_ACK));
            QTRY_COMPARE_WITH_TIMEOUT(progress.size(), told + 1, 10000);
            QCOMPARE(progress.constLast().at(0).value<FirmwareUploadTypes::uploadStatus_t>(),
                     FirmwareUploadTypes::Finished);
            QCOMPARE(read.size(), reads);
        } else if (then == QLatin1String("read")) {
            push(plainReply(PT_FW_UPDATE_ACK));
            QTRY_COMPARE_WITH_TIMEOUT(read.size(), reads + 1, 10000);
            QVERIFY(window.isMasterConnected());
            QVERIFY(!Notices::isStanding(QStringLiteral("master update failed")));
        } else {
            QSignalSpy restarted(connection, &Connection::masterRestarted);
            connection->restartMaster(600000);
            QTRY_COMPARE_WITH_TIMEOUT(restarted.size(), 1, 10000);
        }
        QVERIFY2(!lineShown(), qPrintable(statusLines(window).join(QLatin1Char('\n'))));
        QCOMPARE(boxes.count(), 1);
        // Its notice, still open, goes with the attempt it told of.
        if (then != QLatin1String("restart"))
            QVERIFY(!Notices::isStanding(QStringLiteral("master update failed")));
    }

    void restartQuestionLeavesTheStatusBar_data()
    {
        QTest::addColumn<bool>("linkLost");
        QTest::newRow("answered No") << false;
        QTest::newRow("its master's link lost") << true;
    }
    void restartQuestionLeavesTheStatusBar()
    {
        QFETCH(bool, linkLost);
        MessageBoxRecorder boxes;
        boxes.holdQuestions();
        WindowOnMaster bench;
        QVERIFY(bench.open(0));
        const QPointer<HubroItem> master = bench.connection()->master();
        editInterval(*master);
        QTRY_VERIFY_WITH_TIMEOUT(master->reconnectPrompt(), 10000);
        const QPointer<Notices::Question> question = master->reconnectPrompt();
        QStatusBar *status = bench.window->statusBar();
        QCOMPARE(status->currentMessage(), RestartLine);

        if (linkLost) {
            bench.sim.fake.hangUp();
            QTRY_VERIFY_WITH_TIMEOUT(!question, 10000);
        } else {
            QVERIFY(answerOpenQuestion(QMessageBox::No));
        }
        QVERIFY2(status->currentMessage() != RestartLine, qPrintable(status->currentMessage()));
        QCOMPARE(bench.sim.fake.requestCount(PT_REBOOT), 0);
    }

    // The notice of a lost link stands over the next connection until its
    // master connects, and a link lost after that is told again.
    void lostLinkNoticeGoesWhenAMasterConnects_data()
    {
        QTest::addColumn<bool>("portGone");
        QTest::newRow("port gone") << true;
        QTest::newRow("master silent") << false;
    }
    void lostLinkNoticeGoesWhenAMasterConnects()
    {
        QFETCH(bool, portGone);
        const QString key = QStringLiteral("connection lost");
        MessageBoxRecorder boxes;
        boxes.holdNotices();
        const auto lostNotices = [&boxes] {
            int count = 0;
            for (const UiSeams::MessageBoxRequest &box : boxes.requests())
                count += box.title == QLatin1String("Connection lost") ? 1 : 0;
            return count;
        };
        WindowOnMaster bench;
        QVERIFY(bench.open(0));
        if (portGone)
            bench.sim.fake.hangUp();
        else
            bench.sim.setSilent(true);
        QTRY_VERIFY_WITH_TIMEOUT(!bench.window->isMasterConnected(), 10000);
        QCOMPARE(lostNotices(), 1);
        QVERIFY(Notices::isStanding(key));

        SimMaster working(healthyRecord());
        QVERIFY(bench.window->establishConnection(Serial, working.address()));
        // Not before its master is there.
        QVERIFY(Notices::isStanding(key));
        QTRY_VERIFY_WITH_TIMEOUT(bench.window->isMasterConnected(), 10000);
        QVERIFY(!Notices::isStanding(key));

        working.setSilent(true);
        QTRY_VERIFY_WITH_TIMEOUT(!bench.window->isMasterConnected(), 10000);
        QCOMPARE(lostNotices(), 2);
        QVERIFY(Notices::isStanding(key));
        QCOMPARE(boxes.count(), 2);
    }

    // The real box, at its size of 660 by 520, opens over the window and
    // wholly on the screen (not at 0,0 with its title bar off the screen).
    void restartBoxOverTheWindow()
    {
        WindowOnMaster bench;
        QVERIFY(bench.open(0));
        bench.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(bench.window.get()));
        editInterval(*bench.connection()->master());
        QTRY_VERIFY_WITH_TIMEOUT(shownBox(), 10000);
        QPointer<QMessageBox> box = shownBox();
        QCOMPARE(box->windowTitle(), QStringLiteral("Interval change"));
        const QRect frame = box->frameGeometry();
        const QRect area = box->screen()->availableGeometry();
        QVERIFY2(box->width() >= 660 && box->height() >= 520, qPrintable(describe(frame)));
        QVERIFY2(area.contains(frame), qPrintable(describe(frame) + QStringLiteral(" off ") + describe(area)));
        const QRect window = bench.window->frameGeometry();
        QVERIFY2(window.contains(frame.center()),
                 qPrintable(describe(frame) + QStringLiteral(" beside ") + describe(window)));

        box->button(QMessageBox::No)->click();
        QTRY_VERIFY(!box);
        QCOMPARE(bench.sim.fake.requestCount(PT_REBOOT), 0);
    }
};

QTEST_MAIN(WindowNoticesTest)
#include "tst_windownotices.moc"
