// The questions a job asks while its work is half done (the firmware batch
// run's and the device memory write's), left open while the link to the
// master is lost and the master's items go, then answered. Whatever the
// answer: nothing goes out, nothing is left running or shown as running, the
// dock takes other firmware work at once, and an answer that would have acted
// says once what was not done. Beside them: the device asked about gone while
// the master stays, and the restart answered while another upload runs.
#include "deviceeeprommanager.h"
#include "dockfixture.h"
#include "firmwarereplies.h"
#include "firmwareuploadmanager.h"
#include "notices.h"
#include "testsupport.h"
#include "updatemanager.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QStandardPaths>
#include <QtTest>

namespace {

Notices::Question *openQuestion(const QString &title)
{
    for (Notices::Question *question : Notices::Question::open())
        if (question->request().title == title)
            return question;
    return nullptr;
}

// Where the configuration is saved before a core image goes up.
QString backupPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/backup.conf");
}

} // namespace

class JobQuestionsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        prepareWindowDiagnosticsTests();
        shortenFirmwarePings();
    }
    void cleanup()
    {
        UpdateManager::instance()->forget();
        FirmwareUploadManager::instance()->reset();
        DeviceEepromManager::instance()->run().stop();
        QDir().rmdir(backupPath());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void answeredAfterTheLinkWasLost_data()
    {
        QTest::addColumn<QString>("job");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("told"); // the notice after the answer, "text|informative text"; empty: none

        const QString gone = QStringLiteral("|The master is no longer connected.");
        const QString notStarted = QStringLiteral("The firmware update was not started.") + gone;
        QTest::newRow("low battery: yes") << "low battery" << int(QMessageBox::Yes) << notStarted;
        QTest::newRow("low battery: yes to all") << "low battery" << int(QMessageBox::YesToAll) << notStarted;
        QTest::newRow("low battery: no") << "low battery" << int(QMessageBox::No) << notStarted;
        QTest::newRow("low battery: no to all") << "low battery" << int(QMessageBox::NoToAll) << notStarted;
        QTest::newRow("backup failed: upload anyway")
            << "backup" << int(QMessageBox::Yes) << QStringLiteral("The firmware was not uploaded.") + gone;
        QTest::newRow("backup failed: no upload") << "backup" << int(QMessageBox::No) << QString();
        QTest::newRow("corrupt image: go on")
            << "corrupt" << int(QMessageBox::Yes) << QStringLiteral("The next firmware was not uploaded.") + gone;
        QTest::newRow("corrupt image: stop") << "corrupt" << int(QMessageBox::No) << QString();
        QTest::newRow("restart: yes")
            << "restart" << int(QMessageBox::Yes) << QStringLiteral("The master was not restarted.") + gone;
        QTest::newRow("restart: no") << "restart" << int(QMessageBox::No) << QString();
        QTest::newRow("memory write: yes")
            << "memory write" << int(QMessageBox::Yes)
            << "Nothing was written into the device memory.|A device it was meant for is no longer connected.";
        QTest::newRow("memory write: no") << "memory write" << int(QMessageBox::No) << QString();
    }
    void answeredAfterTheLinkWasLost()
    {
        QFETCH(QString, job);
        QFETCH(int, answer);
        QFETCH(QString, told);
        MessageBoxRecorder boxes;
        boxes.holdQuestions();
        DialogScript dialogs;
        DockOnMaster b;
        SimDevice low = simDevice(11, 4);
        low.state[0] = char(0xB0); // its main power not good
        b.sim.setDevice(low);
        QVERIFY(b.openDock(4));
        HubroItem *master = b.master();

        const QHash<QString, QString> titles{{"low battery", "Battery is low"},
                                             {"backup", "Save configuration"},
                                             {"corrupt", "Upload error"},
                                             {"restart", "New radio firmware uploaded"},
                                             {"memory write", "Write to device EEPROM"}};
        FirmwareMap map;
        if (job == QLatin1String("low battery")) {
            map.insert(deviceImage(), {b.device(3), b.device(11)});
        } else if (job == QLatin1String("backup")) {
            // The backup cannot be written: a folder stands in its place.
            QVERIFY(QDir().mkpath(backupPath()));
            map.insert(ContainerBuilder().type(41).record(recordV1(0x3000, "core")).parse(), {master});
        } else if (job == QLatin1String("corrupt")) {
            b.firmware.setVerification({plainReply(PT_FW_UPLOAD_VERIFY_ERROR)});
            map.insert(deviceImage(), {b.device(3), b.device(5)});
            map.insert(ContainerBuilder().type(7).record(recordV1(0x1000, "detector")).parse(), {b.device(9)});
        } else if (job == QLatin1String("restart")) {
            map.insert(masterImage(), {master});
        }
        if (job == QLatin1String("memory write")) {
            dialogs.then([](QDialog *dialog) {
                dialog->findChild<QLineEdit *>(QStringLiteral("leMemoryAddress"))->setText(QStringLiteral("10"));
                dialog->findChild<QLineEdit *>(QStringLiteral("leData"))->setText(QStringLiteral("AB"));
                return int(QDialog::Accepted);
            });
            b.select({3});
            b.window->findChild<QAction *>(QStringLiteral("acDeviceWriteEeprom"))->trigger();
        } else {
            b.dock->onDefaultUpdate(map, false);
        }
        Notices::Question *question = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((question = openQuestion(titles.value(job))) != nullptr, 20000);

        // The master unplugged while the question is open: the window lets
        // the master and its devices go.
        const QPointer<HubroItem> masterItem(master);
        const QPointer<DeviceItem> device(b.device(3));
        b.sim.fake.hangUp();
        QTRY_VERIFY_WITH_TIMEOUT(!b.window->isMasterConnected() && !masterItem && !device, 10000);
        QVERIFY(Notices::Question::open().contains(question));

        QSignalSpy uploads(FirmwareUploadManager::instance(), &FirmwareUploadManager::uploadStarted);
        QSignalSpy updates(UpdateManager::instance(), &UpdateManager::sendPacket);
        QSignalSpy restarts(b.dock, &UpdateStatusDock::waitUpdateComplate);
        const int shown = boxes.count();
        QSignalSpy answered(question, &QObject::destroyed);
        question->answer(answer);
        QVERIFY(answered.wait(5000));

        // Nothing went out; nothing runs, nor is shown as running.
        QCOMPARE(uploads.size(), 0);
        QCOMPARE(updates.size(), 0);
        QCOMPARE(restarts.size(), 0);
        QVERIFY(!FirmwareUploadManager::instance()->isUploading());
        QVERIFY(!UpdateManager::instance()->isBusy());
        QVERIFY(!DeviceEepromManager::instance()->isBusy());
        QVERIFY(!DeviceEepromManager::instance()->resultsWindow());
        QVERIFY(!b.dock->isUploading());
        QVERIFY(!b.dock->isUpdating());
        QVERIFY(!b.dock->isBatchRunning());
        QVERIFY2(b.dock->runningWork().isEmpty(), qPrintable(b.dock->runningWork()));
        QVERIFY(!b.button("pbStopUpload")->isEnabled());
        QVERIFY(!b.button("pbStopUpdate")->isEnabled());
        const QString status = b.uploadStatus();
        QVERIFY2(!status.startsWith(QLatin1String("Upload firmware")) && !status.startsWith(QLatin1String("Busy")),
                 qPrintable(status));

        // Said once what was not done, and nothing else.
        QStringList said;
        for (int i = shown; i < boxes.count(); ++i) {
            const UiSeams::MessageBoxRequest &box = boxes.requests().at(i);
            QVERIFY(!box.modal && !box.awaitsAnswer);
            said << box.text + QLatin1Char('|') + box.informativeText;
        }
        QCOMPARE(said, told.isEmpty() ? QStringList() : QStringList{told});
        // Other firmware work is taken at once, without a refusal.
        QVERIFY(b.dock->checkIdle());
        QCOMPARE(boxes.count(), shown + said.size());
    }

    // The device asked about goes while the master stays: the answer leaves
    // it out and the batch goes on with the others.
    void askedDeviceRemoved()
    {
        MessageBoxRecorder boxes;
        boxes.holdQuestions();
        DockOnMaster b;
        SimDevice low = simDevice(11, 4);
        low.state[0] = char(0xB0);
        b.sim.setDevice(low);
        QVERIFY(b.openDock(4));
        FirmwareMap map;
        map.insert(deviceImage(), {b.device(3), b.device(11)});
        b.dock->onDefaultUpdate(map, false);
        Notices::Question *question = openQuestion(QStringLiteral("Battery is low"));
        QVERIFY(question);
        const QPointer<DeviceItem> removed(b.device(11));
        b.connection()->removeDeviceLocally(11);
        QTRY_VERIFY(!removed);
        const int shown = boxes.count();
        QSignalSpy uploads(FirmwareUploadManager::instance(), &FirmwareUploadManager::uploadStarted);
        question->answer(QMessageBox::Yes);
        QVERIFY(uploads.wait(10000));
        QCOMPARE(b.dock->batchRun()->groups().size(), 1);
        QCOMPARE(b.dock->batchRun()->groups().first().liveDevices(), QList<DeviceItem *>{b.device(3)});
        QCOMPARE(boxes.count(), shown);
        QTRY_VERIFY_WITH_TIMEOUT(!b.dock->isBatchRunning(), 10000);
        QCOMPARE(b.firmware.starts(), QList<int>{3});
    }

    // The restart question still open when another upload begins: its Yes
    // no longer restarts the master, and says why.
    void restartAnsweredDuringAnotherUpload()
    {
        MessageBoxRecorder boxes;
        boxes.holdQuestions();
        DockOnMaster b;
        QVERIFY(b.openDock());
        FirmwareMap map;
        map.insert(masterImage(), {b.master()});
        b.dock->onDefaultUpdate(map, false);
        Notices::Question *question = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((question = openQuestion(QStringLiteral("New radio firmware uploaded"))) != nullptr,
                                 20000);
        b.firmware.setPreparation(eraseReplies(5000)); // the second upload lasts
        b.dock->onDefaultUpdate(map, false);
        QTRY_VERIFY_WITH_TIMEOUT(b.dock->isUploading(), 10000);
        QSignalSpy restarts(b.dock, &UpdateStatusDock::waitUpdateComplate);
        const int shown = boxes.count();
        QSignalSpy answered(question, &QObject::destroyed);
        question->answer(QMessageBox::Yes);
        QVERIFY(answered.wait(5000));
        QCOMPARE(restarts.size(), 0);
        QVERIFY(b.dock->isUploading());
        QCOMPARE(boxes.count(), shown + 1);
        QCOMPARE(boxes.last().text, QStringLiteral("The master was not restarted."));
        QCOMPARE(boxes.last().informativeText, QStringLiteral("The update the question was about has ended."));
        b.button("pbStopUpload")->click();
    }
};

QTEST_MAIN(JobQuestionsTest)
#include "tst_jobquestions.moc"
