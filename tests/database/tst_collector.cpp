// The measurement collector on real SQLite files: the session collector in a
// thread of its own as the main window runs it, a second connection reading
// what it wrote.

#include "appglobals.h"
#include "collectorrig.h"
#include "deviceitem.h"
#include "messagecapture.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>

namespace {

std::unique_ptr<DeviceItem> makeDevice(int type, quint32 serial)
{
    deviceInfo_t info;
    info.deviceType = quint8(type);
    info.serialNumber = serial;
    info.linkState = 2;
    return std::make_unique<DeviceItem>(info, false);
}

QVariantMap choice(std::initializer_list<std::pair<QString, QStringList>> entries)
{
    QVariantMap map;
    for (const auto &entry : entries)
        map.insert(entry.first, entry.second);
    return map;
}

// The value column of a table, oldest first; NULL (a break row) as an invalid variant.
QVariantList series(const Reader &reader, const QString &table, const QString &where = QString())
{
    QVariantList values;
    const QString sql = QStringLiteral("SELECT value FROM %1%2 ORDER BY id")
                            .arg(SqliteHandler::quotedName(table), where.isEmpty() ? QString() : " WHERE " + where);
    for (const QVariantList &row : reader.rows(sql))
        values << (row.first().isNull() ? QVariant() : row.first());
    return values;
}

const QString created = QStringLiteral("created");

// A session file as earlier sessions left it.
void writeSessionFixture(const QString &path)
{
    // The data folder is made by the first session; a test may come first.
    QDir().mkpath(QFileInfo(path).path());
    Reader writer(path, true);
    const QString id = QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT, ");
    writer.exec("CREATE TABLE Device (" + id + "type INTEGER, serial INTEGER, created TEXT);");
    writer.exec("CREATE TABLE UsedField (" + id + "device INTEGER, name TEXT);");
    writer.exec("CREATE TABLE wPowerMain (" + id + "device INTEGER, value REAL, created TEXT);");
    writer.exec("CREATE TABLE RFNoise (" + id + "device INTEGER, value REAL, created TEXT);");
    writer.exec("INSERT INTO Device (type, serial, created) VALUES (4, 1001, '2024-01-01 10:00:00.000'), "
                "(5, 2002, '2024-01-01 09:00:00.000')");
    writer.exec("INSERT INTO UsedField (device, name) VALUES (1001, 'wPowerMain'), (2002, 'wPowerMain'), "
                "(3003, 'wPowerMain'), (1001, 'RFNoise')");
    writer.exec("INSERT INTO wPowerMain (device, value, created) VALUES "
                "(1001, 1.0, '2024-01-01 10:00:00.000'), (1001, 2.0, '2024-01-01 11:00:00.000'), "
                "(2002, 5.0, '2024-01-01 11:30:00.000'), (1001, 3.0, '2024-01-01 12:00:00.000')");
    writer.exec("INSERT INTO RFNoise (device, value, created) VALUES (1001, -90.0, '2024-01-01 11:00:00.000')");
}

// Hands over the values 1 .. 75 of table "a" for device 1001, one every
// 20 ms, calling `each` after each; the longest time from a hand-over until
// another connection sees the value, or -1 when not all arrive. `firstSeen`
// runs when the first one is seen. `newest` reads the newest value there.
qint64 longestCommitWait(SessionRig &rig, const Reader &reader, const std::function<void()> &each,
                         const std::function<void()> &firstSeen = {},
                         const QString &newest = QStringLiteral("SELECT max(value) FROM a"))
{
    const int total = 75;
    QVector<qint64> handed(total + 1, -1);
    QElapsedTimer clock;
    clock.start();
    int next = 1;
    int seen = 0;
    qint64 longest = 0;
    QTimer feed;
    QObject::connect(&feed, &QTimer::timeout, [&] {
        if (next > total)
            return feed.stop();
        handed[next] = clock.elapsed();
        rig.collector->appendValue(QStringLiteral("a"), 1001, double(next++));
        each();
    });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const int last = reader.value(newest).toInt();
        if (last > 0 && seen == 0 && firstSeen)
            firstSeen();
        for (; seen < last; ++seen)
            longest = qMax(longest, clock.elapsed() - handed[seen + 1]);
    });
    feed.start(20);
    poll.start(10);
    return QTest::qWaitFor([&] { return seen >= total; }, 20000) ? longest : -1;
}

// A session recording "a" of device 1001 that was handed one value, once
// another connection sees its row; null when it does not come.
std::unique_ptr<SessionRig> startedWithOneRow(double value)
{
    setStoredChoice(choice({{"4:1001", {"a"}}}));
    auto rig = std::make_unique<SessionRig>();
    if (rig->start() != sessionPath())
        return nullptr;
    rig->collector->appendDevice(4, 1001);
    rig->collector->appendValue(QStringLiteral("a"), 1001, value);
    rig->sync();
    Reader reader(sessionPath());
    if (!QTest::qWaitFor([&] { return reader.count(QStringLiteral("a")) == 1; }, 5000))
        return nullptr;
    return rig;
}


// The collector's count of values not recorded, as those who hear it read
// it: at each word it says about the session file, read at once in its own
// thread (before a receiver in another thread can), and all along by a
// thread of its own, which keeps each count that differs from the one
// before.
class CountReadings
{
public:
    explicit CountReadings(DeviceInfoCollector *collector) : m_collector(collector)
    {
        const auto said = [this](const QString &word) {
            const int count = m_collector->unrecordedValues();
            QMutexLocker lock(&m_lock);
            m_words << QStringLiteral("%1: %2").arg(word).arg(count);
        };
        QObject::connect(
            collector, &DeviceInfoCollector::sessionFileLost, &m_context,
            [said](const QString &, const QString &reason) { said(reason.isEmpty() ? "again" : "lost"); },
            Qt::DirectConnection);
        QObject::connect(
            collector, &DeviceInfoCollector::databaseError, &m_context,
            [said](const QString &, const QString &) { said("databaseError"); }, Qt::DirectConnection);
        QObject::connect(
            collector, &DeviceInfoCollector::waitingNotRecorded, &m_context,
            [said](const QString &, const QString &) { said("waitingNotRecorded"); }, Qt::DirectConnection);
        QObject::connect(
            collector, &DeviceInfoCollector::waitingRecorded, &m_context,
            [said](const QString &, int) { said("waitingRecorded"); }, Qt::DirectConnection);
        m_reader = std::thread([this] {
            // A last look after stop() is asked for.
            for (bool stopping = false; !stopping;) {
                stopping = m_stop.load();
                const int count = m_collector->unrecordedValues();
                if (m_polled.isEmpty() || count != m_polled.last())
                    m_polled << count;
                m_last = count;
            }
        });
    }
    ~CountReadings() { stop(); }
    CountReadings(const CountReadings &) = delete;
    CountReadings &operator=(const CountReadings &) = delete;

    // The reading thread's counts; it ends.
    QVector<int> stop()
    {
        if (m_reader.joinable()) {
            m_stop = true;
            m_reader.join();
        }
        return m_polled;
    }
    QStringList words() const
    {
        QMutexLocker lock(&m_lock);
        return m_words;
    }
    // What the thread read last; -1 before its first look.
    int last() const { return m_last.load(); }

private:
    DeviceInfoCollector *m_collector;
    QObject m_context;
    mutable QMutex m_lock;
    QStringList m_words;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_last{-1};
    QVector<int> m_polled; // the thread's until it ends
    std::thread m_reader;
};

} // namespace

class CollectorTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { registerDeviceModelNames(); }

    void init()
    {
        removeDatabaseFiles(sessionPath());
        removeDatabaseFiles(sessionPath(2));
        setStoredChoice(QVariant());
    }

    // The files' tables, CREATE texts and rows; a session closes with break
    // rows; a second session adds no second set of types and no second Device row.
    void sessionSchemaAndRows()
    {
        setStoredChoice(choice({{"4:1001", {"wPowerMain", "main power"}}}));
        QStringList expectedTypes;
        QList<QVariantList> typeRows;
        for (int code = 0; code < DeviceModelCount; ++code) {
            if (!deviceModelNames.value(code).isEmpty())
                typeRows << QVariantList{code, deviceModelNames.at(code)};
        }
        QVERIFY(!typeRows.isEmpty());

        SessionRig rig;
        QCOMPARE(rig.start(), sessionPath());
        QCOMPARE(rig.collector->connectionName(), sessionPath());
        rig.collector->appendDevice(4, 1001);
        rig.collector->appendValue(QStringLiteral("wPowerMain"), 1001, 3.5);
        rig.collector->appendValue(QStringLiteral("main power"), 1001, 1.0);
        rig.sync();
        Reader reader(sessionPath());
        QTRY_COMPARE(reader.count(QStringLiteral("wPowerMain")), 1);

        const QString id = QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT");
        QCOMPARE(reader.createText("DeviceType") + ';', "CREATE TABLE DeviceType (" + id + ", type INTEGER, name TEXT);");
        QCOMPARE(reader.createText("UsedField") + ';', "CREATE TABLE UsedField (" + id + ", device INTEGER, name TEXT);");
        QCOMPARE(reader.createText("Device") + ';',
                 "CREATE TABLE Device (" + id + ", type INTEGER, serial INTEGER, created TEXT);");
        QCOMPARE(reader.createText("wPowerMain") + ';',
                 "CREATE TABLE wPowerMain (" + id + ", device INTEGER, value REAL, created TEXT);");
        QCOMPARE(reader.createText("main power") + ';',
                 "CREATE TABLE \"main power\" (" + id + ", device INTEGER, value REAL, created TEXT);");

        QCOMPARE(reader.rows(QStringLiteral("SELECT type, name FROM DeviceType ORDER BY id")), typeRows);
        QCOMPARE(reader.rows(QStringLiteral("SELECT type, serial FROM Device")), (QList<QVariantList>{{4, 1001}}));
        const QVariant deviceCreated = reader.value(QStringLiteral("SELECT created FROM Device"));
        QVERIFY(isCreatedText(deviceCreated));
        QCOMPARE(reader.rows(QStringLiteral("SELECT device, value FROM wPowerMain")),
                 (QList<QVariantList>{{1001, 3.5}}));
        QVERIFY(isCreatedText(reader.value(QStringLiteral("SELECT created FROM wPowerMain"))));
        QTRY_COMPARE(reader.rows(QStringLiteral("SELECT device, name FROM UsedField ORDER BY id")),
                     (QList<QVariantList>{{1001, "wPowerMain"}, {1001, "main power"}}));
        QCOMPARE(reader.value(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'DeviceType'")).toInt(),
                 typeRows.size());

        rig.stop();
        QCOMPARE(series(reader, "wPowerMain"), (QVariantList{3.5, QVariant()}));
        QCOMPARE(series(reader, "main power"), (QVariantList{1.0, QVariant()}));
        const QVariant breakTime = reader.value(QStringLiteral("SELECT created FROM wPowerMain WHERE id = 2"));
        QVERIFY(isCreatedText(breakTime));
        QCOMPARE(reader.value(QStringLiteral("SELECT created FROM \"main power\" WHERE id = 2")), breakTime);

        QCOMPARE(rig.start(), sessionPath());
        rig.collector->appendDevice(4, 1001);
        rig.collector->appendValue(QStringLiteral("main power"), 1001, 2.0);
        rig.stop();
        QCOMPARE(reader.count(QStringLiteral("DeviceType")), typeRows.size());
        QCOMPARE(reader.rows(QStringLiteral("SELECT serial, created FROM Device")),
                 (QList<QVariantList>{{1001, deviceCreated}}));
        QCOMPARE(reader.count(QStringLiteral("UsedField")), 2);
        QCOMPARE(series(reader, "main power"), (QVariantList{1.0, QVariant(), 2.0, QVariant()}));
    }

    // Which values the stored choice lets through: the serial number and the
    // name decide, the type does not; a bad key ends the walk. A choice
    // written after the collector was made (by another program) counts once
    // a new connection reads it again, for the binding and the values alike.
    void storedChoice_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("name");
        QTest::addColumn<uint>("serial");
        QTest::addColumn<bool>("written");
        QTest::addColumn<bool>("late");
        const QVariant one = choice({{"4:1001", {"a"}}});
        QTest::newRow("chosen") << one << "a" << 1001u << true << false;
        QTest::newRow("same serial, another type") << QVariant(choice({{"7:1001", {"a"}}})) << "a" << 1001u << true << false;
        QTest::newRow("name not chosen") << one << "b" << 1001u << false << false;
        QTest::newRow("name in another case") << one << "A" << 1001u << false << false;
        QTest::newRow("another serial") << one << "a" << 1002u << false << false;
        QTest::newRow("nothing chosen yet") << QVariant() << "a" << 1001u << false << false;
        QTest::newRow("bad key before the device") << QVariant(choice({{"12:345:6", {"x"}}, {"4:1001", {"a"}}}))
                                                   << "a" << 1001u << false << false;
        QTest::newRow("chosen elsewhere, read again") << QVariant(one) << "a" << 1001u << true << true;
        QTest::newRow("chosen elsewhere, not chosen") << QVariant(one) << "a" << 1002u << false << true;
        QTest::newRow("bad key after the device") << QVariant(choice({{"4:1001", {"a"}}, {"9:1:2", {"x"}}})) << "a"
                                                  << 1001u << true << false;
    }
    void storedChoice()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, name);
        QFETCH(uint, serial);
        QFETCH(bool, written);
        QFETCH(bool, late);
        setStoredChoice(late ? QVariant() : stored);
        SessionRig rig;
        QCOMPARE(rig.start(), sessionPath());
        if (late) {
            setStoredChoice(stored);
            rig.collector->rereadStoringMap();
            auto device = makeDevice(4, serial);
            rig.collector->loadStoringMap(device.get());
            QCOMPARE(device->infoCollector(), written ? rig.collector : nullptr);
        } else {
            rig.collector->appendDevice(4, serial);
        }
        rig.collector->appendValue(name, serial, 1.5);
        rig.stop();
        Reader reader(sessionPath());
        QCOMPARE(series(reader, name), written ? (QVariantList{1.5, QVariant()}) : QVariantList());
    }

    // A choice written into the settings file by another running copy of
    // the program, after this one read it, counts from the next connection:
    // the device is bound and its values recorded.
    void choiceOfAnotherCopy()
    {
        appSettings.sync(); // this program's own settings on disk: no choice
        SessionRig rig;
        QCOMPARE(rig.start(), sessionPath());
        HelperProcess other({QStringLiteral("choose"), QStringLiteral("4:1001"), QStringLiteral("a")});
        QCOMPARE(other.waitFor(QStringLiteral("chosen")), QStringLiteral("chosen"));
        QVERIFY(other.process.waitForFinished(10000));
        rig.collector->rereadStoringMap();
        auto device = makeDevice(4, 1001);
        rig.collector->loadStoringMap(device.get());
        QCOMPARE(device->infoCollector(), rig.collector);
        for (int i = 1; i <= 5; ++i)
            rig.collector->appendValue(QStringLiteral("a"), 1001, double(i));
        rig.stop();
        Reader reader(sessionPath());
        QCOMPARE(series(reader, "a"), (QVariantList{1.0, 2.0, 3.0, 4.0, 5.0, QVariant()}));
        QCOMPARE(reader.rows(QStringLiteral("SELECT type, serial FROM Device")), (QList<QVariantList>{{4, 1001}}));
    }

    // Break rows: a run of NaN writes one; what was reported before the
    // thread ended goes into that session; values reported while no session
    // is open wait for the next one.
    void breakRowsAndSessionEnds()
    {
        setStoredChoice(choice({{"4:1001", {"a"}}}));
        SessionRig rig;
        rig.collector->appendValue(QStringLiteral("a"), 1001, -1.0); // no session yet
        QCOMPARE(rig.start(), sessionPath());
        rig.collector->appendDevice(4, 1001);
        for (double v : {NaN, NaN, 1.0, NaN, NaN, 2.0})
            rig.collector->appendValue(QStringLiteral("a"), 1001, v);

        // The last value waits behind a busy collector when the thread is told to end.
        QSemaphore gate;
        QMetaObject::invokeMethod(rig.collector, [&gate] { gate.acquire(); }, Qt::QueuedConnection);
        rig.collector->appendValue(QStringLiteral("a"), 1001, 3.0);
        rig.thread.exit(0);
        gate.release();
        rig.thread.wait();
        rig.collector->appendValue(QStringLiteral("a"), 1001, 4.0); // the session is closed

        QCOMPARE(rig.start(), sessionPath());
        rig.stop();
        Reader reader(sessionPath());
        QCOMPARE(series(reader, "a"), (QVariantList{-1.0, QVariant(), 1.0, QVariant(), 2.0, 3.0, QVariant(), 4.0,
                                                    QVariant()}));
        const QList<QVariantList> times = reader.rows(QStringLiteral("SELECT created FROM a ORDER BY id"));
        for (int i = 1; i < times.size(); ++i)
            QVERIFY(times.at(i - 1).first().toString() <= times.at(i).first().toString());
    }

    // The twin of appendValue, called by name in the collector's thread as
    // its queued slots run: the serial number as decimal text, the value in
    // the session file; a run of NaN through either road gives one break
    // row; a serial text that is not a decimal number writes nothing.
    void appendValueTwin()
    {
        setStoredChoice(choice({{"4:1001", {"a"}}}));
        SessionRig rig;
        QCOMPARE(rig.start(), sessionPath());
        rig.collector->appendDevice(4, 1001);
        const auto twin = [&rig](const QString &serial, double value) {
            return QMetaObject::invokeMethod(rig.collector, "_appendValue", Qt::BlockingQueuedConnection,
                                             Q_ARG(QString, QStringLiteral("a")), Q_ARG(QString, serial),
                                             Q_ARG(QVariant, value));
        };
        MessageCapture log;
        QVERIFY(twin(QStringLiteral("1001"), 1.5));
        QVERIFY(twin(QStringLiteral("1001"), NaN));
        rig.collector->appendValue(QStringLiteral("a"), 1001, NaN);
        rig.sync();
        QVERIFY(twin(QStringLiteral("1001"), NaN));
        QVERIFY(twin(QStringLiteral("1001"), 2.0));
        rig.collector->appendValue(QStringLiteral("a"), 1001, NaN);
        rig.sync();
        QVERIFY(twin(QStringLiteral("1001"), NaN));
        const QStringList bad{"", "1001x", "-1", "+1001", " 1001", "4294967296", "0x3e9"};
        for (const QString &serial : bad)
            QVERIFY(twin(serial, 9.0));
        rig.sync();
        QCOMPARE(log.matching(QStringLiteral("^Append value error")).size(), bad.size());

        Reader reader(sessionPath());
        QTRY_COMPARE_WITH_TIMEOUT(series(reader, "a"), (QVariantList{1.5, QVariant(), 2.0, QVariant()}), 10000);
        QCOMPARE(reader.rows(QStringLiteral("SELECT DISTINCT device FROM a")), (QList<QVariantList>{{1001}}));
        QCOMPARE(reader.rows(QStringLiteral("SELECT device, name FROM UsedField")),
                 (QList<QVariantList>{{1001, "a"}}));
        QVERIFY(isCreatedText(reader.value(QStringLiteral("SELECT created FROM a WHERE id = 1"))));
    }

    // Before the first session opens (the collector still in the window's
    // thread) the twin's values wait as appendValue's do, counted as held,
    // and go into the file once it opens; none is counted afterwards.
    void appendValueTwinWaits()
    {
        DeviceInfoCollector collector;
        QCOMPARE(collector.unrecordedValues(), 0);
        for (double value : {7.0, NaN, NaN})
            QVERIFY(QMetaObject::invokeMethod(&collector, "_appendValue", Qt::QueuedConnection,
                                              Q_ARG(QString, QStringLiteral("a")), Q_ARG(QString, QStringLiteral("1001")),
                                              Q_ARG(QVariant, value)));
        QTRY_COMPARE(collector.unrecordedValues(), 3);
        QSignalSpy opened(&collector, &DeviceInfoCollector::connectionNameChanged);
        collector.openSessionDatabase();
        QCOMPARE(opened.value(0).value(0).toString(), sessionPath());
        collector.removeSessionDatabase();
        QCOMPARE(collector.unrecordedValues(), 0);
        Reader reader(sessionPath());
        QCOMPARE(series(reader, "a"), (QVariantList{7.0, QVariant()}));
    }

    // Values handed over the moment the collector's thread starts, before
    // its file is open, wait and go into it with the time of their hand-over.
    void valuesBeforeTheFileOpens()
    {
        constexpr int Devices = 40;
        QVariantMap chosen;
        for (int d = 0; d < Devices; ++d)
            chosen.insert(QStringLiteral("4:%1").arg(3000 + d), QStringList{QStringLiteral("a")});
        setStoredChoice(chosen);
        SessionRig rig;
        // The thread starts, and its file stays unopened until the values are handed over.
        QObject::disconnect(&rig.thread, &QThread::started, rig.collector, nullptr);
        QSemaphore gate;
        QObject::connect(&rig.thread, &QThread::started, rig.collector, [&gate] { gate.acquire(); },
                         Qt::DirectConnection);
        QObject::connect(&rig.thread, &QThread::started, rig.collector, &DeviceInfoCollector::openSessionDatabase);
        QSignalSpy opened(rig.collector, &DeviceInfoCollector::connectionNameChanged);
        rig.thread.start(QThread::InheritPriority);
        rig.collector->createDefaultTables();
        const QString before = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
        for (int d = 0; d < Devices; ++d) {
            rig.collector->appendDevice(4, quint32(3000 + d));
            rig.collector->appendValue(QStringLiteral("a"), quint32(3000 + d), double(d));
        }
        QTest::qWait(50);
        const QString handed = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
        gate.release();
        QVERIFY(opened.wait(10000));
        QCOMPARE(opened.first().first().toString(), sessionPath());
        rig.sync();
        Reader reader(sessionPath());
        QTRY_COMPARE_WITH_TIMEOUT(reader.count(QStringLiteral("a")), Devices, 10000);
        QCOMPARE(reader.count(QStringLiteral("Device")), Devices);
        QCOMPARE(reader.count(QStringLiteral("UsedField")), Devices);
        for (const QVariantList &row : reader.rows(QStringLiteral("SELECT device, value, created FROM a"))) {
            QCOMPARE(row.at(1).toInt(), row.at(0).toInt() - 3000);
            QVERIFY2(row.at(2).toString() >= before && row.at(2).toString() <= handed, qPrintable(row.at(2).toString()));
        }
    }

    // While the session file takes values none is refused, however many are
    // on their way to it. While none does, the values held for one are
    // bounded; the newer ones are refused, told once as it starts and once
    // with their count when a file has taken the held ones.
    void heldValues_data()
    {
        QTest::addColumn<bool>("open");
        QTest::newRow("burst into the open file") << true;
        QTest::newRow("values waiting for the file") << false;
    }
    void heldValues()
    {
        QFETCH(bool, open);
        constexpr int Limit = 2000;
        constexpr int Burst = 10 * Limit;
        setStoredChoice(choice({{"4:1001", {"a"}}}));
        SessionRig rig;
        rig.collector->setHeldLimit(Limit);
        QSignalSpy refused(rig.collector, &DeviceInfoCollector::valuesRefused);
        QSignalSpy dropped(rig.collector, &DeviceInfoCollector::valuesDropped);
        QSignalSpy opened(rig.collector, &DeviceInfoCollector::connectionNameChanged);
        // The collector's thread is held while the burst is handed over, so
        // that all of it waits in its queue: with its file open, or before.
        QSemaphore gate;
        if (open) {
            QCOMPARE(rig.start(), sessionPath());
            QMetaObject::invokeMethod(rig.collector, [&gate] { gate.acquire(); }, Qt::QueuedConnection);
        } else {
            QObject::disconnect(&rig.thread, &QThread::started, rig.collector, nullptr);
            QObject::connect(&rig.thread, &QThread::started, rig.collector, [&gate] { gate.acquire(); },
                             Qt::DirectConnection);
            QObject::connect(&rig.thread, &QThread::started, rig.collector,
                             &DeviceInfoCollector::openSessionDatabase);
            rig.thread.start(QThread::InheritPriority);
            rig.collector->createDefaultTables();
        }
        rig.collector->appendDevice(4, 1001);
        for (int i = 1; i <= Burst; ++i)
            rig.collector->appendValue(QStringLiteral("a"), 1001, double(i));
        QCOMPARE(rig.collector->unrecordedValues(), open ? 0 : Limit);
        gate.release();
        QTRY_VERIFY_WITH_TIMEOUT(!opened.isEmpty(), 10000);
        Reader reader(sessionPath());
        const int kept = open ? Burst : Limit;
        QTRY_COMPARE_WITH_TIMEOUT(reader.count(QStringLiteral("a")), kept, 20000 * Slowdown);
        // The oldest are kept, in order.
        QCOMPARE(reader.rows(QStringLiteral("SELECT min(value), max(value), min(id) + count(*) - 1 = max(id) FROM a")),
                 (QList<QVariantList>{{1.0, double(kept), 1}}));
        if (open) {
            QCOMPARE(refused.count(), 0);
            QCOMPARE(dropped.count(), 0);
        } else {
            QCOMPARE(refused.count(), 1);
            QTRY_COMPARE(dropped.count(), 1);
            QCOMPARE(dropped.first().first().toInt(), Burst - Limit);
            QCOMPARE(rig.collector->refusedValues(), 0);
        }
        QCOMPARE(rig.collector->unrecordedValues(), 0);
    }

    // A write failure that lasts (no file of the program may grow) while
    // values are handed over by the hundred thousand: the collector's thread
    // is idle between its tries, ends within moments of being asked, at once
    // or once it has taken them, and every value is still held, unrecorded.
    void lastingWriteFailure_data()
    {
        QTest::addColumn<QString>("when");
        QTest::newRow("ended at once") << "now";
        QTest::newRow("ended once settled") << "settled";
    }
    void lastingWriteFailure()
    {
        QFETCH(QString, when);
        constexpr int Count = 500000;
        HelperProcess writer({QStringLiteral("flood"), QStringLiteral("8001"), QString::number(Count), when});
        if (when == QLatin1String("settled")) {
            const QString cpu = writer.waitFor(QStringLiteral("cpu "), 120000 * Slowdown);
            QVERIFY2(!cpu.isEmpty(), "the values were not taken");
            const QStringList parts = cpu.split(QLatin1Char(' '));
            // CPU time over a stretch of wall time: a small share.
            QVERIFY2(parts.at(1).toLongLong() * 4 < parts.at(2).toLongLong(), qPrintable(cpu));
        }
        const QString ended = writer.waitFor(QStringLiteral("ended "), 120000 * Slowdown);
        QVERIFY2(!ended.isEmpty(), "the session did not end");
        const QStringList parts = ended.split(QLatin1Char(' '));
        QVERIFY2(parts.at(1).toInt() < 2000 * Slowdown, qPrintable(ended));
        QCOMPARE(parts.at(2).toInt(), Count);
        QVERIFY(writer.process.waitForFinished(10000));
        QCOMPARE(writer.process.exitCode(), 0);
        const QDir folder = QFileInfo(sessionPath()).dir();
        for (const QString &aside : folder.entryList({QStringLiteral("session-unwritable-*")}, QDir::Files))
            QFile::remove(folder.filePath(aside));
    }

    // The selection window's two signals: changes logged against the choice
    // read when it opened, break rows for what was removed, the choice saved,
    // devices bound and entered.
    void storingMapHandlers()
    {
        setStoredChoice(choice({{"4:1001", {"a", "b"}}, {"5:2002", {"c"}}}));
        auto first = makeDevice(4, 1001);
        auto second = makeDevice(5, 2002);
        SessionRig rig;
        QCOMPARE(rig.start(), sessionPath());
        for (const char *name : {"a", "b"})
            rig.collector->appendValue(QLatin1String(name), 1001, 1.0);
        rig.collector->appendValue(QStringLiteral("c"), 2002, 1.0);
        rig.collector->openChoice();

        StoringMap map;
        map.insert(first.get(), {"a", "d"});
        map.insert(second.get(), {"c"});
        {
            MessageCapture log;
            rig.collector->setStoringMap(map);
            rig.sync();
            QCOMPARE(log.count(QStringLiteral("4:1001: +d/-b")), 1);
            QCOMPARE(log.count(QStringLiteral("5:2002: no changes")), 1);
            QCOMPARE(log.count(QStringLiteral("storingMap swapped")), 1);
        }
        QCOMPARE(appSettings.value(QLatin1String(SettingsKey::SQLiteStoringMap)).toMap(),
                 choice({{"4:1001", {"a", "d"}}, {"5:2002", {"c"}}}));
        QCOMPARE(DeviceInfoCollector::storingMap(), map);
        QCOMPARE(first->infoCollector(), rig.collector);
        QCOMPARE(second->infoCollector(), rig.collector);
        rig.collector->appendValue(QStringLiteral("b"), 1001, 5.0); // no longer chosen
        rig.collector->appendValue(QStringLiteral("d"), 1001, 2.0);
        rig.sync();

        {
            MessageCapture log;
            rig.collector->resetStoringMap();
            rig.sync();
            QCOMPARE(log.count(QStringLiteral("4:1001: -a/-b")), 1);
            QCOMPARE(log.count(QStringLiteral("5:2002: -c")), 1);
            QCOMPARE(log.count(QStringLiteral("storingMap cleared")), 1);
        }
        QVERIFY(appSettings.value(QLatin1String(SettingsKey::SQLiteStoringMap)).toMap().isEmpty());
        QVERIFY(DeviceInfoCollector::storingMap().isEmpty());
        rig.collector->appendValue(QStringLiteral("a"), 1001, 9.0);
        rig.stop();

        Reader reader(sessionPath());
        QCOMPARE(reader.rows(QStringLiteral("SELECT type, serial FROM Device ORDER BY type")),
                 (QList<QVariantList>{{4, 1001}, {5, 2002}}));
        QCOMPARE(series(reader, "a"), (QVariantList{1.0, QVariant(), QVariant()}));
        QCOMPARE(series(reader, "b"), (QVariantList{1.0, QVariant(), QVariant()}));
        QCOMPARE(series(reader, "c"), (QVariantList{1.0, QVariant(), QVariant()}));
        QCOMPARE(series(reader, "d"), (QVariantList{2.0, QVariant()}));
    }

    // A device that connects is bound when the stored choice names it.
    void loadStoringMap()
    {
        setStoredChoice(choice({{"4:1001", {"a"}}, {"5:2002", {"c"}}}));
        auto listed = makeDevice(4, 1001);
        auto otherType = makeDevice(6, 2002);
        SessionRig rig;
        QCOMPARE(rig.start(), sessionPath());
        rig.collector->loadStoringMap(listed.get());
        rig.collector->loadStoringMap(otherType.get());
        rig.sync();
        QCOMPARE(listed->infoCollector(), rig.collector);
        QCOMPARE(otherType->infoCollector(), nullptr);
        Reader reader(sessionPath());
        QTRY_COMPARE(reader.rows(QStringLiteral("SELECT type, serial FROM Device")), (QList<QVariantList>{{4, 1001}}));

        // Another program's choice counts from the next connection on.
        setStoredChoice(choice({{"1:2:3", {"a"}}, {"4:1001", {"a"}}}));
        auto late = makeDevice(4, 1001);
        MessageCapture log;
        rig.collector->loadStoringMap(late.get());
        QCOMPARE(late->infoCollector(), rig.collector);
        late = makeDevice(4, 1001);
        rig.collector->rereadStoringMap();
        rig.collector->loadStoringMap(late.get());
        QCOMPARE(late->infoCollector(), nullptr);
        QCOMPARE(log.matching(QStringLiteral("^Wrong key of SQLite storing map")).size(), 1);

        // The collector's own choice counts at once; so does a reset.
        rig.collector->setStoringMap(StoringMap());
        QVERIFY(appSettings.value(QLatin1String(SettingsKey::SQLiteStoringMap)).toMap().isEmpty());
        setStoredChoice(choice({{"4:1001", {"a"}}}));
        late = makeDevice(4, 1001);
        rig.collector->loadStoringMap(late.get());
        QCOMPARE(late->infoCollector(), nullptr);
    }

    // A reset drops every stored series and the choice; the type table and
    // the devices' binding stay.
    void reset()
    {
        setStoredChoice(choice({{"4:1001", {"a", "b"}}}));
        auto device = makeDevice(4, 1001);
        SessionRig rig;
        QCOMPARE(rig.start(), sessionPath());
        rig.collector->loadStoringMap(device.get());
        rig.collector->appendValue(QStringLiteral("a"), 1001, 1.0);
        rig.collector->appendValue(QStringLiteral("b"), 1001, 2.0);
        rig.sync();
        Reader reader(sessionPath());
        QTRY_COMPARE(reader.count(QStringLiteral("b")), 1);
        const int types = reader.count(QStringLiteral("DeviceType"));

        rig.collector->resetSessionDatabase();
        QVERIFY(!appSettings.value(QLatin1String(SettingsKey::SQLiteStoringMap)).isValid());
        rig.collector->appendValue(QStringLiteral("a"), 1001, 3.0);
        rig.sync();
        QCOMPARE(reader.count(QStringLiteral("a")), -1);
        QCOMPARE(reader.count(QStringLiteral("b")), -1);
        QCOMPARE(reader.count(QStringLiteral("Device")), 0);
        QCOMPARE(reader.count(QStringLiteral("UsedField")), 0);
        QCOMPARE(reader.count(QStringLiteral("DeviceType")), types);
        QCOMPARE(device->infoCollector(), rig.collector);
        rig.stop();
        QCOMPARE(reader.count(QStringLiteral("a")), -1);
    }

    // The viewer's and the selection dialog's queries.
    void queries()
    {
        writeSessionFixture(sessionPath());
        SessionRig rig;
        QCOMPARE(rig.start(), sessionPath());
        DeviceInfoCollector *collector = rig.collector;
        QSignalSpy values(collector, &DeviceInfoCollector::selectedValuesReceived);
        QSignalSpy columns(collector, &DeviceInfoCollector::columnContentReceived);
        QSignalSpy graphs(collector, &DeviceInfoCollector::backupGraphsReceived);
        QSignalSpy minimum(collector, &DeviceInfoCollector::minimumReceived);
        QSignalSpy sizes(collector, &DeviceInfoCollector::tableSizeReceived);

        GraphSettings_t graph;
        graph.type = 4;
        graph.serial = 1001;
        graph.field = QStringLiteral("wPowerMain");
        graph.data = QStringLiteral("plotted");
        graph.pen = QPen(Qt::red, 3);
        collector->getValues(graph, {created, QStringLiteral("value")}, 7);
        graph.lastCreated = QStringLiteral("2024-01-01 11:00:00.000");
        collector->getValues(graph, {QStringLiteral("value")});
        collector->getColumnContent(QStringLiteral("Device"), QStringLiteral("serial"), QStringLiteral("type = 4"));
        collector->getColumnContent(QStringLiteral("Device"), QStringLiteral("serial"), QStringLiteral("type"), 5,
                                    QStringLiteral("tag"));
        collector->getBackupGraphs();
        collector->getMinimum(QStringLiteral("Device"), created);
        collector->getTableSize(QStringLiteral("wPowerMain"));
        collector->getTableSize(QStringLiteral("never"));
        rig.sync();

        QCOMPARE(values.count(), 2);
        const auto all = values.at(0).at(0).value<GraphSettings_t>();
        QCOMPARE(all.serial, 1001u);
        QCOMPARE(all.data, QVariant(QStringLiteral("plotted")));
        QCOMPARE(all.pen, QPen(Qt::red, 3));
        QCOMPARE(values.at(0).at(1).value<SelectedValues>(),
                 (SelectedValues{{created,
                                  {"2024-01-01 10:00:00.000", "2024-01-01 11:00:00.000", "2024-01-01 12:00:00.000"}},
                                 {"value", {1.0, 2.0, 3.0}}}));
        QCOMPARE(values.at(0).at(2).toBool(), false);
        QCOMPARE(values.at(0).at(3), QVariant(7));
        QCOMPARE(values.at(1).at(1).value<SelectedValues>(), (SelectedValues{{"value", {3.0}}}));
        QCOMPARE(values.at(1).at(2).toBool(), true);
        QCOMPARE(values.at(1).at(3), QVariant(-1));

        QCOMPARE(columns.count(), 2);
        QCOMPARE(columns.at(0).at(1).value<ColumnContent>(), ColumnContent{1001});
        QCOMPARE(columns.at(1).at(0).toString(), QStringLiteral("serial"));
        QCOMPARE(columns.at(1).at(1).value<ColumnContent>(), ColumnContent{2002});
        QCOMPARE(columns.at(1).at(2), QVariant(QStringLiteral("tag")));

        QCOMPARE(graphs.count(), 1);
        QList<QVariantList> found;
        for (const GraphSettings_t &g : graphs.first().first().value<QList<GraphSettings_t>>())
            found << QVariantList{g.type, g.serial, g.field, g.lastCreated, g.data};
        QCOMPARE(found, (QList<QVariantList>{{4, 1001u, "wPowerMain", QString(), QVariant()},
                                             {5, 2002u, "wPowerMain", QString(), QVariant()},
                                             {4, 1001u, "RFNoise", QString(), QVariant()}}));

        QCOMPARE(minimum.count(), 1);
        QCOMPARE(minimum.first().first().toString(), QStringLiteral("2024-01-01 09:00:00.000"));
        QCOMPARE(sizes.count(), 1);
        QCOMPARE(sizes.first().first().toInt(), 4);
    }

    // Names SQLite would not take bare, a statement in a parameter name, and
    // serial numbers above 2^31 travel whole.
    void namesAndSerials()
    {
        const QStringList names{"main power", "quote\"d", "x'); DROP TABLE Device;--", "Order"};
        const uint big = 3000000000u;
        setStoredChoice(choice({{"4:1001", names}, {"4:3000000000", {"a"}}}));
        SessionRig rig;
        QCOMPARE(rig.start(), sessionPath());
        rig.collector->appendDevice(4, 1001);
        rig.collector->appendDevice(4, big);
        for (const QString &name : names)
            rig.collector->appendValue(name, 1001, 1.0);
        rig.collector->appendValue(QStringLiteral("a"), big, 1.5);
        rig.stop();

        Reader reader(sessionPath());
        for (const QString &name : names)
            QCOMPARE(series(reader, name), (QVariantList{1.0, QVariant()}));
        QCOMPARE(reader.rows(QStringLiteral("SELECT serial, typeof(serial) FROM Device ORDER BY id")),
                 (QList<QVariantList>{{1001, "integer"}, {qlonglong(big), "integer"}}));
        QCOMPARE(reader.rows(QStringLiteral("SELECT device, value FROM a WHERE value IS NOT NULL")),
                 (QList<QVariantList>{{qlonglong(big), 1.5}}));

        DeviceInfoCollector file;
        file.openDatabase(sessionPath());
        QSignalSpy values(&file, &DeviceInfoCollector::selectedValuesReceived);
        QSignalSpy graphs(&file, &DeviceInfoCollector::backupGraphsReceived);
        GraphSettings_t graph;
        graph.serial = big;
        graph.field = QStringLiteral("a");
        file.getValues(graph, {QStringLiteral("value")});
        graph.serial = 1001;
        graph.field = names.at(2);
        file.getValues(graph, {QStringLiteral("value")});
        file.getBackupGraphs();
        QTRY_COMPARE(graphs.count(), 1);
        QCOMPARE(values.count(), 2);
        QCOMPARE(values.at(0).at(1).value<SelectedValues>().value("value").size(), 2);
        QCOMPARE(values.at(1).at(1).value<SelectedValues>().value("value").size(), 2);
        QList<uint> serials;
        for (const GraphSettings_t &g : graphs.first().first().value<QList<GraphSettings_t>>())
            serials << g.serial;
        QVERIFY(serials.contains(big));
    }

    // Files of one name in two folders, and a session.sqlite besides the
    // live one, each keep their own connection.
    void filesOfOneName()
    {
        QTemporaryDir dir;
        QDir(dir.path()).mkpath(QStringLiteral("one"));
        QDir(dir.path()).mkpath(QStringLiteral("two"));
        const QString one = dir.filePath(QStringLiteral("one/values.sqlite"));
        const QString two = dir.filePath(QStringLiteral("two/values.sqlite"));
        for (const auto &[path, device] : {std::pair<QString, int>{one, 1}, {two, 2}}) {
            Reader writer(path, true);
            writer.exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, device INTEGER)"));
            writer.exec(QStringLiteral("INSERT INTO t (device) VALUES (%1)").arg(device));
        }
        const auto devicesOf = [](DeviceInfoCollector &collector) {
            QSignalSpy spy(&collector, &DeviceInfoCollector::columnContentReceived);
            collector.getColumnContent(QStringLiteral("t"), QStringLiteral("device"));
            return spy.wait(5000) ? spy.first().at(1).value<ColumnContent>() : ColumnContent{-1};
        };
        DeviceInfoCollector first, second;
        QSignalSpy opened(&second, &DeviceInfoCollector::connectionNameChanged);
        first.openDatabase(one);
        second.openDatabase(two);
        QCOMPARE(opened.count(), 1);
        QCOMPARE(opened.first().first().toString(), two);
        QCOMPARE(devicesOf(first), ColumnContent{1});
        QCOMPARE(devicesOf(second), ColumnContent{2});
        const int connections = QSqlDatabase::connectionNames().size();
        second.openDatabase(one); // the worker of the file before goes with its connection
        QCOMPARE(QSqlDatabase::connectionNames().size(), connections);
        QCOMPARE(devicesOf(second), ColumnContent{1});

        // The live session goes on while a file collector reads another session.sqlite.
        setStoredChoice(choice({{"4:1001", {"t"}}}));
        const QString otherSession = dir.filePath(QStringLiteral("two/session.sqlite"));
        QVERIFY(QFile::copy(two, otherSession));
        const QByteArray otherBytes = fileBytes(otherSession);
        SessionRig rig;
        QCOMPARE(rig.start(), sessionPath());
        rig.collector->appendDevice(4, 1001);
        rig.collector->appendValue(QStringLiteral("t"), 1001, 1.0);
        {
            DeviceInfoCollector viewer;
            viewer.openDatabase(otherSession);
            QCOMPARE(devicesOf(viewer), ColumnContent{2});
        }
        rig.collector->appendValue(QStringLiteral("t"), 1001, 2.0);
        rig.stop();
        Reader reader(sessionPath());
        QCOMPARE(series(reader, "t"), (QVariantList{1.0, 2.0, QVariant()}));
        QCOMPARE(fileBytes(otherSession), otherBytes);
    }

    // A session file another process holds locked is reported with SQLite's
    // reason and left as it is; nothing is stored meanwhile.
    void lockedSessionFile()
    {
        setStoredChoice(choice({{"4:1001", {"a"}}}));
        QDir().mkpath(QFileInfo(sessionPath()).path());
        {
            Reader writer(sessionPath(), true);
            QVERIFY(writer.exec(QStringLiteral("CREATE TABLE x (a TEXT)")));
        }
        std::unique_ptr<HelperProcess> locker = HelperProcess::locking(sessionPath());
        QVERIFY(locker);
        const QByteArray before = fileBytes(sessionPath());

        SessionRig rig;
        QSignalSpy errors(rig.collector, &DeviceInfoCollector::databaseError);
        QSignalSpy damaged(rig.collector, &DeviceInfoCollector::sessionDatabaseDamaged);
        MessageCapture log;
        QCOMPARE(rig.start(), QString());
        rig.collector->appendDevice(4, 1001);
        rig.collector->appendValue(QStringLiteral("a"), 1001, 1.0);
        rig.sync();
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.first().at(0).toString(), sessionPath());
        QCOMPARE(errors.first().at(1).toString(), QStringLiteral("database is locked"));
        QCOMPARE(damaged.count(), 0);
        QCOMPARE(rig.collector->connectionName(), QString());
        QCOMPARE(log.matching(QStringLiteral("^Error occurred while database opened")).size(), 1);
        rig.stop();
        QVERIFY(locker->release());
        QCOMPARE(fileBytes(sessionPath()), before);
    }

    // A damaged session file, found when it opens or when a commit reads a
    // damaged page, is reported with a free name beside it. Set aside, it is
    // renamed whole and recording goes on in a new file with the devices and
    // the values of the session; refused, it stays as it was and nothing is
    // recorded.
    void damagedSessionFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("setAside");
        QTest::addColumn<QString>("reason");
        const QString notDatabase = QStringLiteral("file is not a database");
        const QString malformed = QStringLiteral("database disk image is malformed");
        QTest::newRow("garbage, set aside") << "garbage" << true << notDatabase;
        QTest::newRow("garbage, refused") << "garbage" << false << notDatabase;
        QTest::newRow("truncated, set aside") << "truncated" << true << malformed;
        QTest::newRow("truncated, refused") << "truncated" << false << malformed;
        QTest::newRow("damaged pages, found by a commit, set aside") << "pages" << true << malformed;
    }
    void damagedSessionFile()
    {
        QFETCH(QString, kind);
        QFETCH(bool, setAside);
        QFETCH(QString, reason);
        setStoredChoice(choice({{"4:1001", {"a"}}}));
        QDir().mkpath(QFileInfo(sessionPath()).path());
        if (kind == QLatin1String("garbage")) {
            QByteArray bytes;
            for (int i = 0; i < 8192; ++i)
                bytes += char((i * 7919 + 13) % 251);
            QVERIFY(writeFile(sessionPath(), bytes));
        } else {
            {
                Reader writer(sessionPath(), true);
                QVERIFY(writer.exec(QStringLiteral("CREATE TABLE a (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                                   "device INTEGER, value REAL, created TEXT)")));
                QVERIFY(writer.exec(QStringLiteral("BEGIN")));
                for (int i = 0; i < 300; ++i)
                    QVERIFY(writer.exec(QStringLiteral("INSERT INTO a (device, value, created) VALUES (7, %1, '%2')")
                                            .arg(i)
                                            .arg(QString(200, QLatin1Char('x')))));
                QVERIFY(writer.exec(QStringLiteral("COMMIT")));
            }
            QByteArray bytes = fileBytes(sessionPath());
            if (kind == QLatin1String("truncated")) {
                bytes = bytes.left(4096);
            } else {
                // The schema page stays whole: the file opens, the table's pages are noise.
                for (int i = 4096; i < bytes.size(); ++i)
                    bytes[i] = char((i * 31 + 7) % 253);
            }
            QVERIFY(writeFile(sessionPath(), bytes));
        }
        const QByteArray before = fileBytes(sessionPath());
        const bool atOpen = kind != QLatin1String("pages");

        SessionRig rig;
        QSignalSpy errors(rig.collector, &DeviceInfoCollector::databaseError);
        QSignalSpy damaged(rig.collector, &DeviceInfoCollector::sessionDatabaseDamaged);
        QSignalSpy names(rig.collector, &DeviceInfoCollector::connectionNameChanged);
        QCOMPARE(rig.start(), atOpen ? QString() : sessionPath());
        rig.collector->appendDevice(4, 1001);
        rig.collector->appendValue(QStringLiteral("a"), 1001, 1.0);
        rig.sync();
        QTRY_COMPARE_WITH_TIMEOUT(damaged.count(), 1, 5000);
        QCOMPARE(errors.count(), 0);
        QCOMPARE(damaged.first().at(0).toString(), sessionPath());
        QCOMPARE(damaged.first().at(1).toString(), reason);
        const QString aside = damaged.first().at(2).toString();
        const QFileInfo asideInfo(aside);
        QCOMPARE(asideInfo.path(), QFileInfo(sessionPath()).path());
        QVERIFY2(asideInfo.fileName().startsWith(QLatin1String("session-damaged-"))
                     && asideInfo.fileName().endsWith(QLatin1String(".sqlite")),
                 qPrintable(aside));
        QVERIFY(!asideInfo.exists());
        // Handed over while the question is open.
        rig.collector->appendValue(QStringLiteral("a"), 1001, 1.5);

        if (!setAside) {
            rig.collector->appendValue(QStringLiteral("a"), 1001, 2.0);
            rig.sync();
            rig.stop();
            QCOMPARE(fileBytes(sessionPath()), before);
            QVERIFY(!QFileInfo::exists(aside));
            QCOMPARE(damaged.count(), 1);
            return;
        }
        names.clear();
        rig.collector->setAsideSessionDatabase(aside);
        QTRY_COMPARE(names.count(), 1);
        QCOMPARE(names.first().first().toString(), sessionPath());
        // Renamed, not rewritten: an open writes nothing but the journal mode in the header.
        QCOMPARE(fileBytes(aside).mid(100), before.mid(100));
        if (atOpen)
            QCOMPARE(fileBytes(aside), before);
        rig.collector->setAsideSessionDatabase(aside); // once only
        rig.collector->appendValue(QStringLiteral("a"), 1001, 2.0);
        rig.sync();
        rig.stop();
        QCOMPARE(names.count(), 1);
        Reader reader(sessionPath());
        QCOMPARE(reader.value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        QVERIFY(reader.count(QStringLiteral("DeviceType")) > 0);
        QCOMPARE(reader.rows(QStringLiteral("SELECT type, serial FROM Device")), (QList<QVariantList>{{4, 1001}}));
        QCOMPARE(reader.rows(QStringLiteral("SELECT device, name FROM UsedField")),
                 (QList<QVariantList>{{1001, "a"}}));
        // What the damaged file did not take, and what came while it was asked.
        QCOMPARE(series(reader, "a"), (QVariantList{1.0, 1.5, 2.0, QVariant()}));
        QCOMPARE(damaged.count(), 1);
    }

    // A session file taken from its path while recording is told once, with
    // the path and the reason; the values wait and go into a new file at the
    // path once the folder allows it, with the session's device; a log left
    // behind is not read into the new file; a replacing database is kept.
    void sessionFileTakenAway_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("reason");
        const QString deleted = QStringLiteral("the file was deleted");
        QTest::newRow("deleted with its log") << "deleted" << deleted;
        QTest::newRow("deleted alone") << "alone" << deleted;
        QTest::newRow("replaced by another database") << "replaced" << "the file was replaced by another one";
        QTest::newRow("folder gone for a while") << "folder" << deleted;
    }
    void sessionFileTakenAway()
    {
        QFETCH(QString, how);
        QFETCH(QString, reason);
        setStoredChoice(choice({{"4:1001", {"a"}}}));
        const QString path = sessionPath();
        const QString folder = QFileInfo(path).path();
        SessionRig rig;
        QSignalSpy lost(rig.collector, &DeviceInfoCollector::sessionFileLost);
        QSignalSpy errors(rig.collector, &DeviceInfoCollector::databaseError);
        QSignalSpy damaged(rig.collector, &DeviceInfoCollector::sessionDatabaseDamaged);
        MessageCapture log;
        QCOMPARE(rig.start(), path);
        QSignalSpy names(rig.collector, &DeviceInfoCollector::connectionNameChanged);
        rig.collector->appendDevice(4, 1001);
        for (int i = 1; i <= 5; ++i)
            rig.collector->appendValue(QStringLiteral("a"), 1001, double(i));
        {
            Reader reader(path);
            QTRY_COMPARE_WITH_TIMEOUT(reader.count(QStringLiteral("a")), 5, 10000);
        }
        QTemporaryDir scratch;
        if (how == QLatin1String("deleted") || how == QLatin1String("folder")) {
            removeDatabaseFiles(path);
        } else if (how == QLatin1String("alone")) {
            QVERIFY(QFile::exists(path + QLatin1String("-wal")));
            QVERIFY(QFile::remove(path));
        } else {
            const QString other = scratch.filePath(QStringLiteral("other.sqlite"));
            {
                Reader writer(other, true);
                QVERIFY(writer.exec(QStringLiteral("CREATE TABLE kept (x TEXT)")));
                QVERIFY(writer.exec(QStringLiteral("INSERT INTO kept VALUES ('mine')")));
            }
            // As editors save: the new file renamed over the old one.
            QVERIFY(QFile::copy(other, path + QLatin1String(".new")));
            QCOMPARE(::rename(QFile::encodeName(path + QLatin1String(".new")).constData(),
                              QFile::encodeName(path).constData()),
                     0);
        }
        // The folder's place free again for the tests after this one, whatever happens here.
        const auto freeFolder = qScopeGuard([&folder] {
            if (QFileInfo(folder).isFile())
                QFile::remove(folder);
        });
        if (how == QLatin1String("folder")) {
            QVERIFY(QDir(folder).removeRecursively());
            QVERIFY(writeFile(folder, "in the way"));
        }
        for (int i = 6; i <= 10; ++i)
            rig.collector->appendValue(QStringLiteral("a"), 1001, double(i));
        QTRY_VERIFY_WITH_TIMEOUT(!lost.isEmpty(), 10000);
        QCOMPARE(lost.first(), (QVariantList{path, reason}));
        if (how == QLatin1String("folder")) {
            // Tried again quietly until the folder can be made: said once,
            // however many tries fail (the watch's looks counted as they end).
            QTimer *watch = nullptr;
            QMetaObject::invokeMethod(
                rig.collector,
                [&] { watch = rig.collector->findChild<QTimer *>(QStringLiteral("sessionWatch"), Qt::FindDirectChildrenOnly); },
                Qt::BlockingQueuedConnection);
            QVERIFY(watch);
            auto looks = std::make_shared<std::atomic<int>>(0);
            QObject::connect(watch, &QTimer::timeout, watch, [looks] { ++*looks; }, Qt::DirectConnection);
            QTRY_VERIFY_WITH_TIMEOUT(!log.matching(QStringLiteral("^Session file not reopened")).isEmpty(), 10000);
            const int looked = *looks;
            QTRY_VERIFY_WITH_TIMEOUT(*looks >= looked + 3, 20000 * Slowdown);
            QCOMPARE(log.matching(QStringLiteral("^Session file not reopened")).size(), 1);
            QCOMPARE(log.matching(QStringLiteral("^Error occurred while database opened")).size(), 0);
            QCOMPARE(log.matching(QStringLiteral("^Session file reopened")).size(), 0);
            rig.collector->appendValue(QStringLiteral("a"), 1001, 11.0);
            QVERIFY(QFile::remove(folder));
            QTRY_COMPARE_WITH_TIMEOUT(log.matching(QStringLiteral("^Session file reopened")).size(), 1, 10000);
        }
        QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 2, 10000);
        QCOMPARE(lost.at(1), (QVariantList{path, QString()}));
        rig.stop();
        QCOMPARE(errors.count(), 0);
        QCOMPARE(damaged.count(), 0);
        for (const QList<QVariant> &name : qAsConst(names))
            QCOMPARE(name.first().toString(), path);

        Reader reader(path);
        QCOMPARE(reader.value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        QVariantList expected{6.0, 7.0, 8.0, 9.0, 10.0};
        if (how == QLatin1String("folder"))
            expected << 11.0;
        expected << QVariant();
        QCOMPARE(series(reader, "a"), expected);
        QCOMPARE(reader.rows(QStringLiteral("SELECT type, serial FROM Device")), (QList<QVariantList>{{4, 1001}}));
        QCOMPARE(reader.rows(QStringLiteral("SELECT device, name FROM UsedField")), (QList<QVariantList>{{1001, "a"}}));
        QVERIFY(reader.count(QStringLiteral("DeviceType")) > 0);
        if (how == QLatin1String("replaced"))
            QCOMPARE(reader.rows(QStringLiteral("SELECT x FROM kept")), (QList<QVariantList>{{"mine"}}));
    }

    // Values that wait are counted once, whatever the collector's thread
    // does with them meanwhile: held back in the failing file (one of them
    // the first of its series, which brings its table and UsedField row),
    // taken back from it for a file of the user's that does not take them,
    // written again. Read by whoever hears a word about the file, and all
    // along.
    void unrecordedCount_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("file locked by another program")
            << "locked" << QStringList{"databaseError: 5", "waitingNotRecorded: 5"};
        QTest::newRow("folder replaced by a file")
            << "folder" << QStringList{"lost: 5", "waitingNotRecorded: 5", "again: 0"};
    }
    void unrecordedCount()
    {
        QFETCH(QString, how);
        QFETCH(QStringList, words);
        const bool locked = how == QLatin1String("locked");
        setStoredChoice(choice({{"4:1001", {"a", "b"}}}));
        const QString path = sessionPath();
        const QString folder = QFileInfo(path).path();
        SessionRig rig;
        QSignalSpy lost(rig.collector, &DeviceInfoCollector::sessionFileLost);
        QSignalSpy errors(rig.collector, &DeviceInfoCollector::databaseError);
        QSignalSpy notRecorded(rig.collector, &DeviceInfoCollector::waitingNotRecorded);
        QCOMPARE(rig.start(), path);
        rig.collector->appendDevice(4, 1001);
        for (int i = 1; i <= 5; ++i)
            rig.collector->appendValue(QStringLiteral("a"), 1001, double(i));
        {
            Reader reader(path);
            QTRY_COMPARE_WITH_TIMEOUT(reader.count(QStringLiteral("a")), 5, 10000);
        }
        const auto freeFolder = qScopeGuard([&folder] {
            if (QFileInfo(folder).isFile())
                QFile::remove(folder);
        });

        CountReadings readings(rig.collector);
        const auto stopFirst = qScopeGuard([&rig] { rig.stop(); });
        QTRY_COMPARE(readings.last(), 0);
        // The collector's thread is held while the file goes and the values
        // come: it finds them all at once, and no look at the file before.
        QSemaphore entered;
        QSemaphore gate;
        QMetaObject::invokeMethod(
            rig.collector, [&] { entered.release(); gate.acquire(); }, Qt::QueuedConnection);
        const auto open = qScopeGuard([&gate] { gate.release(); });
        QVERIFY(entered.tryAcquire(1, 10000 * Slowdown));
        std::unique_ptr<HelperProcess> locker;
        if (locked) {
            locker = HelperProcess::locking(path);
            QVERIFY(locker);
        } else {
            QVERIFY(QDir(folder).removeRecursively());
            QVERIFY(writeFile(folder, "in the way"));
        }
        for (int i = 6; i <= 9; ++i)
            rig.collector->appendValue(QStringLiteral("a"), 1001, double(i));
        rig.collector->appendValue(QStringLiteral("b"), 1001, 10.0);
        gate.release();
        QTRY_VERIFY_WITH_TIMEOUT(!lost.isEmpty() || !errors.isEmpty(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(rig.collector->unrecordedValues(), 5, 10000);

        // A file of the user's whose folder is a file.
        QTemporaryDir chosen;
        QVERIFY(writeFile(chosen.filePath(QStringLiteral("folder")), "a file"));
        rig.collector->recordWaitingInto(chosen.filePath(QStringLiteral("folder/kept.sqlite")));
        QTRY_COMPARE_WITH_TIMEOUT(notRecorded.count(), 1, 10000);
        QCOMPARE(readings.words().join(" / "), words.mid(0, 2).join(" / "));
        QCOMPARE(rig.collector->unrecordedValues(), 5);
        QTRY_COMPARE(readings.last(), 5);

        if (locker)
            QVERIFY(locker->release());
        else
            QVERIFY(QFile::remove(folder));
        QTRY_COMPARE_WITH_TIMEOUT(rig.collector->unrecordedValues(), 0, 10000 * Slowdown);
        {
            Reader reader(path);
            QTRY_COMPARE_WITH_TIMEOUT(reader.count(QStringLiteral("b")), 1, 10000 * Slowdown);
        }
        if (!locked)
            QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 2, 10000);
        QStringList polled;
        for (int count : readings.stop())
            polled << QString::number(count);
        QCOMPARE(polled.join(' '), QStringLiteral("0 5 0"));
        QCOMPARE(readings.words().join(" / "), words.join(" / "));
        rig.stop();
        Reader reader(path);
        QVariantList expected;
        for (int i = locked ? 1 : 6; i <= 9; ++i)
            expected << double(i);
        QCOMPARE(series(reader, "a"), expected << QVariant());
        QCOMPARE(series(reader, "b"), (QVariantList{10.0, QVariant()}));
    }

    // A program whose files may not grow past a size limit is told when its
    // session file reaches it, not at its end; the full file is set aside
    // whole and recording goes on in a new one: together they hold every
    // value handed over, without a gap.
    void sizeLimit()
    {
        constexpr int Devices = 4;
        constexpr int Fields = 4;
        constexpr uint Serial = 7001;
        QProcessEnvironment limit;
        limit.insert(QStringLiteral("TANDREL_DBWRITER_FSIZE"), QString::number(512 * 1024));
        HelperProcess writer({QStringLiteral("write"), QString::number(Serial), QStringLiteral("20"),
                              QString::number(Devices), QString::number(Fields)},
                             limit);
        QCOMPARE(writer.waitFor(QStringLiteral("open ")), QStringLiteral("open ") + sessionPath());
        QHash<int, qint64> handed; // round: when the writer had handed it over
        QStringList told;
        int again = 0;
        const auto take = [&](const QString &line) {
            const QStringList parts = line.split(QLatin1Char(' '));
            if (parts.size() == 3 && parts.at(0) == QLatin1String("value"))
                handed.insert(parts.at(1).toInt(), parts.at(2).toLongLong());
            else if (line.startsWith(QLatin1String("lost ")))
                told << line;
            else if (line == QLatin1String("again"))
                ++again;
        };
        QElapsedTimer clock;
        clock.start();
        while (again == 0 && clock.elapsed() < 60000)
            take(writer.waitFor(QString(), 2000));
        QVERIFY2(!told.isEmpty(), "no word of the size limit");
        QVERIFY2(told.first().contains(QLatin1String("disk")), qPrintable(told.first()));
        QVERIFY(again > 0);
        // Values handed over after the new file took over, long enough before the end.
        const auto newest = [&handed] {
            return handed.isEmpty() ? 0 : *std::max_element(handed.keyBegin(), handed.keyEnd());
        };
        const int turn = newest();
        const qint64 allowance = SqliteHandler::CommitInterval + 600 * Slowdown;
        while (handed.value(newest()) - handed.value(turn) < allowance + 1000 && clock.elapsed() < 90000)
            take(writer.waitFor(QString(), 2000));
        QElapsedTimer now; // the writer's clock: the monotonic clock in milliseconds
        now.start();
        const qint64 killedAt = now.msecsSinceReference();
        writer.process.kill();
        QVERIFY(writer.process.waitForFinished(5000));
        for (const QByteArray &line : writer.process.readAllStandardOutput().split('\n'))
            take(QString::fromUtf8(line).trimmed());

        const QString folder = QFileInfo(sessionPath()).path();
        const QStringList aside =
            QDir(folder).entryList({QStringLiteral("session-unwritable-*.sqlite")}, QDir::Files);
        QVERIFY2(!aside.isEmpty(), "no file set aside");
        QSet<QString> stored;
        for (const QString &file : aside + QStringList{QFileInfo(sessionPath()).fileName()}) {
            Reader reader(folder + QLatin1Char('/') + file, true);
            QCOMPARE(reader.value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
            for (int f = 0; f < Fields; ++f) {
                const QString table = f ? QStringLiteral("wValue%1").arg(f) : QStringLiteral("wValue");
                for (const QVariantList &row : reader.rows(
                         QStringLiteral("SELECT device, value FROM %1 WHERE value IS NOT NULL").arg(table)))
                    stored.insert(QStringLiteral("%1:%2:%3").arg(table, row.at(0).toString()).arg(row.at(1).toInt()));
            }
        }
        QStringList missing;
        int due = 0;
        for (auto it = handed.cbegin(); it != handed.cend(); ++it) {
            if (it.value() >= killedAt - allowance)
                continue;
            ++due;
            for (int f = 0; f < Fields; ++f) {
                const QString table = f ? QStringLiteral("wValue%1").arg(f) : QStringLiteral("wValue");
                for (uint d = 0; d < Devices; ++d) {
                    const QString key = QStringLiteral("%1:%2:%3").arg(table).arg(Serial + d).arg(it.key());
                    if (!stored.contains(key))
                        missing << key;
                }
            }
        }
        QVERIFY2(due > turn, qPrintable(QStringLiteral("%1 rounds due, %2 before the new file").arg(due).arg(turn)));
        QVERIFY2(missing.isEmpty(),
                 qPrintable(QStringLiteral("%1 missing of %2 rounds, first %3").arg(missing.size()).arg(due).arg(missing.value(0))));
    }

    // A second program records into a file of its own while the first goes
    // on; a killed program's file is free for the next one.
    void secondProgramRecords()
    {
        HelperProcess first({QStringLiteral("write"), QStringLiteral("601"), QStringLiteral("20")});
        QCOMPARE(first.waitFor(QStringLiteral("open ")), QStringLiteral("open ") + sessionPath());
        QVERIFY(!first.waitFor(QStringLiteral("value 5 ")).isEmpty());

        setStoredChoice(choice({{"4:1001", {"wValue"}}}));
        {
            SessionRig second;
            QSignalSpy errors(second.collector, &DeviceInfoCollector::databaseError);
            MessageCapture log;
            QCOMPARE(second.start(), sessionPath(2));
            QCOMPARE(log.matching(QStringLiteral("^Another running program records measurements into")).size(), 1);
            second.collector->appendDevice(4, 1001);
            for (int i = 1; i <= 5; ++i)
                second.collector->appendValue(QStringLiteral("wValue"), 1001, double(i));
            Reader reader(sessionPath(2));
            QTRY_COMPARE(reader.count(QStringLiteral("wValue")), 5);
            second.stop();
            QCOMPARE(errors.count(), 0);
            QCOMPARE(reader.rows(QStringLiteral("SELECT DISTINCT device FROM wValue")), (QList<QVariantList>{{1001}}));
        }
        QVERIFY(!first.waitFor(QStringLiteral("value 40 ")).isEmpty());
        first.process.kill();
        QVERIFY(first.process.waitForFinished(5000));
        {
            Reader reader(sessionPath(), true);
            QCOMPARE(reader.rows(QStringLiteral("SELECT DISTINCT device FROM wValue")), (QList<QVariantList>{{601}}));
            QVERIFY(reader.count(QStringLiteral("wValue")) >= 5);
        }
        SessionRig next;
        QCOMPARE(next.start(), sessionPath());
    }

    // A reader that never waits for a lock reads the file at any time while
    // a session starts with many new devices, tables and series.
    void readerWhileRecording()
    {
        QVariantMap chosen;
        QStringList fields;
        for (int f = 0; f < 11; ++f)
            fields << QStringLiteral("f%1").arg(f);
        for (int d = 0; d < 125; ++d)
            chosen.insert(QStringLiteral("4:%1").arg(2000 + d), fields);
        setStoredChoice(chosen);
        SessionRig rig;
        QCOMPARE(rig.start(), sessionPath());
        Reader reader(sessionPath(), false, 0);
        int round = 0;
        int reads = 0;
        QStringList failures;
        QTimer feed;
        QObject::connect(&feed, &QTimer::timeout, [&] {
            if (round == 0) {
                for (int d = 0; d < 125; ++d)
                    rig.collector->appendDevice(4, quint32(2000 + d));
            }
            if (round++ >= 20)
                return feed.stop();
            for (int d = 0; d < 125; ++d) {
                for (const QString &field : qAsConst(fields))
                    rig.collector->appendValue(field, quint32(2000 + d), double(round));
            }
        });
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QSqlQuery query(reader.db());
            query.setForwardOnly(true);
            if (!query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !query.next())
                failures << query.lastError().text();
            ++reads;
        });
        feed.start(50);
        poll.start(2);
        QTRY_VERIFY_WITH_TIMEOUT(!feed.isActive(), 20000 * Slowdown);
        QTRY_COMPARE_WITH_TIMEOUT(reader.count(QStringLiteral("f10")), 125 * 20, 10000 * Slowdown);
        poll.stop();
        QVERIFY(reads > 20);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1String("; "))));
        QCOMPARE(reader.count(QStringLiteral("Device")), 125);
        QCOMPARE(reader.count(QStringLiteral("UsedField")), 125 * 11);
    }

    // Values reach another connection within the commit interval however
    // fast they come and however often the viewer reads.
    void commitsWithinTheInterval()
    {
        const std::unique_ptr<SessionRig> started = startedWithOneRow(0.0);
        QVERIFY(started);
        SessionRig &rig = *started;
        Reader reader(sessionPath());

        GraphSettings_t graph;
        graph.serial = 1001;
        graph.field = QStringLiteral("a");
        const LoadDelay load;
        const qint64 longest =
            longestCommitWait(rig, reader, [&] { rig.collector->getValues(graph, {QStringLiteral("value")}); });
        QVERIFY(longest >= 0);
        QVERIFY2(longest < SqliteHandler::CommitInterval + 400 * Slowdown + load.allowance(),
                 qPrintable(QStringLiteral("%1 ms, held up %2").arg(longest).arg(load.allowance() / 2)));
    }

    // The commit interval counts from a value's hand-over, also when the
    // collector's thread was busy (a long commit) when it came: the value
    // does not wait that long again before its interval starts.
    void intervalCountsFromTheHandOver()
    {
        const std::unique_ptr<SessionRig> started = startedWithOneRow(0.0);
        QVERIFY(started);
        SessionRig &rig = *started;
        Reader reader(sessionPath());

        constexpr int BusyMs = 400;
        QSemaphore held;
        const LoadDelay load;
        QMetaObject::invokeMethod(rig.collector, [&held] { held.acquire(); }, Qt::QueuedConnection);
        QElapsedTimer clock;
        clock.start();
        rig.collector->appendValue(QStringLiteral("a"), 1001, 1.0);
        QTimer::singleShot(BusyMs, [&held] { held.release(); });
        QTRY_COMPARE_WITH_TIMEOUT(reader.count(QStringLiteral("a")), 2, 10000);
        // Counted from the end of the busy stretch, it would come an
        // interval after it.
        QVERIFY2(clock.elapsed() < BusyMs + SqliteHandler::CommitInterval + 100 * (Slowdown - 1) + load.allowance(),
                 qPrintable(QStringLiteral("%1 ms, held up %2").arg(clock.elapsed()).arg(load.allowance() / 2)));
        QVERIFY(clock.elapsed() >= SqliteHandler::CommitInterval - 20);
    }

    // A graph read on a file made before value tables had an index: every
    // row of the device, decoded; then only the rows after the newest one;
    // a break row as NaN, a row whose time does not read left out; nothing
    // from a table that is not there.
    void graphsOfAnOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("old.sqlite"));
        writeSessionFixture(path);
        {
            Reader writer(path, true);
            QVERIFY(writer.exec("INSERT INTO wPowerMain (device, value, created) VALUES "
                                "(1001, NULL, '2024-01-01 12:30:00.000'), (1001, 9.0, 'yesterday'), "
                                "(1001, -4.5, '2024-01-01 13:00:00.500')"));
        }
        DeviceInfoCollector file;
        QSignalSpy received(&file, &DeviceInfoCollector::graphReceived);
        GraphSettings_t graph;
        graph.serial = 1001;
        graph.field = QStringLiteral("wPowerMain");
        DeviceInfoCollector none;
        QSignalSpy unanswered(&none, &DeviceInfoCollector::graphReceived);
        none.getGraph(graph, 1); // no file open: no answer
        file.openDatabase(path);
        Reader reader(path);
        QCOMPARE(reader.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'")).size(), 0);
        file.getGraph(graph, 2);
        QTRY_COMPARE(received.count(), 1);
        const auto seconds = [](const char *text) {
            return double(QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"))
                              .toMSecsSinceEpoch()
                          / 1000);
        };
        GraphPoints all = received.first().at(1).value<GraphPoints>();
        QCOMPARE(received.first().at(2).toBool(), false);
        QCOMPARE(received.first().at(3), QVariant(2));
        const QList<double> keys{seconds("2024-01-01 10:00:00.000"), seconds("2024-01-01 11:00:00.000"),
                                 seconds("2024-01-01 12:00:00.000"), seconds("2024-01-01 12:30:00.000"),
                                 seconds("2024-01-01 13:00:00.500")};
        const QList<double> values{1.0, 2.0, 3.0, NaN, -4.5};
        QCOMPARE(all.points.size(), keys.size());
        for (int i = 0; i < keys.size(); ++i) {
            QCOMPARE(all.points.at(i).key, keys.at(i));
            QCOMPARE(std::isnan(all.points.at(i).value), std::isnan(values.at(i)));
            if (!std::isnan(values.at(i)))
                QCOMPARE(all.points.at(i).value, values.at(i));
        }
        QCOMPARE(all.lastCreated, QStringLiteral("2024-01-01 13:00:00.500"));
        QVERIFY(all.any);
        QCOMPARE(all.low, -4.5);
        QCOMPARE(all.high, 3.0);
        QCOMPARE(all.firstKey, keys.first());
        QCOMPARE(all.lastKey, keys.last());

        graph.lastCreated = QStringLiteral("2024-01-01 12:00:00.000");
        file.getGraph(graph, 3);
        QTRY_COMPARE(received.count(), 2);
        const GraphPoints newer = received.at(1).at(1).value<GraphPoints>();
        QCOMPARE(received.at(1).at(2).toBool(), true);
        QCOMPARE(newer.points.size(), 2);
        QCOMPARE(newer.points.first().key, keys.at(3));
        QCOMPARE(newer.lastKey, keys.last());

        MessageCapture log;
        graph.field = QStringLiteral("nope");
        file.getGraph(graph, 4);
        QTRY_COMPARE(received.count(), 3);
        QVERIFY(received.at(2).at(1).value<GraphPoints>().points.isEmpty());
        QVERIFY(received.at(2).at(1).value<GraphPoints>().lastCreated.isEmpty());
        QCOMPARE(log.matching(QStringLiteral("^Get values failed")).size(), 1);
        QCOMPARE(unanswered.count(), 0);
    }

    // The value tables the collector makes carry an index on device, time
    // and value: a graph and a poll for its newest rows are read from it
    // alone. The table itself is as before.
    void valueTablesHaveTheirIndex()
    {
        const std::unique_ptr<SessionRig> started = startedWithOneRow(1.0);
        QVERIFY(started);
        Reader reader(sessionPath());
        QCOMPARE(reader.createText(QStringLiteral("a")),
                 QStringLiteral("CREATE TABLE a (id INTEGER PRIMARY KEY AUTOINCREMENT, device INTEGER, value REAL, "
                                "created TEXT)"));
        for (const char *where : {"device = 1001", "device = 1001 AND created > '2024-01-01 00:00:00.000'"}) {
            QString plan;
            for (const QVariantList &row :
                 reader.rows(QStringLiteral("EXPLAIN QUERY PLAN SELECT created, value FROM a WHERE ") + where))
                plan += row.last().toString();
            QVERIFY2(plan.contains(QLatin1String("USING COVERING INDEX")), qPrintable(plan));
        }
        // The other tables have none.
        QCOMPARE(reader.rows(QStringLiteral("SELECT tbl_name FROM sqlite_master WHERE type = 'index'")),
                 (QList<QVariantList>{{QStringLiteral("a")}}));
    }

    // A graph read through the index the collector gives its tables: the
    // rows in time order also where they were written out of it, the rows of
    // one time in the order they were written rather than that of their
    // values, a break kept as NaN, a time that does not read and another
    // device's rows left out; a poll after a time gets the rows after it.
    void graphsThroughTheIndex()
    {
        const std::unique_ptr<SessionRig> started = startedWithOneRow(1.0);
        QVERIFY(started);
        SessionRig &rig = *started;
        {
            Reader writer(sessionPath(), true);
            QVERIFY(writer.exec("DELETE FROM a"));
            QVERIFY(writer.exec("INSERT INTO a (device, value, created) VALUES "
                                "(1001, 8.0, '2024-01-01 10:00:03.000'), (1001, 5.0, '2024-01-01 10:00:00.000'), "
                                "(1001, 3.0, '2024-01-01 10:00:01.000'), (1001, NULL, '2024-01-01 10:00:01.000'), "
                                "(2002, 0.5, '2024-01-01 10:00:01.000'), (1001, -1.0, '2024-01-01 10:00:01.000'), "
                                "(1001, 7.0, 'yesterday'), (1001, 9.0, '2024-01-01 10:00:02.000'), "
                                "(1001, 2.0, '2024-01-01 10:00:02.000'), (1001, 4.0, '2024-01-01 10:00:03.000')"));
        }
        QSignalSpy received(rig.collector, &DeviceInfoCollector::graphReceived);
        GraphSettings_t graph;
        graph.serial = 1001;
        graph.field = QStringLiteral("a");
        const double start =
            double(QDateTime(QDate(2024, 1, 1), QTime(10, 0)).toMSecsSinceEpoch() / 1000);
        const auto check = [&](const GraphPoints &points, const QList<QPair<int, double>> &expected) {
            QCOMPARE(points.points.size(), expected.size());
            for (int i = 0; i < expected.size(); ++i) {
                QCOMPARE(points.points.at(i).key, start + expected.at(i).first);
                QCOMPARE(std::isnan(points.points.at(i).value), std::isnan(expected.at(i).second));
                if (!std::isnan(expected.at(i).second))
                    QCOMPARE(points.points.at(i).value, expected.at(i).second);
            }
        };

        rig.collector->getGraph(graph, 1);
        QTRY_COMPARE(received.count(), 1);
        const GraphPoints all = received.at(0).at(1).value<GraphPoints>();
        QCOMPARE(received.at(0).at(2).toBool(), false);
        check(all, {{0, 5.0}, {1, 3.0}, {1, NaN}, {1, -1.0}, {2, 9.0}, {2, 2.0}, {3, 8.0}, {3, 4.0}});
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(all.lastCreated, QStringLiteral("2024-01-01 10:00:03.000"));
        QVERIFY(all.any);
        QCOMPARE(all.low, -1.0);
        QCOMPARE(all.high, 9.0);
        QCOMPARE(all.firstKey, start);
        QCOMPARE(all.lastKey, start + 3);

        graph.lastCreated = QStringLiteral("2024-01-01 10:00:01.000");
        rig.collector->getGraph(graph, 2);
        QTRY_COMPARE(received.count(), 2);
        QCOMPARE(received.at(1).at(2).toBool(), true);
        const GraphPoints newer = received.at(1).at(1).value<GraphPoints>();
        check(newer, {{2, 9.0}, {2, 2.0}, {3, 8.0}, {3, 4.0}});
        QCOMPARE(newer.lastCreated, all.lastCreated);
    }

    // The viewer reading long graphs again and again holds no commit: values
    // reach another connection within the commit interval meanwhile.
    void graphReadsHoldNoCommit()
    {
        {
            // Made here, before the collector makes the folder.
            QVERIFY(QDir().mkpath(QFileInfo(sessionPath()).path()));
            Reader writer(sessionPath(), true);
            QVERIFY(writer.exec("CREATE TABLE a (id INTEGER PRIMARY KEY AUTOINCREMENT, device INTEGER, value REAL, "
                                "created TEXT)"));
            QVERIFY(writer.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
                                "INSERT INTO a (device, value, created) "
                                "SELECT 1001, -i, '2024-01-01 10:00:00.000' FROM n"));
        }
        setStoredChoice(choice({{"4:1001", {"a"}}}));
        SessionRig rig;
        QCOMPARE(rig.start(), sessionPath());
        rig.collector->appendDevice(4, 1001);
        rig.sync();
        Reader reader(sessionPath());
        int answers = 0;
        QList<int> sizes;
        QObject answered; // answers after the test's end go nowhere
        QObject::connect(rig.collector, &DeviceInfoCollector::graphReceived, &answered,
                         [&](const GraphSettings_t &, const GraphPoints &points) {
                             ++answers;
                             sizes << points.points.size();
                         });
        GraphSettings_t graph;
        graph.serial = 1001;
        graph.field = QStringLiteral("a");
        constexpr int Reads = 40;
        for (int i = 0; i < Reads; ++i)
            rig.collector->getGraph(graph, i);

        int readsAtFirstCommit = -1;
        const LoadDelay load;
        // The values' ids follow the table's rows: the newest is found without a walk through them.
        const qint64 longest = longestCommitWait(rig, reader, [] {}, [&] { readsAtFirstCommit = answers; },
                                                 QStringLiteral("SELECT max(id) - 200000 FROM a"));
        QVERIFY(longest >= 0);
        QVERIFY2(longest < SqliteHandler::CommitInterval + 400 * Slowdown + load.allowance(),
                 qPrintable(QStringLiteral("%1 ms, held up %2").arg(longest).arg(load.allowance() / 2)));
        QTRY_COMPARE_WITH_TIMEOUT(answers, Reads, 120000);
        // The reads were still going at the first commit.
        QVERIFY2(readsAtFirstCommit < Reads, qPrintable(QString::number(readsAtFirstCommit)));
        QVERIFY(sizes.first() >= 200000);
    }

    // A reader's transaction held over commits keeps its view and lets the
    // rows in; another process's write lock makes the rows wait, none lost,
    // the failure reported once.
    void heldLocks_data()
    {
        QTest::addColumn<bool>("otherProcess");
        QTest::newRow("reader in a transaction") << false;
        QTest::newRow("exclusive lock of another process") << true;
    }
    void heldLocks()
    {
        QFETCH(bool, otherProcess);
        setStoredChoice(choice({{"4:1001", {"a"}}}));
        SessionRig rig;
        QSignalSpy errors(rig.collector, &DeviceInfoCollector::databaseError);
        QCOMPARE(rig.start(), sessionPath());
        rig.collector->appendDevice(4, 1001);
        rig.collector->appendValue(QStringLiteral("a"), 1001, 0.0);
        rig.sync();
        Reader reader(sessionPath());
        QTRY_COMPARE(reader.count(QStringLiteral("a")), 1);

        std::unique_ptr<HelperProcess> locker;
        if (otherProcess) {
            locker = HelperProcess::locking(sessionPath());
            QVERIFY(locker);
        } else {
            QVERIFY(reader.exec(QStringLiteral("BEGIN")));
            QCOMPARE(reader.count(QStringLiteral("a")), 1);
        }
        int next = 1;
        QTimer feed;
        QObject::connect(&feed, &QTimer::timeout, [&] {
            if (next <= 40)
                rig.collector->appendValue(QStringLiteral("a"), 1001, double(next++));
        });
        feed.start(25);
        QTRY_VERIFY_WITH_TIMEOUT(next > 40, 10000);
        rig.sync();
        if (otherProcess) {
            QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, 5000);
            QVERIFY(locker->release());
        } else {
            Reader other(sessionPath());
            QTRY_COMPARE_WITH_TIMEOUT(other.count(QStringLiteral("a")), 41, 5000);
            QCOMPARE(reader.count(QStringLiteral("a")), 1);
            QVERIFY(reader.exec(QStringLiteral("COMMIT")));
        }
        QTRY_COMPARE_WITH_TIMEOUT(reader.count(QStringLiteral("a")), 41, 5000);
        QCOMPARE(reader.value(QStringLiteral("SELECT sum(value) FROM a")).toInt(), 40 * 41 / 2);
        QCOMPARE(errors.count(), otherProcess ? 1 : 0);
        if (otherProcess)
            QCOMPARE(errors.first().at(1).toString(), QStringLiteral("database is locked"));
    }

    // Backups of a date range: the whole session or single graphs, the file
    // name from the time of making, exclusive bounds, failures reported.
    void backups()
    {
        setStoredChoice(choice({{"4:1001", {"wPowerMain"}}}));
        writeSessionFixture(sessionPath());
        QTemporaryDir dir;
        SessionRig rig;
        QCOMPARE(rig.start(), sessionPath());
        DeviceInfoCollector *collector = rig.collector;
        QSignalSpy names(collector, &DeviceInfoCollector::backupConnectionNameReceived);
        QSignalSpy progress(collector, &DeviceInfoCollector::setProgressBarValue);
        QSignalSpy closed(collector, &DeviceInfoCollector::backupFileClosed);
        QSignalSpy failed(collector, &DeviceInfoCollector::backupFailed);
        const QString start = QStringLiteral("2024-01-01 10:00:00.000");
        const QString end = QStringLiteral("2024-01-01 12:00:00.000");

        const QDateTime before = QDateTime::currentDateTime();
        collector->makeBackupfile(dir.path());
        rig.sync();
        const QDateTime after = QDateTime::currentDateTime();
        QCOMPARE(names.count(), 1);
        const QString full = names.takeFirst().first().toString();
        QVERIFY2(QRegularExpression(QStringLiteral("^backup_\\d{8}_\\d{9}$")).match(full).hasMatch(), qPrintable(full));
        const QDateTime made = QDateTime::fromString(full.mid(6), QStringLiteral("_yyyyMMdd_hhmmsszzz"));
        QVERIFY(made >= before.addMSecs(-1) && made <= after);
        collector->backupDeviceTypeTable(full, true);
        collector->backup(full, start, end);
        collector->closeBackupfile(full);
        rig.sync();
        QCOMPARE(progress.count(), 2);
        QCOMPARE(progress.at(0).first().toInt(), 50);
        QCOMPARE(progress.at(1).first().toInt(), 100);
        QCOMPARE(closed.count(), 1);
        QCOMPARE(closed.first().first().toString(), full);
        {
            Reader backup(dir.filePath(full + ".sqlite"));
            QCOMPARE(backup.count("Device"), 2);
            QCOMPARE(backup.count("UsedField"), 4);
            QCOMPARE(backup.count("DeviceType"), Reader(sessionPath()).count("DeviceType"));
            QCOMPARE(backup.rows("SELECT id, device, value FROM wPowerMain ORDER BY id"),
                     (QList<QVariantList>{{1, 1001, 2.0}, {2, 2002, 5.0}}));
            QCOMPARE(backup.rows("SELECT id, device, value FROM RFNoise"), (QList<QVariantList>{{1, 1001, -90.0}}));
        }

        // One graph. The clock moves on first, so that the next name differs.
        const auto nextMillisecond = [] {
            const QDateTime now = QDateTime::currentDateTime();
            QTRY_VERIFY(QDateTime::currentDateTime() > now);
        };
        nextMillisecond();
        collector->makeBackupfile(dir.path());
        rig.sync();
        const QString single = names.takeFirst().first().toString();
        QVERIFY(!single.isEmpty() && single != full);
        progress.clear();
        collector->backupDeviceTypeTable(single, false);
        collector->backup(single, QString(), end, QStringLiteral("1001"), QStringLiteral("wPowerMain"), 42);
        collector->closeBackupfile(single);
        rig.sync();
        QCOMPARE(progress.count(), 1);
        QCOMPARE(progress.first().first().toInt(), 42);
        {
            Reader backup(dir.filePath(single + ".sqlite"));
            QCOMPARE(backup.rows("SELECT type, serial FROM Device"), (QList<QVariantList>{{4, 1001}}));
            QCOMPARE(backup.rows("SELECT device, name FROM UsedField"), (QList<QVariantList>{{1001, "wPowerMain"}}));
            QCOMPARE(backup.rows("SELECT device, value FROM wPowerMain ORDER BY id"),
                     (QList<QVariantList>{{1001, 1.0}, {1001, 2.0}}));
            QCOMPARE(backup.count("RFNoise"), -1);
        }

        // A failed copy is reported, ends that backup, and the file still closes.
        nextMillisecond();
        collector->makeBackupfile(dir.path());
        rig.sync();
        const QString broken = names.takeFirst().first().toString();
        progress.clear();
        collector->backup(broken, QString(), QString(), QStringLiteral("1001"), QStringLiteral("nope"), 5);
        collector->backup(broken);
        collector->closeBackupfile(broken);
        rig.sync();
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().at(0).toString(), broken);
        QCOMPARE(failed.first().at(1).toString(), QStringLiteral("no such table: nope"));
        QCOMPARE(progress.count(), 0);
        QCOMPARE(closed.last().first().toString(), broken);

        collector->makeBackupfile(dir.filePath(QStringLiteral("missing")));
        rig.sync();
        QCOMPARE(names.takeFirst().first().toString(), QString());

        // Reads and writes still go to the session after the backups.
        QSignalSpy values(collector, &DeviceInfoCollector::selectedValuesReceived);
        GraphSettings_t graph;
        graph.serial = 1001;
        graph.field = QStringLiteral("wPowerMain");
        collector->getValues(graph, {QStringLiteral("value")});
        rig.collector->appendValue(QStringLiteral("wPowerMain"), 1001, 7.0);
        rig.sync();
        QCOMPARE(values.count(), 1);
        QCOMPARE(values.first().at(1).value<SelectedValues>().value("value"), (ColumnContent{1.0, 2.0, 3.0}));
        Reader reader(sessionPath());
        QTRY_COMPARE(series(reader, "wPowerMain", "device = 1001"), (QVariantList{1.0, 2.0, 3.0, 7.0}));
    }
};

QTEST_MAIN(CollectorTest)
#include "tst_collector.moc"
