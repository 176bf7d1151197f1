// The SQLite worker on real files: connection names, quoting, the queue of
// rows and its commits, reads, and the copies into a backup file.

#include "collectorrig.h"
#include "messagecapture.h"
#include "sqlitehandler.h"
#include "testsupport.h"

#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

namespace {
// Column definitions with types, as createTable takes them; valueColumns gives the same columns by
// name, as insertValues takes them.
const QStringList valueDescriptions{QStringLiteral("device INTEGER"), QStringLiteral("value REAL"),
                                    QStringLiteral("created TEXT")};
const QStringList valueColumns{QStringLiteral("device"), QStringLiteral("value"), QStringLiteral("created")};
} // namespace

// Exercises SqliteHandler on real files in temporary folders. It covers how connection names are
// derived, how names are quoted, rows queued until a commit, reads, failure reporting, write-ahead
// session files, and copies into backup files.
class SqliteHandlerTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { initTestResources(); }

    // The name is the file name up to its first dot; a leading dot leaves the whole file name as
    // it is.
    void connectionNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("folder and suffix") << "/tmp/x/values.sqlite" << "values";
        QTest::newRow("cut at the first dot") << "/tmp/x/backup_1.a.sqlite" << "backup_1";
        QTest::newRow("no folder") << "session.sqlite" << "session";
        QTest::newRow("leading dot keeps the name") << "/tmp/.hidden.sqlite" << ".hidden.sqlite";
        QTest::newRow("no dot") << "/tmp/plain" << "plain";
    }
    void connectionNames()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QCOMPARE(SqliteHandler::connectionNameOf(path), name);
    }

    // Names made only of ASCII letters, digits and underscores, not starting with a digit, stay
    // bare. Any other name is wrapped in double quotes with each inner double quote doubled. The
    // keyword check ignores case, so Order counts as a keyword.
    void quotedNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("plain") << "wPowerMain" << "wPowerMain";
        QTest::newRow("underscore and digits") << "_a1_b2" << "_a1_b2";
        QTest::newRow("keyword") << "Order" << "\"Order\"";
        QTest::newRow("leading digit") << "1st" << "\"1st\"";
        QTest::newRow("blank") << "main power" << "\"main power\"";
        QTest::newRow("quote doubled") << "a\"b" << "\"a\"\"b\"";
        // The whole text ends up inside one quoted identifier, so its quote and semicolon are
        // never read as SQL.
        QTest::newRow("statement in a name") << "x'); DROP TABLE Device;--" << "\"x'); DROP TABLE Device;--\"";
        QTest::newRow("not ASCII") << QString::fromUtf8("Напряжение") << QString::fromUtf8("\"Напряжение\"");
    }
    void quotedNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, quoted);
        QCOMPARE(SqliteHandler::quotedName(name), quoted);
    }

    // Tables and rows wait for the commit; each connection commits its own;
    // a reused path answers the same name, a second file of that name gets
    // its own.
    void queueAndConnections()
    {
        QTemporaryDir dir;
        // Two folders give two different files with the same base name.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("a")) && QDir(dir.path()).mkpath(QStringLiteral("b")));
        const QString a = dir.filePath(QStringLiteral("a/values.sqlite"));
        const QString b = dir.filePath(QStringLiteral("b/values.sqlite"));
        SqliteHandler handler;
        const QString first = handler.openDatabase(a);
        QCOMPARE(first, QStringLiteral("values"));
        // a/../a points to the same file, so the handler gives back the name it already gave.
        QCOMPARE(handler.openDatabase(dir.filePath(QStringLiteral("a/../a/values.sqlite"))), first);
        const QString second = handler.openDatabase(b);
        // The second file shares the base name values but is a different file, so it gets a
        // distinct name.
        QVERIFY(!second.isEmpty() && second != first);

        QVERIFY(handler.createTable(first, QStringLiteral("t"), valueDescriptions));
        QVERIFY(!handler.createTable(first, QStringLiteral("T"), valueDescriptions)); // SQLite's names ignore case
        QVERIFY(handler.createTable(second, QStringLiteral("t"), valueDescriptions));
        QVERIFY(handler.insertValues(first, QStringLiteral("t"), valueColumns, {1, 1.5, QStringLiteral("x")}));
        QVERIFY(handler.insertValues(second, QStringLiteral("t"), valueColumns, {2, 2.5, QStringLiteral("y")}));
        QVERIFY(handler.insertValues(first, QStringLiteral("t"), valueColumns, {3, 3.5, QStringLiteral("z")}));

        Reader readA(a), readB(b);
        // Until the commit, even the new table is missing from the file, because creating a table
        // is queued as well.
        QVERIFY(!readA.db().tables().contains(QStringLiteral("t")));
        QCOMPARE(handler.pendingRows(), 5); // two tables, three rows
        QVERIFY(handler.commitValues());
        QCOMPARE(handler.pendingRows(), 0);
        QCOMPARE(readA.rows(QStringLiteral("SELECT device, value FROM t ORDER BY id")),
                 (QList<QVariantList>{{1, 1.5}, {3, 3.5}}));
        QCOMPARE(readB.rows(QStringLiteral("SELECT device, value FROM t")), (QList<QVariantList>{{2, 2.5}}));
        // filePath answers with the canonical path of the file behind the name.
        QCOMPARE(handler.filePath(second), QFileInfo(b).canonicalFilePath());

        // A second handler on the same file has a connection of its own:
        // closing it leaves the first one working.
        {
            SqliteHandler other;
            QCOMPARE(other.openDatabase(a), QStringLiteral("values"));
            // The second handler reads the two committed rows through its own connection.
            QCOMPARE(other.selectValues(QStringLiteral("values"), QStringLiteral("t"), {QStringLiteral("device")})
                         .value(QStringLiteral("device"))
                         .size(),
                     2);
        }
        QVERIFY(handler.insertValues(first, QStringLiteral("t"), valueColumns, {4, 4.5, QStringLiteral("w")}));
        QVERIFY(handler.commitValues());
        // The two rows from before plus the one committed after the second handler was destroyed
        // make 3.
        QCOMPARE(readA.count(QStringLiteral("t")), 3);
    }

    void refusedRows()
    {
        QTemporaryDir dir;
        SqliteHandler handler;
        const QString name = handler.openDatabase(dir.filePath(QStringLiteral("r.sqlite")));
        handler.createTable(name, QStringLiteral("t"), valueDescriptions);
        // Committing first makes the table t real, so the refusals below are for bad input rather
        // than for a missing t.
        QVERIFY(handler.commitValues());
        MessageCapture log;
        // Three columns and four values are refused before anything is queued.
        QVERIFY(!handler.insertValues(name, QStringLiteral("t"), valueColumns, {1, 2, 3, 4}));
        QVERIFY(!handler.insertValues(name, QStringLiteral("missing"), valueColumns, {1, 2, 3}));
        QVERIFY(!handler.deleteValues(name, QStringLiteral("missing")));
        QCOMPARE(log.matching(QStringLiteral("^columns.size\\(\\) != values.size\\(\\)$")).size(), 1);
        // One Where is no table line each comes from the insert and the delete on missing.
        QCOMPARE(log.matching(QStringLiteral("^Where is no table")).size(), 2);
        QCOMPARE(handler.pendingRows(), 0);
        QVERIFY(handler.commitValues()); // nothing queued: no transaction
    }

    // DELETE and DROP run once, at once, and take the table's queued rows
    // with them; rows queued afterwards are written.
    void deleteAndDrop()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("d.sqlite"));
        SqliteHandler handler;
        const QString name = handler.openDatabase(path);
        handler.createTable(name, QStringLiteral("t"), valueDescriptions);
        handler.createTable(name, QStringLiteral("u"), valueDescriptions);
        handler.insertValues(name, QStringLiteral("t"), valueColumns, {1, 1.0, QStringLiteral("a")});
        QVERIFY(handler.commitValues());
        // Row 2 is still queued when the delete runs, so the delete takes it along with row 1,
        // which is already in the file.
        handler.insertValues(name, QStringLiteral("t"), valueColumns, {2, 2.0, QStringLiteral("b")});
        handler.insertValues(name, QStringLiteral("u"), valueColumns, {9, 9.0, QStringLiteral("c")});
        QVERIFY(handler.deleteValues(name, QStringLiteral("t")));
        handler.insertValues(name, QStringLiteral("t"), valueColumns, {3, 3.0, QStringLiteral("d")});
        // The 2 pending rows are row 3 in t, queued after the delete, and row 9 in u.
        QCOMPARE(handler.pendingRows(), 2);
        QVERIFY(handler.commitValues());
        Reader reader(path);
        QCOMPARE(reader.rows(QStringLiteral("SELECT device FROM t")), (QList<QVariantList>{{3}}));
        QCOMPARE(reader.rows(QStringLiteral("SELECT device FROM u")), (QList<QVariantList>{{9}}));

        handler.insertValues(name, QStringLiteral("u"), valueColumns, {10, 10.0, QStringLiteral("e")});
        // Dropping u also discards its queued row 10, which leaves nothing pending.
        QVERIFY(handler.dropTable(name, QStringLiteral("u")));
        QCOMPARE(handler.pendingRows(), 0);
        QVERIFY(!handler.tableNames(name).contains(QStringLiteral("u")));
        // The same name can be created again, and only rows queued after that are written to it.
        QVERIFY(handler.createTable(name, QStringLiteral("u"), valueDescriptions));
        handler.insertValues(name, QStringLiteral("u"), valueColumns, {11, 11.0, QStringLiteral("f")});
        QVERIFY(handler.commitValues());
        QCOMPARE(reader.rows(QStringLiteral("SELECT device FROM u")), (QList<QVariantList>{{11}}));

        // A table still queued is written before it is dropped.
        QVERIFY(handler.createTable(name, QStringLiteral("v"), valueDescriptions));
        handler.insertValues(name, QStringLiteral("v"), valueColumns, {12, 12.0, QStringLiteral("g")});
        // Table v and its row are written first, and then the drop removes both, so the queue is
        // empty again.
        QVERIFY(handler.dropTable(name, QStringLiteral("v")));
        QCOMPARE(handler.pendingRows(), 0);
        QVERIFY(!handler.tableNames(name).contains(QStringLiteral("v")));
    }

    // A row whose own statement fails is dropped alone; a transaction that
    // cannot end keeps every row for the next tick and reports once.
    void commitFailures()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("c.sqlite"));
        SqliteHandler handler;
        QSignalSpy errors(&handler, &SqliteHandler::databaseError);
        const QString name = handler.openDatabase(path);
        handler.createTable(name, QStringLiteral("t"), valueDescriptions);
        handler.createTable(name, QStringLiteral("gone"), valueDescriptions);
        QVERIFY(handler.commitValues());
        // A second connection drops gone behind the handler's back, after the handler has already
        // written the table.
        Reader writer(path, true);
        QVERIFY(writer.exec(QStringLiteral("DROP TABLE gone")));
        handler.insertValues(name, QStringLiteral("t"), valueColumns, {1, 1.0, QStringLiteral("a")});
        handler.insertValues(name, QStringLiteral("gone"), valueColumns, {2, 2.0, QStringLiteral("b")});
        handler.insertValues(name, QStringLiteral("t"), valueColumns, {3, 3.0, QStringLiteral("c")});
        {
            MessageCapture log;
            // The commit still succeeds: the row queued for gone is dropped, and the rows for t on
            // either side of it are written.
            QVERIFY(handler.commitValues());
            QCOMPARE(log.matching(QStringLiteral("^Statement failed in \"gone\" 1 rows dropped")).size(), 1);
        }
        QCOMPARE(writer.rows(QStringLiteral("SELECT device FROM t ORDER BY id")), (QList<QVariantList>{{1}, {3}}));
        // A row dropped alone is only logged; databaseError is not emitted for it.
        QCOMPARE(errors.count(), 0);

        // Rows are written many to a statement; one that fails drops alone.
        QVERIFY(writer.exec(QStringLiteral("CREATE TABLE checked (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                           "device INTEGER CHECK (device <> 13), value REAL, created TEXT)")));
        // This handler is opened after the CREATE, so the schema it reads on opening already
        // includes checked.
        SqliteHandler second;
        const QString other = second.openDatabase(path);
        for (int i = 0; i < 150; ++i)
            second.insertValues(other, QStringLiteral("checked"), valueColumns, {i, double(i), QStringLiteral("x")});
        {
            MessageCapture log;
            QVERIFY(second.commitValues());
            QCOMPARE(log.matching(QStringLiteral("^Statement failed in \"checked\" 1 rows dropped")).size(), 1);
        }
        // 149 rows remain, and their sum is 0 + ... + 149 = 11175 minus 13, which is 11162.
        QCOMPARE(writer.value(QStringLiteral("SELECT count(*) FROM checked")).toInt(), 149);
        QCOMPARE(writer.value(QStringLiteral("SELECT sum(device) FROM checked")).toInt(), 149 * 150 / 2 - 13);
        // Device i gets id i + 1 up to device 12 (id 13); device 14 having id 14 shows that the
        // refused row used no id and that the rows after it kept their order.
        QCOMPARE(writer.value(QStringLiteral("SELECT min(id) FROM checked WHERE device = 14")).toInt(), 14);

        // A reader in a transaction keeps the commit from ending.
        Reader reader(path);
        // BEGIN alone takes no lock; the SELECT in count() takes a shared lock. In the rollback
        // journal this file uses, that lock stops the handler's commit from completing.
        QVERIFY(reader.exec(QStringLiteral("BEGIN")));
        QCOMPARE(reader.count(QStringLiteral("t")), 2);
        handler.insertValues(name, QStringLiteral("t"), valueColumns, {4, 4.0, QStringLiteral("d")});
        {
            MessageCapture log;
            // Two failed commits give one log line and one signal: the failure is reported once,
            // not on every retry.
            QVERIFY(!handler.commitValues());
            QVERIFY(!handler.commitValues());
            QCOMPARE(log.matching(QStringLiteral("^Commit values failed")).size(), 1);
        }
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.first().at(1).toString(), QStringLiteral("database is locked"));
        // Row 4 stays queued across both failures.
        QCOMPARE(handler.pendingRows(), 1);
        QVERIFY(reader.exec(QStringLiteral("COMMIT")));
        // Once the reader lets go, the kept row is written and no new error is reported.
        QVERIFY(handler.commitValues());
        QCOMPARE(reader.rows(QStringLiteral("SELECT device FROM t ORDER BY id")),
                 (QList<QVariantList>{{1}, {3}, {4}}));
        QCOMPARE(errors.count(), 1);
    }

    // The timer commits CommitInterval ms after the oldest queued row, however
    // often rows come: rows every 20 ms for ten intervals never put it off.
    // (A loaded machine delays the commit; only a timer pushed back by every
    // row would wait for the rows to stop.)
    void commitDeadline()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.sqlite"));
        SqliteHandler handler;
        const QString name = handler.openDatabase(path);
        handler.createTable(name, QStringLiteral("t"), valueDescriptions);
        QVERIFY(handler.commitValues());
        Reader reader(path);
        constexpr int RowsFor = 10 * SqliteHandler::CommitInterval;
        QElapsedTimer clock;
        clock.start();
        handler.insertValues(name, QStringLiteral("t"), valueColumns, {1, 1.0, QStringLiteral("a")});
        // startCommitTimer is called after the first row and again after every later row, and the
        // deadline must still be counted from the oldest queued row.
        handler.startCommitTimer();
        QTimer more;
        QObject::connect(&more, &QTimer::timeout, &handler, [&] {
            if (clock.elapsed() >= RowsFor) {
                more.stop();
                return;
            }
            handler.insertValues(name, QStringLiteral("t"), valueColumns, {2, 2.0, QStringLiteral("b")});
            handler.startCommitTimer();
            // Reads run between the rows; the lower bound at the end shows that they do not write
            // the queued rows early.
            handler.selectValues(name, QStringLiteral("t"), {QStringLiteral("device")});
        });
        more.start(20);
        // The timeout is twice the row period, so a timer that keeps being pushed back still ends
        // in a failed comparison, not a hang.
        QTRY_VERIFY_WITH_TIMEOUT(reader.count(QStringLiteral("t")) > 0, 2 * RowsFor);
        const qint64 committedBy = clock.elapsed();
        // The commit must arrive between CommitInterval − 20 ms and ten intervals after the first
        // row.
        QVERIFY2(committedBy < RowsFor, qPrintable(QString::number(committedBy)));
        QVERIFY(committedBy >= SqliteHandler::CommitInterval - 20);
    }

    void reads()
    {
        QTemporaryDir dir;
        SqliteHandler handler;
        const QString name = handler.openDatabase(dir.filePath(QStringLiteral("m.sqlite")));
        handler.createTable(name, QStringLiteral("t"), valueDescriptions);
        // An empty table gives SQL's NULL, not the NaN of a failed read; a
        // read writes the tables queued before it.
        QVERIFY(handler.getMinimum(QStringLiteral("t"), QStringLiteral("value")).isNull());
        for (double v : {3.0, NaN, -2.0})
            handler.insertValues(name, QStringLiteral("t"), valueColumns, {7, v, QStringLiteral("x")});
        handler.commitValues();
        // SQL's min ignores NULL, so the NaN stored as NULL does not hide −2.
        QCOMPARE(handler.getMinimum(QStringLiteral("t"), QStringLiteral("value")).toDouble(), -2.0);
        const SelectedValues rows = handler.getValues(QStringLiteral("t"), {QStringLiteral("value")});
        QCOMPARE(rows.value(QStringLiteral("value")).size(), 3);
        QVERIFY(rows.value(QStringLiteral("value")).at(1).isNull()); // NaN is stored as NULL
        bool ok = true;
        // A query that works but matches no rows gives an empty result and sets ok to true.
        QCOMPARE(handler.selectValues(name, QStringLiteral("t"), {QStringLiteral("value")},
                                      QStringLiteral("device = ?"), {8}, &ok),
                 SelectedValues());
        QVERIFY(ok);
        MessageCapture log;
        handler.selectValues(name, QStringLiteral("nope"), {QStringLiteral("value")}, QString(), {}, &ok);
        QVERIFY(!ok);
        // A failed read gives NaN, not NULL, so callers can tell failure from an empty table; each
        // failure logs one Get values failed line.
        QVERIFY(std::isnan(handler.getMinimum(QStringLiteral("nope"), QStringLiteral("value")).toDouble()));
        QCOMPARE(log.matching(QStringLiteral("^Get values failed")).size(), 2);
    }

    // Queued rows are stored as Qt's SQLite driver stores them: the same
    // type and value in a column without affinity, by the statement of many
    // rows and by the one of a single row; text in any script.
    void storedAsTheDriverStores_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("int") << QVariant(-7);
        QTest::newRow("bool") << QVariant(true);
        QTest::newRow("uint") << QVariant(4294967295u);
        QTest::newRow("long long") << QVariant(std::numeric_limits<qlonglong>::min());
        QTest::newRow("unsigned long long") << QVariant(std::numeric_limits<qulonglong>::max());
        QTest::newRow("double") << QVariant(-1234.5678e-9);
        QTest::newRow("NaN") << QVariant(NaN);
        QTest::newRow("float") << QVariant(1.25f);
        QTest::newRow("created") << QVariant(QStringLiteral("2026-03-02 08:00:00.123"));
        QTest::newRow("not ASCII") << QVariant(QString::fromUtf8("Датчик дыма ✓ 𝄞"));
        QTest::newRow("empty text") << QVariant(QLatin1String(""));
        QTest::newRow("null text") << QVariant(QString());
        QTest::newRow("bytes") << QVariant(QByteArray("\0\x01\xff", 3));
        QTest::newRow("invalid") << QVariant();
        QTest::newRow("date and time") << QVariant(QDateTime(QDate(2026, 3, 2), QTime(8, 0, 1, 2), Qt::UTC));
        QTest::newRow("time") << QVariant(QTime(23, 59, 58, 7));
    }
    void storedAsTheDriverStores()
    {
        QFETCH(QVariant, value);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("s.sqlite"));
        // ChunkRows + 1 rows fill one full chunk and leave one row over, so both the many-row
        // statement and the single-row statement are used.
        constexpr int Rows = SqliteHandler::ChunkRows + 1;
        {
            SqliteHandler handler;
            const QString name = handler.openDatabase(path);
            // Column v has no type, so SQLite gives it no affinity and stores each value as the
            // type that was bound.
            QVERIFY(handler.createTable(name, QStringLiteral("ours"), {QStringLiteral("v"), QStringLiteral("n INTEGER")}));
            for (int i = 0; i < Rows; ++i)
                QVERIFY(handler.insertValues(name, QStringLiteral("ours"), {QStringLiteral("v"), QStringLiteral("n")},
                                             {value, i}));
            QVERIFY(handler.commitValues());
        }
        Reader reader(path, true);
        QVERIFY(reader.exec(QStringLiteral("CREATE TABLE theirs (v)")));
        QSqlQuery insert(reader.db());
        QVERIFY(insert.prepare(QStringLiteral("INSERT INTO theirs (v) VALUES (?)")));
        insert.addBindValue(value);
        // The same value bound through Qt's own driver into an untyped column is the reference.
        QVERIFY(insert.exec());
        // typeof and quote give the storage type and an exact literal, so integers, reals, text,
        // blobs and NULL must match in both type and value.
        const QList<QVariantList> theirs = reader.rows(QStringLiteral("SELECT typeof(v), quote(v) FROM theirs"));
        QCOMPARE(theirs.size(), 1);
        const QList<QVariantList> ours = reader.rows(QStringLiteral("SELECT typeof(v), quote(v), n FROM ours ORDER BY id"));
        QCOMPARE(ours.size(), Rows);
        for (int i = 0; i < Rows; ++i)
            QCOMPARE(ours.at(i), (QVariantList{theirs.first().at(0), theirs.first().at(1), i}));
    }

    // A session file is written in write-ahead mode under the name it is
    // given: a reader that never waits reads it during commits. Closed, it
    // is one file in the rollback journal again, unless another connection
    // still holds it.
    void sessionFiles_data()
    {
        QTest::addColumn<bool>("heldAtClose");
        QTest::newRow("alone at close") << false;
        QTest::newRow("held by a reader at close") << true;
    }
    void sessionFiles()
    {
        QFETCH(bool, heldAtClose);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("session-2.sqlite"));
        auto handler = std::make_unique<SqliteHandler>();
        // The connection is named session, not session-2 as connectionNameOf would give from the
        // file name.
        QCOMPARE(handler->openSession(path, QStringLiteral("session")), QStringLiteral("session"));
        QCOMPARE(handler->filePath(QStringLiteral("session")), QFileInfo(path).canonicalFilePath());
        auto reader = std::make_unique<Reader>(path, false, 0);
        // The journal mode is read through the reader's own connection, so it reflects the file's
        // mode rather than a setting of the handler's connection.
        QCOMPARE(reader->value(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
        handler->createTable(QStringLiteral("session"), QStringLiteral("t"), valueDescriptions);
        for (int round = 1; round <= 20; ++round) {
            for (int i = 0; i < 500; ++i)
                handler->insertValues(QStringLiteral("session"), QStringLiteral("t"), valueColumns,
                                      {round, double(i), QStringLiteral("x")});
            // Between the commits, and in a transaction of its own across one.
            QCOMPARE(reader->count(QStringLiteral("t")), round == 1 ? -1 : (round - 1) * 500);
            QVERIFY(reader->exec(QStringLiteral("BEGIN")));
            // BEGIN is deferred, so this read starts the reader's snapshot before the commit.
            QVERIFY(reader->count(QStringLiteral("sqlite_master")) >= 0);
            // The commit succeeds while the reader is inside a transaction, because the file is in
            // write-ahead mode.
            QVERIFY(handler->commitValues());
            // Inside its transaction, the reader still sees the snapshot from before this commit.
            QCOMPARE(reader->count(QStringLiteral("t")), round == 1 ? -1 : (round - 1) * 500);
            QVERIFY(reader->exec(QStringLiteral("COMMIT")));
        }
        // 20 rounds × 500 rows = 10000.
        QCOMPARE(reader->count(QStringLiteral("t")), 10000);
        if (!heldAtClose)
            reader.reset();
        handler.reset();
        // Closed alone, the handler leaves no -wal file; while the reader still holds the file,
        // the -wal file stays.
        QCOMPARE(QFileInfo::exists(path + QStringLiteral("-wal")), heldAtClose);
        reader.reset();
        Reader after(path);
        QCOMPARE(after.count(QStringLiteral("t")), 10000);
        // After a lone close the mode is back to delete; a file still held at close keeps wal.
        QCOMPARE(after.value(QStringLiteral("PRAGMA journal_mode")).toString(),
                 heldAtClose ? QStringLiteral("wal") : QStringLiteral("delete"));
    }

    // Opening reads the schema at once: a file that is no database, a
    // damaged one, one that another process holds locked fail with SQLite's
    // reason and stay as they were.
    void badFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("russian");
        QTest::newRow("random bytes") << "random" << "file is not a database" << "файл не является базой данных";
        QTest::newRow("truncated") << "truncated" << "database disk image is malformed"
                                   << "файл базы данных повреждён";
        QTest::newRow("locked by another process") << "locked" << "database is locked"
                                                   << "база данных заблокирована";
        QTest::newRow("missing folder") << "folder" << "unable to open database file"
                                        << "не удаётся открыть файл базы данных";
    }
    void badFiles()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("bad.sqlite"));
        std::unique_ptr<HelperProcess> locker;
        if (kind == QLatin1String("random")) {
            QByteArray bytes;
            // A fixed byte sequence, the same on every run, fills 8192 bytes.
            for (int i = 0; i < 8192; ++i)
                bytes += char((i * 7919 + 13) % 251);
            QVERIFY(writeFile(path, bytes));
        } else if (kind == QLatin1String("truncated")) {
            {
                Reader writer(path, true);
                QVERIFY(writer.exec(QStringLiteral("CREATE TABLE t (a TEXT)")));
                // 200 rows of 200 characters make the file longer than the 4096 bytes kept below.
                for (int i = 0; i < 200; ++i)
                    QVERIFY(writer.exec(QStringLiteral("INSERT INTO t VALUES ('%1')").arg(QString(200, QLatin1Char('x')))));
            }
            QVERIFY(writeFile(path, fileBytes(path).left(4096)));
        } else if (kind == QLatin1String("locked")) {
            {
                Reader writer(path, true);
                QVERIFY(writer.exec(QStringLiteral("CREATE TABLE t (a TEXT)")));
            }
            // HelperProcess::locking keeps a lock on the file from another process until
            // release().
            locker = HelperProcess::locking(path);
            QVERIFY(locker);
        } else {
            path = dir.filePath(QStringLiteral("no/such/folder/x.sqlite"));
        }
        // The bytes taken before the attempt are compared afterwards, so a failed open must not
        // change the file at all.
        const QByteArray before = fileBytes(path);

        SqliteHandler handler;
        MessageCapture log;
        // A failed open gives an empty name, and lastError holds SQLite's reason.
        QCOMPARE(handler.openDatabase(path), QString());
        QCOMPARE(handler.lastError(), reason);
        QCOMPARE(log.matching(QStringLiteral("^Error occurred while database opened")).size(), 1);
        // The name the file would have been given is not registered.
        QVERIFY(!handler.contains(QStringLiteral("bad")));
        QCOMPARE(fileBytes(path), before);
        {
            // The reason in the Russian interface.
            QTranslator translator;
            QVERIFY(translator.load(QStringLiteral(":/tr/tandrel_ru")));
            // The translator is installed only around openDatabase, because the reason is
            // translated when the open fails.
            QCoreApplication::installTranslator(&translator);
            SqliteHandler russian;
            const QString opened = russian.openDatabase(path);
            QCoreApplication::removeTranslator(&translator);
            QCOMPARE(opened, QString());
            QTEST(russian.lastError(), "russian");
        }
        if (locker) {
            QVERIFY(locker->release());
            // Once the lock is released, the same file opens under the name bad, so the failed
            // attempts left nothing behind.
            QCOMPARE(handler.openDatabase(path), QStringLiteral("bad"));
        }
    }

    // Copies keep the columns, take new ids and leave out rows at the
    // bounds; a present Device or UsedField row is not copied again.
    void backupCopies()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("session.sqlite"));
        const QString target = dir.filePath(QStringLiteral("backup_1.sqlite"));
        SqliteHandler handler;
        const QString from = handler.openDatabase(source);
        const QString to = handler.openDatabase(target);
        QCOMPARE(to, QStringLiteral("backup_1"));
        handler.createTable(from, QStringLiteral("t"), valueDescriptions);
        handler.createTable(from, QStringLiteral("Device"),
                            {QStringLiteral("type INTEGER"), QStringLiteral("serial INTEGER"),
                             QStringLiteral("created TEXT")});
        handler.createTable(from, QStringLiteral("UsedField"),
                            {QStringLiteral("device INTEGER"), QStringLiteral("name TEXT")});
        const QStringList times{QStringLiteral("2024-01-01 00:00:00.000"), QStringLiteral("2024-01-01 00:00:00.001"),
                                QStringLiteral("2024-01-02 00:00:00.000"), QStringLiteral("2024-01-03 00:00:00.000")};
        for (int i = 0; i < times.size(); ++i)
            handler.insertValues(from, QStringLiteral("t"), valueColumns, {i % 2 ? 5 : 6, double(i), times.at(i)});
        handler.insertValues(from, QStringLiteral("Device"),
                             {QStringLiteral("type"), QStringLiteral("serial"), QStringLiteral("created")},
                             {4, 5, times.first()});
        handler.insertValues(from, QStringLiteral("UsedField"), {QStringLiteral("device"), QStringLiteral("name")},
                             {5, QStringLiteral("t")});
        QVERIFY(handler.commitValues());

        // Both bounds are exclusive: times 0 and 3 leave out rows 0 and 3, and rows 1 and 2 get
        // new ids 1 and 2.
        QVERIFY(handler.backupTable(to, from, QStringLiteral("t"), valueDescriptions, times.at(0), times.at(3)));
        Reader reader(target);
        QCOMPARE(reader.rows(QStringLiteral("SELECT id, device, value, created FROM t")),
                 (QList<QVariantList>{{1, 5, 1.0, times.at(1)}, {2, 6, 2.0, times.at(2)}}));
        // An empty start means no lower bound: rows 0 and 1 are before times 2, which brings the
        // count to 4.
        QVERIFY(handler.backupTable(to, from, QStringLiteral("t"), valueDescriptions, QString(), times.at(2)));
        QCOMPARE(reader.count(QStringLiteral("t")), 4);
        // The last argument limits the copy to device 5: rows 1 and 3 after times 0 become ids 5
        // and 6.
        QVERIFY(handler.backupTable(to, from, QStringLiteral("t"), valueDescriptions, times.at(0), QString(),
                                    QStringLiteral("5")));
        QCOMPARE(reader.rows(QStringLiteral("SELECT id, device, value FROM t WHERE id > 4")),
                 (QList<QVariantList>{{5, 5, 1.0}, {6, 5, 3.0}}));

        const QStringList device{QStringLiteral("type INTEGER"), QStringLiteral("serial INTEGER"),
                                 QStringLiteral("created TEXT")};
        const QStringList used{QStringLiteral("device INTEGER"), QStringLiteral("name TEXT")};
        // The second round finds the Device and UsedField rows already there and copies nothing
        // more.
        for (int round = 0; round < 2; ++round) {
            QVERIFY(handler.addDeviceToBackup(to, from, device, QStringLiteral("5")));
            QVERIFY(handler.addUsedFieldToBackup(to, from, used, QStringLiteral("5"), QStringLiteral("t")));
        }
        QCOMPARE(reader.rows(QStringLiteral("SELECT type, serial, created FROM Device")),
                 (QList<QVariantList>{{4, 5, times.first()}}));
        QCOMPARE(reader.rows(QStringLiteral("SELECT device, name FROM UsedField")),
                 (QList<QVariantList>{{5, QStringLiteral("t")}}));

        MessageCapture log;
        QVERIFY(!handler.backupTable(to, from, QStringLiteral("nope"), valueDescriptions));
        // lastError holds SQLite's text for the failed copy.
        QCOMPARE(handler.lastError(), QStringLiteral("no such table: nope"));
        QVERIFY(handler.removeDatabase(to));
        QVERIFY(!handler.contains(to));
        // After removeDatabase, the backup name is unknown, so a copy to it fails.
        QVERIFY(!handler.backupTable(to, from, QStringLiteral("t"), valueDescriptions));
    }
};

QTEST_MAIN(SqliteHandlerTest)
#include "tst_sqlitehandler.moc"
