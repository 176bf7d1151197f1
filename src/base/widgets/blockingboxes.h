#pragma once

#include "messageboxes.h"

// Modal message boxes: each is parentless and application-modal, and the call
// returns when the technician has closed it, the event loop running nested
// meanwhile. They belong to windows that ask or answer before they start a
// job (a save dialog asking to overwrite, a form's own input check); a job that
// runs on tells and asks without waiting (notices.h), and the architecture
// test keeps this header out of it. The first argument is always the main
// text, the window title comes after the texts. All of them go through the
// message-box hook of uiseams.h.

void showCriticalMessage(const QString &text, const QString &title);
void showInformationMessage(const QString &text, const QString &title);
void showInformationMessage(const RichText &text, const QString &title);
void showWarningMessage(const QString &text, const QString &title);
// Warning with a smaller informative text under the main text.
void showWarningDetails(const QString &text, const QString &informativeText, const QString &title);
void showWarningDetails(const QString &text, const RichText &informativeText, const QString &title);
// The same with the information icon.
void showInformationDetails(const QString &text, const QString &informativeText, const QString &title);

// The questions' default and escape buttons follow setSafeAnswers.

// Both return the standard button pressed.
int askQuestion(const QString &text, const QString &title, QMessageBox::StandardButtons buttons,
                QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
                QMessageBox::StandardButton escapeButton = QMessageBox::NoButton);
// askQuestion whose box *openBox points at while it is shown, so that its
// owner can end it (done()) when what it asks about is over.
int askQuestionHeld(QPointer<QMessageBox> *openBox, const QString &text, const QString &title,
                    QMessageBox::StandardButtons buttons);
int askUser(const QString &text, const QString &informativeText, const QString &title,
            QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
            QMessageBox::StandardButton escapeButton = QMessageBox::NoButton);
// askUser whose box, at least 660 by 520, *openBox points at while it is shown,
// so that its owner can end it (done()); a hook's answer leaves *openBox as it is.
int askUserHeld(QPointer<QMessageBox> *openBox, const QString &text, const QString &informativeText,
                const QString &title, QMessageBox::StandardButtons buttons);

// Buttons made from the first three labels with the roles yes, no and reject
// (addChoiceButtons); returns the position of the pressed one. The last label
// is the default and the escape answer: with three, Enter, Escape and the
// close button give 2. With none the box shows Ok and returns -1.
int askChoice(const QString &text, const QString &title, const QStringList &buttons);

// A warning with a smaller informative text and the caller's buttons, one of
// which may carry a text of the caller's (`renamed` shown as `renamedText`);
// returns the standard button pressed.
int askWarning(const QString &text, const QString &informativeText, const QString &title,
               QMessageBox::StandardButtons buttons, QMessageBox::StandardButton renamed = QMessageBox::NoButton,
               const QString &renamedText = QString(),
               QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
               QMessageBox::StandardButton escapeButton = QMessageBox::NoButton);
