#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QAction;

// The Help menu's language choice: the stored language ticked, and a change
// stored and applied by a restart of the program, or put back when the user
// does not restart now.
class LanguageMenu : public QObject
{
    Q_OBJECT
public:
    // Asked before the restart as before every way out of the program: true
    // when it may go on now; false when `restart` is to run later (once what
    // must not be lost is safe), or not at all.
    using MayLeave = std::function<bool(std::function<void()> restart)>;

    // Ticks the language in use.
    LanguageMenu(QAction *english, QAction *russian, MayLeave mayLeave = MayLeave(), QObject *parent = nullptr);

    // The interface language: the stored choice, Russian without one.
    static QString inUse();

    void setChecked(const QString &lang);
    void change(const QString &langName);

private:
    QAction *english;
    QAction *russian;
    MayLeave mayLeave;
};
