/*
 * Runs the user-facing steps for changing and removing a master device's password. changePassword
 * asks for the current and new hashes and hands them to the master only if it still exists and
 * does not refuse because it is closing. onChangePasswordFailed asks whether to retry, and a Retry
 * answer enters changePassword again with the same master and window.
 */
#include "masterpasswordflows.h"

#include "changepassworddialog.h"
#include "hubroitem.h"
#include "notices.h"

#include <QCoreApplication>
#include <QPointer>

namespace MasterPasswordFlows {

void changePassword(HubroItem *master, QWidget *parent)
{
    if (!master)
        return;
    // The QPointer becomes null if the master is destroyed before the dialog returns, and the
    // change is then dropped.
    const QPointer<HubroItem> guard(master);
    const std::optional<PasswordChange> change = askPasswordChange(master->isPasswordEnabled(), parent);
    if (!change || !guard
        || guard->refusedWhileClosing(QCoreApplication::translate("MainWindow", "Change password")))
        return;
    guard->changePassword(change->currentHash, change->newHash, true);
}

void removePassword(HubroItem *master)
{
    if (master)
        master->removePassword(0);
}

void onChangePasswordFailed(HubroItem *master, QWidget *parent)
{
    if (!master)
        return;
    // Held as a QPointer so that a retry after the window is gone passes a null parent rather than
    // a dangling one.
    const QPointer<QWidget> window(parent);
    // Asked about this master: the question closes with it.
    Notices::Question::ask(
        master,
        Notices::question(
            UiSeams::MessageBoxRequest::User, QCoreApplication::translate("MainWindow", "Failed to set new password."),
            QCoreApplication::translate("MainWindow", "Please check if you entered your current password correctly."),
            QCoreApplication::translate("MainWindow", "Failed"), QMessageBox::Retry | QMessageBox::Close,
            QMessageBox::Retry, QMessageBox::Close),
        [master, window](int answer) {
            if (answer != QMessageBox::Retry
                || master->refusedWhileClosing(QCoreApplication::translate("MainWindow", "Change password")))
                return;
            changePassword(master, window);
        });
}

} // namespace MasterPasswordFlows
