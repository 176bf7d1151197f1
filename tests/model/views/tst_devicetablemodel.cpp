/*
 * Checks a device model that shows the same devices as a flat table, a tree of master, repeaters
 * and devices, or tiles, together with a sorting proxy set on it. Devices owns the items by name,
 * so a test can destroy an item while the model still lists it. Installation builds one fixed
 * master, repeater and device layout whose names treeText prints back from the tree. Most tests
 * attach QAbstractItemModelTester before changing anything, so every change the model announces is
 * checked against the item-model contract. The tests then drive the model with deviceConnected,
 * reroute, removeDevice, setViewMode and setData, and compare rows, parents, cell texts and
 * signals.
 */
#include "viewtestdata.h"

#include "devicecard.h"
#include "devicetablemodel.h"
#include "paintpacer.h"
#include "sorteddevicemodel.h"
#include "testsupport.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QWidget>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

namespace {
using Tester = QAbstractItemModelTester;

// Items by name; the model never owns them.
class Devices
{
public:
    // Takes ownership and hands back the raw pointer the model is given. Adding under a name
    // already in use replaces the stored pointer, which destroys the earlier item.
    DeviceItem *add(const QString &name, std::unique_ptr<DeviceItem> item)
    {
        DeviceItem *raw = item.get();
        m_items[name] = std::move(item);
        return raw;
    }
    // Converts the repeater owner to the base pointer type and stores it through the overload
    // above, so both kinds of item share one map.
    DeviceItem *add(const QString &name, std::unique_ptr<DI_AbstractRepeater> item)
    {
        return add(name, std::unique_ptr<DeviceItem>(std::move(item)));
    }
    // std::map::at throws for an unknown or destroyed name, so a wrong name ends the test instead
    // of passing a null item to the model.
    DeviceItem *operator[](const QString &name) const { return m_items.at(name).get(); }
    // Erasing destroys the item through its unique_ptr without telling the model, and the tests
    // then expect the model to have dropped it. An unknown name erases nothing.
    void destroy(const QString &name) { m_items.erase(name); }

private:
    // The map key is the name, so each name holds at most one live item.
    std::map<QString, std::unique_ptr<DeviceItem>> m_items;
};

// The tree as text: "name(child child(...))".
QString treeText(const DeviceTableModel &model, const QModelIndex &parent,
                 const std::map<DeviceItem *, QString> &names)
{
    // Walks the model depth first from parent and uses column 0 only. Each level is built
    // separately and joined into its parent's part.
    QStringList parts;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        // names.at throws if the tree shows an item that has no name, such as a device no
        // Installation added.
        QString part = names.at(model.itemFromIndex(index));
        // Only rows with children get parentheses, so the Installation layout prints as
        // "M(R1(R2(D3) D5) D6)" and a leaf prints as its bare name.
        if (model.rowCount(index) > 0)
            part += QLatin1Char('(') + treeText(model, index, names) + QLatin1Char(')');
        parts << part;
    }
    // Siblings appear in model row order, separated by single spaces.
    return parts.join(QLatin1Char(' '));
}

// The typical installation: a master, two repeaters one behind the other
// and devices behind each of them.
struct Installation
{
    // Owns every item of the layout. A test declares its Installation before its model, so the
    // items are destroyed after the model.
    Devices devices;
    // Reverse lookup from item to name, used by treeText.
    std::map<DeviceItem *, QString> names;

    // R1 reports route(0x10) and R2 reports route(0x12), whose parent route is route(0x10), so R2
    // sits behind R1. D3 follows R2's route and D5 follows R1's. D6 has route 0 and hangs straight
    // below the master.
    Installation()
    {
        add("M", makeMaster(40, 1));
        add("R1", makeRepeater(Record(2, 30).rl(route(0x10))));
        add("R2", makeRepeater(Record(4, 30).rl(route(0x12))));
        add("D3", makeDevice(Record(3).rl(route(0x12))));
        add("D5", makeDevice(Record(5).rl(route(0x10))));
        add("D6", makeDevice(Record(6).rl(0)));
    }
    // Both overloads fill devices and names together, so every stored item can be printed by name.
    void add(const QString &name, std::unique_ptr<DeviceItem> item) { names[devices.add(name, std::move(item))] = name; }
    void add(const QString &name, std::unique_ptr<DI_AbstractRepeater> item)
    {
        names[devices.add(name, std::move(item))] = name;
    }
    // Forwards to Devices, so an unknown or destroyed name throws here as well.
    DeviceItem *operator[](const QString &name) const { return devices[name]; }
};
} // namespace

// Each private slot is a Qt Test case. A slot named X_data supplies the rows that X reads back
// with QFETCH, and X runs once per row.
class DeviceTableModelTest : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the first test, so every test starts from the setup prepareViewTests does.
    void initTestCase()
    {
        prepareViewTests();
    }

    // Each row pairs a route with the parent route expected for it. In every row the last nonzero
    // hex digit becomes zero: route(0x12) gives route(0x10), and route(0x10) gives 0, which is
    // also what route 0 itself gives.
    void parentRoute_data()
    {
        QTest::addColumn<quint32>("rl");
        QTest::addColumn<quint32>("parent");
        QTest::newRow("no route") << quint32(0) << quint32(0);
        QTest::newRow("second hop") << route(0x12) << route(0x10);
        QTest::newRow("first hop") << route(0x10) << quint32(0);
        QTest::newRow("fourth hop") << route(0x12, 0x34) << route(0x12, 0x30);
        QTest::newRow("third hop") << route(0x12, 0x30) << route(0x12);
        QTest::newRow("last byte") << route(0x12, 0x34, 0x56, 0x78) << route(0x12, 0x34, 0x56, 0x70);
    }
    // parentRoute is static, so it is checked without any model or device.
    void parentRoute()
    {
        QFETCH(quint32, rl);
        QFETCH(quint32, parent);
        QCOMPARE(DeviceTableModel::parentRoute(rl), parent);
    }

    // Three items in tree mode, then the same model switched to table mode, to show how both
    // shapes order rows.
    void treeAndTableShapes()
    {
        DeviceTableModel model;
        // The tester is attached before the first change, so it checks each insertion as it is
        // announced.
        Tester tester(&model, Tester::FailureReportingMode::QtTest);
        auto master = makeMaster();
        auto a = makeDevice(Record(7));
        auto b = makeDevice(Record(3));
        // Tree mode is set before any device arrives, so items go straight into the tree rather
        // than being moved there later.
        model.setViewMode(DeviceTableModel::TreeMode);
        model.deviceConnected(master.get());
        model.deviceConnected(a.get());
        model.deviceConnected(b.get());

        // Only the master is at the top. Both devices have no route, so they hang below it.
        QCOMPARE(model.rowCount(), 1);
        const QModelIndex top = model.index(0, 0);
        QCOMPARE(model.itemFromIndex(top), master.get());
        QCOMPARE(model.rowCount(top), 2);
        // Children in ascending device numbers.
        QCOMPARE(model.itemFromIndex(model.index(0, 0, top)), b.get());
        QCOMPARE(model.itemFromIndex(model.index(1, 0, top)), a.get());
        // The model also writes the placement into the item itself, so a device's parentRepeater
        // agrees with the tree.
        QCOMPARE(b->parentRepeater(), master.get());

        // The table flattens the tree into one level. b is in row 2 because table rows keep the
        // connection order master, a, b, while the tree sorted b before a.
        model.setViewMode(DeviceTableModel::TableMode);
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.itemFromIndex(model.index(2, 0)), b.get());
        // Table rows never have children, so rowCount of a table row is 0 even for the master.
        QCOMPARE(model.rowCount(model.index(0, 0)), 0);
        QCOMPARE(model.indexOfItem(b.get()).row(), 2);
    }

    // The same layout arrives in three orders: master first, master last, and devices before the
    // repeater they hang behind. Each order must end in one tree.
    void placementByRoute_data()
    {
        QTest::addColumn<QStringList>("arrival");
        QTest::newRow("master first") << QStringList{"M", "R1", "R2", "D3", "D5", "D6"};
        QTest::newRow("master last") << QStringList{"D6", "D5", "D3", "R2", "R1", "M"};
        QTest::newRow("children before repeaters") << QStringList{"D3", "M", "R2", "D5", "D6", "R1"};
    }
    void placementByRoute()
    {
        QFETCH(QStringList, arrival);
        // Declared before the model, so the items outlive the model and the pointers it holds stay
        // valid until it is gone.
        Installation site;
        DeviceTableModel model;
        SortedDeviceModel proxy;
        proxy.setSourceModel(&model);
        // The proxy is sorted before any row arrives, and its own tester checks it through every
        // insertion and move below.
        proxy.sort(0);
        Tester tester(&model, Tester::FailureReportingMode::QtTest);
        Tester proxyTester(&proxy, Tester::FailureReportingMode::QtTest);
        model.setViewMode(DeviceTableModel::TreeMode);
        for (const QString &name : arrival)
            model.deviceConnected(site[name]);

        // R2 (12000000) hangs below R1 (10000000), R1 below the master.
        QCOMPARE(treeText(model, QModelIndex(), site.names), QStringLiteral("M(R1(R2(D3) D5) D6)"));
        // parentOf gives the model's own placement and parentRepeater gives the item's, and both
        // are checked to agree.
        QCOMPARE(model.parentOf(site["R2"]), site["R1"]);
        QCOMPARE(site["D3"]->parentRepeater(), site["R2"]);
        // The proxy's top level holds only the master, the same as the source tree.
        QCOMPARE(proxy.rowCount(), 1);
    }

    // Modes are passed as int because setViewMode is called with an int;
    // randomChurnStaysConsistent and repeaterListsFollowTheTree reuse these rows.
    void changesKeepEveryModeConsistent_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("tile") << int(DeviceTableModel::TileMode);
        QTest::newRow("table") << int(DeviceTableModel::TableMode);
        QTest::newRow("tree") << int(DeviceTableModel::TreeMode);
    }
    void changesKeepEveryModeConsistent()
    {
        QFETCH(int, mode);
        Installation site;
        // R3 reports route(0x20), which has no parent route, so R3 hangs below the master. D9
        // follows R3's route.
        site.add("R3", makeRepeater(Record(8, 30).rl(route(0x20))));
        site.add("D9", makeDevice(Record(9).rl(route(0x20))));
        DeviceTableModel model;
        SortedDeviceModel proxy;
        proxy.setSourceModel(&model);
        proxy.sort(DeviceTableModel::AddressColumn);
        Tester tester(&model, Tester::FailureReportingMode::QtTest);
        Tester proxyTester(&proxy, Tester::FailureReportingMode::QtTest);
        // The mode stays fixed for the row, while the parentOf checks below still expect tree
        // placement. The model therefore keeps track of parents in table and tile mode as well.
        model.setViewMode(mode);
        for (const char *name : {"D3", "M", "R1", "R2", "D5", "D6", "R3", "D9"})
            model.deviceConnected(site[name]);
        // Eight items: the six of Installation plus R3 and D9.
        QCOMPARE(model.devices().size(), 8);

        // A device moves to another repeater; a repeater moves behind
        // another one and its devices, still on the old route, go up to the
        // master until they report the new route; a device only changes its
        // state.
        reroute(site["D5"], route(0x20));
        QCOMPARE(model.parentOf(site["D5"]), site["R3"]);
        reroute(site["R3"], route(0x12, 0x30));
        QCOMPARE(model.parentOf(site["R3"]), site["R2"]);
        QCOMPARE(model.parentOf(site["D9"]), site["M"]);
        // Once D9 reports R3's new route it hangs behind R3 again.
        reroute(site["D9"], route(0x12, 0x30));
        QCOMPARE(model.parentOf(site["D9"]), site["R3"]);
        // Only the state changes here, with rssi -90 and a span of 1. No parent check follows, and
        // the testers check whatever change the model announces.
        deviceInfo_t info = site["D6"]->deviceInfo();
        info.rssi = -90;
        site["D6"]->updateState(info, stateWithSpan(1));

        // The view mode changes under way and back.
        model.setViewMode((mode + 1) % 3);
        model.setViewMode(mode);

        // A repeater is taken out: its children go up to the master.
        model.removeDevice(site["R3"]);
        QCOMPARE(model.parentOf(site["D9"]), site["M"]);
        QVERIFY(!model.contains(site["R3"]));
        QVERIFY(!site["R3"]->parentRepeater());

        // A repeater and a device are destroyed while in the model.
        site.devices.destroy("R2");
        QCOMPARE(model.parentOf(site["D3"]), site["M"]);
        site.devices.destroy("D6");
        // Five remain: eight, minus R3 removed, minus R2 and D6 destroyed.
        QCOMPARE(model.devices().size(), 5);

        // The removed repeater comes back and takes its devices again.
        model.deviceConnected(site["R3"]);
        QCOMPARE(model.parentOf(site["R3"]), site["M"]);
        QCOMPARE(model.parentOf(site["D9"]), site["R3"]);

        // The master goes: the others stay, at the top.
        site.devices.destroy("M");
        QCOMPARE(model.parentOf(site["R1"]), model.rootItem());

        // clear empties the model and the proxy. The static_cast assumes R1 is a repeater, whose
        // own child list must be emptied too.
        model.clear();
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(proxy.rowCount(), 0);
        QCOMPARE(static_cast<DI_AbstractRepeater *>(site["R1"])->childCount(), 0);
    }

    // Devices of a changing installation come, move between repeaters,
    // change, leave and are destroyed in a fixed pseudo-random order; the
    // model and the sorting proxy stay consistent throughout and every
    // device stays reachable in the tree.
    void randomChurnStaysConsistent_data() { changesKeepEveryModeConsistent_data(); }
    // The seed is fixed and offset by the mode, so each data row replays the same 200 steps every
    // run and a failure can be repeated.
    void randomChurnStaysConsistent()
    {
        QFETCH(int, mode);
        QRandomGenerator random(20240611u + quint32(mode));
        DeviceTableModel model;
        SortedDeviceModel proxy;
        proxy.setSourceModel(&model);
        // Descending sort on the status column plus a filter text with | separated parts, so the
        // proxy reorders and filters rows throughout the churn.
        proxy.sort(DeviceTableModel::StatusColumn, Qt::DescendingOrder);
        proxy.setFilterText(QStringLiteral("TIRUN|SEBREL|HUBRO"));
        Tester tester(&model, Tester::FailureReportingMode::QtTest);
        Tester proxyTester(&proxy, Tester::FailureReportingMode::QtTest);
        model.setViewMode(mode);

        // route(0x13) and route(0x12, 0x30) may have no repeater on them at a given step, so items
        // using them often have to fall back to a repeater closer to the master.
        const QList<quint32> routes{0, route(0x10), route(0x12), route(0x20), route(0x12, 0x30), route(0x13)};
        // Owns every item created in the loop. Erasing one destroys it whether or not the model
        // still holds it.
        std::vector<std::unique_ptr<DeviceItem>> items;
        auto master = makeMaster();
        model.deviceConnected(master.get());
        for (int step = 0; step < 200; ++step) {
            // Action 0 or 1 connects a new item, 2 or 3 reroutes one, 4 toggles whether one is in
            // the model, 5 destroys one, and 6 changes the mode or an item's state. With no items
            // the step always creates one.
            const int action = random.bounded(7);
            const quint32 rl = routes.at(random.bounded(routes.size()));
            if (action <= 1 || items.empty()) {
                // Radio numbers 1 to 40 are drawn at random, so equal numbers occur.
                const quint8 radio = quint8(1 + random.bounded(40));
                // One new item in three is a repeater.
                if (random.bounded(3) == 0)
                    items.push_back(makeRepeater(Record(radio, 30).rl(rl)));
                else
                    items.push_back(makeDevice(Record(radio).rl(rl)));
                model.deviceConnected(items.back().get());
                continue;
            }
            DeviceItem *item = items.at(random.bounded(int(items.size()))).get();
            switch (action) {
            case 2:
            case 3:
                reroute(item, rl);
                break;
            case 4:
                if (model.contains(item))
                    model.removeDevice(item);
                else
                    model.deviceConnected(item);
                break;
            case 5:
                // The item was picked from items, so find_if always finds it. Erasing destroys the
                // item, and the model must let go of it.
                items.erase(std::find_if(items.begin(), items.end(), [item](const auto &p) { return p.get() == item; }));
                break;
            default:
                // One time in three the mode changes at random; otherwise the item's state is
                // updated with a span of 0 to 2.
                if (random.bounded(3) == 0)
                    model.setViewMode(random.bounded(3));
                else
                    item->updateState(item->deviceInfo(), stateWithSpan(random.bounded(3)));
                break;
            }
            // The tester reports through QtTest without leaving this slot. Checking after each
            // step stops the loop at the step that broke the model, and the message names that
            // step.
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QStringLiteral("inconsistent after step %1").arg(step)));
        }
        // Afterwards the tree must reach every device the model still holds, whatever mode it was
        // left in.
        model.setViewMode(DeviceTableModel::TreeMode);
        // Held in a std::function so the lambda can call itself. It counts the rows under parent,
        // then the rows below each of them.
        std::function<int(const QModelIndex &)> count = [&](const QModelIndex &parent) {
            int n = model.rowCount(parent);
            for (int row = 0; row < model.rowCount(parent); ++row)
                n += count(model.index(row, 0, parent));
            return n;
        };
        // Rows in the tree match devices() only if no device is lost or shown twice.
        QCOMPARE(count(QModelIndex()), model.devices().size());
    }

    // The repeaters' own child lists (and the root item's) hold what the
    // tree shows below them, in the same order, while devices arrive out of
    // order and with equal numbers, move, leave and are destroyed.
    void repeaterListsFollowTheTree_data() { changesKeepEveryModeConsistent_data(); }
    // Both the tree and the repeaters' own child lists are checked after every step, here without
    // a tester.
    void repeaterListsFollowTheTree()
    {
        QFETCH(int, mode);
        QRandomGenerator random(7u + quint32(mode));
        DeviceTableModel model;
        model.setViewMode(mode);
        // Collects the rows under parent and recurses into a row if it shows rows or is a repeater
        // with a non-empty child list, so extra entries in a list are caught too. It returns the
        // first mismatch found, or an empty string. A non-repeater that shows rows has a null
        // holder and is reported as -1.
        std::function<QString(const QModelIndex &, DI_AbstractRepeater *)> mismatch =
            [&](const QModelIndex &parent, DI_AbstractRepeater *holder) -> QString {
            QList<DeviceItem *> rows;
            for (int row = 0; row < model.rowCount(parent); ++row) {
                const QModelIndex index = model.index(row, 0, parent);
                rows << model.itemFromIndex(index);
                auto *repeater = qobject_cast<DI_AbstractRepeater *>(rows.last());
                if (model.rowCount(index) > 0 || (repeater && repeater->childCount() > 0)) {
                    const QString below = mismatch(index, repeater);
                    if (!below.isEmpty())
                        return below;
                }
            }
            if (!holder || holder->children() != rows)
                return QStringLiteral("list of %1").arg(holder ? holder->deviceId() : -1);
            return QString();
        };
        // The check always runs in tree mode and then restores the mode, so every step also
        // switches the mode twice.
        auto check = [&] {
            model.setViewMode(DeviceTableModel::TreeMode);
            const QString wrong = mismatch(QModelIndex(), model.rootItem());
            model.setViewMode(mode);
            return wrong;
        };

        const QList<quint32> routes{0, route(0x10), route(0x12), route(0x20)};
        std::vector<std::unique_ptr<DeviceItem>> items;
        auto master = makeMaster();
        model.deviceConnected(master.get());
        for (int step = 0; step < 150; ++step) {
            const int action = random.bounded(5);
            const quint32 rl = routes.at(random.bounded(routes.size()));
            if (action <= 1 || items.empty()) {
                // Numbers 1 to 12: out of order, and some come twice.
                const quint8 radio = quint8(1 + random.bounded(12));
                if (random.bounded(4) == 0)
                    items.push_back(makeRepeater(Record(radio, 30).rl(rl == 0 ? route(0x10) : rl)));
                else
                    items.push_back(makeDevice(Record(radio).rl(rl)));
                model.deviceConnected(items.back().get());
            } else {
                // Action 2 reroutes. Action 3 removes the item if it is in the model. Action 3 for
                // an item not in the model, and action 4, destroy the item.
                const auto picked = items.begin() + random.bounded(int(items.size()));
                DeviceItem *item = picked->get();
                if (action == 2)
                    reroute(item, rl);
                else if (action == 3 && model.contains(item))
                    model.removeDevice(item);
                else
                    items.erase(picked);
            }
            // Checked after every step, so the failure message names the first step whose lists
            // and tree disagree.
            const QString wrong = check();
            if (!wrong.isEmpty())
                QFAIL(qPrintable(QStringLiteral("step %1: %2 differs from the tree").arg(step).arg(wrong)));
        }
    }

    // A move inside the tree must be announced as one rowsMoved to the row where the item ends up,
    // not as a layout change.
    void moveAnnouncedWhereTheItemLands()
    {
        DeviceTableModel model;
        Tester tester(&model, Tester::FailureReportingMode::QtTest);
        model.setViewMode(DeviceTableModel::TreeMode);
        auto master = makeMaster();
        auto repeater = makeRepeater(Record(2, 30).rl(route(0x10)));
        auto d3 = makeDevice(Record(3));
        auto d5 = makeDevice(Record(5).rl(route(0x10)));
        auto d7 = makeDevice(Record(7));
        auto d9 = makeDevice(Record(9));
        // The connection order is mixed on purpose. The casts give the initializer list a single
        // element type.
        for (DeviceItem *item : {static_cast<DeviceItem *>(d9.get()), static_cast<DeviceItem *>(master.get()),
                                 d7.get(), static_cast<DeviceItem *>(repeater.get()), d3.get(), d5.get()})
            model.deviceConnected(item);
        const QModelIndex top = model.index(0, 0);
        // The master shows the repeater and devices 3, 7 and 9. d5 follows the repeater's route
        // and hangs behind it.
        QCOMPARE(model.rowCount(top), 4); // 2 3 7 9

        QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
        QSignalSpy layout(&model, &QAbstractItemModel::layoutChanged);
        reroute(d5.get(), 0);
        QCOMPARE(moved.count(), 1);
        // rowsMoved carries the source parent, start, end, destination parent and destination row,
        // so entries 3 and 4 are the destination. Among 2, 3, 5, 7 and 9 in ascending order, d5
        // lands at row 2.
        QCOMPARE(moved.at(0).at(3).value<QModelIndex>(), top);
        QCOMPARE(moved.at(0).at(4).toInt(), 2);
        QCOMPARE(model.itemFromIndex(model.index(2, 0, top)), d5.get());
        QCOMPARE(layout.count(), 0);

        // Placing an item where it already is announces nothing.
        model.itemParentChanged(d5.get());
        model.itemParentChanged(d3.get());
        QCOMPARE(moved.count(), 1);
    }

    // Repeated, null and root-item connections must not add rows: only the master and the device
    // are inserted.
    void repeatedAndBadCallsChangeNothing()
    {
        DeviceTableModel model;
        Tester tester(&model, Tester::FailureReportingMode::QtTest);
        auto master = makeMaster();
        auto device = makeDevice(Record(3));
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        model.deviceConnected(master.get());
        model.deviceConnected(device.get());
        model.deviceConnected(device.get());
        model.deviceConnected(nullptr);
        model.deviceConnected(model.rootItem());
        QCOMPARE(inserted.count(), 2);
        QCOMPARE(model.devices().size(), 2);

        // removeRows is refused for a row past the end, a negative row, a count of 0, a parent
        // that is a table row, and in tree mode for rows that do not exist. insertRows is refused
        // as well.
        QVERIFY(!model.removeRows(2, 1));
        QVERIFY(!model.removeRows(-1, 1));
        QVERIFY(!model.removeRows(0, 0));
        QVERIFY(!model.removeRows(0, 1, model.index(0, 0)));
        model.setViewMode(DeviceTableModel::TreeMode);
        QVERIFY(!model.removeRows(1, 1));
        QVERIFY(!model.removeRows(1, 1, model.index(0, 0)));
        QVERIFY(!model.insertRows(0, 1));
        QCOMPARE(model.devices().size(), 2);

        // The index is taken before the device is removed.
        const QModelIndex stale = model.index(0, 0, model.index(0, 0));
        QCOMPARE(model.itemFromIndex(stale), device.get());
        // Removing row 0 under the master works, and a second removeDevice for the same item
        // changes nothing.
        QVERIFY(model.removeRows(0, 1, model.index(0, 0)));
        QCOMPARE(model.devices().size(), 1);
        model.removeDevice(device.get());
        QCOMPARE(model.devices().size(), 1);
        // Afterwards the old index yields no data and no item, so it does not lead to the removed
        // device.
        QVERIFY(!model.data(stale, Qt::DisplayRole).isValid());
        QVERIFY(!model.itemFromIndex(stale));
    }

    // While the window paces its repaints, radio devices that arrive wait for
    // the next one and come in then as one insertion, in the order they came;
    // the master, a repeater, a device outside a stream and the tree take
    // them at once; one that goes or is destroyed meanwhile never comes in.
    void arrivalsComeInWithTheNextRepaint()
    {
        // The scope guard puts the period back even when a check ends the test early. The long
        // period keeps a repaint from arriving by itself, and changesDue is emitted by hand.
        const auto restore = qScopeGuard([period = PaintPacer::period()] { PaintPacer::setPeriod(period); });
        PaintPacer::setPeriod(60000);
        QWidget window;
        // Parented to the window, which deletes it.
        auto *pacer = new PaintPacer(&window);
        DeviceTableModel model;
        Tester tester(&model, Tester::FailureReportingMode::QtTest);
        model.setArrivalPacer(pacer);
        auto master = makeMaster();
        // Owns the test devices, so erasing an entry destroys a device that is still waiting to
        // come in.
        std::map<int, std::unique_ptr<DeviceItem>> d;
        for (int radio : {3, 5, 7, 9, 11, 13, 17, 19, 21, 23})
            d[radio] = makeDevice(Record(radio));
        const auto rows = [&model] {
            QList<DeviceItem *> items;
            for (int row = 0; row < model.rowCount(); ++row)
                items << model.itemFromIndex(model.index(row, 0));
            return items;
        };
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);

        // Before any streaming call, arrivals come in at once.
        model.deviceConnected(master.get());
        model.deviceConnected(d[3].get());
        QCOMPARE(rows(), (QList<DeviceItem *>{master.get(), d[3].get()}));

        // While streaming, arrivals wait: the insertion count stays at 2. devices() already lists
        // them in arrival order, and the second d5 is ignored.
        pacer->streaming();
        for (int radio : {11, 5, 7, 9, 5})
            model.deviceConnected(d[radio].get());
        QCOMPARE(inserted.count(), 2);
        QCOMPARE(model.devices(), (QList<DeviceItem *>{master.get(), d[3].get(), d[11].get(), d[5].get(),
                                                       d[7].get(), d[9].get()}));
        // d7 leaves and d9 is destroyed while waiting, so the repaint inserts only d11 and d5.
        // They come as one insertion of rows 2 to 3, in arrival order rather than sorted.
        model.removeDevice(d[7].get());
        d.erase(9);
        emit pacer->changesDue();
        QCOMPARE(inserted.count(), 3);
        QCOMPARE(inserted.last().at(1).toInt(), 2);
        QCOMPARE(inserted.last().at(2).toInt(), 3);
        QCOMPARE(rows(), (QList<DeviceItem *>{master.get(), d[3].get(), d[11].get(), d[5].get()}));
        // The address cell of the new row 3 already reads d5's value, so the batch rows are
        // complete as soon as they appear.
        QCOMPARE(model.index(3, DeviceTableModel::AddressColumn).data().toString(), QStringLiteral("5"));

        // A repeater waits too, and takes the devices behind it that came
        // before it and after it in the same batch.
        auto repeater = makeRepeater(Record(15, 30).rl(route(0x20)));
        auto before = makeDevice(Record(25).rl(route(0x20)));
        auto after = makeDevice(Record(27).rl(route(0x20)));
        pacer->streaming();
        for (DeviceItem *item : {before.get(), static_cast<DeviceItem *>(repeater.get()), after.get()})
            model.deviceConnected(item);
        QVERIFY(!model.contains(repeater.get()));
        emit pacer->changesDue();
        QCOMPARE(rows().mid(4), (QList<DeviceItem *>{before.get(), repeater.get(), after.get()}));
        QCOMPARE(model.parentOf(before.get()), repeater.get());
        QCOMPARE(model.parentOf(after.get()), repeater.get());
        QCOMPARE(before->parentRepeater(), repeater.get());

        // Those waiting come in before one that comes at once (a master).
        auto expander = makeRepeater(Record(16, 40));
        pacer->streaming();
        model.deviceConnected(d[13].get());
        QVERIFY(!model.contains(d[13].get()));
        model.deviceConnected(expander.get());
        QCOMPARE(rows().mid(7), (QList<DeviceItem *>{d[13].get(), expander.get()}));

        // A change of mode lets them in first; the tree takes them at once.
        pacer->streaming();
        model.deviceConnected(d[17].get());
        QVERIFY(!model.contains(d[17].get()));
        model.setViewMode(DeviceTableModel::TreeMode);
        QVERIFY(model.contains(d[17].get()));
        model.deviceConnected(d[19].get());
        QVERIFY(model.contains(d[19].get()));
        model.setViewMode(DeviceTableModel::TableMode);

        // Without a repaint they wait for the longest hold at most; a
        // cleared model forgets those waiting.
        PaintPacer::setPeriod(20);
        pacer->streaming();
        model.deviceConnected(d[21].get());
        QCoreApplication::removePostedEvents(&window, QEvent::UpdateRequest);
        QVERIFY(!model.contains(d[21].get()));
        QTRY_VERIFY(model.contains(d[21].get()));
        // d23 waits and clear drops it. After three times the longest hold it has still not come
        // in.
        model.deviceConnected(d[23].get());
        model.clear();
        QVERIFY(model.devices().isEmpty());
        QTest::qWait(3 * PaintPacer::longestHold());
        QVERIFY(model.devices().isEmpty());
        QCOMPARE(model.rowCount(), 0);
    }

    // Each row gives a connection kind and a master type, with the type text expected for the
    // master's row.
    void columns_data()
    {
        QTest::addColumn<int>("connectionKind");
        QTest::addColumn<int>("masterType");
        QTest::addColumn<QString>("typeText");
        QTest::newRow("serial") << int(Serial) << int(MasterOrdinary) << "Zentar-HUBRO125";
        QTest::newRow("wired bus") << int(Kastrel) << int(MasterTrombel) << "Zentar-TROMBEL";
        QTest::newRow("wired bus, plain master") << int(Kastrel) << int(MasterOrdinary) << "Zentar-TROMBEL";
        QTest::newRow("32-device master") << int(Serial) << int(MasterHubro32Slow) << "Zentar-HUBRO125";
    }
    void columns()
    {
        QFETCH(int, connectionKind);
        QFETCH(int, masterType);
        QFETCH(QString, typeText);
        DeviceTableModel model;
        model.setConnectionKind(connectionKind);
        model.setMasterType(MasterType(masterType));
        auto master = makeMaster();
        auto device = makeDevice(Record(26).rl(route(0x12)));
        // A device whose route is marked unsupported shows that word in the route column instead
        // of a route.
        auto silent = makeDevice(Record(27).rlSupported(0));
        model.deviceConnected(master.get());
        model.deviceConnected(device.get());
        model.deviceConnected(silent.get());

        QCOMPARE(model.index(0, 0).data().toString(), typeText);
        const QModelIndex row = model.indexOfItem(device.get());
        auto cell = [&](int column, int role = Qt::DisplayRole) {
            return model.index(row.row(), column).data(role);
        };
        QCOMPARE(cell(0).toString(), QStringLiteral("Zentar-TIRUN"));
        // The radio number is shown in decimal and hex: 26 is 0x1a.
        QCOMPARE(model.columnText(device.get(), DeviceTableModel::RadioColumn).toString(), QStringLiteral("26 (0x1a)"));
        QCOMPARE(model.columnText(device.get(), DeviceTableModel::RouteColumn).toString(), QStringLiteral("12000000"));
        QCOMPARE(model.columnText(silent.get(), DeviceTableModel::RouteColumn).toString(), QStringLiteral("unsupported"));
        QCOMPARE(model.columnText(device.get(), DeviceTableModel::BuildColumn).toInt(), 7);
        QCOMPARE(cell(DeviceTableModel::FirmwareColumn).toString(), QStringLiteral("1.05"));
        QCOMPARE(cell(DeviceTableModel::StatusColumn).toString(), QStringLiteral("Normal"));
        // In Qt, 0x80 is AlignVCenter and 0x84 adds AlignHCenter, so column 1 is centred while
        // columns 0 and 7 are not.
        QCOMPARE(cell(0, Qt::TextAlignmentRole).toInt(), 0x80);
        QCOMPARE(cell(1, Qt::TextAlignmentRole).toInt(), 0x84);
        QCOMPARE(cell(7, Qt::TextAlignmentRole).toInt(), 0x80);
        QCOMPARE(cell(1, Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
        QVERIFY(!cell(1, Qt::DecorationRole).isValid());
        QCOMPARE(model.headerData(DeviceTableModel::Value2Column, Qt::Horizontal).toString(), QStringLiteral("Value 2"));
        // Column 8 has no header.
        QVERIFY(!model.headerData(8, Qt::Horizontal).isValid());
        // In table mode the type column cannot be edited and column 1 can.
        QVERIFY(!(model.flags(model.index(row.row(), 0)) & Qt::ItemIsEditable));
        QVERIFY(model.flags(model.index(row.row(), 1)) & Qt::ItemIsEditable);

        // Tile mode: every role is the item's own.
        model.setViewMode(DeviceTableModel::TileMode);
        QCOMPARE(model.index(row.row(), 0).data().toString(), device->toolTip());
        QVERIFY(model.flags(model.index(row.row(), 0)) & Qt::ItemIsEditable);
    }

    // Command answers, questions and window titles name a device in one
    // shape, with a wired address or without: its model and wired address
    // as the list shows them in every view mode (the Type and Address cells,
    // the tile's model line and "#"), and its radio address, which every
    // device has and which tells apart the devices whose Address cell reads
    // "Not assigned".
    void shownNameIsTheRow_data()
    {
        QTest::addColumn<deviceInfo_t>("info");
        QTest::addColumn<int>("span");
        QTest::addColumn<bool>("wiredSide"); // a Kastrel connection to the "Zentar-TROMBEL" entry
        QTest::addColumn<QString>("addressCell");
        QTest::addColumn<QString>("tileAddress");
        QTest::addColumn<QString>("name");
        QTest::newRow("wireloop address") << deviceInfo_t(Record(5).wireloop(12)) << 0 << false << "12" << "#12"
                                          << "Zentar-TIRUN (address 12, radio 5)";
        QTest::newRow("further addresses") << deviceInfo_t(Record(5).wireloop(20)) << 2 << false << "20, 21, 22"
                                           << "#20, 21, 22" << "Zentar-TIRUN (address 20, radio 5)";
        QTest::newRow("no address") << deviceInfo_t(Record(5).wireloop(0)) << 0 << false << "Not assigned" << "#*"
                                    << "Zentar-TIRUN (address not assigned, radio 5)";
        QTest::newRow("radio address 0, no address") << deviceInfo_t(Record(0).wireloop(0)) << 0 << false
                                                     << "Not assigned" << "#*"
                                                     << "Zentar-TIRUN (address not assigned, radio 0)";
        QTest::newRow("wired side: its Kastrel address") << deviceInfo_t(Record(5).wireloop(12).kastrel(40)) << 0
                                                         << true << "40" << "#40"
                                                         << "Zentar-TIRUN (address 40, radio 5)";
        QTest::newRow("wired side: Kastrel address above 127") << deviceInfo_t(Record(7).wireloop(0).kastrel(200))
                                                               << 0 << true << "200" << "#200"
                                                               << "Zentar-TIRUN (address 200, radio 7)";
        QTest::newRow("wired side: no Kastrel address") << deviceInfo_t(Record(9).wireloop(12).kastrel(0)) << 0
                                                        << true << "Not assigned" << "#*"
                                                        << "Zentar-TIRUN (address not assigned, radio 9)";
        QTest::newRow("another model") << deviceInfo_t(Record(30, 19).wireloop(31)) << 0 << false << "31" << "#31"
                                       << "Water meter (address 31, radio 30)";
        QTest::newRow("a code without a model name") << deviceInfo_t(Record(30, 8).wireloop(0)) << 0 << false
                                                     << "Not assigned" << "#*"
                                                     << "Unknown type: 8 (address not assigned, radio 30)";
    }
    void shownNameIsTheRow()
    {
        QFETCH(deviceInfo_t, info);
        QFETCH(int, span);
        QFETCH(bool, wiredSide);
        QFETCH(QString, addressCell);
        QFETCH(QString, tileAddress);
        QFETCH(QString, name);
        DeviceTableModel model;
        if (wiredSide) {
            model.setConnectionKind(Kastrel);
            model.setMasterType(MasterTrombel);
        }
        // wiredSide is passed to both the device and the model setup, so the address shown comes
        // from the Kastrel field.
        auto device = makeDevice(info, span, wiredSide);
        model.deviceConnected(device.get());
        QCOMPARE(device->shownName(), name);
        // The name from what the list shows: the first number of the
        // address, or none, and the radio address.
        const auto nameOf = [&](const QString &type, const QString &address) {
            const QString first = address.section(QLatin1Char(','), 0, 0);
            return QStringLiteral("%1 (address %2, radio %3)")
                .arg(type, first == QLatin1String("Not assigned") || first == QLatin1String("#*")
                                ? QStringLiteral("not assigned")
                                : first.mid(first.startsWith(QLatin1Char('#')) ? 1 : 0))
                .arg(int(info.radioAddress));
        };
        // Table and tree must show the same cells. Indexes take row.parent() so they also work for
        // a row nested in the tree.
        for (const int mode : {DeviceTableModel::TableMode, DeviceTableModel::TreeMode}) {
            model.setViewMode(mode);
            const QModelIndex row = model.indexOfItem(device.get());
            const auto cell = [&](int column) {
                return model.index(row.row(), column, row.parent()).data().toString();
            };
            QCOMPARE(cell(DeviceTableModel::AddressColumn), addressCell);
            QCOMPARE(nameOf(cell(DeviceTableModel::TypeColumn), cell(DeviceTableModel::AddressColumn)), name);
        }
        model.setViewMode(DeviceTableModel::TileMode);
        const QModelIndex tile = model.indexOfItem(device.get());
        // The tile text is split the way the card draws it. The model line is the second line of
        // the body.
        const DeviceCard::Texts card =
            DeviceCard::splitDisplayText(tile.data().toString(), device->deviceType(), wiredSide);
        const QString modelLine = card.body.section(QLatin1Char('\n'), 1, 1).trimmed();
        QCOMPARE(card.address.trimmed(), tileAddress);
        QCOMPARE(nameOf(modelLine, card.address.trimmed()), name);
    }

    // The water-meter readers' status cell edits their counter: both models
    // of the reader, and no other device.
    void waterMeterCounterCell_data()
    {
        // Types 19 and 56 can be edited and type 4 cannot.
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("editable");
        QTest::newRow("first model") << 19 << true;
        QTest::newRow("second model") << 56 << true;
        QTest::newRow("contact sensor") << 4 << false;
    }
    void waterMeterCounterCell()
    {
        QFETCH(int, type);
        QFETCH(bool, editable);
        DeviceTableModel model;
        auto master = makeMaster();
        auto device = makeDevice(Record(26, type));
        model.deviceConnected(master.get());
        model.deviceConnected(device.get());
        // The counter is stored as ClassValue, which the status cell's EditRole reads back.
        device->setData(uint(1234), DeviceRole::ClassValue);
        const QModelIndex status = model.index(model.indexOfItem(device.get()).row(), DeviceTableModel::StatusColumn);
        QCOMPARE(bool(model.flags(status) & Qt::ItemIsEditable), editable);
        // A device that cannot be edited gives no EditRole value at all.
        QCOMPARE(status.data(Qt::EditRole).isValid(), editable);
        if (!editable)
            return;
        QCOMPARE(status.data(Qt::EditRole).toUInt(), 1234u);
        QVERIFY(model.setData(status, uint(4321), Qt::EditRole));
        QCOMPARE(device->data(DeviceRole::ClassValue).toUInt(), 4321u);
        // The row follows the device again once the edit is over.
        QVERIFY(!device->data(DeviceRole::EditMark).toBool());
    }

    void addressEdit_data()
    {
        QTest::addColumn<int>("masterType");
        QTest::addColumn<int>("span");
        QTest::addColumn<int>("otherAddress");
        QTest::addColumn<int>("otherSpan");
        QTest::addColumn<QString>("newAddress");
        QTest::addColumn<QString>("error");
        // Rows with 0 compare wired-loop addresses with the span in mind. 10 plus a span of 2
        // covers 10 to 12 and reaches a device at 12, but not one at 13. A device at 8 with span 3
        // covers 8 to 11 and reaches 10. A device with address 0 is never in the way. 126 plus 2
        // passes 127, while 127 alone is accepted. Text such as "33. Zentar-TIRUN" is accepted.
        const QString occupied = QStringLiteral("Selected address range is already occupied by device: Zentar-TIRUN");
        QTest::newRow("range reaches a device") << 0 << 2 << 12 << 0 << "10" << occupied;
        QTest::newRow("range ends before a device") << 0 << 2 << 13 << 0 << "10" << QString();
        QTest::newRow("device right at the start") << 0 << 0 << 10 << 0 << "10" << occupied;
        QTest::newRow("device's own range reaches in") << 0 << 0 << 8 << 3 << "10" << occupied;
        QTest::newRow("device without address") << 0 << 2 << 0 << 3 << "1" << QString();
        QTest::newRow("range past 127") << 0 << 2 << 40 << 0 << "126" << "Failed to change device address";
        QTest::newRow("last address") << 0 << 0 << 40 << 0 << "127" << QString();
        QTest::newRow("combo text") << 0 << 0 << 40 << 0 << "33. Zentar-TIRUN" << QString();
        QTest::newRow("32-device master: radio addresses") << 2 << 0 << 20 << 0 << "20" << occupied;
        // The row names give the meaning of masterType 1 and 2. With 1 the other device's bus
        // address is 120, which "120" hits, and "200" with a span of 2 fits.
        QTest::newRow("wired bus: bus addresses") << 1 << 0 << 20 << 0 << "120" << occupied;
        QTest::newRow("wired bus: up to 255") << 1 << 2 << 20 << 0 << "200" << QString();
    }
    void addressEdit()
    {
        QFETCH(int, masterType);
        QFETCH(int, span);
        QFETCH(int, otherAddress);
        QFETCH(int, otherSpan);
        QFETCH(QString, newAddress);
        QFETCH(QString, error);
        MessageBoxRecorder boxes;
        DeviceTableModel model;
        Tester tester(&model, Tester::FailureReportingMode::QtTest);
        model.setMasterType(MasterType(masterType));
        auto master = makeMaster();
        const bool wiredBus = masterType == MasterTrombel;
        auto edited = makeDevice(Record(3).wireloop(50).kastrel(150), span, wiredBus);
        // On the wired bus the other device's bus address is 100 above.
        auto other = makeDevice(
            Record(4).wireloop(quint8(otherAddress)).kastrel(quint8(otherAddress ? otherAddress + 100 : 0)), otherSpan,
            wiredBus);
        model.deviceConnected(master.get());
        model.deviceConnected(edited.get());
        model.deviceConnected(other.get());
        // The signal name is used exactly as the model declares it.
        QSignalSpy errors(&model, &DeviceTableModel::errorOccuried);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy started(edited.get(), &DeviceItem::wireloopAddressChanged);

        const QModelIndex cell = model.index(model.indexOfItem(edited.get()).row(), DeviceTableModel::AddressColumn);
        // Reading EditRole returns the address text and sets the row's edit mark.
        QCOMPARE(cell.data(Qt::EditRole).toString(), edited->addressText());
        QVERIFY(edited->data(DeviceRole::EditMark).toBool());
        const bool stored = model.setData(cell, newAddress);
        // setData succeeds exactly when no error is expected. A success brings one dataChanged,
        // one wireloopAddressChanged and a cleared mark. A failure brings one error with the
        // expected text and no address change.
        QCOMPARE(stored, error.isEmpty());
        if (error.isEmpty()) {
            QCOMPARE(errors.count(), 0);
            QCOMPARE(changed.count(), 1);
            QCOMPARE(started.count(), 1);
            QVERIFY(!edited->data(DeviceRole::EditMark).toBool());
        } else {
            QCOMPARE(errors.count(), 1);
            QCOMPARE(errors.at(0).at(0).toString(), error);
            QCOMPARE(started.count(), 0);
        }
        // Errors reach the caller only through the signal; no message box is opened.
        QCOMPARE(boxes.count(), 0);
    }

    void olderMasterKeepsItsAddress()
    {
        DeviceTableModel model;
        // The address of this master, built with this hardware value, is refused with its own
        // error text.
        auto master = makeRepeater(Record(255, 0).wireloop(1).hardware(0x0500));
        model.deviceConnected(master.get());
        QSignalSpy errors(&model, &DeviceTableModel::errorOccuried);
        QVERIFY(!model.setData(model.index(0, DeviceTableModel::AddressColumn), QStringLiteral("9")));
        QCOMPARE(errors.value(0).value(0).toString(), QStringLiteral("Wireloop address change unsupported"));
    }

    // While an editor is open, updates to the row are held back, and they are shown once editing
    // ends.
    void editMarkHoldsTheRowUntilTheEditorCloses()
    {
        DeviceTableModel model;
        auto master = makeMaster(40, 1);
        auto device = makeDevice(Record(3));
        model.deviceConnected(master.get());
        model.deviceConnected(device.get());
        const QModelIndex cell = model.index(1, DeviceTableModel::AddressColumn);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

        deviceInfo_t info = device->deviceInfo();
        info.serialNumber = 42;
        // With no editor open, a state change is announced at once.
        device->updateState(info, device->stateBlock());
        QCOMPARE(changed.count(), 1);

        // Reading EditRole counts as an editor opening, so the next update is held back and the
        // count stays at 1.
        cell.data(Qt::EditRole); // an editor opens
        info.serialNumber = 43;
        device->updateState(info, device->stateBlock());
        QCOMPARE(changed.count(), 1);

        // A refused edit leaves the mark; closing the editor shows the
        // held-back state.
        QVERIFY(!model.setData(cell, QStringLiteral("1"))); // the master's
        QVERIFY(device->data(DeviceRole::EditMark).toBool());
        // editFinished clears the mark and announces the held-back change. The serial column then
        // shows 43 padded to ten digits.
        model.editFinished(device.get());
        QCOMPARE(changed.count(), 2);
        QVERIFY(!device->data(DeviceRole::EditMark).toBool());
        QCOMPARE(model.index(1, DeviceTableModel::SerialColumn).data().toString(), QStringLiteral("0000000043"));
    }

    // A change in rssi repaints only the cell that shows the signal: the hardware column in table
    // mode, and column 0 in tile mode.
    void rssiChangeRepaintsTheSignal()
    {
        DeviceTableModel model;
        auto device = makeDevice(Record(3));
        model.deviceConnected(device.get());
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        deviceInfo_t info = device->deviceInfo();
        info.rssi = -80;
        device->updateState(info, device->stateBlock());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).value<QModelIndex>().column(), int(DeviceTableModel::HardwareColumn));
        model.setViewMode(DeviceTableModel::TileMode);
        info.rssi = -70;
        device->updateState(info, device->stateBlock());
        QCOMPARE(changed.at(1).at(0).value<QModelIndex>().column(), 0);
    }
};

// QTEST_MAIN supplies main and the application object. The moc include is needed because a
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(DeviceTableModelTest)
#include "tst_devicetablemodel.moc"
