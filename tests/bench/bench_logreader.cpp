// The master's event-log window reading a long log, offscreen: what each
// entry costs the GUI thread, and whether that grows with the table.
//
// The window is shown at the size it opens with and reads N entries (3 000)
// through its own reading chain: every request it sends by its sendPacket
// signal is answered by a stand-in link on the GUI thread, as the serial
// link's replies arrive, at the wire's pace by default: the request's and
// the reply's frames at 10 bits a byte at the serial link's baud rate, plus
// the link's gap before a request (about 37.8 ms an entry; one reply per
// call, with its check byte); the next entry is asked for by the chain
// itself. Between entries the event loop handles whatever the window
// posted, its repaints among them. The entries vary in their texts, and a
// wider one comes now and then to the end, so the columns keep widening.
//
// Beside it, the floor of the same run: the same stand-in link and packets
// into a bare reader that turns each entry into its six texts and keeps
// them, asking for the next entry at once: what any display of the log
// needs before it shows anything. The window's own cost is window - floor.
//
// Figures per run are the GUI thread's CPU time (CLOCK_THREAD_CPUTIME_ID) per
// entry over the first and the last W entries (1 000), their ratio, the same
// over every W entries in turn, the wall time, the longest wait of the chain
// between two replies (how long the GUI thread was held at once) and the
// repaints of the table; and the share of the GUI thread the read takes over
// the last W entries (its CPU time over the wall time), the window's and the
// floor's; then the medians of the runs. Goal: the window's own cost
// (window - floor, the medians over the last W) at most 300 us an entry at
// the wire's pace, the first W within 1.5 times the last.
//
//   bench_logreader [--entries N] [--window W] [--runs R] [--interval MS]
//
// --interval: each reply MS milliseconds after its request (the wire's
// pace); 0 answers on the next turn of the event loop, so that one repaint
// serves many entries and a long log (--entries 100000 --window 10000) reads
// in seconds.
//
// Ends with "result: <the window's own cost over the last W entries> us an
// entry".

#include "benchstats.h"
#include "diagnosticsrecords.h"
#include "frame.h"
#include "masterlogreaderwidget.h"
#include "packettap.h"
#include "paintcounter.h"
#include "serialthreadworker.h"
#include "steadyshot.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

namespace {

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

    void request(const QByteArray &data, const ResponseCb &cb)
    {
        const quint8 type = data.isEmpty() ? 0 : quint8(data.at(0));
        if (type == PT_LOG_FIND_FIRST)
            m_next = 0;
        else if (type != PT_LOG_FIND_NEXT)
            return;
        const int index = m_next++;
        const auto answer = [this, cb, index] {
            if (onAnswer)
                onAnswer(index);
            m_ended = m_ended || index == m_entries;
            const QByteArray reply =
                index < m_entries ? logEntryReply(index, m_entries) : QByteArray(1, char(PT_LOG_FIND_NOT_FOUND));
            cb(PacketTap::packet(reply));
        };
        if (m_intervalNs <= 0) {
            QMetaObject::invokeMethod(this, answer, Qt::QueuedConnection);
            return;
        }
        m_due.emplace_back(SteadyShot::nowNs() + m_intervalNs, answer);
        if (!m_shot.isActive())
            m_shot.start(m_due.front().first);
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

// Runs the event loop while `link` answers `entries` entries and the end.
Read timedRead(LogLink &link, int entries, int window, const std::function<void()> &start)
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

Read floorRead(int entries, int window, double intervalMs)
{
    LogLink link(entries, intervalMs);
    BareReader bare(&link);
    return timedRead(link, entries, window, [&] { bare.start(); });
}

// The window's read by its Read button, printed as `what`; `shown` tells
// whether every entry is in the table, in place, and the Event column fits
// the widest.
Read windowRead(int entries, int window, double intervalMs, const QString &what, bool *shown)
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
    Read read = timedRead(link, entries, window, [&] {
        QTest::mouseClick(log->findChild<QPushButton *>(QStringLiteral("pbReadLog")), Qt::LeftButton);
    });
    read.paints = paints.count;
    printRead(qPrintable(what), read, window);

    const int rows = table->rowCount();
    t_Log_TROMBEL entry;
    logEntryFromReply(logEntryReply(entries - 1, entries), &entry);
    const QString lastEvent = logEntryTexts(entry).at(MasterLogReaderWidget::EventColumn);
    const bool lastShown = rows == entries && cell(table, rows - 1, MasterLogReaderWidget::EventColumn) == lastEvent;
    const QFontMetrics metrics(table->font());
    const bool fitted = table->columnWidth(MasterLogReaderWidget::EventColumn) > metrics.horizontalAdvance(lastEvent);
    std::printf("    rows shown %d of %d (last entry %s), the Event column %s its widest entry; %d repaints of the "
                "table\n",
                rows, entries, lastShown ? "shown" : "MISSING", fitted ? "fits" : "is NARROWER than", read.paints);
    *shown = read.complete && lastShown && fitted;
    delete log;
    return read;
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
    const QCommandLineOption entriesOption(QStringLiteral("entries"), QStringLiteral("Entries in the log (3000)."),
                                           QStringLiteral("N"), QStringLiteral("3000"));
    const QCommandLineOption windowOption(QStringLiteral("window"),
                                          QStringLiteral("Entries measured at the start and at the end (1000)."),
                                          QStringLiteral("W"), QStringLiteral("1000"));
    const double wirePace = wirePaceMs();
    const QCommandLineOption intervalOption(
        QStringLiteral("interval"),
        QStringLiteral("Milliseconds from a request to its reply (%1, the wire's pace; 0: on the next turn of the "
                       "event loop).")
            .arg(wirePace, 0, 'f', 2),
        QStringLiteral("ms"), QString::number(wirePace, 'f', 3));
    parser.addOption(entriesOption);
    parser.addOption(windowOption);
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Measured runs (3)."),
                                        QStringLiteral("n"), QStringLiteral("3"));
    parser.addOption(intervalOption);
    parser.addOption(runsOption);
    parser.process(app);
    const int entries = std::max(2, parser.value(entriesOption).toInt());
    const int window = std::clamp(parser.value(windowOption).toInt(), 1, entries / 2);
    const double intervalMs = std::max(0.0, parser.value(intervalOption).toDouble());
    const int runs = std::max(1, parser.value(runsOption).toInt());

    std::printf("event log of %d entries, answered one request at a time on the GUI thread, %s, %d runs\n", entries,
                intervalMs > 0 ? qPrintable(QStringLiteral("%1 ms after each request%2")
                                                .arg(intervalMs, 0, 'f', 2)
                                                .arg(parser.isSet(intervalOption)
                                                         ? QString()
                                                         : QStringLiteral(" (the wire's pace at %1 baud)")
                                                               .arg(SerialThreadWorker::SerialBaudRate)))
                               : "on the next turn of the event loop",
                runs);
    std::vector<double> first, last, floorLast, ratio, share, floorShare;
    for (int run = 1; run <= runs; ++run) {
        const Read floor = floorRead(entries, window, intervalMs);
        printRead(qPrintable(QStringLiteral("run %1, floor (entries decoded into their texts)").arg(run)), floor,
                  window);
        bool shown = false;
        const Read read = windowRead(entries, window, intervalMs, QStringLiteral("run %1, window").arg(run), &shown);
        if (!shown) {
            std::fprintf(stderr, "the read did not complete as it should\n");
            return 1;
        }
        first.push_back(1000.0 * read.firstCpuMs / window);
        last.push_back(1000.0 * read.lastCpuMs / window);
        floorLast.push_back(1000.0 * floor.lastCpuMs / window);
        ratio.push_back(read.lastCpuMs / read.firstCpuMs);
        share.push_back(read.lastShare());
        floorShare.push_back(floor.lastShare());
    }
    std::printf("median of %d runs: window %.1f us an entry over the first %d entries, %.1f over the last %d "
                "(last/first %.2f); floor %.1f over the last, the window's own cost %.1f us an entry; "
                "goal: the window's own at most 300 us an entry at the wire's pace, first within 1.5x of the last\n",
                runs, median(first), window, median(last), window, median(ratio), median(floorLast),
                median(last) - median(floorLast));
    std::printf("the GUI thread's share over the last %d entries, medians: window %.2f %%, floor %.2f %%, the "
                "window's own %.2f %%\n",
                window, median(share), median(floorShare), median(share) - median(floorShare));
    std::printf("result: %.1f us an entry\n", median(last) - median(floorLast));
    return 0;
}
