#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class ConnectionOwner;
class DeviceInfoCollector;
class DeviceItem;
class DeviceTableModel;
class HubroItem;
class QAction;
class QWidget;
class SQLiteView;

// The two measurement windows the key words reveal: Measurements logging,
// opened on the listed devices, and Show measurements, the viewer that the
// action ticks open and unticks closed, kept told of the master and devices:
// when a master connects and when a device goes.
class MeasurementWindows : public QObject
{
    Q_OBJECT
public:
    struct Scope
    {
        QWidget *window = nullptr;
        // Holds the current connection.
        const ConnectionOwner *connections = nullptr;
        DeviceInfoCollector *collector = nullptr;
        DeviceTableModel *model = nullptr;
        // The master among the listed devices (none: nullptr).
        std::function<HubroItem *()> master;
        QAction *logging = nullptr;
        QAction *show = nullptr; // checkable
    };
    explicit MeasurementWindows(Scope scope, QObject *parent = nullptr);

    // Opens the window in which the user picks the devices (the device
    // model's list, expander included) and values the collector stores.
    static void openLogging(DeviceInfoCollector *collector, const QList<DeviceItem *> &devices, QWidget *parent);

    // Hands the viewer of measurements the current expander and devices.
    void updateView();
    // The viewer goes: it unticks the action as it goes, which must still be there.
    void deleteView();

private:
    void showView(bool checked);

    Scope scope;
    QPointer<SQLiteView> measurementsView;
};
