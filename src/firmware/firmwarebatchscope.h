#pragma once

#include "bootsectionheader.h"
#include "deviceguards.h"
#include "uiseams.h"

#include <QList>
#include <QMessageBox>
#include <QPointer>

#include <functional>

class DeviceItem;
class HubroItem;
class QObject;

// The chained waits of a firmware batch, in milliseconds; tests shorten them.
struct FirmwareBatchDelays
{
    int step = 10;         // between the steps of a batch start
    int nextImage = 1000;  // before the next master image
    int recheck = 5000;    // re-read of the stored headers after a stopped upload
    int attach = 7000;     // before joining a running update
    int confirm = 15000;   // for the master's header of an image uploaded for devices
};

// What a firmware batch works on, shared by its parts: the master and the
// radio devices offered, the waits, and the header of the image at work now
// (going up into the master, or being applied to devices). A question about
// the batch is asked here without waiting: its answer acts only while the
// batch, the connection and the master it was asked about are still there,
// and otherwise says once what was not done.
class FirmwareBatchScope
{
public:
    // What a question was asked about.
    struct Asked
    {
        quint64 batch = 0;
        quint64 connection = 0;
        QPointer<HubroItem> master;
        bool withMaster = false;
    };

    // Another master is another connection: questions about the last no longer act.
    void setMaster(HubroItem *master);
    HubroItem *master() const;
    // The radio devices of the connection, offered for updates.
    void setAvailableDevices(const QList<DeviceItem *> &devices);
    QList<DeviceItem *> availableDevices() const { return stillThere(m_availableDevices); }
    void setDelays(const FirmwareBatchDelays &delays) { m_delays = delays; }
    const FirmwareBatchDelays &delays() const { return m_delays; }
    void setCurrentHeader(const HUBRO32BootSectionHeader_t &header) { m_currentHeader = header; }
    HUBRO32BootSectionHeader_t currentHeader() const { return m_currentHeader; }

    // A new batch, or the end of one: questions about the last no longer act.
    void newBatch() { ++m_batchEpoch; }
    // The connection went: questions about it no longer act.
    void connectionGone() { ++m_connectionEpoch; }
    Asked now() const;
    // Why the answer to a question asked then can no longer act; empty while it can.
    QString notDoneReason(const Asked &asked) const;
    // Asks without waiting: `answered` runs only while what was asked about
    // is still there, and never once `context` is gone; else an answer among
    // `acting` says once that `notDone` was not done.
    void ask(QObject *context, const UiSeams::MessageBoxRequest &question, QMessageBox::StandardButtons acting,
             const QString &notDone, std::function<void(int answer)> answered) const;
    // Says once what an answer did not do, and why.
    static void tellNotDone(const QString &what, const QString &reason);
    static QString masterGoneText();

private:
    QPointer<HubroItem> m_master;
    QList<QPointer<DeviceItem>> m_availableDevices;
    FirmwareBatchDelays m_delays;
    HUBRO32BootSectionHeader_t m_currentHeader;
    quint64 m_batchEpoch = 0;      // a new batch, or its end
    quint64 m_connectionEpoch = 0; // the connection gone, or another master
};
