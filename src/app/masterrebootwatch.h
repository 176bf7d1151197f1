#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

class Connection;
class ConnectionOwner;
class HubroItem;
class ProgressWidget;

// The wait for a master that reboots: after a firmware update, a restart or a
// flash erase. It shows the closable waiting window, ends when the master is
// back or the connection gives it up, says "No response from device" when the
// time runs out, and lets the user give the wait up.
class MasterRebootWatch : public QObject
{
    Q_OBJECT
public:
    // The master awaited is the one of the current connection of
    // `connections`, whose restarts it waits for and whose return or loss
    // ends the wait; `waitWindow` answers the waiting window, a new one when
    // the last was closed.
    MasterRebootWatch(const ConnectionOwner *connections, std::function<ProgressWidget *()> waitWindow,
                      QObject *parent = nullptr);

    // How long the master may take to come back after a firmware update
    // before it counts as lost: by master type and hardware byte.
    static int reconnectTimeoutAfterUpdate(int type, int hardwareByte);
    // How much longer than the reconnect time-out the master is waited for
    // before it counts as not back (2000 ms). Tests shorten it.
    static void setWaitMargin(int ms);
    // The reconnect time-out of the reboot that completes a flash erase
    // (180000 ms). Tests shorten it.
    static void setEraseReconnectTimeout(int ms);
    static int eraseReconnectTimeout();

    bool isWaiting() const { return timer.isActive(); }
    // Whether this watch tells the end of a link that `connection` loses: it
    // waits for the connection's rebooted master, or said that it is not
    // back, and no master connected since. Then nothing else need tell it.
    bool tellsEndOf(const Connection *connection) const;

public slots:
    // The master of the current connection was updated: the connection
    // restarts it and the window waits.
    void waitForUpdatedMaster(int type);
    // The master started to erase its flash: it reboots and is waited for.
    void waitForErasedMaster(HubroItem *master);
    // The connection's restart report: reconnectTimeout + the margin to wait.
    void onMasterRestarted(int reconnectTimeout);
    // Ends the wait: the master is back, or the connection gave it up (said
    // at once).
    void onMasterBackOrGone(bool back);
    // The user gave the wait up.
    void cancel();
    // Ends the wait without a word (the window goes).
    void stop();
    // The device was closed: the wait ends without a word, and its waiting
    // window goes.
    void leave();

signals:
    // For the status bar: shown for `timeout` ms; an empty text clears it.
    void statusMessage(const QString &text, int timeout);
    // The user gave the wait up: the device is to be closed and its
    // reconnection stopped, so that another device can be opened.
    void givenUp();
    // The master is not back (already said): another device may be opened.
    void notBack();

private:
    void endUpdateWait();
    // Shows the closable waiting window of that wait: its stop gives the wait
    // up. `warningTitle` heads the warning when the master does not come back.
    void showReconnectWait(const QString &title, const QString &text, const QString &warningTitle);
    // Times the wait for the master of the current connection.
    void awaitRebootedMaster(int reconnectTimeout);
    void reportMasterNotBack();
    void onTimeout();

    Connection *currentConnection() const;

    const ConnectionOwner *connections;
    std::function<ProgressWidget *()> waitWindow;
    // Runs while a rebooted master is awaited on waitedConnection.
    QTimer timer;
    QPointer<Connection> waitedConnection;
    // The handlers of the wait with its own window (after a firmware update
    // or a restart); they go when the wait ends.
    QList<QMetaObject::Connection> updateWaitHandlers;
    // The title of the no-response warning: the operation the wait belongs to.
    QString warningTitle;
    // Why the awaited master's link was lost, when its connection said so.
    QString lostCause;
    // The awaited master was said not to be back, and no master connected since.
    bool notBackTold = false;
};
