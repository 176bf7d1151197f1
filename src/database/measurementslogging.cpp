/*
 * Lets the user choose which devices and parameters the collector stores. A TreeModel holds
 * model-name nodes with serial nodes under them; each serial node carries a check state and its
 * DeviceItem pointer, as an integer, in Qt::UserRole. A flat model holds one checkable (title,
 * serial text) row per parameter, shown through MySortFilterProxyModel filtered to the selected
 * serial. Pointers come back only through m_guards, whose QPointers go null once an item is
 * destroyed. dataChanged handlers carry ticks between the two views and disconnect one another
 * while they write. takeSnapshot and hasChanges track unsaved edits, and Store builds a StoringMap
 * that is confirmed in a MeasurementsTotal window.
 */
#include "measurementslogging.h"

#include "appglobals.h"
#include "blockingboxes.h"
#include "deviceitem.h"
#include "hubroitem.h"
#include "measurementstotal.h"
#include "screenfit.h"
#include "styleditemdelegate.h"
#include "treemodel.h"

#include "ui_measurementslogging.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDebug>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>

namespace {

// The delegate reads this role. Here type nodes get 0 and serial nodes get 3.
constexpr int RowKindRole = StyledItemDelegate::RowKindRole;

// Stored as an integer, so the QVariant needs no metatype for DeviceItem*. It is turned back only
// by liveDevice, which checks it against m_guards.
QVariant devicePointer(DeviceItem *device)
{
    return QVariant::fromValue(reinterpret_cast<quintptr>(device));
}

// Linear search of column 0 by display text. The first match wins, and an invalid index means none
// matched.
QModelIndex childByText(const QAbstractItemModel *model, const QModelIndex &parent, const QString &text)
{
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex child = model->index(row, 0, parent);
        if (child.data().toString() == text)
            return child;
    }
    return QModelIndex();
}

} // namespace

Qt::ItemFlags MySortFilterProxyModel::flags(const QModelIndex &index) const
{
    // Every real row, in any column, is selectable, enabled and checkable, whatever the source
    // model's flags say. Only the invalid root gets no flags.
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable;
}

// A row stays when its title or its serial text contains the filter. Because serials are ten
// zero-padded digits, a serial filter such as "0000001234" keeps that device's rows and, on the
// serial side, no other device's.
bool MySortFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const QAbstractItemModel *source = sourceModel();
    const QString title = source->index(sourceRow, 0, sourceParent).data().toString();
    const QString serial = source->index(sourceRow, 1, sourceParent).data().toString();
    // The window sets fixed strings only.
    const QRegExp pattern = filterRegExp();
    return title.contains(pattern) || serial.contains(pattern);
}

bool MySortFilterProxyModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    // Orders by display text under the user's locale rather than by code points.
    return QString::localeAwareCompare(left.data().toString(), right.data().toString()) < 0;
}

QString MeasurementsLogging::serialText(quint32 serial)
{
    // For example, 1234 gives "0000001234". The largest quint32, 4294967295, already has ten
    // digits, so the text is never wider.
    return QStringLiteral("%1").arg(serial, 10, 10, QLatin1Char('0'));
}

MeasurementsLogging::MeasurementsLogging(const QList<DeviceItem *> &devices, HubroItem *master, QWidget *parent)
    : QWidget(parent), ui(new Ui::MeasurementsLogging), m_devices(devices), m_master(master), m_masterGuard(master)
{
    ui->setupUi(this);

    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    // The window deletes itself once a close is accepted, so nothing else may keep its pointer
    // past close().
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    // Registered by name so that StoringMap can be passed through queued signal connections.
    qRegisterMetaType<StoringMap>("StoringMap");

    m_tree = new TreeModel({tr("Device")}, this);
    ui->tvDevices->setModel(m_tree);
    ui->tvDevices->setItemDelegate(new StyledItemDelegate(ui->tvDevices));

    // Column 1 repeats the device's serial text. It is hidden below, but the filter and
    // propagateCheckState read it.
    m_parameters = new QStandardItemModel(0, 2, this);
    m_parameters->setHorizontalHeaderLabels({tr("Parameter"), tr("Serial", "serial number")});
    m_proxy = new MySortFilterProxyModel(this);
    m_proxy->setSourceModel(m_parameters);
    ui->tvParameters->setModel(m_proxy);

    // One QPointer per item. A device that is also the master is guarded only once.
    auto guard = [this](DeviceItem *device) {
        if (device && !m_guards.contains(device))
            m_guards.insert(device, QPointer<DeviceItem>(device));
    };
    if (master) {
        guard(master);
        addDevice(master, master->serialNumber(), master->fieldNames());
    }
    for (DeviceItem *device : devices) {
        if (!device)
            continue;
        guard(device);
        addDevice(device, device->serialNumber(), device->fieldNames());
    }
    for (int column = 0; column < m_proxy->columnCount(); ++column)
        ui->tvParameters->resizeColumnToContents(column);
    // Widths are measured before the serial column is hidden.
    ui->tvParameters->setColumnHidden(1, true);
}

MeasurementsLogging::~MeasurementsLogging()
{
    delete ui;
}

DeviceItem *MeasurementsLogging::liveDevice(const QVariant &value) const
{
    // The pointer is only used as a hash key here. A value that is unknown, or whose item was
    // destroyed, gives null.
    auto *device = reinterpret_cast<DeviceItem *>(value.value<quintptr>());
    const auto it = m_guards.constFind(device);
    return it != m_guards.constEnd() ? it->data() : nullptr;
}

bool MeasurementsLogging::isExpander(const DeviceItem *device) const
{
    // The type is compared on its low 8 bits, the same form that initMap compares against the map
    // keys.
    return device && masterDeviceTypes.contains(int(quint8(device->deviceType())));
}

QString MeasurementsLogging::titleOf(DeviceItem *device, const QString &key) const
{
    // An expander's titles come from the master while it lives, and from its own type's table once
    // the master is gone.
    if (isExpander(device))
        return m_masterGuard ? m_masterGuard->parameterTitle(key) : DeviceItem::parameterTitleForType(device->deviceType(), key);
    return device ? device->parameterTitle(key) : QString();
}

QString MeasurementsLogging::keyOf(DeviceItem *device, const QString &title) const
{
    if (isExpander(device))
        return m_masterGuard ? m_masterGuard->parameterKey(title) : DeviceItem::parameterKeyForType(device->deviceType(), title);
    return device ? device->parameterKey(title) : QString();
}

quint32 MeasurementsLogging::serialOf(DeviceItem *device) const
{
    if (isExpander(device)) {
        // An expander that is itself a HubroItem reports its own serial. Other expanders take the
        // master's serial, or 0 after the master is gone.
        if (auto *hubro = qobject_cast<HubroItem *>(device))
            return hubro->serialNumber();
        return m_masterGuard ? m_masterGuard->serialNumber() : 0;
    }
    return device ? device->serialNumber() : 0;
}

// Finds or creates the model-name node and the serial node under it, then inserts one parameter
// row per key. Keys are taken from the back and inserted at row 0, so [a, b, c] ends up as a, b, c
// at the top, ahead of rows added earlier.
QModelIndex MeasurementsLogging::addDevice(DeviceItem *device, quint32 serial, const QStringList &keys)
{
    const int type = device->deviceType();
    QString typeText = deviceModelNames.value(type);
    // Types missing from deviceModelNames fall back to the item's own type name.
    if (typeText.isEmpty())
        typeText = device->itemTypeName();
    QModelIndex typeNode = childByText(m_tree, QModelIndex(), typeText);
    if (!typeNode.isValid()) {
        const int row = m_tree->rowCount();
        m_tree->insertRows(row, 1);
        typeNode = m_tree->index(row, 0);
        m_tree->setData(typeNode, typeText, Qt::DisplayRole);
        m_tree->setData(typeNode, 0, RowKindRole);
    }
    const QString serialString = serialText(serial);
    QModelIndex node = childByText(m_tree, typeNode, serialString);
    if (!node.isValid()) {
        const int row = m_tree->rowCount(typeNode);
        m_tree->insertRows(row, 1, typeNode);
        node = m_tree->index(row, 0, typeNode);
        m_tree->setData(node, serialString, Qt::DisplayRole);
        m_tree->setData(node, 3, RowKindRole);
        m_tree->setData(node, int(Qt::Unchecked), Qt::CheckStateRole);
        // A new serial node becomes current and replaces the selection, so the last device added
        // ends up selected.
        ui->tvDevices->selectionModel()->setCurrentIndex(node, QItemSelectionModel::ClearAndSelect);
    }
    // Written on every call, so when two items share a node, the one added last is the one
    // resolved.
    m_tree->setData(node, devicePointer(device), Qt::UserRole);
    QStringList rest = keys;
    while (!rest.isEmpty()) {
        const QString key = rest.takeLast();
        auto *title = new QStandardItem(titleOf(device, key));
        title->setData(devicePointer(device), Qt::UserRole);
        m_parameters->insertRow(0, {title, new QStandardItem(serialString)});
    }
    return node;
}

// Lists serial nodes in type order, then row order. takeSnapshot and hasChanges both rely on this
// fixed order to compare states by position.
QList<QModelIndex> MeasurementsLogging::deviceNodes() const
{
    QList<QModelIndex> nodes;
    for (int t = 0; t < m_tree->rowCount(); ++t) {
        const QModelIndex type = m_tree->index(t, 0);
        for (int d = 0; d < m_tree->rowCount(type); ++d)
            nodes << m_tree->index(d, 0, type);
    }
    return nodes;
}

// Map keys read "type:serial", and each value lists the stored keys. A parameter row is ticked
// when some entry matches its live device's type, serial and key. The serial node becomes Checked
// when the entry lists as many keys as the device has fields, and PartiallyChecked otherwise (for
// example 4 of 10). The change handlers exist only after connectSignals, so these writes run none
// of them when they come first.
void MeasurementsLogging::initMap(const QVariantMap &map)
{
    for (int r = 0; r < m_parameters->rowCount(); ++r) {
        QStandardItem *item = m_parameters->item(r, 0);
        DeviceItem *device = liveDevice(item->data(Qt::UserRole));
        const QString title = item->text();
        int rowState = Qt::Unchecked;
        if (device) {
            for (auto it = map.cbegin(); it != map.cend(); ++it) {
                const QStringList parts = it.key().split(QLatin1Char(':'));
                if (parts.size() != 2) {
                    qWarning() << "Wrong key of SQLite storing initMap";
                    // A malformed key stops the scan for this row only. The row stays unticked
                    // unless an earlier entry already matched.
                    break;
                }
                const QStringList list = it.value().toStringList();
                const uint type = parts.at(0).toUInt();
                const uint serial = parts.at(1).toUInt();
                if (type != uint(quint8(device->deviceType())))
                    continue;
                const QString key = keyOf(device, title);
                if (serial != serialOf(device))
                    continue;
                const QModelIndex typeNode = childByText(m_tree, QModelIndex(), deviceModelNames.value(int(type)));
                const QModelIndex node =
                    typeNode.isValid() ? childByText(m_tree, typeNode, serialText(serial)) : QModelIndex();
                if (node.isValid() && list.contains(key)) {
                    rowState = Qt::Checked;
                    m_tree->setData(node,
                                    int(list.size() == device->fieldNames().size() ? Qt::Checked
                                                                                    : Qt::PartiallyChecked),
                                    Qt::CheckStateRole);
                }
            }
        }
        item->setData(rowState, Qt::CheckStateRole);
    }
    ui->tvDevices->setCurrentIndex(m_tree->index(0, 0));
    // Clears the selection set by addDevice, so no device is selected when the window opens.
    ui->tvDevices->selectionModel()->reset();
    m_proxy->setFilterFixedString(QStringLiteral("asdfghjkl;"));
    // Nothing differs from the snapshot taken next, so there is nothing to store yet.
    ui->pbStore->setEnabled(false);
    takeSnapshot();
}

// Kept separate so that onExpanded and onCollapsed can disconnect both boxes, set the collapse box
// from code without collapsing or expanding the tree, and then connect them again. Calling it
// without disconnecting first would connect the handlers twice.
void MeasurementsLogging::connectBoxes()
{
    m_collapseConnection = connect(ui->cbCollabseAll, &QCheckBox::toggled, this, [this](bool checked) {
        if (checked)
            ui->tvDevices->collapseAll();
        else
            ui->tvDevices->expandAll();
    });
    m_selectAllConnection = connect(ui->cbSelectAll, &QCheckBox::clicked, this, &MeasurementsLogging::onSelectAllClicked);
}

void MeasurementsLogging::connectSignals()
{
    connectBoxes();
    connect(ui->pbStore, &QPushButton::clicked, this, &MeasurementsLogging::startStoring);
    connect(ui->tvDevices, &QTreeView::expanded, this, &MeasurementsLogging::onExpanded);
    connect(ui->tvDevices, &QTreeView::collapsed, this, &MeasurementsLogging::onCollapsed);
    m_selectionConnection = connect(ui->tvDevices->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                                    &MeasurementsLogging::onDeviceSelectionChanged);
    m_deviceDataConnection =
        connect(m_tree, &QAbstractItemModel::dataChanged, this, &MeasurementsLogging::onDeviceDataChanged);
    m_parameterDataConnection =
        connect(m_proxy, &QAbstractItemModel::dataChanged, this, &MeasurementsLogging::onParameterDataChanged);
    connect(ui->pbClose, &QPushButton::clicked, this, &QWidget::close);
    connect(ui->pbUncheck, &QPushButton::clicked, this, &MeasurementsLogging::uncheckAll);
}

// Any expansion clears the collapse box without collapsing the other nodes.
void MeasurementsLogging::onExpanded()
{
    disconnect(m_collapseConnection);
    disconnect(m_selectAllConnection);
    ui->cbCollabseAll->setChecked(false);
    connectBoxes();
}

// The box is ticked only when no model-name node is expanded any longer.
void MeasurementsLogging::onCollapsed()
{
    for (int row = 0; row < m_tree->rowCount(); ++row) {
        if (ui->tvDevices->isExpanded(m_tree->index(row, 0)))
            return;
    }
    disconnect(m_collapseConnection);
    disconnect(m_selectAllConnection);
    ui->cbCollabseAll->setChecked(true);
    connectBoxes();
}

void MeasurementsLogging::onDeviceSelectionChanged(const QItemSelection &selected, const QItemSelection &)
{
    QItemSelectionModel *selection = ui->tvDevices->selectionModel();
    QModelIndexList indexes = selection->selectedIndexes();
    if (indexes.isEmpty())
        return;
    // The anchor is the first newly selected index, or the first selected one if none is new. Its
    // group is its parent for a serial node, or itself for a model-name node.
    const QModelIndex anchor = selected.indexes().isEmpty() ? indexes.first() : selected.indexes().first();
    auto group = [](const QModelIndex &index) { return index.parent().isValid() ? index.parent() : index; };
    const QModelIndex anchorGroup = group(anchor);
    QModelIndexList others;
    for (const QModelIndex &index : qAsConst(indexes)) {
        if (group(index) != anchorGroup)
            others << index;
    }
    if (!others.isEmpty()) {
        // Deselection is done with this handler disconnected, so it does not run again for its own
        // changes.
        disconnect(m_selectionConnection);
        for (const QModelIndex &index : qAsConst(others))
            selection->select(index, QItemSelectionModel::Deselect);
        m_selectionConnection = connect(selection, &QItemSelectionModel::selectionChanged, this,
                                        &MeasurementsLogging::onDeviceSelectionChanged);
        indexes = selection->selectedIndexes();
    }
    if (indexes.isEmpty())
        return;
    const QModelIndex first = indexes.first();
    QString filter = first.data().toString();
    // For a model-name node, the list is filtered to its first serial, only that node stays
    // expanded, and every child of the selected model nodes is selected too. Those selections come
    // back to this handler, but they share the anchor's group, so nothing is deselected.
    if (m_tree->rowCount(first) > 0) {
        filter = m_tree->index(0, 0, first).data().toString();
        ui->tvDevices->collapseAll();
        ui->tvDevices->expand(first);
        for (const QModelIndex &index : qAsConst(indexes)) {
            for (int row = 0; row < m_tree->rowCount(index); ++row)
                selection->select(m_tree->index(row, 0, index), QItemSelectionModel::Select);
        }
    }
    m_proxy->setFilterFixedString(filter);
    updateSelectAll();
}

// Only check-state changes count. The node's state becomes the select-all box's state and is
// applied to every shown parameter, where any state other than Checked unticks them. Each
// parameter write runs onParameterDataChanged.
void MeasurementsLogging::onDeviceDataChanged(const QModelIndex &topLeft, const QModelIndex &,
                                              const QVector<int> &roles)
{
    if (!roles.contains(Qt::CheckStateRole))
        return;
    ui->tvDevices->setCurrentIndex(topLeft);
    const int state = topLeft.data(Qt::CheckStateRole).toInt();
    ui->cbSelectAll->setCheckState(Qt::CheckState(state));
    onSelectAllClicked(state == Qt::Checked);
    m_unsaved = hasChanges();
    ui->pbStore->setEnabled(m_unsaved);
}

// After the tick spreads to the same title on other selected devices, the select-all box sums up
// the shown rows. That sum becomes the state of the selected serial nodes, so a device reads
// Checked when all its shown parameters are ticked and PartiallyChecked when only some are.
void MeasurementsLogging::onParameterDataChanged(const QModelIndex &topLeft, const QModelIndex &,
                                                 const QVector<int> &roles)
{
    if (!roles.contains(Qt::CheckStateRole))
        return;
    ui->tvParameters->setCurrentIndex(topLeft);
    propagateCheckState(topLeft);
    updateSelectAll();
    setSelectedDevicesCheckState(ui->cbSelectAll->checkState());
    m_unsaved = hasChanges();
    ui->pbStore->setEnabled(m_unsaved);
}

// Collects the serial texts of the selected nodes, taking a model-name node's children in its
// place. With fewer than two serials there is nothing to share. Otherwise every other row with the
// same title and one of those serials takes the same state; for example, ticking a title on
// 0000000001 also ticks it on a selected 0000000002.
void MeasurementsLogging::propagateCheckState(const QModelIndex &proxyIndex)
{
    const QModelIndex source = m_proxy->mapToSource(proxyIndex);
    if (!source.isValid())
        return;
    QStringList serials;
    for (const QModelIndex &index : ui->tvDevices->selectionModel()->selectedIndexes()) {
        if (m_tree->rowCount(index) > 0) {
            for (int row = 0; row < m_tree->rowCount(index); ++row)
                serials << m_tree->index(row, 0, index).data().toString();
        } else {
            serials << index.data().toString();
        }
    }
    if (serials.size() < 2)
        return;
    const QString title = m_parameters->item(source.row(), 0)->text();
    const QVariant state = m_parameters->item(source.row(), 0)->data(Qt::CheckStateRole);
    // Disconnected so that these writes do not call this method again for each row.
    disconnect(m_parameterDataConnection);
    for (int row = 0; row < m_parameters->rowCount(); ++row) {
        if (row == source.row())
            continue;
        QStandardItem *item = m_parameters->item(row, 0);
        if (item->text() == title && serials.contains(m_parameters->item(row, 1)->text()))
            item->setData(state, Qt::CheckStateRole);
    }
    m_parameterDataConnection =
        connect(m_proxy, &QAbstractItemModel::dataChanged, this, &MeasurementsLogging::onParameterDataChanged);
}

void MeasurementsLogging::updateSelectAll()
{
    // Counts only the rows the filter shows. All shown rows ticked gives Checked, some gives
    // PartiallyChecked, none gives Unchecked.
    const int shown = m_proxy->rowCount();
    int checked = 0;
    for (int row = 0; row < shown; ++row) {
        if (m_proxy->index(row, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked)
            ++checked;
    }
    ui->cbSelectAll->setCheckState(checked == shown ? Qt::Checked : checked > 0 ? Qt::PartiallyChecked : Qt::Unchecked);
}

void MeasurementsLogging::onSelectAllClicked(bool checked)
{
    const int state = checked ? Qt::Checked : Qt::Unchecked;
    for (int row = 0; row < m_proxy->rowCount(); ++row)
        m_proxy->setData(m_proxy->index(row, 0), state, Qt::CheckStateRole);
    setSelectedDevicesCheckState(state);
}

void MeasurementsLogging::setSelectedDevicesCheckState(int state)
{
    // Disconnected so that writing the nodes does not run onDeviceDataChanged, which would rewrite
    // the parameters.
    disconnect(m_deviceDataConnection);
    for (const QModelIndex &index : ui->tvDevices->selectionModel()->selectedIndexes())
        m_tree->setData(index, state, Qt::CheckStateRole);
    m_deviceDataConnection =
        connect(m_tree, &QAbstractItemModel::dataChanged, this, &MeasurementsLogging::onDeviceDataChanged);
}

// Every serial node is unchecked, and each write runs onDeviceDataChanged. Store is then enabled
// and clicked from code, so startStoring runs at once on the new states.
void MeasurementsLogging::uncheckAll()
{
    for (const QModelIndex &node : deviceNodes())
        m_tree->setData(node, int(Qt::Unchecked), Qt::CheckStateRole);
    ui->cbCollabseAll->setChecked(true);
    ui->tvDevices->setCurrentIndex(m_tree->index(0, 0));
    ui->pbStore->setEnabled(true);
    ui->pbStore->click();
}

// Each checked or partly checked serial node with a live item contributes its ticked parameters.
// They are found by filtering the proxy to that node's serial text and mapping each ticked title
// back to a key.
void MeasurementsLogging::startStoring()
{
    StoringMap map;
    for (const QModelIndex &node : deviceNodes()) {
        if (node.data(Qt::CheckStateRole).toInt() <= 0)
            continue;
        DeviceItem *device = liveDevice(node.data(Qt::UserRole));
        if (!device)
            continue; // gone since the window opened
        m_proxy->setFilterFixedString(node.data().toString());
        QStringList keys;
        for (int row = 0; row < m_proxy->rowCount(); ++row) {
            const QModelIndex index = m_proxy->index(row, 0);
            if (index.data(Qt::CheckStateRole).toInt() != 0)
                keys << keyOf(device, index.data().toString());
        }
        map.insert(device, keys);
    }
    // With nothing chosen, storing is reset directly without a summary. The current states become
    // the new baseline, so closing asks nothing.
    if (map.isEmpty()) {
        showInformationMessage(tr("There is no selected measurements for storing.\nStoring will be "
                                  "stopped.                     "),
                               tr("Start measurements storing"));
        emit resetStoringMap();
        takeSnapshot();
        ui->pbStore->setEnabled(false);
        m_unsaved = false;
        return;
    }
    // The summary has no parent. Cancel only hides it, and it is deleted when this window is
    // destroyed.
    auto *total = new MeasurementsTotal(m_masterGuard, nullptr);
    total->showStoringMap(map);
    fitOnScreen(total, this);
    total->show();
    connect(total, &MeasurementsTotal::canceled, total, &QWidget::hide);
    QPointer<MeasurementsLogging> self(this);
    // The lambda keeps its own copy of the map. m_guards.value() gives a null QPointer both for a
    // destroyed item and for a key it does not hold, so such entries are dropped. Clearing
    // m_unsaved before close() keeps closeEvent from asking.
    connect(total, &MeasurementsTotal::accepted, this, [self, map] {
        if (!self)
            return;
        // Items that went while the summary was open are left out.
        StoringMap live;
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (self->m_guards.value(it.key()))
                live.insert(it.key(), it.value());
        }
        emit self->setStoringMap(live);
        self->m_unsaved = false;
        self->close();
    });
    // A summary left cancelled goes with this window.
    connect(this, &QObject::destroyed, total, &QObject::deleteLater);
}

// Records check states by position: parameter rows in model order, then serial nodes in
// deviceNodes() order. hasChanges compares against this record.
void MeasurementsLogging::takeSnapshot()
{
    m_savedParameterStates.clear();
    for (int row = 0; row < m_parameters->rowCount(); ++row)
        m_savedParameterStates << m_parameters->item(row, 0)->data(Qt::CheckStateRole).toInt();
    m_savedDeviceStates.clear();
    for (const QModelIndex &node : deviceNodes())
        m_savedDeviceStates << node.data(Qt::CheckStateRole).toInt();
}

bool MeasurementsLogging::hasChanges() const
{
    // A change in the number of rows counts as a change before any state is compared.
    if (m_parameters->rowCount() != m_savedParameterStates.size())
        return true;
    for (int row = 0; row < m_parameters->rowCount(); ++row) {
        if (m_parameters->item(row, 0)->data(Qt::CheckStateRole).toInt() != m_savedParameterStates.at(row))
            return true;
    }
    const QList<QModelIndex> nodes = deviceNodes();
    if (nodes.size() != m_savedDeviceStates.size())
        return true;
    for (int i = 0; i < nodes.size(); ++i) {
        if (nodes.at(i).data(Qt::CheckStateRole).toInt() != m_savedDeviceStates.at(i))
            return true;
    }
    return false;
}

void MeasurementsLogging::closeEvent(QCloseEvent *event)
{
    // Asks only while edits are unsaved; any answer other than Yes keeps the window open. An
    // accepted close deletes the window through WA_DeleteOnClose.
    if (m_unsaved) {
        const int answer = askQuestion(tr("There are unsaved changes. Are you sure you want to exit without saving?"),
                                       tr("Measurements logging"), QMessageBox::Yes | QMessageBox::No);
        if (answer != QMessageBox::Yes) {
            event->ignore();
            return;
        }
    }
    event->accept();
}
