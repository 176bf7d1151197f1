#include "collectorstore.h"

#include "appglobals.h"
#include "deviceinfocollector.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <utility>

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();

// Session files tried, one per program running at once.
constexpr int SessionFiles = 64;

// A free name beside a session file: session-<what>-<time>.sqlite.
QString nameBeside(const QString &path, const QString &what)
{
    const QFileInfo info(path);
    const QString stem = info.path() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('-') + what
                         + QLatin1Char('-') + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString aside = stem + QLatin1String(".sqlite");
    for (int i = 2; QFileInfo::exists(aside); ++i)
        aside = stem + QLatin1Char('-') + QString::number(i) + QLatin1String(".sqlite");
    return aside;
}

// Renames a database file with its journal and log, so that they stay
// together: all of them or none. The reason when it fails.
QString moveDatabaseFiles(const QString &from, const QString &to)
{
    QStringList moved;
    for (const char *suffix : {"-journal", "-wal", "-shm", ""}) {
        QFile file(from + QLatin1String(suffix));
        if (!file.exists())
            continue;
        if (!file.rename(to + QLatin1String(suffix))) {
            for (const QString &back : qAsConst(moved))
                QFile::rename(to + back, from + back);
            return file.errorString();
        }
        moved << QLatin1String(suffix);
    }
    return QString();
}

// Waiting values written into a session file opened after a loss: the
// first part, committed before the next one, twice as large, follows.
constexpr size_t FirstPart = 1000;

} // namespace

QString CollectorStore::deviceKey(int type, const QString &serial)
{
    return QString::number(type) + QLatin1Char(':') + serial;
}

QVariant CollectorStore::serialValue(const QString &text)
{
    bool ok = false;
    const qlonglong number = text.toLongLong(&ok);
    return ok ? QVariant(number) : QVariant(text);
}

CollectorStore::CollectorStore(DeviceInfoCollector &collector, CollectorQueue &queue)
    : m_collector(collector), m_queue(queue), m_retryDelay(DeviceInfoCollector::FirstRetry)
{
}

CollectorStore::~CollectorStore()
{
    if (!m_waiting.empty())
        qWarning() << "Measurement values not recorded at exit:" << m_waiting.size();
    // The lock file goes with m_sessionLock: the session file is free again.
    if (!handler)
        return;
    if (handler->thread() == QThread::currentThread()) {
        handler->commitValues();
        delete handler;
    } else {
        handler->deleteLater();
    }
}

void CollectorStore::drain()
{
    qint64 since = 0;
    CollectorQueue::Batch batch = m_queue.take(&since);
    // The rows' commit interval counts from the oldest one's hand-over, not
    // from this drain (which may come after a commit that took a while).
    // Values go to the session file unless others wait before them, or the
    // file is lost and its last commit failed: then they wait, cheaply, for
    // the next one (looked at once a block, and after each call).
    for (CollectorQueue::Block &block : batch) {
        bool feed = feeding();
        for (CollectorQueue::Item &item : block) {
            if (item.call) {
                item.call();
                feed = feeding();
            } else if (feed) {
                appendRow(item.reading, true, since);
            } else {
                m_waiting.push_back(std::move(item.reading));
            }
        }
        block.clear();
    }
    // Values refused while others waited: told once none waits.
    if (m_waiting.empty() && handler && m_session && !m_lost)
        reportRefused();
    refreshTaking();
    m_queue.giveBack(batch);
}

bool CollectorStore::feeding() const
{
    return handler && m_session && m_waiting.empty() && !(m_lost && handler->isFailing(sessionConnection));
}

void CollectorStore::forgetFileState()
{
    for (SeriesState &state : m_series) {
        state.used = false;
        state.table = false;
    }
    m_fileDevices.clear();
}

void CollectorStore::loadFileState()
{
    const QString device = QStringLiteral("Device");
    const QString usedField = QStringLiteral("UsedField");
    const QStringList tables = handler->tableNames(sessionConnection);
    if (tables.contains(device)) {
        const SelectedValues rows =
            handler->selectValues(sessionConnection, device, {QStringLiteral("type"), QStringLiteral("serial")});
        const ColumnContent types = rows.value(QStringLiteral("type"));
        const ColumnContent serials = rows.value(QStringLiteral("serial"));
        for (int i = 0; i < types.size() && i < serials.size(); ++i)
            m_fileDevices.insert(deviceKey(types.at(i).toInt(), serials.at(i).toString()));
    }
    if (tables.contains(usedField)) {
        const SelectedValues rows =
            handler->selectValues(sessionConnection, usedField, {QStringLiteral("device"), QStringLiteral("name")});
        const ColumnContent devices = rows.value(QStringLiteral("device"));
        const ColumnContent names = rows.value(QStringLiteral("name"));
        for (int i = 0; i < devices.size() && i < names.size(); ++i) {
            bool ok = false;
            const qlonglong serial = devices.at(i).toLongLong(&ok);
            if (ok && serial >= 0 && serial <= qlonglong(std::numeric_limits<quint32>::max()))
                m_series[SeriesKey{names.at(i).toString(), quint32(serial)}].used = true;
        }
    }
}

QString CollectorStore::connectionName() const
{
    QMutexLocker lock(&m_nameLock);
    return m_connectionName;
}

void CollectorStore::setConnectionName(const QString &name)
{
    QMutexLocker lock(&m_nameLock);
    m_connectionName = name;
}

QString CollectorStore::timeText(qint64 msecs)
{
    if (msecs == m_msecs)
        return m_msecsText; // rows of one millisecond share their text
    const qint64 second = msecs / 1000;
    if (second != m_second) {
        // Zone offsets change on whole seconds: one second shares its text.
        m_second = second;
        m_secondText = QDateTime::fromMSecsSinceEpoch(second * 1000).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss."));
    }
    const int milli = int(msecs % 1000);
    m_msecs = msecs;
    m_msecsText = m_secondText;
    m_msecsText += QChar('0' + milli / 100);
    m_msecsText += QChar('0' + milli / 10 % 10);
    m_msecsText += QChar('0' + milli % 10);
    return m_msecsText;
}

// ---------------------------------------------------------------- opening and closing

void CollectorStore::openSession()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (folder.isEmpty()) {
        qCritical() << "No writable locations";
        return;
    }
    if (!QDir(folder).exists() && !QDir().mkpath(folder))
        qWarning() << "failed to create logging directory" << folder;
    if (m_sessionPath.isEmpty()) {
        const QString path = claimSessionFile(folder);
        QMutexLocker lock(&m_reasonLock); // read by unrecordedReason()
        m_sessionPath = path;
    }
    openDatabase(m_sessionPath);
}

QString CollectorStore::claimSessionFile(const QString &folder)
{
    const QString first = folder + QLatin1Char('/') + sessionConnection + QLatin1String(".sqlite");
    for (int slot = 1; slot <= SessionFiles; ++slot) {
        const QString path = slot == 1 ? first
                                       : QStringLiteral("%1/%2-%3.sqlite").arg(folder, sessionConnection).arg(slot);
        auto lock = std::make_unique<QLockFile>(path + QLatin1String(".lock"));
        // Held for as long as the program runs; only a lock whose process is gone is stale.
        lock->setStaleLockTime(0);
        if (lock->tryLock(0)) {
            m_sessionLock = std::move(lock);
            if (slot > 1)
                qInfo().noquote() << DeviceInfoCollector::tr("Another running program records measurements into "
                                                             "%1; this one records into %2")
                                         .arg(QDir::toNativeSeparators(first), QDir::toNativeSeparators(path));
            return path;
        }
        // A folder where no lock can be made: the usual file, unguarded.
        if (lock->error() != QLockFile::LockFailedError)
            break;
    }
    qWarning() << "No session file could be claimed in" << folder;
    return first;
}

void CollectorStore::reportDamage(const QString &path, const QString &reason)
{
    m_damagedPath = path;
    qWarning() << "Damaged session file" << path << reason;
    emit m_collector.sessionDatabaseDamaged(path, reason, nameBeside(path, QStringLiteral("damaged")));
}

void CollectorStore::onDatabaseError(const QString &connection, const QString &reason)
{
    // The file takes none now: counted before it is told.
    refreshTaking();
    const QString path = handler ? handler->filePath(connection) : connection;
    if (m_session && connection == sessionConnection && handler
        && SqliteHandler::isUnwritable(handler->lastErrorCode())) {
        sessionUnwritable(reason);
    } else if (m_session && connection == sessionConnection && handler
               && SqliteHandler::isDamage(handler->lastErrorCode())) {
        reportDamage(m_sessionPath, reason);
        // Not from inside the worker's commit: it goes with the file.
        m_queue.post([this] {
            if (!m_damagedPath.isEmpty())
                closeSessionFile();
        });
    } else {
        emit m_collector.databaseError(path, reason);
    }
    refreshTaking();
}

void CollectorStore::openDatabase(const QString &filename)
{
    m_collector.setGraphFile(QString());
    if (handler) {
        // The worker of the file opened before goes, with its connections.
        m_session = false;
        handler->commitValues();
        delete handler;
        handler = nullptr;
    }
    m_readConnection.clear();
    forgetFileState();
    m_failedBackups.clear();

    handler = new SqliteHandler;
    QObject::connect(handler, &SqliteHandler::databaseError, &m_collector,
                     [this](const QString &connection, const QString &reason) { onDatabaseError(connection, reason); });
    // A commit of the worker's own time: what it wrote is recorded.
    QObject::connect(handler, &SqliteHandler::committed, &m_collector, [this](const QString &connection) {
        if (connection == sessionConnection)
            refreshTaking();
    });
    const bool session = !m_sessionPath.isEmpty() && filename == m_sessionPath;
    // A retry's failure is told below, once while it lasts.
    const QString name = session ? handler->openSession(filename, sessionConnection, m_resuming)
                                 : handler->openDatabase(filename);
    if (name.isEmpty()) {
        const QString reason = handler->lastError();
        const bool damaged = session && SqliteHandler::isDamage(handler->lastErrorCode());
        delete handler;
        handler = nullptr;
        if (session) {
            QMutexLocker lock(&m_reasonLock);
            m_notTaking = reason;
        }
        refreshTaking();
        if (m_resuming && !damaged) {
            // Tried again by the watch every WatchInterval ms, for as long as
            // it takes: said once while the same failure lasts, and once more
            // when the file opens.
            if (reason != m_reopenFailure) {
                m_reopenFailure = reason;
                qWarning() << "Session file not reopened" << filename << reason;
            }
            return;
        }
        setConnectionName(QString());
        if (damaged)
            reportDamage(filename, reason);
        else
            emit m_collector.databaseError(filename, reason);
        emit m_collector.connectionNameChanged(QString());
        return;
    }
    m_readConnection = name;
    if (session) {
        if (!m_reopenFailure.isEmpty()) {
            qInfo() << "Session file reopened" << filename;
            m_reopenFailure.clear();
        }
        m_session = true;
        m_damagedPath.clear();
        loadFileState();
        writeWaiting();
        startWatch();
    }
    refreshTaking();
    m_collector.setGraphFile(handler->filePath(name));
    setConnectionName(filename);
    emit m_collector.connectionNameChanged(filename);
}

void CollectorStore::removeSessionDatabase()
{
    qDebug() << "_removeSessionDatabase. Start";
    // Values reported while the session was open are written into it rather
    // than wait in the queue for the next one.
    if (m_collector.thread() == QThread::currentThread())
        drain();
    // A file opened again after a loss that has taken rows takes the rest.
    if (handler && m_session && m_lost && !m_waiting.empty() && handler->hasCommitted(sessionConnection)) {
        m_lost = false;
        writeWaiting();
    }
    const bool session = m_session;
    m_session = false;
    m_enteredDevices.clear();
    m_lost = false;
    m_resuming = false;
    if (m_watch)
        m_watch->stop();
    if (m_retry)
        m_retry->stop();
    m_retryDelay = DeviceInfoCollector::FirstRetry;
    if (!handler) {
        refreshTaking();
        return;
    }
    const QString time = now();
    // What is queued first, so that every series in the file gets its break row.
    if (!handler->commitValues() && session) {
        // Tried once more, not until it works: the values wait for the next
        // file, or for the user's choice, and the session ends now.
        takeBackPending();
        qWarning() << "Session file ends with values not recorded:" << m_waiting.size();
    } else if (handler->tableNames(sessionConnection).contains(QLatin1String("Device"))) {
        const ColumnContent serials =
            handler->selectValues(sessionConnection, QStringLiteral("Device"), {QStringLiteral("serial")})
                .value(QStringLiteral("serial"));
        for (const QVariant &serial : serials) {
            const ColumnContent names = handler
                                            ->selectValues(sessionConnection, QStringLiteral("UsedField"),
                                                           {QStringLiteral("name")}, QStringLiteral("device = ?"),
                                                           {serial})
                                            .value(QStringLiteral("name"));
            for (const QVariant &name : names)
                handler->insertValues(sessionConnection, name.toString(), valueColumns, {serial, NaN, time});
        }
        handler->commitValues();
    }
    // The file closes alone, so that it returns to its usual form.
    dropSessionFile();
    refreshTaking();
    qDebug() << "_removeSessionDatabase. Done";
}

// ---------------------------------------------------------------- writes

void CollectorStore::createDefaultTables()
{
    if (!handler)
        return;
    const QString deviceType = QStringLiteral("DeviceType");
    if (handler->createTable(sessionConnection, deviceType, deviceTypeColumnsDescriptions)) {
        const QStringList columns{QStringLiteral("type"), QStringLiteral("name")};
        for (int code = 0; code < DeviceModelCount; ++code) {
            const QString name = deviceModelNames.value(code);
            if (name.isEmpty())
                continue;
            if (!handler->insertValues(sessionConnection, deviceType, columns, {code, name}))
                qWarning() << "Values not inserted into DeviceType" << code;
        }
    }
    handler->createTable(sessionConnection, QStringLiteral("UsedField"), usedFieldColumnsDescriptions);
    handler->startCommitTimer();
}

void CollectorStore::appendDevice(int type, const QString &serialNumber)
{
    const QPair<int, QString> entered(type, serialNumber);
    if (!m_enteredDevices.contains(entered))
        m_enteredDevices.append(entered);
    if (!handler || !m_session)
        return;
    const QString key = deviceKey(type, serialValue(serialNumber).toString());
    if (m_fileDevices.contains(key))
        return;
    const QString table = QStringLiteral("Device");
    const QStringList columns{QStringLiteral("type"), QStringLiteral("serial"), QStringLiteral("created")};
    handler->createTable(sessionConnection, table, deviceColumnsDescriptions);
    if (handler->insertValues(sessionConnection, table, columns, {type, serialValue(serialNumber), now()}))
        m_fileDevices.insert(key);
    else
        qWarning() << "Error occurred while" << deviceTypeName(type) << "id" << serialNumber << "inserting";
    handler->startCommitTimer();
}

void CollectorStore::appendRow(const Reading &reading, bool held, qint64 handedOverAt)
{
    // A held value is held no more from the moment its row is queued, or it
    // is dropped: a count published in between (at a commit that making a
    // table runs) sees it once.
    const auto leaveHeld = [&] {
        if (held)
            --m_heldChange;
    };
    if (!handler)
        return leaveHeld();
    SeriesState &state = m_series[SeriesKey{reading.table, reading.serial}];
    // A row taken back from a lost file passed this check when it was first written.
    if (reading.created.isEmpty()) {
        if (std::isnan(reading.value.toDouble())) {
            if (state.nan)
                return leaveHeld();
            state.nan = true;
        } else {
            state.nan = false;
        }
    }
    if (!state.table) {
        handler->createTable(sessionConnection, reading.table, valueColumnsDescriptions, valueIndexColumns);
        state.table = true;
    }
    const QVariant row[] = {qlonglong(reading.serial), reading.value,
                            reading.created.isEmpty() ? timeText(reading.at) : reading.created};
    const bool queued = handler->insertRow(sessionConnection, reading.table, valueColumns, row, 3, handedOverAt);
    leaveHeld();
    if (!queued) {
        qWarning() << "Append value error" << reading.table << reading.serial;
        state.table = false;
        return;
    }
    // The series' UsedField row, unless the file has it, goes with the same commit.
    if (!state.used) {
        const QString usedField = QStringLiteral("UsedField");
        handler->createTable(sessionConnection, usedField, usedFieldColumnsDescriptions);
        state.used = handler->insertValues(sessionConnection, usedField,
                                           {QStringLiteral("device"), QStringLiteral("name")},
                                           {qlonglong(reading.serial), reading.table});
    }
    handler->startCommitTimer();
}

void CollectorStore::appendValue(const Reading &reading)
{
    if (feeding()) {
        appendRow(reading, false);
        // Counted while the file takes none.
        refreshTaking();
        return;
    }
    // Counted as held, as a queued value that waits is.
    if (m_collector.admitValue())
        m_waiting.push_back(reading);
}

void CollectorStore::writeWaiting()
{
    if (m_waiting.empty() || !handler || !m_session)
        return;
    qInfo() << "Measurement values that waited for the session file:" << m_waiting.size();
    if (!m_lost) {
        while (!m_waiting.empty()) {
            appendRow(m_waiting.front(), true);
            m_waiting.pop_front();
        }
        reportRefused();
        return;
    }
    // A file opened after a loss shows with a small part that it takes
    // rows: a failure that lasts costs little at each try, and a file that
    // fills up keeps the parts it took before.
    size_t part = FirstPart;
    while (!m_waiting.empty()) {
        for (size_t row = 0; row < part && !m_waiting.empty(); ++row) {
            appendRow(m_waiting.front(), true);
            m_waiting.pop_front();
        }
        // A failure is reported by the worker's signal, and the file left.
        if (!handler->commitValues() || handler->isFailing(sessionConnection) || !m_session)
            return;
        part *= 2;
    }
    reportRefused();
    recordingAgain();
}

void CollectorStore::recordingAgain()
{
    m_lost = false;
    m_retryDelay = DeviceInfoCollector::FirstRetry;
    qInfo() << "Session file recording again" << m_sessionPath;
    refreshTaking();
    emit m_collector.sessionFileLost(m_sessionPath, QString());
}

void CollectorStore::retryLater()
{
    if (!m_retry) {
        m_retry = new QTimer(&m_collector);
        m_retry->setSingleShot(true);
        QObject::connect(m_retry, &QTimer::timeout, &m_collector, [this] {
            if (m_resuming && !handler && m_damagedPath.isEmpty())
                resumeSession();
        });
    }
    qInfo() << "Session file tried again in" << m_retryDelay << "ms";
    m_retry->start(m_retryDelay);
    m_retryDelay = std::min(m_retryDelay * 2, DeviceInfoCollector::LongestRetry);
}

void CollectorStore::reportRefused()
{
    const int refused = m_queue.refused.exchange(0);
    if (!refused)
        return;
    refreshTaking();
    qWarning() << "Measurement values dropped while none could be written:" << refused;
    emit m_collector.valuesDropped(refused);
}

bool CollectorStore::taking() const
{
    return handler && m_session && !m_lost && !handler->isFailing(sessionConnection);
}

void CollectorStore::refreshTaking()
{
    const bool takes = taking();
    // Only the values' rows: not the tables, Device and UsedField rows that go with them.
    const int unwritten = takes || !handler ? 0 : handler->pendingRows(sessionConnection, valueColumns);
    if (takes && !m_queue.counts().taking) {
        QMutexLocker lock(&m_reasonLock);
        m_notTaking.clear();
    }
    m_queue.publish(std::exchange(m_heldChange, 0), unwritten, takes);
}

QString CollectorStore::unrecordedReason() const
{
    QMutexLocker lock(&m_reasonLock);
    const QString reason = m_notTaking.isEmpty() ? DeviceInfoCollector::tr("it is not open") : m_notTaking;
    return m_sessionPath.isEmpty() ? reason
                                   : QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(m_sessionPath), reason);
}

int CollectorStore::discardWaiting()
{
    const int count = int(m_waiting.size());
    m_waiting.clear();
    m_heldChange -= count;
    refreshTaking();
    const int refused = m_queue.refused.exchange(0);
    if (count || refused)
        qWarning() << "Measurement values dropped at the session's end:" << count << "waiting," << refused
                   << "refused before";
    return count + refused;
}

void CollectorStore::takeBackPending()
{
    if (!handler)
        return;
    std::deque<Reading> taken;
    handler->takePending(sessionConnection, [&](const QString &table, const QStringList &columns,
                                                 const QVariant *values) {
        // Device, UsedField and DeviceType rows are made again for the next file.
        if (columns != valueColumns)
            return;
        bool ok = false;
        const qlonglong serial = values[0].toLongLong(&ok);
        if (!ok || serial < 0 || serial > qlonglong(std::numeric_limits<quint32>::max()))
            return;
        taken.push_back(Reading{table, quint32(serial), values[1], 0, values[2].toString()});
    });
    // Held again, as the rows leave the file: counted once whenever the count is published.
    m_heldChange += int(taken.size());
    // Older than anything waiting.
    m_waiting.insert(m_waiting.begin(), std::make_move_iterator(taken.begin()),
                     std::make_move_iterator(taken.end()));
}

void CollectorStore::resetSessionDatabase()
{
    qDebug() << "RESET SESSION DATABASE";
    if (!handler)
        return;
    handler->commitValues();
    const QString device = QStringLiteral("Device");
    const QString usedField = QStringLiteral("UsedField");
    const QStringList tables = handler->tableNames(sessionConnection);
    QSet<QString> dropped;
    if (tables.contains(device) && tables.contains(usedField)) {
        const ColumnContent serials =
            handler->selectValues(sessionConnection, device, {QStringLiteral("serial")}).value(QStringLiteral("serial"));
        for (const QVariant &serial : serials) {
            const ColumnContent names = handler
                                            ->selectValues(sessionConnection, usedField, {QStringLiteral("name")},
                                                           QStringLiteral("device = ?"), {serial})
                                            .value(QStringLiteral("name"));
            for (const QVariant &name : names) {
                if (!dropped.contains(name.toString())) {
                    handler->dropTable(sessionConnection, name.toString());
                    dropped.insert(name.toString());
                }
            }
        }
    }
    if (tables.contains(device))
        handler->deleteValues(sessionConnection, device);
    if (tables.contains(usedField))
        handler->deleteValues(sessionConnection, usedField);
    handler->commitValues();
    forgetFileState();
    qDebug() << "RESET SESSION DATABASE. Done";
}

// ---------------------------------------------------------------- a lost or damaged session file

void CollectorStore::resumeSessionFile()
{
    if (handler || m_sessionPath.isEmpty() || !m_damagedPath.isEmpty())
        return;
    // Asked for now: tried at the next look, and then as after a first failure.
    if (m_retry)
        m_retry->stop();
    m_retryDelay = DeviceInfoCollector::FirstRetry;
    m_resuming = true;
    startWatch();
}

void CollectorStore::startWatch()
{
    if (!m_watch) {
        m_watch = new QTimer(&m_collector);
        m_watch->setObjectName(QStringLiteral("sessionWatch"));
        QObject::connect(m_watch, &QTimer::timeout, &m_collector, [this] { watchSessionFile(); });
    }
    if (!m_watch->isActive())
        m_watch->start(DeviceInfoCollector::WatchInterval);
}

void CollectorStore::closeSessionFile()
{
    if (!handler || !m_session)
        return;
    takeBackPending();
    m_session = false;
    dropSessionFile();
    refreshTaking();
}

void CollectorStore::dropSessionFile()
{
    m_collector.setGraphFile(QString());
    handler->removeDatabase(sessionConnection);
    delete handler;
    handler = nullptr;
    m_readConnection.clear();
    forgetFileState();
}

void CollectorStore::sessionUnwritable(const QString &reason)
{
    if (m_leaving)
        return;
    m_leaving = true;
    // A file opened after a loss that fails too is the same trouble, not
    // told again; one that failed before it took anything is not set aside.
    const bool again = m_lost;
    const bool tookNothing = m_lost && !handler->hasCommitted(sessionConnection);
    if (!again) {
        m_lost = true;
        QMutexLocker lock(&m_reasonLock);
        m_notTaking = reason;
    }
    // Counted before it is told: whoever hears it reads what waits.
    refreshTaking();
    if (!again) {
        qWarning() << "Session file lost" << m_sessionPath << reason;
        emit m_collector.sessionFileLost(m_sessionPath, reason);
    }
    // Not from inside the worker's commit.
    m_queue.post([this, again, tookNothing] { leaveSessionFile(again, tookNothing); });
}

void CollectorStore::leaveSessionFile(bool again, bool tookNothing)
{
    m_leaving = false;
    if (!handler || !m_session)
        return;
    const bool inPlace = handler->lostReason(sessionConnection).isEmpty();
    closeSessionFile();
    if (inPlace && !tookNothing) {
        // Still at its path but unwritable: kept whole beside the new one.
        const QString aside = nameBeside(m_sessionPath, QStringLiteral("unwritable"));
        const QString failure = moveDatabaseFiles(m_sessionPath, aside);
        if (failure.isEmpty())
            qWarning() << "Unwritable session file" << m_sessionPath << "set aside as" << aside;
        else
            qWarning() << "Unwritable session file not set aside" << m_sessionPath << failure;
    }
    m_resuming = true;
    // The first failure of a run gets a new file at once (a full file is
    // followed by the next); one that failed again waits, longer each
    // time: a failure that lasts makes a handful of files, not one a
    // second, and leaves the thread idle between tries.
    if (again)
        retryLater();
    else
        resumeSession();
}

void CollectorStore::resumeSession()
{
    const QString folder = QFileInfo(m_sessionPath).path();
    if (!QDir(folder).exists())
        QDir().mkpath(folder);
    openDatabase(m_sessionPath);
    if (!handler)
        return; // the watch tries again; a damaged file waits for the question
    m_resuming = false;
    createDefaultTables();
    const QVector<QPair<int, QString>> devices = m_enteredDevices;
    for (const auto &device : devices)
        appendDevice(device.first, device.second);
}

void CollectorStore::watchSessionFile()
{
    if (handler && m_session) {
        const QString lost = handler->lostReason(sessionConnection);
        if (!lost.isEmpty()) {
            sessionUnwritable(lost);
        } else if (m_lost && !handler->isFailing(sessionConnection)) {
            // What waits still goes in; with nothing waiting the loss ends
            // with the first commit.
            if (!m_waiting.empty())
                writeWaiting();
            else if (handler->hasCommitted(sessionConnection))
                recordingAgain();
        }
        refreshTaking();
        return;
    }
    // A file that cannot be opened is tried at every look (that makes no
    // file); one that failed again waits for its retry.
    if (m_resuming && m_damagedPath.isEmpty() && !(m_retry && m_retry->isActive()))
        resumeSession();
}

void CollectorStore::setAsideSessionDatabase(const QString &asidePath)
{
    // Only the file reported damaged, once.
    if (m_sessionPath.isEmpty() || m_damagedPath != m_sessionPath || asidePath.isEmpty())
        return;
    m_damagedPath.clear();
    // Damaged while open: what it did not take waits for the new file.
    closeSessionFile();
    const QString failure = moveDatabaseFiles(m_sessionPath, asidePath);
    if (!failure.isEmpty()) {
        qWarning() << "Damaged session file not set aside" << m_sessionPath << failure;
        setConnectionName(QString());
        emit m_collector.databaseError(m_sessionPath,
                                       DeviceInfoCollector::tr("It cannot be renamed to %1: %2").arg(asidePath, failure));
        emit m_collector.connectionNameChanged(QString());
        return;
    }
    qWarning() << "Damaged session file" << m_sessionPath << "set aside as" << asidePath;
    resumeSession();
}
