/*
 * Keeps one status-feed line for a job that serves devices in turn. begin() clears the line's
 * state and opens it. add() groups device outcomes. show() and refresh() join those outcomes with
 * the current state and make the line stand under a key taken from this object. finish() takes the
 * standing line down, tells the final text once as an ordinary text, and logs it. While the line
 * is closed, show(), refresh(), add() and finish() do nothing; tell() drops any line equal to the
 * one told last.
 */
#include "jobline.h"

#include "commandreport.h"
#include "statusfeed.h"

#include <QDebug>

JobLine::~JobLine()
{
    // finish() has already ended the standing line and cleared m_open, so only a job never
    // finished is taken down here.
    if (m_open)
        StatusFeed::endStanding(key());
}

void JobLine::begin(const QString &header)
{
    m_header = header;
    m_state.clear();
    m_groups.clear();
    m_told.clear();
    m_failed = false;
    m_open = true;
}

void JobLine::show(const QString &state)
{
    if (!m_open)
        return;
    m_state = state;
    const QString done = outcomes();
    // With no outcomes or no state, the other part shows alone and no "; " separator is added.
    if (done.isEmpty() || state.isEmpty())
        tell(done + state);
    else
        tell(done + QStringLiteral("; ") + state);
}

void JobLine::refresh()
{
    show(m_state);
}

void JobLine::add(const QString &text, const QString &detail, const QString &name, bool failed)
{
    if (!m_open)
        return;
    // Any one failed device marks the whole line as failed, and it stays so until the next
    // begin().
    m_failed = m_failed || failed;
    for (Group &group : m_groups) {
        // Outcomes with equal text and detail share one group. Two devices both added with "%1
        // timed out" and no detail give one group whose names list holds both devices.
        if (group.text == text && group.detail == detail) {
            group.names << name;
            return;
        }
    }
    m_groups.append({text, detail, {name}});
}

void JobLine::finish(const QString &note)
{
    if (!m_open)
        return;
    QString text = outcomes();
    if (!note.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral("; ")) + note;
    // The line stood while the job ran; its end is a text as any other.
    m_open = false;
    StatusFeed::endStanding(key());
    // m_told holds the final text, so text() returns it after the job ends.
    m_told = QStringLiteral("%1: %2").arg(m_header, text);
    StatusFeed::tell(m_told, m_failed);
    if (m_failed)
        qWarning().noquote() << m_told;
    else
        qInfo().noquote() << m_told;
}

QString JobLine::outcomes() const
{
    QStringList parts;
    for (const Group &group : m_groups) {
        const QString names = CommandReport::namesText(group.names);
        parts << (group.detail.isEmpty() ? group.text.arg(names) : group.text.arg(names, group.detail));
    }
    return parts.join(QStringLiteral("; "));
}

void JobLine::tell(const QString &text)
{
    const QString line = QStringLiteral("%1: %2").arg(m_header, text);
    // Telling an unchanged line would only repeat it in the feed.
    if (line == m_told)
        return;
    m_told = line;
    StatusFeed::stand(key(), line, m_failed);
}

QString JobLine::key() const
{
    // The object's address in hex tells apart the lines of JobLines alive at the same time.
    // stand() and endStanding() both use this key, so they address the same line.
    return QStringLiteral("job line %1").arg(quintptr(this), 0, 16);
}
