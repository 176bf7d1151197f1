// The restart for another language while firmware goes up into the master:
// asked about as the window's close asks, both when it is chosen and when a
// restart put off until the measurement values are recorded comes.

#include "containerbuilder.h"
#include "deviceinfocollector.h"
#include "firmwareuploadmanager.h"
#include "languagemenu.h"
#include "settings.h"
#include "simfirmware.h"
#include "testsupport.h"
#include "windowfixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSignalSpy>
#include <QStatusBar>
#include <QtTest>

namespace {

constexpr uint MasterSerial = 123456; // healthyRecord()'s

const QString UploadTitle = QStringLiteral("Preparations are underway for an upgrade.");
const QString NotChanged = QStringLiteral("The language was not changed: the firmware update goes on.");

// An upload into the master that stays between two busy replies for the whole test.
void startUpload()
{
    FirmwareTimings t;
    t.uploadPing = 60000;
    FirmwareUploadManager::instance()->setTimings(t);
    FirmwareUploadManager::instance()->upload(ContainerBuilder().type(4).record(recordV1(0x1000, "abcdefgh")).parse());
}

struct Bench : WindowOnMaster
{
    SimFirmware firmware{sim};
    int restarts = 0;

    LanguageMenu *menu() const { return window->languageMenu(); }
    QLabel *pendingLabel() const { return window->findChild<QLabel *>(QStringLiteral("lblRestartPending")); }
    bool ticked(const char *action) const { return window->findChild<QAction *>(QLatin1String(action))->isChecked(); }

    // The master's values wait: the session file's folder is a file now.
    bool valuesWait()
    {
        DeviceInfoCollector *collector = window->measurementCollector();
        if (!QTest::qWaitFor([&] { return window->isCollectorRunning() && !collector->connectionName().isEmpty(); },
                             10000))
            return false;
        folder = QFileInfo(collector->connectionName()).path();
        QFile blocker(folder);
        if (!QDir(folder).removeRecursively() || !blocker.open(QIODevice::WriteOnly))
            return false;
        for (int i = 1; i <= 5; ++i)
            collector->appendValue(QStringLiteral("wTest"), MasterSerial, double(i));
        return QTest::qWaitFor([collector] { return collector->unrecordedValues() == 5; }, 10000);
    }
    QString folder;
};

QList<UiSeams::MessageBoxRequest> titled(const MessageBoxRecorder &boxes, const QString &title)
{
    QList<UiSeams::MessageBoxRequest> found;
    for (const UiSeams::MessageBoxRequest &box : boxes.requests())
        if (box.title == title)
            found << box;
    return found;
}

} // namespace

class LanguageRestartTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { prepareWindowDiagnosticsTests(); }
    void init()
    {
        appSettings.setValue(QLatin1String(SettingsKey::Language), QStringLiteral("russian"));
        appSettings.setValue(QLatin1String(SettingsKey::SQLiteStoringMap),
                             QVariantMap{{QStringLiteral("40:%1").arg(MasterSerial), QStringList{"wTest"}}});
    }
    void cleanup()
    {
        FirmwareUploadManager::instance()->reset();
        FirmwareUploadManager::instance()->setTimings(FirmwareTimings());
        appSettings.remove(QLatin1String(SettingsKey::SQLiteStoringMap));
        appSettings.remove(QLatin1String(SettingsKey::Language));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void uploadRunning_data()
    {
        QTest::addColumn<bool>("putOff");   // the values wait and the user waits for them
        QTest::addColumn<int>("interrupt"); // the answer to the update question
        QTest::newRow("upload at Yes, interrupted") << false << int(QMessageBox::Yes);
        QTest::newRow("upload at Yes, kept") << false << int(QMessageBox::No);
        QTest::newRow("wait, upload when the values are recorded, interrupted") << true << int(QMessageBox::Yes);
        QTest::newRow("wait, upload when the values are recorded, kept") << true << int(QMessageBox::No);
    }
    void uploadRunning()
    {
        QFETCH(bool, putOff);
        QFETCH(int, interrupt);
        MessageBoxRecorder boxes;
        Bench b;
        QVERIFY(b.open(0));
        b.menu()->setRestart([&b] { ++b.restarts; });
        QSignalSpy messages(b.window->statusBar(), &QStatusBar::messageChanged);
        QVERIFY(b.pendingLabel() && b.pendingLabel()->isHidden());

        if (putOff) {
            QVERIFY(b.valuesWait());
            boxes.answer(QMessageBox::Yes).answer(2); // restart now; wait for the values
            b.menu()->change(QStringLiteral("english"));
            // Nothing ran then, so only the values were asked about.
            QVERIFY(titled(boxes, UploadTitle).isEmpty());
            QVERIFY(b.menu()->isRestartPending());
            QVERIFY(!b.pendingLabel()->isHidden());
            QVERIFY(b.ticked("acLangEnglish") && !b.ticked("acLangRussian"));
            QCOMPARE(b.restarts, 0);
            // An upload starts while the restart waits; then the values go in.
            startUpload();
            QVERIFY(FirmwareUploadManager::instance()->isUploading());
            boxes.answer(interrupt);
            QVERIFY(QFile::remove(b.folder));
            QTRY_VERIFY_WITH_TIMEOUT(!b.menu()->isRestartPending(), 20000);
            QCOMPARE(b.window->measurementCollector()->unrecordedValues(), 0);
        } else {
            startUpload();
            QVERIFY(FirmwareUploadManager::instance()->isUploading());
            boxes.answer(QMessageBox::Yes).answer(interrupt);
            b.menu()->change(QStringLiteral("english"));
        }

        const QList<UiSeams::MessageBoxRequest> asked = titled(boxes, UploadTitle);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().text, QStringLiteral("Do you want to interrupt the process?"));
        QCOMPARE(asked.first().defaultButton, QMessageBox::No);
        QVERIFY(b.pendingLabel()->isHidden());
        QVERIFY(!b.menu()->isRestartPending());
        const bool interrupted = interrupt == QMessageBox::Yes;
        QCOMPARE(b.restarts, interrupted ? 1 : 0);
        QCOMPARE(FirmwareUploadManager::instance()->isUploading(), !interrupted);
        QVERIFY(b.window->isMasterConnected());
        // Kept: the language of this run stays stored and ticked, and the status bar says why.
        QCOMPARE(appSettings.value(QLatin1String(SettingsKey::Language)).toString(),
                 interrupted ? QStringLiteral("english") : QStringLiteral("russian"));
        QCOMPARE(b.ticked("acLangEnglish"), interrupted);
        QCOMPARE(b.ticked("acLangRussian"), !interrupted);
        bool said = false;
        for (const QList<QVariant> &message : qAsConst(messages))
            said = said || message.first().toString() == NotChanged;
        QCOMPARE(said, !interrupted);
    }
};

QTEST_MAIN(LanguageRestartTest)
#include "tst_languagerestart.moc"
