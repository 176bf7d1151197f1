#include "deviceoutputcontrol.h"

#include "commandreport.h"
#include "controlpayloads.h"
#include "deviceitem.h"
#include "outputcontroldialog.h"
#include "uiseams.h"

namespace {
constexpr quint8 DimmerType = 50;
constexpr quint8 SocketType = 57;
} // namespace

DeviceOutputControl::DeviceOutputControl(QObject *parent)
    : QObject(parent), m_dialog(new OutputControlDialog)
{
}

DeviceOutputControl::~DeviceOutputControl()
{
    delete m_dialog;
}

void DeviceOutputControl::run(const QList<DeviceItem *> &devices)
{
    if (m_running) // the dialog is already open
        return;
    m_devices = guarded(devices);
    if (m_devices.isEmpty())
        return;
    m_running = true;

    // The last device of the selection decides the form.
    const quint8 type = quint8(m_devices.last()->deviceType());
    m_dialog->setOutputSelectable(type != DimmerType && type != SocketType);
    m_dialog->setWindowTitle(type == SocketType ? tr("Relay control") : tr("Output control"));

    while (UiSeams::execDialog(m_dialog) == QDialog::Accepted) {
        if (!sendCommand())
            break;
    }
    m_dialog->setStatus(QString());
    m_devices.clear();
    m_running = false;
}

// Queues the dialog's command for the devices that still exist; false when
// none does.
bool DeviceOutputControl::sendCommand()
{
    const QList<DeviceItem *> live = stillThere(m_devices);
    if (live.isEmpty())
        return false;
    const QByteArray payload = outputControlPayload(m_dialog->output(), m_dialog->mask(), m_dialog->endState(),
                                                    m_dialog->stepIndex(), m_dialog->time());
    CommandReport *report = CommandReport::send(
        tr("%1, output %2").arg(m_dialog->windowTitle()).arg(m_dialog->output()), live, payload);
    if (!report)
        return true;
    m_dialog->setStatus(report->text(), report->hasFailures());
    // The answer comes while the dialog is open again, or after it closed.
    connect(report, &CommandReport::changed, m_dialog, [this](const QString &text, bool failed) {
        if (m_running)
            m_dialog->setStatus(text, failed);
    });
    return true;
}
