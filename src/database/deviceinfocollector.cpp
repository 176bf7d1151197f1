#include "deviceinfocollector.h"

#include "appglobals.h"
#include "deviceitem.h"
#include "hubroitem.h"
#include "settings.h"
#include "vectorstate.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

#include <sqlite3.h>

namespace {

QString storingMapKey()
{
    return QLatin1String(SettingsKey::SQLiteStoringMap);
}

// The storing map set last in this process; the GUI thread's alone.
StoringMap &processStoringMap()
{
    static StoringMap map;
    return map;
}

bool inGuiThreadNow()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

// A serial number as the tables hold it.
QVariant serialValue(const QString &text)
{
    bool ok = false;
    const qlonglong number = text.toLongLong(&ok);
    return ok ? QVariant(number) : QVariant(text);
}

const double NaN = std::numeric_limits<double>::quiet_NaN();

// Session files tried, one per program running at once.
constexpr int SessionFiles = 64;

QString deviceKey(int type, const QString &serial)
{
    return QString::number(type) + QLatin1Char(':') + serial;
}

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

// How long a graph read waits for a writer's lock (files without write-ahead log).
constexpr int GraphBusyTimeout = 2000;
// An idle graph reading thread ends after this.
constexpr int GraphThreadExpiry = 30000;

// Waiting values written into a session file opened after a loss: the
// first part, committed before the next one, twice as large, follows.
constexpr size_t FirstPart = 1000;

// Queue blocks: their length, and how many are kept for reuse.
constexpr size_t BlockSize = 4096;
constexpr size_t SpareBlocks = 64;

} // namespace

template <typename Call>
void DeviceInfoCollector::post(Call &&call)
{
    Queued item;
    item.call = std::forward<Call>(call);
    enqueue(std::move(item));
}

void DeviceInfoCollector::enqueue(Queued &&item)
{
    // One queued call drains everything that arrives until it runs: values
    // come in bursts, and each would otherwise be an event of its own.
    bool wake = false;
    {
        QMutexLocker lock(&m_inboxLock);
        if (m_inbox.empty())
            m_inboxSince = SqliteHandler::monotonicNs();
        if (m_inbox.empty() || m_inbox.back().size() == BlockSize) {
            Block block;
            if (!m_spareBlocks.empty()) {
                block.swap(m_spareBlocks.back());
                m_spareBlocks.pop_back();
            } else {
                block.reserve(BlockSize);
            }
            m_inbox.push_back(std::move(block));
        }
        m_inbox.back().push_back(std::move(item));
        wake = !m_drainPosted;
        m_drainPosted = true;
    }
    if (wake)
        QMetaObject::invokeMethod(this, [this] { drain(); }, Qt::QueuedConnection);
}

void DeviceInfoCollector::drain()
{
    std::vector<Block> batch;
    qint64 since = 0;
    {
        QMutexLocker lock(&m_inboxLock);
        batch.swap(m_inbox);
        since = m_inboxSince;
        m_drainPosted = false;
    }
    // The rows' commit interval counts from the oldest one's hand-over, not
    // from this drain (which may come after a commit that took a while).
    // Values go to the session file unless others wait before them, or the
    // file is lost and its last commit failed: then they wait, cheaply, for
    // the next one (looked at once a block, and after each call).
    const auto feeding = [this] {
        return handler && m_session && m_waiting.empty() && !(m_lost && handler->isFailing(sessionConnection));
    };
    for (Block &block : batch) {
        bool feed = feeding();
        for (Queued &item : block) {
            if (item.call) {
                item.call();
                feed = feeding();
            } else if (feed) {
                appendRow(item.reading, since);
                --m_heldValues;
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
    QMutexLocker lock(&m_inboxLock);
    for (Block &block : batch) {
        if (m_spareBlocks.size() >= SpareBlocks)
            break;
        m_spareBlocks.push_back(std::move(block));
    }
}

void DeviceInfoCollector::forgetFileState()
{
    for (SeriesState &state : m_series) {
        state.used = false;
        state.table = false;
    }
    m_fileDevices.clear();
}

void DeviceInfoCollector::loadFileState()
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

template <typename Call>
bool DeviceInfoCollector::inGuiThread(Call &&call)
{
    if (inGuiThreadNow()) {
        call();
        return true;
    }
    QPointer<DeviceInfoCollector> self(this);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, call] {
            if (self)
                call();
        },
        Qt::QueuedConnection);
    return false;
}

DeviceInfoCollector::DeviceInfoCollector(QObject *parent) : InfoCollector(parent)
{
    qRegisterMetaType<GraphSettings_t>("GraphSettings_t");
    qRegisterMetaType<QList<GraphSettings_t>>("QList<GraphSettings_t>");
    qRegisterMetaType<ColumnContent>("ColumnContent");
    qRegisterMetaType<SelectedValues>("SelectedValues");
    qRegisterMetaType<GraphPoints>("GraphPoints");
    m_graphReads.setMaxThreadCount(1);
    m_graphReads.setExpiryTimeout(GraphThreadExpiry);
    if (inGuiThreadNow())
        rebuildAllowed(appSettings.value(storingMapKey()).toMap());
}

DeviceInfoCollector::~DeviceInfoCollector()
{
    m_graphReads.clear();
    m_graphReads.waitForDone();
    setGraphFile(QString());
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

QString DeviceInfoCollector::connectionName() const
{
    QMutexLocker lock(&m_nameLock);
    return m_connectionName;
}

void DeviceInfoCollector::setConnectionName(const QString &name)
{
    QMutexLocker lock(&m_nameLock);
    m_connectionName = name;
}

QString DeviceInfoCollector::timeText(qint64 msecs)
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

void DeviceInfoCollector::openSessionDatabase()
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
    _openDatabase(m_sessionPath);
}

QString DeviceInfoCollector::claimSessionFile(const QString &folder)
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
                qInfo().noquote() << tr("Another running program records measurements into %1; this one records "
                                        "into %2")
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

void DeviceInfoCollector::reportDamage(const QString &path, const QString &reason)
{
    m_damagedPath = path;
    qWarning() << "Damaged session file" << path << reason;
    emit sessionDatabaseDamaged(path, reason, nameBeside(path, QStringLiteral("damaged")));
}

void DeviceInfoCollector::openDatabase(const QString &filename)
{
    _openDatabase(filename);
}

void DeviceInfoCollector::removeSessionDatabase()
{
    _removeSessionDatabase();
}

void DeviceInfoCollector::_openDatabase(const QString &filename)
{
    setGraphFile(QString());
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
    connect(handler, &SqliteHandler::databaseError, this, [this](const QString &connection, const QString &reason) {
        const QString path = handler ? handler->filePath(connection) : connection;
        if (m_session && connection == sessionConnection && handler
            && SqliteHandler::isUnwritable(handler->lastErrorCode())) {
            sessionUnwritable(reason);
        } else if (m_session && connection == sessionConnection && handler
                   && SqliteHandler::isDamage(handler->lastErrorCode())) {
            reportDamage(m_sessionPath, reason);
            // Not from inside the worker's commit: it goes with the file.
            post([this] {
                if (!m_damagedPath.isEmpty())
                    closeSessionFile();
            });
        } else {
            emit databaseError(path, reason);
        }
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
            emit databaseError(filename, reason);
        emit connectionNameChanged(QString());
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
    setGraphFile(handler->filePath(name));
    setConnectionName(filename);
    emit connectionNameChanged(filename);
}

void DeviceInfoCollector::_removeSessionDatabase()
{
    qDebug() << "_removeSessionDatabase. Start";
    // Values reported while the session was open are written into it rather
    // than wait in the queue for the next one.
    if (thread() == QThread::currentThread())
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
    m_retryDelay = FirstRetry;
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

void DeviceInfoCollector::createDefaultTables()
{
    post([this] { _createDefaultTables(); });
}

void DeviceInfoCollector::_createDefaultTables()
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

void DeviceInfoCollector::appendDevice(int type, uint32_t serialNumber)
{
    post([this, type, serialNumber] { _appendDevice(type, QString::number(serialNumber)); });
}

void DeviceInfoCollector::_appendDevice(int type, const QString &serialNumber)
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

void DeviceInfoCollector::appendValue(QString tableName, uint deviceId, QVariant value)
{
    if (!allowed(deviceId, tableName))
        return;
    // Held until a file takes it, however long that takes; while none does,
    // the bound keeps a file that never comes from taking all memory.
    const int held = m_heldValues.fetch_add(1, std::memory_order_relaxed);
    if (!m_taking.load(std::memory_order_relaxed) && held >= m_heldLimit.load(std::memory_order_relaxed)) {
        --m_heldValues;
        if (m_refusedValues++ == 0) {
            qWarning() << "Measurement values dropped:" << held << "wait for the session file already";
            emit valuesRefused(held);
        }
        return;
    }
    Queued item;
    item.reading.table = tableName;
    item.reading.serial = deviceId;
    item.reading.value = value;
    item.reading.at = QDateTime::currentMSecsSinceEpoch();
    enqueue(std::move(item));
}

void DeviceInfoCollector::writeWaiting()
{
    if (m_waiting.empty() || !handler || !m_session)
        return;
    qInfo() << "Measurement values that waited for the session file:" << m_waiting.size();
    if (!m_lost) {
        while (!m_waiting.empty()) {
            appendRow(m_waiting.front());
            m_waiting.pop_front();
            --m_heldValues;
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
            appendRow(m_waiting.front());
            m_waiting.pop_front();
            --m_heldValues;
        }
        // A failure is reported by the worker's signal, and the file left.
        if (!handler->commitValues() || handler->isFailing(sessionConnection) || !m_session)
            return;
        part *= 2;
    }
    reportRefused();
    recordingAgain();
}

void DeviceInfoCollector::recordingAgain()
{
    m_lost = false;
    m_retryDelay = FirstRetry;
    qInfo() << "Session file recording again" << m_sessionPath;
    refreshTaking();
    emit sessionFileLost(m_sessionPath, QString());
}

void DeviceInfoCollector::retryLater()
{
    if (!m_retry) {
        m_retry = new QTimer(this);
        m_retry->setSingleShot(true);
        connect(m_retry, &QTimer::timeout, this, [this] {
            if (m_resuming && !handler && m_damagedPath.isEmpty())
                resumeSession();
        });
    }
    qInfo() << "Session file tried again in" << m_retryDelay << "ms";
    m_retry->start(m_retryDelay);
    m_retryDelay = std::min(m_retryDelay * 2, LongestRetry);
}

void DeviceInfoCollector::reportRefused()
{
    const int refused = m_refusedValues.exchange(0);
    if (!refused)
        return;
    qWarning() << "Measurement values dropped while none could be written:" << refused;
    emit valuesDropped(refused);
}

void DeviceInfoCollector::refreshTaking()
{
    const bool taking = handler && m_session && !m_lost && !handler->isFailing(sessionConnection);
    m_unwritten = taking || !handler ? 0 : handler->pendingRows();
    if (taking && !m_taking) {
        QMutexLocker lock(&m_reasonLock);
        m_notTaking.clear();
    }
    m_taking = taking;
}

int DeviceInfoCollector::unrecordedValues() const
{
    return m_taking ? 0 : m_heldValues + m_unwritten;
}

QString DeviceInfoCollector::unrecordedReason() const
{
    QMutexLocker lock(&m_reasonLock);
    const QString reason = m_notTaking.isEmpty() ? tr("it is not open") : m_notTaking;
    return m_sessionPath.isEmpty() ? reason
                                   : QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(m_sessionPath), reason);
}

int DeviceInfoCollector::discardWaiting()
{
    const int count = int(m_waiting.size());
    m_waiting.clear();
    m_heldValues -= count;
    const int refused = m_refusedValues.exchange(0);
    if (count || refused)
        qWarning() << "Measurement values dropped at the session's end:" << count << "waiting," << refused
                   << "refused before";
    return count + refused;
}

void DeviceInfoCollector::recordWaitingInto(const QString &path)
{
    post([this, path] { _recordWaitingInto(path); });
}

void DeviceInfoCollector::_recordWaitingInto(const QString &path)
{
    // What the session file holds uncommitted and cannot take goes as well.
    if (!m_taking && handler && m_session)
        takeBackPending();
    SqliteHandler file;
    const QString name = file.openDatabase(path);
    if (name.isEmpty()) {
        qWarning() << "Waiting values not recorded into" << path << file.lastError();
        emit waitingNotRecorded(path, file.lastError());
        return;
    }
    const QString deviceType = QStringLiteral("DeviceType");
    const QString device = QStringLiteral("Device");
    const QString usedField = QStringLiteral("UsedField");
    if (file.createTable(name, deviceType, deviceTypeColumnsDescriptions)) {
        for (int code = 0; code < DeviceModelCount; ++code) {
            const QString model = deviceModelNames.value(code);
            if (!model.isEmpty())
                file.insertValues(name, deviceType, {QStringLiteral("type"), QStringLiteral("name")}, {code, model});
        }
    }
    file.createTable(name, device, deviceColumnsDescriptions);
    file.createTable(name, usedField, usedFieldColumnsDescriptions);
    QSet<QString> devices;
    const SelectedValues rows = file.selectValues(name, device, {QStringLiteral("type"), QStringLiteral("serial")});
    for (int i = 0; i < rows.value(QStringLiteral("type")).size(); ++i)
        devices.insert(deviceKey(rows.value(QStringLiteral("type")).at(i).toInt(),
                                 rows.value(QStringLiteral("serial")).value(i).toString()));
    for (const auto &entered : qAsConst(m_enteredDevices)) {
        const QVariant serial = serialValue(entered.second);
        if (!devices.contains(deviceKey(entered.first, serial.toString())))
            file.insertValues(name, device, {QStringLiteral("type"), QStringLiteral("serial"), QStringLiteral("created")},
                              {entered.first, serial, now()});
    }
    QSet<QString> tables;
    for (const QString &table : file.tableNames(name))
        tables.insert(table);
    QSet<QPair<QString, qlonglong>> used;
    const SelectedValues pairs = file.selectValues(name, usedField, {QStringLiteral("device"), QStringLiteral("name")});
    for (int i = 0; i < pairs.value(QStringLiteral("device")).size(); ++i)
        used.insert({pairs.value(QStringLiteral("name")).value(i).toString(),
                     pairs.value(QStringLiteral("device")).at(i).toLongLong()});
    for (const Reading &reading : m_waiting) {
        if (!tables.contains(reading.table)) {
            file.createTable(name, reading.table, valueColumnsDescriptions, valueIndexColumns);
            tables.insert(reading.table);
        }
        const QVariant row[] = {qlonglong(reading.serial), reading.value,
                                reading.created.isEmpty() ? timeText(reading.at) : reading.created};
        file.insertRow(name, reading.table, valueColumns, row, 3);
        if (!used.contains({reading.table, qlonglong(reading.serial)})) {
            used.insert({reading.table, qlonglong(reading.serial)});
            file.insertValues(name, usedField, {QStringLiteral("device"), QStringLiteral("name")},
                              {qlonglong(reading.serial), reading.table});
        }
    }
    if (!file.commitValues()) {
        qWarning() << "Waiting values not recorded into" << path << file.lastError();
        emit waitingNotRecorded(path, file.lastError());
        return;
    }
    const int count = int(m_waiting.size());
    m_waiting.clear();
    m_heldValues -= count;
    qInfo() << "Measurement values that waited for the session file recorded into" << path << count;
    reportRefused();
    refreshTaking();
    emit waitingRecorded(path, count);
}

void DeviceInfoCollector::resumeSessionFile()
{
    post([this] {
        if (handler || m_sessionPath.isEmpty() || !m_damagedPath.isEmpty())
            return;
        // Asked for now: tried at the next look, and then as after a first failure.
        if (m_retry)
            m_retry->stop();
        m_retryDelay = FirstRetry;
        m_resuming = true;
        startWatch();
    });
}

void DeviceInfoCollector::startWatch()
{
    if (!m_watch) {
        m_watch = new QTimer(this);
        m_watch->setObjectName(QStringLiteral("sessionWatch"));
        connect(m_watch, &QTimer::timeout, this, &DeviceInfoCollector::watchSessionFile);
    }
    if (!m_watch->isActive())
        m_watch->start(WatchInterval);
}

void DeviceInfoCollector::takeBackPending()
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
    m_heldValues += int(taken.size());
    // Older than anything waiting.
    m_waiting.insert(m_waiting.begin(), std::make_move_iterator(taken.begin()),
                     std::make_move_iterator(taken.end()));
}

void DeviceInfoCollector::appendRow(const Reading &reading, qint64 handedOverAt)
{
    if (!handler)
        return;
    SeriesState &state = m_series[SeriesKey{reading.table, reading.serial}];
    // A row taken back from a lost file passed this check when it was first written.
    if (reading.created.isEmpty()) {
        if (std::isnan(reading.value.toDouble())) {
            if (state.nan)
                return;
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
    if (!handler->insertRow(sessionConnection, reading.table, valueColumns, row, 3, handedOverAt)) {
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

void DeviceInfoCollector::resetSessionDatabase()
{
    inGuiThread([this] {
        appSettings.setValue(storingMapKey(), QVariant());
        rebuildAllowed(QVariantMap());
        takeStoringKeys(QVariantMap());
    });
    post([this] { _resetSessionDatabase(); });
}

void DeviceInfoCollector::_resetSessionDatabase()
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

void DeviceInfoCollector::setAsideSessionDatabase(const QString &asidePath)
{
    post([this, asidePath] { _setAsideSessionDatabase(asidePath); });
}

void DeviceInfoCollector::closeSessionFile()
{
    if (!handler || !m_session)
        return;
    takeBackPending();
    m_session = false;
    dropSessionFile();
    refreshTaking();
}

void DeviceInfoCollector::dropSessionFile()
{
    setGraphFile(QString());
    handler->removeDatabase(sessionConnection);
    delete handler;
    handler = nullptr;
    m_readConnection.clear();
    forgetFileState();
}

void DeviceInfoCollector::sessionUnwritable(const QString &reason)
{
    if (m_leaving)
        return;
    m_leaving = true;
    // A file opened after a loss that fails too is the same trouble, not
    // told again; one that failed before it took anything is not set aside.
    const bool again = m_lost;
    const bool tookNothing = m_lost && !handler->hasCommitted(sessionConnection);
    if (!m_lost) {
        m_lost = true;
        {
            QMutexLocker lock(&m_reasonLock);
            m_notTaking = reason;
        }
        qWarning() << "Session file lost" << m_sessionPath << reason;
        emit sessionFileLost(m_sessionPath, reason);
    }
    refreshTaking();
    // Not from inside the worker's commit.
    post([this, again, tookNothing] { leaveSessionFile(again, tookNothing); });
}

void DeviceInfoCollector::leaveSessionFile(bool again, bool tookNothing)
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

void DeviceInfoCollector::resumeSession()
{
    const QString folder = QFileInfo(m_sessionPath).path();
    if (!QDir(folder).exists())
        QDir().mkpath(folder);
    _openDatabase(m_sessionPath);
    if (!handler)
        return; // the watch tries again; a damaged file waits for the question
    m_resuming = false;
    _createDefaultTables();
    const QVector<QPair<int, QString>> devices = m_enteredDevices;
    for (const auto &device : devices)
        _appendDevice(device.first, device.second);
}

void DeviceInfoCollector::watchSessionFile()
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

void DeviceInfoCollector::_setAsideSessionDatabase(const QString &asidePath)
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
        emit databaseError(m_sessionPath, tr("It cannot be renamed to %1: %2").arg(asidePath, failure));
        emit connectionNameChanged(QString());
        return;
    }
    qWarning() << "Damaged session file" << m_sessionPath << "set aside as" << asidePath;
    resumeSession();
}

// ---------------------------------------------------------------- storing map

StoringMap DeviceInfoCollector::storingMap()
{
    return processStoringMap();
}

QVariantMap DeviceInfoCollector::settingsForm(const StoringMap &map)
{
    QVariantMap form;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it.key())
            form.insert(storingKey(it.key()->deviceType(), it.key()->storingSerialNumber()), it.value());
    }
    return form;
}

void DeviceInfoCollector::rebuildAllowed(const QVariantMap &form, bool report)
{
    QHash<quint32, QSet<QString>> allowed;
    for (auto it = form.cbegin(); it != form.cend(); ++it) {
        const QStringList parts = it.key().split(QLatin1Char(':'));
        if (parts.size() != 2) {
            if (report)
                qWarning() << "Wrong key of SQLite storing map" << it.key();
            break;
        }
        QSet<QString> &names = allowed[parts.at(1).toUInt()];
        for (const QString &name : it.value().toStringList())
            names.insert(name);
    }
    QWriteLocker lock(&m_allowedLock);
    m_allowed.swap(allowed);
}

bool DeviceInfoCollector::allowed(quint32 serial, const QString &tableName) const
{
    QReadLocker lock(&m_allowedLock);
    const auto it = m_allowed.constFind(serial);
    return it != m_allowed.constEnd() && it->contains(tableName);
}

void DeviceInfoCollector::compareWithOldMap(const QVariantMap &newForm)
{
    QStringList keys = m_oldStoringMap.keys();
    for (auto it = newForm.cbegin(); it != newForm.cend(); ++it) {
        if (!keys.contains(it.key()))
            keys << it.key();
    }
    keys.sort();
    for (const QString &key : qAsConst(keys)) {
        const QStringList oldList = m_oldStoringMap.value(key).toStringList();
        const QStringList newList = newForm.value(key).toStringList();
        QStringList changes;
        for (const QString &name : newList) {
            if (!oldList.contains(name))
                changes << QLatin1Char('+') + name;
        }
        const uint serial = key.mid(key.indexOf(QLatin1Char(':')) + 1).toUInt();
        for (const QString &name : oldList) {
            if (!newList.contains(name)) {
                changes << QLatin1Char('-') + name;
                // The settings still hold the old choice, so the break row passes.
                appendValue(name, serial, NaN);
            }
        }
        qDebug().noquote() << QStringLiteral("%1: %2").arg(
            key, changes.isEmpty() ? QStringLiteral("no changes") : changes.join(QLatin1Char('/')));
    }
}

void DeviceInfoCollector::saveStoringMap(const QVariantMap &form)
{
    appSettings.setValue(storingMapKey(), form);
    rebuildAllowed(form);
    takeStoringKeys(form);
}

void DeviceInfoCollector::setStoringMap(const StoringMap &map)
{
    if (!inGuiThreadNow()) {
        inGuiThread([this, map] { setStoringMap(map); });
        return;
    }
    const QVariantMap form = settingsForm(map);
    compareWithOldMap(form);
    processStoringMap() = map;
    saveStoringMap(form);
    qDebug() << "storingMap swapped";
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        DeviceItem *device = it.key();
        if (!device)
            continue;
        device->fillStoringMap(this);
        appendDevice(device->deviceType(), device->storingSerialNumber());
    }
}

void DeviceInfoCollector::resetStoringMap()
{
    if (!inGuiThreadNow()) {
        inGuiThread([this] { resetStoringMap(); });
        return;
    }
    compareWithOldMap(QVariantMap());
    processStoringMap().clear();
    appSettings.setValue(storingMapKey(), QVariant());
    rebuildAllowed(QVariantMap());
    takeStoringKeys(QVariantMap());
    qDebug() << "storingMap cleared";
}

void DeviceInfoCollector::takeStoringKeys(const QVariantMap &map)
{
    StoringKeys keys;
    keys.read = true;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const QStringList parts = it.key().split(QLatin1Char(':'));
        if (parts.size() != 2) {
            keys.wrongKey = it.key();
            break;
        }
        keys.devices.insert({int(parts.at(0).toUInt()), parts.at(1).toUInt()});
    }
    m_storingKeys = keys;
}

void DeviceInfoCollector::rereadStoringMap()
{
    // The settings file as it is now: another running copy, or a hand, may
    // have written the choice since this program read it.
    appSettings.sync();
    // The binding and the values let through, from one read; a wrong key is
    // reported by the binding.
    const QVariantMap map = appSettings.value(storingMapKey()).toMap();
    takeStoringKeys(map);
    rebuildAllowed(map, false);
}

void DeviceInfoCollector::loadStoringMap(DeviceItem *device)
{
    if (!device)
        return;
    // Read and taken apart once (the settings are asked once, not once a
    // device): every arriving device looks itself up in it.
    if (!m_storingKeys.read)
        takeStoringKeys(appSettings.value(storingMapKey()).toMap());
    // A device listed before a wrong key is bound; after it, the key is reported.
    const int type = device->deviceType();
    const uint serial = device->storingSerialNumber();
    if (m_storingKeys.devices.contains({type, serial})) {
        device->fillStoringMap(this);
        appendDevice(type, serial);
        return;
    }
    if (!m_storingKeys.wrongKey.isNull())
        qWarning() << "Wrong key of SQLite storing map" << m_storingKeys.wrongKey;
}

QVariantMap DeviceInfoCollector::openChoice()
{
    m_oldStoringMap = appSettings.value(storingMapKey()).toMap();
    return m_oldStoringMap;
}

// ---------------------------------------------------------------- queries

void DeviceInfoCollector::getValues(const GraphSettings_t &settings, const QStringList &fields,
                                    const QVariant &cbValue)
{
    post([this, settings, fields, cbValue] { _getValues(settings, fields, cbValue); });
}

void DeviceInfoCollector::_getValues(const GraphSettings_t &settings, const QStringList &fields,
                                     const QVariant &cbValue)
{
    if (!handler)
        return;
    const bool append = !settings.lastCreated.isEmpty();
    QString where = QStringLiteral("device = ?");
    QVariantList binds{qlonglong(settings.serial)};
    if (append) {
        where += QLatin1String(" AND created > ?");
        binds << settings.lastCreated;
    }
    const SelectedValues rows = handler->selectValues(m_readConnection, settings.field, fields, where, binds);
    emit selectedValuesReceived(settings, rows, append, cbValue);
}

void DeviceInfoCollector::getGraph(const GraphSettings_t &settings, const QVariant &cbValue)
{
    m_graphReads.start([this, settings, cbValue] { readGraph(settings, cbValue); });
}

void DeviceInfoCollector::setGraphFile(const QString &path)
{
    QMutexLocker lock(&m_graphLock);
    if (path == m_graphFile)
        return;
    sqlite3_close(m_graphDb);
    m_graphDb = nullptr;
    m_graphFile = path;
}

void DeviceInfoCollector::readGraph(const GraphSettings_t &settings, const QVariant &cbValue)
{
    // This thread may have been made by the GUI thread in the middle of its drawing.
    clearUpperVectorState();
    QMutexLocker lock(&m_graphLock);
    if (m_graphFile.isEmpty())
        return;
    const bool append = !settings.lastCreated.isEmpty();
    const auto fail = [&](const char *what) {
        qCritical() << "Get values failed" << m_graphFile << settings.field << what
                    << (m_graphDb ? sqlite3_errmsg(m_graphDb) : "");
        emit graphReceived(settings, GraphPoints(), append, cbValue);
    };
    if (!m_graphDb) {
        // Read-only: closing it never touches the file or its log.
        const int opened = sqlite3_open_v2(QFile::encodeName(m_graphFile).constData(), &m_graphDb,
                                           SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
        if (opened != SQLITE_OK) {
            fail("open");
            sqlite3_close(m_graphDb);
            m_graphDb = nullptr;
            return;
        }
        sqlite3_busy_timeout(m_graphDb, GraphBusyTimeout);
    }
    const QString table = SqliteHandler::quotedName(settings.field);
    const QString index = QLatin1String(" INDEXED BY ")
                          + SqliteHandler::quotedName(SqliteHandler::indexName(settings.field, valueIndexColumns));
    const QByteArray after = settings.lastCreated.toUtf8();
    const auto prepare = [&](const QString &text, bool rowsAfter) {
        const QByteArray sql = text.toUtf8();
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(m_graphDb, sql.constData(), sql.size() + 1, &statement, nullptr) != SQLITE_OK) {
            sqlite3_finalize(statement);
            return static_cast<sqlite3_stmt *>(nullptr);
        }
        sqlite3_bind_int64(statement, 1, qlonglong(settings.serial));
        if (rowsAfter)
            sqlite3_bind_text(statement, 2, after.constData(), after.size(), SQLITE_STATIC);
        return statement;
    };
    const QString where =
        append ? QStringLiteral(" WHERE device = ?1 AND created > ?2") : QStringLiteral(" WHERE device = ?1");
    // The index gives the rows in time order; a file made before value tables
    // had it is read in the order its rows were written.
    sqlite3_stmt *query = prepare(QLatin1String("SELECT created, value FROM ") + table + index + where, append);
    const bool indexed = query;
    if (!indexed)
        query = prepare(QLatin1String("SELECT created, value FROM ") + table + QLatin1String(" NOT INDEXED") + where,
                        append);
    if (!query)
        return fail("prepare");
    GraphPointsBuilder builder;
    // A whole graph: room for a quarter more than a device's share of the
    // table's rows (the highest id over the devices that store the value).
    if (!append) {
        const auto count = [&](const char *sql) {
            sqlite3_stmt *statement = nullptr;
            qint64 result = 0;
            if (sqlite3_prepare_v2(m_graphDb, sql, -1, &statement, nullptr) == SQLITE_OK) {
                const QByteArray name = settings.field.toUtf8();
                if (sqlite3_bind_parameter_count(statement) > 0)
                    sqlite3_bind_text(statement, 1, name.constData(), name.size(), SQLITE_TRANSIENT);
                if (sqlite3_step(statement) == SQLITE_ROW)
                    result = sqlite3_column_int64(statement, 0);
            }
            sqlite3_finalize(statement);
            return result;
        };
        const QByteArray highest = (QLatin1String("SELECT max(rowid) FROM ") + table).toUtf8();
        const qint64 devices = count("SELECT count(*) FROM UsedField WHERE name = ?1");
        const qint64 share = count(highest.constData()) / std::max<qint64>(1, devices);
        builder.reserve(share + share / 4);
    }
    // The index gives the rows of one time in the order of their values; they
    // go to the graph in the order they were written. Their ids are read only
    // for such a run: an id for every row would cost a third of the read.
    sqlite3_stmt *runQuery = nullptr;
    std::vector<std::pair<qint64, double>> run; // id and value
    std::vector<double> runValues;
    const auto writtenOrder = [&] {
        const int length = builder.runLength();
        if (!indexed || length < 2)
            return;
        if (!runQuery)
            runQuery = prepare(QLatin1String("SELECT id, value FROM ") + table + index
                                   + QLatin1String(" WHERE device = ?1 AND created = ?2"),
                               false);
        if (!runQuery)
            return;
        sqlite3_bind_text(runQuery, 2, builder.runCreated(), GraphPointsBuilder::CreatedSize, SQLITE_STATIC);
        run.clear();
        while (sqlite3_step(runQuery) == SQLITE_ROW)
            run.emplace_back(sqlite3_column_int64(runQuery, 0), sqlite3_column_type(runQuery, 1) == SQLITE_NULL
                                                                    ? NaN
                                                                    : sqlite3_column_double(runQuery, 1));
        sqlite3_reset(runQuery);
        if (int(run.size()) != length)
            return;
        std::sort(run.begin(), run.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        runValues.clear();
        for (const auto &row : run)
            runValues.push_back(row.second);
        builder.setRunValues(runValues.data());
    };
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(query)) == SQLITE_ROW) {
        const auto *created = reinterpret_cast<const char *>(sqlite3_column_text(query, 0));
        // Of no other size does a time read.
        const int size = sqlite3_column_bytes(query, 0);
        if (!created || size != GraphPointsBuilder::CreatedSize)
            continue;
        const double value = sqlite3_column_type(query, 1) == SQLITE_NULL ? NaN : sqlite3_column_double(query, 1);
        if (builder.sameTime(created, size)) {
            builder.addSameTime(value);
            continue;
        }
        writtenOrder();
        builder.add(created, size, value);
    }
    writtenOrder();
    sqlite3_finalize(runQuery);
    sqlite3_finalize(query);
    // Part of a graph would move its newest row past the rows left out.
    if (step != SQLITE_DONE)
        return fail("step");
    emit graphReceived(settings, builder.take(), append, cbValue);
}

void DeviceInfoCollector::getColumnContent(const QString &tableName, const QString &columnName,
                                           const QString &where, const QVariant &cbValue)
{
    post([=] { _getColumnContent(tableName, columnName, where, cbValue); });
}

void DeviceInfoCollector::getColumnContent(const QString &tableName, const QString &columnName,
                                           const QString &whereColumn, const QVariant &whereValue,
                                           const QVariant &cbValue)
{
    post([=] { _getColumnContent(tableName, columnName, whereColumn, whereValue, cbValue); });
}

void DeviceInfoCollector::_getColumnContent(const QString &tableName, const QString &columnName,
                                            const QString &where, const QVariant &cbValue)
{
    if (!handler)
        return;
    const SelectedValues rows = handler->selectValues(m_readConnection, tableName, {columnName}, where);
    emit columnContentReceived(columnName, rows.value(columnName), cbValue);
}

void DeviceInfoCollector::_getColumnContent(const QString &tableName, const QString &columnName,
                                            const QString &whereColumn, const QVariant &whereValue,
                                            const QVariant &cbValue)
{
    if (!handler)
        return;
    const SelectedValues rows =
        handler->selectValues(m_readConnection, tableName, {columnName},
                              SqliteHandler::quotedName(whereColumn) + QLatin1String(" = ?"), {whereValue});
    emit columnContentReceived(columnName, rows.value(columnName), cbValue);
}

void DeviceInfoCollector::getBackupGraphs()
{
    post([this] { _getBackupGraphs(); });
}

void DeviceInfoCollector::_getBackupGraphs()
{
    if (!handler)
        return;
    const QString device = QStringLiteral("device");
    const QString name = QStringLiteral("name");
    const QString serial = QStringLiteral("serial");
    const QString type = QStringLiteral("type");
    const SelectedValues used = handler->selectValues(m_readConnection, QStringLiteral("UsedField"), {device, name});
    const SelectedValues devices = handler->selectValues(m_readConnection, QStringLiteral("Device"), {type, serial});
    QHash<qlonglong, int> typeOf;
    const ColumnContent serials = devices.value(serial);
    const ColumnContent types = devices.value(type);
    for (int i = 0; i < serials.size(); ++i) {
        if (!typeOf.contains(serials.at(i).toLongLong()))
            typeOf.insert(serials.at(i).toLongLong(), types.value(i).toInt());
    }
    QList<GraphSettings_t> graphs;
    const ColumnContent usedDevices = used.value(device);
    const ColumnContent usedNames = used.value(name);
    for (int i = 0; i < usedDevices.size(); ++i) {
        const qlonglong id = usedDevices.at(i).toLongLong();
        const auto it = typeOf.constFind(id);
        if (it == typeOf.constEnd())
            continue;
        GraphSettings_t graph;
        graph.type = *it;
        graph.serial = quint32(id);
        graph.field = usedNames.value(i).toString();
        graphs << graph;
    }
    emit backupGraphsReceived(graphs);
}

void DeviceInfoCollector::getMinimum(const QString &tableName, const QString &columnName)
{
    post([=] { _getMinimum(tableName, columnName); });
}

void DeviceInfoCollector::_getMinimum(const QString &tableName, const QString &columnName)
{
    if (!handler)
        return;
    emit minimumReceived(handler->minimumOf(m_readConnection, tableName, columnName));
}

void DeviceInfoCollector::getTableSize(const QString &tableName)
{
    post([=] { _getTableSize(tableName); });
}

void DeviceInfoCollector::_getTableSize(const QString &tableName)
{
    if (!handler)
        return;
    const ColumnContent seq = handler
                                  ->selectValues(m_readConnection, QStringLiteral("sqlite_sequence"),
                                                 {QStringLiteral("seq")}, QStringLiteral("name = ?"), {tableName})
                                  .value(QStringLiteral("seq"));
    if (!seq.isEmpty())
        emit tableSizeReceived(seq.first().toInt());
}

// ---------------------------------------------------------------- backups

void DeviceInfoCollector::makeBackupfile(const QString &backupDir)
{
    post([=] { _makeBackupfile(backupDir); });
}

void DeviceInfoCollector::_makeBackupfile(const QString &backupDir)
{
    const QString name = backupPrefix + QDateTime::currentDateTime().toString(QStringLiteral("_yyyyMMdd_hhmmsszzz"));
    const QString connection =
        handler ? handler->openDatabase(backupDir + QLatin1Char('/') + name + QLatin1String(".sqlite")) : QString();
    if (connection.isEmpty()) {
        qWarning() << "Can't open database for backup" << (handler ? handler->lastError() : QString());
        emit backupConnectionNameReceived(QString());
        return;
    }
    emit backupConnectionNameReceived(connection);
}

void DeviceInfoCollector::failBackup(const QString &backupConnectionName, const QString &text)
{
    m_failedBackups.insert(backupConnectionName);
    qWarning() << "Backup failed" << backupConnectionName << text;
    emit backupFailed(backupConnectionName, text);
}

void DeviceInfoCollector::backupDeviceTypeTable(const QString &backupConnectionName, bool full)
{
    post([=] { _backupDeviceTypeTable(backupConnectionName, full); });
}

void DeviceInfoCollector::_backupDeviceTypeTable(const QString &backupConnectionName, bool full)
{
    if (!handler || !handler->contains(backupConnectionName) || backupConnectionName == m_readConnection
        || m_failedBackups.contains(backupConnectionName))
        return;
    // The copy starts from what has been handed over.
    handler->commitValues();
    const QString deviceType = QStringLiteral("DeviceType");
    const QString device = QStringLiteral("Device");
    const QString usedField = QStringLiteral("UsedField");
    if (handler->tableNames(sessionConnection).contains(deviceType)
        && !handler->backupTable(backupConnectionName, sessionConnection, deviceType, deviceTypeColumnsDescriptions))
        return failBackup(backupConnectionName, handler->lastError());
    if (full) {
        if (!handler->backupTable(backupConnectionName, sessionConnection, device, deviceColumnsDescriptions)
            || !handler->backupTable(backupConnectionName, sessionConnection, usedField,
                                     usedFieldColumnsDescriptions))
            return failBackup(backupConnectionName, handler->lastError());
    } else {
        handler->createTable(backupConnectionName, device, deviceColumnsDescriptions);
        handler->createTable(backupConnectionName, usedField, usedFieldColumnsDescriptions);
    }
}

void DeviceInfoCollector::backup(const QString &backupConnectionName, const QString &start, const QString &end,
                                 const QString &serial, const QString &field, int progress)
{
    post([=] { _backup(backupConnectionName, start, end, serial, field, progress); });
}

void DeviceInfoCollector::_backup(const QString &backupConnectionName, const QString &start, const QString &end,
                                  const QString &serial, const QString &field, int progress)
{
    if (!handler || !handler->contains(backupConnectionName) || backupConnectionName == m_readConnection
        || m_failedBackups.contains(backupConnectionName))
        return;
    handler->commitValues();
    if (!field.isEmpty()) {
        if (!handler->backupTable(backupConnectionName, sessionConnection, field, valueColumnsDescriptions, start,
                                  end, serial, valueIndexColumns)
            || !handler->addDeviceToBackup(backupConnectionName, sessionConnection, deviceColumnsDescriptions, serial)
            || !handler->addUsedFieldToBackup(backupConnectionName, sessionConnection, usedFieldColumnsDescriptions,
                                              serial, field))
            return failBackup(backupConnectionName, handler->lastError());
        emit setProgressBarValue(progress);
        return;
    }
    QStringList tables = handler->tableNames(sessionConnection);
    for (const char *own : {"Device", "DeviceType", "UsedField", "sqlite_sequence"})
        tables.removeAll(QLatin1String(own));
    for (int i = 0; i < tables.size(); ++i) {
        if (!handler->backupTable(backupConnectionName, sessionConnection, tables.at(i), valueColumnsDescriptions,
                                  start, end, QString(), valueIndexColumns))
            return failBackup(backupConnectionName, handler->lastError());
        emit setProgressBarValue((i + 1) * 100 / tables.size());
    }
}

void DeviceInfoCollector::closeBackupfile(const QString &backupConnectionName)
{
    post([=] { _closeBackupfile(backupConnectionName); });
}

void DeviceInfoCollector::_closeBackupfile(const QString &backupConnectionName)
{
    if (handler && backupConnectionName != m_readConnection && backupConnectionName != sessionConnection)
        handler->removeDatabase(backupConnectionName);
    m_failedBackups.remove(backupConnectionName);
    emit backupFileClosed(backupConnectionName);
}
