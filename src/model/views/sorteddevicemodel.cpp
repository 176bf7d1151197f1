/*
 * Sorts and filters the device table. The filter matches the typed text as a case-insensitive
 * regular expression against each row's search text, and keeps parents whose children match. When
 * the same text is applied again, a single-shot timer re-applies it after a settle period. That
 * period is one value shared by every instance. Sorting keeps master devices first. After that,
 * lessThan orders rows either by the clicked column, using the column that sort() recorded, or by
 * a preset sort role that applySortChoice installs.
 */
#include "sorteddevicemodel.h"

#include "deviceitem.h"
#include "devicetablemodel.h"

#include <QRegularExpression>
#include <QVersionNumber>

namespace {
// -1, 0 or 1 as a is below, equal to or above b.
template <class T>
int compare(const T &a, const T &b)
{
    // Only operator< is used, so strings and version numbers work as well as integers; for
    // example, compare(3, 5) gives -1 and compare(5, 5) gives 0.
    return a < b ? -1 : (b < a ? 1 : 0);
}

// The first decisive comparison of a chain.
int chain(std::initializer_list<int> results)
{
    // Later results are used only as tie-breakers: {0, -1, 1} gives -1, and an empty or all-zero
    // list gives 0.
    for (int result : results) {
        if (result != 0)
            return result;
    }
    return 0;
}

// Shared by all instances, and read into the timer on each applyFilterText call, so a change
// applies from the next call.
int s_filterSettleMs = 300;

double routeKey(const DeviceItem *item)
{
    // Items whose auxFlag is not positive get -1.0. The route column gives -2.0 to items not in
    // link state 2, so those sort below these.
    return item->auxFlag() > 0 ? double(item->auxValue()) : -1.0;
}
} // namespace

SortedDeviceModel::SortChoice SortedDeviceModel::sortChoice(int choiceIndex)
{
    // Indices outside 0 to 3 fall back to the type-name choice, as index 2 does.
    switch (choiceIndex) {
    case 0:
        return {DeviceTableModel::RadioColumn, SortByRadioAddress};
    case 1:
        return {DeviceTableModel::AddressColumn, SortByWiredAddress};
    case 2:
        return {DeviceTableModel::TypeColumn, SortByTypeName};
    case 3:
        return {DeviceTableModel::SerialColumn, SortBySerial};
    default:
        return {DeviceTableModel::TypeColumn, SortByTypeName};
    }
}

SortedDeviceModel::SortedDeviceModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    setFilterRole(DeviceRole::SearchText);
    setFilterCaseSensitivity(Qt::CaseInsensitive);
    setRecursiveFilteringEnabled(true);
    m_filterSettle.setSingleShot(true);
    // The timer re-applies the text stored at its last application, not the text of the call that
    // started it.
    connect(&m_filterSettle, &QTimer::timeout, this, [this] { applyFilterNow(m_filterText); });
}

QVariant SortedDeviceModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return QSortFilterProxyModel::headerData(section, orientation, role);
}

void SortedDeviceModel::sort(int column, Qt::SortOrder order)
{
    // The requested column is kept for lessThan even when the source has no such column. With 3
    // source columns, sort(5) makes the base class sort column 0 while lessThan still keys on
    // column 5.
    m_keyColumn = column;
    const int columns = sourceModel() ? sourceModel()->columnCount() : 0;
    QSortFilterProxyModel::sort(column >= columns && columns > 0 ? 0 : column, order);
}

void SortedDeviceModel::applySortChoice(int choiceIndex)
{
    const SortChoice choice = sortChoice(choiceIndex);
    sort(choice.column, Qt::AscendingOrder);
    // The role is set after sort(), so comparisons from then on use the preset role rather than
    // SortByColumn.
    setSortRole(choice.role);
}

void SortedDeviceModel::applyFilterText(const QString &text)
{
    m_filterSettle.setInterval(s_filterSettleMs);
    // Text equal to what is already applied only restarts the settle timer, so repeated calls push
    // the re-application back each time. The first call always applies, even for empty text,
    // because m_filterSet is still false.
    if (m_filterSet && text == m_filterText) {
        m_filterSettle.start();
        return;
    }
    applyFilterNow(text);
}

void SortedDeviceModel::applyFilterNow(const QString &text)
{
    // Stopping the timer keeps a pending settle from applying the text a second time.
    m_filterSettle.stop();
    invalidate();
    setFilterRole(DeviceRole::SearchText);
    setFilterText(text);
}

int SortedDeviceModel::filterSettlePeriod()
{
    return s_filterSettleMs;
}

void SortedDeviceModel::setFilterSettlePeriod(int ms)
{
    // Negative values are clamped to 0, which makes the settle re-application run on the next
    // event-loop pass.
    s_filterSettleMs = qMax(0, ms);
}

void SortedDeviceModel::setFilterText(const QString &text)
{
    m_filterText = text;
    m_filterSet = true;
    // A lone "*" is not a valid expression, so it is escaped and matches a literal asterisk.
    QString pattern = text == QLatin1String("*") ? QStringLiteral("\\*") : text;
    QRegularExpression expression(pattern, QRegularExpression::CaseInsensitiveOption);
    // Any other invalid pattern is matched literally; for example, "a(b" matches text containing
    // "a(b".
    if (!expression.isValid())
        expression.setPattern(QRegularExpression::escape(text));
    setFilterRegularExpression(expression);
}

bool SortedDeviceModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    DeviceItem *l = DeviceTableModel::itemAt(left);
    DeviceItem *r = DeviceTableModel::itemAt(right);
    // Without both items the rows compare as equal.
    if (!l || !r)
        return false;

    // Only the low 8 bits of the type take part.
    const uint leftType = quint8(l->deviceType());
    const uint rightType = quint8(r->deviceType());
    // The address key follows the left item's addressing for both.
    const bool wired = l->isWireloopAddressing();
    const uint leftAddress = wired ? l->wireloopAddress() : l->address();
    const uint rightAddress = wired ? r->wireloopAddress() : r->address();
    const uint leftId = l->deviceId();
    const uint rightId = r->deviceId();

    // Masters stay first. Two masters are ordered by the rules below, so
    // the answer never holds both ways.
    const bool leftMaster = DeviceTableModel::isPlacementMasterType(int(leftType));
    const bool rightMaster = DeviceTableModel::isPlacementMasterType(int(rightType));
    // Qt sorts descending by swapping the arguments. Returning !ascending therefore keeps masters
    // at the top in both orders.
    if (leftMaster != rightMaster) {
        const bool ascending = sortOrder() == Qt::AscendingOrder;
        return leftMaster ? ascending : !ascending;
    }

    const int address = compare(leftAddress, rightAddress);
    const int type = compare(leftType, rightType);
    const int id = compare(leftId, rightId);
    const int addressTypeId = chain({address, type, id});

    int result = 0;
    if (sortRole() == SortByColumn) {
        switch (m_keyColumn) {
        case DeviceTableModel::TypeColumn:
            // This compares the displayed text of the two sorted cells, case-sensitively, not
            // typeName().
            result = compare(left.data(Qt::DisplayRole).toString(), right.data(Qt::DisplayRole).toString());
            break;
        case DeviceTableModel::AddressColumn:
            result = addressTypeId;
            break;
        case DeviceTableModel::SerialColumn:
            result = compare(l->serialNumber(), r->serialNumber());
            break;
        case DeviceTableModel::FirmwareColumn:
            // The build number only breaks ties between equal firmware versions.
            result = chain({compare(l->firmwareVersion(), r->firmwareVersion()),
                            compare(int(l->buildNumber()), int(r->buildNumber()))});
            break;
        case DeviceTableModel::HardwareColumn:
            result = compare(l->hardwareVersion(), r->hardwareVersion());
            break;
        case DeviceTableModel::RssiColumn:
            result = compare(int(l->rssi()), int(r->rssi()));
            break;
        case DeviceTableModel::StatusColumn:
            result = chain({type,
                            compare(l->data(DeviceRole::ClassValue).toInt(), r->data(DeviceRole::ClassValue).toInt()),
                            address, id});
            break;
        case DeviceTableModel::RadioColumn:
            result = id;
            break;
        case DeviceTableModel::RouteColumn: {
            // Items in link state 2 are ordered by their route key; all others share -2.0 and sort
            // below them.
            const double leftRoute = l->data(DeviceRole::LinkState).toInt() == 2 ? routeKey(l) : -2.0;
            const double rightRoute = r->data(DeviceRole::LinkState).toInt() == 2 ? routeKey(r) : -2.0;
            result = compare(leftRoute, rightRoute);
            break;
        }
        case DeviceTableModel::BuildColumn:
            result = compare(int(l->buildNumber()), int(r->buildNumber()));
            break;
        default:
            // Other columns order by address alone, so rows with equal addresses count as equal.
            result = compare(leftAddress, rightAddress);
            break;
        }
        return result < 0;
    }

    switch (sortRole()) {
    case SortByWiredAddress:
        result = addressTypeId;
        break;
    case SortByTypeName:
        // Type names are compared case-insensitively, with address and then id as tie-breakers.
        result = chain({compare(l->typeName().toLower(), r->typeName().toLower()), address, id});
        break;
    // Unlike SortBySerial, this role has no tie-breaker: rows with equal serial numbers count as
    // equal.
    case SortBySerialOnly:
        result = compare(l->serialNumber(), r->serialNumber());
        break;
    case SortBySerial:
        result = chain({compare(l->serialNumber(), r->serialNumber()), address, id});
        break;
    case SortByRssi:
        result = compare(int(l->rssi()), int(r->rssi()));
        break;
    default:
        // SortByRadioAddress and any unlisted role order by device id.
        result = id;
        break;
    }
    return result < 0;
}
