// From Add in the graph selection dialog until the graph is in the plot and
// drawn, on a database of N rows (default 1 000 000) in one value table, half
// of them for the graph's device, and then on one of 5 000 000 rows:
//
//   1. the session way: the viewer's collector in a thread of its own;
//   2. the file way: the same database opened as a file in the viewer;
//
// beside the bare read of the same rows in the same run: the SQLite C library
// stepping through "SELECT created, value ... WHERE device = ?" on the same
// file and index, each created text turned into a key (seconds since the
// epoch, local time) and each value (NULL: NaN) put into arrays reserved for
// the rows; its thread's upper vector state cleared first, as the program's
// reader clears its own. The key is made the cheapest way that gives the
// program's keys: the start of the local hour from mktime, taken again only
// when the text's date and hour change (twice, to see that the hour has one
// offset; an hour with a change of offset reads each row through mktime),
// plus the minutes and seconds from their digits; the text's form is not
// checked.
//
// Each way prints the time from Add until graphAdded (the points read,
// handed over and in the plot), also as a multiple of the bare read of the
// same run, and until the replot after it is done (with the graph's line in,
// also when it is stroked on a worker thread), and the GUI thread's longest
// busy stretch meanwhile (the longest gap between the beats of a 1 ms timer);
// whether the plotted points are those of the bare read, and whether the plot
// holds the very points the collector read (no copy on the way). After one
// unmeasured run of each, the arms run --runs times (5) in turn; each run
// also prints the pages new to the process that each read touched (memory a
// virtual machine may be slow to hand over); then the medians.
//
// Then the session way's graph is polled (passes 200 ms apart, the view
// following the time axis) while new rows of its device arrive: each pass's
// time from its start until its rows are drawn, and the GUI thread's longest
// busy stretch over the passes.
//
// The value table has the index the collector gives the tables it makes
// (device, created, value); --no-index leaves it out, as in files written
// before.
//
//   bench_graphs [--rows N] [--big N] [--runs R] [--passes P] [--no-index]
//
// --big 0 leaves out the second database. Ends with
// "result: <the slower way's graphAdded / bare read, median of the runs> x
// bare read" for the first database (goal: at most 1.5), the second's ratio
// printed before it. A graph not read, drawn or polled as it should be ends
// the program with 1 and no result.

#include "../database/measurementfile.h"
#include "../database/measurementfixture.h"
#include "appglobals.h"
#include "benchstats.h"
#include "deferredlinegraph.h"
#include "deviceinfocollector.h"
#include "deviceitem.h"
#include "sqlitedialog.h"
#include "sqliteview.h"
#include "uiseams.h"
#include "vectorstate.h"

#include <QApplication>
#include <QCheckBox>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <qcustomplot.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <thread>
#include <tuple>
#include <vector>
#include <sys/resource.h>

namespace {

constexpr quint32 GraphSerial = 101;

double elapsed(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

// The longest gap between beats of a 1 ms timer on the GUI thread.
class BusyMeter : public QObject
{
public:
    BusyMeter()
    {
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            const double now = elapsed(m_clock);
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
    }
    void start()
    {
        m_clock.start();
        m_last = 0.0;
        m_longest = 0.0;
        m_timer.start();
    }
    double stop()
    {
        m_timer.stop();
        return std::max(m_longest, elapsed(m_clock) - m_last);
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_last = 0.0;
    double m_longest = 0.0;
};

// Handles events until `done`, asleep in between as the window's thread is:
// a spinning wait would take a core from the threads it waits for.
template <typename Predicate>
bool waitFor(Predicate done, int ms = 60000)
{
    QElapsedTimer timer;
    timer.start();
    // Wakes the wait for what no event tells (a writer thread's end).
    QTimer wake;
    wake.start(10);
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// A graph's line is still being stroked on a worker: not drawn yet.
bool strokePending(QCustomPlot *plot)
{
    for (int i = 0; i < plot->graphCount(); ++i) {
        const auto *graph = qobject_cast<DeferredLineGraph *>(plot->graph(i));
        if (graph && graph->isStrokePending())
            return true;
    }
    return false;
}

QListWidgetItem *itemWithText(QListWidget *list, const QString &text)
{
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->text() == text && !list->item(row)->isHidden())
            return list->item(row);
    }
    return nullptr;
}

// What a read gave: enough to tell two reads of the same rows apart.
struct Sums
{
    qint64 count = 0;
    qint64 keys = 0; // whole seconds
    double values = 0.0;
    qint64 breaks = 0;

    void add(double key, double value)
    {
        ++count;
        keys += qint64(key);
        if (std::isnan(value))
            ++breaks;
        else
            values += value;
    }
    bool operator==(const Sums &other) const
    {
        return count == other.count && keys == other.keys && values == other.values && breaks == other.breaks;
    }
};

// Pages the process has touched for the first time so far (minor faults):
// memory new to it, which a machine may be slow to hand over.
long pageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

struct Way
{
    double added = -1.0;
    double drawn = -1.0;
    double busy = -1.0;
    long faults = 0; // from Add until graphAdded
    Sums plotted;
    bool uncopied = false; // the plot holds the points the collector read
};

// Ticks the one parameter in the viewer's open dialog, presses Add and
// times the rest.
Way addAndTime(SQLiteView &view, DeviceInfoCollector *collector, const QString &title)
{
    Way way;
    SQLiteDialog *dialog = view.dialog();
    if (!dialog)
        return way;
    auto *types = dialog->findChild<QListWidget *>(QStringLiteral("lwType"));
    auto *serials = dialog->findChild<QListWidget *>(QStringLiteral("lwSerial"));
    auto *parameters = dialog->findChild<QListWidget *>(QStringLiteral("lwParameter"));
    if (!waitFor([&] { return parameters->count() >= 1 && parameters->isEnabled(); }))
        return way;
    types->setCurrentRow(0);
    itemWithText(serials, QString::number(GraphSerial))->setSelected(true);
    itemWithText(parameters, title)->setCheckState(Qt::Checked);

    // Where the collector's thread left the points it read (noted there,
    // after the view's queued call has its copy of the answer).
    std::atomic<const void *> read{nullptr};
    auto r = QObject::connect(
        collector, &DeviceInfoCollector::graphReceived, collector,
        [&read](const GraphSettings_t &, const GraphPoints &points) { read = points.points.constData(); },
        Qt::DirectConnection);
    bool added = false;
    bool drawn = false;
    QElapsedTimer timer;
    long faults = 0;
    auto a = QObject::connect(&view, &SQLiteView::graphAdded, [&] {
        way.added = elapsed(timer);
        way.faults = pageFaults() - faults;
        added = true;
    });
    auto d = QObject::connect(view.plot(), &QCustomPlot::afterReplot, [&] {
        if (added && !drawn && !strokePending(view.plot())) {
            way.drawn = elapsed(timer);
            drawn = true;
        }
    });
    BusyMeter busy;
    busy.start();
    faults = pageFaults();
    timer.start();
    dialog->findChild<QPushButton *>(QStringLiteral("pbAdd"))->click();
    waitFor([&] { return drawn; });
    way.busy = busy.stop();
    QObject::disconnect(a);
    QObject::disconnect(d);
    QObject::disconnect(r);
    if (view.plot()->graphCount() == 1) {
        const QSharedPointer<QCPGraphDataContainer> data = view.plot()->graph(0)->data();
        for (auto it = data->constBegin(); it != data->constEnd(); ++it)
            way.plotted.add(it->key, it->value);
        way.uncopied = !data->isEmpty() && static_cast<const void *>(&*data->constBegin()) == read.load();
    }
    dialog->close();
    return way;
}

// Polls the view's graph `passes` times, about 200 ms apart, while the view
// follows the time axis, with 10 new rows of its device (one a second from
// `next`) written before each pass; the time of each pass from its start
// until its rows are drawn.
std::vector<double> pollAndTime(SQLiteView &view, const QString &path, const QString &key, qint64 next, int passes,
                                double *busiest)
{
    std::vector<double> times;
    auto *polling = view.findChild<QCheckBox *>(QStringLiteral("cbDatabasePolling"));
    if (!view.plot()->graphCount() || !polling || !polling->isEnabled())
        return times;
    QCPGraph *graph = view.plot()->graph(0);
    // The passes come from here rather than from the 30 s poll timer.
    view.setPollInterval(3600000);
    polling->setChecked(true);
    BusyMeter busy;
    busy.start();
    for (int pass = 0; pass < passes; ++pass) {
        // Written by a thread of its own, so that the GUI thread's figures are the view's.
        std::atomic<bool> written{false};
        std::thread write([&] {
            MeasurementFile writer(path);
            writer.addSeries(key, GraphSerial, next, 10, [](int i) { return QVariant(double(i)); });
            written = true;
        });
        waitFor([&] { return written.load(); });
        write.join();
        next += 10;
        const int before = graph->data()->size();
        waitFor([] { return false; }, 200);
        bool drawn = false;
        auto d = QObject::connect(view.plot(), &QCustomPlot::afterReplot, [&] {
            if (graph->data()->size() >= before + 10 && !strokePending(view.plot()))
                drawn = true;
        });
        QElapsedTimer timer;
        timer.start();
        view.pollNow();
        const bool done = waitFor([&] { return drawn; }, 10000);
        QObject::disconnect(d);
        if (!done)
            break;
        times.push_back(elapsed(timer));
        waitFor([&] { return view.updateIndex() < 0; }, 5000);
    }
    *busiest = busy.stop();
    polling->setChecked(false);
    return times;
}

int twoDigits(const char *c)
{
    return (c[0] - '0') * 10 + (c[1] - '0');
}

// Seconds since the epoch of a local time; -1 when there is none.
qint64 localSeconds(const char *c, int minute, int second)
{
    std::tm tm{};
    tm.tm_year = twoDigits(c) * 100 + twoDigits(c + 2) - 1900;
    tm.tm_mon = twoDigits(c + 5) - 1;
    tm.tm_mday = twoDigits(c + 8);
    tm.tm_hour = twoDigits(c + 11);
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    return qint64(std::mktime(&tm));
}

struct BareRead
{
    double ms = -1.0;
    long faults = 0;
    Sums sums;
};

// The rows of the graph's device through the SQLite C library, into arrays
// reserved for `expected` rows; see the top of the file.
BareRead bareRead(const QString &path, const QString &key, qint64 expected)
{
    BareRead result;
    sqlite3 *db = nullptr;
    // As the program opens it: read-only, the connection used by one thread only.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                        nullptr)
        != SQLITE_OK) {
        sqlite3_close(db);
        return result;
    }
    const QByteArray sql = QStringLiteral("SELECT created, value FROM \"%1\" WHERE device = ?").arg(key).toUtf8();
    const long faults = pageFaults();
    QElapsedTimer timer;
    timer.start();
    // As the program's reader: its thread's drawing left no vector state that slows it.
    clearUpperVectorState();
    sqlite3_stmt *query = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &query, nullptr);
    sqlite3_bind_int64(query, 1, GraphSerial);
    std::vector<double> keys;
    std::vector<double> values;
    keys.reserve(size_t(expected));
    values.reserve(size_t(expected));
    char hour[13] = {};
    qint64 hourStart = 0;
    bool oneOffset = false;
    while (sqlite3_step(query) == SQLITE_ROW) {
        const auto *created = reinterpret_cast<const char *>(sqlite3_column_text(query, 0));
        if (sqlite3_column_bytes(query, 0) != 23)
            continue;
        const int minute = twoDigits(created + 14);
        const int second = twoDigits(created + 17);
        if (std::memcmp(created, hour, sizeof hour) != 0) {
            std::memcpy(hour, created, sizeof hour);
            hourStart = localSeconds(created, 0, 0);
            oneOffset = localSeconds(created, 59, 59) - hourStart == 3599;
        }
        keys.push_back(double(oneOffset ? hourStart + minute * 60 + second : localSeconds(created, minute, second)));
        values.push_back(sqlite3_column_type(query, 1) == SQLITE_NULL ? NAN : sqlite3_column_double(query, 1));
    }
    sqlite3_finalize(query);
    result.ms = elapsed(timer);
    result.faults = pageFaults() - faults;

    sqlite3_close(db);
    for (size_t i = 0; i < keys.size(); ++i)
        result.sums.add(keys[i], values[i]);
    return result;
}

// `rows` rows in the value table `key`, half for each of two devices, one a
// second from `start`; written through the C library (Qt's driver would take
// most of the run).
void writeDatabase(const QString &path, const QString &key, qint64 start, int rows, bool index)
{
    {
        MeasurementFile file(path);
        file.addDevice(4, GraphSerial);
        file.addDevice(4, GraphSerial + 1);
        file.addSeries(key, GraphSerial, start, 0, {});
        file.addSeries(key, GraphSerial + 1, start, 0, {});
    }
    sqlite3 *db = nullptr;
    // A failed statement ends the run: an insert that failed inside the
    // transaction may have rolled it back, each row then its own commit.
    const auto check = [&db](int result, int wanted) {
        if (result != wanted)
            qFatal("writing the database: %s", db ? sqlite3_errmsg(db) : "no connection");
    };
    check(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_stmt *insert = nullptr;
    const QByteArray sql =
        QStringLiteral("INSERT INTO \"%1\" (device, value, created) VALUES (?, ?, ?)").arg(key).toUtf8();
    check(sqlite3_prepare_v2(db, sql.constData(), -1, &insert, nullptr), SQLITE_OK);
    for (quint32 serial : {GraphSerial, GraphSerial + 1}) {
        for (int i = 0; i < rows / 2; ++i) {
            const time_t seconds = time_t(start + i);
            std::tm local{};
            localtime_r(&seconds, &local);
            char created[64];
            std::snprintf(created, sizeof created, "%04d-%02d-%02d %02d:%02d:%02d.000", local.tm_year + 1900,
                          local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
            sqlite3_bind_int64(insert, 1, serial);
            sqlite3_bind_double(insert, 2, serial == GraphSerial ? std::sin(i / 500.0) * 40.0 : double(i % 100));
            sqlite3_bind_text(insert, 3, created, 23, SQLITE_TRANSIENT);
            check(sqlite3_step(insert), SQLITE_DONE);
            sqlite3_reset(insert);
        }
    }
    sqlite3_finalize(insert);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    if (index) {
        const QByteArray create = QStringLiteral("CREATE INDEX \"%1 by device and created and value\" ON \"%1\" "
                                                 "(device, created, value)")
                                      .arg(key)
                                      .toUtf8();
        check(sqlite3_exec(db, create.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    }
    sqlite3_close(db);
}

// The session way: a collector in its own thread, a viewer on it; then, when
// `passes` is above 0, polling its graph.
Way sessionWay(const QString &path, const QString &key, const QString &title, qint64 next, int passes,
               std::vector<double> *passTimes, double *pollBusy)
{
    Way way;
    QThread thread;
    auto *collector = new DeviceInfoCollector;
    collector->moveToThread(&thread);
    QObject::connect(&thread, &QThread::finished, collector, &QObject::deleteLater);
    thread.start();
    QMetaObject::invokeMethod(collector, "openDatabase", Qt::BlockingQueuedConnection, Q_ARG(QString, path));
    {
        const auto device = radioDevice(4, GraphSerial);
        SQLiteView view(collector);
        view.setAttribute(Qt::WA_DeleteOnClose, false);
        view.setDevices(QList<DeviceItem *>{device.get()});
        view.resize(1440, 800);
        view.show();
        view.openDialog();
        way = addAndTime(view, collector, title);
        if (passes > 0)
            *passTimes = pollAndTime(view, path, key, next, passes, pollBusy);
    }
    thread.quit();
    thread.wait();
    return way;
}

// The file way: the database opened as a file in the viewer.
Way fileWay(const QString &path, const QString &title)
{
    UiSeams::setFileDialogHook([&](const UiSeams::FileDialogRequest &) { return QStringList{path}; });
    SQLiteView view(nullptr);
    view.setAttribute(Qt::WA_DeleteOnClose, false);
    view.resize(1440, 800);
    view.show();
    view.findChild<QPushButton *>(QStringLiteral("pbOpen"))->click();
    DeviceInfoCollector *collector = view.activeCollector();
    const Way way = collector ? addAndTime(view, collector, title) : Way();
    UiSeams::setFileDialogHook({});
    return way;
}

struct Medians
{
    double bare = 0.0;
    Way session;
    Way file;
    double sessionRatio = 0.0; // median of the runs' graphAdded / bare read
    double fileRatio = 0.0;
    double ratio = 0.0; // of the slower way
    bool sound = false; // every read ended with the bare read's points, uncopied
};

// `runs` runs of the bare read and the two ways, in turn, on a database of
// `rows` rows, after one of each that warms them; prints each run and the
// medians. Each way is compared with the bare read of its own run.
Medians measure(const QString &path, const QString &key, const QString &title, int rows, int runs, bool index,
                int passes)
{
    const qint64 start = QDateTime::currentSecsSinceEpoch() - rows;
    QFile::remove(path);
    writeDatabase(path, key, start, rows, index);
    std::printf("database: %d rows in one value table, %d for the graph's device, %s\n", rows, rows / 2,
                index ? "indexed as the collector indexes its tables" : "no index");
    // A first read of each warms the file's pages in the system's cache, and
    // the viewer's first plot, thread and connection.
    bareRead(path, key, rows / 2);
    sessionWay(path, key, title, 0, 0, nullptr, nullptr);
    fileWay(path, title);

    std::vector<double> bare, sessionAdded, sessionDrawn, sessionBusy, fileAdded, fileDrawn, fileBusy;
    std::vector<double> sessionRatio, fileRatio;
    Sums bareSums;
    bool ended = true;
    bool samePoints = true;
    bool uncopied = true;
    std::vector<double> passTimes;
    double pollBusy = -1.0;
    for (int run = 0; run < runs; ++run) {
        const BareRead read = bareRead(path, key, rows / 2);
        bare.push_back(read.ms);
        bareSums = read.sums;
        const Way session = sessionWay(path, key, title, 0, 0, nullptr, nullptr);
        const Way file = fileWay(path, title);
        std::printf("  run %d: bare read %.1f ms (%ld pages new); graphAdded session %.1f ms = %.2f x (%ld pages new), "
                    "file %.1f ms = %.2f x (%ld pages new)\n",
                    run + 1, read.ms, read.faults, session.added, session.added / read.ms, session.faults, file.added,
                    file.added / read.ms, file.faults);
        sessionAdded.push_back(session.added);
        sessionDrawn.push_back(session.drawn);
        sessionBusy.push_back(session.busy);
        fileAdded.push_back(file.added);
        fileDrawn.push_back(file.drawn);
        fileBusy.push_back(file.busy);
        sessionRatio.push_back(session.added / read.ms);
        fileRatio.push_back(file.added / read.ms);
        ended = ended && session.drawn >= 0 && file.drawn >= 0;
        samePoints = samePoints && session.plotted == read.sums && file.plotted == read.sums;
        uncopied = uncopied && session.uncopied && file.uncopied;
    }
    // Polling last: its rows would change what the runs read.
    if (passes > 0)
        sessionWay(path, key, title, start + rows / 2, passes, &passTimes, &pollBusy);
    Medians m;
    m.bare = median(bare);
    m.session = {median(sessionAdded), median(sessionDrawn), median(sessionBusy), 0, {}, false};
    m.file = {median(fileAdded), median(fileDrawn), median(fileBusy), 0, {}, false};
    m.sessionRatio = median(sessionRatio);
    m.fileRatio = median(fileRatio);
    m.ratio = std::max(m.sessionRatio, m.fileRatio);
    std::printf("%d of %d rows, median of %d runs:\n", rows / 2, rows, runs);
    std::printf("  bare read                         %8.1f ms   (%lld points, %lld breaks)\n", m.bare,
                bareSums.count, bareSums.breaks);
    for (const auto &[name, way, ratio] : {std::tuple<const char *, Way, double>{"session", m.session, m.sessionRatio},
                                           {"file", m.file, m.fileRatio}})
        std::printf("  %-8s graphAdded %8.1f ms, %4.2f x bare read   drawn %8.1f ms   GUI thread busiest %6.1f ms\n",
                    name, way.added, ratio, way.drawn, way.busy);
    std::printf("  every graph drawn: %s; the plotted points are the bare read's: %s; the plot holds the points "
                "read, not a copy: %s\n",
                ended ? "yes" : "NO", samePoints ? "yes" : "NO", uncopied ? "yes" : "NO");
    bool polled = true;
    if (passes > 0) {
        polled = int(passTimes.size()) == passes;
        if (passTimes.empty()) {
            std::printf("  polling  no pass ended\n");
        } else {
            std::sort(passTimes.begin(), passTimes.end());
            std::printf("  polling  %d of %d passes of the %d-point graph ended, new rows each: pass min %.1f / "
                        "median %.1f / max %.1f ms   GUI thread busiest %6.1f ms\n",
                        int(passTimes.size()), passes, rows / 2, passTimes.front(), passTimes[passTimes.size() / 2],
                        passTimes.back(), pollBusy);
        }
    }
    m.sound = ended && samePoints && uncopied && polled;
    QFile::remove(path);
    return m;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    useBenchHome(home);
    QApplication app(argc, argv);
    qInstallMessageHandler(discardMessage);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("rows"), QStringLiteral("Rows of the value table (half for the graph)."),
                      QStringLiteral("n"), QStringLiteral("1000000")});
    parser.addOption({QStringLiteral("big"), QStringLiteral("Rows of the second database (0: none)."),
                      QStringLiteral("n"), QStringLiteral("5000000")});
    parser.addOption({QStringLiteral("runs"), QStringLiteral("Runs of each arm."), QStringLiteral("r"),
                      QStringLiteral("5")});
    parser.addOption({QStringLiteral("passes"), QStringLiteral("Polling passes measured."), QStringLiteral("p"),
                      QStringLiteral("10")});
    parser.addOption({QStringLiteral("no-index"), QStringLiteral("No index on the value table.")});
    parser.process(app);
    const int rows = qMax(2, parser.value(QStringLiteral("rows")).toInt()) / 2 * 2;
    const int big = qMax(0, parser.value(QStringLiteral("big")).toInt()) / 2 * 2;
    const int runs = qMax(1, parser.value(QStringLiteral("runs")).toInt());
    const int passes = qMax(0, parser.value(QStringLiteral("passes")).toInt());
    const bool index = !parser.isSet(QStringLiteral("no-index"));
    registerDeviceModelNames();
    const QString key = DeviceItem::fieldNamesForType(4).at(0);
    const QString title = DeviceItem::parameterTitleForType(4, key);
    const QString path = home.filePath(QStringLiteral("measurements.sqlite"));

    const Medians first = measure(path, key, title, rows, runs, index, passes);
    const Medians second = big > 0 ? measure(path, key, title, big, runs, index, 0) : Medians();
    if (!first.sound || (big > 0 && !second.sound)) {
        std::fprintf(stderr, "a graph was not read, drawn or polled as it should be\n");
        return 1;
    }
    std::printf("goal: graphAdded at most 1.5 x the bare read; drawn under 500 ms each way at 1000000 rows, the GUI "
                "thread busy at most 100 ms at once\n");
    if (big > 0)
        std::printf("%d of %d rows: %.2f x bare read\n", big / 2, big, second.ratio);
    std::printf("result: %.2f x bare read\n", first.ratio);
    return 0;
}
