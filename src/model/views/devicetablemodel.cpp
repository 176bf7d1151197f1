/*
 * Lists the devices it is told of as rows, either as one flat table or, when isTree() holds, as a
 * tree whose inner nodes are repeaters, under a top holder m_root. Every reader first checks
 * membership in m_members, so an item stops answering the moment takeOut() drops it; m_devices
 * keeps entry order, while m_parents and m_children hold the tree, and each holder's own repeater
 * child list is kept equal to m_children through insertChild(), removeChild() and syncChildList().
 * A device enters through deviceConnected(), or, while a PaintPacer paces a flat view, waits in
 * m_arrivals until insertArrivals() adds the whole batch in one insertion. Each listed device is
 * then placed under a holder by its route (placeItem(), placementTarget()), and updates collected
 * in m_pendingUpdates become row changes in refresh().
 */
#include "devicetablemodel.h"

#include "appglobals.h"
#include "di_abstractrepeater.h"
#include "paintpacer.h"
#include "versiontext.h"

#include <QAbstractProxyModel>
#include <QColor>
#include <QPointer>
#include <QtEndian>

namespace {
// Only the vertical centre is set here; the horizontal side is left to the view's default.
constexpr int LeftAlignment = Qt::AlignVCenter;
constexpr int CentredAlignment = Qt::AlignHCenter | Qt::AlignVCenter;
} // namespace

DeviceTableModel::DeviceTableModel(QObject *parent)
    : QAbstractItemModel(parent)
    , m_root(new DI_AbstractRepeater(deviceInfo_t(), false)) // the all-zero record
{
    // The top holder's list must exist before rowCount(), index() or insertChild() read it.
    m_children.insert(m_root, {});
    m_refreshTimer.setInterval(RefreshIntervalMs);
    connect(&m_refreshTimer, &QTimer::timeout, this, &DeviceTableModel::refresh);
    // Single-shot: one timeout flushes the queued arrivals once, and insertArrivals() stops it
    // again when the batch goes in earlier.
    m_arrivalLimit.setSingleShot(true);
    connect(&m_arrivalLimit, &QTimer::timeout, this, &DeviceTableModel::insertArrivals);
}

DeviceTableModel::~DeviceTableModel()
{
    // The list is copied because release() runs over every device after the holders' lists are
    // emptied; the items themselves are not deleted here, only emptied of their children,
    // disconnected and detached.
    const auto items = m_devices;
    for (auto it = m_holders.cbegin(); it != m_holders.cend(); ++it) {
        const auto children = it.value()->children();
        for (DeviceItem *child : children)
            it.value()->removeChild(child);
    }
    for (DeviceItem *item : items)
        release(item);
    delete m_root;
}

// ---------------------------------------------------------------- statics

bool DeviceTableModel::isRepeaterType(int type)
{
    // Device type codes counted as repeaters, the only types registered as holders in watch() and
    // so able to take children.
    switch (type) {
    case 0: case 1: case 30: case 40: case 41: case 44: case 49: case 50: case 51: case 57: case 71: case 141:
        return true;
    default:
        return false;
    }
}

bool DeviceTableModel::isPlacementMasterType(int type)
{
    // A subset of the repeater types: every placement master is also a repeater and a holder.
    switch (type) {
    case 0: case 1: case 40: case 41: case 44: case 141:
        return true;
    default:
        return false;
    }
}

quint32 DeviceTableModel::parentRoute(quint32 rl)
{
    // The hops run from byte 13 to byte 16 of the record, high nibble
    // first; the last non-zero nibble is the last hop.
    for (int byte = 3; byte >= 0; --byte) {
        // The bytes are scanned from the highest down, so the first non-zero one found holds the
        // last hop. For 0x00004321 that is byte 1 (0x43), whose low nibble 3 is cleared:
        // 0x00004021. For 0x00004021 byte 1 is 0x40, only its high nibble is set, so the whole
        // byte goes: 0x00000021. A zero route gives 0.
        const int shift = byte * 8;
        const quint32 value = (rl >> shift) & 0xFFu;
        if (value == 0)
            continue;
        if (value & 0x0Fu)
            return rl & ~(0x0Fu << shift);
        return rl & ~(0xFFu << shift);
    }
    return 0;
}

QString DeviceTableModel::routeText(quint32 rl)
{
    // Byte-swapped so the text reads in record order with no leading zeros: 0x00004321 becomes
    // 0x21430000, shown as "21430000".
    return QString::number(qbswap(rl), 16);
}

uint DeviceTableModel::addressFromValue(const QVariant &value)
{
    // Numeric variants are taken as they are; strings always go the text way, so that "12 (0xc)"
    // is read by its digits.
    if (value.type() != QVariant::String && value.canConvert<uint>()) {
        bool ok = false;
        const uint number = value.toUInt(&ok);
        if (ok)
            return number;
    }
    // Only the leading digits count: " 12 (3)" gives 12, while "abc" or "-5" give 0.
    const QString text = value.toString().trimmed();
    int end = 0;
    while (end < text.size() && text.at(end).isDigit())
        ++end;
    return end > 0 ? text.left(end).toUInt() : 0;
}

DeviceItem *DeviceTableModel::itemAt(const QModelIndex &index)
{
    // Unwinds any chain of proxies down to the bottom model; the result is null unless that model
    // is a DeviceTableModel and the mapped index is still one of its members.
    QModelIndex source = index;
    const QAbstractItemModel *model = index.model();
    while (const auto *proxy = qobject_cast<const QAbstractProxyModel *>(model)) {
        source = proxy->mapToSource(source);
        model = proxy->sourceModel();
    }
    const auto *table = qobject_cast<const DeviceTableModel *>(model);
    return table ? table->itemFromIndex(source) : nullptr;
}

DeviceTableModel *DeviceTableModel::sourceModelOf(const QAbstractItemModel *model)
{
    while (const auto *proxy = qobject_cast<const QAbstractProxyModel *>(model))
        model = proxy->sourceModel();
    // The model is reached through the index's const pointer; the cast hands back a writable one
    // so that slots can be called on it.
    return qobject_cast<DeviceTableModel *>(const_cast<QAbstractItemModel *>(model));
}

void DeviceTableModel::finishEditLater(const QModelIndex &index)
{
    // Both are guarded pointers, and the model is the timer's context: if either is destroyed
    // before the zero-delay call runs, nothing is called. The call runs after control returns to
    // the event loop, once the current editing step has finished.
    QPointer<DeviceTableModel> model = sourceModelOf(index.model());
    QPointer<DeviceItem> item = itemAt(index);
    if (!model || !item)
        return;
    QTimer::singleShot(0, model, [model, item] {
        if (model && item)
            model->editFinished(item);
    });
}

// ---------------------------------------------------------- bookkeeping

DeviceItem *DeviceTableModel::itemPointer(const QModelIndex &index) const
{
    // The raw pointer carried by the index, with no membership check; callers test m_members
    // themselves.
    return static_cast<DeviceItem *>(index.internalPointer());
}

DeviceItem *DeviceTableModel::parentOf(DeviceItem *item) const
{
    return m_parents.value(item);
}

int DeviceTableModel::rowOf(DeviceItem *item) const
{
    // Flat: the position in entry order. Tree: the position in its holder's list, or -1 when it
    // has no holder or is missing from the list.
    if (!isTree())
        return m_devices.indexOf(item);
    DeviceItem *holder = m_parents.value(item);
    return holder ? m_children.value(holder).indexOf(item) : -1;
}

QModelIndex DeviceTableModel::holderIndex(DeviceItem *holder) const
{
    // The top holder and a missing holder both map to the invalid index, the tree's top parent;
    // every other holder is its row at column 0, as Qt expects of parents.
    if (!holder || holder == m_root)
        return QModelIndex();
    const int row = rowOf(holder);
    return row < 0 ? QModelIndex() : createIndex(row, 0, holder);
}

void DeviceTableModel::emitRowChanged(DeviceItem *item, int firstColumn, int lastColumn)
{
    const int row = rowOf(item);
    // An item with no row (such as an orphan waiting to be placed) announces nothing.
    if (row < 0)
        return;
    emit dataChanged(createIndex(row, firstColumn, item), createIndex(row, lastColumn, item));
}

QList<DeviceItem *> DeviceTableModel::devices() const
{
    // Members in entry order, followed by queued arrivals still alive, so callers see devices not
    // yet shown as rows.
    QList<DeviceItem *> listed;
    listed.reserve(m_devices.size());
    for (DeviceItem *item : m_devices)
        if (m_members.contains(item))
            listed.append(item);
    for (const QPointer<DeviceItem> &item : m_arrivals)
        if (item)
            listed.append(item);
    return listed;
}

void DeviceTableModel::release(DeviceItem *item)
{
    // Drops every connection from the item to this model and detaches it from its holder;
    // ownership is not touched.
    disconnect(item, nullptr, this, nullptr);
    item->setParentRepeater(nullptr);
}

int DeviceTableModel::insertPosition(DeviceItem *holder, DeviceItem *item) const
{
    // After the children with the same or a lower device number.
    const QList<DeviceItem *> children = m_children.value(holder);
    // For children with ids 3, 5, 5, 8, a new id 5 goes to row 3, after both fives and before the
    // 8.
    for (int row = 0; row < children.size(); ++row) {
        if (children.at(row)->deviceId() > item->deviceId())
            return row;
    }
    return children.size();
}

void DeviceTableModel::insertChild(DeviceItem *holder, DeviceItem *item)
{
    // A holder without a list gets an empty one here.
    QList<DeviceItem *> &children = m_children[holder];
    const int row = insertPosition(holder, item);
    children.insert(row, item);
    if (DI_AbstractRepeater *repeater = followingList(holder)) {
        // Both lists are in device-number order with later arrivals after
        // earlier ones of the same number, so the repeater's own sort puts
        // the child where ours has it.
        repeater->appendChild(item);
        if (row != children.size() - 1)
            repeater->sortChildren();
        // The lists agreed before: the new child in the same row of both means they still do.
        if (repeater->childCount() != children.size() || repeater->child(row) != item)
            syncChildList(holder);
    }
}

void DeviceTableModel::removeChild(DeviceItem *holder, DeviceItem *item)
{
    // A holder with no list, such as one already taken out, is left alone.
    auto it = m_children.find(holder);
    if (it == m_children.end())
        return;
    it.value().removeAll(item);
    if (DI_AbstractRepeater *repeater = followingList(holder)) {
        repeater->removeChild(item);
        // The repeater's list is compared whole; any difference is repaired by rebuilding it from
        // ours.
        if (repeater->children() != it.value())
            syncChildList(holder);
    }
}

DI_AbstractRepeater *DeviceTableModel::followingList(DeviceItem *holder) const
{
    // A holder that is being destroyed has no list left to follow ours.
    DI_AbstractRepeater *repeater = holder == m_root ? m_root : m_holders.value(holder);
    // The top holder always follows; any other holder follows only while it is both registered and
    // a member.
    if (!repeater || (holder != m_root && !m_members.contains(holder)))
        return nullptr;
    return repeater;
}

void DeviceTableModel::syncChildList(DeviceItem *holder)
{
    DI_AbstractRepeater *repeater = followingList(holder);
    if (!repeater)
        return;
    // The repeater's list is emptied and refilled in our order, so afterwards it equals m_children
    // for that holder exactly.
    const auto old = repeater->children();
    for (DeviceItem *child : old)
        repeater->removeChild(child);
    const auto children = m_children.value(holder);
    for (DeviceItem *child : children)
        repeater->appendChild(child);
}

// ------------------------------------------------------------ Qt model

QModelIndex DeviceTableModel::index(int row, int column, const QModelIndex &parent) const
{
    // hasIndex() checks the row and column against rowCount() and columnCount() for the same
    // parent.
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    if (isTree()) {
        // In the tree the parent's internal pointer is its holder; an invalid parent stands for
        // the top holder.
        DeviceItem *holder = parent.isValid() ? itemPointer(parent) : m_root;
        DeviceItem *child = m_children.value(holder).value(row);
        return child ? createIndex(row, column, child) : QModelIndex();
    }
    // The flat table has no children under any row.
    if (parent.isValid())
        return QModelIndex();
    return createIndex(row, column, m_devices.at(row));
}

QModelIndex DeviceTableModel::parent(const QModelIndex &index) const
{
    // Flat rows and invalid indexes have the invalid parent; tree rows the index of their stored
    // holder.
    if (!index.isValid() || !isTree())
        return QModelIndex();
    return holderIndex(m_parents.value(itemPointer(index)));
}

int DeviceTableModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return isTree() ? m_children.value(m_root).size() : m_devices.size();
    // Only column 0 of a tree row has children, and flat rows never do.
    if (!isTree() || parent.column() != 0)
        return 0;
    return m_children.value(itemPointer(parent)).size();
}

int DeviceTableModel::columnCount(const QModelIndex &) const
{
    return ColumnCount;
}

QString DeviceTableModel::typeText(DeviceItem *item) const
{
    // Some device types are shown under one fixed, translated name when either the connection or
    // the master is of the kind tested here; every other case uses the item's own type name.
    const bool wiredBusEntry = m_connectionKind == Kastrel || m_masterType == MasterTrombel;
    if (wiredBusEntry && hubro125DeviceTypes.contains(item->deviceType()))
        return tr("Zentar-TROMBEL");
    return item->typeName();
}

QVariant DeviceTableModel::columnText(DeviceItem *item, int column) const
{
    switch (column) {
    case TypeColumn:
        return typeText(item);
    case AddressColumn:
        return item->addressText();
    case SerialColumn:
        return item->data(DeviceRole::SerialText);
    case FirmwareColumn:
        return versionToString(item->firmwareVersion());
    case HardwareColumn:
        return versionToString(item->hardwareVersion());
    case RssiColumn:
        return item->data(DeviceRole::RssiText);
    case ChargeColumn:
        return item->data(DeviceRole::Charge);
    case StatusColumn:
        return item->data(DeviceRole::StatusText);
    case RadioColumn:
        // The radio id in decimal and hex: id 26 reads "26 (0x1a)".
        return QStringLiteral("%1 (0x%2)").arg(item->deviceId()).arg(item->deviceId(), 0, 16);
    case RouteColumn:
        // Devices that report no route support show a text instead of a route.
        return item->rlSupported() > 0 ? routeText(item->rlValue()) : tr("unsupported");
    case BuildColumn:
        return int(item->buildNumber());
    case Value2Column:
        return item->data(DeviceRole::Value2);
    default:
        return QVariant();
    }
}

QVariant DeviceTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    DeviceItem *item = itemPointer(index);
    // Indexes that outlive their item's removal return nothing rather than read a removed device.
    if (!item || !m_members.contains(item))
        return QVariant();
    // The tile view takes every role straight from the item.
    if (m_viewMode == TileMode)
        return item->data(role);

    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return columnText(item, column);
    case Qt::DecorationRole:
        return column == TypeColumn ? item->data(Qt::DecorationRole) : QVariant();
    case Qt::EditRole:
        // Reading the edit value means an editor opens: the row stops
        // following the device until editFinished().
        if (column == StatusColumn && waterMeterDeviceTypes.contains(item->deviceType())) {
            item->setData(true, DeviceRole::EditMark);
            return item->data(DeviceRole::ClassValue);
        }
        if (column == AddressColumn) {
            item->setData(true, DeviceRole::EditMark);
            return item->addressText();
        }
        return QVariant();
    case Qt::FontRole:
    case Qt::SizeHintRole:
        return QVariant();
    case Qt::TextAlignmentRole:
        // The listed columns and every column from BuildColumn on are left-aligned; the rest are
        // centred.
        return (column == TypeColumn || column == StatusColumn || column == 8 || column == RadioColumn
                || column >= BuildColumn)
                   ? LeftAlignment
                   : CentredAlignment;
    case Qt::ForegroundRole:
        // The text colour is fixed, whatever the item's own data holds.
        return QColor(Qt::black);
    default:
        return item->data(role);
    }
}

QVariant DeviceTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal display texts are given; vertical headers stay empty.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case TypeColumn: return tr("Type");
    case AddressColumn: return tr("Address");
    case SerialColumn: return tr("s/n");
    case FirmwareColumn: return tr("FW");
    case HardwareColumn: return tr("HW");
    case RssiColumn: return tr("RSSI");
    case ChargeColumn: return tr("Charge");
    case StatusColumn: return tr("Status");
    case RadioColumn: return tr("Radio");
    case RouteColumn: return tr("RL");
    case BuildColumn: return tr("Build");
    case Value2Column: return tr("Value 2");
    default: return QVariant();
    }
}

Qt::ItemFlags DeviceTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags editable = Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    // In the tile view each cell is editable; in the table the address column always is.
    if (m_viewMode == TileMode || index.column() == AddressColumn)
        return editable;
    // The water meter's status cell carries an edit value of its own.
    DeviceItem *item = itemPointer(index);
    if (index.column() == StatusColumn && m_members.contains(item) && waterMeterDeviceTypes.contains(item->deviceType()))
        return editable;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

// Rows come only through deviceConnected(), and the column set is fixed at ColumnCount.
bool DeviceTableModel::insertRows(int, int, const QModelIndex &)
{
    return false;
}

bool DeviceTableModel::insertColumns(int, int, const QModelIndex &)
{
    return false;
}

bool DeviceTableModel::removeColumns(int, int, const QModelIndex &)
{
    return false;
}

// --------------------------------------------------------- address edit

quint8 DeviceTableModel::modelAddress(DeviceItem *item) const
{
    // The address a device holds on the bus, read from the field that matches the master type.
    return m_masterType == MasterTrombel ? item->kastrelAddress() : item->address();
}

int DeviceTableModel::addressSpan(DeviceItem *item) const
{
    // How many addresses a device takes beyond its first; master types count as taking only one.
    return masterDeviceTypes.contains(item->deviceType()) ? 0 : item->data(DeviceRole::ExtraAddresses).toInt();
}

bool DeviceTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid())
        return false;
    DeviceItem *item = itemPointer(index);
    if (!item || !m_members.contains(item))
        return false;

    // A water meter's status edit is stored as its class value, whatever the role, and skips the
    // address checks.
    if (index.column() == StatusColumn && m_viewMode != TileMode && waterMeterDeviceTypes.contains(item->deviceType())) {
        role = DeviceRole::ClassValue;
    } else {
        if (role != Qt::EditRole)
            return false;
        // The requested range [start, end) against every other device's.
        const int start = int(addressFromValue(value));
        // A requested address of 10 with span 2 gives [10, 13); a device at 12 with span 0 covers
        // [12, 13), and since 12 < 13 and 13 > 10 the request fails. Devices at address 0 are
        // never counted as occupying anything.
        const int end = start + addressSpan(item) + 1;
        const int lastAddress = m_masterType == MasterTrombel ? 255 : 127;
        bool checked = false;
        for (DeviceItem *other : qAsConst(m_devices)) {
            if (other == item)
                continue;
            checked = true;
            const int a = modelAddress(other);
            const int otherEnd = a + addressSpan(other) + 1;
            if (a != 0 && a < end && otherEnd > start) {
                emit errorOccuried(tr("Selected address range is already occupied by device: %1").arg(other->typeName()));
                return false;
            }
            // The last address used must fit the bus: 126 with span 2 ends at 128, over 127, and
            // fails.
            if (end - 1 > lastAddress) {
                emit errorOccuried(tr("Failed to change device address"));
                return false;
            }
        }
        // With no other device the loop checks nothing, so the bound is tested here as well.
        if (!checked && end - 1 > lastAddress) {
            emit errorOccuried(tr("Failed to change device address"));
            return false;
        }
        const int hardwareMajor = item->hardwareVersion().majorVersion();
        // Devices of type 0 with hardware major version 1 to 6 refuse an address change.
        if (item->deviceType() == 0 && hardwareMajor >= 1 && hardwareMajor <= 6) {
            emit errorOccuried(tr("Wireloop address change unsupported"));
            return false;
        }
    }

    // Guarded, as the item may be destroyed while it handles the new value.
    QPointer<DeviceItem> guard(item);
    item->setData(value, role);
    // The item may have asked the user something; it may be gone since.
    if (!guard || !m_members.contains(item))
        return true;
    // The row is repainted and the edit mark cleared, so the device's updates show again.
    emitRowChanged(item, 0, ColumnCount - 1);
    item->setData(false, DeviceRole::EditMark);
    return true;
}

// ------------------------------------------------------------ placement

quint32 DeviceTableModel::placementKey(DeviceItem *item) const
{
    // A repeater is placed by its route without its last hop, the route of the repeater it hangs
    // under; any other device by its whole route. A device with route 0x21 and a repeater with
    // route 0x2 therefore both go under the repeater whose route is 0x21... only when one exists.
    return isRepeaterType(item->deviceType()) ? parentRoute(item->rlValue()) : item->rlValue();
}

bool DeviceTableModel::isInSubtree(DeviceItem *candidate, DeviceItem *top) const
{
    // Walks holders upward until the top holder or a device with no holder.
    for (DeviceItem *p = candidate; p && p != m_root; p = m_parents.value(p)) {
        if (p == top)
            return true;
    }
    return false;
}

DeviceItem *DeviceTableModel::placementTarget(DeviceItem *item) const
{
    // Only holders can take a device: their list, in arrival order, is
    // searched, not every device (each arrival is placed).
    DeviceItem *target = m_root;
    if (!isPlacementMasterType(item->deviceType())) {
        for (int i = m_holderOrder.size() - 1; i >= 0; --i) {
            DeviceItem *candidate = m_holderOrder.at(i);
            if (candidate != item && isPlacementMasterType(candidate->deviceType()) && m_members.contains(candidate)) {
                target = candidate;
                break;
            }
        }
    }
    const quint32 key = placementKey(item);
    // A matching repeater overrides the default; among several with the same route the oldest
    // wins, as the list is in arrival order. A zero key matches none.
    if (key != 0) {
        for (DeviceItem *candidate : m_holderOrder) {
            if (candidate != item && candidate->rlValue() == key && isRepeaterType(candidate->deviceType())
                && m_members.contains(candidate)) {
                target = candidate;
                break;
            }
        }
    }
    // Never below itself: routes that loop end at the top.
    if (target != m_root && isInSubtree(target, item))
        target = m_root;
    return target;
}

void DeviceTableModel::moveItem(DeviceItem *item, DeviceItem *target)
{
    DeviceItem *old = m_parents.value(item);
    if (old == target)
        return;

    auto attach = [this, item, target] {
        insertChild(target, item);
        m_parents.insert(item, target);
        item->setParentRepeater(target);
    };

    // In the flat table a device's row never moves: only the tree bookkeeping and the repeaters'
    // lists change.
    if (!isTree()) {
        if (old)
            removeChild(old, item);
        attach();
        return;
    }

    const QModelIndex destinationParent = holderIndex(target);
    const int destinationRow = insertPosition(target, item);
    if (old) {
        const QModelIndex sourceParent = holderIndex(old);
        const int sourceRow = rowOf(item);
        // beginMoveRows() refuses some moves, such as into the row's own subtree; the row is then
        // removed and inserted again.
        if (beginMoveRows(sourceParent, sourceRow, sourceRow, destinationParent, destinationRow)) {
            removeChild(old, item);
            attach();
            endMoveRows();
            return;
        }
        beginRemoveRows(sourceParent, sourceRow, sourceRow);
        removeChild(old, item);
        m_parents.insert(item, nullptr);
        endRemoveRows();
    }
    // The position is asked again, after the removal above has changed the lists.
    beginInsertRows(holderIndex(target), insertPosition(target, item), insertPosition(target, item));
    attach();
    endInsertRows();
}

void DeviceTableModel::placeItem(DeviceItem *item)
{
    // Placement is also reached from signals and recursion, so items already taken out are
    // skipped.
    if (!m_members.contains(item))
        return;
    moveItem(item, placementTarget(item));
    // Only holders take children, so other devices are done once they are moved.
    if (!m_holders.contains(item))
        return;
    // A repeater with a route pulls in the devices whose routes end at it.
    if (isRepeaterType(item->deviceType()) && item->rlValue() != 0)
        adoptChildren(item);
    // A master that arrives after its devices takes those still at the top.
    if (isPlacementMasterType(item->deviceType())) {
        const auto top = m_children.value(m_root);
        for (DeviceItem *other : top) {
            if (other != item && m_members.contains(other) && !isPlacementMasterType(other->deviceType()))
                placeItem(other);
        }
    }
}

void DeviceTableModel::adoptChildren(DeviceItem *repeater)
{
    // Each device whose route ends at this repeater is placed again, by the
    // same rule as any other placement, so two repeaters on the same route
    // do not take turns with the same children.
    const quint32 rl = repeater->rlValue();
    // Copied, as placing can change the lists being walked.
    const auto items = m_devices;
    for (DeviceItem *item : items) {
        // A device already under this repeater is left where it is, so no row moves needlessly.
        if (item == repeater || placementKey(item) != rl || !m_members.contains(item))
            continue;
        if (m_parents.value(item) != repeater)
            placeItem(item);
    }
}

// ---------------------------------------------------- arrival, removal

void DeviceTableModel::setArrivalPacer(PaintPacer *pacer)
{
    // The queue is flushed before the pacer changes, so no arrival waits on a pacer no longer
    // heard.
    if (m_pacer)
        disconnect(m_pacer, nullptr, this, nullptr);
    insertArrivals();
    m_pacer = pacer;
    if (pacer)
        connect(pacer, &PaintPacer::changesDue, this, &DeviceTableModel::insertArrivals);
}

bool DeviceTableModel::waitsForRepaint(DeviceItem *item) const
{
    // A repeater waits as well: the table shows no tree, and each device of
    // a batch is placed in arrival order once all of them are in.
    return m_pacer && m_pacer->isPacing() && !isTree() && !isPlacementMasterType(item->deviceType());
}

void DeviceTableModel::deviceConnected(DeviceItem *item)
{
    // Null, the top holder, and devices already listed or queued are ignored, so a repeated
    // connect does nothing.
    if (!item || item == m_root || m_members.contains(item) || m_arrivals.contains(item))
        return;
    if (waitsForRepaint(item)) {
        // Nothing on screen changes with it yet: the repaint is asked for.
        if (m_arrivals.isEmpty())
            m_pacer->requestRepaint();
        // Arrivals keep their order in the queue, the order in which they are inserted and placed.
        m_arrivals.append(item);
        m_pacer->hold(m_arrivalLimit);
        return;
    }
    // Those that came before it are listed before it.
    insertArrivals();

    watch(item);
    // In the tree a new device enters the top level at its sorted place; in the flat table it goes
    // at the end.
    const int row = isTree() ? insertPosition(m_root, item) : m_devices.size();
    beginInsertRows(QModelIndex(), row, row);
    // Listed between the begin and end calls, so views hear of the row once it can be read.
    enter(item);
    endInsertRows();

    placeItem(item);
}

void DeviceTableModel::insertArrivals()
{
    // The queue is emptied either way; guarded pointers drop devices destroyed while they waited.
    m_arrivalLimit.stop();
    // Each waits once (deviceConnected() sees to it) and none is listed yet.
    QList<DeviceItem *> items;
    for (const QPointer<DeviceItem> &item : qAsConst(m_arrivals)) {
        if (item)
            items.append(item);
    }
    m_arrivals.clear();
    if (items.isEmpty())
        return;
    // In the tree nothing waits, so each queued device goes through deviceConnected() and is
    // inserted on its own at its sorted place.
    if (isTree()) {
        for (DeviceItem *item : qAsConst(items))
            deviceConnected(item);
        return;
    }
    for (DeviceItem *item : qAsConst(items))
        watch(item);
    const int first = m_devices.size();
    // The flat batch is one insertion: with 5 rows and 3 arrivals, rows 5 to 7.
    beginInsertRows(QModelIndex(), first, first + items.size() - 1);
    for (DeviceItem *item : qAsConst(items))
        enter(item);
    endInsertRows();
    // Placing after endInsertRows() lets each device find holders that arrived in the same batch.
    for (DeviceItem *item : qAsConst(items))
        placeItem(item);
}

void DeviceTableModel::enter(DeviceItem *item)
{
    // Every list gets the device in the same step, under the top holder until placeItem() moves
    // it.
    m_devices.append(item);
    m_members.insert(item);
    insertChild(m_root, item);
    m_parents.insert(item, m_root);
    item->setParentRepeater(m_root);
}

void DeviceTableModel::watch(DeviceItem *item)
{
    // Made before the repeaters' own watches, so on destruction the model
    // hears of it while the item is still in its parent's list.
    connect(item, &DeviceItem::updated, this, &DeviceTableModel::itemUpdated);
    connect(item, &DeviceItem::parentChanged, this, &DeviceTableModel::itemParentChanged);
    connect(item, &DeviceItem::rssiChanged, this, &DeviceTableModel::itemRssiChanged);
    // The raw pointer is captured, as destroyed() comes when only the QObject part is left;
    // itemDestroyed() only compares it.
    connect(item, &QObject::destroyed, this, [this, item] { itemDestroyed(item); });

    if (auto *repeater = qobject_cast<DI_AbstractRepeater *>(item)) {
        if (isRepeaterType(item->deviceType())) {
            // A list left from an earlier model is not ours to show.
            const auto stale = repeater->children();
            for (DeviceItem *child : stale)
                repeater->removeChild(child);
            // Registered holders are also kept in arrival order, which placementTarget() relies
            // on.
            m_holders.insert(item, repeater);
            m_holderOrder.append(item);
            m_children.insert(item, {});
        }
    }
}

void DeviceTableModel::takeOut(DeviceItem *item, bool alive)
{
    DeviceItem *parentHolder = m_parents.value(item);
    DI_AbstractRepeater *ownRepeater = m_holders.value(item);
    // Read before any removal, since the maps are cleared below.
    const QList<DeviceItem *> orphans = m_children.value(item);

    // Out of every list the window reads before anything is announced: the
    // views move their current index while they hear of the removal, and a
    // half-destroyed item must not be found then. Only its place in the tree
    // still answers, for the row bookkeeping.
    m_members.remove(item);
    m_pendingUpdates.remove(item);

    // The parent index and the row are taken while the device is still in its holder's list.
    const QModelIndex parentIndex = isTree() ? holderIndex(parentHolder) : QModelIndex();
    const int row = rowOf(item);
    if (row >= 0)
        beginRemoveRows(parentIndex, row, row);
    if (parentHolder)
        removeChild(parentHolder, item);
    // A destroyed item's own list is not touched; a living one is emptied so it holds no devices
    // it no longer shows.
    if (alive && ownRepeater) {
        for (DeviceItem *orphan : orphans)
            ownRepeater->removeChild(orphan);
    }
    m_devices.removeAll(item);
    m_parents.remove(item);
    m_children.remove(item);
    m_holders.remove(item);
    m_holderOrder.removeAll(item);
    if (row >= 0)
        endRemoveRows();

    for (DeviceItem *orphan : orphans) {
        // Orphans have no holder until placed again just below; rowOf() gives them no row
        // meanwhile.
        m_parents.insert(orphan, nullptr);
        orphan->setParentRepeater(nullptr);
    }
    if (alive)
        release(item);
    // The children of a removed repeater go to the master or another
    // repeater; in tree mode they come back as new rows there.
    for (DeviceItem *orphan : orphans)
        placeItem(orphan);
}

void DeviceTableModel::itemDestroyed(DeviceItem *item)
{
    // Only the pointer is used: the item is half destroyed.
    if (m_members.contains(item))
        takeOut(item, false);
}

bool DeviceTableModel::removeRows(int row, int count, const QModelIndex &parent)
{
    // The victims are collected first, since takeOut() changes the lists they come from.
    if (row < 0 || count < 1)
        return false;
    QList<DeviceItem *> victims;
    if (isTree()) {
        const QList<DeviceItem *> children = m_children.value(parent.isValid() ? itemPointer(parent) : m_root);
        if (row + count > children.size())
            return false;
        victims = children.mid(row, count);
    } else {
        // Flat rows have no children, so a valid parent removes nothing.
        if (parent.isValid() || row + count > m_devices.size())
            return false;
        victims = m_devices.mid(row, count);
    }
    for (DeviceItem *victim : qAsConst(victims)) {
        if (m_members.contains(victim))
            takeOut(victim, true);
    }
    // True even when some victims were no longer members and nothing was taken out for them.
    return true;
}

void DeviceTableModel::removeDevice(DeviceItem *item)
{
    // A queued device is dropped from the queue, whether or not it is already a member.
    m_arrivals.removeAll(item);
    if (item && m_members.contains(item))
        takeOut(item, true);
}

void DeviceTableModel::clear()
{
    m_arrivals.clear();
    m_arrivalLimit.stop();
    if (m_devices.isEmpty())
        return;
    // Removal is announced for the top-level rows; when the top shows none although devices are
    // held, a reset is announced instead.
    const int rows = rowCount();
    const auto items = m_devices;
    if (rows > 0)
        beginRemoveRows(QModelIndex(), 0, rows - 1);
    else
        beginResetModel();
    for (auto it = m_holders.cbegin(); it != m_holders.cend(); ++it) {
        const auto children = it.value()->children();
        for (DeviceItem *child : children)
            it.value()->removeChild(child);
    }
    const auto top = m_root->children();
    for (DeviceItem *child : top)
        m_root->removeChild(child);
    m_devices.clear();
    m_members.clear();
    m_pendingUpdates.clear();
    m_parents.clear();
    m_children.clear();
    // The top holder's empty list is put back, as the constructor left it.
    m_children.insert(m_root, {});
    m_holders.clear();
    m_holderOrder.clear();
    if (rows > 0)
        endRemoveRows();
    else
        endResetModel();
    // Released after the views have heard of the removal, from the copy taken first.
    for (DeviceItem *item : items)
        release(item);
}

// ------------------------------------------------------------- updates

void DeviceTableModel::itemUpdated(DeviceItem *device)
{
    // A device being edited is skipped, so its open editor is not overwritten; editFinished()
    // catches it up.
    if (!m_members.contains(device) || device->data(DeviceRole::EditMark).toBool())
        return;
    m_pendingUpdates.insert(device);
    refresh();
}

void DeviceTableModel::itemParentChanged(DeviceItem *item)
{
    placeItem(item);
}

void DeviceTableModel::itemRssiChanged(DeviceItem *item)
{
    if (!m_members.contains(item))
        return;
    // The tile view draws the signal bar in its only column.
    emitRowChanged(item, m_viewMode == TileMode ? TypeColumn : HardwareColumn, RssiColumn);
}

void DeviceTableModel::editFinished(DeviceItem *item)
{
    if (!m_members.contains(item))
        return;
    // Updates skipped during the edit are made up by one refresh now.
    item->setData(false, DeviceRole::EditMark);
    m_pendingUpdates.insert(item);
    refresh();
}

void DeviceTableModel::refresh()
{
    if (m_pendingUpdates.isEmpty())
        return;
    // In the order of the list; one alone needs no search for it.
    QList<DeviceItem *> items;
    // Several pending devices are emitted in entry order; a lone one needs no search of the list.
    if (m_pendingUpdates.size() == 1) {
        items << *m_pendingUpdates.cbegin();
    } else {
        for (DeviceItem *device : qAsConst(m_devices)) {
            if (m_pendingUpdates.contains(device))
                items << device;
        }
    }
    // Cleared before emitting, as placing can trigger more updates that are collected anew.
    m_pendingUpdates.clear();
    for (DeviceItem *device : qAsConst(items)) {
        if (!m_members.contains(device))
            continue;
        emitRowChanged(device, 0, ColumnCount - 1);
        // A changed route can move the device and, for a holder, its children, which are placed
        // again from a copy of its list.
        placeItem(device);
        const auto children = m_children.value(device);
        for (DeviceItem *child : children)
            placeItem(child);
    }
}

// ------------------------------------------------------------- lookups

QModelIndex DeviceTableModel::indexOfItem(DeviceItem *item) const
{
    // Only members have an index, always at column 0.
    if (!item || item == m_root || !m_members.contains(item))
        return QModelIndex();
    const int row = rowOf(item);
    return row < 0 ? QModelIndex() : createIndex(row, 0, item);
}

QModelIndex DeviceTableModel::parentIndex(DeviceItem *item) const
{
    if (!item || !m_members.contains(item) || !isTree())
        return QModelIndex();
    return holderIndex(m_parents.value(item));
}

DeviceItem *DeviceTableModel::itemFromIndex(const QModelIndex &index) const
{
    // Indexes of other models, proxies included, are refused; callers map them first, as itemAt()
    // does.
    if (!index.isValid() || index.model() != this)
        return nullptr;
    DeviceItem *item = itemPointer(index);
    return m_members.contains(item) ? item : nullptr;
}

void DeviceTableModel::setViewMode(const int &mode)
{
    if (mode == m_viewMode)
        return;
    // Queued arrivals are listed first, then every view rebuilds from the new mode in one reset.
    insertArrivals();
    beginResetModel();
    m_viewMode = mode;
    endResetModel();
}
