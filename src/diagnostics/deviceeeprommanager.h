#pragma once

#include "eepromreadwindow.h"
#include "jobline.h"
#include "packet.h"
#include "requestrun.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>

class DeviceItem;

// Reads a stretch of the memory of radio devices one after the other, and
// writes bytes into it; asks its parameters itself (DialogReadEeprom,
// DialogWriteEeprom) and, before a write, whether to write them into those
// devices (No the default; asked without waiting, the answer writes only
// while those devices and their link are still there). What it reads goes
// to the log and to a window of results, with the statistics block (0x50)
// and the last assert code (0x7A) decoded; each write is a row there that
// ends written, refused or timed out. A read polls each device
// (DeviceRequestRun, 30 pings a cycle; an answer from another device uses a
// cycle); a write sends each device one request, and its
// acknowledgement or the job time-out moves on. Devices destroyed or removed
// during a job leave it at once; a master that goes ends the job.
//
// Every job answers in the status feed, one line replaced as it goes on: the
// device asked and what it answers (busy, no data yet), then what became of
// each device (read, or written, or why not). A command refused (a job
// running, the devices gone) says so there too. One manager for the whole
// process, made on first use; tests make their own.
class DeviceEepromManager : public QObject, private RequestRunClient
{
    Q_OBJECT
public:
    static constexpr quint32 PingLimit = 30;

    static DeviceEepromManager *instance();

    explicit DeviceEepromManager(QObject *parent = nullptr);
    ~DeviceEepromManager() override;

    bool isBusy() const { return !m_run.isIdle(); }
    QList<DeviceItem *> queue() const { return m_run.queue(); }
    int readAddress() const { return m_readAddress; }
    quint8 readLength() const { return m_readLength; }

    // The window of the answers read, while it is open.
    EepromReadWindow *resultsWindow() const { return m_window; }

    // Timers (tests): the ping interval (1000 ms) and the write time-out.
    DeviceRequestRun &run() { return m_run; }

public slots:
    void read(const QList<DeviceItem *> &devices);
    void write(const QList<DeviceItem *> &devices);
    // One ping step of a read.
    void readPing();
    // A device of the job went away.
    void deviceDestroyed(QObject *device);
    void onFinished();
    // A device of the master went: it leaves the job; the one served fails.
    void removeDevice(DeviceItem *device);
    // The master went (its link, a restart): the job ends, nothing more is
    // sent, and its line says what was not done.
    void masterGone();

signals:
    void sendPacket(QByteArray data, ResponseCb cb);
    // A read job ended after a failure, or emptied by destroyed devices.
    void finished();

private:
    QByteArray requestPacket(DeviceItem *device) const override;
    QByteArray pingPacket(DeviceItem *device) const override;
    void sendRequest(const QByteArray &data, const ResponseCb &cb) override;
    bool handleReply(const Packet &reply) override;
    void cycleBegun(DeviceItem *device) override;
    void deviceFailed(DeviceItem *device) override;
    void runEnded(Mode mode, bool afterFailure) override;

    // What a device of a read answered last.
    enum class Answer { None, Taken, Busy, Error, Foreign };
    // How a write to a device ended.
    enum class WriteEnd { Written, Refused, NoAnswer, Removed, Gone, MasterGone };

    // The run has taken its devices: the job's line begins.
    void beginJob(const QString &header);
    // The job's line ends; a device without an outcome left before its turn.
    void finishJob(Mode mode);
    // The device's outcome in the job's line (once per device).
    void record(DeviceItem *device, const QString &text, const QString &detail, bool failed);
    // A read's request to the served device goes out; the line says so.
    void readRequestGoes();
    // The served device of a read answered without its data yet.
    void readWaits(Answer answer);
    QString readFailure() const;
    // Why the job can take no new command now.
    QString busyReason() const;
    QString nameOf(DeviceItem *device) const { return m_names.value(device); }

    void onReceived(const Packet &reply);
    // Adds an answer to the results window, made when the first one comes; its row.
    int showResult(const QString &device, int address, const QByteArray &data, const QString &decoded);
    // Asks whether to write; the answer writes while the devices and their link are still there.
    void confirmWrite(const QList<DeviceItem *> &devices, quint32 address, const QByteArray &data);
    // The write to a device has gone out: its row says so until endWrite.
    void beginWrite(DeviceItem *device);
    // The open write's row, and the job's line, get its end.
    void endWrite(WriteEnd end, quint8 refusal = 0);
    // The end of an open write whose device failed in the run.
    WriteEnd failedWriteEnd() const;

    DeviceRequestRun m_run;
    int m_readAddress = 0;
    quint8 m_readLength = 0;
    quint32 m_writeAddress = 0;
    QByteArray m_writeData;
    QPointer<EepromReadWindow> m_window;

    // The job's devices (compared only: any may be gone) and their names.
    QList<DeviceItem *> m_jobDevices;
    QHash<DeviceItem *, QString> m_names;
    QSet<DeviceItem *> m_done;
    JobLine m_line;
    bool m_anyRead = false;
    Answer m_answer = Answer::None;
    quint8 m_refusal = 0; // why the master refused the read of the device served

    struct PendingWrite
    {
        DeviceItem *item = nullptr; // compared only
        QPointer<DeviceItem> device;
        QString name;
        QPointer<EepromReadWindow> window;
        int row = -1;
        bool open = false;
    };
    PendingWrite m_write;
};
