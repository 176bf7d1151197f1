#pragma once

#include "connectiontypes.h"
#include "firmwaretypes.h"

#include <QObject>

class Connection;
class ConnectionOwner;
class ExpanderReconnect;
class HubroItem;
class UpdateStatusDock;

// What the firmware dock learns from the connection and its master: the
// master and its firmware headers, the devices it can update, uploads and
// updates under way, and when an upload is offered at all. It follows the
// owner of the current connection: each master that connects, the devices
// that go, the master installing its own firmware (its progress and failure,
// shown without a stop), a lost link, and the master's or the connection's
// end, which leaves the dock idle.
class FirmwareDockFeed : public QObject
{
    Q_OBJECT
public:
    struct Scope
    {
        // Holds the current connection.
        const ConnectionOwner *connections = nullptr;
        UpdateStatusDock *dock = nullptr;
        // Waits for the expander that updates itself.
        ExpanderReconnect *expanderReconnect = nullptr;
    };
    explicit FirmwareDockFeed(Scope scope, QObject *parent = nullptr);

    // Hands the dock the connected master and follows its firmware news;
    // following again adds nothing. The upload is offered later.
    void follow(HubroItem *master, ConnectionType kind);
    // The link was lost: the batch update window closes, and an upload
    // under way is cut, saying so, before the master's end resets the dock.
    void linkLost();
    // The master went or reboots (`rebooting`: an upload under way was cut
    // by the restart, and a radio-device update stops): the dock is idle
    // and lets the devices go quietly.
    void leaveMaster(bool rebooting);
    // The firmware headers may never be read: after a while the upload is
    // offered anyway, unless an upload or an update is under way.
    void offerUpload();

    void onMasterCoreUpdateProgress(FirmwareUploadTypes::uploadStatus_t state, int percent);
    static void onStartUpload();
    void onFirmwareHeadersUpdated();
    void onMasterUpdated();
    // A radio device (its address) or the expander itself (255) updates.
    void onUpdateInProgress(int address);

private:
    Scope scope;
};
