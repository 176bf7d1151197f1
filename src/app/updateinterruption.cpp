/*
 * Asks the user whether running firmware work may be cut short, and returns false when the device
 * should stay open.
 */
#include "updateinterruption.h"

#include "blockingboxes.h"
#include "firmwareuploadmanager.h"
#include "updatemanager.h"

bool UpdateInterruption::confirm()
{
    FirmwareUploadManager *uploads = FirmwareUploadManager::instance();
    // With automatic updating on, nothing is asked and the close goes ahead.
    if (uploads->isAutoUpdateOn())
        return true;
    if (uploads->isUploading()) {
        if (askQuestion(tr("Do you want to interrupt the process?"), tr("Preparations are underway for an upgrade."),
                        QMessageBox::Yes | QMessageBox::No)
            != QMessageBox::Yes)
            return false;
        // Only after a Yes is the running upload dropped.
        uploads->reset();
    }
    if (UpdateManager::instance()->isBusy()) {
        const int choice = askChoice(
            tr("Terminal device software is being updated.When the device is disconnected from the configurator, the "
               "update can be completed automatically.")
                + QLatin1Char('\n') + tr("Disconnect device?"),
            QString(),
            {tr("YES and complete the update automatically"), tr("YES and abort update"), tr("No")});
        // Index 0 lets the update go on and closes; any other index but 1, the No button at 2
        // among them, keeps the device open.
        if (choice == 1)
            UpdateManager::instance()->stop();
        else if (choice != 0)
            return false;
    }
    return true;
}
