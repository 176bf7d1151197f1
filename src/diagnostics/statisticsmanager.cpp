/*
 * Runs statistics reads and clears through a DeviceRequestRun, acting as its client. The run asks
 * this class for request and ping packets, which leave through sendPacket, and passes each reply
 * to handleReply; the reply's first byte decides whether the run waits again, moves on, or decodes
 * statistics. A read run opens its record file before it begins and closes it in runEnded or stop.
 * Around each outgoing signal the run id is compared, because a slot may start a new run.
 */
#include "statisticsmanager.h"

#include "connectionusers.h"
#include "deviceitem.h"
#include "hubroitem.h"
#include "plotclock.h"

#include <QDebug>
#include <QDir>
#include <QStandardPaths>

namespace {
// Two bytes: the packet type, then the device's id byte.
QByteArray addressed(quint8 type, DeviceItem *device)
{
    QByteArray data(1, char(type));
    data.append(char(device->deviceId()));
    return data;
}

quint8 typeOf(const Packet &reply)
{
    // An empty reply reads as type 0, the value failureReason takes as no answer.
    return reply.data.isEmpty() ? 0 : quint8(reply.data.at(0));
}
} // namespace

StatisticsManager *StatisticsManager::instance()
{
    // Sends through the link of the master connected and reads the reply that
    // master gives; a device that goes leaves the run.
    static StatisticsManager *manager = [] {
        auto *made = new StatisticsManager;
        ConnectionUsers::User user;
        user.sendThrough = ConnectionUsers::roadOf(made);
        // The master's answer picks where statistics start in each reply (see onStatistics).
        user.masterConnected = [made](HubroItem *master) { made->setExtendedReply(master->supportsFeature(4)); };
        user.deviceRemoved = [made](DeviceItem *device) { made->removeDevice(device); };
        ConnectionUsers::join(made, user);
        return made;
    }();
    return manager;
}

StatisticsManager::StatisticsManager(QObject *parent) : QObject(parent), m_run(this, "request_state")
{
    // Registered so statistics_t can cross queued signal connections.
    qRegisterMetaType<statistics_t>("statistics_t");
}

StatisticsManager::~StatisticsManager()
{
    // A run cut short by the end of the program leaves no empty file behind.
    if (m_statsFile.isOpen() && m_statsFile.size() == 0)
        m_statsFile.remove();
}

void StatisticsManager::setMaxAttempts(quint32 attempts)
{
    // A 0 becomes 1. Only a read run already polling gets the new limit at once; a clear run is
    // left alone.
    m_maxAttempts = qMax<quint32>(1, attempts);
    if (m_run.mode() == Mode::Polled)
        m_run.setLimit(m_maxAttempts);
}

QString StatisticsManager::statisticsFolder() const
{
    if (!m_folder.isEmpty())
        return m_folder;
    // The user's data folder: the program's own folder is no place for
    // records (and often not writable).
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // The folder is made before use. A failed mkpath shows up later only as a file that would not
    // open.
    QDir().mkpath(data);
    return data;
}

void StatisticsManager::read(const QList<DeviceItem *> &devices)
{
    if (isBusy()) {
        qWarning().noquote() << QStringLiteral("StatisticsManager is busy. Ignoring read statisctics command.");
        return;
    }
    if (devices.isEmpty()) {
        qWarning().noquote() << QStringLiteral("Empty list. Returning.");
        return;
    }
    // Polled job: up to m_maxAttempts pings per cycle, plus a time-out text and a failure text
    // whose %1 is the device number.
    const DeviceRequestRun::Job job{Mode::Polled, m_maxAttempts, QStringLiteral("Read statistics timeout"),
                                   QStringLiteral("Failed to read statistics from device #%1")};
    // When take refuses the list, no file is opened and nothing is emitted.
    if (!m_run.take(devices, job))
        return;
    // Forgets the last run's answer so failure reasons of this run never use it.
    m_answered = nullptr;
    // Opened before started, so listeners of started already see the new statisticsFileName.
    openStatisticsFile();
    const quint64 id = m_run.id();
    emit started(m_run.queue());
    // A slot of started may have begun another run; only an unchanged id lets this one begin.
    if (id == m_run.id())
        m_run.begin();
}

void StatisticsManager::clear(const QList<DeviceItem *> &devices)
{
    if (isBusy()) {
        qWarning().noquote() << QStringLiteral("StatatisticsManager is busy. Ignoring clear statistics command.");
        return;
    }
    // A clear sends one reset per device and keeps no file, so there is no attempt count and no
    // time-out text.
    const DeviceRequestRun::Job job{Mode::Single, 0, QString(),
                                   QStringLiteral("Failed to clear statistics of device #%1")};
    if (m_run.take(devices, job))
        m_run.begin();
}

void StatisticsManager::removeDevice(DeviceItem *device)
{
    m_run.remove(device);
}

void StatisticsManager::stop()
{
    m_run.stop();
    closeStatisticsFile();
}

void StatisticsManager::readStatisticsPing()
{
    m_run.pingStep();
}

void StatisticsManager::openStatisticsFile()
{
    // Any file left open from an earlier run is closed first, which emits statisticsFileClosed for
    // it.
    closeStatisticsFile();
    m_recordsWritten = 0;
    // Minute precision: two runs within one minute share this name.
    const QString name = QStringLiteral("radio_stats_%1.dat")
                             .arg(PlotClock::now().toString(QStringLiteral("dd-MM-yy hh-mm")));
    m_statsFile.setFileName(QDir(statisticsFolder()).filePath(name));
    // Appended to: a second run within the same minute adds to the first.
    const bool opened = m_statsFile.open(QIODevice::WriteOnly | QIODevice::Append);
    // A failed open leaves isOpen false; answers are then still decoded and emitted, but nothing
    // is written.
    qDebug().noquote() << QStringLiteral("statfile") << m_statsFile.fileName() << opened;
}

void StatisticsManager::closeStatisticsFile()
{
    if (!m_statsFile.isOpen())
        return;
    // A run that read nothing keeps no empty file (a run earlier in the same
    // minute may have filled it).
    if (m_statsFile.size() == 0)
        m_statsFile.remove();
    else
        m_statsFile.close();
    // Emitted with the name even when the file was just removed; the count holds only full,
    // flushed records.
    emit statisticsFileClosed(m_statsFile.fileName(), m_recordsWritten);
}

QByteArray StatisticsManager::requestPacket(DeviceItem *device) const
{
    return addressed(m_run.mode() == Mode::Single ? PT_STATISTIC_RESET : PT_STATISTIC_READ_REQ, device);
}

QByteArray StatisticsManager::pingPacket(DeviceItem *device) const
{
    return addressed(PT_STATISTIC_READ_PING, device);
}

void StatisticsManager::sendRequest(const QByteArray &data, const ResponseCb &cb)
{
    emit sendPacket(data, cb);
}

bool StatisticsManager::handleReply(const Packet &reply)
{
    // Only read runs note the answer and its device; failureReason later reads them when that
    // device fails.
    const bool reading = m_run.mode() == Mode::Polled;
    if (reading) {
        m_answered = m_run.served();
        m_lastAnswer = typeOf(reply);
    }
    // Returns false for any type outside the current mode's set and for unknown types.
    switch (typeOf(reply)) {
    case PT_STATISTIC_READ_ACK:
        if (!reading)
            return false;
        qDebug().noquote() << QStringLiteral("Statistics read started");
        // The device took the request; the run starts its wait afresh, since the statistics come
        // in a later reply.
        m_run.restart();
        return true;
    case PT_STATISTIC_BUSY:
        if (!reading)
            return false;
        m_run.restart();
        return true;
    case PT_STATISTIC_RECEIVED:
        if (!reading)
            return false;
        onStatistics(reply);
        return true;
    case PT_STATISTIC_ERROR:
        // A read waits on; a clear moves on to the next device.
        if (reading)
            m_run.restart();
        else
            m_run.complete();
        return true;
    case PT_STATISTIC_RESET_ACK:
        if (reading)
            return false;
        m_run.complete();
        return true;
    default:
        return false;
    }
}

void StatisticsManager::onStatistics(const Packet &reply)
{
    DeviceItem *device = m_run.served();
    // Example: with offset 6 the reply must hold at least 6 + StatisticsRecordSize + 2 bytes, or
    // the device fails.
    const int offset = m_extendedReply ? 10 : 6;
    statistics_t stats;
    // The file record runs to the answer's last 2 bytes, past the statistics.
    if (!statisticsFromBytes(reply.data.mid(offset, StatisticsRecordSize), &stats)
        || reply.data.size() < offset + StatisticsRecordSize + 2) {
        qWarning().noquote() << QStringLiteral("Statistics answer of device #%1 too short: %2 bytes")
                                    .arg(device->deviceId())
                                    .arg(reply.data.size());
        m_run.fail();
        return;
    }
    QByteArray record;
    record.append(char(device->deviceId()));
    record.append(char(wireloopAddressOf(device)));
    // Bytes 6 up to the last 2, so an extended reply also writes its 4 extra bytes 6 to 9.
    record.append(reply.data.mid(6, reply.data.size() - 6 - 2));
    // A record is counted only when all of it was written and flushed.
    if (m_statsFile.isOpen() && m_statsFile.write(record) == record.size() && m_statsFile.flush())
        ++m_recordsWritten;
    const quint64 id = m_run.id();
    emit finished(device, stats);
    // A slot of finished may have started another run; only the same run is completed here.
    if (id == m_run.id())
        m_run.complete();
}

void StatisticsManager::deviceFailed(DeviceItem *device)
{
    emit failed(device, failureReason(device));
}

QString StatisticsManager::failureReason(DeviceItem *device) const
{
    // The run's own failure kinds come first; only a time-out falls through to the last answer.
    switch (m_run.lastFailure()) {
    case DeviceRequestRun::Failure::Unreadable:
        return tr("its answer was too short");
    case DeviceRequestRun::Failure::Removed:
        return tr("it was removed from the master");
    case DeviceRequestRun::Failure::Gone:
        return tr("it is no longer connected");
    case DeviceRequestRun::Failure::TimedOut:
        break;
    }
    // Uses the last answer only when it came from this device; otherwise the reason is no answer.
    // Any other type, such as a reset acknowledgement, reads as a refusal.
    switch (m_answered == device ? m_lastAnswer : 0) {
    case 0:
        return tr("no answer");
    case PT_STATISTIC_READ_ACK:
        return tr("the request was acknowledged, but no statistics came");
    case PT_STATISTIC_BUSY:
        return tr("the device stayed busy");
    case PT_STATISTIC_ERROR:
        return tr("the device answered with an error");
    default:
        return tr("the master refused the request");
    }
}

void StatisticsManager::runEnded(Mode mode, bool afterFailure)
{
    // A clear run ends with a log line only: it has no file and emits no finished().
    if (mode == Mode::Single) {
        qDebug().noquote() << QStringLiteral("Statistics clean finished");
        return;
    }
    // Closed first, so statisticsFileClosed arrives before finished().
    closeStatisticsFile();
    if (afterFailure)
        qDebug().noquote() << QStringLiteral("Statistics read finished");
    emit finished();
}
