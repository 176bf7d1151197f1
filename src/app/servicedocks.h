#pragma once

#include <QObject>

class QAction;
class QDockWidget;
class QMainWindow;
class RSSITestDock;
class StatisticsDock;
class UpdateStatusDock;

// The three service docks of a live master (firmware update, link quality
// test, radio statistics), tabbed with the property dock on the window's
// right, and the Panels menu entries that show and raise each of the four.
class ServiceDocks : public QObject
{
    Q_OBJECT
public:
    struct Panels
    {
        QAction *update = nullptr;
        QAction *statistics = nullptr;
        QAction *deviceInformation = nullptr;
        QAction *lqi = nullptr;
    };
    // The docks belong to `window`; the property dock is raised last.
    ServiceDocks(QMainWindow *window, QDockWidget *propertiesDock, Panels panels, QObject *parent = nullptr);

    UpdateStatusDock *update() const { return updateDock; }
    RSSITestDock *rssiTest() const { return rssiTestDock; }
    StatisticsDock *statistics() const { return statisticsDock; }

    // Docks and their menu entries are shown only on a live connection.
    void setLive(bool live);
    // Their contents enabled or not.
    void setEnabled(bool enabled);
    // The firmware dock's contents enabled alone: a master updating its own
    // firmware shows its progress there before it is read.
    void enableUpdateDock();

private:
    Panels panels;
    UpdateStatusDock *updateDock;
    RSSITestDock *rssiTestDock;
    StatisticsDock *statisticsDock;
};
