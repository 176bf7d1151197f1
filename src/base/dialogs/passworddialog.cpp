/*
 * Password prompt that always ends with a standard-button code. done() maps any other result to Ok
 * or Close, and the buttons' clicks go through done() too. A timer polls Caps Lock every 200 ms,
 * only while the dialog is shown. askPasswordLater opens the dialog through UiSeams::openDialog
 * and hands the button and the password hash to the callback.
 */
#include "passworddialog.h"
#include "ui_passworddialog.h"

#include "keystate.h"
#include "passwordhash.h"
#include "uiseams.h"

#include <QAbstractButton>
#include <QDialogButtonBox>

namespace {
constexpr int CapsLockPollMs = 200;

bool isResultButton(int result)
{
    // These codes differ from QDialog::Accepted and Rejected, so a result from accept() or
    // reject() is always remapped.
    return result == QDialogButtonBox::Ok || result == QDialogButtonBox::Close
        || result == QDialogButtonBox::Reset;
}
} // namespace

PasswordDialog::PasswordDialog(QWidget *parent)
    : QDialog(parent), ui(new Ui::PasswordDialog), capsLockTimer(this)
{
    ui->setupUi(this);
    setWindowModality(Qt::ApplicationModal);
    resize(350, 130);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::MSWindowsFixedSizeDialogHint);

    connect(ui->buttons, &QDialogButtonBox::clicked, this, &PasswordDialog::buttonClicked);
    capsLockTimer.setInterval(CapsLockPollMs);
    connect(&capsLockTimer, &QTimer::timeout, this, &PasswordDialog::updateCapsLockHint);

    ui->lePassword->setFocus();
    updateCapsLockHint();
}

PasswordDialog::~PasswordDialog()
{
    delete ui;
}

quint64 PasswordDialog::passwordHash() const
{
    return hashPassword(ui->lePassword->text(), 0);
}

void PasswordDialog::done(int result)
{
    if (!isResultButton(result))
        result = result == QDialog::Accepted ? QDialogButtonBox::Ok : QDialogButtonBox::Close;
    QDialog::done(result);
}

void PasswordDialog::buttonClicked(QAbstractButton *button)
{
    // A button that is not a standard one gives NoButton, which done() turns into Close.
    done(ui->buttons->standardButton(button));
}

void PasswordDialog::updateCapsLockHint()
{
    const bool on = KeyState::capsLockOn();
    const QString hint = on ? tr("Warning: Caps Lock is on") : QString();
    ui->lePassword->setToolTip(hint);
    ui->label->setText(hint);
    ui->label->setVisible(on);
    ui->lblCapsLock->setVisible(on);
}

void PasswordDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    updateCapsLockHint();
    // The timer starts with the show and stops in hideEvent, so a hidden dialog does not poll the
    // keyboard.
    capsLockTimer.start();
}

void PasswordDialog::hideEvent(QHideEvent *event)
{
    capsLockTimer.stop();
    QDialog::hideEvent(event);
}

PasswordDialog *askPasswordLater(QObject *context, std::function<void(const PasswordAnswer &)> answered)
{
    auto *dialog = new PasswordDialog;
    UiSeams::openDialog(dialog, context, [answered](QDialog *ended, int button) {
        // The hash is read when the answer comes, from the field's text at the dialog's end.
        answered({button, static_cast<PasswordDialog *>(ended)->passwordHash()});
    });
    return dialog;
}
