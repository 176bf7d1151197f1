// The batch update window: the saved-firmware view, loading and classifying
// containers, the rows, extensions and drops, and the requests "Update" sends.
#include "compositeupdate.h"
#include "containerbuilder.h"
#include "deviceitem.h"
#include "droppedfiles.h"
#include "hubroitem.h"
#include "masterbench.h"
#include "screenshot.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Builds one device record for the bench. The radio number also serves as the wireloop address and
// sets the serial number; radio 3, for example, gets serial 1003. The link state defaults to 2,
// while the bench passes 0 for the device it lists as offline.
std::unique_ptr<DeviceItem> device(quint8 radio, quint8 type, quint16 firmware, quint8 link = 2)
{
    deviceInfo_t info;
    info.radioAddress = radio;
    info.wireloopAddress = radio;
    info.serialNumber = 1000u + radio;
    info.deviceType = type;
    info.hardwareVersion = 0x0100;
    info.firmwareVersion = firmware;
    info.linkState = link;
    return std::make_unique<DeviceItem>(info, false);
}

// Describes the firmware the master reports as saved in its flash. It always uses hardware 0x0100
// and one fixed build time, so two headers differ only in device type and firmware number.
HUBRO32BootSectionHeader_t savedFor(quint16 type, quint16 firmware)
{
    HUBRO32BootSectionHeader_t h;
    h.deviceType = type;
    h.hardwareVersion = 0x0100;
    h.firmwareVersion = firmware;
    h.buildTime = 1700000000u;
    return h;
}

// A container for type `type`, hardware 1.2, firmware `firmware`, build number 0.
ContainerBuilder container(quint16 type, quint16 firmware, quint32 built = 1700000000u)
{
    // The single record at 0x1000 holds the decimal type followed by the decimal firmware number.
    // Type 4 with firmware 0x0107, for example, gives "4" + "263". Containers that differ in type
    // or firmware therefore carry different data, and two calls with equal arguments produce equal
    // bytes.
    ContainerBuilder b;
    b.type(type).record(recordV1(0x1000, QByteArray::number(type) + QByteArray::number(firmware)));
    b.firmware(firmware).build(0).builtAt(built);
    return b;
}

// Owns everything one test needs: a temporary directory for container files, the master and its
// devices, and the window under test. The destructor deletes the window before the master and
// devices are destroyed, so the window never outlives the items it points to.
struct Bench
{
    Bench()
    {
        // The master is built from the healthy status record, and every window opened with a
        // master shares this one item.
        hubroInfo_t status = healthyRecord(); // type 40, hardware 14
        master = std::make_unique<HubroItem>(status, false);
        // Of these four devices, only radios 3 and 5 are online devices of type 4, so only they
        // can appear in a type-4 view.
        devices.push_back(device(3, 4, 0x0105));  // older: level 3
        devices.push_back(device(5, 4, 0x0106));  // same: level 2
        devices.push_back(device(7, 4, 0x0105, 0)); // offline
        devices.push_back(device(9, 7, 0x0105));  // another type
    }
    // Skips null slots, so a device freed with reset() disappears from the list handed to the
    // window while its position in the vector stays the same.
    QList<DeviceItem *> list() const
    {
        QList<DeviceItem *> l;
        for (const auto &d : devices)
            if (d)
                l << d.get();
        return l;
    }
    // Builds the window either with the master and the current device list, or with neither. The
    // guard tracks the last window built, and Bench deletes that window in its destructor.
    CompositeUpdate *window(const HUBRO32BootSectionHeader_t &saved = HUBRO32BootSectionHeader_t(),
                            bool withMaster = true)
    {
        auto *w = withMaster ? new CompositeUpdate(saved, list(), master.get())
                             : new CompositeUpdate(saved, {}, nullptr);
        guard = w;
        return w;
    }
    // Writes the containers back to back, each followed by the end-of-container separator line,
    // and returns the path inside the temporary directory. One file can therefore hold several
    // containers, as the loader expects.
    QString file(const QString &name, const QList<ContainerBuilder> &containers)
    {
        QByteArray bytes;
        for (const ContainerBuilder &c : containers)
            bytes += c.bytes() + "\n---END_OF_VORL---\n";
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    // Looks up a child widget of the current window by object name. window() must have been called
    // first, because the lookup goes through the guard.
    template<class T>
    T *find(const char *name) const
    {
        return guard->findChild<T *>(QLatin1String(name));
    }
    QTableWidget *firmwares() const { return find<QTableWidget>("twFirmwares"); }
    QTableWidget *deviceTable() const { return find<QTableWidget>("twDevices"); }
    // Collects the first-column text of each device row, which is the radio number, for example
    // {"3", "5"}.
    QStringList deviceRows() const
    {
        QStringList rows;
        for (int row = 0; row < deviceTable()->rowCount(); ++row)
            rows << deviceTable()->item(row, 0)->text();
        return rows;
    }
    // Ticks or unticks each row whose first column matches the radio number. It then processes
    // pending events so the window has reacted to the tick before the caller inspects it.
    void checkDevice(int radio, Qt::CheckState state) const
    {
        for (int row = 0; row < deviceTable()->rowCount(); ++row)
            if (deviceTable()->item(row, 0)->text() == QString::number(radio))
                deviceTable()->item(row, 0)->setCheckState(state);
        QCoreApplication::processEvents();
    }

    // A window already deleted elsewhere leaves the guard null, and it is then not deleted a
    // second time.
    ~Bench()
    {
        if (guard)
            delete guard.data();
    }

    // The directory is removed when the bench goes, along with every file written through file().
    QTemporaryDir dir;
    std::unique_ptr<HubroItem> master;
    std::vector<std::unique_ptr<DeviceItem>> devices;
    // A QPointer, so it becomes null if the window is destroyed by any other path.
    QPointer<CompositeUpdate> guard;
};

} // namespace

class CompositeUpdateTest : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before any test, so the spies can carry the device lists and firmware maps that
    // the signals send.
    void initTestCase() { registerFirmwareMetaTypes(); }

    // With a saved type-4 image at 0x0106, device 3 (0x0105) is older and is preselected. Device 5
    // already runs 0x0106 and is listed but left unticked, so the single firmware row is partly
    // checked.
    void savedFirmwareView()
    {
        Bench b;
        MessageBoxRecorder boxes;
        CompositeUpdate *w = b.window(savedFor(4, 0x0106));
        // The comparison is retried because the rows may be filled only once the event loop has
        // run.
        QTRY_COMPARE(b.deviceTable()->rowCount(), 2); // online devices of the type only
        QCOMPARE(b.find<QLabel>("lblDeviceCount")->text(), QStringLiteral("1/2"));
        QCOMPARE(b.firmwares()->rowCount(), 1);
        QCOMPARE(b.firmwares()->item(0, 0)->checkState(), Qt::PartiallyChecked);
        QCOMPARE(b.find<QLabel>("lblFirmwareCount")->text(), QStringLiteral("1/1"));

        // Only the newer device: sent without a question.
        QSignalSpy internal(w, &CompositeUpdate::internalUpdate);
        // No chosen device already runs the saved firmware, so no question is asked and exactly
        // device 3 is sent.
        w->startUpdate();
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(internal.size(), 1);
        QCOMPARE(internal.at(0).at(0).value<QList<DeviceItem *>>(), QList<DeviceItem *>{b.devices[0].get()});
    }

    // Each row is one answer to the outdated-device question.
    void savedFirmwareOutdatedQuestion_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << int(QMessageBox::Yes);
        QTest::newRow("no") << int(QMessageBox::No);
    }
    // Ticking device 5, which already runs the saved firmware, makes the selection outdated. The
    // question must default to No for both Enter and Escape. A Yes sends both devices; a No sends
    // nothing and leaves the window open.
    void savedFirmwareOutdatedQuestion()
    {
        QFETCH(int, answer);
        Bench b;
        MessageBoxRecorder boxes;
        CompositeUpdate *w = b.window(savedFor(4, 0x0106));
        QTRY_COMPARE(b.deviceTable()->rowCount(), 2);
        b.checkDevice(5, Qt::Checked);
        QCOMPARE(w->preselected().size(), 2);
        QSignalSpy internal(w, &CompositeUpdate::internalUpdate);
        boxes.answer(answer);
        w->startUpdate();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Attention! Updating"));
        QCOMPARE(boxes.last().defaultButton, QMessageBox::No);
        QCOMPARE(boxes.last().escapeButton, QMessageBox::No);
        QCOMPARE(internal.size(), answer == QMessageBox::Yes ? 1 : 0);
        if (answer == QMessageBox::Yes)
            QCOMPARE(internal.at(0).at(0).value<QList<DeviceItem *>>().size(), 2);
        else
            QVERIFY(b.guard);
    }

    // Two hardware values in the saved header that the window treats as no saved image at all.
    void noSavedFirmware_data()
    {
        QTest::addColumn<quint16>("hardware");
        QTest::newRow("hardware 0") << quint16(0);
        QTest::newRow("hardware 0x00FF") << quint16(0x00FF);
    }
    // Only the hardware field is set; the remaining fields keep their default values.
    void noSavedFirmware()
    {
        QFETCH(quint16, hardware);
        Bench b;
        HUBRO32BootSectionHeader_t none;
        none.hardwareVersion = hardware;
        b.window(none);
        QCOMPARE(b.find<QLineEdit>("leFilename")->text(), QStringLiteral("There is no saved firmware in flash"));
    }

    // The first file holds a device firmware (type 4), a type the window does not list (37) and a
    // master section (40). The second file repeats the type-4 container.
    void loadClassifiesContainers()
    {
        Bench b;
        MessageBoxRecorder boxes;
        CompositeUpdate *w = b.window();
        const QString first = b.file(QStringLiteral("a.vorl"),
                                     {container(4, 0x0107), container(37, 0x0100), container(40, 0x0200)});
        // The same firmware again in another file: one row only.
        const QString second = b.file(QStringLiteral("b.VoRl"), {container(4, 0x0107)});
        // Both files load without any message box, even though they share a container.
        QVERIFY(w->loadFirmwareFiles({first, second}));
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(b.find<QLineEdit>("leFilename")->text(), QStringLiteral("2 files"));
        // The type-40 container is the only master section.
        QCOMPARE(w->masterSectionKeys().size(), 1);
        QCOMPARE(w->deviceFirmwareKeys().size(), 2); // two containers, equal headers
        QCOMPARE(w->loadedFirmwares().size(), 4);    // type 37 is kept but ignored
        QCOMPARE(b.firmwares()->rowCount(), 2);
        // The master section is listed in the first row and the device firmware in the second.
        QCOMPARE(b.firmwares()->item(0, 0)->text(), QStringLiteral("HUBRO125 RADIO"));
        // Both type-4 devices run firmware older than 0x0107 (0x0105 and 0x0106), so both are
        // chosen and the row is fully checked.
        QCOMPARE(b.firmwares()->item(1, 0)->checkState(), Qt::Checked); // device 3 preselected... and 5
        // The build time: a date, then a time written with colons.
        QCOMPARE(b.firmwares()->item(1, 4)->text(),
                 QDateTime::fromSecsSinceEpoch(1700000000).toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")));
        QCOMPARE(w->preselected().size(), 2);
        // Loading files moves the window from the saved-firmware view into package mode.
        QCOMPARE(w->updateMode(), int(CompositeUpdate::PackageMode));
    }

    // Each row gives the file names passed in, whether loading should succeed and the text of the
    // first message box.
    void extensionsAndBrokenFiles_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QString>("box");
        // A call in which no file ends in .vorl fails outright. A mix of .vorl and other files
        // loads the .vorl files and only warns.
        QTest::newRow("no vorl") << QStringList{"a.txt"} << false << "Unsupported extensions of files.";
        QTest::newRow("some other") << QStringList{"a.vorl", "b.bin"} << true
                                    << "There are unsupported extensions of files.";
        QTest::newRow("missing file") << QStringList{"gone.vorl"} << false << "Error loading firmware";
        QTest::newRow("broken file") << QStringList{"broken.vorl"} << false << "Wrong VORL file format";
    }
    // Paths are built from the names: "gone.vorl" is never written, "broken.vorl" gets a spoiled
    // header checksum, and every other name gets one valid type-4 container.
    void extensionsAndBrokenFiles()
    {
        QFETCH(QStringList, names);
        QFETCH(bool, loaded);
        QFETCH(QString, box);
        Bench b;
        MessageBoxRecorder boxes;
        CompositeUpdate *w = b.window();
        QStringList paths;
        for (const QString &name : names) {
            if (name == QLatin1String("gone.vorl"))
                paths << b.dir.filePath(name);
            else if (name == QLatin1String("broken.vorl"))
                paths << b.file(name, {ContainerBuilder().type(4).spoilHeaderSum()});
            else
                paths << b.file(name, {container(4, 0x0107)});
        }
        QCOMPARE(w->loadFirmwareFiles(paths), loaded);
        // Only the first message box is checked; later boxes are allowed.
        QVERIFY(boxes.count() >= 1);
        // A text holding %1 is matched only up to that placeholder. None of the rows above contain
        // one, so the exact comparison is the branch taken.
        if (box.contains(QLatin1String("%1")))
            QVERIFY2(boxes.requests().first().text.startsWith(box.left(box.indexOf(QLatin1String("%1")))),
                     qPrintable(boxes.requests().first().text));
        else
            QCOMPARE(boxes.requests().first().text, box);
    }

    // Each container the reader refuses: the box names the file and the
    // reason, and nothing is listed.
    void brokenContainersNameTheReason_data()
    {
        // The kind selects how the file is damaged, the text is the box's main line, and the
        // reason is its informative text. Any %1 in the reason stands for the file path.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reason");
        QTest::newRow("header sum") << "header sum" << "Wrong VORL file format" << "x.vorl: Header crc is broken";
        QTest::newRow("short header") << "short header" << "Wrong VORL file format" << "x.vorl: Header is too short";
        QTest::newRow("data sum") << "data sum" << "Wrong VORL file format"
                                  << "x.vorl: CRC Check error for firmware: Device: Zentar-TEST, HW:1.2";
        QTest::newRow("bad line") << "bad line" << "Wrong VORL file format"
                                  << "x.vorl: Data record in line 4 is too short";
        QTest::newRow("empty piece") << "empty piece" << "Wrong VORL file format"
                                     << "x.vorl: Empty firmware in combined file";
        // The file is one byte longer than the limit named in the reason: 16 × 1024 × 1024 + 1 =
        // 16777217 bytes.
        QTest::newRow("size limit") << "size limit" << "Error loading firmware"
                                    << "x.vorl: Cannot open file\nThe file %1 is too large: more than 16777216 bytes";
        QTest::newRow("folder") << "folder" << "Error loading firmware" << "x.vorl: Cannot open file\n%1 is not a regular file";
        QTest::newRow("missing") << "missing" << "Error loading firmware"
                                 << "x.vorl: Cannot open file\nCannot open the file %1: No such file or directory";
        // Read without a fault but with nothing to send: not "incompatible".
        QTest::newRow("empty file") << "empty file" << "No firmware in the file"
                                    << "x.vorl: the file holds no firmware";
        QTest::newRow("no data line") << "no data line" << "No firmware in the file"
                                      << "x.vorl: the file holds no firmware";
        QTest::newRow("text lines, none given") << "no text line" << "No firmware in the file"
                                                << "x.vorl: the file holds no firmware";
    }
    // Each kind gives exactly one box, no firmware rows and no loaded firmware. The "empty piece"
    // file shows that one refused piece discards the valid containers around it as well.
    void brokenContainersNameTheReason()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(QString, reason);
        Bench b;
        MessageBoxRecorder boxes;
        CompositeUpdate *w = b.window();
        // The file always has the same name, so the expected reasons can start with "x.vorl:".
        const QString path = b.dir.filePath(QStringLiteral("x.vorl"));
        const ContainerBuilder good = container(4, 0x0107);
        QByteArray bytes;
        // Each damaged file starts from the same valid type-4 container and changes one thing.
        if (kind == QLatin1String("header sum"))
            bytes = ContainerBuilder(good).spoilHeaderSum().bytes();
        else if (kind == QLatin1String("short header"))
            bytes = ContainerBuilder(good).headerLine(QByteArray(20, '\x01')).bytes();
        else if (kind == QLatin1String("data sum"))
            bytes = ContainerBuilder(good).spoilFirmwareSum().bytes();
        else if (kind == QLatin1String("bad line"))
            bytes = ContainerBuilder(good).record("\x01").bytes();
        else if (kind == QLatin1String("empty piece"))
            bytes = good.bytes() + "\n---END_OF_VORL---\n\n---END_OF_VORL---\n" + good.bytes();
        else if (kind == QLatin1String("no data line"))
            bytes = ContainerBuilder().type(4).bytes() + "\n---END_OF_VORL---\n" + ContainerBuilder().type(7).bytes();
        else if (kind == QLatin1String("no text line"))
            bytes = ContainerBuilder().type(59).bytes();
        // The file is written only for the kinds that have content. "size limit" is stretched past
        // the limit, "folder" is a directory under the file's name, and "missing" writes nothing
        // at all.
        if (kind == QLatin1String("size limit")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.write(good.bytes()) > 0);
            QVERIFY(file.resize(16 * 1024 * 1024 + 1)); // sparse: quick to make
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir(b.dir.path()).mkdir(QStringLiteral("x.vorl")));
        } else if (kind != QLatin1String("missing")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(bytes), qint64(bytes.size()));
        }
        QVERIFY(!w->loadFirmwareFiles({path}));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, text);
        // The path is filled in only where the expected reason names the file itself.
        QCOMPARE(boxes.last().informativeText, reason.contains(QLatin1String("%1")) ? reason.arg(path) : reason);
        QCOMPARE(b.firmwares()->rowCount(), 0);
        QVERIFY(w->loadedFirmwares().isEmpty());
    }

    // A device goes while a view lists it: its row is never read through a
    // freed item (ticked before the window hears of it, then dropped when it
    // does), and "Update" sends only devices that are there.
    void deviceGoneInEachView_data()
    {
        // The same removal is checked in both the saved-firmware view and the package view.
        QTest::addColumn<bool>("saved");
        QTest::newRow("saved firmware") << true;
        QTest::newRow("package") << false;
    }
    // Both views offer firmware 0x0107, which is newer than what devices 3 and 5 run, so both
    // devices start out chosen.
    void deviceGoneInEachView()
    {
        QFETCH(bool, saved);
        Bench b;
        MessageBoxRecorder boxes;
        CompositeUpdate *w = b.window(saved ? savedFor(4, 0x0107) : HUBRO32BootSectionHeader_t());
        if (!saved)
            QVERIFY(w->loadFirmwareFiles({b.file(QStringLiteral("d.vorl"), {container(4, 0x0107)})}));
        QTRY_COMPARE(b.deviceRows(), (QStringList{"3", "5"}));
        QCOMPARE(w->preselected().size(), 2);

        // Device 3 is freed while its row is still shown. The ticks below go through that row, and
        // they must not reach the freed item.
        b.devices[0].reset(); // device 3: the window is not told yet
        b.checkDevice(3, Qt::Unchecked);
        b.checkDevice(3, Qt::Checked);
        b.checkDevice(5, Qt::Unchecked);
        b.checkDevice(5, Qt::Checked);
        // Device 3's row is still there, but the selection holds only the device that still
        // exists.
        QCOMPARE(w->preselected(), QList<DeviceItem *>{b.devices[1].get()});

        // b.list() now skips the freed slot, so the window is given only device 5.
        w->onDevicesChanged(b.list());
        QCOMPARE(b.deviceRows(), QStringList{"5"});
        QCOMPARE(b.find<QLabel>("lblDeviceCount")->text(), QStringLiteral("1/1"));
        QSignalSpy internal(w, &CompositeUpdate::internalUpdate);
        QSignalSpy batch(w, &CompositeUpdate::defaultUpdate);
        w->startUpdate();
        // In the saved view the devices go out through internalUpdate. In package mode they go
        // through the firmware map, whose first entry here is the type-4 firmware, because the
        // file has no master section.
        if (saved) {
            QCOMPARE(internal.size(), 1);
            QCOMPARE(internal.at(0).at(0).value<QList<DeviceItem *>>(), QList<DeviceItem *>{b.devices[1].get()});
        } else {
            QCOMPARE(batch.size(), 1);
            QCOMPARE(batch.at(0).at(0).value<FirmwareMap>().entries().first().second,
                     QList<DeviceItem *>{b.devices[1].get()});
        }
    }

    // The master goes and comes back (a reboot, a reconnection) while the
    // window is open: it lists nothing meanwhile, then matches the files or
    // the saved image against the new master and its devices.
    void masterGoneAndBack_data()
    {
        // A window opened without a master starts with an empty header, and its first sight of the
        // devices comes when the master arrives.
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("openedWithout"); // opened while no master was there
        QTest::newRow("saved firmware") << true << false;
        QTest::newRow("files") << false << false;
        QTest::newRow("saved firmware, opened without") << true << true;
        QTest::newRow("files, opened without") << false << true;
    }
    void masterGoneAndBack()
    {
        QFETCH(bool, saved);
        QFETCH(bool, openedWithout);
        Bench b;
        MessageBoxRecorder boxes;
        const HUBRO32BootSectionHeader_t header = saved ? savedFor(4, 0x0107) : HUBRO32BootSectionHeader_t();
        // Passing false opens the window with no devices and no master.
        CompositeUpdate *w = b.window(openedWithout ? HUBRO32BootSectionHeader_t() : header, !openedWithout);
        auto *filename = b.find<QLineEdit>("leFilename");
        if (!saved) {
            // Loading files with no master present leaves nothing to match the firmware against,
            // so the window reports it as incompatible.
            QVERIFY(w->loadFirmwareFiles({b.file(QStringLiteral("m.vorl"), {container(4, 0x0107)})}));
            if (openedWithout) {
                QCOMPARE(boxes.count(), 1);
                QCOMPARE(boxes.last().text, QStringLiteral("Incompatible firmware(s)."));
            }
        }
        if (!openedWithout) {
            QTRY_COMPARE(b.deviceRows(), (QStringList{"3", "5"}));
            // The reboot: the devices and the master go.
            w->onDevicesChanged({});
            w->setMaster(nullptr);
            w->setSavedHeader(HUBRO32BootSectionHeader_t());
            QCOMPARE(b.deviceRows(), QStringList());
            QCOMPARE(b.firmwares()->rowCount(), 0);
            QCOMPARE(b.find<QLabel>("overlayLabel")->text(), QStringLiteral("The master is not connected"));
            boxes.clear();
            w->startUpdate();
            QCOMPARE(boxes.count(), 1);
            QCOMPARE(boxes.last().title, QStringLiteral("Device update failed"));
            // The old items are freed only after the window has been told they are gone. They are
            // then replaced by new objects with the same addresses.
            b.devices.clear();
            b.master.reset();
            b.master = std::make_unique<HubroItem>(healthyRecord(), false);
            b.devices.push_back(device(3, 4, 0x0105));
            b.devices.push_back(device(5, 4, 0x0106));
        }
        // The master back, as the dock hands it over: master, devices one by one, header.
        boxes.clear();
        w->setMaster(b.master.get());
        // The list grows one device per call, first [3] and then [3, 5], as the devices arrive one
        // by one.
        QList<DeviceItem *> arrived;
        for (DeviceItem *d : b.list()) {
            arrived << d;
            w->onDevicesChanged(arrived);
        }
        w->setSavedHeader(header);
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(b.deviceRows(), (QStringList{"3", "5"}));
        QCOMPARE(b.firmwares()->rowCount(), 1);
        // The filename field no longer carries the colour that marks it as not matching.
        QVERIFY(!filename->styleSheet().contains(QLatin1String("255, 200, 200")));
        b.checkDevice(5, Qt::Unchecked);
        QSignalSpy internal(w, &CompositeUpdate::internalUpdate);
        QSignalSpy batch(w, &CompositeUpdate::defaultUpdate);
        w->startUpdate();
        // value() returns an empty default when no signal was emitted, so a missing signal fails
        // the comparison below without reading past the end of the spy.
        const QList<DeviceItem *> sent = saved ? internal.value(0).value(0).value<QList<DeviceItem *>>()
                                               : batch.value(0).value(0).value<FirmwareMap>().entries().value(0).second;
        QCOMPARE(sent, QList<DeviceItem *>{b.devices[0].get()});
    }

    // A tick is handled once the event loop turns (where the window used to
    // turn it itself): the master and its devices going before then leave
    // no row for it, and "Update" says there is nothing to send.
    void tickOutlivedByItsRow()
    {
        // Ticks on the master row and the device row are set. Before any event is processed, the
        // master and devices are reported gone and freed, so the ticks are handled only after
        // their rows have left.
        Bench b;
        MessageBoxRecorder boxes;
        CompositeUpdate *w = b.window();
        QVERIFY(w->loadFirmwareFiles({b.file(QStringLiteral("t.vorl"), {container(40, 0x0200), container(4, 0x0107)})}));
        QCOMPARE(b.firmwares()->rowCount(), 2);
        QSignalSpy batch(w, &CompositeUpdate::defaultUpdate);
        // Unticking the device row and ticking the master row both leave work for the event loop.
        b.firmwares()->item(1, 0)->setCheckState(Qt::Unchecked);
        b.firmwares()->item(0, 0)->setCheckState(Qt::Checked);
        w->onDevicesChanged({});
        w->setMaster(nullptr);
        b.devices.clear();
        b.master.reset();
        QCoreApplication::processEvents();
        QCOMPARE(b.firmwares()->rowCount(), 0);
        QCOMPARE(b.deviceRows(), QStringList());
        QCOMPARE(b.find<QLabel>("overlayLabel")->text(), QStringLiteral("The master is not connected"));
        QCOMPARE(boxes.count(), 0);
        // With no rows left, "Update" only reports the failure and no firmware map is emitted.
        w->startUpdate();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Device update failed"));
        QCOMPARE(batch.size(), 0);
    }

    // Matching ignores case and an optional leading dot, and looks only at the last suffix.
    // "e.vorl.txt" therefore does not count as VORL, and "notasim" has no suffix at all.
    void filesByExtension()
    {
        const QStringList files{"a.vorl", "B.VoRl", "c.conf", "d.sim", "notasim", "e.vorl.txt"};
        QCOMPARE(filesWithExtension(files, QStringLiteral("VORL")), (QStringList{"a.vorl", "B.VoRl"}));
        QCOMPARE(filesWithExtension(files, QStringLiteral("CONF")), QStringList{"c.conf"});
        QCOMPARE(filesWithExtension(files, QStringLiteral(".SIM")), QStringList{"d.sim"});
    }

    // Package mode: the map holds each checked firmware with its devices; the
    // outdated question counts the outdated devices of every device firmware.
    void packageRun_data()
    {
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<int>("questions");
        // Each Yes keeps one device firmware, and a "to all" answer covers both questions: yes,yes
        // gives 1 + 2 entries, and no,no gives the master section alone.
        QTest::addColumn<int>("entries"); // the master section always goes
        QTest::newRow("yes, yes") << QList<int>{QMessageBox::Yes, QMessageBox::Yes} << 2 << 3;
        QTest::newRow("no, yes") << QList<int>{QMessageBox::No, QMessageBox::Yes} << 2 << 2;
        QTest::newRow("no, no") << QList<int>{QMessageBox::No, QMessageBox::No} << 2 << 1;
        QTest::newRow("yes to all") << QList<int>{QMessageBox::YesToAll} << 1 << 3;
        QTest::newRow("no to all") << QList<int>{QMessageBox::NoToAll} << 1 << 1;
    }
    // The file's type-4 and type-6 images equal what devices 5 and 11 already run. Device 12 runs
    // an older image than the file's type-6 image, and device 3 runs an older image than the
    // file's type-4 image.
    void packageRun()
    {
        QFETCH(QList<int>, answers);
        QFETCH(int, questions);
        QFETCH(int, entries);
        Bench b;
        // Type 6: 11 runs the file's firmware (outdated), 12 an older one.
        b.devices.push_back(device(11, 6, 0x0200));
        b.devices.push_back(device(12, 6, 0x0100));
        MessageBoxRecorder boxes;
        CompositeUpdate *w = b.window();
        const QString path = b.file(QStringLiteral("p.vorl"), {container(40, 0x0200), container(4, 0x0106),
                                                               container(6, 0x0200)});
        QVERIFY(w->loadFirmwareFiles({path}));
        QCOMPARE(b.firmwares()->rowCount(), 3);
        // Every firmware and every online device chosen, the outdated 5 and 11 too.
        b.find<QPushButton>("pbSelectAll")->click();
        QCoreApplication::processEvents();
        QCOMPARE(w->preselected().size(), 5);
        // The answers are queued in order, one for each question box.
        for (int answer : answers)
            boxes.answer(answer);
        QSignalSpy sent(w, &CompositeUpdate::defaultUpdate);
        w->startUpdate();
        int outdated = 0;
        // Only the outdated-question boxes are counted, and each of them must offer both "to all"
        // buttons.
        for (const auto &r : boxes.requests())
            if (r.title == QLatin1String("Attention! Updating")) {
                ++outdated;
                // Two outdated devices over both device firmwares: "to all" is offered.
                QVERIFY2(r.buttons.testFlag(QMessageBox::YesToAll) && r.buttons.testFlag(QMessageBox::NoToAll),
                         qPrintable(r.text));
                // Neither "to all" answers Enter or Escape: No does.
                QCOMPARE(r.defaultButton, QMessageBox::No);
                QCOMPARE(r.escapeButton, QMessageBox::No);
            }
        QCOMPARE(outdated, questions);
        QCOMPARE(sent.size(), 1);
        const FirmwareMap map = sent.at(0).at(0).value<FirmwareMap>();
        QCOMPARE(map.size(), entries);
        // The master section comes first, and its only device is the master.
        QCOMPARE(map.entries().first().second, QList<DeviceItem *>{b.master.get()});
        if (entries >= 2)
            QCOMPARE(map.entries().at(1).second.size(), 2); // 3 and 5 for the type-4 firmware
    }

    // The window is shown with a master row and a device row loaded, the device row selected, and
    // a fixed size, so the image comes out the same each time.
    void screenshotOfTheWindow()
    {
        Bench b;
        MessageBoxRecorder boxes;
        CompositeUpdate *w = b.window();
        const QString path = b.file(QStringLiteral("s.vorl"), {container(40, 0x0200), container(4, 0x0107)});
        QVERIFY(w->loadFirmwareFiles({path}));
        b.firmwares()->selectRow(1);
        w->resize(1100, 500);
        w->show();
        screenshot(w, QStringLiteral("batch-window.png"));
    }
};

// Builds a main() that runs every private slot of the class as a test.
QTEST_MAIN(CompositeUpdateTest)
#include "tst_compositeupdate.moc"
