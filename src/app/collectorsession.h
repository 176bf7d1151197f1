#pragma once

#include <QObject>
#include <QThread>

class DeviceInfoCollector;
class MeasurementFileNotices;
class QStatusBar;

// The measurement collector's own thread while a master is connected: the
// session database opened when the thread starts and removed when it ends,
// and what the collector reports about its files told in the status bar.
class CollectorSession : public QObject
{
    Q_OBJECT
public:
    // The collector stays the caller's; it must outlive the session's end().
    CollectorSession(DeviceInfoCollector *collector, QStatusBar *statusBar, QObject *parent = nullptr);

    // Moves the collector into the thread and starts it, once; then the
    // default tables. Beginning again adds no second connection.
    void begin();
    // Ends the thread: the session file is removed and nothing more is
    // recorded into it.
    void end();
    bool isRunning() const { return thread.isRunning(); }

private:
    DeviceInfoCollector *collector;
    MeasurementFileNotices *notices;
    QThread thread;
};
