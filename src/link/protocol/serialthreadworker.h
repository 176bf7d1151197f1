#pragma once

#include "connectiontypes.h"
#include "copyanswers.h"
#include "frame.h"
#include "packet.h"
#include "steadyshot.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSerialPort>
#include <QTimer>
#include <QVector>

#include <atomic>
#include <functional>
#include <memory>

// Does all port work of a serial link in the link thread: frames requests, sends one at a
// time (re-sent on time-out, at most six transmissions), pairs replies by sequence byte.
// Only the link thread touches its state; isPortOpen() and queuedCount() may be read anywhere.
class SerialThreadWorker : public QObject
{
    Q_OBJECT
public:
    static constexpr int SerialTimeoutMs = 200;
    static constexpr int SlowMasterTimeoutMs = 1000; // MasterHubro32Slow
    static constexpr int KastrelTimeoutMs = 500;
    static constexpr int SendGapMs = 3;              // from a reply's arrival to the next request
    // Silence after which an incomplete frame holding back a complete one is given up.
    static constexpr int StrayGapMs = 100;
    static constexpr int MaxTransmissions = 6;
    // Resource errors on a line still up: the port is read again after a pause that
    // doubles from the first to the cap (kept well under the transmit time-out, so a
    // reply delayed by a passing error costs no re-send), and the line is given up at
    // so many errors in a row with no good read between (about a second of pauses).
    // Other read errors count in the same row, but come again without a pause.
    static constexpr int ReadRetryFirstMs = 2;
    static constexpr int ReadRetryCapMs = 50;
    static constexpr int ReadErrorLimit = 24;
    static constexpr qint32 SerialBaudRate = 38462;
    static constexpr qint32 KastrelBaudRate = 9600;

    SerialThreadWorker(QSerialPort *port, bool kastrelMode, MasterType masterType, QObject *parent = nullptr);

    // Frame / envelope of a packet with the next sequence byte; empty (no number taken) when too long.
    QByteArray buildFrame(const QByteArray &packet);
    QByteArray buildKastrelFrame(const QByteArray &packet);

    bool isPortOpen() const { return m_portOpen.load(); }
    int queuedCount() const { return m_queued.load(); }
    int transmitInterval() const { return m_transmitInterval.load(); }
    // The port's reason why the last connectToDevice failed; empty after a success.
    QString openError() const { return m_openError; }

public slots:
    void sendPacket(const QByteArray &data, const ResponseCb &cb);
    // Each accepted reply sends the run's next packet from here, behind what is queued.
    void sendRun(const PacketRun &run);
    void onReadyRead();
    bool connectToDevice(const QString &serial);
    void disconnectFromDevice();
    void setLogFilter(const QVector<uint8_t> &filter);
    void transmitTimeout();
    // Test seam: shorter time-out and gap than the shipped ones.
    void setTimings(int transmitTimeoutMs, int sendGapMs);
    // Test seam: fewer failed reads in a row give the line up.
    void setReadErrorLimit(int errors);
    // Benchmark seam: the time-outs of workers made from now on, n times the
    // shipped ones, for a program run n times slower (under an instruction
    // counter) against a wire paced n times slower.
    static void setTimeScale(int n);

signals:
    void packetReceived(const Packet &packet, const ResponseCb &cb);
    void connectionLost();

private:
    struct Request
    {
        QByteArray frame;
        ResponseCb cb;
        int sendCount = 0;
        bool answered = false;
        qint64 firstWrittenNs = -1; // copy clock: when it was first written; -1 before
        qint64 writtenNs = 0;       // copy clock: when it was last written
        std::shared_ptr<PacketRun> run; // the run this packet is `index` of, if any
        int index = 0;
    };
    // The framed request; an empty frame (and a warning) when the packet is too long.
    Request makeRequest(const QByteArray &data);
    void submit(const Request &request);
    // The reply to a packet of a run: the next packet queued (true: to go at once,
    // nothing else waits), or the run's end told.
    bool runReplied(const Packet &packet, uint8_t type, const Request &request);

    void transmitCurrent();
    // The port reported an error: a line that went away is given up at once.
    void portFailed(QSerialPort::SerialPortError error);
    // A failed read on a line still up: read again (after a pause, if a resource error),
    // or give the line up once too many came in a row.
    void readFailed(QSerialPort::SerialPortError error);
    void readAgain();
    // Ends an episode of read errors, logged with its count; `how` says what ended it.
    void endReadErrors(const QString &how);
    // The kinds of error the episode held, as the log names them.
    QString readErrorsText() const;
    // Runs `f` from the event loop, unless the port was closed or opened again meanwhile.
    void laterWhileOpen(const std::function<void()> &f);
    // Requests dropped, the port closed, connectionLost() told.
    void giveUp();
    void takeReceived(bool silence);
    void strayTimeout();
    int awaitedSequence() const; // sequence byte of the reply awaited, -1 when none
    void abandonRequests();
    void handleFrames(const QByteArray &buffer, const FrameScan &scan);
    void handleFrame(const QByteArray &buffer, const ScannedFrame &frame);
    uint8_t requestSequence(const QByteArray &frame) const;
    uint8_t requestType(const QByteArray &frame) const;
    void updateCounters();

    QSerialPort *m_port;
    bool m_kastrelMode;
    QTimer m_transmitTimer;
    QTimer m_strayTimer;
    QTimer m_readRetryTimer; // the read after a resource error
    SteadyShot m_gapShot; // the next request, the gap after the reply's arrival
    QList<Request> m_queue;
    QByteArray m_rxBuffer;
    uint8_t m_sequence = 0;
    uint8_t m_busAddress = 0;
    int m_busy = 0;
    Request m_current;
    QVector<uint8_t> m_logFilter;
    int m_sendGapMs = SendGapMs;
    qint64 m_arrivalNs = 0; // steady clock: when the bytes last read arrived
    qint64 m_copyArrivalNs = 0; // the same moment on the copy clock
    QString m_openError;
    CopyAnswers m_copyAnswers; // of the requests answered on a copy
    int m_openings = 0;      // connectToDevice calls: a give-up queued for an earlier opening is dropped
    bool m_goneTold = false; // the line of this opening is given up already
    int m_readErrorLimit = ReadErrorLimit;
    int m_readErrors = 0; // failed reads on a line still up since the last good read
    enum ReadErrorKind { ResourceErrors = 1, OtherReadErrors = 2 };
    int m_readErrorKinds = 0; // ReadErrorKind flags of those errors

    std::atomic<bool> m_portOpen{false};
    std::atomic<int> m_queued{0};
    std::atomic<int> m_transmitInterval{0};
};
