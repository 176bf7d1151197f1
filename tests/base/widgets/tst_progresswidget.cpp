// The waiting window of long device operations: progress bar, closable and
// non-closable closing, window flags, the animation only while shown.
#include "progresswidget.h"
#include "testsupport.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QMovie>
#include <QPointer>
#include <QProgressBar>
#include <QSignalSpy>
#include <QtTest>

using UiSeams::MessageBoxRequest;

class ProgressWidgetTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initTestResources(); }

    void freshWindow()
    {
        auto *w = new ProgressWidget;
        QPointer<ProgressWidget> guard(w);
        w->setTitle(QStringLiteral("Save configuration"));
        w->setText(QStringLiteral("Exporting configuration.\nPlease wait..."));
        w->show();

        QCOMPARE(w->objectName(), QStringLiteral("ProgressWidget"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Save configuration"));
        QCOMPARE(w->findChild<QLabel *>(QStringLiteral("lblStatus"))->text(),
                 QStringLiteral("Exporting configuration.\nPlease wait..."));
        QVERIFY(w->testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(w->windowModality(), Qt::ApplicationModal);
        QCOMPARE(w->windowType(), Qt::Dialog);
        QVERIFY(w->windowFlags().testFlag(Qt::WindowTitleHint));
        QVERIFY(!w->windowFlags().testFlag(Qt::WindowCloseButtonHint));
        auto *gif = w->findChild<QLabel *>(QStringLiteral("lblGif"));
        QVERIFY(gif->movie());
        QVERIFY(gif->movie()->isValid());
        QCOMPARE(gif->movie()->state(), QMovie::Running);

        auto *bar = w->findChild<QProgressBar *>(QStringLiteral("pBar"));
        QVERIFY(!bar->isVisible());
        w->setProgress(40);
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->value(), 40);
        delete w;
    }

    // The close button and Escape take one road: a question, whose No keeps
    // the window shown and the waiting going, and whose Yes ends both.
    void closableAsksFirst_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("close button") << false;
        QTest::newRow("escape") << true;
    }

    void closableAsksFirst()
    {
        QFETCH(bool, escape);
        auto *w = new ProgressWidget;
        QPointer<ProgressWidget> guard(w);
        QSignalSpy stop(w, &ProgressWidget::stop);
        w->setClosable(true);
        w->show();
        QVERIFY(w->windowFlags().testFlag(Qt::WindowCloseButtonHint));
        const auto askToClose = [w, escape] {
            if (escape)
                QTest::keyClick(w, Qt::Key_Escape);
            else
                QVERIFY(!w->close());
        };

        MessageBoxRecorder recorder;
        recorder.answer(QMessageBox::No);
        askToClose();
        QCOMPARE(recorder.count(), 1);
        const MessageBoxRequest r = recorder.last();
        QCOMPARE(r.kind, MessageBoxRequest::Question);
        QCOMPARE(r.title, QStringLiteral("Waiting window"));
        QCOMPARE(r.text, QStringLiteral("Are you sure you want to close the waiting window?"));
        QCOMPARE(r.buttons, QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No));
        // Enter, Escape and the close button keep the operation going.
        QCOMPARE(r.defaultButton, QMessageBox::No);
        QCOMPARE(r.escapeButton, QMessageBox::No);
        QCOMPARE(stop.count(), 0);
        QVERIFY(w->isVisible());

        // Still the way out.
        recorder.answer(QMessageBox::Yes);
        askToClose();
        QCOMPARE(recorder.count(), 2);
        QCOMPARE(stop.count(), 1);
        QVERIFY(w->isHidden());
        // Hidden, not deleted: it can be shown again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!guard.isNull());
        w->show();
        QVERIFY(w->isVisible());
        delete w;
    }

    // A wait that ends while the question is open (its owner hides the
    // window) is not stopped by a late Yes.
    void waitEndedDuringTheQuestion()
    {
        ProgressWidget w;
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        QSignalSpy stop(&w, &ProgressWidget::stop);
        w.setClosable(true);
        w.show();
        const UiSeams::MessageBoxHook previous = UiSeams::messageBoxHook();
        UiSeams::setMessageBoxHook([&w](const MessageBoxRequest &) {
            w.hide();
            return int(QMessageBox::Yes);
        });
        QTest::keyClick(&w, Qt::Key_Escape);
        UiSeams::setMessageBoxHook(previous);
        QCOMPARE(stop.count(), 0);
        QVERIFY(w.isHidden());
    }

    // The question itself goes when the wait ends under it: no box asks
    // about a window that is no longer there (the real box, no hook).
    void questionGoesWithTheWait()
    {
        ProgressWidget w;
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        QSignalSpy stop(&w, &ProgressWidget::stop);
        w.setClosable(true);
        w.show();
        QPointer<QMessageBox> asked;
        bool sawQuestion = false;
        bool leftStanding = false;
        // Once the question shows, the wait ends; a question left standing
        // is answered Yes after a while, so that the test ends and fails.
        QTimer poll;
        poll.setInterval(1);
        connect(&poll, &QTimer::timeout, &w, [&] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *box = qobject_cast<QMessageBox *>(top); box && box->isVisible() && !sawQuestion) {
                    sawQuestion = true;
                    asked = box;
                    w.hide();
                    QTimer::singleShot(10000, box, [box, &leftStanding] {
                        leftStanding = true;
                        box->done(QMessageBox::Yes);
                    });
                }
        });
        poll.start();
        QVERIFY(!w.close());
        poll.stop();
        QVERIFY(sawQuestion);
        QVERIFY(!leftStanding);
        QVERIFY(asked.isNull() || !asked->isVisible());
        QCOMPARE(stop.count(), 0);
        QVERIFY(w.isHidden());
    }

    // A wait whose way out does more than close the window names it in the
    // question; the window serves one wait after the other, and a wait that
    // names nothing asks the plain question, not the last wait's.
    void closeQuestionSaysWhatYesDoes()
    {
        ProgressWidget w;
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        const QString giveUp = QStringLiteral("Stop waiting and close the device?");
        MessageBoxRecorder recorder;
        const auto askedOnClose = [&w, &recorder] {
            recorder.answer(QMessageBox::No);
            w.show();
            QTest::keyClick(&w, Qt::Key_Escape);
            return recorder.last();
        };

        w.setClosable(true, giveUp);
        MessageBoxRequest asked = askedOnClose();
        QCOMPARE(asked.text, giveUp);
        QCOMPARE(asked.title, QStringLiteral("Waiting window"));
        QCOMPARE(asked.defaultButton, QMessageBox::No);
        QCOMPARE(asked.escapeButton, QMessageBox::No);
        QVERIFY(w.isVisible());

        w.setClosable(false);
        w.setClosable(true);
        asked = askedOnClose();
        QCOMPARE(asked.text, QStringLiteral("Are you sure you want to close the waiting window?"));
        QCOMPARE(asked.defaultButton, QMessageBox::No);
        QCOMPARE(recorder.count(), 2);
    }

    void notClosableStopsAndGoesAway_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("close") << false;
        QTest::newRow("escape") << true;
    }
    void notClosableStopsAndGoesAway()
    {
        QFETCH(bool, escape);
        auto *w = new ProgressWidget;
        QPointer<ProgressWidget> guard(w);
        QSignalSpy stop(w, &ProgressWidget::stop);
        w->show();
        MessageBoxRecorder recorder;
        if (escape)
            QTest::keyClick(w, Qt::Key_Escape);
        else
            QVERIFY(w->close());
        QCOMPARE(stop.count(), 1);
        QCOMPARE(recorder.count(), 0);
        QTRY_VERIFY(guard.isNull());
    }

    void setClosableKeepsAShownWindowShown()
    {
        ProgressWidget w;
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.show();
        w.setClosable(true);
        QVERIFY(w.isVisible());
        QVERIFY(w.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        w.setClosable(false);
        QVERIFY(w.isVisible());
        QCOMPARE(w.windowType(), Qt::Dialog);
        QVERIFY(!w.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        // A hidden window stays hidden.
        w.hide();
        w.setClosable(true);
        QVERIFY(w.isHidden());
    }

    // The main window builds this window ahead and keeps it hidden: its
    // animation runs only while it is on screen, through every change of
    // window flags.
    void animationRunsOnlyWhileShown()
    {
        ProgressWidget w;
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        QMovie *movie = w.findChild<QLabel *>(QStringLiteral("lblGif"))->movie();
        QCOMPARE(movie->state(), QMovie::NotRunning);
        w.setClosable(true);
        QCOMPARE(movie->state(), QMovie::NotRunning);

        QSignalSpy frames(movie, &QMovie::frameChanged);
        w.show();
        QCOMPARE(movie->state(), QMovie::Running);
        QVERIFY(frames.wait(2000));
        w.setClosable(false);
        QCOMPARE(movie->state(), QMovie::Running);

        w.hide();
        QCOMPARE(movie->state(), QMovie::Paused);
        w.setClosable(true);
        QCOMPARE(movie->state(), QMovie::Paused);
        const int frame = movie->currentFrameNumber();
        w.show();
        QCOMPARE(movie->state(), QMovie::Running);
        QCOMPARE(movie->currentFrameNumber(), frame);
    }
};

QTEST_MAIN(ProgressWidgetTest)
#include "tst_progresswidget.moc"
