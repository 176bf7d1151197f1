/*
 * Builds the counter request and the keep-alive payload, cuts the counter block out of a reply,
 * converts 32-bit numbers to and from little-endian bytes, and asks the power-save question.
 * PowerSaveQuestion::ask marks the question due at once and shows it later from the event loop,
 * with the device as the timer's context. The answer first clears the stored question and then
 * reaches the caller's callback.
 */
#include "meterexchange.h"

#include "devicekit.h"

#include <QCoreApplication>
#include <QDebug>
#include <QTimer>

namespace MeterExchange {

QByteArray counterRequest(quint8 deviceId)
{
    return packetBytes({PT_GET_RFADDITIONAL_DATA, deviceId});
}

QByteArray keepAlivePayload()
{
    return DeviceKit::writePayload(0x01);
}

QByteArray counterBlock(const Packet &reply, int length, int address)
{
    // Two bytes come before the block in reply.data. For length 8 the reply needs at least 10
    // bytes; a 9-byte reply gives an empty array and a warning.
    if (reply.data.size() < 2 + length) {
        qWarning().noquote() << QStringLiteral("%1 counter reply too short: %2 bytes, %3 expected")
                                    .arg(address)
                                    .arg(reply.data.size())
                                    .arg(2 + length);
        return QByteArray();
    }
    return reply.data.mid(2, length);
}

quint32 le32(const QByteArray &bytes, int at)
{
    quint32 value = 0;
    // Builds the number from the highest byte down. Bytes 01 02 03 04 at 0 give 0x04030201. A byte
    // past the end counts as 0, so a short array still gives its low bytes.
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | (at + i < bytes.size() ? quint8(bytes.at(at + i)) : 0u);
    return value;
}

QByteArray le32Bytes(quint32 value)
{
    // The reverse of le32: 0x04030201 gives 01 02 03 04.
    return packetBytes({quint8(value), quint8(value >> 8), quint8(value >> 16), quint8(value >> 24)});
}

void PowerSaveQuestion::ask(QObject *device, const QString &informativeText, QMessageBox::StandardButtons buttons,
                            QMessageBox::StandardButton renamed, const QString &renamedText,
                            const std::function<void(int answer)> &answered)
{
    // A second ask while one is due or shown is dropped, and its callback is never called.
    if (isPending())
        return;
    // Set before the question exists, so isPending() is already true when ask returns.
    m_due = true;
    UiSeams::MessageBoxRequest request = Notices::question(
        UiSeams::MessageBoxRequest::WarningQuestion,
        QCoreApplication::translate("MeterExchange", "Warning! Device is in the powersave mode!"), informativeText,
        QCoreApplication::translate("MeterExchange", "Warning!"), buttons);
    request.renamedButton = renamed;
    request.renamedText = renamedText;
    // `this` is a member of the device, the context of both calls: it is
    // there whenever they run.
    QTimer::singleShot(0, device, [this, device, request, answered] {
        m_due = false;
        const QPointer<QObject> alive(device);
        Notices::Question *asked = Notices::Question::ask(device, request, [this, answered](int answer) {
            // Cleared before the callback, so the callback can ask again.
            m_question = nullptr;
            answered(answer);
        });
        // The question is kept only if the device still exists after Question::ask returns.
        if (alive)
            m_question = asked;
    });
}

} // namespace MeterExchange
