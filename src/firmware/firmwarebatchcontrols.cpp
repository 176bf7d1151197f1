/*
 * Holds which upload and update controls a batch offers; each edit runs through change(), which
 * alters the state in place and then emits changed once with the whole result.
 */
#include "firmwarebatchcontrols.h"

FirmwareBatchControls::FirmwareBatchControls(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<FirmwareBatchControls::State>();
}

void FirmwareBatchControls::change(const std::function<void(State &)> &change)
{
    change(m_state);
    emit changed(m_state);
}

void FirmwareBatchControls::uploadIdle(bool updateToo)
{
    change([updateToo](State &c) {
        c.uploadGroup = true;
        c.upload = true;
        if (updateToo)
            c.stopUpdate = false;
    });
}

void FirmwareBatchControls::setUploadEnabled(bool enabled)
{
    change([enabled](State &c) {
        if (enabled)
            c.uploadGroup = true;
        c.upload = enabled;
    });
}
