// Message-box helpers: argument order, icons, buttons, escape rules and sizes,
// through the hook and on real boxes.
#include "blockingboxes.h"
#include "testsupport.h"
#include "uiseams.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QtTest>

using UiSeams::MessageBoxRequest;

// Registers these types with the meta-type system so QTest::addColumn and QFETCH can carry them in
// data rows; Helper and Close are registered the same way after the namespace below.
Q_DECLARE_METATYPE(MessageBoxRequest::Kind)
Q_DECLARE_METATYPE(QMessageBox::StandardButtons)
Q_DECLARE_METATYPE(QMessageBox::Icon)

namespace {

// The short call overload passes these fixed texts, so each test can compare the recorded or shown
// title, text and informative text against these constants.
const QString Text = QStringLiteral("Main text");
const QString Info = QStringLiteral("Informative text");
const QString Title = QStringLiteral("Window title");

// Text holding an HTML anchor: a label that rendered it would report Qt::RichText as its format,
// so the tests can tell markup shown as written from markup rendered.
const QString Markup = QStringLiteral("<a href='https://example.invalid/'>Click to repair</a>");

// The order matters: the checks `helper >= Question` single out the helpers that return an answer
// (Question, User, Choice, WarningAsk). The two rich helpers come last and are also >= Question,
// but no data row that checks the result uses them.
enum Helper {
    Critical,
    Information,
    Warning,
    WarningDetails,
    Question,
    User,
    Choice,
    WarningAsk,
    RichInformation,
    RichWarningDetails
};

// Calls one helper with the texts given; the buttons or labels from the row,
// and the default and escape buttons a caller may name.
int call(Helper helper, QMessageBox::StandardButtons buttons, const QStringList &labels, const QString &text,
         const QString &info, QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
         QMessageBox::StandardButton escapeButton = QMessageBox::NoButton, const QString &title = Title)
{
    // The show-only helpers return 0 here because they give no answer. Critical, Information and
    // Warning ignore the informative text and the buttons, and WarningDetails uses only the
    // informative text.
    switch (helper) {
    case Critical:
        showCriticalMessage(text, title);
        return 0;
    case Information:
        showInformationMessage(text, title);
        return 0;
    case Warning:
        showWarningMessage(text, title);
        return 0;
    case WarningDetails:
        showWarningDetails(text, info, title);
        return 0;
    case Question:
        // The question helper takes no informative text, so its box and its request carry none;
        // the "question" rows expect an empty informative text.
        return askQuestion(text, title, buttons, defaultButton, escapeButton);
    case User:
        return askUser(text, info, title, buttons, defaultButton, escapeButton);
    case Choice:
        // Only the labels reach a choice. The buttons and the named default and escape buttons are
        // dropped, so a choice's Enter and Escape answers come from the helper alone.
        return askChoice(text, title, labels);
    case WarningAsk:
        // The warning question always renames the Ignore button to "Continue anyway".
        // argumentsReachTheirFields and warningQuestionRenamesItsButton check exactly this button
        // and text.
        return askWarning(text, info, title, buttons, QMessageBox::Ignore, QStringLiteral("Continue anyway"),
                          defaultButton, escapeButton);
    case RichInformation:
        // Wrapping the main text in RichText is the one way the text is rendered as markup;
        // textsShownAsPlainText expects Qt::RichText only on the main label for this helper.
        showInformationMessage(RichText{text}, title);
        return 0;
    case RichWarningDetails:
        // Only the informative text is wrapped here, so the main label stays plain and only the
        // informative label is rendered as rich text.
        showWarningDetails(text, RichText{info}, title);
        return 0;
    }
    // Reached only for a value outside the enumeration, and it gives every path a return value.
    return 0;
}

// The same with the fixed texts.
int call(Helper helper, QMessageBox::StandardButtons buttons, const QStringList &labels,
         QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
         QMessageBox::StandardButton escapeButton = QMessageBox::NoButton)
{
    // Forwards with Text, Info and the default Title, so every recorded field can be compared
    // against those constants.
    return call(helper, buttons, labels, Text, Info, defaultButton, escapeButton);
}

// Counts every QMessageBox among the top-level widgets, hidden ones included. The count is
// therefore 0 only once each box has been destroyed, not merely closed.
int messageBoxesLeft()
{
    // Running total of the top-level message boxes found so far.
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        n += qobject_cast<QMessageBox *>(w) ? 1 : 0;
    return n;
}

// What a test reads from the real box before closing it.
struct SeenBox
{
    // Set only when the modal widget turned out to be a QMessageBox; otherwise every other field
    // keeps its default and the test fails on this flag.
    bool found = false;
    QString title, text, informativeText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Empty until read, so a box with no standard buttons compares equal to the `none` rows.
    QMessageBox::StandardButtons standardButtons;
    // Texts of the buttons that are not standard ones, ordered yes role, no role, reject role, and
    // then any others.
    QStringList buttonTexts;
    // Starts true, so the test's `!seen.hasParent` check can pass only after a real box has been
    // read.
    bool hasParent = true;
    Qt::WindowModality modality = Qt::NonModal;
    QSize size;
};

// Click0 to Click2 are consecutive, so `close - Click0` turns them into an index into the custom
// buttons; for example, Click2 - Click0 = 2 picks the third label. Enter is used only by press.
enum Close { Escape, CloseWindow, Click0, Click1, Click2, ClickYes, Enter };

// Answers the next box as a user would: Enter, Escape or the title bar's close.
void press(QWidget *w, Close how)
{
    // Only Enter and Escape are sent as keys; every other value closes the widget as the title
    // bar's close button would. Callers pass only Enter, Escape and CloseWindow.
    if (how == Enter)
        QTest::keyClick(w, Qt::Key_Return);
    else if (how == Escape)
        QTest::keyClick(w, Qt::Key_Escape);
    else
        w->close();
}

} // namespace

// Declared outside the anonymous namespace, like the three above, so these types can be data
// columns too.
Q_DECLARE_METATYPE(Helper)
Q_DECLARE_METATYPE(Close)

class MessageBoxesTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this once before the first test function.
    void initTestCase() { initTestResources(); }

    // Each row gives the call's inputs and what the hook must record. The show-only helpers are
    // given no buttons but record a single Ok. A choice records no buttons and at most three
    // labels.
    void argumentsReachTheirFields_data()
    {
        QTest::addColumn<Helper>("helper");
        QTest::addColumn<QMessageBox::StandardButtons>("buttons");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<MessageBoxRequest::Kind>("kind");
        QTest::addColumn<QString>("informative");
        QTest::addColumn<QMessageBox::StandardButtons>("recordedButtons");
        QTest::addColumn<QStringList>("recordedChoices");

        // An empty flag set: the helper is given no buttons, or none are expected to be recorded.
        const QMessageBox::StandardButtons none;
        const QMessageBox::StandardButtons ok(QMessageBox::Ok);
        const QMessageBox::StandardButtons yesNo(QMessageBox::Yes | QMessageBox::No);
        const QStringList abc{"A", "B", "C"};
        QTest::newRow("critical") << Critical << none << QStringList() << MessageBoxRequest::Critical
                                  << QString() << ok << QStringList();
        QTest::newRow("information") << Information << none << QStringList()
                                     << MessageBoxRequest::Information << QString() << ok << QStringList();
        QTest::newRow("warning") << Warning << none << QStringList() << MessageBoxRequest::Warning
                                 << QString() << ok << QStringList();
        QTest::newRow("warning details") << WarningDetails << none << QStringList()
                                         << MessageBoxRequest::WarningDetails << Info << ok << QStringList();
        QTest::newRow("question") << Question << yesNo << QStringList() << MessageBoxRequest::Question
                                  << QString() << yesNo << QStringList();
        QTest::newRow("user") << User << yesNo << QStringList() << MessageBoxRequest::User << Info << yesNo
                              << QStringList();
        QTest::newRow("choice") << Choice << none << abc << MessageBoxRequest::Choice << QString() << none
                                << abc;
        // Four labels go in and only the first three are recorded, the same limit that realBox
        // checks on a shown box.
        QTest::newRow("choice drops extra labels")
            << Choice << none << QStringList{"A", "B", "C", "D"} << MessageBoxRequest::Choice << QString()
            << none << abc;
        const QMessageBox::StandardButtons abortIgnore(QMessageBox::Abort | QMessageBox::Ignore);
        // The warning question records its own kind, WarningQuestion, which differs from the plain
        // Warning kind.
        QTest::newRow("warning question") << WarningAsk << abortIgnore << QStringList()
                                          << MessageBoxRequest::WarningQuestion << Info << abortIgnore << QStringList();
    }

    // The answer 12345 matches no button or choice position, so a result equal to it can only come
    // from the recorder. No real box may appear, and every request must be marked modal.
    void argumentsReachTheirFields()
    {
        QFETCH(Helper, helper);
        QFETCH(QMessageBox::StandardButtons, buttons);
        QFETCH(QStringList, labels);
        QFETCH(MessageBoxRequest::Kind, kind);
        QFETCH(QString, informative);
        QFETCH(QMessageBox::StandardButtons, recordedButtons);
        QFETCH(QStringList, recordedChoices);

        MessageBoxRecorder recorder;
        // Queues one scripted answer for the next modal request.
        recorder.answer(12345);
        const int result = call(helper, buttons, labels);
        // Each helper call makes exactly one request.
        QCOMPARE(recorder.count(), 1);
        const MessageBoxRequest r = recorder.last();
        QCOMPARE(r.kind, kind);
        QCOMPARE(r.text, Text);
        QCOMPARE(r.title, Title);
        QCOMPARE(r.informativeText, informative);
        QCOMPARE(r.buttons, recordedButtons);
        QCOMPARE(r.choices, recordedChoices);
        QVERIFY(r.modal);
        // Only the warning question names a renamed button; for every other helper the field stays
        // NoButton.
        if (helper == WarningAsk) {
            QCOMPARE(r.renamedButton, QMessageBox::Ignore);
            QCOMPARE(r.renamedText, QStringLiteral("Continue anyway"));
        } else {
            QCOMPARE(r.renamedButton, QMessageBox::NoButton);
        }
        // The hook's answer is what the asking helpers return.
        if (helper >= Question)
            QCOMPARE(result, 12345);
        // The recorder answered instead of a box, so no QMessageBox widget may exist afterwards.
        QCOMPARE(messageBoxesLeft(), 0);
    }

    // Results returned when the recorder has no queued answer: Yes/No gives Yes, Ok/Cancel gives
    // Ok, Retry/Close gives Close, and a choice gives its last position (three labels give 2, two
    // give 1).
    void recorderDefaults_data()
    {
        QTest::addColumn<Helper>("helper");
        QTest::addColumn<QMessageBox::StandardButtons>("buttons");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<int>("expected");

        // A yes/no question answered by the recorder's default yields Yes.
        QTest::newRow("question yes/no") << Question << QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No)
                                         << QStringList() << int(QMessageBox::Yes);
        QTest::newRow("user ok/cancel") << User << QMessageBox::StandardButtons(QMessageBox::Ok | QMessageBox::Cancel)
                                        << QStringList() << int(QMessageBox::Ok);
        QTest::newRow("user retry/close") << User
                                          << QMessageBox::StandardButtons(QMessageBox::Retry | QMessageBox::Close)
                                          << QStringList() << int(QMessageBox::Close);
        // For a choice, the expected value is a label position rather than a button: the last of
        // three labels is position 2.
        QTest::newRow("choice of three") << Choice << QMessageBox::StandardButtons() << QStringList{"a", "b", "c"} << 2;
        QTest::newRow("choice of two") << Choice << QMessageBox::StandardButtons() << QStringList{"a", "b"} << 1;
    }

    // No answer is queued, so the result comes from the recorder's own default for each kind.
    void recorderDefaults()
    {
        QFETCH(Helper, helper);
        QFETCH(QMessageBox::StandardButtons, buttons);
        QFETCH(QStringList, labels);
        QFETCH(int, expected);
        MessageBoxRecorder recorder;
        // The recorder's default answer must match the row's expected value.
        QCOMPARE(call(helper, buttons, labels), expected);
    }

    // An outer hook counts its calls and answers Abort. While the recorder exists it answers
    // instead; once the recorder is destroyed, the outer hook must answer again and must have been
    // called only that once.
    void recorderAnswersInOrderAndRestoresTheHook()
    {
        // Counts the outer hook's calls; only the call after the recorder's scope may reach it.
        int outerCalls = 0;
        // The lambda captures a local by reference, so it has to be removed before this function
        // returns.
        UiSeams::setMessageBoxHook([&outerCalls](const MessageBoxRequest &) {
            ++outerCalls;
            // Abort differs from both queued answers, so a result of Abort can only have come from
            // this outer hook.
            return int(QMessageBox::Abort);
        });
        {
            // The recorder lives only inside this block, and the outer hook must be back in place
            // once the block ends.
            MessageBoxRecorder recorder;
            // Answers are used in order: No goes to the question, and 1 goes to the choice after
            // it.
            recorder.answer(QMessageBox::No).answer(1);
            // The first queued answer, No, goes to this question.
            QCOMPARE(askQuestion(Text, Title, QMessageBox::Yes | QMessageBox::No), int(QMessageBox::No));
            // A non-modal box takes no scripted answer.
            UiSeams::showNonModalMessage(QMessageBox::Warning, Text, Title);
            // The non-modal message used no queued answer, so the 1 is still waiting for the
            // choice.
            QCOMPARE(recorder.pendingAnswers(), 1);
            // The choice receives the second queued answer, position 1.
            QCOMPARE(askChoice(Text, Title, {"a", "b", "c"}), 1);
            // The non-modal message is still recorded, at index 1, as a non-modal Warning.
            QCOMPARE(recorder.count(), 3);
            // The request from the non-modal message, at index 1, is the only one marked not
            // modal.
            QCOMPARE(recorder.requests().at(1).modal, false);
            // The non-modal message is recorded with the Warning kind it was given.
            QCOMPARE(recorder.requests().at(1).kind, MessageBoxRequest::Warning);
        }
        // With the recorder gone, the outer hook answers Abort.
        QCOMPARE(askQuestion(Text, Title, QMessageBox::Yes), int(QMessageBox::Abort));
        // Exactly one call reached the outer hook, so none of the three calls made under the
        // recorder did.
        QCOMPARE(outerCalls, 1);
        // Resets the hook to an empty value so the counting lambda, which refers to a local, does
        // not stay installed for later tests.
        UiSeams::setMessageBoxHook({});
    }

    // Rows for real boxes. A show-only helper shows one Ok. A choice shows its labels as custom
    // buttons and is at least 800 pixels wide. Escape or close on a choice returns its last
    // position, and a choice with no labels shows Ok and returns -1.
    void realBox_data()
    {
        QTest::addColumn<Helper>("helper");
        QTest::addColumn<QMessageBox::StandardButtons>("buttons");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<Close>("close");
        QTest::addColumn<QMessageBox::Icon>("icon");
        QTest::addColumn<QString>("informative");
        QTest::addColumn<QMessageBox::StandardButtons>("shownStandard");
        // shownTexts lists the custom buttons' texts in yes, no, reject order, as realBox collects
        // them.
        QTest::addColumn<QStringList>("shownTexts"); // custom button texts, in order
        QTest::addColumn<int>("expected");
        QTest::addColumn<QSize>("minimumSize");

        const QMessageBox::StandardButtons none;
        const QMessageBox::StandardButtons ok(QMessageBox::Ok);
        const QMessageBox::StandardButtons yesNo(QMessageBox::Yes | QMessageBox::No);
        const QStringList three{"New window", "Current window", "Cancel"};
        // A 0 by 0 minimum lets any box size pass the size check.
        const QSize any(0, 0);

        // The expected 0 of the show-only rows is never compared, because realBox checks results
        // only for helpers from Question on.
        QTest::newRow("critical: single automatic Ok")
            << Critical << none << QStringList() << Escape << QMessageBox::Critical << QString() << ok
            << QStringList() << 0 << any;
        QTest::newRow("warning: single automatic Ok")
            << Warning << none << QStringList() << CloseWindow << QMessageBox::Warning << QString() << ok
            << QStringList() << 0 << any;
        QTest::newRow("information") << Information << none << QStringList() << Escape
                                     << QMessageBox::Information << QString() << ok << QStringList() << 0 << any;
        QTest::newRow("warning details") << WarningDetails << none << QStringList() << Escape
                                         << QMessageBox::Warning << Info << ok << QStringList() << 0 << any;
        QTest::newRow("question escape gives No")
            << Question << yesNo << QStringList() << Escape << QMessageBox::Question << QString() << yesNo
            << QStringList() << int(QMessageBox::No) << any;
        QTest::newRow("question close gives No")
            << Question << yesNo << QStringList() << CloseWindow << QMessageBox::Question << QString() << yesNo
            << QStringList() << int(QMessageBox::No) << any;
        QTest::newRow("question yes") << Question << yesNo << QStringList() << ClickYes << QMessageBox::Question
                                      << QString() << yesNo << QStringList() << int(QMessageBox::Yes) << any;
        // A User box shows no icon, and Escape gives Close out of Retry and Close.
        QTest::newRow("user: no icon, escape presses Close")
            << User << QMessageBox::StandardButtons(QMessageBox::Retry | QMessageBox::Close) << QStringList()
            << Escape << QMessageBox::NoIcon << Info
            << QMessageBox::StandardButtons(QMessageBox::Retry | QMessageBox::Close) << QStringList()
            << int(QMessageBox::Close) << any;
        QTest::newRow("user yes") << User << yesNo << QStringList() << ClickYes << QMessageBox::NoIcon << Info
                                  << yesNo << QStringList() << int(QMessageBox::Yes) << any;
        // Escape on a choice of three returns position 2, the third label.
        QTest::newRow("choice escape") << Choice << none << three << Escape << QMessageBox::Question << QString()
                                       << none << three << 2 << QSize(800, 0);
        QTest::newRow("choice close") << Choice << none << three << CloseWindow << QMessageBox::Question
                                      << QString() << none << three << 2 << QSize(800, 0);
        QTest::newRow("choice first") << Choice << none << three << Click0 << QMessageBox::Question << QString()
                                      << none << three << 0 << QSize(800, 0);
        QTest::newRow("choice second") << Choice << none << three << Click1 << QMessageBox::Question
                                       << QString() << none << three << 1 << QSize(800, 0);
        QTest::newRow("choice third") << Choice << none << three << Click2 << QMessageBox::Question << QString()
                                      << none << three << 2 << QSize(800, 0);
        // The fourth label is dropped; only the first three appear as buttons.
        QTest::newRow("choice extra labels ignored")
            << Choice << none << (three + QStringList{"Extra"}) << Escape << QMessageBox::Question << QString()
            << none << three << 2 << QSize(800, 0);
        // With two labels, Escape returns position 1.
        QTest::newRow("choice of two: escape presses the second")
            << Choice << none << QStringList{"A", "B"} << Escape << QMessageBox::Question << QString() << none
            << QStringList{"A", "B"} << 1 << QSize(800, 0);
        // With one label, Escape returns position 0, the only one.
        QTest::newRow("choice of one") << Choice << none << QStringList{"A"} << Escape << QMessageBox::Question
                                       << QString() << none << QStringList{"A"} << 0 << QSize(800, 0);
        // Abort and Ignore: the Ignore button is the one the helper renames.
        const QMessageBox::StandardButtons abortIgnore(QMessageBox::Abort | QMessageBox::Ignore);
        // For the warning question, Escape and close both return Abort.
        QTest::newRow("warning question: escape presses Abort")
            << WarningAsk << abortIgnore << QStringList() << Escape << QMessageBox::Warning << Info << abortIgnore
            << QStringList() << int(QMessageBox::Abort) << any;
        QTest::newRow("warning question: close presses Abort")
            << WarningAsk << abortIgnore << QStringList() << CloseWindow << QMessageBox::Warning << Info
            << abortIgnore << QStringList() << int(QMessageBox::Abort) << any;
        // With no labels the box shows a plain Ok, and the result -1 means no label was chosen.
        QTest::newRow("choice of none: Ok, nothing chosen")
            << Choice << none << QStringList() << Escape << QMessageBox::Question << QString() << ok
            << QStringList() << -1 << QSize(800, 0);
    }

    // The action reads every field while the box is still shown, because the box may be gone once
    // the blocking call returns; any other modal widget is closed so the call cannot hang.
    void realBox()
    {
        QFETCH(Helper, helper);
        QFETCH(QMessageBox::StandardButtons, buttons);
        QFETCH(QStringList, labels);
        QFETCH(Close, close);

        SeenBox seen;
        ModalAction action([&seen, close](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            // A widget other than a message box is closed unread, which leaves seen.found false
            // and fails the test.
            if (!box) {
                w->close();
                return;
            }
            seen.found = true;
            seen.title = box->windowTitle();
            seen.text = box->text();
            seen.informativeText = box->informativeText();
            seen.icon = box->icon();
            seen.standardButtons = box->standardButtons();
            // Custom buttons by role: the labels' order is yes, no, reject.
            QList<QAbstractButton *> custom;
            // Each role pass walks all buttons, so the custom list runs yes, no, reject; this is
            // the order the labels are expected in.
            for (const auto role : {QMessageBox::YesRole, QMessageBox::NoRole, QMessageBox::RejectRole}) {
                for (QAbstractButton *b : box->buttons()) {
                    if (box->standardButton(b) == QMessageBox::NoButton && box->buttonRole(b) == role)
                        custom << b;
                }
            }
            // Custom buttons with any other role are appended last, so they still show up in
            // buttonTexts and break the comparison.
            for (QAbstractButton *b : box->buttons()) {
                if (box->standardButton(b) == QMessageBox::NoButton && !custom.contains(b))
                    custom << b; // a role it should not have
            }
            for (QAbstractButton *b : custom)
                seen.buttonTexts << b->text();
            // The test expects no parent widget and application-wide modality.
            seen.hasParent = box->parentWidget() != nullptr;
            seen.modality = box->windowModality();
            // The size is taken while the box is shown, for the minimum and maximum size checks
            // below.
            seen.size = box->size();
            // Enter has no case here because no realBox row uses it.
            switch (close) {
            case Escape:
                QTest::keyClick(box, Qt::Key_Escape);
                break;
            case CloseWindow:
                box->close();
                break;
            case ClickYes:
                box->button(QMessageBox::Yes)->click();
                break;
            case Click0:
            case Click1:
            case Click2:
                // For example, Click1 clicks custom.at(1), the "Current window" button, and the
                // row expects result 1.
                custom.at(close - Click0)->click();
                break;
            }
        });
        // Blocks until the box closes; the action runs while the call waits.
        const int result = call(helper, buttons, labels);

        // The action must have run, the box must have closed, and a message box must have been
        // read.
        QVERIFY(action.ran());
        QVERIFY2(!action.stuck(), "the box did not close");
        QVERIFY(seen.found);
        QCOMPARE(seen.title, Title);
        QCOMPARE(seen.text, Text);
        // QTEST compares against the current row's column with that name.
        QTEST(seen.informativeText, "informative");
        QTEST(seen.icon, "icon");
        QTEST(seen.standardButtons, "shownStandard");
        QTEST(seen.buttonTexts, "shownTexts");
        // The box must have had no parent widget and must have been application-modal.
        QVERIFY(!seen.hasParent);
        QCOMPARE(seen.modality, Qt::ApplicationModal);
        // The minimum comes from the row; choice rows require a width of at least 800.
        QFETCH(QSize, minimumSize);
        QVERIFY2(seen.size.width() >= minimumSize.width() && seen.size.height() >= minimumSize.height(),
                 qPrintable(QStringLiteral("%1x%2").arg(seen.size.width()).arg(seen.size.height())));
        // A question of a few lines is a box of its usual size, not a
        // window-sized one.
        if (helper == Question || helper == User)
            QVERIFY2(seen.size.width() < 560 && seen.size.height() < 400,
                     qPrintable(QStringLiteral("%1x%2").arg(seen.size.width()).arg(seen.size.height())));
        // The show-only helpers return 0, which is not compared.
        if (helper >= Question)
            QTEST(result, "expected");
        // The box that was shown must have been destroyed once the call returned.
        QCOMPARE(messageBoxesLeft(), 0);
    }

    // A short text makes a narrow box: the box is still as wide as its title
    // as the window system shows it (the program's name after it), with
    // room for the title bar's buttons, so the title is not cut.
    void titleShownWhole_data()
    {
        // Every helper that shows a short text with a title.
        QTest::addColumn<Helper>("helper");
        QTest::addColumn<QMessageBox::StandardButtons>("buttons");
        const QMessageBox::StandardButtons none;
        QTest::newRow("critical") << Critical << none;
        QTest::newRow("information") << Information << none;
        QTest::newRow("warning") << Warning << none;
        QTest::newRow("warning details") << WarningDetails << none;
        QTest::newRow("question") << Question << QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No);
        QTest::newRow("warning question") << WarningAsk << QMessageBox::StandardButtons(QMessageBox::Ok);
    }
    // The display name is replaced by a non-Latin one, the width of the shown box is recorded, and
    // that width must cover the title, a dash and the program name, plus three line heights.
    void titleShownWhole()
    {
        QFETCH(Helper, helper);
        QFETCH(QMessageBox::StandardButtons, buttons);
        const QString program = QStringLiteral("Конфигуратор Zentar");
        const QString title = QStringLiteral("Связь потеряна");
        const QString displayName = QGuiApplication::applicationDisplayName();
        QGuiApplication::setApplicationDisplayName(program);
        // Filled in by the action with the width of the shown widget.
        int width = 0;
        // Records the width while the box is shown, then closes it so the call returns.
        ModalAction action([&width](QWidget *w) {
            width = w->width();
            w->close();
        });
        // Short texts keep the box narrow, so only the width rule for the title can make it wide.
        call(helper, buttons, {}, QStringLiteral("Нет связи."), QStringLiteral("Ещё раз."), QMessageBox::NoButton,
             QMessageBox::NoButton, title);
        // Restored before any QVERIFY, because a failing check returns early and would otherwise
        // leave the display name changed for later tests.
        QGuiApplication::setApplicationDisplayName(displayName);
        QVERIFY(action.ran());
        // The width is measured in the font QApplication gives for that title-bar class, made
        // bold.
        QFont font = QApplication::font("QMdiSubWindowTitleBar");
        font.setBold(true);
        const QFontMetrics metrics(font);
        // Title, an em dash, and the program name, in the order the overview comment above
        // describes.
        const int shown = metrics.horizontalAdvance(title + QStringLiteral(" \u2014 ") + program);
        // For example, with a text advance of 300 and a line height of 20, the box must be at
        // least 360 wide.
        QVERIFY2(width >= shown + 3 * metrics.height(), qPrintable(QStringLiteral("%1 < %2").arg(width).arg(shown)));
    }

    // Texts are shown as plain text, markup and all; only what the program
    // passes as rich text is rendered.
    void textsShownAsPlainText_data()
    {
        // Only RichInformation expects a rich main text, and only RichWarningDetails expects a
        // rich informative text.
        QTest::addColumn<Helper>("helper");
        QTest::addColumn<bool>("richText");
        QTest::addColumn<bool>("richInformative");
        QTest::newRow("critical") << Critical << false << false;
        QTest::newRow("information") << Information << false << false;
        QTest::newRow("warning") << Warning << false << false;
        QTest::newRow("warning details") << WarningDetails << false << false;
        QTest::newRow("question") << Question << false << false;
        QTest::newRow("user") << User << false << false;
        QTest::newRow("choice") << Choice << false << false;
        QTest::newRow("warning question") << WarningAsk << false << false;
        QTest::newRow("rich information") << RichInformation << true << false;
        QTest::newRow("warning with rich details") << RichWarningDetails << false << true;
    }
    // The labels are found by their object names. A helper that sets no informative text may have
    // no informative label, so formats can hold one entry. Escape closes whatever widget is shown.
    void textsShownAsPlainText()
    {
        QFETCH(Helper, helper);
        QFETCH(bool, richText);
        QFETCH(bool, richInformative);
        // Filled with the main label's format first and the informative label's format second,
        // when that label exists.
        QList<Qt::TextFormat> formats; // of the main text, then of the informative one
        // Collects each label's format while the box is shown, then sends Escape to close it.
        ModalAction action([&formats](QWidget *w) {
            if (auto *box = qobject_cast<QMessageBox *>(w)) {
                for (const char *name : {"qt_msgbox_label", "qt_msgbox_informativelabel"})
                    if (const auto *label = box->findChild<QLabel *>(QLatin1String(name)))
                        formats << label->textFormat();
            }
            // Sent to every widget, message box or not, so the call cannot hang.
            QTest::keyClick(w, Qt::Key_Escape);
        });
        // Markup goes in as both the text and the informative text, so both labels are tested.
        call(helper, QMessageBox::Yes | QMessageBox::No, {"A", "B", "C"}, Markup, Markup);
        QVERIFY(action.ran());
        // At least the main label must have been found.
        QVERIFY(!formats.isEmpty());
        // The main label must be rich only for the rich information row.
        QCOMPARE(formats.at(0), richText ? Qt::RichText : Qt::PlainText);
        // The informative format is checked only when that label was found.
        if (formats.size() > 1)
            QCOMPARE(formats.at(1), richInformative ? Qt::RichText : Qt::PlainText);

        // The hook is told which texts are rich.
        MessageBoxRecorder recorder;
        // The same call under a recorder: the request's flags must say which texts were passed as
        // rich.
        call(helper, QMessageBox::Yes | QMessageBox::No, {"A", "B", "C"}, Markup, Markup);
        QCOMPARE(recorder.last().richText, richText);
        QCOMPARE(recorder.last().richInformativeText, richInformative);
    }

    // A non-modal message and a held box must both show markup as plain text, and a held box's
    // later setText must stay plain as well.
    void nonModalAndHeldBoxesShowPlainText()
    {
        // Markup goes in as both texts, and this call does not block.
        UiSeams::showNonModalMessage(QMessageBox::Warning, Markup, Title, nullptr, Markup);
        // Guarded pointer: it becomes null once the box is deleted, which QTRY_VERIFY waits for.
        QPointer<QMessageBox> box;
        // Takes the last message box found among the top-level widgets.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *b = qobject_cast<QMessageBox *>(w))
                box = b;
        // The non-modal message must have left a box among the top-level widgets.
        QVERIFY(box);
        // The box's main text must stay plain.
        QCOMPARE(box->textFormat(), Qt::PlainText);
        // The informative label of the non-modal box must stay plain too.
        QCOMPARE(box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"))->textFormat(), Qt::PlainText);
        box->close();
        // Closing this box must also delete it; QTRY_VERIFY waits for the guarded pointer to
        // clear.
        QTRY_VERIFY(box.isNull());

        // The held box is returned to the caller, who can change it.
        box = showHeldBox(QMessageBox::Warning, Markup, QMessageBox::Close);
        QVERIFY(box);
        // The held box also starts with a plain main text.
        QCOMPARE(box->textFormat(), Qt::PlainText);
        // Text set after showing must keep the plain format.
        box->setText(Markup + QStringLiteral(" again"));
        QCOMPARE(box->textFormat(), Qt::PlainText);
        // After the user closes a held box, its guarded pointer must clear.
        box->close();
        QTRY_VERIFY(box.isNull());
    }

    // Enter, Escape and the close button on real boxes: the safe answer of the
    // offered set unless the caller named others.
    void realBoxAnswersSafely_data()
    {
        // namedDefault and namedEscape are ints, with NoButton meaning the caller named none.
        // Unnamed Yes/No sets answer No, Yes/Cancel answers Cancel, Abort/Ignore answers Abort,
        // and buttons the caller names decide both keys.
        QTest::addColumn<Helper>("helper");
        QTest::addColumn<QMessageBox::StandardButtons>("buttons");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<int>("namedDefault");
        QTest::addColumn<int>("namedEscape");
        QTest::addColumn<int>("onEnter");
        QTest::addColumn<int>("onEscape"); // the close button too

        const QMessageBox::StandardButtons yesNo(QMessageBox::Yes | QMessageBox::No);
        // The Yes, YesToAll, No and NoToAll buttons together; the expected answer is still plain
        // No.
        const QMessageBox::StandardButtons fourWays(QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No
                                                    | QMessageBox::NoToAll);
        // Integer columns, so the names are stored as ints and cast back when the helper is
        // called.
        const int none = QMessageBox::NoButton;
        const int no = QMessageBox::No;
        QTest::newRow("question yes/no") << Question << yesNo << QStringList() << none << none << no << no;
        QTest::newRow("user yes/no") << User << yesNo << QStringList() << none << none << no << no;
        QTest::newRow("user with the alls") << User << fourWays << QStringList() << none << none << no << no;
        QTest::newRow("warning with the alls") << WarningAsk << fourWays << QStringList() << none << none << no << no;
        QTest::newRow("warning yes/no") << WarningAsk << yesNo << QStringList() << none << none << no << no;
        QTest::newRow("question yes/cancel")
            << Question << QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::Cancel) << QStringList()
            << none << none << int(QMessageBox::Cancel) << int(QMessageBox::Cancel);
        QTest::newRow("renamed ignore/abort")
            << WarningAsk << QMessageBox::StandardButtons(QMessageBox::Abort | QMessageBox::Ignore) << QStringList()
            << none << none << int(QMessageBox::Abort) << int(QMessageBox::Abort);
        // Both buttons are named: Enter gives Retry, and Escape and close give Cancel.
        QTest::newRow("retry, cancel or reset: Enter retries")
            << Question
            << QMessageBox::StandardButtons(QMessageBox::Retry | QMessageBox::Cancel | QMessageBox::Reset)
            << QStringList() << int(QMessageBox::Retry) << int(QMessageBox::Cancel) << int(QMessageBox::Retry)
            << int(QMessageBox::Cancel);
        // Ok is named for both keys, so every way of closing gives Ok.
        QTest::newRow("ok/ignore named ok")
            << User << QMessageBox::StandardButtons(QMessageBox::Ok | QMessageBox::Ignore) << QStringList()
            << int(QMessageBox::Ok) << int(QMessageBox::Ok) << int(QMessageBox::Ok) << int(QMessageBox::Ok);
        // A choice answers its last position for Enter, Escape and close alike.
        QTest::newRow("choice of three") << Choice << QMessageBox::StandardButtons() << QStringList{"a", "b", "c"}
                                         << none << none << 2 << 2;
        QTest::newRow("choice of two") << Choice << QMessageBox::StandardButtons() << QStringList{"a", "b"} << none
                                       << none << 1 << 1;
    }

    // For each of Enter, Escape and close, the same call is repeated with a fresh action; onEscape
    // covers the close button too.
    void realBoxAnswersSafely()
    {
        QFETCH(Helper, helper);
        QFETCH(QMessageBox::StandardButtons, buttons);
        QFETCH(QStringList, labels);
        QFETCH(int, namedDefault);
        QFETCH(int, namedEscape);
        // A fresh action and call for each way of closing, so one box's answer cannot carry over
        // to the next.
        for (const Close how : {Enter, Escape, CloseWindow}) {
            ModalAction action([how](QWidget *w) { press(w, how); });
            // The ints are cast back to StandardButton; NoButton leaves the choice to the helper.
            const int result = call(helper, buttons, labels, QMessageBox::StandardButton(namedDefault),
                                    QMessageBox::StandardButton(namedEscape));
            QVERIFY(action.ran());
            QVERIFY2(!action.stuck(), "the box did not close");
            // Enter is checked against onEnter; Escape and close are both checked against
            // onEscape.
            if (how == Enter)
                QTEST(result, "onEnter");
            else
                QTEST(result, "onEscape");
            // No box may remain after any way of closing.
            QCOMPARE(messageBoxesLeft(), 0);
        }
    }

    // What a test's hook learns: the answers of Enter and of Escape.
    void hookCarriesTheSafeAnswers_data()
    {
        // What the recorder receives as the default and escape answers, for the same sets the real
        // boxes are tested with.
        QTest::addColumn<Helper>("helper");
        QTest::addColumn<QMessageBox::StandardButtons>("buttons");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<int>("namedDefault");
        QTest::addColumn<int>("namedEscape");
        // For a choice this column holds a label position; for every other helper it holds a
        // button.
        QTest::addColumn<int>("defaultAnswer"); // a button, or a choice's position
        QTest::addColumn<int>("escapeAnswer");
        const QMessageBox::StandardButtons yesNo(QMessageBox::Yes | QMessageBox::No);
        const int none = QMessageBox::NoButton;
        QTest::newRow("question") << Question << yesNo << QStringList() << none << none << int(QMessageBox::No)
                                  << int(QMessageBox::No);
        // Retry is named as the default and no escape is named: the default answer is Retry and
        // the escape answer is Close.
        QTest::newRow("user, named") << User << QMessageBox::StandardButtons(QMessageBox::Retry | QMessageBox::Close)
                                     << QStringList() << int(QMessageBox::Retry) << none << int(QMessageBox::Retry)
                                     << int(QMessageBox::Close);
        // Ok and Cancel unnamed: Cancel is recorded for both the default and the escape answer.
        QTest::newRow("warning") << WarningAsk << QMessageBox::StandardButtons(QMessageBox::Ok | QMessageBox::Cancel)
                                 << QStringList() << none << none << int(QMessageBox::Cancel)
                                 << int(QMessageBox::Cancel);
        // Yes and Ok offered with none named: both answers are recorded as NoButton.
        QTest::newRow("nothing safe offered: the toolkit decides")
            << Question << QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::Ok) << QStringList() << none
            << none << none << none;
        // A choice records position 2 of three for both answers.
        QTest::newRow("choice") << Choice << QMessageBox::StandardButtons() << QStringList{"a", "b", "c"} << none
                                << none << 2 << 2;
    }

    // A choice reports positions in defaultChoice and escapeChoice and leaves defaultButton as
    // NoButton; every other helper reports buttons and leaves defaultChoice at -1.
    void hookCarriesTheSafeAnswers()
    {
        QFETCH(Helper, helper);
        QFETCH(QMessageBox::StandardButtons, buttons);
        QFETCH(QStringList, labels);
        QFETCH(int, namedDefault);
        QFETCH(int, namedEscape);
        MessageBoxRecorder recorder;
        // The recorder answers the call, so no box is shown; only the recorded request is checked.
        call(helper, buttons, labels, QMessageBox::StandardButton(namedDefault),
             QMessageBox::StandardButton(namedEscape));
        // The request the recorder holds for this one call.
        const MessageBoxRequest r = recorder.last();
        if (helper == Choice) {
            QTEST(r.defaultChoice, "defaultAnswer");
            QTEST(r.escapeChoice, "escapeAnswer");
            QCOMPARE(r.defaultButton, QMessageBox::NoButton);
        } else {
            QTEST(int(r.defaultButton), "defaultAnswer");
            QTEST(int(r.escapeButton), "escapeAnswer");
            QCOMPARE(r.defaultChoice, -1);
        }
    }

    // A box a caller builds itself gets the same answers.
    void handBuiltBoxAnswersSafely()
    {
        // The box is built directly, and setSafeAnswers is applied before exec, so each of Enter,
        // Escape and close must give No.
        for (const Close how : {Enter, Escape, CloseWindow}) {
            // A fresh box for each way of closing, with only Yes and No.
            QMessageBox box(QMessageBox::NoIcon, Title, Text, QMessageBox::Yes | QMessageBox::No);
            setSafeAnswers(box);
            // Set up before exec, so it acts on the box that exec shows.
            ModalAction action([how](QWidget *w) { press(w, how); });
            // Yes and No with nothing else set by the caller; exec must return No.
            QCOMPARE(box.exec(), int(QMessageBox::No));
            // The action must have run for each way of closing.
            QVERIFY(action.ran());
        }
    }

    // The action reads the renamed Ignore button's text, then clicks that button, so the call must
    // return Ignore.
    void warningQuestionRenamesItsButton()
    {
        // Receives the Ignore button's text as the box shows it.
        QString shown;
        // Reads the renamed button and then presses it.
        ModalAction action([&shown](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            // A widget other than a message box is closed unread, which leaves `shown` empty and
            // fails the check below.
            if (!box) {
                w->close();
                return;
            }
            // The Ignore button is read before it is clicked.
            shown = box->button(QMessageBox::Ignore)->text();
            box->button(QMessageBox::Ignore)->click();
        });
        // Abort and Ignore offered; clicking the renamed Ignore returns Ignore.
        QCOMPARE(call(WarningAsk, QMessageBox::Abort | QMessageBox::Ignore, {}), int(QMessageBox::Ignore));
        // The action must have run and the box must be gone afterwards.
        QVERIFY(action.ran());
        // The Ignore button must have shown the new text.
        QCOMPARE(shown, QStringLiteral("Continue anyway"));
        QCOMPARE(messageBoxesLeft(), 0);
    }

    // The owner of a held question can end it: the pointer names the shown
    // box and is null once the box is gone; a hook's answer leaves it alone.
    void heldQuestionCanBeEndedByItsOwner()
    {
        // `held` is filled in by askUserHeld. Yes can only come from `held->done`, so a Yes result
        // shows that the pointer named the shown box while the call waited.
        QPointer<QMessageBox> held;
        QPointer<QMessageBox> seen;
        // The held question must be at least 660 by 520, larger than the limit realBox sets for
        // question and user boxes.
        QSize size;
        // Uses `held` to end the box when it is set, and otherwise closes the widget.
        ModalAction action([&](QWidget *w) {
            seen = qobject_cast<QMessageBox *>(w);
            size = w->size();
            // Ends the box through the owner's pointer, which is the only path that gives Yes.
            if (held)
                held->done(QMessageBox::Yes);
            else
                w->close();
        });
        // Yes and No offered; only `held->done` could produce Yes.
        QCOMPARE(askUserHeld(&held, Text, Info, Title, QMessageBox::Yes | QMessageBox::No), int(QMessageBox::Yes));
        QVERIFY(action.ran());
        // Both pointers must be null once the call returns, so the box was destroyed.
        QVERIFY(held.isNull());
        QVERIFY(seen.isNull());
        // The held question must have been at least 660 by 520.
        QVERIFY(size.width() >= 660 && size.height() >= 520);

        // Under a recorder, the hook answers instead and `held` stays null; the request is a User
        // kind with No as both default and escape.
        MessageBoxRecorder boxes;
        boxes.answer(QMessageBox::Yes);
        // The recorder's queued Yes is what the call returns.
        QCOMPARE(askUserHeld(&held, Text, Info, Title, QMessageBox::Yes | QMessageBox::No), int(QMessageBox::Yes));
        // No box was shown, so the owner's pointer was never set.
        QVERIFY(held.isNull());
        QCOMPARE(boxes.last().kind, MessageBoxRequest::User);
        QCOMPARE(boxes.last().informativeText, Info);
        // The held question names No as both its default and its escape answer.
        QCOMPARE(boxes.last().defaultButton, QMessageBox::No);
        QCOMPARE(boxes.last().escapeButton, QMessageBox::No);
    }

    // The call returns at once with the box visible and non-modal. Clicking Ok deletes it, which
    // the guarded pointer shows.
    void nonModalBoxDoesNotBlockAndDeletesItself()
    {
        UiSeams::showNonModalMessage(QMessageBox::Critical, Text, Title);
        // Takes the last message box found among the top-level widgets.
        QMessageBox *box = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *b = qobject_cast<QMessageBox *>(w))
                box = b;
        }
        QVERIFY(box);
        // Guarded pointer: it clears when delete-on-close removes the box after Ok is clicked.
        QPointer<QMessageBox> guard(box);
        // The box is visible and non-modal, and deletes itself when closed.
        QVERIFY(box->isVisible());
        QCOMPARE(box->windowModality(), Qt::NonModal);
        QVERIFY(box->testAttribute(Qt::WA_DeleteOnClose));
        // The icon, title and text are the ones passed in, with a single Ok.
        QCOMPARE(box->icon(), QMessageBox::Critical);
        QCOMPARE(box->windowTitle(), Title);
        QCOMPARE(box->text(), Text);
        QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
        box->button(QMessageBox::Ok)->click();
        // Waits for the box to be deleted after Ok is clicked.
        QTRY_VERIFY(guard.isNull());
    }

    // A held box is the owner's to change and close: a real one even under a
    // recording hook, and its guard clears when the user closes it.
    void heldBoxIsRealUnderAHookAndClearsItsGuard()
    {
        // A held box is neither recorded nor answered by the hook: the count stays 0 and a real
        // box is shown.
        MessageBoxRecorder boxes;
        // A held box with only a Close button.
        QPointer<QMessageBox> box = showHeldBox(QMessageBox::Warning, Text, QMessageBox::Close);
        // A real box was shown even under the recorder.
        QVERIFY(box);
        // Nothing was recorded for the held box.
        QCOMPARE(boxes.count(), 0);
        // The box is visible and non-modal.
        QVERIFY(box->isVisible());
        QVERIFY(!box->isModal());
        QCOMPARE(box->windowModality(), Qt::NonModal);
        // Its icon, text and buttons are the ones passed in.
        QCOMPARE(box->icon(), QMessageBox::Warning);
        QCOMPARE(box->text(), Text);
        // No title was passed, so the window title is empty.
        QVERIFY(box->windowTitle().isEmpty());
        QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Close));
        // The owner can still set the informative text after the box is shown.
        box->setInformativeText(Info);
        QCOMPARE(box->informativeText(), Info);
        // Clicking Close must delete the box and clear the guard.
        box->button(QMessageBox::Close)->click();
        QTRY_VERIFY(box.isNull());
    }
};

// QTEST_MAIN makes a main that creates the application and runs every private slot as a test.
QTEST_MAIN(MessageBoxesTest)
#include "tst_messageboxes.moc"
