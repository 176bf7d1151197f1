/*
 * Runs a serial link's port and its SerialThreadWorker in a thread of their own and lets the GUI
 * side drive them. Requests go to the worker by queued signals, while opening, closing and the
 * setters use blocking invocations, so the caller returns only once the worker has acted. Replies
 * come back by the worker's packetReceived signal and reach onPacketReceived in this object's
 * thread. Closing ends the link thread, and the next connectToDevice starts it again.
 */
#include "serialconnectioninterface.h"

#include "serialthreadworker.h"
#include "threadpriority.h"

#include <QDebug>
#include <QSerialPort>

#include <atomic>

// The port and worker get no parent: they are moved to the link thread and deleted by the
// destructor once that thread has ended.
SerialConnectionInterface::SerialConnectionInterface(ConnectionType type, MasterType masterType, QObject *parent)
    : ConnectionInterface(parent)
    , m_port(new QSerialPort)
    , m_worker(new SerialThreadWorker(m_port, type == Kastrel, masterType))
{
    m_thread.setObjectName(QStringLiteral("SerialLink"));
    // Moved before the thread starts, so the port's notifications and the worker's timers, which
    // are its children, run in the link thread.
    m_port->moveToThread(&m_thread);
    m_worker->moveToThread(&m_thread);
    // Queued: sendPacket returns at once, and the data and callback are copied into the link
    // thread's event queue.
    connect(this, &SerialConnectionInterface::privateSendPacket, m_worker, &SerialThreadWorker::sendPacket,
            Qt::QueuedConnection);
    connect(this, &SerialConnectionInterface::privateSendRun, m_worker, &SerialThreadWorker::sendRun,
            Qt::QueuedConnection);
    // The worker lives in another thread, so this auto connection is queued and the reply is
    // handled in this object's thread.
    connect(m_worker, &SerialThreadWorker::packetReceived, this, &SerialConnectionInterface::packetReceived);
    connect(m_worker, &SerialThreadWorker::connectionLost, this, &ConnectionInterface::connectionLost);
    // Run in the link thread as it starts: a reply is read and the next request sent as soon
    // as the bytes arrive, also while every core is busy.
    connect(&m_thread, &QThread::started, m_worker, &SerialConnectionInterface::raiseLinkThread, Qt::DirectConnection);
    // InheritPriority gives the thread the creator's priority; raiseLinkThread then raises it from
    // inside.
    m_thread.start(QThread::InheritPriority);
}

void SerialConnectionInterface::raiseLinkThread()
{
    QString why;
    const ThreadPriority::Outcome outcome = ThreadPriority::raiseCurrentThread(&why);
    // Said once: the link thread starts again with every connection.
    static std::atomic<bool> told{false};
    if (told.exchange(true))
        return;
    if (outcome == ThreadPriority::Outcome::Refused)
        qDebug().noquote() << QStringLiteral("Serial link thread priority not raised: %1").arg(why);
    else
        qDebug().noquote() << QStringLiteral("Serial link thread priority: %1")
                                  .arg(QLatin1String(ThreadPriority::outcomeName(outcome)));
}

SerialConnectionInterface::~SerialConnectionInterface()
{
    disconnectFromDevice();
    // The link thread has ended: nothing runs in it any more.
    delete m_worker;
    delete m_port;
}

// disconnectFromDevice ends the thread, so each new connection starts it again, and
// raiseLinkThread runs again with it.
bool SerialConnectionInterface::ensureThreadRunning()
{
    if (m_thread.isRunning())
        return true;
    m_thread.start(QThread::InheritPriority);
    return m_thread.isRunning();
}

bool SerialConnectionInterface::connectToDevice(const QString &address)
{
    m_address = address;
    if (!ensureThreadRunning())
        return false;
    bool open = false;
    // Blocks until the worker has tried to open the port; calling this from the link thread itself
    // would deadlock.
    QMetaObject::invokeMethod(m_worker, "connectToDevice", Qt::BlockingQueuedConnection,
                              Q_RETURN_ARG(bool, open), Q_ARG(QString, address));
    return open;
}

void SerialConnectionInterface::disconnectFromDevice()
{
    // A blocking invocation into a thread that has ended would never return.
    if (!m_thread.isRunning())
        return;
    QMetaObject::invokeMethod(m_worker, "disconnectFromDevice", Qt::BlockingQueuedConnection);
    // The worker's disconnectFromDevice exits the thread's event loop; waiting here means that
    // nothing runs in the thread afterwards, so direct calls on the worker no longer race it.
    m_thread.wait();
}

void SerialConnectionInterface::sendPacket(const QByteArray &data, const ResponseCb &cb)
{
    emit privateSendPacket(data, cb);
}

void SerialConnectionInterface::sendRun(const PacketRun &run)
{
    emit privateSendRun(run);
}

bool SerialConnectionInterface::isOpen() const
{
    return m_worker->isPortOpen();
}

void SerialConnectionInterface::setLogFilter(const QVector<uint8_t> &filter)
{
    // With the thread stopped, nothing else touches the worker, so it is set directly.
    if (m_thread.isRunning())
        QMetaObject::invokeMethod(m_worker, "setLogFilter", Qt::BlockingQueuedConnection,
                                  Q_ARG(QVector<uint8_t>, filter));
    else
        m_worker->setLogFilter(filter);
}

QString SerialConnectionInterface::portName() const
{
    return m_address;
}

int SerialConnectionInterface::pendingCount() const
{
    return m_worker->queuedCount();
}

QString SerialConnectionInterface::errorString() const
{
    // Written by the worker before its blocking connectToDevice returned.
    return m_worker->openError();
}

int SerialConnectionInterface::transmitTimeout() const
{
    return m_worker->transmitInterval();
}

void SerialConnectionInterface::setTimingsForTesting(int transmitTimeoutMs, int sendGapMs)
{
    if (m_thread.isRunning())
        QMetaObject::invokeMethod(m_worker, "setTimings", Qt::BlockingQueuedConnection,
                                  Q_ARG(int, transmitTimeoutMs), Q_ARG(int, sendGapMs));
    else
        m_worker->setTimings(transmitTimeoutMs, sendGapMs);
}

void SerialConnectionInterface::setReadErrorLimitForTesting(int errors)
{
    if (m_thread.isRunning())
        QMetaObject::invokeMethod(m_worker, "setReadErrorLimit", Qt::BlockingQueuedConnection, Q_ARG(int, errors));
    else
        m_worker->setReadErrorLimit(errors);
}

void SerialConnectionInterface::withPortForTesting(const std::function<void(QSerialPort &)> &f)
{
    // `f` is captured by reference, which holds only because the blocking call returns after `f`
    // has run.
    if (m_thread.isRunning())
        QMetaObject::invokeMethod(m_worker, [this, &f] { f(*m_port); }, Qt::BlockingQueuedConnection);
    else
        f(*m_port);
}

void SerialConnectionInterface::packetReceived(const Packet &packet, const ResponseCb &cb)
{
    onPacketReceived(packet, cb);
}
