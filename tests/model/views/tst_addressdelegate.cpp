/*
 * Qt Test checks of the address combo box and the address delegate helpers. They cover the texts
 * offered for each address, the editor's limit for each master type, range checking with its
 * deferred warning box, loading an editor from a cell, and a full edit in a table view. Site
 * builds the shared scene: a FakeSource and a DeviceTableModel that both hold the same master and
 * devices. MessageBoxRecorder captures boxes so that tests can count and inspect them instead of
 * showing them. prepareViewTests runs once, before any test slot.
 */
#include "viewtestdata.h"

#include "addresscombobox.h"
#include "addressdelegate.h"
#include "devicetablemodel.h"
#include "testsupport.h"

#include <QAbstractItemView>
#include <QTableView>
#include <QtTest>

#include <memory>

namespace {
// A master at Wireloop address 60 (bus address 160) with the edited
// device and one other device of the given place and span.
struct Site
{
    // Device source handed to editors and range checks; the constructor fills in its type, master
    // and device list.
    FakeSource source;
    std::unique_ptr<DI_AbstractRepeater> master;
    std::unique_ptr<DeviceItem> edited;
    std::unique_ptr<DeviceItem> other;
    DeviceTableModel model;

    // Builds one checkRange scene. The edited device always sits at Wireloop 50 (bus 150). The
    // other device sits at otherAddress, with bus address otherAddress + 100, so 14 gives 114. An
    // other address of 0 also gives bus address 0, so an unassigned device has no bus address
    // either.
    Site(MasterType type, int editedSpan, int otherAddress, int otherSpan)
    {
        // Only MasterTrombel counts as a wired bus; the same flag is passed to the master and to
        // both devices.
        const bool wiredBus = type == MasterTrombel;
        master = std::make_unique<DI_AbstractRepeater>(Record(255, 40).wireloop(60).kastrel(160).rl(0), wiredBus);
        edited = makeDevice(Record(3).wireloop(50).kastrel(150), editedSpan, wiredBus);
        other = makeDevice(Record(4).wireloop(quint8(otherAddress)).kastrel(quint8(otherAddress ? otherAddress + 100 : 0)),
                           otherSpan, wiredBus);
        source.type = type;
        source.masterItem = master.get();
        source.deviceList = {edited.get(), other.get()};
        model.setMasterType(type);
        model.deviceConnected(master.get());
        model.deviceConnected(edited.get());
        model.deviceConnected(other.get());
    }
    // Looks up the edited device's current row in the model rather than assuming one, and returns
    // its address column.
    QModelIndex editedCell() const
    {
        return model.index(model.indexOfItem(edited.get()).row(), DeviceTableModel::AddressColumn);
    }
};

// Keeps only the entries with a dot, the "N. name" labels of taken addresses; free addresses are
// listed as bare numbers such as "127".
QStringList labelled(const QStringList &texts)
{
    QStringList list;
    for (const QString &text : texts) {
        if (text.contains(QLatin1Char('.')))
            list << text;
    }
    return list;
}
} // namespace

class AddressDelegateTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        prepareViewTests();
    }

    // addressTexts(limit, source, number) lists addresses 1 to limit - 1. Limit 128 gives 127
    // entries ending in "127", and limit 1 gives none.
    void addressTexts()
    {
        FakeSource source;
        const DeviceSourceRef ref(&source);
        QCOMPARE(ComboBox::addressTexts(128, ref, 0).size(), 127);
        QCOMPARE(ComboBox::addressTexts(128, ref, 0).last(), QStringLiteral("127"));
        QCOMPARE(ComboBox::addressTexts(255, ref, 0).size(), 254);
        QVERIFY(ComboBox::addressTexts(1, ref, 0).isEmpty());

        // The spanning device at 5 with span 2 takes 5, 6 and 7. The one at 126 takes 126 and 127,
        // and 128 is past the list. The unassigned device at 0 takes nothing. The edited device
        // (number 7) at 40 is left unlabelled, because its own address counts as free.
        auto master = makeMaster(40, 20);
        auto spanning = makeDevice(Record(1).wireloop(5), 2);
        auto nearEnd = makeDevice(Record(2).wireloop(126), 2);
        auto unassigned = makeDevice(Record(6).wireloop(0), 3);
        auto edited = makeDevice(Record(7).wireloop(40));
        source.masterItem = master.get();
        source.deviceList = {spanning.get(), nearEnd.get(), unassigned.get(), edited.get()};
        QCOMPARE(labelled(ComboBox::addressTexts(128, ref, 7)),
                 QStringList({"5. Zentar-TIRUN", "6. Zentar-TIRUN", "7. Zentar-TIRUN", "20. Zentar-HUBRO125",
                              "126. Zentar-TIRUN", "127. Zentar-TIRUN"}));
        // Editing the master (number 255): its own address is free.
        QVERIFY(!ComboBox::addressTexts(128, ref, 255).contains(QStringLiteral("20. Zentar-HUBRO125")));
        // When device 1 is edited instead, the device at 40 is labelled like any other.
        QVERIFY(ComboBox::addressTexts(128, ref, 1).contains(QStringLiteral("40. Zentar-TIRUN")));

        // A wired-bus master's devices are listed by their bus addresses.
        source.type = MasterTrombel;
        // Under a wired-bus master the limit is 255, and Wireloop address 5 is no longer labelled;
        // switching to MasterHubro32Slow labels Wireloop addresses again.
        QVERIFY(ComboBox::addressTexts(255, ref, 7).contains(QStringLiteral("103. Zentar-TIRUN")));
        QVERIFY(!ComboBox::addressTexts(255, ref, 7).contains(QStringLiteral("5. Zentar-TIRUN")));
        source.type = MasterHubro32Slow;
        QVERIFY(ComboBox::addressTexts(128, ref, 7).contains(QStringLiteral("5. Zentar-TIRUN")));
    }

    // Master type 0 is ordinary, 1 is wired bus and 2 is the 32-device master. The limit is 255
    // only for a wired-bus device row, or for the wired-bus master's row in column 2.
    void editorLimit_data()
    {
        QTest::addColumn<int>("masterType");
        QTest::addColumn<bool>("masterRow");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("limit");
        QTest::newRow("ordinary master") << 0 << false << 1 << 128;
        QTest::newRow("wired bus: device") << 1 << false << 1 << 255;
        QTest::newRow("wired bus: the master") << 1 << true << 1 << 128;
        QTest::newRow("wired bus: the master, column 2") << 1 << true << 2 << 255;
        QTest::newRow("32-device master") << 2 << false << 1 << 128;
    }
    void editorLimit()
    {
        QFETCH(int, masterType);
        QFETCH(bool, masterRow);
        QFETCH(int, column);
        QFETCH(int, limit);
        DeviceTableModel model;
        model.setViewMode(DeviceTableModel::TreeMode);
        auto master = makeMaster();
        auto device = makeDevice(Record(3));
        model.deviceConnected(master.get());
        model.deviceConnected(device.get());
        // In the tree the device is row 0 below the master: the row alone
        // does not tell a master.
        const QModelIndex masterIndex = model.index(0, column);
        // The device's index is the child at row 0 under the master's column-0 index.
        const QModelIndex deviceIndex = model.index(0, column, model.index(0, 0));
        QCOMPARE(addressEditorLimit(MasterType(masterType), masterRow ? masterIndex : deviceIndex), limit);

        FakeSource source;
        source.type = MasterType(masterType);
        // The editor has no parent and is owned by the unique_ptr. Its "address" property holds
        // the device's number (3), not its address.
        std::unique_ptr<ComboBox> editor(createAddressEditor(&source, nullptr, deviceIndex));
        QCOMPARE(editor->property("address").toInt(), 3);
        // The entry count is checked only for device rows in column 1: for example, 254 entries
        // for the wired-bus limit of 255.
        if (!masterRow && column == 1)
            QCOMPARE(editor->count(), limit - 1);
    }

    void checkRange_data()
    {
        QTest::addColumn<int>("masterType");
        QTest::addColumn<int>("span");
        QTest::addColumn<int>("otherAddress");
        QTest::addColumn<int>("otherSpan");
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("refusal");
        const QString byDevice = QStringLiteral("Selected address range is already occupied by device: Zentar-TIRUN");
        // Choice 50 is the edited device's own address and choice 0 is no choice, so neither row
        // is refused. With span 3, a choice of 10 covers 10 to 13, so a device at 13 clashes and
        // one at 14 does not. A device at 8 with span 3 covers 8 to 11 and reaches 10. An
        // unassigned device with a span does not block 1.
        QTest::newRow("current address") << 0 << 0 << 14 << 0 << 50 << QString();
        QTest::newRow("nothing chosen") << 0 << 0 << 14 << 0 << 0 << QString();
        QTest::newRow("span 3 to 10, device at 13") << 0 << 3 << 13 << 0 << 10 << byDevice;
        QTest::newRow("span 3 to 10, device at 14") << 0 << 3 << 14 << 0 << 10 << QString();
        QTest::newRow("device's span reaches in") << 0 << 0 << 8 << 3 << 10 << byDevice;
        QTest::newRow("device at 0") << 0 << 3 << 0 << 3 << 1 << QString();
        // A choice of 59 with span 2 covers 59 to 61 and takes in the master at 60, which gives
        // the master's own message.
        QTest::newRow("the master") << 0 << 2 << 30 << 0 << 59
                                    << "Selected address range is already occupied by Zentar-HUBRO125.";
        QTest::newRow("32-device master: Wireloop addresses") << 2 << 0 << 14 << 0 << 14 << byDevice;
        // On a wired bus the choice is a bus address: 114 clashes with the other device's bus
        // address, while Wireloop 14 is free.
        QTest::newRow("wired bus: bus addresses") << 1 << 0 << 14 << 0 << 114 << byDevice;
        QTest::newRow("wired bus: Wireloop address is free") << 1 << 0 << 14 << 0 << 14 << QString();
    }
    void checkRange()
    {
        QFETCH(int, masterType);
        QFETCH(int, span);
        QFETCH(int, otherAddress);
        QFETCH(int, otherSpan);
        QFETCH(int, choice);
        QFETCH(QString, refusal);
        MessageBoxRecorder boxes;
        Site site(MasterType(masterType), span, otherAddress, otherSpan);
        const QModelIndex cell = site.editedCell();
        QSignalSpy started(site.edited.get(), &DeviceItem::wireloopAddressChanged);
        QSignalSpy errors(&site.model, &DeviceTableModel::errorOccuried);

        // The limit matches editorLimit: 255 on a wired bus, 128 otherwise.
        ComboBox editor(masterType == MasterTrombel ? 255 : 128, &site.source);
        editor.setProperty("address", 3);
        // onComboActivated fills the list. Entry i shows address i + 1, so choice 0 gives index
        // -1, which means nothing is selected.
        editor.onComboActivated();
        editor.setCurrentIndex(choice - 1);
        // The check returns true for any combo editor; a refusal is reported only by a later box.
        QVERIFY(checkAddressRange(&site.source, &editor, &site.model, cell));

        if (refusal.isEmpty()) {
            // Lets queued work run, so that any deferred box or store would be seen.
            QTest::qWait(1);
            QCOMPARE(boxes.count(), 0);
            // A store is expected unless nothing was chosen or the choice equals the current
            // address: 150 on a wired bus, 50 otherwise. Argument 1 of the signal is the new
            // address.
            const bool stores = choice != 0 && choice != (masterType == MasterTrombel ? 150 : 50);
            QCOMPARE(started.count(), stores ? 1 : 0);
            if (stores)
                QCOMPARE(started.at(0).at(1).toInt(), choice);
        } else {
            // The box follows once the commit is over.
            QCOMPARE(boxes.count(), 0);
            // The box comes only after the event loop runs, so the test waits for it.
            QTRY_COMPARE(boxes.count(), 1);
            QCOMPARE(boxes.last().kind, UiSeams::MessageBoxRequest::WarningDetails);
            QCOMPARE(boxes.last().text, refusal);
            QCOMPARE(boxes.last().informativeText, QStringLiteral("Can't change device address"));
            QCOMPARE(boxes.last().title, QStringLiteral("Address occupied"));
            QVERIFY(!boxes.last().modal);
            QCOMPARE(started.count(), 0);
        }
        QCOMPARE(errors.count(), 0);
        // A null editor logs this warning and makes the check return false.
        QTest::ignoreMessage(QtWarningMsg, " qobject_cast<QComboBox *>(editor) = nullptr ");
        QVERIFY(!checkAddressRange(&site.source, nullptr, &site.model, cell));
    }

    void editorShowsTheCurrentAddress()
    {
        FakeSource source;
        DeviceTableModel model;
        // The device at 12 with span 1 takes 12 and 13, so the cell's edit value is "12, 13", and
        // the editor must pick the entry for 12 from it.
        auto device = makeDevice(Record(3).wireloop(12), 1);
        model.deviceConnected(device.get());
        source.deviceList = {device.get()};
        // Table mode: the edit value is the address text "12, 13".
        const QModelIndex cell = model.index(0, DeviceTableModel::AddressColumn);
        std::unique_ptr<ComboBox> editor(createAddressEditor(&source, nullptr, cell));
        QVERIFY(setAddressEditorData(editor.get(), cell));
        QCOMPARE(editor->currentText(), QStringLiteral("12"));
        editor->show(); // the list is labelled
        QCOMPARE(editor->currentText(), QStringLiteral("12"));
        // A later refresh of the row, with the window not active, keeps the
        // entry that shows the address.
        QVERIFY(setAddressEditorData(editor.get(), cell));
        QCOMPARE(editor->currentText(), QStringLiteral("12"));

        auto unassigned = makeDevice(Record(4).wireloop(0));
        model.deviceConnected(unassigned.get());
        // The unassigned device at 0 has no matching entry, so the editor selects nothing. A null
        // editor is refused.
        QVERIFY(setAddressEditorData(editor.get(), model.index(1, DeviceTableModel::AddressColumn)));
        QCOMPARE(editor->currentIndex(), -1);
        QVERIFY(!setAddressEditorData(nullptr, cell));
    }

    void editingInTheTable()
    {
        MessageBoxRecorder boxes;
        Site site(MasterOrdinary, 0, 14, 0);
        QTableView view;
        AddressDelegate delegate(&site.source);
        view.setModel(&site.model);
        view.setItemDelegateForColumn(DeviceTableModel::AddressColumn, &delegate);
        view.resize(600, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        // The list opens by itself; closing it without a new choice stores
        // nothing and lets the row follow the device again.
        const QModelIndex cell = site.editedCell();
        // Opening the editor sets EditMark on the device, and the list pops up without a click.
        // Closing it with no change removes the editor and clears the mark.
        view.edit(cell);
        auto *editor = view.findChild<ComboBox *>();
        QVERIFY(editor);
        QCOMPARE(editor->property("address").toInt(), 3);
        QVERIFY(site.edited->data(DeviceRole::EditMark).toBool());
        QTRY_VERIFY(editor->view()->isVisible());
        QCOMPARE(editor->currentText(), QStringLiteral("50"));
        QSignalSpy started(site.edited.get(), &DeviceItem::wireloopAddressChanged);
        editor->hidePopup();
        QTRY_VERIFY(!view.findChild<ComboBox *>());
        QTRY_VERIFY(!site.edited->data(DeviceRole::EditMark).toBool());
        QCOMPARE(started.count(), 0);

        // A refused choice: the editor closes, then the box tells why; the
        // device list may change meanwhile.
        view.edit(cell);
        QPointer<ComboBox> second = view.findChild<ComboBox *>();
        QVERIFY(second);
        QTRY_VERIFY(second->view()->isVisible());
        // Address 14 is taken by the other device, so this choice is refused when the popup
        // closes.
        second->setCurrentIndex(13); // "14. Zentar-TIRUN"
        QVERIFY(second->currentText().startsWith(QStringLiteral("14. ")));
        // Wraps the recorder so that the model is rebuilt by two view-mode switches while the box
        // is being raised, and then passes the request on. The original hook is restored
        // afterwards.
        const UiSeams::MessageBoxHook recorder = UiSeams::messageBoxHook();
        UiSeams::setMessageBoxHook([&](const UiSeams::MessageBoxRequest &request) {
            site.model.setViewMode(DeviceTableModel::TreeMode);
            site.model.setViewMode(DeviceTableModel::TableMode);
            return recorder(request);
        });
        second->hidePopup();
        QTRY_COMPARE(boxes.count(), 1);
        UiSeams::setMessageBoxHook(recorder);
        // The QPointer becomes null once the closed editor has been deleted.
        QTRY_VERIFY(!second);
        QTRY_VERIFY(!site.edited->data(DeviceRole::EditMark).toBool());
        QCOMPARE(started.count(), 0);

        // A free choice is stored.
        view.edit(cell);
        auto *third = view.findChild<ComboBox *>();
        QTRY_VERIFY(third->view()->isVisible());
        // Index 19 is address 20, which is free; closing the popup stores it exactly once.
        third->setCurrentIndex(19);
        third->hidePopup();
        QTRY_COMPARE(started.count(), 1);
        QCOMPARE(started.at(0).at(1).toInt(), 20);
        QTRY_VERIFY(!view.findChild<ComboBox *>());
    }
};

QTEST_MAIN(AddressDelegateTest)
#include "tst_addressdelegate.moc"
