#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class PaintPacer;
class DeviceTreeView;
class QAbstractItemModel;
class QLineEdit;

// The device table's columns as wide as their titles and the rows shown
// need. A change fits them before the next repaint; while devices stream in
// they wait until arrivals pause for the device filter's settle period, and
// are fitted once then, not at every repaint of the stream. While a device
// filter is set they only widen.
class DeviceColumnFit : public QObject
{
    Q_OBJECT
public:
    DeviceColumnFit(DeviceTreeView *tree, QAbstractItemModel *model, QLineEdit *filter, PaintPacer *pacer,
                    QObject *parent = nullptr);

    // Fits the columns with the next turn (the table shown again).
    void fitSoon() { timer.start(0); }
    void fit();

private:
    void changed();
    void settleDue();

    DeviceTreeView *tree;
    QLineEdit *filter;
    PaintPacer *pacer;
    QTimer timer;
    // Runs while changes stream in; the last change's time, to wait on from.
    QTimer settle;
    QElapsedTimer lastChange;
};
