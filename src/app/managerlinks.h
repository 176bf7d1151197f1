#pragma once

class ConnectionInterface;

namespace ManagerLinks {
// The firmware, update, statistics, EEPROM, link-quality and send managers
// send their packets through `link`; connecting again adds nothing.
void connectTo(ConnectionInterface *link);
} // namespace ManagerLinks
