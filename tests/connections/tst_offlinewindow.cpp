// The main window with the offline kinds: a configuration file named on the
// command line is opened and held, a file that cannot be opened is reported,
// the same file opens again in a new connection, and the bundled simulation
// runs.

#include "appglobals.h"
#include "configurationcommands.h"
#include "connectionfixture.h"
#include "deviceitem.h"
#include "devicetablemodel.h"
#include "fileconnection.h"
#include "filefollower.h"
#include "filelocker.h"
#include "hubroitem.h"
#include "mainwindow.h"
#include "masterbench.h"
#include "notices.h"
#include "qtpropertymanager.h"
#include "qttreepropertybrowser.h"
#include "registerdeviceclasses.h"
#include "simulatedconnection.h"
#include "testsupport.h"
#include "windowtestcase.h"

#include <QAbstractItemView>
#include <QAction>
#include <QItemSelectionModel>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QMessageBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QStatusBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <memory>

namespace {
bool heldByAnother(const QString &path)
{
    FileLocker probe;
    probe.lockFile(path);
    return !probe.isLocked();
}

bool save(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The configuration file as another program changes it: the master's serial
// number 4242, the last device gone.
QByteArray anotherProgramsVersion(const QString &path)
{
    QJsonObject theirs = QJsonDocument::fromJson(contents(path)).object();
    QJsonObject master = theirs.value(QLatin1String("master")).toObject();
    master.insert(QStringLiteral("serial"), 4242);
    theirs.insert(QStringLiteral("master"), master);
    QJsonArray elements = theirs.value(QLatin1String("devices")).toArray();
    elements.removeLast();
    theirs.insert(QStringLiteral("devices"), elements);
    return QJsonDocument(theirs).toJson();
}

// A writable copy of the bundled configuration file; empty when it cannot be made.
QString demoCopy(const QTemporaryDir &dir, const QString &name)
{
    const QString path = dir.filePath(name);
    QFile::remove(path);
    if (!QFile::copy(QStringLiteral(TANDREL_EXAMPLES_DIR "/demo.conf"), path))
        return QString();
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
    return path;
}
// The value text of the item's row of that title (top-level or one level down).
QString rowText(DeviceItem *item, const QString &title)
{
    for (QtProperty *top : item->topProperties())
        for (QtProperty *property : QList<QtProperty *>{top} + top->subProperties())
            if (property->propertyName() == title)
                return property->valueText();
    return QString();
}
} // namespace

class OfflineWindowTest : public WindowTestCase
{
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void opensConfigurationFiles()
    {
        MessageBoxRecorder boxes;
        const QString path = dir.filePath(QStringLiteral("demo.conf"));
        QVERIFY(QFile::copy(QStringLiteral(TANDREL_EXAMPLES_DIR "/demo.conf"), path));

        // Named on the command line: opened once the window is up.
        auto window = std::make_unique<MainWindow>(path);
        QTRY_VERIFY(heldByAnother(path));

        // Opened again from the window: the old connection lets go first.
        QVERIFY(window->establishConnection(File, path));
        QVERIFY(heldByAnother(path));

        // A file that does not open is reported, with the reason.
        QSignalSpy failed(window.get(), &MainWindow::establishFailed);
        QVERIFY(!window->establishConnection(File, dir.filePath(QStringLiteral("absent.conf"))));
        QCOMPARE(failed.count(), 1);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Configuration file opening"));
        QCOMPARE(boxes.last().text, QStringLiteral("Error while configuration file opening"));
        QVERIFY(boxes.last().informativeText.contains(QLatin1String("absent.conf")));
        QVERIFY(!heldByAnother(path));

        window.reset();
        QVERIFY(!heldByAnother(path));
    }

    void aSimulatedRestartEnds()
    {
        // Restart, configuration loading and the channel scan all end in a
        // master restart: the simulated master comes back from its file, or
        // the window says that it did not.
        MessageBoxRecorder boxes;
        const QString path = dir.filePath(QStringLiteral("restart.sim"));
        QFile::remove(path);
        QVERIFY(QFile::copy(QStringLiteral(TANDREL_EXAMPLES_DIR "/demo.sim"), path));
        SimulatedConnection::setReconnectDelay(50);
        MainWindow window{QString()};
        QVERIFY(window.establishConnection(Simulation, path));
        QTRY_VERIFY(window.isMasterConnected());
        const int rows = window.deviceTableModel()->devices().size();
        QVERIFY(rows > 10);
        auto *restart = window.findChild<QAction *>(QStringLiteral("acRestart"));
        auto *open = window.findChild<QAction *>(QStringLiteral("acOpenDevice"));
        auto *close = window.findChild<QAction *>(QStringLiteral("acCloseDevice"));
        QVERIFY(restart->isEnabled());

        QSignalSpy restarted(window.currentConnection(), &Connection::masterRestarted);
        restart->trigger();
        QCOMPARE(restarted.count(), 1);
        QCOMPARE(window.deviceTableModel()->devices().size(), 0);
        // Nothing to open meanwhile; the wait can be given up by closing.
        QVERIFY(!open->isEnabled() && close->isEnabled());
        QVERIFY(!window.statusBar()->currentMessage().isEmpty());
        QTRY_COMPARE(window.deviceTableModel()->devices().size(), rows);
        QTRY_VERIFY(close->isEnabled());
        QVERIFY(restart->isEnabled());
        // The property window shows the current row, and that row is selected.
        QAbstractItemView *view = window.currentItemView();
        QVERIFY(window.propertyWindowItem());
        QCOMPARE(DeviceTableModel::itemAt(view->currentIndex()), window.propertyWindowItem());
        QVERIFY(view->selectionModel()->isSelected(view->currentIndex()));
        // Only the question before the restart, answered Yes.
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Device restart"));

        // The file gone meanwhile: no master comes back, and the window says so
        // at once, with the file's trouble as the reason.
        restart->trigger();
        QVERIFY(QFile::remove(path));
        QTRY_VERIFY(open->isEnabled());
        QCOMPARE(boxes.count(), 3);
        QCOMPARE(boxes.last().title, QStringLiteral("Simulation file opening"));
        QCOMPARE(boxes.last().text, QStringLiteral("Error while simulation file opening"));
        QCOMPARE(boxes.last().informativeText, QStringLiteral("The simulation file %1 does not exist").arg(path));
        QVERIFY(!close->isEnabled());
        SimulatedConnection::setReconnectDelay(-1);
    }

    void editsOfAFileMasterGoIntoTheFile()
    {
        // Each editable row of the file's master shows the file's value, and
        // an edit is in the file when it is opened again.
        MessageBoxRecorder boxes;
        const QString path = demoCopy(dir, QStringLiteral("edits.conf"));
        QVERIFY(!path.isEmpty());

        QMap<QString, QString> edited;
        {
            MainWindow window{QString()};
            QVERIFY(window.establishConnection(File, path));
            HubroItem *master = window.currentConnection()->master();
            QVERIFY(master);
            QTRY_COMPARE(rowText(master, QStringLiteral("Power adjustment")), QStringLiteral("Enabled"));
            for (QtProperty *top : master->topProperties()) {
                for (QtProperty *property : QList<QtProperty *>{top} + top->subProperties()) {
                    auto *manager = qobject_cast<QtEnumPropertyManager *>(property->propertyManager());
                    if (!manager || !manager->isEditable())
                        continue;
                    // As the user picks the next entry in the row's editor.
                    auto *factory = window.propertyTreeBrowser()->factoryForManager(manager);
                    QVERIFY2(factory, qPrintable(property->propertyName()));
                    std::unique_ptr<QWidget> editor(factory->createEditor(property, nullptr));
                    auto *combo = qobject_cast<QComboBox *>(editor.get());
                    QVERIFY(combo);
                    combo->setCurrentIndex((combo->currentIndex() + 1) % combo->count());
                    edited.insert(property->propertyName(), property->valueText());
                }
            }
            QApplication::processEvents();
        }
        QVERIFY(edited.contains(QStringLiteral("Power adjustment")));
        QVERIFY(edited.size() >= 3);

        FileConnection reopened;
        QVERIFY(reopened.connectToMaster(File, path, MasterOrdinary));
        // The rows take the record once the master item has started (a
        // channel mode then names the channel it uses: "Auto: 3").
        for (auto it = edited.cbegin(); it != edited.cend(); ++it)
            QTRY_VERIFY2(rowText(reopened.master(), it.key()).startsWith(it.value()), qPrintable(it.key()));
        QCOMPARE(boxes.count(), 0);
    }

    void aFileShowsOnlyWhatItHolds()
    {
        // A configuration file holds settings, not a link, a signal, a supply
        // or a reading: the window shows none of those, and what the file holds.
        MessageBoxRecorder boxes;
        const QString path = demoCopy(dir, QStringLiteral("shown.conf"));
        QVERIFY(!path.isEmpty());
        MainWindow window{QString()};
        QVERIFY(window.establishConnection(File, path));
        Connection *connection = window.currentConnection();
        HubroItem *master = connection->master();
        DeviceTableModel *model = window.deviceTableModel();
        QTRY_COMPARE(model->devices().size(), connection->devices().size() + 1);

        for (DeviceItem *device : connection->devices()) {
            const QModelIndex row = model->indexOfItem(device);
            for (const int column : {DeviceTableModel::RssiColumn, DeviceTableModel::ChargeColumn,
                                     DeviceTableModel::StatusColumn}) {
                const QString text = row.sibling(row.row(), column).data().toString();
                QVERIFY2(text.isEmpty(), qPrintable(QStringLiteral("%1, column %2: %3")
                                                        .arg(device->shownName()).arg(column).arg(text)));
            }
        }

        // The master's tree as the window shows it: its settings, none of the
        // readings of a live master; the interval with its unit.
        QTRY_COMPARE(window.propertyWindowItem(), static_cast<DeviceItem *>(master));
        QStringList shown;
        for (QtProperty *property : window.propertyTreeBrowser()->properties())
            shown << property->propertyName();
        for (const char *title : {"Case", "Free memory left", "Stack usage %", "Task name", "Radio noise", "Power"})
            QVERIFY2(!shown.contains(QLatin1String(title)), title);
        QVERIFY(shown.contains(QStringLiteral("Radio channel")));
        QCOMPARE(rowText(master, QStringLiteral("Interval")), QStringLiteral("180 s"));

        // A device's readings: none where its entry holds no state (the climate
        // sensor), the file's where it holds them (the relay's outputs).
        DeviceItem *climate = connection->device(97);
        DeviceItem *relay = connection->device(62);
        QVERIFY(climate && relay);
        for (const char *title : {"Temperature", "Humidity", "Case", "Main battery state"})
            QVERIFY2(rowText(climate, QLatin1String(title)).isEmpty(), title);
        QCOMPARE(rowText(relay, QStringLiteral("Out 1")), QStringLiteral("On"));
        QCOMPARE(rowText(relay, QStringLiteral("Out 2")), QStringLiteral("Off"));
        QCOMPARE(rowText(relay, QStringLiteral("Case")), QString());
        QCOMPARE(boxes.count(), 0);
    }

    void reloadsAFileChangedByAnotherProgram()
    {
        // The question's default: the file is opened again as the other
        // program left it.
        MessageBoxRecorder boxes;
        const QString path = demoCopy(dir, QStringLiteral("changed.conf"));
        QVERIFY(!path.isEmpty());
        MainWindow window{QString()};
        QVERIFY(window.establishConnection(File, path));
        QTRY_VERIFY(window.isMasterConnected());
        const int devices = window.deviceTableModel()->devices().size();
        QVERIFY(devices > 2);

        QVERIFY(save(path, anotherProgramsVersion(path)));
        const QByteArray theirBytes = contents(path);

        emit window.currentConnection()->master()->intervalChanged(600);
        QTRY_COMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().kind, UiSeams::MessageBoxRequest::Choice);
        QTRY_VERIFY(window.currentConnection() && window.currentConnection()->master()
                    && window.currentConnection()->master()->serialNumber() == 4242u);
        QTRY_COMPARE(window.deviceTableModel()->devices().size(), devices - 1);
        QCOMPARE(contents(path), theirBytes);
        QVERIFY(heldByAnother(path));
        QCOMPARE(window.windowTitle(), QStringLiteral("changed.conf"));

        // Edits of the reloaded file are written unasked.
        emit window.currentConnection()->master()->intervalChanged(600);
        QCOMPARE(QJsonDocument::fromJson(contents(path)).object().value("master").toObject().value("interval").toInt(),
                 600);
        QCOMPARE(boxes.count(), 1);
    }

    // The open file replaced by a rename, as editors and `sed -i` save: an
    // edit asks. Reload shows what is now at the path, and later edits go
    // into that file; Save as moves the work shown into the chosen file (the
    // title follows), and later edits go there. The file at the path is
    // never written unasked.
    void aFileReplacedByRenameIsReloadedOrSavedAs_data()
    {
        QTest::addColumn<bool>("saveAs");
        QTest::newRow("Reload") << false;
        QTest::newRow("Save as") << true;
    }
    void aFileReplacedByRenameIsReloadedOrSavedAs()
    {
        QFETCH(bool, saveAs);
        MessageBoxRecorder boxes;
        const QString path = demoCopy(dir, QStringLiteral("renamed.conf"));
        QVERIFY(!path.isEmpty());
        const QString mine = dir.filePath(QStringLiteral("mine.conf"));
        QFile::remove(mine);
        MainWindow window{QString()};
        QVERIFY(window.establishConnection(File, path));
        QTRY_VERIFY(window.isMasterConnected());
        const quint32 serial = window.currentConnection()->master()->serialNumber();
        const int devices = window.deviceTableModel()->devices().size();
        QVERIFY(devices > 2);

        const QString aside = dir.filePath(QStringLiteral("renamed.conf.new"));
        QVERIFY(save(aside, anotherProgramsVersion(path)));
        QCOMPARE(std::rename(QFile::encodeName(aside).constData(), QFile::encodeName(path).constData()), 0);
        const QByteArray theirBytes = contents(path);

        FileDialogScript files;
        files.answer(mine);
        boxes.answer(saveAs ? 0 : 1);
        emit window.currentConnection()->master()->intervalChanged(600);
        QTRY_COMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().kind, UiSeams::MessageBoxRequest::Choice);
        QCOMPARE(boxes.last().choices,
                 (QStringList{QStringLiteral("Save as..."), QStringLiteral("Reload"), QStringLiteral("Cancel")}));
        QCOMPARE(contents(path), theirBytes);

        const QString edited = saveAs ? mine : path;
        const auto interval = [&edited] {
            return QJsonDocument::fromJson(contents(edited)).object().value("master").toObject().value("interval").toInt();
        };
        if (saveAs) {
            QTRY_COMPARE(window.windowTitle(), QStringLiteral("mine.conf"));
            QVERIFY(window.statusBar()->currentMessage().contains(mine));
            QCOMPARE(window.currentConnection()->master()->serialNumber(), serial);
            QCOMPARE(window.deviceTableModel()->devices().size(), devices);
            QCOMPARE(interval(), 600);
            QVERIFY(heldByAnother(mine));
            QVERIFY(!heldByAnother(path));
        } else {
            QTRY_VERIFY(window.currentConnection() && window.currentConnection()->master()
                        && window.currentConnection()->master()->serialNumber() == 4242u);
            QTRY_COMPARE(window.deviceTableModel()->devices().size(), devices - 1);
            QCOMPARE(window.windowTitle(), QStringLiteral("renamed.conf"));
            QCOMPARE(contents(path), theirBytes);
            QVERIFY(heldByAnother(path));
            QVERIFY(!QFile::exists(mine));
        }

        // Later edits go into the file now open, unasked.
        emit window.currentConnection()->master()->intervalChanged(900);
        QCOMPARE(interval(), 900);
        if (saveAs)
            QCOMPARE(contents(path), theirBytes);
        QCoreApplication::processEvents();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(files.requests().size(), saveAs ? 1 : 0);
    }

    void refusedFilesAreToldWithTheReason_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("example");
        QTest::addColumn<QByteArray>("added"); // written before the top object's closing brace
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reason"); // %1 the path, %2 the offset of `added`'s quote
        QTest::newRow("configuration file, devices twice")
            << int(File) << "demo.conf" << QByteArray(",\n    \"devices\": []\n") << "Configuration file opening"
            << "Error while configuration file opening"
            << "The configuration file %1 is not valid JSON: the key \"devices\" appears twice at offset %2";
        QTest::newRow("configuration file, raw NUL")
            << int(File) << "demo.conf" << QByteArray(",\n    \"\0\": 1\n", 13) << "Configuration file opening"
            << "Error while configuration file opening"
            << "The configuration file %1 is not valid JSON: a string holds the control character U+0000 unescaped "
               "at offset %2";
        QTest::newRow("simulation file, master twice (escaped)")
            << int(Simulation) << "demo.sim" << QByteArray(",\n    \"\\u006daster\": {}\n") << "Simulation file opening"
            << "Error while simulation file opening"
            << "The simulation file %1 is not valid JSON: the key \"master\" appears twice at offset %2";
    }
    void refusedFilesAreToldWithTheReason()
    {
        QFETCH(int, kind);
        QFETCH(QString, example);
        QFETCH(QByteArray, added);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(QString, reason);
        QByteArray bytes = contents(QStringLiteral(TANDREL_EXAMPLES_DIR "/") + example);
        const int at = bytes.lastIndexOf('}');
        bytes.insert(at, added);
        // The key's quote, or the NUL inside it.
        const int offset = at + added.indexOf('"') + (added.contains('\0') ? 1 : 0);
        const QString path = dir.filePath(QStringLiteral("refused-") + example);
        QVERIFY(save(path, bytes));

        MessageBoxRecorder boxes;
        MainWindow window{QString()};
        QSignalSpy failed(&window, &MainWindow::establishFailed);
        QVERIFY(!window.establishConnection(ConnectionType(kind), path));
        QCOMPARE(failed.count(), 1);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, title);
        QCOMPARE(boxes.last().text, text);
        QCOMPARE(boxes.last().informativeText, reason.arg(path).arg(offset));
        QVERIFY(window.deviceTableModel()->devices().isEmpty());
        QCOMPARE(contents(path), bytes);
        QVERIFY(!heldByAnother(path));
    }

    void aKeyWrittenAsMarkupIsShownAsText()
    {
        // A repeated key that reads as a link: the real box tells it with its
        // tags, and nothing in it can be clicked.
        const QByteArray key = "<a href='https://example.invalid/'>Click to repair</a>";
        QByteArray bytes = contents(QStringLiteral(TANDREL_EXAMPLES_DIR "/demo.conf"));
        bytes.insert(bytes.lastIndexOf('}'), ",\n    \"" + key + "\": 1, \"" + key + "\": 2\n");
        const QString path = dir.filePath(QStringLiteral("markup-key.conf"));
        QVERIFY(save(path, bytes));

        QString text, informative;
        Qt::TextFormat textFormat = Qt::AutoText, informativeFormat = Qt::AutoText;
        MainWindow window{QString()};
        QVERIFY(!window.establishConnection(File, path));
        // The notice's box, shown beside the window.
        QMessageBox *box = nullptr;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *shown = qobject_cast<QMessageBox *>(widget); shown && shown->isVisible())
                box = shown;
        QVERIFY(box);
        QCOMPARE(box->windowModality(), Qt::NonModal); // the window goes on
        const auto *main = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        const auto *under = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"));
        QVERIFY(main && under);
        text = main->text();
        textFormat = main->textFormat();
        informative = under->text();
        informativeFormat = under->textFormat();
        Notices::closeAll();
        QCOMPARE(text, QStringLiteral("Error while configuration file opening"));
        QCOMPARE(textFormat, Qt::PlainText);
        QVERIFY2(informative.contains(QStringLiteral("the key \"") + QString::fromUtf8(key) + QStringLiteral("\" appears twice")),
                 qPrintable(informative));
        QCOMPARE(informativeFormat, Qt::PlainText);
    }

    void aFileReloadedIntoARefusedOneIsLeftAlone()
    {
        // Another program writes "devices" a second time into the open file;
        // an edit asks, the answer Reload finds the file refused: it is told,
        // and nothing of the old contents is written over it.
        MessageBoxRecorder boxes;
        const QString path = demoCopy(dir, QStringLiteral("reloaded-twice.conf"));
        QVERIFY(!path.isEmpty());
        MainWindow window{QString()};
        QVERIFY(window.establishConnection(File, path));
        QTRY_VERIFY(window.isMasterConnected());
        QVERIFY(window.deviceTableModel()->devices().size() > 2);

        QByteArray theirs = contents(path);
        theirs.insert(theirs.lastIndexOf('}'), ",\n    \"devices\": []\n");
        QVERIFY(save(path, theirs));
        QPointer<HubroItem> master = window.currentConnection()->master();
        emit master->intervalChanged(600);
        QTRY_COMPARE(boxes.count(), 2);
        QCOMPARE(boxes.requests().at(0).kind, UiSeams::MessageBoxRequest::Choice);
        QCOMPARE(boxes.requests().at(1).text, QStringLiteral("Error while configuration file opening"));
        const QString told = boxes.requests().at(1).informativeText;
        QVERIFY2(told.endsWith(QStringLiteral("the key \"devices\" appears twice at offset %1")
                                   .arg(theirs.lastIndexOf("\"devices\""))),
                 qPrintable(told));
        if (master)
            emit master->intervalChanged(300);
        QCoreApplication::processEvents();
        QCOMPARE(contents(path), theirs);
        QVERIFY(!heldByAnother(path));
        QVERIFY(window.deviceTableModel()->devices().isEmpty());
        QCOMPARE(boxes.count(), 2);
    }

    void savedConfigurationGetsItsSuffix()
    {
        MessageBoxRecorder boxes;
        FileDialogScript files;
        const QString typed = dir.filePath(QStringLiteral("site"));
        files.answer(typed);
        MainWindow window{QString()};
        QVERIFY(window.establishConnection(Simulation, QStringLiteral(TANDREL_EXAMPLES_DIR "/demo.sim")));
        QTRY_VERIFY(window.isMasterConnected());
        window.configurationCommands()->saveConfiguration();
        const QString written = typed + QStringLiteral(".conf");
        QTRY_VERIFY(QFile::exists(written));
        QVERIFY(!QFile::exists(typed));
        // Told once the save's own turn is over.
        QTRY_VERIFY(window.statusBar()->currentMessage().contains(written));
        QCOMPARE(boxes.count(), 0);

        // The dialog asked about "site" only: an existing "site.conf" is
        // replaced only when the question is answered Yes.
        QFile::remove(written);
        QVERIFY(save(written, QByteArrayLiteral("kept")));
        files.answer(typed);
        boxes.answer(QMessageBox::No);
        window.configurationCommands()->saveConfiguration();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.requests().at(0).kind, UiSeams::MessageBoxRequest::Question);
        QVERIFY(boxes.requests().at(0).text.contains(QDir::toNativeSeparators(written)));
        QCOMPARE(contents(written), QByteArrayLiteral("kept"));
        files.answer(typed);
        boxes.answer(QMessageBox::Yes);
        window.configurationCommands()->saveConfiguration();
        QTRY_VERIFY(contents(written) != QByteArrayLiteral("kept"));
        QVERIFY(contents(written).startsWith('{'));
    }

    void demoAgreesWithItself()
    {
        // Every row's colour and status text tell the same: an alarm or a
        // fault row names it, a plain row is normal; the demo keeps one
        // device in alarm, one with its case open and one with a fault, and a
        // master whose supplies are good.
        SimulatedConnection demo;
        QVERIFY(demo.connectToMaster(Simulation, QStringLiteral(TANDREL_EXAMPLES_DIR "/demo.sim"), MasterOrdinary));
        const QColor alarmColour(255, 180, 180), faultColour(255, 234, 173);
        const QRegularExpression trouble(QStringLiteral("(?<!no )alarm|fire|fail|case open"),
                                         QRegularExpression::CaseInsensitiveOption);
        const auto troubleIn = [&trouble](const QString &status) { return status.contains(trouble); };
        QStringList alarms, faults, openCases;
        for (DeviceItem *device : demo.devices()) {
            // The security devices at the head of the demo; the meters and
            // sensors further on have rules of their own.
            if (device->deviceId() >= 30)
                continue;
            const QString status = device->data(DeviceRole::StatusText).toString();
            const QVariant colour = device->data(Qt::BackgroundRole);
            const QString what = QStringLiteral("device %1 (%2): %3")
                                     .arg(device->deviceId())
                                     .arg(device->itemTypeName(), status);
            if (colour == QVariant(alarmColour) || colour == QVariant(faultColour)) {
                QVERIFY2(troubleIn(status), qPrintable(what));
                (colour == QVariant(alarmColour) ? alarms : faults) << what;
            } else {
                QVERIFY2(!troubleIn(status), qPrintable(what));
            }
            if (status.contains(QLatin1String("Case open")))
                openCases << what;
        }
        QVERIFY(!alarms.isEmpty());
        QVERIFY(!faults.isEmpty());
        QVERIFY(!openCases.isEmpty());

        HubroItem *master = demo.master();
        QTRY_VERIFY(master->isOnline());
        const QString status = master->data(DeviceRole::StatusText).toString();
        QVERIFY2(!troubleIn(status), qPrintable(status));
        QVERIFY2(!master->data(Qt::BackgroundRole).isValid(), qPrintable(status));

        // The configuration file of the same installation: its master is as sound.
        const QString path = demoCopy(dir, QStringLiteral("agrees.conf"));
        QVERIFY(!path.isEmpty());
        FileConnection file;
        QVERIFY(file.connectToMaster(File, path, MasterOrdinary));
        const QString fileStatus = file.master()->data(DeviceRole::StatusText).toString();
        QVERIFY2(!troubleIn(fileStatus), qPrintable(fileStatus));
    }

    void runsTheBundledSimulation()
    {
        MessageBoxRecorder boxes;
        MainWindow window{QString()};
        QVERIFY(window.establishConnection(Simulation, QStringLiteral(TANDREL_EXAMPLES_DIR "/demo.sim")));
        QVERIFY(!window.establishConnection(Simulation, dir.filePath(QStringLiteral("absent.sim"))));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Simulation file opening"));
    }

    // The followed simulation file is gone for longer than the quick retries:
    // the window says so, and stops saying it once the file is back.
    void showsASimulationNoLongerFollowed()
    {
        FileFollower::setRetryTiming(10, 5);
        MessageBoxRecorder boxes;
        const QString path = dir.filePath(QStringLiteral("followed.sim"));
        QVERIFY(QFile::copy(QStringLiteral(TANDREL_EXAMPLES_DIR "/demo.sim"), path));
        MainWindow window{QString()};
        QVERIFY(window.establishConnection(Simulation, path));
        QStatusBar *status = window.statusBar();
        QCOMPARE(status->currentMessage(), QString());

        QVERIFY(QFile::rename(path, path + QStringLiteral(".away")));
        QTRY_VERIFY(status->currentMessage().contains(QStringLiteral("no longer followed")));
        QVERIFY(status->currentMessage().contains(path));
        QVERIFY(QFile::rename(path + QStringLiteral(".away"), path));
        QTRY_COMPARE(status->currentMessage(), QString());
        QCOMPARE(boxes.count(), 0);
        FileFollower::setRetryTiming(100, 50);
    }
};

QTEST_MAIN(OfflineWindowTest)
#include "tst_offlinewindow.moc"
