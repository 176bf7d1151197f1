/*
 * Holds the one current Connection and relays its signals as its own. It adds masterGone and keeps
 * masterHeld true from a master's connect until its disconnect, restart or release. follow wires
 * each signal of a new connection, and replace unhooks and deletes the old one before wiring the
 * next, so nothing from a departing connection reaches listeners. The process-wide ConnectionUsers
 * hear of a connected master before this owner's listeners, and of a gone master or a removed
 * device after them.
 */
#include "connectionowner.h"

#include "connectionusers.h"
#include "deviceconnection.h"
#include "offlineconnections.h"

ConnectionOwner::ConnectionOwner(QObject *parent) : QObject(parent) {}

ConnectionOwner::~ConnectionOwner()
{
    // Those who follow this owner go with it; the process-wide users stay.
    if (masterHeld)
        ConnectionUsers::masterGone();
    // Unhooked before deletion so that nothing the connection emits while it is destroyed reaches
    // the slots or lambdas of this owner, which is itself being destroyed.
    if (connection)
        connection->disconnect(this);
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
    // A master that is still held is released first, so listeners hear masterGone while the old
    // connection and its items still exist.
    letMasterGo();
    // While the old one goes, nothing is current, and nothing it says as it
    // goes is relayed.
    Connection *old = connection;
    connection = nullptr;
    if (old)
        old->disconnect(this);
    delete old;
    connection = next;
    if (next)
        follow(next);
    emit changed(connection);
}

void ConnectionOwner::letMasterGo()
{
    if (masterHeld)
        tellMasterGone(false);
}

void ConnectionOwner::follow(Connection *followed)
{
    connect(followed, &Connection::masterUpdating, this, &ConnectionOwner::masterUpdating);
    connect(followed, &Connection::masterUpdateFailed, this, &ConnectionOwner::masterUpdateFailed);
    connect(followed, &Connection::masterConnected, this, &ConnectionOwner::onMasterConnected);
    connect(followed, &Connection::masterDisconnected, this, [this] {
        tellMasterGone(false);
        emit masterDisconnected();
    });
    connect(followed, &Connection::masterRestarted, this, [this](int reconnectTimeout) {
        tellMasterGone(true);
        emit masterRestarted(reconnectTimeout);
    });
    connect(followed, &Connection::deviceConnected, this, &ConnectionOwner::deviceConnected);
    connect(followed, &Connection::deviceRemoved, this, [this](DeviceItem *device) {
        emit deviceRemoved(device);
        ConnectionUsers::deviceRemoved(device);
    });
    connect(followed, &Connection::deviceStateChanged, this, &ConnectionOwner::deviceStateChanged);
    connect(followed, &Connection::masterCoreUpdateProgress, this, &ConnectionOwner::masterCoreUpdateProgress);
    connect(followed, &Connection::startUpload, this, &ConnectionOwner::startUpload);
    connect(followed, &Connection::connectionLost, this, &ConnectionOwner::connectionLost);
}

void ConnectionOwner::onMasterConnected(HubroItem *master)
{
    masterHeld = true;
    // The process-wide users send through the new link before anyone acts on the master.
    ConnectionUsers::masterConnected(master, connection ? connection->interface() : nullptr);
    emit masterConnected(master);
}

void ConnectionOwner::tellMasterGone(bool rebooting)
{
    // Cleared before emitting, so a listener that asks hasMaster() during masterGone already sees
    // false.
    masterHeld = false;
    emit masterGone(rebooting);
    ConnectionUsers::masterGone();
}
