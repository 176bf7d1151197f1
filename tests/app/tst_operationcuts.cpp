// The window's long operations cut by a master whose side of the line closes
// at a chosen request (the master unplugged): each ends saying what it left,
// and nothing is shown as done that was not.
#include "configurationcommands.h"
#include "configurationloading.h"
#include "configurationtransfer.h"
#include "hubroitem.h"
#include "progresswidget.h"
#include "settings.h"
#include "simdiagnostics.h"
#include "slowdown.h"
#include "statisticsdock.h"
#include "statisticsmanager.h"
#include "windowfixture.h"

#include <QAction>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/file.h>

namespace {

// The master starts with 12 devices; the configuration file written by the load tests holds 44.
constexpr int OldDevices = 12;
constexpr int FileDevices = 44;

// The window on a master with radio devices 1 to 12, each answering its
// statistics at the first ping.
struct CutBench : WindowOnMaster
{
    // Radios 1 to 12 each get a device and a statistics payload of 5 + 28 + 2 = 35 zero bytes,
    // returned whatever the arguments.
    CutBench() : statistics(sim, StatisticsFamily)
    {
        for (quint8 radio = 1; radio <= OldDevices; ++radio) {
            sim.setDevice(simDevice(radio, 4));
            statistics.setPayload(radio, [](quint8, int) { return QByteArray(5 + 28 + 2, '\0'); });
        }
    }
    // Opens the window on 12 devices and then waits up to 10 s until no request is pending, so the
    // nth request counted by a cut belongs to the operation under test.
    bool openSettled()
    {
        return open(OldDevices)
               && QTest::qWaitFor([this] { return connection()->interface()->pendingCount() == 0; }, 10000);
    }

    SimDiagnostics statistics;
};

// A configuration of the master's kind with `count` devices made after one
// of the connected devices.
QByteArray configurationOf(const Connection *connection, int count)
{
    const QJsonObject model = connection->devicesJArray().first().toObject();
    QJsonArray devices;
    for (int i = 0; i < count; ++i) {
        QJsonObject device = model;
        device.insert(QStringLiteral("id"), 20 + i);
        device.insert(QStringLiteral("wireloop address"), 21 + i);
        device.insert(QStringLiteral("serial"), 300000 + i);
        devices.append(device);
    }
    QJsonObject document;
    document.insert(QStringLiteral("version"), QStringLiteral("1.0"));
    document.insert(QStringLiteral("master"), connection->master()->masterJson());
    document.insert(QStringLiteral("devices"), devices);
    return QJsonDocument(document).toJson();
}

// An empty string stands for a file that could not be opened, so checks on an empty result also
// catch a missing file.
QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Everything the window tells: the boxes, the status bar, the statistics dock.
QString everythingShown(const MessageBoxRecorder &boxes, MainWindow *window)
{
    QStringList texts;
    for (const UiSeams::MessageBoxRequest &box : boxes.requests())
        texts << box.title + QLatin1Char('|') + box.text + QLatin1Char('|') + box.informativeText;
    texts << window->statusBar()->currentMessage();
    for (const QLabel *label : window->findChild<StatisticsDock *>()->findChildren<QLabel *>())
        texts << label->text();
    return texts.join(QLatin1Char('\n'));
}

} // namespace

class OperationCutsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        prepareWindowDiagnosticsTests();
        // Pings every 50 ms, and statistics files go to a folder that lives for the whole test
        // case.
        StatisticsManager::instance()->run().setPingInterval(50);
        StatisticsManager::instance()->setStatisticsFolder(m_dir.path());
    }
    void cleanupTestCase() { MainWindow::setDeviceSelection(nullptr); }
    // Sets the reply time-out back to 0 after tests that change it, stops statistics, forgets the
    // last file paths, and runs pending deletions before the next bench is built.
    void cleanup()
    {
        TransferChain::setReplyTimeout(0);
        StatisticsManager::instance()->stop();
        appSettings.remove(QLatin1String(SettingsKey::LastLoadConfPath));
        appSettings.remove(QLatin1String(SettingsKey::LastSaveConfPath));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void cutOperationSaysWhatItLeft_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("cutAt");  // the request type at which the master's side closes ...
        QTest::addColumn<int>("nth");    // ... its nth one from the start of the operation
        // {1} to {3} stand for devices 1 to 3 as the list names them, and %1 for the native
        // configuration path.
        QTest::addColumn<QStringList>("told"); // each shown somewhere; {N} is device N as the list names it

        const QString loadCut =
            QStringLiteral("Configuration load|The configuration site.conf was not loaded completely: "
                           "the connection to the master was lost.|");
        const QString loadAgain = QStringLiteral("Load the configuration again once the master is connected.");
        // Cut at the 4th deletion: three old devices are gone, so 9 of 12 remain, and nothing from
        // the file was written.
        QTest::newRow("load: the 4th of 12 deletions")
            << "load" << int(PT_DELETE_DEVICE) << 4
            << QStringList{loadCut + "The master now holds 9 of its 12 old devices, and nothing of the file was written.",
                           loadAgain};
        QTest::newRow("load: the master's settings")
            << "load" << int(PT_KEYBOARD_LOCK) << 1
            << QStringList{loadCut + "All 12 old devices of the master were deleted.\n"
                                     "The master's settings were not all written, and none of the 44 new devices.",
                           loadAgain};
        // A cut at the first write means 0 of 44 were written; a cut at the 20th means 19 were.
        QTest::newRow("load: the first of 44 devices")
            << "load" << int(PT_WRITE_DEV_CONFIG) << 1
            << QStringList{loadCut + "All 12 old devices of the master were deleted.\n"
                                     "0 of the 44 new devices were written.",
                           loadAgain};
        QTest::newRow("load: the 20th of 44 devices")
            << "load" << int(PT_WRITE_DEV_CONFIG) << 20
            << QStringList{loadCut + "All 12 old devices of the master were deleted.\n"
                                     "19 of the 44 new devices were written.",
                           loadAgain};

        const QString notSaved =
            QStringLiteral("Save configuration|The configuration was not saved: the connection to the master was lost."
                           "|Nothing was written to %1. Save again once the master is connected.");
        // Both save rows expect the same texts; only the request at which the line closes differs.
        QTest::newRow("save: the master's status")
            << "save" << int(PT_HUBRO_INFO) << 1 << QStringList{notSaved, "Configuration not saved to %1"};
        QTest::newRow("save: the 5th of 12 devices")
            << "save" << int(PT_GET_DEV_INFO) << 5 << QStringList{notSaved, "Configuration not saved to %1"};

        // Cut during the read of device 2 of 3: devices 2 and 3 are listed as not read.
        QTest::newRow("statistics: the 2nd of 3 devices")
            << "statistics" << int(PT_STATISTIC_READ_REQ) << 2
            << QStringList{"Statistics reading was cut: the connection to the master was lost",
                           "Not read (the connection to the master was lost):", "{2}\n{3}"};
    }
    void cutOperationSaysWhatItLeft()
    {
        QFETCH(QString, operation);
        QFETCH(int, cutAt);
        QFETCH(int, nth);
        QFETCH(QStringList, told);
        QTemporaryDir dir;
        const QString conf = dir.filePath(QStringLiteral("site.conf"));
        CutBench bench;
        QVERIFY(bench.openSettled());
        // The placeholders are filled only after the bench is open, since the shown names come
        // from the connected devices.
        for (int radio = 1; radio <= 3; ++radio)
            told.replaceInStrings(QStringLiteral("{%1}").arg(radio), bench.device(radio)->shownName());
        told.replaceInStrings(QStringLiteral("%1"), QDir::toNativeSeparators(conf));
        MessageBoxRecorder boxes;
        FileDialogScript files;
        QString kept;

        if (operation == QLatin1String("load")) {
            QFile file(conf);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(configurationOf(bench.connection(), FileDevices));
            file.close();
            bench.sim.hangUpAt(quint8(cutAt), nth);
            // Yes answers the question asked before the load starts.
            boxes.answer(QMessageBox::Yes); // to the question before the load
            bench.window->configurationCommands()->loadConfiguration(conf);
            // Waits for at least three boxes: the question and the reports of the load and of the
            // lost connection.
            QTRY_VERIFY_WITH_TIMEOUT(boxes.count() >= 3, 10000);
            QVERIFY(!bench.window->waitWindow()->isVisible());
        } else if (operation == QLatin1String("save")) {
            // A save that succeeds first: the cut one must not leave its word.
            files.answer(conf);
            bench.window->configurationCommands()->saveConfiguration();
            QTRY_VERIFY_WITH_TIMEOUT(bench.window->statusBar()->currentMessage().startsWith(
                                         QStringLiteral("Configuration saved to")),
                                     10000);
            // Content of the first save, to compare after the cut one.
            kept = readAll(conf);
            QVERIFY(!kept.isEmpty());
            bench.sim.hangUpAt(quint8(cutAt), nth);
            files.answer(conf);
            bench.window->configurationCommands()->saveConfiguration();
            QTRY_VERIFY_WITH_TIMEOUT(boxes.count() >= 2, 10000);
        } else {
            // Closes the line at a request of the given type whose second byte equals nth.
            // Requests shorter than two bytes never match.
            bench.sim.hangUpWhen([nth, cutAt](const FakeMaster::Received &request) {
                return request.type() == cutAt && request.packet.size() > 1 && quint8(request.packet.at(1)) == nth;
            });
            bench.select({1, 2, 3});
            bench.window->findChild<QAction *>(QStringLiteral("acStatisticGet"))->trigger();
            QTRY_VERIFY_WITH_TIMEOUT(!bench.window->isMasterConnected(), 10000);
            QVERIFY(!bench.window->findChild<StatisticsDock *>()->isRunning());
        }
        QVERIFY(bench.sim.fake.isHungUp());
        QTRY_VERIFY(!bench.window->isMasterConnected());
        // Runs pending deletions, so objects left by the lost connection are gone before the texts
        // are gathered.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        const QString shown = everythingShown(boxes, bench.window.get());
        QVERIFY2(shown.contains(QStringLiteral("Connection lost|The link to the master was lost.")), qPrintable(shown));
        for (const QString &text : qAsConst(told))
            QVERIFY2(shown.contains(text), qPrintable(text + QStringLiteral("\n---- shown:\n") + shown));
        QVERIFY2(!shown.contains(QStringLiteral("Configuration loaded")), qPrintable(shown));
        QVERIFY2(!shown.contains(QStringLiteral("Configuration saved")), qPrintable(shown));
        QVERIFY2(!shown.contains(QStringLiteral("Statistics reading finished")), qPrintable(shown));
        // The cut save left the earlier file as it was and no other file, hidden ones included,
        // beside it.
        if (operation == QLatin1String("save")) {
            // The file as the first save left it, and nothing beside it.
            QCOMPARE(readAll(conf), kept);
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"site.conf"});
        }
    }

    // A save or a load cut, with every box then left open longer than any
    // time-out of the transfer (nobody at the desk): each box's event loop runs
    // what falls due meanwhile, and the operation still ends once.
    void cutWithTheBoxesLeftOpen_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("cutAt");
        QTest::addColumn<int>("nth");
        QTest::newRow("save: the master's status") << "save" << int(PT_HUBRO_INFO) << 1;
        QTest::newRow("save: the first device") << "save" << int(PT_GET_DEV_INFO) << 1;
        QTest::newRow("save: the last device") << "save" << int(PT_GET_DEV_INFO) << OldDevices;
        QTest::newRow("load: the 20th of 44 devices") << "load" << int(PT_WRITE_DEV_CONFIG) << 20;
    }
    void cutWithTheBoxesLeftOpen()
    {
        QFETCH(QString, operation);
        QFETCH(int, cutAt);
        QFETCH(int, nth);
        // Every modal box waits three reply time-outs (900 ms) before the recorder's hook answers,
        // so timers fall due inside the box's event loop.
        constexpr int ReplyTimeoutMs = 300;
        QTemporaryDir dir;
        const QString conf = dir.filePath(QStringLiteral("site.conf"));
        CutBench bench;
        QVERIFY(bench.openSettled());
        MessageBoxRecorder boxes;
        const UiSeams::MessageBoxHook answer = UiSeams::messageBoxHook();
        UiSeams::setMessageBoxHook([answer](const UiSeams::MessageBoxRequest &request) {
            if (request.modal)
                QTest::qWait(3 * ReplyTimeoutMs);
            return answer(request);
        });
        // Puts the recorder's hook back when the test returns, including on an early return from a
        // failed check.
        const auto restore = qScopeGuard([answer] { UiSeams::setMessageBoxHook(answer); });
        const bool save = operation == QLatin1String("save");
        const QString reportTitle = save ? QStringLiteral("Save configuration") : QStringLiteral("Configuration load");
        // Counts only boxes with the operation's title; exactly one report must appear even after
        // all timers have run.
        const auto reports = [&boxes, reportTitle] {
            int count = 0;
            for (const UiSeams::MessageBoxRequest &box : boxes.requests())
                count += box.title == reportTitle ? 1 : 0;
            return count;
        };

        TransferChain::setReplyTimeout(ReplyTimeoutMs);
        bench.sim.hangUpAt(quint8(cutAt), nth);
        FileDialogScript files;
        if (save) {
            files.answer(conf);
            bench.window->configurationCommands()->saveConfiguration();
        } else {
            QFile file(conf);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(configurationOf(bench.connection(), FileDevices));
            file.close();
            boxes.answer(QMessageBox::Yes); // to the question before the load
            bench.window->configurationCommands()->loadConfiguration(conf);
        }
        // Slowdown scales the waits for slower runs.
        QTRY_VERIFY_WITH_TIMEOUT(!bench.window->isMasterConnected(), 10000 * Slowdown);
        QTRY_COMPARE_WITH_TIMEOUT(reports(), 1, 10000 * Slowdown);
        // Every timer of the transfer, the master and the link runs out.
        QTest::qWait(3 * ReplyTimeoutMs);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        const QString shown = everythingShown(boxes, bench.window.get());
        QCOMPARE(reports(), 1);
        QVERIFY2(shown.contains(QStringLiteral("Connection lost|The link to the master was lost.")), qPrintable(shown));
        QVERIFY2(!shown.contains(QStringLiteral("Configuration saved")), qPrintable(shown));
        QVERIFY2(!shown.contains(QStringLiteral("Configuration loaded")), qPrintable(shown));
        QVERIFY(!bench.window->waitWindow()->isVisible());
        // The cut save is the first one here, so no file at all may be left in the folder.
        if (save)
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // A save whose file cannot be written says why, and the status bar does
    // not keep an earlier save's word.
    void failedSaveSaysWhy()
    {
        QTemporaryDir dir;
        const QString conf = dir.filePath(QStringLiteral("site.conf"));
        CutBench bench;
        QVERIFY(bench.openSettled());
        MessageBoxRecorder boxes;
        FileDialogScript files;
        files.answer(conf);
        bench.window->configurationCommands()->saveConfiguration();
        QTRY_VERIFY_WITH_TIMEOUT(
            bench.window->statusBar()->currentMessage().startsWith(QStringLiteral("Configuration saved to")), 10000);
        const QString kept = readAll(conf);

        // Another window holds the file.
        QFile holder(conf);
        QVERIFY(holder.open(QIODevice::ReadOnly));
        // An exclusive, non-blocking lock taken through a second descriptor of this process stands
        // in for another window holding the file.
        QCOMPARE(::flock(holder.handle(), LOCK_EX | LOCK_NB), 0);
        files.answer(conf);
        bench.window->configurationCommands()->saveConfiguration();
        QTRY_VERIFY_WITH_TIMEOUT(boxes.count() == 1, 10000);
        QCOMPARE(boxes.last().title, QStringLiteral("Save configuration"));
        QCOMPARE(boxes.last().text,
                 QStringLiteral("The configuration could not be saved to %1.").arg(QDir::toNativeSeparators(conf)));
        // The informative text carries the path as given; the main text and the status bar use
        // native separators.
        QCOMPARE(boxes.last().informativeText, QStringLiteral("%1 is locked by another window").arg(conf));
        // This box is not modal, unlike the boxes delayed in cutWithTheBoxesLeftOpen.
        QVERIFY(!boxes.last().modal);
        QCOMPARE(bench.window->statusBar()->currentMessage(),
                 QStringLiteral("Configuration not saved to %1").arg(QDir::toNativeSeparators(conf)));
        // The refused save leaves the earlier content unchanged.
        QCOMPARE(readAll(conf), kept);
    }

private:
    // Lives for the whole test case as the statistics folder set in initTestCase.
    QTemporaryDir m_dir;
};

QTEST_MAIN(OperationCutsTest)
#include "tst_operationcuts.moc"
