/*
 * Tracks one user command across the devices it goes to and turns their answers into one status
 * text. run() builds a target for each device and adds them to a report. Each target walks the
 * list of steps on its own: a payload step goes through SendDataManager, and a direct step goes
 * through the device's own packet signal, with a timer for each request chain. A hold count keeps
 * the report open while steps are being handed over or a Gathering is alive, and a pending count
 * keeps it open while targets have not ended. When both counts reach zero, finishWhenDone() shows
 * the summary and schedules deletion. A Gathering, stacked through currentGathering, merges
 * reports for the same command and say() texts made inside its scope.
 */
#include "commandreport.h"

#include "deviceitem.h"
#include "packet.h"
#include "senddatamanager.h"
#include "statusfeed.h"

#include <QDebug>
#include <QTimer>

#include <algorithm>

namespace {
// The innermost live Gathering, or null outside any.
CommandReport::Gathering *currentGathering = nullptr;
// The wait in milliseconds for each direct request, shared by all reports.
int answerWait = 6000;

// Adds `name` to the group of `key`, made when missing.
void addTo(QList<QPair<QString, QStringList>> &groups, const QString &key, const QString &name)
{
    auto it = std::find_if(groups.begin(), groups.end(),
                           [&](const QPair<QString, QStringList> &group) { return group.first == key; });
    if (it == groups.end())
        groups.append({key, {name}});
    else
        it->second << name;
}
} // namespace

CommandReport::Step CommandReport::Step::sendData(const QString &name, const QByteArray &payload)
{
    Step step;
    step.name = name;
    step.payload = payload;
    return step;
}

CommandReport::Step CommandReport::Step::direct(const QString &name, const QByteArray &request, uint8_t answer)
{
    Step step;
    step.name = name;
    step.request = request;
    step.answer = answer;
    return step;
}

void CommandReport::setAnswerTimeout(int milliseconds)
{
    answerWait = milliseconds;
}

int CommandReport::answerTimeout()
{
    return answerWait;
}

QString CommandReport::refuse(const QString &command, const QString &reason)
{
    const QString text = tr("%1: not sent, %2").arg(command, reason);
    qWarning().noquote() << text;
    StatusFeed::tell(text, true);
    return text;
}

QString CommandReport::refusalText(uint8_t reply)
{
    switch (reply) {
    case PT_PASSWORD_ACCESS_DENIED:
        return tr("access denied: log in with the master's password");
    case PT_UNKNOWN_REQ_ERROR:
        return tr("the master does not know this command");
    default:
        return tr("error %1").arg(QString::fromLatin1(packetTypeName(reply)));
    }
}

CommandReport::Gathering::Gathering() : m_previous(currentGathering)
{
    currentGathering = this;
}

CommandReport::Gathering::~Gathering()
{
    currentGathering = m_previous;
    // Each text is filled with all the names collected for it, so a message repeated for many
    // devices shows once.
    for (const auto &said : qAsConst(m_said))
        StatusFeed::tell(said.first.arg(namesText(said.second)));
    // This releases the gathering's hold, so a report whose targets have all ended finishes here.
    for (const QPointer<CommandReport> &report : qAsConst(m_reports))
        if (report)
            report->release();
}

CommandReport::CommandReport(const QString &command) : QObject(StatusFeed::instance()), m_command(command) {}

CommandReport *CommandReport::send(const QString &command, const QList<DeviceItem *> &devices,
                                   const QByteArray &payload)
{
    return run(command, devices, {Step::sendData(QString(), payload)});
}

CommandReport *CommandReport::gathered(const QString &command)
{
    // Outside a gathering, each call gets a report of its own.
    if (!currentGathering)
        return new CommandReport(command);
    for (const QPointer<CommandReport> &report : qAsConst(currentGathering->m_reports))
        if (report && report->m_command == command)
            return report;
    auto *report = new CommandReport(command);
    // Held until the gathering ends: quick answers do not end it early.
    ++report->m_holds;
    currentGathering->m_reports << report;
    return report;
}

CommandReport *CommandReport::run(const QString &command, const QList<DeviceItem *> &devices, const QList<Step> &steps)
{
    QList<Target> targets;
    for (DeviceItem *device : devices) {
        if (!device)
            continue;
        const QPointer<DeviceItem> guard(device);
        // The sender holds only a guard, so a device destroyed later is simply not sent to.
        targets << Target{device, device->shownName(), [guard](const QByteArray &request, const ResponseCb &cb) {
                              if (guard)
                                  emit guard->sendPacket(request, cb);
                          }};
    }
    CommandReport *report = gathered(command);
    const QPointer<CommandReport> guard(report);
    // add() may already have finished the report if every answer came at once; the report is then
    // deleted later, not here.
    report->add(targets, steps);
    return guard;
}

CommandReport *CommandReport::run(const QString &command, const Target &target, const QList<Step> &steps)
{
    CommandReport *report = gathered(command);
    const QPointer<CommandReport> guard(report);
    // A target whose object is already gone adds nothing.
    report->add(target.object ? QList<Target>{target} : QList<Target>{}, steps);
    return guard;
}

void CommandReport::say(const QString &text, const QList<DeviceItem *> &devices)
{
    QStringList names;
    for (const DeviceItem *device : devices)
        if (device)
            names << device->shownName();
    if (names.isEmpty())
        return;
    if (!currentGathering) {
        StatusFeed::tell(text.arg(namesText(names)));
        return;
    }
    // For the same template text, the new names join those already said.
    for (auto &said : currentGathering->m_said) {
        if (said.first == text) {
            said.second << names;
            return;
        }
    }
    currentGathering->m_said.append({text, names});
}

QString CommandReport::namesText(const QStringList &names)
{
    // Up to three names are listed; five names give "5 devices".
    if (names.size() <= 3)
        return names.join(QStringLiteral(", "));
    return tr("%1 devices").arg(names.size());
}

bool CommandReport::hasFailures() const
{
    return !m_refused.isEmpty() || !m_timedOut.isEmpty() || !m_notSent.isEmpty();
}

void CommandReport::add(const QList<Target> &targets, const Steps &steps)
{
    // The answers may come while the steps are handed over.
    ++m_holds;
    // m_sentTo spans every add() to this report, so the waiting text names all devices so far.
    for (const Target &target : targets)
        m_sentTo << target.name;
    // Pending rises before any step runs, so an answer that arrives during handover cannot bring
    // it to 0 early.
    m_pending += targets.size();
    if (!targets.isEmpty())
        show(tr("%1: sent to %2, waiting for the master's answer...").arg(m_command, namesText(m_sentTo)), false);
    for (const Target &target : targets)
        runStep(target, steps, 0);
    // This drops add()'s own hold; if every target was answered synchronously, the report finishes
    // here.
    release();
}

void CommandReport::runStep(const Target &target, const Steps &steps, int index)
{
    if (m_finished)
        return; // stopped: nothing more is sent
    // An index past the last step means every step was accepted.
    if (index >= steps.size()) {
        record(target.name, int(SendDataManager::Outcome::Answered), 0, steps, index);
        return;
    }
    if (!target.object) {
        record(target.name, int(SendDataManager::Outcome::NotSent), 0, steps, index);
        return;
    }
    // A step with a request goes to the device directly; otherwise its payload goes through the
    // queue.
    if (!steps.at(index).request.isEmpty()) {
        sendDirect(target, steps, index, steps.at(index).request);
        return;
    }
    const QPointer<DeviceItem> device = qobject_cast<DeviceItem *>(target.object.data());
    if (!device) {
        qWarning().noquote() << QStringLiteral("%1: a queued payload for %2, which is no device").arg(m_command, target.name);
        record(target.name, int(SendDataManager::Outcome::NotSent), 0, steps, index);
        return;
    }
    const QPointer<CommandReport> self(this);
    // The callback reaches the report through a guard. Only Answered moves on to the next step;
    // any other outcome ends this target at this step with that outcome.
    SendDataManager::instance()->enqueue(
        {device.data()}, steps.at(index).payload,
        [self, target, steps, index](QObject *, SendDataManager::Outcome outcome, uint8_t reply) {
            if (!self)
                return;
            if (outcome == SendDataManager::Outcome::Answered)
                self->runStep(target, steps, index + 1);
            else
                self->record(target.name, int(outcome), reply, steps, index);
        });
}

void CommandReport::sendDirect(const Target &target, const Steps &steps, int index, const QByteArray &request)
{
    const quint64 token = ++m_lastToken;
    // There is one timer per chain of rounds, kept in m_waiting under the token. While it is
    // listed there, the chain is still waiting.
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    const QString name = target.name;
    connect(timer, &QTimer::timeout, this, [this, token, name, steps, index] {
        // take() means a timeout that fires after the answer removed the timer records nothing.
        if (QTimer *waiting = m_waiting.take(token)) {
            waiting->deleteLater();
            record(name, int(SendDataManager::Outcome::TimedOut), 0, steps, index);
        }
    });
    m_waiting.insert(token, timer);
    timer->start(answerWait);
    sendRound(target, steps, index, request, token);
}

void CommandReport::sendRound(const Target &target, const Steps &steps, int index, const QByteArray &request,
                              quint64 token)
{
    const QPointer<CommandReport> self(this);
    target.send(request, [self, target, token, steps, index](const Packet &reply) {
        const Step &step = steps.at(index);
        const uint8_t type = packetTypeOf(reply);
        // The step's answer or an alsoAccepted type counts as accepted. Listed refusals and
        // isRefusal() types still end the request; any other type is left alone.
        const bool accepted = type == step.answer || step.alsoAccepted.contains(type);
        const bool listed = std::any_of(step.refusals.cbegin(), step.refusals.cend(),
                                        [type](const QPair<uint8_t, QString> &r) { return r.first == type; });
        if (!accepted && !listed && !isRefusal(type))
            return false;
        QTimer *waiting = self ? self->m_waiting.value(token) : nullptr;
        // A chain ended (answered late, or stopped) takes no more rounds.
        if (!waiting && step.next)
            return false;
        // The next round leaves before this answer is taken in, with a time of its own.
        QByteArray next;
        if (waiting && accepted && step.next && target.object)
            next = step.next(reply);
        // Another round restarts the same timer, so each round gets a full answerWait.
        if (!next.isEmpty()) {
            waiting->start(answerWait);
            self->sendRound(target, steps, index, next, token);
        } else if (waiting) {
            // Removing the timer ends the wait, so it cannot also record a timeout.
            self->m_waiting.remove(token);
            waiting->deleteLater();
        }
        // What the master confirmed holds even when the report gave up waiting.
        const bool taken = waiting || (target.object && step.answered);
        if (target.object && step.answered)
            step.answered(reply);
        // A late answer, or one that led to another round, records no result for the target here.
        if (!waiting || !next.isEmpty())
            return taken;
        if (accepted)
            self->runStep(target, steps, index + 1);
        else
            self->record(target.name, int(SendDataManager::Outcome::Refused), type, steps, index);
        return true;
    });
}

void CommandReport::follow(QObject *context, const Follower &show)
{
    // A follower that joins late gets the current text at once. After the report has finished, it
    // gets the final text and nothing is connected.
    show(m_text, m_finished && hasFailures(), m_finished);
    if (m_finished)
        return;
    // The connections go through `context`, so they end when the follower's object is destroyed.
    connect(this, &CommandReport::changed, context, [this, show](const QString &text, bool failed) {
        // The last text comes with finished().
        if (!m_finished)
            show(text, failed, false);
    });
    connect(this, &CommandReport::finished, context,
            [show](const QString &text, bool failed) { show(text, failed, true); });
}

void CommandReport::stop()
{
    if (m_finished)
        return;
    // With m_finished set, record() and runStep() do nothing more, so answers still on their way
    // are dropped.
    m_finished = true;
    for (QTimer *timer : qAsConst(m_waiting)) {
        timer->stop();
        timer->deleteLater();
    }
    m_waiting.clear();
    deleteLater();
    // A report that sent nothing ends silently.
    if (m_sentTo.isEmpty())
        return;
    const QString text = tr("%1: stopped").arg(m_command);
    qInfo().noquote() << text;
    show(text, false);
    emit finished(text, false);
}

QString CommandReport::failureDetail(const QString &what, const Steps &steps, int index) const
{
    // A command of one step keeps the plain texts.
    if (steps.size() < 2 || index >= steps.size())
        return what;
    // For steps "the repeater's choice" and "the reboot", a time-out at the first step gives "the
    // repeater's choice: timed out; the reboot not sent".
    const QString detail = tr("%1: %2").arg(steps.at(index).name, what);
    const QString unsent = stepNames(steps, index + 1);
    //: %2: the steps left, as "the reboot" or "the repeater's choice, the reboot": word
    //: it so that no other word has to agree with them.
    return unsent.isEmpty() ? detail : tr("%1; %2 not sent").arg(detail, unsent);
}

QString CommandReport::stepNames(const Steps &steps, int from)
{
    QStringList names;
    for (int index = from; index < steps.size(); ++index)
        names << steps.at(index).name;
    return names.join(QStringLiteral(", "));
}

void CommandReport::record(const QString &name, int outcome, uint8_t reply, const Steps &steps, int index)
{
    if (m_finished)
        return;
    --m_pending;
    switch (SendDataManager::Outcome(outcome)) {
    case SendDataManager::Outcome::Answered:
        m_accepted << name;
        break;
    case SendDataManager::Outcome::Refused: {
        QString reason;
        // The step's own reason for this reply wins over the general text; if several match, the
        // last one counts.
        for (const auto &refusal : steps.value(index).refusals)
            if (refusal.first == reply)
                reason = refusal.second;
        if (reason.isEmpty())
            reason = refusalText(reply);
        addTo(m_refused, failureDetail(reason, steps, index), name);
        break;
    }
    case SendDataManager::Outcome::TimedOut:
        addTo(m_timedOut, failureDetail(tr("timed out"), steps, index), name);
        break;
    case SendDataManager::Outcome::NotSent:
        // Not even the first step: the plain text; else the steps left.
        addTo(m_notSent, index == 0 ? QString() : stepNames(steps, index), name);
        break;
    }
    finishWhenDone();
}

void CommandReport::release()
{
    --m_holds;
    finishWhenDone();
}

void CommandReport::finishWhenDone()
{
    // The report finishes only when no hold and no pending target is left.
    if (m_finished || m_holds > 0 || m_pending > 0)
        return;
    m_finished = true;
    // Deletion is deferred so that callers still on the stack can keep using the report.
    deleteLater();
    if (m_sentTo.isEmpty())
        return; // nothing was sent: nothing to tell
    const QString text = outcomeText();
    const bool failed = hasFailures();
    if (failed)
        qWarning().noquote() << text;
    else
        qInfo().noquote() << text;
    show(text, failed);
    emit finished(text, failed);
}

QString CommandReport::outcomeText() const
{
    // The parts come in this order: accepted, refused, timed out, not sent. For example, "Reboot:
    // accepted by the master for A, B; no answer from the master for C (timed out)".
    QStringList parts;
    if (!m_accepted.isEmpty())
        parts << tr("accepted by the master for %1").arg(namesText(m_accepted));
    for (const auto &refused : m_refused)
        parts << tr("refused by the master for %1 (%2)").arg(namesText(refused.second), refused.first);
    for (const auto &timedOut : m_timedOut)
        parts << tr("no answer from the master for %1 (%2)").arg(namesText(timedOut.second), timedOut.first);
    for (const auto &notSent : m_notSent)
        parts << (notSent.first.isEmpty()
                      ? tr("not sent to %1").arg(namesText(notSent.second))
                      : tr("not sent to %1 (%2)").arg(namesText(notSent.second), notSent.first));
    return tr("%1: %2").arg(m_command, parts.join(QStringLiteral("; ")));
}

void CommandReport::show(const QString &text, bool failed)
{
    m_text = text;
    emit changed(text, failed);
    // Every text shown also goes to the status feed, marked as failed or not.
    StatusFeed::tell(text, failed);
}
