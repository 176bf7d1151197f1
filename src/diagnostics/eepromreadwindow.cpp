/*
 * A table window with four read-only columns. addResult appends a row, resizes the columns to fit
 * and scrolls to that row. setOutcome later rewrites the last column of a row it returned, in red
 * for a failure.
 */
#include "eepromreadwindow.h"

#include "itemtexts.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

EepromReadWindow::EepromReadWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("EepromReadWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Device EEPROM"));
    auto *layout = new QVBoxLayout(this);
    m_table = new QTableWidget(0, 4, this);
    m_table->setObjectName(QStringLiteral("twEeprom"));
    m_table->setHorizontalHeaderLabels({tr("Device"), tr("Address"), tr("Data"), tr("Decoded / outcome")});
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->setVisible(false);
    m_table->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_table);
    resize(760, 320);
}

QString EepromReadWindow::hexText(const QByteArray &data)
{
    // For example, bytes 0x0a and 0xff give "0A FF".
    return QString::fromLatin1(data.toHex(' ').toUpper());
}

QString EepromReadWindow::addressText(int address)
{
    // For example, 0x50 gives "0x0050". Addresses above 0xFFFF keep all their digits.
    return QStringLiteral("0x") + QString::number(address, 16).toUpper().rightJustified(4, '0');
}

int EepromReadWindow::addResult(const QString &device, int address, const QByteArray &data, const QString &decoded)
{
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    const QStringList texts{device, addressText(address), hexText(data), decoded.trimmed()};
    for (int column = 0; column < texts.size(); ++column) {
        auto *item = new QTableWidgetItem(texts.at(column));
        // The device's bytes decoded: shown as they are, in the tip too.
        item->setToolTip(plainToolTip(texts.at(column)));
        m_table->setItem(row, column, item);
    }
    m_table->resizeColumnsToContents();
    m_table->resizeRowToContents(row);
    m_table->scrollToItem(m_table->item(row, 0));
    return row;
}

void EepromReadWindow::setOutcome(int row, const QString &text, bool failed)
{
    QTableWidgetItem *item = m_table->item(row, DecodedColumn);
    // A row without an item in that column is left untouched.
    if (!item)
        return;
    item->setText(text);
    item->setToolTip(plainToolTip(text));
    // An empty brush restores the default colour, so a row shown in red can turn back.
    item->setForeground(failed ? QBrush(Qt::red) : QBrush());
    m_table->resizeColumnToContents(DecodedColumn);
}
