#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QTimer;
struct sqlite3;
struct sqlite3_stmt;

// The values of one column in row order, and column name to its values.
using ColumnContent = QVector<QVariant>;
using SelectedValues = QMap<QString, ColumnContent>;

// The one place of the measurement database that speaks SQL. Lives in the
// thread that made it and is called there only.
//
// Files are opened as named connections: the name callers use is the file
// name up to its first "." (backup_20240131_120000500, session); the Qt SQL
// connection under it is private to this handler and keyed by the file's
// canonical path, so two files of the same name, or two handlers on one
// file, never share a connection.
//
// Inserts and new tables are queued per connection and written by
// commitValues(), one transaction per connection, at most CommitInterval ms
// after the oldest queued change; a statement run at once on a connection
// (a read, a delete, a copy) first writes the tables queued for it. Table
// names are quoted in statements only where SQLite needs it; values are
// always bound. Queued rows go in through SQLite's own interface on the Qt
// connection's handle, bound as the Qt driver would bind them but without
// its per-value cost (text as UTF-8, SQLite's own encoding).
class SqliteHandler : public QObject
{
    Q_OBJECT
public:
    static constexpr int CommitInterval = 500;
    // Rows that are committed at once, however young, so that a burst's queue stays small.
    static constexpr int CommitRows = 50000;
    // Rows written by one statement at a commit.
    static constexpr int ChunkRows = 64;
    // How long a statement waits for another connection's lock.
    static constexpr int BusyTimeout = 200;

    explicit SqliteHandler(QObject *parent = nullptr);
    // Drops the queued rows unwritten and closes every connection it opened.
    ~SqliteHandler() override;

    // The connection name of a file path: the file name, cut before its first
    // "." unless that is its first character.
    static QString connectionNameOf(const QString &path);
    // The name as SQLite takes it: unchanged when it is a plain identifier
    // and no keyword, else in double quotes with inner quotes doubled.
    static QString quotedName(const QString &name);
    // The name of the index createTable() gives a table on those columns.
    static QString indexName(const QString &tableName, const QStringList &indexColumns);

    // The connection's tables of that type as the database lists them now.
    QStringList tableNames(const QString &connectionName, QSql::TableType type = QSql::Tables);
    // The file of an open connection; empty for an unknown name.
    QString filePath(const QString &connectionName) const;
    // SQLite's reason for the last failed open, commit or copy, and its
    // primary result code (0 when SQLite gave none).
    QString lastError() const { return m_lastError; }
    int lastErrorCode() const { return m_lastErrorCode; }
    // Whether a result code says the file is damaged or no database at all.
    static bool isDamage(int code);
    // The result code of a session file whose path no longer names it.
    static constexpr int FileLost = 0x100;
    // Whether a result code says the file can no longer be written: gone
    // from its path, read-only, an I/O error, the disk or a size limit full.
    static bool isUnwritable(int code);
    // Why the path of a session connection no longer names the file it
    // opened (deleted, replaced); empty while it does.
    QString lostReason(const QString &connectionName) const;
    // Whether a commit on the connection has succeeded since it opened.
    bool hasCommitted(const QString &connectionName) const;
    // Rows and tables queued and not yet committed, over all connections.
    int pendingRows() const { return m_pendingRows; }
    // Rows queued for the connection into tables of exactly these columns
    // and not yet committed.
    int pendingRows(const QString &connectionName, const QStringList &columnsNames) const;
    // Whether the connection's last commit failed.
    bool isFailing(const QString &connectionName) const;

    // Opens the file a session records into under the given connection
    // name, in write-ahead mode: readers never wait for a commit, and a
    // commit never waits for a reader. Closing the connection checkpoints the
    // file and returns it to the rollback journal when no other connection
    // holds it, so a closed file is a single file of the usual form.
    // `quiet`: a failure is not logged here (the caller tells it, once).
    QString openSession(const QString &path, const QString &connectionName, bool quiet = false);

    // insertValues() without a list: `values` holds one value per column.
    // `handedOverAt` (monotonicNs(), -1: now) is when the row was handed
    // over: the commit interval counts from there.
    bool insertRow(const QString &connectionName, const QString &tableName, const QStringList &columnsNames,
                   const QVariant *values, int count, qint64 handedOverAt = -1);
    // Now, in ns of the steady clock.
    static qint64 monotonicNs();

    // Hands each row queued for the connection and not committed to `take`
    // (table, columns, one value per column) and forgets them with the
    // queued tables: the connection is to be closed next.
    void takePending(const QString &connectionName,
                     const std::function<void(const QString &, const QStringList &, const QVariant *)> &take);

    // Reads columns of a table; `where` may hold "?" placeholders for
    // `binds`. On failure the result is empty and *ok false.
    SelectedValues selectValues(const QString &connectionName, const QString &tableName,
                                const QStringList &columnsNames, const QString &where = QString(),
                                const QVariantList &binds = QVariantList(), bool *ok = nullptr);
    // The smallest value of a column; NaN when the read fails.
    QVariant minimumOf(const QString &connectionName, const QString &tableName, const QString &columnName);

public slots:
    // Opens the file and reads its schema at once: a file that is no
    // database, is damaged or is locked by another process fails here.
    // Returns the connection name, empty on failure (lastError() says why).
    QString openDatabase(const QString &dbName);
    bool contains(const QString &connectionName) const;
    // Writes the connection's queued rows, then closes and forgets it.
    bool removeDatabase(const QString &connectionName);
    // Queues the table for the next commit (its statement is checked now),
    // with an index on `indexColumns` when they are given; false when the
    // table exists already or cannot be made.
    bool createTable(const QString &connectionName, const QString &tableName,
                     const QStringList &columnsDescriptions, const QStringList &indexColumns = QStringList());
    // Queues one row for the next commit.
    bool insertValues(const QString &connectionName, const QString &tableName, const QStringList &columnsNames,
                      const QVariantList &values);
    // Run at once, after the table's queued rows on that connection are
    // dropped.
    bool deleteValues(const QString &connectionName, const QString &tableName);
    bool dropTable(const QString &connectionName, const QString &tableName);
    // Writes the queued rows of every connection, each in one transaction.
    // A connection whose transaction fails (locked, disk full) keeps its
    // rows for the next tick; a row whose own statement fails is logged and
    // dropped. True when nothing is left queued.
    bool commitValues();
    // Reads of the connection last opened or written (the forms without a
    // connection name).
    SelectedValues getValues(const QString &tableName, const QStringList &columnsNames,
                             const QString &where = QString());
    QVariant getMinimum(const QString &tableName, const QString &columnName);
    // Runs SELECT * on the caller's query.
    bool select(QSqlQuery *readQuery, const QString &tableName, const QString &where = QString(),
                const QVariantList &binds = QVariantList());
    // Copies the rows of a table whose created lies strictly between start
    // and end (an empty bound is left out) and, when given, of one device
    // into the backup connection, as new rows. False on failure (lastError()).
    bool backupTable(const QString &backupConnectionName, const QString &connectionName, const QString &tableName,
                     const QStringList &columnsDescriptions, const QString &start = QString(),
                     const QString &end = QString(), const QString &deviceId = QString(),
                     const QStringList &indexColumns = QStringList());
    // Copies the device's "Device" row, or one "UsedField" row, unless the
    // backup holds it already. False on failure only.
    bool addDeviceToBackup(const QString &backupConnectionName, const QString &connectionName,
                           const QStringList &columnsDescription, const QString &deviceId);
    bool addUsedFieldToBackup(const QString &backupConnectionName, const QString &connectionName,
                              const QStringList &columnsDescription, const QString &deviceId,
                              const QString &field);
    // Arms the commit for CommitInterval ms after the oldest queued row, or
    // commits at once when that time has passed or CommitRows rows wait.
    // After a failed commit the next one comes CommitInterval ms later,
    // however many rows arrive meanwhile.
    void startCommitTimer();
    void stopCommitTimer();

signals:
    // Commits on the connection failed; once per run of failures.
    void databaseError(const QString &connectionName, const QString &reason);
    // A commit on the connection wrote its queued rows.
    void committed(const QString &connectionName);

private:
    struct Finalizer
    {
        void operator()(sqlite3_stmt *statement) const;
    };
    using Prepared = std::unique_ptr<sqlite3_stmt, Finalizer>;
    struct Statement
    {
        QString table;
        QStringList columns;
        // Made at the first commit that needs them: one row, and ChunkRows rows at once.
        Prepared prepared;
        Prepared preparedChunk;
        int pendingRows = 0; // its rows queued
    };
    // Rows of one statement queued one after another, or one new table
    // (statement -1, first: its index in Connection::schema).
    struct Batch
    {
        int statement;
        int first; // index of its first value in Connection::values
        int rows;
    };
    struct SchemaChange
    {
        QString table;
        QString text;
        bool index = false; // an index of the table: its failure leaves the table
    };
    struct Connection
    {
        QString qtName;
        QString path;
        QSet<QString> tables; // lower case, as SQLite compares names
        QSet<QString> spelled; // the same names as callers spell them, looked up first
        bool hasTable(const QString &name)
        {
            if (spelled.contains(name))
                return true;
            if (!tables.contains(folded(name)))
                return false;
            spelled.insert(name);
            return true;
        }
        std::vector<Statement> statements;
        QHash<QString, int> statementOfTable; // lower-case table: its latest statement
        QVector<Batch> pending;
        QVector<QVariant> values; // of the queued rows, in order; keeps its capacity between commits
        std::vector<SchemaChange> schema; // tables queued, in order
        int pendingRows = 0;
        QString failing; // reason of the current run of failed commits
        bool writeAhead = false;
        bool committed = false;
        // A session file: its identity when it opened, checked before each
        // commit, and a failed checkpoint (the file cannot grow).
        bool watched = false;
        quint64 device = 0;
        quint64 inode = 0;
        // ... and of its log and shared-memory files.
        quint64 logInodes[2] = {0, 0};
        int checkpointCode = 0;
        QString checkpointError;
    };

    static QString folded(const QString &name);
    static QString lostReason(const Connection &connection);
    static void noteLogFiles(Connection &connection);
    static int walCommitted(void *connection, sqlite3 *db, const char *name, int pages);
    Connection *connection(const QString &name);
    const Connection *connection(const QString &name) const;
    QSqlDatabase database(const QString &name) const;
    QString open(const QString &dbName, const QString &name, bool writeAhead, bool quiet = false);
    // Writes the tables queued for the connection (and so its rows).
    void settle(const QString &name);
    void setError(const QSqlError &error);
    bool runNow(const QString &connectionName, const QString &tableName, const QString &statementText);
    void dropPending(Connection &connection, const QString &tableName);
    // Everything queued for the connection leaves the queue (written, or taken back).
    void forgetPending(Connection &connection);
    int statementFor(Connection &connection, const QString &tableName, const QStringList &columns);
    bool commitConnection(const QString &name, Connection &connection);
    // One queued table; false when the transaction must end (error set).
    bool writeTable(QSqlDatabase &db, Connection &connection, const SchemaChange &change, QSqlError *error);
    // Rows of one statement; false when the transaction must end (error set).
    bool writeRows(QSqlDatabase &db, Statement &statement, const QVariant *values, int rows, QSqlError *error);
    bool copyRows(const QString &backupConnectionName, QSqlQuery &source, const QString &tableName,
                  const QStringList &columnsDescriptions, bool firstOnly, int *copied);
    // The first source row of the filter, unless the backup holds one already.
    bool copyRowToBackup(const QString &backupConnectionName, const QString &connectionName,
                         const QString &tableName, const QStringList &columnsDescription, const QString &filter,
                         const QVariantList &binds, int *copied);
    void close(Connection &connection);

    std::map<QString, Connection> m_connections; // by connection name, in name order
    int m_pendingRows = 0;
    qint64 m_oldestPendingNs = 0; // monotonicNs() of the oldest queued row's hand-over
    qint64 m_lastCommitNs = 0;    // ... of the start of the last commit
    qint64 m_retryNs = 0;         // ... before which no commit follows a failed one
    QTimer *commitTimer;
    QString currentConnection;
    QString m_lastError;
    int m_lastErrorCode = 0;
    QMutex mutex;
    const int m_id;
};
