#pragma once

#include "collectorqueue.h"
#include "sqlitehandler.h"

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <deque>
#include <memory>

class DeviceInfoCollector;
class QLockFile;
class QTimer;
struct GraphSettings_t;

// The measurement collector's work in its own thread: the session file and
// the files the viewer opens, the rows written into them, their commits, a
// lost or damaged session file and the values that wait for a new one,
// backups and the viewer's queries. DeviceInfoCollector owns it and hands
// it everything through a CollectorQueue; it answers through the
// collector's signals. Its timers and connections take the collector as
// their context, so that they live in the collector's thread.
class CollectorStore
{
public:
    using Reading = CollectorQueue::Reading;

    // Takes what `queue` brings, in the collector's thread.
    CollectorStore(DeviceInfoCollector &collector, CollectorQueue &queue);
    // Frees its worker (and so its connections) when that lives in this thread.
    ~CollectorStore();
    CollectorStore(const CollectorStore &) = delete;
    CollectorStore &operator=(const CollectorStore &) = delete;

    // Runs what the queue brings; in the collector's thread, when the queue wakes it.
    void drain();

    QString connectionName() const;
    QString unrecordedReason() const;
    int discardWaiting();

    // The session file of this program (claimed at the first call) opened.
    void openSession();
    void openDatabase(const QString &filename);
    void removeSessionDatabase();
    void createDefaultTables();
    void appendDevice(int type, const QString &serialNumber);
    // A value handed over in this thread, not through the queue: written
    // when the queue's values would be, else it waits with them.
    void appendValue(const Reading &reading);
    void getValues(const GraphSettings_t &settings, const QStringList &fields, const QVariant &cbValue);
    void getColumnContent(const QString &tableName, const QString &columnName, const QString &where,
                          const QVariant &cbValue);
    void getColumnContent(const QString &tableName, const QString &columnName, const QString &whereColumn,
                          const QVariant &whereValue, const QVariant &cbValue);
    void getBackupGraphs();
    void getMinimum(const QString &tableName, const QString &columnName);
    void getTableSize(const QString &tableName);
    void makeBackupfile(const QString &backupDir);
    void backupDeviceTypeTable(const QString &backupConnectionName, bool full);
    void backup(const QString &backupConnectionName, const QString &start, const QString &end,
                const QString &serial, const QString &field, int progress);
    void closeBackupfile(const QString &backupConnectionName);
    void resetSessionDatabase();
    void setAsideSessionDatabase(const QString &asidePath);
    void recordWaitingInto(const QString &path);
    void resumeSessionFile();

    // A device's rows in time order, read from the index alone: a graph, or
    // its newest rows, without a walk through the table.
    const QStringList valueIndexColumns{QStringLiteral("device"), QStringLiteral("created"), QStringLiteral("value")};


private:
    // Per value table and serial number.
    struct SeriesKey
    {
        QString table;
        quint32 serial;
        bool operator==(const SeriesKey &other) const { return serial == other.serial && table == other.table; }
        friend uint qHash(const SeriesKey &key, uint salt = 0) { return qHash(key.table, salt) ^ key.serial; }
    };
    struct SeriesState
    {
        bool nan = false;   // the last row written was a break row; kept for the collector's life
        bool used = false;  // the open file has its UsedField row
        bool table = false; // the open file has its value table
    };

    // Values go straight into the session file: it is open, taking, and none waits before them.
    bool feeding() const;
    // `held`: a value counted as held (handed over, or waiting);
    // `handedOverAt`: see SqliteHandler::insertRow().
    void appendRow(const Reading &reading, bool held, qint64 handedOverAt = -1);
    // Values wait while no session file is open; written once one opens.
    // After a loss, in parts committed one by one, each twice the one
    // before: a file that fails takes what it can; once all are in, the
    // loss has ended.
    void writeWaiting();
    // The run of loss ends: the file took every value that waited.
    void recordingAgain();
    // A new session file after the growing delay.
    void retryLater();
    // The session file is open and its commits succeed.
    bool taking() const;
    // Whether the session file takes values now, and what waits when not,
    // for the other threads: published as one figure with the change of
    // the held count since the last time.
    void refreshTaking();
    // A run of refused values ends: told with its count.
    void reportRefused();
    void startWatch();
    // The value rows queued for the session file and not committed, back
    // into the waiting values (the file is closed next).
    void takeBackPending();
    // Closes the session file without a word; its uncommitted values wait.
    void closeSessionFile();
    // Closes the session file and its worker, whatever they hold.
    void dropSessionFile();
    // The session file cannot be written: told once, then left for a new one.
    void sessionUnwritable(const QString &reason);
    // `again`: the file was opened after a loss that goes on; `tookNothing`:
    // it failed before any commit (it is tried again, not set aside).
    void leaveSessionFile(bool again, bool tookNothing);
    // Opens a session file at the path again, with the session's devices.
    void resumeSession();
    // Every WatchInterval ms: the open file still at its path; a lost one
    // reopened; the reopened one taking values.
    void watchSessionFile();
    void forgetFileState();
    // What the session file holds of Device and UsedField, read once when it opens.
    void loadFileState();
    QString claimSessionFile(const QString &folder);
    void reportDamage(const QString &path, const QString &reason);
    // The worker's report of a failed statement or commit.
    void onDatabaseError(const QString &connection, const QString &reason);
    void failBackup(const QString &backupConnectionName, const QString &text);
    void setConnectionName(const QString &name);

    // "type:serial" of a Device row.
    static QString deviceKey(int type, const QString &serial);
    // A serial number as the tables hold it.
    static QVariant serialValue(const QString &text);

    QString now() { return timeText(QDateTime::currentMSecsSinceEpoch()); }
    // "yyyy-MM-dd hh:mm:ss.zzz" of a time in ms since the epoch, local time.
    QString timeText(qint64 msecs);

    DeviceInfoCollector &m_collector;
    CollectorQueue &m_queue;

    const QString sessionConnection = QStringLiteral("session");
    const QString backupPrefix = QStringLiteral("backup");
    mutable QMutex m_nameLock;
    QString m_connectionName;
    const QStringList valueColumns{QStringLiteral("device"), QStringLiteral("value"), QStringLiteral("created")};
    const QStringList valueColumnsDescriptions{QStringLiteral("device INTEGER"), QStringLiteral("value REAL"),
                                               QStringLiteral("created TEXT")};
    SqliteHandler *handler = nullptr;
    const QStringList deviceColumnsDescriptions{QStringLiteral("type INTEGER"), QStringLiteral("serial INTEGER"),
                                                QStringLiteral("created TEXT")};
    const QStringList deviceTypeColumnsDescriptions{QStringLiteral("type INTEGER"), QStringLiteral("name TEXT")};
    const QStringList usedFieldColumnsDescriptions{QStringLiteral("device INTEGER"), QStringLiteral("name TEXT")};
    QHash<SeriesKey, SeriesState> m_series;
    // "type:serial" of the Device rows the open session file has or has queued.
    QSet<QString> m_fileDevices;
    // The devices entered in this session, in order, whatever became of
    // their rows: entered again into a new file when a damaged one is set aside.
    QVector<QPair<int, QString>> m_enteredDevices;
    // This program's session file and the lock that claims it.
    QString m_sessionPath;
    std::unique_ptr<QLockFile> m_sessionLock;
    // The session file reported damaged and not yet set aside.
    QString m_damagedPath;
    // A run of loss: told, and no new file has taken values yet.
    bool m_lost = false;
    bool m_leaving = false;  // leaveSessionFile() is posted
    bool m_resuming = false; // opens are retried quietly
    QString m_reopenFailure; // why the last retry failed, told once
    QTimer *m_watch = nullptr;
    QTimer *m_retry = nullptr; // single shot: the next new file after a repeated failure
    int m_retryDelay;

    // The connection this collector reads: the file opened last.
    QString m_readConnection;
    mutable QMutex m_reasonLock;
    QString m_notTaking; // why, for unrecordedReason()
    std::deque<Reading> m_waiting;
    // How the held count changed since it was published: in step with the
    // values' moves, so that a count published at any moment sees each once.
    int m_heldChange = 0;
    QSet<QString> m_failedBackups;
    // The session database is open and takes values.
    bool m_session = false;
    // The time text of the current second and millisecond: a row formats at
    // most its milliseconds.
    qint64 m_second = -1;
    QString m_secondText;
    qint64 m_msecs = -1;
    QString m_msecsText;
};
