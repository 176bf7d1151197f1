#pragma once

// What the water-meter reader and the pulse-counter adapter share: the
// counter request and its reply, the command that keeps a device awake, and
// the question asked before a write to a device in power-save mode.

#include "notices.h"
#include "packet.h"

#include <QByteArray>
#include <QMessageBox>
#include <QPointer>
#include <QString>

#include <functional>

namespace MeterExchange {

// PT_GET_RFADDITIONAL_DATA to the device's number.
QByteArray counterRequest(quint8 deviceId);
// Switch 1 on: the device stays awake a while longer.
QByteArray keepAlivePayload();
// The `length` bytes of a counter reply from its byte 2 on; empty, and
// logged with the device's `address`, when the reply is shorter.
QByteArray counterBlock(const Packet &reply, int length, int address);
// The unsigned 32-bit number at `at`, least significant byte first.
quint32 le32(const QByteArray &bytes, int at);
QByteArray le32Bytes(quint32 value);

// The warning that the device sleeps and a write may take hours, with the
// caller's further text and buttons: one at a time per device (a member of
// it). It is asked once the edit that called for it is through and does not
// wait: the answer (the button pressed; the safe one, Cancel or Abort, on
// Escape) comes from the event loop, and only while the device lives.
class PowerSaveQuestion
{
public:
    void ask(QObject *device, const QString &informativeText, QMessageBox::StandardButtons buttons,
             QMessageBox::StandardButton renamed, const QString &renamedText,
             const std::function<void(int answer)> &answered);
    // Asked, or about to be, and not answered yet.
    bool isPending() const { return m_due || m_question; }

private:
    bool m_due = false;
    QPointer<Notices::Question> m_question;
};

} // namespace MeterExchange
