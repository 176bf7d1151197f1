#pragma once

#include <QObject>
#include <QTimer>

class PaintPacer;
class DeviceTreeView;
class QAbstractItemModel;
class QLineEdit;

// The device table's columns as wide as their titles and the rows shown
// need, fitted once the model's changes of a turn are in: while devices
// stream in, before the next repaint (or after two periods at the latest),
// not after every device. While a device filter is set they only widen.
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
    DeviceTreeView *tree;
    QLineEdit *filter;
    QTimer timer;
};
