#pragma once

#include "connectiontypes.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class ConnectionOwner;
class WaitWidget;

// The expander that updates itself: the waiting window while it does, then
// the link closed and, after a pause, opened again at the same address,
// unless the user has opened something else meanwhile.
class ExpanderReconnect : public QObject
{
    Q_OBJECT
public:
    // `reopen` makes the connection anew with the master type it had.
    using Reopen = std::function<void(ConnectionType kind, const QString &address, MasterType type)>;
    // The expander reconnected is the master of the current connection of `connections`.
    ExpanderReconnect(const ConnectionOwner *connections, Reopen reopen, QObject *parent = nullptr);

    // How long the reconnection waits after closing the link (20000 ms).
    // Tests shorten it.
    static void setDelay(int ms);

    // Shows the waiting window once; its end closes and reopens the link.
    void waitForUpdate();
    // The connection reads the updated expander back by itself: the wait ends.
    void updateFinished();

private:
    // Closes the link after an expander update and opens it again.
    void reconnectAfterExpanderUpdate();

    const ConnectionOwner *connections;
    Reopen reopen;
    QPointer<WaitWidget> expanderUpdateWait;
};
