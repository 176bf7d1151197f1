#pragma once

#include "configurationimporter.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class Connection;
class ProgressWidget;
class QWidget;

// Writing a configuration file into the connected master: the file is
// chosen, read and checked against the connected master first; only when
// the master's importer has taken the file (and the user agreed, where asked)
// are the current radio devices removed and the import started. The master
// reboots when the import ends. Every end is shown: loaded (with the devices
// written), or cut short with what the master holds now.
namespace ConfigurationLoading {

// The model the file was made for: "master" -> "device", empty when absent.
QString fileMasterModel(const QJsonObject &document);

// The file fits the master when either model name contains the other
// (case-sensitive); an empty name fits every master.
bool fitsMaster(const QString &fileModel, const QString &masterModel);

// Whether the user is asked before anything in the master is replaced: a
// file the user picked or dropped is; the window's own restore of a backup
// is not.
enum class Confirm { Ask, DontAsk };

// Loads `fileName` (asked for with a file dialog when empty) into the master
// of the connection. True when the load is under way: the devices' deletion
// is sent, and the import starts at the next turn of the event loop. Every
// refusal is logged or shown to the user and changes nothing; so is a second
// load while one is under way into the same master. `waitWindow` answers the
// window's waiting window (a new one when the last was closed), shown during
// the load and hidden when it ends; the wait for the master's reboot follows
// in it, and the box with the result of a finished load stands above it.
bool load(Connection *connection, const QString &fileName, QWidget *dialogParent,
          const std::function<ProgressWidget *()> &waitWindow, Confirm confirm = Confirm::Ask);

// What a load that ended early has left in the master: `oldDevices` were
// there, `deleted` of them were deleted, then the import made `progress`.
QString leftInMaster(int oldDevices, int deleted, const ConfigurationImporter::Progress &progress);

// The reconnect time-out of the reboot that ends an import, in ms.
constexpr int RebootReconnectTimeoutMs = 20000;

// Why the master of a connection went away, for a transfer it cut short: the
// link lost, the master restarted, or the connection closed (in this order
// of weight: a lost link closes the connection too).
class ConnectionEndWatch : public QObject
{
public:
    ConnectionEndWatch(Connection *connection, QObject *parent);
    // How the connection ended; when no end was seen, that the master is
    // no longer connected.
    QString cause() const;

private:
    enum End { None, Closed, Restarted, Lost };
    void note(End end);

    End m_end = None;
};

} // namespace ConfigurationLoading
