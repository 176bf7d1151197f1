#pragma once

#include <QObject>

class Connection;
class ConnectionOwner;
class HubroItem;
class MasterRebootWatch;
class QAction;
class QWidget;

// What the window does when the master scans channels, erases its flash,
// changes its configuration state or keyboard lock or fails to change its
// password; and the Change password command.
class MasterReactions : public QObject
{
    Q_OBJECT
public:
    struct Scope
    {
        // Holds the current connection.
        const ConnectionOwner *connections = nullptr;
        QAction *enableConfig = nullptr;
        MasterRebootWatch *rebootWatch = nullptr;
        // Parent of the password dialogs.
        QWidget *window = nullptr;
        QAction *changePassword = nullptr;
        // Reads as what the master's keyboard lock becomes when triggered.
        QAction *keyboardLock = nullptr;
    };
    // Follows each master that connects.
    explicit MasterReactions(Scope scope, QObject *parent = nullptr);

    // Follows the master's channel scan, configuration state, flash erase
    // and password changes.
    void follow(HubroItem *master);

    // The scan window, until the master ends the scan or goes.
    void onChannelScanStarted();
    // The master reboots after a scan.
    void onChannelScanFinished();
    void onConfigStateChanged(int state);
    void onKeyboardLockChanged(bool locked);
    // The wait for the master that erases its flash, or the warning.
    void onFlashErasingStarted(bool ok);
    void changePassword();
    void onChangePasswordFailed();

private:
    HubroItem *master() const;

    Scope scope;
};
