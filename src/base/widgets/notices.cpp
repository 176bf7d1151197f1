/*
 * Keeps the notices that stand in a static hash keyed by the caller's key (or title and text), and
 * the unanswered questions in a static list, oldest first. tell() either refreshes a standing
 * notice, hands a new one to the message-box hook, or opens a non-modal PlacedMessageBox deleted
 * on close; every told text also goes to the status feed. A Question joins the open list when
 * constructed, shows an application-modal box or goes through the hook, and finishes exactly once.
 * Finishing closes the box, ends its status text unless another notice or question still says it,
 * emits closed() and runs the callback from the event loop. All boxes close when the application's
 * event loop ends.
 */
#include "notices.h"

#include "messageboxes.h"
#include "statusfeed.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QHash>
#include <QTimer>

using UiSeams::MessageBoxRequest;

namespace Notices {

namespace {

// A notice that stands: its box, or with a hook only its text.
struct Standing
{
    // With a hook this stays null; otherwise it turns null once the box is deleted on close.
    QPointer<QMessageBox> box;
    QString text;
    QString informativeText;
};

QHash<QString, Standing> &standing()
{
    static QHash<QString, Standing> notices;
    return notices;
}

QList<Question *> &openQuestions()
{
    static QList<Question *> questions;
    return questions;
}

// Every kind not named here, Choice among them, shows the question icon.
QMessageBox::Icon questionIcon(MessageBoxRequest::Kind kind)
{
    switch (kind) {
    case MessageBoxRequest::User:
        return QMessageBox::NoIcon;
    case MessageBoxRequest::WarningQuestion:
        return QMessageBox::Warning;
    default:
        return QMessageBox::Question;
    }
}

// Boxes left open when the event loop ends go with it: the application
// object may be made anew (a change of language), and a box of the old one
// must not be touched by the new.
void closeWithTheLoop()
{
    // Connects once per application object; when one is destroyed the guard turns null, so a new
    // application gets its own connection.
    static QPointer<QCoreApplication> watched;
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || watched == application)
        return;
    watched = application;
    QObject::connect(application, &QCoreApplication::aboutToQuit, application, [] { closeAll(); });
}

// Both texts are simplified, so line breaks become single spaces. "Copy failed" with "Disk full"
// gives "Copy failed: Disk full", while "Copy failed." gives "Copy failed. Disk full".
QString statusText(const QString &text, const QString &informativeText)
{
    const QString line = text.simplified();
    const QString more = informativeText.simplified();
    if (more.isEmpty())
        return line;
    if (line.isEmpty())
        return more;
    // A text that ends its sentence or leads on ("Done.", "Warning!",
    // "Reason:") is followed by a blank alone.
    static const QString ends = QStringLiteral(".!?:;\u2026");
    return line + (ends.contains(line.back()) ? QStringLiteral(" ") : QStringLiteral(": ")) + more;
}

// Tells that a text no longer holds, unless a question or notice still says it.
void ended(const QString &text)
{
    // Matches on the combined status form, so two sources that say the same text keep it in the
    // feed until the last of them ends.
    for (const Question *question : openQuestions())
        if (question->request().inStatusFeed
            && statusText(question->request().text, question->request().informativeText) == text)
            return;
    for (const Standing &notice : standing()) {
        // While a hook is set, a notice without a box counts as standing.
        const bool stands = notice.box ? notice.box->isVisible() : bool(UiSeams::messageBoxHook());
        if (stands && statusText(notice.text, notice.informativeText) == text)
            return;
    }
    StatusFeed::end(text);
}

} // namespace

void tell(QMessageBox::Icon icon, const QString &text, const QString &title, const QString &informativeText,
          const QString &key)
{
    // With no key, title "Copy" and text "Failed" give the id "Copy\nFailed".
    const QString id = key.isEmpty() ? title + QLatin1Char('\n') + text : key;
    auto &notices = standing();
    auto found = notices.find(id);
    // Without a hook, an entry whose box was closed is dropped, so telling the notice again opens
    // a new box. With a hook, entries stay until withdrawn.
    const bool closed = found != notices.end() && !UiSeams::messageBoxHook()
                        && (!found->box || !found->box->isVisible());
    // Erases the entry and sets found to end, so the code below treats the notice as new.
    if (closed) // by the technician
        found = (notices.erase(found), notices.end());
    if (found != notices.end()) {
        // The same texts again change nothing, not even the status feed.
        if (found->text == text && found->informativeText == informativeText)
            return;
        found->text = text;
        found->informativeText = informativeText;
        if (found->box) {
            found->box->setText(text);
            found->box->setInformativeText(informativeText);
        }
        StatusFeed::tell(statusText(text, informativeText));
        return;
    }

    StatusFeed::tell(statusText(text, informativeText));
    if (const UiSeams::MessageBoxHook hook = UiSeams::messageBoxHook()) {
        // Offers only Ok. The kind also tells whether there is an informative text.
        MessageBoxRequest request{UiSeams::kindOfIcon(icon, !informativeText.isEmpty()), text, informativeText, title,
                                  QMessageBox::Ok, {}};
        request.modal = false;
        // Any answer but KeepOpen counts as the notice already closed, so nothing is stored.
        if (hook(request) == UiSeams::KeepOpen)
            notices.insert(id, {nullptr, text, informativeText});
        return;
    }
    closeWithTheLoop();
    auto *box = new PlacedMessageBox(icon, title, text, QMessageBox::Ok);
    box->setInformativeText(informativeText);
    setTextFormats(*box);
    fitToTitle(*box);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    // Uses the box as context, so the connection goes with it. An entry that holds a live box was
    // replaced by a newer tell under the same id and is kept.
    QObject::connect(box, &QObject::destroyed, box, [id] {
        auto &all = standing();
        const auto it = all.find(id);
        if (it != all.end() && !it->box)
            all.erase(it);
    });
    notices.insert(id, {box, text, informativeText});
    box->show();
}

void withdraw(const QString &key)
{
    auto &notices = standing();
    const auto found = notices.find(key);
    if (found == notices.end())
        return;
    // Copied and erased before ended() runs; otherwise the entry's own visible box would keep its
    // text in the feed.
    const Standing notice = *found;
    notices.erase(found);
    if (notice.box)
        notice.box->close();
    ended(statusText(notice.text, notice.informativeText));
}

bool isStanding(const QString &key)
{
    const auto &notices = standing();
    const auto found = notices.constFind(key);
    // With a hook, any stored entry counts as standing.
    return found != notices.constEnd() && ((found->box && found->box->isVisible()) || UiSeams::messageBoxHook());
}

void closeAll()
{
    // Keys are copied first because withdraw() erases from the hash while the loop runs.
    const QStringList keys = standing().keys();
    for (const QString &key : keys)
        withdraw(key);
    // Copied because each withdraw() removes the question from the list.
    const QList<Question *> questions = openQuestions();
    for (Question *question : questions)
        question->withdraw();
}

MessageBoxRequest question(MessageBoxRequest::Kind kind, const QString &text, const QString &informativeText,
                           const QString &title, QMessageBox::StandardButtons buttons,
                           QMessageBox::StandardButton defaultButton, QMessageBox::StandardButton escapeButton)
{
    MessageBoxRequest request{kind, text, informativeText, title, buttons, {}};
    setSafeAnswers(request, defaultButton, escapeButton);
    return request;
}

Question *Question::ask(QObject *context, MessageBoxRequest request, Answered answered)
{
    // Questions from here never block, whatever the caller set.
    request.modal = false;
    request.awaitsAnswer = true;
    auto *asked = new Question(context, std::move(request), std::move(answered));
    if (asked->m_request.inStatusFeed)
        StatusFeed::tell(statusText(asked->m_request.text, asked->m_request.informativeText));
    if (const UiSeams::MessageBoxHook hook = UiSeams::messageBoxHook()) {
        // The hook may delete the question while it runs; the guard then reads null, and null is
        // what ask() returns.
        QPointer<Question> guard(asked);
        const int answer = hook(asked->m_request);
        // If the hook already answered or withdrew it, finish() ignores this call.
        if (guard && answer != UiSeams::KeepOpen)
            guard->answer(answer);
        return guard;
    }
    asked->showBox();
    return asked;
}

Question *Question::offerChoice(QObject *context, const QString &text, const QString &title,
                                const QStringList &labels, Answered answered)
{
    MessageBoxRequest request{MessageBoxRequest::Choice, text, QString(), title, QMessageBox::NoButton,
                              labels.mid(0, 3)};
    // The last label answers both Enter and Escape: three labels give 2, and none gives -1.
    request.defaultChoice = request.escapeChoice = int(request.choices.size()) - 1;
    return ask(context, std::move(request), std::move(answered));
}

QList<Question *> Question::open()
{
    return openQuestions();
}

Question::Question(QObject *context, MessageBoxRequest request, Answered answered)
    : m_request(std::move(request)), m_context(context), m_hasContext(context != nullptr),
      m_answered(std::move(answered))
{
    openQuestions().append(this);
    // A context that goes closes the question unanswered.
    if (context)
        connect(context, &QObject::destroyed, this, &Question::withdraw);
}

Question::~Question()
{
    openQuestions().removeAll(this);
    if (m_box)
        delete m_box.data();
}

void Question::showBox()
{
    closeWithTheLoop();
    auto *box = new PlacedMessageBox(questionIcon(m_request.kind), m_request.title, m_request.text);
    box->setInformativeText(m_request.informativeText);
    setTextFormats(*box, m_request.richText ? Qt::RichText : Qt::PlainText,
                   m_request.richInformativeText ? Qt::RichText : Qt::PlainText);
    if (m_request.kind == MessageBoxRequest::Choice) {
        m_choiceButtons = addChoiceButtons(*box, m_request.choices);
    } else {
        box->setStandardButtons(m_request.buttons);
        if (QAbstractButton *button = m_request.renamedButton != QMessageBox::NoButton
                                          ? box->button(m_request.renamedButton)
                                          : nullptr)
            button->setText(m_request.renamedText);
        setSafeAnswers(*box, m_request.defaultButton, m_request.escapeButton);
    }
    fitToTitle(*box);
    if (m_request.minimumWidth > 0 || m_request.minimumHeight > 0)
        setMinimumBoxSize(*box, m_request.minimumWidth, m_request.minimumHeight);
    box->setWindowModality(Qt::ApplicationModal);
    // For a choice, the answer is the index of the clicked label, or the last index when the box
    // closed without a button. Otherwise it is the clicked standard button, or the escape button.
    connect(box, &QMessageBox::finished, this, [this, box] {
        QAbstractButton *clicked = box->clickedButton();
        int answer = 0;
        if (m_request.kind == MessageBoxRequest::Choice)
            answer = clicked ? int(m_choiceButtons.indexOf(clicked)) : int(m_choiceButtons.size()) - 1;
        else if (clicked)
            answer = box->standardButton(clicked);
        else
            answer = m_request.escapeButton;
        // Deleted later because this runs inside the box's own signal.
        box->deleteLater();
        this->answer(answer);
    });
    m_box = box;
    box->show();
}

bool Question::contextLives() const
{
    // A question asked without a context always counts as live; one with a context stops once that
    // context is destroyed.
    return m_context || !m_hasContext;
}

void Question::answer(int answer)
{
    finish(answer, true);
}

void Question::withdraw()
{
    finish(0, false);
}

void Question::finish(int answer, bool answered)
{
    // Only the first answer or withdrawal counts.
    if (m_finished)
        return;
    m_finished = true;
    // Removed before ended() runs so that this question's own text does not keep the feed entry.
    openQuestions().removeAll(this);
    if (m_box) {
        // Disconnected first so the finished signal sent by close() does not reach the answer
        // lambda.
        m_box->disconnect(this);
        m_box->close();
        m_box->deleteLater();
    }
    if (m_request.inStatusFeed)
        ended(statusText(m_request.text, m_request.informativeText));
    emit closed();
    // The answer is acted on from the event loop, as a button's would be, and
    // only while what was asked about lives.
    if (!answered || !contextLives()) {
        deleteLater();
        return;
    }
    // Runs in a later turn of the loop. The context is checked again there, since it may go in
    // between.
    QTimer::singleShot(0, this, [this, answer] {
        if (contextLives() && m_answered)
            m_answered(answer);
        deleteLater();
    });
}

} // namespace Notices
