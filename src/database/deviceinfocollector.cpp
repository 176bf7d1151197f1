/*
 * DeviceInfoCollector is the entry point for storing and querying measurements. Writes, queries
 * and backups are posted to a CollectorQueue, and its wake callback runs CollectorStore::drain on
 * this object's thread. Values are first let through by the storing map, a set of table names per
 * serial in m_allowed under a read-write lock, and then bounded by the queue's held limit. Graphs
 * bypass the queue: a one-thread pool reads them through a separate read-only SQLite handle under
 * m_graphLock. Changes to the storing map run in the GUI thread, go to the settings, and rebuild
 * m_allowed and m_storingKeys.
 */
#include "deviceinfocollector.h"

#include "collectorqueue.h"
#include "collectorstore.h"
#include "deviceitem.h"
#include "hubroitem.h"
#include "settings.h"
#include "vectorstate.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QPointer>
#include <QThread>

#include <algorithm>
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
    // storingMap() returns a copy of this map, so callers never hold a reference to it.
    static StoringMap map;
    return map;
}

bool inGuiThreadNow()
{
    const QCoreApplication *app = QCoreApplication::instance();
    // Also true when no application object exists, so the call then runs directly.
    return !app || QThread::currentThread() == app->thread();
}

const double NaN = std::numeric_limits<double>::quiet_NaN();

// How long a graph read waits for a writer's lock (files without write-ahead log).
constexpr int GraphBusyTimeout = 2000;
// An idle graph reading thread ends after this.
constexpr int GraphThreadExpiry = 30000;

} // namespace

// In the GUI thread, call runs now and true is returned. Otherwise a copy of call is queued to the
// application object, which lives in the GUI thread, and false is returned. The queued call is
// dropped if this collector is destroyed before it runs.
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

// m_store is given *m_queue, so m_queue has to exist already. Each wake of the queue posts drain
// to this object's thread instead of running it in the pushing thread.
DeviceInfoCollector::DeviceInfoCollector(QObject *parent)
    : InfoCollector(parent),
      m_queue(std::make_unique<CollectorQueue>(
          [this] { QMetaObject::invokeMethod(this, [this] { m_store->drain(); }, Qt::QueuedConnection); },
          HeldValues)),
      m_store(std::make_unique<CollectorStore>(*this, *m_queue))
{
    // These types cross threads in queued signals, so Qt must know them by name.
    qRegisterMetaType<GraphSettings_t>("GraphSettings_t");
    qRegisterMetaType<QList<GraphSettings_t>>("QList<GraphSettings_t>");
    qRegisterMetaType<ColumnContent>("ColumnContent");
    qRegisterMetaType<SelectedValues>("SelectedValues");
    qRegisterMetaType<GraphPoints>("GraphPoints");
    // A single thread runs graph reads one after another, and an idle thread is released after the
    // expiry.
    m_graphReads.setMaxThreadCount(1);
    m_graphReads.setExpiryTimeout(GraphThreadExpiry);
    // Outside the GUI thread m_allowed starts empty, so no value passes until a storing map is set
    // or reread.
    if (inGuiThreadNow())
        rebuildAllowed(appSettings.value(storingMapKey()).toMap());
}

DeviceInfoCollector::~DeviceInfoCollector()
{
    // Unstarted graph reads are removed and the running one is waited for before setGraphFile
    // closes its handle. The store is destroyed next, ahead of the queue it refers to.
    m_graphReads.clear();
    m_graphReads.waitForDone();
    setGraphFile(QString());
    m_store.reset();
}

QString DeviceInfoCollector::connectionName() const
{
    return m_store->connectionName();
}

// ---------------------------------------------------------------- opening and closing

void DeviceInfoCollector::openSessionDatabase()
{
    m_store->openSession();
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
    m_store->openDatabase(filename);
}

void DeviceInfoCollector::_removeSessionDatabase()
{
    m_store->removeSessionDatabase();
}

// ---------------------------------------------------------------- writes

void DeviceInfoCollector::createDefaultTables()
{
    m_queue->post([this] { _createDefaultTables(); });
}

void DeviceInfoCollector::_createDefaultTables()
{
    m_store->createDefaultTables();
}

void DeviceInfoCollector::appendDevice(int type, uint32_t serialNumber)
{
    m_queue->post([this, type, serialNumber] { _appendDevice(type, QString::number(serialNumber)); });
}

void DeviceInfoCollector::_appendDevice(int type, const QString &serialNumber)
{
    m_store->appendDevice(type, serialNumber);
}

bool DeviceInfoCollector::admitValue()
{
    // Held until a file takes it, however long that takes; while none does,
    // the bound keeps a file that never comes from taking all memory.
    CollectorQueue &queue = *m_queue;
    CollectorQueue::Counts before;
    if (queue.admit(&before))
        return true;
    // The warning and the signal come only on a refusal that finds refused at zero; every refusal
    // still raises the count.
    if (queue.refused++ == 0) {
        qWarning() << "Measurement values dropped:" << before.held << "wait for the session file already";
        emit valuesRefused(before.held);
    }
    return false;
}

// The storing map is checked before the queue bound, so values that would not be stored use up no
// room. The time is taken now, in milliseconds, and the item is pushed without waiting for the
// store.
void DeviceInfoCollector::appendValue(QString tableName, uint deviceId, QVariant value)
{
    if (!allowed(deviceId, tableName) || !admitValue())
        return;
    CollectorQueue &queue = *m_queue;
    CollectorQueue::Item item;
    item.reading.table = tableName;
    item.reading.serial = deviceId;
    item.reading.value = value;
    item.reading.at = QDateTime::currentMSecsSinceEpoch();
    queue.push(std::move(item));
}

void DeviceInfoCollector::_appendValue(const QString &tableName, const QString &deviceId, const QVariant &value)
{
    // Digits only: toUInt() would also take blanks and a sign.
    bool ok = !deviceId.isEmpty()
              && std::all_of(deviceId.cbegin(), deviceId.cend(), [](QChar c) { return c >= '0' && c <= '9'; });
    const quint32 serial = ok ? deviceId.toUInt(&ok) : 0;
    if (!ok) {
        qWarning() << "Append value error" << tableName << deviceId;
        return;
    }
    m_store->appendValue(
        CollectorQueue::Reading{tableName, serial, value, QDateTime::currentMSecsSinceEpoch(), QString()});
}

int DeviceInfoCollector::unrecordedValues() const
{
    const CollectorQueue::Counts counts = m_queue->counts();
    // While a file is taking values, nothing counts as unrecorded.
    return counts.taking ? 0 : counts.held + counts.unwritten;
}

QString DeviceInfoCollector::unrecordedReason() const
{
    return m_store->unrecordedReason();
}

int DeviceInfoCollector::refusedValues() const
{
    return m_queue->refused;
}

void DeviceInfoCollector::setHeldLimit(int values)
{
    m_queue->heldLimit = values;
}

int DeviceInfoCollector::discardWaiting()
{
    return m_store->discardWaiting();
}

void DeviceInfoCollector::recordWaitingInto(const QString &path)
{
    m_queue->post([this, path] { _recordWaitingInto(path); });
}

void DeviceInfoCollector::_recordWaitingInto(const QString &path)
{
    m_store->recordWaitingInto(path);
}

void DeviceInfoCollector::resumeSessionFile()
{
    m_queue->post([this] { m_store->resumeSessionFile(); });
}

void DeviceInfoCollector::resetSessionDatabase()
{
    // The settings and the allowed set are cleared in the GUI thread, at once or later, and the
    // file reset itself is posted to the queue.
    inGuiThread([this] {
        appSettings.setValue(storingMapKey(), QVariant());
        rebuildAllowed(QVariantMap());
        takeStoringKeys(QVariantMap());
    });
    m_queue->post([this] { _resetSessionDatabase(); });
}

void DeviceInfoCollector::_resetSessionDatabase()
{
    m_store->resetSessionDatabase();
}

void DeviceInfoCollector::setAsideSessionDatabase(const QString &asidePath)
{
    m_queue->post([this, asidePath] { _setAsideSessionDatabase(asidePath); });
}

void DeviceInfoCollector::_setAsideSessionDatabase(const QString &asidePath)
{
    m_store->setAsideSessionDatabase(asidePath);
}

// ---------------------------------------------------------------- storing map

StoringMap DeviceInfoCollector::storingMap()
{
    return processStoringMap();
}

QVariantMap DeviceInfoCollector::settingsForm(const StoringMap &map)
{
    QVariantMap form;
    // Null device keys are skipped; each remaining key becomes the storingKey of the device's type
    // and storing serial.
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it.key())
            form.insert(storingKey(it.key()->deviceType(), it.key()->storingSerialNumber()), it.value());
    }
    return form;
}

// Keys are "type:serial" and only the serial is kept: for example, "3:1234" lets the listed table
// names through for serial 1234. A key that does not split into two parts stops the loop, so keys
// after it in the map's sorted order are not let through. The new set replaces the old in one swap
// under the write lock.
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
    // A read lock, so producers in several threads can check at the same time.
    QReadLocker lock(&m_allowedLock);
    const auto it = m_allowed.constFind(serial);
    return it != m_allowed.constEnd() && it->contains(tableName);
}

// For each key in either map, it logs the names added and removed; old [a, b] and new [b, c] give
// "+c/-a". Each removed name gets a NaN value for its serial, making a break in that graph.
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
        // The text after the first colon is taken as the serial; a key without a colon is parsed
        // whole.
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
    // The settings are written first; then the allowed set and the per-device keys are rebuilt
    // from the same form.
    appSettings.setValue(storingMapKey(), form);
    rebuildAllowed(form);
    takeStoringKeys(form);
}

void DeviceInfoCollector::setStoringMap(const StoringMap &map)
{
    // A call from another thread is reposted to the GUI thread and does its work there.
    if (!inGuiThreadNow()) {
        inGuiThread([this, map] { setStoringMap(map); });
        return;
    }
    const QVariantMap form = settingsForm(map);
    // This runs before saveStoringMap, while the old allowed set is still in force, so the NaN
    // rows for removed names pass.
    compareWithOldMap(form);
    processStoringMap() = map;
    saveStoringMap(form);
    qDebug() << "storingMap swapped";
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        DeviceItem *device = it.key();
        if (!device)
            continue;
        // Each device fills its own part of the map and is registered with the store as a device.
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
    // Comparing with an empty map writes a NaN break for every name that was stored.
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
    // read is set even for an empty map, so loadStoringMap does not read the settings again.
    keys.read = true;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const QStringList parts = it.key().split(QLatin1Char(':'));
        if (parts.size() != 2) {
            keys.wrongKey = it.key();
            break;
        }
        // Each (type, serial) pair is collected up to the first wrong key; later keys are left out
        // and the wrong key is kept for reporting.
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
    // Only a device whose (type, serial) pair is listed is bound and registered.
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
    // Kept as the baseline that compareWithOldMap measures the next setStoringMap against.
    m_oldStoringMap = appSettings.value(storingMapKey()).toMap();
    return m_oldStoringMap;
}

// ---------------------------------------------------------------- queries

void DeviceInfoCollector::getValues(const GraphSettings_t &settings, const QStringList &fields,
                                    const QVariant &cbValue)
{
    // The copies captured by the lambda outlive the caller's arguments; the query runs when the
    // queue reaches it.
    m_queue->post([this, settings, fields, cbValue] { _getValues(settings, fields, cbValue); });
}

void DeviceInfoCollector::_getValues(const GraphSettings_t &settings, const QStringList &fields,
                                     const QVariant &cbValue)
{
    m_store->getValues(settings, fields, cbValue);
}

void DeviceInfoCollector::getGraph(const GraphSettings_t &settings, const QVariant &cbValue)
{
    // Graph reads go to their own pool and handle, so they do not wait behind queued writes.
    m_graphReads.start([this, settings, cbValue] { readGraph(settings, cbValue); });
}

void DeviceInfoCollector::setGraphFile(const QString &path)
{
    // The lock keeps the handle from closing while readGraph uses it. The same path keeps the open
    // handle; a new path closes it, and the next read opens the new file.
    QMutexLocker lock(&m_graphLock);
    if (path == m_graphFile)
        return;
    sqlite3_close(m_graphDb);
    m_graphDb = nullptr;
    m_graphFile = path;
}

// Reads the created and value columns for one device, or only the rows after lastCreated, and
// builds GraphPoints from them. The points go out in graphReceived. Once a graph file is set,
// every failure emits an empty set of points instead, so the caller always gets a reply.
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
            // sqlite3_open_v2 may return a handle even when it fails, so that handle is closed
            // here.
            sqlite3_close(m_graphDb);
            m_graphDb = nullptr;
            return;
        }
        sqlite3_busy_timeout(m_graphDb, GraphBusyTimeout);
    }
    const QString table = SqliteHandler::quotedName(settings.field);
    const QString index =
        QLatin1String(" INDEXED BY ")
        + SqliteHandler::quotedName(SqliteHandler::indexName(settings.field, m_store->valueIndexColumns));
    const QByteArray after = settings.lastCreated.toUtf8();
    const auto prepare = [&](const QString &text, bool rowsAfter) {
        const QByteArray sql = text.toUtf8();
        sqlite3_stmt *statement = nullptr;
        // The byte count includes the terminating NUL of the UTF-8 text.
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
    // Preparing with INDEXED BY fails when the table has no such index; the NOT INDEXED form is
    // then used instead.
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
        // Returns 0 when the statement cannot be prepared or returns no row; the field name is
        // bound only when the statement has a parameter.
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
        // For example, a highest rowid of 10000 and 4 devices give a share of 2500 and room for
        // 3125 points; with no devices the divisor is 1.
        const qint64 share = count(highest.constData()) / std::max<qint64>(1, devices);
        builder.reserve(share + share / 4);
    }
    // The index gives the rows of one time in the order of their values; they
    // go to the graph in the order they were written. Their ids are read only
    // for such a run: an id for every row would cost a third of the read.
    sqlite3_stmt *runQuery = nullptr;
    std::vector<std::pair<qint64, double>> run; // id and value
    std::vector<double> runValues;
    // Runs when the builder's current run of rows with the same created time has at least two rows
    // and the index was used. It reads those rows' ids, sorts them by id and hands the values back
    // in that order. If the number of rows read differs from the run, the order is left as read.
    // runQuery is prepared once and reset after each run.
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
        // Rows whose created text is missing or not of the expected length are skipped.
        if (!created || size != GraphPointsBuilder::CreatedSize)
            continue;
        const double value = sqlite3_column_type(query, 1) == SQLITE_NULL ? NaN : sqlite3_column_double(query, 1);
        // A row with the previous row's created time joins the current run instead of starting a
        // new point.
        if (builder.sameTime(created, size)) {
            builder.addSameTime(value);
            continue;
        }
        // The previous run is put into written order before a new time starts; the call after the
        // loop does the same for the last run.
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
    // Everything is captured by copy, so the arguments stay valid until the queue runs the call.
    m_queue->post([=] { _getColumnContent(tableName, columnName, where, cbValue); });
}

void DeviceInfoCollector::getColumnContent(const QString &tableName, const QString &columnName,
                                           const QString &whereColumn, const QVariant &whereValue,
                                           const QVariant &cbValue)
{
    m_queue->post([=] { _getColumnContent(tableName, columnName, whereColumn, whereValue, cbValue); });
}

void DeviceInfoCollector::_getColumnContent(const QString &tableName, const QString &columnName,
                                            const QString &where, const QVariant &cbValue)
{
    m_store->getColumnContent(tableName, columnName, where, cbValue);
}

void DeviceInfoCollector::_getColumnContent(const QString &tableName, const QString &columnName,
                                            const QString &whereColumn, const QVariant &whereValue,
                                            const QVariant &cbValue)
{
    m_store->getColumnContent(tableName, columnName, whereColumn, whereValue, cbValue);
}

void DeviceInfoCollector::getBackupGraphs()
{
    m_queue->post([this] { _getBackupGraphs(); });
}

void DeviceInfoCollector::_getBackupGraphs()
{
    m_store->getBackupGraphs();
}

void DeviceInfoCollector::getMinimum(const QString &tableName, const QString &columnName)
{
    m_queue->post([=] { _getMinimum(tableName, columnName); });
}

void DeviceInfoCollector::_getMinimum(const QString &tableName, const QString &columnName)
{
    m_store->getMinimum(tableName, columnName);
}

void DeviceInfoCollector::getTableSize(const QString &tableName)
{
    m_queue->post([=] { _getTableSize(tableName); });
}

void DeviceInfoCollector::_getTableSize(const QString &tableName)
{
    m_store->getTableSize(tableName);
}

// ---------------------------------------------------------------- backups

void DeviceInfoCollector::makeBackupfile(const QString &backupDir)
{
    // Backup steps are posted like writes, so each runs only after the work queued before it.
    m_queue->post([=] { _makeBackupfile(backupDir); });
}

void DeviceInfoCollector::_makeBackupfile(const QString &backupDir)
{
    m_store->makeBackupfile(backupDir);
}

void DeviceInfoCollector::backupDeviceTypeTable(const QString &backupConnectionName, bool full)
{
    m_queue->post([=] { _backupDeviceTypeTable(backupConnectionName, full); });
}

void DeviceInfoCollector::_backupDeviceTypeTable(const QString &backupConnectionName, bool full)
{
    m_store->backupDeviceTypeTable(backupConnectionName, full);
}

void DeviceInfoCollector::backup(const QString &backupConnectionName, const QString &start, const QString &end,
                                 const QString &serial, const QString &field, int progress)
{
    // progress is passed through unchanged; the store only uses it when a field is given.
    m_queue->post([=] { _backup(backupConnectionName, start, end, serial, field, progress); });
}

void DeviceInfoCollector::_backup(const QString &backupConnectionName, const QString &start, const QString &end,
                                  const QString &serial, const QString &field, int progress)
{
    m_store->backup(backupConnectionName, start, end, serial, field, progress);
}

void DeviceInfoCollector::closeBackupfile(const QString &backupConnectionName)
{
    m_queue->post([=] { _closeBackupfile(backupConnectionName); });
}

void DeviceInfoCollector::_closeBackupfile(const QString &backupConnectionName)
{
    m_store->closeBackupfile(backupConnectionName);
}
