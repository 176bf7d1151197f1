#pragma once

#include <QPointer>
#include <QWidget>

#include <cstdint>

namespace Ui {
class ProductCode;
}
class DeviceItem;
class HubroItem;
class QTimer;

// Shows the product code of one device in its four parts (Class, Type,
// Execution, Litera), or says that it is not set. A radio device is asked
// for its code; a master's code comes from its status record. The fields
// show only a code read whole: while the answer is awaited, and when it
// holds no code or never comes, they stay empty and the window says why.
// Where no code can be had (a file, a simulation, an offline device, a
// master whose record lacks it) nothing is asked and the window says so.
// The window is application-modal and deletes itself when closed; every
// later code the device reports refreshes it while it is open.
class ProductCode : public QWidget
{
    Q_OBJECT
public:
    // Neither item is owned. The device is asked 100 ms after construction.
    ProductCode(DeviceItem *device, HubroItem *master, QWidget *parent = nullptr);
    ~ProductCode() override;

    // The code of a master whose status record has not set it.
    static constexpr uint32_t NotSet = 0xFFFFFFFFu;
    // The code at bytes 74 to 77 of a master's status record (little-endian).
    static uint32_t masterProductCode(const HubroItem *master);
    // How long the device's answer is awaited (5000 ms); tests shorten it.
    static void setAnswerTimeout(int ms);

    void showProductCode(uint32_t code);
    // No code to show: the fields are emptied and `reason` says why.
    void showUnread(const QString &reason);

private:
    void requestCode();
    // Why no code can be had for the device or the master; empty when it can.
    QString unavailableReason() const;

    Ui::ProductCode *ui;
    QPointer<DeviceItem> m_device;
    QPointer<HubroItem> m_master;
    QTimer *m_answerTimer;
};
