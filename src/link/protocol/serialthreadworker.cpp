#include "serialthreadworker.h"

#include "framelogtext.h"

#include <algorithm>

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QSerialPort>
#include <QThread>

#ifdef Q_OS_UNIX
#include <poll.h>
#endif

namespace {
int s_timeScale = 1;

enum class LineState { Up, HungUp, Unknown };

// Whether the line of an open port has hung up (the adapter unplugged, the far
// side of a pseudo-terminal closed): it then reads as an end of file, which the
// port reports as a failed read or a resource error (with the text of whatever
// failed before), again at once until it is closed. Unknown where it cannot be seen.
LineState lineState(const QSerialPort &port)
{
#ifdef Q_OS_UNIX
    pollfd line{int(port.handle()), POLLIN, 0};
    const bool hungUp = ::poll(&line, 1, 0) > 0 && (line.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
    return hungUp ? LineState::HungUp : LineState::Up;
#else
    Q_UNUSED(port)
    return LineState::Unknown;
#endif
}
} // namespace

void SerialThreadWorker::setTimeScale(int n)
{
    s_timeScale = std::max(1, n);
}

SerialThreadWorker::SerialThreadWorker(QSerialPort *port, bool kastrelMode, MasterType masterType, QObject *parent)
    : QObject(parent)
    , m_port(port)
    , m_kastrelMode(kastrelMode)
    , m_transmitTimer(this)
    , m_strayTimer(this)
    , m_readRetryTimer(this)
    , m_gapShot(this)
{
    int interval = SerialTimeoutMs;
    if (kastrelMode)
        interval = KastrelTimeoutMs;
    else if (masterType == MasterHubro32Slow)
        interval = SlowMasterTimeoutMs;
    interval *= s_timeScale;
    m_transmitInterval = interval;
    m_transmitTimer.setInterval(interval);
    m_transmitTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_transmitTimer, &QTimer::timeout, this, &SerialThreadWorker::transmitTimeout);
    connect(m_port, &QSerialPort::readyRead, this, &SerialThreadWorker::onReadyRead, Qt::DirectConnection);
    // A line that goes away is noticed as the port reports it, not at the next request.
    connect(
        m_port, &QSerialPort::errorOccurred, this,
        [this](QSerialPort::SerialPortError error) {
            if (error == QSerialPort::ResourceError || error == QSerialPort::ReadError)
                portFailed(error);
        },
        Qt::DirectConnection);
    m_strayTimer.setSingleShot(true);
    m_strayTimer.setInterval(StrayGapMs * s_timeScale);
    connect(&m_strayTimer, &QTimer::timeout, this, &SerialThreadWorker::strayTimeout);
    // Precise: a pause is never cut short.
    m_readRetryTimer.setSingleShot(true);
    m_readRetryTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_readRetryTimer, &QTimer::timeout, this, &SerialThreadWorker::readAgain);
    connect(&m_gapShot, &SteadyShot::timeout, this, &SerialThreadWorker::transmitCurrent);
}

QByteArray SerialThreadWorker::buildFrame(const QByteArray &packet)
{
    const QByteArray frame = buildSerialFrame(m_sequence, packet);
    if (!frame.isEmpty())
        ++m_sequence;
    return frame;
}

QByteArray SerialThreadWorker::buildKastrelFrame(const QByteArray &packet)
{
    const QByteArray envelope = buildKastrelEnvelope(m_busAddress, m_sequence, packet);
    if (!envelope.isEmpty())
        ++m_sequence;
    return envelope;
}

SerialThreadWorker::Request SerialThreadWorker::makeRequest(const QByteArray &data)
{
    Request request;
    request.frame = m_kastrelMode ? buildKastrelFrame(data) : buildFrame(data);
    if (request.frame.isEmpty())
        qWarning().noquote() << QStringLiteral("Packet of %1 bytes is too long for a frame, not sent (type %2)")
                                    .arg(data.size())
                                    .arg(QString::fromLatin1(packetTypeName(data.isEmpty() ? 0 : uint8_t(data.at(0)))));
    return request;
}

void SerialThreadWorker::submit(const Request &request)
{
    if (m_busy == 0) {
        m_current = request;
        transmitCurrent();
    } else {
        m_queue.append(request);
        updateCounters();
    }
}

void SerialThreadWorker::sendPacket(const QByteArray &data, const ResponseCb &cb)
{
    Request request = makeRequest(data);
    if (request.frame.isEmpty())
        return;
    request.cb = cb;
    submit(request);
}

void SerialThreadWorker::sendRun(const PacketRun &run)
{
    if (run.packets.isEmpty() || run.cancelled->load())
        return;
    Request request = makeRequest(run.packets.constFirst());
    if (request.frame.isEmpty())
        return;
    request.run = std::make_shared<PacketRun>(run);
    submit(request);
}

bool SerialThreadWorker::runReplied(const Packet &packet, uint8_t type, const Request &request)
{
    const std::shared_ptr<PacketRun> run = request.run;
    if (run->cancelled->load())
        return false;
    const PacketRunStep step = packetRunStep(*run, request.index, type);
    const int answered = step.answered;
    if (step.sendNext) {
        Request next = makeRequest(run->packets.at(answered));
        if (!next.frame.isEmpty()) {
            if (step.report)
                emit packetReceived(packet, [run, answered](const Packet &) {
                    if (run->progress && !run->cancelled->load())
                        run->progress(answered);
                    return true;
                });
            next.run = run;
            next.index = answered;
            // Nothing else waiting: the next packet goes at once, as a request the GUI
            // thread sent after this reply would.
            const bool atOnce = m_queue.isEmpty();
            m_queue.append(next);
            updateCounters();
            return atOnce;
        }
    }
    emit packetReceived(packet, [run, answered](const Packet &reply) {
        if (run->done && !run->cancelled->load())
            run->done(reply, answered);
        return true;
    });
    return false;
}

void SerialThreadWorker::transmitCurrent()
{
    if (!m_port->isOpen()) {
        abandonRequests();
        return;
    }
    if (m_current.sendCount < MaxTransmissions) {
        m_busy = 1;
        m_port->write(m_current.frame);
        m_port->flush();
        m_current.writtenNs = CopyClock::nowNs();
        if (m_current.firstWrittenNs < 0)
            m_current.firstWrittenNs = m_current.writtenNs;
        const uint8_t type = requestType(m_current.frame);
        if (!m_logFilter.contains(type))
            qDebug() << "TX:" << frameLogHex(m_current.frame, m_kastrelMode) << packetTypeName(type);
        ++m_current.sendCount;
        m_transmitTimer.start();
        return;
    }
    giveUp();
}

void SerialThreadWorker::giveUp()
{
    endReadErrors(QStringLiteral("the line given up"));
    abandonRequests();
    m_port->close();
    updateCounters();
    emit connectionLost();
}

void SerialThreadWorker::portFailed(QSerialPort::SerialPortError error)
{
    if (m_goneTold || !m_port->isOpen())
        return;
    const LineState line = lineState(*m_port);
    // Where the line cannot be seen, the port's resource error says it is gone.
    const bool gone = line == LineState::HungUp || (line == LineState::Unknown && error == QSerialPort::ResourceError);
    if (!gone) {
        // A read that found nothing on a line still up loses nothing.
        readFailed(error);
        return;
    }
    m_goneTold = true;
    qWarning().noquote() << QStringLiteral("Serial line %1 gone: %2")
                                .arg(m_port->portName(),
                                     line == LineState::HungUp ? QStringLiteral("hung up") : m_port->errorString());
    // Given up from the event loop, out of the port's read or write that failed.
    laterWhileOpen([this] { giveUp(); });
}

void SerialThreadWorker::readFailed(QSerialPort::SerialPortError error)
{
    const bool resource = error == QSerialPort::ResourceError;
    ++m_readErrors;
    m_readErrorKinds |= resource ? ResourceErrors : OtherReadErrors;
    if (m_readErrors == 1) {
        if (resource)
            qDebug().noquote() << QStringLiteral("Serial line %1: resource errors on a line still up, read again after pauses")
                                      .arg(m_port->portName());
        else
            qDebug().noquote() << QStringLiteral("Serial line %1: read errors on a line still up (%2), read again")
                                      .arg(m_port->portName(), m_port->errorString());
    }
    if (m_readErrors >= m_readErrorLimit) {
        m_goneTold = true;
        qWarning().noquote() << QStringLiteral("Serial line %1 gone: %2 lasted, %3 in a row")
                                    .arg(m_port->portName(), readErrorsText())
                                    .arg(m_readErrors);
        m_readErrors = 0; // told
        m_readErrorKinds = 0;
        m_readRetryTimer.stop();
        laterWhileOpen([this] { giveUp(); });
        return;
    }
    // After any other read error the port reads again by itself as soon as the line
    // has bytes: that cannot be paused short of closing the port, only counted.
    if (!resource)
        return;
    // After a resource error the port reads no more until it is read: read it again,
    // after a pause that doubles up to a cap well under the transmit time-out.
    if (m_readRetryTimer.isActive())
        return;
    const int capMs = std::max(1, std::min(int(ReadRetryCapMs), m_transmitInterval.load() / 4));
    const int doublings = std::min(m_readErrors - 1, 16);
    m_readRetryTimer.start(std::min(ReadRetryFirstMs << doublings, capMs));
}

void SerialThreadWorker::readAgain()
{
    if (m_port->isOpen())
        onReadyRead();
}

void SerialThreadWorker::endReadErrors(const QString &how)
{
    m_readRetryTimer.stop();
    if (m_readErrors == 0)
        return;
    qDebug().noquote() << QStringLiteral("Serial line %1: %2 over after %3 in a row, %4")
                              .arg(m_port->portName(), readErrorsText())
                              .arg(m_readErrors)
                              .arg(how);
    m_readErrors = 0;
    m_readErrorKinds = 0;
}

QString SerialThreadWorker::readErrorsText() const
{
    if (m_readErrorKinds == (ResourceErrors | OtherReadErrors))
        return QStringLiteral("resource and read errors");
    return m_readErrorKinds == OtherReadErrors ? QStringLiteral("read errors") : QStringLiteral("resource errors");
}

void SerialThreadWorker::laterWhileOpen(const std::function<void()> &f)
{
    const int opening = m_openings;
    QMetaObject::invokeMethod(
        this,
        [this, opening, f] {
            if (opening == m_openings && m_port->isOpen())
                f();
        },
        Qt::QueuedConnection);
}

void SerialThreadWorker::transmitTimeout()
{
    transmitCurrent();
}

void SerialThreadWorker::abandonRequests()
{
    // Their callbacks are never called; forgetting the request in flight also keeps a late
    // reply from reaching it after a reconnection.
    m_transmitTimer.stop();
    m_gapShot.stop();
    m_busy = 0;
    m_current = Request();
    m_copyAnswers.clear();
    m_queue.clear();
    updateCounters();
}

void SerialThreadWorker::onReadyRead()
{
    const QByteArray bytes = m_port->readAll();
    if (bytes.isEmpty())
        return;
    endReadErrors(QStringLiteral("kept"));
    m_arrivalNs = SteadyShot::nowNs();
    m_copyArrivalNs = CopyClock::nowNs();
    m_rxBuffer.append(bytes);
    if (!m_kastrelMode) {
        takeReceived(false);
        return;
    }
    const EnvelopeUnwrap unwrap = unwrapEnvelopes(m_busAddress, m_rxBuffer);
    m_rxBuffer = unwrap.rest;
    if (unwrap.dropped != EnvelopeDrop::None)
        qDebug().noquote() << QStringLiteral("Kastrel: %1 bytes dropped, %2")
                                  .arg(unwrap.droppedBytes)
                                  .arg(QString::fromLatin1(envelopeDropText(unwrap.dropped)));
    for (const EnvelopeContent &envelope : unwrap.envelopes)
        handleFrames(envelope.body, envelope.scan);
}

void SerialThreadWorker::takeReceived(bool silence)
{
    const FrameIntake intake = takeFrames(
        &m_rxBuffer, silence,
        [this](const QByteArray &buffer, const ScannedFrame &frame) {
            handleFrame(buffer, frame);
            return true;
        },
        [this] { return awaitedSequence(); });
    // A frame held back by an incomplete one comes through after a silence.
    if (intake.held)
        m_strayTimer.start();
    else
        m_strayTimer.stop();
}

void SerialThreadWorker::strayTimeout()
{
    // Bytes that came meanwhile end the silence (and are taken in by onReadyRead).
    if (m_port->isOpen() && m_port->waitForReadyRead(0))
        return;
    takeReceived(true);
}

int SerialThreadWorker::awaitedSequence() const
{
    if (m_current.answered || m_current.sendCount == 0 || m_current.frame.isEmpty())
        return -1;
    return requestSequence(m_current.frame);
}

void SerialThreadWorker::handleFrames(const QByteArray &buffer, const FrameScan &scan)
{
    for (const ScannedFrame &frame : scan.frames)
        handleFrame(buffer, frame);
}

void SerialThreadWorker::handleFrame(const QByteArray &buffer, const ScannedFrame &frame)
{
    const uint8_t type = frame.type();
    // The "RX:" line is written after the packet is on its way: formatting and writing a
    // log line must not delay the reply.
    const auto logReceived = [&] {
        if (!m_logFilter.contains(type))
            qDebug() << "RX:" << frameLogHex(buffer.mid(frame.offset)) << packetTypeName(type);
    };

    if (type == PT_TRY_AGAIN_LATER) {
        // Busy master: this transmission does not count; the running timer re-sends.
        // Only a request on the wire gets one back (none is during the send gap).
        if (m_transmitTimer.isActive() && !m_current.answered && m_current.sendCount > 0)
            --m_current.sendCount;
        logReceived();
        return;
    }

    Packet packet;
    packet.data = frame.data;
    packet.timestamp = QDateTime::currentMSecsSinceEpoch();
    if (!m_current.answered && !m_current.frame.isEmpty() && frame.sequence == requestSequence(m_current.frame)) {
        packet.request = m_kastrelMode ? m_current.frame.mid(KastrelHeaderSize) : m_current.frame;
        const ResponseCb cb = m_current.cb;
        m_transmitTimer.stop();
        m_current.answered = true;
        // Each copy the master got may still be answered, soon and alike.
        CopyAnswers::Answer answer;
        answer.request = packet.request;
        answer.sequence = frame.sequence;
        answer.type = type;
        answer.writes = m_current.sendCount;
        answer.firstWriteNs = m_current.firstWrittenNs;
        answer.lastWriteNs = m_current.writtenNs;
        answer.arrivalNs = m_copyArrivalNs;
        answer.resendNs = qint64(m_transmitInterval.load()) * 1000000;
        m_copyAnswers.answered(answer);
        bool atOnce = false;
        if (m_current.run)
            atOnce = runReplied(packet, type, m_current);
        else
            emit packetReceived(packet, cb);
        if (!m_queue.isEmpty()) {
            m_current = m_queue.takeFirst();
            updateCounters();
            // The gap counts from the reply's arrival: handling the reply takes none of it.
            const qint64 dueNs = m_arrivalNs + qint64(m_sendGapMs) * 1000000;
            if (atOnce || dueNs <= SteadyShot::nowNs()) {
                // Logged first, so the log keeps each reply before the request it sends.
                logReceived();
                transmitCurrent();
                return;
            }
            m_gapShot.start(dueNs); // stopped when the requests are abandoned (a reconnection)
        } else {
            m_busy = 0;
        }
    } else {
        // Unsolicited, but an answer to a copy of a request answered before
        // carries that request: it is no message of the master's own.
        packet.request = m_copyAnswers.take(frame.sequence, type, m_copyArrivalNs);
        emit packetReceived(packet, ResponseCb());
    }
    logReceived();
}

uint8_t SerialThreadWorker::requestSequence(const QByteArray &frame) const
{
    return uint8_t(frame.at(m_kastrelMode ? KastrelHeaderSize + 1 : 1));
}

uint8_t SerialThreadWorker::requestType(const QByteArray &frame) const
{
    return uint8_t(frame.at(m_kastrelMode ? KastrelHeaderSize + 3 : 3));
}

bool SerialThreadWorker::connectToDevice(const QString &serial)
{
    endReadErrors(QStringLiteral("the line closed"));
    m_port->close();
    abandonRequests();
    ++m_openings;
    m_goneTold = false;
    QString portName = serial;
    if (m_kastrelMode) {
        const KastrelAddress address = splitKastrelAddress(serial);
        portName = address.portName;
        m_busAddress = address.busAddress;
    }
    m_rxBuffer.clear();
    m_strayTimer.stop();
    m_port->setPortName(portName);
    m_openError.clear();
    if (!m_port->open(QIODevice::ReadWrite)) {
        m_openError = m_port->errorString();
        qWarning().noquote() << QStringLiteral("Failed to connect: ") + portName;
    } else {
        const qint32 baud = m_kastrelMode ? KastrelBaudRate : SerialBaudRate;
        if (!m_port->setBaudRate(baud))
            qWarning().noquote() << QStringLiteral("Baud rate %1 not accepted by %2: %3")
                                        .arg(baud)
                                        .arg(portName, m_port->errorString());
        m_port->setDataBits(QSerialPort::Data8);
        m_port->setParity(QSerialPort::NoParity);
        m_port->setStopBits(QSerialPort::OneStop);
        m_port->setFlowControl(QSerialPort::NoFlowControl);
    }
    updateCounters();
    return m_port->isOpen();
}

void SerialThreadWorker::disconnectFromDevice()
{
    endReadErrors(QStringLiteral("the line closed"));
    if (m_port->isOpen())
        m_port->close();
    abandonRequests();
    // Ends the link thread's event loop; never the application's.
    QThread *thread = QThread::currentThread();
    if (thread != nullptr && (QCoreApplication::instance() == nullptr || thread != QCoreApplication::instance()->thread()))
        thread->exit(0);
}

void SerialThreadWorker::setLogFilter(const QVector<uint8_t> &filter)
{
    m_logFilter = filter;
}

void SerialThreadWorker::setTimings(int transmitTimeoutMs, int sendGapMs)
{
    m_transmitInterval = transmitTimeoutMs;
    m_transmitTimer.setInterval(transmitTimeoutMs);
    m_sendGapMs = sendGapMs;
    // The silence must end before the re-send, whose reply would break it again.
    m_strayTimer.setInterval(std::min(int(StrayGapMs), transmitTimeoutMs / 2));
}

void SerialThreadWorker::setReadErrorLimit(int errors)
{
    m_readErrorLimit = std::max(1, errors);
}

void SerialThreadWorker::updateCounters()
{
    m_portOpen = m_port->isOpen();
    m_queued = m_queue.size();
}
