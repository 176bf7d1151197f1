// The wait for a rebooting master without a window: how it ends (back, gone,
// out of time, given up, another connection) and what each end says.
#include "connectionowner.h"
#include "idleconnection.h"
#include "masterrebootwatch.h"
#include "progresswidget.h"
#include "testsupport.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

namespace {
const QString NoResponse = QStringLiteral("No response from device");

int noResponseBoxes(const MessageBoxRecorder &boxes)
{
    int count = 0;
    for (const UiSeams::MessageBoxRequest &box : boxes.requests())
        if (box.text == NoResponse)
            ++count;
    return count;
}
} // namespace

class MasterRebootWatchTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { initTestResources(); }
    void cleanup() { MasterRebootWatch::setWaitMargin(2000); }

    // How the wait after a restart ends. Only a master that is not back,
    // out of time or given up by the connection, is reported, once and under
    // the restart's title; every end takes the waiting window down.
    void restartWaitEnds_data()
    {
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("reported");
        QTest::addColumn<bool>("givenUp");
        QTest::newRow("time runs out") << "timeout" << true << false;
        QTest::newRow("master back") << "back" << false << false;
        QTest::newRow("connection gives up") << "gone" << true << false;
        QTest::newRow("user gives up") << "stop" << false << true;
        QTest::newRow("another connection meanwhile") << "switch" << false << false;
    }
    void restartWaitEnds()
    {
        QFETCH(QString, end);
        QFETCH(bool, reported);
        QFETCH(bool, givenUp);
        MessageBoxRecorder boxes; // the give-up question: Yes
        // The word that the master is not back stands as a box left open:
        // nothing waits for it to close.
        boxes.holdNotices();
        // A connection whose master is rebooting: it has none.
        ConnectionOwner current;
        current.replace(new IdleConnection);
        QPointer<ProgressWidget> wait = new ProgressWidget;
        // A new waiting window when the last was closed, as the window makes it.
        const auto waitWindow = [&wait] {
            if (!wait)
                wait = new ProgressWidget;
            return wait.data();
        };
        MasterRebootWatch watch(&current, waitWindow);
        QSignalSpy status(&watch, &MasterRebootWatch::statusMessage);
        QSignalSpy notBack(&watch, &MasterRebootWatch::notBack);
        QSignalSpy gaveUp(&watch, &MasterRebootWatch::givenUp);
        // Out of time after 50 + 100 ms unless something ends it before.
        const int margin = end == QLatin1String("timeout") || end == QLatin1String("switch") ? 100 : 60000;
        MasterRebootWatch::setWaitMargin(margin);

        watch.onMasterRestarted(50);
        QVERIFY(watch.isWaiting());
        QVERIFY(wait->isVisible());
        QVERIFY(wait->isClosable());
        QCOMPARE(wait->windowTitle(), QStringLiteral("Device restart"));
        QCOMPARE(status.size(), 1);
        QCOMPARE(status.first().at(0).toString(),
                 QStringLiteral("The device is restarting. Waiting for it to come back..."));
        QCOMPARE(status.first().at(1).toInt(), 50 + margin);

        if (end == QLatin1String("back")) {
            watch.onMasterBackOrGone(true);
        } else if (end == QLatin1String("gone")) {
            watch.onMasterBackOrGone(false);
        } else if (end == QLatin1String("stop")) {
            QTest::keyClick(wait, Qt::Key_Escape);
            // Asked first, saying what its Yes does.
            QCOMPARE(boxes.last().title, QStringLiteral("Waiting window"));
            QCOMPARE(boxes.last().text, QStringLiteral("Stop waiting and close the device?\nIt is not connected "
                                                       "again when it comes back; open it again with Open device."));
            QCOMPARE(boxes.last().defaultButton, QMessageBox::No);
        } else if (end == QLatin1String("switch")) {
            current.replace(new IdleConnection);
            // The other connection's master ends nothing of this wait.
            watch.onMasterBackOrGone(false);
            QVERIFY(watch.isWaiting());
        }
        QTRY_VERIFY_WITH_TIMEOUT(!watch.isWaiting(), 10000);
        QCoreApplication::processEvents();
        QVERIFY(!wait || !wait->isVisible());
        QCOMPARE(noResponseBoxes(boxes), reported ? 1 : 0);
        if (reported) {
            QCOMPARE(boxes.last().title, QStringLiteral("Device restart"));
            QVERIFY(!boxes.last().modal);
        }
        QCOMPARE(notBack.size(), reported ? 1 : 0);
        QCOMPARE(gaveUp.size(), givenUp ? 1 : 0);
        // An end before the time-out clears the status bar at once.
        if (end != QLatin1String("timeout") && end != QLatin1String("switch"))
            QVERIFY(status.last().at(0).toString().isEmpty());

        // A later report of the connection says nothing more.
        watch.onMasterBackOrGone(false);
        QCOMPARE(noResponseBoxes(boxes), reported ? 1 : 0);
        delete wait;
    }

    // A simulation that does not come back names what is wrong with its file
    // instead of the missing response.
    void simulationNotBackNamesItsFile()
    {
        MessageBoxRecorder boxes;
        ConnectionOwner simulation;
        simulation.replace(new IdleConnection(Simulation, QStringLiteral("line 3: unknown device type")));
        ProgressWidget wait;
        MasterRebootWatch watch(&simulation, [&wait] { return &wait; });
        QSignalSpy notBack(&watch, &MasterRebootWatch::notBack);
        watch.onMasterRestarted(0);
        watch.onMasterBackOrGone(false);
        QCOMPARE(notBack.size(), 1);
        QCOMPARE(noResponseBoxes(boxes), 0);
        QCOMPARE(boxes.last().title, QStringLiteral("Simulation file opening"));
        QVERIFY(boxes.last().informativeText.contains(QStringLiteral("unknown device type")));
    }

    void reconnectTimeoutAfterUpdate_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("hardwareByte");
        QTest::addColumn<int>("timeout");
        QTest::newRow("type 1, old hardware") << 1 << 0 << 70000;
        QTest::newRow("type 41, hardware 1") << 41 << 1 << 40000;
        QTest::newRow("type 141, hardware 2") << 141 << 2 << 70000;
        QTest::newRow("type 0, hardware 1") << 0 << 1 << 40000;
        QTest::newRow("type 0, hardware 2") << 0 << 2 << 70000;
        QTest::newRow("type 43, hardware 5") << 43 << 5 << 70000;
        QTest::newRow("type 45") << 45 << 0 << 90000;
        QTest::newRow("type 42") << 42 << 9 << 40000;
        QTest::newRow("a radio device") << 4 << 2 << 40000;
    }
    void reconnectTimeoutAfterUpdate()
    {
        QFETCH(int, type);
        QFETCH(int, hardwareByte);
        QFETCH(int, timeout);
        QCOMPARE(MasterRebootWatch::reconnectTimeoutAfterUpdate(type, hardwareByte), timeout);
    }
};

QTEST_MAIN(MasterRebootWatchTest)
#include "tst_masterrebootwatch.moc"
