#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The one status-feed line (statusfeed.h) of a job that serves devices one
// after the other: the outcomes of the devices done, grouped as command
// answers are (CommandReport::namesText), then what the job does now. While
// the job runs, the line stands (StatusFeed::stand): neither a menu's status
// tip nor another text wipes it. A text is told only when it changes; once
// finished, the line holds the outcome of every device as an ordinary text,
// is logged, and tells nothing more until the next begin().
class JobLine
{
public:
    JobLine() = default;
    JobLine(const JobLine &) = delete;
    JobLine &operator=(const JobLine &) = delete;
    // A line still standing goes with it.
    ~JobLine();

    // A new job: `header` opens every text ("header: ...").
    void begin(const QString &header);
    bool isOpen() const { return m_open; }

    // What the job does now.
    void show(const QString &state);
    // Tells the outcomes added since, before the state shown last.
    void refresh();
    // A device's outcome. `text` holds %1 for the names of the devices with
    // the same outcome, and %2 for `detail` where one is given.
    void add(const QString &text, const QString &detail, const QString &name, bool failed);
    // Tells the outcomes, `note` after them where given, and logs them.
    void finish(const QString &note = QString());

    QString text() const { return m_told; }

private:
    QString outcomes() const;
    // The running job's line, standing.
    void tell(const QString &text);
    // What the line stands under in the feed.
    QString key() const;

    struct Group
    {
        QString text;
        QString detail;
        QStringList names;
    };
    QString m_header;
    QString m_state;
    QList<Group> m_groups;
    QString m_told;
    bool m_failed = false;
    bool m_open = false;
};
