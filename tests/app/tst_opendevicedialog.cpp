// The open-device dialog: entries made from discovered masters, the agents run
// one at a time, Bluetooth entries and their advertisements, opening a file,
// and the real serial agent finding a master on a pseudo-terminal.
#include "appglobals.h"
#include "blelibraries.h"
#include "bluetoothdevicediscoveryagent.h"
#include "fakeagents.h"
#include "mastersim.h"
#include "connectionfixture.h"
#include "hubroitem.h"
#include "mainwindow.h"
#include "opendevicedialog.h"
#include "serialdevicediscoveryagent.h"
#include "serialportlist.h"
#include "settings.h"
#include "testsupport.h"

#include <QDir>
#include <memory>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {
// Builds the record the fake serial or wired-bus agent reports. Only the fields the data rows vary
// are set here. passwordEnabled and updateMode keep DiscoveredDevice's defaults unless a test
// changes them afterwards, as agentsRunOneAfterTheOther and the "updating its firmware" row do.
DiscoveredDevice portMaster(ConnectionType type, const QString &address, quint8 deviceType, quint32 serial,
                            const QVersionNumber &hardware, quint8 modules)
{
    DiscoveredDevice device;
    device.connectionType = type;
    device.address = address;
    device.deviceType = deviceType;
    device.serialNumber = serial;
    device.hardwareVersion = hardware;
    device.modules = modules;
    return device;
}

// Gives a Bluetooth master record with no serial number set. bluetoothEntries shows that such an
// entry is listed but hidden until an advertisement supplies one.
DiscoveredDevice bleMaster()
{
    DiscoveredDevice device;
    device.connectionType = Bluetooth;
    device.deviceType = 141;
    device.modules = DiscoveredDevice::bluetooth;
    device.address = QStringLiteral("C0:FF:EE:00:00:01");
    return device;
}

// Finds the list by its object name. If no child has that name, the result is null and every test
// that dereferences it fails there.
QListWidget *list(OpenDeviceDialog &dialog)
{
    return dialog.findChild<QListWidget *>(QStringLiteral("lwDevices"));
}

// Finds a button by object name. As with list(), a renamed button gives null, so the name passed
// must match the dialog's object name exactly.
QPushButton *button(OpenDeviceDialog &dialog, const char *name)
{
    return dialog.findChild<QPushButton *>(QString::fromLatin1(name));
}

// Only entries shown to the user count here. Bluetooth entries still hidden for want of a serial
// number are left out, so list()->count() and this list can differ.
QStringList visibleTexts(OpenDeviceDialog &dialog)
{
    return visibleEntries(dialog);
}

// The dialog's own serial agent; the system lists no port at all.
void onlyTypedPorts()
{
    // The factory gives the dialog the real serial agent and no wired-bus or Bluetooth agent. The
    // port lister returns an empty list, so any master found must come from a path typed into the
    // dialog.
    OpenDeviceDialog::setAgentFactory([] {
        OpenDeviceDialog::Agents made;
        made.serial = new SerialDeviceDiscoveryAgent;
        return made;
    });
    setSerialPortLister([] { return QList<SerialPortEntry>(); });
}

} // namespace

class OpenDeviceDialogTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeAgents> fakes;
    // The names the fake agents append as each one starts, in start order. Tests read it right
    // after each finish() to see which agent the dialog started next.
    QStringList &order() { return fakes->order; }

    // The old set is destroyed before the new one is made, so the two never exist together. With
    // bluetooth false, only "kastrel" and "serial" run, as withoutBluetoothTheLogSaysSo expects.
    void useFakes(bool bluetooth)
    {
        fakes.reset();
        fakes = std::make_unique<FakeAgents>(bluetooth);
    }

private slots:
    // Runs once before all tests, so every dialog built later can name the models, for example
    // "Zentar-HUBRO125".
    void initTestCase()
    {
        initTestResources();
        registerDeviceModelNames();
    }
    // Each test starts with fakes that have no Bluetooth agent and with no typed ports kept from
    // an earlier test.
    void init()
    {
        useFakes(false);
        // A pseudo-terminal's path comes back for the next fake master.
        appSettings.remove(QLatin1String(SettingsKey::TypedPorts));
    }
    // The port lister is reset to null so that a lister installed by one test does not reach the
    // next one.
    void cleanup()
    {
        fakes.reset();
        setSerialPortLister(nullptr);
    }

    // Each row gives one record from the serial agent, the texts it shows, and the MasterTypeRole
    // of each resulting row. The "modules" value decides how many rows one record makes: on the
    // wired bus, 3 gives two rows (types 0 and 1) and 2 gives only the type-1 row.
    void entriesOfAPortMaster_data()
    {
        QTest::addColumn<DiscoveredDevice>("device");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<int>>("types");

        const QVersionNumber none;
        // For device type 0 the hardware version picks the master type: version 6 or no version
        // gives 2, and version 7 gives 0. The text is the same in each case.
        QTest::newRow("32-device master, hardware 6")
            << portMaster(Serial, QStringLiteral("ttyUSB0"), 0, 4001, QVersionNumber(6), 1)
            << QStringList{QStringLiteral("ttyUSB0. Zentar-HUBRO32 (s/n: 4001)")} << QList<int>{2};
        QTest::newRow("32-device master, hardware 7")
            << portMaster(Serial, QStringLiteral("ttyUSB0"), 0, 4001, QVersionNumber(7), 1)
            << QStringList{QStringLiteral("ttyUSB0. Zentar-HUBRO32 (s/n: 4001)")} << QList<int>{0};
        QTest::newRow("32-device master, no version")
            << portMaster(Serial, QStringLiteral("ttyACM0"), 0, 4001, none, 1)
            << QStringList{QStringLiteral("ttyACM0. Zentar-HUBRO32 (s/n: 4001)")} << QList<int>{2};
        QTest::newRow("other model, old hardware")
            << portMaster(Serial, QStringLiteral("ttyUSB0"), 40, 7, QVersionNumber(2), 0)
            << QStringList{QStringLiteral("ttyUSB0. Zentar-HUBRO125 (s/n: 7)")} << QList<int>{0};
        // The address after the colon is shown as it stands in both entries. Both rows carry the
        // same record in RecordRole.
        QTest::newRow("master and wired side")
            << portMaster(Kastrel, QStringLiteral("ttyUSB1:127"), 40, 9, QVersionNumber(10), 3)
            << QStringList{QStringLiteral("ttyUSB1:127. Zentar-HUBRO125 (s/n: 9)"),
                           QStringLiteral("ttyUSB1:127. Zentar-TROMBEL (s/n: 9)")}
            << QList<int>{0, 1};
        QTest::newRow("wired side only")
            << portMaster(Kastrel, QStringLiteral("ttyUSB1:5"), 40, 9, QVersionNumber(10), 2)
            << QStringList{QStringLiteral("ttyUSB1:5. Zentar-TROMBEL (s/n: 9)")} << QList<int>{1};
        // A serial number of 0 on a port master is shown as "unknown" and stays visible, unlike a
        // Bluetooth entry with no serial number, which stays hidden.
        QTest::newRow("serial number unknown")
            << portMaster(Serial, QStringLiteral("ttyUSB0"), 40, 0, QVersionNumber(10), 1)
            << QStringList{QStringLiteral("ttyUSB0. Zentar-HUBRO125 (s/n: unknown)")} << QList<int>{0};
        QTest::newRow("Bluetooth module")
            << portMaster(Serial, QStringLiteral("ttyUSB0"), 141, 12, QVersionNumber(10), 5)
            << QStringList{QStringLiteral("ttyUSB0. Zentar-HUBRO125 exec. 01 (s/n: 12)")} << QList<int>{0};
        // updateMode 1 puts "- Updating firmware" after the model name. The zero serial number
        // still shows as "unknown".
        DiscoveredDevice updating = portMaster(Serial, QStringLiteral("ttyUSB0"), 0, 0, none, 3);
        updating.updateMode = 1;
        QTest::newRow("updating its firmware")
            << updating << QStringList{QStringLiteral("ttyUSB0. Zentar-HUBRO32 - Updating firmware (s/n: unknown)")}
            << QList<int>{0};
    }
    // The serial agent starts only once the wired-bus agent has finished, so its devices can still
    // be set after the dialog's constructor has begun the scan. QTRY_VERIFY lets the event loop
    // run both agents.
    void entriesOfAPortMaster()
    {
        QFETCH(DiscoveredDevice, device);
        QFETCH(QStringList, texts);
        QFETCH(QList<int>, types);

        OpenDeviceDialog dialog;
        fakes->serial->devices = {device};
        QTRY_VERIFY(!dialog.isScanning());
        QCOMPARE(visibleTexts(dialog), texts);
        for (int row = 0; row < types.size(); ++row) {
            QListWidgetItem *item = list(dialog)->item(row);
            QCOMPARE(item->data(OpenDeviceDialog::MasterTypeRole).toInt(), types.at(row));
            QCOMPARE(item->data(OpenDeviceDialog::RecordRole).value<DiscoveredDevice>(), device);
            // The icon marks a password-protected master. Each row has one exactly when the
            // record's passwordEnabled is set.
            QCOMPARE(item->icon().isNull(), !device.passwordEnabled);
        }
        // The first entry is chosen at once; the dialog hands it over.
        QCOMPARE(list(dialog)->currentRow(), 0);
        QVERIFY(button(dialog, "pbOpen")->isEnabled());
        QCOMPARE(dialog.selectedDevice(), device);
        // The type handed over is the one of row 0, because the first entry is selected as soon as
        // it appears.
        QCOMPARE(int(dialog.selectedMasterType()), types.first());
    }

    // All three agents hold their finish, so the test moves the scan on one agent at a time with
    // finish(). The QPointers become null if the dialog destroys the agents.
    void agentsRunOneAfterTheOther()
    {
        useFakes(true);
        auto *dialog = new OpenDeviceDialog;
        QPointer<FakeAgent> s = fakes->serial, k = fakes->kastrel;
        QPointer<FakeBleAgent> b = fakes->ble;
        for (FakeAgent *agent : {static_cast<FakeAgent *>(s), static_cast<FakeAgent *>(k),
                                 static_cast<FakeAgent *>(b)})
            agent->holdFinish = true;
        // A record with a password, so the icon check after the rescan can tell rows apart.
        DiscoveredDevice password = portMaster(Serial, QStringLiteral("ttyUSB0"), 40, 1, QVersionNumber(10), 1);
        password.passwordEnabled = true;
        // Started in the constructor: the wired bus first.
        QCOMPARE(order(), QStringList{QStringLiteral("kastrel")});
        QVERIFY(dialog->isScanning());
        QVERIFY(!button(*dialog, "pbRescan")->isEnabled());
        // Devices are set before the serial agent starts. Its entry is already listed right after
        // k->finish(), before the serial agent itself finishes.
        s->devices = {password};
        k->finish();
        QCOMPARE(order(), (QStringList{QStringLiteral("kastrel"), QStringLiteral("serial")}));
        QCOMPARE(list(*dialog)->count(), 1);
        // A Bluetooth agent is there: no warning about it.
        QVERIFY(dialog->findChild<QLabel *>(QStringLiteral("lblBLE")));
        // Bluetooth starts only after the serial agent finishes, and the dialog keeps scanning
        // until that third agent finishes too.
        s->finish();
        QCOMPARE(order().size(), 3);
        QCOMPARE(order().last(), QStringLiteral("bluetooth"));
        QVERIFY(dialog->isScanning());
        b->finish();
        QVERIFY(!dialog->isScanning());
        QVERIFY(button(*dialog, "pbRescan")->isEnabled());

        // A rescan clears the list and runs them all again; later entries
        // leave the selection where it is.
        s->devices = {password, portMaster(Serial, QStringLiteral("ttyUSB2"), 40, 2, QVersionNumber(10), 1)};
        button(*dialog, "pbRescan")->click();
        QCOMPARE(list(*dialog)->count(), 0);
        k->finish();
        QVERIFY(dialog->isScanning());
        QCOMPARE(list(*dialog)->count(), 2);
        QCOMPARE(list(*dialog)->currentRow(), 0);
        QVERIFY(!list(*dialog)->item(0)->icon().isNull());
        QVERIFY(list(*dialog)->item(1)->icon().isNull());

        // The agents go with the dialog.
        delete dialog;
        // All three pointers are null once the dialog is deleted, so the dialog owns the agents it
        // was given.
        QVERIFY(!s && !k && !b);
    }

    void emptyListSaysWhatItIsDoing()
    {
        useFakes(true);
        OpenDeviceDialog dialog;
        for (FakeAgent *agent : {static_cast<FakeAgent *>(fakes->serial), static_cast<FakeAgent *>(fakes->kastrel),
                                 static_cast<FakeAgent *>(fakes->ble)})
            agent->holdFinish = true;
        // Searching while nothing is listed, also while a Bluetooth entry waits hidden.
        QCOMPARE(dialog.searchStateText(), QStringLiteral("Searching for devices..."));
        fakes->kastrel->finish();
        fakes->serial->finish();
        // A Bluetooth master with no serial number is listed but hidden, so the list holds one
        // item yet the text still says the dialog is searching.
        emit fakes->ble->deviceDiscovered(bleMaster(), QStringLiteral("ble"), bleMaster().address, QStringLiteral("id1"));
        QCOMPARE(list(dialog)->count(), 1);
        QCOMPARE(dialog.searchStateText(), QStringLiteral("Searching for devices..."));
        // Nothing answered: said so once the search is over.
        emit fakes->ble->removeInactive();
        fakes->ble->finish();
        QVERIFY(!dialog.isScanning());
        QCOMPARE(dialog.searchStateText(), QStringLiteral("No device found"));

        // A master found: the list speaks for itself.
        fakes->serial->devices = {portMaster(Serial, QStringLiteral("ttyUSB0"), 40, 3, QVersionNumber(10), 1)};
        button(dialog, "pbRescan")->click();
        QCOMPARE(dialog.searchStateText(), QStringLiteral("Searching for devices..."));
        fakes->kastrel->finish(); // the serial agent starts and finds the master
        // The text is empty as soon as a visible entry exists, even though scanning is still going
        // on.
        QCOMPARE(dialog.searchStateText(), QString());
        fakes->serial->finish();
        fakes->ble->finish();
        QCOMPARE(dialog.searchStateText(), QString());
    }

    // The real Bluetooth agent finds its library writable by others: the
    // dialog says why no Bluetooth LE master can be listed, not only that
    // none was found.
    void aRefusedBluetoothLibraryIsSaid()
    {
        // Writes a small file under the library's name and makes it writable by everyone. The real
        // Bluetooth agent then declines to load it and logs the warning that is ignored below.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString library = dir.filePath(QStringLiteral("libLookout.so"));
        QFile file(library);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("\x7f" "ELF") == 4);
        file.close();
        QCOMPARE(::chmod(QFile::encodeName(library).constData(), 0777), 0);
        // These testing hooks point the library lookup at the temporary folder and force
        // availability to 1. The scope guard puts back the empty folder and -1 even when a check
        // fails and returns early.
        BleLibraries::setFolderForTesting(dir.path());
        BleLibraries::setAvailableForTesting(1);
        // The factory captures this so that the fake serial agent logs into order(). No wired-bus
        // agent is made, so only the serial and Bluetooth agents run.
        OpenDeviceDialog::setAgentFactory([this] {
            OpenDeviceDialog::Agents made;
            made.bluetooth = new BluetoothDeviceDiscoveryAgent;
            made.serial = new FakeAgent(QStringLiteral("serial"), &order());
            return made;
        });
        const auto restore = qScopeGuard([] {
            BleLibraries::setFolderForTesting(QString());
            BleLibraries::setAvailableForTesting(-1);
        });
        const QRegularExpression refusedWarning(QStringLiteral("^Bluetooth device discovery agent can't start"));
        // QTest::ignoreMessage covers one occurrence. The agent warns again on each run, so a
        // second ignoreMessage precedes the rescan.
        QTest::ignoreMessage(QtWarningMsg, refusedWarning);
        OpenDeviceDialog dialog;
        QLabel *said = dialog.findChild<QLabel *>(QStringLiteral("lblBleState"));
        QVERIFY(said);
        QTRY_VERIFY(!dialog.isScanning());
        // QString::arg replaces every %1, so the library path appears in both places in the
        // expected text.
        const QString why = QStringLiteral("Bluetooth LE masters cannot be listed: the library %1 was not loaded: %1 "
                                           "may be written by others than its owner. The library and the folders on "
                                           "the way to it must belong to you or to root, and nobody else may write "
                                           "to them.")
                                .arg(library);
        QCOMPARE(said->text(), why);
        QVERIFY(said->isVisibleTo(&dialog));
        QCOMPARE(dialog.searchStateText(), QStringLiteral("No device found"));

        // A rescan says it again once the Bluetooth agent has run, not before.
        QTest::ignoreMessage(QtWarningMsg, refusedWarning);
        button(dialog, "pbRescan")->click();
        QVERIFY(dialog.isScanning());
        // The reason is hidden while the rescan runs and shown again only after the Bluetooth
        // agent has run and refused the library once more.
        QVERIFY(!said->isVisibleTo(&dialog));
        QTRY_VERIFY(!dialog.isScanning());
        QCOMPARE(said->text(), why);
        QVERIFY(said->isVisibleTo(&dialog));
    }

    // A build without the Bluetooth LE libraries: the log says so, and the
    // dialog under its list, also after a rescan.
    void withoutBluetoothTheLogSaysSo()
    {
        // Availability is 0 only while the constructor runs. The rescan below happens with it back
        // at -1 and still shows the same reason.
        BleLibraries::setAvailableForTesting(0);
        QTest::ignoreMessage(QtWarningMsg, "Current OS do not support Bluetooth connection with device");
        OpenDeviceDialog dialog;
        BleLibraries::setAvailableForTesting(-1);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Device search"));
        QVERIFY(dialog.isModal());
        // None of the minimize, maximize or context-help title buttons may be set.
        QVERIFY(!(dialog.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
                                          | Qt::WindowContextHelpButtonHint)));
        // The Bluetooth label is disabled here. In bluetoothEntries, where a fake Bluetooth agent
        // lists entries, it is enabled.
        QVERIFY(!dialog.findChild<QLabel *>(QStringLiteral("lblBLE"))->isEnabled());
        QTRY_VERIFY(!dialog.isScanning());
        // Without Bluetooth only the two port agents run, wired bus first.
        QCOMPARE(order(), (QStringList{QStringLiteral("kastrel"), QStringLiteral("serial")}));
        // Nothing found: nothing to open.
        QVERIFY(!button(dialog, "pbOpen")->isEnabled());
        // With nothing listed, the dialog hands over a default record and master type 0.
        QCOMPARE(dialog.selectedDevice(), DiscoveredDevice());
        QCOMPARE(int(dialog.selectedMasterType()), 0);
        QLabel *said = dialog.findChild<QLabel *>(QStringLiteral("lblBleState"));
        const QString why =
            QStringLiteral("Bluetooth LE masters cannot be listed: this build of the program has no Bluetooth LE "
                           "support.");
        QCOMPARE(said->text(), why);
        QVERIFY(said->isVisibleTo(&dialog));
        button(dialog, "pbRescan")->click();
        QTRY_VERIFY(!dialog.isScanning());
        QCOMPARE(said->text(), why);
        QVERIFY(said->isVisibleTo(&dialog));
    }

    void bluetoothEntries()
    {
        useFakes(true);
        OpenDeviceDialog dialog;
        QPointer<FakeBleAgent> agent = fakes->ble;
        agent->holdFinish = true;
        // Waits until all three agents have started, so the signals below reach a running
        // Bluetooth agent.
        QTRY_COMPARE(order().size(), 3);

        DiscoveredDevice notMaster = bleMaster();
        // modules 0 marks the record as no master, so nothing is listed for it.
        notMaster.modules = 0;
        emit agent->deviceDiscovered(notMaster, QStringLiteral("other"), QStringLiteral("AA"), QStringLiteral("id0"));
        QCOMPARE(list(dialog)->count(), 0);

        // Three entries with distinct addresses and ids. All start hidden, because none has a
        // serial number yet.
        emit agent->deviceDiscovered(bleMaster(), QStringLiteral("HUBRO"), QStringLiteral("C0:FF:EE:00:00:01"),
                                     QStringLiteral("id1"));
        emit agent->deviceDiscovered(bleMaster(), QStringLiteral("HUBRO"), QStringLiteral("C0:FF:EE:00:00:02"),
                                     QStringLiteral("id2"));
        emit agent->deviceDiscovered(bleMaster(), QStringLiteral("HUBRO"), QStringLiteral("C0:FF:EE:00:00:03"),
                                     QStringLiteral("id3"));
        QCOMPARE(list(dialog)->count(), 3);
        QVERIFY(visibleTexts(dialog).isEmpty()); // serial number 0: hidden
        QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("lblBLE"))->isEnabled());

        // The address is matched regardless of case: the lower-case address updates the entry
        // listed with upper case, giving it serial number 5150 and a password.
        emit agent->advReceived(QStringLiteral("c0:ff:ee:00:00:01"),
                                QStringLiteral("device type: 141, serial: 5150, password: 1, serial"));
        // A later advertisement for the same address leaves 5150 shown. "serial: x" gives entry 2
        // no number, so it stays hidden.
        emit agent->advReceived(QStringLiteral("C0:FF:EE:00:00:01"), QStringLiteral("serial: 9999"));
        emit agent->advReceived(QStringLiteral("C0:FF:EE:00:00:02"), QStringLiteral("serial: x"));
        QCOMPARE(visibleTexts(dialog),
                 QStringList{QStringLiteral("Bluetooth. Zentar-HUBRO125 exec. 01 (s/n: 5150)")});
        QListWidgetItem *first = list(dialog)->item(0);
        QVERIFY(!first->icon().isNull());
        // Dark grey while the run goes on; the same item turns black once the agent finishes.
        QCOMPARE(first->foreground().color(), QColor(Qt::darkGray));
        QVERIFY(first->data(OpenDeviceDialog::RecordRole).value<DiscoveredDevice>().passwordEnabled);

        // Without an advertisement an entry goes; with one it stays, even hidden.
        emit agent->removeInactive();
        QCOMPARE(list(dialog)->count(), 2);
        QTest::ignoreMessage(QtWarningMsg, "Not found for remove id3");
        // A second removal of id3 only logs the ignored warning. The empty id leaves the count as
        // it is, and removing id2 leaves one item.
        emit agent->deviceRemoved(QStringLiteral("id3"));
        emit agent->deviceRemoved(QString());
        emit agent->deviceRemoved(QStringLiteral("id2"));
        QCOMPARE(list(dialog)->count(), 1);

        // Not to be opened while the run goes on.
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        list(dialog)->setCurrentRow(0);
        QVERIFY(!button(dialog, "pbOpen")->isEnabled());
        // A double click during the run neither opens the entry nor accepts the dialog.
        emit list(dialog)->itemDoubleClicked(first);
        QCOMPARE(accepted.size(), 0);

        agent->finish();
        QCOMPARE(first->foreground().color(), QColor(Qt::black));
        QVERIFY(button(dialog, "pbOpen")->isEnabled());
        emit list(dialog)->itemDoubleClicked(first);
        QCOMPARE(accepted.size(), 1);
        // After the run the same double click accepts, and the record handed over is the one
        // updated by the advertisement.
        QCOMPARE(dialog.selectedDevice().serialNumber, 5150u);
    }

    void openFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("create");
        // Holds the connection type expected for the opened file, or -1 when a warning is expected
        // instead.
        QTest::addColumn<int>("kind");    // -1: refused
        QTest::addColumn<QString>("text"); // of the warning
        QTest::newRow("configuration") << "site.conf" << true << int(File) << QString();
        QTest::newRow("simulation") << "bench.sim" << true << int(Simulation) << QString();
        // Suffixes are compared case by case: "SITE.CONF" is refused like any unknown format.
        QTest::newRow("capital suffix") << "SITE.CONF" << true << -1 << "Failed to open file: %1\nUnknown file format";
        QTest::newRow("other suffix") << "notes.txt" << true << -1 << "Failed to open file: %1\nUnknown file format";
        // Here the file is not created, so the warning reports that it was not found.
        QTest::newRow("missing") << "gone.conf" << false << -1 << "Failed to open file: %1\nFile not found";
    }
    void openFile()
    {
        QFETCH(QString, name);
        QFETCH(bool, create);
        QFETCH(int, kind);
        QFETCH(QString, text);

        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        if (create) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("{}");
        }
        // Cleared first, so a refused file can be shown to leave the setting unset.
        appSettings.remove(QLatin1String(SettingsKey::ConfigFileName));
        MessageBoxRecorder boxes;
        FileDialogScript files;
        files.answer(path);

        OpenDeviceDialog dialog;
        // Two entries in order() mean the wired bus finished and the serial agent started and is
        // held, so the file is opened while discovery still runs.
        fakes->serial->holdFinish = true; // discovery still running
        QTRY_COMPARE(order().size(), 2);
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        button(dialog, "pbViewConfig")->click();

        QCOMPARE(files.requests().size(), 1);
        QCOMPARE(files.requests().first().caption, QStringLiteral("Select configuration file"));
        QVERIFY(files.requests().first().filter.startsWith(QStringLiteral("Config files(*.conf)")));
        // When refused, the warning names the path, the dialog is not accepted, nothing is listed,
        // and the path is not stored.
        if (kind < 0) {
            QCOMPARE(accepted.size(), 0);
            QCOMPARE(boxes.count(), 1);
            QCOMPARE(boxes.last().title, QStringLiteral("Warning"));
            QCOMPARE(boxes.last().text, text.arg(path));
            QCOMPARE(list(dialog)->count(), 0);
            QVERIFY(!appSettings.contains(QLatin1String(SettingsKey::ConfigFileName)));
            return;
        }
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(accepted.size(), 1);
        QCOMPARE(int(dialog.selectedDevice().connectionType), kind);
        QCOMPARE(dialog.selectedDevice().address, path);
        QCOMPARE(appSettings.value(QLatin1String(SettingsKey::ConfigFileName)).toString(), path);

        // The next file dialog starts at it; the configuration chooser only reads it.
        files.cancel();
        // A cancelled chooser returns an empty path. The request still starts at the stored path,
        // and its filter is exactly the configuration one, with nothing appended.
        QVERIFY(OpenDeviceDialog::selectConfigurationFile(nullptr).isEmpty());
        QCOMPARE(files.requests().last().directory, path);
        QCOMPARE(files.requests().last().filter, QStringLiteral("Config files(*.conf)"));
    }

    void helpText()
    {
        MessageBoxRecorder boxes;
        OpenDeviceDialog dialog;
        button(dialog, "pbFailedToConnect")->click();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Failed to connect?"));
        QVERIFY(boxes.last().text.contains(QStringLiteral("Download for HUBRO32</a>, <a href=")));
        QVERIFY(boxes.last().text.contains(QStringLiteral("Download for HUBRO125</a>")));
    }

    // The real agents of the dialog find a master on a pseudo-terminal; the
    // Bluetooth one among them finds no library beside this program.
    void realSerialAgentFindsTheMaster()
    {
        // A null factory makes the dialog create its real agents. No Bluetooth library lies beside
        // the test program, hence the ignored "not found" warning.
        OpenDeviceDialog::setAgentFactory(nullptr);
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^Bluetooth device discovery agent can't start: file "
                                                               ".*/libLookout.so not found$")));
        hubroInfo_t status{};
        status.bDevType = 40;
        status.bHWVer = 10;
        status.dwSerialId = 777001;
        status.modules.wireloop = 1;
        // The simulated master answers on a pseudo-terminal. The lister offers only that port, so
        // it is the single entry expected.
        SimMaster sim(status);
        setSerialPortLister([port = sim.fake.portName()] { return QList<SerialPortEntry>{{port, QString()}}; });

        OpenDeviceDialog dialog;
        // Real serial traffic may take longer than QTRY's default wait, hence the 10 s limit.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isScanning(), 10000);
        QCOMPARE(visibleTexts(dialog), QStringList{sim.fake.portName() + QStringLiteral(". Zentar-HUBRO125 (s/n: 777001)")});
        QCOMPARE(dialog.selectedDevice().address, sim.fake.portName());
        QCOMPARE(int(dialog.selectedDevice().connectionType), int(Serial));
    }

    // A port the system does not list, given by its path.
    void typedPortPath_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("problem"); // %1 the path
        // An empty problem means the path is accepted and searched.
        QTest::newRow("pseudo-terminal") << "pty" << QString();
        QTest::newRow("link to it") << "link" << QString();
        QTest::newRow("missing") << "missing" << QStringLiteral("The port %1 does not exist.");
        QTest::newRow("folder") << "folder" << QStringLiteral("%1 is not a serial port.");
        QTest::newRow("regular file") << "file" << QStringLiteral("%1 is not a serial port.");
    }
    void typedPortPath()
    {
        QFETCH(QString, kind);
        QFETCH(QString, problem);
        hubroInfo_t status{};
        status.bDevType = 40;
        status.bHWVer = 10;
        status.dwSerialId = 777002;
        SimMaster sim(status);
        QTemporaryDir dir;
        // The pseudo-terminal itself; the other kinds replace it with a link to it, a missing
        // name, the folder, or an empty regular file.
        QString path = sim.fake.portName();
        if (kind == QLatin1String("link")) {
            path = dir.filePath(QStringLiteral("usb-Zorvo_HUBRO-if00"));
            QVERIFY(QFile::link(sim.fake.portName(), path));
        } else if (kind == QLatin1String("missing")) {
            path = dir.filePath(QStringLiteral("ttyNone"));
        } else if (kind == QLatin1String("folder")) {
            path = dir.path();
        } else if (kind == QLatin1String("file")) {
            path = dir.filePath(QStringLiteral("notes.txt"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // The static check gives the same text as the box shown later, with %1 filled by the path.
        QCOMPARE(OpenDeviceDialog::typedPortProblem(path), problem.isEmpty() ? problem : problem.arg(path));

        onlyTypedPorts();
        MessageBoxRecorder boxes;
        OpenDeviceDialog dialog;
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isScanning(), 10000);
        QVERIFY(visibleTexts(dialog).isEmpty());
        auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("lePortPath"));
        edit->setText(path);
        // Enter in the path searches it; it does not accept the dialog.
        QTest::keyClick(edit, Qt::Key_Return);
        // result() 0 shows the dialog was not accepted by the Enter key.
        QVERIFY(!dialog.result());
        // A refused path shows one box, starts no scan, and is not kept among the typed paths.
        if (!problem.isEmpty()) {
            QCOMPARE(boxes.count(), 1);
            QCOMPARE(boxes.last().text, problem.arg(path));
            QVERIFY(!dialog.isScanning());
            QVERIFY(dialog.typedPortPaths().isEmpty());
            return;
        }
        QCOMPARE(boxes.count(), 0);
        // Enter starts a search of the path at once.
        QVERIFY(dialog.isScanning());
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isScanning(), 10000);
        QCOMPARE(visibleTexts(dialog), QStringList{path + QStringLiteral(". Zentar-HUBRO125 (s/n: 777002)")});
        QCOMPARE(dialog.selectedDevice().address, path);
        QCOMPARE(int(dialog.selectedDevice().connectionType), int(Serial));
        QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("lblPortState"))->text().isEmpty());

        // Searched again by a rescan; a port where nothing answers is named.
        sim.setSilent(true);
        button(dialog, "pbRescan")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isScanning(), 10000);
        QVERIFY(visibleTexts(dialog).isEmpty());
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("lblPortState"))->text(),
                 QStringLiteral("No master answered on %1").arg(path));
    }

    // A typed port is offered and searched by the next dialog, also after a
    // restart (it is kept in the settings), while it is there.
    void typedPortOfferedAgain()
    {
        hubroInfo_t status{};
        status.bDevType = 40;
        status.bHWVer = 10;
        status.dwSerialId = 777003;
        SimMaster sim(status);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("usb-Zorvo_HUBRO-if00"));
        QVERIFY(QFile::link(sim.fake.portName(), path));
        const QString gone = dir.filePath(QStringLiteral("usb-unplugged"));
        // Only typed ports are searched: the lister is empty and no other agent exists.
        onlyTypedPorts();
        {
            OpenDeviceDialog first;
            QTRY_VERIFY_WITH_TIMEOUT(!first.isScanning(), 10000);
            auto *edit = first.findChild<QLineEdit *>(QStringLiteral("lePortPath"));
            QVERIFY(edit->text().isEmpty());
            for (const QString &typed : {gone, path}) {
                // One that vanishes after its search is not offered again.
                if (typed == gone)
                    QVERIFY(QFile::link(sim.fake.portName(), gone));
                edit->setText(typed);
                QTest::keyClick(edit, Qt::Key_Return);
                QTRY_VERIFY_WITH_TIMEOUT(!first.isScanning(), 10000);
                if (typed == gone)
                    QVERIFY(QFile::remove(gone));
            }
        }
        // The path typed last comes first in the stored list.
        QCOMPARE(appSettings.value(QLatin1String(SettingsKey::TypedPorts)).toStringList(), (QStringList{path, gone}));

        OpenDeviceDialog next;
        QCOMPARE(next.findChild<QLineEdit *>(QStringLiteral("lePortPath"))->text(), path);
        // Of the stored paths only the one still present is offered and searched.
        QCOMPARE(next.typedPortPaths(), QStringList{path});
        QTRY_VERIFY_WITH_TIMEOUT(!next.isScanning(), 10000);
        QCOMPARE(visibleTexts(next), QStringList{path + QStringLiteral(". Zentar-HUBRO125 (s/n: 777003)")});
    }

    // The window opens a master by the typed path.
    void windowOpensATypedPath()
    {
        prepareConnectionTests();
        // The hook does nothing, so no device dialog opens while the window connects by the path
        // given below.
        MainWindow::setDeviceSelection([](MainWindow *) {});
        SimMaster sim(healthyRecord());
        QTemporaryDir dir;
        const QString link = dir.filePath(QStringLiteral("usb-Zorvo_HUBRO-if00"));
        QVERIFY(QFile::link(sim.fake.portName(), link));
        MainWindow window{QString()};
        QVERIFY(window.establishConnection(Serial, link));
        QTRY_VERIFY(window.isMasterConnected());
        QCOMPARE(window.currentConnection()->master()->serialNumber(), healthyRecord().dwSerialId);
        // Puts the default device selection back for later tests.
        MainWindow::setDeviceSelection(nullptr);
    }
};

QTEST_MAIN(OpenDeviceDialogTest)
#include "tst_opendevicedialog.moc"
