#pragma once

#include "connectioninterface.h"

#include <QObject>

#include <functional>

class ConnectionOwner;
class DeviceItem;
class HubroItem;

// The process-wide services that work on whichever master is connected: the
// managers of uploads, device updates, diagnostics and the command queue.
// Each joins once, when it is made; the owner of the current connection then
// tells every one that joined, in the order they joined. The command queue of
// radio devices lives below this band: it needs no joining, its packets go
// through the link of every master that connects, before anyone is told.
class ConnectionUsers
{
public:
    // A user that joins while a master is connected is told of it at once.
    struct User
    {
        // The link of a master that connected (a file or a simulation has
        // none): the user's packets go through it from now on.
        std::function<void(ConnectionInterface *link)> sendThrough;
        // A master connected (after sendThrough).
        std::function<void(HubroItem *master)> masterConnected;
        // The master went, reboots, or its connection goes.
        std::function<void()> masterGone;
        // A device of the master went; it is out of the connection already.
        std::function<void(DeviceItem *device)> deviceRemoved;
    };

    // `user` is told from now on, while `context` lives.
    static void join(QObject *context, User user);

    // The sendThrough of a user whose sendPacket(data, cb) goes to the link.
    template <class Sender>
    static std::function<void(ConnectionInterface *link)> roadOf(Sender *sender)
    {
        return [sender](ConnectionInterface *link) {
            QObject::connect(sender, &Sender::sendPacket, link, &ConnectionInterface::sendPacket,
                             Qt::UniqueConnection);
        };
    }

private:
    friend class ConnectionOwner;
    static void masterConnected(HubroItem *master, ConnectionInterface *link);
    static void masterGone();
    static void deviceRemoved(DeviceItem *device);
};
