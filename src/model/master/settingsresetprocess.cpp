/*
 * Drives a device settings reset. start() sends the request; the acknowledgement shows a held
 * warning with a countdown and starts pinging. Each ping reply then re-arms the ping (busy),
 * finishes with a success notice and a restart request (done), or reports failure and closes the
 * connection (fail, while the warning is still visible). The warning box, both timers and
 * secondsLeft are the shared state that finish() tears down. abort() is the one path that deletes
 * the object, and the packet callbacks guard against that with a QPointer.
 */
#include "settingsresetprocess.h"

#include "messageboxes.h"
#include "uiseams.h"

#include <QMessageBox>

namespace {
// One tick per second shown, so the label matches real seconds only when the tick interval is one
// second.
constexpr int CountdownSeconds = 16;
constexpr int RestartReconnectMs = 20000;

} // namespace

SettingsResetProcess::SettingsResetProcess(QObject *parent) : QObject(parent)
{
    countdownTimer.setInterval(m_tickMs);
    connect(&countdownTimer, &QTimer::timeout, this, &SettingsResetProcess::countdownStep);
    pingTimer.setSingleShot(true);
    connect(&pingTimer, &QTimer::timeout, this, &SettingsResetProcess::ping);
}

SettingsResetProcess::~SettingsResetProcess()
{
    // A warning still open would stay on screen with nobody behind it.
    if (QMessageBox *box = confirmBox.data()) {
        disconnect(box, nullptr, this, nullptr);
        delete box;
    }
}

QMessageBox *SettingsResetProcess::confirmationBox() const
{
    return confirmBox.data();
}

// Changes both the stored interval and the running timer; the later starts in onRequestReply and
// onPingReply also use the stored value.
void SettingsResetProcess::setTickInterval(int ms)
{
    m_tickMs = ms;
    countdownTimer.setInterval(ms);
}

void SettingsResetProcess::start()
{
    if (m_started || aborted)
        return;
    m_started = true;
    // The link may answer after this object is gone (abort deletes it).
    QPointer<SettingsResetProcess> self(this);
    // Once the object is gone the callback still returns true only for the acknowledgement, as
    // onRequestReply would, and leaves other packets unclaimed.
    emit sendPacket(plainRequest(PT_RESET_SETTINGS_REQ), [self](const Packet &reply) {
        if (!self)
            return packetTypeOf(reply) == PT_RESET_SETTINGS_ACK;
        return self->onRequestReply(reply);
    });
}

bool SettingsResetProcess::onRequestReply(const Packet &reply)
{
    if (packetTypeOf(reply) != PT_RESET_SETTINGS_ACK)
        return false;
    // Aborted before the reply came: the acknowledgement is taken, but no warning or timers start.
    if (aborted)
        return true;

    secondsLeft = CountdownSeconds;
    confirmBox = showHeldBox(QMessageBox::Warning,
                             tr("Warning! Device configuration about to be erased!\n\nConfirm by pressing case button."),
                             QMessageBox::Close);
    connect(confirmBox.data(), &QObject::destroyed, this, &SettingsResetProcess::onConfirmBoxDestroyed);

    // Called once straight away so the box shows the full count before the first tick: 16 is
    // shown, then secondsLeft drops to 15.
    countdownStep();
    countdownTimer.start(m_tickMs);
    pingTimer.start(m_tickMs);
    return true;
}

void SettingsResetProcess::countdownStep()
{
    // Reaching zero stops only the countdown timer, not the pings.
    if (secondsLeft == 0) {
        countdownTimer.stop();
        return;
    }
    if (confirmBox)
        confirmBox->setInformativeText(tr("Exit configuration reset after %1 s").arg(secondsLeft));
    --secondsLeft;
}

void SettingsResetProcess::ping()
{
    if (aborted)
        return;
    QPointer<SettingsResetProcess> self(this);
    emit sendPacket(plainRequest(PT_RESET_SETTINGS_PING), [self](const Packet &reply) {
        // With the object gone, every ping reply is taken as consumed.
        if (!self)
            return true;
        return self->onPingReply(reply);
    });
}

bool SettingsResetProcess::onPingReply(const Packet &reply)
{
    if (aborted)
        return true;
    switch (packetTypeOf(reply)) {
    case PT_RESET_SETTINGS_BUSY:
        // The ping timer is single-shot, so each busy answer schedules exactly one more ping.
        pingTimer.start(m_tickMs);
        break;
    case PT_RESET_SETTINGS_DONE:
        finish();
        // Set before the notice so that a later abort() adds no failure notice of its own.
        m_outcomeShown = true;
        UiSeams::showNonModalMessage(QMessageBox::Information, tr("Configuration reseted successfully"),
                                     tr("Success"));
        emit restartMaster(RestartReconnectMs);
        break;
    case PT_RESET_SETTINGS_FAIL:
        // After the user closed the warning the refusal is not shown.
        if (confirmBox && confirmBox->isVisible()) {
            finish();
            reportFailure(QString());
            // Last: the owner may delete this object on it.
            emit closeConnection();
        }
        break;
    default:
        break;
    }
    return true;
}

void SettingsResetProcess::onConfirmBoxDestroyed()
{
    // Emitted from the box's destructor, while the guard still points at it.
    confirmBox = nullptr;
    countdownTimer.stop();
    emit closeConnection();
}

void SettingsResetProcess::finish()
{
    if (confirmBox) {
        // The guard is cleared and the box disconnected before closing, so its destroyed signal no
        // longer reaches onConfirmBoxDestroyed and no closeConnection is emitted for a box closed
        // here.
        QMessageBox *box = confirmBox;
        confirmBox = nullptr;
        disconnect(box, nullptr, this, nullptr);
        box->close();
        box->deleteLater();
    }
    countdownTimer.stop();
    pingTimer.stop();
    // Zero makes any countdownStep still pending stop at once.
    secondsLeft = 0;
}

void SettingsResetProcess::reportFailure(const QString &text)
{
    m_outcomeShown = true;
    // An empty text selects the timeout message; the fail reply passes an empty one.
    const QString shown = text.isEmpty() ? tr("Configuration reset confirmation timed out") : text;
    UiSeams::showNonModalMessage(QMessageBox::Warning, shown, tr("Failure"));
}

void SettingsResetProcess::abort()
{
    if (aborted)
        return;
    aborted = true;
    finish();
    // No second notice once a success or failure has already been shown.
    if (!m_outcomeShown)
        reportFailure(tr("Settings reset process aborted"));
    // The delete is deferred; callbacks holding a QPointer to this object see null once it has
    // run.
    deleteLater();
}
