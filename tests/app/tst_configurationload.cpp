// Loading a configuration file into the master from the main window, and the
// check of the master's configuration against the backup written before a
// firmware update; over the fake master on a pseudo-terminal.
#include "configurationbackupcheck.h"
#include "configurationcommands.h"
#include "configurationimporter.h"
#include "configurationloading.h"
#include "hubroitem.h"
#include "messagecapture.h"
#include "progresswidget.h"
#include "settings.h"
#include "windowfixture.h"
#include "windowtestcase.h"

#include <QAbstractButton>
#include <QAction>
#include <QMessageBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {
// Every log line is kept; all but debug lines are printed as well.
constexpr MessageCapture::Types AboveDebug = MessageCapture::Every & ~MessageCapture::of(QtDebugMsg);

// Writes the bytes to a file of that name inside the temporary folder and returns its full path,
// or an empty string if the file cannot be opened for writing. The QFile closes when it leaves
// scope, so the bytes are on disk before the caller uses the path.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(bytes);
    return path;
}

// Builds the text of a configuration file: one object holding "version" 1.0 and the given master
// object and devices array, serialised by QJsonDocument in its indented form. A QJsonObject cannot
// hold a key twice, so rows that need a repeated key write raw bytes or splice the text
// afterwards.
QByteArray configuration(const QJsonObject &master, const QJsonArray &devices)
{
    QJsonObject document;
    document.insert(QStringLiteral("version"), QStringLiteral("1.0"));
    document.insert(QStringLiteral("master"), master);
    document.insert(QStringLiteral("devices"), devices);
    return QJsonDocument(document).toJson();
}

// Radio devices 3 and 5 behind the master.
void addTwoDevices(WindowOnMaster &bench)
{
    bench.sim.setDevice(simDevice(3, 4));
    bench.sim.setDevice(simDevice(5, 4));
}

// Builds a QJsonObject from brace-listed key and value pairs; if a key is repeated, the later pair
// replaces the earlier one, because insert overwrites.
QJsonObject object(std::initializer_list<QPair<QString, QJsonValue>> pairs)
{
    QJsonObject o;
    for (const auto &pair : pairs)
        o.insert(pair.first, pair.second);
    return o;
}
} // namespace

// Each private slot is a Qt Test function, and a slot ending in _data supplies the rows its
// namesake fetches with QFETCH; WindowTestCase is the base shared with the other window tests.
class ConfigurationLoadTest : public WindowTestCase
{
    Q_OBJECT
private slots:
    // Runs after each test function, once per data row, so a backup path, serial or last loaded
    // path stored by one row is never seen by the next. Flushing DeferredDelete then destroys
    // objects queued by deleteLater during the row before the next one builds its window.
    void cleanup()
    {
        appSettings.remove(QLatin1String(SettingsKey::Serial));
        appSettings.remove(QLatin1String(SettingsKey::BackupPath));
        appSettings.remove(QLatin1String(SettingsKey::CommonProps));
        appSettings.remove(QLatin1String(SettingsKey::LastLoadConfPath));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The rows show the model rule as the tests expect it: equal names fit, a name extended on
    // either side fits, another model number does not fit, an empty file model fits anything, and
    // letter case counts.
    void modelNames_data()
    {
        QTest::addColumn<QString>("fileModel");
        QTest::addColumn<QString>("masterModel");
        QTest::addColumn<bool>("fits");
        QTest::newRow("same") << "Zentar-HUBRO125" << "Zentar-HUBRO125" << true;
        QTest::newRow("file name longer") << "HUBRO32-MK2" << "HUBRO32" << true;
        QTest::newRow("master name longer") << "HUBRO32" << "HUBRO32-MK2" << true;
        QTest::newRow("other model") << "HUBRO32" << "HUBRO125" << false;
        QTest::newRow("no model in the file") << "" << "HUBRO125" << true;
        QTest::newRow("case counts") << "hubro125" << "HUBRO125" << false;
    }
    void modelNames()
    {
        QFETCH(QString, fileModel);
        QFETCH(QString, masterModel);
        QFETCH(bool, fits);
        // The static check is called directly, with no window or master.
        QCOMPARE(ConfigurationLoading::fitsMaster(fileModel, masterModel), fits);
    }

    // Each row is a file the load must refuse, or a cancelled dialog. An empty title means no box
    // is expected, and an empty reason leaves the informative text unchecked.
    void wrongFileRemovesNothing_data()
    {
        QTest::addColumn<QByteArray>("contents"); // empty: the dialog is cancelled
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reason"); // how the box's informative text begins
        // The bench master is Zentar-HUBRO125, as the expected text shows, so this well-formed
        // file names another model and is refused before anything is sent.
        QTest::newRow("other model") << QByteArray(R"({"master":{"device":"Zentar-HUBRO32","wireloop address":1,
                                                    "interval":180},"devices":[]})")
                                     << "Configuration loading"
                                     << "Configuration file intend for Zentar-HUBRO32, current device is "
                                        "Zentar-HUBRO125"
                                     << "";
        // The JSON is cut off inside the master object.
        QTest::newRow("not JSON") << QByteArray("{\"master\": {") << "Configuration load"
                                  << "Error occurred while configuration loading" << "The file is not valid JSON: ";
        // A hundred thousand opening brackets followed by as many closing ones: the text is
        // balanced, yet the expected reason is the nesting depth.
        QTest::newRow("nested 100,000 levels")
            << QByteArray("{\"master\": ") + QByteArray(100000, '[') + QByteArray(100000, ']') + "}"
            << "Configuration load" << "Error occurred while configuration loading"
            << "The file is not valid JSON: too deeply nested";
        // The parser would keep the second master, which fits: the file is refused whole.
        QTest::newRow("master written twice")
            << QByteArray(R"({"master":{"device":"Zentar-HUBRO32","wireloop address":1,"interval":180},)"
                          R"("master":{"device":"Zentar-HUBRO125","wireloop address":1,"interval":180},"devices":[]})")
            << "Configuration load" << "Error occurred while configuration loading"
            << "The file is not valid JSON: the key \"master\" appears twice at offset 74";
        // The explicit length 120 keeps the raw NUL after "a", because without it the QByteArray
        // constructor would stop at the first NUL. Counting from zero, the NUL is byte 115, the
        // offset the message must name.
        QTest::newRow("raw NUL in a string")
            << QByteArray("{\"master\":{\"device\":\"Zentar-HUBRO125\",\"wireloop address\":1,\"interval\":180},"
                          "\"devices\":[{\"id\":1,\"type id\":3,\"name\":\"a\0\"}]}",
                          120)
            << "Configuration load" << "Error occurred while configuration loading"
            << "The file is not valid JSON: a string holds the control character U+0000 unescaped at offset 115";
        // The file fits, since it has no "device" key, but its master has no interval. A box is
        // expected, and its informative text is not checked.
        QTest::newRow("no interval") << QByteArray(R"({"master":{"wireloop address":1},"devices":[]})")
                                     << "Configuration load" << "Error occurred while configuration loading" << "";
        // Empty contents make the test cancel the dialog instead of writing a file.
        QTest::newRow("cancelled") << QByteArray() << QString() << QString() << QString();
    }
    void wrongFileRemovesNothing()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        WindowOnMaster bench;
        addTwoDevices(bench);
        QVERIFY(bench.open(2));

        MessageBoxRecorder boxes;
        FileDialogScript files;
        // A cancelled dialog needs no file, so nothing is written to the temporary folder.
        if (contents.isEmpty())
            files.cancel();
        else
            files.answer(writeFile(dir, QStringLiteral("wrong.conf"), contents));
        // Called with no path, the load opens the file dialog, and FileDialogScript supplies the
        // answer set above.
        bench.window->configurationCommands()->loadConfiguration();

        // Exactly one dialog is opened, with the caption and filter the load uses, even in the
        // rows where the file is then refused.
        QCOMPARE(files.requests().size(), 1);
        QCOMPARE(files.requests().first().caption, QStringLiteral("Select configuration file"));
        QCOMPARE(files.requests().first().filter, QStringLiteral("Config files(*.conf)"));
        // No box at all for a cancel; exactly one for each refused file.
        QCOMPARE(boxes.count(), title.isEmpty() ? 0 : 1);
        if (!title.isEmpty()) {
            QCOMPARE(boxes.last().title, title);
            QCOMPARE(boxes.last().text, text);
            if (!reason.isEmpty())
                QVERIFY2(boxes.last().informativeText.startsWith(reason), qPrintable(boxes.last().informativeText));
        }
        // Whatever the reason for the refusal, both devices remain, no delete or write packet went
        // out, and the path is not remembered as the last loaded one.
        QCOMPARE(bench.connection()->devices().size(), 2);
        QVERIFY(bench.requests(PT_DELETE_DEVICE).isEmpty());
        QVERIFY(bench.requests(PT_WRITE_DEV_CONFIG).isEmpty());
        QVERIFY(!appSettings.contains(QLatin1String(SettingsKey::LastLoadConfPath)));
    }

    // Each row is a path that cannot be read as a configuration file. %1 in the text is replaced
    // by the path before the comparison.
    void unreadableFileIsShown_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text"); // %1 is the path
        QTest::newRow("missing") << "missing" << "Cannot open the file %1: No such file or directory";
        QTest::newRow("folder") << "folder" << "%1 is not a regular file";
        // Opened for reading, a pipe without a writer blocks for good.
        QTest::newRow("pipe") << "pipe" << "%1 is not a regular file";
    }
    void unreadableFileIsShown()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("site.conf"));
        // The "missing" kind creates nothing, so site.conf does not exist in the fresh temporary
        // folder.
        if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(path));
        if (kind == QLatin1String("pipe"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        MessageCapture log(MessageCapture::Every, AboveDebug);
        WindowOnMaster bench;
        bench.sim.setDevice(simDevice(3, 4));
        QVERIFY(bench.open(1));
        MessageBoxRecorder boxes;
        // Given a path, the load opens no file dialog and goes straight to the file.
        bench.window->configurationCommands()->loadConfiguration(path);
        // The log line is matched exactly as the code writes it; any number of matches above zero
        // passes.
        QVERIFY(log.mentions(QStringLiteral("Can't open confifuration file ") + path) > 0);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Configuration load"));
        QCOMPARE(boxes.last().text, text.arg(path));
        // The refusal leaves the single device of the master in place.
        QCOMPARE(bench.connection()->devices().size(), 1);
        QVERIFY(bench.requests(PT_DELETE_DEVICE).isEmpty());
    }

    // The importer is asked alone too (the loader's check may be passed by).
    void importerRefusesAPipe()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("site.conf"));
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        // The master item is built from healthyRecord() alone, with no window or connection behind
        // it.
        HubroItem master(healthyRecord(), false);
        // The unique_ptr takes ownership of the importer, which is deleted when the test ends.
        std::unique_ptr<ConfigurationImporter> importer(master.createConfigurationImporter());
        // Reaching this check shows that loadFile returned false without opening the pipe for
        // reading.
        QVERIFY(!importer->loadFile(path));
    }

    // Nothing in the master is replaced before the user agrees to the
    // question naming the master and the file (No the default); the end says
    // how many devices went in.
    void loadAsksFirst_data()
    {
        // The answer column holds a QMessageBox button value, given to the question box as the
        // user's answer.
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("refused"); // a device number the master refuses, -1 none
        QTest::addColumn<QString>("told"); // kind|text|informative text of the box after the import, "" none
        // Told text format, traced: kind "information", text, an empty informative text, joined by
        // | so the row string ends in a bar.
        QTest::newRow("yes") << int(QMessageBox::Yes) << -1
                             << "information|Configuration loaded: 2 devices; the master restarts.|";
        // Device 5 is refused, so 1 of the 2 devices goes in; the end box becomes a warning whose
        // informative text gives the count of refused devices.
        QTest::newRow("yes, a device refused")
            << int(QMessageBox::Yes) << 5
            << "warning|Configuration loaded: 1 of 2 devices; the master restarts.|1 devices of the file were "
               "refused by the master or could not be read from the file; the log names them.";
        QTest::newRow("no") << int(QMessageBox::No) << -1 << "";
    }
    void loadAsksFirst()
    {
        QFETCH(int, answer);
        QFETCH(int, refused);
        QFETCH(QString, told);
        QTemporaryDir dir;
        WindowOnMaster bench;
        addTwoDevices(bench);
        if (refused >= 0) {
            // Installed before the master is opened. Every write packet gets one reply byte: the
            // error reply for the device whose number is in byte 1 of the packet, the
            // acknowledgement for every other device.
            bench.sim.setScript(PT_WRITE_DEV_CONFIG, [refused](const FakeMaster::Received &request) {
                // Casting to quint8 matters because QByteArray::at returns char, which may be
                // signed; a device number above 127 would otherwise compare as negative and never
                // match.
                const bool refuse = quint8(request.packet.at(1)) == refused;
                return QVector<FakeMaster::Reply>{FakeMaster::Reply(
                    QByteArray(1, char(refuse ? PT_WRITE_DEV_CONFIG_ERROR : PT_WRITE_DEV_CONFIG_ACK)))};
            });
        }
        QVERIFY(bench.open(2));
        // The file is built from the connected master's own settings and devices, so its model
        // fits and the question counts 2 devices on each side.
        const QJsonArray devices = bench.connection()->devicesJArray();
        QCOMPARE(devices.size(), 2);
        const QString path = writeFile(dir, QStringLiteral("good.conf"),
                                       configuration(bench.connection()->master()->masterJson(), devices));

        MessageBoxRecorder boxes;
        boxes.answer(answer);
        FileDialogScript files;
        files.answer(path);
        // As the menu's "Load configuration from file" does.
        bench.window->findChild<QAction *>(QStringLiteral("acWriteConfigurationFromFile"))->trigger();
        // The first box is always the question; any end box comes after it.
        QVERIFY(boxes.count() >= 1);
        const UiSeams::MessageBoxRequest question = boxes.requests().first();
        QCOMPARE(question.kind, UiSeams::MessageBoxRequest::Question);
        QCOMPARE(question.title, QStringLiteral("Load configuration"));
        // The path appears in native separators, and the master is named by model and by the
        // serial 123456 shown as ten digits.
        QCOMPARE(question.text,
                 QStringLiteral("Load the configuration file %1 into the master Zentar-HUBRO125 (s/n 0000123456)?\n\n"
                                "The master's settings and its 2 radio devices are replaced by those of the file "
                                "(2 devices), and the master restarts.")
                     .arg(QDir::toNativeSeparators(path)));
        // No is both the default and the Escape button, so Enter or Escape leaves the master
        // untouched.
        QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(question.defaultButton, QMessageBox::No);
        QCOMPARE(question.escapeButton, QMessageBox::No);

        // Answering No ends the load after the question.
        if (answer == QMessageBox::No) {
            // Untouched: no request went to the master.
            QTRY_VERIFY(bench.connection()->interface()->pendingCount() == 0);
            QCOMPARE(boxes.count(), 1);
            QCOMPARE(bench.connection()->devices().size(), 2);
            // None of the six kinds of request that a load sends reached the fake master.
            for (const quint8 type : {PT_DELETE_DEVICE, PT_SET_DEV_ADDRESS, PT_KEYBOARD_LOCK, PT_EXCHANGE_INTERVAL,
                                      PT_WRITE_DEV_CONFIG, PT_REBOOT})
                QVERIFY2(bench.requests(type).isEmpty(), qPrintable(QString::number(type)));
            QVERIFY(!appSettings.contains(QLatin1String(SettingsKey::LastLoadConfPath)));
            // The wait window is never shown when the user says No.
            QVERIFY(!bench.window->waitWindow()->isVisible());
            return;
        }
        // The devices go first, then the file's settings and devices are
        // written, and the master reboots.
        QTRY_COMPARE(bench.requests(PT_REBOOT).size(), 1);
        // In each delete packet, the second byte is the device number: 3, then 5, in the order of
        // the devices.
        QCOMPARE(bench.requests(PT_DELETE_DEVICE),
                 (QList<QByteArray>{QByteArray::fromHex("0b03"), QByteArray::fromHex("0b05")}));
        QCOMPARE(bench.requests(PT_WRITE_DEV_CONFIG).size(), 2);
        QCOMPARE(bench.requests(PT_EXCHANGE_INTERVAL).size(), 1);
        // Scans the fake master's log in arrival order for the index of the last delete and of the
        // first device write. The counts above guarantee both exist, so the comparison below shows
        // that every delete came before any write.
        const QVector<FakeMaster::Received> received = bench.sim.fake.received();
        int lastDelete = -1;
        int firstWrite = -1;
        for (int i = 0; i < received.size(); ++i) {
            if (received.at(i).type() == PT_DELETE_DEVICE)
                lastDelete = i;
            if (received.at(i).type() == PT_WRITE_DEV_CONFIG && firstWrite < 0)
                firstWrite = i;
        }
        QVERIFY(lastDelete < firstWrite);
        // The path is remembered only after a load the user agreed to.
        QCOMPARE(appSettings.value(QLatin1String(SettingsKey::LastLoadConfPath)).toString(), path);
        // Exactly two boxes: the question and the end box.
        QCOMPARE(boxes.count(), 2);
        const UiSeams::MessageBoxRequest end = boxes.last();
        QVERIFY(!end.modal); // the wait for the rebooting master follows
        QCOMPARE(end.title, QStringLiteral("Configuration load"));
        // Any kind other than Information is written as "warning", so a wrong kind fails the
        // comparison below rather than being skipped.
        const QString kind = end.kind == UiSeams::MessageBoxRequest::Information ? QStringLiteral("information")
                                                                                  : QStringLiteral("warning");
        // Both the box's text and its informative text must match the row, with the informative
        // text empty in the "yes" row.
        QCOMPARE(kind + QLatin1Char('|') + end.text + QLatin1Char('|') + end.informativeText, told);
    }

    // The result of a load is given while the master reboots, under the
    // application-modal wait for it: the box stands above that wait and
    // answers its button, and stays when the wait ends.
    void resultAboveTheRestartWait_data()
    {
        QTest::addColumn<bool>("answered"); // the box's Ok clicked during the wait, else left open
        QTest::newRow("answered during the wait") << true;
        QTest::newRow("left open") << false;
    }
    void resultAboveTheRestartWait()
    {
        QFETCH(bool, answered);
        QTemporaryDir dir;
        // The backup below is stored for this same serial, so the check treats it as this master's
        // backup and repairs from it.
        WindowOnMaster bench; // serial 123456
        bench.sim.setDevice(simDevice(3, 4));
        QVERIFY(bench.open(1));
        bench.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(bench.window.get()));
        QJsonObject backupMaster = bench.connection()->master()->masterJson();
        // An interval of 90 differs from the live master, so the backup no longer agrees and the
        // check loads it back.
        backupMaster.insert(QStringLiteral("interval"), 90);
        const QString path = writeFile(dir, QStringLiteral("backup.conf"),
                                       configuration(backupMaster, bench.connection()->devicesJArray()));
        appSettings.setValue(QLatin1String(SettingsKey::BackupPath), path);
        // The serial is stored as an unsigned number here; the backupOfTheConnectedMaster test
        // also tries it as text.
        appSettings.setValue(QLatin1String(SettingsKey::Serial), 123456u);

        // The window's own repair of a backup: a real box, no question first.
        bench.window->configurationCommands()->checkConfiguration();
        // Finds the visible top-level message box titled "Configuration load", which here is a
        // real QMessageBox rather than a recorded request.
        const auto resultBox = []() -> QMessageBox * {
            for (QWidget *widget : QApplication::topLevelWidgets())
                if (auto *box = qobject_cast<QMessageBox *>(widget))
                    if (box->windowTitle() == QLatin1String("Configuration load") && box->isVisible())
                        return box;
            return nullptr;
        };
        // The load and the start of the reboot pass through the fake master, so the test waits up
        // to ten seconds.
        QTRY_VERIFY_WITH_TIMEOUT(resultBox(), 10000);
        // The QPointer becomes null if the box is deleted, which the check after the click allows
        // for.
        QPointer<QMessageBox> box = resultBox();
        QCOMPARE(box->text(), QStringLiteral("Configuration loaded: 1 devices; the master restarts."));
        ProgressWidget *wait = bench.window->waitWindow();
        QTRY_VERIFY_WITH_TIMEOUT(wait->isVisible() && wait->windowTitle() == QLatin1String("Device restart"), 10000);
        // The restart wait is the active modal widget, yet the result box shown before it is still
        // visible above it.
        QCOMPARE(QApplication::activeModalWidget(), wait);
        QVERIFY(box->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(box.data()));

        if (answered) {
            // A click as the window system gives it: a box under a modal window never gets it.
            QAbstractButton *ok = box->button(QMessageBox::Ok);
            // The click goes through the box's window handle at the Ok button's centre, mapped
            // into box coordinates, so it arrives as a window-system click would.
            QTest::mouseClick(box->windowHandle(), Qt::LeftButton, {}, ok->mapTo(box, ok->rect().center()));
            // Ok either deletes the box or hides it; either one passes.
            QTRY_VERIFY(!box || !box->isVisible());
            // Closing the result box leaves the restart wait in place.
            QVERIFY(wait->isVisible());
        } else {
            // Hiding the wait stands for the end of the restart, and the processed events must not
            // close the box.
            wait->hide(); // the master is back
            QCoreApplication::processEvents();
            QVERIFY(box && box->isVisible());
            // Closed here so that no box outlives the row.
            box->close();
        }
    }

    // What comes between the start of a load and its import: a second load
    // is refused and the first goes on whole; a link lost before the import
    // starts writes nothing of the file, and the end says so.
    void meanwhileInALoad_data()
    {
        // True: the connection is lost right after the user agrees; false: a second load is asked
        // for while the first is running.
        QTest::addColumn<bool>("linkLost"); // else a second load
        QTest::newRow("a second load") << false;
        QTest::newRow("the link lost") << true;
    }
    void meanwhileInALoad()
    {
        QFETCH(bool, linkLost);
        QTemporaryDir dir;
        WindowOnMaster bench;
        addTwoDevices(bench);
        QVERIFY(bench.open(2));
        const QJsonArray devices = bench.connection()->devicesJArray();
        const QString path = writeFile(dir, QStringLiteral("good.conf"),
                                       configuration(bench.connection()->master()->masterJson(), devices));
        MessageBoxRecorder boxes;
        // Every question is answered Yes, including the one a second load would ask.
        boxes.answer(QMessageBox::Yes);
        bench.window->configurationCommands()->loadConfiguration(path);
        // Only the question has been shown: the import starts later, once the event loop runs.
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().kind, UiSeams::MessageBoxRequest::Question);
        // The wait window is already up from the moment the user agrees.
        QVERIFY(bench.window->waitWindow()->isVisible());

        if (!linkLost) {
            bench.window->configurationCommands()->loadConfiguration(path);
            // Refused before anything is asked.
            QCOMPARE(boxes.count(), 2);
            QCOMPARE(boxes.last().kind, UiSeams::MessageBoxRequest::Warning);
            QCOMPARE(boxes.last().title, QStringLiteral("Configuration load"));
            QCOMPARE(boxes.last().text,
                     QStringLiteral("A configuration is being loaded into the master. Wait for the load to end."));
            // The first load still runs to its end: both deletes, the interval, both device writes
            // and one reboot, the same counts as an undisturbed load.
            QTRY_COMPARE(bench.requests(PT_REBOOT).size(), 1);
            QCOMPARE(bench.requests(PT_DELETE_DEVICE).size(), 2);
            QCOMPARE(bench.requests(PT_EXCHANGE_INTERVAL).size(), 1);
            QCOMPARE(bench.requests(PT_WRITE_DEV_CONFIG).size(), 2);
            // The third box is the end box of the first load.
            QCOMPARE(boxes.count(), 3);
            QCOMPARE(boxes.last().text, QStringLiteral("Configuration loaded: 2 devices; the master restarts."));
            QCOMPARE(appSettings.value(QLatin1String(SettingsKey::LastLoadConfPath)).toString(), path);
            return;
        }
        // Lost before the event loop came back to start the import.
        emit bench.connection()->interface()->connectionLost();
        // Returns the first recorded box titled "Configuration load", which skips the question
        // titled "Load configuration", or an empty request while there is none yet, which is why
        // the wait checks for non-empty text.
        const auto loadEnd = [&boxes] {
            for (const UiSeams::MessageBoxRequest &request : boxes.requests())
                if (request.title == QLatin1String("Configuration load"))
                    return request;
            return UiSeams::MessageBoxRequest();
        };
        QTRY_VERIFY(!loadEnd().text.isEmpty());
        // The end box names the file by its name alone, not its full path.
        QCOMPARE(loadEnd().text, QStringLiteral("The configuration good.conf was not loaded completely: the "
                                                "connection to the master was lost."));
        QVERIFY2(loadEnd().informativeText.contains(QStringLiteral("nothing of the file was written")),
                 qPrintable(loadEnd().informativeText));
        // The end box is non-modal and the wait window is gone, so nothing blocks the window after
        // the disconnect.
        QVERIFY(!loadEnd().modal);
        QVERIFY(!bench.window->waitWindow()->isVisible());
        QVERIFY(!bench.window->isMasterConnected());
        // None of the settings, device writes or reboot that carry the file's contents was sent.
        for (const quint8 type : {PT_KEYBOARD_LOCK, PT_EXCHANGE_INTERVAL, PT_WRITE_DEV_CONFIG, PT_REBOOT})
            QVERIFY2(bench.requests(type).isEmpty(), qPrintable(QString::number(type)));
        QVERIFY(!appSettings.contains(QLatin1String(SettingsKey::LastLoadConfPath)));
    }

    void fileConnectionIsRefused()
    {
        QTemporaryDir dir;
        // The same exported file is copied twice: one is opened as the connection, the other is
        // offered for loading.
        QFile::copy(QStringLiteral(TANDREL_MASTER_DATA "/export125.conf"), dir.filePath(QStringLiteral("open.conf")));
        const QString other = dir.filePath(QStringLiteral("other.conf"));
        QFile::copy(QStringLiteral(TANDREL_MASTER_DATA "/export125.conf"), other);
        MainWindow window{QString()};
        // A File connection is opened on a file instead of a master on a serial line.
        QVERIFY(window.establishConnection(File, dir.filePath(QStringLiteral("open.conf"))));
        const int devices = window.currentConnection()->devices().size();
        QVERIFY(devices > 0);

        MessageBoxRecorder boxes;
        FileDialogScript files;
        // Loading into a file connection is refused with a single box, before any file dialog, and
        // the device list is unchanged.
        window.configurationCommands()->loadConfiguration(other);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Configuration load"));
        QCOMPARE(files.requests().size(), 0);
        QCOMPARE(window.currentConnection()->devices().size(), devices);
    }

    void backupCheck_data()
    {
        QTest::addColumn<QJsonObject>("live");
        QTest::addColumn<QJsonArray>("liveDevices");
        QTest::addColumn<QByteArray>("backup");
        QTest::addColumn<QStringList>("commonProps");
        QTest::addColumn<int>("verdict");

        // The master has the model, interval, three firmware keys and the password flag; the rows
        // below change some of these.
        const QJsonObject master = object({{"device", "Zentar-HUBRO125"}, {"interval", 180}, {"hw", 14},
                                           {"mk1", 276}, {"mk2", 288}, {"password enabled", false}});
        // Only the firmware keys and the password flag change, and the row expects them to be
        // ignored.
        QJsonObject otherFirmware = master;
        otherFirmware.insert(QStringLiteral("hw"), 15);
        otherFirmware.insert(QStringLiteral("mk1"), 300);
        otherFirmware.insert(QStringLiteral("password enabled"), true);
        QJsonObject otherInterval = master;
        otherInterval.insert(QStringLiteral("interval"), 90);
        // Two devices whose only difference between rows is "wireloop address", the one key named
        // in props.
        const QJsonObject a = object({{"id", 3}, {"wireloop address", 4}, {"zone", 1}});
        const QJsonObject b = object({{"id", 5}, {"wireloop address", 6}, {"zone", 1}});
        QJsonObject bMoved = b;
        bMoved.insert(QStringLiteral("wireloop address"), 9);
        const QStringList props{QStringLiteral("wireloop address")};
        using V = ConfigurationBackupCheck::Verdict;

        // The backup lists the devices in the opposite order and still agrees, so device order
        // does not count.
        QTest::newRow("same") << master << QJsonArray{a, b} << configuration(master, {b, a}) << props
                              << int(V::Agrees);
        QTest::newRow("firmware and password keys do not count")
            << master << QJsonArray{a} << configuration(otherFirmware, {a}) << props << int(V::Agrees);
        QTest::newRow("master setting differs")
            << master << QJsonArray{a} << configuration(otherInterval, {a}) << props << int(V::Differs);
        QTest::newRow("device differs") << master << QJsonArray{a, b} << configuration(master, {a, bMoved}) << props
                                        << int(V::Differs);
        // With an empty props list, the moved address of device 5 is not compared.
        QTest::newRow("no common keys: devices agree")
            << master << QJsonArray{a, b} << configuration(master, {a, bMoved}) << QStringList() << int(V::Agrees);
        // The live master has a device that the backup lacks, which the check reports as Differs.
        QTest::newRow("fake devices") << master << QJsonArray{a} << configuration(master, {}) << props
                                      << int(V::Differs);
        QTest::newRow("both without devices") << master << QJsonArray{} << configuration(master, {}) << props
                                              << int(V::Agrees);
        // With one more device in the backup than in the master, the check reports CountMismatch,
        // not Differs.
        QTest::newRow("count differs") << master << QJsonArray{a} << configuration(master, {a, b}) << props
                                       << int(V::CountMismatch);
        QTest::newRow("not JSON") << master << QJsonArray{} << QByteArray("{") << props << int(V::Unreadable);
        // Read as the parser keeps it, the second "devices" made device 3 a fake.
        QByteArray twice = configuration(master, {a});
        // Splices a second "devices" key before the document's closing brace; the text remains
        // valid JSON with the key repeated.
        twice.insert(twice.lastIndexOf('}'), ", \"devices\": []");
        QTest::newRow("devices written twice") << master << QJsonArray{a} << twice << props << int(V::Unreadable);
    }
    void backupCheck()
    {
        QFETCH(QJsonObject, live);
        QFETCH(QJsonArray, liveDevices);
        QFETCH(QByteArray, backup);
        QFETCH(QStringList, commonProps);
        QFETCH(int, verdict);
        QTemporaryDir dir;
        const QString path = writeFile(dir, QStringLiteral("backup.conf"), backup);
        // Each row is checked on the file written from its bytes.
        QCOMPARE(int(ConfigurationBackupCheck::check(path, live, liveDevices, commonProps)), verdict);
        // A path with no file behind it gives Unreadable in every row.
        QCOMPARE(int(ConfigurationBackupCheck::check(dir.filePath(QStringLiteral("none.conf")), live, liveDevices,
                                                     commonProps)),
                 int(ConfigurationBackupCheck::Verdict::Unreadable));
    }

    void backupOfTheConnectedMaster_data()
    {
        // QVariant holds either a number or a string, so both stored forms of the same serial can
        // be tried.
        QTest::addColumn<QVariant>("storedSerial");
        QTest::addColumn<bool>("restored");
        QTest::newRow("same master") << QVariant(123456u) << true;
        // Stored as text, the matching serial still counts as this master.
        QTest::newRow("same master, as text") << QVariant(QStringLiteral("123456")) << true;
        QTest::newRow("another master") << QVariant(654321u) << false;
    }
    void backupOfTheConnectedMaster()
    {
        QFETCH(QVariant, storedSerial);
        QFETCH(bool, restored);
        QTemporaryDir dir;
        MessageCapture log(MessageCapture::Every, AboveDebug);
        WindowOnMaster bench; // serial 123456
        bench.sim.setDevice(simDevice(3, 4));
        QVERIFY(bench.open(1));
        QJsonObject backupMaster = bench.connection()->master()->masterJson();
        // The changed interval makes the backup differ from the live master.
        backupMaster.insert(QStringLiteral("interval"), 90);
        const QString path = writeFile(dir, QStringLiteral("backup.conf"),
                                       configuration(backupMaster, bench.connection()->devicesJArray()));
        appSettings.setValue(QLatin1String(SettingsKey::BackupPath), path);
        appSettings.setValue(QLatin1String(SettingsKey::Serial), storedSerial);

        MessageBoxRecorder boxes;
        bench.window->configurationCommands()->checkConfiguration();
        // The end of the check is logged in every row, whether or not anything was restored.
        QVERIFY(log.mentions(QStringLiteral("End of configuration check")) > 0);
        if (restored) {
            // After a repair, the stored serial is removed from the settings.
            QVERIFY(!appSettings.contains(QLatin1String(SettingsKey::Serial)));
            QVERIFY(log.mentions(QStringLiteral("The master configuration is corrupted")) > 0);
            // With one device, the repair writes the interval once and one device, then reboots.
            QTRY_COMPARE(bench.requests(PT_REBOOT).size(), 1);
            QCOMPARE(bench.requests(PT_EXCHANGE_INTERVAL).size(), 1);
            QCOMPARE(bench.requests(PT_WRITE_DEV_CONFIG).size(), 1);
            // The window's own repair asks nothing, and says what it did.
            QCOMPARE(boxes.count(), 1);
            QCOMPARE(boxes.last().kind, UiSeams::MessageBoxRequest::Information);
            QCOMPARE(boxes.last().text, QStringLiteral("Configuration loaded: 1 devices; the master restarts."));
        } else {
            // Another master's backup: skipped, and kept for its own master.
            QCOMPARE(appSettings.value(QLatin1String(SettingsKey::Serial)), storedSerial);
            QVERIFY(log.mentions(QStringLiteral("The master configuration is corrupted")) == 0);
            QVERIFY(bench.requests(PT_EXCHANGE_INTERVAL).isEmpty());
            QVERIFY(bench.requests(PT_DELETE_DEVICE).isEmpty());
            QCOMPARE(boxes.count(), 0);
        }
    }
};

// QTEST_MAIN generates main, which creates the application object and runs each private slot of
// the test class.
QTEST_MAIN(ConfigurationLoadTest)
#include "tst_configurationload.moc"
