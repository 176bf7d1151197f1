#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QAction;
class QLabel;
class QStatusBar;

// The Help menu's language choice: the stored language ticked, and a change
// stored and applied by a restart of the program, or put back when the user
// does not restart now.
//
// The restart asks what every way out of the program asks, in the same
// order: whether to cut the firmware work that runs, then about what would be
// lost. A restart put off until the measurement values are recorded is said
// in the status bar while it waits, and asks again when it comes: firmware
// work may have started meanwhile.
class LanguageMenu : public QObject
{
    Q_OBJECT
public:
    // Asked before the restart as before every way out of the program: true
    // when it may go on now; false when `restart` is to run later (once what
    // must not be lost is safe), or not at all.
    using MayLeave = std::function<bool(std::function<void()> restart)>;
    // Asked first: false when the work that runs is to go on, and the
    // program with it.
    using MayInterrupt = std::function<bool()>;

    // Ticks the language in use.
    LanguageMenu(QAction *english, QAction *russian, MayLeave mayLeave = MayLeave(), QObject *parent = nullptr);

    // The interface language: the stored choice, Russian without one.
    static QString inUse();

    void setMayInterrupt(MayInterrupt mayInterrupt) { this->mayInterrupt = std::move(mayInterrupt); }
    // Where a restart put off is said while it waits.
    void setStatusBar(QStatusBar *statusBar);
    // What the restart does: ends the event loop with RestartExitCode.
    void setRestart(std::function<void()> restart) { this->restart = std::move(restart); }
    bool isRestartPending() const { return pending; }

    void setChecked(const QString &lang);
    void change(const QString &langName);

private:
    // The way out asked about; true when the restart ran or waits.
    bool leave();
    // The put-off restart comes: asked about again.
    void putOffRestartComes();
    void setPending(bool on);
    // No restart after all: the language of this run stored and ticked again.
    void keepRunningLanguage(const QString &why);

    QAction *english;
    QAction *russian;
    MayLeave mayLeave;
    MayInterrupt mayInterrupt;
    std::function<void()> restart;
    QPointer<QStatusBar> statusBar;
    QPointer<QLabel> pendingLabel;
    // The language this run shows, and whether it was stored.
    QString running;
    bool runningStored = false;
    bool pending = false;
};
