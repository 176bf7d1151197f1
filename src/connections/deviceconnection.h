#pragma once

#include "connection.h"
#include "devicepoller.h"

#include <QMap>
#include <QString>
#include <QTimer>

#include <cstdint>

// The connection to a live master over the serial port, the wired bus or
// Bluetooth LE: opens the link, reads the master's status record into the
// master item, lets the poller find the radio devices, routes every item's
// requests to the link, reports the master's own firmware update and
// reconnects after a reboot. A lost link, or a master it cannot read, ends
// it by itself (connectionLost, then masterDisconnected); a master busy with
// its firmware update keeps the link (masterUpdating) and is read once the
// update is done; one whose update fails says so and keeps the link too
// (masterUpdateFailed), and what it counts after that failure is no
// progress until a new attempt starts or the update ends. Over Bluetooth
// the status is read once the link reports itself ready; builds without the
// BLE libraries refuse that kind.
class TetherInterface;

class DeviceConnection : public Connection
{
    Q_OBJECT
public:
    // Delays and link timings. Tests shorten them.
    struct Timings
    {
        int rereadAfterUpdate = 10000; // status request after the master's core update
        int transmitTimeout = -1;      // link re-send time-out; -1 keeps the link's own
        int sendGap = -1;              // link gap between requests; -1 keeps the link's own
    };
    static void setTimings(const Timings &timings);
    static Timings timings();

    explicit DeviceConnection(QObject *parent = nullptr);
    ~DeviceConnection() override;

    bool connectToMaster(ConnectionType type, const QString &address, MasterType masterType) override;
    bool disconnectFromMaster() override;
    void forceDisconnect() override;
    void removeDevice(int address) override;

    // Asks the master for its status record; the answer makes the master item.
    void readMasterDevice();
    // Stops a pending reconnection after a reboot.
    void breakReconnect();

    DevicePoller *poller() { return &m_poller; }
    bool isReconnectPending() const { return m_reconnectTimer.isActive(); }
    // The master is to be read again after its update's end.
    bool isRereadPending() const { return m_rereadTimer.isActive(); }
    // The address the next reconnection uses.
    QString reconnectAddress() const { return m_address; }

    // Percentage of a core-update stage: `counter` keeps the largest remaining
    // count of the stage seen so far and is raised to `remaining`.
    static int updateProgress(quint32 &counter, quint32 remaining);
    // The largest counts of the master's core-update stages are kept for the
    // whole program run; tests start from none.
    static void resetUpdateCountersForTesting();
    // The remaining count of a core-update progress packet: data bytes 1 to 4,
    // little-endian; the bytes a short packet lacks read as zero.
    static quint32 remainingCount(const QByteArray &data);

private:
    // What the master's update has shown on this link since its attempt
    // began: a new attempt starts with PT_FW_UPDATE_START, or with progress
    // that starts over (a stage's count rising, or an earlier stage again).
    struct UpdateAttempt
    {
        int lastStage = -1;                    // of the last progress packet; -1 before any
        QMap<uint8_t, quint32> lastRemaining;  // by packet type
        QMap<uint8_t, quint32> uploadCounters; // largest counts of the upload mode's busy answers
        bool failureTold = false;              // masterUpdateFailed told for it
    };
    // Whether the packet begins a new attempt after what `attempt` has seen.
    static bool startsNewAttempt(const UpdateAttempt &attempt, uint8_t type, quint32 remaining);

    bool createMaster(const Packet &reply);
    void onMasterItemConnected();
    void onDeviceConnected(DeviceItem *device);
    void onInterfaceConnectionLost();
    // The master refused what the connection cannot go on without: it ends
    // as a lost one does, `why` (its errorString) saying so.
    void endAsLost(const QString &why);
    // connectionLost, once per link; then the connection goes down.
    void tellLost();
    void onMasterRestarted(int reconnectTimeout);
    void onUnsolicitedPacket(const Packet &packet);
    // A packet of the master's own update, unsolicited or (`statusAnswer`)
    // a busy master's answer to the status request: whether it starts a new
    // attempt, the updating state, then its progress or its end.
    void followUpdatePacket(const Packet &packet, bool statusAnswer);
    // Its progress, or its end, after which the master is read again.
    void followCoreUpdate(const Packet &packet, bool statusAnswer);
    // The first end of a run of ends (no progress between): told, and the
    // master read 10 s after it; later ends of the run neither put that off
    // nor add a reading, unless the reading itself is answered by the end.
    void followUpdateEnd(bool statusAnswer);
    // The master is in its update mode and not read: masterUpdating.
    void enterUpdating();
    // Its update failed, or ended without its status: masterUpdateFailed,
    // once per attempt.
    void failUpdate(const QString &why);
    static QString updateFailureText(uint8_t type);
    // A progress packet's percentage, told unless the attempt failed.
    void reportProgress(quint32 &counter, FirmwareUploadTypes::uploadStatus_t stage, const QString &text,
                        const QByteArray &data);
    void reconnect();
    void releaseInterface();
    // The BLE link, on a Bluetooth connection.
    TetherInterface *tetherInterface() const;
    void onTetherStatusChanged(int status);

    DevicePoller m_poller;
    QTimer m_reconnectTimer;
    QTimer m_rereadTimer; // the master read again after its update's end
    QString m_address;
    UpdateAttempt m_attempt;
    bool m_lostTold = false; // connectionLost emitted for the current link
    bool m_statusAnsweredDone = false; // the last status request was answered by the update's end
    bool m_endTold = false; // the update's end told, and no progress since
};
