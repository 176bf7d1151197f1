#include "languagemenu.h"

#include "appglobals.h"
#include "blockingboxes.h"
#include "settings.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>

LanguageMenu::LanguageMenu(QAction *english, QAction *russian, MayLeave mayLeave, QObject *parent)
    : QObject(parent), english(english), russian(russian), mayLeave(std::move(mayLeave)),
      restart([] { QCoreApplication::exit(RestartExitCode); }), running(inUse()),
      runningStored(appSettings.contains(QLatin1String(SettingsKey::Language)))
{
    connect(english, &QAction::triggered, this, [this] { change(QStringLiteral("english")); });
    connect(russian, &QAction::triggered, this, [this] { change(QStringLiteral("russian")); });
    setChecked(running);
}

QString LanguageMenu::inUse()
{
    // Without a stored choice the program starts in Russian.
    return appSettings.value(QLatin1String(SettingsKey::Language), QStringLiteral("russian")).toString();
}

void LanguageMenu::setStatusBar(QStatusBar *bar)
{
    statusBar = bar;
    if (!bar)
        return;
    // Beside the passing messages, which do not hide it.
    pendingLabel = new QLabel(
        tr("Restart pending: the language changes once the measurement values are recorded"), bar);
    pendingLabel->setObjectName(QStringLiteral("lblRestartPending"));
    pendingLabel->setVisible(pending);
    bar->addPermanentWidget(pendingLabel);
}

void LanguageMenu::setChecked(const QString &lang)
{
    english->setChecked(lang == QLatin1String("english"));
    russian->setChecked(lang == QLatin1String("russian"));
}

void LanguageMenu::change(const QString &langName)
{
    const QString key = QLatin1String(SettingsKey::Language);
    const bool stored = appSettings.contains(key);
    const QString previous = inUse();
    const QString question =
        langName == previous
            ? tr("The language has already been changed. To apply, restart the application.\nRestart now?")
            : tr("The application must be restarted to change the language.\nRestart now?");
    appSettings.setValue(key, langName);

    if (askQuestion(question, tr("Language change"), QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes) {
        // The new language stays stored while the restart waits.
        if (leave()) {
            setChecked(langName);
            return;
        }
        if (statusBar)
            statusBar->showMessage(tr("The language was not changed: the firmware update goes on."));
    }
    // Put the store back as it was: a key that was absent stays absent, so the
    // next start keeps its default language.
    if (stored)
        appSettings.setValue(key, previous);
    else
        appSettings.remove(key);
    setChecked(previous);
}

bool LanguageMenu::leave()
{
    // The current connection goes down with the window that the restart
    // deletes: a firmware update is asked about first, as the window's close
    // asks; then what would be lost, and the restart may come later.
    if (mayInterrupt && !mayInterrupt())
        return false;
    const QPointer<LanguageMenu> self(this);
    const auto comes = [self] {
        // Not from inside the report that the values are recorded.
        if (self)
            QTimer::singleShot(0, self, &LanguageMenu::putOffRestartComes);
    };
    if (mayLeave && !mayLeave(comes)) {
        setPending(true);
        return true;
    }
    setPending(false);
    restart();
    return true;
}

void LanguageMenu::putOffRestartComes()
{
    if (!pending)
        return;
    // Firmware work may have started while the restart waited.
    if (!leave())
        keepRunningLanguage(tr("The language was not changed: the firmware update goes on."));
}

void LanguageMenu::setPending(bool on)
{
    pending = on;
    if (pendingLabel)
        pendingLabel->setVisible(on);
}

void LanguageMenu::keepRunningLanguage(const QString &why)
{
    setPending(false);
    if (runningStored)
        appSettings.setValue(QLatin1String(SettingsKey::Language), running);
    else
        appSettings.remove(QLatin1String(SettingsKey::Language));
    setChecked(running);
    if (statusBar)
        statusBar->showMessage(why);
}
