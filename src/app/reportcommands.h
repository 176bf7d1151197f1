#pragma once

#include "connectionowner.h"

#include <QObject>

#include <functional>

class Connection;
class NearbyHubroModel;
class QStatusBar;
class QWidget;
class RSSITestDock;

// The system report: made after a wait in which nearby masters are watched,
// saved where the user says, and checked against its digest trailer.
class ReportCommands : public QObject
{
    Q_OBJECT
public:
    // The parts of the window the report is made of.
    struct Scope
    {
        // Parent of the dialogs.
        QWidget *window = nullptr;
        // Holds the current connection.
        const ConnectionOwner *connections = nullptr;
        NearbyHubroModel *nearbyModel = nullptr;
        RSSITestDock *rssiTestDock = nullptr;
        QStatusBar *statusBar = nullptr;
        // Nearby-master detection: false when nothing was asked of the master.
        std::function<bool()> startNearbyDetection;
        std::function<void()> stopNearbyDetection;
    };

    explicit ReportCommands(const Scope &scope, QObject *parent = nullptr);

    // How long the report waits, watching nearby masters, before it is made
    // (300000 ms). Tests shorten it.
    static void setWaitTime(int ms);

public slots:
    void generateReport();
    void makeReport();
    void checkReport();

private:
    Connection *connection() const { return scope.connections->current(); }
    QStatusBar *statusBar() const { return scope.statusBar; }

    const Scope scope;
};
