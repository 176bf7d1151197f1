#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>

class DeviceItem;

// What became of a command sent to radio devices, as the technician reads it:
// first that it was sent, then, once the master has answered for every device
// or its time is up, for which devices it was accepted, refused, left without
// an answer or not sent. Every text also goes to the process-wide feed
// (CommandFeed), which the main window shows in its status bar; the window
// that sent the command may follow its report as well. A report deletes
// itself once it has finished: hold it by a guarded pointer.
class CommandReport : public QObject
{
    Q_OBJECT
public:
    // Queues the payload for the devices through the radio command queue,
    // named `command` in the texts, and reports on it.
    static CommandReport *send(const QString &command, const QList<DeviceItem *> &devices, const QByteArray &payload);
    // Tells something done to the devices that sends nothing: %1 in `text`
    // stands for the devices' names.
    static void notice(const QString &text, const QList<DeviceItem *> &devices);

    // A device in the texts: its number and model, as the device list has them.
    // The names of devices, all of them up to three, else their count.
    static QString namesText(const QStringList &names);
    // Why the master refused a request, from its refusal (isRefusal).
    static QString refusalText(uint8_t reply);

    QString command() const { return m_command; }
    QString text() const { return m_text; }
    bool isFinished() const { return m_finished; }
    // Some device's command was refused, timed out or not sent.
    bool hasFailures() const;

    // While one lives, the reports of a command (and the notices of a text)
    // made meanwhile grow one report: a command given to several selected
    // devices at once answers once. The last one made is the one in use.
    class Gathering
    {
    public:
        Gathering();
        ~Gathering();
        Gathering(const Gathering &) = delete;
        Gathering &operator=(const Gathering &) = delete;

    private:
        friend class CommandReport;
        Gathering *m_previous;
        QList<QPointer<CommandReport>> m_reports;
        QList<QPair<QString, QStringList>> m_notices;
    };

signals:
    // The text of the report has changed: sent, then its outcome.
    void changed(const QString &text, bool failed);
    void finished(const QString &text, bool failed);

private:
    explicit CommandReport(const QString &command);
    void add(const QList<DeviceItem *> &devices, const QByteArray &payload);
    void record(const QString &name, int outcome, uint8_t reply);
    void release();
    void finishWhenDone();
    void show(const QString &text, bool failed);
    QString outcomeText() const;

    QString m_command;
    QString m_text;
    QStringList m_sentTo;
    QStringList m_accepted;
    QList<QPair<QString, QStringList>> m_refused; // reason, names
    QStringList m_timedOut;
    QStringList m_notSent;
    int m_pending = 0;
    int m_holds = 0;
    bool m_finished = false;
};

// The texts of every command report, for whatever shows them.
class CommandFeed : public QObject
{
    Q_OBJECT
public:
    static CommandFeed *instance();

    void show(const QString &text, bool failed);

signals:
    void reported(const QString &text, bool failed);
};
