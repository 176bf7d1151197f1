/*
 * Runs a firmware upload to the master over a packet link, as one shared instance. upload() sends
 * the start packet with the image's raw header. Replies from the master then move it through start
 * acknowledgment, erase and check busy reports, a ready signal (or startUpload), body lines, end,
 * verify busy and verify acknowledgment. Body lines go out as one PacketRun when something listens
 * to sendRun, otherwise one packet per acknowledgment. m_lastRequest is raised on every request
 * and on every drop, so replies and run callbacks of earlier requests are ignored. m_pending holds
 * the lines not yet acknowledged and drives the progress.
 */
#include "firmwareuploadmanager.h"

#include "connectionusers.h"
#include "firmwareprogress.h"
#include "frame.h"

#include <QDebug>
#include <QMetaMethod>
#include <QPointer>

#include <algorithm>

FirmwareUploadManager *FirmwareUploadManager::instance()
{
    // Its requests and its runs of image lines go through the link of the master connected.
    static FirmwareUploadManager *manager = [] {
        auto *made = new FirmwareUploadManager;
        ConnectionUsers::User user;
        // Once a link is chosen, the manager's road runs first, then sendRun is connected to the
        // link; Qt::UniqueConnection keeps a repeated call for the same link from connecting it
        // twice.
        user.sendThrough = [made, road = ConnectionUsers::roadOf(made)](ConnectionInterface *link) {
            road(link);
            connect(made, &FirmwareUploadManager::sendRun, link, &ConnectionInterface::sendRun, Qt::UniqueConnection);
        };
        ConnectionUsers::join(made, user);
        return made;
    }();
    return manager;
}

FirmwareUploadManager::FirmwareUploadManager(QObject *parent) : QObject(parent)
{
    // The status and error types are registered so that queued connections can carry them.
    qRegisterMetaType<FirmwareUploadTypes::uploadStatus_t>("FirmwareUploadManager::uploadStatus_t");
    qRegisterMetaType<uploadError_t>("FirmwareUploadManager::uploadError_t");
    registerFirmwareMetaTypes();
    registerPacketMetaTypes();
    // Both timers are single shot: each busy report or acknowledgment starts the next ping or wait
    // itself.
    m_waitTimer.setSingleShot(true);
    m_pingTimer.setSingleShot(true);
    connect(&m_waitTimer, &QTimer::timeout, this, &FirmwareUploadManager::onWaitTimeout);
    connect(&m_pingTimer, &QTimer::timeout, this, &FirmwareUploadManager::uploadPing);
}

int FirmwareUploadManager::maxLineLengthFor(ConnectionType type)
{
    // A line travels after the packet type byte.
    switch (type) {
    case Serial:
    case Bluetooth:
        // For example, a serial link carries lines of up to MaxSerialPacketSize - 1 bytes.
        return MaxSerialPacketSize - 1;
    case Kastrel:
        return MaxKastrelPacketSize - 1;
    default:
        return DefaultMaxLineLength;
    }
}

bool FirmwareUploadManager::hasLink() const
{
    // Something connected to sendPacket stands for a link; ConnectionUsers makes that connection.
    return isSignalConnected(QMetaMethod::fromSignal(&FirmwareUploadManager::sendPacket));
}

void FirmwareUploadManager::send(const QByteArray &data)
{
    // A request into no link would never be answered: the upload would wait for ever.
    if (!hasLink()) {
        cut();
        return;
    }
    // Each request gets a new number that its reply handler carries. The QPointer makes a reply
    // arriving after the manager is gone return false.
    const quint32 request = ++m_lastRequest;
    QPointer<FirmwareUploadManager> self(this);
    emit sendPacket(data, [self, request](const Packet &reply) {
        return self ? self->onReply(request, reply) : false;
    });
}

void FirmwareUploadManager::upload(const pVORL &firmware)
{
    if (!firmware) {
        qCritical().noquote() << tr("Firmware object not created");
        return;
    }
    // The check comes before any state changes, so a line that is too long leaves a running upload
    // untouched and only reports DataError.
    const int longest = firmware->longestLine();
    if (longest > m_maxLineLength) {
        qWarning().noquote() << tr("Firmware line of %1 bytes is longer than the link carries (%2 bytes)")
                                    .arg(longest)
                                    .arg(m_maxLineLength);
        emit uploadError(DataError);
        return;
    }
    if (!hasLink()) {
        qWarning().noquote() << QStringLiteral("No link to the master: the firmware upload is not started");
        emit uploadCut();
        return;
    }
    // Any earlier run, timer and writing flag are cleared before the new image is taken; m_total
    // keeps the line count for percentages.
    stopLines();
    m_pingTimer.stop();
    m_waitTimer.stop();
    m_writing = false;
    m_firmware = firmware;
    m_pending = firmware->lines();
    m_total = m_pending.size();
    send(QByteArray(1, char(PT_FW_UPLOAD_START)) + firmware->rawHeader());
    emit uploadStarted(firmware);
    m_uploading = true;
}

void FirmwareUploadManager::reset()
{
    dropUpload();
    emit uploadStatus(Stopped, 0);
    m_uploading = false;
}

void FirmwareUploadManager::dropUpload()
{
    stopLines();
    m_pingTimer.stop();
    m_waitTimer.stop();
    ++m_lastRequest; // whatever is in flight is answered to nobody
    m_writing = false;
    m_pending.clear();
    m_total = 0;
    releaseFirmware();
}

void FirmwareUploadManager::releaseFirmware()
{
    m_firmware.reset();
}

void FirmwareUploadManager::startUpload()
{
    onReady("startUpload");
}

void FirmwareUploadManager::onReady(const char *source)
{
    // An upload with no image, or a second ready while lines are already going, is dropped; a
    // READY reply and startUpload together therefore send the lines once.
    if (!m_firmware) {
        qDebug().noquote() << QStringLiteral("Upload ready (%1) with no upload: dropped").arg(QLatin1String(source));
        return;
    }
    if (m_writing) {
        qDebug().noquote() << QStringLiteral("Upload ready (%1) again: dropped").arg(QLatin1String(source));
        return;
    }
    m_writing = true;
    // Set to -1 so that the first reportLines emits, even at 0.
    m_lineProgress = -1;
    m_waitTimer.stop();
    m_pingTimer.stop();
    sendNextBlock();
    emit uploadStatus(Writing, 100);
}

void FirmwareUploadManager::sendNextBlock()
{
    if (!m_firmware)
        return;
    // Once every line is acknowledged, the end packet goes out; its acknowledgment comes back
    // through onReply.
    if (m_pending.isEmpty()) {
        send(QByteArray(1, char(PT_FW_UPLOAD_END)));
        return;
    }
    // Without a run listener, only the front line is sent; the BODY_ACK reply removes it and calls
    // back here for the next one.
    if (!sendLines())
        send(QByteArray(1, char(PT_FW_UPLOAD_BODY)) + m_pending.constFirst());
    reportLines();
}

void FirmwareUploadManager::reportLines()
{
    // Said once per percent, not once per line.
    const unsigned progress = shareDone(quint32(m_total), quint32(m_pending.size()));
    if (int(progress) != m_lineProgress) {
        m_lineProgress = int(progress);
        emit uploadProgress(progress);
    }
}

bool FirmwareUploadManager::sendLines()
{
    if (!isSignalConnected(QMetaMethod::fromSignal(&FirmwareUploadManager::sendRun)))
        return false;
    // A new run cancels any earlier run through its shared flag before starting.
    stopLines();
    PacketRun run;
    run.packets.reserve(m_pending.size());
    for (const QByteArray &line : qAsConst(m_pending))
        run.packets.append(QByteArray(1, char(PT_FW_UPLOAD_BODY)) + line);
    run.acceptType = PT_FW_UPLOAD_BODY_ACK;
    // Often enough for every percent, without a turn of this thread per line.
    run.reportEvery = std::max(1, m_total / 200);
    m_linesCancelled = run.cancelled;
    // A later request or a drop changes m_lastRequest, and the callbacks below then do nothing.
    const quint32 request = ++m_lastRequest;
    const int sent = m_pending.size();
    QPointer<FirmwareUploadManager> self(this);
    // The lines answered so far leave the pending ones, as if each had been sent on its own.
    const auto dropAnswered = [self, sent](int answered) {
        // For example, with 100 lines sent and 30 answered, lines are removed from the front until
        // 70 remain.
        while (self->m_pending.size() > sent - answered)
            self->m_pending.removeFirst();
    };
    run.progress = [self, request, dropAnswered](int answered) {
        if (!self || request != self->m_lastRequest)
            return;
        dropAnswered(answered);
        self->reportLines();
    };
    run.done = [self, request, dropAnswered](const Packet &reply, int answered) {
        if (!self || request != self->m_lastRequest)
            return;
        self->m_linesCancelled.reset();
        dropAnswered(answered);
        // A final BODY_ACK leads to sendNextBlock: either a new run for the lines left or the end
        // packet. Any other reply, such as an error, goes to onReply under the same request
        // number.
        if (replyTypeOf(reply) == PT_FW_UPLOAD_BODY_ACK)
            self->sendNextBlock();
        else
            self->onReply(request, reply);
    };
    emit sendRun(run);
    return true;
}

void FirmwareUploadManager::stopLines()
{
    if (m_linesCancelled)
        m_linesCancelled->store(true);
    m_linesCancelled.reset();
}

void FirmwareUploadManager::uploadPing()
{
    if (!m_firmware)
        return;
    send(QByteArray(1, char(PT_FW_UPLOAD_PING)));
}

void FirmwareUploadManager::onBusy(const Packet &reply, uploadStatus_t stage)
{
    if (const std::optional<quint32> remaining = busyAmount(reply)) {
        // The first busy report of a stage sets the total; later ones give the share done against
        // it. onReply resets the total when the reply type changes.
        if (m_busyTotal == 0)
            m_busyTotal = *remaining;
        m_busyProgress = shareDone(m_busyTotal, *remaining);
        emit uploadProgress(m_busyProgress);
    }
    // The ping is restarted on every busy report, so the master is asked again while it works.
    m_pingTimer.start(m_timings.uploadPing);
    emit uploadStatus(stage, m_busyProgress);
}

void FirmwareUploadManager::fail(uploadError_t error)
{
    stopLines();
    m_pingTimer.stop();
    m_waitTimer.stop();
    emit uploadError(error);
    qCritical().noquote() << QStringLiteral("goto deleteFirmware;");
    m_uploading = false;
    releaseFirmware();
}

void FirmwareUploadManager::cut()
{
    // With no upload and no image, there is nothing to end and nothing is reported.
    if (!m_uploading && !m_firmware)
        return;
    dropUpload();
    m_uploading = false;
    qWarning().noquote() << QStringLiteral("No link to the master: the firmware upload ended");
    emit uploadCut();
}

bool FirmwareUploadManager::onReply(quint32 request, const Packet &reply)
{
    const quint8 type = replyTypeOf(reply);
    if (request != m_lastRequest) {
        qDebug().noquote() << QStringLiteral("Reply %1 to an earlier upload request: dropped")
                                  .arg(QLatin1String(packetTypeName(type)));
        return false;
    }
    if (!m_firmware) {
        qCritical().noquote() << tr("Firmware object not created");
        return false;
    }
    // A new reply type starts a new stage, so erase and verify progress each count from their own
    // totals.
    if (type != m_previousReplyType) {
        m_busyTotal = 0;
        m_busyProgress = 0;
        m_previousReplyType = type;
    }

    switch (type) {
    case PT_FW_UPLOAD_START_ACK:
        // When waiting for ready, the wait timer runs and its timeout reports WriteError;
        // otherwise the master is pinged.
        if (m_waitForReady)
            m_waitTimer.start(m_timings.readyWait);
        else
            m_pingTimer.start(m_timings.uploadPing);
        return true;
    case PT_FW_ERASE_BUSY:
        onBusy(reply, Erasing);
        return true;
    case PT_FW_CHECK_ERASE_BUSY:
        onBusy(reply, CheckingErase);
        return true;
    case PT_FW_UPLOAD_READY:
        onReady("reply");
        return true;
    case PT_FW_UPLOAD_BODY_ACK:
        // A body acknowledgment with no lines pending is only logged; nothing further is sent.
        if (m_pending.isEmpty()) {
            qWarning().noquote() << QStringLiteral("Firmware empty!");
            return true;
        }
        m_pending.removeFirst();
        sendNextBlock();
        return true;
    case PT_FW_UPLOAD_END_ACK:
        m_pingTimer.start(m_waitForReady ? m_timings.endAckPing : m_timings.uploadPing);
        return true;
    case PT_FW_VERIFY_BUSY:
        onBusy(reply, Verifying);
        return true;
    case PT_FW_VERIFY_ACK: {
        // The header is copied before releaseFirmware drops the image it comes from.
        const Header header = m_firmware->header();
        emit uploadStatus(Finished, 100);
        emit uploadFinished(header);
        releaseFirmware();
        m_uploading = false;
        return true;
    }
    case PT_FW_UPLOAD_VERIFY_ERROR:
        // Unlike the other errors, this one leaves the image, the timers and m_uploading as they
        // are.
        emit uploadError(VerifyError);
        return true;
    case PT_FW_UPLOAD_ERASE_ERROR:
        fail(EraseError);
        return true;
    case PT_FW_UPLOAD_CHECK_ERASE_ERROR:
        fail(CheckEraseError);
        return true;
    case PT_FW_UPLOAD_BODY_ERROR:
        fail(WriteError);
        return true;
    case PT_FW_UPLOAD_DATA_ERROR:
        fail(DataError);
        return true;
    case PT_FW_UPLOAD_TASK_CREATE_ERROR:
        qWarning().noquote() << QStringLiteral("Task create error!");
        fail(TaskCreateError);
        return true;
    default:
        // Any other reply type gets a ping and counts as not handled.
        uploadPing();
        return false;
    }
}

void FirmwareUploadManager::onWaitTimeout()
{
    // No READY came within readyWait; the upload is reported as failed and no longer uploading.
    emit uploadError(WriteError);
    m_uploading = false;
}

void FirmwareUploadManager::setAutoUpdate(bool on)
{
    QPointer<FirmwareUploadManager> self(this);
    emit sendPacket(QByteArray(1, char(PT_AUTO_UPDATES_EN)) + char(on ? 1 : 0), [self, on](const Packet &reply) {
        if (!self)
            return false;
        const quint8 type = replyTypeOf(reply);
        if (type == PT_AUTO_UPDATES_EN_ACK) {
            // Auto update counts as on only when it was asked for and the reply's second byte is
            // nonzero. Any other reply sets it to the requested value and returns false.
            self->m_autoUpdateOn = on && reply.data.size() > 1 && reply.data.at(1) != 0;
            qDebug().noquote() << QStringLiteral("Auto update %1")
                                      .arg(self->m_autoUpdateOn ? QStringLiteral("ON") : QStringLiteral("OFF"));
            if (self->m_autoUpdateOn)
                emit self->autoUpdateSwitchOn();
            return true;
        }
        self->m_autoUpdateOn = on;
        qWarning().noquote() << tr("Auto update switch on/off error. Packet type: %1").arg(int(qint8(type)));
        return false;
    });
}
