#pragma once

// What the master item's password tests share: a protected master and the
// steps that fill its password dialogs.

#include "masterbench.h"
#include "testsupport.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>

// The healthy master with its password flag set.
inline hubroInfo_t protectedRecord()
{
    hubroInfo_t info = healthyRecord();
    info.Options.fPswE = 1;
    return info;
}

// A password-dialog step that types the password and presses the button.
inline DialogScript::Step typePassword(const QString &password, int button = QDialogButtonBox::Ok)
{
    return [password, button](QDialog *dialog) {
        if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("lePassword")))
            edit->setText(password);
        return button;
    };
}

// A change-password step that fills the three fields and accepts.
inline DialogScript::Step typeNewPassword(const QString &current, const QString &fresh)
{
    return [current, fresh](QDialog *dialog) {
        dialog->findChild<QLineEdit *>(QStringLiteral("leCurrentPassword"))->setText(current);
        dialog->findChild<QLineEdit *>(QStringLiteral("leNewPassword"))->setText(fresh);
        dialog->findChild<QLineEdit *>(QStringLiteral("leNewPassword2"))->setText(fresh);
        return int(QDialog::Accepted);
    };
}
