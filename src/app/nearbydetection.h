#pragma once

#include <QObject>

#include <functional>

class Connection;
class HubroItem;
class MainWindow;
class NearbyExpanderView;
class NearbyHubroModel;
class QAbstractItemView;
class QAction;

// Nearby-master detection, for the toggle and the system report: the master
// asked to listen and to stop, its findings into the nearby list, and the
// window's device view handed to that list and back as the master reports.
class NearbyDetection : public QObject
{
    Q_OBJECT
public:
    struct Scope
    {
        MainWindow *window = nullptr;
        QAbstractItemView *listView = nullptr;
        QAbstractItemView *treeView = nullptr;
        // The window's current connection (none: nullptr).
        std::function<Connection *()> connection;
        // The master among the listed devices (none: nullptr).
        std::function<HubroItem *()> master;
        NearbyHubroModel *model = nullptr;
        NearbyExpanderView *view = nullptr;
        QAction *detect = nullptr; // checkable
        // Shows the view's current device when it is selected, else nothing.
        std::function<void()> followCurrentIndex;
    };
    explicit NearbyDetection(Scope scope, QObject *parent = nullptr);

    // Follows the master's start and end of detection; again adds nothing.
    void follow(HubroItem *master);
    // The start needs the master's feature 6: without it a hint is shown.
    // False when nothing was asked of the master (none, or no feature 6).
    bool request();
    void stop();

    // The master listens: the nearby list takes the device view.
    void modeEnabled();
    // The master stopped: the device list comes back, its first row current.
    void modeDisabled();

private:
    Scope scope;
};
