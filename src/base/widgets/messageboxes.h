#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QStringList>

namespace UiSeams {
struct MessageBoxRequest;
}

// The tools every message box of the program is made with: where it opens,
// how wide it is, how its texts show and which buttons answer Enter and
// Escape. They block nothing; the boxes that wait for their answer are in
// blockingboxes.h, those that do not in notices.h.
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
// read). Every box of blockingboxes.h, of notices.h and of
// UiSeams::showNonModalMessage is one.
class PlacedMessageBox : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent *event) override;
};

// The questions answer Enter with their default button and Escape and the
// window's close button with their escape button. A caller may name either;
// one left at NoButton is the safe answer of the offered set (safeAnswer).

// The answer that does nothing: the first offered of No, Cancel, Abort and
// Close; NoButton when none is offered (the toolkit's own rules then decide).
QMessageBox::StandardButton safeAnswer(QMessageBox::StandardButtons buttons);

// Makes a box built by hand wide enough to show its whole title as the window
// system shows it (the program's name after it), with the title bar's icon
// and buttons; at most as wide as the screen. Every box of the program is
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
// bottom. Call after the texts and buttons are set; called again, it widens
// and heightens what it added.
void setMinimumBoxSize(QMessageBox &box, int width, int height);

// Gives a box built by hand the default and escape buttons by the same rule.
void setSafeAnswers(QMessageBox &box, QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
                    QMessageBox::StandardButton escapeButton = QMessageBox::NoButton);
// The same for a request of the message-box hook, by its buttons.
void setSafeAnswers(UiSeams::MessageBoxRequest &request,
                    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
                    QMessageBox::StandardButton escapeButton = QMessageBox::NoButton);

// A box that stays open beside the window while its owner works on: shown at
// once without blocking, untitled, deleted when closed; the guard is null from
// then on. The owner changes its texts and closes it, so it is a real box even
// while a test hook records the others.
QPointer<QMessageBox> showHeldBox(QMessageBox::Icon icon, const QString &text, QMessageBox::StandardButtons buttons);

// Adds the buttons of a choice (up to three labels, roles yes, no and reject,
// the last the default and escape answer) and returns them in order.
QList<QAbstractButton *> addChoiceButtons(QMessageBox &box, const QStringList &labels);
