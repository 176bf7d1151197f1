#include "appglobals.h"
#include "deviceinfocollector.h"
#include "logging.h"
#include "mainwindow.h"
#include "settings.h"
#include "startup.h"
#include "testhooks.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>

namespace {
struct Pass
{
    QString title;
    QString displayName;
    QString filePath;
    QString appName, orgName, version;
    QString model141;
    // Qt's own text of a standard button, and the marked language entries.
    QString cancelButton;
    // The default locale: dates and numbers in the language of the texts.
    QString locale;
    bool russianMarked = false, englishMarked = false;
    qint64 pid = 0;
};

QString todaysLog()
{
    QFile f(ZorvoLog::logFilePath(QDate::currentDate()));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The values of the table "wTest" in a measurement file, in the order written.
QVariantList storedValues(const QString &path)
{
    QVariantList values;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QSqlQuery query(db);
        if (db.open() && query.exec(QStringLiteral("SELECT value FROM wTest WHERE value IS NOT NULL ORDER BY id"))) {
            while (query.next())
                values << query.value(0);
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return values;
}
} // namespace

class StartupTest : public QObject
{
    Q_OBJECT
private slots:
    void restartLoopAndLanguages()
    {
        QVector<Pass> passes;
        // Each pass answers with the next exit code; what to store before it is set per pass.
        const QList<int> codes{RestartExitCode, RestartExitCode, 7};
        TestHooks::afterMainWindowShown = [&](QWidget *w) {
            const int index = passes.size();
            QTimer::singleShot(0, [code = codes.value(index, 0)] { QApplication::exit(code); });
            Pass p;
            p.title = w->windowTitle();
            p.displayName = QApplication::applicationDisplayName();
            p.filePath = static_cast<MainWindow *>(w)->startupFilePath();
            p.appName = QApplication::applicationName();
            p.orgName = QApplication::organizationName();
            p.version = QApplication::applicationVersion();
            p.model141 = deviceModelNames.at(141);
            p.pid = QApplication::applicationPid();
            p.cancelButton = QCoreApplication::translate("QPlatformTheme", "Cancel");
            p.locale = QLocale().name();
            p.russianMarked = w->findChild<QAction *>(QStringLiteral("acLangRussian"))->isChecked();
            p.englishMarked = w->findChild<QAction *>(QStringLiteral("acLangEnglish"))->isChecked();
            passes << p;
            if (index == 0)
                appSettings.setValue(SettingsKey::Language, QStringLiteral("english"));
            else if (index == 1) {
                appSettings.setValue(SettingsKey::Language, QStringLiteral("external"));
                appSettings.setValue(SettingsKey::QmFile, QStringLiteral("/nonexistent/tr.qm"));
            }
        };

        QVERIFY(!appSettings.contains(SettingsKey::Language));
        QByteArray arg0("Tandrel"), arg1(QStringLiteral("/tmp/объект №1.conf").toUtf8()), arg2("ignored");
        char *argv[] = {arg0.data(), arg1.data(), arg2.data(), nullptr};
        int argc = 3;
        std::signal(SIGXFSZ, SIG_DFL);
        const int code = runTandrel(argc, argv);
        TestHooks::afterMainWindowShown = nullptr;
        // A file-size limit makes a write fail instead of killing the program.
        struct sigaction fileSizeAction = {};
        QCOMPARE(sigaction(SIGXFSZ, nullptr, &fileSizeAction), 0);
        QVERIFY(fileSizeAction.sa_handler == SIG_IGN);

        QCOMPARE(code, 7);
        QCOMPARE(passes.size(), 3);
        // Empty store: Russian, Qt's own texts too although the locale is not
        // Russian, and the language menu marks it.
        QVERIFY(!QLocale::system().name().startsWith(QLatin1String("ru")));
        QCOMPARE(passes[0].title, QStringLiteral("Конфигуратор Zentar"));
        QCOMPARE(passes[0].displayName, QStringLiteral("Конфигуратор Zentar"));
        QCOMPARE(passes[0].cancelButton, QStringLiteral("Отмена"));
        QVERIFY(passes[0].russianMarked && !passes[0].englishMarked);
        QCOMPARE(passes[1].cancelButton, QStringLiteral("Cancel"));
        QVERIFY(!passes[1].russianMarked && passes[1].englishMarked);
        // An outside translation file marks neither entry.
        QVERIFY(!passes[2].russianMarked && !passes[2].englishMarked);
        QCOMPARE(passes[0].locale, QStringLiteral("ru_RU"));
        QCOMPARE(passes[1].locale, QStringLiteral("en_US"));
        QCOMPARE(passes[2].locale, QLocale::system().name());
        // "english", then "external" with a missing file: the English source texts.
        QCOMPARE(passes[1].title, QStringLiteral("Zentar Configurator"));
        QCOMPARE(passes[2].title, QStringLiteral("Zentar Configurator"));
        for (const Pass &p : passes) {
            QCOMPARE(p.filePath, QStringLiteral("/tmp/объект №1.conf"));
            QCOMPARE(p.appName, QStringLiteral("ZentarConfigurator"));
            QCOMPARE(p.orgName, QStringLiteral("Zorvo"));
            QCOMPARE(p.version, QStringLiteral("1.14.4043"));
            QCOMPARE(p.model141, QStringLiteral("Zentar-HUBRO125 exec. 01"));
            QCOMPARE(p.pid, passes[0].pid);
        }
        // The settings store kept its contents across passes.
        QCOMPARE(appSettings.value(SettingsKey::Language).toString(), QStringLiteral("external"));

        // The day's log: one start marker per pass, the translator line only for Russian.
        QCoreApplication::setOrganizationName(QStringLiteral("Zorvo"));
        QCoreApplication::setApplicationName(QStringLiteral("ZentarConfigurator"));
        const QString log = todaysLog();
        QCOMPARE(log.count(QStringLiteral("NEW START")), 3);
        QCOMPARE(log.count(QStringLiteral("[] using tandrel_ru")), 1);
        QVERIFY(log.indexOf(QStringLiteral("NEW START")) < log.indexOf(QStringLiteral("using tandrel_ru")));
    }

    // A settings store that cannot be written is said once, at the start,
    // and not again when the window is rebuilt for another language.
    void readOnlySettingsSaidOnce()
    {
        const QString file = appSettings.fileName();
        // The file as it was, put back afterwards even when the test runs
        // outside its own settings folder.
        QByteArray kept;
        QFile original(file);
        const bool hadFile = original.open(QIODevice::ReadOnly);
        if (hadFile)
            kept = original.readAll();
        original.close();
        appSettings.setValue(SettingsKey::Language, QStringLiteral("english"));
        appSettings.sync();
        // A folder where the file should be: no write succeeds, even as root.
        QFile::remove(file);
        QVERIFY(QDir().mkpath(file));
        const auto restore = qScopeGuard([file, hadFile, kept] {
            QDir(file).removeRecursively();
            if (hadFile) {
                QFile back(file);
                if (back.open(QIODevice::WriteOnly))
                    back.write(kept);
            }
            appSettings.sync();
        });
        MessageBoxRecorder boxes;
        int shown = 0;
        TestHooks::afterMainWindowShown = [&shown](QWidget *) {
            const int code = shown++ == 0 ? RestartExitCode : 0;
            QTimer::singleShot(0, [code] { QApplication::exit(code); });
        };
        // A file to open, so that no device dialog comes first.
        QByteArray arg0("Tandrel"), arg1("/tmp/none.conf");
        char *argv[] = {arg0.data(), arg1.data(), nullptr};
        int argc = 2;
        const int code = runTandrel(argc, argv);
        TestHooks::afterMainWindowShown = nullptr;
        QCOMPARE(code, 0);
        QCOMPARE(shown, 2);
        // The missing file is said in each pass; the settings once.
        QList<UiSeams::MessageBoxRequest> settings;
        for (const UiSeams::MessageBoxRequest &box : boxes.requests())
            if (box.title == QLatin1String("Settings"))
                settings << box;
        QCOMPARE(settings.size(), 1);
        QCOMPARE(settings.first().kind, UiSeams::MessageBoxRequest::Warning);
        QVERIFY2(settings.first().text.contains(QFileInfo(file).absolutePath()), qPrintable(settings.first().text));
    }

    // A restart for another language while measurement values wait for a
    // session file that cannot be made: the restart asks about them as the
    // window's close does, and each answer does what it says.
    void languageRestartAsksAboutValues_data()
    {
        QTest::addColumn<int>("answer"); // 0 record into a file, 1 go on without them, 2 wait
        QTest::newRow("record into a file") << 0;
        QTest::newRow("go on without them") << 1;
        QTest::newRow("wait") << 2;
    }
    void languageRestartAsksAboutValues()
    {
        QFETCH(int, answer);
        QTemporaryDir scratch;
        const QString simulation = scratch.filePath(QStringLiteral("demo.sim"));
        QVERIFY(QFile::copy(QStringLiteral(TANDREL_EXAMPLES_DIR "/demo.sim"), simulation));
        const QString chosen = scratch.filePath(QStringLiteral("kept.sqlite"));
        appSettings.setValue(SettingsKey::Language, QStringLiteral("english"));
        // The demo's master, and a value it never reports itself.
        constexpr uint Master = 2024001;
        appSettings.setValue(SettingsKey::SQLiteStoringMap,
                             QVariantMap{{QStringLiteral("141:%1").arg(Master), QStringList{QStringLiteral("wTest")}}});
        // The day's log as it stands: this run's lines follow.
        QCoreApplication::setOrganizationName(QStringLiteral("Zorvo"));
        QCoreApplication::setApplicationName(QStringLiteral("ZentarConfigurator"));
        const int logBefore = todaysLog().size();
        MessageBoxRecorder boxes;
        FileDialogScript files;
        files.answer(chosen);
        QStringList failures;
        int passes = 0;
        bool keptAfterWait = false;
        QString sessionFile;
        TestHooks::afterMainWindowShown = [&](QWidget *w) {
            if (++passes > 1) {
                QTimer::singleShot(0, [] { QApplication::exit(0); });
                return;
            }
            auto *window = static_cast<MainWindow *>(w);
            DeviceInfoCollector *collector = window->measurementCollector();
            // A guard: a restart that never comes fails rather than hangs.
            QTimer::singleShot(60000, w, [&] {
                failures << QStringLiteral("no restart");
                QApplication::exit(1);
            });
            auto *steps = new QTimer(w);
            int step = 0;
            QObject::connect(steps, &QTimer::timeout, w, [&, window, collector, step]() mutable {
                const QString folder = QFileInfo(sessionFile).path();
                if (step == 0) {
                    // The session file open: its folder becomes a file, and values come.
                    if (!window->isCollectorRunning() || collector->connectionName().isEmpty())
                        return;
                    sessionFile = collector->connectionName();
                    const QString folderNow = QFileInfo(sessionFile).path();
                    if (!QDir(folderNow).removeRecursively() || !QFile(folderNow).open(QIODevice::WriteOnly)) {
                        failures << QStringLiteral("folder not replaced");
                        QApplication::exit(1);
                        return;
                    }
                    for (int i = 1; i <= 5; ++i)
                        collector->appendValue(QStringLiteral("wTest"), Master, double(i));
                    ++step;
                } else if (step == 1) {
                    if (collector->unrecordedValues() != 5)
                        return;
                    boxes.clear();
                    boxes.answer(QMessageBox::Yes).answer(answer);
                    window->findChild<QAction *>(QStringLiteral("acLangRussian"))->trigger();
                    ++step;
                } else if (step == 2) {
                    // Still here after the answer: the wait goes on until the
                    // folder can be made again; then the restart comes.
                    keptAfterWait = true;
                    if (!window->findChild<QAction *>(QStringLiteral("acLangRussian"))->isChecked()
                        || window->findChild<QAction *>(QStringLiteral("acLangEnglish"))->isChecked())
                        failures << QStringLiteral("the language to come not marked");
                    QFile::remove(folder);
                    ++step;
                }
            });
            steps->start(20);
        };
        QByteArray arg0("Tandrel"), arg1(simulation.toUtf8());
        char *argv[] = {arg0.data(), arg1.data(), nullptr};
        int argc = 2;
        const int code = runTandrel(argc, argv);
        TestHooks::afterMainWindowShown = nullptr;
        QFile::remove(QFileInfo(sessionFile).path()); // the folder's place, free for the next test
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1String("; "))));
        QCOMPARE(code, 0);
        QCOMPARE(passes, 2);
        QCOMPARE(appSettings.value(SettingsKey::Language).toString(), QStringLiteral("russian"));

        QList<UiSeams::MessageBoxRequest> asked;
        for (const UiSeams::MessageBoxRequest &box : boxes.requests()) {
            if (box.kind == UiSeams::MessageBoxRequest::Choice)
                asked << box;
        }
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked.first().text.contains(QLatin1String("Measurement values not recorded yet: 5.")),
                 qPrintable(asked.first().text));
        QCOMPARE(files.requests().size(), answer == 0 ? 1 : 0);
        // Waiting kept the window, and the restart came once the file took them;
        // going on without them restarted at once. (Recording into a chosen
        // file may end before or after the next step: either is right.)
        if (answer == 2)
            QVERIFY(keptAfterWait);
        if (answer == 1)
            QVERIFY(!keptAfterWait);
        const QVariantList five{1.0, 2.0, 3.0, 4.0, 5.0};
        if (answer == 0)
            QCOMPARE(storedValues(chosen), five);
        if (answer == 2)
            QCOMPARE(storedValues(sessionFile), five);
        QCoreApplication::setOrganizationName(QStringLiteral("Zorvo"));
        QCoreApplication::setApplicationName(QStringLiteral("ZentarConfigurator"));
        const QString log = todaysLog().mid(logBefore);
        QCOMPARE(log.contains(QLatin1String("Measurement values dropped at the session's end: 5 waiting")),
                 answer == 1);
        QVERIFY(!log.contains(QLatin1String("Measurement values not recorded at exit")));
    }
};

int main(int argc, char **argv)
{
    StartupTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_startup.moc"
