/*
 * Keeps named SQLite connections, each with its own queue of table creations and rows, and writes
 * each queue in one transaction: on a timer, when the queue gets long, or before a read that needs
 * queued tables. open sets up a Qt connection and reads the schema. For sessions it also switches
 * to a write-ahead log and records the file's device and inode, so a deleted or replaced file
 * holds its rows back instead of taking them. createTable and insertRow only queue;
 * commitConnection drains the queue through cached prepared statements, drops single bad rows, and
 * rolls back on lock, disk or file errors so the rows wait for a retry. Reads and backups build
 * SELECT and INSERT text from quoted names and copy rows from one connection into another.
 */
#include "sqlitehandler.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <limits>

#include <sqlite3.h>

#include <sys/stat.h>

namespace {

// SQLite's keywords: a table or column of such a name must be quoted.
const QSet<QString> &sqlKeywords()
{
    // Built once, on the first call, and shared by every later call. quotedName looks names up in
    // upper case, so only upper-case entries can match.
    static const QSet<QString> words = [] {
        const char *const list[] = {
            "ABORT", "ACTION", "ADD", "AFTER", "ALL", "ALTER", "ALWAYS", "ANALYZE", "AND", "AS", "ASC", "ATTACH",
            "AUTOINCREMENT", "BEFORE", "BEGIN", "BETWEEN", "BY", "CASCADE", "CASE", "CAST", "CHECK", "COLLATE",
            "COLUMN", "COMMIT", "CONFLICT", "CONSTRAINT", "CREATE", "CROSS", "CURRENT", "CURRENT_DATE",
            "CURRENT_TIME", "CURRENT_TIMESTAMP", "DATABASE", "DEFAULT", "DEFERRABLE", "DEFERRED", "DELETE", "DESC",
            "DETACH", "DISTINCT", "DO", "DROP", "EACH", "ELSE", "END", "ESCAPE", "EXCEPT", "EXCLUDE", "EXCLUSIVE",
            "EXISTS", "EXPLAIN", "FAIL", "FILTER", "FIRST", "FOLLOWING", "FOR", "FOREIGN", "FROM", "FULL",
            "GENERATED", "GLOB", "GROUP", "GROUPS", "HAVING", "IF", "IGNORE", "IMMEDIATE", "IN", "INDEX", "INDEXED",
            "INITIALLY", "INNER", "INSERT", "INSTEAD", "INTERSECT", "INTO", "IS", "ISNULL", "JOIN", "KEY", "LAST",
            "LEFT", "LIKE", "LIMIT", "MATCH", "MATERIALIZED", "NATURAL", "NO", "NOT", "NOTHING", "NOTNULL", "NULL",
            "NULLS", "OF", "OFFSET", "ON", "OR", "ORDER", "OTHERS", "OUTER", "OVER", "PARTITION", "PLAN", "PRAGMA",
            "PRECEDING", "PRIMARY", "QUERY", "RAISE", "RANGE", "RECURSIVE", "REFERENCES", "REGEXP", "REINDEX",
            "RELEASE", "RENAME", "REPLACE", "RESTRICT", "RETURNING", "RIGHT", "ROLLBACK", "ROW", "ROWS",
            "SAVEPOINT", "SELECT", "SET", "TABLE", "TEMP", "TEMPORARY", "THEN", "TIES", "TO", "TRANSACTION",
            "TRIGGER", "UNBOUNDED", "UNION", "UNIQUE", "UPDATE", "USING", "VACUUM", "VALUES", "VIEW", "VIRTUAL",
            "WHEN", "WHERE", "WINDOW", "WITH", "WITHOUT"};
        QSet<QString> set;
        for (const char *word : list)
            set.insert(QLatin1String(word));
        return set;
    }();
    return words;
}

// True only for a name made of ASCII letters, digits and underscores that does not start with a
// digit. For example "_x1" and "Data" pass, while "1x", "a-b", "" and any non-ASCII name fail and
// get quoted.
bool isPlainIdentifier(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (int i = 0; i < name.size(); ++i) {
        const ushort c = name.at(i).unicode();
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        // A character that is no letter or underscore is allowed only as a digit, and never as the
        // first character.
        if (!letter && (i == 0 || c < '0' || c > '9'))
            return false;
    }
    return true;
}

} // namespace

// Table names as SQLite compares them: ASCII letters without case.
QString SqliteHandler::folded(const QString &name)
{
    // Only 'A' to 'Z' are lowered, by adding 32 to the code. For example "Device" becomes
    // "device", while non-ASCII letters stay as they are. Every key of a connection's table set is
    // stored in this form, so lookups must fold their names too.
    QString out = name;
    for (QChar &c : out) {
        if (c.unicode() >= 'A' && c.unicode() <= 'Z')
            c = QChar(c.unicode() + 32);
    }
    return out;
}

namespace {

// SQLite's own words for the errors of a whole file, in the interface's
// language; other errors keep SQLite's text, which names the statement's fault.
QString reasonOf(const QSqlError &error)
{
    // The mask keeps SQLite's primary result code, so an extended code is read as the primary code
    // it belongs to.
    switch (error.nativeErrorCode().toInt() & 0xff) {
    case 5:
        return QCoreApplication::translate("SqliteHandler", "database is locked");
    case 6:
        return QCoreApplication::translate("SqliteHandler", "database table is locked");
    case 7:
        return QCoreApplication::translate("SqliteHandler", "out of memory");
    case 8:
        return QCoreApplication::translate("SqliteHandler", "attempt to write a readonly database");
    case 10:
        return QCoreApplication::translate("SqliteHandler", "disk I/O error");
    case 11:
        return QCoreApplication::translate("SqliteHandler", "database disk image is malformed");
    case 13:
        return QCoreApplication::translate("SqliteHandler", "database or disk is full");
    case 14:
        return QCoreApplication::translate("SqliteHandler", "unable to open database file");
    case 26:
        return QCoreApplication::translate("SqliteHandler", "file is not a database");
    default:
        // The driver's own message is preferred; Qt's combined text is used only when the driver
        // gave none.
        return error.databaseText().isEmpty() ? error.text() : error.databaseText();
    }
}

// Errors that concern the whole transaction (a lock, the disk, the file)
// rather than one statement.
bool failsTransaction(const QSqlError &error)
{
    // These codes make commitConnection roll back and keep every queued row. Any other code is
    // treated as a fault of one statement, and writeRows then drops just that row.
    switch (error.nativeErrorCode().toInt() & 0xff) {
    case 5:  // busy
    case 6:  // locked
    case 7:  // out of memory
    case 8:  // read-only
    case 10: // I/O error
    case 11: // damaged
    case 13: // disk full
    case 14: // cannot open
    case 15: // lock protocol
    case 26: // not a database
        return true;
    default:
        return false;
    }
}

// A serial number or device id as SQLite stores it: an integer when it reads as one.
QVariant boundNumber(const QString &text)
{
    // Text that reads as an unsigned number is bound as a 64-bit integer, so it matches integer
    // columns. For example "42" binds as 42. "abc", "-1" and "18446744073709551615" (above the
    // signed maximum) stay text.
    bool ok = false;
    const qulonglong number = text.toULongLong(&ok);
    return ok && number <= qulonglong(std::numeric_limits<qlonglong>::max()) ? QVariant(qlonglong(number))
                                                                            : QVariant(text);
}

// Two spellings of one existing file give the same result, which lets open find a connection that
// is already there.
QString canonicalPathOf(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    // An empty result means the file does not exist yet. In that case the canonical folder is
    // joined with the bare file name, or the absolute folder if the folder is missing too.
    if (!canonical.isEmpty())
        return canonical;
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? info.absolutePath() : folder) + QLatin1Char('/') + info.fileName();
}

// "INSERT INTO t (a, b) VALUES (?, ?);", with `rows` groups of placeholders.
QString insertText(const QString &tableName, const QStringList &columns, int rows = 1)
{
    // For table "t", columns {a, b} and rows 2 this gives "INSERT INTO t (a, b) VALUES (?, ?), (?,
    // ?);". Every column name goes through quotedName.
    QStringList names;
    for (const QString &column : columns)
        names << SqliteHandler::quotedName(column);
    QString group = QStringLiteral("(");
    for (int i = 0; i < columns.size(); ++i)
        group += QLatin1String("?, ");
    // Removes the trailing ", " after the last placeholder. With no columns this would also remove
    // the opening parenthesis.
    group.chop(2);
    group += QLatin1Char(')');
    QStringList groups;
    for (int i = 0; i < rows; ++i)
        groups << group;
    return QStringLiteral("INSERT INTO %1 (%2) VALUES %3;")
        .arg(SqliteHandler::quotedName(tableName), names.join(QLatin1String(", ")), groups.join(QLatin1String(", ")));
}

// Counts handlers made in the process. Each handler's number goes into its Qt connection names, so
// those names never clash in Qt's process-wide registry.
QAtomicInt handlerCount;

// Returns the raw SQLite handle only when the driver reports one typed "sqlite3*". Otherwise it
// returns null, and callers skip the hooks or report that there is no handle.
sqlite3 *handleOf(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

} // namespace

// fetchAndAddRelaxed returns the old count, so the first handler gets id 1. The timer has no
// parent, which is why the destructor deletes it.
SqliteHandler::SqliteHandler(QObject *parent)
    : QObject(parent), commitTimer(new QTimer), m_id(handlerCount.fetchAndAddRelaxed(1) + 1)
{
    // The two result types are registered by name with Qt's meta-type system.
    qRegisterMetaType<ColumnContent>("ColumnContent");
    qRegisterMetaType<SelectedValues>("SelectedValues");
    // Single shot: startCommitTimer and commitValues restart it themselves when rows remain.
    commitTimer->setSingleShot(true);
    commitTimer->setTimerType(Qt::PreciseTimer);
    // Each timeout commits the queues of every connection.
    connect(commitTimer, &QTimer::timeout, this, &SqliteHandler::commitValues);
}

// Stopped first so that no timeout fires during teardown. Each connection is closed without a
// commit, so rows still queued here are not written.
SqliteHandler::~SqliteHandler()
{
    commitTimer->stop();
    delete commitTimer;
    for (auto &entry : m_connections)
        close(entry.second);
}

// Takes the file name after the last '/' and cuts it at its first dot. For example
// "/data/run.old.db" gives "run". A name whose only dot is its first character, such as ".hidden",
// is kept whole.
QString SqliteHandler::connectionNameOf(const QString &path)
{
    const QString fileName = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const int dot = fileName.indexOf(QLatin1Char('.'));
    return dot > 0 ? fileName.left(dot) : fileName;
}

// Plain names that are not keywords pass unchanged, for example value. Others are wrapped in
// double quotes with inner quotes doubled: order becomes "order", and a"b becomes "a""b".
QString SqliteHandler::quotedName(const QString &name)
{
    if (isPlainIdentifier(name) && !sqlKeywords().contains(name.toUpper()))
        return name;
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// For table "Data" and columns {time, device} this gives "Data by time and device". createTable
// quotes the result before use.
QString SqliteHandler::indexName(const QString &tableName, const QStringList &indexColumns)
{
    // Its blanks keep it apart from any table's name.
    return tableName + QLatin1String(" by ") + indexColumns.join(QLatin1String(" and "));
}

SqliteHandler::Connection *SqliteHandler::connection(const QString &name)
{
    // Returns null for an unknown name. The pointer points into m_connections and holds only until
    // that entry is erased.
    const auto it = m_connections.find(name);
    return it == m_connections.end() ? nullptr : &it->second;
}

const SqliteHandler::Connection *SqliteHandler::connection(const QString &name) const
{
    const auto it = m_connections.find(name);
    return it == m_connections.end() ? nullptr : &it->second;
}

QSqlDatabase SqliteHandler::database(const QString &name) const
{
    const Connection *c = connection(name);
    // The second argument false means Qt does not open the connection again. An unknown name gives
    // an invalid QSqlDatabase.
    return c ? QSqlDatabase::database(c->qtName, false) : QSqlDatabase();
}

QStringList SqliteHandler::tableNames(const QString &connectionName, QSql::TableType type)
{
    // Queued table creations are written first, so the list includes tables that are still queued.
    settle(connectionName);
    return database(connectionName).tables(type);
}

bool SqliteHandler::isDamage(int code)
{
    // Codes of a file that is damaged or is not a database, as opposed to codes that a retry may
    // get past.
    return code == 11 || code == 26; // damaged, not a database
}

void SqliteHandler::setError(const QSqlError &error)
{
    // Keeps both the readable reason and the primary code. Other methods compare the code with
    // isDamage and isUnwritable.
    m_lastError = reasonOf(error);
    m_lastErrorCode = error.nativeErrorCode().toInt() & 0xff;
}

bool SqliteHandler::isUnwritable(int code)
{
    // Codes of a file that cannot take writes: FileLost, set by commitConnection for a deleted or
    // replaced file, plus SQLite's read-only, I/O, full and cannot-open codes. walCommitted
    // records a checkpoint failure only for these codes.
    switch (code) {
    case FileLost:
    case 8:  // read-only
    case 10: // I/O error, a size limit among them
    case 13: // disk full
    case 14: // cannot open
        return true;
    default:
        return false;
    }
}

namespace {

// Fills the device and inode of the path, following symbolic links. Returns false when stat fails,
// for example when the file is missing, and leaves both outputs untouched then.
bool identityOf(const QString &path, quint64 *device, quint64 *inode)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    *device = quint64(info.st_dev);
    *inode = quint64(info.st_ino);
    return true;
}

} // namespace

// Records the inodes of the "-wal" file (i = 0) and the "-shm" file (i = 1) once they exist on the
// database's device. A zero slot is tried again on each call, so logs created by the first write
// get recorded after a later commit. close deletes only log files whose inode was recorded here.
void SqliteHandler::noteLogFiles(Connection &c)
{
    // A new file has its log only once something was written.
    for (int i = 0; i < 2 && c.watched && c.writeAhead; ++i) {
        quint64 device = 0;
        // A log on another device, or one that stat cannot find, leaves its slot at zero, so close
        // will not delete it.
        if (!c.logInodes[i]
            && (!identityOf(c.path + QLatin1String(i ? "-shm" : "-wal"), &device, &c.logInodes[i])
                || device != c.device))
            c.logInodes[i] = 0;
    }
}

QString SqliteHandler::lostReason(const Connection &c)
{
    // Connections that are not watched, such as files opened through openDatabase or files whose
    // identity could not be read at open, are never reported lost.
    if (!c.watched)
        return QString();
    quint64 device = 0;
    quint64 inode = 0;
    // The path no longer exists, so the open handle points at a file that no path names any more.
    if (!identityOf(c.path, &device, &inode))
        return tr("the file was deleted");
    // A new file now stands at the path, whether copied or moved there, and rows committed through
    // the old handle would not reach it.
    if (device != c.device || inode != c.inode)
        return tr("the file was replaced by another one");
    return QString();
}

QString SqliteHandler::lostReason(const QString &connectionName) const
{
    const Connection *c = connection(connectionName);
    // An unknown connection gives an empty reason, the same as a file that is still in place.
    return c ? lostReason(*c) : QString();
}

bool SqliteHandler::hasCommitted(const QString &connectionName) const
{
    const Connection *c = connection(connectionName);
    // True once at least one commit of this connection has succeeded. removeDatabase never sets it
    // back.
    return c && c->committed;
}

QString SqliteHandler::filePath(const QString &connectionName) const
{
    const Connection *c = connection(connectionName);
    return c ? c->path : QString();
}

// ---------------------------------------------------------------- connections

QString SqliteHandler::openDatabase(const QString &dbName)
{
    // Plain open: no write-ahead log and no file watching. The name is derived from the file name.
    return open(dbName, QString(), false);
}

QString SqliteHandler::openSession(const QString &path, const QString &connectionName, bool quiet)
{
    // Session open: asks for a write-ahead log and watches the file. quiet keeps open failures out
    // of the log, but they are still kept in the last error.
    return open(path, connectionName, true, quiet);
}

QString SqliteHandler::open(const QString &dbName, const QString &wanted, bool writeAhead, bool quiet)
{
    // Without the driver nothing can be opened. The error code 0 matches neither isDamage nor
    // isUnwritable.
    if (!QSqlDatabase::drivers().contains(QLatin1String("QSQLITE"))) {
        qCritical() << "QSQLITE driver not available";
        m_lastError = QStringLiteral("QSQLITE driver not available");
        m_lastErrorCode = 0;
        return QString();
    }
    const QString path = canonicalPathOf(dbName);
    // A file that is already open returns its existing name and becomes current. The wanted name
    // is then ignored, and so are the journal mode and watching asked for.
    for (const auto &entry : m_connections) {
        if (entry.second.path == path) {
            currentConnection = entry.first;
            return entry.first;
        }
    }
    const QString base = wanted.isEmpty() ? connectionNameOf(dbName) : wanted;
    QString name = base;
    // Adds _2, _3 and so on until the name is free. For example a second "run" becomes "run_2".
    for (int i = 2; m_connections.count(name); ++i)
        name = base + QLatin1Char('_') + QString::number(i);

    // The Qt name joins the handler id, the thread address in hex and the canonical path, so
    // handlers or threads opening the same file each get their own Qt connection.
    const QString qtName = QStringLiteral("sqlite-%1-%2:%3")
                               .arg(m_id)
                               .arg(quintptr(QThread::currentThread()), 0, 16)
                               .arg(path);
    QSqlError failure;
    QSet<QString> tables;
    bool wal = false;
    {
        // The QSqlDatabase objects live only inside this block. Qt's removeDatabase below expects
        // no copies of the connection to remain.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), qtName);
        db.setDatabaseName(dbName);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeout));
        // Qt's open may succeed without reading the file at all, so the query that follows is the
        // real test of the file.
        if (!db.open()) {
            if (!quiet)
                qCritical() << "Error occurred while database opened" << db.lastError();
            failure = db.lastError();
        } else {
            if (!db.driver()->hasFeature(QSqlDriver::Transactions))
                qCritical() << "Transaction not supporeted";
            // SQLite reads the file only now: a file that is no database,
            // a damaged or a locked one fails here, before anything is written.
            QSqlQuery schema(db);
            schema.setForwardOnly(true);
            if (!schema.exec(QStringLiteral("SELECT type, name FROM sqlite_master"))) {
                if (!quiet)
                    qCritical() << "Error occurred while database opened" << dbName << schema.lastError();
                failure = schema.lastError();
            } else {
                // Rows of type "table" are kept folded. Indexes, views and triggers are not
                // counted as tables.
                while (schema.next()) {
                    if (schema.value(0).toString() == QLatin1String("table"))
                        tables.insert(folded(schema.value(1).toString()));
                }
            }
            // Ends the read before the journal-mode change, so that no open statement holds the
            // file.
            schema.finish();
            if (failure.isValid()) {
                db.close();
            } else if (writeAhead) {
                // Without it (a file system without shared memory, a lock
                // held elsewhere) the file keeps its rollback journal.
                QSqlQuery mode(db);
                wal = mode.exec(QStringLiteral("PRAGMA journal_mode=WAL")) && mode.next()
                      && mode.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
                if (!wal)
                    qWarning() << "Write-ahead log not available for" << dbName << mode.lastError();
            }
        }
    }
    // On failure nothing is recorded under the name. The Qt connection is removed and the reason
    // and code go to the last error.
    if (failure.isValid()) {
        QSqlDatabase::removeDatabase(qtName);
        setError(failure);
        return QString();
    }
    // Creates the entry in place. The WAL hook below keeps a pointer to it, so the entry must stay
    // where it is while the handle is open.
    Connection &c = m_connections[name];
    c.qtName = qtName;
    c.path = path;
    c.tables = tables;
    c.writeAhead = wal;
    if (writeAhead) {
        // watched is false when stat fails, and then lostReason never reports this file.
        c.watched = identityOf(path, &c.device, &c.inode);
        noteLogFiles(c);
        // Checkpoints of our own, so that one that cannot write the file
        // (a size limit) is told at once rather than when the file closes.
        if (sqlite3 *handle = handleOf(QSqlDatabase::database(qtName, false)); handle && wal)
            sqlite3_wal_hook(handle, &SqliteHandler::walCommitted, &c);
    }
    currentConnection = name;
    return name;
}

bool SqliteHandler::contains(const QString &connectionName) const
{
    return m_connections.count(connectionName) > 0;
}

void SqliteHandler::close(Connection &c)
{
    // Prepared statements are finalized before the handle closes, since an open statement would
    // keep the connection busy.
    c.statements.clear();
    {
        QSqlDatabase db = QSqlDatabase::database(c.qtName, false);
        // The file was deleted or replaced since open; lostReason tells which.
        if (c.writeAhead && db.isOpen() && !lostReason(c).isEmpty()) {
            // Its path names another file now, or none: closing must not
            // touch the log of whatever is there, and its own log left
            // there would be read into the next file of that name.
            if (sqlite3 *handle = handleOf(db))
                sqlite3_db_config(handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            db.close();
            for (int i = 0; i < 2; ++i) {
                const QString log = c.path + QLatin1String(i ? "-shm" : "-wal");
                quint64 device = 0;
                quint64 inode = 0;
                // A log is deleted only when it is still the exact file recorded by noteLogFiles,
                // on the same device, so another file's log is never removed.
                if (c.logInodes[i] && identityOf(log, &device, &inode) && device == c.device
                    && inode == c.logInodes[i])
                    QFile::remove(log);
            }
        } else if (c.writeAhead && db.isOpen()) {
            // The closed file stands alone, in the journal mode every reader
            // knows; while another connection holds it, the log stays.
            QSqlQuery mode(db);
            // Switching back to DELETE mode checkpoints the log into the file and removes it,
            // unless another connection still uses the file. If the switch fails, the failure is
            // only logged.
            if (!mode.exec(QStringLiteral("PRAGMA journal_mode=DELETE")))
                qDebug() << "Write-ahead log kept" << c.path << mode.lastError();
        }
        db.close();
    }
    // Runs after the block, once every QSqlDatabase copy of this connection is gone.
    QSqlDatabase::removeDatabase(c.qtName);
}

bool SqliteHandler::removeDatabase(const QString &connectionName)
{
    const auto it = m_connections.find(connectionName);
    // An unknown name counts as already removed.
    if (it == m_connections.end())
        return true;
    Connection &c = it->second;
    // Queued rows get one last commit. Rows that still fail are taken off the global count and
    // logged, and they are lost once the entry is erased.
    if (c.pendingRows) {
        commitConnection(connectionName, c);
        m_pendingRows -= c.pendingRows;
        if (c.pendingRows)
            qCritical() << "Rows not written before closing" << connectionName << c.pendingRows;
    }
    close(c);
    m_connections.erase(it);
    // The current connection is cleared, so getValues and getMinimum no longer use the removed
    // name.
    if (currentConnection == connectionName)
        currentConnection.clear();
    return true;
}

// ---------------------------------------------------------------- tables

bool SqliteHandler::createTable(const QString &connectionName, const QString &tableName,
                                const QStringList &columnsDescriptions, const QStringList &indexColumns)
{
    // The lock covers the queue. It is released before startCommitTimer, which may commit at once.
    QMutexLocker lock(&mutex);
    Connection *c = connection(connectionName);
    if (!c) {
        qCritical() << "Create table failed" << tableName << "no connection" << connectionName;
        return false;
    }
    // false also means the table already exists or is queued. The connection still becomes
    // current.
    if (c->hasTable(tableName)) {
        currentConnection = connectionName;
        return false;
    }
    // Every table gets an id INTEGER PRIMARY KEY AUTOINCREMENT column before the given column
    // descriptions, which are inserted as they are.
    QString text = QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY AUTOINCREMENT").arg(quotedName(tableName));
    for (const QString &description : columnsDescriptions)
        text += QLatin1String(", ") + description;
    text += QLatin1String(");");
    {
        // Checked now, written with the next commit.
        QSqlQuery check(database(connectionName));
        // Preparing checks the statement against the current schema without running it. The
        // statement itself is run later, inside the commit transaction.
        if (!check.prepare(text)) {
            const QSqlError error = check.lastError();
            // "already exists" is matched in SQLite's text. The table is then recorded, so later
            // hasTable calls find it and no creation is queued.
            if (error.databaseText().contains(QLatin1String("already exists"))) {
                // Made by another connection since this one read the schema.
                c->tables.insert(folded(tableName));
                currentConnection = connectionName;
                return false;
            }
            // A fault in the statement itself, such as a bad column description, returns false and
            // queues nothing.
            if (!failsTransaction(error)) {
                qCritical() << "Create table failed" << tableName << error;
                return false;
            }
            // A lock or the disk: the commit tries again.
        }
    }
    // Each schema change is queued as a batch with statement -1, with its schema index in first
    // and one row. That row keeps the table and its rows in queue order and counts toward the
    // commit triggers.
    const auto queue = [&](const QString &statement, bool index) {
        c->schema.push_back(SchemaChange{tableName, statement, index});
        c->pending.append(Batch{-1, int(c->schema.size()) - 1, 1});
        ++c->pendingRows;
        // The first item put into an empty global queue starts the age that startCommitTimer
        // compares with CommitInterval.
        if (m_pendingRows++ == 0)
            m_oldestPendingNs = monotonicNs();
    };
    queue(text, false);
    if (!indexColumns.isEmpty()) {
        QStringList columns;
        for (const QString &column : indexColumns)
            columns << quotedName(column);
        // IF NOT EXISTS lets the index statement run again without error. The index name contains
        // blanks, so it is always quoted.
        queue(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3);")
                  .arg(quotedName(indexName(tableName, indexColumns)), quotedName(tableName),
                       columns.join(QLatin1String(", "))),
              true);
    }
    // Recorded as existing at once, so insertRow accepts rows for the table before it is written.
    c->tables.insert(folded(tableName));
    currentConnection = connectionName;
    lock.unlock();
    startCommitTimer();
    return true;
}

void SqliteHandler::settle(const QString &name)
{
    const auto it = m_connections.find(name);
    // Commits only when table creations are queued, so that reads see those tables. The commit
    // also writes every row queued on that connection.
    if (it != m_connections.end() && !it->second.schema.empty())
        commitConnection(name, it->second);
}

int SqliteHandler::statementFor(Connection &c, const QString &tableName, const QStringList &columns)
{
    // Fast path: the statement last used for this table, if its columns still match exactly, in
    // the same order.
    const auto it = c.statementOfTable.constFind(tableName);
    if (it != c.statementOfTable.constEnd() && c.statements[size_t(*it)].columns == columns)
        return *it;
    int index = -1;
    // Otherwise a full search; when several statements match, the last one is used. Statements are
    // only ever added, never removed, so the indexes stored in Batch stay valid.
    for (size_t i = 0; i < c.statements.size(); ++i) {
        if (c.statements[i].table == tableName && c.statements[i].columns == columns)
            index = int(i);
    }
    if (index < 0) {
        c.statements.push_back(Statement{tableName, columns, nullptr, nullptr});
        index = int(c.statements.size()) - 1;
    }
    // The table's fast-path entry now points at this statement, so a run of rows with the same
    // columns skips the search.
    c.statementOfTable.insert(tableName, index);
    return index;
}

bool SqliteHandler::insertValues(const QString &connectionName, const QString &tableName,
                                 const QStringList &columnsNames, const QVariantList &values)
{
    // Copies the list into a contiguous vector so insertRow can read it through one pointer.
    const QVector<QVariant> row = values.toVector();
    return insertRow(connectionName, tableName, columnsNames, row.constData(), row.size());
}

bool SqliteHandler::insertRow(const QString &connectionName, const QString &tableName,
                              const QStringList &columnsNames, const QVariant *values, int count, qint64 handedOverAt)
{
    QMutexLocker lock(&mutex);
    // The number of values must equal the number of column names; every pending row is exactly
    // that wide in c->values.
    if (columnsNames.size() != count) {
        qCritical() << "columns.size() != values.size()";
        return false;
    }
    Connection *c = connection(connectionName);
    // hasTable also accepts tables that are only queued, so rows may follow a createTable that has
    // not been committed yet.
    if (!c || !c->hasTable(tableName)) {
        qCritical() << "Where is no table" << tableName << "in" << connectionName;
        return false;
    }
    const int statement = statementFor(*c, tableName, columnsNames);
    // Rows of the same statement back to back share one batch. A row for another statement starts
    // a new batch whose first is its offset in c->values.
    if (c->pending.isEmpty() || c->pending.last().statement != statement)
        c->pending.append(Batch{statement, c->values.size(), 0});
    ++c->pending.last().rows;
    ++c->statements[size_t(statement)].pendingRows;
    for (int i = 0; i < count; ++i)
        c->values.append(values[i]);
    ++c->pendingRows;
    if (m_pendingRows++ == 0)
        m_oldestPendingNs = monotonicNs();
    // A row handed over before the last commit began waited for that commit
    // (or for the rows before it), not for the interval.
    if (handedOverAt >= 0)
        m_oldestPendingNs = std::min(m_oldestPendingNs, std::max(handedOverAt, m_lastCommitNs));
    currentConnection = connectionName;
    return true;
}

void SqliteHandler::dropPending(Connection &c, const QString &tableName)
{
    // Rebuilds the queue without the rows of one table, compared folded, and moves the offsets of
    // the kept rows to their new places.
    const QString table = folded(tableName);
    QVector<Batch> kept;
    QVector<QVariant> values;
    for (const Batch &batch : qAsConst(c.pending)) {
        if (batch.statement < 0) {
            // Schema batches keep their schema index, so the schema list is left as it is.
            kept.append(batch); // a table: its index in the schema list stays
            continue;
        }
        Statement &statement = c.statements[size_t(batch.statement)];
        if (folded(statement.table) == table) {
            // The removed rows come off all three counters, so pendingRows and the commit triggers
            // stay correct.
            statement.pendingRows -= batch.rows;
            c.pendingRows -= batch.rows;
            m_pendingRows -= batch.rows;
            continue;
        }
        kept.append(Batch{batch.statement, values.size(), batch.rows});
        // Copies the batch's rows * width values to their new offset.
        values += c.values.mid(batch.first, batch.rows * statement.columns.size());
    }
    c.pending = kept;
    c.values = values;
}

bool SqliteHandler::runNow(const QString &connectionName, const QString &tableName, const QString &statementText)
{
    QMutexLocker lock(&mutex);
    Connection *c = connection(connectionName);
    if (!c || !c->hasTable(tableName)) {
        qCritical() << "Where is no table" << tableName << "in" << connectionName;
        return false;
    }
    // Queued table creations are written first, so a table that is only queued exists before it is
    // deleted from or dropped.
    settle(connectionName);
    // Queued rows of the table would be gone with it: they are not written.
    dropPending(*c, tableName);
    // The statements of the table are finalized, because a prepared insert would block DROP TABLE
    // and could outlive a changed schema.
    for (Statement &statement : c->statements) {
        if (folded(statement.table) == folded(tableName)) {
            statement.prepared.reset();
            statement.preparedChunk.reset();
        }
    }
    QSqlQuery query(database(connectionName));
    // The statement text ends in a blank, for example "DELETE FROM ", and the quoted table name is
    // appended to it. The statement runs at once, outside any queued transaction.
    if (!query.exec(statementText + quotedName(tableName))) {
        qCritical() << "Statement failed" << statementText << tableName << query.lastError();
        return false;
    }
    currentConnection = connectionName;
    return true;
}

bool SqliteHandler::deleteValues(const QString &connectionName, const QString &tableName)
{
    // Empties the table at once. Rows of it that were still queued are dropped, not written.
    return runNow(connectionName, tableName, QStringLiteral("DELETE FROM "));
}

bool SqliteHandler::dropTable(const QString &connectionName, const QString &tableName)
{
    // runNow takes the lock and releases it before returning, so it is taken again here for the
    // bookkeeping.
    if (!runNow(connectionName, tableName, QStringLiteral("DROP TABLE ")))
        return false;
    QMutexLocker lock(&mutex);
    if (Connection *c = connection(connectionName)) {
        // The table leaves the set of known tables, so later rows for it are refused. Every
        // spelling of it is dropped from spelled, compared folded.
        c->tables.remove(folded(tableName));
        for (auto it = c->spelled.begin(); it != c->spelled.end();)
            it = folded(*it) == folded(tableName) ? c->spelled.erase(it) : std::next(it);
    }
    return true;
}

// ---------------------------------------------------------------- commits

qint64 SqliteHandler::monotonicNs()
{
    // The steady clock never goes back, so ages and retry times stay correct when the wall clock
    // changes.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void SqliteHandler::startCommitTimer()
{
    // With nothing queued the timer is left as it is.
    if (m_pendingRows == 0)
        return;
    constexpr qint64 NsPerMs = 1000000;
    const qint64 now = monotonicNs();
    // After a failed commit, nothing is tried before m_retryNs, however many rows arrive
    // meanwhile.
    if (now < m_retryNs) {
        // A failed commit is tried again at its time, not once a row.
        if (!commitTimer->isActive())
            commitTimer->start(int((m_retryNs - now + NsPerMs - 1) / NsPerMs));
        return;
    }
    const qint64 age = now - m_oldestPendingNs;
    // The oldest row is already due, or the queue has reached CommitRows, so the commit runs now
    // instead of waiting for a timer.
    if (age >= CommitInterval * NsPerMs || m_pendingRows >= CommitRows) {
        // A burst: the event loop is too busy for the timer, or the queue too long.
        commitValues();
        return;
    }
    // A timer already running keeps its earlier deadline. A new one waits for the rest of
    // CommitInterval, counted from the oldest pending row.
    if (!commitTimer->isActive())
        commitTimer->start(int((CommitInterval * NsPerMs - age) / NsPerMs));
}

void SqliteHandler::stopCommitTimer()
{
    commitTimer->stop();
}

bool SqliteHandler::commitValues()
{
    // Stopped first so that a direct call is not followed by a timer commit of an empty queue.
    commitTimer->stop();
    if (m_pendingRows == 0) {
        m_retryNs = 0;
        return true;
    }
    // Marks the start of this commit. insertRow uses it as the earliest age for rows that were
    // handed over meanwhile.
    m_lastCommitNs = monotonicNs();
    // Connections are committed one by one. A failing one does not stop the rest, and its rows
    // stay in m_pendingRows.
    for (auto &entry : m_connections) {
        if (entry.second.pendingRows)
            commitConnection(entry.first, entry.second);
    }
    if (m_pendingRows == 0) {
        m_retryNs = 0;
        return true;
    }
    // What failed waits for the next tick.
    m_oldestPendingNs = monotonicNs();
    m_retryNs = m_oldestPendingNs + qint64(CommitInterval) * 1000000;
    commitTimer->start(CommitInterval);
    return false;
}

void SqliteHandler::Finalizer::operator()(sqlite3_stmt *statement) const
{
    // Deleter for the cached statements; reset or destruction finalizes them.
    sqlite3_finalize(statement);
}

namespace {

// The last text bound, in UTF-8: rows of one millisecond share their time text.
struct TextCache
{
    // The last string bound and its UTF-8 bytes. Rows that bind the same shared QString skip a new
    // conversion.
    QString text;
    QByteArray utf8;
};

// Binds a value as the Qt driver does (null, blob, integer, double, else
// text), text in UTF-8 rather than UTF-16.
int bindValue(sqlite3_stmt *statement, int index, const QVariant &value, TextCache &cache)
{
    // A null of any type binds as SQL NULL.
    if (value.isNull())
        return sqlite3_bind_null(statement, index);
    switch (value.userType()) {
    case QMetaType::Double:
        return sqlite3_bind_double(statement, index, *static_cast<const double *>(value.constData()));
    case QMetaType::LongLong:
        return sqlite3_bind_int64(statement, index, *static_cast<const qlonglong *>(value.constData()));
    case QMetaType::Int:
    case QMetaType::Bool:
        // int and bool fit in 32 bits. An unsigned int goes to 64 bits below, so large values keep
        // their sign.
        return sqlite3_bind_int(statement, index, value.toInt());
    case QMetaType::UInt:
        return sqlite3_bind_int64(statement, index, value.toLongLong());
    case QMetaType::QByteArray: {
        const auto *bytes = static_cast<const QByteArray *>(value.constData());
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so the QVariant may change after the call.
        return sqlite3_bind_blob(statement, index, bytes->constData(), bytes->size(), SQLITE_TRANSIENT);
    }
    case QMetaType::QString: {
        const auto *text = static_cast<const QString *>(value.constData());
        // isSharedWith compares the data pointers, not the text. An equal but separate string is
        // converted again, which is still correct, only slower.
        if (!text->isSharedWith(cache.text)) {
            cache.text = *text;
            cache.utf8 = text->toUtf8();
        }
        break;
    }
    default:
        // Any other type, such as a date, binds as its QVariant text form.
        cache.text = value.toString();
        cache.utf8 = cache.text.toUtf8();
        break;
    }
    return sqlite3_bind_text(statement, index, cache.utf8.constData(), cache.utf8.size(), SQLITE_TRANSIENT);
}

// SQLite's last error on the connection, in the form of the Qt driver's errors.
QSqlError errorOf(sqlite3 *db, int code)
{
    // Builds an error in the driver's form, with the code as its native code, so reasonOf,
    // failsTransaction and setError treat it like the driver's own errors.
    return QSqlError(QStringLiteral("Unable to execute statement"), QString::fromUtf8(sqlite3_errmsg(db)),
                     QSqlError::StatementError, QString::number(code));
}

} // namespace

bool SqliteHandler::writeRows(QSqlDatabase &db, Statement &statement, const QVariant *values, int rows,
                              QSqlError *error)
{
    // Without a raw handle the batch fails with code 21, which failsTransaction does not list, so
    // the rows are not dropped one by one.
    sqlite3 *handle = handleOf(db);
    if (!handle) {
        *error = QSqlError(QStringLiteral("No SQLite handle"), QString(), QSqlError::ConnectionError,
                           QStringLiteral("21"));
        return false;
    }
    const int width = statement.columns.size();
    TextCache cache;
    // Runs the statement for `count` rows from `first`.
    const auto run = [&](Prepared &prepared, int count, int first) {
        if (!prepared) {
            const QByteArray text = insertText(statement.table, statement.columns, count).toUtf8();
            sqlite3_stmt *made = nullptr;
            // SQLITE_PREPARE_PERSISTENT tells SQLite the statement is reused many times. The
            // length includes the terminating null.
            const int code = sqlite3_prepare_v3(handle, text.constData(), text.size() + 1, SQLITE_PREPARE_PERSISTENT,
                                                &made, nullptr);
            if (code != SQLITE_OK) {
                *error = errorOf(handle, code);
                sqlite3_finalize(made);
                return false;
            }
            prepared.reset(made);
        }
        sqlite3_stmt *query = prepared.get();
        const QVariant *row = values + first * width;
        // Values are bound in row order. Parameter numbers start at 1, so value i of the chunk is
        // parameter i + 1.
        for (int i = 0; i < count * width; ++i) {
            const int code = bindValue(query, i + 1, row[i], cache);
            if (code != SQLITE_OK) {
                *error = errorOf(handle, code);
                // A failed bind clears the values bound so far, so none of them are reused by the
                // next run.
                sqlite3_clear_bindings(query);
                return false;
            }
        }
        const int code = sqlite3_step(query);
        // The error's text before reset, which may replace it.
        if (code != SQLITE_DONE)
            *error = errorOf(handle, code);
        // Reset makes the statement ready for the next run; the bindings are overwritten then.
        sqlite3_reset(query);
        return code == SQLITE_DONE;
    };
    int dropped = 0;
    QSqlError dropError;
    // One row; false when the whole transaction fails.
    const auto single = [&](int row) {
        if (run(statement.prepared, 1, row))
            return true;
        if (failsTransaction(*error))
            return false;
        ++dropped;
        dropError = *error;
        return true;
    };
    // Chunked statements are used only when width * ChunkRows is at most 900 placeholders;
    // otherwise every row goes on its own.
    const int chunk = width > 0 && width * ChunkRows <= 900 ? ChunkRows : 1;
    int row = 0;
    while (row < rows) {
        // Only full chunks use the chunk statement. The last rows_left < chunk rows go one by one
        // through the single-row statement.
        if (chunk > 1 && rows - row >= chunk) {
            if (run(statement.preparedChunk, chunk, row)) {
                row += chunk;
                continue;
            }
            if (failsTransaction(*error))
                return false;
            // Row by row, so that only the rows that fail themselves drop.
            for (const int end = row + chunk; row < end; ++row) {
                if (!single(row))
                    return false;
            }
            continue;
        }
        if (!single(row))
            return false;
        ++row;
    }
    // Dropped rows are logged once per batch, with the count and the last error seen.
    if (dropped)
        qCritical() << "Statement failed in" << statement.table << dropped << "rows dropped" << dropError;
    return true;
}

bool SqliteHandler::writeTable(QSqlDatabase &db, Connection &c, const SchemaChange &change, QSqlError *error)
{
    QSqlQuery create(db);
    // Runs the queued CREATE TABLE or CREATE INDEX text inside the open transaction.
    if (create.exec(change.text))
        return true;
    *error = create.lastError();
    // A lock, disk or file error fails the whole commit, and the schema change stays queued.
    if (failsTransaction(*error))
        return false;
    if (change.index) {
        // The table serves without it.
        qCritical() << "Create index failed" << change.table << *error;
        return true;
    }
    // Its rows fail on their own and are dropped.
    qCritical() << "Create table failed" << change.table << *error;
    // The table is forgotten, so insertRow refuses new rows for it. Its rows already queued fail
    // one by one and are dropped in writeRows.
    c.tables.remove(folded(change.table));
    for (auto it = c.spelled.begin(); it != c.spelled.end();)
        it = folded(*it) == folded(change.table) ? c.spelled.erase(it) : std::next(it);
    return true;
}

bool SqliteHandler::commitConnection(const QString &name, Connection &c)
{
    QSqlDatabase db = QSqlDatabase::database(c.qtName, false);
    QSqlQuery control(db);
    // Rolls back whatever this commit wrote, so the queue stays whole for the next try.
    // databaseError is emitted only on the first failure of a streak; c.failing marks the streak.
    const auto fail = [&](const QSqlError &error) {
        if (db.isOpen())
            control.exec(QStringLiteral("ROLLBACK"));
        setError(error);
        const QString reason = m_lastError;
        if (c.failing.isEmpty()) {
            c.failing = reason;
            qCritical() << "Commit values failed" << name << error;
            emit databaseError(name, reason);
        }
        return false;
    };
    // A file taken from its path would swallow the rows: they wait.
    const QString lost = lostReason(c);
    // The queue stays untouched and no transaction is started. Code FileLost lets callers tell
    // this case apart through isUnwritable.
    if (!lost.isEmpty()) {
        m_lastError = lost;
        m_lastErrorCode = FileLost;
        if (c.failing.isEmpty()) {
            c.failing = lost;
            qCritical() << "Commit values failed" << name << c.path << lost;
            emit databaseError(name, lost);
        }
        return false;
    }
    // IMMEDIATE takes the write lock at the start, so a busy file fails here and not in the middle
    // of the batches.
    if (!control.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return fail(control.lastError());

    // Batches run in queue order, so a table is always created before its rows are inserted.
    for (const Batch &batch : qAsConst(c.pending)) {
        QSqlError error;
        if (batch.statement < 0) {
            if (!writeTable(db, c, c.schema[size_t(batch.first)], &error))
                return fail(error);
            continue;
        }
        if (!writeRows(db, c.statements[size_t(batch.statement)], c.values.constData() + batch.first, batch.rows,
                       &error))
            return fail(error);
    }
    if (!control.exec(QStringLiteral("COMMIT")))
        return fail(control.lastError());

    // Only a successful COMMIT empties the queue; every failure path above returns with it intact.
    forgetPending(c);
    c.committed = true;
    // The first commit of a new WAL file creates its logs, so their inodes can be recorded now.
    noteLogFiles(c);
    // walCommitted runs during COMMIT and may have recorded a failed checkpoint. It is reported
    // now, once per streak, while the commit itself still counts as done.
    if (c.checkpointCode) {
        // The rows are safe in the log, but the file cannot take them.
        m_lastError = c.checkpointError;
        m_lastErrorCode = c.checkpointCode;
        c.checkpointCode = 0;
        if (c.failing.isEmpty()) {
            c.failing = m_lastError;
            qCritical() << "Checkpoint failed" << name << c.path << m_lastError;
            emit databaseError(name, m_lastError);
        }
    } else if (!c.failing.isEmpty()) {
        qInfo() << "Commit values resumed" << name;
        c.failing.clear();
    }
    emit committed(name);
    return true;
}

// Called by SQLite after each commit of a WAL connection, with the log's size in pages. connection
// is the Connection given in open.
int SqliteHandler::walCommitted(void *connection, sqlite3 *db, const char *name, int pages)
{
    // SQLite's own automatic checkpoint would run here and keep its failure to itself.
    constexpr int CheckpointPages = 1000;
    // Logs under 1000 pages wait. At 1000 or more a passive checkpoint copies what it can without
    // waiting for readers.
    if (pages < CheckpointPages)
        return SQLITE_OK;
    const int code = sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    auto *c = static_cast<Connection *>(connection);
    // Only codes of an unwritable file are kept, for commitConnection to report. The hook returns
    // SQLITE_OK even then, so the commit that triggered it stands.
    if (isUnwritable(code & 0xff)) {
        c->checkpointCode = code & 0xff;
        c->checkpointError = QString::fromUtf8(sqlite3_errmsg(db));
    }
    return SQLITE_OK;
}

void SqliteHandler::forgetPending(Connection &c)
{
    // Takes this connection's rows off the global count and empties its queue and every
    // per-statement count. The table set is left as it is.
    m_pendingRows -= c.pendingRows;
    c.pending.clear();
    c.values.clear();
    c.schema.clear();
    c.pendingRows = 0;
    for (Statement &statement : c.statements)
        statement.pendingRows = 0;
}

int SqliteHandler::pendingRows(const QString &connectionName, const QStringList &columnsNames) const
{
    // Adds up queued rows of every statement whose columns match exactly and in order, across all
    // tables of the connection. An unknown connection gives 0.
    const Connection *c = connection(connectionName);
    int rows = 0;
    if (c) {
        for (const Statement &statement : c->statements) {
            if (statement.pendingRows && statement.columns == columnsNames)
                rows += statement.pendingRows;
        }
    }
    return rows;
}

bool SqliteHandler::isFailing(const QString &connectionName) const
{
    const Connection *c = connection(connectionName);
    // True from the first failed commit of a streak until the next clean commit.
    return c && !c->failing.isEmpty();
}

void SqliteHandler::takePending(const QString &connectionName,
                                const std::function<void(const QString &, const QStringList &, const QVariant *)> &take)
{
    QMutexLocker lock(&mutex);
    Connection *c = connection(connectionName);
    if (!c)
        return;
    // Each queued row is handed over in queue order as its table, its columns and a pointer to its
    // width values. Schema batches are skipped.
    for (const Batch &batch : qAsConst(c->pending)) {
        if (batch.statement < 0)
            continue;
        const Statement &statement = c->statements[size_t(batch.statement)];
        const int width = statement.columns.size();
        for (int row = 0; row < batch.rows; ++row)
            take(statement.table, statement.columns, c->values.constData() + batch.first + row * width);
    }
    // The whole queue is dropped, queued table creations included, even though they were not
    // handed to take.
    forgetPending(*c);
    if (m_pendingRows == 0)
        m_retryNs = 0;
}

// ---------------------------------------------------------------- reads

SelectedValues SqliteHandler::selectValues(const QString &connectionName, const QString &tableName,
                                           const QStringList &columnsNames, const QString &where,
                                           const QVariantList &binds, bool *ok)
{
    // ok stays false for every failure path. Callers without the pointer cannot tell a failure
    // from an empty result.
    if (ok)
        *ok = false;
    settle(connectionName);
    QStringList columns;
    for (const QString &column : columnsNames)
        columns << quotedName(column);
    QString text = QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QLatin1String(", ")), quotedName(tableName));
    // where is inserted as it is. Its placeholders are filled in order from binds.
    if (!where.isEmpty())
        text += QLatin1String(" WHERE ") + where;
    text += QLatin1Char(';');

    QSqlQuery query(database(connectionName));
    query.setForwardOnly(true);
    bool done = query.prepare(text);
    if (done) {
        for (const QVariant &value : binds)
            query.addBindValue(value);
        done = query.exec();
    }
    if (!done) {
        qCritical() << "Get values failed" << connectionName << tableName << query.lastError();
        return SelectedValues();
    }
    const QSqlRecord record = query.record();
    QVector<int> index;
    // The field positions are looked up by the names as given. Values are then read in the order
    // of columnsNames, not in the order of the record.
    for (const QString &column : columnsNames)
        index << record.indexOf(column);
    QVector<ColumnContent> content(columnsNames.size());
    bool any = false;
    while (query.next()) {
        any = true;
        for (int i = 0; i < index.size(); ++i)
            content[i].append(query.value(index.at(i)));
    }
    query.finish();
    SelectedValues values;
    // With no rows the map is empty and has no keys at all, yet ok is still set to true.
    if (any) {
        for (int i = 0; i < columnsNames.size(); ++i)
            values.insert(columnsNames.at(i), content.at(i));
    }
    if (ok)
        *ok = true;
    return values;
}

QVariant SqliteHandler::minimumOf(const QString &connectionName, const QString &tableName,
                                  const QString &columnName)
{
    // NaN marks a failed query; a table with no rows gives SQL NULL as its minimum instead.
    QVariant result(std::numeric_limits<double>::quiet_NaN());
    settle(connectionName);
    QSqlQuery query(database(connectionName));
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT min(%1) FROM %2;").arg(quotedName(columnName), quotedName(tableName)))) {
        qCritical() << "Get values failed" << connectionName << tableName << query.lastError();
        return result;
    }
    // The aggregate gives a single row, so the loop reads one value.
    while (query.next())
        result = query.value(0);
    query.finish();
    return result;
}

SelectedValues SqliteHandler::getValues(const QString &tableName, const QStringList &columnsNames,
                                        const QString &where)
{
    // Reads through the connection made current by the last open, insert, table change or backup.
    return selectValues(currentConnection, tableName, columnsNames, where);
}

QVariant SqliteHandler::getMinimum(const QString &tableName, const QString &columnName)
{
    return minimumOf(currentConnection, tableName, columnName);
}

bool SqliteHandler::select(QSqlQuery *readQuery, const QString &tableName, const QString &where,
                           const QVariantList &binds)
{
    // Selects every column. readQuery decides whether it is forward only; backupTable and
    // copyRowToBackup set that themselves.
    QString text = QStringLiteral("SELECT * FROM %1").arg(quotedName(tableName));
    if (!where.isEmpty())
        text += QLatin1String(" WHERE ") + where;
    bool done = readQuery->prepare(text);
    if (done) {
        for (const QVariant &value : binds)
            readQuery->addBindValue(value);
        done = readQuery->exec();
    }
    if (!done) {
        // The failure is logged as a backup error and kept as the last error for the caller.
        qWarning() << "Backup failed. SELECT error" << tableName << readQuery->lastError();
        setError(readQuery->lastError());
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- backups

bool SqliteHandler::copyRows(const QString &backupConnectionName, QSqlQuery &source, const QString &tableName,
                             const QStringList &columnsDescriptions, bool firstOnly, int *copied)
{
    *copied = 0;
    // The backup table is written first when its creation is still queued, so the insert below can
    // be prepared.
    settle(backupConnectionName);
    const QSqlDatabase db = database(backupConnectionName);
    if (!db.isOpen()) {
        m_lastError = QStringLiteral("no backup connection %1").arg(backupConnectionName);
        m_lastErrorCode = 0;
        qWarning() << "INSERT error" << m_lastError;
        return false;
    }
    QStringList columns;
    // The column name is the first word of each description. The sorted order serves both the
    // INSERT text and the bind positions, so the two always agree.
    for (const QString &description : columnsDescriptions)
        columns << description.section(QLatin1Char(' '), 0, 0);
    columns.sort();

    QSqlQuery control(db);
    if (!control.exec(QStringLiteral("BEGIN"))) {
        qWarning() << "INSERT error" << control.lastError();
        setError(control.lastError());
        return false;
    }
    QSqlQuery insert(db);
    // Logs, keeps the error and rolls back, so no row of a failed copy stays in the backup.
    const auto rollBack = [&](const char *what, const QSqlError &error) {
        qWarning() << what << tableName << error;
        setError(error);
        insert.finish();
        control.exec(QStringLiteral("ROLLBACK"));
        return false;
    };
    if (!insert.prepare(insertText(tableName, columns)))
        return rollBack("INSERT error", insert.lastError());
    int rows = 0;
    while (source.next()) {
        for (int i = 0; i < columns.size(); ++i)
            insert.bindValue(i, source.value(columns.at(i)));
        if (!insert.exec())
            return rollBack("INSERT error", insert.lastError());
        ++rows;
        // firstOnly copies at most one row, for the single-record copies of copyRowToBackup.
        if (firstOnly)
            break;
    }
    insert.finish();
    source.finish();
    if (!control.exec(QStringLiteral("COMMIT")))
        return rollBack("Commit error", control.lastError());
    *copied = rows;
    return true;
}

bool SqliteHandler::backupTable(const QString &backupConnectionName, const QString &connectionName,
                                const QString &tableName, const QStringList &columnsDescriptions,
                                const QString &start, const QString &end, const QString &deviceId,
                                const QStringList &indexColumns)
{
    // The result is ignored: false only means the backup already has the table, or that the
    // creation was refused.
    createTable(backupConnectionName, tableName, columnsDescriptions, indexColumns);
    QStringList filter;
    QVariantList binds;
    // Both bounds are exclusive. For example, with only end given the filter is "created < ?".
    if (!start.isEmpty()) {
        filter << QStringLiteral("created > ?");
        binds << start;
    }
    if (!end.isEmpty()) {
        filter << QStringLiteral("created < ?");
        binds << end;
    }
    if (!deviceId.isEmpty()) {
        filter << QStringLiteral("device = ?");
        // The device id binds as an integer when it reads as one, so it matches an integer device
        // column.
        binds << boundNumber(deviceId);
    }
    settle(connectionName);
    QSqlQuery source(database(connectionName));
    source.setForwardOnly(true);
    // All given conditions are joined with AND. With no conditions the where text is empty, and
    // every row is copied.
    if (!select(&source, tableName, filter.join(QLatin1String(" AND ")), binds))
        return false;
    int rows = 0;
    if (!copyRows(backupConnectionName, source, tableName, columnsDescriptions, false, &rows))
        return false;
    // The message reports the number of rows copied.
    qDebug().noquote() << tr("Backup table (%1.%2, %3 rows) to %4 successfully done")
                              .arg(connectionName, tableName)
                              .arg(rows)
                              .arg(backupConnectionName);
    currentConnection = connectionName;
    return true;
}

bool SqliteHandler::copyRowToBackup(const QString &backupConnectionName, const QString &connectionName,
                                    const QString &tableName, const QStringList &columnsDescription,
                                    const QString &filter, const QVariantList &binds, int *copied)
{
    *copied = 0;
    // No index columns are passed, so a backup table made here gets no index.
    createTable(backupConnectionName, tableName, columnsDescription);
    settle(backupConnectionName);
    settle(connectionName);
    {
        QSqlQuery present(database(backupConnectionName));
        present.setForwardOnly(true);
        // The same filter and binds are first run against the backup. A matching row there means
        // nothing is copied: the method returns true with copied left at 0.
        if (!select(&present, tableName, filter, binds))
            return false;
        if (present.next())
            return true;
    }
    QSqlQuery source(database(connectionName));
    source.setForwardOnly(true);
    // Copies the first source row that matches. A source with no match also returns true with
    // copied 0.
    if (!select(&source, tableName, filter, binds)
        || !copyRows(backupConnectionName, source, tableName, columnsDescription, true, copied))
        return false;
    currentConnection = connectionName;
    return true;
}

bool SqliteHandler::addDeviceToBackup(const QString &backupConnectionName, const QString &connectionName,
                                      const QStringList &columnsDescription, const QString &deviceId)
{
    int copied = 0;
    // Copies a device's row, matched by serial, into the backup only when the backup does not hold
    // it yet.
    if (!copyRowToBackup(backupConnectionName, connectionName, QStringLiteral("Device"), columnsDescription,
                         QStringLiteral("serial = ?"), {boundNumber(deviceId)}, &copied))
        return false;
    // Logged only when a row was actually copied.
    if (copied)
        qDebug() << "Device" << deviceId << "successfully added to" << backupConnectionName;
    return true;
}

bool SqliteHandler::addUsedFieldToBackup(const QString &backupConnectionName, const QString &connectionName,
                                         const QStringList &columnsDescription, const QString &deviceId,
                                         const QString &field)
{
    int copied = 0;
    // Matches on device and field name, so each device keeps its own copy of a field.
    if (!copyRowToBackup(backupConnectionName, connectionName, QStringLiteral("UsedField"), columnsDescription,
                         QStringLiteral("device = ? AND name = ?"), {boundNumber(deviceId), field}, &copied))
        return false;
    if (copied)
        qDebug() << "UsedField" << field << "for device" << deviceId << "successfully added to"
                 << backupConnectionName;
    return true;
}
