/*
 * Drives a WidgetDeviceWriteSettings built with a rich-text description and checks its state
 * machine from outside. PanelView finds the description label, progress bar and write button by
 * object name. Each test then calls setState, setText, setTimeout, setMaximum or setAnswer and
 * checks the label, button, bar and answer texts. It also checks the stateChanged, write and
 * timeout signals. States are plain integers. Tests reach a state the way an owner would, so the
 * order of setState calls matters.
 */
#include "widgetdevicewritesettings.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

namespace {
// Every panel gets this as its description, and the expected label text is this string with a
// notice appended, so it must match what the widget keeps verbatim.
const QString panelText = QStringLiteral("You can customize device behaviour:<br>");
// Expected after the description while a write is in progress, as in the "writing" row.
const QString waitNotice = QStringLiteral(
    "<div style=\"text-align: center; color:green; font-size: x-large; margin-left:20px\">Please wait...</div>");
// Expected after the description once a write has run out of time, both in the "back from a
// time-out" row and in writeRunsOutOfTime.
const QString timeoutNotice = QStringLiteral("<div style=\"text-align: center; color:red; font-size: x-large; "
                                             "margin-left:20px\">Timeout, please try again...</div>");
// Unlike the other notices this one starts with a line break, and the comparisons are exact string
// matches, so the markup here must track the widget's byte for byte.
const QString savedNotice = QStringLiteral("<br><div style=\"text-align: center; font-size:x-large; color: blue; "
                                           "margin-left:20px\">Settings saved!</div>");

// Looks the widget's children up by object name, so a renamed child leaves a null pointer; only
// newPanel checks for that before the other tests dereference them.
struct PanelView
{
    // findChild searches the whole child tree and returns the first match of that type and name,
    // or null.
    explicit PanelView(WidgetDeviceWriteSettings *panel)
        : label(panel->findChild<QLabel *>(QStringLiteral("description"))),
          bar(panel->findChild<QProgressBar *>(QStringLiteral("progressBar"))),
          button(panel->findChild<QPushButton *>(QStringLiteral("pbWriteSettings")))
    {
    }
    QLabel *label;
    QProgressBar *bar;
    QPushButton *button;
};
} // namespace

// QtTest runs each private slot in turn, and every slot builds its own panel, so no state carries
// over between tests.
class WriteSettingsPanelTest : public QObject
{
    Q_OBJECT
private slots:
    void newPanel()
    {
        WidgetDeviceWriteSettings panel(panelText);
        PanelView view(&panel);
        // Checked first, because every later line in this test dereferences these pointers.
        QVERIFY(view.label && view.bar && view.button);
        // A fresh panel starts in state 0 with the description alone and no notice.
        QCOMPARE(panel.state(), 0);
        QCOMPARE(view.label->text(), panelText);
        QCOMPARE(view.label->textFormat(), Qt::RichText);
        QCOMPARE(view.button->text(), QStringLiteral("Press to write settings"));
        // The button stays inactive until an edit, and the bar until a write starts.
        QVERIFY(!view.button->isEnabled());
        QVERIFY(!view.bar->isEnabled());
        // The bar's maximum and the timeout both start at 100; timeoutAndMaximum shows that the
        // maximum follows the timeout until it is set on its own.
        QCOMPARE(view.bar->maximum(), 100);
        QCOMPARE(panel.timeoutSeconds(), 100);
        QCOMPARE(panel.objectName(), QStringLiteral("WidgetDeviceWriteSettings"));
    }

    // Each row: the state held before, the state set, what the label shows
    // afterwards (the notice behind the panel text, or "keep" for the label as
    // it was), the button text and whether the button is active.
    void transitions_data()
    {
        QTest::addColumn<int>("held");
        QTest::addColumn<int>("set");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("enabled");
        // All rows but two expect this button text; "writing" and the unknown state 7 expect the
        // busy text instead.
        const QString press = QStringLiteral("Press to write settings");
        // A marker value, not a label text: transitions compares against the label captured before
        // the change instead of appending anything.
        const QString keep = QStringLiteral("keep");
        // Leaving state 2 for 0 swaps the wait notice set earlier for the saved notice, whereas 1
        // to 0 and 4 to 0 leave the label untouched.
        QTest::newRow("written, then re-read") << 2 << 0 << savedNotice << press << false;
        QTest::newRow("edited back to the device's values") << 1 << 0 << keep << press << false;
        QTest::newRow("saved, then re-read") << 4 << 0 << keep << press << false;
        QTest::newRow("edited") << 0 << 1 << keep << press << true;
        QTest::newRow("edited after saved") << 4 << 1 << keep << press << true;
        QTest::newRow("back from a time-out") << 3 << 1 << timeoutNotice << press << true;
        // Refused or unanswered: the wait is over, the answer line says why.
        QTest::newRow("write failed") << 2 << 1 << QString() << press << true;
        QTest::newRow("writing") << 1 << 2 << waitNotice << QStringLiteral("Writing settings...") << false;
        QTest::newRow("saved") << 2 << 4 << savedNotice << press << false;
        QTest::newRow("saved from clean") << 0 << 4 << savedNotice << press << false;
        // Reaching 3 through setState keeps the label but still enables the button, unlike a
        // timeout raised by the panel's own count.
        QTest::newRow("time-out set from outside") << 1 << 3 << keep << press << true;
        // An out-of-range state still signals and is stored, and the button takes the busy text
        // and is disabled while the label stays as it was.
        QTest::newRow("unknown state") << 2 << 7 << keep << QStringLiteral("Writing settings...") << false;
    }
    void transitions()
    {
        QFETCH(int, held);
        QFETCH(int, set);
        QFETCH(QString, label);
        QFETCH(QString, button);
        QFETCH(bool, enabled);

        WidgetDeviceWriteSettings panel(panelText);
        PanelView view(&panel);
        // Reach the held state the way the owner would, with a visible notice
        // so that "keep" is told apart from a reset.
        panel.setState(2);
        // Going through 2 first puts the wait notice on the label, so a row expecting "keep" fails
        // if the change under test resets the label to the bare description.
        panel.setState(held);
        const QString before = view.label->text();

        // The spy is created after the setup calls, so it counts only the single setState under
        // test.
        QSignalSpy changed(&panel, &WidgetDeviceWriteSettings::stateChanged);
        panel.setState(set);
        QCOMPARE(changed.count(), 1);
        // The signal carries the new state as its first argument, even for 7.
        QCOMPARE(changed.at(0).at(0).toInt(), set);
        QCOMPARE(panel.state(), set);
        // Example: "back from a time-out" goes 2 then 3 then 1 and expects the description plus
        // timeoutNotice; for "keep" rows it expects whatever text state held left.
        QCOMPARE(view.label->text(), label == QLatin1String("keep") ? before : panelText + label);
        QCOMPARE(view.button->text(), button);
        QCOMPARE(view.button->isEnabled(), enabled);
    }

    // setState emits stateChanged even when the state does not change, so two calls with 0 give
    // two signals.
    void sameStateAgainStillSignals()
    {
        WidgetDeviceWriteSettings panel(panelText);
        QSignalSpy changed(&panel, &WidgetDeviceWriteSettings::stateChanged);
        panel.setState(0);
        panel.setState(0);
        QCOMPARE(changed.count(), 2);
    }

    void buttonAsksForTheWrite()
    {
        WidgetDeviceWriteSettings panel(panelText);
        PanelView view(&panel);
        QSignalSpy write(&panel, &WidgetDeviceWriteSettings::write);
        // The click only counts on an enabled button, and state 1 enables it, as the "edited" row
        // shows.
        panel.setState(1);
        QTest::mouseClick(view.button, Qt::LeftButton);
        QCOMPARE(write.count(), 1);
    }

    void writeRunsOutOfTime()
    {
        WidgetDeviceWriteSettings panel(panelText);
        PanelView view(&panel);
        // A short tick and a maximum of 3 ticks make the timeout arrive well within the 2000 ms
        // the spy waits.
        panel.setTickInterval(5);
        panel.setMaximum(3);
        panel.setState(1);
        panel.setState(2);
        // The bar is active only while a write is running.
        QVERIFY(view.bar->isEnabled());
        QSignalSpy changed(&panel, &WidgetDeviceWriteSettings::stateChanged);
        QSignalSpy timedOut(&panel, &WidgetDeviceWriteSettings::timeout);
        QVERIFY(changed.wait(2000));
        QCOMPARE(timedOut.count(), 1);
        QCOMPARE(changed.count(), 1); // 1 only: the brief 3 is not announced
        QCOMPARE(changed.at(0).at(0).toInt(), 1);
        QCOMPARE(view.label->text(), panelText + timeoutNotice);
        QVERIFY(view.button->isEnabled());
        // After the timeout the bar is back at 0 and disabled, ready for the next write.
        QCOMPARE(view.bar->value(), 0);
        QVERIFY(!view.bar->isEnabled());

        // Writing again counts from 0 to the maximum again.
        panel.setState(2);
        // A new write starts the count at 0 again, and reaching the maximum raises a second
        // timeout.
        QCOMPARE(view.bar->value(), 0);
        QVERIFY(timedOut.wait(2000));
        QCOMPARE(timedOut.count(), 2);
    }

    void textDuringAWriteDropsTheNotice()
    {
        WidgetDeviceWriteSettings panel(panelText);
        PanelView view(&panel);
        panel.setTickInterval(5);
        panel.setState(2);
        // setText replaces the whole label, wait notice included, and leaves the state alone.
        panel.setText(QStringLiteral("other"));
        QCOMPARE(view.label->text(), QStringLiteral("other"));
        QCOMPARE(panel.state(), 2);
        // QTRY_VERIFY polls until the condition holds, so this passes once the bar has advanced
        // two ticks after the text change.
        QTRY_VERIFY(view.bar->value() >= 2); // the count goes on
    }

    void timeoutAndMaximum()
    {
        WidgetDeviceWriteSettings panel(panelText);
        // While no maximum was set, setTimeout moves the maximum with it: 60 then 30.
        panel.setTimeout(60);
        QCOMPARE(panel.maximum(), 60);
        panel.setTimeout(30);
        QCOMPARE(panel.maximum(), 30);

        WidgetDeviceWriteSettings own(panelText);
        // Once setMaximum has been called, a later setTimeout changes only the timeout: the
        // maximum stays 20 and the timeout becomes 60.
        own.setMaximum(20);
        own.setTimeout(60);
        QCOMPARE(own.maximum(), 20);
        QCOMPARE(own.timeoutSeconds(), 60);
    }

    // The answer of a write stays through the write and its failure (the
    // panel ready to write again) and goes with the next fresh edit; a
    // failure stands out.
    void answerOfTheLastWrite()
    {
        WidgetDeviceWriteSettings panel(panelText);
        // Shown, because isVisible is false for every child of a window that was never shown.
        panel.show();
        auto *answer = panel.findChild<QLabel *>(QStringLiteral("answer"));
        QVERIFY(answer);
        QVERIFY(!answer->isVisible());

        panel.setState(WidgetDeviceWriteSettings::HasChanges);
        panel.setState(WidgetDeviceWriteSettings::WritingSettings);
        // A non-failed answer shows the answer label without a style sheet.
        panel.setAnswer(QStringLiteral("Write settings: sent"), false);
        QVERIFY(answer->isVisible());
        QCOMPARE(answer->styleSheet(), QString());
        panel.setState(WidgetDeviceWriteSettings::HasChanges); // the write failed
        panel.setAnswer(QStringLiteral("Write settings: refused <b>"), true);
        QCOMPARE(panel.answer(), QStringLiteral("Write settings: refused <b>"));
        // The label is plain text, so the "<b>" in the refusal appears literally and is not parsed
        // as markup.
        QCOMPARE(answer->textFormat(), Qt::PlainText);
        QVERIFY(panel.answerFailed());
        // A failed answer is marked by a style sheet that sets a colour.
        QVERIFY(answer->styleSheet().contains(QLatin1String("color")));
        panel.setState(WidgetDeviceWriteSettings::HasChanges); // another edit: still that write's answer
        QVERIFY(panel.answerFailed());

        // Both end states keep the answer on arrival; only the next edit after them clears and
        // hides it and resets the failed flag.
        for (const int done : {int(WidgetDeviceWriteSettings::NoChanges), int(WidgetDeviceWriteSettings::SettingsSaved)}) {
            panel.setAnswer(QStringLiteral("Write settings: accepted"), false);
            panel.setState(done);
            QCOMPARE(panel.answer(), QStringLiteral("Write settings: accepted"));
            panel.setState(WidgetDeviceWriteSettings::HasChanges); // a fresh edit
            QCOMPARE(panel.answer(), QString());
            QVERIFY(!answer->isVisible());
            QVERIFY(!panel.answerFailed());
        }
    }
};

// QTEST_MAIN supplies main and creates the application object that the widgets need.
QTEST_MAIN(WriteSettingsPanelTest)
#include "tst_writesettingspanel.moc"
