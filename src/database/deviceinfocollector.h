#pragma once

#include "deviceitem.h" // complete for the StoringMap metatype
#include "graphpoints.h"
#include "infocollector.h"
#include "sqlitehandler.h" // ColumnContent, SelectedValues

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QMutex>
#include <QPair>
#include <QPen>
#include <QReadWriteLock>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QVariant>

#include <memory>

class CollectorQueue;
class CollectorStore;
struct sqlite3;

// One graph query of the viewer: the device, the value table, the newest
// row already received. `data` and `pen` belong to the caller and come back
// unchanged.
struct GraphSettings_t
{
    int type = 0;
    quint32 serial = 0;
    QString field;
    QString lastCreated; // empty: all rows
    QVariant data;
    QPen pen;
};
Q_DECLARE_METATYPE(GraphSettings_t)

// The front end of the measurement database: the storing choice, the session file, backups and queries.
// What runs in the caller's thread is here (the values handed over, the
// storing choice), and the graph reads in a thread of their own; the work
// in the collector's thread is its CollectorStore's, which gets everything
// through a CollectorQueue, in the order of the calls, and answers through
// the signals below.
class DeviceInfoCollector : public InfoCollector
{
    Q_OBJECT
public:
    // Values held at most while no session file takes them; newer ones are
    // refused beyond it. While a file takes values none is refused, however
    // many are on their way to it.
    static constexpr int HeldValues = 500000;
    // How often the open session file is checked, and a lost one reopened.
    static constexpr int WatchInterval = 1000;
    // A new session file after one that failed again within a run of loss
    // (it took a part of what waits, or nothing): made after this long,
    // twice as long each time, up to LongestRetry.
    static constexpr int FirstRetry = WatchInterval;
    static constexpr int LongestRetry = 60000;

    explicit DeviceInfoCollector(QObject *parent = nullptr);
    // Frees its worker (and so its connections) when that lives in this thread.
    ~DeviceInfoCollector() override;

    // Path of the database file opened last; may be read from any thread.
    QString connectionName() const;

    // Binds a device that connects to the stored measurement selection and
    // enters it into the Device table. The selection is read from the
    // settings once, and again after rereadStoringMap(); the collector's own
    // changes of it count at once.
    void loadStoringMap(DeviceItem *device);
    // The stored selection is read again for the next device (a new
    // connection: another program may have changed it meanwhile).
    void rereadStoringMap();
    // The stored choice as a selection window that opens now shows it; the
    // storing-map handlers log and end series against it.
    QVariantMap openChoice();

    // Any thread. Values handed over that no file holds yet and none takes
    // now (the session file is lost, failing or not open); 0 while a file
    // takes them, as what is on its way then goes into it.
    int unrecordedValues() const;
    // Why they are not recorded: the session file and SQLite's reason.
    QString unrecordedReason() const;
    // Values refused since the last report of them (valuesDropped).
    int refusedValues() const;
    // The bound of HeldValues, smaller in tests.
    void setHeldLimit(int values);
    // While the collector's thread is stopped: forgets the values that wait
    // for a file and those refused; how many they were.
    int discardWaiting();

    // The storing map set last in this process (devices to parameter keys).
    static StoringMap storingMap();

public slots:
    // Each public slot hands its work to its twin (the same name with a
    // leading underscore) in the collector's thread, in the order of the
    // calls; results come back as signals. The opening and closing slots run
    // their twin at once in the caller's thread (the main window calls them
    // through its collector thread's started and finished signals).

    // Claims this program's session file (at the first call) and opens it:
    // session.sqlite, or session-2.sqlite and on beside another running
    // program, claimed by a lock file beside it until the collector goes.
    void openSessionDatabase();
    void openDatabase(const QString &filename);
    void removeSessionDatabase();
    void createDefaultTables();
    void appendDevice(int type, uint32_t serialNumber);
    // Any thread. Dropped unless the stored choice lists the name for that
    // serial number (any type); waits while no session file is open.
    void appendValue(QString tableName, uint deviceId, QVariant value) override;
    void getValues(const GraphSettings_t &settings, const QStringList &fields, const QVariant &cbValue = QVariant(-1));
    // The graph's rows (those after settings.lastCreated when it is set),
    // decoded for the plot; answered by graphReceived, or not at all while
    // no file is open. Unlike the others it reads the file opened last
    // read-only, in a thread of its own: a long graph never waits behind
    // queued values or holds a commit; it sees what is committed.
    void getGraph(const GraphSettings_t &settings, const QVariant &cbValue);
    // `where` is SQL text ("type = 3"); the second form compares one column
    // with a value, bound rather than pasted.
    void getColumnContent(const QString &tableName, const QString &columnName, const QString &where = QString(),
                          const QVariant &cbValue = QVariant(-1));
    void getColumnContent(const QString &tableName, const QString &columnName, const QString &whereColumn,
                          const QVariant &whereValue, const QVariant &cbValue);
    void getBackupGraphs();
    void getMinimum(const QString &tableName, const QString &columnName);
    void getTableSize(const QString &tableName);
    void makeBackupfile(const QString &backupDir);
    void backupDeviceTypeTable(const QString &backupConnectionName, bool full);
    void backup(const QString &backupConnectionName, const QString &start = QString(),
                const QString &end = QString(), const QString &serial = QString(), const QString &field = QString(),
                int progress = -1);
    void closeBackupfile(const QString &backupConnectionName);
    // Clears the stored choice at once, then drops every stored series.
    void resetSessionDatabase();
    // Renames the damaged session file (sessionDatabaseDamaged) to
    // `asidePath`, never deleting it, and records into a new one.
    void setAsideSessionDatabase(const QString &asidePath);
    // Writes the values that wait for a session file into the database file
    // at `path` (made when missing, in the session file's form), with the
    // devices of the session; waitingRecorded or waitingNotRecorded tells.
    void recordWaitingInto(const QString &path);
    // A session file that could not be opened is tried again every
    // WatchInterval ms, as a lost one is.
    void resumeSessionFile();

    // The storing-map and reset slots, loadStoringMap() and
    // openChoice() read or write the settings and the device
    // items: they belong to the GUI thread and post themselves there.
    // The selection window's choice: break rows for what it removed, the
    // choice saved, devices bound and entered.
    void setStoringMap(const StoringMap &map);
    // Storing stops: break rows for everything chosen, the choice cleared.
    void resetStoringMap();

    // The twins, run in the collector's thread: the store's work.
    void _openDatabase(const QString &filename);
    void _removeSessionDatabase();
    void _createDefaultTables();
    void _appendDevice(int type, const QString &serialNumber);
    // A value of the device whose serial number is `deviceId` in decimal
    // (other text: "Append value error", nothing written), not checked
    // against the stored choice: into the session file, a break row once a
    // run (the same series as appendValue's), or waiting for a file as
    // appendValue's values do.
    void _appendValue(const QString &tableName, const QString &deviceId, const QVariant &value);
    void _getValues(const GraphSettings_t &settings, const QStringList &fields, const QVariant &cbValue);
    void _getColumnContent(const QString &tableName, const QString &columnName, const QString &where,
                           const QVariant &cbValue);
    void _getColumnContent(const QString &tableName, const QString &columnName, const QString &whereColumn,
                           const QVariant &whereValue, const QVariant &cbValue);
    void _getBackupGraphs();
    void _getMinimum(const QString &tableName, const QString &columnName);
    void _getTableSize(const QString &tableName);
    void _makeBackupfile(const QString &backupDir);
    void _backupDeviceTypeTable(const QString &backupConnectionName, bool full);
    void _backup(const QString &backupConnectionName, const QString &start, const QString &end,
                 const QString &serial, const QString &field, int progress);
    void _closeBackupfile(const QString &backupConnectionName);
    // The stored series only; the choice in the settings is the public slot's.
    void _resetSessionDatabase();
    void _setAsideSessionDatabase(const QString &asidePath);
    void _recordWaitingInto(const QString &path);

signals:
    // The opened file's path; empty when it could not be opened.
    void connectionNameChanged(const QString &name);
    void setProgressBarValue(int value);
    void backupFileClosed(const QString &backupFilename);
    void columnContentReceived(const QString &column, const ColumnContent &content, const QVariant &cbValue);
    void backupGraphsReceived(const QList<GraphSettings_t> &graphList);
    void selectedValuesReceived(const GraphSettings_t &settings, const SelectedValues &values, bool append,
                                const QVariant &cbValue = QVariant());
    void minimumReceived(const QVariant &value);
    // From the graph reading thread.
    void graphReceived(const GraphSettings_t &settings, const GraphPoints &points, bool append,
                       const QVariant &cbValue);
    void backupConnectionNameReceived(const QString &name);
    void tableSizeReceived(int tableSize);
    // SQLite's reason why a file cannot be opened, or why its writes keep
    // failing (once per run of failures).
    void databaseError(const QString &path, const QString &reason);
    // Copying into a backup failed; the backup takes no more rows until it
    // is closed.
    void backupFailed(const QString &backupConnectionName, const QString &text);
    // The session file is damaged or no database: it cannot be opened, or
    // its commits fail. Nothing is recorded into it; `asidePath` is a free
    // name beside it for setAsideSessionDatabase(). Comes instead of
    // databaseError, before the empty connectionNameChanged of a failed open.
    void sessionDatabaseDamaged(const QString &path, const QString &reason, const QString &asidePath);
    // The session file at `path` can no longer be written (`reason`: it was
    // deleted, replaced, or its writes fail); the values wait and go into a
    // new session file there once the folder allows it. Once a run of loss,
    // however often new files fail meanwhile; again with an empty reason once
    // a file there has taken every value that waited.
    void sessionFileLost(const QString &path, const QString &reason);
    // Values are refused: `held` wait already for a session file. Once a run.
    void valuesRefused(int held);
    // The end of a run of refused values: how many went.
    void valuesDropped(int count);
    // The waiting values are in the file at `path`.
    void waitingRecorded(const QString &path, int count);
    // They could not be written there; they still wait.
    void waitingNotRecorded(const QString &path, const QString &reason);

private:
    friend class CollectorStore; // tells the graph reads which file to read

    // Runs `call` in the GUI thread: at once there, else posted.
    template <typename Call>
    bool inGuiThread(Call &&call);

    // Counts a value handed over as held; false when it is refused: the
    // bound is reached while no file takes values (told once a run).
    bool admitValue();

    // The settings form ("type:serial" to keys) of a storing map.
    static QVariantMap settingsForm(const StoringMap &map);
    void compareWithOldMap(const QVariantMap &newForm);
    void saveStoringMap(const QVariantMap &form);
    // The (serial, name) pairs the stored choice allows, by its walk.
    void rebuildAllowed(const QVariantMap &form, bool report = true);
    bool allowed(quint32 serial, const QString &tableName) const;

    // The file getGraph() reads; empty: none. Waits for a read in progress.
    void setGraphFile(const QString &path);
    void readGraph(const GraphSettings_t &settings, const QVariant &cbValue);

    // What goes to the collector's thread, and the work there.
    std::unique_ptr<CollectorQueue> m_queue;
    std::unique_ptr<CollectorStore> m_store;

    QVariantMap m_oldStoringMap;
    // The stored storing map as loadStoringMap() read it last, or as the
    // collector stored it since, taken apart: its devices (type, serial) up
    // to the first key that names none, and that key (null when there is
    // none).
    struct StoringKeys
    {
        bool read = false;
        QSet<QPair<int, uint>> devices;
        QString wrongKey;
    };
    StoringKeys m_storingKeys;
    void takeStoringKeys(const QVariantMap &map);
    mutable QReadWriteLock m_allowedLock;
    QHash<quint32, QSet<QString>> m_allowed;

    // Graph reads: one at a time, in the order asked, on the connection
    // m_graphDb to m_graphFile (opened at the first read), all under m_graphLock.
    QMutex m_graphLock;
    QString m_graphFile;
    sqlite3 *m_graphDb = nullptr;
    QThreadPool m_graphReads;
};
