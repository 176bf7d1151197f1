// The main window through the program's real start-up loop: menus, actions,
// status bar and language marks of a fresh and an English store, the language
// question with both answers, the restart, device titles in the language of
// each start, the About window made when asked for, and what closing stores.
#include "aboutdialog.h"
#include "deviceitem.h"
#include "devicetablemodel.h"
#include "mainwindow.h"
#include "screenshot.h"
#include "settings.h"
#include "startup.h"
#include "testhooks.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QtTest>

namespace {
// Every action of the form with the menu it sits in ("" for none).
const QStringList allActions{
    "acExit", "acUploadFirmware", "acStartUpdate", "acAbout", "acOpenDevice", "acRestart", "acUpdateDevice",
    "acCloseDevice", "acSaveConfiguration", "acWriteConfigurationFromFile", "acAutoNumber", "acKeyboardLock",
    "acStatisticsReset", "acStatisticGet", "acDeviceReadEeprom", "acLQITest", "acToggleViewMode",
    "acRefreshDevices", "acDeviceWriteEeprom", "acIndicationControl", "acOutputControl", "acDeleteDevice",
    "acEnableConfig", "acChannelScan", "acClearErrorLogs", "acDeviceInformationPanel", "acUpdatePanel",
    "acLQIPanel", "acStatisticsPanel", "acDeleteAllDevices", "acChangePassword", "acWriteSettings",
    "acDeactivateZelvo", "acConnectToScanner", "acLangRussian", "acLangEnglish", "acGenerateReport",
    "acCheckReport", "acDetectNearbyHubro", "acConvertToJSON", "acViewConfig", "acSetPreferredRS",
    "acMeasurementsLogging", "acTROMBELView", "acShowMeasurements", "acTechrun", "acReadProductCode"};

// The actions that need a connected master.
const QStringList deviceActions{
    "acAutoNumber", "acDeviceReadEeprom", "acDeviceWriteEeprom", "acKeyboardLock", "acEnableConfig",
    "acChannelScan", "acWriteConfigurationFromFile", "acRefreshDevices", "acRestart", "acSaveConfiguration",
    "acDeleteDevice", "acStatisticGet", "acStatisticsReset", "acUpdateDevice", "acUploadFirmware",
    "acWriteSettings", "acChangePassword", "acDeleteAllDevices", "acDeactivateZelvo", "acGenerateReport",
    "acDetectNearbyHubro", "acSetPreferredRS", "acClearErrorLogs", "acLQITest", "acOutputControl",
    "acIndicationControl", "acReadProductCode", "acMeasurementsLogging", "acShowMeasurements"};

// The actions that must stay enabled while no master is connected.
const QStringList usableWithoutDevice{"acOpenDevice",  "acExit",        "acAbout",
                                      "acLangRussian", "acLangEnglish", "acViewConfig",
                                      "acCheckReport", "acDeviceInformationPanel",
                                      "acUpdatePanel", "acStatisticsPanel", "acLQIPanel"};

// The actions that exist on the form but must not be visible.
const QStringList hiddenActions{"acStartUpdate",     "acConnectToScanner", "acMeasurementsLogging",
                                "acShowMeasurements", "acDeactivateZelvo", "acTROMBELView",
                                "acTechrun"};

// Finds About windows among the application's top-level widgets, so the test can count how many
// exist without holding a pointer. An empty list means none has been made yet.
QList<AboutDialog *> aboutDialogs()
{
    QList<AboutDialog *> found;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<AboutDialog *>(widget))
            found << dialog;
    return found;
}

// Looks up an action by object name anywhere under the window. It returns null when no child has
// that name.
QAction *action(QWidget *window, const QString &name)
{
    return window->findChild<QAction *>(name);
}

// The toolbar as it shows: the texts of its visible actions, "|" for a visible separator.
QStringList shownToolBar(QWidget *window)
{
    QStringList shown;
    // Entries come back in toolbar order. Hidden actions and hidden separators are skipped, so the
    // list matches what the user sees.
    for (QAction *entry : window->findChild<QToolBar *>("toolBar")->actions())
        if (entry->isVisible())
            shown << (entry->isSeparator() ? QStringLiteral("|") : entry->text());
    return shown;
}

} // namespace

class MainWindowStartTest : public QObject
{
    Q_OBJECT
private slots:
    // Runs the whole program twice through runTandrel. The first start uses a store with no
    // language, so Russian is in use, and it ends by accepting English with a restart. The second
    // start, in English, checks the window, the About window and both language questions, then
    // closes. The hook is called once per start, and pass counts the starts.
    void startLanguagesAndClose()
    {
        // Precondition: the first start must see no stored language, or Russian would not be the
        // language in use and unmarked-yet-running checks would not hold.
        QVERIFY(!appSettings.contains(SettingsKey::Language));
        // A planted value that the checks after the run expect closing to remove.
        appSettings.setValue(SettingsKey::Ull, QStringLiteral("12345"));

        int selections = 0;
        // Replaces the device-selection step with a counter, so the test sees when and how often
        // the start step runs without any device.
        MainWindow::setDeviceSelection([&](MainWindow *) { ++selections; });
        // Records each message box instead of showing it, and answers with whatever answer() last
        // set.
        MessageBoxRecorder boxes;
        int pass = 0;
        QStringList failures;
        // Failures are collected rather than asserted because they happen inside runTandrel's
        // event loop, where a QVERIFY would only return from the lambda. They are printed and
        // judged once the program has returned.
        const auto check = [&](bool ok, const QString &what) {
            if (!ok)
                failures << QStringLiteral("pass %1: %2").arg(pass).arg(what);
        };

        // Per start, selections must equal pass - 1 here and pass one loop turn later. For
        // example, on the second start it is 1 here and 2 in the timer.
        TestHooks::afterMainWindowShown = [&](QWidget *w) {
            ++pass;
            // The start step runs in the first turn of the event loop, not in the constructor.
            check(selections == pass - 1, QStringLiteral("device selection ran before the loop"));
            // A zero-delay timer runs after the start step queued for the first loop turn. Using w
            // as context drops the call if the window is gone first.
            QTimer::singleShot(0, w, [&, w] {
                check(selections == pass, QStringLiteral("device selection did not run once"));
                auto *english = action(w, "acLangEnglish");
                auto *russian = action(w, "acLangRussian");
                // Device titles, translated once per language, in the language of this start.
                const QString rssi = DeviceItem::parameterTitleForType(6, QStringLiteral("gpRssi"));
                const QString alarm = DeviceItem::parameterTitleForType(6, QStringLiteral("fAlarm"));
                // A translated title must equal the translator's result and also differ from the
                // English source, which shows a Russian translator was really installed.
                if (pass == 1) {
                    check(rssi == QCoreApplication::translate("DeviceItem", "Signal level")
                              && rssi != QStringLiteral("Signal level"),
                          "Russian base title " + rssi);
                    check(alarm == QCoreApplication::translate("DI_Olvek", "Alarm") && alarm != QStringLiteral("Alarm"),
                          "Russian class title " + alarm);
                } else {
                    // The English start must get the source text back, so titles translated during
                    // the first start are not reused.
                    check(rssi == QStringLiteral("Signal level"), "English base title " + rssi);
                    check(alarm == QStringLiteral("Alarm"), "English class title " + alarm);
                }
                if (pass == 1) {
                    screenshot(w, QStringLiteral("mainwindow_ru.png"));
                    // A fresh store still marks Russian, the language in use, although nothing is
                    // stored.
                    check(!english->isChecked() && russian->isChecked(), "Russian, in use, not marked on a fresh store");
                    // English, then No: the store stays without a language.
                    boxes.clear();
                    boxes.answer(QMessageBox::No);
                    english->trigger();
                    // Exactly one box is expected, and it must be a Question.
                    check(boxes.count() == 1 && boxes.last().kind == UiSeams::MessageBoxRequest::Question,
                          "no question asked");
                    check(!appSettings.contains(SettingsKey::Language), "declining stored a language");
                    // Declining must undo the mark that triggering put on English.
                    check(!english->isChecked() && russian->isChecked(), "marks not put back");
                    // English, then Yes: the loop ends with the restart code.
                    boxes.answer(QMessageBox::Yes);
                    // Yes stores the language and ends the loop for a restart, so runTandrel
                    // starts again and pass becomes 2. The return skips the English checks on this
                    // start.
                    english->trigger();
                    return;
                }
                // The second start reads the "english" stored by the Yes above.
                check(english->isChecked() && !russian->isChecked(), "English not marked");
                checkEnglishWindow(w, check);
                // The About window: none until asked for, then one, shown.
                check(aboutDialogs().isEmpty(), "About window made at start-up");
                action(w, "acAbout")->trigger();
                // Triggering twice must still leave a single About window, so the second trigger
                // reuses the first.
                action(w, "acAbout")->trigger();
                check(aboutDialogs().size() == 1 && aboutDialogs().first()->isVisible(), "About window not shown once");
                // Closed so it neither stays among the top-level widgets nor covers the English
                // screenshot.
                if (!aboutDialogs().isEmpty())
                    aboutDialogs().first()->close();
                screenshot(w, QStringLiteral("mainwindow_en.png"));

                // Russian, then No: "english" stays and keeps its mark.
                boxes.clear();
                boxes.answer(QMessageBox::No);
                russian->trigger();
                check(boxes.last().text
                          == QStringLiteral("The application must be restarted to change the language.\nRestart now?"),
                      "wrong question: " + boxes.last().text);
                check(boxes.last().title == QStringLiteral("Language change"), "wrong title");
                // The stored value is the lowercase word "english".
                check(appSettings.value(SettingsKey::Language).toString() == QStringLiteral("english"),
                      "declining changed the language");
                check(english->isChecked() && !russian->isChecked(), "marks after declining Russian");
                // English again: the other question; No marks it again.
                boxes.answer(QMessageBox::No);
                // Asking for the running language gives a different question than asking for the
                // other one. No leaves English marked.
                english->trigger();
                check(boxes.last().text
                          == QStringLiteral("The language has already been changed. To apply, restart the "
                                            "application.\nRestart now?"),
                      "wrong repeated question: " + boxes.last().text);
                check(english->isChecked() && !russian->isChecked(), "marks after declining English");

                // Untick one packet type, then close.
                auto *filter = w->findChild<QListWidget *>("lwPacketFilter");
                // An exact match must find exactly one row. Only that row is unticked, which the
                // stored states check below.
                const auto found = filter->findItems(QStringLiteral("PT_GET_DEV_INFO"), Qt::MatchExactly);
                check(found.size() == 1, "PT_GET_DEV_INFO row missing");
                if (!found.isEmpty())
                    found.first()->setCheckState(Qt::Unchecked);
                // Closing ends this start's loop. With no restart asked, runTandrel returns 0.
                w->close();
            });
        };

        // The argv for runTandrel holds the program name and a null end, like main's. arg0 owns
        // the buffer for the whole call.
        QByteArray arg0("Tandrel");
        char *argv[] = {arg0.data(), nullptr};
        int argc = 1;
        const int code = runTandrel(argc, argv);
        // The hooks are reset so nothing later calls lambdas that capture this function's locals.
        TestHooks::afterMainWindowShown = nullptr;
        MainWindow::setDeviceSelection(nullptr);

        for (const QString &failure : failures)
            qWarning().noquote() << failure;
        QVERIFY(failures.isEmpty());
        // Exactly two starts: one restart after Yes and none after the final close.
        QCOMPARE(pass, 2);
        QCOMPARE(code, 0);

        // What closing stored.
        QCOMPARE(appSettings.value(SettingsKey::Language).toString(), QStringLiteral("english"));
        // Closing removes the planted Ull value.
        QVERIFY(!appSettings.contains(SettingsKey::Ull));
        // Geometry and window state are stored as non-empty byte arrays.
        QVERIFY(!appSettings.value(SettingsKey::Geometry).toByteArray().isEmpty());
        QVERIFY(!appSettings.value(SettingsKey::WindowState).toByteArray().isEmpty());
        QCOMPARE(appSettings.value(SettingsKey::LogLevel).toInt(), 0);
        QCOMPARE(appSettings.value(SettingsKey::Sorting).toInt(), 0);
        QCOMPARE(appSettings.value(SettingsKey::ViewMode).toInt(), 1);
        // The packet filter stores one key per row inside its own group.
        appSettings.beginGroup(SettingsKey::PacketFilterGroup);
        const QStringList keys = appSettings.childKeys();
        QMap<QString, int> states;
        for (const QString &key : keys)
            states.insert(key, appSettings.value(key).toInt());
        appSettings.endGroup();
        // 205 keys, the same count as the filter rows checked in the English window.
        QCOMPARE(keys.size(), 205);
        QVERIFY(!keys.contains(QStringLiteral("DUMMY")));
        QVERIFY(!keys.contains(QStringLiteral("PT_UNKNOWN_REQ_ERROR")));
        // Keys named DUMMY, PT_UNKNOWN_REQ_ERROR or starting with FREE must not be stored.
        QVERIFY(std::none_of(keys.begin(), keys.end(), [](const QString &k) { return k.startsWith("FREE"); }));
        QCOMPARE(states.value(QStringLiteral("PT_GET_DEV_INFO")), 0);
        // The states are stored as Qt::CheckState values. 205 keys split as 204 at Qt::Checked (2)
        // plus PT_GET_DEV_INFO at Qt::Unchecked (0).
        QCOMPARE(states.values().count(2), 204);
    }

private:
    // A template so it takes the caller's check lambda. Every mismatch is recorded rather than
    // stopping, so one run lists them all.
    template <typename Check>
    static void checkEnglishWindow(QWidget *w, Check check)
    {
        check(w->windowTitle() == QStringLiteral("Zentar Configurator"), "title " + w->windowTitle());

        QStringList menus;
        for (QAction *menu : w->findChild<QMenuBar *>("menuBar")->actions())
            menus << menu->text();
        // The ampersands are mnemonic marks and are part of the text.
        check(menus == QStringList({"&File", "Device", "Panels", "&Help"}), "menus " + menus.join(','));

        for (const QString &name : allActions)
            check(action(w, name) != nullptr, "no action " + name);
        // Each lookup is tested for null first, so a missing action is reported as a failure
        // instead of being dereferenced.
        for (const QString &name : deviceActions)
            check(action(w, name) && !action(w, name)->isEnabled(), name + " enabled without a device");
        for (const QString &name : usableWithoutDevice)
            check(action(w, name) && action(w, name)->isEnabled(), name + " disabled");
        for (const QString &name : hiddenActions)
            check(action(w, name) && !action(w, name)->isVisible(), name + " visible");
        // Nothing is open, so nothing can be closed.
        check(!action(w, "acCloseDevice")->isEnabled(), "acCloseDevice enabled without a device");
        // No separator ends the toolbar where the actions after it are hidden.
        const QStringList bar = shownToolBar(w);
        // The visible toolbar entries in order, with one separator between the device and
        // configuration groups.
        check(bar
                  == QStringList({"&Open device", "Close device", "Restart device", "|", "Enable config",
                                  "Delete all devices", "Detect nearby HUBRO"}),
              "toolbar " + bar.join(','));
        // The battery column is a service column: not in the empty window either.
        check(w->findChild<QTreeView *>("treeView")->isColumnHidden(DeviceTableModel::ChargeColumn),
              "Charge column shown");
        check(action(w, "acSaveConfiguration")->text() == QStringLiteral("Save configuration to file..."),
              "save text");
        check(action(w, "acConvertToJSON")->text() == QString::fromUtf8("\u0421onvert to JSON"), "convert text");

        // The version label is looked up inside the status bar, not anywhere in the window.
        const QLabel *version = w->findChild<QStatusBar *>("statusBar")->findChild<QLabel *>("lblVersion");
        // The pattern is anchored at both ends: the fixed version, a space, then two, two and four
        // digits separated by dots.
        const QRegularExpression pattern(QStringLiteral("^1\\.14\\.4043 \\d\\d\\.\\d\\d\\.\\d{4}$"));
        check(version && pattern.match(version->text()).hasMatch(),
              "status bar " + (version ? version->text() : QString()));

        // The window from the hook is treated as a QMainWindow so it can be asked which docks are
        // tabbed together.
        auto *mainWindow = static_cast<QMainWindow *>(w);
        auto *properties = w->findChild<QDockWidget *>("propertiesDock");
        check(!w->findChild<QDockWidget *>("logDock")->isVisible(), "log dock shown");
        const QStringList others{"UpdateStatusDock", "RSSITestDock", "StatisticsDock"};
        for (const QString &name : others) {
            auto *dock = w->findChild<QDockWidget *>(name);
            // Each of the three docks must share a tab group with the properties dock.
            check(dock && mainWindow->tabifiedDockWidgets(properties).contains(dock), name + " not tabbed");
            // A dock sitting behind another tab has an empty visible region, so an empty region
            // means the properties tab is in front of it.
            check(dock && dock->visibleRegion().isEmpty(), name + " in front of the properties");
        }
        // The properties dock is the tab in front, so its region is not empty.
        check(!properties->visibleRegion().isEmpty(), "properties dock not in front");
        // 205 filter rows, matching the 205 keys that closing stores.
        check(w->findChild<QListWidget *>("lwPacketFilter")->count() == 205, "packet filter rows");
    }
};

int main(int argc, char **argv)
{
    // The single test object is run with QTest::qExec. No application object is made in main
    // itself.
    MainWindowStartTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_mainwindow.moc"
