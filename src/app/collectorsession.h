#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>
#include <QTimer>

#include <functional>

class DeviceInfoCollector;
class MeasurementFileNotices;
class QStatusBar;
class QWidget;
namespace Notices {
class Question;
}

// The measurement collector's own thread while a master is connected: the
// session database opened when the thread starts and removed when it ends,
// and what the collector reports about its files told in the status bar.
//
// A session ends at once while its file takes values. When values wait that
// no file takes, every way out (the session's end at a disconnect, the
// window's close, a restart) asks the user first, the same way: record them
// into a file of their choice, wait until the session file takes them, or
// go on without them. The way out then goes on once they are recorded.
// The end that follows the master's (a disconnect, a lost link, a restart)
// asks without waiting for the answer; the ways out the user takes (the
// window's close, a restart of the program) ask before they go on.
class CollectorSession : public QObject
{
    Q_OBJECT
public:
    // The collector stays the caller's; it must outlive the session's end().
    CollectorSession(DeviceInfoCollector *collector, QStatusBar *statusBar, QObject *parent = nullptr);

    // Moves the collector into the thread and starts it, once; then the
    // default tables. Beginning again adds no second connection, and goes on
    // with a session whose end waits (its question, still open, closes); a
    // way out put off still comes once the values are recorded.
    void begin();
    // Ends the thread: the session file is removed and nothing more is
    // recorded into it. When values are not recorded it asks and returns
    // false at once: the session ends once the user goes on without them,
    // or by itself once they are recorded into a file or the session file.
    bool end();
    // A way out of the program (the window's close, a restart) asks as end()
    // does: true when it may go on now; false when the user records or
    // waits: `proceed` then runs once the values are recorded (the way out
    // asked for last).
    bool mayLeave(std::function<void()> proceed);
    // mayLeave() for `window` that closes: it is closed again then.
    bool mayEnd(QWidget *window);
    // Ends without asking: what waits then goes into the file the user
    // chose for it, or is dropped (and logged).
    void endNow();
    bool isRunning() const { return thread.isRunning(); }
    // How often a put-off end looks whether the values are recorded.
    void setWaitInterval(int ms) { waitPoll.setInterval(ms); }

private:
    enum class Asking { Blocking, Later };
    // true: the way out may go on now (nothing waits, or the user goes on
    // without them); false: the user records or waits, or (Later) the
    // answer comes later and decides then.
    bool ask(Asking how);
    // Acts on the answer (the position of the choice) for `count` values;
    // true when the way out may go on now.
    bool answer(int choice, int count);
    // The question asked Later closes unanswered.
    void dropQuestion();
    void finish();
    void checkRecorded();
    // The put-off end and way out go on.
    void goOn();
    void onRecorded(const QString &path);
    void onNotRecorded(const QString &path, const QString &reason);

    DeviceInfoCollector *collector;
    QStatusBar *statusBar;
    MeasurementFileNotices *notices;
    QThread thread;
    QTimer waitPoll;
    // The user chose to go on without the values.
    bool dropChosen = false;
    // The question is open: a way out asked for meanwhile waits for its answer.
    bool asking = false;
    QPointer<Notices::Question> question;
    // The file the user chose for the values, and whether it took them:
    // what comes meanwhile goes there too when the session ends.
    QString recordInto;
    bool recordedInto = false;
    // How many waited when the user chose, for the word once they are in.
    int waitedFor = 0;
    // Why the chosen file did not take them, said when asking again.
    QString failure;
    // An end put off until the values are recorded, and a way out to take then.
    bool endPutOff = false;
    std::function<void()> leaveAfter;
};
