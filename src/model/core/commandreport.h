#pragma once

#include "packet.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class DeviceItem;
class QTimer;

// What became of a command sent to radio devices, as the technician reads it:
// first that it was sent, then, once the master has answered for every device
// or its time is up, for which devices it was accepted, refused, left without
// an answer or not sent. A command of several steps (a setting, then the
// reboot that applies it) sends a device's next step only once the master has
// accepted the one before; the answer names the step that failed and the
// steps left unsent. Every text also goes to the status feed
// (statusfeed.h), which the main window shows in its status bar; the window
// that sent the command may follow its report as well. A report deletes
// itself once it has finished: hold it by a guarded pointer.
class CommandReport : public QObject
{
    Q_OBJECT
public:
    // Queues the payload for the devices through the radio command queue,
    // named `command` in the texts, and reports on it.
    static CommandReport *send(const QString &command, const QList<DeviceItem *> &devices, const QByteArray &payload);

    // One step of a command to a device: a payload through the radio command
    // queue, or a request of its own (`request` not empty) that the answer of
    // type `answer` accepts and a refusal (isRefusal, or one of `refusals`
    // with its reason) turns down.
    struct Step
    {
        QString name; // what the texts call it once a later step depends on it
        QByteArray payload;
        QByteArray request;
        uint8_t answer = 0;
        QList<QPair<uint8_t, QString>> refusals;
        // Further answer types that accept the request.
        QList<uint8_t> alsoAccepted;
        // Called with the answer that accepts or refuses the request, also
        // when it comes after its time: what the master confirmed.
        std::function<void(const Packet &)> answered;
        // A request answered in rounds (a log read entry by entry): called
        // with each accepting answer in time, before `answered`; the request
        // it gives goes next in the same step, each round with its own time;
        // an empty one ends the step.
        std::function<QByteArray(const Packet &)> next;

        static Step sendData(const QString &name, const QByteArray &payload);
        static Step direct(const QString &name, const QByteArray &request, uint8_t answer);
    };
    // Sends the steps to every device in order (see above) and reports on them.
    static CommandReport *run(const QString &command, const QList<DeviceItem *> &devices, const QList<Step> &steps);
    // Whom a command goes to when it is no device item (a window of the
    // master's that sends through a signal of its own): its name in the
    // texts and how its requests leave. It takes requests of its own only;
    // a step through the radio command queue is not sent to it. Gone, it is
    // sent nothing more.
    struct Target
    {
        using Send = std::function<void(const QByteArray &, const ResponseCb &)>;
        Target(QObject *object, const QString &name, const Send &send) : object(object), name(name), send(send) {}

        QPointer<QObject> object;
        QString name;
        Send send;
    };
    static CommandReport *run(const QString &command, const Target &target, const QList<Step> &steps);
    // Says at once that the command was not sent, and why; returns the text.
    static QString refuse(const QString &command, const QString &reason);
    // How long a request of its own waits for its answer (6000 ms: longer
    // than the links wait before they give the master up).
    static void setAnswerTimeout(int milliseconds);
    static int answerTimeout();
    // Says something done to the devices that sends nothing, in the status
    // feed only: %1 in `text` stands for the devices' names.
    static void say(const QString &text, const QList<DeviceItem *> &devices);

    // A device in the texts: DeviceItem::shownName().
    // The names of devices, all of them up to three, else their count.
    static QString namesText(const QStringList &names);
    // Why the master refused a request, from its refusal (isRefusal).
    static QString refusalText(uint8_t reply);

    QString command() const { return m_command; }
    QString text() const { return m_text; }
    bool isFinished() const { return m_finished; }
    // Some device's command was refused, timed out or not sent.
    bool hasFailures() const;
    // Calls `show` with the report's text now and at every change while
    // `context` lives; `finished` is true with its last text.
    using Follower = std::function<void(const QString &text, bool failed, bool finished)>;
    void follow(QObject *context, const Follower &show);
    // Ends the report before all its answers: nothing more is sent, a late
    // answer to a round of a chain is not taken, and it says it was stopped.
    void stop();

    // While one lives, the reports of a command (and what is said of a text)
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
        QList<QPair<QString, QStringList>> m_said; // text, names
    };

signals:
    // The text of the report has changed: sent, then its outcome.
    void changed(const QString &text, bool failed);
    void finished(const QString &text, bool failed);

private:
    explicit CommandReport(const QString &command);
    using Steps = QList<Step>;
    static CommandReport *gathered(const QString &command);
    void add(const QList<Target> &targets, const Steps &steps);
    void runStep(const Target &target, const Steps &steps, int index);
    void sendDirect(const Target &target, const Steps &steps, int index, const QByteArray &request);
    void sendRound(const Target &target, const Steps &steps, int index, const QByteArray &request, quint64 token);
    void record(const QString &name, int outcome, uint8_t reply, const Steps &steps, int index);
    QString failureDetail(const QString &what, const Steps &steps, int index) const;
    static QString stepNames(const Steps &steps, int from);
    void release();
    void finishWhenDone();
    void show(const QString &text, bool failed);
    QString outcomeText() const;

    QString m_command;
    QString m_text;
    QStringList m_sentTo;
    QStringList m_accepted;
    QList<QPair<QString, QStringList>> m_refused;  // reason, names
    QList<QPair<QString, QStringList>> m_timedOut; // detail, names
    QList<QPair<QString, QStringList>> m_notSent;  // detail (may be empty), names
    QHash<quint64, QTimer *> m_waiting; // requests of its own still waiting for their answer, by token
    quint64 m_lastToken = 0;
    int m_pending = 0;
    int m_holds = 0;
    bool m_finished = false;
};
