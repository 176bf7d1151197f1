#pragma once

#include "connectiontypes.h"
#include "firmwaretypes.h"

#include <QObject>

class Connection;
class DeviceItem;
class HubroItem;

// Owner of the program's one current connection: it holds it, tells who
// asks which one it is, and deletes it when the next one takes its place.
// It tells the connection's life as its own signals, so that whoever follows
// it needs no wiring per connection: what the current connection says is
// relayed, and nothing a connection says arrives once it is no longer current.
// Listeners of one signal are told in the order they connected. The
// process-wide users (ConnectionUsers) are told of a master that connects
// before the listeners, so that they send through its link before anyone acts
// on it, and of a master or a device that goes after them.
class ConnectionOwner : public QObject
{
    Q_OBJECT
public:
    explicit ConnectionOwner(QObject *parent = nullptr);
    // Deletes the current connection, which ends its link.
    ~ConnectionOwner() override;

    // The current connection; null when none.
    Connection *current() const { return connection; }
    // A master of the current connection is connected (not rebooting, not gone).
    bool hasMaster() const { return masterHeld; }

    // A new connection of the kind, without parent: a live one for Serial,
    // Kastrel and Bluetooth, else the offline kind's; null for none.
    static Connection *make(ConnectionType kind);

    // `next` (owned from now on; null for none) becomes the current
    // connection, once the one before is forgotten and deleted. A master of
    // the one before that is still connected goes first (masterGone).
    void replace(Connection *next);
    void drop() { replace(nullptr); }
    // The holder leaves the connected master without its connection saying
    // so (the window closes, or leaves it before dropping the connection):
    // masterGone, as when the master goes. Nothing while none is connected.
    void letMasterGo();

signals:
    // Another connection is current (null: none); the one before is gone.
    void changed(Connection *current);

    // The master and the devices the current connection reports, relayed.
    void masterUpdating();
    void masterUpdateFailed(const QString &why);
    void masterConnected(HubroItem *master);
    void masterDisconnected();
    void masterRestarted(int reconnectTimeout);
    void deviceConnected(DeviceItem *device);
    // The device is out of the connection already; it is deleted later.
    void deviceRemoved(DeviceItem *device);
    void deviceStateChanged(ConnectionState newState);
    void masterCoreUpdateProgress(FirmwareUploadTypes::uploadStatus_t state, int percent);
    void startUpload();
    // The current connection's link was lost: told before the master's end
    // (masterGone, masterDisconnected), which follows by itself.
    void connectionLost();

    // The master and its devices are to be let go (they are deleted later):
    // told before masterDisconnected and masterRestarted are relayed
    // (`rebooting` for the latter), so that whatever keeps them has let them
    // go before anyone shows or asks anything; and by replace() and
    // letMasterGo() for a master still connected.
    void masterGone(bool rebooting);

private:
    void follow(Connection *followed);
    void onMasterConnected(HubroItem *master);
    void tellMasterGone(bool rebooting);

    Connection *connection = nullptr;
    bool masterHeld = false;
};
