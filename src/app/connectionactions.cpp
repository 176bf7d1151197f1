#include "connectionactions.h"

ConnectionActionStates connectionActionStates(const ConnectionHold &hold)
{
    ConnectionActionStates states;
    switch (hold.stage) {
    case ConnectionHold::Nothing:
        states.open = !hold.bluetoothSettling;
        states.close = false;
        break;
    case ConnectionHold::Opening:
    case ConnectionHold::MasterUpdating:
        // Nothing read yet: another device may be chosen instead.
        states.open = true;
        states.close = true;
        break;
    case ConnectionHold::MasterConnected:
        states.open = hold.kind == File;
        states.close = hold.kind != File;
        break;
    case ConnectionHold::MasterRestarting:
        // The technician can always give the wait up.
        states.open = false;
        states.close = true;
        break;
    }
    return states;
}
