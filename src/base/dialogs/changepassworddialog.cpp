/*
 * Builds the password-change dialog, keeps its OK button enabled only while both new-password
 * fields hold the same text, and turns the current and new passwords into hashes. The constructor
 * sizes the fields and wires the show-password toggles and each field's textChanged to
 * passwordEdited. done() turns any accept on differing texts into a reject. askPasswordChange runs
 * the dialog through UiSeams::execDialog and reads both hashes after an accepted end.
 */
#include "changepassworddialog.h"
#include "ui_changepassworddialog.h"

#include "passwordhash.h"
#include "uiseams.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {
// A disabled or empty field gives 0, so the caller reads 0 as no password. Otherwise the text goes
// through hashPassword with a start of 0.
quint64 fieldHash(const QLineEdit *field)
{
    if (!field->isEnabled() || field->text().isEmpty())
        return 0;
    return hashPassword(field->text(), 0);
}

void showTextWhileChecked(QPushButton *button, QLineEdit *field)
{
    // The field is the connection's context, so the toggle stops acting once the field is
    // destroyed.
    QObject::connect(button, &QPushButton::toggled, field, [field](bool checked) {
        field->setEchoMode(checked ? QLineEdit::Normal : QLineEdit::Password);
    });
}
} // namespace

ChangePasswordDialog::ChangePasswordDialog(bool passwordEnabled, QWidget *parent)
    : QDialog(parent), ui(new Ui::ChangePasswordDialog)
{
    ui->setupUi(this);
    // Each hint is read whole: the fields are as wide as their hints, which
    // are their tooltips too.
    for (QLineEdit *field : {ui->leCurrentPassword, ui->leNewPassword, ui->leNewPassword2}) {
        QStyleOptionFrame option;
        option.initFrom(field);
        // The width is the placeholder's advance plus two average character widths of room, and
        // the height is the field's own size hint. sizeFromContents then adds the style's frame
        // and margins.
        const QSize text(field->fontMetrics().horizontalAdvance(field->placeholderText()) + 2 * field->fontMetrics().averageCharWidth(),
                         field->sizeHint().height());
        field->setMinimumWidth(field->style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, field).width());
        field->setToolTip(field->placeholderText());
    }
    resize(420, 150);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    // Without a password the current field stays disabled, so currentPasswordHash returns 0
    // whatever it shows.
    ui->leCurrentPassword->setEnabled(passwordEnabled);
    ui->lblCurrentPassword->setEnabled(passwordEnabled);

    connect(ui->buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    showTextWhileChecked(ui->pbShowPass, ui->leNewPassword);
    showTextWhileChecked(ui->pbShowPass2, ui->leNewPassword2);
    connect(ui->leNewPassword, &QLineEdit::textChanged, this, &ChangePasswordDialog::passwordEdited);
    connect(ui->leNewPassword2, &QLineEdit::textChanged, this, &ChangePasswordDialog::passwordEdited);
}

ChangePasswordDialog::~ChangePasswordDialog()
{
    delete ui;
}

quint64 ChangePasswordDialog::currentPasswordHash() const
{
    return fieldHash(ui->leCurrentPassword);
}

quint64 ChangePasswordDialog::newPasswordHash() const
{
    return fieldHash(ui->leNewPassword);
}

void ChangePasswordDialog::done(int result)
{
    // Every accept passes here, including Enter or a direct accept(), not only the OK button,
    // which passwordEdited already disables.
    if (result == Accepted && !passwordsMatch())
        result = Rejected;
    QDialog::done(result);
}

void ChangePasswordDialog::passwordEdited(const QString &password2)
{
    // Called for either field: both are compared whatever the argument.
    Q_UNUSED(password2)
    const bool match = passwordsMatch();
    ui->buttons->button(QDialogButtonBox::Ok)->setEnabled(match);
    // The palette starts from the application's each time, so a pair that matches again loses the
    // red text.
    QPalette palette = QApplication::palette();
    if (!match)
        palette.setColor(QPalette::Text, Qt::red);
    ui->leNewPassword2->setPalette(palette);
}

bool ChangePasswordDialog::passwordsMatch() const
{
    return ui->leNewPassword->text() == ui->leNewPassword2->text();
}

std::optional<PasswordChange> askPasswordChange(bool passwordEnabled, QWidget *parent)
{
    ChangePasswordDialog dialog(passwordEnabled, parent);
    // The dialog lives on this stack frame, so its fields still exist when the hashes are read
    // below.
    if (UiSeams::execDialog(&dialog) != QDialog::Accepted)
        return std::nullopt;
    return PasswordChange{dialog.currentPasswordHash(), dialog.newPasswordHash()};
}
