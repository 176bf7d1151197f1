// The reader of the `created` texts against QDateTime::fromString, over a
// year of times in a zone with daylight-saving changes, from text and from
// the bytes SQLite hands over.

#include "createdtime.h"

#include <QDateTime>
#include <QtTest>

#include <ctime>

// Checks CreatedTimeReader's two read paths, one taking a QString and one taking a byte pointer
// with a length, against QDateTime::fromString with the same format. It also checks that both
// paths refuse texts that do not match that format.
class TestCreatedTime : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Texts are made and parsed in local time, so the zone must be one that has
        // daylight-saving changes for the change hours to test anything.
        qputenv("TZ", "Europe/Berlin");
        // Setting TZ alone does not make the C runtime switch zones; tzset() makes it re-read the
        // variable, so the zone takes effect in this process before any test runs.
        tzset();
    }

    void sameAsFromStringOverAYear()
    {
        const QString format = QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz");
        CreatedTimeReader reader;
        // Each path gets a reader of its own, so whatever a reader keeps between calls comes from
        // one input form only and cannot hide a fault in the other path.
        CreatedTimeReader bytesReader;
        // Both limits are local midnight, so the span is one local year with both change days
        // inside it.
        const qint64 start = QDateTime(QDate(2026, 1, 1), QTime(0, 0)).toMSecsSinceEpoch();
        const qint64 end = QDateTime(QDate(2027, 1, 1), QTime(0, 0)).toMSecsSinceEpoch();
        int checked = 0;
        // Every 7 minutes 13.123 s, and each second of the hours around the changes.
        QList<qint64> times;
        // The odd step of 433123 ms moves the seconds and milliseconds fields on each sample; over
        // a 365-day year that gives about 72,811 times.
        for (qint64 ms = start; ms < end; ms += 433123)
            times << ms;
        // Both windows start at 00:30 local time and run four hours, which covers the skipped hour
        // in spring and the repeated hour in autumn.
        for (const QDateTime &change : {QDateTime(QDate(2026, 3, 29), QTime(0, 30)), QDateTime(QDate(2026, 10, 25), QTime(0, 30))}) {
            // A 997 ms step over 14,400,000 ms gives about 14,443 times per change day, and each
            // one has different milliseconds.
            for (qint64 ms = change.toMSecsSinceEpoch(); ms < change.toMSecsSinceEpoch() + 4 * 3600000; ms += 997)
                times << ms;
        }
        for (qint64 ms : qAsConst(times)) {
            // Each text comes from a real instant, so no text falls inside the skipped spring
            // hour; in the repeated autumn hour, the same text stands for two instants.
            const QString text = QDateTime::fromMSecsSinceEpoch(ms).toString(format);
            qint64 seconds = 0;
            QVERIFY2(reader.read(text, &seconds), qPrintable(text));
            // The expected value is parsed back from the text rather than taken as ms / 1000. An
            // ambiguous autumn text must resolve as fromString resolves it. The milliseconds are
            // cut off: all these times lie after the epoch, so the integer division floors them.
            const qint64 expected = QDateTime::fromString(text, format).toMSecsSinceEpoch() / 1000;
            // QFAIL with a built message names the text that failed, which a bare comparison of
            // two numbers would not.
            if (seconds != expected)
                QFAIL(qPrintable(QStringLiteral("%1: %2 instead of %3").arg(text).arg(seconds).arg(expected)));
            const QByteArray bytes = text.toUtf8();
            // The byte path gets the UTF-8 data and its length explicitly, so it must not depend
            // on a terminator after the last digit.
            QVERIFY(bytesReader.read(bytes.constData(), bytes.size(), &seconds));
            if (seconds != expected)
                QFAIL(qPrintable(QStringLiteral("%1 as bytes: %2 instead of %3").arg(text).arg(seconds).arg(expected)));
            ++checked;
        }
        // The two loops give about 72,811 + 2 × 14,443 ≈ 101,700 texts, so this guards against a
        // loop that silently checks far fewer.
        QVERIFY(checked > 80000);
    }

    // Each row breaks exactly one rule: the length (19 characters instead of 23), a digit, a
    // range, the calendar, a separator, or an hour past 23.
    void refusesOtherTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("short") << QStringLiteral("2026-03-02 08:00:00");
        QTest::newRow("letters") << QStringLiteral("2026-03-02 08:0a:00.000");
        QTest::newRow("month 13") << QStringLiteral("2026-13-02 08:00:00.000");
        QTest::newRow("30 February") << QStringLiteral("2026-02-30 08:00:00.000");
        QTest::newRow("slashes") << QStringLiteral("2026/03/02 08:00:00.000");
        QTest::newRow("minute 60") << QStringLiteral("2026-03-02 08:60:00.000");
        QTest::newRow("comma") << QStringLiteral("2026-03-02 08:00:00,000");
        QTest::newRow("hour 24") << QStringLiteral("2026-03-02 24:00:00.000");
    }
    void refusesOtherTexts()
    {
        QFETCH(QString, text);
        const QByteArray bytes = text.toUtf8();
        qint64 seconds = -1;
        CreatedTimeReader fresh;
        QVERIFY(!fresh.read(text, &seconds));
        QVERIFY(!fresh.read(bytes.constData(), bytes.size(), &seconds));
        // Also by a reader that knows the hour of a valid time beside it.
        CreatedTimeReader warm;
        // A valid reading from the same hour and date goes first, so a reader that reuses
        // remembered fields must still check every character of the next text.
        QVERIFY(warm.read(QStringLiteral("2026-03-02 08:00:00.000"), &seconds));
        QVERIFY(!warm.read(text, &seconds));
        // 23 is the byte length of the valid literal, passed without its terminator.
        QVERIFY(warm.read(QByteArrayLiteral("2026-03-02 08:00:00.000").constData(), 23, &seconds));
        QVERIFY(!warm.read(bytes.constData(), bytes.size(), &seconds));
    }
};

QTEST_MAIN(TestCreatedTime)
#include "tst_createdtime.moc"
