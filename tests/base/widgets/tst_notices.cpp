// Notices and questions that do not block: a notice told again while it
// stands shows nothing new; a question's answer comes from the event loop and
// only while what it asked about lives; real boxes open without a nested loop,
// over the window in use and clear of each other; the status bar's copy of a
// text goes once it no longer holds.
#include "notices.h"
#include "statusfeed.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTimer>
#include <QtTest>

using Notices::Question;

namespace {
// How the status bar's copy of a question or notice is ended.
enum class Ending { Answered, ContextGone, NoticeWithdrawn, NewerText, AskedTwice, NoticeClosedByHand };
} // namespace
// Registers Ending with the meta-type system so that QTest::addColumn<Ending> and QFETCH can carry
// it through the data rows of theStatusBarDropsWhatNoLongerHolds.
Q_DECLARE_METATYPE(Ending)

class NoticesTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this after every test function and every data row; closing everything and
    // waiting until no message box is visible lets each test count boxes from zero.
    void cleanup()
    {
        Notices::closeAll();
        // QTRY_VERIFY spins the event loop until the condition holds or the default timeout runs
        // out, so boxes that close on a later turn of the loop are waited for.
        QTRY_VERIFY(!anyBoxShown());
    }

    // Five identical tells under the key "file" must give one notice and one status feed line; a
    // changed text under the same key gives a feed line but no new box.
    void aStandingNoticeIsToldOnce()
    {
        MessageBoxRecorder boxes;
        boxes.holdNotices();
        QSignalSpy feed(StatusFeed::instance(), &StatusFeed::told);
        for (int retry = 0; retry < 5; ++retry)
            Notices::tell(QMessageBox::Warning, QStringLiteral("Cannot write the file"), QStringLiteral("Files"),
                          QString(), QStringLiteral("file"));
        QCOMPARE(boxes.noticeCount(), 1);
        QCOMPARE(feed.count(), 1);
        QVERIFY(Notices::isStanding(QStringLiteral("file")));

        // A changed text under the same key is told, in the standing notice.
        Notices::tell(QMessageBox::Warning, QStringLiteral("Cannot write the file (2)"), QStringLiteral("Files"),
                      QString(), QStringLiteral("file"));
        QCOMPARE(boxes.noticeCount(), 1);
        QCOMPARE(feed.count(), 2);
        // The feed signal's first argument is the line; with empty details it is the text alone,
        // as the "lines, no details" row of theFeedJoinsTextsCleanly also expects.
        QCOMPARE(feed.last().first().toString(), QStringLiteral("Cannot write the file (2)"));

        // Withdrawn, the next one is a new notice.
        Notices::withdraw(QStringLiteral("file"));
        QVERIFY(!Notices::isStanding(QStringLiteral("file")));
        // After withdraw the key no longer stands, so the same text as the first tell now makes a
        // second notice.
        Notices::tell(QMessageBox::Warning, QStringLiteral("Cannot write the file"), QStringLiteral("Files"),
                      QString(), QStringLiteral("file"));
        QCOMPARE(boxes.noticeCount(), 2);
    }

    // Without a key nothing stands between tells, so two identical tells give two notices; the
    // last must not be modal.
    void aNoticeClosedAtOnceIsToldAgain()
    {
        MessageBoxRecorder boxes;
        Notices::tell(QMessageBox::Information, QStringLiteral("Done"), QStringLiteral("Job"));
        Notices::tell(QMessageBox::Information, QStringLiteral("Done"), QStringLiteral("Job"));
        QCOMPARE(boxes.noticeCount(), 2);
        QVERIFY(!boxes.last().modal);
    }

    // The recorder is set to answer No, yet the callback must not run inside ask(): answer stays
    // -1 until QTRY_COMPARE lets the event loop deliver it.
    void theAnswerComesFromTheEventLoop()
    {
        MessageBoxRecorder boxes;
        boxes.answer(QMessageBox::No);
        QObject context;
        int answer = -1;
        const QSignalSpy feed(StatusFeed::instance(), &StatusFeed::told);
        Question::ask(&context,
                      Notices::question(UiSeams::MessageBoxRequest::Question, QStringLiteral("Go on?"), QString(),
                                        QStringLiteral("Job"), QMessageBox::Yes | QMessageBox::No),
                      [&answer](int given) { answer = given; });
        QCOMPARE(answer, -1); // not inside ask()
        QCOMPARE(boxes.count(), 1);
        QVERIFY(boxes.last().awaitsAnswer);
        QVERIFY(!boxes.last().modal);
        // A Yes|No question is expected to default to No.
        QCOMPARE(boxes.last().defaultButton, QMessageBox::No);
        QCOMPARE(feed.count(), 1);
        QTRY_COMPARE(answer, int(QMessageBox::No));
    }

    // A question held open while what it asked about goes: no answer comes.
    void noAnswerOnceTheContextHasGone_data()
    {
        // true deletes the context while the question is still unanswered; false answers first and
        // deletes the context before the event loop can deliver that answer.
        QTest::addColumn<bool>("goesBeforeTheAnswer");
        QTest::newRow("context gone, then answered") << true;
        QTest::newRow("answered, context gone before the loop") << false;
    }

    void noAnswerOnceTheContextHasGone()
    {
        QFETCH(bool, goesBeforeTheAnswer);
        MessageBoxRecorder boxes;
        boxes.holdQuestions();
        // On the heap so it can be deleted in the middle of the test.
        auto *context = new QObject;
        bool called = false;
        // QPointer turns null once the Question object is deleted, which the final QTRY_VERIFY
        // waits for.
        QPointer<Question> asked = Question::ask(
            context,
            Notices::question(UiSeams::MessageBoxRequest::User, QStringLiteral("Upload?"), QString(),
                              QStringLiteral("Job"), QMessageBox::Yes | QMessageBox::No),
            [&called](int) { called = true; });
        QVERIFY(asked);
        QCOMPARE(Question::open().size(), 1);
        if (goesBeforeTheAnswer) {
            // Deleting the context is expected to drop the question from open() at once; the if
            // guards against the Question already being gone.
            delete context;
            QVERIFY(Question::open().isEmpty());
            if (asked)
                asked->answer(QMessageBox::Yes);
        } else {
            asked->answer(QMessageBox::Yes);
            // The answer was given, but its callback must still not run, because the context is
            // gone before the loop turns.
            delete context;
        }
        QTRY_VERIFY(!asked);
        QVERIFY(!called);
    }

    // The recorder answers 0, the position of "Reload"; the box is expected to take index 2, the
    // last label "Cancel", as its escape choice.
    void aChoiceAnswersWithThePosition()
    {
        MessageBoxRecorder boxes;
        boxes.answer(0);
        QObject context;
        int answer = -1;
        Question::offerChoice(&context, QStringLiteral("Changed elsewhere"), QStringLiteral("File"),
                            {QStringLiteral("Reload"), QStringLiteral("Keep"), QStringLiteral("Cancel")},
                            [&answer](int given) { answer = given; });
        QCOMPARE(boxes.last().escapeChoice, 2);
        QTRY_COMPARE(answer, 0);
    }

    // The real box opens and ask() returns at once; its button answers.
    void aRealBoxAnswersWithoutANestedLoop()
    {
        // No recorder here, so a real QMessageBox is shown and found among the top-level widgets.
        QObject context;
        int answer = -1;
        QPointer<Question> asked = Question::ask(
            &context,
            Notices::question(UiSeams::MessageBoxRequest::WarningQuestion, QStringLiteral("Backup failed"),
                              QStringLiteral("Upload without it?"), QStringLiteral("Firmware"),
                              QMessageBox::Yes | QMessageBox::No),
            [&answer](int given) { answer = given; });
        QMessageBox *box = shownBox();
        QVERIFY(box);
        // The WarningQuestion's default button must be No; the cast makes both sides
        // QAbstractButton pointers for QCOMPARE.
        QCOMPARE(static_cast<QAbstractButton *>(box->defaultButton()), box->button(QMessageBox::No));
        // Still -1 after ask() has returned, so the box was opened without waiting inside ask().
        QCOMPARE(answer, -1);
        box->button(QMessageBox::Yes)->click();
        QTRY_COMPARE(answer, int(QMessageBox::Yes));
        // After answering, the Question object is expected to be deleted.
        QTRY_VERIFY(!asked);

        // Closed with its context, unanswered.
        auto *other = new QObject;
        // Reset so the check at the end shows that no answer came for the second question.
        answer = -1;
        Question::ask(other,
                      Notices::question(UiSeams::MessageBoxRequest::Question, QStringLiteral("Again?"), QString(),
                                        QStringLiteral("Firmware"), QMessageBox::Yes | QMessageBox::No),
                      [&answer](int given) { answer = given; });
        // QTRY_VERIFY because the box may become visible on a later turn of the loop.
        QTRY_VERIFY(shownBox());
        // Deleting the context must close the box, and the callback must not run.
        delete other;
        QTRY_VERIFY(!shownBox());
        QCOMPARE(answer, -1);
    }

    // A real notice is non-modal, and telling the same text while it is shown adds no box; once
    // closed by hand, the same tell shows a box again.
    void aRealNoticeStandsUntilClosed()
    {
        Notices::tell(QMessageBox::Warning, QStringLiteral("Lost"), QStringLiteral("Link"));
        QMessageBox *box = shownBox();
        QVERIFY(box);
        QVERIFY(!box->isModal());
        Notices::tell(QMessageBox::Warning, QStringLiteral("Lost"), QStringLiteral("Link"));
        QCOMPARE(shownBoxes(), 1);
        box->close();
        QTRY_COMPARE(shownBoxes(), 0);
        Notices::tell(QMessageBox::Warning, QStringLiteral("Lost"), QStringLiteral("Link"));
        QCOMPARE(shownBoxes(), 1);
    }

    // When the event loop ends (the program's end, or its restart for another
    // language, which makes a new application object), the boxes still open
    // go with it: none is left for the next application to touch.
    void boxesGoWithTheEventLoop()
    {
        // One keyed notice and one question with no context, both real boxes, so two are expected.
        Notices::tell(QMessageBox::Warning, QStringLiteral("Lost"), QStringLiteral("Link"), QString(),
                      QStringLiteral("link"));
        Notices::Question::ask(nullptr,
                               Notices::question(UiSeams::MessageBoxRequest::Question, QStringLiteral("Go on?"),
                                                 QString(), QStringLiteral("Run"), QMessageBox::Yes | QMessageBox::No),
                               [](int) {});
        QCOMPARE(shownBoxes(), 2);
        QPointer<QMessageBox> box = shownBox();
        // The zero-delay timer queues the exit, so exec() starts, runs that timer and returns 0 at
        // once; the checks after it show that ending the loop deleted both boxes, freed the key
        // and emptied the list of open questions.
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(!box);
        QCOMPARE(shownBoxes(), 0);
        QVERIFY(!Notices::isStanding(QStringLiteral("link")));
        QVERIFY(Notices::Question::open().isEmpty());
    }

    // A line each: the main text and the details joined once, however the
    // main text ends.
    void theFeedJoinsTextsCleanly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("details");
        QTest::addColumn<QString>("line");
        // The 40 trailing spaces must be trimmed; with no closing punctuation the text and details
        // are joined by ": ".
        QTest::newRow("plain") << QStringLiteral("Reboot required") + QString(40, QLatin1Char(' '))
                               << QStringLiteral("Restart now?") << QStringLiteral("Reboot required: Restart now?");
        // Text ending in a full stop, "!" or "?" is joined to the details by a space alone, not ":
        // ".
        QTest::newRow("full stop") << QStringLiteral("Done.") << QStringLiteral("The file is written.")
                                   << QStringLiteral("Done. The file is written.");
        QTest::newRow("exclamation") << QStringLiteral("Warning!") << QStringLiteral("Check the cable.")
                                     << QStringLiteral("Warning! Check the cable.");
        QTest::newRow("question") << QStringLiteral("Go on?") << QStringLiteral("It takes a minute.")
                                  << QStringLiteral("Go on? It takes a minute.");
        // A text already ending in a colon gets only a space, never a second colon.
        QTest::newRow("colon") << QStringLiteral("Reason:") << QStringLiteral("no answer")
                               << QStringLiteral("Reason: no answer");
        QTest::newRow("ellipsis") << QStringLiteral("Retrying...") << QStringLiteral("2 of 5")
                                  << QStringLiteral("Retrying... 2 of 5");
        // An empty text leaves the details alone, with no separator in front.
        QTest::newRow("details alone") << QString() << QStringLiteral("Only details.")
                                       << QStringLiteral("Only details.");
        // A line break inside the text becomes a single space, keeping the feed to one line.
        QTest::newRow("lines, no details") << QStringLiteral("Error occurred.\nRetrying...") << QString()
                                           << QStringLiteral("Error occurred. Retrying...");
    }
    void theFeedJoinsTextsCleanly()
    {
        QFETCH(QString, text);
        QFETCH(QString, details);
        MessageBoxRecorder boxes;
        QSignalSpy feed(StatusFeed::instance(), &StatusFeed::told);
        // The same text and details go out once as a notice and once as a question, and the two
        // feed lines must be the same.
        Notices::tell(QMessageBox::Information, text, QStringLiteral("Job"), details);
        QObject context;
        Question::ask(&context,
                      Notices::question(UiSeams::MessageBoxRequest::User, text, details, QStringLiteral("Job"),
                                        QMessageBox::Yes | QMessageBox::No),
                      [](int) {});
        QCOMPARE(feed.count(), 2);
        // Entry 0 comes from the notice, entry 1 from the question; both are checked against the
        // row's expected line.
        QTEST(feed.at(0).at(0).toString(), "line");
        QTEST(feed.at(1).at(0).toString(), "line");
    }

    // The status bar shows a question or notice while it holds: answered, or
    // withdrawn as what it was about went, its copy goes, unless a newer
    // text or the same question still open stands there.
    void theStatusBarDropsWhatNoLongerHolds_data()
    {
        QTest::addColumn<Ending>("ending");
        // Answering, losing the context or withdrawing clears the bar; a newer message, or the
        // same line still asked by another open question, stays.
        QTest::addColumn<QString>("left"); // the status bar's text at the end
        const QString asked = QStringLiteral("Reboot required: Restart now?");
        QTest::newRow("question answered") << Ending::Answered << QString();
        QTest::newRow("question withdrawn with its context") << Ending::ContextGone << QString();
        QTest::newRow("notice withdrawn") << Ending::NoticeWithdrawn << QString();
        QTest::newRow("a newer text stays") << Ending::NewerText << QStringLiteral("Configuration saved");
        QTest::newRow("the same question still open") << Ending::AskedTwice << asked;
        // Notices are not held in this row, so the recorder's notice ends at once; closing a
        // notice by hand does not clear its copy from the bar.
        QTest::newRow("a notice closed by hand stays") << Ending::NoticeClosedByHand << asked;
    }
    void theStatusBarDropsWhatNoLongerHolds()
    {
        QFETCH(Ending, ending);
        MessageBoxRecorder boxes;
        // The hold calls chain, so holdQuestions returns the recorder; only the NoticeClosedByHand
        // row lets notices close at once.
        boxes.holdQuestions().holdNotices(ending != Ending::NoticeClosedByHand);
        QStatusBar bar;
        // From here the test expects bar.currentMessage() to show the feed's joined line.
        StatusFeed::showIn(&bar);
        const QString text = QStringLiteral("Reboot required");
        const QString details = QStringLiteral("Restart now?");
        const QString line = QStringLiteral("Reboot required: Restart now?");
        // unique_ptr so the ContextGone row can delete the context with reset(); other lives to
        // the end as the second question's context.
        auto context = std::make_unique<QObject>();
        QObject other;
        const auto ask = [&](QObject *about) {
            return Question::ask(about,
                                 Notices::question(UiSeams::MessageBoxRequest::User, text, details,
                                                   QStringLiteral("Interval change"),
                                                   QMessageBox::Yes | QMessageBox::No),
                                 [](int) {});
        };
        // Stays null in the notice rows, so the QTRY_VERIFY below passes at once there.
        QPointer<Question> asked;
        if (ending == Ending::NoticeWithdrawn || ending == Ending::NoticeClosedByHand) {
            Notices::tell(QMessageBox::Warning, text, QStringLiteral("Link"), details, QStringLiteral("link"));
        } else {
            asked = ask(context.get());
            QVERIFY(asked);
        }
        QCOMPARE(bar.currentMessage(), line);

        switch (ending) {
        case Ending::Answered:
            asked->answer(QMessageBox::No);
            break;
        case Ending::ContextGone:
            context.reset();
            break;
        case Ending::NoticeWithdrawn:
            Notices::withdraw(QStringLiteral("link"));
            break;
        case Ending::NewerText:
            // The newer message replaces the line before the answer, and answering must not clear
            // it.
            bar.showMessage(QStringLiteral("Configuration saved"));
            asked->answer(QMessageBox::No);
            break;
        case Ending::AskedTwice:
            // A second open question with the same text from another context keeps the line on the
            // bar after the first is answered.
            QVERIFY(ask(&other));
            asked->answer(QMessageBox::No);
            break;
        case Ending::NoticeClosedByHand:
            break;
        }
        // Waiting for the question to be deleted lets queued work reach the bar before its text is
        // read.
        QTRY_VERIFY(!asked);
        QTEST(bar.currentMessage(), "left");
    }

    // Real boxes open over the window in use, not wherever a window without
    // a parent lands: centred on it, wholly on the screen, and a second one
    // standing beside the first, so that both can be read.
    void boxesOpenOverTheWindowAndClearOfEachOther_data()
    {
        // Thousandths of the available area: the third row reaches 700+600=1300 and 750+500=1250,
        // so the window runs past the right and bottom edges.
        QTest::addColumn<QRect>("window"); // as a share of the free area, in thousandths
        QTest::addColumn<bool>("question");
        QTest::newRow("notices over a window off the centre") << QRect(40, 60, 450, 400) << false;
        QTest::newRow("questions over a window off the centre") << QRect(40, 60, 450, 400) << true;
        QTest::newRow("notices over a window partly off the screen") << QRect(700, 750, 600, 500) << false;
    }
    void boxesOpenOverTheWindowAndClearOfEachOther()
    {
        QFETCH(QRect, window);
        QFETCH(bool, question);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // For example, with an area 1920 wide, a share of 40 gives 40*1920/1000 = 76 pixels.
        const auto share = [&area](int x, int extent) { return x * extent / 1000; };
        QMainWindow main;
        main.setGeometry(area.x() + share(window.x(), area.width()), area.y() + share(window.y(), area.height()),
                         share(window.width(), area.width()), share(window.height(), area.height()));
        main.show();
        // Waits until the window is exposed, so its frame geometry is real before boxes are placed
        // against it.
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QObject context;
        const auto open = [&](const QString &text) {
            if (question)
                Question::ask(&context,
                              Notices::question(UiSeams::MessageBoxRequest::Question, text, QString(),
                                                QStringLiteral("Job"), QMessageBox::Yes | QMessageBox::No),
                              [](int) {});
            else
                Notices::tell(QMessageBox::Warning, text, QStringLiteral("Job"));
        };

        open(QStringLiteral("The first cause"));
        QPointer<QMessageBox> first = shownBox();
        QVERIFY(first);
        // Every box must lie wholly inside the available area, even over a window that runs off
        // it.
        QVERIFY2(area.contains(first->frameGeometry()), qPrintable(describe(first)));
        // The part of the window on the screen; it equals the full frame only when the window fits
        // on the screen.
        const QRect shown = main.frameGeometry().intersected(area);
        if (shown == main.frameGeometry()) { // the whole window on the screen: the box in its middle
            // A box fully over the window must be centred on it, within 4 pixels across and 20
            // down.
            QVERIFY2(qAbs(first->frameGeometry().center().x() - shown.center().x()) <= 4
                         && qAbs(first->frameGeometry().center().y() - shown.center().y()) <= 20,
                     qPrintable(describe(first) + QStringLiteral(" over ") + describe(&main)));
        } else {
            // Over a window partly off the screen, the box only has to overlap the part that
            // shows.
            QVERIFY2(shown.intersects(first->frameGeometry()), qPrintable(describe(first)));
        }

        open(QStringLiteral("The second cause"));
        QCOMPARE(shownBoxes(), 2);
        QMessageBox *second = nullptr;
        // shownBox() can return either box, so the second is found as the visible box that is not
        // the first.
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible() && box != first)
                second = box;
        QVERIFY(second);
        QVERIFY2(area.contains(second->frameGeometry()), qPrintable(describe(second)));
        // Each title bar clear of the other box.
        QVERIFY2(qAbs(second->y() - first->y()) >= 16 && qAbs(second->x() - first->x()) >= 16,
                 qPrintable(describe(first) + QStringLiteral(", ") + describe(second)));
    }

private:
    // Formats the frame as "x,y wxh" for failure messages.
    static QString describe(const QWidget *window)
    {
        const QRect frame = window->frameGeometry();
        return QStringLiteral("%1,%2 %3x%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
    }
    // Counts the visible top-level message boxes; each bool adds 0 or 1.
    static int shownBoxes()
    {
        int shown = 0;
        for (QWidget *widget : QApplication::topLevelWidgets())
            shown += qobject_cast<QMessageBox *>(widget) && widget->isVisible();
        return shown;
    }
    // Returns the first visible message box in the order topLevelWidgets() gives, or null if none
    // is visible.
    static QMessageBox *shownBox()
    {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
                return box;
        return nullptr;
    }
    static bool anyBoxShown() { return shownBox() != nullptr; }
};

// QTEST_MAIN builds main(), which creates the application object and runs each private slot in
// turn; the moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(NoticesTest)
#include "tst_notices.moc"
