#include "languagemenu.h"

#include "appglobals.h"
#include "messageboxes.h"
#include "settings.h"

#include <QAction>
#include <QCoreApplication>

LanguageMenu::LanguageMenu(QAction *english, QAction *russian, MayLeave mayLeave, QObject *parent)
    : QObject(parent), english(english), russian(russian), mayLeave(std::move(mayLeave))
{
    connect(english, &QAction::triggered, this, [this] { change(QStringLiteral("english")); });
    connect(russian, &QAction::triggered, this, [this] { change(QStringLiteral("russian")); });
    setChecked(inUse());
}

QString LanguageMenu::inUse()
{
    // Without a stored choice the program starts in Russian.
    return appSettings.value(QLatin1String(SettingsKey::Language), QStringLiteral("russian")).toString();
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
        // The current connection goes down with the window that the restart
        // deletes; what would be lost with it is asked about first, and the
        // restart may come later. The new language stays stored meanwhile.
        const auto restart = [] { QCoreApplication::exit(RestartExitCode); };
        if (!mayLeave || mayLeave(restart))
            restart();
        else
            setChecked(langName); // the language of the restart to come
        return;
    }
    // Put the store back as it was: a key that was absent stays absent, so the
    // next start keeps its default language.
    if (stored)
        appSettings.setValue(key, previous);
    else
        appSettings.remove(key);
    setChecked(previous);
}
