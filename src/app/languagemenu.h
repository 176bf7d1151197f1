#pragma once

#include <QObject>
#include <QString>

class QAction;

// The Help menu's language choice: the stored language ticked, and a change
// stored and applied by a restart of the program, or put back when the user
// does not restart now.
class LanguageMenu : public QObject
{
    Q_OBJECT
public:
    // Ticks the language in use.
    LanguageMenu(QAction *english, QAction *russian, QObject *parent = nullptr);

    // The interface language: the stored choice, Russian without one.
    static QString inUse();

    void setChecked(const QString &lang);
    void change(const QString &langName);

private:
    QAction *english;
    QAction *russian;
};
