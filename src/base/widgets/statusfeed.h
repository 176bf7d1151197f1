#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

class QStatusBar;

// The one line feed of the program, which the main window shows in its status
// bar: every text of a command report (commandreport.h) and every notice and
// question (notices.h), one line each. A line that stands (a job under way, a
// state of the master) stays on screen until it is ended, where a menu's
// status tip or a newer text does not wipe it.
class StatusFeed : public QObject
{
    Q_OBJECT
public:
    static StatusFeed *instance();

    // Sends a text; `failed` where it reports a command that failed.
    static void tell(const QString &text, bool failed = false);
    // Says that a text told no longer holds (see ended).
    static void end(const QString &text);

    // Tells a line that stands under `key` until endStanding(key); telling
    // the key again replaces its line. It is told as any text (told) as well.
    static void stand(const QString &key, const QString &text, bool failed = false);
    // The line under `key` stands no longer; nothing when none stands there.
    static void endStanding(const QString &key);
    // The lines standing, oldest key first: key and text.
    static QList<QPair<QString, QString>> standing();

    // Shows the texts in the status bar as they are told, and takes each away
    // again once it no longer holds, unless a newer text stands there. The
    // standing lines show in a permanent label of the bar of their own
    // ("lblStandingLine"), one after the other, cut short with "..." as a
    // whole where the bar is too narrow (the full text as its tool tip); a
    // text told that stands there is not shown a second time.
    static void showIn(QStatusBar *bar);

signals:
    void told(const QString &text, bool failed);
    // A text told no longer holds: its question was answered or withdrawn
    // (what it asked about went), or its notice was withdrawn (its cause
    // went). Not while an open question or a standing notice says the same.
    // A notice the technician closed still holds.
    void ended(const QString &text);
    // The line standing under `key` is now `text`; empty when it ended.
    void standingChanged(const QString &key, const QString &text);

private:
    QList<QPair<QString, QString>> m_standing;
};
