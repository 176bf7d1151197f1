// The end of a measurement session while values wait that no file takes:
// the session collector in its thread as the main window runs it, the
// question answered through the message-box and file-dialog hooks.

#include "appglobals.h"
#include "collectorrig.h"
#include "collectorsession.h"
#include "messagecapture.h"
#include "notices.h"
#include "statusfeed.h"
#include "testsupport.h"

#include <QApplication>
#include <QMainWindow>
#include <QSocketNotifier>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <cstring>

#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr uint LimitedSerial = 9001;
const QStringList LimitedFields{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")};

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// This program run as a helper (--limited SIZE BURST): a session as the
// window runs it, with its notices and status bar, in a process whose files
// may not grow past SIZE bytes once the session file is open; then BURST
// values at once and a value each 20 ms. Prints each box ("box KIND TEXT"),
// each text told ("told TEXT", a standing box's new text among them), each
// status line ("status TEXT"), "lost REASON" and "again" as the collector
// tells them. Reads commands: "lift" ends the limit, "end" ends
// the session and the program ("handed N" values per field, then "ended
// UNRECORDED").
int limitedSession(int argc, char **argv);

// A session in a window whose values 6 to 10 wait: 1 to 5 are recorded,
// then the session file's folder is replaced by a file.
class WaitingValues
{
public:
    WaitingValues() : collector(new DeviceInfoCollector), session(new CollectorSession(collector, window.statusBar()))
    {
        window.show();
        session->setWaitInterval(20);
    }
    ~WaitingValues()
    {
        delete session;
        delete collector;
        QFile::remove(folder());
    }
    WaitingValues(const WaitingValues &) = delete;
    WaitingValues &operator=(const WaitingValues &) = delete;

    // False when a step does not come.
    bool start()
    {
        QSignalSpy opened(collector, &DeviceInfoCollector::connectionNameChanged);
        QSignalSpy lost(collector, &DeviceInfoCollector::sessionFileLost);
        session->begin();
        if (!opened.wait(10000))
            return false;
        collector->appendDevice(4, 1001);
        for (int i = 1; i <= 5; ++i)
            collector->appendValue(QStringLiteral("a"), 1001, double(i));
        {
            Reader reader(sessionPath());
            if (!QTest::qWaitFor([&] { return reader.count(QStringLiteral("a")) == 5; }, 10000))
                return false;
        }
        if (!QDir(folder()).removeRecursively() || !writeFile(folder(), "in the way"))
            return false;
        for (int i = 6; i <= 10; ++i)
            collector->appendValue(QStringLiteral("a"), 1001, double(i));
        return QTest::qWaitFor([&] { return !lost.isEmpty() && collector->unrecordedValues() == 5; }, 10000);
    }
    static QString folder() { return QFileInfo(sessionPath()).path(); }

    QMainWindow window;
    DeviceInfoCollector *collector;
    CollectorSession *session;
};

// The notices that said something good.
QStringList informationTold(const MessageBoxRecorder &boxes)
{
    QStringList said;
    for (const UiSeams::MessageBoxRequest &box : boxes.requests()) {
        if (box.kind == UiSeams::MessageBoxRequest::Information)
            said << box.text;
    }
    return said;
}

int limitedSession(int argc, char **argv)
{
    QApplication app(argc, argv);
    const qint64 size = app.arguments().value(2).toLongLong();
    const int burst = app.arguments().value(3).toInt();
    registerDeviceModelNames();
    setStoredChoice(QVariantMap{{QStringLiteral("4:%1").arg(LimitedSerial), LimitedFields}});
    UiSeams::setMessageBoxHook([](const UiSeams::MessageBoxRequest &request) {
        say(QStringLiteral("box %1 %2").arg(request.kind).arg(request.text.simplified()));
        // A notice stands as a box the technician leaves open.
        return request.modal || request.awaitsAnswer ? MessageBoxRecorder::defaultAnswer(request)
                                                     : UiSeams::KeepOpen;
    });
    QMainWindow window;
    window.show();
    QObject::connect(window.statusBar(), &QStatusBar::messageChanged, [](const QString &text) {
        if (!text.isEmpty())
            say(QStringLiteral("status ") + text);
    });
    QObject::connect(StatusFeed::instance(), &StatusFeed::told,
                     [](const QString &text) { say(QStringLiteral("told ") + text); });
    auto *collector = new DeviceInfoCollector;
    CollectorSession session(collector, window.statusBar());
    QObject::connect(collector, &DeviceInfoCollector::sessionFileLost, &app,
                     [](const QString &, const QString &reason) {
                         say(reason.isEmpty() ? QStringLiteral("again") : QStringLiteral("lost ") + reason);
                     });
    int handed = 0;
    const auto hand = [&] {
        ++handed;
        for (const QString &field : LimitedFields)
            collector->appendValue(field, LimitedSerial, double(handed));
    };
    QTimer trickle;
    QObject::connect(&trickle, &QTimer::timeout, hand);
    bool limited = false;
    QObject::connect(collector, &DeviceInfoCollector::connectionNameChanged, &app, [&](const QString &name) {
        // The first file only: the new ones after a loss say so too.
        if (name.isEmpty() || limited)
            return;
        limited = true;
        say(QStringLiteral("open ") + name);
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = rlim_t(size);
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            say(QStringLiteral("no limit"));
        for (int i = 0; i < burst; ++i)
            hand();
        trickle.start(20);
    });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char line[64] = {};
        const ssize_t got = ::read(STDIN_FILENO, line, sizeof line - 1);
        if (got > 0 && !std::strncmp(line, "lift", 4)) {
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = limit.rlim_max;
            say(setrlimit(RLIMIT_FSIZE, &limit) == 0 ? QStringLiteral("lifted") : QStringLiteral("no lift"));
            return;
        }
        trickle.stop();
        input.setEnabled(false);
        say(QStringLiteral("handed %1").arg(handed));
        session.end();
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    });
    session.begin();
    collector->appendDevice(4, LimitedSerial);
    const int code = app.exec();
    session.endNow();
    say(QStringLiteral("ended %1").arg(collector->unrecordedValues()));
    delete collector;
    return code;
}

} // namespace

class CollectorSessionTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { registerDeviceModelNames(); }

    void init()
    {
        removeDatabaseFiles(sessionPath());
        setStoredChoice(QVariantMap{{QStringLiteral("4:1001"), QStringList{QStringLiteral("a")}}});
    }

    // Values 1 to 5 recorded, then the folder replaced by a file and 6 to 10
    // handed over: they wait. Ending the session (a disconnect, or the
    // window's close) asks how many, why, and what to do; waiting is the
    // default. Nothing goes without that answer. Once they are recorded,
    // into the chosen file (added to the rows of one that exists, so the
    // dialog does not offer to replace it) or the session file, that is
    // said, and the end goes on.
    void endWithValuesWaiting_data()
    {
        QTest::addColumn<int>("answer"); // 0 record into a file, 1 go on without them, 2 wait
        QTest::addColumn<bool>("closing");
        QTest::addColumn<bool>("existing"); // the chosen file holds a row already
        QTest::newRow("disconnect, record into a file") << 0 << false << false;
        QTest::newRow("disconnect, record into a file that exists") << 0 << false << true;
        QTest::newRow("disconnect, go on without them") << 1 << false << false;
        QTest::newRow("disconnect, wait") << 2 << false << false;
        QTest::newRow("close, record into a file") << 0 << true << false;
        QTest::newRow("close, go on without them") << 1 << true << false;
        QTest::newRow("close, wait") << 2 << true << false;
    }
    void endWithValuesWaiting()
    {
        QFETCH(int, answer);
        QFETCH(bool, closing);
        QFETCH(bool, existing);
        const QString path = sessionPath();
        const QString folder = WaitingValues::folder();
        MessageBoxRecorder boxes;
        WaitingValues waiting;
        QMainWindow &window = waiting.window;
        DeviceInfoCollector *collector = waiting.collector;
        CollectorSession *session = waiting.session;
        QVERIFY(waiting.start());
        QTRY_COMPARE(boxes.count(), 1); // the loss told
        boxes.clear();

        QTemporaryDir chosen;
        const QString chosenPath = chosen.filePath(QStringLiteral("kept.sqlite"));
        if (existing) {
            Reader earlier(chosenPath, true);
            QVERIFY(earlier.exec(QStringLiteral("CREATE TABLE a (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                                "device INTEGER, value REAL, created TEXT)")));
            QVERIFY(earlier.exec(QStringLiteral("INSERT INTO a (device, value, created) "
                                                "VALUES (1001, 99, '2024-01-31 23:59:59.123')")));
        }
        FileDialogScript files;
        files.answer(chosenPath);
        boxes.answer(answer);
        const bool ended = closing ? session->mayEnd(&window) : session->end();
        QCOMPARE(boxes.count(), 1);
        const UiSeams::MessageBoxRequest asked = boxes.last();
        QCOMPARE(asked.kind, UiSeams::MessageBoxRequest::Choice);
        QVERIFY2(asked.text.contains(QLatin1String("Measurement values not recorded yet: 5.")), qPrintable(asked.text));
        QVERIFY2(asked.text.contains(QDir::toNativeSeparators(path)), qPrintable(asked.text));
        QCOMPARE(asked.choices.size(), 3);
        QCOMPARE(asked.defaultChoice, 2);
        QCOMPARE(asked.escapeChoice, 2);
        // The window's close asks before it goes on; the end that follows the
        // master's asks without waiting, and goes on once it is answered.
        QCOMPARE(asked.awaitsAnswer, !closing);
        QCOMPARE(ended, closing && answer == 1);
        QTRY_COMPARE(files.requests().size(), answer == 0 ? 1 : 0);
        if (answer == 0)
            QVERIFY(!files.requests().first().confirmOverwrite);
        if (closing && answer == 1) {
            // The window's close goes on and ends the session, without asking again.
            QVERIFY(session->end());
            QCOMPARE(boxes.count(), 1);
        }

        if (answer == 1) {
            QTRY_VERIFY(!session->isRunning());
            QCOMPARE(collector->unrecordedValues(), 0);
        } else {
            QVERIFY(session->isRunning());
            QVERIFY(window.isVisible());
            if (answer == 2)
                QVERIFY(QFile::remove(folder)); // the folder can be made again
            if (closing) {
                QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 10000 * Slowdown);
                QVERIFY(session->end());
            }
            QTRY_VERIFY_WITH_TIMEOUT(!session->isRunning(), 10000 * Slowdown);
        }
        QCOMPARE(collector->unrecordedValues(), 0);
        const QStringList said = informationTold(boxes);
        if (answer == 1) {
            QCOMPARE(said, QStringList());
        } else {
            const QString into = QDir::toNativeSeparators(answer == 0 ? chosenPath : path);
            QCOMPARE(said, QStringList{QStringLiteral("The measurement values that waited are recorded into %1: 5.")
                                           .arg(into)});
        }
        if (answer == 0) {
            Reader reader(chosenPath);
            QList<QVariantList> values{{6.0}, {7.0}, {8.0}, {9.0}, {10.0}};
            if (existing)
                values.prepend({99.0});
            QCOMPARE(reader.rows(QStringLiteral("SELECT value FROM a ORDER BY id")), values);
            QCOMPARE(reader.rows(QStringLiteral("SELECT type, serial FROM Device")), (QList<QVariantList>{{4, 1001}}));
            QCOMPARE(reader.rows(QStringLiteral("SELECT device, name FROM UsedField")),
                     (QList<QVariantList>{{1001, "a"}}));
            QVERIFY(reader.count(QStringLiteral("DeviceType")) > 0);
        }
        if (answer == 2) {
            Reader reader(path);
            QCOMPARE(reader.rows(QStringLiteral("SELECT value FROM a WHERE value IS NOT NULL ORDER BY id")),
                     (QList<QVariantList>{{6.0}, {7.0}, {8.0}, {9.0}, {10.0}}));
        }
    }

    // The chosen file does not take the values (its folder is a file): the
    // question comes again, saying why, and its answer counts as the
    // first one's would.
    void chosenFileFails_data()
    {
        QTest::addColumn<int>("answer"); // the second answer
        QTest::newRow("record into another file") << 0;
        QTest::newRow("go on without them") << 1;
        QTest::newRow("wait") << 2;
    }
    void chosenFileFails()
    {
        QFETCH(int, answer);
        MessageBoxRecorder boxes;
        WaitingValues waiting;
        QVERIFY(waiting.start());
        QTRY_COMPARE(boxes.count(), 1); // the loss told
        QTemporaryDir chosen;
        QVERIFY(writeFile(chosen.filePath(QStringLiteral("folder")), "a file"));
        const QString failing = chosen.filePath(QStringLiteral("folder/kept.sqlite"));
        const QString other = chosen.filePath(QStringLiteral("other.sqlite"));
        FileDialogScript files;
        files.answer(failing).answer(other);
        boxes.clear();
        boxes.answer(0).answer(answer);
        MessageCapture log;
        QVERIFY(!waiting.session->end());
        QTRY_VERIFY(boxes.count() >= 2);
        const UiSeams::MessageBoxRequest again = boxes.requests().at(1);
        QCOMPARE(again.kind, UiSeams::MessageBoxRequest::Choice);
        QVERIFY2(again.text.startsWith(QStringLiteral("The measurement values that wait are not recorded into %1: ")
                                           .arg(QDir::toNativeSeparators(failing))),
                 qPrintable(again.text));
        QVERIFY2(again.text.contains(QLatin1String("Measurement values not recorded yet: 5.")), qPrintable(again.text));
        if (answer == 2)
            QVERIFY(QFile::remove(WaitingValues::folder()));
        QTRY_VERIFY_WITH_TIMEOUT(!waiting.session->isRunning(), 10000 * Slowdown);
        QCOMPARE(files.requests().size(), answer == 0 ? 2 : 1);
        QCOMPARE(waiting.collector->unrecordedValues(), 0);
        const QList<QVariantList> values{{6.0}, {7.0}, {8.0}, {9.0}, {10.0}};
        if (answer == 0)
            QCOMPARE(Reader(other).rows(QStringLiteral("SELECT value FROM a ORDER BY id")), values);
        if (answer == 1)
            QCOMPARE(log.matching(QStringLiteral("^Measurement values dropped at the session's end: 5 waiting")).size(), 1);
        if (answer == 2)
            QCOMPARE(Reader(sessionPath()).rows(QStringLiteral("SELECT value FROM a WHERE value IS NOT NULL ORDER BY id")),
                     values);
        QCOMPARE(informationTold(boxes).size(), answer == 1 ? 0 : 1);
    }

    // The end that follows the master's asks without waiting: the session
    // goes on while the question is open. Should the master come back (the
    // session begins again) or the window go (the session ends at once),
    // the question closes unanswered and nothing it offered is done.
    void endQuestionClosesWhenItsEndIsCalledOff_data()
    {
        QTest::addColumn<bool>("back"); // else ended at once
        QTest::newRow("the master comes back") << true;
        QTest::newRow("ended at once") << false;
    }
    void endQuestionClosesWhenItsEndIsCalledOff()
    {
        QFETCH(bool, back);
        MessageBoxRecorder boxes;
        WaitingValues waiting;
        QVERIFY(waiting.start());
        QTRY_COMPARE(boxes.count(), 1); // the loss told
        boxes.clear();
        boxes.holdQuestions();
        FileDialogScript files;
        QVERIFY(!waiting.session->end());
        QCOMPARE(Notices::Question::open().size(), 1);
        const QPointer<Notices::Question> question = Notices::Question::open().first();
        QVERIFY(waiting.session->isRunning());
        if (back)
            waiting.session->begin();
        else
            waiting.session->endNow();
        QVERIFY(Notices::Question::open().isEmpty());
        QTRY_VERIFY(!question);
        QCOMPARE(waiting.session->isRunning(), back);
        QCOMPARE(files.requests().size(), 0);
        QCOMPARE(informationTold(boxes), QStringList());
        if (back) {
            // The values still wait: the next end asks again.
            QCOMPARE(waiting.collector->unrecordedValues(), 5);
            QVERIFY(!waiting.session->end());
            QCOMPARE(boxes.count(), 2);
            QCOMPARE(Notices::Question::open().size(), 1);
            waiting.session->endNow();
            QVERIFY(Notices::Question::open().isEmpty());
        }
    }

    // A way out put off until the values are recorded (a restart) outlives a
    // disconnect and a new session of the same collector (the master came
    // back): it comes once the values are recorded, and once only.
    void wayOutPutOffOutlivesANewSession()
    {
        MessageBoxRecorder boxes;
        WaitingValues waiting;
        QVERIFY(waiting.start());
        QTRY_COMPARE(boxes.count(), 1); // the loss told
        boxes.clear();
        int left = 0;
        boxes.answer(2); // wait
        QVERIFY(!waiting.session->mayLeave([&left] { ++left; }));
        boxes.answer(2); // the disconnect asks too: wait
        QVERIFY(!waiting.session->end());
        QCOMPARE(boxes.count(), 2);
        waiting.session->begin();
        QVERIFY(waiting.session->isRunning());
        QVERIFY(QFile::remove(WaitingValues::folder())); // the folder can be made again
        QTRY_COMPARE_WITH_TIMEOUT(left, 1, 10000 * Slowdown);
        QCOMPARE(waiting.collector->unrecordedValues(), 0);
        QVERIFY(waiting.session->isRunning()); // the new session goes on
        QCoreApplication::processEvents();
        QCOMPARE(left, 1);
        QVERIFY(waiting.session->end());
        QCOMPARE(left, 1);
    }

    // A program whose files may not grow past 300 000 bytes, with far more
    // values waiting than a file holds: each new session file takes a part
    // and then fails. The failure is told once, in one box; new files come
    // at a growing interval, not one a second; once the limit goes, every
    // value is recorded and that is said once.
    void sizeLimitTellsOnce()
    {
        QProcess helper;
        helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        helper.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--limited"), QStringLiteral("300000"), QStringLiteral("20000")});
        QVERIFY(helper.waitForStarted());
        QStringList lines;
        const auto waitFor = [&](const QString &prefix, int ms) {
            QElapsedTimer clock;
            clock.start();
            for (;;) {
                while (helper.canReadLine()) {
                    lines << QString::fromUtf8(helper.readLine()).trimmed();
                    if (lines.last().startsWith(prefix))
                        return true;
                }
                if (clock.elapsed() >= ms || !helper.waitForReadyRead(int(qMax<qint64>(1, ms - clock.elapsed()))))
                    return false;
            }
        };
        const auto matching = [&lines](const QString &prefix) {
            QStringList found;
            for (const QString &line : qAsConst(lines)) {
                if (line.startsWith(prefix))
                    found << line;
            }
            return found;
        };
        const QString folder = QFileInfo(sessionPath()).path();
        const auto asideFiles = [&folder] {
            return QDir(folder).entryList({QStringLiteral("session-unwritable-*.sqlite")}, QDir::Files);
        };
        QVERIFY(waitFor(QStringLiteral("open "), 10000 * Slowdown));
        QCOMPARE(lines.last(), QStringLiteral("open ") + sessionPath());
        QVERIFY2(waitFor(QStringLiteral("lost "), 20000 * Slowdown), qPrintable(lines.join(QLatin1Char('\n'))));
        // Twelve seconds under the limit, reading what it says: a new file a
        // second would make a dozen (a busy machine makes fewer).
        waitFor(QStringLiteral("no such line"), 12000);
        const int madeUnderLimit = asideFiles().size();
        const QStringList boxes = matching(QStringLiteral("box "));
        QVERIFY2(boxes.size() == 1, qPrintable(boxes.join(QLatin1Char('\n'))));
        QVERIFY2(madeUnderLimit <= 6, qPrintable(asideFiles().join(QLatin1Char(' '))));
        QCOMPARE(matching(QStringLiteral("again")).size(), 0);

        helper.write("lift\n");
        QVERIFY(waitFor(QStringLiteral("lifted"), 10000));
        QVERIFY2(waitFor(QStringLiteral("again"), 90000 * Slowdown), qPrintable(matching(QStringLiteral("status ")).join(QLatin1Char('\n'))));
        helper.write("end\n");
        QVERIFY(waitFor(QStringLiteral("ended "), 30000 * Slowdown));
        QVERIFY(helper.waitForFinished(10000));
        QCOMPARE(lines.last(), QStringLiteral("ended 0"));
        const int handed = matching(QStringLiteral("handed ")).value(0).section(QLatin1Char(' '), 1).toInt();
        QVERIFY(handed >= 20000);
        QCOMPARE(matching(QStringLiteral("box ")).size(), 1);
        QCOMPARE(matching(QStringLiteral("again")).size(), 1);
        QCOMPARE(matching(QStringLiteral("status Measurements are recorded into")).size(), 1);
        // The box left open says so too.
        QCOMPARE(matching(QStringLiteral("told Measurements are recorded into")).size(), 1);

        QHash<QString, QSet<int>> stored;
        for (const QString &file : asideFiles() + QStringList{QFileInfo(sessionPath()).fileName()}) {
            Reader reader(folder + QLatin1Char('/') + file);
            QCOMPARE(reader.value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
            for (const QString &field : LimitedFields) {
                for (const QVariantList &row :
                     reader.rows(QStringLiteral("SELECT value FROM %1 WHERE value IS NOT NULL").arg(field)))
                    stored[field].insert(row.first().toInt());
            }
        }
        for (const QString &field : LimitedFields) {
            QVERIFY2(stored.value(field).size() == handed,
                     qPrintable(QStringLiteral("%1: %2 of %3").arg(field).arg(stored.value(field).size()).arg(handed)));
        }
        for (const QString &file : asideFiles())
            removeDatabaseFiles(folder + QLatin1Char('/') + file);
    }
};

int main(int argc, char **argv)
{
    if (argc > 1 && !std::strcmp(argv[1], "--limited"))
        return limitedSession(argc, argv);
    QApplication app(argc, argv);
    CollectorSessionTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_collectorsession.moc"
