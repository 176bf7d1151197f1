/*
 * Carries requests to a master and brings back its replies through the Tether BLE library.
 * connectToDevice binds the library once, waits out the reconnect gap, makes the library's
 * connection object and records this interface as its owner; after that only the owner calls the
 * library. sendPacket frames a request and writes it at once when nothing is in flight, else
 * queues it; writeCurrent writes and arms the re-send, response and poll timers. readBleTerminal
 * polls the state and the received chunks, which are joined into frames for handleFrame;
 * handleFrame answers the current request and schedules the next one. m_epoch, raised by
 * abandonRequests, lets callbacks and delayed shots notice a reset.
 */
#include "tetherinterface.h"

#include "blelibraries.h"
#include "frame.h"
#include "framelogtext.h"
#include "notices.h"

#include <QDateTime>
#include <QDebug>
#include <QEventLoop>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>
#include <string>

namespace {
// A function-local static, so the timings exist before any interface reads them.
TetherInterface::Timings &currentTimings()
{
    static TetherInterface::Timings timings;
    return timings;
}

// Shared by every interface: when the last one let its link go (ms since the
// epoch, 0 before), and which interface made the library's current object.
qint64 lastDisconnectMs = 0;
// Set by connectToDevice right after makeConnection, and cleared by the destructor and by
// disconnectFromDevice; ownsLibraryObject compares it with this.
const TetherInterface *objectOwner = nullptr;

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}
} // namespace

void TetherInterface::setTimings(const Timings &timings)
{
    // The resend, poll and response intervals are copied into the timers only by the constructor,
    // so they reach only interfaces made afterwards; the other fields are read at each use.
    currentTimings() = timings;
}

TetherInterface::Timings TetherInterface::timings()
{
    return currentTimings();
}

QString TetherInterface::statusName(int status)
{
    static const char *const names[] = {"Disconnected", "Error", "Connected", "Discovered", "Ready"};
    // Only indexes 0 to 4 have a name: 3 gives "Discovered", while 7 or -1 comes back as the
    // number in text.
    return status >= 0 && status < 5 ? QString::fromLatin1(names[status]) : QString::number(status);
}

TetherInterface::TetherInterface(const QString &address, QObject *parent)
    : ConnectionInterface(parent)
    , m_address(address)
    , m_resendTimer(this)
    , m_pollTimer(this)
    , m_responseTimer(this)
    , m_stateCheckTimer(this)
{
    // Registration by name lets statusChanged carry a TetherStatus across queued connections.
    qRegisterMetaType<TetherStatus>("TetherStatus");
    const Timings t = currentTimings();
    m_resendTimer.setInterval(t.resend);
    m_pollTimer.setInterval(t.poll);
    // A precise timer keeps the 15 ms poll close to its interval instead of letting Qt round it.
    m_pollTimer.setTimerType(Qt::PreciseTimer);
    m_responseTimer.setInterval(t.response);
    // The response timer is single-shot: it is restarted at each write and stopped when any chunk
    // arrives, so it fires once when a write meets full silence.
    m_responseTimer.setSingleShot(true);
    // It is single-shot because checkConnectionState starts it again, with the state-check
    // interval, for as long as the budget lasts.
    m_stateCheckTimer.setSingleShot(true);
    connect(&m_resendTimer, &QTimer::timeout, this, &TetherInterface::onResendTimeout);
    connect(&m_pollTimer, &QTimer::timeout, this, &TetherInterface::readBleTerminal);
    connect(&m_responseTimer, &QTimer::timeout, this, &TetherInterface::onResponseTimeout);
    connect(&m_stateCheckTimer, &QTimer::timeout, this, &TetherInterface::checkConnectionState);
}

TetherInterface::~TetherInterface()
{
    // A connection object made by a later interface is not ours to close.
    if (ownsLibraryObject()) {
        objectOwner = nullptr;
        // Only closeConnection is called here; there is no disconnectFromDevice first, as there is
        // in the method of that name.
        m_api.closeConnection();
    }
}

bool TetherInterface::ownsLibraryObject() const
{
    // This is false until bindLibrary has succeeded, whatever objectOwner holds.
    return m_loaded && objectOwner == this;
}

// ---------------------------------------------------------------- the library

bool TetherInterface::bindLibrary()
{
    const BleLibraries::Found found = BleLibraries::find(QStringLiteral("Tether"));
    if (!QFileInfo::exists(found.path)) {
        qWarning().noquote() << QStringLiteral("File ") + found.path + QStringLiteral(" not found");
        return false;
    }
    QString failure = found.refusal;
    // When the library was found but refused, the || short-circuits, so loading is never tried and
    // the refusal is the failure logged.
    if (!failure.isEmpty() || !BleLibraries::load(m_library, found, &failure)) {
        qWarning().noquote() << QStringLiteral("BLE connection DLL ") + found.path + QStringLiteral(" not loaded: ")
                                    + failure;
        return false;
    }
    qDebug().noquote() << QStringLiteral("BLE connection DLL found ") + found.path;
    if (!resolveApi()) {
        // After a failed lookup, QLibrary's errorString names the last symbol it could not
        // resolve.
        qWarning().noquote() << QStringLiteral("Can't resolve BLE connection API: ") + m_library.errorString();
        qWarning().noquote() << tr("Can't make BLE connection");
        return false;
    }
    m_loaded = true;
    return true;
}

bool TetherInterface::resolveApi()
{
    // The symbols are resolved into a local Api, so a partial failure leaves m_api as it was.
    Api api;
    const bool all = BleLibraries::resolve(m_library, api.makeConnection, "makeConnection")
                     && BleLibraries::resolve(m_library, api.closeConnection, "closeConnection")
                     && BleLibraries::resolve(m_library, api.connectToDevice, "connectToDevice")
                     && BleLibraries::resolve(m_library, api.disconnectFromDevice, "disconnectFromDevice")
                     && BleLibraries::resolve(m_library, api.controlState, "controlState")
                     && BleLibraries::resolve(m_library, api.connectionState, "connectionState")
                     && BleLibraries::resolve(m_library, api.errorCount, "errorCount")
                     && BleLibraries::resolve(m_library, api.takeError, "takeError")
                     && BleLibraries::resolve(m_library, api.receivedCount, "receivedCount")
                     && BleLibraries::resolve(m_library, api.getReceived, "getReceived")
                     && BleLibraries::resolve(m_library, api.writeCharacteristic, "writeCharacteristic");
    if (!all)
        return false;
    // A library without it: re-sends count from the start of each write.
    BleLibraries::resolve(m_library, api.writesInProgress, "writesInProgress");
    m_api = api;
    return true;
}

// ---------------------------------------------------------------- connecting

bool TetherInterface::connectToDevice(const QString &address)
{
    // Clearing m_closing lets a link that was disconnected connect again; the budget of state
    // checks is restored at the same time.
    m_address = address;
    m_closing = false;
    m_reconnectBudget = ReconnectChecks;
    if (!m_loaded && !bindLibrary())
        return false;
    // This raises m_epoch, so callbacks and delayed writes left over from the previous link are
    // dropped.
    abandonRequests();
    m_received.clear();
    m_held = false;

    QPointer<TetherInterface> self(this);
    if (lastDisconnectMs > 0) {
        // lastDisconnectMs is shared, so the gap holds even between different interfaces. For
        // example, with a 1500 ms gap and a disconnect 400 ms ago, rest is 1100 and the nested
        // loop waits 1100 ms.
        const qint64 rest = currentTimings().reconnectGap - (nowMs() - lastDisconnectMs);
        if (rest > 0) {
            QEventLoop loop;
            QTimer::singleShot(int(rest), &loop, &QEventLoop::quit);
            loop.exec();
            // The nested loop handles other events, which may delete this; the QPointer detects
            // that.
            if (!self)
                return false;
        }
    }

    qDebug().noquote() << QStringLiteral("connectToDevice to ") + address;
    // The library is called through a local copy, because this may be destroyed during a call, as
    // the check after connectToDevice allows for.
    const Api api = m_api;
    api.makeConnection();
    // The owner is recorded right after makeConnection, so an earlier interface's destructor or
    // disconnect no longer closes this new object.
    objectOwner = this;
    const std::string text = address.toStdString();
    const int result = api.connectToDevice(&text);
    if (!self)
        return false;
    qDebug().noquote() << QStringLiteral("connectToDevice(&str); res=") + QString::number(result);
    // A non-zero result means connecting has started. On 0, the library keeps its errors queued
    // and they are drained below.
    if (result != 0) {
        qDebug().noquote() << QStringLiteral("Connecting started");
        const int state = api.connectionState();
        qDebug().noquote() << QStringLiteral("BLE connection state:") << state;
        // Polling is not started here; it starts with the first write.
        emit statusChanged(TetherStatus(state));
        return true;
    }

    QStringList errors;
    const int count = api.errorCount();
    for (int i = 0; i < count; ++i) {
        std::string error;
        api.takeError(&error);
        errors << QString::fromStdString(error);
    }
    qWarning().noquote() << QStringLiteral("Error(s) occurred while BLE device connecting:")
                         << errors.join(QStringLiteral(", "));
    // Told once while it stands: tries to connect again add no box.
    Notices::tell(QMessageBox::Warning, tr("Unable to connect to BLE device."), tr("Connection lost"));
    return false;
}

void TetherInterface::disconnectFromDevice()
{
    // Guards against re-entry: abortConnection calls this, and callers may come back here while it
    // runs.
    if (m_closing)
        return;
    m_closing = true;
    // The time is stamped even when this interface is not the owner, so the next connect of any
    // interface waits the gap.
    lastDisconnectMs = nowMs();
    m_resendTimer.stop();
    m_pollTimer.stop();
    m_responseTimer.stop();
    m_stateCheckTimer.stop();
    abandonRequests();
    // An object made by a later interface is left alone.
    if (!ownsLibraryObject())
        return;
    // The library waits in an event loop: this object may be gone after it.
    objectOwner = nullptr;
    const Api api = m_api;
    api.disconnectFromDevice();
    api.closeConnection();
}

void TetherInterface::setQuiet(bool quiet)
{
    m_quiet = quiet;
}

bool TetherInterface::isOpen() const
{
    return m_lastStatus > TetherError;
}

void TetherInterface::setLogFilter(const QVector<uint8_t> &filter)
{
    m_logFilter = filter;
}

QString TetherInterface::portName() const
{
    return m_address;
}

int TetherInterface::pendingCount() const
{
    return m_pending.size();
}

// ---------------------------------------------------------------- sending

void TetherInterface::sendPacket(const QByteArray &data, const ResponseCb &cb)
{
    Request request;
    // The frame uses the current sequence number, and the counter moves on only when a frame was
    // built, so a packet too long for a frame uses up no number.
    request.frame = buildSerialFrame(tetherSequence.load(), data);
    if (request.frame.isEmpty()) {
        qWarning().noquote() << QStringLiteral("Packet of %1 bytes is too long for a frame, not sent (type %2)")
                                    .arg(data.size())
                                    .arg(QString::fromLatin1(packetTypeName(data.isEmpty() ? 0 : uint8_t(data.at(0)))));
        return;
    }
    ++tetherSequence;
    request.cb = cb;
    // At most one request is in flight; m_inFlight is only ever 0 or 1.
    if (m_inFlight == 0) {
        m_current = request;
        writeCurrent();
    } else {
        m_pending.append(request);
    }
}

void TetherInterface::abandonRequests()
{
    // Their callbacks are never called; a late reply finds no request to answer.
    ++m_epoch;
    m_resendTimer.stop();
    m_responseTimer.stop();
    m_inFlight = 0;
    m_writing = false;
    m_current = Request();
    m_copyAnswers.clear();
    m_pending.clear();
}

void TetherInterface::writeCurrent()
{
    if (!ownsLibraryObject() || m_api.controlState() != 4) {
        // Services not discovered: the request and the queue are dropped.
        abandonRequests();
        return;
    }
    // attempts is counted after each write, so at most MaxWrites writes are made. When a re-send
    // finds attempts at 6, the link reports connectionLost instead of writing a seventh time.
    if (m_current.attempts >= MaxWrites) {
        abandonRequests();
        emit connectionLost();
        return;
    }
    m_inFlight = 1;
    const QByteArray frame = m_current.frame;
    m_api.writeCharacteristic(&frame);
    // In the frame, byte 3 is the packet type and byte 1 the sequence, which awaitedSequence
    // reads.
    const uint8_t type = uint8_t(frame.at(3));
    if (!m_logFilter.contains(type))
        qDebug() << "TX:" << frameLogHex(frame) << packetTypeName(type);
    ++m_current.attempts;
    m_current.writtenNs = CopyClock::nowNs();
    if (m_current.firstWrittenNs < 0)
        m_current.firstWrittenNs = m_current.writtenNs;
    m_writeClock.start();
    // When the library reports writes, the re-send timer waits for checkWriteEnded to see the
    // write end. Otherwise it counts from the start of the write.
    m_writing = m_api.writesInProgress != nullptr;
    if (m_writing)
        m_resendTimer.stop();
    else
        m_resendTimer.start();
    m_responseTimer.start();
    // Polling runs from the first write until a disconnect or a Disconnected or Error state.
    if (!m_pollTimer.isActive())
        m_pollTimer.start();
}

void TetherInterface::onResendTimeout()
{
    writeCurrent();
}

void TetherInterface::checkWriteEnded()
{
    if (!m_writing)
        return;
    // A write the library never reports ended counts as ended after the response time.
    if (m_api.writesInProgress() > 0 && m_writeClock.elapsed() < currentTimings().response)
        return;
    m_writing = false;
    // writtenNs moves to the end of the write; handleFrame passes it on to CopyAnswers as the last
    // write time.
    m_current.writtenNs = CopyClock::nowNs();
    // Re-sending restarts only while a written request is still unanswered.
    if (m_inFlight != 0 && !m_current.answered && m_current.attempts > 0)
        m_resendTimer.start();
}

// ---------------------------------------------------------------- receiving

void TetherInterface::readBleTerminal()
{
    if (!ownsLibraryObject())
        return;
    const int state = m_api.connectionState();
    // changed makes a state that is not ready get logged and emitted once rather than at every
    // poll.
    const bool changed = state != m_lastStatus;
    m_lastStatus = state;
    checkWriteEnded();
    if (state == TetherReady) {
        const int count = m_api.receivedCount();
        if (count <= 0) {
            // A frame held back by an incomplete one comes through after a silence.
            const Timings t = currentTimings();
            // For example, with strayGap 200 and resend 500, the wait is min(200, 250) = 200 ms of
            // silence.
            if (m_held && m_receivedClock.elapsed() >= std::min(t.strayGap, t.resend / 2))
                takeReceived(true);
            return;
        }
        // Any chunk stops the response timer, even one that holds no matching reply.
        m_responseTimer.stop();
        QPointer<TetherInterface> self(this);
        const Api api = m_api;
        for (int i = 0; i < count; ++i) {
            QByteArray chunk;
            api.getReceived(&chunk);
            processReceivedBytes(chunk);
            // A callback may delete this or disconnect it; reading then stops, and the remaining
            // chunks are left with the library.
            if (!self || !ownsLibraryObject())
                return;
        }
        return;
    }
    if (changed) {
        qWarning().noquote() << QStringLiteral("BLE terminal not ready. Connection state: ") + statusName(state);
        QPointer<TetherInterface> self(this);
        emit statusChanged(TetherStatus(state));
        if (!self)
            return;
    }
    if (state == TetherDisconnected || state == TetherError) {
        m_pollTimer.stop();
        // With the budget reset, checkConnectionState runs once now and up to 5 more times at
        // stateCheck intervals, about 10 s with the defaults, before it gives up.
        m_reconnectBudget = ReconnectChecks;
        checkConnectionState();
    }
}

void TetherInterface::processReceivedBytes(QByteArray &chunk)
{
    // Replies come in notifications of 20 bytes: a frame is whole only once
    // its last piece is there.
    m_received.append(chunk);
    chunk.clear();
    if (m_received.size() > MaxBuffered)
        m_received = m_received.right(MaxBuffered);
    m_receivedClock.start();
    takeReceived(false);
}

void TetherInterface::takeReceived(bool silence)
{
    const FrameIntake intake = takeFrames(
        &m_received, silence,
        [this](const QByteArray &buffer, const ScannedFrame &frame) {
            return handleFrame(buffer, frame.offset, frame.sequence, frame.data);
        },
        [this] { return awaitedSequence(); });
    // A stopped intake means the interface was reset or is gone, so m_held is not touched.
    if (!intake.stopped)
        m_held = intake.held;
}

int TetherInterface::awaitedSequence() const
{
    // Gives -1 when nothing is in flight, when the request is already answered, or when it was
    // taken from the queue but not yet written.
    if (m_inFlight == 0 || m_current.answered || m_current.attempts == 0)
        return -1;
    return uint8_t(m_current.frame.at(1));
}

bool TetherInterface::handleFrame(const QByteArray &buffer, int offset, uint8_t sequence, const QByteArray &data)
{
    const uint8_t type = uint8_t(data.at(0));
    if (!m_logFilter.contains(type))
        qDebug() << "RX:" << frameLogHex(buffer.mid(offset)) << packetTypeName(type);

    const bool written = awaitedSequence() >= 0;
    if (type == PT_TRY_AGAIN_LATER) {
        // The busy master's answer does not count against the writes; the
        // running re-send timer writes the request again.
        if (written)
            --m_current.attempts;
        // Returning true lets later frames in the buffer be handled; the re-send timer keeps
        // running.
        return true;
    }

    m_resendTimer.stop();
    Packet packet;
    packet.data = data;
    packet.timestamp = nowMs();
    const qint64 arrivalNs = CopyClock::nowNs();
    QPointer<TetherInterface> self(this);
    // The callback may reset the requests or start a new connection; comparing the epoch
    // afterwards detects that.
    const quint32 epoch = m_epoch;
    if (written && sequence == uint8_t(m_current.frame.at(1))) {
        packet.request = m_current.frame;
        const ResponseCb cb = m_current.cb;
        m_current.answered = true;
        // Each copy the master got may still be answered, soon and alike; a
        // write not yet known to have ended lasted until now at least.
        CopyAnswers::Answer answer;
        answer.request = m_current.frame;
        answer.sequence = sequence;
        answer.type = type;
        answer.writes = m_current.attempts;
        answer.firstWriteNs = m_current.firstWrittenNs;
        answer.lastWriteNs = m_writing ? arrivalNs : m_current.writtenNs;
        answer.arrivalNs = arrivalNs;
        // The interval is converted from ms to ns: 500 becomes 500,000,000.
        answer.resendNs = qint64(m_resendTimer.interval()) * 1000000;
        m_copyAnswers.answered(answer);
        m_responseTimer.stop();
        onPacketReceived(packet, cb);
        if (!self || epoch != m_epoch)
            return false;
        if (!m_pending.isEmpty()) {
            m_current = m_pending.takeFirst();
            // The shot is bound to this, so it does not run after deletion, and the epoch check
            // drops it after a reset.
            QTimer::singleShot(currentTimings().sendGap, Qt::PreciseTimer, this, [this, epoch] {
                if (epoch == m_epoch)
                    writeCurrent();
            });
        } else {
            // With nothing in flight, the next sendPacket writes at once.
            m_inFlight = 0;
        }
        return true;
    }
    // Not the answer awaited: the request in flight gets its full re-send time
    // again (from the end of its write, when that is still to come).
    qWarning().noquote() << QStringLiteral("onPacketReceived with nullptr");
    if (written && !m_writing)
        m_resendTimer.start();
    // An answer to a copy of a request answered before carries that request:
    // it is no message of the master's own.
    packet.request = m_copyAnswers.take(sequence, type, arrivalNs);
    onPacketReceived(packet, ResponseCb());
    return self && epoch == m_epoch;
}

// ---------------------------------------------------------------- giving up

void TetherInterface::checkConnectionState()
{
    qDebug().noquote() << QStringLiteral("TetherInterface::checkConnectionState()");
    // Non-owners and closing links return here, which also ends the chain of state checks.
    if (!ownsLibraryObject() || m_closing)
        return;
    const int state = m_api.connectionState();
    if (state != m_lastStatus) {
        m_lastStatus = state;
        QPointer<TetherInterface> self(this);
        emit statusChanged(TetherStatus(state));
        // A slot connected to statusChanged may have disconnected the link.
        if (!self || m_closing)
            return;
    }
    if (m_lastStatus >= TetherReady)
        return;
    if (m_reconnectBudget < 1) {
        abortConnection(QStringLiteral("did not become ready within reconnect timeout, giving up"));
        return;
    }
    --m_reconnectBudget;
    m_stateCheckTimer.start(currentTimings().stateCheck);
}

void TetherInterface::onResponseTimeout()
{
    abortConnection(QStringLiteral("did not respond within timeout, disconnecting"));
}

void TetherInterface::abortConnection(const QString &reason)
{
    // Once the link is closing, further aborts do nothing, so a link shows at most one notice.
    if (m_closing)
        return;
    qWarning().noquote() << QStringLiteral("BLE device") << m_address << reason;
    abandonRequests();
    // m_quiet is copied first because this may be gone after disconnectFromDevice.
    const bool quiet = m_quiet;
    QPointer<TetherInterface> self(this);
    disconnectFromDevice();
    // connectionLost is emitted only if the interface still exists; the notice below needs no
    // this.
    if (self)
        emit connectionLost();
    if (!quiet)
        Notices::tell(QMessageBox::Warning, tr("Unable to connect to BLE device."), tr("Connection lost"));
}
