#pragma once

#include <QString>

class QWidget;

// A name given in a save dialog without a suffix gets `suffix`, the one the
// open dialogs list. The dialog asked about the name without it only, so an
// existing file of the new name is replaced only when the user agrees:
// false when not.
bool withSuffixConfirmed(QString &fileName, const QString &suffix, const QString &title);

// Asks for a file to save into (UiSeams), the dialog opening at `dir`: a
// name without a suffix gets `suffix`, and declining to replace a file of
// that name brings the dialog back at it. Empty when the dialog is
// cancelled. `dir` becomes the last name given, where to open the next time.
QString askSaveFileName(QWidget *parent, const QString &caption, QString &dir, const QString &filter,
                        const QString &suffix);
