// The master item's login: without and with a password, the wrong-password
// question, the stored hash, the configuration reset from the login, and the
// main window's password flows.
#include "appglobals.h"
#include "changepassworddialog.h"
#include "masterbench.h"
#include "masterpasswordflows.h"
#include "passwordhash.h"
#include "passwordsteps.h"
#include "settings.h"
#include "settingsresetprocess.h"
#include "testsupport.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {
// hashPassword("password"), worked out by hashpassword_reference.py.
constexpr quint64 PasswordHash = Q_UINT64_C(0x9AF058A1E4D782D4);

// Builds the 8-byte little-endian form of value, low byte first: 0x0102 gives 02 01 and then six
// zero bytes. The expected login and change packets are assembled from it byte for byte.
QByteArray le64(quint64 value)
{
    QByteArray data;
    for (int i = 0; i < 8; ++i)
        data.append(char((value >> (8 * i)) & 0xFF));
    return data;
}

// The expected login packet is nine bytes long. It starts with the PT_PASSWORD_LOGIN type byte and
// is followed by the 64-bit hash, low byte first.
QByteArray loginRequest(quint64 hash)
{
    return QByteArray(1, char(PT_PASSWORD_LOGIN)) + le64(hash);
}

// A dialog step that ignores the dialog and returns the button code as its result. The script then
// closes the dialog as if that button had been pressed.
DialogScript::Step pressButton(int button)
{
    return [button](QDialog *) { return button; };
}

// Counts recorded message boxes whose title matches exactly. Callers wrap it in QTRY_COMPARE when
// the box may only appear after the event loop has run.
int countBoxes(const MessageBoxRecorder &boxes, const QString &title)
{
    int n = 0;
    for (const auto &request : boxes.requests())
        if (request.title == title)
            ++n;
    return n;
}

// Returns the first recorded box with this title, or a default-constructed request when none
// matches. A missing box then shows up as failed field comparisons instead of an out-of-range
// access.
UiSeams::MessageBoxRequest boxTitled(const MessageBoxRecorder &boxes, const QString &title)
{
    for (const auto &request : boxes.requests())
        if (request.title == title)
            return request;
    return {};
}
} // namespace

// Each slot builds its own HubroItem and ScriptedLink, either locally or in the fixture's m_item
// and m_link. init clears the stored hash, the HasPassword flag and the serial, so one test's
// settings cannot steer the next test's login down another path.
class HubroLoginTest : public QObject, public MasterFixture
{
    Q_OBJECT

    // A protected master, logged in with "password".
    bool logIn(DialogScript &dialogs)
    {
        // The password step is queued before the item exists, because building a protected master
        // already opens the password dialog (passwordDialogClosesWithItsMaster sees it as the
        // active modal widget).
        dialogs.then(typePassword(QStringLiteral("password")));
        // The old link is dropped first, since it was built on the item that is about to be
        // replaced.
        m_link.reset();
        m_item = std::make_unique<HubroItem>(protectedRecord(), false);
        m_link = std::make_unique<ScriptedLink>(*m_item);
        // The login answer is scripted ahead of time, so the login completes without a manual
        // respond. The result tells whether connected arrived within 2 s.
        m_link->script(PT_PASSWORD_LOGIN, bytesOf({PT_PASSWORD_LOGIN_OK}));
        QSignalSpy connected(m_item.get(), &HubroItem::connected);
        return connected.wait(2000);
    }

private slots:
    void initTestCase()
    {
        initTestResources();
        registerDeviceModelNames();
    }

    // Frees the fixture's item and link after each slot, so the next slot starts with neither.
    void cleanup() { releaseMaster(); }

    void init()
    {
        // Shortened timings make timer-driven steps, such as the periodic status refresh, happen
        // within the tests' 2 s waits.
        HubroItem::setTimings(fastTimings(30));
        for (const char *key : {SettingsKey::Ull, SettingsKey::HasPassword, SettingsKey::Serial})
            appSettings.remove(QLatin1String(key));
    }

    // An unprotected master emits connected before it sends any status request, and it sends no
    // login at all.
    void withoutPasswordConnectsBeforeTheFirstRefresh()
    {
        MessageBoxRecorder boxes;
        HubroItem item(healthyRecord(), false);
        ScriptedLink link(item);
        link.script(PT_HUBRO_INFO, statusAnswer(healthyRecord()));
        int statusRequestsAtConnect = -1;
        // Records how many status requests had gone out at the moment connected fired. The value
        // stays -1 if connected never fires.
        connect(&item, &HubroItem::connected, this, [&] { statusRequestsAtConnect = link.countOf(PT_HUBRO_INFO); });
        QSignalSpy connected(&item, &HubroItem::connected);
        QSignalSpy refreshed(&item, &HubroItem::hubroInfoUpdated);

        QVERIFY(connected.wait(2000));
        QCOMPARE(statusRequestsAtConnect, 0);
        QVERIFY(item.isOnline());
        QCOMPARE(item.data(DeviceRole::StatusText).toString(), QStringLiteral("Devices connected: 0"));

        QVERIFY(refreshed.wait(2000)); // the 5 s refresh, shortened
        // The first packet sent is the bare one-byte status request, so nothing went out before
        // it.
        QCOMPARE(link.sent.first(), QByteArray(1, char(PT_HUBRO_INFO)));
        QCOMPARE(connected.count(), 1);
        QVERIFY(link.countOf(PT_PASSWORD_LOGIN) == 0);
    }

    // A protected master stays unconnected while its login request is unanswered. It sends no
    // status request in that time and ignores an answer of another kind.
    void withPasswordConnectsOnlyAfterTheLoginAnswer()
    {
        DialogScript dialogs;
        dialogs.then(typePassword(QStringLiteral("password")));
        HubroItem item(protectedRecord(), false);
        ScriptedLink link(item);
        link.script(PT_HUBRO_INFO, statusAnswer(protectedRecord()));
        QSignalSpy connected(&item, &HubroItem::connected);
        QSignalSpy loggedIn(&item, &HubroItem::loginSuccessfull);

        // Polled, because the scripted dialog is answered and the login sent only after the event
        // loop runs.
        QTRY_VERIFY(link.hasPending(PT_PASSWORD_LOGIN));
        QCOMPARE(dialogs.records().value(0).className, QStringLiteral("PasswordDialog"));
        // Exactly one login packet was sent, and it carries the hash of "password".
        QCOMPARE(link.sentOfType(PT_PASSWORD_LOGIN), QList<QByteArray>{loginRequest(PasswordHash)});
        QVERIFY(!connected.wait(150));
        QCOMPARE(link.countOf(PT_HUBRO_INFO), 0);

        // Another answer is not the login's: nothing follows.
        QVERIFY(!link.respond(PT_PASSWORD_LOGIN, bytesOf({PT_PASSWORD_ACCESS_DENIED})));
        QCOMPARE(connected.count(), 0);
        QCOMPARE(loggedIn.count(), 0);
    }

    // A login answered OK emits connected and loginSuccessfull once each, stores the sent hash,
    // and drops the HasPassword flag.
    void loginOkStoresTheHashAndConnects()
    {
        DialogScript dialogs;
        dialogs.then(typePassword(QStringLiteral("password")));
        // The flag is set beforehand so the test can see that the successful login removes it.
        appSettings.setValue(QLatin1String(SettingsKey::HasPassword), true);
        HubroItem item(protectedRecord(), false);
        ScriptedLink link(item);
        QSignalSpy connected(&item, &HubroItem::connected);
        QSignalSpy loggedIn(&item, &HubroItem::loginSuccessfull);
        QTRY_VERIFY(link.hasPending(PT_PASSWORD_LOGIN));

        QVERIFY(link.respond(PT_PASSWORD_LOGIN, bytesOf({PT_PASSWORD_LOGIN_OK})));
        QCOMPARE(connected.count(), 1);
        QCOMPARE(loggedIn.count(), 1);
        QCOMPARE(appSettings.value(QLatin1String(SettingsKey::Ull)).toULongLong(), PasswordHash);
        QVERIFY(!appSettings.contains(QLatin1String(SettingsKey::HasPassword)));
    }

    // One row for each answer to the Incorrect password question.
    void wrongPasswordOffersItsThreeChoices_data()
    {
        QTest::addColumn<int>("choice");
        QTest::newRow("retry") << int(QMessageBox::Retry);
        QTest::newRow("cancel") << int(QMessageBox::Cancel);
        QTest::newRow("reset") << int(QMessageBox::Reset);
    }

    void wrongPasswordOffersItsThreeChoices()
    {
        QFETCH(int, choice);
        MessageBoxRecorder boxes;
        // The recorder answers in order: first with the row's choice, then with Yes. Only the
        // reset row reaches the second box, the reset confirmation.
        boxes.answer(choice).answer(QMessageBox::Yes); // the reset question, if asked
        DialogScript dialogs;
        // The first login uses "wrong". The second step, "password", is consumed only by the retry
        // row.
        dialogs.then(typePassword(QStringLiteral("wrong"))).then(typePassword(QStringLiteral("password")));
        // A stored hash without the HasPassword flag. refusedStoredHash shows that the flag
        // together with a hash takes another path, without this question.
        appSettings.setValue(QLatin1String(SettingsKey::Ull), PasswordHash);

        // The opened-case record is used only as the answer to the fresh status request in the
        // reset row. The item itself starts from the protected record.
        hubroInfo_t opened = protectedRecord();
        opened.bCaseState = 1;
        auto item = std::make_unique<HubroItem>(protectedRecord(), false);
        ScriptedLink link(*item);
        link.script(PT_HUBRO_INFO, statusAnswer(opened));
        QSignalSpy disconnect(item.get(), &HubroItem::masterDisconnect);
        QSignalSpy resetStarted(item.get(), &HubroItem::settingsResetStarted);
        QTRY_VERIFY(link.hasPending(PT_PASSWORD_LOGIN));

        // respond returning true means the failure answer was taken as the login's.
        QVERIFY(link.respond(PT_PASSWORD_LOGIN, bytesOf({PT_PASSWORD_LOGIN_FAIL})));
        QTRY_COMPARE(countBoxes(boxes, QStringLiteral("Incorrect password")), 1);
        const auto question = boxTitled(boxes, QStringLiteral("Incorrect password"));
        QCOMPARE(question.text, QStringLiteral("If you forgot password, you can reset device configuration.\n"
                                               "Warning! All settings will be lost!"));
        QCOMPARE(question.buttons, QMessageBox::Retry | QMessageBox::Cancel | QMessageBox::Reset);
        // Enter tries again, Escape cancels: neither erases the configuration.
        QCOMPARE(question.defaultButton, QMessageBox::Retry);
        QCOMPARE(question.escapeButton, QMessageBox::Cancel);

        switch (choice) {
        case QMessageBox::Retry:
            // Retry: a second password dialog and a new pending login, with no disconnect.
            QTRY_VERIFY(link.hasPending(PT_PASSWORD_LOGIN));
            QCOMPARE(dialogs.records().size(), 2);
            QCOMPARE(disconnect.count(), 0);
            break;
        case QMessageBox::Cancel:
            // Cancel: masterDisconnect fires once and no further password dialog is opened.
            QTRY_COMPARE(disconnect.count(), 1);
            QCOMPARE(dialogs.records().size(), 1);
            break;
        default: {
            // A fresh status record first; the case is open, so the reset is asked.
            QTRY_COMPARE(resetStarted.count(), 1);
            // Exactly one status request, the fresh record fetched before deciding whether the
            // case is open.
            QCOMPARE(link.countOf(PT_HUBRO_INFO), 1);
            const auto ask = boxTitled(boxes, QStringLiteral("Device configuration reset"));
            QCOMPARE(ask.informativeText, QStringLiteral("Are you sure you want to reset the configuration?"));
            QCOMPARE(ask.defaultButton, QMessageBox::No);
            QCOMPARE(ask.escapeButton, QMessageBox::No);
            // The Yes answer to the confirmation sends one reset request.
            QCOMPARE(link.sentOfType(PT_RESET_SETTINGS_REQ).size(), 1);
            // A QPointer becomes null when the process object is deleted, which lets the test
            // watch it end.
            QPointer<SettingsResetProcess> process = item->settingsResetProcess();
            QVERIFY(process);
            QCOMPARE(process->parent(), item.get());

            // Closing the connection ends it once; the item's deletion then
            // has nothing left to delete twice.
            item->onConnectionClosing();
            item->onConnectionClosing();
            // Polled, because the process goes away later rather than inside onConnectionClosing.
            QTRY_VERIFY(!process);
            // Ending the process with the connection shows one Failure box.
            QCOMPARE(countBoxes(boxes, QStringLiteral("Failure")), 1);
            // The item is destroyed only after the process is gone.
            item.reset();
            break;
        }
        }
    }

    // The login's password is asked without a loop of its own: the master
    // item going meanwhile closes the dialog, and nothing is sent.
    void passwordDialogClosesWithItsMaster()
    {
        // No DialogScript is used, so the real password dialog stays open as the application's
        // modal widget.
        auto item = std::make_unique<HubroItem>(protectedRecord(), false);
        ScriptedLink link(*item);
        QPointer<QWidget> open;
        // The assignment inside the condition keeps the widget found, and QTRY polls until one
        // appears.
        QTRY_VERIFY((open = QApplication::activeModalWidget()));
        QCOMPARE(open->metaObject()->className(), "PasswordDialog");
        item.reset();
        QTRY_VERIFY(!open);
        // Nothing at all was sent, the login packet included.
        QCOMPARE(link.sent.size(), 0);
    }

    // The dialog's Close button disconnects without a login. Reset with the case closed informs
    // the user and asks for the password again.
    void passwordDialogCloseAndReset()
    {
        MessageBoxRecorder boxes;
        DialogScript dialogs;
        // Consumed by the first item's dialog.
        dialogs.then(pressButton(QDialogButtonBox::Close));
        {
            // The scope destroys the first item and its link before the second item is built.
            HubroItem item(protectedRecord(), false);
            ScriptedLink link(item);
            QSignalSpy disconnect(&item, &HubroItem::masterDisconnect);
            QVERIFY(disconnect.wait(2000));
            QCOMPARE(link.countOf(PT_PASSWORD_LOGIN), 0);
        }

        // Reset with the case closed: the user is told to open it, then asked
        // for the password again.
        dialogs.then(pressButton(QDialogButtonBox::Reset)).then(pressButton(QDialogButtonBox::Close));
        HubroItem item(protectedRecord(), false);
        ScriptedLink link(item);
        link.script(PT_HUBRO_INFO, statusAnswer(protectedRecord()));
        QSignalSpy disconnect(&item, &HubroItem::masterDisconnect);
        QVERIFY(disconnect.wait(2000));
        QCOMPARE(link.countOf(PT_HUBRO_INFO), 1);
        const auto info = boxTitled(boxes, QStringLiteral("Device configuration reset"));
        QCOMPARE(info.kind, UiSeams::MessageBoxRequest::Information);
        QCOMPARE(info.text, QStringLiteral("To perform the reset procedure of the device configuration, it is "
                                           "necessary to open the case"));
        // Three dialog records in total: Close for the first item, then Reset and Close for the
        // second, the last one on the re-asked dialog.
        QCOMPARE(dialogs.records().size(), 3);
        QCOMPARE(link.countOf(PT_RESET_SETTINGS_REQ), 0);
    }

    // Rows decide whether a refused stored hash leads to removing the password. A stored serial
    // that matches the master removes it, another serial disconnects, and without a serial only
    // the Bluetooth link removes it.
    void refusedStoredHash_data()
    {
        QTest::addColumn<bool>("storeSerial");
        QTest::addColumn<quint32>("serial");
        QTest::addColumn<int>("link");
        QTest::addColumn<bool>("removes");
        QTest::newRow("serial of this master") << true << quint32(123456) << int(Serial) << true;
        QTest::newRow("serial of another master") << true << quint32(999) << int(Serial) << false;
        QTest::newRow("no serial, Bluetooth") << false << quint32(0) << int(Bluetooth) << true;
        QTest::newRow("no serial, serial link") << false << quint32(0) << int(Serial) << false;
    }

    void refusedStoredHash()
    {
        QFETCH(bool, storeSerial);
        QFETCH(quint32, serial);
        QFETCH(int, link);
        QFETCH(bool, removes);
        MessageBoxRecorder boxes;
        DialogScript dialogs;
        dialogs.then(typePassword(QStringLiteral("password")));
        // Both the hash and the flag are stored, so the refusal shows no Incorrect password
        // question, as checked after the answer.
        appSettings.setValue(QLatin1String(SettingsKey::Ull), PasswordHash);
        appSettings.setValue(QLatin1String(SettingsKey::HasPassword), true);
        if (storeSerial)
            appSettings.setValue(QLatin1String(SettingsKey::Serial), serial);

        HubroItem item(protectedRecord(), false);
        // The link kind comes from the int column and is cast back to ConnectionType.
        ScriptedLink scripted(item, ConnectionType(link));
        QSignalSpy disconnect(&item, &HubroItem::masterDisconnect);
        QSignalSpy connected(&item, &HubroItem::connected);
        QTRY_VERIFY(scripted.hasPending(PT_PASSWORD_LOGIN));
        QVERIFY(scripted.respond(PT_PASSWORD_LOGIN, bytesOf({PT_PASSWORD_LOGIN_FAIL})));
        // In every row the refusal drops the HasPassword flag.
        QVERIFY(!appSettings.contains(QLatin1String(SettingsKey::HasPassword)));
        QCOMPARE(countBoxes(boxes, QStringLiteral("Incorrect password")), 0);

        if (!removes) {
            QCOMPARE(disconnect.count(), 1);
            QCOMPARE(scripted.countOf(PT_PASSWORD_REMOVE), 0);
            return;
        }
        QCOMPARE(disconnect.count(), 0);
        QVERIFY(scripted.hasPending(PT_PASSWORD_REMOVE));
        // Removed, then set again to the same hash; connected follows.
        QVERIFY(scripted.respond(PT_PASSWORD_REMOVE, bytesOf({PT_PASSWORD_REMOVE_ACK})));
        // After the removal the same hash is set again. The current-password field is le64(0),
        // because the master then has no password.
        QCOMPARE(scripted.sentOfType(PT_PASSWORD_CHANGE),
                 QList<QByteArray>{QByteArray(1, char(PT_PASSWORD_CHANGE)) + le64(0) + le64(PasswordHash)});
        QVERIFY(connected.wait(2000));
    }

    void hasPasswordFlagOfTheSavedMaster_data()
    {
        QTest::addColumn<quint32>("serial");
        QTest::addColumn<bool>("asks");
        QTest::newRow("this master: removed without asking") << quint32(123456) << false;
        QTest::newRow("another master: asked as usual") << quint32(42) << true;
    }

    // The HasPassword flag is stored as false together with a serial. Only the serial of this
    // master turns it into a removal without a dialog.
    void hasPasswordFlagOfTheSavedMaster()
    {
        QFETCH(quint32, serial);
        QFETCH(bool, asks);
        MessageBoxRecorder boxes;
        DialogScript dialogs;
        dialogs.then(typePassword(QStringLiteral("password")));
        appSettings.setValue(QLatin1String(SettingsKey::HasPassword), false);
        appSettings.setValue(QLatin1String(SettingsKey::Serial), serial);

        HubroItem item(protectedRecord(), false);
        ScriptedLink link(item);
        QSignalSpy connected(&item, &HubroItem::connected);
        if (asks) {
            QTRY_VERIFY(link.hasPending(PT_PASSWORD_LOGIN));
            QCOMPARE(link.countOf(PT_PASSWORD_REMOVE), 0);
        } else {
            // This master: the removal goes out before any password dialog. After the ack no
            // change packet follows, since no hash is stored to set again.
            QTRY_VERIFY(link.hasPending(PT_PASSWORD_REMOVE));
            QCOMPARE(dialogs.records().size(), 0);
            QVERIFY(link.respond(PT_PASSWORD_REMOVE, bytesOf({PT_PASSWORD_REMOVE_ACK})));
            QCOMPARE(link.countOf(PT_PASSWORD_CHANGE), 0);
            QVERIFY(connected.wait(2000));
        }
        // The flag is dropped in both rows.
        QVERIFY(!appSettings.contains(QLatin1String(SettingsKey::HasPassword)));
    }

    // A remove answered with an error still ends in connected, and shows a warning naming the
    // command.
    void failedRemovalWarnsAndStillConnects()
    {
        MessageBoxRecorder boxes;
        HubroItem item(healthyRecord(), false);
        ScriptedLink link(item);
        QSignalSpy connected(&item, &HubroItem::connected);
        QVERIFY(connected.wait(2000));

        // The flow is called directly and sends the one-byte remove request.
        MasterPasswordFlows::removePassword(&item);
        QCOMPARE(link.sentOfType(PT_PASSWORD_REMOVE), QList<QByteArray>{bytesOf({PT_PASSWORD_REMOVE})});
        // respond returns false, because an error answer is not taken as the remove's ack.
        QVERIFY(!link.respond(PT_PASSWORD_REMOVE, bytesOf({PT_UNKNOWN_REQ_ERROR})));
        QVERIFY(connected.wait(2000));
        QTRY_COMPARE(countBoxes(boxes, QStringLiteral("Password removing")), 1);
        QCOMPARE(boxTitled(boxes, QStringLiteral("Password removing")).text,
                 QStringLiteral("Command PT_PASSWORD_REMOVE failed"));
    }

    // An empty new password means removal, which both the hash sent and the success text reflect.
    void changePasswordFlow_data()
    {
        QTest::addColumn<QString>("fresh");
        QTest::addColumn<QString>("message");
        QTest::newRow("changed") << QStringLiteral("new") << QStringLiteral("Password was change successfully");
        QTest::newRow("removed") << QString() << QStringLiteral("Password was removed");
    }

    void changePasswordFlow()
    {
        QFETCH(QString, fresh);
        QFETCH(QString, message);
        MessageBoxRecorder boxes;
        DialogScript dialogs;
        QVERIFY(logIn(dialogs));
        HubroItem &item = *m_item;
        ScriptedLink &link = *m_link;
        // logIn stored the hash of "password".
        QCOMPARE(appSettings.value(QLatin1String(SettingsKey::Ull)).toULongLong(), PasswordHash);

        dialogs.then(typeNewPassword(QStringLiteral("password"), fresh));
        MasterPasswordFlows::changePassword(&item);
        QCOMPARE(dialogs.records().last().className, QStringLiteral("ChangePasswordDialog"));
        // An empty new password is sent as hash 0, the value the change packet uses for no
        // password.
        const quint64 freshHash = fresh.isEmpty() ? 0 : hashPassword(fresh);
        QCOMPARE(link.sentOfType(PT_PASSWORD_CHANGE),
                 QList<QByteArray>{QByteArray(1, char(PT_PASSWORD_CHANGE)) + le64(PasswordHash) + le64(freshHash)});
        // The spy is made after the send, so it counts only the enableAction that the ack causes.
        QSignalSpy actions(&item, &HubroItem::enableAction);
        QVERIFY(link.respond(PT_PASSWORD_CHANGE, bytesOf({PT_PASSWORD_CHANGE_ACK})));
        // The stored hash becomes the new one, or 0 after a removal.
        QCOMPARE(appSettings.value(QLatin1String(SettingsKey::Ull)).toULongLong(), freshHash);
        QCOMPARE(actions.count(), 1);
        QTRY_COMPARE(countBoxes(boxes, QStringLiteral("Success")), 1);
        QCOMPARE(boxTitled(boxes, QStringLiteral("Success")).text, message);
    }

    // A refused change asks Retry or Close. Retry opens the change dialog again, and with no step
    // left there it is cancelled.
    void refusedChangeOffersRetry()
    {
        MessageBoxRecorder boxes;
        boxes.answer(QMessageBox::Retry);
        DialogScript dialogs;
        QVERIFY(logIn(dialogs));
        HubroItem &item = *m_item;
        ScriptedLink &link = *m_link;
        // The test wires the failure signal to the flow's handler itself.
        connect(&item, &HubroItem::changePasswordFailed, this, [&item] { MasterPasswordFlows::onChangePasswordFailed(&item); });

        dialogs.then(typeNewPassword(QStringLiteral("password"), QStringLiteral("new")));
        MasterPasswordFlows::changePassword(&item);
        QVERIFY(link.respond(PT_PASSWORD_CHANGE, bytesOf({PT_PASSWORD_CHANGE_FAIL})));
        // The refusal shows exactly one box.
        QCOMPARE(boxes.count(), 1);
        const auto question = boxes.last();
        QVERIFY(question.awaitsAnswer);
        QCOMPARE(question.title, QStringLiteral("Failed"));
        QCOMPARE(question.text, QStringLiteral("Failed to set new password."));
        QCOMPARE(question.informativeText, QStringLiteral("Please check if you entered your current password correctly."));
        QCOMPARE(question.buttons, QMessageBox::Retry | QMessageBox::Close);
        QCOMPARE(question.escapeButton, QMessageBox::Close);
        // Retry: the change dialog again (no step left: cancelled, nothing sent).
        QTRY_COMPARE(dialogs.records().size(), 3);
        // Still only the first change packet, and the stored hash is unchanged.
        QCOMPARE(link.countOf(PT_PASSWORD_CHANGE), 1);
        QCOMPARE(appSettings.value(QLatin1String(SettingsKey::Ull)).toULongLong(), PasswordHash);
    }

    void changesThatSendNothing()
    {
        MessageBoxRecorder boxes;
        DialogScript dialogs;
        QVERIFY(logIn(dialogs));
        HubroItem &item = *m_item;
        ScriptedLink &link = *m_link;
        QSignalSpy removeFailed(&item, &HubroItem::removePasswordFailed);

        // Neither "no password to no password" nor "same hash to same hash" sends anything.
        item.changePassword(0, 0, true);
        item.changePassword(PasswordHash, PasswordHash, true);
        QCOMPARE(link.countOf(PT_PASSWORD_CHANGE), 0);

        // A removal with a current password other than the stored one.
        item.changePassword(hashPassword(QStringLiteral("guess")), 0, true);
        QCOMPARE(link.countOf(PT_PASSWORD_CHANGE), 0);
        // The refused removal emits removePasswordFailed once and warns, instead of sending.
        QCOMPARE(removeFailed.count(), 1);
        QCOMPARE(boxTitled(boxes, QStringLiteral("Password removing")).text,
                 QStringLiteral("The current password is entered incorrectly"));
    }
};

// QTEST_MAIN builds the application object that the widget dialogs and message boxes need.
QTEST_MAIN(HubroLoginTest)
#include "tst_hubrologin.moc"
