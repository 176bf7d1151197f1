#pragma once

#include <QObject>

class ConfigurationCommands;
class Connection;
class ConnectionOwner;
class FirmwareDockFeed;
class HubroItem;
class QHeaderView;

// What follows a master's connection after a pause: the MK1 header read
// (1 s, once its firmware version is known), the technological run switched
// on where the settings ask for it (200 ms), and the upload offer with the
// configuration check and the stored sorting (postConnectionDelay()).
class ConnectionFollowUps : public QObject
{
    Q_OBJECT
public:
    struct Scope
    {
        // Holds the current connection.
        const ConnectionOwner *connections = nullptr;
        FirmwareDockFeed *firmwareFeed = nullptr;
        ConfigurationCommands *configuration = nullptr;
        // The device table's header, given the stored sorting.
        QHeaderView *header = nullptr;
    };
    // Schedules them for each master that connects.
    explicit ConnectionFollowUps(Scope scope, QObject *parent = nullptr);

    // How long after a master connects the upload controls are enabled and
    // the configuration check runs (2000 ms). Tests shorten it.
    static void setPostConnectionDelay(int ms);
    static int postConnectionDelay();

    // Starts the pauses for the master just connected.
    void schedule(HubroItem *master);

    void updateMK1Header();
    void postConnectionCheck();
    void techRunCheck();

private:
    Scope scope;
};
