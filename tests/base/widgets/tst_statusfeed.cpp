// The status feed in a real status bar: the lines that stand (a job under
// way, a state of the master) stay beside menus' status tips and newer
// texts until they end, are not shown twice, and keep to whole words where
// the bar is short of room.
#include "statusfeed.h"
#include "testsupport.h"
#include "wholewordsline.h"

#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QtTest>

namespace {
const QString JobKey = QStringLiteral("memory job");
const QString FailureKey = QStringLiteral("update failed");
} // namespace

class StatusFeedTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initTestResources(); }
    void cleanup()
    {
        StatusFeed::endStanding(JobKey);
        StatusFeed::endStanding(FailureKey);
    }

    void standingLinesStayUntilTheyEnd()
    {
        QMainWindow window;
        StatusFeed::showIn(window.statusBar());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QStatusBar *bar = window.statusBar();
        auto *line = bar->findChild<QLabel *>(QStringLiteral("lblStandingLine"));
        QVERIFY(line);
        QVERIFY(!line->isVisible());
        QStringList told;
        QObject listener;
        connect(StatusFeed::instance(), &StatusFeed::told, &listener, [&told](const QString &text) { told << text; });

        StatusFeed::stand(JobKey, QStringLiteral("Read device EEPROM: asking A..."));
        QVERIFY(line->isVisible());
        QCOMPARE(line->text(), QStringLiteral("Read device EEPROM: asking A..."));
        // Told as any text, but shown once: on its own line.
        QCOMPARE(told, QStringList{QStringLiteral("Read device EEPROM: asking A...")});
        QCOMPARE(bar->currentMessage(), QString());

        // A menu's status tip, and a newer text, show beside it.
        QStatusTipEvent tip(QStringLiteral("Save configuration to file"));
        QCoreApplication::sendEvent(&window, &tip);
        QCOMPARE(bar->currentMessage(), QStringLiteral("Save configuration to file"));
        QVERIFY(line->isVisible());
        QStatusTipEvent tipGone{QString()};
        QCoreApplication::sendEvent(&window, &tipGone);
        StatusFeed::tell(QStringLiteral("Configuration saved"));
        QCOMPARE(bar->currentMessage(), QStringLiteral("Configuration saved"));
        QCOMPARE(line->text(), QStringLiteral("Read device EEPROM: asking A..."));

        // The same key replaces its line; another key stands after it; a
        // text told again that stands already is not shown twice.
        StatusFeed::stand(JobKey, QStringLiteral("Read device EEPROM: read from A; asking B..."));
        StatusFeed::stand(FailureKey, QStringLiteral("The update failed."));
        QCOMPARE(line->text(),
                 QStringLiteral("Read device EEPROM: read from A; asking B... | The update failed."));
        StatusFeed::tell(QStringLiteral("The update  failed."));
        QCOMPARE(bar->currentMessage(), QStringLiteral("Configuration saved"));

        StatusFeed::endStanding(JobKey);
        QCOMPARE(line->text(), QStringLiteral("The update failed."));
        // A bar made while a line stands shows it (the window made anew).
        QMainWindow next;
        StatusFeed::showIn(next.statusBar());
        next.show();
        auto *nextLine = next.statusBar()->findChild<QLabel *>(QStringLiteral("lblStandingLine"));
        QVERIFY(nextLine->isVisible());
        QCOMPARE(nextLine->text(), QStringLiteral("The update failed."));

        StatusFeed::endStanding(FailureKey);
        QVERIFY(!line->isVisible());
        QVERIFY(!nextLine->isVisible());
        QVERIFY(StatusFeed::standing().isEmpty());
        // Ending what does not stand changes nothing.
        QSignalSpy changed(StatusFeed::instance(), &StatusFeed::standingChanged);
        StatusFeed::endStanding(JobKey);
        QCOMPARE(changed.size(), 0);
    }

    // Short of room, a line ends after the last whole word that fits,
    // followed by "..."; with room, it is whole.
    void wholeWordsWhereTheBarIsShort_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<bool>("whole");
        const QString shortText = QStringLiteral("Read device EEPROM at 0x007A, length 4: asking A...");
        const QString longText = QStringLiteral(
            "Read device EEPROM at 0x007A, length 4: read from Zentar-BEXIL (address 4, radio 3); asking "
            "Zentar-FOTRA (address 8, radio 7) again (request 2 of 3)...");
        QTest::newRow("room enough") << shortText << 700 << true;
        QTest::newRow("short of room") << longText << 420 << false;
        QTest::newRow("very short") << longText << 200 << false;
    }
    void wholeWordsWhereTheBarIsShort()
    {
        QFETCH(QString, text);
        QFETCH(int, windowWidth);
        QFETCH(bool, whole);
        QMainWindow window;
        window.setMinimumWidth(0);
        StatusFeed::showIn(window.statusBar());
        window.resize(windowWidth, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        StatusFeed::stand(JobKey, text);
        auto *line = window.statusBar()->findChild<WholeWordsLine *>(QStringLiteral("lblStandingLine"));
        QVERIFY(line);
        QTRY_VERIFY(line->isVisible());
        // Wholly inside the bar, whatever its width.
        QTRY_VERIFY(window.statusBar()->rect().contains(line->geometry()));
        const QString shown = line->shownText();
        QCOMPARE(line->text(), text);
        QCOMPARE(line->toolTip(), text);
        QVERIFY2(line->fontMetrics().horizontalAdvance(shown) <= line->contentsRect().width(), qPrintable(shown));
        if (whole) {
            QCOMPARE(shown, text);
            return;
        }
        QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
        const QString kept = shown.chopped(1);
        QVERIFY2(!kept.isEmpty() && text.startsWith(kept), qPrintable(shown));
        // Cut between words, not inside one.
        QCOMPARE(text.at(kept.size()), QLatin1Char(' '));
    }

    // A first word wider than the room is cut short itself; nothing fits
    // into no room.
    void firstWordWiderThanTheRoom()
    {
        const QFontMetrics metrics(QApplication::font());
        const QString word = QStringLiteral("Zentar-HUBRO125-exec");
        const int room = metrics.horizontalAdvance(QStringLiteral("Zentar"));
        const QString shown = WholeWordsLine::fitted(word + QStringLiteral(" restarts"), metrics, room);
        QVERIFY2(metrics.horizontalAdvance(shown) <= room, qPrintable(shown));
        QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
        QVERIFY(word.startsWith(shown.chopped(1)));
        QVERIFY(WholeWordsLine::fitted(word, metrics, 0).isEmpty());
    }
};

QTEST_MAIN(StatusFeedTest)
#include "tst_statusfeed.moc"
