// The log capture of the test programs: lines of every thread, captures that
// begin and end while other threads log, nested captures and what they pass on.
#include "messagecapture.h"

#include <QScopeGuard>
#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Threads that log numbered debug lines until they are stopped.
class Loggers
{
public:
    explicit Loggers(int count)
        : m_count(count)
    {
        for (int i = 0; i < count; ++i)
            m_threads.emplace_back([this, i] {
                for (int n = 0; !m_stop.load(); ++n) {
                    qDebug("thread %d line %d", i, n);
                    m_logged.fetch_add(1);
                }
            });
    }
    ~Loggers() { stop(); }
    void stop()
    {
        m_stop = true;
        for (std::thread &thread : m_threads)
            if (thread.joinable())
                thread.join();
    }
    // Returns once the threads logged `lines` lines begun after the call (a
    // thread may be inside a line begun before).
    void waitFor(int lines) const
    {
        const int until = m_logged.load() + m_count + lines;
        while (m_logged.load() < until)
            std::this_thread::yield();
    }

private:
    const int m_count;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_logged{0};
    std::vector<std::thread> m_threads;
};

} // namespace

class MessageCaptureTest : public QObject
{
    Q_OBJECT
private slots:
    // Lines logged at once by several threads are all kept, each whole.
    void everyThreadsLinesAreKept()
    {
        constexpr int Threads = 4;
        constexpr int Lines = 500;
        MessageCapture log;
        std::vector<std::thread> threads;
        for (int i = 0; i < Threads; ++i)
            threads.emplace_back([i] {
                for (int n = 0; n < Lines; ++n)
                    qDebug("thread %d line %d", i, n);
            });
        for (std::thread &thread : threads)
            thread.join();
        const QStringList lines = log.lines();
        QCOMPARE(lines.size(), Threads * Lines);
        for (int i = 0; i < Threads; ++i)
            QCOMPARE(log.matching(QStringLiteral("^thread %1 line \\d+$").arg(i)).size(), Lines);
        QCOMPARE(log.count(QStringLiteral("thread 3 line 499")), 1);
    }

    // Captures begin and end, one after the other, while threads log without
    // a pause: each keeps lines while it lives, and once it ended, or its
    // watcher was replaced, that watcher is called no more.
    void capturesComeAndGoWhileThreadsLog()
    {
        // Between captures the lines go nowhere.
        const QtMessageHandler testLog =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
        const auto restore = qScopeGuard([testLog] { qInstallMessageHandler(testLog); });
        Loggers loggers(3);
        for (int round = 0; round < 100; ++round) {
            std::atomic<int> watched{0};
            {
                MessageCapture log;
                log.setWatcher([&watched](const QString &) { watched.fetch_add(1); });
                loggers.waitFor(3);
                if (round % 2) {
                    log.setWatcher(nullptr);
                    const int seen = watched.load();
                    loggers.waitFor(3);
                    QCOMPARE(watched.load(), seen);
                }
                const QStringList lines = log.lines();
                QVERIFY(lines.size() >= 3);
                QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^thread \\d line \\d+$"))).size(), lines.size());
            }
            const int seen = watched.load();
            loggers.waitFor(3);
            QCOMPARE(watched.load(), seen);
        }
    }

    // A capture inside another: the inner one sees each line first and hands
    // on what it passes; once it ended the outer one captures as before.
    void nestedCaptures_data()
    {
        QTest::addColumn<int>("innerKept");
        QTest::addColumn<int>("innerPassedOn");
        QTest::addColumn<QStringList>("inner");
        QTest::addColumn<QStringList>("outer");
        const int warnings = int(MessageCapture::of(QtWarningMsg));
        const int every = int(MessageCapture::Every);
        QTest::newRow("inner keeps all, passes none") << every << 0 << QStringList{"debug", "warning"} << QStringList{};
        QTest::newRow("inner keeps all, passes all")
            << every << every << QStringList{"debug", "warning"} << QStringList{"debug", "warning"};
        QTest::newRow("inner keeps warnings, passes all")
            << warnings << every << QStringList{"warning"} << QStringList{"debug", "warning"};
        QTest::newRow("inner keeps all, passes warnings")
            << every << warnings << QStringList{"debug", "warning"} << QStringList{"warning"};
    }
    void nestedCaptures()
    {
        QFETCH(int, innerKept);
        QFETCH(int, innerPassedOn);
        QFETCH(QStringList, inner);
        QFETCH(QStringList, outer);
        MessageCapture outerLog;
        {
            MessageCapture innerLog{MessageCapture::Types(innerKept), MessageCapture::Types(innerPassedOn)};
            std::thread([] {
                qDebug("debug");
                qWarning("warning");
            }).join();
            QCOMPARE(innerLog.lines(), inner);
        }
        qWarning("after");
        QCOMPARE(outerLog.lines(), outer + QStringList{"after"});
    }

    // Lines passed on reach the handler the capture found: here the test
    // run's own, which fails the test if an ignored line does not come.
    void linesPassedOnReachTheTestLog()
    {
        QTest::ignoreMessage(QtWarningMsg, "passed on");
        MessageCapture log(MessageCapture::Every, MessageCapture::of(QtWarningMsg));
        qDebug("kept only");
        qWarning("passed on");
        QCOMPARE(log.lines(), (QStringList{"kept only", "passed on"}));
    }
};

QTEST_GUILESS_MAIN(MessageCaptureTest)
#include "tst_messagecapture.moc"
