// The property window following the current device of the views: the
// device's tree with editors where editable, its write-settings panel, the
// dock's enabled state, the kept scroll position, the selection the device
// commands act on, and the wait after a firmware update.
#include "appglobals.h"
#include "connectiontypes.h"
#include "devicecommands.h"
#include "propertywindow.h"
#include "qtpropertymanager.h"
#include "deviceclasses.h"
#include "devicetablemodel.h"
#include "di_abstractrepeater.h"
#include "mainwindow.h"
#include "qtpropertybrowser.h"
#include "qttreepropertybrowser.h"
#include "registerdeviceclasses.h"
#include "senddatamanager.h"
#include "settings.h"
#include "testsupport.h"
#include "widgetdevicewritesettings.h"

#include <QApplication>
#include <QHeaderView>
#include <QTreeWidgetItemIterator>
#include <QComboBox>
#include <QScrollBar>
#include <QTreeWidget>
#include <QDialog>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QListView>
#include <QListWidget>
#include <QTreeView>
#include <QVBoxLayout>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {
struct Record : deviceInfo_t
{
    Record &wireloop(quint8 address)
    {
        wireloopAddress = address;
        return *this;
    }
    Record &routed()
    {
        rlSupported = 1;
        return *this;
    }
};

Record record(quint8 radio, int type, quint8 linkState = 2)
{
    Record info;
    info.radioAddress = radio;
    info.serialNumber = 500000u + radio;
    info.firmwareVersion = 0x0105;
    info.hardwareVersion = 0x0201;
    info.wireloopAddress = radio;
    info.deviceType = quint8(type);
    info.linkState = linkState;
    info.rssi = -55;
    return info;
}

QByteArray normalState()
{
    QByteArray state(6, '\0');
    state[0] = char(0xF0);
    state[3] = char(100);
    return state;
}

// A window with a master and two radio devices in its device model.
struct Fixture
{
    Fixture()
    {
        MainWindow::setDeviceSelection([](MainWindow *) {});
        window.reset(new MainWindow(QString()));
        window->resize(1200, 800);
        window->show();
        master.reset(new DI_AbstractRepeater(record(0, 0), false));
        master->updateState(record(0, 0), normalState());
        for (quint8 radio : {7, 3}) {
            std::unique_ptr<DeviceItem> device(createDeviceItem(record(radio, 4), false));
            device->updateState(record(radio, 4), normalState());
            devices.push_back(std::move(device));
        }
        model()->deviceConnected(master.get());
        for (auto &device : devices)
            model()->deviceConnected(device.get());
        view = window->findChild<QTreeView *>("treeView");
        dock = window->findChild<QDockWidget *>("propertiesDock");
        browser = window->propertyTreeBrowser();
    }
    ~Fixture()
    {
        window.reset();
        MainWindow::setDeviceSelection(nullptr);
    }

    DeviceTableModel *model() const { return window->deviceTableModel(); }
    QModelIndex indexOf(DeviceItem *item) const
    {
        auto *proxy = static_cast<QAbstractProxyModel *>(view->model());
        return proxy->mapFromSource(model()->indexOfItem(item));
    }
    void select(DeviceItem *item) { view->setCurrentIndex(indexOf(item)); }
    QWidget *panelShown() const
    {
        auto *layout = window->findChild<QVBoxLayout *>("vLayPropHandlers");
        QLayoutItem *item = layout->itemAt(1);
        return item ? item->widget() : nullptr;
    }

    std::unique_ptr<MainWindow> window;
    std::unique_ptr<DI_AbstractRepeater> master;
    std::vector<std::unique_ptr<DeviceItem>> devices;
    QTreeView *view = nullptr;
    QDockWidget *dock = nullptr;
    QtTreePropertyBrowser *browser = nullptr;
};

QList<QtProperty *> shownProperties(QtTreePropertyBrowser *browser)
{
    return browser->properties();
}

// Rows of properties whose manager is editable, whether each has an editor
// factory, and how many carry the colour of an editable row.
struct Editable
{
    int rows = 0;
    int withFactory = 0;
    int marked = 0;
};

Editable editableRows(QtTreePropertyBrowser *browser)
{
    Editable result;
    const auto visit = [&](QtProperty *property) {
        QtAbstractPropertyManager *manager = property->propertyManager();
        if (!manager->isEditable())
            return;
        ++result.rows;
        if (browser->factoryForManager(manager))
            ++result.withFactory;
        for (QtBrowserItem *row : browser->items(property))
            if (browser->backgroundColor(row) == QColor(196, 196, 255))
                ++result.marked;
    };
    for (QtProperty *top : browser->properties()) {
        visit(top);
        for (QtProperty *sub : top->subProperties())
            visit(sub);
    }
    return result;
}
} // namespace

class PropertyWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        initTestResources();
        registerDeviceModelNames();
        registerDeviceClasses();
    }

    void init() { appSettings.clear(); }

    void followsTheCurrentDevice()
    {
        Fixture f;
        DeviceItem *device = f.devices[0].get();
        f.select(device);
        QCOMPARE(f.window->propertyWindowItem(), device);
        QCOMPARE(shownProperties(f.browser), device->topProperties());
        const Editable editable = editableRows(f.browser);
        QVERIFY(editable.rows > 0);
        QCOMPARE(editable.withFactory, editable.rows);
        QCOMPARE(editable.marked, editable.rows);
        QVERIFY(f.dock->isEnabled());
        // The device's write-settings panel sits under the tree, with a time-out.
        QCOMPARE(f.panelShown(), static_cast<QWidget *>(device->writeSettingsPanel()));
        QVERIFY(device->writeSettingsPanel()->isVisibleTo(f.window.get()));

        // Another device: its tree and its panel replace the first.
        DeviceItem *other = f.devices[1].get();
        f.select(other);
        QCOMPARE(f.window->propertyWindowItem(), other);
        QCOMPARE(shownProperties(f.browser), other->topProperties());
        QCOMPARE(f.panelShown(), static_cast<QWidget *>(other->writeSettingsPanel()));
        QVERIFY(!device->writeSettingsPanel()->isVisibleTo(f.window.get()));

        // The master: its tree, no panel.
        f.select(f.master.get());
        QCOMPARE(f.window->propertyWindowItem(), f.master.get());
        QCOMPARE(shownProperties(f.browser), f.master->topProperties());
        QCOMPARE(f.panelShown(), nullptr);
        QVERIFY(!other->writeSettingsPanel()->isVisibleTo(f.window.get()));
    }

    // The write panel is made when the property window first shows its
    // device, with the description and the state the device gave it before.
    void writePanelMadeWhenShown()
    {
        Fixture f;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const auto panels = [] {
            int count = 0;
            for (QWidget *widget : QApplication::allWidgets())
                count += qobject_cast<WidgetDeviceWriteSettings *>(widget) ? 1 : 0;
            return count;
        };
        QCOMPARE(panels(), 0);

        // An edit of a device not shown yet.
        DeviceItem *device = f.devices[0].get();
        auto *editable = device->data(DeviceRole::EnumManager).value<QtEnumPropertyManager *>();
        QtProperty *setting = nullptr;
        for (QtProperty *property : editable->properties())
            if (editable->enumNames(property).size() > 1)
                setting = property;
        QVERIFY(setting);
        editable->setValue(setting, (editable->value(setting) + 1) % editable->enumNames(setting).size());
        device->onPropertyChanged(setting, true);
        QCOMPARE(panels(), 0);

        f.select(device);
        QCOMPARE(panels(), 1);
        auto *panel = qobject_cast<WidgetDeviceWriteSettings *>(f.panelShown());
        QVERIFY(panel);
        QCOMPARE(panel->state(), int(WidgetDeviceWriteSettings::HasChanges));
        QVERIFY(panel->findChild<QPushButton *>(QStringLiteral("pbWriteSettings"))->isEnabled());
        QVERIFY(panel->findChild<QLabel *>(QStringLiteral("description"))->text().contains(QLatin1String("Cable on")));

        // The master has none; the next device gets its own.
        f.select(f.master.get());
        QCOMPARE(panels(), 1);
        f.select(f.devices[1].get());
        QCOMPARE(panels(), 2);
        QVERIFY(!f.devices[1]->writeSettingsPanel()->findChild<QPushButton *>(QStringLiteral("pbWriteSettings"))->isEnabled());
    }

    void sameDeviceRefreshesInPlace()
    {
        Fixture f;
        DeviceItem *device = f.devices[0].get();
        f.select(device);
        const QList<QtBrowserItem *> rows = f.browser->topLevelItems();
        const QModelIndex index = f.indexOf(device);
        f.window->itemViewCurrentItemChanged(index, index);
        QCOMPARE(f.browser->topLevelItems(), rows);

        // Its updates refresh the values; going offline disables the dock.
        device->updateState(record(7, 4, 0), normalState());
        QCOMPARE(f.browser->topLevelItems(), rows);
        QVERIFY(!f.dock->isEnabled());
        device->updateState(record(7, 4, 2), normalState());
        QVERIFY(f.dock->isEnabled());
        QCOMPARE(editableRows(f.browser).marked, editableRows(f.browser).rows);

        // Updates of a device not shown change nothing.
        f.devices[1]->updateState(record(3, 4, 0), normalState());
        QCOMPARE(f.window->propertyWindowItem(), device);
        QVERIFY(f.dock->isEnabled());
    }

    // The rows' colours change with the device's status only: not with the
    // kind of repaint, nor when the tree is built again (as after the nearby
    // list, which a report shows).
    void rowColoursChangeWithTheStatusOnly()
    {
        Fixture f;
        DeviceItem *device = f.devices[0].get();
        f.select(device);
        const auto colours = [&f] {
            QStringList names;
            for (QTreeWidgetItemIterator it(f.browser->treeWidget()); *it; ++it)
                names << (*it)->background(0).color().name();
            return names;
        };
        const QStringList shown = colours();
        QVERIFY(!shown.isEmpty());
        device->updateState(record(7, 4), normalState()); // the same state again
        QCOMPARE(colours(), shown);
        f.window->propertyWindow()->refresh(device);
        QCOMPARE(colours(), shown);
        // The item's own repaint, without an update for the window, keeps the
        // editable rows' colour.
        device->refreshPropertyBrowser();
        QCOMPARE(colours(), shown);
        QCOMPARE(editableRows(f.browser).marked, editableRows(f.browser).rows);
    }

    // Only rows that take an edit now carry the editable rows' colour: a
    // smoke detector's thresholds, greyed until its input is analogue, stay
    // white; they take the colour once they can be edited, and lose it when
    // greyed again.
    void greyedRowsAreNotMarkedEditable()
    {
        Fixture f;
        Record info = record(9, 5); // a smoke detector with thresholds
        info.firmwareVersion = 0x011F;
        info.hardwareVersion = 0x0200;
        f.devices.emplace_back(createDeviceItem(info, false));
        DeviceItem *detector = f.devices.back().get();
        detector->updateState(info, normalState());
        QVERIFY(detector->addExtraProperties());
        f.model()->deviceConnected(detector);
        f.select(detector);
        QCOMPARE(f.window->propertyWindowItem(), detector);

        QtProperty *group = nullptr;
        for (QtProperty *property : detector->topProperties())
            if (property->propertyName() == QLatin1String("Smoke sensor"))
                group = property;
        QVERIFY(group);
        QtProperty *inputType = nullptr;
        QList<QtProperty *> thresholds;
        for (QtProperty *row : group->subProperties()) {
            if (row->propertyName() == QLatin1String("Input type"))
                inputType = row;
            else if (row->propertyName().endsWith(QLatin1String("threshold")))
                thresholds << row;
        }
        QVERIFY(inputType);
        QCOMPARE(thresholds.size(), 4);
        const QColor editable(196, 196, 255);
        const auto colourOf = [&f](QtProperty *row) { return f.browser->backgroundColor(f.browser->items(row).value(0)); };
        const auto coloured = [&](const QColor &colour) {
            return std::all_of(thresholds.cbegin(), thresholds.cend(),
                               [&](QtProperty *row) { return colourOf(row) == colour; });
        };

        QCOMPARE(colourOf(inputType), editable);
        for (QtProperty *row : qAsConst(thresholds))
            QVERIFY(!row->isEnabled());
        QVERIFY(coloured(Qt::white));
        // The repaint of the next reading keeps them so.
        detector->updateState(info, normalState());
        QVERIFY(coloured(Qt::white));

        auto *choices = detector->data(DeviceRole::EnumManager).value<QtEnumPropertyManager *>();
        choices->setValue(inputType, 1); // analogue
        QTRY_VERIFY(coloured(editable));
        choices->setValue(inputType, 0);
        QTRY_VERIFY(coloured(Qt::white));
        QCOMPARE(colourOf(inputType), editable);
    }

    void noCurrentDeviceClearsTheWindow()
    {
        Fixture f;
        DeviceItem *device = f.devices[0].get();
        f.select(device);
        QVERIFY(f.panelShown());
        f.window->itemViewCurrentItemChanged(QModelIndex(), f.indexOf(device));
        QVERIFY(f.browser->properties().isEmpty());
        // The device's write panel goes with its tree.
        QCOMPARE(f.panelShown(), nullptr);
        QVERIFY(!device->writeSettingsPanel()->isVisibleTo(f.window.get()));
        // Choosing it again builds its tree anew.
        f.window->itemViewCurrentItemChanged(f.indexOf(device), QModelIndex());
        QCOMPARE(shownProperties(f.browser), device->topProperties());
    }

    void keepsTheScrollPosition()
    {
        Fixture f;
        f.window->resize(900, 300);
        f.master->setHiddenPropertiesVisible(true);
        f.select(f.master.get());
        for (QtBrowserItem *row : f.browser->topLevelItems())
            f.browser->setExpanded(row, true);
        QApplication::processEvents();
        QVERIFY2(f.browser->treeWidget()->verticalScrollBar()->maximum() > 2, "the tree does not scroll");
        f.browser->setScrollPosition(2);
        f.window->propertyWindow()->refresh(f.master.get());
        QApplication::processEvents();
        QCOMPARE(f.browser->scrollPosition(), 2);
    }

    void selectionLeavesMastersOut()
    {
        Fixture f;
        QItemSelectionModel *selection = f.view->selectionModel();
        for (DeviceItem *item : {static_cast<DeviceItem *>(f.devices[0].get()), static_cast<DeviceItem *>(f.master.get()),
                                 f.devices[1].get()})
            selection->select(f.indexOf(item), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(f.window->selectedDevices(), QList<DeviceItem *>({f.devices[1].get(), f.devices[0].get()}));
        QVERIFY(f.window->sameType({f.indexOf(f.devices[0].get()), f.indexOf(f.devices[1].get())}));
        QVERIFY(!f.window->sameType({f.indexOf(f.devices[0].get()), f.indexOf(f.master.get())}));
        QVERIFY(f.window->sameType({}));
    }

    void deviceFilter()
    {
        Fixture f;
        f.select(f.devices[0].get());
        auto *filter = f.window->findChild<QLineEdit *>("leFilter");
        // The clear button fades in with an animation that Qt still holds at exit
        // (a leak report in sanitizer runs); the filter does not need it here.
        filter->setClearButtonEnabled(false);
        filter->setText("500007");
        QCOMPARE(f.view->model()->rowCount(), 1);
        QCOMPARE(f.window->propertyWindowItem(), f.devices[0].get());
        // The shown device filtered away while another stays: the view moves
        // its current row to that one without selecting it, and the window
        // shows nothing rather than a device that is not selected.
        filter->setText("500003");
        QCOMPARE(f.view->model()->rowCount(), 1);
        QCOMPARE(f.window->propertyWindowItem(), nullptr);
        QVERIFY(f.browser->properties().isEmpty());
        QCOMPARE(f.panelShown(), nullptr);
        filter->setText("500007");
        f.select(f.devices[0].get());
        QCOMPARE(f.window->propertyWindowItem(), f.devices[0].get());
        filter->setText("no such device");
        QCOMPARE(f.view->model()->rowCount(), 0);
        QVERIFY(f.browser->properties().isEmpty()); // the shown device was filtered away
        filter->clear();
        QCOMPARE(f.view->model()->rowCount(), 3);
        // An empty search forgets the item of the property window, so the
        // next choice builds its tree anew.
        QCOMPARE(f.window->propertyWindowItem(), nullptr);
    }

    void preferredRepeater_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("accepted") << true;
        QTest::newRow("rejected") << false;
    }

    void preferredRepeater()
    {
        QFETCH(bool, accept);
        Fixture f;
        // The master's Wireloop address is above the repeater's, so the repeater comes first.
        f.master->updateState(record(0, 0).wireloop(5), normalState());
        std::unique_ptr<DI_AbstractRepeater> repeater(
            new DI_AbstractRepeater(record(9, repeaterDeviceTypes.first()).wireloop(2), false));
        repeater->updateState(record(9, repeaterDeviceTypes.first()).wireloop(2), normalState());
        f.model()->deviceConnected(repeater.get());
        // Device 7 reports its route, device 3 does not: only 7 is a target.
        f.devices[0]->updateState(record(7, 4).routed(), normalState());

        QItemSelectionModel *selection = f.view->selectionModel();
        for (auto &device : f.devices)
            selection->select(f.indexOf(device.get()), QItemSelectionModel::Select | QItemSelectionModel::Rows);

        QStringList offered;
        DialogScript dialogs;
        dialogs.then([&](QDialog *dialog) {
            auto *list = dialog->findChild<QListWidget *>("lwRS");
            for (int i = 0; i < list->count(); ++i)
                offered << list->item(i)->text().simplified();
            return accept ? QDialog::Accepted : QDialog::Rejected;
        });
        QSignalSpy sent(SendDataManager::instance(), &SendDataManager::sendPacket);
        f.window->deviceCommands()->setPreferredRs();

        QCOMPARE(dialogs.records().size(), 1);
        QCOMPARE(offered, QStringList({repeater->toolTip().simplified(), f.master->toolTip().simplified()}));
        if (!accept) {
            QCOMPARE(sent.size(), 0);
            return;
        }
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().at(0).toByteArray(), QByteArray::fromHex("6a07000709"));
        // The first payload is in flight; the second (0x00 0x02) follows its acknowledgement.
        QCOMPARE(SendDataManager::instance()->pendingCount(f.devices[0].get()), 1);
        QCOMPARE(SendDataManager::instance()->pendingCount(f.devices[1].get()), 0);
        SendDataManager::instance()->removeDevice(f.devices[0].get());
    }

    void offlineDevicesShowValuesOnly_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("configuration file") << int(File);
        QTest::newRow("simulation") << int(Simulation);
    }

    void offlineDevicesShowValuesOnly()
    {
        // Nothing reaches a radio device of a file or a simulation: no
        // editors, no marked rows, no write panel that would count to a
        // time-out.
        QFETCH(int, kind);
        Fixture f;
        f.model()->setConnectionKind(kind);
        DeviceItem *device = f.devices[0].get();
        f.select(device);
        QCOMPARE(f.window->propertyWindowItem(), device);
        const Editable editable = editableRows(f.browser);
        QVERIFY(editable.rows > 0);
        QCOMPARE(editable.withFactory, 0);
        QCOMPARE(editable.marked, 0);
        QCOMPARE(f.panelShown(), nullptr);
        // The master keeps its editors: its requests are answered.
        f.select(f.master.get());
        const Editable master = editableRows(f.browser);
        QCOMPARE(master.withFactory, master.rows);
    }

    void titlesAndChoicesReadWhole()
    {
        Fixture f;
        f.select(f.master.get());
        QApplication::processEvents();
        QTreeWidget *tree = f.browser->treeWidget();
        // The title column is as wide as its longest title.
        QVERIFY(tree->header()->sectionSize(0) >= static_cast<QAbstractItemView *>(tree)->sizeHintForColumn(0));
        QVERIFY(tree->columnWidth(1) > 0);
        // Where space ends, each row tells its whole title and value.
        int rows = 0;
        for (QTreeWidgetItemIterator it(tree); *it; ++it, ++rows) {
            QCOMPARE((*it)->toolTip(0), (*it)->text(0));
            if (!(*it)->text(1).isEmpty())
                QCOMPARE((*it)->toolTip(1), (*it)->text(1));
        }
        QVERIFY(rows > 5);

        // A drop-down list is as wide as its longest entry, however narrow
        // the column of the editor.
        f.select(f.devices[0].get());
        QtBrowserItem *choice = nullptr;
        for (QtBrowserItem *top : f.browser->topLevelItems())
            for (QtBrowserItem *row : QList<QtBrowserItem *>{top} + top->children())
                if (row->property()->propertyManager()->isEditable()
                    && qobject_cast<QtEnumPropertyManager *>(row->property()->propertyManager()))
                    choice = row;
        QVERIFY(choice);
        tree->header()->resizeSection(0, tree->viewport()->width() - 30);
        f.browser->editItem(choice);
        auto *combo = tree->findChild<QComboBox *>();
        QVERIFY(combo);
        QCOMPARE(combo->view()->textElideMode(), Qt::ElideNone);
        QVERIFY(combo->view()->minimumWidth() > combo->view()->sizeHintForColumn(0));
    }

    void keyWordsWhereverTheFocusIs()
    {
        Fixture f;
        auto *log = f.window->findChild<QDockWidget *>("logDock");
        auto *filter = f.window->findChild<QLineEdit *>("leFilter");
        filter->setClearButtonEnabled(false);
        filter->setEnabled(true);
        QVERIFY(log->isHidden());
        // Typed into the filter field they are a search text, no key word.
        QTest::keyClicks(filter, QStringLiteral("vobex"));
        QCOMPARE(filter->text(), QStringLiteral("vobex"));
        QVERIFY(log->isHidden());
        filter->clear();
        // The device list takes letters for its own search, yet the word counts.
        QTest::keyClicks(f.view, QStringLiteral("vobex"));
        QVERIFY(!log->isHidden());
        // A word begun in one widget ends in another.
        log->hide();
        QTest::keyClicks(f.view, QStringLiteral("vobe"));
        QTest::keyClicks(f.window->findChild<QWidget *>("pbClearLog"), QStringLiteral("x"));
        QVERIFY(!log->isHidden());
    }

    void docksKeepTheirWidthAcrossStarts()
    {
        // Three starts with one settings store, each closed as with the
        // window's button; the property dock comes back as wide as it was
        // closed, and a first start makes it wide enough for the master.
        appSettings.clear();
        MainWindow::setDeviceSelection([](MainWindow *) {});
        MessageBoxRecorder boxes;
        const auto start = [](std::unique_ptr<MainWindow> &window) {
            const bool first = !appSettings.contains(QLatin1String(SettingsKey::Geometry));
            window = std::make_unique<MainWindow>(QString());
            // The first start as on a 1280 x 800 screen (the offscreen one
            // is 800 x 600); later ones where the last one closed.
            if (first)
                window->resize(1280, 770);
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window.get()));
            QVERIFY(window->establishConnection(Simulation, QStringLiteral(TANDREL_EXAMPLES_DIR "/demo.sim")));
            QTRY_VERIFY(window->isMasterConnected());
            QTRY_VERIFY(window->propertyWindowItem());
            QApplication::processEvents();
        };
        std::unique_ptr<MainWindow> window;
        start(window);
        auto *dock = window->findChild<QDockWidget *>("propertiesDock");
        QTreeWidget *tree = window->propertyTreeBrowser()->treeWidget();
        const QAbstractItemView *rows = tree;
        QVERIFY2(tree->viewport()->width() >= rows->sizeHintForColumn(0) + rows->sizeHintForColumn(1),
                 qPrintable(QStringLiteral("dock %1 px").arg(dock->width())));
        // The user drags the dock wider, then closes.
        window->resizeDocks({dock}, {dock->width() + 60}, Qt::Horizontal);
        QApplication::processEvents();
        const int closedWith = dock->width();
        window->close();
        window.reset();

        for (int again = 0; again < 2; ++again) {
            start(window);
            dock = window->findChild<QDockWidget *>("propertiesDock");
            QCOMPARE(dock->width(), closedWith);
            window->close();
            window.reset();
        }
        MainWindow::setDeviceSelection(nullptr);
    }

    void viewModeKeepsTheCurrentDevice()
    {
        Fixture f;
        DeviceItem *device = f.devices[0].get();
        f.select(device);
        auto *mode = f.window->findChild<QComboBox *>("cbViewMode");
        mode->setCurrentIndex(2);
        QVERIFY(f.view->isVisible());
        QCOMPARE(DeviceTableModel::itemAt(f.view->currentIndex()), device);
        QCOMPARE(f.window->propertyWindowItem(), device);
        mode->setCurrentIndex(1);
        QCOMPARE(DeviceTableModel::itemAt(f.view->currentIndex()), device);
    }

    void tileViewFollowsTheCurrentDevice()
    {
        Fixture f;
        auto *tiles = f.window->findChild<QListView *>("listView");
        auto *mode = f.window->findChild<QComboBox *>("cbViewMode");
        DeviceItem *first = f.devices[0].get();
        DeviceItem *second = f.devices[1].get();
        f.select(first);
        // A device that arrives while the tile view is hidden is among its tiles once shown.
        std::unique_ptr<DeviceItem> late(createDeviceItem(record(9, 4), false));
        late->updateState(record(9, 4), normalState());
        f.model()->deviceConnected(late.get());

        mode->setCurrentIndex(0);
        QVERIFY(tiles->isVisible());
        QCOMPARE(tiles->model(), f.view->model());
        QCOMPARE(tiles->model()->rowCount(), 4);
        QCOMPARE(DeviceTableModel::itemAt(tiles->currentIndex()), first);
        QCOMPARE(f.window->propertyWindowItem(), first);

        // Chosen among the tiles: the property window and the table follow.
        tiles->setCurrentIndex(static_cast<QAbstractProxyModel *>(tiles->model())
                                   ->mapFromSource(f.model()->indexOfItem(second)));
        QCOMPARE(f.window->propertyWindowItem(), second);
        QCOMPARE(f.window->selectedDevices(), QList<DeviceItem *>{second});

        mode->setCurrentIndex(1);
        QVERIFY(!tiles->isVisible());
        QCOMPARE(DeviceTableModel::itemAt(f.view->currentIndex()), second);
        QCOMPARE(f.window->propertyWindowItem(), second);
        // Chosen in the table while the tiles are hidden, then shown there.
        f.select(first);
        QCOMPARE(f.window->propertyWindowItem(), first);
        mode->setCurrentIndex(0);
        QCOMPARE(DeviceTableModel::itemAt(tiles->currentIndex()), first);
        QCOMPARE(f.window->propertyWindowItem(), first);
        f.model()->removeDevice(late.get());
    }

    // Devices that arrive behind the tile view are measured when the table
    // shows again: each column as wide as its widest cell or title.
    void tableFitsItsColumnsWhenShownAgain()
    {
        Fixture f;
        QHeaderView *header = f.view->header();
        const auto widths = [header] {
            QList<int> sizes;
            for (int section = 0; section < 7; ++section)
                sizes << header->sectionSize(section);
            return sizes;
        };
        auto *mode = f.window->findChild<QComboBox *>("cbViewMode");
        QTest::qWait(0);
        const QList<int> before = widths();
        mode->setCurrentIndex(0);
        std::vector<std::unique_ptr<DeviceItem>> late;
        for (const auto &[radio, type] : {std::pair<quint8, int>{101, 4}, {102, 4}, {203, 254}}) {
            late.emplace_back(createDeviceItem(record(radio, type), false));
            late.back()->updateState(record(radio, type), normalState());
            f.model()->deviceConnected(late.back().get());
        }
        QTest::qWait(0);
        QCOMPARE(widths(), before);
        mode->setCurrentIndex(1);
        const auto fitted = [&] {
            for (int section = 0; section < std::min(header->count(), 7); ++section) {
                if (header->isSectionHidden(section))
                    continue;
                const int wanted = std::max(static_cast<QAbstractItemView *>(f.view)->sizeHintForColumn(section),
                                            header->sectionSizeHint(section));
                if (header->sectionSize(section) != wanted)
                    return false;
            }
            return true;
        };
        QTRY_VERIFY(fitted());
        QVERIFY(widths() != before);
        for (auto &device : late)
            f.model()->removeDevice(device.get());
    }

    void startsInTheSavedViewMode_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("list");
        QTest::addColumn<bool>("treeButtons");
        QTest::newRow("fresh store: table") << QVariant() << false << false;
        QTest::newRow("tile") << QVariant(0) << true << false;
        QTest::newRow("table") << QVariant(1) << false << false;
        QTest::newRow("tree") << QVariant(2) << false << true;
    }

    void startsInTheSavedViewMode()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, list);
        QFETCH(bool, treeButtons);
        if (stored.isValid())
            appSettings.setValue(SettingsKey::ViewMode, stored);
        Fixture f;
        QCOMPARE(f.window->findChild<QListView *>("listView")->isVisible(), list);
        QCOMPARE(f.view->isVisible(), !list);
        QCOMPARE(f.window->findChild<QWidget *>("cbSorting")->isVisible(), list);
        QCOMPARE(f.window->findChild<QWidget *>("pbExpandTree")->isVisible(), treeButtons);
        QCOMPARE(f.window->findChild<QWidget *>("pbCollapseTree")->isVisible(), treeButtons);
        QCOMPARE(f.model()->viewMode(), stored.isValid() ? stored.toInt() : 1);
        QCOMPARE(f.window->currentItemView(), list ? static_cast<QAbstractItemView *>(
                                                         f.window->findChild<QListView *>("listView"))
                                                   : static_cast<QAbstractItemView *>(f.view));
    }
};

QTEST_MAIN(PropertyWindowTest)
#include "tst_propertywindow.moc"
