#pragma once

#include "diagnosticsrecords.h"

#include <QDockWidget>
#include <QFrame>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>
#include <optional>

class ConnectionOwner;
class DeviceItem;
class StatisticsManager;

namespace Ui {
class StatisticsDock;
}

// One device's radio statistics: reboots, link losses, packets sent and the
// share of packets repeated 1 to 8 times.
class StatisticsResultWidget : public QFrame
{
    Q_OBJECT
public:
    StatisticsResultWidget(DeviceItem *device, const statistics_t &stats, QWidget *parent = nullptr);
};

// The main window's dock "Radio statistics": follows a read run of
// StatisticsManager with a progress bar, a status line and one result frame
// per device whose statistics arrived, newest at the bottom; a device that
// gave none gets a frame saying why, and a run that ends early lists the
// devices it did not read. The status line ends saying whether devices failed.
// Frames, and a status line telling of failures, stay until Clear, the next
// run, or another master connecting. The run counts as going from its start until it finishes, is stopped or
// cut: a failed device does not end it.
class StatisticsDock : public QDockWidget
{
    Q_OBJECT
public:
    // Follows the manager given, else the process-wide one.
    explicit StatisticsDock(QWidget *parent = nullptr, StatisticsManager *manager = nullptr);
    ~StatisticsDock() override;

    bool isRunning() const { return m_running; }
    const QList<QWidget *> &results() const { return m_results; }

public slots:
    void onStarted(const QList<DeviceItem *> &devices);
    void onFinished(DeviceItem *device, const statistics_t &stats);
    void onFinished();
    void onFailed(DeviceItem *device, const QString &reason);
    // Stops the manager's run, when one is going.
    void stop();
    // Ends a running run that the connection took away; `reason` says how.
    void cut(const QString &reason);
    void clearList();
    void resetProgress();
    // Follows the owner of the current connection, once: a lost link cuts
    // the running run, saying so.
    void followConnections(const ConnectionOwner *connections);
    // A master connected: the results shown are of the master with this
    // serial number. Another master's go, with a failure told in the status
    // line; the same master's (back after a restart) stay.
    void followMaster(quint32 serialNumber);

signals:
    void getStatistics();

private:
    void addResult(QWidget *frame);
    void addFailure(const QString &title, const QString &text);
    // Ends the run early: the manager stops, the devices not read are listed.
    void endEarly(const QString &message, const QString &notReadReason, bool cut);
    // The status line; a failure's is red and outlives resetProgress.
    void showStatus(const QString &message, bool failed);

    StatisticsManager *m_manager;
    QList<QWidget *> m_results;
    bool m_running = false;
    // Of the running (or last) run: the devices not yet done, by the names
    // taken when it started (an item may go before the run ends).
    QList<QPair<DeviceItem *, QString>> m_pending;
    int m_total = 0;
    int m_failures = 0;
    // The status line tells of failures: kept by resetProgress.
    bool m_failureShown = false;
    // The master whose results are shown, once one has connected.
    std::optional<quint32> m_master;
    std::unique_ptr<Ui::StatisticsDock> ui;
};
