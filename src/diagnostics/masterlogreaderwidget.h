#pragma once

#include "commandreport.h"
#include "diagnosticsrecords.h"
#include "packet.h"

#include <QByteArray>
#include <QPointer>
#include <QTimer>
#include <QVector>
#include <QWidget>

class AnswerLine;
class QCloseEvent;
class QDateTime;
class QGridLayout;
class QLabel;
class QPushButton;
class QTableWidget;
class PaintPacer;

// The master's own log as a table: its event log, entry by entry, or for the
// first master model (type 0) the short error log it keeps in its EEPROM. The
// event log can be cleared; either can be saved as tab-separated text.
//
// The reading chain asks for the next entry as soon as one arrives, until the
// master has no more. A new read ends the chain before it, and replies after
// the window was closed or deleted are dropped. While entries stream in, the
// window paints at most every PaintPacer::period(), and the entries that
// arrived meanwhile go into the table together just before it paints, the
// Time and Event columns widened only for what the new rows need.
//
// Its reads and the clearing answer like every command: sent, then accepted,
// refused with the master's reason or left without an answer in time, in
// the line under the table and in the main window's status bar.
//
// The window follows its master: once the master is gone (masterGone) it
// sends nothing more. What it still waits for ends there, its read and clear
// buttons are disabled, and a read or clearing asked of it says at once that
// the master is not connected. The table can still be saved.
class MasterLogReaderWidget : public QWidget
{
    Q_OBJECT
public:
    enum Column { TimeColumn, EventColumn, TaskColumn, StackColumn, DescriptionColumn, DataColumn };

    MasterLogReaderWidget(quint8 masterType, quint32 serialNumber, QWidget *parent = nullptr);
    ~MasterLogReaderWidget() override;

    bool isEepromMode() const { return m_masterType == 0; }
    QTableWidget *table() const { return m_table; }
    // The master as the answers name it (its item's name); its model name until set.
    void setMasterName(const QString &name) { m_masterName = name; }
    // The answer shown under the table.
    QString answerText() const;
    bool isMasterGone() const { return m_masterGone; }

    void readEventLog();
    void readEepromLog();
    void onEepromLogRead(const QByteArray &reply);
    void clearEventLog();
    void saveLog();
    // The text a save writes, with the start time given.
    QString logText(const QDateTime &start) const;

signals:
    void sendPacket(QByteArray request, ResponseCb cb);
    void logCleared();

public slots:
    void onLogCleared();
    void onLogEntryRead(const t_Log_TROMBEL &logEntry);
    // The master went (its link lost, the connection closed, a restart) or
    // its item was deleted: nothing more can reach it from this window.
    void masterGone();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // Sends the step as `command`, its answers shown.
    CommandReport *run(const QString &command, const CommandReport::Step &step);
    // True, having said so, when the master is gone: `command` is not sent.
    bool refusedWithoutMaster(const QString &command);
    QByteArray nextRequest(const Packet &reply, quint64 chain) const;
    void onChainReply(const Packet &reply, quint64 chain);
    void showHeldRows();
    void widenColumns(int firstRow);
    void clearRows();
    QString cellText(int row, int column) const;

    quint32 m_serialNumber;
    quint8 m_masterType;
    bool m_stopped = false;
    bool m_masterGone = false;
    quint64 m_chain = 0;
    QGridLayout *m_grid;
    QPushButton *m_read;
    QPushButton *m_clear;
    QPushButton *m_save;
    QLabel *m_index;
    QLabel *m_indexValue;
    AnswerLine *m_answer;
    QTableWidget *m_table;
    QString m_masterName;
    QPointer<CommandReport> m_report;     // of the command last given: the one shown
    QPointer<CommandReport> m_readReport; // of the read last begun
    PaintPacer *m_pacer;
    // Entries read and not yet in the table, their cell texts in column order.
    QVector<QStringList> m_heldRows;
    // Shows the held rows should the window not paint before it times out.
    QTimer m_rowsDue;
};
