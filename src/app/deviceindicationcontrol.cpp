#include "deviceindicationcontrol.h"

#include "commandreport.h"
#include "controlpayloads.h"
#include "deviceguards.h"
#include "deviceitem.h"
#include "indicationcontroldialog.h"
#include "uiseams.h"

DeviceIndicationControl::DeviceIndicationControl(QObject *parent) : QObject(parent) {}

void DeviceIndicationControl::run(const QList<DeviceItem *> &devices)
{
    // Devices may go away while the dialog is open (a reboot or a lost link
    // removes them): hold them weakly.
    const GuardedDevices chosen = guarded(devices);
    if (chosen.isEmpty())
        return;

    IndicationControlDialog dialog;
    if (UiSeams::execDialog(&dialog) != QDialog::Accepted)
        return;

    const QList<DeviceItem *> live = stillThere(chosen);
    CommandReport::send(tr("Indication control"), live, indicationModePayload(dialog.mode()));
}
