// What the main window costs the GUI thread: the initial read of a master
// into the real, shown window against the same read into a bare
// DeviceConnection, with the fake master pacing its replies at the serial
// link's baud rate; then how often the program wakes while idle on the demo
// simulation.
//
//   bench_window [--runs N] [--baud B] [--idle S] [--log file|none] [--view tile|table|tree] [--slow N]
//
// GUI-thread CPU is CLOCK_THREAD_CPUTIME_ID of the GUI thread from the
// connection request until a fixed time after the last device, long enough
// (twice the longest chain) for what the window puts off to be done: the
// device list handed on before the next repaint, the device filter's settle
// pass once arrivals pause (every row sorted and filtered anew) and the
// repaint after it; and at least as long after the check the window runs
// two seconds after the master connected (the upload offer, the
// configuration check and the stored sorting), which comes within the
// count, during the read or after it. Both arms build the same items, run
// the same connection and are counted alike, so the window's own cost is
// the window's CPU less the bare connection's, taken run by run.
// Idle wake-ups are the GUI thread's event-dispatcher wake-ups (and the timer
// events delivered) over S seconds once the demo has loaded and settled; a
// bare shown window is measured the same way as the floor.
//
// Ends with "result: <the window's own CPU per device, 125 devices, median of the runs> ms per device".

#include "benchread.h"
#include "benchstats.h"
#include "appglobals.h"
#include "devicecontextmenu.h"
#include "deviceconnection.h"
#include "hubroitem.h"
#include "logging.h"
#include "connectionfollowups.h"
#include "mainwindow.h"
#include "masterbench.h"
#include "paintcounter.h"
#include "paintpacer.h"
#include "registerdeviceclasses.h"
#include "registermasterclass.h"
#include "resources.h"
#include "serialthreadworker.h"
#include "settings.h"
#include "sorteddevicemodel.h"
#include "uiseams.h"
#include "windowbench.h"

#include <QAbstractEventDispatcher>
#include <QAbstractItemView>
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QMainWindow>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {
// The longest a read may take.
int readLimitMs = 120000;

struct Read
{
    double cpuMs = 0;
    double wallMs = 0;
    int viewPaints = 0; // of the device view's rows
    // After the last device: the view's paints, the device filter's passes
    // over every row, and when the last of either came (ms after the device).
    int tailPaints = 0;
    int tailPasses = 0;
    double restMs = 0;
    // The post-connection check, after the last device (negative: before it).
    double checkMs = 0;
    // From the last device until the count ended.
    double countedMs = 0;
    bool complete = false;
};

// What the window still does once the last device has arrived: the rows'
// repaints and the device filter's passes, and when the last came.
class TailWatch : public QObject
{
public:
    TailWatch(QWidget *viewport, QAbstractItemModel *sorted) : m_viewport(viewport)
    {
        viewport->installEventFilter(this);
        connect(sorted, &QAbstractItemModel::layoutChanged, this, [this] {
            if (m_clock.isValid()) {
                ++m_passes;
                m_lastMs = elapsedMs();
            }
        });
    }
    void start() { m_clock.start(); }
    void finish(Read &read) const
    {
        read.tailPaints = m_paints;
        read.tailPasses = m_passes;
        read.restMs = m_lastMs;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_viewport && event->type() == QEvent::Paint && m_clock.isValid()) {
            ++m_paints;
            m_lastMs = elapsedMs();
        }
        return false;
    }

private:
    double elapsedMs() const { return double(m_clock.nsecsElapsed()) / 1e6; }

    QWidget *m_viewport;
    QElapsedTimer m_clock;
    int m_paints = 0;
    int m_passes = 0;
    double m_lastMs = 0;
};

// What the CPU time counts, as one call: with --instructions, callgrind
// counts this span of the GUI thread.
__attribute__((noinline)) void countedSpan(const std::function<void()> &span)
{
    span();
}

// Only the read a child run under callgrind counts goes through countedSpan.
bool spanCounted = false;

// Runs the event loop until `devices` devices have been reported by the
// connection (or `readLimitMs` have passed) and then for `tailMs` more, or
// until `tailMs` after the post-connection check where that comes later:
// what the window puts off after the last device (its held repaints, the
// device filter's settle pass and the repaint after it) and the check are
// counted, and the bare connection goes on for as long. The GUI thread's CPU
// meanwhile.
template <class Start>
Read timedRead(Connection *&connection, int devices, int tailMs, Start start, TailWatch *tail = nullptr)
{
    Read read;
    int connected = 0;
    QEventLoop loop;
    QElapsedTimer wall;
    double cpuStart = 0;
    qint64 masterAtMs = -1;
    bool started = false;
    // A link given up ends the read short of what the window does after it:
    // not a complete read, even after the last device.
    bool lost = false;
    QTimer::singleShot(readLimitMs, &loop, &QEventLoop::quit);
    cpuStart = threadCpuMs();
    wall.start();
    const std::function<void()> span = [&] {
        if (!start())
            return;
        started = true;
        QObject::connect(connection, &Connection::masterConnected, &loop, [&] {
            if (masterAtMs < 0)
                masterAtMs = wall.elapsed();
        });
        QObject::connect(connection, &Connection::deviceConnected, &loop, [&] {
            if (++connected != devices)
                return;
            if (tail)
                tail->start();
            const qint64 now = wall.elapsed();
            const qint64 checkAt = (masterAtMs < 0 ? now : masterAtMs) + ConnectionFollowUps::postConnectionDelay();
            read.checkMs = double(checkAt - now);
            read.countedMs = double(std::max(now, checkAt) + tailMs - now);
            QTimer::singleShot(int(read.countedMs), Qt::PreciseTimer, &loop, &QEventLoop::quit);
        });
        QObject::connect(connection, &Connection::connectionLost, &loop, [&] {
            lost = true;
            loop.quit();
        });
        loop.exec();
    };
    if (spanCounted)
        countedSpan(span);
    else
        span();
    if (!started)
        return read;
    read.cpuMs = threadCpuMs() - cpuStart;
    read.wallMs = double(wall.nsecsElapsed()) / 1e6;
    read.complete = connected == devices && !lost;
    if (tail)
        tail->finish(read);
    return read;
}

Read bareRead(int devices, int baud, int tailMs)
{
    SimMaster sim(healthyRecord());
    fillMixedInstallation(sim, devices, baud);
    Read read;
    {
        DeviceConnection bare;
        Connection *connection = &bare;
        read = timedRead(connection, devices, tailMs,
                         [&] { return bare.connectToMaster(Serial, sim.address(), MasterOrdinary); });
        bare.forceDisconnect();
    }
    // What the connection left to delete later goes with it, not into the next read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return read;
}

Read windowRead(int devices, int baud, int tailMs)
{
    SimMaster sim(healthyRecord());
    fillMixedInstallation(sim, devices, baud);
    Read read;
    {
        MainWindow window{QString()};
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return read;
        QTest::qWait(50);
        QAbstractItemView *view = window.currentItemView();
        PaintCounter paints(view->viewport());
        TailWatch tail(view->viewport(), view->model());
        Connection *connection = nullptr;
        read = timedRead(
            connection, devices, tailMs,
            [&] {
                if (!window.establishConnection(Serial, sim.address()))
                    return false;
                connection = window.currentConnection();
                return connection != nullptr;
            },
            &tail);
        read.viewPaints = paints.count;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return read;
}

// A right-click on a device while every radio device (all of one type) is
// selected in the table: the time until the menu would open.
double rightClickMs(int devices, int baud)
{
    SimMaster sim(healthyRecord());
    for (int address = 0; address < devices; ++address)
        sim.setDevice(simDevice(quint8(address), 4));
    sim.fake.setBaudRate(baud);
    MainWindow window{QString()};
    window.show();
    if (!QTest::qWaitForWindowExposed(&window) || !window.establishConnection(Serial, sim.address())
        || !QTest::qWaitFor([&] { return window.currentItemView()->model()->rowCount() == devices + 1; }, 60000))
        return -1;
    QAbstractItemView *view = window.currentItemView();
    const QAbstractItemModel *model = view->model();
    // The master stays at the top, outside the selection.
    view->selectionModel()->select(QItemSelection(model->index(1, 0), model->index(devices, model->columnCount() - 1)),
                                   QItemSelectionModel::ClearAndSelect);
    const QPoint at = view->visualRect(model->index(1, 0)).center();
    DeviceContextMenu::setRunner([](QMenu *, const QPoint &) {});
    QElapsedTimer timer;
    timer.start();
    emit view->customContextMenuRequested(at);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    DeviceContextMenu::setRunner(nullptr);
    return ms;
}

// Voluntary context switches (each one a sleep that ended) of the calling
// thread, or of every thread of the process.
long long contextSwitches(const QString &statusFile)
{
    QFile file(statusFile);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith("voluntary_ctxt_switches:"))
            return line.mid(24).trimmed().toLongLong();
    }
    return 0;
}

long long threadSwitches()
{
    return contextSwitches(QStringLiteral("/proc/thread-self/status"));
}

long long processSwitches()
{
    long long sum = 0;
    const QStringList tasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks)
        sum += contextSwitches(QStringLiteral("/proc/self/task/%1/status").arg(task));
    return sum;
}

// Counts what wakes the GUI thread: dispatcher wake-ups, the thread's own
// sleeps that ended, and timer events by the class of their receiver; and
// the sleeps that ended in every thread of the process.
class WakeCounter : public QObject
{
public:
    WakeCounter()
    {
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, this, [this] {
            if (m_counting)
                ++m_wakes;
        });
        qApp->installEventFilter(this);
        m_end.setSingleShot(true);
    }
    ~WakeCounter() override { qApp->removeEventFilter(this); }

    struct Figures
    {
        double wakesPerSecond = 0;
        double sleepsPerSecond = 0;
        double processSleepsPerSecond = 0;
        double timersPerSecond = 0;
        double cpuMsPerSecond = 0;
        std::map<QByteArray, int> timerSources;
    };

    Figures measure(int seconds)
    {
        m_wakes = 0;
        m_timers = 0;
        m_sources.clear();
        QEventLoop loop;
        connect(&m_end, &QTimer::timeout, &loop, &QEventLoop::quit);
        const double cpuStart = threadCpuMs();
        const long long sleepsStart = threadSwitches();
        const long long processStart = processSwitches();
        m_counting = true;
        m_end.start(seconds * 1000);
        loop.exec();
        m_counting = false;
        Figures figures;
        figures.cpuMsPerSecond = (threadCpuMs() - cpuStart) / seconds;
        // The end of the measurement woke the thread once.
        figures.wakesPerSecond = double(std::max(0, m_wakes - 1)) / seconds;
        figures.sleepsPerSecond = double(std::max(0LL, threadSwitches() - sleepsStart - 1)) / seconds;
        figures.processSleepsPerSecond = double(std::max(0LL, processSwitches() - processStart - 1)) / seconds;
        figures.timersPerSecond = double(m_timers) / seconds;
        figures.timerSources = m_sources;
        return figures;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_counting && event->type() == QEvent::Timer && watched != &m_end) {
            ++m_timers;
            QByteArray name = watched->metaObject()->className();
            if (!watched->objectName().isEmpty())
                name += ' ' + watched->objectName().toLatin1();
            if (watched->parent())
                name += QByteArray(" in ") + watched->parent()->metaObject()->className();
            ++m_sources[name];
        }
        return false;
    }

private:
    QTimer m_end;
    bool m_counting = false;
    int m_wakes = 0;
    int m_timers = 0;
    std::map<QByteArray, int> m_sources;
};

void printIdle(const char *what, const WakeCounter::Figures &f)
{
    printf("%s: GUI thread %.1f wake-ups/s (%.1f sleeps ended/s), %.1f timer events/s, %.2f ms CPU/s; "
           "all threads %.1f sleeps ended/s\n",
           what, f.wakesPerSecond, f.sleepsPerSecond, f.timersPerSecond, f.cpuMsPerSecond, f.processSleepsPerSecond);
    for (const auto &source : f.timerSources)
        printf("    %5d timer events  %s\n", source.second, source.first.constData());
}

// The GUI thread's instructions in the counted span of each of `reads`
// ("window 125", "bare 32": the kind and the devices), each read in a run of
// this program under callgrind with `passed`, all at once; -1 where a run
// failed or its read was incomplete.
std::map<QString, double> countReads(const QStringList &reads, const QStringList &passed)
{
    std::map<QString, double> counts;
    for (const QString &read : reads)
        counts[read] = -1;
    const QString valgrind = QStandardPaths::findExecutable(QStringLiteral("valgrind"));
    if (valgrind.isEmpty()) {
        fprintf(stderr, "valgrind is not on the PATH\n");
        return counts;
    }
    QTemporaryDir dir;
    std::vector<std::unique_ptr<QProcess>> runs;
    for (const QString &read : reads) {
        const QStringList parts = read.split(QLatin1Char(' '));
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->setStandardOutputFile(QProcess::nullDevice());
        process->start(valgrind, QStringList{QStringLiteral("--tool=callgrind"), QStringLiteral("--collect-atstart=no"),
                                             QStringLiteral("--separate-threads=yes"),
                                             QStringLiteral("--toggle-collect=*countedSpan*"),
                                             QStringLiteral("--callgrind-out-file=") + dir.filePath(parts.join(QLatin1Char('-'))),
                                             QStringLiteral("--log-file=/dev/null"), QCoreApplication::applicationFilePath(),
                                             QStringLiteral("--count"), parts.at(0), QStringLiteral("--devices"), parts.at(1)}
                                     + passed);
        runs.push_back(std::move(process));
    }
    const QRegularExpression totals(QStringLiteral("^(?:totals|summary): (\\d+)"), QRegularExpression::MultilineOption);
    for (size_t i = 0; i < runs.size(); ++i) {
        QProcess &process = *runs[i];
        const QString read = reads.at(int(i));
        if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            continue;
        // Thread 1, the GUI thread.
        QFile file(dir.filePath(read.split(QLatin1Char(' ')).join(QLatin1Char('-')) + QStringLiteral("-01")));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QRegularExpressionMatch match = totals.match(QString::fromLatin1(file.readAll()));
        if (match.hasMatch())
            counts[read] = match.captured(1).toDouble();
    }
    return counts;
}

bool idleOnDemo(const QString &folder, int seconds)
{
    const QString path = folder + QStringLiteral("/demo.sim");
    QFile::remove(path);
    if (!QFile::copy(QStringLiteral(TANDREL_EXAMPLES_DIR "/demo.sim"), path)) {
        fprintf(stderr, "cannot copy the demo\n");
        return false;
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    WakeCounter counter;

    {
        QMainWindow bare;
        bare.resize(800, 600);
        bare.show();
        if (!QTest::qWaitForWindowExposed(&bare))
            return false;
        QTest::qWait(500);
        printIdle("bare window idle", counter.measure(std::min(seconds, 3)));
    }

    MainWindow window(path);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    if (!QTest::qWaitFor([&] { return window.currentConnection() && !window.currentConnection()->devices().isEmpty(); },
                         20000)) {
        fprintf(stderr, "the demo did not load\n");
        return false;
    }
    QTest::qWait(3000); // start-up single shots and the first refreshes settle
    printIdle("window idle on the demo", counter.measure(seconds));
    return true;
}
} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    useBenchHome(home);
    // The window's measurement databases go there too.
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
    initTandrelResources();
    QApplication app(argc, argv);

    QCommandLineParser parser;
    parser.addHelpOption();
    LinkBenchOptions::add(parser, 5, SerialThreadWorker::SerialBaudRate, QStringLiteral("Pace replies at this baud rate."));
    parser.addOption({QStringLiteral("idle"), QStringLiteral("Seconds of idle measurement on the demo (0: none)."),
                      QStringLiteral("s"), QStringLiteral("10")});
    parser.addOption({QStringLiteral("view"), QStringLiteral("The window's view: tile, table or tree."),
                      QStringLiteral("mode"), QStringLiteral("table")});
    parser.addOption({QStringLiteral("slow"),
                      QStringLiteral("Under an instruction counter that slows the program n times: the wire n times "
                                     "slower; the repaints, the link's time-outs, the master's timers and the check "
                                     "after a connection n times further apart, for the same order of events."),
                      QStringLiteral("n"), QStringLiteral("1")});
    parser.addOption({QStringLiteral("instructions"),
                      QStringLiteral("Count the GUI thread's instructions of one read of each kind under callgrind "
                                     "(--slow 16 unless given) instead of timing the reads.")});
    parser.addOption({QStringLiteral("count"), QStringLiteral("(run under callgrind) The read to count."),
                      QStringLiteral("window|bare")});
    parser.addOption({QStringLiteral("devices"), QStringLiteral("(with --count) Devices of the counted read."),
                      QStringLiteral("n"), QStringLiteral("125")});
    parser.process(app);
    const QStringList views{QStringLiteral("tile"), QStringLiteral("table"), QStringLiteral("tree")};
    const int view = views.indexOf(parser.value(QStringLiteral("view")));
    if (view < 0) {
        fprintf(stderr, "unknown view\n");
        return 1;
    }
    appSettings.setValue(QLatin1String(SettingsKey::ViewMode), view);
    const LinkBenchOptions options = LinkBenchOptions::read(parser);
    const int runs = options.runs;
    const bool instructions = parser.isSet(QStringLiteral("instructions"));
    const QString counted = parser.value(QStringLiteral("count"));
    const int slow = std::max(1, instructions && !parser.isSet(QStringLiteral("slow"))
                                     ? 16
                                     : parser.value(QStringLiteral("slow")).toInt());
    if (instructions) {
        // Each read in a run of its own, all at once (callgrind runs a program on one core).
        const QStringList passed{QStringLiteral("--slow"), QString::number(slow),
                                 QStringLiteral("--baud"), QString::number(options.baud),
                                 QStringLiteral("--view"), views.at(view),
                                 QStringLiteral("--idle"), QStringLiteral("0"),
                                 QStringLiteral("--log"), QStringLiteral("none")};
        const QStringList reads{QStringLiteral("window 32"), QStringLiteral("bare 32"), QStringLiteral("window 125"),
                                QStringLiteral("bare 125")};
        printf("the GUI thread's instructions from the connection request until the count ends, one read of each "
               "kind, each in a run under callgrind with the wire %d times slower and the program's timers as much "
               "longer\n",
               slow);
        std::map<QString, double> counts = countReads(reads, passed);
        double perDevice = 0;
        for (const int devices : {32, 125}) {
            const double window = counts[QStringLiteral("window %1").arg(devices)];
            const double bare = counts[QStringLiteral("bare %1").arg(devices)];
            if (window < 0 || bare < 0) {
                fprintf(stderr, "%d devices: a counted read failed or was incomplete\n", devices);
                return 1;
            }
            perDevice = (window - bare) / devices;
            printf("%3d devices: window %.0f, bare %.0f instructions; the window's own %.0f, %.0f per device\n",
                   devices, window, bare, window - bare, perDevice);
        }
        printf("result: %.0f instr/device\n", perDevice);
        return 0;
    }
    const int baud = std::max(1, options.baud / slow);
    PaintPacer::setPeriod(PaintPacer::period() * slow);
    // The link's time-outs too, or replies paced n times slower are sent again and the link given up;
    // and the master's own timers (its status polled every 5 s) and the check after a connection.
    SerialThreadWorker::setTimeScale(slow);
    readLimitMs *= slow;
    HubroItem::Timings timings = HubroItem::timings();
    for (int *ms : {&timings.refresh, &timings.nearby, &timings.upload, &timings.compatibilityCheck,
                    &timings.currentStatus, &timings.firmwareHeaders, &timings.clockSet, &timings.mk1Ping,
                    &timings.reconnectedSignal})
        *ms *= slow;
    HubroItem::setTimings(timings);
    ConnectionFollowUps::setPostConnectionDelay(ConnectionFollowUps::postConnectionDelay() * slow);
    // The device filter is applied again once arrivals pause: as long a pause.
    SortedDeviceModel::setFilterSettlePeriod(SortedDeviceModel::filterSettlePeriod() * slow);
    const QString logMode = options.logMode;
    qInstallMessageHandler(options.logDiscarded() ? discardMessage : logMessageHandler);
    const int idleSeconds = std::max(0, parser.value(QStringLiteral("idle")).toInt());

    prepareWindowBench();

    if (idleSeconds > 0 && !idleOnDemo(home.path(), idleSeconds))
        return 1;

    printf("initial read into the main window (%s view) and into a bare connection, replies paced at %d baud, "
           "log: %s\n",
           qPrintable(views.at(view)), baud, qPrintable(logMode));
    // After the last device both arms run on until the window has done what
    // it put off: the device list handed on before the next repaint (two
    // periods at the latest), the device filter's settle pass once arrivals
    // pause, and the repaint after it; twice that, for a busy machine.
    const int tailMs =
        2 * (PaintPacer::longestHold() + SortedDeviceModel::filterSettlePeriod() + PaintPacer::period());
    printf("each read counted until %d ms after the last device, or as long after the check %d ms after the master "
           "connected where that comes later\n",
           tailMs, ConnectionFollowUps::postConnectionDelay());
    // A first read of each kind warms caches, fonts and the style.
    windowRead(8, baud, 0);
    bareRead(8, baud, 0);

    if (!counted.isEmpty()) {
        const int devices = std::max(1, parser.value(QStringLiteral("devices")).toInt());
        spanCounted = true;
        const Read read = counted == QLatin1String("window") ? windowRead(devices, baud, tailMs)
                                                             : bareRead(devices, baud, tailMs);
        spanCounted = false;
        printf("counted read: %s, %d devices, %s\n", qPrintable(counted), devices,
               read.complete ? "complete" : "incomplete");
        return read.complete ? 0 : 1;
    }

    std::map<int, double> windowCpu;
    std::map<int, double> ownPerDevice;
    std::map<int, double> ownMedian;
    for (const int devices : {32, 125}) {
        std::vector<double> window;
        std::vector<double> bare;
        std::vector<double> own;
        for (int run = 0; run < runs; ++run) {
            const Read w = windowRead(devices, baud, tailMs);
            const Read b = bareRead(devices, baud, tailMs);
            if (!w.complete || !b.complete) {
                fprintf(stderr, "%d devices: run %d incomplete\n", devices, run + 1);
                return 1;
            }
            printf("%3d devices, run %d: window %.1f ms CPU (%.0f ms wall, %d repaints of the rows), bare %.1f ms CPU "
                   "(%.0f ms wall); the window's own %.1f ms\n",
                   devices, run + 1, w.cpuMs, w.wallMs, w.viewPaints, b.cpuMs, b.wallMs, w.cpuMs - b.cpuMs);
            printf("    after the last device: %d repaints of the rows, %d passes of the device filter, the last "
                   "%.0f ms after it%s; the post-connection check %.0f ms %s it, counted until %.0f ms after it\n",
                   w.tailPaints, w.tailPasses, w.restMs,
                   w.restMs > w.countedMs - tailMs / 2
                       ? " (late: the window may not have been at rest when the count ended)"
                       : "",
                   std::abs(w.checkMs), w.checkMs >= 0 ? "after" : "before", w.countedMs);
            window.push_back(w.cpuMs);
            bare.push_back(b.cpuMs);
            own.push_back(w.cpuMs - b.cpuMs);
        }
        windowCpu[devices] = median(window);
        ownPerDevice[devices] = median(own) / devices;
        ownMedian[devices] = median(own);
        printf("%3d devices: GUI-thread CPU, medians: window %.1f ms, bare %.1f ms; the window's own (window - bare) "
               "%.1f ms, %.3f ms per device\n",
               devices, windowCpu[devices], median(bare), median(own), ownPerDevice[devices]);
    }
    for (const int devices : {32, 125}) {
        const double ms = rightClickMs(devices, baud);
        if (ms < 0) {
            fprintf(stderr, "right-click with %d devices: the devices were not all listed\n", devices);
            return 1;
        }
        printf("right-click with %d devices of one type selected: %.2f ms\n", devices, ms);
    }
    const double growth = windowCpu[125] / windowCpu[32];
    printf("window growth from 32 to 125 devices: %.2f (goal 4.5 or below; devices grow 3.9 times)\n", growth);

    if (idleSeconds > 0) {
        // Nothing of the closed windows and connections may go on running
        // once their last single shots are over.
        QTest::qWait(5000);
        WakeCounter counter;
        printIdle("idle after the reads (windows and connections closed)", counter.measure(std::min(idleSeconds, 3)));
    }

    // What the window costs once per connection, and what each further
    // device adds to it, from the two reads' own costs.
    const double perFurther = (ownMedian[125] - ownMedian[32]) / (125 - 32);
    printf("the window's own CPU: %.1f ms once per connection, %.3f ms for each further device\n",
           ownMedian[32] - 32 * perFurther, perFurther);
    printf("the window's own CPU per device: %.3f ms with 32 devices, %.3f ms with 125 (goal 0.25 ms or below)\n",
           ownPerDevice[32], ownPerDevice[125]);
    printf("result: %.3f ms per device\n", ownPerDevice[125]);
    return 0;
}
