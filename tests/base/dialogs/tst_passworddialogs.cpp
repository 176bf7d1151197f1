// The master password hash, the password dialog with its caps-lock hint, the
// change-password dialog, and the questions asked with them.
#include "changepassworddialog.h"
#include "keystate.h"
#include "passworddialog.h"
#include "passwordhash.h"
#include "testsupport.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <optional>

namespace {
// Worked out by hashpassword_reference.py beside this file.
constexpr quint64 EmptyHash = Q_UINT64_C(0x6FA9C3202B7D4E19);
// The hash of "password" from a zero start value; several tests compare dialog hashes against it
// after typing that word.
constexpr quint64 PasswordHash = Q_UINT64_C(0x9AF058A1E4D782D4); // "password"
constexpr quint64 CyrillicHash = Q_UINT64_C(0x835FF6E6141AFFB0);

// Finds a line edit by object name. It returns null when the dialog has no child of that name, and
// the callers here use the result without checking it.
QLineEdit *lineEdit(QWidget &dialog, const char *name)
{
    return dialog.findChild<QLineEdit *>(QLatin1String(name));
}

QDialogButtonBox *buttonBox(QWidget &dialog)
{
    return dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttons"));
}
} // namespace

class PasswordDialogsTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test.
    void initTestCase() { initTestResources(); }
    // Resets the caps-lock source after every test so a fake source set by one test cannot reach
    // the next one. capsLockReadsOffWithoutAKeyboardState depends on this reset.
    void cleanup() { KeyState::setCapsLockSource({}); }

    // Each row hashes a text from a start value. Rows are paired so a difference in the expected
    // value isolates one property, such as character order, start value, or which byte of each
    // UTF-16 unit is used.
    void hash_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint64>("start");
        QTest::addColumn<quint64>("expected");
        QTest::newRow("empty: the salt through the last step alone") << QString() << quint64(0) << EmptyHash;
        QTest::newRow("one letter") << QStringLiteral("a") << quint64(0) << Q_UINT64_C(0xD04EA2BC1E827514);
        QTest::newRow("ASCII word") << QStringLiteral("password") << quint64(0) << PasswordHash;
        QTest::newRow("mixed ASCII") << QStringLiteral("Password123!") << quint64(0)
                                     << Q_UINT64_C(0xEFC36E3F377E1B62);
        QTest::newRow("order ab") << QStringLiteral("ab") << quint64(0) << Q_UINT64_C(0xF7E9AB18AFBF4D5B);
        // The same two letters as the row above in the other order give a different value, so the
        // hash depends on order.
        QTest::newRow("order ba") << QStringLiteral("ba") << quint64(0) << Q_UINT64_C(0xF7E9C358AFBF4E19);
        QTest::newRow("Cyrillic") << QString::fromUtf8("пароль") << quint64(0) << CyrillicHash;
        // Each Cyrillic unit in U+0400..U+04FF has a low byte matching these ASCII characters: п
        // U+043F gives 0x3F '?', а U+0430 gives '0', р U+0440 gives '@', о U+043E gives '>', л
        // U+043B gives ';', and ь U+044C gives 'L'. The hash is the same, so only the low byte of
        // each unit is taken.
        QTest::newRow("only the low bytes of the Cyrillic units")
            << QStringLiteral("?0@>;L") << quint64(0) << CyrillicHash;
        QTest::newRow("Latin-1") << QString::fromUtf8("été") << quint64(0) << Q_UINT64_C(0xB335D6A7DD99AEBE);
        // The low byte of U+0100 is 0x00. The expected value differs from EmptyHash, so even a
        // zero byte changes the result.
        QTest::newRow("U+0100 mixes in a zero byte") << QString(QChar(0x0100)) << quint64(0)
                                                     << Q_UINT64_C(0x6FA9CDE02B7D4E6F);
        // These UTF-8 bytes decode to one character beyond U+FFFF, which QString stores as a
        // surrogate pair. Both units go into the hash.
        QTest::newRow("outside the basic plane: two code units")
            << QString::fromUtf8("\xF0\x9F\x94\x91") << quint64(0) << Q_UINT64_C(0x0C9619306064B0C8);
        QTest::newRow("long") << QString(40, QLatin1Char('x')) << quint64(0) << Q_UINT64_C(0xA8617E16BD430BAC);
        // A nonzero start value with the same text as the "one letter" row gives a different
        // value, so the start value seeds the hash.
        QTest::newRow("start value") << QStringLiteral("a") << quint64(0x1234) << Q_UINT64_C(0xD050653C1E828328);
        QTest::newRow("start value with the high bits set")
            << QStringLiteral("password") << ~quint64(0) << Q_UINT64_C(0xAA017C371D500BFD);
    }

    void hash()
    {
        QFETCH(QString, text);
        QFETCH(quint64, start);
        QFETCH(quint64, expected);
        // Both sides are compared as hex strings so a failure prints readable hex values rather
        // than large decimals.
        QCOMPARE(QString::number(hashPassword(text, start), 16), QString::number(expected, 16));
    }

    void passwordDialog_form()
    {
        PasswordDialog dialog;
        QCOMPARE(dialog.objectName(), QStringLiteral("PasswordDialog"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Password required"));
        // Application modality blocks input to every other window while a password is asked for.
        QCOMPARE(dialog.windowModality(), Qt::ApplicationModal);
        const Qt::WindowFlags flags = dialog.windowFlags();
        // CustomizeWindowHint keeps only the hints set explicitly. The title bar stays without a
        // close button, so the dialog can be ended only through its buttons or keys.
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
        QVERIFY(flags.testFlag(Qt::WindowTitleHint));
        QVERIFY(!flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowContextHelpButtonHint));
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("lblTitle"))->text(),
                 QStringLiteral("You need to enter password to connect to this device"));
        // The label is the edit's buddy, so the label's mnemonic moves focus to the password
        // field.
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("lblPassword"))->buddy(),
                 lineEdit(dialog, "lePassword"));
        QCOMPARE(lineEdit(dialog, "lePassword")->echoMode(), QLineEdit::Password);
        QCOMPARE(buttonBox(dialog)->standardButtons(),
                 QDialogButtonBox::Ok | QDialogButtonBox::Close | QDialogButtonBox::Reset);
    }

    // Every way of ending the dialog gives one of the three answers the
    // login understands.
    void passwordDialog_result_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("expected");
        // The expected values are QDialogButtonBox button codes, not QDialog::Accepted or
        // Rejected. The dialog ends with the code of the way it was left.
        QTest::newRow("OK") << QStringLiteral("Ok") << int(QDialogButtonBox::Ok);
        QTest::newRow("Close") << QStringLiteral("Close") << int(QDialogButtonBox::Close);
        QTest::newRow("Reset") << QStringLiteral("Reset") << int(QDialogButtonBox::Reset);
        // Escape has no button of its own and maps to Close, the same answer as a plain reject.
        QTest::newRow("Escape") << QStringLiteral("Escape") << int(QDialogButtonBox::Close);
        QTest::newRow("plain accept") << QStringLiteral("accept") << int(QDialogButtonBox::Ok);
        // An empty "how" adds no script step. The expected Close shows that an unscripted run ends
        // like a rejection.
        QTest::newRow("unscripted run ends rejected") << QString() << int(QDialogButtonBox::Close);
    }

    void passwordDialog_result()
    {
        QFETCH(QString, how);
        QFETCH(int, expected);
        DialogScript script;
        if (!how.isEmpty()) {
            // The step runs when UiSeams::execDialog reaches the dialog. It types the password,
            // ends the dialog the chosen way and returns the result the dialog then holds.
            script.then([how](QDialog *dialog) {
                auto *box = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttons"));
                lineEdit(*dialog, "lePassword")->setText(QStringLiteral("password"));
                if (how == QLatin1String("Ok"))
                    box->button(QDialogButtonBox::Ok)->click();
                else if (how == QLatin1String("Close"))
                    box->button(QDialogButtonBox::Close)->click();
                else if (how == QLatin1String("Reset"))
                    box->button(QDialogButtonBox::Reset)->click();
                else if (how == QLatin1String("Escape"))
                    QTest::keyClick(dialog, Qt::Key_Escape);
                else
                    dialog->accept();
                return dialog->result();
            });
        }
        PasswordDialog dialog;
        QCOMPARE(UiSeams::execDialog(&dialog), expected);
        QCOMPARE(dialog.result(), expected);
        // The unscripted row never types anything, so the field stays empty and its hash must be
        // EmptyHash.
        QCOMPARE(dialog.passwordHash(), how.isEmpty() ? EmptyHash : PasswordHash);
    }

    // The question gives the button with the hash of what was typed.
    void askPassword_answer_data()
    {
        QTest::addColumn<int>("button");
        QTest::newRow("OK") << int(QDialogButtonBox::Ok);
        QTest::newRow("Reset") << int(QDialogButtonBox::Reset);
        QTest::newRow("Close") << int(QDialogButtonBox::Close);
    }

    void askPassword_answer()
    {
        QFETCH(int, button);
        DialogScript script;
        script.then([button](QDialog *dialog) {
            lineEdit(*dialog, "lePassword")->setText(QStringLiteral("password"));
            buttonBox(*dialog)->button(QDialogButtonBox::StandardButton(button))->click();
            return dialog->result();
        });
        QObject context;
        std::optional<PasswordAnswer> answer;
        askPasswordLater(&context, [&answer](const PasswordAnswer &given) { answer = given; });
        // Checked right after the call. Because the dialog is raised from the event loop, the
        // callback cannot have run yet.
        QVERIFY(!answer); // asked from the event loop, answered later
        // QTRY_VERIFY spins the event loop until the answer arrives or the default timeout passes.
        QTRY_VERIFY(answer);
        // value(0) returns a default record if nothing was recorded, so an empty record list fails
        // the comparison instead of reading out of range.
        QCOMPARE(script.records().value(0).className, QStringLiteral("PasswordDialog"));
        QCOMPARE(answer->button, button);
        QCOMPARE(answer->hash, PasswordHash);
    }

    // The dialog closes with what asked; no answer comes then.
    void askPasswordLater_closesWithItsAsker()
    {
        auto context = std::make_unique<QObject>();
        bool answered = false;
        askPasswordLater(context.get(), [&answered](const PasswordAnswer &) { answered = true; });
        QPointer<QDialog> open;
        // The inner parentheses allow the assignment inside the condition. The retry loop waits
        // until the event loop has actually shown the modal dialog.
        QTRY_VERIFY((open = qobject_cast<QDialog *>(QApplication::activeModalWidget())));
        QVERIFY(open->isVisible());
        // Destroying the asking object must close the dialog. QPointer becomes null once the
        // dialog object is deleted.
        context.reset();
        QTRY_VERIFY(!open);
        QVERIFY(!answered);
    }

    void passwordDialog_hashOfTypedText()
    {
        PasswordDialog dialog;
        QCOMPARE(dialog.passwordHash(), EmptyHash);
        // The hash follows the current text, whether it arrives as key events or through setText.
        QTest::keyClicks(lineEdit(dialog, "lePassword"), QStringLiteral("password"));
        QCOMPARE(dialog.passwordHash(), PasswordHash);
        lineEdit(dialog, "lePassword")->setText(QString::fromUtf8("пароль"));
        QCOMPARE(dialog.passwordHash(), CyrillicHash);
    }

    void passwordDialog_capsLockHint()
    {
        bool capsLock = true;
        // The lambda captures capsLock by reference, so later assignments to it change what the
        // dialog reads without touching the dialog.
        KeyState::setCapsLockSource([&capsLock] { return capsLock; });
        PasswordDialog dialog;
        auto *hint = dialog.findChild<QLabel *>(QStringLiteral("label"));
        auto *icon = dialog.findChild<QLabel *>(QStringLiteral("lblCapsLock"));
        auto *timer = dialog.findChild<QTimer *>();
        QVERIFY(timer);
        // The timer exists from construction but polls only while the dialog is shown.
        QVERIFY(!timer->isActive());
        // The hint text is already set at construction, because the fake source reports caps lock
        // on.
        QCOMPARE(hint->text(), QStringLiteral("Warning: Caps Lock is on"));

        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(timer->isActive());
        QVERIFY(hint->isVisible());
        QVERIFY(icon->isVisible());
        // The same warning is mirrored into the password field's tooltip.
        QCOMPARE(lineEdit(dialog, "lePassword")->toolTip(), QStringLiteral("Warning: Caps Lock is on"));

        // Nothing is signalled to the dialog. Only its polling timer can notice the change, so
        // QTRY waits for it.
        capsLock = false; // the timer picks the change up
        QTRY_VERIFY(!hint->isVisible());
        QVERIFY(!icon->isVisible());
        // When caps lock is off, the hint text and tooltip are cleared as well as hidden.
        QCOMPARE(hint->text(), QString());
        QCOMPARE(lineEdit(dialog, "lePassword")->toolTip(), QString());

        capsLock = true;
        QTRY_VERIFY(hint->isVisible());

        dialog.hide();
        // Hiding the dialog stops the polling again.
        QVERIFY(!timer->isActive());
    }

    // No source is set here, since cleanup cleared it, so the real keyboard state is read.
    void capsLockReadsOffWithoutAKeyboardState()
    {
        // The suite runs on the offscreen platform, which has none.
        QVERIFY(!KeyState::capsLockOn());
        PasswordDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(!dialog.findChild<QLabel *>(QStringLiteral("label"))->isVisible());
    }

    void changeDialog_form()
    {
        // The constructor flag says a password is already set. It decides whether the
        // current-password field is enabled.
        ChangePasswordDialog dialog(true);
        QCOMPARE(dialog.objectName(), QStringLiteral("ChangePasswordDialog"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Change password"));
        // Unlike PasswordDialog, this dialog keeps its title-bar close button.
        QVERIFY(dialog.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!dialog.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
        for (const char *name : {"leCurrentPassword", "leNewPassword", "leNewPassword2"})
            QCOMPARE(lineEdit(dialog, name)->echoMode(), QLineEdit::Password);
        QCOMPARE(lineEdit(dialog, "leNewPassword")->placeholderText(),
                 QStringLiteral("Keep empty to disable password protection"));
        QCOMPARE(buttonBox(dialog)->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QVERIFY(lineEdit(dialog, "leCurrentPassword")->isEnabled());
    }

    // In every row both new-password fields get the same text, so the dialog accepts.
    void changeDialog_hashes_data()
    {
        QTest::addColumn<bool>("passwordEnabled");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("fresh");
        QTest::addColumn<quint64>("currentHash");
        QTest::addColumn<quint64>("newHash");
        QTest::newRow("change") << true << QStringLiteral("password") << QString::fromUtf8("пароль")
                                << PasswordHash << CyrillicHash;
        // An empty new password gives 0 rather than EmptyHash, so callers can tell that protection
        // is being turned off.
        QTest::newRow("clear: empty new password is 0") << true << QStringLiteral("password") << QString()
                                                        << PasswordHash << quint64(0);
        // When the current field is disabled, its hash is 0 even though text was set into it.
        QTest::newRow("no password yet: current field disabled, 0")
            << false << QStringLiteral("password") << QStringLiteral("password") << quint64(0) << PasswordHash;
        // An empty current password also gives 0, not EmptyHash.
        QTest::newRow("both empty") << true << QString() << QString() << quint64(0) << quint64(0);
    }

    void changeDialog_hashes()
    {
        QFETCH(bool, passwordEnabled);
        QFETCH(QString, current);
        QFETCH(QString, fresh);
        QFETCH(quint64, currentHash);
        QFETCH(quint64, newHash);

        DialogScript script;
        // Captures by reference the row's values fetched above, which live until the dialog has
        // been run.
        script.then([&](QDialog *dialog) {
            lineEdit(*dialog, "leCurrentPassword")->setText(current);
            lineEdit(*dialog, "leNewPassword")->setText(fresh);
            lineEdit(*dialog, "leNewPassword2")->setText(fresh);
            buttonBox(*dialog)->button(QDialogButtonBox::Ok)->click();
            return dialog->result();
        });
        ChangePasswordDialog dialog(passwordEnabled);
        // The current field and its label are both switched by the constructor flag.
        QCOMPARE(lineEdit(dialog, "leCurrentPassword")->isEnabled(), passwordEnabled);
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("lblCurrentPassword"))->isEnabled(), passwordEnabled);
        QCOMPARE(UiSeams::execDialog(&dialog), int(QDialog::Accepted));
        QCOMPARE(dialog.currentPasswordHash(), currentHash);
        QCOMPARE(dialog.newPasswordHash(), newHash);
    }

    void changeDialog_mismatch()
    {
        ChangePasswordDialog dialog(true);
        QPushButton *ok = buttonBox(dialog)->button(QDialogButtonBox::Ok);
        QLineEdit *first = lineEdit(dialog, "leNewPassword");
        QLineEdit *second = lineEdit(dialog, "leNewPassword2");
        // Both new fields start empty and therefore equal, so OK starts enabled.
        QVERIFY(ok->isEnabled());

        QTest::keyClicks(first, QStringLiteral("abc"));
        QVERIFY(!ok->isEnabled());
        // A mismatch turns the repeat field's text red.
        QCOMPARE(second->palette().color(QPalette::Text), QColor(Qt::red));

        // "abd" against "abc" fills both fields without matching, so OK stays disabled.
        QTest::keyClicks(second, QStringLiteral("abd")); // both filled, still different
        QVERIFY(!ok->isEnabled());

        QTest::keyClick(second, Qt::Key_Backspace);
        QTest::keyClicks(second, QStringLiteral("c"));
        QVERIFY(ok->isEnabled());
        // When the fields match again, the text returns to the application palette's colour.
        QCOMPARE(second->palette().color(QPalette::Text), QApplication::palette().color(QPalette::Text));

        QTest::keyClicks(first, QStringLiteral("d")); // an edit of the first field re-checks too
        QVERIFY(!ok->isEnabled());

        // Not even a scripted accept gets past the mismatch.
        DialogScript script;
        // The step claims Accepted, but the run reports Rejected while the new fields differ.
        script.then([](QDialog *) { return int(QDialog::Accepted); });
        QCOMPARE(UiSeams::execDialog(&dialog), int(QDialog::Rejected));
    }

    // The question gives both hashes when accepted, nothing otherwise (a
    // mismatch refuses the accept).
    void askPasswordChange_answer()
    {
        // Builds a step that fills all three fields, using the given text for the repeat field,
        // and returns the given result.
        const auto fill = [](const QString &second, int result) {
            return [second, result](QDialog *dialog) {
                lineEdit(*dialog, "leCurrentPassword")->setText(QStringLiteral("password"));
                lineEdit(*dialog, "leNewPassword")->setText(QString::fromUtf8("пароль"));
                lineEdit(*dialog, "leNewPassword2")->setText(second);
                return result;
            };
        };
        DialogScript script;
        // Three steps are queued, one for each of the following calls: a matching accept, a
        // matching reject, and an accept with a mismatched repeat.
        script.then(fill(QString::fromUtf8("пароль"), QDialog::Accepted))
            .then(fill(QString::fromUtf8("пароль"), QDialog::Rejected))
            .then(fill(QStringLiteral("other"), QDialog::Accepted));

        const std::optional<PasswordChange> change = askPasswordChange(true);
        QVERIFY(change);
        QCOMPARE(change->currentHash, PasswordHash);
        QCOMPARE(change->newHash, CyrillicHash);
        // The second step's rejection gives no change.
        QVERIFY(!askPasswordChange(true));
        // The third step returns Accepted, but "other" does not match the new password, so still
        // no change comes.
        QVERIFY(!askPasswordChange(true));
        // Zero pending steps confirms that each of the three calls used exactly one step.
        QCOMPARE(script.pendingSteps(), 0);

        // Without a password the current field does not count.
        script.then(fill(QString::fromUtf8("пароль"), QDialog::Accepted));
        const std::optional<PasswordChange> first = askPasswordChange(false);
        QVERIFY(first);
        // With no password set, the current hash is 0 even though the step typed "password" into
        // that field.
        QCOMPARE(first->currentHash, quint64(0));
        QCOMPARE(first->newHash, CyrillicHash);
    }

    void changeDialog_showPasswordButtons()
    {
        ChangePasswordDialog dialog(true);
        auto *show1 = dialog.findChild<QPushButton *>(QStringLiteral("pbShowPass"));
        auto *show2 = dialog.findChild<QPushButton *>(QStringLiteral("pbShowPass2"));
        // The show buttons are checkable, flat and without text.
        QVERIFY(show1->isCheckable() && show1->isFlat() && show1->text().isEmpty());
        show1->click();
        QCOMPARE(lineEdit(dialog, "leNewPassword")->echoMode(), QLineEdit::Normal);
        // Each show button controls only its own field.
        QCOMPARE(lineEdit(dialog, "leNewPassword2")->echoMode(), QLineEdit::Password);
        show2->click();
        QCOMPARE(lineEdit(dialog, "leNewPassword2")->echoMode(), QLineEdit::Normal);
        show1->click();
        QCOMPARE(lineEdit(dialog, "leNewPassword")->echoMode(), QLineEdit::Password);
        // The current-password field has no show button and stays masked throughout.
        QCOMPARE(lineEdit(dialog, "leCurrentPassword")->echoMode(), QLineEdit::Password);
    }
};

QTEST_MAIN(PasswordDialogsTest)
#include "tst_passworddialogs.moc"
