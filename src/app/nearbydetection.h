#pragma once

#include <QObject>

#include <functional>

class ConnectionOwner;
class HubroItem;
class NearbyExpanderView;
class NearbyHubroModel;
class QAbstractItemModel;
class QAction;

// Nearby-master detection, for the toggle and the system report: the master
// asked to listen and to stop, its findings into the nearby list, and the
// device view handed to that list and back as the master reports. What shows
// the current device follows the signals.
class NearbyDetection : public QObject
{
    Q_OBJECT
public:
    struct Scope
    {
        // Holds the current connection.
        const ConnectionOwner *connections = nullptr;
        // The master among the listed devices (none: nullptr).
        std::function<HubroItem *()> master;
        NearbyHubroModel *model = nullptr;
        NearbyExpanderView *view = nullptr;
        // What the view shows again when the master stops.
        QAbstractItemModel *deviceModel = nullptr;
        QAction *detect = nullptr; // checkable
    };
    // Follows the start and end of detection of each master that connects.
    explicit NearbyDetection(Scope scope, QObject *parent = nullptr);

    // Follows the master's start and end of detection; again adds nothing.
    void follow(HubroItem *master);
    // The start needs the master's feature 6: without it a hint is shown.
    // False when nothing was asked of the master (none, or no feature 6).
    bool request();
    void stop();
    // Asked before the connection is closed while its master listens for
    // nearby masters: false keeps the device open (the default answer), so
    // that the detection can be stopped first.
    bool mayDisconnect();

    // The master listens: the nearby list takes the device view.
    void modeEnabled();
    // The master stopped: the device list comes back.
    void modeDisabled();

signals:
    // The device list is about to leave the view: its current device is
    // shown no more.
    void deviceListLeaving();
    // The nearby list has the view.
    void deviceListLeft();
    // The device list has the view again.
    void deviceListBack();

private:
    Scope scope;
};
