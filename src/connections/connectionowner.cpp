#include "connectionowner.h"

#include "deviceconnection.h"
#include "offlineconnections.h"

ConnectionOwner::ConnectionOwner(QObject *parent) : QObject(parent) {}

ConnectionOwner::~ConnectionOwner()
{
    delete connection;
}

Connection *ConnectionOwner::make(ConnectionType kind)
{
    switch (kind) {
    case Serial:
    case Kastrel:
    case Bluetooth:
        return new DeviceConnection;
    case File:
    case Simulation:
        return OfflineConnections::create(kind);
    }
    return nullptr;
}

void ConnectionOwner::replace(Connection *next)
{
    if (next == connection)
        return;
    // While the old one goes, nothing is current: what it says as it goes
    // reaches no handler that takes it for the current one.
    Connection *old = connection;
    connection = nullptr;
    delete old;
    connection = next;
    emit changed(connection);
}
