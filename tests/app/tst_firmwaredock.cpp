// The firmware dock over the simulated master: a batch from end to end
// (device image uploaded, header read, the group updated, then the master's
// image and the restart prompt), stops of uploads and updates, a corrupt
// upload, devices removed from a batch, the backup before a core image, the
// wait for the restarted master, and joining an update the master runs.
#include "compositeupdate.h"
#include "configurationtransfer.h"
#include "connectioninterface.h"
#include "containerbuilder.h"
#include "devicecommands.h"
#include "dockfixture.h"
#include "dropfiles.h"
#include "firmwarereplies.h"
#include "firmwareuploadmanager.h"
#include "hubroitem.h"
#include "masterrebootwatch.h"
#include "messagecapture.h"
#include "progresswidget.h"
#include "screenshot.h"
#include "settings.h"
#include "simfirmware.h"
#include "testsupport.h"
#include "updatemanager.h"
#include "updatestatusdock.h"
#include "updatestatuswidget.h"
#include "windowfixture.h"

#include <QAction>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>

namespace {

// Answers boxes by their titles; records every request.
struct Boxes
{
    Boxes()
    {
        UiSeams::setMessageBoxHook([this](const UiSeams::MessageBoxRequest &request) {
            requests << request;
            if (onAsk)
                onAsk(request);
            return answers.value(request.title, int(QMessageBox::Yes));
        });
    }
    ~Boxes() { UiSeams::setMessageBoxHook(nullptr); }
    QStringList titles() const
    {
        QStringList list;
        for (const auto &r : requests)
            list << r.title;
        return list;
    }
    int count(const QString &title) const { return titles().count(title); }
    QMap<QString, int> answers;
    QList<UiSeams::MessageBoxRequest> requests;
    std::function<void(const UiSeams::MessageBoxRequest &)> onAsk;
};

QString headerStyle(const char *colour)
{
    return UpdateStatusWidget::makeStyleSheet(2, QLatin1String(colour));
}

// The window's parentless waiting window after a firmware update.
ProgressWidget *waitingWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *wait = qobject_cast<ProgressWidget *>(widget))
            if (wait->windowTitle() == QLatin1String("Firmware updating"))
                return wait;
    return nullptr;
}

QString writeContainer(const QTemporaryDir &dir, const QString &name, const ContainerBuilder &container)
{
    const QString path = dir.filePath(name);
    return container.writeTo(path) ? path : QString();
}

// The device numbers of the rows of the batch window's device table.
QStringList rowsOf(const QTableWidget *table)
{
    QStringList rows;
    for (int row = 0; row < table->rowCount(); ++row)
        rows << table->item(row, 0)->data(Qt::UserRole).toString();
    return rows;
}

void tick(QTableWidget *devices, int radio, Qt::CheckState state)
{
    for (int row = 0; row < devices->rowCount(); ++row)
        if (devices->item(row, 0)->data(Qt::UserRole).toInt() == radio)
            devices->item(row, 0)->setCheckState(state);
    QCoreApplication::processEvents();
}

// A device as the dock's summary names it: as the device list does.
QString summaryName(DeviceItem *device)
{
    return device->shownName();
}

// The upload bar in `colour` at `value` percent.
bool uploadBarIs(const UpdateStatusDock *dock, const char *colour, int value)
{
    const auto *bar = dock->findChild<QProgressBar *>(QStringLiteral("pBarUpload"));
    return bar->value() == value && bar->styleSheet() == UpdateStatusWidget::makeStyleSheet(1, QLatin1String(colour));
}

// The master's status request, while `installing` is set, is answered from
// its update mode (a master installing its own firmware), else with its
// status record.
void answerWhileInstalling(SimMaster &sim, const std::shared_ptr<std::atomic<bool>> &installing)
{
    const QByteArray status = statusAnswer(healthyRecord());
    sim.setScript(PT_HUBRO_INFO, [installing, status](const FakeMaster::Received &) {
        return QVector<FakeMaster::Reply>{
            FakeMaster::Reply(*installing ? busyReply(PT_FW_UPDATE_BUSY, 1000) : status)};
    });
}

} // namespace

class FirmwareDockTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        prepareConnectionTests();
        MainWindow::setDeviceSelection([](MainWindow *) {});
        shortenFirmwarePings();
    }
    void cleanupTestCase() { MainWindow::setDeviceSelection(nullptr); }
    void cleanup()
    {
        MasterRebootWatch::setWaitMargin(2000);
        UpdateManager::instance()->forget();
        FirmwareUploadManager::instance()->reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void batchRunsDevicesThenMaster()
    {
        Boxes boxes;
        boxes.answers.insert(QStringLiteral("Battery is low"), int(QMessageBox::YesToAll));
        boxes.answers.insert(QStringLiteral("New radio firmware uploaded"), int(QMessageBox::No));
        DockOnMaster w;
        QVERIFY(w.openDock());
        const pVORL devices = deviceImage();
        const pVORL radio = masterImage();
        FirmwareMap map;
        map.insert(radio, {w.master()});
        map.insert(devices, {w.device(3), w.device(5)});

        QSignalSpy finished(UpdateManager::instance(), &UpdateManager::updateFinished);
        QSignalSpy uploads(FirmwareUploadManager::instance(), &FirmwareUploadManager::uploadFinished);
        w.dock->onDefaultUpdate(map, false);
        QCOMPARE(w.dock->statusWidgetList().size(), 1);
        QVERIFY(finished.wait(10000));
        QCOMPARE(w.firmware.starts(), (QList<int>{3, 5}));
        // Then the master's image, and the prompt after it.
        QTRY_VERIFY_WITH_TIMEOUT(boxes.titles().contains(QStringLiteral("New radio firmware uploaded")), 10000);
        // The restart that installs it is not Enter's or Escape's.
        const auto prompt = boxes.requests.at(boxes.titles().indexOf(QStringLiteral("New radio firmware uploaded")));
        QCOMPARE(prompt.defaultButton, QMessageBox::No);
        QCOMPARE(prompt.escapeButton, QMessageBox::No);
        QCOMPARE(uploads.size(), 2);
        QCOMPARE(w.firmware.linesOnce(), radio->lines());
        QVERIFY(!w.dock->isBatchRunning());
        QVERIFY(!w.dock->isUploading());
        QVERIFY(w.button("pbUploadFirmware")->isEnabled());
        // The restart declined: the stored headers are read again, nothing restarts.
        QVERIFY(!waitingWindow() || !waitingWindow()->isVisible());
    }

    // A device fails: the rest of its group goes on, and the batch moves to
    // the next image once, when the group has finished.
    void failureMidGroupAdvancesOnce()
    {
        Boxes boxes;
        boxes.answers.insert(QStringLiteral("Battery is low"), int(QMessageBox::YesToAll));
        DockOnMaster w;
        QVERIFY(w.openDock());
        w.firmware.setDeviceScript(3, SimFirmware::refusing());
        const pVORL detectors = ContainerBuilder().type(7).record(recordV1(0x1000, "detector")).parse();
        FirmwareMap map;
        map.insert(deviceImage(), {w.device(3), w.device(5)});
        map.insert(detectors, {w.device(9)});
        QSignalSpy uploads(FirmwareUploadManager::instance(), &FirmwareUploadManager::uploadStarted);
        QSignalSpy finished(UpdateManager::instance(), &UpdateManager::updateFinished);
        w.dock->onDefaultUpdate(map, false);
        QTRY_VERIFY_WITH_TIMEOUT(finished.size() == 2, 15000);
        QTRY_VERIFY(!w.button("pbStopUpdate")->isEnabled());
        QCOMPARE(w.firmware.starts(), (QList<int>{3, 3, 3, 5, 9}));
        QCOMPARE(uploads.size(), 2);
        QCOMPARE(w.firmware.linesOnce(), detectors->lines());
        const QList<UpdateStatusWidget *> groups = w.dock->statusWidgetList();
        QCOMPARE(groups.size(), 2);
        QCOMPARE(groups.at(0)->headerButton()->styleSheet(),
                 UpdateStatusWidget::makeStyleSheet(2, QStringLiteral("rgb(255, 255, 150)")));
        QCOMPARE(groups.at(1)->headerButton()->styleSheet(),
                 UpdateStatusWidget::makeStyleSheet(2, QStringLiteral("rgb(150, 255, 150)")));
        QVERIFY(!w.dock->isBatchRunning());
    }

    // Stop while the group runs: the queue is told, no master image follows.
    void stopEndsTheBatch()
    {
        Boxes boxes;
        boxes.answers.insert(QStringLiteral("Battery is low"), int(QMessageBox::YesToAll));
        DockOnMaster w;
        QVERIFY(w.openDock());
        SimFirmware::DeviceScript slow;
        slow.pingReplies = {busyReply(PT_FW_UPDATE_BUSY, 500)};
        w.firmware.setDeviceScript(3, slow);
        w.firmware.setDeviceScript(5, slow);
        FirmwareMap map;
        const pVORL radio = masterImage();
        map.insert(deviceImage(), {w.device(3), w.device(5)});
        map.insert(radio, {w.master()});
        QSignalSpy started(UpdateManager::instance(), &UpdateManager::deviceUpdateStarted);
        QSignalSpy uploads(FirmwareUploadManager::instance(), &FirmwareUploadManager::uploadStarted);
        w.dock->onDefaultUpdate(map, false);
        QVERIFY(started.wait(10000));
        QTRY_VERIFY(w.button("pbStopUpdate")->isEnabled());
        w.button("pbStopUpdate")->click();
        QTRY_COMPARE(w.firmware.cancels(), 1);
        QVERIFY(!UpdateManager::instance()->isBusy());
        QVERIFY(!w.dock->isBatchRunning());
        QCOMPARE(w.dock->statusWidgetList().first()->state(), int(UpdateStatusWidget::Stopped));
        // Nothing resumes it: neither the finished queue nor a later header read.
        w.master()->readUploadedFirmwareHeaders();
        QTest::qWait(100);
        QCOMPARE(uploads.size(), 1);
        QCOMPARE(w.firmware.starts(), QList<int>{3});
        QVERIFY(!w.button("pbStopUpdate")->isEnabled());
    }

    // Stop between the image's upload and the master's header answer: the
    // header read does not start the group.
    void stopBeforeTheHeaderRead()
    {
        Boxes boxes;
        boxes.answers.insert(QStringLiteral("Battery is low"), int(QMessageBox::YesToAll));
        DockOnMaster w;
        QVERIFY(w.openDock());
        FirmwareMap map;
        map.insert(deviceImage(), {w.device(3), w.device(5)});
        QObject::connect(FirmwareUploadManager::instance(), &FirmwareUploadManager::uploadFinished, w.dock, [&] {
            QVERIFY(w.button("pbStopUpdate")->isEnabled());
            w.button("pbStopUpdate")->click();
        });
        QSignalSpy headers(w.master(), &HubroItem::firmwareHeadersUpdated);
        w.dock->onDefaultUpdate(map, false);
        QVERIFY(headers.wait(10000));
        QTest::qWait(50);
        QVERIFY(w.firmware.starts().isEmpty());
        QVERIFY(!UpdateManager::instance()->isBusy());
        QVERIFY(!w.dock->isBatchRunning());
        QVERIFY(w.button("pbUploadFirmware")->isEnabled());
    }

    // A core image: the old backup goes, the new one is written and the keys
    // stored before the upload starts.
    void backupBeforeCoreUpload()
    {
        Boxes boxes;
        boxes.answers.insert(QStringLiteral("New core firmware uploaded"), int(QMessageBox::No));
        DockOnMaster w;
        QVERIFY(w.openDock());
        const QString location = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QVERIFY(QDir().mkpath(location));
        const QString path = QDir::toNativeSeparators(location + QStringLiteral("/backup.conf"));
        QFile stale(path);
        QVERIFY(stale.open(QIODevice::WriteOnly) && stale.write("stale") > 0);
        stale.close();
        appSettings.setValue(QLatin1String(SettingsKey::Serial), 1);

        bool fileAtStart = false;
        QVariant serialAtStart;
        QObject::connect(FirmwareUploadManager::instance(), &FirmwareUploadManager::uploadStarted, w.dock, [&] {
            QFile file(path);
            fileAtStart = file.open(QIODevice::ReadOnly) && file.readAll().startsWith("{");
            serialAtStart = appSettings.value(QLatin1String(SettingsKey::Serial));
        });
        QSignalSpy uploads(FirmwareUploadManager::instance(), &FirmwareUploadManager::uploadFinished);
        FirmwareMap map;
        map.insert(ContainerBuilder().type(41).record(recordV1(0x3000, "core")).parse(), {w.master()});
        w.dock->onDefaultUpdate(map, false);
        // The device list handed on while the backup is made (a device came
        // or went) neither offers the upload again nor takes the image's place.
        w.dock->checkIfUpdateRequired();
        QVERIFY(!w.button("pbUploadFirmware")->isEnabled());
        QVERIFY(uploads.wait(10000));
        QVERIFY(fileAtStart);
        QCOMPARE(serialAtStart.toUInt(), 123456u);
        QCOMPARE(appSettings.value(QLatin1String(SettingsKey::BackupPath)).toString(), path);
        QTRY_VERIFY(boxes.titles().contains(QStringLiteral("New core firmware uploaded")));
    }

    // The export fails: the user is asked; No ends the batch without an upload.
    // The master refuses the export's first request: the question comes at
    // once, with the master's reason, not after the export's time-out.
    void failedBackupAsks_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("upload anyway") << int(QMessageBox::Yes);
        QTest::newRow("no upload") << int(QMessageBox::No);
    }
    void failedBackupAsks()
    {
        QFETCH(int, answer);
        Boxes boxes;
        boxes.answers.insert(QStringLiteral("Save configuration"), answer);
        boxes.answers.insert(QStringLiteral("New core firmware uploaded"), int(QMessageBox::No));
        // Far beyond the wait below: only the refusal can bring the question in time.
        TransferChain::setReplyTimeout(600000);
        const auto restore = qScopeGuard([] { TransferChain::setReplyTimeout(0); });
        DockOnMaster w;
        QVERIFY(w.openDock());
        w.sim.setScript(PT_HUBRO_INFO, [](const FakeMaster::Received &) {
            return QVector<FakeMaster::Reply>{FakeMaster::Reply(plainReply(PT_UNKNOWN_REQ_ERROR))};
        });
        QSignalSpy uploads(FirmwareUploadManager::instance(), &FirmwareUploadManager::uploadStarted);
        FirmwareMap map;
        map.insert(ContainerBuilder().type(41).record(recordV1(0x3000, "core")).parse(), {w.master()});
        w.dock->onDefaultUpdate(map, false);
        QTRY_VERIFY_WITH_TIMEOUT(boxes.titles().contains(QStringLiteral("Save configuration")), 30000);
        const auto question = boxes.requests.at(boxes.titles().indexOf(QStringLiteral("Save configuration")));
        QCOMPARE(question.text, QStringLiteral("Configuration backup failed."));
        QCOMPARE(question.informativeText,
                 QStringLiteral("The master refused to give its configuration: the master does not know this "
                                "command.\n\nUpload the firmware without a backup?"));
        QCOMPARE(question.defaultButton, QMessageBox::No);
        QCOMPARE(question.escapeButton, QMessageBox::No);
        QTest::qWait(50);
        QCOMPARE(uploads.size(), answer == QMessageBox::Yes ? 1 : 0);
        QVERIFY(appSettings.value(QLatin1String(SettingsKey::Serial)).isNull());
        if (answer == QMessageBox::No)
            QVERIFY(w.button("pbUploadFirmware")->isEnabled());
    }

    // After a restart is accepted: the waiting window until the master is asked for again.
    void waitAfterUpdateEndsWhenMasterReturns()
    {
        DockOnMaster w;
        QVERIFY(w.openDock());
        emit w.dock->waitUpdateComplate(40);
        ProgressWidget *wait = waitingWindow();
        QVERIFY(wait && wait->isVisible());
        emit w.connection()->masterRequested();
        QVERIFY(!wait->isVisible());
    }

    void waitStoppedByTheUserClosesTheDevice()
    {
        DockOnMaster w;
        QVERIFY(w.openDock());
        emit w.dock->waitUpdateComplate(40);
        ProgressWidget *wait = waitingWindow();
        QVERIFY(wait && wait->isVisible());
        emit wait->stop();
        QTRY_VERIFY(!w.window->isMasterConnected());
    }

    // The master reports an update of device 3 in its current status: the dock joins it.
    void attachFromCurrentStatus()
    {
        Boxes boxes;
        DockOnMaster w;
        HUBRO32BootSectionHeader_t stored;
        stored.deviceType = 4;
        stored.hardwareVersion = 0x0100;
        stored.firmwareVersion = 0x0106;
        stored.buildTime = 1700000000u;
        w.firmware.setHeader(2, bootSectionHeaderBytes(stored));
        QVERIFY(w.openDock());
        QVERIFY(w.readHeaders());
        w.sim.setScript(PT_CURRENT_STATUS_REQ, [](const FakeMaster::Received &) {
            QByteArray reply(1, char(PT_CURRENT_STATUS_ACK));
            reply += char(PT_FW_UPDATE_BUSY);
            reply += char(3);
            return QVector<FakeMaster::Reply>{FakeMaster::Reply(reply)};
        });
        QSignalSpy started(UpdateManager::instance(), &UpdateManager::deviceUpdateStarted);
        w.master()->requestCurrentStatus();
        QVERIFY(started.wait(5000));
        QCOMPARE(started.first().first().value<DeviceItem *>(), w.device(3));
        QCOMPARE(w.dock->statusWidgetList().size(), 1);
        QVERIFY(w.dock->statusWidgetList().first()->contains(3));
    }

    // The low-battery question, asked per device and again for each image.
    void lowBatteryAnswers_data()
    {
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QList<int>>("kept"); // devices kept per group, in group order
        QTest::newRow("yes, no, yes; yes") << QList<int>{QMessageBox::Yes, QMessageBox::No, QMessageBox::Yes,
                                                        QMessageBox::Yes}
                                           << QList<int>{2, 1};
        QTest::newRow("yes to all; no") << QList<int>{QMessageBox::YesToAll, QMessageBox::No} << QList<int>{3};
        QTest::newRow("no to all; yes") << QList<int>{QMessageBox::NoToAll, QMessageBox::Yes} << QList<int>{1};
        QTest::newRow("closed") << QList<int>{QMessageBox::Escape, QMessageBox::Escape, QMessageBox::Escape,
                                              QMessageBox::Escape}
                                << QList<int>{};
    }
    void lowBatteryAnswers()
    {
        QFETCH(QList<int>, answers);
        QFETCH(QList<int>, kept);
        MessageBoxRecorder boxes;
        for (int answer : answers)
            boxes.answer(answer);
        // Items without a state report no good battery.
        std::vector<std::unique_ptr<DeviceItem>> items;
        for (quint8 radio : {3, 5, 7, 9}) {
            deviceInfo_t info;
            info.radioAddress = radio;
            info.deviceType = radio == 9 ? 6 : 4;
            info.hardwareVersion = 0x0100;
            info.linkState = 2;
            items.push_back(std::make_unique<DeviceItem>(info, false));
        }
        UpdateStatusDock dock;
        UpdateStatusDock::Delays d;
        d.step = 60000; // nothing starts
        dock.setDelays(d);
        FirmwareMap map;
        map.insert(deviceImage(), {items[0].get(), items[1].get(), items[2].get()});
        map.insert(ContainerBuilder().type(6).record(recordV1(0x1000, "six")).parse(), {items[3].get()});
        dock.onDefaultUpdate(map, false);
        // One question after the other, each answered from the event loop.
        QTRY_VERIFY(!dock.batchRun()->isPlanning());
        QCOMPARE(boxes.count(), answers.size());
        for (const auto &r : boxes.requests()) {
            QCOMPARE(r.title, QStringLiteral("Battery is low"));
            // Enter, Escape and the close button leave the device out.
            QCOMPARE(r.defaultButton, QMessageBox::No);
            QCOMPARE(r.escapeButton, QMessageBox::No);
        }
        QList<int> groups;
        for (UpdateStatusWidget *w : dock.statusWidgetList())
            groups << w->devices().size();
        QCOMPARE(groups, kept);
        dock.forget();
    }

    // The summary names each device in the one shape of the device names,
    // with a wired address or without.
    void summaryNamesDevicesAsTheList()
    {
        MessageBoxRecorder boxes;
        std::vector<std::unique_ptr<DeviceItem>> items;
        for (const quint8 wired : {0, 12}) {
            deviceInfo_t info;
            info.radioAddress = quint8(wired + 3);
            info.wireloopAddress = wired;
            info.deviceType = 4;
            info.hardwareVersion = 0x0100;
            info.linkState = 2;
            items.push_back(std::make_unique<DeviceItem>(info, false));
            items.back()->updateState(info, QByteArray(1, char(0x40))); // good battery
        }
        UpdateStatusDock dock;
        UpdateStatusDock::Delays d;
        d.step = 60000; // nothing starts
        dock.setDelays(d);
        FirmwareMap map;
        map.insert(deviceImage(), {items[0].get(), items[1].get()});
        dock.onDefaultUpdate(map, false);
        QCOMPARE(boxes.count(), 0);
        QStringList rows;
        for (QWidget *row : dock.statusWidgetList().first()->rows())
            rows << UpdateStatusWidget::rowLabel(row)->text();
        QCOMPARE(rows, (QStringList{"Zentar-TIRUN (address not assigned, radio 3)",
                                    "Zentar-TIRUN (address 12, radio 15)"}));
        dock.stopUpdate();
        QCOMPARE(dock.updateSummary(),
                 QStringLiteral("Update stopped.\nUpdated: none\n"
                                "Not updated: Zentar-TIRUN (address not assigned, radio 3), "
                                "Zentar-TIRUN (address 12, radio 15)"));
        dock.forget();
    }

    // The first image arrives corrupt: the user may go on with the next image.
    // Yes uploads it and runs its group; No ends there. Either way the corrupt
    // image's group is marked failed and the buttons fit what runs.
    void corruptUploadAsks_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QList<int>>("starts");
        QTest::newRow("go on") << int(QMessageBox::Yes) << QList<int>{9};
        QTest::newRow("stop there") << int(QMessageBox::No) << QList<int>{};
    }
    void corruptUploadAsks()
    {
        QFETCH(int, answer);
        QFETCH(QList<int>, starts);
        const bool goOn = answer == QMessageBox::Yes;
        Boxes boxes;
        boxes.answers.insert(QStringLiteral("Battery is low"), int(QMessageBox::YesToAll));
        boxes.answers.insert(QStringLiteral("Upload error"), answer);
        DockOnMaster w;
        QVERIFY(w.openDock());
        w.firmware.setVerification({plainReply(PT_FW_UPLOAD_VERIFY_ERROR)});
        // Only the first image is corrupt.
        boxes.onAsk = [&](const UiSeams::MessageBoxRequest &request) {
            if (request.title == QLatin1String("Upload error"))
                w.firmware.setVerification({});
        };
        const pVORL detectors = ContainerBuilder().type(7).record(recordV1(0x1000, "detector")).parse();
        FirmwareMap map;
        map.insert(deviceImage(), {w.device(3), w.device(5)});
        map.insert(detectors, {w.device(9)});
        QSignalSpy uploads(FirmwareUploadManager::instance(), &FirmwareUploadManager::uploadStarted);
        QSignalSpy finished(UpdateManager::instance(), &UpdateManager::updateFinished);
        bool stopEnabled = false;
        bool uploadEnabled = false;
        const auto buttons = [&] {
            stopEnabled = w.button("pbStopUpload")->isEnabled();
            uploadEnabled = w.button("pbUploadFirmware")->isEnabled();
        };
        // As each image starts to go up.
        QObject::connect(FirmwareUploadManager::instance(), &FirmwareUploadManager::uploadStarted, w.dock, buttons);
        QSignalSpy errors(FirmwareUploadManager::instance(), &FirmwareUploadManager::uploadError);
        w.dock->onDefaultUpdate(map, false);
        QVERIFY(errors.wait(10000));
        QCOMPARE(boxes.count(QStringLiteral("Upload error")), 1);
        const auto question = boxes.requests.at(boxes.titles().indexOf(QStringLiteral("Upload error")));
        QCOMPARE(question.text,
                 QStringLiteral("Warning! Uploaded firmware is corrupt, uploading stopped.\nDo you want to proceed?"));
        // Going on uploads the next image: Enter and Escape stop instead.
        QCOMPARE(question.defaultButton, QMessageBox::No);
        QCOMPARE(question.escapeButton, QMessageBox::No);
        // The answer comes from the event loop.
        if (goOn) {
            QTRY_COMPARE_WITH_TIMEOUT(uploads.size(), 2, 10000);
        } else {
            QTRY_VERIFY(!w.dock->isBatchRunning());
            buttons();
            QVERIFY(w.uploadStatus().contains(QStringLiteral("Uploaded firmware is corrupt")));
        }
        // While the next image goes up it can be stopped, and no other upload begun.
        QCOMPARE(stopEnabled, goOn);
        QCOMPARE(uploadEnabled, !goOn);
        const QList<UpdateStatusWidget *> groups = w.dock->statusWidgetList();
        QCOMPARE(groups.size(), 2);
        QCOMPARE(groups.at(0)->headerButton()->styleSheet(), headerStyle("rgb(255, 150, 150)"));
        if (goOn) {
            QVERIFY(finished.wait(10000));
            QCOMPARE(w.firmware.linesOnce(), detectors->lines());
            QCOMPARE(groups.at(1)->headerButton()->styleSheet(), headerStyle("rgb(150, 255, 150)"));
            QTRY_VERIFY(w.button("pbUploadFirmware")->isEnabled());
        } else {
            // A later header read resumes nothing.
            QVERIFY(w.readHeaders());
            QVERIFY(!UpdateManager::instance()->isBusy());
            QCOMPARE(groups.at(1)->state(), int(UpdateStatusWidget::NotStarted));
        }
        QCOMPARE(uploads.size(), goOn ? 2 : 1);
        QCOMPARE(w.firmware.starts(), starts);
        QCOMPARE(boxes.count(QStringLiteral("Upload error")), 1);
    }

    // The user stops the upload of the batch's first image: nothing of the
    // batch follows, not even its master image once a later update of the
    // devices from the master's stored image has finished.
    void stopUploadEndsTheBatch()
    {
        Boxes boxes;
        boxes.answers.insert(QStringLiteral("Battery is low"), int(QMessageBox::YesToAll));
        DockOnMaster w;
        HUBRO32BootSectionHeader_t stored;
        stored.deviceType = 4;
        stored.hardwareVersion = 0x0100;
        stored.firmwareVersion = 0x0106;
        stored.buildTime = 1700000000u;
        w.firmware.setHeader(2, bootSectionHeaderBytes(stored));
        w.firmware.setPreparation(eraseReplies(200));
        QVERIFY(w.openDock());
        FirmwareMap map;
        map.insert(deviceImage(), {w.device(3), w.device(5)});
        map.insert(masterImage(), {w.master()});
        QSignalSpy uploads(FirmwareUploadManager::instance(), &FirmwareUploadManager::uploadStarted);
        w.dock->onDefaultUpdate(map, false);
        QTRY_COMPARE_WITH_TIMEOUT(w.uploadStatus(), QStringLiteral("Busy erasing flash memory"), 10000);
        QVERIFY(w.button("pbStopUpload")->isEnabled());
        QSignalSpy headers(w.master(), &HubroItem::firmwareHeadersUpdated);
        w.button("pbStopUpload")->click();
        QCOMPARE(w.uploadStatus(), QStringLiteral("Upload stopped"));
        QVERIFY(!w.dock->isUploading());
        QVERIFY(!w.dock->isBatchRunning());
        QVERIFY(w.button("pbUploadFirmware")->isEnabled());
        QVERIFY(!w.button("pbStopUpload")->isEnabled());
        QVERIFY(!w.button("pbStopUpdate")->isEnabled());
        QTRY_VERIFY(w.dock->statusWidgetList().isEmpty());
        // The stored headers are read again; that starts no group.
        QVERIFY(headers.wait(5000));
        QVERIFY(!UpdateManager::instance()->isBusy());
        QVERIFY(w.firmware.lines().isEmpty());

        // The devices updated from the stored image: the stopped batch's
        // master image stays out.
        QSignalSpy finished(UpdateManager::instance(), &UpdateManager::updateFinished);
        w.dock->onInternalUpdate({w.device(3), w.device(5)}, false);
        QVERIFY(finished.wait(10000));
        QCOMPARE(w.firmware.starts(), (QList<int>{3, 5}));
        QCOMPARE(uploads.size(), 1);
        QVERIFY(!w.dock->isUploading());
        QVERIFY(w.button("pbUploadFirmware")->isEnabled());
    }

    // Stop while meters are updated: the report names the 60-minute meters
    // not updated, not those already done, nor the meter on the short
    // interval. The pulse counter and both water-meter readers alike.
    void stopReportsNotUpdatedMeters_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("stoppedAt");
        QTest::addColumn<QList<int>>("reported");
        // The update takes the 60-minute meters (12, 14) last.
        QTest::newRow("at the first meter") << 13 << 11 << QList<int>{12, 14};
        QTest::newRow("at the last meter") << 13 << 14 << QList<int>{14};
        QTest::newRow("water meter, at the first meter") << 19 << 11 << QList<int>{12, 14};
        QTest::newRow("second water meter, at the first meter") << 56 << 11 << QList<int>{12, 14};
    }
    void stopReportsNotUpdatedMeters()
    {
        QFETCH(int, type);
        QFETCH(int, stoppedAt);
        QFETCH(QList<int>, reported);
        Boxes boxes;
        boxes.answers.insert(QStringLiteral("Battery is low"), int(QMessageBox::YesToAll));
        DockOnMaster w;
        for (const quint8 radio : {11, 12, 14}) {
            SimDevice meter = simDevice(radio, quint8(type));
            if (radio == 11)
                meter.state[0] = char(0xF2); // on the short interval
            w.sim.setDevice(meter);
        }
        SimFirmware::DeviceScript slow;
        slow.pingReplies = {busyReply(PT_FW_UPDATE_BUSY, 500)};
        w.firmware.setDeviceScript(quint8(stoppedAt), slow);
        QVERIFY(w.openDock(6));
        FirmwareMap map;
        map.insert(ContainerBuilder().type(quint8(type)).record(recordV1(0x1000, "meter")).parse(),
                   {w.device(11), w.device(12), w.device(14)});
        QSignalSpy started(UpdateManager::instance(), &UpdateManager::deviceUpdateStarted);
        w.dock->onDefaultUpdate(map, false);
        QTRY_VERIFY_WITH_TIMEOUT(!started.isEmpty()
                                     && started.last().first().value<DeviceItem *>() == w.device(stoppedAt),
                                 15000);
        QTRY_VERIFY(w.button("pbStopUpdate")->isEnabled());
        w.button("pbStopUpdate")->click();
        QTRY_COMPARE(w.firmware.cancels(), 1);
        QCOMPARE(boxes.count(QStringLiteral("Updating stop")), 1);
        const auto report = boxes.requests.at(boxes.titles().indexOf(QStringLiteral("Updating stop")));
        QCOMPARE(report.kind, UiSeams::MessageBoxRequest::Warning);
        QStringList lines;
        for (int radio : reported)
            lines << QStringLiteral("(%1)").arg(w.device(radio)->data(Qt::UserRole + 3).toString());
        QCOMPARE(report.text, QStringLiteral("Not updated NILVO(s):\n") + lines.join(QLatin1Char('\n')));
        QVERIFY(!w.dock->isBatchRunning());
    }

    // An entry whose only device is removed from the master is skipped: while
    // an earlier group runs, or while its own image goes up.
    void entryEmptiedByRemovalIsSkipped_data()
    {
        QTest::addColumn<bool>("emptiedFirst");
        QTest::newRow("during the group before") << false;
        QTest::newRow("during its upload") << true;
    }
    void entryEmptiedByRemovalIsSkipped()
    {
        QFETCH(bool, emptiedFirst);
        Boxes boxes;
        boxes.answers.insert(QStringLiteral("Battery is low"), int(QMessageBox::YesToAll));
        boxes.answers.insert(QStringLiteral("New radio firmware uploaded"), int(QMessageBox::No));
        DockOnMaster w;
        QVERIFY(w.openDock());
        const pVORL devices = deviceImage();
        const pVORL detectors = ContainerBuilder().type(7).record(recordV1(0x1000, "detector")).parse();
        const pVORL radio = masterImage();
        FirmwareMap map;
        if (emptiedFirst)
            map.insert(detectors, {w.device(9)});
        map.insert(devices, {w.device(3), w.device(5)});
        if (!emptiedFirst)
            map.insert(detectors, {w.device(9)});
        map.insert(radio, {w.master()});
        QPointer<DeviceItem> removed = w.device(9);
        QList<QByteArray> uploaded;
        QObject::connect(FirmwareUploadManager::instance(), &FirmwareUploadManager::uploadStarted, w.dock,
                         [&](const pVORL &image) {
                             uploaded << image->lines().constFirst();
                             if (emptiedFirst && image == detectors)
                                 w.connection()->removeDeviceLocally(9);
                         });
        QObject::connect(UpdateManager::instance(), &UpdateManager::deviceUpdateStarted, w.dock, [&] {
            if (!emptiedFirst && removed)
                w.connection()->removeDeviceLocally(9);
        });
        w.dock->onDefaultUpdate(map, false);
        QTRY_VERIFY_WITH_TIMEOUT(boxes.titles().contains(QStringLiteral("New radio firmware uploaded")), 15000);
        QVERIFY(removed.isNull());
        QCOMPARE(w.firmware.starts(), (QList<int>{3, 5}));
        QList<QByteArray> expected;
        if (emptiedFirst)
            expected << detectors->lines().constFirst();
        expected << devices->lines().constFirst() << radio->lines().constFirst();
        QCOMPARE(uploaded, expected);
        QVERIFY(!w.dock->isBatchRunning());
        QVERIFY(w.button("pbUploadFirmware")->isEnabled());
    }

    // The restarted master does not come back: T runs out, the waiting window
    // goes and one warning says so; the wait's handlers went with it.
    void masterNotBackWarnsOnce()
    {
        Boxes boxes;
        DockOnMaster w;
        QVERIFY(w.openDock());
        // T is the reconnect time-out (40 s for this type) and the margin.
        const int hardware = w.master()->hardwareVersion().majorVersion();
        MasterRebootWatch::setWaitMargin(100 - MasterRebootWatch::reconnectTimeoutAfterUpdate(40, hardware));
        QSignalSpy restarted(w.connection(), &Connection::masterRestarted);
        emit w.dock->waitUpdateComplate(40);
        ProgressWidget *wait = waitingWindow();
        QVERIFY(wait && wait->isVisible());
        QVERIFY(restarted.wait(5000));
        w.sim.setSilent(true);
        QTRY_COMPARE(boxes.count(QStringLiteral("Firmware update")), 1);
        const auto warning = boxes.requests.at(boxes.titles().indexOf(QStringLiteral("Firmware update")));
        QCOMPARE(warning.text, QStringLiteral("No response from device"));
        QVERIFY(!warning.modal);
        QVERIFY(!wait->isVisible());
        // The user's stop no longer closes the connection.
        emit wait->stop();
        QVERIFY(w.connection());
        QCOMPARE(boxes.count(QStringLiteral("Firmware update")), 1);
    }

    // One image handed devices of two types: two groups. The update takes
    // only the devices the image fits, so the other group fails at once
    // instead of holding the batch; the master's image follows and the
    // restart, accepted, opens the wait for the master.
    void oneImageForTwoGroups()
    {
        Boxes boxes;
        boxes.answers.insert(QStringLiteral("Battery is low"), int(QMessageBox::YesToAll));
        boxes.answers.insert(QStringLiteral("New radio firmware uploaded"), int(QMessageBox::Yes));
        DockOnMaster w;
        QVERIFY(w.openDock());
        const pVORL devices = deviceImage();
        const pVORL radio = masterImage();
        FirmwareMap map;
        map.insert(devices, {w.device(3), w.device(9), w.device(5)});
        map.insert(radio, {w.master()});
        QSignalSpy uploads(FirmwareUploadManager::instance(), &FirmwareUploadManager::uploadStarted);
        QSignalSpy finished(UpdateManager::instance(), &UpdateManager::updateFinished);
        QSignalSpy restarted(w.connection(), &Connection::masterRestarted);
        QSignalSpy waits(w.dock, &UpdateStatusDock::waitUpdateComplate);
        w.dock->onDefaultUpdate(map, false);
        const QList<UpdateStatusWidget *> groups = w.dock->statusWidgetList();
        QCOMPARE(groups.size(), 2);
        QCOMPARE(groups.at(0)->devices(), (QList<DeviceItem *>{w.device(3), w.device(5)}));
        QCOMPARE(groups.at(1)->devices(), QList<DeviceItem *>{w.device(9)});
        // The groups as the run ends (the master's upload discards them).
        QList<int> states;
        QStringList styles;
        QObject::connect(UpdateManager::instance(), &UpdateManager::updateFinished, w.dock, [&] {
            for (UpdateStatusWidget *group : groups) {
                states << group->state();
                styles << group->headerButton()->styleSheet();
            }
        });
        QTRY_VERIFY_WITH_TIMEOUT(boxes.titles().contains(QStringLiteral("New radio firmware uploaded")), 15000);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(w.firmware.starts(), (QList<int>{3, 5}));
        QCOMPARE(uploads.size(), 2);
        QCOMPARE(w.firmware.linesOnce(), radio->lines());
        QCOMPARE(states, (QList<int>{UpdateStatusWidget::LastSucceeded, UpdateStatusWidget::LastFailed}));
        QCOMPARE(styles, (QStringList{headerStyle("rgb(150, 255, 150)"), headerStyle("rgb(255, 150, 150)")}));
        QVERIFY(!w.dock->isBatchRunning());
        QCOMPARE(boxes.count(QStringLiteral("New radio firmware uploaded")), 1);
        // The answer is acted on from the event loop.
        QTRY_VERIFY(waitingWindow() && waitingWindow()->isVisible());
        QCOMPARE(waits.size(), 1);
        QCOMPARE(waits.first().first().toInt(), 40);
        QTRY_VERIFY_WITH_TIMEOUT(!restarted.isEmpty(), 5000);
    }

    // The batch window open in each view while a device is removed or the
    // master restarts: its rows follow (no row of a freed item is ever
    // read), and a device ticked afterwards is the one updated.
    void batchWindowFollowsTheMaster_data()
    {
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("reboot");
        QTest::newRow("saved firmware, device removed") << true << false;
        QTest::newRow("saved firmware, master restarted") << true << true;
        QTest::newRow("files, device removed") << false << false;
        QTest::newRow("files, master restarted") << false << true;
    }
    void batchWindowFollowsTheMaster()
    {
        QFETCH(bool, saved);
        QFETCH(bool, reboot);
        Boxes boxes;
        boxes.answers.insert(QStringLiteral("Battery is low"), int(QMessageBox::YesToAll));
        DockOnMaster w;
        HUBRO32BootSectionHeader_t stored;
        stored.deviceType = 4;
        stored.hardwareVersion = 0x0100;
        stored.firmwareVersion = 0x0106;
        stored.buildTime = 1700000000u;
        w.firmware.setHeader(2, bootSectionHeaderBytes(stored));
        QVERIFY(w.openDock());
        QVERIFY(w.readHeaders());
        QTemporaryDir dir;
        QPointer<CompositeUpdate> window = w.dock->openCompositeUpdateWidget();
        QVERIFY(window);
        if (!saved)
            QVERIFY(window->loadFirmwareFiles({writeContainer(dir, QStringLiteral("d.vorl"), deviceImageBuilder())}));
        auto *devices = window->findChild<QTableWidget *>(QStringLiteral("twDevices"));
        QTRY_COMPARE(rowsOf(devices), (QStringList{"3", "5"}));

        QPointer<DeviceItem> gone = w.device(3);
        if (reboot) {
            QSignalSpy connected(w.connection(), &Connection::masterConnected);
            w.connection()->restartMaster(150);
            QTRY_VERIFY(gone.isNull());
            QCOMPARE(rowsOf(devices), QStringList());
            tick(devices, 3, Qt::Unchecked);
            QTRY_VERIFY_WITH_TIMEOUT(!connected.isEmpty() && w.connection()->devices().size() == 3, 15000);
            QVERIFY(w.readHeaders());
            QTRY_COMPARE(rowsOf(devices), (QStringList{"3", "5"}));
            tick(devices, 3, Qt::Unchecked);
        } else {
            w.connection()->removeDeviceLocally(3);
            QCOMPARE(rowsOf(devices), QStringList{"5"});
            QTRY_VERIFY(gone.isNull());
        }
        tick(devices, 5, Qt::Unchecked);
        tick(devices, 5, Qt::Checked);
        QSignalSpy finished(UpdateManager::instance(), &UpdateManager::updateFinished);
        window->findChild<QPushButton *>(QStringLiteral("pbUpdate"))->click();
        QVERIFY(finished.wait(10000));
        QCOMPARE(w.firmware.starts(), QList<int>{5});
        QCOMPARE(boxes.count(QStringLiteral("Firmware update is running")), 0);
    }

    // While the master takes an image, every road to a second start is
    // refused with a word naming the running one; the upload goes on alone.
    void secondStartRefused_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("drop on the window") << "drop";
        QTest::newRow("dock button") << "dock";
        QTest::newRow("batch window") << "batch";
        QTest::newRow("selected devices") << "devices";
    }
    void secondStartRefused()
    {
        QFETCH(QString, road);
        Boxes boxes;
        DockOnMaster w;
        w.firmware.setPreparation(eraseReplies(5000));
        QVERIFY(w.openDock());
        const pVORL running = masterImage();
        FirmwareMap map;
        map.insert(running, {w.master()});
        w.dock->onDefaultUpdate(map, false);
        QTRY_COMPARE_WITH_TIMEOUT(w.uploadStatus(), QStringLiteral("Busy erasing flash memory"), 10000);

        QTemporaryDir dir;
        if (road == QLatin1String("drop")) {
            const ContainerBuilder core = ContainerBuilder().type(41).record(recordV1(0x3000, "core"));
            dropFiles(w.window.get(), {writeContainer(dir, QStringLiteral("second.vorl"), core)});
        } else if (road == QLatin1String("dock")) {
            QCOMPARE(w.dock->openCompositeUpdateWidget(), nullptr);
        } else if (road == QLatin1String("batch")) {
            FirmwareMap other;
            other.insert(deviceImage(), {w.device(3), w.device(5)});
            w.dock->onDefaultUpdate(other, false);
        } else {
            w.select({3, 5});
            w.window->deviceCommands()->firmwareUpdateDevice();
        }
        QCOMPARE(boxes.count(QStringLiteral("Firmware update is running")), 1);
        const auto refusal = boxes.requests.at(boxes.titles().indexOf(QStringLiteral("Firmware update is running")));
        QCOMPARE(refusal.text, QStringLiteral("The firmware %1 is being uploaded to the master.")
                                   .arg(UpdateStatusWidget::firmwareText(running)));
        QVERIFY(!w.dock->compositeUpdateWindow());
        QVERIFY(w.dock->isUploading());
        QCOMPARE(w.uploadStatus(), QStringLiteral("Busy erasing flash memory"));
        QCOMPARE(w.requests(PT_FW_UPLOAD_START).size(), 1);
        QVERIFY(w.firmware.starts().isEmpty());
        QVERIFY(!UpdateManager::instance()->isBusy());
        w.button("pbStopUpload")->click();
        QVERIFY(!w.dock->isUploading());
        QCOMPARE(w.requests(PT_FW_UPLOAD_START).size(), 1);
    }

    // An upload cut by a lost link, or ended by the master's error, says so
    // in the dock until the next upload starts; a reconnection's resets keep
    // it, and a master connected anew clears it.
    void failedUploadKeepsItsWord_data()
    {
        QTest::addColumn<bool>("linkLost");
        QTest::newRow("link lost") << true;
        QTest::newRow("error reply") << false;
    }
    void failedUploadKeepsItsWord()
    {
        QFETCH(bool, linkLost);
        Boxes boxes;
        boxes.answers.insert(QStringLiteral("New radio firmware uploaded"), int(QMessageBox::No));
        DockOnMaster w;
        if (linkLost)
            w.firmware.setPreparation(eraseReplies(5000));
        else
            w.firmware.setUploadReply(1, plainReply(PT_FW_UPLOAD_ERASE_ERROR));
        QVERIFY(w.openDock());
        FirmwareMap map;
        map.insert(masterImage(), {w.master()});
        w.dock->onDefaultUpdate(map, false);
        QString expected;
        if (linkLost) {
            QTRY_COMPARE_WITH_TIMEOUT(w.uploadStatus(), QStringLiteral("Busy erasing flash memory"), 10000);
            w.sim.setSilent(true);
            QTRY_VERIFY_WITH_TIMEOUT(!w.window->isMasterConnected(), 15000);
            QCOMPARE(boxes.count(QStringLiteral("Connection lost")), 1);
            expected = QStringLiteral("Upload failed: the connection to the master was lost; the master may hold an "
                                      "incomplete image: reconnect and upload again");
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(w.uploadStatus().contains(QLatin1String("Upload failed")), 10000);
            expected = QStringLiteral("Upload failed: Failed to erase flash memory; the master may hold an incomplete "
                                      "image: upload again");
        }
        QVERIFY2(w.uploadStatus().contains(expected), qPrintable(w.uploadStatus()));
        QVERIFY(!w.dock->isUploading());
        QVERIFY(w.button("pbUploadFirmware")->isEnabled() || linkLost);
        w.dock->resetUpload();
        w.dock->resetState();
        QVERIFY2(w.uploadStatus().contains(expected), qPrintable(w.uploadStatus()));
        if (linkLost) {
            w.sim.setSilent(false);
            QVERIFY(w.window->establishConnection(Serial, w.sim.address()));
            QTRY_VERIFY_WITH_TIMEOUT(w.window->isMasterConnected(), 10000);
            QVERIFY2(w.uploadStatus().isEmpty(), qPrintable(w.uploadStatus()));
            const auto *bar = w.dock->findChild<QProgressBar *>(QStringLiteral("pBarUpload"));
            QCOMPARE(bar->value(), 0);
            QVERIFY(!bar->styleSheet().contains(QLatin1String("255, 150, 150")));
            return;
        }
        // The next upload: the word goes.
        w.firmware.clearUploadReplies();
        QSignalSpy finished(FirmwareUploadManager::instance(), &FirmwareUploadManager::uploadFinished);
        w.dock->onDefaultUpdate(map, false);
        QVERIFY(finished.wait(10000));
        QVERIFY2(!w.uploadStatus().contains(QLatin1String("Upload failed")), qPrintable(w.uploadStatus()));
        QCOMPARE(boxes.count(QStringLiteral("Firmware update is running")), 0);
    }

    // The master does not confirm the image uploaded for a group (another
    // image stored, the header read refused): the batch ends with a word of
    // what was and was not updated. Stopped while it waits, it says the same.
    void unconfirmedImageEndsTheBatch_data()
    {
        QTest::addColumn<QString>("master");
        QTest::newRow("another image stored") << "other";
        QTest::newRow("header read refused") << "refused";
        QTest::newRow("stopped while waiting") << "stop";
    }
    void unconfirmedImageEndsTheBatch()
    {
        QFETCH(QString, master);
        Boxes boxes;
        boxes.answers.insert(QStringLiteral("Battery is low"), int(QMessageBox::YesToAll));
        DockOnMaster w;
        QVERIFY(w.openDock());
        UpdateStatusDock::Delays d = DockOnMaster::shortDelays();
        d.confirm = master == QLatin1String("stop") ? 60000 : 200;
        w.dock->setDelays(d);
        HUBRO32BootSectionHeader_t old;
        old.deviceType = 4;
        old.hardwareVersion = 0x0100;
        old.firmwareVersion = 0x0101;
        old.buildTime = 1600000000u;
        const QByteArray oldBytes = bootSectionHeaderBytes(old).left(24);
        const bool other = master == QLatin1String("other");
        w.sim.setScript(PT_FW_READ_HEADER, [oldBytes, other](const FakeMaster::Received &request) {
            if (!other)
                return QVector<FakeMaster::Reply>{FakeMaster::Reply(plainReply(PT_UNKNOWN_REQ_ERROR))};
            const quint8 slot = request.packet.size() > 1 ? quint8(request.packet.at(1)) : 0;
            QByteArray reply(1, char(PT_FW_READ_HEADER_ACK));
            reply += char(slot);
            reply += slot == 2 ? oldBytes : QByteArray(24, '\0');
            return QVector<FakeMaster::Reply>{FakeMaster::Reply(reply)};
        });
        const pVORL image = deviceImage();
        FirmwareMap map;
        map.insert(image, {w.device(3), w.device(5)});
        map.insert(ContainerBuilder().type(7).record(recordV1(0x1000, "detector")).parse(), {w.device(9)});
        QSignalSpy uploads(FirmwareUploadManager::instance(), &FirmwareUploadManager::uploadFinished);
        w.dock->onDefaultUpdate(map, false);
        QVERIFY(uploads.wait(10000));
        const QList<UpdateStatusWidget *> groups = w.dock->statusWidgetList();
        QCOMPARE(groups.size(), 2);
        const QString both = summaryName(w.device(3)) + QStringLiteral(", ") + summaryName(w.device(5));
        if (master == QLatin1String("stop")) {
            QVERIFY(w.button("pbStopUpdate")->isEnabled());
            w.button("pbStopUpdate")->click();
            QCOMPARE(w.dock->updateSummary(), QStringLiteral("Update stopped.\nUpdated: none\nNot updated: ") + both
                                                  + QStringLiteral(", ") + summaryName(w.device(9)));
            QCOMPARE(boxes.count(QStringLiteral("Device update")), 0);
            for (UpdateStatusWidget *group : groups)
                QCOMPARE(group->state(), int(UpdateStatusWidget::Stopped));
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(boxes.count(QStringLiteral("Device update")), 1, 10000);
            const auto box = boxes.requests.at(boxes.titles().indexOf(QStringLiteral("Device update")));
            QCOMPARE(box.text, QStringLiteral("The master did not confirm the uploaded image %1: no device was "
                                              "updated with it.")
                                   .arg(UpdateStatusWidget::firmwareText(image)));
            QCOMPARE(box.informativeText, QStringLiteral("Updated: none\nFailed: ") + both
                                              + QStringLiteral("\nNot updated: ") + summaryName(w.device(9)));
            QCOMPARE(w.dock->updateSummary(), box.text + QLatin1Char('\n') + box.informativeText);
            QCOMPARE(groups.at(0)->headerButton()->styleSheet(), headerStyle("rgb(255, 150, 150)"));
        }
        QVERIFY(!w.dock->isBatchRunning());
        QVERIFY(!w.button("pbStopUpdate")->isEnabled());
        QVERIFY(w.button("pbUploadFirmware")->isEnabled());
        // A later header read resumes nothing of it.
        w.master()->readUploadedFirmwareHeaders();
        w.dock->checkIfUpdateRequired();
        QTest::qWait(100);
        QVERIFY(w.firmware.starts().isEmpty());
        QCOMPARE(uploads.size(), 1);
        QVERIFY(!UpdateManager::instance()->isBusy());
    }

    // A batch ending with the master's image: the groups go at the restart,
    // the summary stays on screen, and in the log, past the master's return.
    // Its headline follows the master's image: next, going up, then uploaded
    // or not.
    void summaryOutlivesTheRestart_data()
    {
        QTest::addColumn<bool>("corrupt");
        QTest::newRow("uploaded") << false;
        QTest::newRow("corrupt upload") << true;
    }
    void summaryOutlivesTheRestart()
    {
        QFETCH(bool, corrupt);
        MessageCapture log;
        Boxes boxes;
        boxes.answers.insert(QStringLiteral("Battery is low"), int(QMessageBox::YesToAll));
        boxes.answers.insert(QStringLiteral("New radio firmware uploaded"), int(QMessageBox::No));
        DockOnMaster w;
        QVERIFY(w.openDock());
        FirmwareMap map;
        map.insert(deviceImage(), {w.device(3), w.device(5)});
        map.insert(masterImage(), {w.master()});
        QStringList headlines; // as each upload starts
        QObject::connect(FirmwareUploadManager::instance(), &FirmwareUploadManager::uploadStarted, w.dock, [&] {
            headlines << w.dock->updateSummary().section(QLatin1Char('\n'), 0, 0);
            if (corrupt && headlines.size() == 2)
                w.firmware.setVerification({plainReply(PT_FW_UPLOAD_VERIFY_ERROR)});
        });
        QSignalSpy errors(FirmwareUploadManager::instance(), &FirmwareUploadManager::uploadError);
        w.dock->onDefaultUpdate(map, false);
        if (corrupt)
            QVERIFY(errors.wait(15000));
        else
            QTRY_VERIFY_WITH_TIMEOUT(boxes.titles().contains(QStringLiteral("New radio firmware uploaded")), 15000);
        const QString next = QStringLiteral("Radio devices done; the master's firmware is uploaded next.");
        const QString headline = corrupt ? QStringLiteral("Radio devices done; the master's firmware was not uploaded.")
                                         : QStringLiteral("Radio devices done; the master's firmware was uploaded.");
        QCOMPARE(headlines, (QStringList{QString(), QStringLiteral("Radio devices done; the master's firmware is "
                                                                   "being uploaded.")}));
        const QString updated = QStringLiteral("Updated: ") + summaryName(w.device(3)) + QStringLiteral(", ")
                                + summaryName(w.device(5));
        const QString summary = headline + QLatin1Char('\n') + updated;
        QCOMPARE(w.dock->updateSummary(), summary);
        QVERIFY(w.dock->statusWidgetList().isEmpty());
        for (const QString &line : {next, updated, headline})
            QCOMPARE(log.count(line), 1);
        QCOMPARE(boxes.count(QStringLiteral("New radio firmware uploaded")), corrupt ? 0 : 1);

        QSignalSpy connected(w.connection(), &Connection::masterConnected);
        w.connection()->restartMaster(150);
        QTRY_VERIFY_WITH_TIMEOUT(!connected.isEmpty() && w.connection()->devices().size() == 3, 15000);
        QCOMPARE(w.dock->updateSummary(), summary);
        QVERIFY(w.dock->findChild<QLabel *>(QStringLiteral("lblUpdateSummary"))->isVisibleTo(w.dock));
    }

    // A master installing its own firmware (it answers from its update
    // mode) is watched in the dock: its stages and percentage in the
    // progress colour, with no stop, as the program does not run that
    // update, and no upload. So also after an upload of ours was stopped and
    // the master restarted. Its failure is said as such, a close leaves the
    // dock idle, and its next attempt shows in the progress colour until it
    // is done, in green.
    void masterInstallingItselfIsWatched_data()
    {
        QTest::addColumn<bool>("afterStop");
        QTest::addColumn<QString>("end");
        QTest::newRow("opened installing, fails") << false << "failed";
        QTest::newRow("opened installing, closed") << false << "closed";
        QTest::newRow("after a stop, fails") << true << "failed";
        QTest::newRow("after a stop, closed") << true << "closed";
    }
    void masterInstallingItselfIsWatched()
    {
        QFETCH(bool, afterStop);
        QFETCH(QString, end);
        Boxes boxes;
        DockOnMaster w;
        const auto installing = std::make_shared<std::atomic<bool>>(!afterStop);
        answerWhileInstalling(w.sim, installing);
        const auto push = [&w](const QByteArray &packet) { w.sim.fake.writeRaw(w.sim.fake.wrap(0xEE, packet)); };
        QPushButton *stop = nullptr;
        QPushButton *upload = nullptr;
        if (afterStop) {
            w.firmware.setPreparation(eraseReplies(5000));
            QVERIFY(w.openDock());
            FirmwareMap map;
            map.insert(masterImage(), {w.master()});
            w.dock->onDefaultUpdate(map, false);
            QTRY_COMPARE_WITH_TIMEOUT(w.uploadStatus(), QStringLiteral("Busy erasing flash memory"), 10000);
            w.button("pbStopUpload")->click();
            QCOMPARE(w.uploadStatus(), QStringLiteral("Upload stopped"));
            QVERIFY(uploadBarIs(w.dock, "rgb(255, 255, 150)", 0));
            *installing = true;
            w.connection()->restartMaster(150);
        } else {
            w.window = std::make_unique<MainWindow>(QString());
            w.dock = w.window->findChild<UpdateStatusDock *>();
            w.dock->setDelays(DockOnMaster::shortDelays());
            QVERIFY(w.window->establishConnection(Serial, w.sim.address()));
        }
        stop = w.button("pbStopUpload");
        upload = w.button("pbUploadFirmware");
        auto *half = w.dock->findChild<QGroupBox *>(QStringLiteral("gbUpload"));
        QAction *closeAction = w.window->findChild<QAction *>(QStringLiteral("acCloseDevice"));
        QSignalSpy updating(w.window->connectionOwner(), &ConnectionOwner::masterUpdating);
        QSignalSpy failed(w.window->connectionOwner(), &ConnectionOwner::masterUpdateFailed);
        QTRY_VERIFY_WITH_TIMEOUT(updating.size() == 1, 10000);
        const int lines = w.requests(PT_FW_UPLOAD_BODY).size();
        const auto onlyWatched = [&] {
            return half->isEnabled() && !stop->isEnabled() && !upload->isEnabled();
        };

        // Its stages as it goes.
        push(busyReply(PT_FW_UPDATE_ERASE, 100));
        push(busyReply(PT_FW_UPDATE_ERASE, 50));
        QTRY_VERIFY(uploadBarIs(w.dock, "#96C8FF", 50));
        QCOMPARE(w.uploadStatus(), QStringLiteral("Busy erasing flash memory"));
        QVERIFY(onlyWatched());
        push(busyReply(PT_FW_UPDATE_BUSY, 1000));
        push(busyReply(PT_FW_UPDATE_BUSY, 400));
        QTRY_VERIFY(uploadBarIs(w.dock, "#96C8FF", 60));
        QCOMPARE(w.uploadStatus(), QStringLiteral("Firmware update in progress"));
        QVERIFY(onlyWatched());
        // A stop pressed anyway does nothing and says nothing.
        stop->click();
        QCOMPARE(w.uploadStatus(), QStringLiteral("Firmware update in progress"));
        QVERIFY(onlyWatched());

        if (end == QLatin1String("failed")) {
            push(plainReply(PT_FW_UPDATE_ERROR));
            QTRY_VERIFY(!failed.isEmpty());
            QVERIFY2(w.uploadStatus().contains(QLatin1String("The master reports that its firmware update failed")),
                     qPrintable(w.uploadStatus()));
            QVERIFY(uploadBarIs(w.dock, "rgb(255, 150, 150)", 60));
            QVERIFY(onlyWatched());
            // Its next attempt.
            push(busyReply(PT_FW_UPDATE_BUSY, 1000));
            QTRY_COMPARE(updating.size(), 2);
        } else {
            closeAction->trigger();
            QVERIFY(!w.connection()->interface());
            QCOMPARE(w.uploadStatus(), QString());
            QVERIFY(uploadBarIs(w.dock, "#96C8FF", 0));
            QVERIFY(!stop->isEnabled());
            QVERIFY(!upload->isEnabled());
            stop->click();
            QCOMPARE(w.uploadStatus(), QString());
            // Opened again, it is still at it.
            QVERIFY(w.window->establishConnection(Serial, w.sim.address()));
            QTRY_COMPARE_WITH_TIMEOUT(updating.size(), 2, 10000);
        }
        push(busyReply(PT_FW_UPDATE_BUSY, 1000));
        push(busyReply(PT_FW_UPDATE_BUSY, 200));
        QTRY_VERIFY(uploadBarIs(w.dock, "#96C8FF", 80));
        QCOMPARE(w.uploadStatus(), QStringLiteral("Firmware update in progress"));
        QVERIFY(onlyWatched());
        *installing = false;
        push(plainReply(PT_FW_UPDATE_ACK));
        QTRY_VERIFY(uploadBarIs(w.dock, "#96ff96", 100));
        QCOMPARE(w.uploadStatus(), QStringLiteral("Upload finished"));
        QVERIFY(!stop->isEnabled());

        // Read once it is done: the upload is offered again; nothing of ours ran.
        QTRY_VERIFY_WITH_TIMEOUT(w.window->isMasterConnected(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(upload->isEnabled(), 10000);
        QCOMPARE(w.uploadStatus(), QStringLiteral("Upload finished"));
        QVERIFY(!stop->isEnabled());
        QCOMPARE(w.requests(PT_FW_UPLOAD_BODY).size(), lines);
    }

    // The master's own failed installation is the master's: it stands in the
    // dock while the master counts on in the failed attempt, until its next
    // attempt or its end, whether it was read before or its link is held
    // while it installs; closed, the dock is idle with no word of it.
    void masterFailureStandsUntilItsNextAttempt_data()
    {
        QTest::addColumn<bool>("connected"); // else answering from its update mode as it is opened
        QTest::addColumn<QString>("then");   // close, attempt or its start alone (then close), or end
        for (const bool connected : {false, true}) {
            const char *const how = connected ? "read" : "held";
            for (const char *then : {"close", "attempt", "start", "end"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(how), QLatin1String(then))))
                    << connected << QString::fromLatin1(then);
        }
    }
    void masterFailureStandsUntilItsNextAttempt()
    {
        QFETCH(bool, connected);
        QFETCH(QString, then);
        const QString failure = QStringLiteral("The master reports that its firmware update failed");
        Boxes boxes;
        DockOnMaster w;
        const auto installing = std::make_shared<std::atomic<bool>>(!connected);
        answerWhileInstalling(w.sim, installing);
        if (connected) {
            QVERIFY(w.openDock());
        } else {
            w.window = std::make_unique<MainWindow>(QString());
            w.dock = w.window->findChild<UpdateStatusDock *>();
            w.dock->setDelays(DockOnMaster::shortDelays());
            QSignalSpy updating(w.window->connectionOwner(), &ConnectionOwner::masterUpdating);
            QVERIFY(w.window->establishConnection(Serial, w.sim.address()));
            QTRY_COMPARE_WITH_TIMEOUT(updating.size(), 1, 10000);
        }
        QPushButton *stop = w.button("pbStopUpload");
        QPushButton *upload = w.button("pbUploadFirmware");
        QSignalSpy failed(w.window->connectionOwner(), &ConnectionOwner::masterUpdateFailed);
        const auto failedShown = [&] {
            return w.uploadStatus().contains(failure) && uploadBarIs(w.dock, "rgb(255, 150, 150)", 50);
        };
        const auto idleAfterClose = [&] {
            w.window->findChild<QAction *>(QStringLiteral("acCloseDevice"))->trigger();
            QVERIFY(!w.connection()->interface());
            QCOMPARE(w.uploadStatus(), QString());
            QVERIFY(uploadBarIs(w.dock, "#96C8FF", 0));
            QVERIFY(!stop->isEnabled());
            QVERIFY(!upload->isEnabled());
        };

        w.sim.pushOwn(busyReply(PT_FW_UPDATE_BUSY, 1000));
        w.sim.pushOwn(busyReply(PT_FW_UPDATE_BUSY, 500));
        QTRY_VERIFY(uploadBarIs(w.dock, "#96C8FF", 50));
        w.sim.pushOwn(plainReply(PT_FW_UPDATE_ERROR));
        QTRY_COMPARE(failed.size(), 1);
        QVERIFY2(failedShown(), qPrintable(w.uploadStatus()));
        // It counts on in the failed attempt: that is no new attempt.
        QSignalSpy unsolicited(w.connection()->interface(), &ConnectionInterface::unsolicitedPacket);
        w.sim.pushOwn(busyReply(PT_FW_UPDATE_BUSY, 400));
        QTRY_COMPARE(unsolicited.size(), 1);
        QVERIFY2(failedShown(), qPrintable(w.uploadStatus()));
        QVERIFY(!stop->isEnabled());

        if (then == QLatin1String("close")) {
            idleAfterClose();
        } else if (then == QLatin1String("attempt")) {
            w.sim.pushOwn(plainReply(PT_FW_UPDATE_START));
            w.sim.pushOwn(busyReply(PT_FW_UPDATE_BUSY, 1000));
            QTRY_VERIFY(uploadBarIs(w.dock, "#96C8FF", 0));
            QCOMPARE(w.uploadStatus(), QStringLiteral("Firmware update in progress"));
            QVERIFY(!stop->isEnabled());
            idleAfterClose();
        } else if (then == QLatin1String("start")) {
            // Its start alone is the new attempt: the failure goes at once.
            w.sim.pushOwn(plainReply(PT_FW_UPDATE_START));
            QTRY_COMPARE(w.uploadStatus(), QStringLiteral("Firmware update in progress"));
            QVERIFY(uploadBarIs(w.dock, "#96C8FF", 0));
            QVERIFY(!stop->isEnabled());
            QVERIFY(!upload->isEnabled());
            idleAfterClose();
        } else {
            *installing = false;
            // The dock as the end is told: a read master is read again 30 ms
            // later and the dock goes idle, which a poll on a busy machine
            // may not see in between.
            QString endStatus;
            bool endGreen = false;
            QObject endWatch;
            connect(w.window->connectionOwner(), &ConnectionOwner::masterCoreUpdateProgress, &endWatch,
                    [&](FirmwareUploadTypes::uploadStatus_t stage, int) {
                        if (stage != FirmwareUploadTypes::Finished || !endStatus.isEmpty())
                            return;
                        endStatus = w.uploadStatus();
                        endGreen = uploadBarIs(w.dock, "#96ff96", 100);
                    });
            w.sim.pushOwn(plainReply(PT_FW_UPDATE_ACK));
            QTRY_VERIFY(!endStatus.isEmpty());
            QVERIFY(endGreen);
            QCOMPARE(endStatus, QStringLiteral("Upload finished"));
            // Read once it is done: the upload is offered again, and nothing
            // says it failed.
            QTRY_VERIFY_WITH_TIMEOUT(w.window->isMasterConnected() && upload->isEnabled(), 10000);
            QVERIFY2(!w.uploadStatus().contains(failure), qPrintable(w.uploadStatus()));
        }
        QCOMPARE(failed.size(), 1);
    }

    void screenshotOfTheDock()
    {
        Boxes boxes;
        boxes.answers.insert(QStringLiteral("Battery is low"), int(QMessageBox::YesToAll));
        DockOnMaster w;
        w.sim.setDevice(simDevice(11, 12));
        w.sim.setDevice(simDevice(12, 12));
        w.sim.setDevice(simDevice(14, 6));
        QVERIFY(w.openDock(6));
        UpdateStatusDock *dock = w.dock;
        FirmwareMap map;
        map.insert(deviceImage(), {w.device(3), w.device(5)});
        map.insert(ContainerBuilder().type(12).record(recordV1(0x1000, "x")).parse(), {w.device(11), w.device(12)});
        map.insert(ContainerBuilder().type(6).record(recordV1(0x1000, "y")).parse(), {w.device(14)});
        UpdateStatusDock::Delays d;
        d.step = 60000; // keep the batch from starting
        dock->setDelays(d);
        dock->onDefaultUpdate(map, false);
        const QList<UpdateStatusWidget *> groups = dock->statusWidgetList();
        QCOMPARE(groups.size(), 3);
        groups.at(0)->setCurrent();
        groups.at(0)->setDeviceResult(w.device(3), true);
        groups.at(0)->setProgress(w.device(5), 40);
        groups.at(1)->setCurrent();
        groups.at(1)->setDeviceResult(w.device(11), true);
        groups.at(1)->setDeviceResult(w.device(12), false);
        dock->setFloating(true);
        dock->resize(564, 600);
        dock->show();
        screenshot(dock, QStringLiteral("firmware-dock.png"));
        dock->forget();
    }

    // The upload bar repaints alone over its group box, which paints from a
    // picture then: what the dock shows after that is what the whole dock
    // painted anew shows, in the states the upload half goes through.
    void barRepaintLooksAsWholePaint_data()
    {
        QTest::addColumn<int>("state");
        QTest::newRow("idle") << 0;
        QTest::newRow("uploading") << 1;
        QTest::newRow("stopped") << 2;
        QTest::newRow("finished") << 3;
        QTest::newRow("disabled") << 4;
    }
    void barRepaintLooksAsWholePaint()
    {
        QFETCH(int, state);
        Boxes boxes; // the restart question after the upload
        UpdateStatusDock dock;
        UpdateStatusDock::Delays d;
        d.attach = 60000; // the join does not start
        d.recheck = 60000;
        dock.setDelays(d);
        dock.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dock));
        auto *bar = dock.findChild<QProgressBar *>(QStringLiteral("pBarUpload"));
        const auto shown = [&dock] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
            return dock.screen()->grabWindow(dock.winId()).toImage().convertToFormat(QImage::Format_ARGB32);
        };
        bar->setValue(3);
        shown();
        switch (state) {
        case 1:
            dock.onUploadProgress(40);
            break;
        case 2:
            dock.onUploadProgress(40);
            dock.onUploadStatus(FirmwareUploadTypes::Stopped, 40);
            break;
        case 3:
            dock.onUploadStatus(FirmwareUploadTypes::Verifying, 100);
            dock.onUploadFinished();
            break;
        case 4:
            dock.attachToUpdate(5);
            break;
        }
        shown();
        bar->setValue(bar->value() == 100 ? 99 : bar->value() + 7);
        auto *box = dock.findChild<QGroupBox *>(QStringLiteral("gbUpload"));
        const QRect area(box->mapTo(&dock, QPoint()), box->size());
        QCOMPARE(shown().copy(area), dock.grab().toImage().convertToFormat(QImage::Format_ARGB32).copy(area));
        dock.forget();
    }
};

QTEST_MAIN(FirmwareDockTest)
#include "tst_firmwaredock.moc"
