/*
 * Lets the user pick a file to save into, giving a name typed without a suffix the expected one
 * and asking before an existing file of that completed name is replaced. askSaveFileName repeats
 * the save dialog until it is cancelled or a name is confirmed, and each answer becomes the next
 * dialog's starting point.
 */
#include "savefilename.h"

#include "blockingboxes.h"
#include "uiseams.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

bool withSuffixConfirmed(QString &fileName, const QString &suffix, const QString &title)
{
    if (!QFileInfo(fileName).suffix().isEmpty())
        return true;
    // For suffix csv, a typed name "report" becomes "report.csv"; the dialog itself only checked
    // "report".
    fileName += QLatin1Char('.') + suffix;
    return !QFileInfo::exists(fileName)
           || askQuestion(QCoreApplication::translate("SaveFileName", "%1 already exists.\nDo you want to replace it?")
                              .arg(QDir::toNativeSeparators(fileName)),
                          title, QMessageBox::Yes | QMessageBox::No)
                  == QMessageBox::Yes;
}

QString askSaveFileName(QWidget *parent, const QString &caption, QString &dir, const QString &filter,
                        const QString &suffix)
{
    for (;;) {
        QString fileName = UiSeams::getSaveFileName(parent, caption, dir, filter);
        if (fileName.isEmpty())
            return fileName;
        const bool confirmed = withSuffixConfirmed(fileName, suffix, caption);
        dir = fileName;
        if (confirmed)
            return fileName;
    }
}
