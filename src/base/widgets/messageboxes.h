#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QStringList>

// Modal message boxes of the whole program. Each box is parentless and
// application-modal; the call returns when the user has closed it. The first
// argument is always the main text, the window title comes after the texts.
// All of them go through the message-box hook of uiseams.h.
//
// Texts are shown as plain text, so a text that holds a key, a name, a path or
// a reason from a file, a device, the network or the user shows it as it is,
// markup and all. A text the program writes as HTML is passed as RichText;
// anything from outside in it is escaped first (QString::toHtmlEscaped).
struct RichText
{
    QString html;
};

// A message box that opens over the window in use (the active window, else
// the main window) instead of wherever a window without a parent lands:
// centred on it, its frame wholly on the screen, and clear of the boxes
// already standing there (a box at its place moves it on by a title bar's
// height, down and right where the screen lets it, so that both can be
// read). Every box of the helpers below, of notices.h and of
// UiSeams::showNonModalMessage is one.
class PlacedMessageBox : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent *event) override;
};

void showCriticalMessage(const QString &text, const QString &title);
void showInformationMessage(const QString &text, const QString &title);
void showInformationMessage(const RichText &text, const QString &title);
void showWarningMessage(const QString &text, const QString &title);
// Warning with a smaller informative text under the main text.
void showWarningDetails(const QString &text, const QString &informativeText, const QString &title);
void showWarningDetails(const QString &text, const RichText &informativeText, const QString &title);
// The same with the information icon.
void showInformationDetails(const QString &text, const QString &informativeText, const QString &title);

// The questions answer Enter with their default button and Escape and the
// window's close button with their escape button. A caller may name either;
// one left at NoButton is the safe answer of the offered set (safeAnswer).

// The answer that does nothing: the first offered of No, Cancel, Abort and
// Close; NoButton when none is offered (the toolkit's own rules then decide).
QMessageBox::StandardButton safeAnswer(QMessageBox::StandardButtons buttons);

// Makes a box built by hand wide enough to show its whole title as the window
// system shows it (the program's name after it), with the title bar's icon
// and buttons; at most as wide as the screen. The helpers' boxes are
// made so. Call once, after the texts and buttons are set.
void fitToTitle(QMessageBox &box);
// The same for any other window (a waiting window, a dialog of our own): at
// least as wide as its title, its height as it is. Call after the title is set.
void fitWindowToTitle(QWidget &window);

// Shows the main and the informative text of a box as plain text, or as rich
// text where the program wrote them so.
void setTextFormats(QMessageBox &box, Qt::TextFormat text = Qt::PlainText,
                    Qt::TextFormat informativeText = Qt::PlainText);

// Makes a box at least this large, its texts at the top and its buttons at the
// bottom. Call after the texts and buttons are set.
void setMinimumBoxSize(QMessageBox &box, int width, int height);

// Gives a box built by hand the default and escape buttons by the same rule.
void setSafeAnswers(QMessageBox &box, QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
                    QMessageBox::StandardButton escapeButton = QMessageBox::NoButton);

// Both return the standard button pressed.
int askQuestion(const QString &text, const QString &title, QMessageBox::StandardButtons buttons,
                QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
                QMessageBox::StandardButton escapeButton = QMessageBox::NoButton);
int askUser(const QString &text, const QString &informativeText, const QString &title,
            QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
            QMessageBox::StandardButton escapeButton = QMessageBox::NoButton);
// askUser whose box, at least 660 by 520, *openBox points at while it is shown,
// so that its owner can end it (done()); a hook's answer leaves *openBox as it is.
int askUserHeld(QPointer<QMessageBox> *openBox, const QString &text, const QString &informativeText,
                const QString &title, QMessageBox::StandardButtons buttons);

// A box that stays open beside the window while its owner works on: shown at
// once without blocking, untitled, deleted when closed; the guard is null from
// then on. The owner changes its texts and closes it, so it is a real box even
// while a test hook records the others.
QPointer<QMessageBox> showHeldBox(QMessageBox::Icon icon, const QString &text, QMessageBox::StandardButtons buttons);

// Buttons made from the first three labels with the roles yes, no and reject;
// returns the position of the pressed one. The last label is the default and
// the escape answer: with three, Enter, Escape and the close button give 2.
// With none the box shows Ok and returns -1.
int askChoice(const QString &text, const QString &title, const QStringList &buttons);
// Adds the buttons of such a choice (up to three labels, roles yes, no and
// reject, the last the default and escape answer) and returns them in order.
QList<QAbstractButton *> addChoiceButtons(QMessageBox &box, const QStringList &labels);

// A warning with a smaller informative text and the caller's buttons, one of
// which may carry a text of the caller's (`renamed` shown as `renamedText`);
// returns the standard button pressed.
int askWarning(const QString &text, const QString &informativeText, const QString &title,
               QMessageBox::StandardButtons buttons, QMessageBox::StandardButton renamed = QMessageBox::NoButton,
               const QString &renamedText = QString(),
               QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
               QMessageBox::StandardButton escapeButton = QMessageBox::NoButton);
