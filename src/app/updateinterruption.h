#pragma once

#include <QCoreApplication>

// Asked before the device is closed or the window goes while firmware work
// runs: an upload into the master is interrupted or kept; device updates
// finish by themselves once the configurator lets go, are stopped, or keep
// the device open. Nothing is asked while automatic updating is on.
class UpdateInterruption
{
    Q_DECLARE_TR_FUNCTIONS(UpdateInterruption)
public:
    // False when the user keeps the device open.
    static bool confirm();
};
