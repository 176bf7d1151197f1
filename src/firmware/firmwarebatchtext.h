#pragma once

#include <QCoreApplication>

// The batch run's texts are the dock's: it shows them.
struct DockText
{
    Q_DECLARE_TR_FUNCTIONS(UpdateStatusDock)
};
