// Helper program of the measurement database tests.
//
//   tandrel_dbwriter write SERIAL INTERVAL_MS [DEVICES FIELDS]
//       A session collector in its own thread, wired as the main window wires
//       it, with the stored choice "4:S" = wValue, wValue1, ... (FIELDS names,
//       default 1) for the DEVICES serial numbers S from SERIAL on (default
//       1), all entered as devices that connect are. Prints "open PATH" once
//       the session database is open, then hands over the values 1, 2, 3,
//       ... one per interval, each to every device and field, and prints
//       "value N MS" after each, MS being the monotonic clock in
//       milliseconds. Runs until killed. With TANDREL_DBWRITER_FSIZE set, its
//       files may grow to that many bytes at most (SIGXFSZ ignored, so that
//       a write past it fails); prints "lost REASON" when the session file
//       cannot be written and "again" when a new one takes the values.
//
//   tandrel_dbwriter flood SERIAL COUNT now|settled
//       A session collector as above, one value "wValue" of device "4:SERIAL"
//       recorded; then no file of the process may grow past its first byte
//       (a write failure that lasts), and COUNT values are handed over at
//       once. "now": the session is ended at once; "settled": once the
//       collector has taken them, the process's CPU time over the next 2 s
//       is printed as "cpu MS", then the session is ended. Prints "ended MS
//       UNRECORDED": how long the thread took to end, and the values not
//       recorded then.
//
//   tandrel_dbwriter choose KEY NAME
//       Another running copy of the program choosing what is stored: writes
//       the stored choice KEY = NAME into the settings file and prints
//       "chosen".
//
//   tandrel_dbwriter lock PATH
//       Holds an exclusive lock on the database file; prints "locked", and
//       lets go when a line (or the end) arrives on its standard input.

#include "deviceinfocollector.h"
#include "settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <functional>

#include <sys/resource.h>
#include <ctime>

namespace {

// The system's monotonic clock, comparable between processes.
qint64 monotonicMs()
{
    QElapsedTimer clock;
    clock.start();
    return clock.msecsSinceReference();
}

QString fieldName(int field)
{
    return field ? QStringLiteral("wValue%1").arg(field) : QStringLiteral("wValue");
}

int write(QApplication &app, uint serial, int interval, int devices, int fields)
{
    QStringList names;
    for (int f = 0; f < fields; ++f)
        names << fieldName(f);
    QVariantMap choice;
    for (int d = 0; d < devices; ++d)
        choice.insert(QStringLiteral("4:%1").arg(serial + uint(d)), names);
    appSettings.setValue(QLatin1String(SettingsKey::SQLiteStoringMap), choice);
    QThread thread;
    auto *collector = new DeviceInfoCollector;
    collector->moveToThread(&thread);
    QObject::connect(&thread, &QThread::started, collector, &DeviceInfoCollector::openSessionDatabase);
    QObject::connect(&thread, &QThread::finished, collector, &DeviceInfoCollector::removeSessionDatabase);

    QTimer values;
    values.setTimerType(Qt::PreciseTimer);
    int n = 0;
    QObject::connect(&values, &QTimer::timeout, &app, [&] {
        ++n;
        for (int d = 0; d < devices; ++d) {
            for (const QString &name : qAsConst(names))
                collector->appendValue(name, serial + uint(d), double(n));
        }
        std::printf("value %d %lld\n", n, monotonicMs());
        std::fflush(stdout);
    });
    QObject::connect(collector, &DeviceInfoCollector::connectionNameChanged, &app, [&](const QString &name) {
        std::printf("open %s\n", qPrintable(name));
        std::fflush(stdout);
        if (!name.isEmpty())
            values.start(interval);
    });
    QObject::connect(collector, &DeviceInfoCollector::sessionFileLost, &app,
                     [](const QString &, const QString &reason) {
                         if (reason.isEmpty())
                             std::printf("again\n");
                         else
                             std::printf("lost %s\n", qPrintable(reason));
                         std::fflush(stdout);
                     });
    if (qEnvironmentVariableIsSet("TANDREL_DBWRITER_FSIZE")) {
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit;
        limit.rlim_cur = limit.rlim_max = rlim_t(qEnvironmentVariable("TANDREL_DBWRITER_FSIZE").toLongLong());
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            std::printf("no limit\n");
    }
    thread.start();
    collector->createDefaultTables();
    for (int d = 0; d < devices; ++d)
        collector->appendDevice(4, serial + uint(d));
    const int code = app.exec();
    thread.exit(0);
    thread.wait();
    delete collector;
    return code;
}

// CPU time of the process so far, in ms.
qint64 cpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Runs the event loop until `done` holds or `ms` have passed; whether it holds.
bool waitUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, &QEventLoop::quit);
    tick.start(20);
    while (!done() && clock.elapsed() < ms)
        loop.exec();
    return done();
}

int flood(uint serial, int count, bool settled)
{
    const QString field = fieldName(0);
    appSettings.setValue(QLatin1String(SettingsKey::SQLiteStoringMap),
                         QVariantMap{{QStringLiteral("4:%1").arg(serial), QStringList{field}}});
    QThread thread;
    auto *collector = new DeviceInfoCollector;
    collector->moveToThread(&thread);
    QObject::connect(&thread, &QThread::started, collector, &DeviceInfoCollector::openSessionDatabase);
    QObject::connect(&thread, &QThread::finished, collector, &DeviceInfoCollector::removeSessionDatabase);
    QString path;
    bool opened = false;
    QObject::connect(collector, &DeviceInfoCollector::connectionNameChanged, [&](const QString &name) {
        path = name;
        opened = true;
    });
    // A posted call that answers: everything handed over before it is taken.
    int synced = 0;
    QObject::connect(collector, &DeviceInfoCollector::backupFileClosed, [&] { ++synced; });
    thread.start();
    collector->createDefaultTables();
    collector->appendDevice(4, serial);
    if (!waitUntil([&] { return opened; }, 10000) || path.isEmpty())
        return 1;
    collector->appendValue(field, serial, 0.0);
    {
        // The first value committed before the limit.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=2000"));
        db.open();
        const bool committed = waitUntil(
            [&] {
                QSqlQuery query(db);
                return query.exec(QStringLiteral("SELECT count(*) FROM wValue")) && query.next()
                       && query.value(0).toInt() == 1;
            },
            10000);
        db.close();
        if (!committed)
            return 1;
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit;
    limit.rlim_cur = limit.rlim_max = 1;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
        std::printf("no limit\n");
    for (int i = 1; i <= count; ++i)
        collector->appendValue(field, serial, double(i));
    if (settled) {
        collector->closeBackupfile(QStringLiteral("sync"));
        if (!waitUntil([&] { return synced > 0; }, 600000))
            return 1;
        QElapsedTimer wall;
        wall.start();
        const qint64 before = cpuMs();
        waitUntil([] { return false; }, 2000);
        std::printf("cpu %lld %lld\n", cpuMs() - before, wall.elapsed());
        std::fflush(stdout);
    }
    QElapsedTimer ending;
    ending.start();
    thread.exit(0);
    thread.wait();
    std::printf("ended %lld %d\n", ending.elapsed(), collector->unrecordedValues());
    std::fflush(stdout);
    delete collector;
    return 0;
}

int choose(const QString &key, const QString &name)
{
    appSettings.setValue(QLatin1String(SettingsKey::SQLiteStoringMap), QVariantMap{{key, QStringList{name}}});
    appSettings.sync();
    std::printf(appSettings.status() == QSettings::NoError ? "chosen\n" : "not chosen\n");
    std::fflush(stdout);
    return 0;
}

int lock(const QString &path)
{
    int code = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("lock"));
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        QSqlQuery query(db);
        if (!db.open() || !query.exec(QStringLiteral("BEGIN EXCLUSIVE"))) {
            std::printf("failed %s\n", qPrintable(query.lastError().text()));
            code = 1;
        } else {
            std::printf("locked\n");
            std::fflush(stdout);
            char line[64];
            if (!std::fgets(line, sizeof line, stdin))
                line[0] = 0;
            query.exec(QStringLiteral("ROLLBACK"));
            std::printf("released\n");
        }
        std::fflush(stdout);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("lock"));
    return code;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The data folder of the test that runs it, when it says which.
    app.setOrganizationName(qEnvironmentVariableIsSet("TANDREL_DBWRITER_ORGANIZATION")
                                ? qEnvironmentVariable("TANDREL_DBWRITER_ORGANIZATION")
                                : QStringLiteral("Zorvo"));
    if (qEnvironmentVariableIsSet("TANDREL_DBWRITER_APPLICATION"))
        app.setApplicationName(qEnvironmentVariable("TANDREL_DBWRITER_APPLICATION"));
    const QStringList args = app.arguments();
    if ((args.size() == 4 || args.size() == 6) && args.at(1) == QLatin1String("write"))
        return write(app, args.at(2).toUInt(), args.at(3).toInt(), args.size() == 6 ? args.at(4).toInt() : 1,
                     args.size() == 6 ? args.at(5).toInt() : 1);
    if (args.size() == 5 && args.at(1) == QLatin1String("flood"))
        return flood(args.at(2).toUInt(), args.at(3).toInt(), args.at(4) == QLatin1String("settled"));
    if (args.size() == 3 && args.at(1) == QLatin1String("lock"))
        return lock(args.at(2));
    if (args.size() == 4 && args.at(1) == QLatin1String("choose"))
        return choose(args.at(2), args.at(3));
    std::fprintf(stderr, "usage: tandrel_dbwriter write SERIAL INTERVAL_MS [DEVICES FIELDS] | flood SERIAL COUNT "
                         "now|settled | choose KEY NAME | lock PATH\n");
    return 2;
}
