#pragma once

#include "connectiontypes.h"

// What the main window holds of its connection, and what Open device and
// Close device are then: the two actions follow from this record alone.
struct ConnectionHold
{
    enum Stage {
        // No connection, or one whose link and master are gone.
        Nothing,
        // A live link open, its master asked for and not read yet (perhaps
        // asking for its password).
        Opening,
        // A live link held for a master that answered from its
        // firmware-update mode; it is read once the update is done.
        MasterUpdating,
        // A master read: a live one, a configuration file's or a simulation's.
        MasterConnected,
        // The master restarts and is waited for (its reconnection pending).
        MasterRestarting,
    };
    Stage stage = Nothing;
    ConnectionType kind = Serial;
    // A Bluetooth link went down a moment ago: no other device is opened
    // before the adapter has let it go.
    bool bluetoothSettling = false;
};

struct ConnectionActionStates
{
    bool open = true;
    bool close = false;
    bool operator==(const ConnectionActionStates &other) const
    {
        return open == other.open && close == other.close;
    }
};

// Close device whenever something is held to close, but a configuration file
// (it has nothing to close). Open device unless a live master or a
// simulation's is connected or restarts; a configuration file leaves it on.
ConnectionActionStates connectionActionStates(const ConnectionHold &hold);
