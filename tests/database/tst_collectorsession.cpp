// The end of a measurement session while values wait that no file takes:
// the session collector in its thread as the main window runs it, the
// question answered through the message-box and file-dialog hooks.

#include "appglobals.h"
#include "collectorrig.h"
#include "collectorsession.h"
#include "testsupport.h"

#include <QMainWindow>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

class CollectorSessionTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { registerDeviceModelNames(); }

    void init()
    {
        removeDatabaseFiles(sessionPath());
        setStoredChoice(QVariantMap{{QStringLiteral("4:1001"), QStringList{QStringLiteral("a")}}});
    }

    // Values 1 to 5 recorded, then the folder replaced by a file and 6 to 10
    // handed over: they wait. Ending the session (a disconnect, or the
    // window's close) asks how many, why, and what to do; waiting is the
    // default. Nothing goes without that answer.
    void endWithValuesWaiting_data()
    {
        QTest::addColumn<int>("answer"); // 0 record into a file, 1 go on without them, 2 wait
        QTest::addColumn<bool>("closing");
        QTest::newRow("disconnect, record into a file") << 0 << false;
        QTest::newRow("disconnect, go on without them") << 1 << false;
        QTest::newRow("disconnect, wait") << 2 << false;
        QTest::newRow("close, record into a file") << 0 << true;
        QTest::newRow("close, go on without them") << 1 << true;
        QTest::newRow("close, wait") << 2 << true;
    }
    void endWithValuesWaiting()
    {
        QFETCH(int, answer);
        QFETCH(bool, closing);
        const QString path = sessionPath();
        const QString folder = QFileInfo(path).path();
        QMainWindow window;
        window.show();
        auto *collector = new DeviceInfoCollector;
        auto *session = new CollectorSession(collector, window.statusBar());
        session->setWaitInterval(20);
        QSignalSpy opened(collector, &DeviceInfoCollector::connectionNameChanged);
        QSignalSpy lost(collector, &DeviceInfoCollector::sessionFileLost);
        MessageBoxRecorder boxes;
        session->begin();
        QVERIFY(opened.wait(10000));
        collector->appendDevice(4, 1001);
        for (int i = 1; i <= 5; ++i)
            collector->appendValue(QStringLiteral("a"), 1001, double(i));
        {
            Reader reader(path);
            QTRY_COMPARE_WITH_TIMEOUT(reader.count(QStringLiteral("a")), 5, 10000);
        }

        QVERIFY(QDir(folder).removeRecursively());
        QVERIFY(writeFile(folder, "in the way"));
        for (int i = 6; i <= 10; ++i)
            collector->appendValue(QStringLiteral("a"), 1001, double(i));
        QTRY_VERIFY_WITH_TIMEOUT(!lost.isEmpty(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(collector->unrecordedValues(), 5, 10000);
        QTRY_COMPARE(boxes.count(), 1); // the loss told
        boxes.clear();

        QTemporaryDir chosen;
        const QString chosenPath = chosen.filePath(QStringLiteral("kept.sqlite"));
        FileDialogScript files;
        files.answer(chosenPath);
        boxes.answer(answer);
        const bool ended = closing ? session->mayEnd(&window) : session->end();
        QCOMPARE(boxes.count(), 1);
        const UiSeams::MessageBoxRequest asked = boxes.last();
        QCOMPARE(asked.kind, UiSeams::MessageBoxRequest::Choice);
        QVERIFY2(asked.text.contains(QLatin1String("Measurement values not recorded yet: 5.")), qPrintable(asked.text));
        QVERIFY2(asked.text.contains(QDir::toNativeSeparators(path)), qPrintable(asked.text));
        QCOMPARE(asked.choices.size(), 3);
        QCOMPARE(asked.defaultChoice, 2);
        QCOMPARE(asked.escapeChoice, 2);
        QCOMPARE(ended, answer == 1);
        QCOMPARE(files.requests().size(), answer == 0 ? 1 : 0);
        if (closing && answer == 1) {
            // The window's close goes on and ends the session, without asking again.
            QVERIFY(session->end());
            QCOMPARE(boxes.count(), 1);
        }

        if (answer == 1) {
            QVERIFY(!session->isRunning());
            QCOMPARE(collector->unrecordedValues(), 0);
        } else {
            QVERIFY(session->isRunning());
            QVERIFY(window.isVisible());
            if (answer == 2)
                QVERIFY(QFile::remove(folder)); // the folder can be made again
            if (closing) {
                QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 10000 * Slowdown);
                QVERIFY(session->end());
            }
            QTRY_VERIFY_WITH_TIMEOUT(!session->isRunning(), 10000 * Slowdown);
        }
        QCOMPARE(collector->unrecordedValues(), 0);
        if (answer == 0) {
            Reader reader(chosenPath);
            QCOMPARE(reader.rows(QStringLiteral("SELECT value FROM a ORDER BY id")),
                     (QList<QVariantList>{{6.0}, {7.0}, {8.0}, {9.0}, {10.0}}));
            QCOMPARE(reader.rows(QStringLiteral("SELECT type, serial FROM Device")), (QList<QVariantList>{{4, 1001}}));
            QCOMPARE(reader.rows(QStringLiteral("SELECT device, name FROM UsedField")),
                     (QList<QVariantList>{{1001, "a"}}));
            QVERIFY(reader.count(QStringLiteral("DeviceType")) > 0);
        }
        if (answer == 2) {
            Reader reader(path);
            QCOMPARE(reader.rows(QStringLiteral("SELECT value FROM a WHERE value IS NOT NULL ORDER BY id")),
                     (QList<QVariantList>{{6.0}, {7.0}, {8.0}, {9.0}, {10.0}}));
        }
        delete session;
        delete collector;
        QFile::remove(folder);
    }
};

QTEST_MAIN(CollectorSessionTest)
#include "tst_collectorsession.moc"
