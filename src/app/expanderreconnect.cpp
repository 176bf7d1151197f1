/*
 * Follows the expander's self-update: a wait window stays up while it runs, and when it finishes
 * the current link is closed and, after a delay shared by every instance, reopened through the
 * callback with the same kind, address and master type.
 */
#include "expanderreconnect.h"

#include "connection.h"
#include "connectionowner.h"
#include "waitwidget.h"

#include <QDebug>
#include <QTimer>

namespace {
int &expanderReconnectDelay()
{
    // A function-local static, so setDelay() changes the delay for every instance, read when each
    // reconnection is scheduled.
    static int delay = 20000;
    return delay;
}
} // namespace

ExpanderReconnect::ExpanderReconnect(const ConnectionOwner *connections, Reopen reopen, QObject *parent)
    : QObject(parent), connections(connections), reopen(std::move(reopen))
{
}

void ExpanderReconnect::setDelay(int ms)
{
    expanderReconnectDelay() = ms;
}

void ExpanderReconnect::waitForUpdate()
{
    // One wait window at a time; the guarded pointer empties once the window is deleted, which
    // allows a new one.
    if (expanderUpdateWait)
        return;
    auto *wait = new WaitWidget(0, connections->current());
    expanderUpdateWait = wait;
    connect(wait, &WaitWidget::finish, this, &ExpanderReconnect::reconnectAfterExpanderUpdate);
    wait->show();
}

void ExpanderReconnect::updateFinished()
{
    if (expanderUpdateWait)
        expanderUpdateWait->forceClose();
}

void ExpanderReconnect::reconnectAfterExpanderUpdate()
{
    Connection *current = connections->current();
    if (!current)
        return;
    // Kind, address and type are read before the disconnect and captured by value for the delayed
    // reopen.
    const ConnectionType kind = current->connectionType();
    // The link's whole address: "port:bus" on the wired bus.
    const QString address = current->portName();
    const MasterType type = current->masterType();
    // Without an address there is nothing to reopen, so the link stays open.
    if (address.isEmpty())
        return;
    current->disconnectFromMaster();
    const QPointer<Connection> closed(current);
    QTimer::singleShot(expanderReconnectDelay(), this, [this, closed, kind, address, type] {
        if (expanderUpdateWait)
            expanderUpdateWait->forceClose();
        // The user has opened something else meanwhile.
        if (!closed || connections->current() != closed)
            return;
        qDebug().noquote() << QStringLiteral("Establish connection ") + QString::number(int(kind))
                                  + QStringLiteral(" with ") + address;
        reopen(kind, address, type);
    });
}
