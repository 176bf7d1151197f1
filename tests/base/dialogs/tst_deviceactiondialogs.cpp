// The device action dialogs: zone toggling, Wireloop cloning, the preferred
// repeater choice, the list question and the channel-scan waiting window.
#include "channelscan.h"
#include "clonewireloopdialog.h"
#include "dialogchecks.h"
#include "listchoice.h"
#include "resources.h"
#include "setpreferredrsdialog.h"
#include "togglezonestatedialog.h"
#include "uiseams.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMovie>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

// The dialog library knows DeviceItem only by name; this stands in for the
// device model's class with the one thing the dialog reads.
class DeviceItem
{
public:
    // Only the tooltip text is kept; the dialog builds its rows from toolTip().
    explicit DeviceItem(const QString &tip) : tip(tip) {}
    virtual ~DeviceItem() = default;
    // Virtual, so a derived item's override is the text that reaches the dialog, as
    // preferredRs_derivedItems checks.
    virtual QString toolTip() const { return tip; }

private:
    QString tip;
};

// Its tooltip is fixed and ignores the constructor's text. It lets the tests hand the dialog a
// list of a type derived from DeviceItem.
class RepeaterItem : public DeviceItem
{
public:
    using DeviceItem::DeviceItem;
    QString toolTip() const override { return QStringLiteral(" #7\nRepeater"); }
};

namespace {
// The text of every row of the list, top to bottom.
QStringList rowTexts(QListWidget *list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts << list->item(row)->text();
    return texts;
}
} // namespace

// Every message box goes through the hook set in initTestCase. It records the request in boxes and
// answers Ok at once, so no box waits for a user.
class DeviceActionDialogsTest : public QObject
{
    Q_OBJECT

    QList<UiSeams::MessageBoxRequest> boxes;

private slots:
    // The resources hold the icons and the waiting animation that the forms and ChannelScan load.
    void initTestCase()
    {
        initTandrelResources();
        UiSeams::setMessageBoxHook([this](const UiSeams::MessageBoxRequest &request) {
            boxes << request;
            return int(QMessageBox::Ok);
        });
    }

    // Each test starts with no recorded boxes and without the dialog hook an earlier test set.
    void init()
    {
        boxes.clear();
        UiSeams::setDialogHook({});
    }

    // An empty string from formMismatch means the dialog matches the named form and title.
    void toggleZone_form()
    {
        QWidget parent;
        ToggleZoneStateDialog dialog(&parent);
        QCOMPARE(formMismatch(dialog, QStringLiteral("ToggleZoneStateDialog"),
                              QStringLiteral("Toggle zone state")),
                 QString());
        auto *zones = dialog.findChild<QComboBox *>(QStringLiteral("cbZoneNum"));
        auto *states = dialog.findChild<QComboBox *>(QStringLiteral("cbState"));
        QStringList zoneItems, stateItems;
        for (int i = 0; i < zones->count(); ++i)
            zoneItems << zones->itemText(i);
        for (int i = 0; i < states->count(); ++i)
            stateItems << states->itemText(i);
        // Five zones, with zone 0 marked as the LED.
        QCOMPARE(zoneItems, QStringList({"Zone 0 (LED)", "Zone 1", "Zone 2", "Zone 3", "Zone 4"}));
        QCOMPARE(stateItems, QStringList({"Disable", "Enable"}));
    }

    // A zone or state of -1 leaves that combo box as the dialog opened it.
    void toggleZone_choice_data()
    {
        QTest::addColumn<int>("zone");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("confirm");
        QTest::newRow("unchanged, OK") << -1 << -1 << true;
        QTest::newRow("zone 3 on") << 3 << 1 << true;
        QTest::newRow("zone 4 off") << 4 << 0 << true;
        QTest::newRow("cancelled") << 2 << 1 << false;
    }

    void toggleZone_choice()
    {
        QFETCH(int, zone);
        QFETCH(int, state);
        QFETCH(bool, confirm);

        ToggleZoneStateDialog dialog;
        // The hook stands in for the modal loop. It sets the combo boxes, clicks OK or Cancel, and
        // returns the result the click gave, which execDialog passes on.
        UiSeams::setDialogHook([&](QDialog *d) {
            if (zone >= 0)
                d->findChild<QComboBox *>(QStringLiteral("cbZoneNum"))->setCurrentIndex(zone);
            if (state >= 0)
                d->findChild<QComboBox *>(QStringLiteral("cbState"))->setCurrentIndex(state);
            standardButton(*d, confirm ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
            return d->result();
        });
        QCOMPARE(UiSeams::execDialog(&dialog), int(confirm ? QDialog::Accepted : QDialog::Rejected));
        // Unchanged rows expect 0, so the dialog opens on zone 0 and Disable. The cancelled row
        // still reads back zone 2 and state 1, so zone() and state() report the boxes whether or
        // not the dialog was accepted.
        QCOMPARE(dialog.zone(), qMax(zone, 0));
        QCOMPARE(dialog.state(), qMax(state, 0));
    }

    void clone_form()
    {
        QWidget parent;
        // Built for address 10, so it can clone.
        CloneWireloopDialog dialog(10, QStringLiteral("Zentar-TIRUN"), &parent);
        QCOMPARE(formMismatch(dialog, QStringLiteral("CloneWireloopDialog"),
                              QStringLiteral("Wireloop Clone")),
                 QString());
        auto *name = dialog.findChild<QLabel *>(QStringLiteral("lblName"));
        QCOMPARE(name->text(), QStringLiteral("Zentar-TIRUN"));
        QVERIFY(name->font().bold());
        QCOMPARE(name->font().pointSize(), 18);
        // The width is fixed at 300; the height may only range from 200 to 234.
        QCOMPARE(dialog.minimumSize(), QSize(300, 200));
        QCOMPARE(dialog.maximumSize(), QSize(300, 234));
    }

    // The spin box's maximum is 126 minus the address: 0 gives 126, 96 gives 30, 120 gives 6, 200
    // gives -74. Once that falls below 15 the minimum follows it down. Cloning stops from address
    // 97 on, though 97 still leaves 15 to 29.
    void clone_range_data()
    {
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<bool>("runs");

        QTest::newRow("address 0") << 0 << 15 << 126 << true;
        QTest::newRow("address 96") << 96 << 15 << 30 << true;
        QTest::newRow("address 97") << 97 << 15 << 29 << false;
        QTest::newRow("address 120") << 120 << 6 << 6 << false;
        QTest::newRow("beyond the loop") << 200 << -74 << -74 << false;
    }

    // Runs the real modal loop: a dialog that can clone is confirmed with OK,
    // one that cannot must end by itself with the error box.
    void clone_range()
    {
        QFETCH(int, address);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(bool, runs);

        CloneWireloopDialog dialog(address, QStringLiteral("Zentar-DRALO"));
        auto *spin = dialog.findChild<QSpinBox *>(QStringLiteral("sbCloneNumber"));
        QCOMPARE(spin->minimum(), minimum);
        QCOMPARE(spin->maximum(), maximum);
        QCOMPARE(dialog.canClone(), runs);

        // Fires inside exec. It acts only if the dialog is still shown, because a dialog that
        // cannot clone has closed itself with the error box by then.
        QTimer confirm;
        confirm.setSingleShot(true);
        connect(&confirm, &QTimer::timeout, &dialog, [&] {
            if (dialog.isVisible()) {
                spin->setValue(20);
                standardButton(dialog, QDialogButtonBox::Ok)->click();
            }
        });
        confirm.start(50);
        // A result of -1 from this matches neither Accepted nor Rejected, so a hang shows as a
        // failure.
        QTimer::singleShot(5000, &dialog, [&] { dialog.done(-1); }); // never hang
        const int result = dialog.exec();

        if (runs) {
            QCOMPARE(result, int(QDialog::Accepted));
            // The count is the value set in the spin box.
            QCOMPARE(dialog.count(), 20);
            QVERIFY(boxes.isEmpty());
        } else {
            QCOMPARE(result, int(QDialog::Rejected));
            // Exactly one critical box, recorded by the hook instead of shown.
            QCOMPARE(boxes.size(), 1);
            QCOMPARE(boxes[0].kind, UiSeams::MessageBoxRequest::Critical);
            QCOMPARE(boxes[0].text, QStringLiteral("Cannot clone. Wireloop address is too big"));
            QCOMPARE(boxes[0].title, QStringLiteral("Error"));
            QVERIFY(!dialog.isVisible());
        }
    }

    // Called straight, without exec, accept still ends in Rejected when the address is too big.
    void clone_acceptOfAnAddressTooBigIsRejected()
    {
        CloneWireloopDialog dialog(97, QStringLiteral("Zentar-DRALO"));
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    void preferredRs_form()
    {
        QWidget parent;
        SetPreferredRSDialog dialog(&parent);
        QCOMPARE(formMismatch(dialog, QStringLiteral("SetPreferredRSDialog"),
                              QStringLiteral("Set preferred retranslater")),
                 QString());
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("label"))->text(), QStringLiteral("Select RS:"));
    }

    // Each tooltip newline becomes a space in the row. "Zentar-RS \n" thus gives two spaces before
    // "(hw".
    void preferredRs_rowsAndFirstSelected()
    {
        DeviceItem first(QStringLiteral(" #3\nZentar-RS \n(hw: 1.02 fw: 2.10)\ns/n: 0000012345"));
        DeviceItem second(QStringLiteral("second"));
        SetPreferredRSDialog dialog;
        dialog.setRepeaters(QList<DeviceItem *>{&first, &second});
        auto *list = dialog.findChild<QListWidget *>(QStringLiteral("lwRS"));
        QCOMPARE(rowTexts(list),
                 QStringList({" #3 Zentar-RS  (hw: 1.02 fw: 2.10) s/n: 0000012345", "second"}));

        UiSeams::setDialogHook([](QDialog *d) {
            standardButton(*d, QDialogButtonBox::Ok)->click();
            return d->result();
        });
        QCOMPARE(UiSeams::execDialog(&dialog), int(QDialog::Accepted));
        // With no row touched, OK chooses the first row, and selectedDevice gives the same item as
        // selectedRepeater.
        QCOMPARE(dialog.selectedRepeater(), &first);
        QCOMPARE(dialog.selectedDevice(), &first);
    }

    // setDevices takes a list of the derived type. The row text comes from the override, "
    // #7\nRepeater" shown as " #7 Repeater", not from the empty constructor text.
    void preferredRs_derivedItems()
    {
        RepeaterItem repeater(QString{});
        SetPreferredRSDialog dialog;
        dialog.setDevices(QList<RepeaterItem *>{&repeater});
        QCOMPARE(rowTexts(dialog.findChild<QListWidget *>(QStringLiteral("lwRS"))),
                 QStringList{" #7 Repeater"});
        QCOMPARE(dialog.selectedRepeater(), static_cast<DeviceItem *>(&repeater));
    }

    // The dialog must be shown and exposed so that visualItemRect gives a real position to click.
    void preferredRs_doubleClickChoosesThatRow()
    {
        DeviceItem a(QStringLiteral("a")), b(QStringLiteral("b")), c(QStringLiteral("c"));
        SetPreferredRSDialog dialog;
        dialog.setRepeaters(QList<DeviceItem *>{&a, &b, &c});
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *list = dialog.findChild<QListWidget *>(QStringLiteral("lwRS"));
        const QPoint centre = list->visualItemRect(list->item(2)).center();
        // A real double click: press and release, then the double-click press.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
        // A double click on a row both accepts and closes the dialog, with that row's item chosen.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.selectedRepeater(), &c);
    }

    // With nothing chosen or nothing to choose, selectedRepeater returns null.
    void preferredRs_nothingToChoose()
    {
        DeviceItem a(QStringLiteral("a")), b(QStringLiteral("b"));
        SetPreferredRSDialog dialog;
        auto *list = dialog.findChild<QListWidget *>(QStringLiteral("lwRS"));
        dialog.setRepeaters(QList<DeviceItem *>{});
        QCOMPARE(list->count(), 0);
        QCOMPARE(dialog.selectedRepeater(), nullptr);

        dialog.setRepeaters(QList<DeviceItem *>{&a, &b});
        list->setCurrentRow(1);
        QCOMPARE(dialog.selectedRepeater(), &b);
        // With the selection cleared, no item is chosen even though a current row was set.
        list->clearSelection();
        QCOMPARE(dialog.selectedRepeater(), nullptr);

        // An empty list clears the rows but not the items held before.
        dialog.setRepeaters(QList<DeviceItem *>{});
        QCOMPARE(list->count(), 0);
        QCOMPARE(dialog.selectedRepeater(), nullptr);
        // The rows are matched to the held items by position. Row 0 gives a, the first of the two
        // items kept, while row 2 has no item behind it and gives null.
        list->addItem(QStringLiteral("stray row"));
        list->setCurrentRow(0);
        QCOMPARE(dialog.selectedRepeater(), &a);
        list->addItem(QStringLiteral("row without item"));
        list->addItem(QStringLiteral("another"));
        list->setCurrentRow(2);
        QCOMPARE(dialog.selectedRepeater(), nullptr);
    }

    // The list question offers its items with the current one selected and
    // answers with the position chosen; -1 when cancelled.
    void listChoice_data()
    {
        QTest::addColumn<QString>("chosen"); // empty: the preselected item stays
        // The result the hook returns as the question's answer, without running the dialog.
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("expected");
        // Item 2 is the current one, so keeping the preselection answers 2.
        QTest::newRow("the current item kept") << QString() << int(QDialog::Accepted) << 2;
        QTest::newRow("another item") << QStringLiteral("First") << int(QDialog::Accepted) << 0;
        QTest::newRow("cancelled after a choice") << QStringLiteral("First") << int(QDialog::Rejected) << -1;
    }

    void listChoice()
    {
        QFETCH(QString, chosen);
        QFETCH(int, result);
        QFETCH(int, expected);
        const QStringList items{QStringLiteral("First"), QStringLiteral("Second"), QStringLiteral("Third (Current)")};
        QString title, label, preselected;
        QStringList offered;
        bool editable = true;
        // Anything other than a QInputDialog is rejected. The hook records how askListChoice set
        // up the question, then changes the choice if the row asks for it.
        UiSeams::setDialogHook([&](QDialog *dialog) {
            auto *input = qobject_cast<QInputDialog *>(dialog);
            if (!input)
                return int(QDialog::Rejected);
            title = input->windowTitle();
            label = input->labelText();
            offered = input->comboBoxItems();
            editable = input->isComboBoxEditable();
            preselected = input->textValue();
            if (!chosen.isEmpty())
                input->setTextValue(chosen);
            return result;
        });
        // The chosen text is turned back into its position in items: "First" gives 0. A rejection
        // gives -1 even after a choice.
        QCOMPARE(askListChoice(QStringLiteral("Pick"), QStringLiteral("Choose one:"), items, 2), expected);
        QCOMPARE(title, QStringLiteral("Pick"));
        QCOMPARE(label, QStringLiteral("Choose one:"));
        QCOMPARE(offered, items);
        // The combo box is not editable, so only a listed item can be the answer.
        QVERIFY(!editable);
        QCOMPARE(preselected, items.at(2));
    }

    // QPointer turns null once the window is deleted, which the end of the test waits for.
    void channelScan_window()
    {
        QWidget mainWindow;
        QPointer<ChannelScan> scan = new ChannelScan(&mainWindow);
        QSignalSpy stops(scan.data(), &ChannelScan::stopScan);
        scan->show();
        QVERIFY(QTest::qWaitForWindowExposed(scan.data()));

        QVERIFY(scan->isWindow());
        // The waiting window blocks input to every other window while shown.
        QCOMPARE(scan->windowModality(), Qt::ApplicationModal);
        QCOMPARE(scan->windowTitle(), QStringLiteral("Channel scanning"));
        QCOMPARE(scan->findChild<QLabel *>(QStringLiteral("label"))->text(),
                 QStringLiteral("Channel scanning in progress. Wait, please..."));
        QMovie *movie = scan->findChild<QLabel *>(QStringLiteral("lblGif"))->movie();
        QVERIFY(movie);
        QVERIFY(movie->isValid());
        QCOMPARE(movie->state(), QMovie::Running);

        auto *stop = scan->findChild<QPushButton *>(QStringLiteral("pbStop"));
        QCOMPARE(stop->text(), QStringLiteral("Stop channel scan"));
        // Each click on the stop button sends stopScan once and leaves the window open; closing it
        // is left to whoever receives the signal.
        QTest::mouseClick(stop, Qt::LeftButton);
        QTest::mouseClick(stop, Qt::LeftButton);
        QCOMPARE(stops.count(), 2);
        QVERIFY(scan->isVisible());

        scan->close();
        // Closing leads to the window's deletion, which may come later in the event loop, so
        // QTRY_VERIFY keeps waiting for it.
        QTRY_VERIFY(scan.isNull());
    }
};

// Full widget application, since the dialogs are shown, clicked and exposed.
QTEST_MAIN(DeviceActionDialogsTest)
#include "tst_deviceactiondialogs.moc"
