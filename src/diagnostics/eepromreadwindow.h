#pragma once

#include <QByteArray>
#include <QString>
#include <QWidget>

class QTableWidget;

// What device EEPROM reads brought back: one row per answer, the bytes in
// hexadecimal and, for the statistics block and the last assert code, their
// meaning; and the writes: one row per device written, with its outcome. A
// top-level window that deletes itself when closed.
class EepromReadWindow : public QWidget
{
    Q_OBJECT
public:
    enum Column { DeviceColumn, AddressColumn, DataColumn, DecodedColumn };

    explicit EepromReadWindow(QWidget *parent = nullptr);

    // Returns the row added.
    int addResult(const QString &device, int address, const QByteArray &data, const QString &decoded);
    // The last column of a row: a write's outcome, red when it failed.
    void setOutcome(int row, const QString &text, bool failed);
    QTableWidget *table() const { return m_table; }

    // The bytes as upper-case hex pairs separated by blanks.
    static QString hexText(const QByteArray &data);
    // An address as "0x" and four upper-case hex digits.
    static QString addressText(int address);

private:
    QTableWidget *m_table;
};
