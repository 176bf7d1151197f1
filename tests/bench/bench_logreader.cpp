// The master's event-log window reading a long log, offscreen: what each
// entry costs the GUI thread, and whether that grows with the table.
//
// The window is shown at the size it opens with and reads N entries (1 000)
// through its own reading chain: every request it sends by its sendPacket
// signal is answered by a stand-in link on the GUI thread, as the serial
// link's replies arrive, at the wire's pace by default: the request's and
// the reply's frames at 10 bits a byte at the serial link's baud rate, plus
// the link's gap before a request (about 37.8 ms an entry; one reply per
// call, with its check byte); the next entry is asked for by the chain
// itself. Between entries the event loop handles whatever the window
// posted, its repaints among them: while rows stream in, the window paints
// them in batches, every two periods of its paint pacer (10 or 11 entries
// a repaint; each repaint costs far more than its rows). The entries vary
// in their texts, and a wider one comes now and then to the end, so the
// columns keep widening.
//
// Beside it, the floor of the same run: the same stand-in link and packets
// into a bare reader that turns each entry into its six texts and keeps
// them, asking for the next entry at once: what any display of the log
// needs before it shows anything. The window's own cost is window - floor.
//
// Timed: R runs (1), each the floor's read and the window's. Figures per
// run are the GUI thread's CPU time (CLOCK_THREAD_CPUTIME_ID) per entry over
// the first and the last W entries (300), their ratio, the same over every W
// entries in turn, the wall time, the longest wait of the chain between two
// replies (how long the GUI thread was held at once) and the repaints of the
// table; and the share of the GUI thread the read takes over the last W
// entries (its CPU time over the wall time), the window's and the floor's;
// then the medians of the runs. These times swing from machine to machine
// and from run to run.
//
// Counted: then the program runs itself again under callgrind (valgrind on
// the PATH), once for the window and once for the floor, both at once;
// callgrind counts the GUI thread's instructions over the first and the last
// W entries only, switched by client requests as those entries are handed
// over. A counted read answers each entry on the next turn of the event loop
// and keeps the window's batches of the wire's pace without the wire's time:
// the paint pacer holds back every repaint, and an entry that the wire
// brings after the window's next repaint (as far apart as the timed reads
// saw them) waits until the window, its held repaint let come, has painted
// the rows before it. So each repaint shows the entries it shows at the
// wire's pace however slowly or unevenly callgrind runs the program, and
// the count does not move with the machine's load.
//
// Goal: the window's own instructions (window - floor, over the last W) at
// most 1 250 000 an entry at the wire's pace, the first W within 1.5 times the
// last.
//
//   bench_logreader [--entries N] [--window W] [--runs R] [--interval MS]
//
// --interval: each reply MS milliseconds after its request (the wire's
// pace); 0 answers on the next turn of the event loop, so that one repaint
// serves many entries and a long log (--entries 100000 --window 10000) reads
// in seconds; counted so, the repaints fall as callgrind's speed lets them.
//
// Ends with "result: <the window's own instructions over the last W entries>
// instr/entry".

#include "benchstats.h"
#include "callgrindrun.h"
#include "commandreport.h"
#include "diagnosticsrecords.h"
#include "frame.h"
#include "masterlogreaderwidget.h"
#include "packettap.h"
#include "paintcounter.h"
#include "paintpacer.h"
#include "serialthreadworker.h"
#include "steadyshot.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define TANDREL_CALLGRIND_TOGGLE() CALLGRIND_TOGGLE_COLLECT
#define TANDREL_CALLGRIND_DUMP(name) CALLGRIND_DUMP_STATS_AT(name)
#else
// Without the header nothing is collected and the count fails.
#define TANDREL_CALLGRIND_TOGGLE() ((void)0)
#define TANDREL_CALLGRIND_DUMP(name) ((void)0)
#endif

#include <algorithm>
#include <cstdio>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

namespace {

// The window's own instructions an entry over the last W entries at the
// wire's pace, at most. About 970 000 now, nearly all of it its repaints
// (about 10 M each, one every 10 or 11 entries); the goal leaves some 30 %
// for other builds and libraries, and work an entry grown by half misses it.
constexpr double OwnInstructionsGoal = 1250000;

QByteArray field(const QByteArray &text, int width)
{
    return text.left(width) + QByteArray(qMax(0, width - text.size()), '\0');
}

// Entry `i` of the log as the master's PT_LOG_FIND_ACK (without the check byte).
QByteArray logEntryReply(int i, int entries)
{
    static const char *const events[] = {"POR", "RADIO_RX_TIMEOUT", "ZONE_ALARM", "USR_MCU1_FAILURE",
                                         "DEVICE_LOST", "BATTERY_LOW", "CONFIG_CHANGED", "TASK_WDT"};
    static const char *const tasks[] = {"Main", "Radio", "Coord", "Uart", "Idle"};
    // Every 997th entry, and the last one, is wider than any before it.
    const bool wider = i % 997 == 996 || i == entries - 1;
    QByteArray event = events[i % 8];
    if (wider)
        event = QByteArray("WIDER_EVENT_").append(QByteArray::number(i)).left(23);
    const quint32 time = 1704067200u + quint32(i) * 17u + (wider ? 86400u * 30u : 0u);
    const quint32 data = event == "USR_MCU1_FAILURE" ? quint32(i % 300) : quint32(i) * 2654435761u;
    QByteArray reply(1, char(PT_LOG_FIND_ACK));
    reply += char(0) + field(event, 23) + char(i & 0xFF) + field(tasks[i % 5], 16);
    const quint16 stack = quint16(200 + i % 1800);
    reply += char(stack & 0xFF) + QByteArray(1, char(stack >> 8)) + char(i % 101);
    for (quint32 value : {time, data})
        for (int b = 0; b < 4; ++b)
            reply += char((value >> (8 * b)) & 0xFF);
    reply += field("Device " + QByteArray::number(i % 250) + " reported " + QByteArray::number(i), 72);
    return reply;
}

// An entry's exchange at the serial link's pace: the request's and the
// reply's frames on the wire at 10 bits a byte, and the link's gap before
// the request.
double wirePaceMs()
{
    const int bytes = buildSerialFrame(0, QByteArray(1, char(PT_LOG_FIND_NEXT))).size()
                      + buildSerialFrame(0, logEntryReply(0, 1)).size();
    return 10000.0 * bytes / SerialThreadWorker::SerialBaudRate + SerialThreadWorker::SendGapMs;
}

// Which of the window's repaints shows an entry at the wire's pace: entry k
// comes (k + 1) paces after the read begins, and while rows stream in the
// window paints every `paintNs` from its paint for the Read button on.
struct WireBatches
{
    qint64 paceNs = 0;
    qint64 paintNs = 0; // 0: not known

    qint64 paintOf(int k) const { return paintNs > 0 ? ((k + 1) * paceNs + paintNs - 1) / paintNs : 0; }
    // Entry k (k == entries: the end of the log) comes after the repaint
    // that shows entry k - 1.
    bool opens(int k) const { return k > 0 && paintOf(k) > paintOf(k - 1); }
};

// Stands in for the link: answers each request of the reading chain on a
// later turn of the event loop, entry after entry, then "no more entries".
// `onAnswer(k)` runs just before entry k is handed over (k == entries: the end).
class LogLink : public QObject
{
public:
    // Replies come `intervalMs` after their request, to the microsecond (0:
    // on the next turn of the event loop).
    LogLink(int entries, double intervalMs) : m_entries(entries), m_intervalNs(qint64(intervalMs * 1e6))
    {
        connect(&m_shot, &SteadyShot::timeout, this, &LogLink::answerDue);
    }

    std::function<void(int)> onAnswer;
    // Runs before onAnswer(k).
    std::function<void(int)> beforeAnswer;
    // Asked as entry k is requested: true holds it back until release(k).
    std::function<bool(int)> holds;

    void request(const QByteArray &data, const ResponseCb &cb)
    {
        const quint8 type = data.isEmpty() ? 0 : quint8(data.at(0));
        if (type == PT_LOG_FIND_FIRST)
            m_next = 0;
        else if (type != PT_LOG_FIND_NEXT)
            return;
        const int index = m_next++;
        std::function<void()> answer = [this, cb, index] {
            if (beforeAnswer)
                beforeAnswer(index);
            if (onAnswer)
                onAnswer(index);
            m_ended = m_ended || index == m_entries;
            const QByteArray reply =
                index < m_entries ? logEntryReply(index, m_entries) : QByteArray(1, char(PT_LOG_FIND_NOT_FOUND));
            cb(PacketTap::packet(reply));
        };
        if (holds && holds(index)) {
            m_held = {index, std::move(answer)};
            return;
        }
        if (m_intervalNs <= 0) {
            QMetaObject::invokeMethod(this, answer, Qt::QueuedConnection);
            return;
        }
        m_due.emplace_back(SteadyShot::nowNs() + m_intervalNs, std::move(answer));
        if (!m_shot.isActive())
            m_shot.start(m_due.front().first);
    }
    // Entry k, held back, is answered on the next turn of the event loop.
    void release(int k)
    {
        if (m_held.second && m_held.first == k)
            QMetaObject::invokeMethod(this, std::exchange(m_held, {}).second, Qt::QueuedConnection);
    }
    // The end of the log has been handed over.
    bool ended() const { return m_ended; }

private:
    void answerDue()
    {
        const std::function<void()> answer = std::move(m_due.front().second);
        m_due.pop_front();
        if (!m_due.empty())
            m_shot.start(m_due.front().first);
        answer();
    }

    int m_entries;
    qint64 m_intervalNs;
    int m_next = 0;
    bool m_ended = false;
    SteadyShot m_shot;
    std::deque<std::pair<qint64, std::function<void()>>> m_due;
    std::pair<int, std::function<void()>> m_held;
};

// The floor: each entry turned into its texts and kept, the next asked for at once.
class BareReader
{
public:
    explicit BareReader(LogLink *link) : m_link(link) {}
    void start() { ask(PT_LOG_FIND_FIRST); }

private:
    void ask(quint8 type)
    {
        m_link->request(QByteArray(1, char(type)), [this](const Packet &reply) {
            if (reply.data.isEmpty() || quint8(reply.data.at(0)) != PT_LOG_FIND_ACK)
                return true;
            ask(PT_LOG_FIND_NEXT);
            t_Log_TROMBEL entry;
            if (logEntryFromReply(reply.data, &entry))
                m_rows.push_back(logEntryTexts(entry));
            return true;
        });
    }

    LogLink *m_link;
    std::vector<QStringList> m_rows;
};

// The table's paints that show new rows: the rows shown by then, and when.
class ShownRows : public QObject
{
public:
    explicit ShownRows(QTableWidget *table) : m_table(table)
    {
        m_clock.start();
        table->viewport()->installEventFilter(this);
    }

    std::function<void(int)> onShown;
    std::vector<int> rows;
    std::vector<qint64> atNs;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        const int shown = m_table->rowCount();
        if (shown == (rows.empty() ? 0 : rows.back()))
            return false;
        rows.push_back(shown);
        atNs.push_back(m_clock.nsecsElapsed());
        if (onShown)
            onShown(shown);
        return false;
    }

private:
    QTableWidget *m_table;
    QElapsedTimer m_clock;
};

// Switches callgrind's collection as entry `k` is handed over (k == entries:
// the end): on over the first and the last `window` entries, each dumped by
// its name as it ends.
void countAt(int k, int entries, int window)
{
    if (k == window) {
        TANDREL_CALLGRIND_TOGGLE();
        TANDREL_CALLGRIND_DUMP("first");
    }
    if (k == entries) {
        TANDREL_CALLGRIND_TOGGLE();
        TANDREL_CALLGRIND_DUMP("last");
    }
    if (k == 0 || k == entries - window)
        TANDREL_CALLGRIND_TOGGLE();
}

struct Read
{
    double firstCpuMs = 0; // over the first `window` entries
    double lastCpuMs = 0;  // over the last `window` entries
    double endCpuMs = 0;   // from "no more entries" until the window has settled
    double wallMs = 0;
    double lastWallMs = 0;   // over the last `window` entries
    double longestGapMs = 0; // between two replies
    std::vector<double> blockUs; // CPU per entry over each run of `window` entries in turn
    int paints = 0;
    bool complete = false;

    // The GUI thread's share the read takes over the last `window` entries, in per cent.
    double lastShare() const { return lastWallMs > 0 ? 100.0 * lastCpuMs / lastWallMs : 0.0; }
};

// Runs the event loop while `link` answers `entries` entries and the end;
// `counted`: callgrind counts the first and the last `window` entries.
Read timedRead(LogLink &link, int entries, int window, const std::function<void()> &start, bool counted = false)
{
    Read read;
    std::vector<double> cpuAt(size_t(entries) + 1, 0.0);
    std::vector<double> wallAt(size_t(entries) + 1, 0.0);
    QElapsedTimer wall;
    qint64 lastNs = 0;
    QEventLoop loop;
    link.onAnswer = [&](int k) {
        cpuAt[size_t(k)] = threadCpuMs();
        const qint64 now = wall.nsecsElapsed();
        wallAt[size_t(k)] = double(now) / 1e6;
        if (k > 0)
            read.longestGapMs = std::max(read.longestGapMs, double(now - lastNs) / 1e6);
        lastNs = now;
        if (counted)
            countAt(k, entries, window);
        if (k == entries)
            QTimer::singleShot(0, &loop, &QEventLoop::quit);
    };
    QTimer::singleShot(3600 * 1000, &loop, &QEventLoop::quit);
    wall.start();
    start();
    loop.exec();
    read.complete = link.ended();
    read.wallMs = double(wall.nsecsElapsed()) / 1e6;
    link.onAnswer = nullptr;
    read.firstCpuMs = cpuAt[size_t(window)] - cpuAt[0];
    read.lastCpuMs = cpuAt[size_t(entries)] - cpuAt[size_t(entries - window)];
    read.lastWallMs = wallAt[size_t(entries)] - wallAt[size_t(entries - window)];
    for (int from = 0; from + window <= entries; from += window)
        read.blockUs.push_back(1000.0 * (cpuAt[size_t(from + window)] - cpuAt[size_t(from)]) / window);
    // Whatever the window put off for its next repaint is done within a
    // second once the stream stops.
    QTest::qWait(1000);
    read.endCpuMs = threadCpuMs() - cpuAt[size_t(entries)];
    return read;
}

void printRead(const char *what, const Read &r, int window)
{
    std::printf("%s: first %d entries %.1f us an entry, last %d %.1f us an entry (last/first %.2f), %.2f %% of the "
                "GUI thread over the last %d (%.2f ms an entry); end of the read %.1f ms; wall %.1f s; longest wait "
                "between two replies %.1f ms\n",
                what, window, 1000.0 * r.firstCpuMs / window, window, 1000.0 * r.lastCpuMs / window,
                r.lastCpuMs / r.firstCpuMs, r.lastShare(), window, r.lastWallMs / window, r.endCpuMs,
                r.wallMs / 1000.0, r.longestGapMs);
    std::printf("    us an entry by run of %d entries:", window);
    for (double us : r.blockUs)
        std::printf(" %.1f", us);
    std::printf("\n");
}

QString cell(QTableWidget *table, int row, int column)
{
    const QTableWidgetItem *item = table->item(row, column);
    return item ? item->text() : QString();
}

Read floorRead(int entries, int window, double intervalMs, bool counted = false)
{
    LogLink link(entries, intervalMs);
    BareReader bare(&link);
    return timedRead(link, entries, window, [&] { bare.start(); }, counted);
}

// How a read of the window goes besides its pace: `batches` known, the
// entries come in the wire's batches (see windowRead); `counted`: callgrind
// counts it.
struct WindowPace
{
    WireBatches batches;
    bool counted = false;
    // Filled in: the paints that showed new rows and when; with `batches`,
    // the repaints let come before the end and how many of them showed only
    // part of a batch.
    std::vector<qint64> shownAtNs;
    int repaints = 0;
    int split = 0;
};

// A period of the paint pacer beyond any read: while it is set, the window
// paints only when repaintHeld() lets it.
constexpr int HeldPeriodMs = 10 * 60 * 1000;

// The window's held repaint, now: as the paint pacer lets it come once its
// interval is over.
void repaintHeld(QWidget *window)
{
    const int period = PaintPacer::period();
    PaintPacer::setPeriod(0);
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(window, &request);
    PaintPacer::setPeriod(period);
}

// The window's repaint interval while rows stream in, from the paints of
// reads at the wire's pace (`shownAtNs` of each): the median time between
// two paints that showed new rows, the last of a read (the end) left out;
// 0 when none was seen.
double paintIntervalMs(const std::vector<std::vector<qint64>> &reads)
{
    std::vector<double> intervals;
    for (const std::vector<qint64> &shownAtNs : reads)
        for (size_t i = 1; i + 1 < shownAtNs.size(); ++i)
            intervals.push_back(double(shownAtNs[i] - shownAtNs[i - 1]) / 1e6);
    return median(intervals);
}

// The window's read by its Read button, printed as `what` unless empty;
// `shown` tells whether every entry is in the table, in place, and the Event
// column fits the widest.
Read windowRead(int entries, int window, double intervalMs, const QString &what, bool *shown,
                WindowPace *pace = nullptr)
{
    *shown = false;
    auto *log = new MasterLogReaderWidget(40, 12345);
    log->show();
    if (!QTest::qWaitForWindowExposed(log)) {
        delete log;
        return Read();
    }
    QTest::qWait(100);
    // The read on opening went nowhere; the read measured is the button's.
    LogLink link(entries, intervalMs);
    QObject::connect(log, &MasterLogReaderWidget::sendPacket, &link, &LogLink::request);
    QTableWidget *table = log->table();
    PaintCounter paints(table->viewport());
    ShownRows batches(table);
    if (pace && pace->batches.paintNs > 0) {
        // The wire's batches whatever the time: the paint pacer holds back
        // every repaint (its period set beyond the read), and an entry that
        // opens a batch is held until the window, its repaint let come, has
        // painted the rows before it. Each entry finds the pacer streaming,
        // as it does at the wire's pace.
        auto *pacer = log->findChild<PaintPacer *>();
        if (!pacer) {
            std::fprintf(stderr, "the window has no paint pacer\n");
            delete log;
            return Read();
        }
        const WireBatches wire = pace->batches;
        link.beforeAnswer = [pacer](int k) {
            if (k > 0)
                pacer->streaming();
        };
        link.holds = [wire, log](int k) {
            if (!wire.opens(k))
                return false;
            QMetaObject::invokeMethod(log, [log] { repaintHeld(log); }, Qt::QueuedConnection);
            return true;
        };
        batches.onShown = [&link, wire, pace, entries](int rows) {
            // What paints after the end leaves the count alone.
            if (link.ended())
                return;
            ++pace->repaints;
            if (rows != entries && !wire.opens(rows))
                ++pace->split;
            link.release(rows);
        };
    }
    Read read = timedRead(
        link, entries, window,
        [&] { QTest::mouseClick(log->findChild<QPushButton *>(QStringLiteral("pbReadLog")), Qt::LeftButton); },
        pace && pace->counted);
    read.paints = paints.count;
    if (pace)
        pace->shownAtNs = batches.atNs;
    if (!what.isEmpty())
        printRead(qPrintable(what), read, window);

    const int rows = table->rowCount();
    t_Log_TROMBEL entry;
    logEntryFromReply(logEntryReply(entries - 1, entries), &entry);
    const QString lastEvent = logEntryTexts(entry).at(MasterLogReaderWidget::EventColumn);
    const bool lastShown = rows == entries && cell(table, rows - 1, MasterLogReaderWidget::EventColumn) == lastEvent;
    const QFontMetrics metrics(table->font());
    const bool fitted = table->columnWidth(MasterLogReaderWidget::EventColumn) > metrics.horizontalAdvance(lastEvent);
    if (!what.isEmpty() || !(lastShown && fitted))
        std::printf("    rows shown %d of %d (last entry %s), the Event column %s its widest entry; %d repaints of "
                    "the table\n",
                    rows, entries, lastShown ? "shown" : "MISSING", fitted ? "fits" : "is NARROWER than",
                    read.paints);
    *shown = read.complete && lastShown && fitted;
    delete log;
    return read;
}

// Entries of the read before the counted one, not counted: it sets up what
// a first read sets up once (fonts, the time zone).
constexpr int WarmUpEntries = 60;

// Under callgrind (`arm`: window or floor): the read before, then the
// counted one, each entry answered on the next turn of the event loop.
// `paintMs`: the window's repaint interval at the wire's pace `intervalMs`;
// given, the window's reads keep the wire's batches, else (`intervalMs` 0)
// its paint pacer keeps to callgrind's time. The window's run prints how many
// of its repaints showed part of a batch; it exits with 1 when a read was
// not whole and with 2 when a batch was split.
int countedRun(const QString &arm, int entries, int window, double intervalMs, int paintMs)
{
    if (arm == QLatin1String("floor")) {
        floorRead(WarmUpEntries, 1, 0);
        return floorRead(entries, window, 0, true).complete ? 0 : 1;
    }
    WindowPace pace;
    if (intervalMs > 0 && paintMs > 0) {
        PaintPacer::setPeriod(HeldPeriodMs);
        // Nor does a round of the read time out while callgrind paints.
        CommandReport::setAnswerTimeout(HeldPeriodMs);
        pace.batches = WireBatches{qint64(intervalMs * 1e6), qint64(paintMs) * 1000000};
    }
    bool shown = false;
    windowRead(WarmUpEntries, 1, 0, QString(), &shown, &pace);
    if (!shown)
        return 1;
    pace.counted = true;
    pace.repaints = 0;
    pace.split = 0;
    windowRead(entries, window, 0, QString(), &shown, &pace);
    if (pace.batches.paintNs > 0)
        std::printf("%d repaints while the entries came in, %d of them showing part of a batch\n", pace.repaints,
                    pace.split);
    else
        std::printf("%d repaints showed new rows\n", int(pace.shownAtNs.size()));
    return !shown ? 1 : pace.split > 0 ? 2 : 0;
}

// Instructions callgrind counted over the first and the last `window`
// entries of one arm's read; `ok` false when the run failed.
struct Counted
{
    double first = 0;
    double last = 0;
    QString said; // what the run printed
    bool ok = false;
};

// Both arms counted at once, each in a run of its own under callgrind; false
// (having said why) when valgrind is missing or a run failed.
bool countArms(int entries, int window, double intervalMs, int paintMs, Counted *windowArm, Counted *floorArm)
{
    QTemporaryDir dir;
    const QStringList options{QStringLiteral("--entries"), QString::number(entries),
                              QStringLiteral("--window"),  QString::number(window),
                              QStringLiteral("--interval"), QString::number(intervalMs, 'f', 3),
                              QStringLiteral("--paint-ms"), QString::number(paintMs)};
    QProcess processes[2];
    const QString arms[2] = {QStringLiteral("window"), QStringLiteral("floor")};
    for (int i = 0; i < 2; ++i) {
        QStringList command = callgrindCommand(dir.filePath(QStringLiteral("callgrind.") + arms[i]),
                                               QStringList{QStringLiteral("--count"), arms[i]} + options);
        if (command.isEmpty()) {
            std::fprintf(stderr, "no valgrind on the PATH: the instructions are not counted\n");
            return false;
        }
        processes[i].setProcessChannelMode(QProcess::ForwardedErrorChannel);
        processes[i].start(command.takeFirst(), command);
    }
    bool ok = true;
    for (int i = 0; i < 2; ++i) {
        Counted &counted = i == 0 ? *windowArm : *floorArm;
        QProcess &process = processes[i];
        const bool ran = process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit;
        counted.said = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
        const QString out = dir.filePath(QStringLiteral("callgrind.") + arms[i]);
        counted.first = callgrindTotal(out + QStringLiteral(".1"), QStringLiteral("first"));
        counted.last = callgrindTotal(out + QStringLiteral(".2"), QStringLiteral("last"));
        counted.ok = ran && process.exitCode() == 0 && counted.first > 0 && counted.last > 0;
        if (!counted.ok) {
            std::fprintf(stderr, "the %s's count failed (exit %d)%s%s\n", qPrintable(arms[i]), process.exitCode(),
                         counted.said.isEmpty() ? "" : ": ", qPrintable(counted.said));
            ok = false;
        }
    }
    return ok;
}
} // namespace

int main(int argc, char **argv)
{
    const int isolated = runIsolated(argv);
    if (isolated >= 0)
        return isolated;
    QApplication app(argc, argv);
    qInstallMessageHandler(discardMessage);
    registerPacketMetaTypes();

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption entriesOption(QStringLiteral("entries"), QStringLiteral("Entries in the log (1000)."),
                                           QStringLiteral("N"), QStringLiteral("1000"));
    const QCommandLineOption windowOption(QStringLiteral("window"),
                                          QStringLiteral("Entries measured at the start and at the end (300)."),
                                          QStringLiteral("W"), QStringLiteral("300"));
    const double wirePace = wirePaceMs();
    const QCommandLineOption intervalOption(
        QStringLiteral("interval"),
        QStringLiteral("Milliseconds from a request to its reply (%1, the wire's pace; 0: on the next turn of the "
                       "event loop).")
            .arg(wirePace, 0, 'f', 2),
        QStringLiteral("ms"), QString::number(wirePace, 'f', 3));
    parser.addOption(entriesOption);
    parser.addOption(windowOption);
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Timed runs (1)."),
                                        QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption countOption(QStringLiteral("count"),
                                         QStringLiteral("(internal) window or floor, under callgrind."),
                                         QStringLiteral("arm"));
    const QCommandLineOption paintOption(QStringLiteral("paint-ms"),
                                         QStringLiteral("(internal) the window's repaint interval while rows stream "
                                                        "in, for the count."),
                                         QStringLiteral("ms"), QStringLiteral("0"));
    parser.addOption(intervalOption);
    parser.addOption(runsOption);
    parser.addOption(countOption);
    parser.addOption(paintOption);
    parser.process(app);
    const int entries = std::max(2, parser.value(entriesOption).toInt());
    const int window = std::clamp(parser.value(windowOption).toInt(), 1, entries / 2);
    const double intervalMs = std::max(0.0, parser.value(intervalOption).toDouble());
    const int runs = std::max(1, parser.value(runsOption).toInt());
    if (parser.isSet(countOption))
        return countedRun(parser.value(countOption), entries, window, intervalMs,
                          parser.value(paintOption).toInt());

    std::printf("event log of %d entries, answered one request at a time on the GUI thread, %s; %d timed runs, "
                "then the instructions counted\n",
                entries,
                intervalMs > 0 ? qPrintable(QStringLiteral("%1 ms after each request%2")
                                                .arg(intervalMs, 0, 'f', 2)
                                                .arg(parser.isSet(intervalOption)
                                                         ? QString()
                                                         : QStringLiteral(" (the wire's pace at %1 baud)")
                                                               .arg(SerialThreadWorker::SerialBaudRate)))
                               : "on the next turn of the event loop",
                runs);

    std::vector<double> first, last, floorLast, ratio, share, floorShare;
    std::vector<std::vector<qint64>> paintsShown;
    for (int run = 1; run <= runs; ++run) {
        const Read floor = floorRead(entries, window, intervalMs);
        printRead(qPrintable(QStringLiteral("run %1, floor (entries decoded into their texts)").arg(run)), floor,
                  window);
        bool shown = false;
        WindowPace pace;
        const Read read =
            windowRead(entries, window, intervalMs, QStringLiteral("run %1, window").arg(run), &shown, &pace);
        if (!shown) {
            std::fprintf(stderr, "the read did not complete as it should\n");
            return 1;
        }
        paintsShown.push_back(pace.shownAtNs);
        first.push_back(1000.0 * read.firstCpuMs / window);
        last.push_back(1000.0 * read.lastCpuMs / window);
        floorLast.push_back(1000.0 * floor.lastCpuMs / window);
        ratio.push_back(read.lastCpuMs / read.firstCpuMs);
        share.push_back(read.lastShare());
        floorShare.push_back(floor.lastShare());
    }
    std::printf("timed, median of %d runs: window %.1f us an entry over the first %d entries, %.1f over the last %d "
                "(last/first %.2f); floor %.1f over the last, the window's own cost %.1f us an entry\n",
                runs, median(first), window, median(last), window, median(ratio), median(floorLast),
                median(last) - median(floorLast));
    std::printf("the GUI thread's share over the last %d entries, medians: window %.2f %%, floor %.2f %%, the "
                "window's own %.2f %%\n",
                window, median(share), median(floorShare), median(share) - median(floorShare));

    // The count keeps the window's batches at this pace: its repaints as far
    // apart as in the timed reads, in whole periods of the paint pacer.
    int paintMs = 0;
    if (intervalMs > 0) {
        const double seenMs = paintIntervalMs(paintsShown);
        paintMs = qRound(seenMs / PaintPacer::period()) * PaintPacer::period();
        if (paintMs <= 0) {
            std::fprintf(stderr, "the window's repaints while rows stream in were not seen: a longer read "
                                 "(--entries) shows them\n");
            return 1;
        }
        std::printf("counted by callgrind, the GUI thread's instructions, each entry answered on the next turn of "
                    "the event loop and the window's repaints %d ms of the wire's pace apart (%.1f entries each), "
                    "as it painted every %.0f ms in the timed reads\n",
                    paintMs, paintMs / intervalMs, seenMs);
    } else {
        std::printf("counted by callgrind, the GUI thread's instructions, the window's repaints falling as "
                    "callgrind's speed lets them\n");
    }
    std::fflush(stdout);
    Counted counted, floorCounted;
    if (!countArms(entries, window, intervalMs, paintMs, &counted, &floorCounted))
        return 1;
    if (!counted.said.isEmpty())
        std::printf("    %s\n", qPrintable(counted.said));
    for (const auto &arm : {std::make_pair("floor (entries decoded into their texts)", &floorCounted),
                            std::make_pair("window", &counted)})
        std::printf("    %s: first %d entries %.0f instr/entry, last %d %.0f instr/entry (last/first %.2f)\n",
                    arm.first, window, arm.second->first / window, window, arm.second->last / window,
                    arm.second->last / arm.second->first);
    const double ownFirst = (counted.first - floorCounted.first) / window;
    const double ownLast = (counted.last - floorCounted.last) / window;
    std::printf("the window's own instructions (window - floor): first %d entries %.0f an entry, last %d %.0f an "
                "entry (last/first %.2f); goal at the wire's pace: the last at most %.0f (%s), the first within "
                "1.5x of the last (%s)\n",
                window, ownFirst, window, ownLast, ownLast / ownFirst, OwnInstructionsGoal,
                ownLast <= OwnInstructionsGoal ? "met" : "MISSED", ownFirst <= 1.5 * ownLast ? "met" : "MISSED");
    std::printf("result: %.0f instr/entry\n", ownLast);
    return 0;
}
