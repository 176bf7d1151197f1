#pragma once

#include "connectiontypes.h"

#include <QObject>

class Connection;

// Owner of the program's one current connection: it holds it, tells who
// asks which one it is, and deletes it when the next one takes its place.
// The window's jobs ask it rather than the window.
class ConnectionOwner : public QObject
{
    Q_OBJECT
public:
    explicit ConnectionOwner(QObject *parent = nullptr);
    // Deletes the current connection, which ends its link.
    ~ConnectionOwner() override;

    // The current connection; null when none.
    Connection *current() const { return connection; }

    // A new connection of the kind, without parent: a live one for Serial,
    // Kastrel and Bluetooth, else the offline kind's; null for none.
    static Connection *make(ConnectionType kind);

    // `next` (owned from now on; null for none) becomes the current
    // connection, once the one before is forgotten and deleted.
    void replace(Connection *next);
    void drop() { replace(nullptr); }

signals:
    // Another connection is current (null: none); the one before is gone.
    void changed(Connection *current);

private:
    Connection *connection = nullptr;
};
