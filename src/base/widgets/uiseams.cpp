/*
 * Routes message boxes, file dialogs, modal dialogs and the colour dialog either to real Qt
 * windows or to a hook installed in their place. Each hook lives in a function-local static
 * reached through its accessor. The public functions check the hook first and otherwise build the
 * real window, copying the hook before calling it so that a hook which installs another survives
 * its own call. execDialog and openDialog let a hook work on the live dialog, then end the dialog
 * with the hook's result unless it already ended.
 */
#include "uiseams.h"

#include "messageboxes.h"

#include <QColorDialog>
#include <QDateTime>
#include <QDialog>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QPointer>
#include <QTimer>

namespace UiSeams {

namespace {
// Each accessor returns a reference to its one static hook; an empty std::function means real
// windows.
MessageBoxHook &boxHook()
{
    static MessageBoxHook hook;
    return hook;
}

FileDialogHook &fileHook()
{
    static FileDialogHook hook;
    return hook;
}

DialogHook &runHook()
{
    static DialogHook hook;
    return hook;
}

ColorDialogHook &colorHook()
{
    static ColorDialogHook hook;
    return hook;
}

// The file model writes its dates in the system's locale.
class DefaultLocaleDates : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    // For the modified-date column of a QFileSystemModel source, formats the date with the default
    // QLocale instead of the model's own text; any other role, column or source passes through
    // unchanged.
    QVariant data(const QModelIndex &index, int role) const override
    {
        auto *files = qobject_cast<QFileSystemModel *>(sourceModel());
        if (files && role == Qt::DisplayRole && index.column() == DateColumn)
            return QLocale().toString(files->lastModified(mapToSource(index)), QLocale::ShortFormat);
        return QIdentityProxyModel::data(index, role);
    }

private:
    // Index of the last-modified date among QFileSystemModel's columns: name, size, type, date.
    static constexpr int DateColumn = 3;
};

QStringList runFileDialog(QWidget *parent, const QString &caption, const QString &dir, const QString &filter,
                          QFileDialog::FileMode mode, QFileDialog::AcceptMode accept, bool confirmOverwrite = true)
{
    QFileDialog dialog(parent, caption, dir, filter);
    dialog.setFileMode(mode);
    dialog.setAcceptMode(accept);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !confirmOverwrite);
    if (mode == QFileDialog::Directory)
        dialog.setOption(QFileDialog::ShowDirsOnly);
    showDatesInDefaultLocale(&dialog);
    // A rejected dialog yields an empty list, which the single-path callers turn into an empty
    // string through value(0).
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

QStringList askFileHook(FileDialogRequest::Kind kind, const QString &caption, const QString &dir,
                        const QString &filter, bool confirmOverwrite = true)
{
    const FileDialogHook hook = fileHook(); // the hook may replace itself
    return hook(FileDialogRequest{kind, caption, dir, filter, confirmOverwrite});
}
} // namespace

MessageBoxRequest::Kind kindOfIcon(QMessageBox::Icon icon, bool details)
{
    switch (icon) {
    case QMessageBox::Critical:
        return MessageBoxRequest::Critical;
    case QMessageBox::Warning:
        return details ? MessageBoxRequest::WarningDetails : MessageBoxRequest::Warning;
    case QMessageBox::Question:
        return MessageBoxRequest::Question;
    case QMessageBox::Information:
    // Information and NoIcon leave the switch and reach the shared return below.
    case QMessageBox::NoIcon:
        break;
    }
    return MessageBoxRequest::Information;
}

void setMessageBoxHook(MessageBoxHook hook)
{
    boxHook() = std::move(hook);
}

MessageBoxHook messageBoxHook()
{
    return boxHook();
}

void showNonModalMessage(QMessageBox::Icon icon, const QString &text, const QString &title,
                         QWidget *parent, const QString &informativeText)
{
    // With a hook set, no window is made at all; modal is set false so the hook can tell this box
    // from the blocking ones.
    if (boxHook()) {
        MessageBoxRequest request{kindOfIcon(icon, false), text, informativeText, title, QMessageBox::Ok, {}};
        request.modal = false;
        const MessageBoxHook hook = boxHook(); // the hook may replace itself
        hook(request);
        return;
    }
    auto *box = new PlacedMessageBox(icon, title, text, QMessageBox::Ok, parent);
    box->setInformativeText(informativeText);
    setTextFormats(*box);
    fitToTitle(*box);
    // Deleted on close and shown without exec, so the function returns at once and the box ends
    // its own lifetime.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

void setFileDialogHook(FileDialogHook hook)
{
    fileHook() = std::move(hook);
}

FileDialogHook fileDialogHook()
{
    return fileHook();
}

QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                        const QString &filter)
{
    // value(0) gives an empty string for a cancelled, empty list; any further paths a hook returns
    // are dropped.
    if (fileHook())
        return askFileHook(FileDialogRequest::OpenFile, caption, dir, filter).value(0);
    return runFileDialog(parent, caption, dir, filter, QFileDialog::ExistingFile, QFileDialog::AcceptOpen).value(0);
}

QStringList getOpenFileNames(QWidget *parent, const QString &caption, const QString &dir,
                             const QString &filter)
{
    if (fileHook())
        return askFileHook(FileDialogRequest::OpenFiles, caption, dir, filter);
    return runFileDialog(parent, caption, dir, filter, QFileDialog::ExistingFiles, QFileDialog::AcceptOpen);
}

QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                        const QString &filter, bool confirmOverwrite)
{
    if (fileHook())
        return askFileHook(FileDialogRequest::SaveFile, caption, dir, filter, confirmOverwrite).value(0);
    return runFileDialog(parent, caption, dir, filter, QFileDialog::AnyFile, QFileDialog::AcceptSave,
                         confirmOverwrite)
        .value(0);
}

QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir)
{
    if (fileHook())
        return askFileHook(FileDialogRequest::ExistingDirectory, caption, dir, QString()).value(0);
    return runFileDialog(parent, caption, dir, QString(), QFileDialog::Directory, QFileDialog::AcceptOpen).value(0);
}

void showDatesInDefaultLocale(QFileDialog *dialog)
{
    dialog->setProxyModel(new DefaultLocaleDates(dialog));
}

void setDialogHook(DialogHook hook)
{
    runHook() = std::move(hook);
}

DialogHook dialogHook()
{
    return runHook();
}

int execDialog(QDialog *dialog)
{
    fitWindowToTitle(*dialog);
    const DialogHook hook = runHook(); // the hook may replace itself
    if (!hook)
        return dialog->exec();

    // The hook may end the dialog itself (accept(), done()); end it here
    // otherwise, so finished() and the result look as after a real run.
    QPointer<QDialog> guard(dialog);
    // Set by the finished connection only while the hook runs; the connection is removed before
    // done() so that a later finish cannot reach this local.
    bool ended = false;
    const auto connection = QObject::connect(dialog, &QDialog::finished, [&ended] { ended = true; });
    const int result = hook(dialog);
    // The hook deleted the dialog, so the hook's own return value is all there is to report.
    if (!guard)
        return result;
    QObject::disconnect(connection);
    if (!ended)
        guard->done(result);
    // A dialog may refuse what the hook asked (an accept of invalid input ends
    // rejected): report what the dialog really ended with.
    return guard->result();
}

void openDialog(QDialog *dialog, QObject *context, DialogDone done)
{
    // asker turns null once the context is destroyed, so done is skipped for an asker that has
    // gone.
    const QPointer<QObject> asker(context);
    // Ties the dialog's lifetime to the context: destroying the context schedules the dialog's
    // deletion.
    QObject::connect(context, &QObject::destroyed, dialog, &QObject::deleteLater);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, asker, done](int result) {
        // deleteLater rather than delete, because finished is still being emitted from this
        // dialog.
        dialog->deleteLater();
        if (asker && done)
            done(dialog, result);
    });
    // Deferred to the event loop with the dialog as context, so the caller returns first, and a
    // dialog deleted before then never runs this.
    QTimer::singleShot(0, dialog, [dialog] {
        fitWindowToTitle(*dialog);
        const DialogHook hook = runHook();
        if (!hook) {
            // Only a non-modal dialog is raised to application modality; a dialog that set a
            // modality of its own keeps it.
            if (dialog->windowModality() == Qt::NonModal)
                dialog->setWindowModality(Qt::ApplicationModal);
            dialog->show();
            return;
        }
        // As execDialog: the hook may end the dialog itself.
        const QPointer<QDialog> guard(dialog);
        bool ended = false;
        const auto connection = QObject::connect(dialog, &QDialog::finished, [&ended] { ended = true; });
        const int result = hook(dialog);
        if (!guard)
            return;
        QObject::disconnect(connection);
        if (!ended)
            guard->done(result);
    });
}

void setColorDialogHook(ColorDialogHook hook)
{
    colorHook() = std::move(hook);
}

ColorDialogHook colorDialogHook()
{
    return colorHook();
}

QColor getColor(const QColor &initial, QWidget *parent)
{
    const ColorDialogHook hook = colorHook(); // the hook may replace itself
    // With no hook, the static QColorDialog::getColor runs its own modal loop and returns an
    // invalid colour when cancelled.
    if (hook)
        return hook(initial);
    return QColorDialog::getColor(initial, parent);
}

} // namespace UiSeams
