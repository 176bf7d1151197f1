#include "offlineconnections.h"

#include "fileconnection.h"
#include "notices.h"
#include "simulatedconnection.h"

#include <QCoreApplication>

namespace OfflineConnections {

Connection *create(ConnectionType type)
{
    switch (type) {
    case File:
        return new FileConnection;
    case Simulation:
        return new SimulatedConnection;
    case Serial:
    case Kastrel:
    case Bluetooth:
        break;
    }
    return nullptr;
}

void reportFailure(ConnectionType type, const Connection *connection)
{
    // A notice that does not block: the window goes on to the next choice.
    // One per kind stands; a later failure replaces its reason.
    const QString details = connection ? connection->errorString() : QString();
    if (type == File)
        Notices::tell(QMessageBox::Warning,
                      QCoreApplication::translate("MainWindow", "Error while configuration file opening"),
                      QCoreApplication::translate("MainWindow", "Configuration file opening"), details,
                      QStringLiteral("OfflineConnections/file"));
    else if (type == Simulation)
        Notices::tell(QMessageBox::Warning,
                      QCoreApplication::translate("MainWindow", "Error while simulation file opening"),
                      QCoreApplication::translate("MainWindow", "Simulation file opening"), details,
                      QStringLiteral("OfflineConnections/simulation"));
}

} // namespace OfflineConnections
