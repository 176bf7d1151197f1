// Every command a technician sends to radio devices or to the master answers
// on screen, against the fake master: sent, then accepted, refused or timed
// out, in the status bar or in the window that sent it; a command of several
// steps sends no step after one that failed, and a menu entry that shows a
// state shows what the master confirmed. Also the questions and refusals before a
// command: the memory write's question, a device update the master holds no
// image for, and a device update that stalls.
#include "addressallocation.h"
#include "channelscan.h"
#include "commandreport.h"
#include "devicecommands.h"
#include "deviceeeprommanager.h"
#include "devicecontextmenu.h"
#include "di_zelvo.h"
#include "eepromreadwindow.h"
#include "firedetector.h"
#include "firmwarereplies.h"
#include "masterlogreaderwidget.h"
#include "masterstackusagedialog.h"
#include "propertywindow.h"
#include "qteditorfactory.h"
#include "qttreepropertybrowser.h"
#include "senddatamanager.h"
#include "simdetectors.h"
#include "simfirmware.h"
#include "statusfeed.h"
#include "updatemanager.h"
#include "updatestatusdock.h"
#include "updatestatuswidget.h"
#include "widgetdevicewritesettings.h"
#include "windowfixture.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <memory>

namespace {

// The models on the master, by radio address.
const QList<QPair<quint8, quint8>> models{
    {3, 2},   // heat detector
    {12, 2},  // another heat detector
    {4, 4},   // contact sensor
    {5, 20},  // battery emergency sign
    {6, 50},  // 24 V emergency sign
    {7, 14},  // relay module
};

// The models whose own commands the table below sends, besides those above.
const QList<QPair<quint8, quint8>> classModels{
    {8, 6},   // infrared detector
    {9, 27},  // dual-zone infrared detector
    {10, 24}, // shift sensor
    {11, 34}, // acoustic sensor
    {13, 22}, // flame detector
    {14, 19}, // water-meter reader
};
// A contact sensor reached through a repeater: "Set preferred RS".
constexpr quint8 RoutedRadio = 15;

// How the master answers the device commands of a row.
enum class Master { Acknowledges, Refuses, Silent, SilentFor12 };

// The requests the commands of the table send, each acknowledged by the next
// type code.
const QList<quint8> commandTypes{PT_DEVICE_SEND_DATA, PT_DEVICE_EEPROM_WRITE_REQ, PT_REBOOT_DEVICE,
                                 PT_KEYBOARD_LOCK,    PT_USB_CONFIG_ENABLE,       PT_LOG_CLEAR,
                                 PT_STATISTIC_RESET,  PT_RESET_DEV_ADDRESS,       PT_USB_CHANNEL_SCAN_ENABLE};

struct Bench : WindowOnMaster
{
    explicit Bench(bool classes = false)
    {
        for (const auto &model : models)
            sim.setDevice(simDevice(model.first, model.second));
        count = models.size();
        if (!classes)
            return;
        for (const auto &model : classModels)
            sim.setDevice(simDevice(model.first, model.second));
        sim.setDevice(simDevice(RoutedRadio, 4, 0x1f000000));
        count += classModels.size() + 1;
    }

    bool openShown()
    {
        if (!open(count))
            return false;
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return false;
        QObject::connect(window->statusBar(), &QStatusBar::messageChanged, window.get(),
                [this](const QString &text) { shown << text; });
        // A job's line stands in a label of its own while the job runs.
        auto *standing = window->statusBar()->findChild<QLabel *>(QStringLiteral("lblStandingLine"));
        if (!standing)
            return false;
        QObject::connect(StatusFeed::instance(), &StatusFeed::standingChanged, window.get(),
                         [this, standing](const QString &, const QString &text) {
                             if (!text.isEmpty() && standing->isVisibleTo(window.get()))
                                 shown << standing->text();
                         });
        return QTest::qWaitFor([this] { return connection()->interface()->pendingCount() == 0; }, 10000);
    }

    // The device commands and memory writes answered as the row says.
    void answer(Master master)
    {
        for (const quint8 type : commandTypes) {
            // Acknowledged by the simulation itself, whose status record follows.
            if (master == Master::Acknowledges
                && (type == PT_KEYBOARD_LOCK || type == PT_USB_CONFIG_ENABLE || type == PT_USB_CHANNEL_SCAN_ENABLE)) {
                sim.setScript(type, nullptr);
                continue;
            }
            sim.setScript(type, [master, type](const FakeMaster::Received &request) -> QVector<FakeMaster::Reply> {
                const quint8 device = request.packet.size() > 1 ? quint8(request.packet.at(1)) : 0;
                if (master == Master::Silent || (master == Master::SilentFor12 && device == 12))
                    return {};
                if (master == Master::Refuses)
                    return {FakeMaster::Reply(QByteArray(1, char(PT_PASSWORD_ACCESS_DENIED)))};
                return {FakeMaster::Reply(QByteArray(1, char(type + 1)))};
            });
        }
    }

    DeviceItem *item(int radio) const { return radio == 255 ? connection()->master() : device(radio); }

    // The entries of the device's context menu (255: the master's), those
    // disabled marked so.
    QStringList menuOf(int radio)
    {
        select({radio});
        QStringList shown;
        DeviceContextMenu::setRunner([&](QMenu *menu, const QPoint &) {
            for (QAction *action : menu->actions())
                shown << action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (disabled)"));
        });
        QAbstractItemView *view = window->currentItemView();
        emit view->customContextMenuRequested(view->visualRect(indexOf(item(radio))).center());
        DeviceContextMenu::setRunner(nullptr);
        return shown;
    }

    // Selects the devices and chooses the entry of their context menu.
    void choose(const QList<int> &radios, const QString &entry)
    {
        select(radios);
        QAbstractItemView *view = window->currentItemView();
        bool found = false;
        DeviceContextMenu::setRunner([&](QMenu *menu, const QPoint &) {
            for (QAction *action : menu->actions())
                if (action->text() == entry) {
                    found = true;
                    action->trigger();
                }
        });
        emit view->customContextMenuRequested(view->visualRect(indexOf(item(radios.first()))).center());
        DeviceContextMenu::setRunner(nullptr);
        QVERIFY2(found, qPrintable(entry));
    }

    // The master item reads the headers of the images stored in the master
    // (a round trip; the window learns of the stored image).
    bool readStoredHeaders()
    {
        HubroItem *master = connection()->master();
        QSignalSpy read(master, &HubroItem::firmwareHeadersUpdated);
        master->readUploadedFirmwareHeaders();
        return read.wait(10000);
    }

    // "{3}" and the like in a text: the name of the device at that radio address.
    QString named(QString text) const
    {
        for (const auto &list : {models, classModels})
            for (const auto &model : list)
                if (device(model.first))
                    text.replace(QStringLiteral("{%1}").arg(model.first), device(model.first)->shownName());
        if (device(RoutedRadio))
            text.replace(QStringLiteral("{%1}").arg(RoutedRadio), device(RoutedRadio)->shownName());
        return text.replace(QStringLiteral("{255}"), connection()->master()->shownName());
    }

    // The payloads of the device commands the master received for the radio address.
    QList<QByteArray> payloadsTo(quint8 radio) const
    {
        QList<QByteArray> payloads;
        for (const QByteArray &request : requests(PT_DEVICE_SEND_DATA))
            if (request.size() > 1 && quint8(request.at(1)) == radio)
                payloads << request.mid(2);
        return payloads;
    }

    // Waits until the command queue is idle: the water-meter reader's
    // keep-alive, queued when the reader arrives, answered before a row's
    // master answers as the row says (a silent one would hold the link).
    bool queueIdle() const
    {
        return QTest::qWaitFor(
            [this] {
                return (!device(14) || !payloadsTo(14).isEmpty()) && !SendDataManager::instance()->isBusy();
            },
            10000);
    }

    // Waits until the master has been polled (a device read or an event read)
    // after its last request of the type.
    bool polledAfter(quint8 type) const
    {
        return QTest::qWaitFor(
            [&] {
                const QVector<FakeMaster::Received> received = sim.fake.received();
                int last = -1;
                for (int i = 0; i < received.size(); ++i)
                    if (received.at(i).type() == type)
                        last = i;
                for (int i = last + 1; last >= 0 && i < received.size(); ++i)
                    if (received.at(i).type() == PT_GET_DEV_INFO || received.at(i).type() == PT_NEW_EVENTS_READ)
                        return true;
                return false;
            },
            10000);
    }

    int count = 0;
    QStringList shown; // the status bar's messages and standing lines, in order
};

// A command of the table: how it is given, to which devices, and what its
// answers read.
struct Command
{
    QString label;
    QString entry;        // the context-menu entry; empty: `action` of the first device
    QList<int> radios;    // 255: the master
    int action = -1;
    QString name;         // the command in the texts
    QString names;        // the devices in the texts
    QStringList steps;    // a command of several steps: their names
    QString stateAction;   // the window's action that shows the master's state; empty: none
    QString stateAccepted; // its text once accepted
    QString stateElse;     // ... once refused or unanswered
};

const QList<Command> &commands()
{
    static const QList<Command> table{
        {"case on", "Enable case", {3}, -1, "Enable case", "{3}", {"the case setting", "the reboot"}, {}, {}, {}},
        {"case off", "Disable case", {3}, -1, "Disable case", "{3}", {"the case setting", "the reboot"}, {}, {}, {}},
        {"statistics reset", "Reset statistics", {4}, -1, "Reset statistics", "{4}", {}, {}, {}, {}},
        {"preferred repeater", "Set preferred RS", {RoutedRadio}, -1, "Set preferred RS", "{15}",
         {"the repeater's choice", "the reboot"}, {}, {}, {}},
        {"water meters deactivated", "Deactivate all ZELVO", {14}, -1, "Deactivate ZELVO", "{14}",
         {"the deactivation", "the reboot"}, {}, {}, {}},
        {"shift sensor fixed", "Fixate", {10}, -1, "Fixate", "{10}", {}, {}, {}, {}},
        {"accelerometer on", "Enable accelerometer", {10}, -1, "Enable accelerometer", "{10}", {}, {}, {}, {}},
        {"accelerometer off", "Disable accelerometer", {10}, -1, "Disable accelerometer", "{10}", {}, {}, {}, {}},
        {"acoustic test on", "Enable test mode", {11}, -1, "Enable test mode", "{11}", {}, {}, {}, {}},
        {"acoustic test off", "Disable test mode", {11}, -1, "Disable test mode", "{11}", {}, {}, {}, {}},
        {"acoustic service command", QString(), {11}, 0, "Service command 0x80", "{11}", {}, {}, {}, {}},
        {"flame detector fixed", "Fixate", {13}, -1, "Fixate", "{13}", {}, {}, {}, {}},
        {"infrared test on", QString(), {8}, 0, "Enable test mode", "{8}", {}, {}, {}, {}},
        {"infrared test off", QString(), {8}, 1, "Disable test mode", "{8}", {}, {}, {}, {}},
        {"infrared precise", QString(), {8}, 2, "Precise mode", "{8}", {}, {}, {}, {}},
        {"infrared rough", QString(), {8}, 3, "Rough mode", "{8}", {}, {}, {}, {}},
        {"dual infrared test on", QString(), {9}, 0, "Enable test mode", "{9}", {}, {}, {}, {}},
        {"dual infrared test off", QString(), {9}, 1, "Disable test mode", "{9}", {}, {}, {}, {}},
        {"dual infrared precise", QString(), {9}, 2, "Precise mode", "{9}", {}, {}, {}, {}},
        {"dual infrared rough", QString(), {9}, 3, "Rough mode", "{9}", {}, {}, {}, {}},
        {"zone state", QString(), {4}, DeviceItem::ToggleZoneStateAction, "Toggle zone state", "{4}", {}, {}, {}, {}},
        {"custom data", QString(), {4}, DeviceItem::SendCustomDataAction, "Send custom data", "{4}", {}, {}, {}, {}},
        {"address reset", QString(), {4}, DeviceItem::ResetAddressAction, "Reset address", "{4}", {}, {}, {}, {}},
        {"keyboard lock", "Lock keyboard", {255}, -1, "Lock keyboard", "{255}", {}, "acKeyboardLock",
         "Unlock keyboard", "Lock keyboard"},
        {"configuration mode", "Enable config", {255}, -1, "Enable config", "{255}", {}, "acEnableConfig",
         "Disable config", "Enable config"},
        {"error log cleared", "Clear error logs", {255}, -1, "Clear error logs", "{255}", {}, {}, {}, {}},
        {"channel scan", "Channel scan", {255}, -1, "Channel scan", "{255}", {}, {}, {}, {}},
    };
    return table;
}

// The header of a stored radio-device image of the type.
QByteArray storedImage(quint16 type, quint32 size = 0)
{
    HUBRO32BootSectionHeader_t header;
    header.deviceType = type;
    header.hardwareVersion = 0x0100;
    header.firmwareVersion = 0x0107;
    header.firmwareSize = size;
    header.buildTime = 1700000000;
    return bootSectionHeaderBytes(header);
}

// Whether `texts` holds `expected` in this order (others may come between).
bool inOrder(const QStringList &texts, const QStringList &expected)
{
    int at = 0;
    for (const QString &text : texts)
        if (at < expected.size() && text == expected.at(at))
            ++at;
    return at == expected.size();
}

const QString SlowAnswer = QStringLiteral(" (timed out)");
const QString Denied = QStringLiteral("access denied: log in with the master's password");

// What the status bar says of a command sent to `names` that the master
// answers as the row's master does: sent, then its outcome.
QStringList answerTexts(const QString &command, const QString &names, Master master)
{
    QString outcome;
    switch (master) {
    case Master::Acknowledges:
        outcome = QStringLiteral("%1: accepted by the master for %2").arg(command, names);
        break;
    case Master::Refuses:
        outcome = QStringLiteral("%1: refused by the master for %2 (%3)").arg(command, names, Denied);
        break;
    default:
        outcome = QStringLiteral("%1: no answer from the master for %2").arg(command, names) + SlowAnswer;
        break;
    }
    return {QStringLiteral("%1: sent to %2, waiting for the master's answer...").arg(command, names), outcome};
}

// Answers requests of these types as the row's master does: acknowledged by
// the next type code, refused or left unanswered.
void answerTypes(SimMaster &sim, const QList<quint8> &types, Master master)
{
    for (const quint8 type : types)
        sim.setScript(type, [master, type](const FakeMaster::Received &) -> QVector<FakeMaster::Reply> {
            if (master == Master::Silent)
                return {};
            if (master == Master::Refuses)
                return {FakeMaster::Reply(QByteArray(1, char(PT_PASSWORD_ACCESS_DENIED)))};
            return {FakeMaster::Reply(QByteArray(1, char(type + 1)))};
        });
}

// The property of the item at a path of names from its top level.
QtProperty *settingAt(const DeviceItem *item, const QStringList &path)
{
    QList<QtProperty *> level = item->topProperties();
    QtProperty *found = nullptr;
    for (const QString &name : path) {
        const auto it = std::find_if(level.cbegin(), level.cend(),
                                     [&](QtProperty *property) { return property->propertyName() == name; });
        if (it == level.cend())
            return nullptr;
        found = *it;
        level = found->subProperties();
    }
    return found;
}

// The top-level window that `open` opened, null when none.
QWidget *openedWindow(const std::function<void()> &open)
{
    const QWidgetList before = QApplication::topLevelWidgets();
    open();
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (!before.contains(widget))
            return widget;
    return nullptr;
}

// One entry of the master's event log, as PT_LOG_FIND_ACK carries it.
QByteArray logEntryReply()
{
    const auto field = [](const QByteArray &text, int width) -> QByteArray {
        return text + QByteArray(width - text.size(), '\0');
    };
    QByteArray reply(1, char(PT_LOG_FIND_ACK));
    reply += char(0) + field("POR", 23) + char(1) + field("Main", 16) + QByteArray::fromHex("6400") + char(50);
    reply += QByteArray::fromHex("c0ecf565") + QByteArray::fromHex("01000000") + field("Restart", 72);
    return reply;
}

} // namespace

class CommandAnswersTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        prepareWindowDiagnosticsTests();
        // Silent rows: the command's own time runs out long before the link
        // would give the master up.
        DeviceConnection::Timings timings = DeviceConnection::timings();
        timings.transmitTimeout = 3000;
        DeviceConnection::setTimings(timings);
        FirmwareTimings firmware;
        firmware.updatePing = 50;
        UpdateManager::instance()->setTimings(firmware);
    }
    void cleanupTestCase() { MainWindow::setDeviceSelection(nullptr); }
    void cleanup()
    {
        DI_Zelvo::setTimings(5000, 60000, 30000);
        // The master's windows a failed row left open.
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (qobject_cast<MasterLogReaderWidget *>(widget) || qobject_cast<MasterStackUsageDialog *>(widget))
                widget->close();
        DeviceEepromManager::instance()->run().stop();
        DeviceEepromManager::instance()->run().setPingInterval(1000);
        if (EepromReadWindow *window = DeviceEepromManager::instance()->resultsWindow())
            window->close();
        UpdateManager::instance()->forget();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void namesAreNumberAndModel()
    {
        Bench bench;
        QVERIFY(bench.open(models.size()));
        // The model and the wired address (the fake master gives radio + 1), as in the device
        // list, and the radio address.
        QCOMPARE(bench.device(3)->shownName(), QStringLiteral("Zentar-BEXIL (address 4, radio 3)"));
        QCOMPARE(CommandReport::namesText({"a", "b", "c"}), QStringLiteral("a, b, c"));
        QCOMPARE(CommandReport::namesText({"a", "b", "c", "d"}), QStringLiteral("4 devices"));
    }

    // Each command of a device's context menu, and the window's own that send
    // commands, leave an answer: the texts listed appear in this order.
    void commandsAnswerOnScreen_data()
    {
        QTest::addColumn<QList<int>>("radios");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("master");
        QTest::addColumn<QStringList>("expected"); // status bar texts, in order
        QTest::addColumn<QString>("windowText");   // the sending window's answer; empty: none

        const auto sent = [](const QString &command, const QString &devices) -> QString {
            return command + QStringLiteral(": sent to ") + devices + QStringLiteral(", waiting for the master's answer...");
        };
        const QString denied = QStringLiteral(" (access denied: log in with the master's password)");

        QTest::newRow("tech run, accepted")
            << QList<int>{3} << "Tech run" << int(Master::Acknowledges)
            << QStringList{sent("Tech run", "{3}"), "Tech run: accepted by the master for {3}"} << QString();
        QTest::newRow("tech run, refused")
            << QList<int>{3} << "Tech run" << int(Master::Refuses)
            << QStringList{sent("Tech run", "{3}"), "Tech run: refused by the master for {3}" + denied} << QString();
        QTest::newRow("tech run, timed out")
            << QList<int>{3} << "Tech run" << int(Master::Silent)
            << QStringList{sent("Tech run", "{3}"), "Tech run: no answer from the master for {3}" + SlowAnswer}
            << QString();
        // Two selected devices answer once, together.
        QTest::newRow("tech run of two, one silent")
            << QList<int>{3, 12} << "Tech run" << int(Master::SilentFor12)
            << QStringList{"Tech run: accepted by the master for {3}; no answer from the master for {12}" + SlowAnswer}
            << QString();
        QTest::newRow("anti-masking on, accepted")
            << QList<int>{4} << "Enable anti-masking" << int(Master::Acknowledges)
            << QStringList{"Enable anti-masking: accepted by the master for {4}"} << QString();
        QTest::newRow("anti-masking off, timed out")
            << QList<int>{4} << "Disable anti-masking" << int(Master::Silent)
            << QStringList{"Disable anti-masking: no answer from the master for {4}" + SlowAnswer} << QString();
        // The test switches at the sign's next reading.
        QTest::newRow("sign test started")
            << QList<int>{5} << "Start sign test" << int(Master::Acknowledges)
            << QStringList{"Sign test started on {5}: the display is switched on and off at each reading until the "
                           "test ends",
                           sent("Sign display on", "{5}"), "Sign display on: accepted by the master for {5}"}
            << QString();
        QTest::newRow("sign test ended, battery sign")
            << QList<int>{5} << "End sign test" << int(Master::Acknowledges)
            << QStringList{"Sign test ended on {5}"} << QString();
        QTest::newRow("sign test ended, 24 V sign, refused")
            << QList<int>{6} << "End sign test" << int(Master::Refuses)
            << QStringList{"End sign test: refused by the master for {6}" + denied} << QString();
        QTest::newRow("output control, accepted")
            << QList<int>{7} << "Output control" << int(Master::Acknowledges)
            << QStringList{"Output control, output 1: accepted by the master for {7}"}
            << "Output control, output 1: accepted by the master for {7}";
        QTest::newRow("output control, timed out")
            << QList<int>{7} << "Output control" << int(Master::Silent)
            << QStringList{"Output control, output 1: no answer from the master for {7}" + SlowAnswer}
            << "Output control, output 1: no answer from the master for {7}" + SlowAnswer;
        QTest::newRow("indication control, refused")
            << QList<int>{7} << "Indication control" << int(Master::Refuses)
            << QStringList{"Indication control: refused by the master for {7}" + denied} << QString();
        // The memory jobs: one line standing in the status bar, replaced as
        // the job goes on, its end an ordinary text; a write's outcome also in
        // its row of the results window.
        const QString write = QStringLiteral("Write to device EEPROM at 0x0010, length 1: ");
        const QString writeSent = write + QStringLiteral("sent to {7}, waiting for the master's answer...");
        QTest::newRow("memory write, written")
            << QList<int>{7} << "Write to device EEPROM" << int(Master::Acknowledges)
            << QStringList{writeSent, write + "written to {7} (the master confirmed it)"}
            << "Written: the master confirmed it";
        QTest::newRow("memory write, refused")
            << QList<int>{7} << "Write to device EEPROM" << int(Master::Refuses)
            << QStringList{writeSent, write + "refused by the master for {7}" + denied}
            << "Not written: refused by the master" + denied;
        QTest::newRow("memory write, timed out")
            << QList<int>{7} << "Write to device EEPROM" << int(Master::Silent)
            << QStringList{writeSent, write + "no answer from the master for {7} (timed out)"}
            << "Not written: no answer from the master (timed out)";
        // A read: the device asked, what it answers, then its data or why none.
        const QString read = QStringLiteral("Read device EEPROM at 0x007A, length 4: ");
        const QString asked = read + QStringLiteral("asking {7} (request 1 of 3)...");
        QTest::newRow("memory read, read")
            << QList<int>{7} << "Read device EEPROM" << int(Master::Acknowledges)
            << QStringList{asked, read + "{7} took the request, no data yet (request 1 of 3)...",
                           read + "read from {7}; see the log and the Device EEPROM window"}
            << QString();
        QTest::newRow("memory read, refused")
            << QList<int>{7} << "Read device EEPROM" << int(Master::Refuses)
            << QStringList{asked, read + "refused by the master for {7}" + denied}
            << QString();
        // The master answers; the device never gives its data.
        QTest::newRow("memory read, ignored")
            << QList<int>{7} << "Read device EEPROM" << int(Master::Silent)
            << QStringList{asked, read + "{7} is busy, waiting for its data (request 1 of 3)...",
                           read + "asking {7} again (request 3 of 3)...",
                           read + "not read from {7} (the device stayed busy through 3 requests)"}
            << QString();
    }
    void commandsAnswerOnScreen()
    {
        QFETCH(QList<int>, radios);
        QFETCH(QString, entry);
        QFETCH(int, master);
        QFETCH(QStringList, expected);
        QFETCH(QString, windowText);
        MessageBoxRecorder boxes;
        Bench bench;
        QVERIFY(bench.openShown());
        windowText = bench.named(windowText);
        for (QString &text : expected)
            text = bench.named(text);
        bench.answer(Master(master));
        // Short only where nothing answers: a busy machine must not turn an answer into a time-out.
        const bool silent = Master(master) == Master::Silent || Master(master) == Master::SilentFor12;
        SendDataManager::instance()->setWatchdogInterval(silent ? 300 : 10000);
        CommandReport::setAnswerTimeout(silent ? 300 : 10000);
        DeviceEepromManager::instance()->run().setJobTimeout(silent ? 300 : 10000);

        QString dialogAnswer; // what the sending dialog said while it was open again
        DialogScript dialogs;
        if (entry == QLatin1String("Output control")) {
            dialogs.then([](QDialog *) { return int(QDialog::Accepted); });
            dialogs.then([&](QDialog *dialog) {
                // Open again after the send: the answer arrives in it.
                auto *status = dialog->findChild<QLabel *>(QStringLiteral("lblStatus"));
                if (QTest::qWaitFor([&] { return !status->text().contains(QLatin1String("waiting")); }, 10000))
                    dialogAnswer = status->text();
                return int(QDialog::Rejected);
            });
        } else if (entry == QLatin1String("Indication control")) {
            dialogs.then([](QDialog *) { return int(QDialog::Accepted); });
        } else if (entry == QLatin1String("Write to device EEPROM")) {
            dialogs.then([](QDialog *dialog) {
                dialog->findChild<QLineEdit *>(QStringLiteral("leMemoryAddress"))->setText(QStringLiteral("10"));
                dialog->findChild<QLineEdit *>(QStringLiteral("leData"))->setText(QStringLiteral("AB"));
                return int(QDialog::Accepted);
            });
        } else if (entry == QLatin1String("Read device EEPROM")) {
            dialogs.then([](QDialog *dialog) {
                dialog->findChild<QComboBox *>(QStringLiteral("cbAddress"))->setCurrentText(QStringLiteral("0x7A"));
                dialog->findChild<QSpinBox *>(QStringLiteral("sbLength"))->setValue(4);
                return int(QDialog::Accepted);
            });
            // Acknowledged, then the data at the first ping; refused; or busy throughout.
            DeviceEepromManager::instance()->run().setPingInterval(20);
            for (const quint8 type : {PT_DEVICE_EEPROM_READ_REQ, PT_DEVICE_EEPROM_READ_PING})
                bench.sim.setScript(type, [master, type](const FakeMaster::Received &request) {
                    const quint8 device = request.packet.size() > 1 ? quint8(request.packet.at(1)) : 0;
                    QByteArray reply;
                    if (Master(master) == Master::Refuses)
                        reply = QByteArray(1, char(PT_PASSWORD_ACCESS_DENIED));
                    else if (Master(master) != Master::Acknowledges)
                        reply = bytesOf({PT_DEVICE_EEPROM_READ_BUSY, device});
                    else if (type == PT_DEVICE_EEPROM_READ_REQ)
                        reply = bytesOf({PT_DEVICE_EEPROM_READ_ACK, device});
                    else
                        reply = bytesOf({PT_DEVICE_EEPROM_RECEIVED, device, 0x7A, 0x00, 0x00, 0x61, 0xA5, 0x00, 0x00});
                    return QVector<FakeMaster::Reply>{FakeMaster::Reply(reply)};
                });
        }
        bench.choose(radios, entry);
        QCOMPARE(dialogs.pendingSteps(), 0);
        if (entry == QLatin1String("Start sign test"))
            bench.sim.raiseEvent(quint8(radios.first()));

        QTRY_VERIFY2_WITH_TIMEOUT(inOrder(bench.shown, expected), qPrintable(bench.shown.join(QLatin1Char('\n'))),
                                  10000);
        if (entry == QLatin1String("Output control"))
            QCOMPARE(dialogAnswer, windowText);
        if (entry.endsWith(QLatin1String("device EEPROM"))) {
            // The job's last line stands once it has ended.
            QTRY_VERIFY_WITH_TIMEOUT(!DeviceEepromManager::instance()->isBusy(), 10000);
            QCOMPARE(bench.window->statusBar()->currentMessage(), expected.last());
        }
        if (entry == QLatin1String("Write to device EEPROM")) {
            // The question went first; the row shows the write, then its outcome.
            QCOMPARE(boxes.count(), 1);
            QTRY_VERIFY_WITH_TIMEOUT(DeviceEepromManager::instance()->resultsWindow(), 10000);
            EepromReadWindow *window = DeviceEepromManager::instance()->resultsWindow();
            QVERIFY(window->isVisible());
            QTableWidget *table = window->table();
            QTRY_COMPARE_WITH_TIMEOUT(table->item(0, EepromReadWindow::DecodedColumn)->text(), windowText, 10000);
            QCOMPARE(table->rowCount(), 1);
            QCOMPARE(table->item(0, EepromReadWindow::DeviceColumn)->text(), bench.named("{7}"));
            QCOMPARE(table->item(0, EepromReadWindow::AddressColumn)->text(), QStringLiteral("0x0010"));
            QCOMPARE(table->item(0, EepromReadWindow::DataColumn)->text(), QStringLiteral("AB"));
            QCOMPARE(bench.requests(PT_DEVICE_EEPROM_WRITE_REQ).first(), QByteArray::fromHex("66071000ab"));
        }
    }

    // Every command entry, the device classes' own commands included, answers
    // on screen when the master acknowledges it, refuses it or stays silent.
    // A command of several steps names the step that failed and sends no
    // step after it; an entry that shows the master's state follows what the
    // master confirmed, in its context menu and in the window's bars.
    void everyCommandAnswers_data()
    {
        QTest::addColumn<int>("command"); // index into commands()
        QTest::addColumn<int>("master");
        const QList<QPair<QString, Master>> answers{
            {"accepted", Master::Acknowledges}, {"refused", Master::Refuses}, {"ignored", Master::Silent}};
        for (int i = 0; i < commands().size(); ++i)
            for (const auto &answer : answers)
                QTest::newRow(qPrintable(commands().at(i).label + QStringLiteral(", ") + answer.first))
                    << i << int(answer.second);
    }
    void everyCommandAnswers()
    {
        QFETCH(int, command);
        QFETCH(int, master);
        const Command c = commands().at(command);
        const Master answer = Master(master);
        MessageBoxRecorder boxes; // the questions before a command: Yes
        Bench bench(true);
        QVERIFY(bench.openShown());
        bench.answer(answer);
        // Short only where nothing answers: a busy machine must not turn an answer into a time-out.
        const int wait = answer == Master::Silent ? 300 : 10000;
        SendDataManager::instance()->setWatchdogInterval(wait);
        CommandReport::setAnswerTimeout(wait);

        DialogScript dialogs; // the dialogs before a command: their first choice, or data to send
        if (c.entry == QLatin1String("Set preferred RS") || c.action == DeviceItem::ToggleZoneStateAction)
            dialogs.then([](QDialog *) { return int(QDialog::Accepted); });
        if (c.action == DeviceItem::SendCustomDataAction)
            dialogs.then([](QDialog *dialog) {
                dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit"))->setText(QStringLiteral("00 05 01"));
                return int(QDialog::Accepted);
            });
        if (c.entry.isEmpty()) {
            bench.item(c.radios.first())->executeAction(c.action);
        } else {
            // The detectors' case entries come with their extra properties, a while after the device.
            QTRY_VERIFY_WITH_TIMEOUT(bench.menuOf(c.radios.first()).contains(c.entry), 10000);
            bench.choose(c.radios, c.entry);
        }
        QCOMPARE(dialogs.pendingSteps(), 0);

        QString outcome;
        const QString &failedStep = c.steps.value(0);
        const QString unsent = c.steps.mid(1).join(QStringLiteral(", "));
        const auto detail = [&](const QString &what) {
            return c.steps.isEmpty() ? what : failedStep + QStringLiteral(": ") + what + QStringLiteral("; ") + unsent
                                                  + QStringLiteral(" not sent");
        };
        switch (answer) {
        case Master::Acknowledges:
            outcome = QStringLiteral("%1: accepted by the master for %2").arg(c.name, c.names);
            break;
        case Master::Refuses:
            outcome = QStringLiteral("%1: refused by the master for %2 (%3)")
                          .arg(c.name, c.names, detail(QStringLiteral("access denied: log in with the master's password")));
            break;
        default:
            outcome = QStringLiteral("%1: no answer from the master for %2 (%3)")
                          .arg(c.name, c.names, detail(QStringLiteral("timed out")));
            break;
        }
        const QStringList expected{
            bench.named(QStringLiteral("%1: sent to %2, waiting for the master's answer...").arg(c.name, c.names)),
            bench.named(outcome)};
        QTRY_VERIFY2_WITH_TIMEOUT(inOrder(bench.shown, expected), qPrintable(bench.shown.join(QLatin1Char('\n'))),
                                  10000);
        QCOMPARE(bench.window->statusBar()->currentMessage(), expected.last());

        // A step after one that failed is never sent; after one accepted it is.
        const bool accepted = answer == Master::Acknowledges;
        if (c.steps.contains(QStringLiteral("the reboot"))) {
            const int reboots = c.entry == QLatin1String("Set preferred RS")
                                    ? bench.payloadsTo(RoutedRadio).count(QByteArray::fromHex("0002"))
                                    : bench.requests(PT_REBOOT_DEVICE).size();
            QCOMPARE(reboots, accepted ? 1 : 0);
        }
        if (c.entry == QLatin1String("Channel scan")) {
            // The scan's waiting window opens on the master's acceptance alone.
            int open = 0;
            for (QWidget *widget : QApplication::topLevelWidgets())
                if (qobject_cast<ChannelScan *>(widget) && widget->isVisible())
                    ++open;
            QCOMPARE(open, accepted ? 1 : 0);
        }
        if (!c.stateAction.isEmpty()) {
            // The same action in the master's menu and in the window's bars.
            const QString state = accepted ? c.stateAccepted : c.stateElse;
            auto *action = bench.window->findChild<QAction *>(c.stateAction);
            QCOMPARE(action->text(), state);
            QVERIFY(action->isEnabled());
            const QStringList menu = bench.menuOf(255);
            QVERIFY2(menu.contains(state), qPrintable(menu.join(QLatin1String(", "))));
        }
    }

    // The device classes' commands that the window reaches by name answer
    // like every command: each slot, invoked through the meta-object, sends
    // its payload through the command queue and answers on screen.
    void slotsByNameAnswer_data()
    {
        QTest::addColumn<int>("radio");
        QTest::addColumn<QString>("slot");
        QTest::addColumn<QVariant>("argument"); // none: a slot without one
        QTest::addColumn<QString>("name");      // the command in the texts
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("master");

        const QList<QPair<QString, Master>> answers{
            {"accepted", Master::Acknowledges}, {"refused", Master::Refuses}, {"ignored", Master::Silent}};
        for (const auto &answer : answers) {
            const auto row = [&](const char *label) -> QTestData & {
                return QTest::newRow(qPrintable(QString::fromLatin1(label) + QStringLiteral(", ") + answer.first));
            };
            const int master = int(answer.second);
            row("dual infrared sensors") << 9 << "setEnabledSensors" << QVariant(2) << "Set enabled sensors, mode 2"
                                         << QByteArray::fromHex("000501020302") << master;
            row("battery sign wall control") << 5 << "enableWallControl" << QVariant(1) << "Enable wall control"
                                             << QByteArray::fromHex("0005010101") << master;
            row("24 V sign brightness") << 6 << "setBrightness" << QVariant(1) << "Set brightness to 50"
                                        << QByteArray::fromHex("0005010132") << master;
            // A level beyond the table is the last one.
            row("24 V sign brightness beyond the levels") << 6 << "setBrightness" << QVariant(7)
                                                          << "Set brightness to 100"
                                                          << QByteArray::fromHex("0005010164") << master;
            row("24 V sign wall control on") << 6 << "enableWallControl" << QVariant() << "Enable wall control"
                                             << QByteArray::fromHex("00050101a1") << master;
            row("24 V sign wall control off") << 6 << "disableWallControl" << QVariant() << "Disable wall control"
                                              << QByteArray::fromHex("00050101a0") << master;
        }
    }
    void slotsByNameAnswer()
    {
        QFETCH(int, radio);
        QFETCH(QString, slot);
        QFETCH(QVariant, argument);
        QFETCH(QString, name);
        QFETCH(QByteArray, payload);
        QFETCH(int, master);
        const Master answer = Master(master);
        MessageBoxRecorder boxes;
        Bench bench(true);
        QVERIFY(bench.openShown());
        QVERIFY(bench.queueIdle());
        bench.answer(answer);
        const int wait = answer == Master::Silent ? 300 : 10000;
        SendDataManager::instance()->setWatchdogInterval(wait);
        CommandReport::setAnswerTimeout(wait);

        DeviceItem *device = bench.device(radio);
        QVERIFY(device);
        const QByteArray method = slot.toLatin1();
        if (argument.isValid())
            QVERIFY(QMetaObject::invokeMethod(device, method.constData(), Q_ARG(int, argument.toInt())));
        else
            QVERIFY(QMetaObject::invokeMethod(device, method.constData()));

        const QStringList expected = answerTexts(name, device->shownName(), answer);
        QTRY_VERIFY2_WITH_TIMEOUT(inOrder(bench.shown, expected), qPrintable(bench.shown.join(QLatin1Char('\n'))),
                                  10000);
        QCOMPARE(bench.window->statusBar()->currentMessage(), expected.last());
        QCOMPARE(bench.payloadsTo(quint8(radio)), QList<QByteArray>{payload});
    }

    // A new counter written into a water-meter reader answers like every
    // command, after the question that the reader sleeps. Taken by the master,
    // the row waits for the reader to take the value (hours, for a sleeping
    // one); refused or unanswered, nothing is on its way: the row shows the
    // reader's counter again at once, and the status bar says why.
    void counterWriteAnswers_data()
    {
        QTest::addColumn<int>("master");
        QTest::newRow("counter, accepted") << int(Master::Acknowledges);
        QTest::newRow("counter, refused") << int(Master::Refuses);
        QTest::newRow("counter, ignored") << int(Master::Silent);
    }
    void counterWriteAnswers()
    {
        QFETCH(int, master);
        const Master answer = Master(master);
        constexpr quint8 Reader = 14;
        MessageBoxRecorder boxes;
        boxes.answer(QMessageBox::Ignore); // "Continue anyway": the reader sleeps
        DI_Zelvo::setTimings(100, 60000, 30000);
        Bench bench(true);
        // The reader's counter: 777 l.
        bench.sim.setScript(PT_GET_RFADDITIONAL_DATA, [](const FakeMaster::Received &request) {
            const QByteArray record = QByteArray::fromHex("09030000" "15cd5b070000" "000000000000");
            return QVector<FakeMaster::Reply>{
                FakeMaster::Reply(QByteArray(1, char(PT_GET_RFADDITIONAL_DATA_ACK)) + request.packet.mid(1, 1) + record)};
        });
        QVERIFY(bench.openShown());
        auto *reader = qobject_cast<DI_Zelvo *>(bench.device(Reader));
        QVERIFY(reader);
        QTRY_COMPARE_WITH_TIMEOUT(reader->data(DeviceRole::ClassValue).toUInt(), 777u, 10000);
        const QColor colour = reader->data(Qt::BackgroundRole).value<QColor>();
        QVERIFY(bench.queueIdle());
        bench.answer(answer);
        const int wait = answer == Master::Silent ? 300 : 10000;
        CommandReport::setAnswerTimeout(wait);

        // The value editor of the status column.
        DeviceTableModel *model = bench.window->deviceTableModel();
        const QModelIndex cell = model->indexOfItem(reader).siblingAtColumn(DeviceTableModel::StatusColumn);
        QCOMPARE(model->data(cell, Qt::EditRole).toUInt(), 777u);
        QVERIFY(model->setData(cell, 12345u, Qt::EditRole));
        QTRY_COMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, QStringLiteral("Warning! Device is in the powersave mode!"));

        const QStringList expected = answerTexts(QStringLiteral("Write counter 12345"), reader->shownName(), answer);
        QTRY_VERIFY2_WITH_TIMEOUT(inOrder(bench.shown, expected), qPrintable(bench.shown.join(QLatin1Char('\n'))),
                                  10000);
        QCOMPARE(bench.requests(PT_DEVICE_EEPROM_WRITE_REQ),
                 QList<QByteArray>{QByteArray::fromHex("660e480039300000")});

        const QString status = reader->data(DeviceRole::StatusText).toString();
        if (answer == Master::Acknowledges) {
            // The master holds the value until the reader wakes and takes it.
            QVERIFY(reader->isWritePending());
            QCOMPARE(status, QStringLiteral("Please wait while saving data: 12345"));
            QCOMPARE(reader->data(DeviceRole::ClassValue).toUInt(), 0xFFFFFFFFu);
            QCOMPARE(reader->data(Qt::BackgroundRole).value<QColor>(), QColor(255, 200, 100));
            return;
        }
        QVERIFY(!reader->isWritePending());
        QVERIFY2(status.startsWith(QLatin1String("Input: 777 l, ")), qPrintable(status));
        QCOMPARE(reader->data(DeviceRole::ClassValue).toUInt(), 777u);
        QCOMPARE(model->data(cell, Qt::EditRole).toUInt(), 777u);
        QCOMPARE(reader->data(Qt::BackgroundRole).value<QColor>(), colour);
        QCOMPARE(model->data(cell, Qt::DisplayRole).toString(), status);
    }

    // An address change, from the address column's editor or by the
    // automatic numbering of the selected devices, answers like every
    // command: accepted (the devices take the addresses the master
    // confirmed), refused with the master's reason (the box that says so
    // told once for all the devices refused) or left without an answer. The
    // devices of one numbering answer once, together.
    void addressChangeAnswers_data()
    {
        QTest::addColumn<QList<int>>("radios"); // one: the editor; two: the automatic numbering
        QTest::addColumn<int>("reply");          // the master's answer type; 0: none
        QTest::addColumn<QString>("outcome");    // %1 the devices with their new addresses

        const QList<QPair<QString, QList<int>>> roads{{"address change in the editor", {3}},
                                                      {"address change by automatic numbering", {3, 4}}};
        for (const auto &road : roads) {
            const auto row = [&](const char *answer) -> QTestData & {
                return QTest::newRow(qPrintable(road.first + QStringLiteral(", ") + QLatin1String(answer)));
            };
            row("accepted") << road.second << int(PT_SET_DEV_ADDRESS_ACK) << "accepted by the master for %1";
            row("refused") << road.second << int(PT_SET_DEV_ADDRESS_ERR_FAIL)
                           << "refused by the master for %1 (the master could not change it)";
            row("refused, busy") << road.second << int(PT_SET_DEV_ADDRESS_ERR_BUSY)
                                 << "refused by the master for %1 (the master is busy)";
            row("ignored") << road.second << 0 << "no answer from the master for %1" + SlowAnswer;
        }
    }
    void addressChangeAnswers()
    {
        QFETCH(QList<int>, radios);
        QFETCH(int, reply);
        QFETCH(QString, outcome);
        MessageBoxRecorder boxes;
        boxes.holdNotices(); // the technician leaves the box open
        AddressAllocation::setFinishDelay(0);
        Bench bench;
        // The master answers with the address it gave, or refuses, or stays silent.
        bench.sim.setScript(PT_SET_DEV_ADDRESS, [reply](const FakeMaster::Received &request) {
            if (reply == 0)
                return QVector<FakeMaster::Reply>{};
            return QVector<FakeMaster::Reply>{FakeMaster::Reply(char(reply) + request.packet.mid(1, 2))};
        });
        QVERIFY(bench.openShown());
        CommandReport::setAnswerTimeout(reply == 0 ? 300 : 10000);

        // The addresses the devices took, when they took them (the master's
        // tables here stay as they are: its next poll brings the old ones back).
        QMap<int, int> taken;
        QStringList names;
        for (int i = 0; i < radios.size(); ++i) {
            DeviceItem *device = bench.device(radios.at(i));
            names << QStringLiteral("%1 (new address %2)").arg(device->shownName()).arg(40 + i);
            QObject::connect(device, &DeviceItem::addressChanged, bench.window.get(),
                             [&taken](DeviceItem *item) { taken.insert(item->deviceId(), item->wiredAddress()); });
        }

        DialogScript dialogs;
        if (radios.size() == 1) {
            DeviceTableModel *model = bench.window->deviceTableModel();
            const QModelIndex cell =
                model->indexOfItem(bench.device(radios.first())).siblingAtColumn(DeviceTableModel::AddressColumn);
            QVERIFY(model->setData(cell, QStringLiteral("40"), Qt::EditRole));
        } else {
            dialogs.then([](QDialog *dialog) {
                dialog->findChild<QSpinBox *>(QStringLiteral("sbStart"))->setValue(40);
                dialog->findChild<QSpinBox *>(QStringLiteral("sbStep"))->setValue(1);
                return int(QDialog::Accepted);
            });
            bench.select(radios);
            bench.window->deviceCommands()->autoNumber();
            QCOMPARE(dialogs.pendingSteps(), 0);
        }

        const QString devices = names.join(QStringLiteral(", "));
        const QString answered = QStringLiteral("Change address: ") + outcome.arg(devices);
        const QStringList expected{
            QStringLiteral("Change address: sent to %1, waiting for the master's answer...").arg(devices), answered};
        QTRY_VERIFY2_WITH_TIMEOUT(inOrder(bench.shown, expected), qPrintable(bench.shown.join(QLatin1Char('\n'))),
                                  10000);
        QCOMPARE(bench.window->statusBar()->currentMessage(), answered);
        QList<QByteArray> requests;
        for (int i = 0; i < radios.size(); ++i)
            requests << QByteArray::fromHex("07") + char(radios.at(i)) + char(40 + i);
        // On a silent line the link holds the next request back while it
        // waits for the first, longer than the command waits.
        if (reply == 0)
            requests = requests.mid(0, 1);
        QTRY_COMPARE_WITH_TIMEOUT(bench.requests(PT_SET_DEV_ADDRESS).mid(0, requests.size()), requests, 10000);

        QMap<int, int> confirmed;
        if (reply == PT_SET_DEV_ADDRESS_ACK)
            for (int i = 0; i < radios.size(); ++i)
                confirmed.insert(radios.at(i), 40 + i);
        QCOMPARE(taken, confirmed);
        const bool refused = reply == PT_SET_DEV_ADDRESS_ERR_FAIL || reply == PT_SET_DEV_ADDRESS_ERR_BUSY;
        QCOMPARE(boxes.count(), refused ? 1 : 0);
        if (refused) {
            QCOMPARE(boxes.last().text, QStringLiteral("Failed to change device address"));
            QVERIFY(!boxes.last().modal);
        }
    }

    // Two address changes of one device from the address column, the first
    // held by the master (it answers "try again later") until the second is
    // asked for: the master's answer to the first counts no more then. Its
    // refusal tells the technician nothing, and the device takes what the
    // master accepted; a refusal of the latest change still tells.
    void addressChangesInFlight_data()
    {
        QTest::addColumn<int>("first");  // the master's answer to the change to 40, once the second is asked for
        QTest::addColumn<int>("second"); // its answer to the change to 41
        QTest::addColumn<QList<int>>("taken"); // the addresses the device took, in order
        QTest::addColumn<bool>("told");        // "Failed to change device address"
        QTest::newRow("first refused late, the second accepted")
            << int(PT_SET_DEV_ADDRESS_ERR_FAIL) << int(PT_SET_DEV_ADDRESS_ACK) << QList<int>{41} << false;
        QTest::newRow("first refused late (busy), the second accepted")
            << int(PT_SET_DEV_ADDRESS_ERR_BUSY) << int(PT_SET_DEV_ADDRESS_ACK) << QList<int>{41} << false;
        QTest::newRow("first accepted late, the second refused")
            << int(PT_SET_DEV_ADDRESS_ACK) << int(PT_SET_DEV_ADDRESS_ERR_FAIL) << QList<int>{40} << true;
    }
    void addressChangesInFlight()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(QList<int>, taken);
        QFETCH(bool, told);
        MessageBoxRecorder boxes;
        boxes.holdNotices(); // the technician leaves the box open
        const auto released = std::make_shared<std::atomic<bool>>(false);
        Bench bench;
        bench.sim.setScript(PT_SET_DEV_ADDRESS, [=](const FakeMaster::Received &request) {
            const quint8 address = quint8(request.packet.at(2));
            if (address == 40 && !released->load())
                return QVector<FakeMaster::Reply>{FakeMaster::Reply::tryAgainLater()};
            const int reply = address == 40 ? first : second;
            return QVector<FakeMaster::Reply>{FakeMaster::Reply(char(reply) + request.packet.mid(1, 2))};
        });
        QVERIFY(bench.openShown());
        CommandReport::setAnswerTimeout(10000);
        DeviceItem *device = bench.device(3);
        QList<int> took;
        QObject::connect(device, &DeviceItem::addressChanged, bench.window.get(),
                         [&took](DeviceItem *item) { took << item->wiredAddress(); });

        DeviceTableModel *model = bench.window->deviceTableModel();
        const QModelIndex cell = model->indexOfItem(device).siblingAtColumn(DeviceTableModel::AddressColumn);
        QVERIFY(model->setData(cell, QStringLiteral("40"), Qt::EditRole));
        QTRY_COMPARE_WITH_TIMEOUT(bench.requests(PT_SET_DEV_ADDRESS).size(), 1, 10000);
        QVERIFY(model->setData(cell, QStringLiteral("41"), Qt::EditRole));
        released->store(true);

        // Both answers on screen, each for its own request.
        const auto answerText = [device](int reply, int address) {
            const QString name = QStringLiteral("%1 (new address %2)").arg(device->shownName()).arg(address);
            if (reply == PT_SET_DEV_ADDRESS_ACK)
                return QStringLiteral("Change address: accepted by the master for %1").arg(name);
            return QStringLiteral("Change address: refused by the master for %1 (%2)")
                .arg(name, reply == PT_SET_DEV_ADDRESS_ERR_BUSY ? QStringLiteral("the master is busy")
                                                                 : QStringLiteral("the master could not change it"));
        };
        const QStringList answers{answerText(first, 40), answerText(second, 41)};
        QTRY_VERIFY2_WITH_TIMEOUT(inOrder(bench.shown, answers), qPrintable(bench.shown.join(QLatin1Char('\n'))),
                                  10000);
        QCOMPARE(bench.requests(PT_SET_DEV_ADDRESS),
                 (QList<QByteArray>{QByteArray::fromHex("070328"), QByteArray::fromHex("070329")}));
        QCOMPARE(took, taken);
        QCOMPARE(int(device->wiredAddress()), taken.last());
        // The address column shows it.
        QVERIFY(model->data(cell).toString().startsWith(QString::number(taken.last())));
        QCOMPARE(boxes.count(), told ? 1 : 0);
        if (told)
            QCOMPARE(boxes.last().text, QStringLiteral("Failed to change device address"));
    }

    // A settings write from the write panel answers like every command, in
    // the status bar and in the panel, whatever road its class writes by: a
    // memory write with the restart that applies it, a payload through the
    // command queue, a class's own memory write, a class's own request. The
    // restart goes only once the master took the write; a write that failed
    // leaves the panel ready to write again.
    void settingsWritesAnswer_data()
    {
        QTest::addColumn<int>("radio");
        QTest::addColumn<int>("type");         // of a device the row adds; 0: one of the bench's
        QTest::addColumn<QStringList>("path"); // the setting edited, from the top level
        QTest::addColumn<int>("choice");
        QTest::addColumn<QStringList>("steps"); // a write of several steps: their names
        QTest::addColumn<int>("master");

        const QList<QPair<QString, Master>> answers{
            {"accepted", Master::Acknowledges}, {"refused", Master::Refuses}, {"ignored", Master::Silent}};
        const QStringList reboot{QStringLiteral("the reboot")};
        for (const auto &answer : answers) {
            const auto row = [&](const char *label) -> QTestData & {
                return QTest::newRow(qPrintable(QString::fromLatin1(label) + QStringLiteral(", ") + answer.first));
            };
            const int master = int(answer.second);
            row("flame detector settings, memory write and restart")
                << 13 << 0 << QStringList{"Range"} << 1
                << QStringList{"the settings \"Range\", \"Speed\"", "the reboot"} << master;
            row("infrared detector settings, queued payload")
                << 8 << 0 << QStringList{"IR Sensor", "Test mode"} << 1 << QStringList{} << master;
            row("pulse counter settings, the class's memory write")
                << 16 << 13 << QStringList{"Settings", "Speed mode"} << 0
                << QStringList{"the settings \"Work mode\", \"Counter mode\", \"Speed mode\"", "the reboot"}
                << master;
            row("heat detector settings, the class's own request")
                << 16 << 2 << QStringList{"Temperature", "Detector class"} << 6 << QStringList{} << master;
        }
    }
    void settingsWritesAnswer()
    {
        QFETCH(int, radio);
        QFETCH(int, type);
        QFETCH(QStringList, path);
        QFETCH(int, choice);
        QFETCH(QStringList, steps);
        QFETCH(int, master);
        const Master answer = Master(master);
        MessageBoxRecorder boxes;
        DeviceItem::setTimings(100, 5000); // the heat detector's extra properties come soon
        FireDetectorItem::setReadDelay(100);
        Bench bench(true);
        if (type == 13) {
            // Awake, inputs 1 and 2 in use (NAMUR at 500 iph).
            SimDevice counter = simDevice(quint8(radio), 13);
            counter.state = QByteArray::fromHex("f206006409090000");
            bench.sim.setDevice(counter);
            ++bench.count;
        } else if (type == 2) {
            SimDevice detector = simDevice(quint8(radio), 2);
            detector.record.firmwareVersion = 0x011F;
            detector.record.hardwareVersion = 0x0200;
            detector.state = QByteArray::fromHex("f4030064001700000000");
            bench.sim.setDevice(detector);
            ++bench.count;
        }
        SimDetectors detectors(bench.sim); // the heat detector's alarm levels
        detectors.setRecord(quint8(radio), QByteArray::fromHex("02de46"));
        QVERIFY(bench.openShown());
        DeviceItem *device = bench.device(radio);
        QVERIFY(device);

        // The device in the property window; the setting edited in its editor.
        bench.window->currentItemView()->setCurrentIndex(bench.indexOf(device));
        QCOMPARE(bench.window->propertyWindowItem(), device);
        QTRY_VERIFY_WITH_TIMEOUT(settingAt(device, path), 10000);
        QtProperty *setting = settingAt(device, path);
        if (type == 2) // the alarm level read into the editors
            QTRY_COMPARE_WITH_TIMEOUT(setting->valueText(), QStringLiteral("B"), 10000);
        auto *factory = bench.window->propertyWindow()->findChild<QtEnumEditorFactory *>();
        QVERIFY(factory);
        std::unique_ptr<QWidget> editor(factory->createEditor(setting, bench.window->propertyWindow()->browser()));
        auto *combo = qobject_cast<QComboBox *>(editor.get());
        QVERIFY(combo);
        combo->setCurrentIndex(choice);
        QVERIFY(setting->isModified());

        bench.answer(answer);
        if (answer != Master::Acknowledges)
            answerTypes(bench.sim, {PT_SET_RFADDITIONAL_DATA}, answer);
        const int wait = answer == Master::Silent ? 300 : 10000;
        SendDataManager::instance()->setWatchdogInterval(wait);
        CommandReport::setAnswerTimeout(wait);

        WidgetDeviceWriteSettings *panel = device->writeSettingsPanel();
        auto *button = panel->findChild<QPushButton *>(QStringLiteral("pbWriteSettings"));
        QVERIFY(button->isEnabled());
        button->click();

        const QString name = device->shownName();
        const QString unsent = steps.mid(1).join(QStringLiteral(", "));
        const auto detail = [&](const QString &what) {
            return steps.isEmpty() ? what : steps.first() + QStringLiteral(": ") + what + QStringLiteral("; ") + unsent
                                                + QStringLiteral(" not sent");
        };
        QString outcome;
        switch (answer) {
        case Master::Acknowledges:
            outcome = QStringLiteral("Write settings: accepted by the master for %1").arg(name);
            break;
        case Master::Refuses:
            outcome = QStringLiteral("Write settings: refused by the master for %1 (%2)").arg(name, detail(Denied));
            break;
        default:
            outcome = QStringLiteral("Write settings: no answer from the master for %1 (%2)")
                          .arg(name, detail(QStringLiteral("timed out")));
            break;
        }
        const QStringList expected{
            QStringLiteral("Write settings: sent to %1, waiting for the master's answer...").arg(name), outcome};
        QTRY_VERIFY2_WITH_TIMEOUT(inOrder(bench.shown, expected), qPrintable(bench.shown.join(QLatin1Char('\n'))),
                                  10000);
        QCOMPARE(bench.window->statusBar()->currentMessage(), outcome);
        // The panel says it too, and a write that failed can be made again.
        auto *answerLine = panel->findChild<QLabel *>(QStringLiteral("answer"));
        QVERIFY(answerLine);
        QCOMPARE(answerLine->text(), outcome);
        QVERIFY(answerLine->isVisibleTo(panel));
        if (answer != Master::Acknowledges) {
            QCOMPARE(panel->state(), int(WidgetDeviceWriteSettings::HasChanges));
            QVERIFY(button->isEnabled());
            QVERIFY(setting->isModified());
        }
        // The restart only after a write the master took: a restart sent
        // with the write would reach the master before the next poll does.
        if (steps.contains(QStringLiteral("the reboot")) && answer != Master::Silent) {
            QCOMPARE(bench.requests(PT_DEVICE_EEPROM_WRITE_REQ).size(), 1);
            if (answer == Master::Acknowledges) {
                QTRY_COMPARE_WITH_TIMEOUT(bench.requests(PT_REBOOT_DEVICE).size(), 1, 10000);
            } else {
                QVERIFY(bench.polledAfter(PT_DEVICE_EEPROM_WRITE_REQ));
                QVERIFY(bench.requests(PT_REBOOT_DEVICE).isEmpty());
            }
        }
    }

    // The master's event-log window answers its read and its clearing like
    // every command, in its own answer line and in the status bar.
    void logWindowAnswers_data()
    {
        QTest::addColumn<bool>("clear"); // else the read
        QTest::addColumn<int>("master");
        QTest::addColumn<int>("refusal"); // the refusal's type when refused
        QTest::addColumn<QString>("reason");

        const QString logError = QStringLiteral("the master could not %1 its log");
        for (const bool clear : {false, true}) {
            const QString label = clear ? QStringLiteral("log clear") : QStringLiteral("log read");
            const auto row = [&](const char *answer) -> QTestData & {
                return QTest::newRow(qPrintable(label + QStringLiteral(", ") + QLatin1String(answer)));
            };
            row("accepted") << clear << int(Master::Acknowledges) << 0 << QString();
            row("refused") << clear << int(Master::Refuses) << int(PT_PASSWORD_ACCESS_DENIED) << Denied;
            row("log error") << clear << int(Master::Refuses) << int(PT_LOG_ERR)
                             << logError.arg(clear ? QStringLiteral("clear") : QStringLiteral("read"));
            row("ignored") << clear << int(Master::Silent) << 0 << QString();
        }
    }
    void logWindowAnswers()
    {
        QFETCH(bool, clear);
        QFETCH(int, master);
        QFETCH(int, refusal);
        QFETCH(QString, reason);
        const Master answer = Master(master);
        MessageBoxRecorder boxes;
        Bench bench;
        // The read: one entry, then no more; the clearing acknowledged.
        bench.sim.setScript(PT_LOG_FIND_FIRST, [](const FakeMaster::Received &) -> QVector<FakeMaster::Reply> {
            return {FakeMaster::Reply(logEntryReply())};
        });
        bench.sim.setScript(PT_LOG_FIND_NEXT, [](const FakeMaster::Received &) -> QVector<FakeMaster::Reply> {
            return {FakeMaster::Reply(QByteArray(1, char(PT_LOG_FIND_NOT_FOUND)))};
        });
        bench.sim.setScript(PT_LOG_CLEAR, [](const FakeMaster::Received &) -> QVector<FakeMaster::Reply> {
            return {FakeMaster::Reply(QByteArray(1, char(PT_LOG_CLEAR_ACK)))};
        });
        QVERIFY(bench.openShown());
        const int wait = answer == Master::Silent ? 300 : 10000;
        CommandReport::setAnswerTimeout(wait);
        const quint8 asked = clear ? PT_LOG_CLEAR : PT_LOG_FIND_FIRST;
        const auto answerAsTheRowSays = [&] {
            if (answer == Master::Acknowledges)
                return;
            bench.sim.setScript(asked, [answer, refusal](const FakeMaster::Received &) -> QVector<FakeMaster::Reply> {
                if (answer == Master::Silent)
                    return {};
                return {FakeMaster::Reply(QByteArray(1, char(refusal)))};
            });
        };
        if (!clear)
            answerAsTheRowSays(); // before the window's first read

        const QString masterName = bench.named(QStringLiteral("{255}"));
        const QString command = clear ? QStringLiteral("Clear log") : QStringLiteral("Read log");
        const auto outcomeOf = [&](const QString &command, Master answer) -> QString {
            switch (answer) {
            case Master::Acknowledges:
                return QStringLiteral("%1: accepted by the master for %2").arg(command, masterName);
            case Master::Refuses:
                return QStringLiteral("%1: refused by the master for %2 (%3)").arg(command, masterName, reason);
            default:
                return QStringLiteral("%1: no answer from the master for %2").arg(command, masterName) + SlowAnswer;
            }
        };
        bench.connection()->master()->executeAction(HubroItem::LogReaderAction);
        MasterLogReaderWidget *log = nullptr;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *window = qobject_cast<MasterLogReaderWidget *>(widget))
                log = window;
        QVERIFY(log);
        const QPointer<MasterLogReaderWidget> guard(log);
        // Sent, then the outcome in the status bar; the outcome in the window too.
        const auto answers = [&](const QString &command, const QString &outcome) {
            const QStringList expected{
                QStringLiteral("%1: sent to %2, waiting for the master's answer...").arg(command, masterName), outcome};
            if (!QTest::qWaitFor([&] { return inOrder(bench.shown, expected); }, 10000)) {
                qWarning().noquote() << bench.shown.join(QLatin1Char('\n'));
                return false;
            }
            auto *answerLine = log->findChild<QLabel *>(QStringLiteral("lblAnswer"));
            return bench.window->statusBar()->currentMessage() == outcome && answerLine
                   && answerLine->text() == outcome && answerLine->isVisibleTo(log);
        };

        const Master readAnswer = clear ? Master::Acknowledges : answer;
        QVERIFY(answers(QStringLiteral("Read log"), outcomeOf(QStringLiteral("Read log"), readAnswer)));
        QCOMPARE(log->table()->rowCount(), readAnswer == Master::Acknowledges ? 1 : 0);
        if (clear) {
            answerAsTheRowSays();
            boxes.answer(QMessageBox::Yes); // the question before the clearing
            QTest::mouseClick(log->findChild<QPushButton *>(QStringLiteral("pbClearLog")), Qt::LeftButton);
            QVERIFY(answers(command, outcomeOf(command, answer)));
            // The table empties only when the master cleared its log.
            QCOMPARE(log->table()->rowCount(), answer == Master::Acknowledges ? 0 : 1);
        }
        QCOMPARE(bench.requests(asked).size(), 1);
        log->close();
        QTRY_VERIFY(!guard);
    }

    // "Task stack usage" answers its listing like every command, on opening
    // and on Refresh, in its own answer line and in the status bar; a
    // listing the master answered without a task says so in words.
    void stackWindowAnswers_data()
    {
        QTest::addColumn<int>("master");
        QTest::addColumn<int>("tasks"); // listed when acknowledged
        QTest::addColumn<QStringList>("outcome"); // after "sent", in order; "{255}" the master

        const QString accepted = QStringLiteral("Task stack usage: accepted by the master for {255}");
        QTest::newRow("stack usage, accepted") << int(Master::Acknowledges) << 2 << QStringList{accepted};
        QTest::newRow("stack usage, empty answer")
            << int(Master::Acknowledges) << 0
            << QStringList{accepted, QStringLiteral("Task stack usage: the master listed no task")};
        QTest::newRow("stack usage, refused")
            << int(Master::Refuses) << 0
            << QStringList{QStringLiteral("Task stack usage: refused by the master for {255} (the master does not "
                                          "know this command)")};
        QTest::newRow("stack usage, ignored")
            << int(Master::Silent) << 0
            << QStringList{QStringLiteral("Task stack usage: no answer from the master for {255}") + SlowAnswer};
    }
    void stackWindowAnswers()
    {
        QFETCH(int, master);
        QFETCH(int, tasks);
        QFETCH(QStringList, outcome);
        const Master answer = Master(master);
        MessageBoxRecorder boxes;
        Bench bench;
        bench.sim.setScript(PT_USB_DEBUG_STACK_INFO,
                            [answer, tasks](const FakeMaster::Received &request) -> QVector<FakeMaster::Reply> {
                                const int index = request.packet.size() > 1 ? quint8(request.packet.at(1)) : 0;
                                QByteArray reply = QByteArray(1, char(PT_USB_DEBUG_STACK_INFO_ACK)) + char(index);
                                switch (answer) {
                                case Master::Silent:
                                    return {};
                                case Master::Refuses:
                                    return {FakeMaster::Reply(QByteArray(1, char(PT_UNKNOWN_REQ_ERROR)))};
                                default:
                                    if (index < tasks) // an entry; past the last, the short answer
                                        reply += QByteArray::fromHex("0002") + char(40) + "Task"
                                                 + QByteArray(12 + 32, '\0');
                                    return {FakeMaster::Reply(reply)};
                                }
                            });
        QVERIFY(bench.openShown());
        CommandReport::setAnswerTimeout(answer == Master::Silent ? 300 : 10000);
        for (QString &text : outcome)
            text = bench.named(text);
        const QString sent = bench.named(
            QStringLiteral("Task stack usage: sent to {255}, waiting for the master's answer..."));

        auto *dialog = qobject_cast<MasterStackUsageDialog *>(
            openedWindow([&] { bench.connection()->master()->executeAction(HubroItem::StackUsageAction); }));
        QVERIFY(dialog);
        const QPointer<MasterStackUsageDialog> guard(dialog);
        // On opening, then on Refresh: sent, then the outcome, in the status
        // bar and under the table.
        for (int listing = 0; listing < 2; ++listing) {
            const int from = bench.shown.size();
            if (listing == 1)
                QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("pbRefresh")), Qt::LeftButton);
            QTRY_VERIFY2_WITH_TIMEOUT(inOrder(bench.shown.mid(from), QStringList{sent} + outcome),
                                      qPrintable(bench.shown.mid(from).join(QLatin1Char('\n'))), 10000);
            QCOMPARE(bench.window->statusBar()->currentMessage(), outcome.last());
            QCOMPARE(dialog->answerText(), outcome.last());
            QCOMPARE(dialog->table()->rowCount(), answer == Master::Acknowledges ? tasks : 0);
        }
        // A silent master holds the link: the second listing's request waits behind the first.
        if (answer != Master::Silent)
            QCOMPARE(bench.requests(PT_USB_DEBUG_STACK_INFO).size(),
                     answer == Master::Acknowledges ? 2 * (tasks + 1) : 2);
        dialog->close();
        QTRY_VERIFY(!guard);
    }

    // The master's windows follow their master: once the link is lost, the
    // master restarts or the device is closed, a read that waited ends
    // there, the buttons that send are off, and a read asked of the window
    // all the same says at once that the master is not connected. Nothing
    // says "sent" after the master went.
    void masterWindowsFollowTheirMaster_data()
    {
        QTest::addColumn<bool>("log"); // else the stack-usage dialog
        QTest::addColumn<QString>("cut");
        for (const bool log : {true, false})
            for (const char *cut : {"link lost", "master restarts", "device closed"})
                QTest::newRow(qPrintable(QString::fromLatin1(log ? "event log, " : "stack usage, ")
                                         + QLatin1String(cut)))
                    << log << QString::fromLatin1(cut);
    }
    void masterWindowsFollowTheirMaster()
    {
        QFETCH(bool, log);
        QFETCH(QString, cut);
        MessageBoxRecorder boxes;
        // The lost link is noticed once the link gave up its request: soon.
        const DeviceConnection::Timings timings = DeviceConnection::timings();
        DeviceConnection::Timings quick = timings;
        quick.transmitTimeout = 100;
        DeviceConnection::setTimings(quick);
        const auto restore = qScopeGuard([timings] { DeviceConnection::setTimings(timings); });
        Bench bench;
        const quint8 asked = log ? PT_LOG_FIND_FIRST : PT_USB_DEBUG_STACK_INFO;
        // The window's first request is still waiting when its master goes.
        if (cut == QLatin1String("link lost"))
            bench.sim.hangUpAt(asked, 1);
        else
            bench.sim.setScript(asked, [](const FakeMaster::Received &) { return QVector<FakeMaster::Reply>{}; });
        QVERIFY(bench.openShown());
        CommandReport::setAnswerTimeout(10000);
        const QString command = log ? QStringLiteral("Read log") : QStringLiteral("Task stack usage");
        const QString master = bench.named(QStringLiteral("{255}"));
        const QPointer<HubroItem> masterItem(bench.connection()->master());
        QWidget *window = openedWindow([&] {
            masterItem->executeAction(log ? HubroItem::LogReaderAction : HubroItem::StackUsageAction);
        });
        QVERIFY(window);
        const QPointer<QWidget> guard(window);
        const QStringList sending = log ? QStringList{"pbReadLog", "pbClearLog"} : QStringList{"pbRefresh"};
        const auto answerLine = [window] { return window->findChild<QLabel *>(QStringLiteral("lblAnswer"))->text(); };
        // Sent first (the lost link may follow at once).
        const QString sent =
            command + QStringLiteral(": sent to ") + master + QStringLiteral(", waiting for the master's answer...");
        QTRY_VERIFY_WITH_TIMEOUT(bench.shown.contains(sent), 10000);
        const int from = bench.shown.indexOf(sent) + 1;
        if (cut != QLatin1String("link lost"))
            QTRY_COMPARE_WITH_TIMEOUT(bench.sim.requests(asked).size(), 1, 10000);
        if (cut == QLatin1String("master restarts"))
            emit masterItem->restarted(60000); // as on the master's acknowledgement of PT_REBOOT
        else if (cut == QLatin1String("device closed"))
            bench.window->deviceClose();
        QTRY_VERIFY_WITH_TIMEOUT(!masterItem, 10000); // the master item goes with its master

        for (const QString &name : sending)
            QVERIFY2(!window->findChild<QPushButton *>(name)->isEnabled(), qPrintable(name));
        if (log) // saving sends nothing
            QVERIFY(window->findChild<QPushButton *>(QStringLiteral("pbSaveLog"))->isEnabled());
        QCOMPARE(answerLine(), QStringLiteral("The master is no longer connected: open this window again from the "
                                              "master once it is back."));
        // Asked all the same: refused at once, and said so.
        if (log)
            static_cast<MasterLogReaderWidget *>(window)->readEventLog();
        else
            static_cast<MasterStackUsageDialog *>(window)->refresh();
        const QString refused = command + QStringLiteral(": not sent, the master is not connected");
        QCOMPARE(answerLine(), refused);
        QCOMPARE(bench.window->statusBar()->currentMessage(), refused);
        // The read that waited ended with its master; nothing was said sent since.
        const QStringList after = bench.shown.mid(from);
        QVERIFY2(after.contains(command + QStringLiteral(": stopped")), qPrintable(after.join(QLatin1Char('\n'))));
        for (const QString &text : after)
            QVERIFY2(!text.contains(QLatin1String("sent to")) && !text.contains(QLatin1String("no answer")),
                     qPrintable(text));
        window->close();
        QTRY_VERIFY(!guard);
    }

    // "Delete all devices" answers like every command: the devices leave the
    // lists once the master confirmed their deletion, and stay otherwise.
    void deleteAllDevicesAnswers_data()
    {
        QTest::addColumn<int>("master");
        QTest::addColumn<QString>("outcome");
        const QString six = QStringLiteral("6 devices");
        QTest::newRow("delete all, accepted")
            << int(Master::Acknowledges) << "Delete all devices: accepted by the master for " + six;
        QTest::newRow("delete all, refused")
            << int(Master::Refuses) << "Delete all devices: refused by the master for " + six + " (" + Denied + ")";
        QTest::newRow("delete all, ignored")
            << int(Master::Silent) << "Delete all devices: no answer from the master for " + six + SlowAnswer;
    }
    void deleteAllDevicesAnswers()
    {
        QFETCH(int, master);
        QFETCH(QString, outcome);
        const Master answer = Master(master);
        MessageBoxRecorder boxes; // the question: Yes
        Bench bench;
        QVERIFY(bench.openShown());
        if (answer == Master::Refuses)
            bench.sim.setDeleteAnswer(PT_PASSWORD_ACCESS_DENIED);
        else if (answer == Master::Silent)
            bench.sim.setScript(PT_DELETE_DEVICE,
                                [](const FakeMaster::Received &) { return QVector<FakeMaster::Reply>{}; });
        CommandReport::setAnswerTimeout(answer == Master::Silent ? 300 : 10000);
        auto *action = bench.window->findChild<QAction *>(QStringLiteral("acDeleteAllDevices"));
        QVERIFY(action->isEnabled());
        action->trigger();
        QCOMPARE(boxes.count(), 1);

        const QStringList expected{
            QStringLiteral("Delete all devices: sent to 6 devices, waiting for the master's answer..."), outcome};
        QTRY_VERIFY2_WITH_TIMEOUT(inOrder(bench.shown, expected), qPrintable(bench.shown.join(QLatin1Char('\n'))),
                                  10000);
        QCOMPARE(bench.window->statusBar()->currentMessage(), outcome);
        // A silent master holds the link: the other requests wait behind the first.
        if (answer != Master::Silent)
            QCOMPARE(bench.requests(PT_DELETE_DEVICE).size(), models.size());
        if (answer == Master::Acknowledges)
            QTRY_VERIFY_WITH_TIMEOUT(bench.connection()->devices().isEmpty(), 10000);
        else
            QCOMPARE(bench.connection()->devices().size(), models.size());
    }

    // The question before a memory write names the device, the address and
    // the bytes, and offers No first; No sends nothing and leaves no row. It
    // is asked in its box alone: the status bar, which would cut it, is left
    // to the job's line.
    void memoryWriteQuestion_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("no") << int(QMessageBox::No);
        QTest::newRow("yes") << int(QMessageBox::Yes);
    }
    void memoryWriteQuestion()
    {
        QFETCH(int, answer);
        MessageBoxRecorder boxes;
        boxes.answer(answer);
        Bench bench;
        SimFirmware firmware(bench.sim); // answers the header read below
        QVERIFY(bench.openShown());
        DeviceEepromManager::instance()->run().setJobTimeout(10000);
        DialogScript dialogs;
        dialogs.then([](QDialog *dialog) {
            dialog->findChild<QLineEdit *>(QStringLiteral("leMemoryAddress"))->setText(QStringLiteral("7a"));
            dialog->findChild<QLineEdit *>(QStringLiteral("leData"))->setText(QStringLiteral("0102FF"));
            return int(QDialog::Accepted);
        });
        bench.choose({7, 4}, QStringLiteral("Write to device EEPROM"));

        QCOMPARE(boxes.count(), 1);
        const UiSeams::MessageBoxRequest question = boxes.last();
        QCOMPARE(question.title, QStringLiteral("Write to device EEPROM"));
        QCOMPARE(question.text, bench.named(QStringLiteral("Write into the memory of {4}, {7} at address 0x007A?")));
        QVERIFY2(question.informativeText.startsWith(QLatin1String("Data: 01 02 FF (length 3)\n")),
                 qPrintable(question.informativeText));
        QCOMPARE(question.defaultButton, QMessageBox::No);
        QCOMPARE(question.escapeButton, QMessageBox::No);
        const auto askedInTheStatusBar = [&bench] {
            for (const QString &text : qAsConst(bench.shown))
                if (text.contains(QLatin1String("Write into the memory")))
                    return true;
            return false;
        };
        QVERIFY2(!askedInTheStatusBar(), qPrintable(bench.shown.join(QLatin1Char('\n'))));

        if (answer == QMessageBox::Yes) {
            QTRY_COMPARE_WITH_TIMEOUT(bench.requests(PT_DEVICE_EEPROM_WRITE_REQ).size(), 2, 10000);
            QTRY_VERIFY_WITH_TIMEOUT(!DeviceEepromManager::instance()->isBusy(), 10000);
            QCOMPARE(DeviceEepromManager::instance()->resultsWindow()->table()->rowCount(), 2);
            QVERIFY2(!askedInTheStatusBar(), qPrintable(bench.shown.join(QLatin1Char('\n'))));
            return;
        }
        // A round trip to the master after the answer: a write would have gone before it.
        QVERIFY(bench.readStoredHeaders());
        QVERIFY(bench.requests(PT_DEVICE_EEPROM_WRITE_REQ).isEmpty());
        QVERIFY(!DeviceEepromManager::instance()->isBusy());
        QVERIFY(!DeviceEepromManager::instance()->resultsWindow());
        QVERIFY2(!askedInTheStatusBar(), qPrintable(bench.shown.join(QLatin1Char('\n'))));
    }

    // "Update device" for devices the master's image does not fit says so,
    // and how to get the right image into the master; the others update.
    void deviceUpdateWithoutItsImage_data()
    {
        QTest::addColumn<int>("storedType"); // -1: no image in the master
        QTest::addColumn<QList<int>>("radios");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<bool>("remedy");
        QTest::addColumn<QList<int>>("started");

        QTest::newRow("no image") << -1 << QList<int>{4} << "The master holds no firmware image for {4}." << true
                                  << QList<int>{};
        QTest::newRow("the master's own image") << 0 << QList<int>{4}
                                                << "The master holds no firmware image for {4}." << true
                                                << QList<int>{};
        QTest::newRow("another model's image")
            << 2 << QList<int>{4} << "The master holds the firmware image of Zentar-BEXIL (fw 1.07), not one for {4}."
            << true << QList<int>{};
        QTest::newRow("one fits, one does not")
            << 2 << QList<int>{3, 4} << "The master holds the firmware image of Zentar-BEXIL (fw 1.07), not one for {4}."
            << true << QList<int>{3};
        QTest::newRow("offline") << 4 << QList<int>{4, 13}
                                 << "Offline, to be updated once online again: {13}." << false
                                 << QList<int>{4};
    }
    void deviceUpdateWithoutItsImage()
    {
        QFETCH(int, storedType);
        QFETCH(QList<int>, radios);
        QFETCH(QString, refusal);
        QFETCH(bool, remedy);
        QFETCH(QList<int>, started);
        MessageBoxRecorder boxes;
        Bench bench;
        SimDevice offline = simDevice(13, 4);
        offline.record.linkState = 1; // listed, not online
        bench.sim.setDevice(offline);
        SimFirmware firmware(bench.sim);
        if (storedType >= 0)
            firmware.setHeader(2, storedImage(quint16(storedType)));
        QVERIFY(bench.open(models.size() + 1));
        bench.window->show();
        QVERIFY(bench.readStoredHeaders());

        QSignalSpy finished(UpdateManager::instance(), &UpdateManager::updateFinished);
        bench.select(radios);
        bench.window->deviceCommands()->firmwareUpdateDevice();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Update device"));
        QCOMPARE(boxes.last().text, bench.named(refusal).replace(QStringLiteral("{13}"),
                                                                 bench.device(13)->shownName()));
        QCOMPARE(boxes.last().informativeText.contains(QLatin1String("Upload firmware")), remedy);
        if (started.isEmpty()) {
            QVERIFY(!UpdateManager::instance()->isBusy());
            QVERIFY(firmware.starts().isEmpty());
            return;
        }
        // The others update in the firmware dock, a row each.
        QVERIFY(finished.wait(10000));
        QCOMPARE(firmware.starts(), started);
        auto *dock = bench.window->findChild<UpdateStatusDock *>();
        QVERIFY(dock->isVisible());
        QCOMPARE(dock->statusWidgetList().size(), 1);
        QCOMPARE(dock->statusWidgetList().first()->rows().size(), started.size());
    }

    // A device update whose master keeps answering busy with the same amount
    // left says so beside its row after the stall time and offers the stop;
    // progress takes the note away; the stop cancels the update.
    void stalledDeviceUpdate()
    {
        MessageBoxRecorder boxes;
        Bench bench;
        SimFirmware firmware(bench.sim);
        firmware.setHeader(2, storedImage(4, 1000));
        firmware.setDeviceScript(4, {{}, {busyReply(PT_FW_UPDATE_BUSY, 1000)}});
        QVERIFY(bench.openShown());
        auto *dock = bench.window->findChild<UpdateStatusDock *>();
        UpdateStatusDock::Delays delays;
        delays.stall = 1000; // long beside the pings (50 ms): progress seen in time on a busy machine
        dock->setDelays(delays);
        QVERIFY(bench.readStoredHeaders());

        bench.select({4});
        bench.window->deviceCommands()->firmwareUpdateDevice();
        QCOMPARE(boxes.count(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(dock->statusWidgetList().size(), 1, 10000);
        QWidget *row = dock->statusWidgetList().first()->rows().first();
        QProgressBar *bar = UpdateStatusWidget::rowBar(row);
        QPushButton *stop = UpdateStatusWidget::rowStopButton(row);
        QVERIFY(!stop->isVisibleTo(row));
        QTRY_VERIFY_WITH_TIMEOUT(stop->isVisibleTo(row), 10000);
        QVERIFY2(bar->text().startsWith(QLatin1String("0% - no progress since ")), qPrintable(bar->text()));

        // Moving on, it is no longer stalled ...
        firmware.setDeviceScript(4, {{}, {busyReply(PT_FW_UPDATE_BUSY, 500)}});
        QTRY_COMPARE_WITH_TIMEOUT(bar->text(), QStringLiteral("50%"), 10000);
        QVERIFY(!stop->isVisibleTo(row));
        // ... until it stands still again; the stop offered ends the update.
        QTRY_VERIFY_WITH_TIMEOUT(stop->isVisibleTo(row), 10000);
        QSignalSpy finished(UpdateManager::instance(), &UpdateManager::updateFinished);
        stop->click();
        QCOMPARE(finished.size(), 1);
        QVERIFY(!UpdateManager::instance()->isBusy());
        QTRY_COMPARE_WITH_TIMEOUT(firmware.cancels(), 1, 10000);
        QVERIFY(!stop->isVisibleTo(row));
        QVERIFY(dock->updateSummary().startsWith(QLatin1String("Update stopped.")));
    }

    // The master's own switches answer alike: in a simulation, whose master
    // acknowledges both, and with a master that refuses the configuration
    // mode, which also says so in an "Error" box beside the window.
    void masterSwitchesAnswer_data()
    {
        QTest::addColumn<bool>("simulation");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("outcome");   // "{255}" the master
        QTest::addColumn<QString>("stateAction");
        QTest::addColumn<QString>("state");     // the entry's text afterwards
        QTest::addColumn<QString>("notice");    // the text of a box beside the window; empty: none

        QTest::newRow("configuration mode in a simulation")
            << true << "Enable config" << "Enable config: accepted by the master for {255}" << "acEnableConfig"
            << "Disable config" << QString();
        QTest::newRow("keyboard lock in a simulation")
            << true << "Lock keyboard" << "Lock keyboard: accepted by the master for {255}" << "acKeyboardLock"
            << "Unlock keyboard" << QString();
        QTest::newRow("configuration mode refused")
            << false << "Enable config"
            << "Enable config: refused by the master for {255} (it could not switch to configuration mode)"
            << "acEnableConfig" << "Enable config" << "Failed to enable configuration mode";
    }
    void masterSwitchesAnswer()
    {
        QFETCH(bool, simulation);
        QFETCH(QString, entry);
        QFETCH(QString, outcome);
        QFETCH(QString, stateAction);
        QFETCH(QString, state);
        QFETCH(QString, notice);
        MessageBoxRecorder boxes;
        boxes.holdNotices();
        Bench bench;
        QTemporaryDir dir;
        if (simulation) {
            // A simulated master alone.
            QFile file(dir.filePath(QStringLiteral("master.sim")));
            const QByteArray master = R"({"master": {"bDevType": 40, "bHWVer": 14, "wMK1FWVer": "1.20",
                "wMK2FWVer": "1.32", "dwSerialId": 4242, "wExchangeInterval": 6000, "bWireloopAddr": 1}})";
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(master) == master.size());
            file.close();
            bench.window = std::make_unique<MainWindow>(QString());
            QVERIFY(bench.window->establishConnection(Simulation, file.fileName()));
            QTRY_VERIFY_WITH_TIMEOUT(bench.window->isMasterConnected(), 10000);
            bench.window->show();
            QVERIFY(QTest::qWaitForWindowExposed(bench.window.get()));
            QObject::connect(bench.window->statusBar(), &QStatusBar::messageChanged, bench.window.get(),
                             [&bench](const QString &text) { bench.shown << text; });
            // Named by its model, as the window's title names it, not by its Wireloop address (1).
            QCOMPARE(bench.named(QStringLiteral("{255}")), QStringLiteral("Zentar-HUBRO125"));
        } else {
            bench.sim.setScript(PT_USB_CONFIG_ENABLE, [](const FakeMaster::Received &) {
                return QVector<FakeMaster::Reply>{FakeMaster::Reply(QByteArray(1, char(PT_USB_CONFIG_ENABLE_ERROR)))};
            });
            QVERIFY(bench.openShown());
        }
        // Offered enabled in the master's menu.
        QVERIFY2(bench.menuOf(255).contains(entry), qPrintable(bench.menuOf(255).join(QLatin1String(", "))));
        bench.choose({255}, entry);

        const QStringList expected{
            bench.named(QStringLiteral("%1: sent to {255}, waiting for the master's answer...").arg(entry)),
            bench.named(outcome)};
        QTRY_VERIFY2_WITH_TIMEOUT(inOrder(bench.shown, expected), qPrintable(bench.shown.join(QLatin1Char('\n'))),
                                  10000);
        auto *action = bench.window->findChild<QAction *>(stateAction);
        QTRY_COMPARE(action->text(), state);
        QVERIFY(action->isEnabled());
        QVERIFY(bench.menuOf(255).contains(state));
        if (notice.isEmpty()) {
            QCOMPARE(boxes.count(), 0);
            return;
        }
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Error"));
        QCOMPARE(boxes.last().text, notice);
        QVERIFY(!boxes.last().modal);
        QVERIFY(!boxes.last().awaitsAnswer);
    }
};

QTEST_MAIN(CommandAnswersTest)
#include "tst_commandanswers.moc"
