/*
 * Shows each modal box and returns its answer, but first offers the box's content as a
 * MessageBoxRequest to the message-box hook of UiSeams. Where the hook gives an answer, no box is
 * shown: a show function just returns, and a question returns that answer. Otherwise a
 * PlacedMessageBox is built, its text formats, default and escape answers and size are set, and
 * exec() runs it. The Held variants point the caller's QPointer at the box before exec(), so its
 * owner can end it.
 */
#include "blockingboxes.h"

#include "notices.h"
#include "uiseams.h"

#include <QAbstractButton>

#include <optional>

using Notices::question;
using UiSeams::MessageBoxRequest;

namespace {

// The hook's answer for `request`, or nullopt when no hook is set, so the caller shows the real
// box.
std::optional<int> hooked(const MessageBoxRequest &request)
{
    const UiSeams::MessageBoxHook hook = UiSeams::messageBoxHook();
    if (!hook)
        return std::nullopt;
    return hook(request);
}

// As wide as its title and at least the given size.
void fitBox(QMessageBox &box, int width = 0, int height = 0)
{
    fitToTitle(box);
    if (width > 0 || height > 0)
        setMinimumBoxSize(box, width, height);
}

// The default and escape buttons of the request.
void setAnswers(QMessageBox &box, const MessageBoxRequest &request)
{
    setSafeAnswers(box, request.defaultButton, request.escapeButton);
}

} // namespace

namespace {
// A box with the main text alone. No button set: the box adds its single Ok itself.
void showAlone(MessageBoxRequest::Kind kind, QMessageBox::Icon icon, const QString &text, const QString &title)
{
    // An engaged answer means the hook took the box's place; its value is not needed for a box
    // with only Ok.
    if (hooked({kind, text, QString(), title, QMessageBox::Ok, {}}))
        return;
    PlacedMessageBox box(icon, title, text);
    setTextFormats(box);
    fitBox(box);
    box.exec();
}
} // namespace

void showCriticalMessage(const QString &text, const QString &title)
{
    showAlone(MessageBoxRequest::Critical, QMessageBox::Critical, text, title);
}

namespace {
void showInformation(const QString &text, Qt::TextFormat format, const QString &title)
{
    MessageBoxRequest request{MessageBoxRequest::Information, text, QString(), title, QMessageBox::Ok, {}};
    // Tells the hook whether `text` is HTML. The real box learns the same from the format passed
    // to setTextFormats.
    request.richText = format == Qt::RichText;
    if (hooked(request))
        return;
    // Unlike showAlone, the Ok button is set here.
    PlacedMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok);
    setTextFormats(box, format);
    fitBox(box);
    box.exec();
}
} // namespace

void showInformationMessage(const QString &text, const QString &title)
{
    showInformation(text, Qt::PlainText, title);
}

void showInformationMessage(const RichText &text, const QString &title)
{
    showInformation(text.html, Qt::RichText, title);
}

void showWarningMessage(const QString &text, const QString &title)
{
    showAlone(MessageBoxRequest::Warning, QMessageBox::Warning, text, title);
}

namespace {
// A box with an informative text under the main text and one Ok.
void showDetails(MessageBoxRequest::Kind kind, QMessageBox::Icon icon, const QString &text,
                 const QString &informativeText, Qt::TextFormat informativeFormat, const QString &title)
{
    MessageBoxRequest request{kind, text, informativeText, title, QMessageBox::Ok, {}};
    request.richInformativeText = informativeFormat == Qt::RichText;
    if (hooked(request))
        return;
    PlacedMessageBox box(icon, title, text, QMessageBox::Ok);
    box.setInformativeText(informativeText);
    setTextFormats(box, Qt::PlainText, informativeFormat);
    fitBox(box);
    box.exec();
}
} // namespace

void showWarningDetails(const QString &text, const QString &informativeText, const QString &title)
{
    showDetails(MessageBoxRequest::WarningDetails, QMessageBox::Warning, text, informativeText, Qt::PlainText,
                title);
}

void showWarningDetails(const QString &text, const RichText &informativeText, const QString &title)
{
    showDetails(MessageBoxRequest::WarningDetails, QMessageBox::Warning, text, informativeText.html, Qt::RichText,
                title);
}

void showInformationDetails(const QString &text, const QString &informativeText, const QString &title)
{
    showDetails(MessageBoxRequest::Information, QMessageBox::Information, text, informativeText, Qt::PlainText,
                title);
}

namespace {
int askQuestion(QPointer<QMessageBox> *openBox, const MessageBoxRequest &request)
{
    if (const auto answer = hooked(request))
        return *answer;
    PlacedMessageBox box(QMessageBox::Question, request.title, request.text, request.buttons);
    setTextFormats(box);
    setAnswers(box, request);
    fitBox(box);
    // The QPointer clears itself when `box` is destroyed at return, so the owner's pointer never
    // outlives the box. Pointing it here, after fitBox, means done() can only reach a box that is
    // fully set up.
    if (openBox)
        *openBox = &box;
    // For standard buttons, exec() returns the StandardButton pressed.
    return box.exec();
}
} // namespace

int askQuestion(const QString &text, const QString &title, QMessageBox::StandardButtons buttons,
                QMessageBox::StandardButton defaultButton, QMessageBox::StandardButton escapeButton)
{
    return askQuestion(nullptr, question(MessageBoxRequest::Question, text, QString(), title, buttons,
                                         defaultButton, escapeButton));
}

int askQuestionHeld(QPointer<QMessageBox> *openBox, const QString &text, const QString &title,
                    QMessageBox::StandardButtons buttons)
{
    // The Held variants pass no default or escape button, so setSafeAnswers alone decides them.
    return askQuestion(openBox, question(MessageBoxRequest::Question, text, QString(), title, buttons,
                                         QMessageBox::NoButton, QMessageBox::NoButton));
}

namespace {
int askUser(QPointer<QMessageBox> *openBox, const MessageBoxRequest &request)
{
    if (const auto answer = hooked(request))
        return *answer;
    PlacedMessageBox box(QMessageBox::NoIcon, request.title, request.text, request.buttons);
    box.setInformativeText(request.informativeText);
    setTextFormats(box);
    setAnswers(box, request);
    // The size follows whether openBox is given, not the request's kind. askUser without openBox
    // gets the plain title fit.
    if (openBox) {
        // The master's restart question keeps the large box it always had.
        fitBox(box, 660, 520);
        *openBox = &box;
    } else {
        fitBox(box);
    }
    return box.exec();
}
} // namespace

int askUser(const QString &text, const QString &informativeText, const QString &title,
            QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
            QMessageBox::StandardButton escapeButton)
{
    return askUser(nullptr,
                   question(MessageBoxRequest::User, text, informativeText, title, buttons, defaultButton,
                            escapeButton));
}

int askUserHeld(QPointer<QMessageBox> *openBox, const QString &text, const QString &informativeText,
                const QString &title, QMessageBox::StandardButtons buttons)
{
    return askUser(openBox, question(MessageBoxRequest::User, text, informativeText, title, buttons,
                                     QMessageBox::NoButton, QMessageBox::NoButton));
}

int askChoice(const QString &text, const QString &title, const QStringList &buttons)
{
    // At most three labels are kept. mid() on a shorter list returns it whole, and on an empty one
    // returns an empty list.
    const QStringList labels = buttons.mid(0, 3);
    MessageBoxRequest request{MessageBoxRequest::Choice, text, QString(), title, QMessageBox::NoButton, labels};
    // The last label answers both Enter and Escape. Three labels give 2, one gives 0, none gives
    // -1.
    request.defaultChoice = request.escapeChoice = int(labels.size()) - 1;
    if (const auto answer = hooked(request))
        return *answer;
    PlacedMessageBox box(QMessageBox::Question, title, text);
    setTextFormats(box);
    // The order of `added` follows `labels`, so a position in `added` is the label's index.
    const QList<QAbstractButton *> added = addChoiceButtons(box, labels);
    // A minimum width of 800; the height is left to the title fit.
    fitBox(box, 800);
    box.exec();
    // With no labels, the box's own Ok is not in `added`, so indexOf gives -1.
    return added.indexOf(box.clickedButton());
}

int askWarning(const QString &text, const QString &informativeText, const QString &title,
               QMessageBox::StandardButtons buttons, QMessageBox::StandardButton renamed, const QString &renamedText,
               QMessageBox::StandardButton defaultButton, QMessageBox::StandardButton escapeButton)
{
    MessageBoxRequest request = question(MessageBoxRequest::WarningQuestion, text, informativeText, title, buttons,
                                         defaultButton, escapeButton);
    request.renamedButton = renamed;
    request.renamedText = renamedText;
    if (const auto answer = hooked(request))
        return *answer;
    PlacedMessageBox box(QMessageBox::Warning, title, text, buttons);
    box.setInformativeText(informativeText);
    setTextFormats(box);
    // box.button() is null when `renamed` is not among `buttons`, and then nothing is renamed.
    if (QAbstractButton *button = renamed != QMessageBox::NoButton ? box.button(renamed) : nullptr)
        button->setText(renamedText);
    setAnswers(box, request);
    fitBox(box);
    return box.exec();
}
