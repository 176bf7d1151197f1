#include "expanderreconnect.h"

#include "connection.h"
#include "waitwidget.h"

#include <QDebug>
#include <QTimer>

namespace {
int &expanderReconnectDelay()
{
    static int delay = 20000;
    return delay;
}
} // namespace

ExpanderReconnect::ExpanderReconnect(std::function<Connection *()> connection, Reopen reopen, QObject *parent)
    : QObject(parent), connection(std::move(connection)), reopen(std::move(reopen))
{
}

void ExpanderReconnect::setDelay(int ms)
{
    expanderReconnectDelay() = ms;
}

void ExpanderReconnect::waitForUpdate()
{
    if (expanderUpdateWait)
        return;
    auto *wait = new WaitWidget(0, connection());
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
    Connection *current = connection();
    if (!current)
        return;
    const ConnectionType kind = current->connectionType();
    // The link's whole address: "port:bus" on the wired bus.
    const QString address = current->portName();
    const MasterType type = current->masterType();
    if (address.isEmpty())
        return;
    current->disconnectFromMaster();
    const QPointer<Connection> closed(current);
    QTimer::singleShot(expanderReconnectDelay(), this, [this, closed, kind, address, type] {
        if (expanderUpdateWait)
            expanderUpdateWait->forceClose();
        // The user has opened something else meanwhile.
        if (!closed || connection() != closed)
            return;
        qDebug().noquote() << QStringLiteral("Establish connection ") + QString::number(int(kind))
                                  + QStringLiteral(" with ") + address;
        reopen(kind, address, type);
    });
}
