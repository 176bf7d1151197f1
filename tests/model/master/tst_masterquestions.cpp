// Every question the master item asks waits beside the window while its
// connection goes on. An answer given once the connection began to close, or
// after the item went, sends nothing, leaves nothing running and says once
// what it did not send; the same answers on a live connection act. Over the
// fake master, a lost link and a restart close the restart question with the
// master it asked about.
#include "appglobals.h"
#include "commandreport.h"
#include "connectionfixture.h"
#include "masterbench.h"
#include "masterpasswordflows.h"
#include "mastersim.h"
#include "notices.h"
#include "passwordsteps.h"
#include "qtpropertymanager.h"
#include "settings.h"
#include "settingsresetprocess.h"
#include "statusfeed.h"
#include "testsupport.h"

#include <QApplication>
#include <QInputDialog>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

enum class Asked { Restart, Bluetooth, WrongPassword, ConfigurationReset, PasswordChange };
// What happens between the question and its answer.
enum class Cut {
    None,
    Closing,    // the connection closes (its link lost): the item is still there
    MasterGone, // the item went (a restart, a closed device)
};

// The user's edit of a settings row, committed: the row takes the value
// quietly, then the item hears of the edit.
void edit(HubroItem &item, const QString &row, int value)
{
    QtProperty *property = findRow(item, row);
    QVERIFY2(property, qPrintable(row));
    item.data(DeviceRole::EnumManager).value<QtEnumPropertyManager *>()->setValue(property, value);
    item.onPropertyChanged(property, true);
}

Notices::Question *openTitled(const QString &title)
{
    for (Notices::Question *question : Notices::Question::open())
        if (question->request().title == title)
            return question;
    return nullptr;
}

// Lets the event loop take every step queued so far, and the steps those
// queue, `hops` deep (an answer opens a dialog from a zero timer, the dialog's
// answer sends): what they would send has gone by then, however slow the
// machine. Posted events are taken in order, so no time is involved.
bool settle(int hops = 4)
{
    for (int i = 0; i < hops; ++i) {
        bool reached = false;
        QTimer::singleShot(0, [&reached] { reached = true; });
        if (!QTest::qWaitFor([&reached] { return reached; }, 10000))
            return false;
    }
    return true;
}

// What the command reports said: the status feed's lines less those of the
// questions and notices the recorder took, which the feed carries as well.
QStringList commandLines(const QSignalSpy &feed, const MessageBoxRecorder &boxes)
{
    QStringList lines;
    for (const QList<QVariant> &told : feed) {
        const QString line = told.first().toString();
        const auto &asked = boxes.requests();
        if (std::none_of(asked.cbegin(), asked.cend(), [&line](const UiSeams::MessageBoxRequest &request) {
                return line.startsWith(request.text.simplified());
            }))
            lines << line;
    }
    return lines;
}

} // namespace

Q_DECLARE_METATYPE(Asked)
Q_DECLARE_METATYPE(Cut)

class MasterQuestionsTest : public QObject, public MasterFixture
{
    Q_OBJECT

    // Brings the item to the question; its title.
    QString ask(Asked asked, DialogScript &dialogs)
    {
        switch (asked) {
        case Asked::Restart:
            if (!connectMaster(healthyRecord()))
                return QString();
            edit(*m_item, QStringLiteral("Interval"), 1);
            m_link->respond(PT_EXCHANGE_INTERVAL, bytesOf({PT_EXCHANGE_INTERVAL_ACK}));
            return QStringLiteral("Interval change");
        case Asked::Bluetooth: {
            hubroInfo_t info = healthyRecord();
            info.modules.bluetooth = 1;
            if (!connectMaster(info, false, Bluetooth))
                return QString();
            edit(*m_item, QStringLiteral("Bluetooth"), 0);
            return QStringLiteral("Turning off Bluetooth");
        }
        case Asked::WrongPassword:
        case Asked::ConfigurationReset: {
            dialogs.then(typePassword(QStringLiteral("wrong")));
            m_item = std::make_unique<HubroItem>(protectedRecord(), false);
            m_link = std::make_unique<ScriptedLink>(*m_item);
            hubroInfo_t opened = protectedRecord();
            opened.bCaseState = 1; // a reset is asked, not refused
            m_link->script(PT_HUBRO_INFO, statusAnswer(opened));
            if (!QTest::qWaitFor([this] { return m_link->hasPending(PT_PASSWORD_LOGIN); }, 5000))
                return QString();
            m_link->respond(PT_PASSWORD_LOGIN, bytesOf({PT_PASSWORD_LOGIN_FAIL}));
            if (asked == Asked::WrongPassword)
                return QStringLiteral("Incorrect password");
            if (Notices::Question *wrong = openTitled(QStringLiteral("Incorrect password")))
                wrong->answer(QMessageBox::Reset);
            return QStringLiteral("Device configuration reset");
        }
        case Asked::PasswordChange: {
            dialogs.then(typePassword(QStringLiteral("password")));
            m_item = std::make_unique<HubroItem>(protectedRecord(), false);
            m_link = std::make_unique<ScriptedLink>(*m_item);
            m_link->script(PT_PASSWORD_LOGIN, bytesOf({PT_PASSWORD_LOGIN_OK}));
            QSignalSpy connected(m_item.get(), &HubroItem::connected);
            if (!connected.wait(5000))
                return QString();
            // As the window follows the master.
            HubroItem *item = m_item.get();
            connect(item, &HubroItem::changePasswordFailed, item,
                    [item] { MasterPasswordFlows::onChangePasswordFailed(item); });
            dialogs.then(typeNewPassword(QStringLiteral("password"), QStringLiteral("new")));
            MasterPasswordFlows::changePassword(item);
            m_link->respond(PT_PASSWORD_CHANGE, bytesOf({PT_PASSWORD_CHANGE_FAIL}));
            return QStringLiteral("Failed");
        }
        }
        return QString();
    }

private slots:
    void initTestCase()
    {
        prepareConnectionTests();
    }

    void init()
    {
        HubroItem::setTimings(fastTimings());
        for (const char *key : {SettingsKey::Ull, SettingsKey::HasPassword, SettingsKey::Serial})
            appSettings.remove(QLatin1String(key));
    }

    void cleanup() { releaseMaster(); }

    void lateAnswersSendNothing_data()
    {
        QTest::addColumn<Asked>("asked");
        QTest::addColumn<int>("answer");
        QTest::addColumn<quint8>("sends");  // on a live connection (0: nothing)
        QTest::addColumn<bool>("dialog");   // ... after a dialog
        QTest::addColumn<QString>("refusal"); // said once the connection closes; empty: nothing
        QTest::addColumn<Cut>("cut");

        struct Row
        {
            const char *name;
            Asked asked;
            int answer;
            quint8 sends;
            bool dialog;
            QString refusal;
        };
        // The restart question closes with the connection: nothing to refuse.
        const QList<Row> rows{
            {"restart, yes", Asked::Restart, QMessageBox::Yes, PT_REBOOT, false, QString()},
            {"restart, no", Asked::Restart, QMessageBox::No, 0, false, QString()},
            {"bluetooth off, yes", Asked::Bluetooth, QMessageBox::Yes, PT_BT_DISABLE, false, "Turning off Bluetooth"},
            {"bluetooth off, no", Asked::Bluetooth, QMessageBox::No, 0, false, QString()},
            {"wrong password, retry", Asked::WrongPassword, QMessageBox::Retry, PT_PASSWORD_LOGIN, true, "Log in"},
            {"wrong password, cancel", Asked::WrongPassword, QMessageBox::Cancel, 0, false, QString()},
            {"wrong password, reset", Asked::WrongPassword, QMessageBox::Reset, PT_HUBRO_INFO, false,
             "Device configuration reset"},
            {"configuration reset, yes", Asked::ConfigurationReset, QMessageBox::Yes, PT_RESET_SETTINGS_REQ, false,
             "Device configuration reset"},
            // No asks for the password again.
            {"configuration reset, no", Asked::ConfigurationReset, QMessageBox::No, PT_PASSWORD_LOGIN, true, QString()},
            {"password change refused, retry", Asked::PasswordChange, QMessageBox::Retry, PT_PASSWORD_CHANGE, true,
             "Change password"},
            {"password change refused, close", Asked::PasswordChange, QMessageBox::Close, 0, false, QString()},
        };
        const QList<QPair<const char *, Cut>> cuts{
            {"live", Cut::None}, {"connection closing", Cut::Closing}, {"master gone", Cut::MasterGone}};
        for (const auto &cut : cuts)
            for (const Row &row : rows)
                QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(cut.first), QLatin1String(row.name))))
                    << row.asked << row.answer << row.sends << row.dialog << row.refusal << cut.second;
    }

    void lateAnswersSendNothing()
    {
        QFETCH(Asked, asked);
        QFETCH(int, answer);
        QFETCH(quint8, sends);
        QFETCH(bool, dialog);
        QFETCH(QString, refusal);
        QFETCH(Cut, cut);
        MessageBoxRecorder boxes;
        boxes.holdQuestions();
        DialogScript dialogs;
        const QString title = ask(asked, dialogs);
        QVERIFY(!title.isEmpty());
        QTRY_VERIFY(openTitled(title));
        const QPointer<Notices::Question> question(openTitled(title));
        QCOMPARE(Notices::Question::open().size(), 1);
        // The dialog an answer may open: a password typed, or a new one.
        dialogs.then(asked == Asked::PasswordChange ? typeNewPassword(QStringLiteral("password"), QStringLiteral("new"))
                                                    : typePassword(QStringLiteral("password")));

        const QPointer<HubroItem> item(m_item.get());
        const int sentBefore = m_link->sent.size();
        const int dialogsBefore = dialogs.records().size();
        QSignalSpy said(StatusFeed::instance(), &StatusFeed::told);
        QSignalSpy disconnects(item.data(), &HubroItem::masterDisconnect);
        QSignalSpy resets(item.data(), &HubroItem::settingsResetStarted);
        QSignalSpy rebuilt(item.data(), &DeviceItem::updateProperties);

        switch (cut) {
        case Cut::None:
            break;
        case Cut::Closing:
            m_item->onConnectionClosing();
            break;
        case Cut::MasterGone:
            m_item.reset();
            break;
        }
        if (question)
            question->answer(answer);
        // Gone once its answer was acted on (or with its master).
        QTRY_VERIFY(!question);
        const bool live = cut == Cut::None;
        // What the answer sends goes out after the dialog it opens, a zero
        // timer later: wait for it, then for anything else it queued.
        if (live && sends != 0)
            QTRY_VERIFY(m_link->sent.size() > sentBefore);
        if (live && dialog)
            QTRY_COMPARE(dialogs.records().size() - dialogsBefore, 1);
        QVERIFY(settle());

        const QList<QByteArray> sent = m_link->sent.mid(sentBefore);
        QStringList sentTypes;
        for (const QByteArray &packet : sent)
            sentTypes << QString::number(quint8(packet.at(0)), 16);
        if (live && sends != 0) {
            QVERIFY2(!sent.isEmpty() && quint8(sent.first().at(0)) == sends, qPrintable(sentTypes.join(' ')));
        } else {
            QVERIFY2(sent.isEmpty(), qPrintable(sentTypes.join(' ')));
        }
        QCOMPARE(dialogs.records().size() - dialogsBefore, live && dialog ? 1 : 0);
        QCOMPARE(disconnects.count(), live && answer == QMessageBox::Cancel ? 1 : 0);
        QCOMPARE(resets.count(), live && sends == PT_RESET_SETTINGS_REQ ? 1 : 0);

        // Said once, in the command line of the status bar.
        const bool refused = cut == Cut::Closing && !refusal.isEmpty();
        const QStringList commandSaid = commandLines(said, boxes);
        QCOMPARE(commandSaid.count(), refused ? 1 : 0);
        if (refused)
            QCOMPARE(commandSaid.first(), refusal + QStringLiteral(": not sent, the connection to the master is closing"));

        if (!live) {
            // Nothing left open or running.
            QVERIFY(Notices::Question::open().isEmpty());
            if (item) {
                QVERIFY(!item->settingsResetProcess());
                QVERIFY(!item->reconnectPrompt());
            }
        }
        if (asked == Asked::Bluetooth && item) {
            // Switched off only once sent; else the row shows it on, and takes edits again.
            const bool off = live && answer == QMessageBox::Yes;
            QCOMPARE(rowText(*item, QStringLiteral("Bluetooth")), off ? QStringLiteral("Off") : QStringLiteral("On"));
            QCOMPARE(rebuilt.count(), off ? 0 : 1);
            if (live) {
                edit(*item, QStringLiteral("Power adjustment"), 1);
                QCOMPARE(m_link->sent.last(), bytesOf({PT_HUBRO_POWER_ADJUSTMENT, 1}));
            }
        }
    }

    // The item's own dialogs (the login's asked later, the others before
    // their command): one confirmed after the connection began to close
    // sends nothing and says so.
    void dialogsConfirmedWhileClosingSendNothing_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<quint8>("request");
        QTest::addColumn<QString>("command");
        QTest::newRow("password") << "PasswordDialog" << quint8(PT_PASSWORD_LOGIN) << "Log in";
        QTest::newRow("new password") << "ChangePasswordDialog" << quint8(PT_PASSWORD_CHANGE) << "Change password";
        QTest::newRow("channel group") << "QInputDialog" << quint8(PT_USB_CHANNEL_GROUP_SET) << "Set channel group";
    }
    void dialogsConfirmedWhileClosingSendNothing()
    {
        QFETCH(QString, dialog);
        QFETCH(quint8, request);
        QFETCH(QString, command);
        MessageBoxRecorder boxes;
        DialogScript dialogs;
        // The link goes while the dialog is open; then it is confirmed.
        const auto closingThen = [this](DialogScript::Step step) {
            return [this, step](QDialog *open) {
                m_item->onConnectionClosing();
                return step(open);
            };
        };
        if (dialog == QLatin1String("PasswordDialog")) {
            dialogs.then(closingThen(typePassword(QStringLiteral("password"))));
            m_item = std::make_unique<HubroItem>(protectedRecord(), false);
            m_link = std::make_unique<ScriptedLink>(*m_item);
        } else {
            QVERIFY(connectMaster(healthyRecord()));
        }
        QSignalSpy said(StatusFeed::instance(), &StatusFeed::told);
        QSignalSpy disconnects(m_item.get(), &HubroItem::masterDisconnect);
        if (dialog == QLatin1String("ChangePasswordDialog")) {
            dialogs.then(closingThen(typeNewPassword(QString(), QStringLiteral("new"))));
            MasterPasswordFlows::changePassword(m_item.get());
        } else if (dialog == QLatin1String("QInputDialog")) {
            dialogs.then(closingThen([](QDialog *open) {
                qobject_cast<QInputDialog *>(open)->setTextValue(QStringLiteral("Group 2"));
                return int(QDialog::Accepted);
            }));
            m_item->executeAction(HubroItem::ChannelGroupAction);
        }
        QTRY_COMPARE(dialogs.records().size(), 1);
        QCOMPARE(dialogs.records().first().className, dialog);
        QTRY_COMPARE(said.count(), 1);
        QCOMPARE(said.first().first().toString(),
                 command + QStringLiteral(": not sent, the connection to the master is closing"));
        QCOMPARE(m_link->countOf(request), 0);
        QCOMPARE(disconnects.count(), 0);
    }

    // Over the fake master: the login's password dialog closes as the link
    // goes, while the master item is still there (the connection lets it go
    // once the loss is told), and the login is never sent.
    void passwordDialogClosesAsTheLinkGoes()
    {
        MessageBoxRecorder boxes;
        SimMaster sim(protectedRecord());
        DeviceConnection connection;
        QSignalSpy lost(&connection, &Connection::connectionLost);
        QVERIFY(connection.connectToMaster(Serial, sim.address(), MasterOrdinary));
        QPointer<QWidget> dialog;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = QApplication::activeModalWidget()), 10000);
        QCOMPARE(dialog->metaObject()->className(), "PasswordDialog");
        const QPointer<HubroItem> master(connection.master());
        QVERIFY(master);
        bool dialogShownAsTheMasterWent = true;
        connect(master, &QObject::destroyed, this,
                [&] { dialogShownAsTheMasterWent = dialog && dialog->isVisible(); });

        // Unplugged: the link finds out as the line hangs up, with nothing sent.
        sim.fake.hangUp();
        QVERIFY(lost.wait(10000));
        QTRY_VERIFY(!dialog || !dialog->isVisible());
        QTRY_VERIFY(!dialog);
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(sim.fake.requestCount(PT_PASSWORD_LOGIN), 0);
        QTRY_VERIFY(!master);
        QVERIFY(!dialogShownAsTheMasterWent);
    }

    // Over the fake master: the restart question closes with the connection
    // as the link goes, and with the master item as the master restarts; no
    // late answer reaches the master that came back.
    void restartQuestionEndsWithItsMaster_data()
    {
        QTest::addColumn<bool>("linkLost");
        QTest::newRow("link lost") << true;
        QTest::newRow("master restarted") << false;
    }
    void restartQuestionEndsWithItsMaster()
    {
        QFETCH(bool, linkLost);
        MessageBoxRecorder boxes;
        boxes.holdQuestions();
        SimMaster sim(healthyRecord());
        DeviceConnection connection;
        QSignalSpy connected(&connection, &Connection::masterConnected);
        QSignalSpy lost(&connection, &Connection::connectionLost);
        QVERIFY(connection.connectToMaster(Serial, sim.address(), MasterOrdinary));
        QVERIFY(connected.wait(10000));
        const QPointer<HubroItem> first(connection.master());
        edit(*first, QStringLiteral("Interval"), 1);
        QTRY_VERIFY_WITH_TIMEOUT(first->reconnectPrompt(), 10000);
        const QPointer<Notices::Question> question(first->reconnectPrompt());
        QCOMPARE(question->request().title, QStringLiteral("Interval change"));

        if (linkLost) {
            // Closed as the link went, before the connection lets the item go.
            bool firstWhenLost = false;
            bool promptWhenLost = true;
            connect(&connection, &Connection::connectionLost, this, [&] {
                firstWhenLost = first;
                promptWhenLost = first && first->reconnectPrompt();
            });
            sim.fake.hangUp();
            QVERIFY(lost.wait(10000));
            QVERIFY(firstWhenLost);
            QVERIFY(!promptWhenLost);
        } else {
            connection.restartMaster(50);
            QVERIFY(connected.wait(10000));
            QVERIFY(connection.master());
            QVERIFY(connection.master() != first);
        }
        QTRY_VERIFY(!first);
        QTRY_VERIFY(!question);
        QVERIFY(Notices::Question::open().isEmpty());
        if (!linkLost) {
            // A round trip to the master that came back: no second restart went before it.
            QSignalSpy updated(connection.master(), &HubroItem::hubroInfoUpdated);
            connection.master()->requestStatus();
            QVERIFY(updated.wait(10000));
        }
        QCOMPARE(sim.fake.requestCount(PT_REBOOT), linkLost ? 0 : 1);
        QCOMPARE(lost.count(), linkLost ? 1 : 0);
    }
};

QTEST_MAIN(MasterQuestionsTest)
#include "tst_masterquestions.moc"
