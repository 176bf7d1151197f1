/*
 * Test helpers that stand in for the program's dialogs through the UiSeams hooks. Each recorder or
 * script installs its hook in its constructor and keeps the hook it replaced, which it puts back
 * in its destructor, so nested helpers restore correctly only when they end in reverse order of
 * making. The installed lambda records each request, then answers from a queue filled beforehand
 * by answer() or then(), with a fixed fallback once the queue is empty. ModalAction instead polls
 * a real modal window from the event loop, and RussianTexts holds a translator for its lifetime.
 */
#include "testsupport.h"

#include "notices.h"
#include "resources.h"

#include <QApplication>
#include <QDialog>
#include <QTextDocument>
#include <QTimer>
#include <QTranslator>
#include <QtTest>

void initTestResources()
{
    initTandrelResources();
}

// With `on` false no translator is made, so m_translator stays null and m_loaded false, and the
// destructor has nothing to remove.
RussianTexts::RussianTexts(bool on)
{
    if (!on)
        return;
    m_translator = new QTranslator;
    m_loaded = m_translator->load(QStringLiteral(":/tr/tandrel_ru"));
    // A catalogue that fails to load is never installed, and m_loaded records that so the
    // destructor removes only what was installed.
    if (m_loaded)
        QCoreApplication::installTranslator(m_translator);
}

RussianTexts::~RussianTexts()
{
    if (m_loaded)
        QCoreApplication::removeTranslator(m_translator);
    // Deleted whether or not it loaded; when `on` was false this deletes a null pointer, which
    // does nothing.
    delete m_translator;
}

// ---------------------------------------------------------------- MessageBoxRecorder

MessageBoxRecorder::MessageBoxRecorder() : m_previous(UiSeams::messageBoxHook())
{
    // The lambda captures this, so the recorder must outlive the hook; its destructor puts
    // m_previous back. Notices (neither modal nor awaiting an answer) never take from the queue
    // and get 0 or KeepOpen. Held questions that await an answer get KeepOpen. Everything else
    // takes the oldest queued answer, or defaultAnswer() when none is queued.
    UiSeams::setMessageBoxHook([this](const UiSeams::MessageBoxRequest &request) {
        m_requests.append(request);
        if (!request.modal && !request.awaitsAnswer)
            return m_holdNotices ? UiSeams::KeepOpen : 0;
        if (request.awaitsAnswer && m_holdQuestions)
            return UiSeams::KeepOpen;
        return m_answers.isEmpty() ? defaultAnswer(request) : m_answers.dequeue();
    });
}

MessageBoxRecorder::~MessageBoxRecorder()
{
    // What was left open goes with the recorder: no later test meets it.
    Notices::closeAll();
    UiSeams::setMessageBoxHook(m_previous);
}

MessageBoxRecorder &MessageBoxRecorder::holdQuestions(bool hold)
{
    m_holdQuestions = hold;
    return *this;
}

MessageBoxRecorder &MessageBoxRecorder::holdNotices(bool hold)
{
    m_holdNotices = hold;
    return *this;
}

int MessageBoxRecorder::noticeCount() const
{
    int notices = 0;
    // Only requests still in m_requests count, so clear() also resets this number.
    for (const UiSeams::MessageBoxRequest &request : m_requests)
        notices += !request.modal && !request.awaitsAnswer;
    return notices;
}

MessageBoxRecorder &MessageBoxRecorder::answer(int value)
{
    m_answers.enqueue(value);
    return *this;
}

// Static, so it can be called without a recorder.
int MessageBoxRecorder::defaultAnswer(const UiSeams::MessageBoxRequest &request)
{
    using Request = UiSeams::MessageBoxRequest;
    switch (request.kind) {
    case Request::Question:
    case Request::User:
    case Request::WarningQuestion:
        // Yes and Ok come first, then the buttons that back out. Retry|Cancel gives Cancel, and
        // Yes|No gives Yes.
        for (const auto button : {QMessageBox::Yes, QMessageBox::Ok, QMessageBox::Cancel, QMessageBox::Close,
                                  QMessageBox::No, QMessageBox::Abort}) {
            if (request.buttons.testFlag(button))
                return button;
        }
        // Reached only when none of the six above is offered; the scan runs upward through the
        // standard button flags and returns the lowest one set, so Save|Discard gives Save.
        for (uint bit = QMessageBox::FirstButton; bit <= QMessageBox::LastButton; bit <<= 1) {
            if (request.buttons & bit)
                return int(bit);
        }
        return QMessageBox::Ok;
    case Request::Choice:
        // The answer is index 2 when there are at least three labels. With two labels it is 1, and
        // with no labels at all it is -1.
        return qMin(2, request.choices.size() - 1);
    case Request::Critical:
    case Request::Information:
    case Request::Warning:
    case Request::WarningDetails:
        break;
    }
    return QMessageBox::Ok;
}

bool answerOpenQuestion(int answer, int timeoutMs)
{
    // Both waits have their own timeoutMs, so a call can take up to twice the timeout before it
    // returns false.
    if (!QTest::qWaitFor([] { return !Notices::Question::open().isEmpty(); }, timeoutMs))
        return false;
    // A question goes once its callback has run.
    const QPointer<Notices::Question> question = Notices::Question::open().first();
    // The QPointer becomes null once the question object is deleted, and the second wait looks for
    // exactly that.
    question->answer(answer);
    return QTest::qWaitFor([&question] { return question.isNull(); }, timeoutMs);
}

// ---------------------------------------------------------------- FileDialogScript

FileDialogScript::FileDialogScript() : m_previous(UiSeams::fileDialogHook())
{
    UiSeams::setFileDialogHook([this](const UiSeams::FileDialogRequest &request) {
        m_requests.append(request);
        // An empty queue gives an empty list, which the caller sees as a cancelled dialog.
        return m_answers.isEmpty() ? QStringList() : m_answers.dequeue();
    });
}

FileDialogScript::~FileDialogScript()
{
    UiSeams::setFileDialogHook(m_previous);
}

FileDialogScript &FileDialogScript::answer(const QStringList &paths)
{
    m_answers.enqueue(paths);
    return *this;
}

// ---------------------------------------------------------------- DialogScript

DialogScript::DialogScript() : m_previous(UiSeams::dialogHook())
{
    UiSeams::setDialogHook([this](QDialog *dialog) {
        // Every dialog is recorded, even one that is then rejected because no step is left.
        m_records.append(
            {dialog->objectName(), QString::fromLatin1(dialog->metaObject()->className()), dialog->windowTitle()});
        if (m_steps.isEmpty())
            return int(QDialog::Rejected);
        // The step leaves the queue before it runs, so a dialog opened from inside that step gets
        // the following step.
        const Step step = m_steps.dequeue();
        return step(dialog);
    });
}

DialogScript::~DialogScript()
{
    UiSeams::setDialogHook(m_previous);
}

DialogScript &DialogScript::then(Step step)
{
    m_steps.enqueue(std::move(step));
    return *this;
}

// ---------------------------------------------------------------- ModalAction

namespace {
// ModalAction adds this much per timer tick instead of reading a clock. With a giveUpMs of 5000 it
// waits 1000 ticks after the action, which takes 5 s or more on a busy loop.
constexpr int PollMs = 5;
}

ModalAction::ModalAction(std::function<void(QWidget *)> action, int giveUpMs)
    : m_action(std::move(action)), m_timer(new QTimer(this)), m_giveUpMs(giveUpMs)
{
    // The timer is parented to this object, so it stops and goes with it. Polling begins as soon
    // as the object is constructed.
    connect(m_timer, &QTimer::timeout, this, &ModalAction::poll);
    m_timer->start(PollMs);
}

ModalAction::~ModalAction() = default;

void ModalAction::poll()
{
    // First phase: wait for a visible application-modal widget and run the action on it once.
    // m_target is a QPointer, so a window deleted later reads as closed.
    if (!m_ran) {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        m_ran = true;
        m_target = modal;
        m_action(modal);
        return;
    }
    // Second phase: the target being gone or hidden means the action took effect, and polling ends
    // with m_stuck left false.
    if (!m_target || !m_target->isVisible()) {
        m_timer->stop();
        return;
    }
    m_elapsedAfterAction += PollMs;
    if (m_elapsedAfterAction < m_giveUpMs)
        return;
    m_stuck = true;
    m_timer->stop();
    // done() ends a QDialog's exec() loop with Rejected, whereas any other widget is just closed.
    if (auto *dialog = qobject_cast<QDialog *>(m_target.data()))
        dialog->done(QDialog::Rejected);
    else
        m_target->close();
}

QString shownToolTip(const QString &tip)
{
    // Plain text is returned as given. Markup is rendered to plain text with no-break spaces
    // turned into blanks, so "<b>A&nbsp;B</b>" gives "A B".
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText().replace(QChar(0x00a0), QLatin1Char(' '));
}
