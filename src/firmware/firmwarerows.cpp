/*
 * Builds and reads the rows of the batch window's firmware and device tables. The first cell of
 * each row carries the tick and, under Qt::UserRole, either the image's boot-section header or the
 * device number. The other cells are plain text that can be selected but not ticked. Firmware rows
 * are found again by comparing stored headers with sameFirmwareRow, so adding the same image twice
 * leaves one row. The tick helpers read column 0 of every row, so each row needs a first-cell
 * item.
 */
#include "firmwarerows.h"

#include "appglobals.h"
#include "deviceitem.h"
#include "firmwarematching.h"
#include "versiontext.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QTableWidget>

namespace {

// The texts are the batch window's: it shows them.
struct WindowText
{
    Q_DECLARE_TR_FUNCTIONS(CompositeUpdate)
};

// Both roles share Qt::UserRole: headers live only in the firmware table and device numbers only
// in the device table, so the slot never holds both.
constexpr int HeaderRole = Qt::UserRole;
constexpr int NumberRole = Qt::UserRole;

// Header fields keep versions as packed 16-bit words; versionOfPackedWord unpacks one before
// versionToString writes it out.
QString versionText(quint16 word)
{
    return versionToString(versionOfPackedWord(word));
}

// The master's own radio and core sections get fixed names; any other type is named as a device
// type.
QString rowName(int type)
{
    switch (type) {
    case 0:
        return WindowText::tr("HUBRO32 RADIO");
    case 40:
        return WindowText::tr("HUBRO125 RADIO");
    case 1:
        return WindowText::tr("HUBRO32 CORE");
    case 41:
    case 141:
        return WindowText::tr("HUBRO125 CORE");
    default:
        return deviceTypeName(type);
    }
}

// The same types rowName names itself; addFirmwareRow puts their rows on top.
bool isNamedSection(int type)
{
    return type == 0 || type == 40 || type == 1 || type == 41 || type == 141;
}

// addDeviceRow sorts and labels rows by this number, so a wireloop-addressed device sorts by its
// wireloop address.
int shownAddress(const DeviceItem *device)
{
    return device->isWireloopAddressing() ? device->wireloopAddress() : device->address();
}

// The row's other cells: shown, chosen, not ticked.
void fillCells(QTableWidget *table, int row, const QStringList &texts)
{
    // Column 0 holds the tick cell, so texts map onto columns 1 to n through texts.at(column - 1).
    for (int column = 1; column <= texts.size(); ++column) {
        auto *item = new QTableWidgetItem(texts.at(column - 1));
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        table->setItem(row, column, item);
    }
}

QTableWidgetItem *tickCell(const QString &text, Qt::CheckState state, int role, const QVariant &value)
{
    auto *first = new QTableWidgetItem(text);
    first->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    first->setData(role, value);
    first->setCheckState(state);
    return first;
}

} // namespace

HUBRO32BootSectionHeader_t headerOfRow(const QTableWidgetItem *item)
{
    return item ? item->data(HeaderRole).value<HUBRO32BootSectionHeader_t>() : HUBRO32BootSectionHeader_t();
}

int findFirmwareRow(const QTableWidget *table, const HUBRO32BootSectionHeader_t &header)
{
    for (int row = 0; row < table->rowCount(); ++row)
        if (sameFirmwareRow(headerOfRow(table->item(row, 0)), header))
            return row;
    return -1;
}

QString addFirmwareRow(QTableWidget *table, const HUBRO32BootSectionHeader_t &header, Qt::CheckState state,
                       int preselected)
{
    // An empty name tells the caller that nothing was added.
    if (findFirmwareRow(table, header) >= 0)
        return QString();
    const int type = header.deviceType;
    const QString name = rowName(type);
    // With preselected at 0 or below, the row is shown unticked whatever `state` says.
    const Qt::CheckState shown = preselected > 0 ? state : Qt::Unchecked;
    QTableWidgetItem *first = tickCell(name, shown, HeaderRole, QVariant::fromValue(header));
    const QDateTime built = QDateTime::fromSecsSinceEpoch(qint64(header.buildTime));
    // The build number column shows 0 unless bit 0x02 of the flags is set.
    const QStringList texts{versionText(header.hardwareVersion), versionText(header.firmwareVersion),
                            QString::number((header.flags & 0x02) ? header.buildNumber : 0),
                            // Colons in the time: "05.33.22" would read as a date.
                            built.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"))};
    // Signals are blocked only for an unticked row; a ticked row reaches the listeners when its
    // cells are set. A null blocker blocks nothing.
    const QSignalBlocker blocker(shown == Qt::Unchecked ? table : nullptr);
    // Named sections are inserted at row 0, so a later section lands above earlier ones; other
    // images are appended.
    const int row = isNamedSection(type) ? 0 : table->rowCount();
    table->insertRow(row);
    table->setItem(row, 0, first);
    fillCells(table, row, texts);
    return name;
}

void addDeviceRow(QTableWidget *table, DeviceItem *device, Qt::CheckState state)
{
    const int address = shownAddress(device);
    int row = table->rowCount();
    // The row goes before the first row whose shown number is greater, so equal addresses go after
    // existing rows; with rows 3 and 7, address 5 is inserted at row 1.
    for (int i = 0; i < table->rowCount(); ++i)
        if (table->item(i, 0)->text().toInt() > address) {
            row = i;
            break;
        }
    table->insertRow(row);
    table->setItem(row, 0, tickCell(QString::number(address), state, NumberRole, int(device->deviceId())));
    // The serial is zero-padded to ten digits, for example 1234 shows as 0000001234.
    fillCells(table, row,
              {deviceTypeName(device->deviceType()),
               QStringLiteral("%1").arg(device->serialNumber(), 10, 10, QLatin1Char('0')),
               versionToString(device->hardwareVersion()), versionToString(device->firmwareVersion()),
               QString::number(device->buildNumber())});
    for (int column = 0; column < 3; ++column)
        table->resizeColumnToContents(column);
    table->horizontalHeader()->setStretchLastSection(true);
}

int deviceNumberOfRow(const QTableWidgetItem *item)
{
    bool ok = false;
    // A missing item or an item without a number makes ok false and gives -1.
    const int number = item ? item->data(NumberRole).toInt(&ok) : -1;
    return ok ? number : -1;
}

QHash<int, bool> deviceTicks(const QTableWidget *table)
{
    QHash<int, bool> ticks;
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem *item = table->item(row, 0);
        // Keyed by device number, so two rows with the same number keep the tick of the later row.
        ticks.insert(item->data(NumberRole).toInt(), item->checkState() == Qt::Checked);
    }
    return ticks;
}

int tickedRows(const QTableWidget *table, bool partly)
{
    int ticked = 0;
    for (int row = 0; row < table->rowCount(); ++row) {
        const Qt::CheckState state = table->item(row, 0)->checkState();
        if (state == Qt::Checked || (partly && state == Qt::PartiallyChecked))
            ++ticked;
    }
    return ticked;
}

void untickRows(QTableWidget *table)
{
    // Unticking would otherwise send a change for every row to the table's listeners.
    const QSignalBlocker blocker(table);
    for (int row = 0; row < table->rowCount(); ++row)
        table->item(row, 0)->setCheckState(Qt::Unchecked);
}
