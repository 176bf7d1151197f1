#include "commandreport.h"

#include "deviceitem.h"
#include "packet.h"
#include "senddatamanager.h"

#include <QDebug>

#include <algorithm>

namespace {
CommandReport::Gathering *currentGathering = nullptr;
} // namespace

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

CommandFeed *CommandFeed::instance()
{
    static CommandFeed *feed = new CommandFeed;
    return feed;
}

void CommandFeed::show(const QString &text, bool failed)
{
    emit reported(text, failed);
}

CommandReport::Gathering::Gathering() : m_previous(currentGathering)
{
    currentGathering = this;
}

CommandReport::Gathering::~Gathering()
{
    currentGathering = m_previous;
    for (const auto &notice : qAsConst(m_notices))
        CommandFeed::instance()->show(notice.first.arg(namesText(notice.second)), false);
    for (const QPointer<CommandReport> &report : qAsConst(m_reports))
        if (report)
            report->release();
}

CommandReport::CommandReport(const QString &command) : QObject(CommandFeed::instance()), m_command(command) {}

CommandReport *CommandReport::send(const QString &command, const QList<DeviceItem *> &devices,
                                   const QByteArray &payload)
{
    CommandReport *report = nullptr;
    if (currentGathering) {
        for (const QPointer<CommandReport> &gathered : qAsConst(currentGathering->m_reports))
            if (gathered && gathered->m_command == command)
                report = gathered;
        if (!report) {
            report = new CommandReport(command);
            // Held until the gathering ends: quick answers do not end it early.
            ++report->m_holds;
            currentGathering->m_reports << report;
        }
    } else {
        report = new CommandReport(command);
    }
    const QPointer<CommandReport> guard(report);
    report->add(devices, payload);
    return guard;
}

void CommandReport::notice(const QString &text, const QList<DeviceItem *> &devices)
{
    QStringList names;
    for (const DeviceItem *device : devices)
        if (device)
            names << device->shownName();
    if (names.isEmpty())
        return;
    if (!currentGathering) {
        CommandFeed::instance()->show(text.arg(namesText(names)), false);
        return;
    }
    for (auto &notice : currentGathering->m_notices) {
        if (notice.first == text) {
            notice.second << names;
            return;
        }
    }
    currentGathering->m_notices.append({text, names});
}

QString CommandReport::namesText(const QStringList &names)
{
    if (names.size() <= 3)
        return names.join(QStringLiteral(", "));
    return tr("%1 devices").arg(names.size());
}

bool CommandReport::hasFailures() const
{
    return !m_refused.isEmpty() || !m_timedOut.isEmpty() || !m_notSent.isEmpty();
}

void CommandReport::add(const QList<DeviceItem *> &devices, const QByteArray &payload)
{
    // The answers may come while the payload is handed over.
    ++m_holds;
    QList<DeviceItem *> targets;
    for (DeviceItem *device : devices)
        if (device)
            targets << device;
    for (DeviceItem *device : qAsConst(targets))
        m_sentTo << device->shownName();
    m_pending += targets.size();
    if (!targets.isEmpty())
        show(tr("%1: sent to %2, waiting for the master's answer...").arg(m_command, namesText(m_sentTo)), false);
    for (DeviceItem *device : qAsConst(targets)) {
        const QPointer<CommandReport> self(this);
        const QString name = device->shownName();
        SendDataManager::instance()->enqueue(
            {device}, payload, [self, name](QObject *, SendDataManager::Outcome outcome, uint8_t reply) {
                if (self)
                    self->record(name, int(outcome), reply);
            });
    }
    release();
}

void CommandReport::record(const QString &name, int outcome, uint8_t reply)
{
    --m_pending;
    switch (SendDataManager::Outcome(outcome)) {
    case SendDataManager::Outcome::Answered:
        m_accepted << name;
        break;
    case SendDataManager::Outcome::Refused: {
        const QString reason = refusalText(reply);
        auto it = std::find_if(m_refused.begin(), m_refused.end(),
                               [&](const QPair<QString, QStringList> &r) { return r.first == reason; });
        if (it == m_refused.end())
            m_refused.append({reason, {name}});
        else
            it->second << name;
        break;
    }
    case SendDataManager::Outcome::TimedOut:
        m_timedOut << name;
        break;
    case SendDataManager::Outcome::NotSent:
        m_notSent << name;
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
    if (m_finished || m_holds > 0 || m_pending > 0)
        return;
    m_finished = true;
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
    QStringList parts;
    if (!m_accepted.isEmpty())
        parts << tr("accepted by the master for %1").arg(namesText(m_accepted));
    for (const auto &refused : m_refused)
        parts << tr("refused by the master for %1 (%2)").arg(namesText(refused.second), refused.first);
    if (!m_timedOut.isEmpty())
        parts << tr("no answer from the master for %1 (timed out)").arg(namesText(m_timedOut));
    if (!m_notSent.isEmpty())
        parts << tr("not sent to %1").arg(namesText(m_notSent));
    return tr("%1: %2").arg(m_command, parts.join(QStringLiteral("; ")));
}

void CommandReport::show(const QString &text, bool failed)
{
    m_text = text;
    emit changed(text, failed);
    CommandFeed::instance()->show(text, failed);
}
