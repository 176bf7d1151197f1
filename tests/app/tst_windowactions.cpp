// The main window's device actions over the fake master on a pseudo-terminal:
// deleting devices, automatic addressing, the context menu, the hidden key
// words, the configuration-mode warning and the product code.
#include "joineddevicenumbering.h"
#include "addressallocation.h"
#include "devicecommands.h"
#include "devicecontextmenu.h"
#include "masterrebootwatch.h"
#include "nearbydetection.h"
#include "nearbyhubromodel.h"
#include "productcode.h"
#include "settings.h"
#include "windowfixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QSpinBox>
#include <QTreeView>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Turns a list of byte values into a QByteArray, each value cut down to a char, so that an
// expected request packet can be written inline; for example packet({0x07, 5, 13}) gives three
// bytes that are compared with what the fake master received.
QByteArray packet(std::initializer_list<int> bytes)
{
    QByteArray data;
    for (const int b : bytes)
        data.append(char(b));
    return data;
}

// A device without a Wireloop address (it waits for automatic addressing).
SimDevice unaddressed(quint8 radio)
{
    // Starts from an ordinary simulated device with type code 4 and clears its Wireloop address to
    // 0; autoNumberStep uses such devices as the queue that joined-device numbering must address.
    SimDevice device = simDevice(radio, 4);
    device.record.wireloopAddress = 0;
    return device;
}

// A device at `address` taking `extra` zones after it.
SimDevice withZones(quint8 radio, quint8 address, int extra)
{
    // Same type-4 device, but placed at a fixed Wireloop address, with extra flags in state[1]
    // that the tests read as the zones it holds after that address.
    SimDevice device = simDevice(radio, 4);
    device.record.wireloopAddress = address;
    // Each extra zone adds one flag: extra 1 gives 0x04, 2 gives 0x04|0x08 = 0x0C, and 3 or more
    // gives 0x1C. Zero or a negative count gives 0. In autoNumberStep, withZones(2, 10, 2) is the
    // device that holds addresses 10 to 12.
    device.state[1] = char((extra >= 1 ? 0x04 : 0) | (extra >= 2 ? 0x08 : 0) | (extra >= 3 ? 0x10 : 0));
    return device;
}

// Builds a DialogScript step that sets the start and step spin boxes and accepts the dialog. Start
// and step are captured by value, so the step can be stored and run later, when the command opens
// its dialog.
DialogScript::Step autoNumberAnswer(int start, int step)
{
    // Returns the dialog result as an int, which is what a DialogScript step hands back to the
    // code that opened the dialog.
    return [start, step](QDialog *dialog) {
        dialog->findChild<QSpinBox *>(QStringLiteral("sbStart"))->setValue(start);
        dialog->findChild<QSpinBox *>(QStringLiteral("sbStep"))->setValue(step);
        return int(QDialog::Accepted);
    };
}

// Collects the texts of a menu's entries and skips separators, so the list holds only entries that
// can be looked up by name.
QStringList menuTexts(QMenu *menu)
{
    QStringList texts;
    for (QAction *action : menu->actions())
        if (!action->isSeparator())
            texts << action->text();
    return texts;
}
} // namespace

// Each slot builds its own WindowOnMaster bench: a main window on a simulated master with the
// devices the test puts there. Message boxes and dialogs are answered by recorders and scripts, so
// no test waits on a person.
class WindowActionsTest : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before all slots. It installs a device-selection callback that does nothing and
    // sets the addressing finish delay to 0. cleanupTestCase undoes the callback by passing
    // nullptr.
    void initTestCase()
    {
        prepareConnectionTests();
        MainWindow::setDeviceSelection([](MainWindow *) {});
        AddressAllocation::setFinishDelay(0);
    }
    void cleanupTestCase() { MainWindow::setDeviceSelection(nullptr); }
    // Runs after every slot, so a test that changes shared state does not affect the next one.
    void cleanup()
    {
        DeviceContextMenu::setRunner(nullptr);
        // Puts the reboot wait margin back to 2000 ms after rebootedMasterIsAwaited lowers it to
        // 1000.
        MasterRebootWatch::setWaitMargin(2000);
        // Removes the settings keys that autoNumberStep and extendedChannelWarning write, so every
        // test starts with these keys absent from the store.
        for (const char *key : {SettingsKey::AutoNumbering, SettingsKey::StartNumber,
                                SettingsKey::DisableExtendedChannelWarning})
            appSettings.remove(QLatin1String(key));
        // Deletes objects queued with deleteLater now, before the next test builds a new bench.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // With Yes, one delete request goes out for each selected device, 3 then 5, in that order.
    // With No, nothing is sent.
    void deleteSelected_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QList<QByteArray>>("deletes");
        QTest::newRow("yes") << int(QMessageBox::Yes)
                             << QList<QByteArray>{packet({0x0B, 3}), packet({0x0B, 5})};
        QTest::newRow("no") << int(QMessageBox::No) << QList<QByteArray>{};
    }
    // The selection includes the master's row (255), but the informative text counts only the two
    // devices, and no request names 255.
    void deleteSelected()
    {
        QFETCH(int, answer);
        QFETCH(QList<QByteArray>, deletes);
        WindowOnMaster bench;
        for (const int radio : {3, 5, 7})
            bench.sim.setDevice(simDevice(quint8(radio), 4));
        QVERIFY(bench.open(3));
        // The master's row is never deleted with them.
        bench.select({255, 5, 3});

        MessageBoxRecorder boxes;
        boxes.answer(answer);
        bench.window->deviceCommands()->deleteDevice();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().kind, UiSeams::MessageBoxRequest::User);
        QCOMPARE(boxes.last().title, QStringLiteral("Attention!"));
        QCOMPARE(boxes.last().text, QStringLiteral("Are you sure you want to delete selected devices?"));
        QCOMPARE(boxes.last().informativeText, QStringLiteral("2 devices will be deleted"));
        // The deletions happen asynchronously. The test waits for the device list to shrink from 3
        // to 3 - 2 = 1 before it compares the requests.
        if (!deletes.isEmpty())
            QTRY_COMPARE(bench.connection()->devices().size(), 1);
        QCOMPARE(bench.requests(PT_DELETE_DEVICE), deletes);
        // On No the count stays at 3 - 0 = 3, which checks that refusing removes nothing locally
        // either.
        QCOMPARE(bench.connection()->devices().size(), 3 - deletes.size());
    }

    // The two reader type codes are 19 and 56. deletes counts the requests: 1 when only device 3
    // is selected, 2 when all devices are removed (device 3 and the reader at 9).
    void activeWaterMeterIsAskedAbout_data()
    {
        QTest::addColumn<int>("meter"); // the reader's type code
        QTest::addColumn<bool>("all");
        QTest::addColumn<int>("secondAnswer");
        QTest::addColumn<int>("deletes");
        QTest::newRow("selected, cancel") << 19 << false << int(QMessageBox::Cancel) << 0;
        QTest::newRow("selected, yes") << 19 << false << int(QMessageBox::Yes) << 1;
        QTest::newRow("all, cancel") << 19 << true << int(QMessageBox::Cancel) << 0;
        QTest::newRow("all, yes") << 19 << true << int(QMessageBox::Yes) << 2;
        QTest::newRow("second model, selected, cancel") << 56 << false << int(QMessageBox::Cancel) << 0;
        QTest::newRow("second model, all, yes") << 56 << true << int(QMessageBox::Yes) << 2;
    }
    // The reader at radio 9 is online and not selected, yet a second confirmation still follows
    // the first. Its answer alone decides whether anything is sent: Cancel sends nothing.
    void activeWaterMeterIsAskedAbout()
    {
        QFETCH(int, meter);
        QFETCH(bool, all);
        QFETCH(int, secondAnswer);
        QFETCH(int, deletes);
        WindowOnMaster bench;
        bench.sim.setDevice(simDevice(3, 4));
        bench.sim.setDevice(simDevice(9, quint8(meter))); // online, not selected
        QVERIFY(bench.open(2));
        bench.select({3});

        MessageBoxRecorder boxes;
        // Two answers are queued in order: Yes for the first question, then the row's answer for
        // the second.
        boxes.answer(QMessageBox::Yes).answer(secondAnswer);
        if (all)
            bench.window->deviceCommands()->deleteAllDevices();
        else
            bench.window->deviceCommands()->deleteDevice();
        QCOMPARE(boxes.count(), 2);
        QCOMPARE(boxes.requests().first().text,
                 all ? QStringLiteral("Are you sure you want to remove all connected devices?")
                     : QStringLiteral("Are you sure you want to delete selected devices?"));
        QCOMPARE(boxes.last().title, QStringLiteral("Confirm required"));
        QCOMPARE(boxes.last().text,
                 QStringLiteral("Some of devices are not deactivated. Are you sure you want to delete them?"));
        // QTRY_COMPARE waits until the expected count is reached. For Cancel rows the expected
        // count of 0 holds at once.
        QTRY_COMPARE(bench.requests(PT_DELETE_DEVICE).size(), deletes);
    }

    // Each row gives the dialog's start and step. It gives either the address requests expected
    // for radios 3, 5 and 7 in order, or the warning text that refuses the whole block.
    void autoNumberBlock_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("step");
        QTest::addColumn<QList<QByteArray>>("requests");
        QTest::addColumn<QString>("refusal");

        QTest::newRow("from 1, step 1") << 1 << 1
                                        << QList<QByteArray>{packet({0x07, 3, 1}), packet({0x07, 5, 2}),
                                                             packet({0x07, 7, 3})}
                                        << QString();
        // A step of 0 behaves as 1: start 30 hands out 30, 31 and 32.
        QTest::newRow("step 0 as 1") << 30 << 0
                                     << QList<QByteArray>{packet({0x07, 3, 30}), packet({0x07, 5, 31}),
                                                          packet({0x07, 7, 32})}
                                     << QString();
        QTest::newRow("start 0") << 0 << 1 << QList<QByteArray>{}
                                 << "Autoaddressing can not be proceeded.\nOut of address space.";
        // Three devices from 125 would end on 127, and this block numbering refuses that range as
        // out of address space.
        QTest::newRow("ending on 127") << 125 << 1 << QList<QByteArray>{}
                                       << "Autoaddressing can not be proceeded.\nOut of address space.";
        // Start 6 for three devices covers 6 to 8, which takes in the master at 7. The warning
        // names the master's model.
        QTest::newRow("over the master") << 6 << 1 << QList<QByteArray>{}
                                         << "Selected address range is already occupied by device: Zentar-HUBRO125";
        // Start 40 covers 40 to 42. The unselected device at 41 is in the way, so the warning
        // names its type.
        QTest::newRow("over another device") << 40 << 1 << QList<QByteArray>{}
                                             << "Selected address range is already occupied by device: "
                                                + deviceTypeName(4);
    }
    // One auto-number call with a scripted dialog. The dialog is checked by class name and title,
    // then the result is either the expected requests with no box, or one Warning box and no
    // requests.
    void autoNumberBlock()
    {
        QFETCH(int, start);
        QFETCH(int, step);
        QFETCH(QList<QByteArray>, requests);
        QFETCH(QString, refusal);
        WindowOnMaster bench; // the master at Wireloop address 7
        for (const int radio : {3, 5, 7})
            bench.sim.setDevice(simDevice(quint8(radio), 4));
        bench.sim.setDevice(withZones(20, 41, 0)); // not selected
        QVERIFY(bench.open(4));
        bench.select({3, 5, 7});

        MessageBoxRecorder boxes;
        DialogScript dialogs;
        dialogs.then(autoNumberAnswer(start, step));
        bench.window->deviceCommands()->autoNumber();
        QCOMPARE(dialogs.records().size(), 1);
        QCOMPARE(dialogs.records().first().className, QStringLiteral("AutoNumberDialog"));
        QCOMPARE(dialogs.records().first().title, QStringLiteral("Auto numbering"));
        if (refusal.isEmpty()) {
            QTRY_COMPARE(bench.requests(PT_SET_DEV_ADDRESS), requests);
            QCOMPARE(boxes.count(), 0);
        } else {
            QCOMPARE(boxes.count(), 1);
            QCOMPARE(boxes.last().title, QStringLiteral("Warning"));
            // The refusal may sit in the box's main text or in its informative text, so the
            // comparison uses whichever the box filled.
            QCOMPARE(boxes.last().informativeText.isEmpty() ? boxes.last().text : boxes.last().informativeText,
                     refusal);
            // Lets queued work run before checking that nothing was sent, so a request posted late
            // would still be caught.
            QCoreApplication::processEvents();
            QVERIFY(bench.requests(PT_SET_DEV_ADDRESS).isEmpty());
        }
    }

    void autoNumberCancelledChangesNothing()
    {
        WindowOnMaster bench;
        bench.sim.setDevice(simDevice(3, 4));
        QVERIFY(bench.open(1));
        bench.select({3});
        // A DialogScript with no steps rejects the dialog, which stands for the user cancelling
        // it.
        DialogScript dialogs; // rejects
        bench.window->deviceCommands()->autoNumber();
        QCOMPARE(dialogs.records().size(), 1);
        QCoreApplication::processEvents();
        QVERIFY(bench.requests(PT_SET_DEV_ADDRESS).isEmpty());
    }

    // The dialog is made when first asked for, and the next opening shows
    // the values of the last, even a cancelled one.
    void autoNumberDialogMadeOnFirstUseKeepsValues()
    {
        WindowOnMaster bench;
        bench.sim.setDevice(simDevice(3, 4));
        QVERIFY(bench.open(1));
        // No AutoNumberDialog exists before the first call; the dialog is created only when the
        // command first asks for it.
        QVERIFY(!bench.window->findChild<QDialog *>(QStringLiteral("AutoNumberDialog")));
        bench.select({3});
        QPointer<QDialog> first;
        DialogScript dialogs;
        // The first opening sets 90 and 4 and then rejects. The second opening records whether it
        // got the same dialog object and which values it shows.
        dialogs.then([&first](QDialog *dialog) {
            first = dialog;
            dialog->findChild<QSpinBox *>(QStringLiteral("sbStart"))->setValue(90);
            dialog->findChild<QSpinBox *>(QStringLiteral("sbStep"))->setValue(4);
            return int(QDialog::Rejected);
        });
        bool same = false;
        int start = -1;
        int step = -1;
        dialogs.then([&](QDialog *dialog) {
            same = dialog == first;
            start = dialog->findChild<QSpinBox *>(QStringLiteral("sbStart"))->value();
            step = dialog->findChild<QSpinBox *>(QStringLiteral("sbStep"))->value();
            return int(QDialog::Rejected);
        });
        bench.window->deviceCommands()->autoNumber();
        // The QPointer is still set after the first call, so a rejected dialog is kept and not
        // deleted.
        QVERIFY(first);
        bench.window->deviceCommands()->autoNumber();
        QCOMPARE(dialogs.records().size(), 2);
        QVERIFY(same);
        QCOMPARE(start, 90);
        QCOMPARE(step, 4);
        QVERIFY(bench.requests(PT_SET_DEV_ADDRESS).isEmpty());
    }

    // A selected device that goes while the question or the dialog is open
    // is left out; the others are handled as asked.
    void deviceGoneWhileAsked_data()
    {
        QTest::addColumn<bool>("numbering");
        QTest::addColumn<quint8>("type");
        QTest::addColumn<QList<QByteArray>>("requests");
        QTest::newRow("delete") << false << quint8(PT_DELETE_DEVICE) << QList<QByteArray>{packet({0x0B, 3})};
        QTest::newRow("auto number") << true << quint8(PT_SET_DEV_ADDRESS)
                                     << QList<QByteArray>{packet({0x07, 3, 1}), packet({0x07, 7, 2})};
    }
    void deviceGoneWhileAsked()
    {
        QFETCH(bool, numbering);
        QFETCH(quint8, type);
        QFETCH(QList<QByteArray>, requests);
        WindowOnMaster bench;
        for (const int radio : {3, 5, 7})
            bench.sim.setDevice(simDevice(quint8(radio), 4));
        QVERIFY(bench.open(3));
        bench.select(numbering ? QList<int>{3, 5, 7} : QList<int>{3, 5});
        // Removes device 5 from the connection's list and flushes deferred deletes, so the device
        // object is really gone before the command goes on.
        const auto dropFive = [&bench] {
            bench.connection()->removeDeviceLocally(5);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };

        DialogScript dialogs;
        // The delete branch replaces the message-box hook with one that drops device 5 before
        // answering Yes. The hook kept here is put back right after deleteDevice.
        const UiSeams::MessageBoxHook previous = UiSeams::messageBoxHook();
        if (numbering) {
            // For numbering, device 5 goes away while the dialog is open, and then the dialog is
            // answered with start 1 and step 1.
            dialogs.then([dropFive](QDialog *dialog) {
                dropFive();
                return autoNumberAnswer(1, 1)(dialog);
            });
            bench.window->deviceCommands()->autoNumber();
        } else {
            UiSeams::setMessageBoxHook([dropFive](const UiSeams::MessageBoxRequest &) {
                dropFive();
                return int(QMessageBox::Yes);
            });
            bench.window->deviceCommands()->deleteDevice();
            UiSeams::setMessageBoxHook(previous);
        }
        // The test waits for the expected requests, lets events run once more, and compares again.
        // This proves that no late request for the dropped device follows.
        QTRY_COMPARE(bench.requests(type), requests);
        QCoreApplication::processEvents();
        QCOMPARE(bench.requests(type), requests);
    }

    // Each row sets the start number for automatic numbering. It gives the address requests
    // expected for the unaddressed radios 5, 6 and 8, and how many of them stay without an
    // address.
    void autoNumberStep_data()
    {
        QTest::addColumn<int>("startNumber");
        QTest::addColumn<QList<QByteArray>>("requests");
        QTest::addColumn<int>("leftQueued");
        // Device 2 holds 10 to 12: without counting what the step hands out,
        // the second and third queued device would get 13 as well.
        QTest::newRow("past a taken range") << 10
                                            << QList<QByteArray>{packet({0x07, 5, 13}), packet({0x07, 6, 14}),
                                                                 packet({0x07, 8, 15})}
                                            << 0;
        // From 126 only 126 and 127 are left: radio 8 would need 128, so it gets no request and
        // stays queued.
        QTest::newRow("stops at 127") << 126
                                      << QList<QByteArray>{packet({0x07, 5, 126}), packet({0x07, 6, 127})} << 1;
    }
    // With automatic numbering switched on, one step() addresses the queued devices from the start
    // number and skips the range held by device 2.
    void autoNumberStep()
    {
        QFETCH(int, startNumber);
        QFETCH(QList<QByteArray>, requests);
        QFETCH(int, leftQueued);
        appSettings.setValue(QLatin1String(SettingsKey::AutoNumbering), true);
        appSettings.setValue(QLatin1String(SettingsKey::StartNumber), startNumber);
        WindowOnMaster bench;
        bench.sim.setDevice(withZones(2, 10, 2));
        for (const int radio : {5, 6, 8})
            bench.sim.setDevice(unaddressed(quint8(radio)));
        QVERIFY(bench.open(4));

        MessageBoxRecorder boxes;
        // step() is called directly instead of waiting for devices to join. No box is expected on
        // either row, including the one that runs out of addresses.
        bench.window->joinedDeviceNumbering()->step();
        QTRY_COMPARE(bench.requests(PT_SET_DEV_ADDRESS), requests);
        QCOMPARE(boxes.count(), 0);
        // A later step numbers nobody twice.
        bench.window->joinedDeviceNumbering()->step();
        QCoreApplication::processEvents();
        if (leftQueued == 0)
            QCOMPARE(bench.requests(PT_SET_DEV_ADDRESS), requests);
        else
            QCOMPARE(bench.requests(PT_SET_DEV_ADDRESS).size(), requests.size());
    }

    // Typing into the main window reveals hidden parts. The log dock stays hidden through "hello
    // vobe" and opens only after the final "x". A second sequence, "TRULM", shows the charge
    // column in the tree.
    void hiddenKeyWords()
    {
        WindowOnMaster bench;
        bench.sim.setDevice(simDevice(3, 4));
        QVERIFY(bench.open(1));
        auto *logDock = bench.window->findChild<QDockWidget *>(QStringLiteral("logDock"));
        auto *tree = bench.window->findChild<QTreeView *>(QStringLiteral("treeView"));
        QVERIFY(logDock->isHidden());
        QTest::keyClicks(bench.window.get(), QStringLiteral("hello vobe"));
        QVERIFY(logDock->isHidden());
        QTest::keyClicks(bench.window.get(), QStringLiteral("x"));
        QVERIFY(!logDock->isHidden());

        QVERIFY(tree->isColumnHidden(DeviceTableModel::ChargeColumn));
        QTest::keyClicks(bench.window.get(), QStringLiteral("TRULM"));
        QVERIFY(!tree->isColumnHidden(DeviceTableModel::ChargeColumn));
    }

    // The menu runner is replaced, so the menu is never executed; the runner only counts the menus
    // and records their texts. Each request is sent at the centre of a row's rectangle, as a
    // right-click there would be.
    void contextMenu()
    {
        WindowOnMaster bench;
        bench.sim.setDevice(simDevice(3, 4));
        bench.sim.setDevice(simDevice(5, 4));
        QVERIFY(bench.open(2));
        bench.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(bench.window.get()));
        QAbstractItemView *view = bench.window->currentItemView();
        bench.select({3, 5});

        QStringList shown;
        int menus = 0;
        // The runner receives the built menu and the position, and only counts and records. If no
        // menu is built, menus does not change.
        DeviceContextMenu::setRunner([&](QMenu *menu, const QPoint &) {
            ++menus;
            shown = menuTexts(menu);
        });
        const QRect row = view->visualRect(bench.indexOf(bench.device(3)));
        emit view->customContextMenuRequested(row.center());
        QCOMPARE(menus, 1);
        QVERIFY(shown.contains(QStringLiteral("Delete device")));
        QVERIFY(shown.contains(QStringLiteral("Link quality test")));
        QVERIFY(!shown.contains(QStringLiteral("Channel scan")));

        // The master's row.
        const QRect masterRow = view->visualRect(bench.indexOf(bench.connection()->master()));
        // The selection switches to the master's row, so the menu built for that row is the one
        // for the master and not for the two devices.
        bench.select({255});
        emit view->customContextMenuRequested(masterRow.center());
        QCOMPARE(menus, 2);
        QVERIFY(shown.contains(QStringLiteral("Channel scan")));
        QVERIFY(!shown.contains(QStringLiteral("Delete device")));

        // Empty space shows nothing.
        emit view->customContextMenuRequested(QPoint(5, view->viewport()->height() - 2));
        QCOMPARE(menus, 2);
    }

    // With No, nothing is sent. With Yes, exactly one erase request is sent.
    void flashErasingAsksFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("requests");
        QTest::newRow("no") << int(QMessageBox::No) << 0;
        QTest::newRow("yes") << int(QMessageBox::Yes) << 1;
    }
    // The action is built as a menu from the device menu would build it. Its "action_code"
    // property carries the code that customDeviceMenuTriggered acts on, and the code leads to a
    // confirmation first.
    void flashErasingAsksFirst()
    {
        QFETCH(int, answer);
        QFETCH(int, requests);
        WindowOnMaster bench;
        QVERIFY(bench.open(0));
        bench.select({255});

        MessageBoxRecorder boxes;
        boxes.answer(answer);
        // A menu entry as the device menu makes it.
        QAction erase(QStringLiteral("Erase flash"));
        erase.setProperty("action_code", 2002u);
        connect(&erase, &QAction::triggered, bench.window->deviceCommands(),
                &DeviceCommands::customDeviceMenuTriggered);
        erase.trigger();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Flash erasing"));
        QCOMPARE(boxes.last().text, QStringLiteral("Flash erasing.\nAll settings and all backups will be removed.\n"
                                                   "Do you want to proceed?"));
        // The fake master answers the erase with a refusal. A second, non-modal box reports it, so
        // the window is not blocked.
        if (requests) {
            QTRY_COMPARE(bench.requests(PT_FW_UPLOAD_ERASE_FLASH).size(), requests);
            // The fake master refuses: the user is told.
            QTRY_COMPARE(boxes.count(), 2);
            QCOMPARE(boxes.last().text, QStringLiteral("Failed to start cleaning flash"));
            QVERIFY(!boxes.last().modal);
        }
        // Lets pending events run, then checks the count again, so on No a late erase request
        // would still be caught.
        QCoreApplication::processEvents();
        QCOMPARE(bench.requests(PT_FW_UPLOAD_ERASE_FLASH).size(), requests);
    }

    // The master reports channel 5, which is above 3, so switching configuration mode shows a
    // warning first. The warning's checkbox stores the setting that suppresses it from then on.
    void extendedChannelWarning()
    {
        hubroInfo_t record = healthyRecord();
        record.ChannelsAdvanced.btfRFCurr = 5;
        WindowOnMaster bench(record);
        QVERIFY(bench.open(0));
        // The master stays out of configuration mode: each toggle switches it on.
        bench.sim.setScript(PT_USB_CONFIG_ENABLE, [](const FakeMaster::Received &) {
            return QVector<FakeMaster::Reply>{FakeMaster::Reply(QByteArray(1, char(PT_USB_CONFIG_ENABLE_ERROR)))};
        });

        QStringList texts;
        DialogScript dialogs;
        // The dialog step reads the box's title, text and checkbox text, ticks the checkbox, and
        // answers Ok.
        dialogs.then([&texts](QDialog *dialog) {
            auto *box = qobject_cast<QMessageBox *>(dialog);
            texts << box->windowTitle() << box->text() << box->checkBox()->text();
            box->checkBox()->setChecked(true);
            return int(QMessageBox::Ok);
        });
        MessageBoxRecorder boxes;
        bench.window->deviceCommands()->hubroToggleConfig();
        QCOMPARE(texts, (QStringList{"Warning!",
                                     "Current channel is: 5. You cannot add devices which are not updated to use "
                                     "channel above 3. If you experience problems with adding new devices try to "
                                     "change channel to channel 0",
                                     "Disable warning"}));
        QVERIFY(appSettings.value(QLatin1String(SettingsKey::DisableExtendedChannelWarning)).toBool());
        // The warning does not stop the request: the first enable request is still sent after Ok.
        QTRY_COMPARE(bench.requests(PT_USB_CONFIG_ENABLE).size(), 1);

        // Ticked once: not shown again.
        bench.window->deviceCommands()->hubroToggleConfig();
        // Still only one dialog record after the second toggle, although a second enable request
        // is sent.
        QCOMPARE(dialogs.records().size(), 1);
        QTRY_COMPARE(bench.requests(PT_USB_CONFIG_ENABLE).size(), 2);
    }

    // Change password opens its dialog from the window; the master's refusal
    // offers Retry, which opens the dialog again.
    void changePasswordRefusalOffersRetry()
    {
        // Refused password change: the script makes every change fail. The queued Retry answer
        // reopens the dialog.
        WindowOnMaster bench;
        QVERIFY(bench.open(0));
        bench.sim.setScript(PT_PASSWORD_CHANGE, [](const FakeMaster::Received &) {
            return QVector<FakeMaster::Reply>{FakeMaster::Reply(QByteArray(1, char(PT_PASSWORD_CHANGE_FAIL)))};
        });
        MessageBoxRecorder boxes;
        boxes.answer(QMessageBox::Retry);
        DialogScript dialogs;
        // Only the first dialog is filled: both password fields get the same text, and the dialog
        // is accepted.
        dialogs.then([](QDialog *dialog) {
            for (const char *field : {"leNewPassword", "leNewPassword2"})
                dialog->findChild<QLineEdit *>(QLatin1String(field))->setText(QStringLiteral("fresh"));
            return int(QDialog::Accepted);
        });
        bench.window->findChild<QAction *>(QStringLiteral("acChangePassword"))->trigger();
        QCOMPARE(dialogs.records().size(), 1);
        QCOMPARE(dialogs.records().first().className, QStringLiteral("ChangePasswordDialog"));
        QTRY_COMPARE(bench.requests(PT_PASSWORD_CHANGE).size(), 1);
        // The second dialog has no step left: rejected, nothing more sent.
        QTRY_COMPARE(dialogs.records().size(), 2);
        QCOMPARE(dialogs.records().last().className, QStringLiteral("ChangePasswordDialog"));
        QCOMPARE(boxes.last().title, QStringLiteral("Failed"));
        QCOMPARE(bench.requests(PT_PASSWORD_CHANGE).size(), 1);
    }

    // The lock entry's text follows the master's answer, not the click. It reads "Lock keyboard"
    // right after the trigger and changes only once the request has been answered.
    void keyboardLockText()
    {
        WindowOnMaster bench; // unlocked
        QVERIFY(bench.open(0));
        auto *lock = bench.window->findChild<QAction *>(QStringLiteral("acKeyboardLock"));
        QCOMPARE(lock->text(), QStringLiteral("Lock keyboard"));
        lock->trigger();
        // The entry reads as the master confirms: unchanged until it has answered.
        QCOMPARE(lock->text(), QStringLiteral("Lock keyboard"));
        // The expected packet holds the lock request with the value 1.
        QTRY_COMPARE(bench.requests(PT_KEYBOARD_LOCK), QList<QByteArray>{packet({0xA0, 1})});
        QTRY_COMPARE(lock->text(), QStringLiteral("Unlock keyboard"));
    }

    // Starts in view mode 2 with device 3 current, so the property window shows that device before
    // nearby detection begins.
    void nearbyExpanderView()
    {
        WindowOnMaster bench;
        bench.sim.setDevice(simDevice(3, 4));
        QVERIFY(bench.open(1));
        auto *viewMode = bench.window->findChild<QComboBox *>(QStringLiteral("cbViewMode"));
        auto *filter = bench.window->findChild<QLineEdit *>(QStringLiteral("leFilter"));
        auto *tree = bench.window->findChild<QTreeView *>(QStringLiteral("treeView"));
        auto *detect = bench.window->findChild<QAction *>(QStringLiteral("acDetectNearbyHubro"));
        viewMode->setCurrentIndex(2);
        bench.select({3});
        bench.window->currentItemView()->setCurrentIndex(bench.indexOf(bench.device(3)));
        QCOMPARE(bench.window->propertyWindowItem(), bench.device(3));

        // Turning nearby detection on swaps the tree's model for a NearbyHubroModel. It forces
        // view mode 1, disables the view-mode and filter controls, checks the detect action, and
        // clears the property window.
        bench.window->nearbyDetection()->modeEnabled();
        QVERIFY(qobject_cast<NearbyHubroModel *>(tree->model()));
        QCOMPARE(viewMode->currentIndex(), 1);
        QVERIFY(!viewMode->isEnabled());
        QVERIFY(!filter->isEnabled());
        QVERIFY(detect->isChecked());
        QCOMPARE(bench.window->propertyWindowItem(), nullptr);

        // Turning it off restores the sorted device model and the earlier view mode 2, enables the
        // controls again, and unchecks the action.
        bench.window->nearbyDetection()->modeDisabled();
        QCOMPARE(tree->model(), bench.window->sortedDeviceModel());
        QCOMPARE(viewMode->currentIndex(), 2);
        QVERIFY(viewMode->isEnabled());
        QVERIFY(filter->isEnabled());
        QVERIFY(!detect->isChecked());
        // The new selection model drives the property window again.
        tree->setCurrentIndex(bench.indexOf(bench.device(3)));
        QCOMPARE(bench.window->propertyWindowItem(), bench.device(3));
    }

    // "back" lets the master answer again after the reboot. "silent" keeps it quiet, which should
    // end in a warning.
    void rebootedMasterIsAwaited_data()
    {
        QTest::addColumn<bool>("comesBack");
        QTest::newRow("back") << true;
        QTest::newRow("silent") << false;
    }
    // The margin is lowered to 1000 ms so the silent case finishes quickly. The margin is reset to
    // 2000 in cleanup.
    void rebootedMasterIsAwaited()
    {
        QFETCH(bool, comesBack);
        WindowOnMaster bench;
        QVERIFY(bench.open(0));
        MasterRebootWatch::setWaitMargin(1000);
        MessageBoxRecorder boxes;
        // The spy waits up to 5 s for masterRestarted. Silence is switched on only after that, so
        // the restart itself still gets through.
        QSignalSpy restarted(bench.connection(), &Connection::masterRestarted);
        bench.connection()->restartMaster(50);
        QVERIFY(restarted.wait(5000));
        bench.sim.setSilent(!comesBack);
        // Looks for the first box titled "Device restart" and is true only if its text reports no
        // response. A box with a different text counts as no warning.
        const auto warned = [&boxes] {
            for (const UiSeams::MessageBoxRequest &box : boxes.requests())
                if (box.title == QLatin1String("Device restart"))
                    return box.text == QLatin1String("No response from device");
            return false;
        };
        // The wait is the reconnect time-out and the margin (1000 ms here).
        if (comesBack)
            QTRY_VERIFY(bench.connection()->master());
        // qWaitFor returns true once the warning appears within 1500 ms. It must be true only for
        // the silent master, and a master that comes back must never be warned about.
        QCOMPARE(QTest::qWaitFor([&] { return warned(); }, 1500), !comesBack);
    }

    // Finds the open product-code windows among the top-level widgets. This count shows whether
    // the command opened one.
    void productCodeOfTheSelectedDevice()
    {
        const auto windows = [] {
            QList<ProductCode *> found;
            for (QWidget *widget : QApplication::topLevelWidgets())
                if (auto *window = qobject_cast<ProductCode *>(widget))
                    found << window;
            return found;
        };
        WindowOnMaster bench;
        bench.sim.setDevice(simDevice(3, 4));
        QVERIFY(bench.open(1));
        // Clears the selection that opening the connection made, so the first call has nothing
        // selected and must open nothing.
        bench.select({}); // the connection selected the first row
        bench.window->deviceCommands()->onReadProductCode(); // nothing selected: nothing opens
        QVERIFY(windows().isEmpty());

        bench.select({3});
        bench.window->deviceCommands()->onReadProductCode();
        QCOMPARE(windows().size(), 1);
        // One additional-info request is sent for radio 3, the selected device.
        QTRY_COMPARE(bench.requests(PT_GET_DEV_INFO_ADDITIONAL), QList<QByteArray>{packet({0x76, 3})});
        // The window deletes itself when closed, and goes with the main window.
        QPointer<ProductCode> window = windows().first();
        // Destroying the main window must also destroy the product-code window, so the QPointer
        // becomes null.
        bench.window.reset();
        QVERIFY(!window);
    }

    // Deactivating the water-meter readers: every online one of either model
    // (19, 56), and no other device.
    void deactivateWaterMeters_data()
    {
        // With No, nothing is sent. With Yes, the three write requests come first, for radios 3, 5
        // and 8, followed by the three reboots in the same order.
        QTest::addColumn<int>("answer");
        QTest::addColumn<QList<QByteArray>>("requests");
        QTest::newRow("no") << int(QMessageBox::No) << QList<QByteArray>{};
        QTest::newRow("yes") << int(QMessageBox::Yes)
                             // Each reboot follows its reader's acknowledged setting.
                             << QList<QByteArray>{packet({0x66, 3, 0x2D, 0, 0}), packet({0x66, 5, 0x2D, 0, 0}),
                                                  packet({0x66, 8, 0x2D, 0, 0}), packet({0xC0, 3}),
                                                  packet({0xC0, 5}),             packet({0xC0, 8})};
    }
    // Of the five devices, the readers at 3 and 8 (type 19) and at 5 (type 56) are online. The
    // reader at 4 is offline and radio 6 is type 4, so both are left out, and the question names
    // only 3, 5 and 8.
    void deactivateWaterMeters()
    {
        QFETCH(int, answer);
        QFETCH(QList<QByteArray>, requests);
        WindowOnMaster bench;
        SimDevice asleep = simDevice(4, 19);
        // Any linkState other than the simDevice default is treated here as offline; the value 1
        // is enough to leave this reader out.
        asleep.record.linkState = 1; // not online
        for (const SimDevice &device : {simDevice(3, 19), asleep, simDevice(5, 56), simDevice(6, 4), simDevice(8, 19)})
            bench.sim.setDevice(device);
        QVERIFY(bench.open(5));

        MessageBoxRecorder boxes;
        boxes.answer(answer);
        bench.window->deviceCommands()->deactivateZelvo();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().kind, UiSeams::MessageBoxRequest::Question);
        QCOMPARE(boxes.last().title, QStringLiteral("Confirm required"));
        // It names what it deactivates: the online readers of both models.
        QCOMPARE(boxes.last().text,
                 QStringLiteral("Are you sure you want to deactivate every online ZELVO water-meter reader (%1, %2, %3)?")
                     .arg(bench.device(3)->shownName(), bench.device(5)->shownName(), bench.device(8)->shownName()));
        QCOMPARE(boxes.last().buttons, QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No));
        // The test first waits until six write and reboot requests in total have arrived, and only
        // then checks their order.
        QTRY_COMPARE(bench.requests(PT_DEVICE_EEPROM_WRITE_REQ).size() + bench.requests(PT_REBOOT_DEVICE).size(),
                     requests.size());
        // Collects the write and reboot packets in the order the fake master received them, so the
        // comparison checks their interleaving as well as their number.
        QList<QByteArray> sent;
        for (const FakeMaster::Received &r : bench.sim.fake.received())
            if (r.type() == PT_DEVICE_EEPROM_WRITE_REQ || r.type() == PT_REBOOT_DEVICE)
                sent << r.packet;
        QCOMPARE(sent, requests);
    }

    // No reader online: said, nothing asked and nothing sent.
    void deactivateWithoutWaterMeters()
    {
        // Only an offline reader and a type-4 device are present. The command reports this in an
        // Information box instead of asking a question, and sends no write or reboot request.
        WindowOnMaster bench;
        SimDevice asleep = simDevice(4, 19);
        asleep.record.linkState = 1;
        for (const SimDevice &device : {asleep, simDevice(6, 4)})
            bench.sim.setDevice(device);
        QVERIFY(bench.open(2));
        MessageBoxRecorder boxes;
        bench.window->deviceCommands()->deactivateZelvo();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().kind, UiSeams::MessageBoxRequest::Information);
        QCOMPARE(boxes.last().text,
                 QStringLiteral("No ZELVO water-meter reader is online: there is nothing to deactivate."));
        QCOMPARE(bench.requests(PT_DEVICE_EEPROM_WRITE_REQ).size() + bench.requests(PT_REBOOT_DEVICE).size(), 0);
    }
};

// QTEST_MAIN creates the QApplication the window tests need and runs every private slot, with the
// data functions feeding their rows.
QTEST_MAIN(WindowActionsTest)
#include "tst_windowactions.moc"
