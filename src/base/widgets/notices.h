#pragma once

#include "uiseams.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

// How a job that runs on tells and asks without waiting in a box: nothing here
// runs a nested event loop, so replies, timers and lost links go on while the
// technician reads. Only windows may ask their modal questions, before they
// start a job (blockingboxes.h).
namespace Notices {

// Tells without blocking: the text goes to the status feed (statusfeed.h) and
// into a box beside the window. While a notice of the same key stands
// (its box open), telling it again shows nothing new; a changed text under the
// same key replaces the standing one's. The key is the title and the text when
// none is given. With a message-box hook set, the hook gets the notice
// (modal = false); it stands while the hook answers UiSeams::KeepOpen, until
// withdrawn.
void tell(QMessageBox::Icon icon, const QString &text, const QString &title,
          const QString &informativeText = QString(), const QString &key = QString());
// Ends a standing notice: its box closes. Nothing when none stands.
void withdraw(const QString &key);
bool isStanding(const QString &key);
// Ends every standing notice and open question (a test's clean slate).
void closeAll();

// A question asked without a nested loop. The box is shown and ask() returns;
// the answer (a standard button, or the position of a choice's label) comes
// later, always from the event loop, and only while `context` lives: the
// question closes unanswered when its context goes. The callback checks first
// that what it asked about is still there. With a message-box hook set, the
// hook gets the request (modal = false, awaitsAnswer = true) and returns the
// answer, or UiSeams::KeepOpen to answer later through open().
class Question : public QObject
{
    Q_OBJECT
public:
    using Answered = std::function<void(int answer)>;

    // Buttons and their defaults as for askQuestion, askUser and askWarning
    // (setSafeAnswers).
    static Question *ask(QObject *context, UiSeams::MessageBoxRequest request, Answered answered);
    // A choice between the labels (up to three), as the blocking askChoice.
    static Question *offerChoice(QObject *context, const QString &text, const QString &title,
                                 const QStringList &labels, Answered answered);

    // Questions shown and not answered yet, oldest first.
    static QList<Question *> open();

    const UiSeams::MessageBoxRequest &request() const { return m_request; }
    // The box shown, to be sized by the asker; null with a message-box hook.
    QMessageBox *box() const { return m_box; }
    // Answers as the box's button would: the callback runs from the event loop.
    void answer(int answer);
    // Closes the question unanswered.
    void withdraw();

signals:
    void closed();

private:
    Question(QObject *context, UiSeams::MessageBoxRequest request, Answered answered);
    ~Question() override;
    void showBox();
    void finish(int answer, bool answered);
    bool contextLives() const;

    UiSeams::MessageBoxRequest m_request;
    QPointer<QObject> m_context;
    bool m_hasContext;
    Answered m_answered;
    QPointer<QMessageBox> m_box;
    QList<QAbstractButton *> m_choiceButtons;
    bool m_finished = false;
};

// A request for a question: the kinds Question, User, WarningQuestion of
// MessageBoxRequest, the safe answer (setSafeAnswers) where no default is
// named. The blocking questions of blockingboxes.h ask the same requests.
UiSeams::MessageBoxRequest question(UiSeams::MessageBoxRequest::Kind kind, const QString &text,
                                    const QString &informativeText, const QString &title,
                                    QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
                                    QMessageBox::StandardButton escapeButton = QMessageBox::NoButton);

} // namespace Notices
