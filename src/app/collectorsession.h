#pragma once

#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimer>

class DeviceInfoCollector;
class MeasurementFileNotices;
class QStatusBar;
class QWidget;

// The measurement collector's own thread while a master is connected: the
// session database opened when the thread starts and removed when it ends,
// and what the collector reports about its files told in the status bar.
//
// A session ends at once while its file takes values. When values wait that
// no file takes, the user is asked first: record them into a file of their
// choice, wait until the session file takes them, or go on without them.
class CollectorSession : public QObject
{
    Q_OBJECT
public:
    // The collector stays the caller's; it must outlive the session's end().
    CollectorSession(DeviceInfoCollector *collector, QStatusBar *statusBar, QObject *parent = nullptr);

    // Moves the collector into the thread and starts it, once; then the
    // default tables. Beginning again adds no second connection, and goes on
    // with a session whose end waits.
    void begin();
    // Ends the thread: the session file is removed and nothing more is
    // recorded into it. Asks first when values are not recorded; false when
    // the user records them into a file or waits: the session then ends by
    // itself once they are recorded.
    bool end();
    // Asks as end() does, for `window` that closes: false when the user
    // records or waits; the window is closed again once they are recorded.
    bool mayEnd(QWidget *window);
    // Ends without asking; what waits then is dropped, and logged.
    void endNow();
    bool isRunning() const { return thread.isRunning(); }
    // How often a put-off end looks whether the values are recorded.
    void setWaitInterval(int ms) { waitPoll.setInterval(ms); }

private:
    // false: the user records or waits.
    bool ask();
    void finish();
    void checkRecorded();

    DeviceInfoCollector *collector;
    QStatusBar *statusBar;
    MeasurementFileNotices *notices;
    QThread thread;
    QTimer waitPoll;
    // The user chose to go on without the values.
    bool dropChosen = false;
    // An end put off until the values are recorded, and a window to close then.
    bool endPutOff = false;
    QPointer<QWidget> closeAfter;
};
