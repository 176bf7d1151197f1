// The firmware batch run without a window: whole batches against the
// simulated master (groups, the master's image, a refused device, a lost
// link, the summary), a batch ended in the wait between the master's
// images, the plan with its low-battery questions, moving
// through the entries as devices go, the master's confirmation of an
// uploaded image, the meters an update defers, groups no device can take,
// and the upload's line limit per link.
#include "appglobals.h"
#include "connectionfixture.h"
#include "containerbuilder.h"
#include "deviceconnection.h"
#include "deviceitem.h"
#include "firmwarebatchrun.h"
#include "firmwarematching.h"
#include "firmwarereplies.h"
#include "firmwareuploadmanager.h"
#include "masterbench.h"
#include "messagecapture.h"
#include "simfirmware.h"
#include "testsupport.h"
#include "updatemanager.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

pVORL image(quint16 type, const QByteArray &data = "abcdefgh")
{
    return ContainerBuilder().type(type).hardware(0x0100).record(recordV1(0x1000, data)).parse();
}

struct Devices
{
    // A device of `type`; its battery good unless `lowBattery`; a meter on
    // the 60-minute interval when `hourly`; listed but out of reach unless `online`.
    DeviceItem *add(quint8 radio, int type, bool lowBattery = false, bool hourly = false, bool online = true)
    {
        deviceInfo_t info;
        info.radioAddress = radio;
        info.wireloopAddress = radio;
        info.deviceType = quint8(type);
        info.hardwareVersion = 0x0100;
        info.linkState = online ? 2 : 1;
        info.serialNumber = 1000u + radio;
        items.push_back(std::make_unique<DeviceItem>(info, false));
        DeviceItem *device = items.back().get();
        // Bit 6: main power good; bit 1: the short interval of a meter.
        device->updateState(info, QByteArray(1, char((lowBattery ? 0 : 0x40) | (hourly ? 0 : 0x02))));
        return device;
    }
    void remove(DeviceItem *device)
    {
        for (auto it = items.begin(); it != items.end(); ++it)
            if (it->get() == device) {
                items.erase(it);
                return;
            }
    }
    std::vector<std::unique_ptr<DeviceItem>> items;
};

// The update modes the master was told, in order (10 fast on this master, 100 not).
QList<int> modesSent(const ScriptedLink &link)
{
    QList<int> modes;
    for (const QByteArray &request : link.sentOfType(PT_DEVICE_SEND_DATA))
        if (request.size() == 5 && quint8(request.at(1)) == 0xFF && quint8(request.at(2)) == 0x20)
            modes << (quint8(request.at(3)) | quint8(request.at(4)) << 8);
    return modes;
}

QList<int> numbersOf(const QList<DeviceItem *> &devices)
{
    QList<int> numbers;
    for (const DeviceItem *device : devices)
        numbers << device->deviceId();
    return numbers;
}

// A batch run on a live connection to the simulated master, wired as the
// main window wires the dock: devices 3 and 5 of type 4, a detector of
// type 7 at 9.
struct LiveBatch
{
    LiveBatch()
    {
        for (const quint8 radio : {3, 5})
            sim.setDevice(simDevice(radio, 4));
        sim.setDevice(simDevice(9, 7));
    }
    ~LiveBatch()
    {
        QObject::disconnect(FirmwareUploadManager::instance(), nullptr, connection.interface(), nullptr);
        QObject::disconnect(UpdateManager::instance(), nullptr, connection.interface(), nullptr);
    }
    bool open()
    {
        if (!connection.connectToMaster(Serial, sim.address(), MasterOrdinary)
            || !QTest::qWaitFor([this] { return connection.master() && connection.devices().size() == 3; }, 10000))
            return false;
        QObject::connect(FirmwareUploadManager::instance(), &FirmwareUploadManager::sendPacket, connection.interface(),
                         &ConnectionInterface::sendPacket);
        QObject::connect(UpdateManager::instance(), &UpdateManager::sendPacket, connection.interface(),
                         &ConnectionInterface::sendPacket);
        QObject::connect(&connection, &Connection::startUpload, FirmwareUploadManager::instance(),
                         &FirmwareUploadManager::startUpload);
        HubroItem *master = connection.master();
        QObject::connect(master, &HubroItem::firmwareHeadersUpdated, &run, &FirmwareBatchRun::checkIfUpdateRequired);
        // As the dock's feed does: a lost link cuts the upload, saying so;
        // the master's end that the connection tells by itself then lets
        // the devices go.
        QObject::connect(&connection, &Connection::connectionLost, &run, [this] {
            run.parts().master->uploadCut(QStringLiteral("the connection to the master was lost"));
        });
        QObject::connect(&connection, &Connection::masterDisconnected, &run, [this] { run.forget(); });
        run.setMaster(master);
        run.parts().scope->setAvailableDevices(connection.devices());
        FirmwareBatchRun::Delays d;
        d.step = 1;
        d.nextImage = 1;
        d.recheck = 1;
        run.setDelays(d);
        return true;
    }
    DeviceItem *device(int radio) const
    {
        for (DeviceItem *item : connection.devices())
            if (item->deviceId() == radio)
                return item;
        return nullptr;
    }

    SimMaster sim{healthyRecord()};
    SimFirmware firmware{sim};
    DeviceConnection connection;
    FirmwareBatchRun run;
};

pVORL typeFour()
{
    return ContainerBuilder().type(4).record(recordV1(0x1000, "abcdefgh")).record(recordV1(0x1008, "ijkl")).parse();
}

pVORL detectors()
{
    return ContainerBuilder().type(7).record(recordV1(0x1000, "detector")).parse();
}

pVORL masterRadio()
{
    return ContainerBuilder().type(40).record(recordV1(0x2000, "radio!")).parse();
}

} // namespace

class FirmwareBatchRunTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        prepareConnectionTests();
        registerFirmwareMetaTypes();
        FirmwareTimings t;
        t.updatePing = 5;
        t.uploadPing = 5;
        UpdateManager::instance()->setTimings(t);
        FirmwareUploadManager::instance()->setTimings(t);
    }

    // A whole batch: each device image goes up and is applied to its group,
    // a device that refuses its update fails alone, the master's image
    // follows the groups and its restart is declined; the summary tells it
    // all, under the master's headline. The controls end idle.
    void wholeBatch()
    {
        MessageBoxRecorder boxes;
        boxes.answer(QMessageBox::No); // the restart after the master's image
        LiveBatch b;
        QVERIFY(b.open());
        b.firmware.setDeviceScript(3, SimFirmware::refusing());
        const pVORL radio = masterRadio();
        FirmwareMap map;
        map.insert(radio, {b.connection.master()});
        map.insert(typeFour(), {b.device(3), b.device(5)});
        map.insert(detectors(), {b.device(9)});
        QSignalSpy groups(b.run.parts().groups, &FirmwareBatchGroups::groupAdded);
        QSignalSpy summaries(b.run.parts().summary, &FirmwareBatchSummary::changed);
        QSignalSpy uploads(FirmwareUploadManager::instance(), &FirmwareUploadManager::uploadStarted);
        b.run.defaultUpdate(map, false);
        QCOMPARE(groups.size(), 2);
        QCOMPARE(b.run.groups().at(0).liveDevices(), (QList<DeviceItem *>{b.device(3), b.device(5)}));
        QTRY_VERIFY_WITH_TIMEOUT(boxes.count() == 1, 20000);
        QCOMPARE(boxes.last().title, QStringLiteral("New radio firmware uploaded"));
        QCOMPARE(b.firmware.starts(), (QList<int>{3, 3, 3, 5, 9}));
        QCOMPARE(uploads.size(), 3);
        QCOMPARE(b.firmware.linesOnce(), radio->lines());
        QCOMPARE(b.run.summary(), QStringLiteral("Radio devices done; the master's firmware was uploaded.\n"
                                                 "Updated: Zentar-TIRUN (address 6, radio 5), "
                                                 "Zentar-HOXEL (address 10, radio 9)\n"
                                                 "Failed: Zentar-TIRUN (address 4, radio 3)"));
        QCOMPARE(summaries.last().first().toString(), b.run.summary());
        QVERIFY(!b.run.isRunning());
        QVERIFY(!b.run.isUploading());
        QVERIFY(!b.run.isUpdating());
        QVERIFY(b.run.groups().isEmpty()); // the master's upload discards them
        QVERIFY(b.run.controls().upload);
        QVERIFY(!uploadHalfLook(b.run.uploadHalf()).stop);
        QVERIFY(!b.run.controls().stopUpdate);
    }

    // The link is lost while the first image goes up: the upload is cut,
    // its group failed, nothing else of the batch is uploaded and the
    // summary says why it ended.
    void lostLinkEndsTheBatch()
    {
        MessageBoxRecorder boxes;
        LiveBatch b;
        b.firmware.setPreparation(eraseReplies(5000));
        QVERIFY(b.open());
        FirmwareMap map;
        map.insert(typeFour(), {b.device(3), b.device(5)});
        map.insert(masterRadio(), {b.connection.master()});
        QSignalSpy failed(b.run.parts().master, &FirmwareBatchMaster::uploadFailed);
        QSignalSpy uploads(FirmwareUploadManager::instance(), &FirmwareUploadManager::uploadStarted);
        b.run.defaultUpdate(map, false);
        QTRY_VERIFY_WITH_TIMEOUT(b.run.isUploading(), 10000);
        b.sim.setSilent(true);
        QVERIFY(failed.wait(20000));
        QVERIFY(failed.first().at(1).toBool()); // cut, not refused
        QVERIFY(failed.first().first().toString().contains(QLatin1String("the connection to the master was lost")));
        QCOMPARE(b.run.summary(), QStringLiteral("The batch ended: the upload was cut.\nUpdated: none\n"
                                                 "Failed: Zentar-TIRUN (address 4, radio 3), "
                                                 "Zentar-TIRUN (address 6, radio 5)"));
        QVERIFY(!b.run.isRunning());
        QVERIFY(!b.run.parts().plan->hasMasterImages());
        QTest::qWait(50);
        QCOMPARE(uploads.size(), 1);
        QVERIFY(b.firmware.starts().isEmpty());
        QCOMPARE(boxes.count(), 0);
    }
    // The wait between the master's two images (where the event loop used
    // to be turned in the middle of the work): a lost link or the user's
    // stop there ends the batch; the second image never goes up and the
    // summary says the master's firmware was not uploaded.
    void endedBetweenTheMastersImages_data()
    {
        QTest::addColumn<bool>("lostLink");
        QTest::newRow("link lost") << true;
        QTest::newRow("upload stopped") << false;
    }
    void endedBetweenTheMastersImages()
    {
        QFETCH(bool, lostLink);
        MessageBoxRecorder boxes;
        LiveBatch b;
        QVERIFY(b.open());
        FirmwareBatchRun::Delays d;
        d.step = 1;
        d.nextImage = 600000; // the wait lasts the whole test
        d.recheck = 600000;
        b.run.setDelays(d);
        FirmwareMap map;
        map.insert(typeFour(), {b.device(3)});
        map.insert(masterRadio(), {b.connection.master()});
        map.insert(ContainerBuilder().type(43).record(recordV1(0x2000, "second")).parse(), {b.connection.master()});
        QSignalSpy uploads(FirmwareUploadManager::instance(), &FirmwareUploadManager::uploadStarted);
        QSignalSpy finished(b.run.parts().master, &FirmwareBatchMaster::uploadFinished);
        b.run.defaultUpdate(map, false);
        // The device image, then the master's first.
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 20000);
        QCOMPARE(uploads.size(), 2);
        QVERIFY(b.run.parts().plan->hasMasterImages());
        QVERIFY(b.run.summary().startsWith(QLatin1String("Radio devices done; the master's firmware is being uploaded.")));
        if (lostLink) {
            b.sim.setSilent(true);
            QTRY_VERIFY_WITH_TIMEOUT(!b.run.parts().plan->hasMasterImages(), 20000);
        } else {
            b.run.stopUpload();
            QVERIFY(!b.run.parts().plan->hasMasterImages());
        }
        QCOMPARE(b.run.summary(), QStringLiteral("Radio devices done; the master's firmware was not uploaded.\n"
                                                 "Updated: Zentar-TIRUN (address 4, radio 3)"));
        QVERIFY(b.run.runningWork().isEmpty());
        QVERIFY(!b.run.isRunning());
        QTest::qWait(50);
        QCOMPARE(uploads.size(), 2);
        QCOMPARE(boxes.count(), 0);
    }

    void cleanup()
    {
        UpdateManager::instance()->forget();
        FirmwareUploadManager::instance()->reset();
        FirmwareUploadManager::instance()->setWaitForReady(false);
    }

    // The plan keeps the master's images apart and asks of each device with a
    // low battery, one question after the other, again for each image: "yes
    // to all" and "no to all" hold for the rest of that image only; Enter,
    // Escape and the close button leave the device out.
    void planAsksOfLowBatteries_data()
    {
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QList<QList<int>>>("entries"); // the devices of each entry
        QTest::newRow("yes, no, yes; yes") << QList<int>{QMessageBox::Yes, QMessageBox::No, QMessageBox::Yes,
                                                        QMessageBox::Yes}
                                           << QList<QList<int>>{{3, 7}, {9}};
        QTest::newRow("yes to all; no") << QList<int>{QMessageBox::YesToAll, QMessageBox::No}
                                        << QList<QList<int>>{{3, 5, 7}};
        QTest::newRow("no to all; yes") << QList<int>{QMessageBox::NoToAll, QMessageBox::Yes}
                                        << QList<QList<int>>{{9}};
        QTest::newRow("closed") << QList<int>{QMessageBox::Escape, QMessageBox::Escape, QMessageBox::Escape,
                                              QMessageBox::Escape}
                                << QList<QList<int>>{};
    }
    void planAsksOfLowBatteries()
    {
        QFETCH(QList<int>, answers);
        QFETCH(QList<QList<int>>, entries);
        MessageBoxRecorder boxes;
        for (int answer : answers)
            boxes.answer(answer);
        Devices d;
        DeviceItem *good = d.add(1, 4);
        const QList<DeviceItem *> fours{d.add(3, 4, true), d.add(5, 4, true), d.add(7, 4, true)};
        DeviceItem *six = d.add(9, 6, true);
        const pVORL radio = image(40);
        const pVORL core = image(41);
        FirmwareMap map;
        map.insert(image(4), fours + QList<DeviceItem *>{good});
        map.insert(radio, {});
        map.insert(image(6), {six});
        map.insert(core, {});

        FirmwareBatchRun run;
        FirmwareBatchPlan &plan = *run.parts().plan;
        bool done = false;
        plan.plan(map, [&done] { done = true; });
        QTRY_VERIFY(done);
        QVERIFY(!plan.isPlanning());
        const QList<FirmwareBatchPlan::Entry> &planned = plan.entries();
        QCOMPARE(boxes.count(), answers.size());
        for (const auto &r : boxes.requests()) {
            QCOMPARE(r.title, QStringLiteral("Battery is low"));
            QCOMPARE(r.defaultButton, QMessageBox::No);
            QCOMPARE(r.escapeButton, QMessageBox::No);
        }
        // The device with a good battery is never asked of and always kept.
        QList<QList<int>> kept;
        for (const FirmwareBatchPlan::Entry &entry : planned) {
            QList<int> numbers = numbersOf(entry.liveDevices());
            if (entry.firmware->deviceType() == 4) {
                QCOMPARE(numbers.takeLast(), 1);
                if (numbers.isEmpty())
                    continue;
            }
            kept << numbers;
        }
        QCOMPARE(kept, entries);
        QCOMPARE(plan.isRunning(), !planned.isEmpty());
        QVERIFY(plan.severalMasterImages());
        QCOMPARE(plan.takeMasterImage(), radio);
        QCOMPARE(plan.takeMasterImage(), core);
        QVERIFY(!plan.hasMasterImages());
    }

    // The run moves past entries whose devices all went (removed, or freed
    // behind its back); a drop ends it and forgets the master's images.
    void advanceSkipsEmptiedEntries()
    {
        MessageBoxRecorder boxes;
        Devices d;
        DeviceItem *a = d.add(3, 4);
        DeviceItem *b = d.add(5, 6);
        DeviceItem *c = d.add(7, 7);
        DeviceItem *e = d.add(9, 12);
        FirmwareMap map;
        map.insert(image(4), {a});
        map.insert(image(6), {b});
        map.insert(image(7), {c});
        map.insert(image(12), {e});
        map.insert(image(40), {});
        FirmwareBatchRun run;
        FirmwareBatchPlan &plan = *run.parts().plan;
        plan.plan(map, {}); // nothing to ask: planned at once
        QCOMPARE(plan.entries().size(), 4);
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(plan.currentImage()->deviceType(), 4);
        QCOMPARE(plan.currentDevices(), QList<DeviceItem *>{a});
        plan.removeDevice(b);
        d.remove(c);
        QVERIFY(plan.hasNextEntry());
        QVERIFY(plan.advance());
        QCOMPARE(plan.currentImage()->deviceType(), 12);
        QCOMPARE(plan.currentDevices(), QList<DeviceItem *>{e});
        QVERIFY(!plan.hasNextEntry());
        QVERIFY(!plan.advance());
        QVERIFY(!plan.isRunning());
        QVERIFY(!plan.currentImage());
        QVERIFY(plan.hasMasterImages());

        plan.startAtFirst();
        QVERIFY(plan.isRunning());
        plan.drop();
        QVERIFY(!plan.isRunning());
        QVERIFY(!plan.hasMasterImages());
    }

    // An image uploaded for devices is confirmed only by the master's header
    // naming it; another header, or none in time, is no confirmation, and a
    // wait given up says nothing.
    void confirmation_data()
    {
        QTest::addColumn<QString>("master");
        QTest::addColumn<int>("confirmed");
        QTest::addColumn<int>("refused");
        QTest::newRow("same header") << "same" << 1 << 0;
        QTest::newRow("another build") << "other" << 0 << 1;
        QTest::newRow("no answer") << "silent" << 0 << 1;
        QTest::newRow("given up") << "cancel" << 0 << 0;
    }
    void confirmation()
    {
        QFETCH(QString, master);
        QFETCH(int, confirmed);
        QFETCH(int, refused);
        MessageCapture log;
        FirmwareBatchRun run;
        FirmwareBatchRun::Delays delays;
        delays.confirm = master == QLatin1String("silent") ? 50 : 60000;
        run.setDelays(delays);
        FirmwareBatchMaster &masterSide = *run.parts().master;
        QSignalSpy yes(&masterSide, &FirmwareBatchMaster::imageConfirmed);
        QSignalSpy no(&masterSide, &FirmwareBatchMaster::imageNotConfirmed);
        const pVORL uploaded = image(4);
        masterSide.awaitConfirmation(uploaded);
        QVERIFY(masterSide.isAwaitingConfirmation());
        HUBRO32BootSectionHeader_t stored = uploaded->fileHeader();
        if (master == QLatin1String("same")) {
            masterSide.headersRead(stored);
        } else if (master == QLatin1String("other")) {
            stored.buildTime += 1;
            masterSide.headersRead(stored);
        } else if (master == QLatin1String("silent")) {
            QVERIFY(no.wait(10000));
        } else {
            masterSide.cancelConfirmation();
        }
        QVERIFY(!masterSide.isAwaitingConfirmation());
        // Nothing more comes: a late header or the timer.
        masterSide.headersRead(uploaded->fileHeader());
        QTest::qWait(100);
        QCOMPARE(yes.size(), confirmed);
        QCOMPARE(no.size(), refused);
        if (refused)
            QCOMPARE(no.first().first().value<pVORL>(), uploaded);
        if (confirmed)
            QCOMPARE(yes.first().first().value<HUBRO32BootSectionHeader_t>(), stored);
        QCOMPARE(log.count(QStringLiteral("The master holds %1 instead of the uploaded image")
                               .arg(firmwareHeaderText(stored))),
                 master == QLatin1String("other") ? 1 : 0);
    }

    // An update tells the master its mode, hands the devices that can take
    // the image to the queue and keeps the 60-minute meters as deferred
    // until each is updated or goes; none that can take it: nothing runs.
    void updateDefersHourlyMeters()
    {
        Devices d;
        DeviceItem *hourly = d.add(3, 13, false, true);
        DeviceItem *shortInterval = d.add(5, 13);
        DeviceItem *secondHourly = d.add(7, 13, false, true);
        DeviceItem *other = d.add(9, 4);
        HubroItem master(healthyRecord(), false);
        ScriptedLink masterLink(master);
        ScriptedLink queue(UpdateManager::instance());
        FirmwareBatchRun run;
        run.setMaster(&master);
        FirmwareBatchGroups &groups = *run.parts().groups;
        HUBRO32BootSectionHeader_t header;
        header.deviceType = 13;

        QVERIFY(!groups.updateDevices({other}, header));
        QVERIFY(queue.pending.isEmpty());
        QVERIFY(groups.takeDeferred().isEmpty());

        groups.setFastMode(false);
        QVERIFY(groups.updateDevices({hourly, shortInterval, secondHourly, other}, header));
        QCOMPARE(modesSent(masterLink), (QList<int>{10, 100}));
        QVERIFY(UpdateManager::instance()->isBusy());
        groups.deviceUpdated(hourly);
        groups.removeDevice(other);
        QCOMPARE(groups.takeDeferred(), QList<DeviceItem *>{secondHourly});
        QVERIFY(groups.takeDeferred().isEmpty());
        UpdateManager::instance()->forget();

        groups.setFastMode(true);
        QVERIFY(groups.updateDevices({secondHourly}, header));
        QCOMPARE(modesSent(masterLink), (QList<int>{10, 100, 10}));
        d.remove(secondHourly);
        QVERIFY(groups.takeDeferred().isEmpty());
    }

    // Groups none of whose devices can take the image (out of reach, or of
    // another type than the image's) fail at once instead of waiting for the
    // update queue: the next group of the image follows, and the batch is
    // told once, after the last, that the image is done.
    void groupsNoDeviceCanTakeFailAtOnce()
    {
        Devices d;
        DeviceItem *unreachable = d.add(3, 4, false, false, false);
        DeviceItem *otherType = d.add(5, 6);
        ScriptedLink queue(UpdateManager::instance());
        FirmwareBatchScope scope;
        FirmwareBatchControls controls;
        FirmwareBatchPlan plan(scope);
        FirmwareBatchGroups groups(scope, controls, plan);
        HUBRO32BootSectionHeader_t header; // the image stored in the master
        header.deviceType = 4;
        scope.setCurrentHeader(header);
        groups.make({unreachable, otherType}, header, pVORL());
        QCOMPARE(groups.groups().size(), 2);
        QSignalSpy results(&groups, &FirmwareBatchGroups::deviceResult);
        QSignalSpy current(&groups, &FirmwareBatchGroups::groupCurrent);
        QSignalSpy ended(&groups, &FirmwareBatchGroups::updateEnded);

        groups.start(0);
        QCOMPARE(ended.size(), 1);
        QCOMPARE(current.size(), 2);
        QCOMPARE(results.size(), 2);
        QCOMPARE(results.at(0).at(1).value<DeviceItem *>(), unreachable);
        QCOMPARE(results.at(1).at(1).value<DeviceItem *>(), otherType);
        for (int i = 0; i < 2; ++i) {
            const FirmwareBatchGroups::Group &group = groups.groups().at(i);
            QCOMPARE(results.at(i).at(0).toInt(), i);
            QVERIFY(!results.at(i).at(2).toBool());
            QCOMPARE(group.state, int(FirmwareBatchGroups::Group::LastFailed));
            QCOMPARE(group.failed, QList<int>{group.liveDevices().first()->deviceId()});
            QVERIFY(group.updated.isEmpty());
        }
        QVERIFY(!groups.isUpdating());
        QVERIFY(!groups.isUpdateBusy());
        QVERIFY(queue.pending.isEmpty()); // nothing asked of the master
    }

    // Before the master's own images: an older master of the first model
    // announces its readiness and is waited for; any other has its automatic
    // update switched off. The configuration is saved first before the
    // kernel or a core image of this master's model.
    void masterImages_data()
    {
        QTest::addColumn<int>("masterType");
        QTest::addColumn<int>("hardware");
        QTest::addColumn<bool>("waits");
        QTest::addColumn<QList<int>>("backedUp"); // of the image types 0, 1, 40, 41, 44, 45
        QTest::newRow("second model") << 40 << 14 << false << QList<int>{41, 44, 45};
        QTest::newRow("first model") << 0 << 9 << false << QList<int>{1, 45};
        QTest::newRow("first model, hardware 6") << 0 << 6 << true << QList<int>{1, 45};
    }
    void masterImages()
    {
        QFETCH(int, masterType);
        QFETCH(int, hardware);
        QFETCH(bool, waits);
        QFETCH(QList<int>, backedUp);
        hubroInfo_t record = healthyRecord();
        record.bDevType = quint8(masterType);
        record.bHWVer = quint8(hardware);
        HubroItem master(record, false);
        ScriptedLink link(FirmwareUploadManager::instance());
        FirmwareBatchRun run;
        run.setMaster(&master);
        FirmwareBatchMaster &masterSide = *run.parts().master;
        masterSide.prepareMasterUploads();
        const QList<QByteArray> switches = link.sentOfType(PT_AUTO_UPDATES_EN);
        QCOMPARE(switches.isEmpty(), waits);
        if (!waits)
            QCOMPARE(switches.first(), QByteArray("\x00", 1).prepend(char(PT_AUTO_UPDATES_EN)));
        QList<int> backups;
        for (const int type : {0, 1, 40, 41, 44, 45})
            if (masterSide.needsBackup(image(quint16(type))))
                backups << type;
        QCOMPARE(backups, backedUp);
        QVERIFY(!masterSide.needsBackup(pVORL()));
    }

    // Each upload takes the line limit of the link in use; the run passes
    // on what the upload manager reports.
    void uploadTakesTheLinksLineLimit_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("serial") << int(Serial);
        QTest::newRow("Bluetooth") << int(Bluetooth);
        QTest::newRow("controller bus") << int(Kastrel);
    }
    void uploadTakesTheLinksLineLimit()
    {
        QFETCH(int, kind);
        ScriptedLink link(FirmwareUploadManager::instance());
        FirmwareUploadManager::instance()->setMaxLineLength(1);
        FirmwareBatchRun run;
        FirmwareBatchMaster &masterSide = *run.parts().master;
        masterSide.setConnectionKind(ConnectionType(kind));
        QSignalSpy started(FirmwareUploadManager::instance(), &FirmwareUploadManager::uploadStarted);
        QSignalSpy told(&masterSide, &FirmwareBatchMaster::uploadStarted); // what the dock hears
        const pVORL firmware = image(4);
        masterSide.upload(firmware);
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.first().first().value<pVORL>(), firmware);
        QCOMPARE(FirmwareUploadManager::instance()->maxLineLength(),
                 FirmwareUploadManager::maxLineLengthFor(ConnectionType(kind)));
        QCOMPARE(started.size(), 1);
        QCOMPARE(started.first().first().value<pVORL>(), firmware);
        QCOMPARE(link.sentOfType(PT_FW_UPLOAD_START).size(), 1);
    }
};

QTEST_MAIN(FirmwareBatchRunTest)
#include "tst_firmwarebatchrun.moc"
