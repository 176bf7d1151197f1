#pragma once

// The rows of the batch window's two tables: one image per row of the
// firmware table (its header kept in the first cell), one device per row of
// the device table (its number kept in the first cell). The first cell
// carries the row's tick.

#include "bootsectionheader.h"

#include <QHash>
#include <QString>

class DeviceItem;
class QTableWidget;
class QTableWidgetItem;

// The header an image row stands for (no item: all zero).
HUBRO32BootSectionHeader_t headerOfRow(const QTableWidgetItem *item);
// The image row showing this header; -1 when none does.
int findFirmwareRow(const QTableWidget *table, const HUBRO32BootSectionHeader_t &header);
// Adds the image's row, ticked as `state` when `preselected` > 0 (a ticked
// row tells the table's listeners); the master's own sections go on top.
// Returns the row's name; empty when the image has a row already.
QString addFirmwareRow(QTableWidget *table, const HUBRO32BootSectionHeader_t &header, Qt::CheckState state,
                       int preselected);

// Adds the device's row in the order of the addresses shown, ticked as `state`.
void addDeviceRow(QTableWidget *table, DeviceItem *device, Qt::CheckState state);
// The device number of a device row; -1 when the item has none.
int deviceNumberOfRow(const QTableWidgetItem *item);
// Whether each device row is ticked, by device number.
QHash<int, bool> deviceTicks(const QTableWidget *table);

// The rows ticked; partly ticked ones too when `partly`.
int tickedRows(const QTableWidget *table, bool partly);
// Every row unticked, without a word to the table's listeners.
void untickRows(QTableWidget *table);
