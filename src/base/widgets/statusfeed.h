#pragma once

#include <QObject>
#include <QString>

class QStatusBar;

// The one line feed of the program, which the main window shows in its status
// bar: every text of a command report (commandreport.h) and every notice and
// question (notices.h), one line each.
class StatusFeed : public QObject
{
    Q_OBJECT
public:
    static StatusFeed *instance();

    // Sends a text; `failed` where it reports a command that failed.
    static void tell(const QString &text, bool failed = false);
    // Says that a text told no longer holds (see ended).
    static void end(const QString &text);

    // Shows the texts in the status bar as they are told, and takes each away
    // again once it no longer holds, unless a newer text stands there.
    static void showIn(QStatusBar *bar);

signals:
    void told(const QString &text, bool failed);
    // A text told no longer holds: its question was answered or withdrawn
    // (what it asked about went), or its notice was withdrawn (its cause
    // went). Not while an open question or a standing notice says the same.
    // A notice the technician closed still holds.
    void ended(const QString &text);
};
