// The date-range backup window with the session collector in its thread:
// the range it sends, the rows the backup holds, and the outcomes shown.

#include "collectorrig.h"
#include "datetimerange.h"
#include "testsupport.h"

#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QtTest>

// Drives DateTimeRange, the backup window, against a real session collector running in its own
// thread. It checks when Save is enabled, how names are shown, which rows reach the backup file,
// and how success and failure are reported.
class TestDateTimeRange : public QObject
{
    Q_OBJECT

    // Session rows of one value table at 08:00:00.000, 08:00:01.000, ...
    void fillSession(SessionRig &rig, int rows)
    {
        // The flag true is the one the other tests pass when they write through a Reader; the rows
        // go straight into the session file, bypassing the collector.
        Reader session(sessionPath(), true);
        session.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS Device (id INTEGER PRIMARY KEY AUTOINCREMENT, type INTEGER, serial INTEGER, created TEXT)"));
        session.exec(QStringLiteral("INSERT INTO Device (type, serial, created) VALUES (4, 7, '2026-03-02 08:00:00.000')"));
        session.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS UsedField (id INTEGER PRIMARY KEY AUTOINCREMENT, device INTEGER, name TEXT)"));
        session.exec(QStringLiteral("INSERT INTO UsedField (device, name) VALUES (7, 'gpRssi')"));
        // Each rows value i is stored with the seconds i, so row i has value i and time 08:00:i.
        session.exec(QStringLiteral("CREATE TABLE gpRssi (id INTEGER PRIMARY KEY AUTOINCREMENT, device INTEGER, value REAL, created TEXT)"));
        // The seconds are zero-padded to two digits to match the created format; rows must stay at
        // or below 60, because the seconds field holds only 00 to 59.
        for (int i = 0; i < rows; ++i)
            session.exec(QStringLiteral("INSERT INTO gpRssi (device, value, created) VALUES (7, %1, '2026-03-02 08:00:%2.000')")
                             .arg(i)
                             .arg(i, 2, 10, QLatin1Char('0')));
        // The collector learns of the tables the test made.
        QMetaObject::invokeMethod(rig.collector, "openDatabase", Qt::BlockingQueuedConnection,
                                  Q_ARG(QString, sessionPath()));
    }

    DateTimeRange *window(SessionRig &rig, const QString &folder)
    {
        // The window spans 08:00:02 to 08:00:06 on the same day, which fillSession's rows from
        // 08:00:00 onward straddle on both sides.
        auto *range = new DateTimeRange(rig.collector, folder);
        range->setStartDate(QDate(2026, 3, 2));
        range->setStartTime(QTime(8, 0, 2));
        range->setEndDate(QDate(2026, 3, 2));
        range->setEndTime(QTime(8, 0, 6));
        range->show();
        return range;
    }

private slots:
    void initTestCase() { initTestResources(); }

    void saveNeedsStartBeforeEnd()
    {
        // No collector is needed, because whether Save is enabled depends only on the four date
        // and time fields.
        DateTimeRange range(nullptr, QStringLiteral("/tmp"));
        auto *save = range.findChild<QPushButton *>(QStringLiteral("pbSave"));
        range.setStartDate(QDate(2026, 3, 2));
        range.setEndDate(QDate(2026, 3, 2));
        range.setStartTime(QTime(8, 5, 3));
        range.setEndTime(QTime(8, 5, 3));
        QVERIFY(!save->isEnabled()); // equal
        range.setEndTime(QTime(8, 5, 2));
        QVERIFY(!save->isEnabled()); // after
        range.setEndDate(QDate(2026, 3, 3)); // the date alone
        QVERIFY(save->isEnabled());
        // The texts use the created format with milliseconds at zero, so they compare character by
        // character with the stored times.
        QCOMPARE(range.startText(), QStringLiteral("2026-03-02 08:05:03.000"));
        QCOMPARE(range.endText(), QStringLiteral("2026-03-03 08:05:02.000"));
    }

    // A folder whose name looks like markup is shown and tipped as it is.
    void folderShownAsItIs()
    {
        const QString folder = QStringLiteral("/tmp/<b>site</b> & <i>backups</i>");
        DateTimeRange range(nullptr, folder);
        auto *path = range.findChild<QLabel *>(QStringLiteral("lblPath"));
        QCOMPARE(path->text(), folder);
        // The tooltip is compared as it would be displayed, so any markup in the folder name must
        // come through as literal characters rather than formatting.
        QCOMPARE(shownToolTip(path->toolTip()), folder);
    }

    void backupHoldsTheRowsInside()
    {
        MessageBoxRecorder boxes;
        QTemporaryDir folder;
        SessionRig rig;
        // The rig must start its collector before any call is made into it.
        QVERIFY(!rig.start().isEmpty());
        fillSession(rig, 10);
        QPointer<DateTimeRange> range = window(rig, folder.path());
        // The click starts the backup, which runs in the collector's thread.
        range->findChild<QPushButton *>(QStringLiteral("pbSave"))->click();
        // The QPointer clears when the window deletes itself after the backup, so QTRY_VERIFY
        // waits for that cross-thread round trip to finish.
        QTRY_VERIFY(!range);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().kind, UiSeams::MessageBoxRequest::Information);
        QCOMPARE(boxes.last().text, QStringLiteral("Measurements saved"));
        QVERIFY(!boxes.last().modal); // told: the window closed without waiting for it
        const QStringList made = QDir(folder.path()).entryList({QStringLiteral("backup*.sqlite")});
        QCOMPARE(made.size(), 1);
        Reader backup(folder.filePath(made.first()));
        // The limits are exclusive: 08:00:03 .. 08:00:05.
        QCOMPARE(backup.rows(QStringLiteral("SELECT value FROM gpRssi ORDER BY id")),
                 (QList<QVariantList>{{3.0}, {4.0}, {5.0}}));
        // The one Device row the gpRssi rows point to is copied along with them, and only once.
        QCOMPARE(backup.count(QStringLiteral("Device")), 1);
    }

    void unwritableFolder()
    {
        MessageBoxRecorder boxes;
        SessionRig rig;
        QVERIFY(!rig.start().isEmpty());
        // Nothing can be created under /proc, so opening the backup file fails before any copy
        // starts.
        DateTimeRange *range = window(rig, QStringLiteral("/proc/no-such-folder"));
        QPointer<DateTimeRange> guard(range);
        auto *top = range->findChild<QLabel *>(QStringLiteral("lblTop"));
        range->findChild<QPushButton *>(QStringLiteral("pbSave"))->click();
        // The failure is shown in the window's own label, with no message box; the window stays
        // enabled so another folder can be tried.
        QTRY_COMPARE(top->text(), QStringLiteral("Can't open database for backup"));
        QVERIFY(range->isEnabled());
        QCOMPARE(boxes.count(), 0);
        // The window is closed by hand because this failure does not close it.
        range->close();
    }

    void failedCopyWarns()
    {
        MessageBoxRecorder boxes;
        QTemporaryDir folder;
        SessionRig rig;
        QVERIFY(!rig.start().isEmpty());
        fillSession(rig, 10);
        QPointer<DateTimeRange> range = window(rig, folder.path());
        // The copy fails: the backup file is taken away under the collector.
        QObject::connect(rig.collector, &DeviceInfoCollector::backupConnectionNameReceived, rig.collector,
                         [&](const QString &name) {
                             // An empty name is skipped, so only a real backup connection gets the
                             // failure.
                             if (!name.isEmpty())
                                 emit rig.collector->backupFailed(name, QStringLiteral("disk I/O error"));
                         }, Qt::DirectConnection);
        range->findChild<QPushButton *>(QStringLiteral("pbSave"))->click();
        // A failed copy still closes the window, and the warning is shown afterwards without
        // waiting.
        QTRY_VERIFY(!range);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().kind, UiSeams::MessageBoxRequest::Warning);
        QCOMPARE(boxes.last().title, QStringLiteral("Save measurements"));
        QCOMPARE(boxes.last().text, QStringLiteral("Measurements not saved: disk I/O error"));
        QVERIFY(!boxes.last().modal);
    }
};

QTEST_MAIN(TestDateTimeRange)
#include "tst_datetimerange.moc"
