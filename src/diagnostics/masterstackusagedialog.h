#pragma once

#include "commandreport.h"
#include "packet.h"

#include <QByteArray>
#include <QDialog>
#include <QPointer>

class AnswerLine;
class QPushButton;
class QTableWidget;

// The master's tasks with their stack size and use, asked for one entry at a
// time by index until the master answers short, or answers an index below the
// one asked for (a repeated entry ends the listing with the rows read).
// Refresh starts the listing again and ends the one still running: its
// replies are dropped, as are replies after the dialog is gone. Every request
// leaves from a zero-delay timer, never from within the reply before it.
//
// A listing answers like every command ("Task stack usage": sent, then
// accepted, refused with the master's reason or left without an answer), in
// the line under the table and in the main window's status bar; a listing
// the master answered without a single task says so.
//
// The dialog follows its master: once the master is gone (masterGone) the
// listing still running ends, Refresh is disabled, and a listing asked of it
// says at once that the master is not connected.
class MasterStackUsageDialog : public QDialog
{
    Q_OBJECT
public:
    explicit MasterStackUsageDialog(QWidget *parent = nullptr);
    ~MasterStackUsageDialog() override;

    QTableWidget *table() const { return m_table; }
    // The master as the answers name it (its item's name).
    void setMasterName(const QString &name) { m_masterName = name; }
    // The answer shown under the table.
    QString answerText() const;
    bool isMasterGone() const { return m_masterGone; }

signals:
    void sendPacket(QByteArray request, ResponseCb cb);

public slots:
    // Appends the row of the entry and asks for the next one.
    void onStackEntryRead(int index, const QByteArray &stackInfo);
    void refresh();
    // The master went (its link lost, the connection closed, a restart) or
    // its item was deleted: nothing more can reach it from this dialog.
    void masterGone();

private:
    // A listing from m_nextIndex in place of the one running.
    void listAgain();
    void requestLater();
    // Starts a listing from m_nextIndex, answered on screen.
    void request();
    // The request of the next round after `reply`, empty when the listing
    // ends there; the entry it carries goes into the table.
    QByteArray nextRound(const Packet &reply, quint64 chain);
    void appendRow(int index, const QByteArray &stackInfo);

    int m_nextIndex = 0;
    int m_asked = 0; // the index of the request last sent
    quint64 m_chain = 0;
    quint64 m_completeChain = 0; // the last listing the master ended itself
    bool m_masterGone = false;
    QString m_masterName;
    QPointer<CommandReport> m_report;
    QPushButton *m_refresh;
    QTableWidget *m_table;
    AnswerLine *m_answer;
};
