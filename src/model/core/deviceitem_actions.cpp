// Requests that every device item sends by itself, and the base context
// actions 1000-1004.

#include "deviceitem.h"

#include "actionopeners.h"
#include "appglobals.h"
#include "clonewireloopdialog.h"
#include "commandreport.h"
#include "notices.h"
#include "sendcustomdatadialog.h"
#include "togglezonestatedialog.h"
#include "uiseams.h"

#include <QDebug>
#include <QDialog>
#include <QtEndian>

#include <memory>


// Nothing is sent for address 0. For other item types, the device's extra addresses plus the new
// one must not exceed 127, or 255 in Kastrel mode. For example, 3 extra addresses with 126 on
// Wireloop gives 129, so the change is cancelled with a warning. With 250 on Kastrel it gives 253,
// so it goes ahead. The signal is emitted as soon as the request has gone out, not when the master
// accepts it, and it carries the device id read before sending.
void DeviceItem::changeAddress(quint8 address)
{
    qDebug().noquote() << QStringLiteral("Changing of %1 address to %2")
                              .arg(m_kastrelMode ? QStringLiteral("Kastrel") : QStringLiteral("Wireloop"))
                              .arg(address);
    if (address == 0)
        return;
    if (!masterDeviceTypes.contains(deviceType())) {
        // The device takes its extra addresses after the new one; all of them
        // must stay inside the bus's range (255 on the Kastrel bus).
        const int lastAddress = m_kastrelMode ? 255 : 127;
        if (data(DeviceRole::ExtraAddresses).toInt() + address > lastAddress) {
            Notices::tell(QMessageBox::Warning, tr("Wireloop address changing canceled"),
                          tr("Wireloop address changing"));
            return;
        }
    }
    const quint8 radio = deviceId();
    // An item of a configuration file: its connection writes the address
    // into the file (wireloopAddressChanged); there is no master to ask.
    if (!isFromFile())
        sendAddressChange(address);
    emit wireloopAddressChanged(radio, address);
}

// Sends one report step that expects the ack of the current bus and also accepts the other bus's
// ack. It knows the busy and failure refusals of both buses. The shared flag lets the sendPacket
// callback return what the step's answered handler decided for this reply.
void DeviceItem::sendAddressChange(quint8 address)
{
    // Every callback below checks this pointer, so an answer arriving after the item is deleted
    // never touches it.
    const QPointer<DeviceItem> self(this);
    // What setAddressResponse made of the answer, as the request's own result.
    const auto handled = std::make_shared<bool>(false);
    CommandReport::Step step = CommandReport::Step::direct(
        QString(),
        packetBytes({quint8(m_kastrelMode ? PT_SET_DEV_KASTREL_ADDRESS : PT_SET_DEV_ADDRESS), deviceId(), address}),
        m_kastrelMode ? PT_SET_DEV_KASTREL_ADDRESS_ACK : PT_SET_DEV_ADDRESS_ACK);
    // The answers of either bus, as setAddressResponse takes them.
    step.alsoAccepted = {m_kastrelMode ? PT_SET_DEV_ADDRESS_ACK : PT_SET_DEV_KASTREL_ADDRESS_ACK};
    const QString busy = tr("the master is busy");
    const QString failed = tr("the master could not change it");
    step.refusals = {{PT_SET_DEV_ADDRESS_ERR_BUSY, busy},
                     {PT_SET_DEV_ADDRESS_ERR_FAIL, failed},
                     {PT_SET_DEV_KASTREL_ADDRESS_ERR_BUSY, busy},
                     {PT_SET_DEV_KASTREL_ADDRESS_ERR_FAIL, failed}};
    // Also when it comes after the report gave up: what the master confirmed holds.
    const quint32 change = ++m_addressChangesSent;
    // If the item is gone, the flag stays false.
    step.answered = [self, handled, change](const Packet &reply) {
        *handled = self && self->takeAddressAnswer(reply, change);
    };
    // Named with the address asked for, so that the devices of one
    // numbering answer together (CommandReport::Gathering).
    const CommandReport::Target target(
        this, tr("%1 (new address %2)").arg(shownName()).arg(address),
        [self, handled](const QByteArray &request, const ResponseCb &reported) {
            // Once the item is gone, nothing is sent and the report's callback is never called for
            // this target.
            if (!self)
                return;
            // The flag is cleared before reported runs, so a reply that answered does not mark is
            // returned as false rather than keeping an earlier reply's result.
            emit self->sendPacket(request, [handled, reported](const Packet &reply) {
                *handled = false;
                reported(reply);
                return *handled;
            });
        });
    CommandReport::run(tr("Change address"), target, {step});
}

// Decides whether a late answer may still change the address. For example, with requests 1 and 2
// sent, a refusal of 1 is ignored because 1 is not 2. If 2 was accepted first, a later acceptance
// of 1 is ignored because 1 is less than 2. If 1 is accepted before 2 answers, it is applied and
// becomes the accepted number.
bool DeviceItem::takeAddressAnswer(const Packet &reply, quint32 change)
{
    const uint8_t type = packetTypeOf(reply);
    const bool accepted = type == PT_SET_DEV_ADDRESS_ACK || type == PT_SET_DEV_KASTREL_ADDRESS_ACK;
    const bool refused = type == PT_SET_DEV_ADDRESS_ERR_BUSY || type == PT_SET_DEV_ADDRESS_ERR_FAIL
                         || type == PT_SET_DEV_KASTREL_ADDRESS_ERR_BUSY || type == PT_SET_DEV_KASTREL_ADDRESS_ERR_FAIL;
    // A later change decides the address: an earlier one's refusal says
    // nothing of it, nor does its acceptance once a later one was accepted.
    if ((refused && change != m_addressChangesSent) || (accepted && change < m_addressChangeAccepted)) {
        qWarning().noquote() << QStringLiteral("Address change %1 of device %2 answered %3 after a later change: ignored")
                                    .arg(change)
                                    .arg(deviceId())
                                    .arg(QString::fromLatin1(packetTypeName(type)));
        // True, so the stale answer still counts as taken and is not treated as unanswered.
        return true;
    }
    const bool taken = setAddressResponse(reply);
    // The accepted number only advances when setAddressResponse applied an ack; a short ack leaves
    // it unchanged.
    if (accepted && taken)
        m_addressChangeAccepted = change;
    return taken;
}

// Returns true for an ack whose address it applied and for any of the four refusals. It returns
// false for an ack shorter than 3 bytes and for any other packet type.
bool DeviceItem::setAddressResponse(const Packet &reply)
{
    switch (packetTypeOf(reply)) {
    case PT_SET_DEV_ADDRESS_ACK:
    case PT_SET_DEV_KASTREL_ADDRESS_ACK:
        if (reply.data.size() < 3) {
            qWarning().noquote() << QStringLiteral("DeviceItem::setAddressResponse packet data size = %1")
                                        .arg(reply.data.size());
            return false;
        }
        // The confirmed address is the third data byte, index 2.
        setAddress(quint8(reply.data.at(2)));
        return true;
    // Wireloop refusals also leave a log line; Kastrel refusals only show the notice.
    case PT_SET_DEV_ADDRESS_ERR_BUSY:
    case PT_SET_DEV_ADDRESS_ERR_FAIL:
        qWarning().noquote() << QStringLiteral(
            "Response from HUBRO: packet PT_SET_DEV_ADDRESS_ERR_BUSY or PT_SET_DEV_ADDRESS_ERR_FAIL");
        // Told once while it stands: the devices of one numbering may all be refused.
        Notices::tell(QMessageBox::Warning, tr("Failed to change device address"), tr("Change address"));
        return true;
    case PT_SET_DEV_KASTREL_ADDRESS_ERR_BUSY:
    case PT_SET_DEV_KASTREL_ADDRESS_ERR_FAIL:
        Notices::tell(QMessageBox::Warning, tr("Failed to change kastrel address"), tr("Change address"));
        return true;
    default:
        qDebug().noquote() << QStringLiteral("DeviceItem::setAddressResponse default");
        return false;
    }
}

// A negative hold time is clamped to zero before the reset deadline is set. addressReseted is
// emitted right after the report starts, before any answer arrives.
void DeviceItem::resetAddress()
{
    m_addressResetEnd.setRemainingTime(qMax(0, addressResetHoldMs()));
    // Answered on screen: sent, then accepted, refused or timed out.
    CommandReport::run(tr("Reset address"), {this},
                       {CommandReport::Step::direct(QString(), packetBytes({PT_RESET_DEV_ADDRESS, deviceId(), 0x00}),
                                                    PT_RESET_DEV_ADDRESS_ACK)});
    emit addressReseted(this);
}

// Asks for the product code and emits either productCodeReceived or productCodeUnread with a
// reason. The callback returns false on every path.
void DeviceItem::requestProductCode(bool replyHasCheckByte)
{
    QPointer<DeviceItem> self(this);
    emit sendPacket(packetBytes({PT_GET_DEV_INFO_ADDITIONAL, deviceId()}), [self, replyHasCheckByte](const Packet &reply) {
        const uint8_t type = packetTypeOf(reply);
        if (type != PT_GET_DEV_INFO_ADDITIONAL_ACK) {
            qWarning().noquote() << QStringLiteral("Wrong packet type: 0x%1").arg(type, 2, 16, QLatin1Char('0'));
            // With the item gone, the wrong type is only logged.
            if (!self)
                return false;
            // The reason chosen depends on the reply: empty, a known refusal, or some other packet
            // type.
            if (reply.data.isEmpty())
                emit self->productCodeUnread(tr("The master's answer was empty"));
            else if (isRefusal(type))
                emit self->productCodeUnread(
                    tr("The master refused the request: %1").arg(CommandReport::refusalText(type)));
            else
                emit self->productCodeUnread(tr("The master answered with %1 instead of the product code")
                                                 .arg(QString::fromLatin1(packetTypeName(type))));
            return false;
        }
        // The code's bytes after the type byte, the check byte not counted.
        const int codeBytes = reply.data.size() - 1 - (replyHasCheckByte ? 1 : 0);
        // Example: 6 data bytes with a check byte gives 6 - 1 - 1 = 4, which is enough. 5 bytes
        // with a check byte gives 3, reported as "only 3 of the code's 4 bytes". A 1-byte reply
        // gives 0 or -1, reported as holding no product code.
        if (codeBytes < 4) {
            qWarning().noquote() << QStringLiteral("Product code reply too short: %1 bytes").arg(reply.data.size());
            if (self)
                emit self->productCodeUnread(codeBytes <= 0
                                                 ? tr("The device's answer holds no product code")
                                                 : tr("The device's answer holds only %1 of the code's 4 bytes")
                                                       .arg(codeBytes));
            return false;
        }
        // Bytes 1 to 4 are read little-endian, so 78 56 34 12 gives 0x12345678. Any check byte
        // after them is not examined.
        const quint32 code = qFromLittleEndian<quint32>(reinterpret_cast<const uchar *>(reply.data.constData()) + 1);
        if (self)
            emit self->productCodeReceived(code);
        return false;
    });
}

// Runs the base context actions by id; any other id does nothing.
void DeviceItem::executeAction(const int &id)
{
    // The modal dialogs run a nested event loop; the item may go away meanwhile.
    QPointer<DeviceItem> self(this);
    switch (id) {
    case ToggleZoneStateAction: {
        ToggleZoneStateDialog dialog;
        // A rejected dialog, or an item deleted while the dialog was open, ends the action without
        // sending anything.
        if (UiSeams::execDialog(&dialog) != QDialog::Accepted || !self)
            return;
        CommandReport::send(tr("Toggle zone state"), {this},
                            packetBytes({0x00, 0x01, quint8(dialog.zone()), quint8(dialog.state())}));
        break;
    }
    case SendCustomDataAction: {
        SendCustomDataDialog dialog;
        if (UiSeams::execDialog(&dialog) != QDialog::Accepted || !self)
            return;
        const QByteArray payload = dialog.data();
        // An empty payload is refused on screen instead of being sent.
        if (payload.isEmpty()) {
            qWarning().noquote() << QStringLiteral("Custom data is empty, nothing sent");
            CommandReport::refuse(tr("Send custom data"), tr("there is no data to send"));
            return;
        }
        CommandReport::send(tr("Send custom data"), {this}, payload);
        break;
    }
    case PlotRssiAction:
        // The RSSI plot window comes with the radio diagnostics.
        if (!ActionOpeners::open(id, this))
            qDebug().noquote() << QStringLiteral("RSSI plot is not available");
        break;
    case ResetAddressAction:
        resetAddress();
        break;
    case CloneWireloopAction: {
        // The address is read before the dialog opens, and that value is what the clone reply
        // reports.
        const quint8 wireloop = address();
        CloneWireloopDialog dialog(wireloop, itemTypeName());
        if (UiSeams::execDialog(&dialog) != QDialog::Accepted || !self)
            return;
        const int count = dialog.count();
        emit sendPacket(packetBytes({CLONE_DEV, deviceId(), quint8(count)}), [self, wireloop, count](const Packet &reply) {
            // After the item is gone, the callback still returns true for the clone ack or error
            // and false for anything else.
            if (!self)
                return packetTypeOf(reply) == CLONE_DEV_ACK || packetTypeOf(reply) == CLONE_DEV_ERR;
            return self->cloneReply(reply, wireloop, count);
        });
        break;
    }
    default:
        break;
    }
}

// Returns true for the clone ack or error. The ack also emits updated and addressReseted so
// listeners reread the item.
bool DeviceItem::cloneReply(const Packet &reply, quint8 wireloopAddress, int count)
{
    switch (packetTypeOf(reply)) {
    case CLONE_DEV_ACK:
        qDebug().noquote() << QStringLiteral("Clone OK %1+%2").arg(wireloopAddress).arg(count);
        emit updated(this);
        emit addressReseted(this);
        return true;
    case CLONE_DEV_ERR:
        Notices::tell(QMessageBox::Warning, tr("Wireloop clone error"), tr("Wireloop clone error"));
        return true;
    default:
        // An unexpected type still shows a warning but returns false.
        Notices::tell(QMessageBox::Warning, tr("Comand CLONE_DEV not handled"), tr("Wireloop clone error"));
        return false;
    }
}
