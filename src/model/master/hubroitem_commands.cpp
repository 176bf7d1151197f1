// The master's own commands: each is one packet through sendPacket, its
// callback handles the answer.

#include "hubroitem.h"

#include "appglobals.h"
#include "commandreport.h"
#include "hubrostatus.h"
#include "listchoice.h"
#include "notices.h"
#include "passworddialog.h"
#include "qtpropertymanager.h"
#include "settings.h"
#include "settingsresetprocess.h"
#include "statusfeed.h"

#include <QDateTime>
#include <QDebug>
#include <QDialogButtonBox>
#include <QMessageBox>

#include <utility>

namespace {

// Reconnect delay handed to reboot() after a channel-group change or a confirmed restart question;
// reboot() passes it on with restarted(), and its log shows it as 20000 / 1000 = 20 seconds.
constexpr int RestartReconnectMs = 20000;

// The callback of a request whose answer only has to be of one type.
ResponseCb accepting(PacketType type)
{
    // Used where the answer only needs to be the expected type: the device-update mode requests
    // and the debug-mode request, which expects an answer of the request's own type.
    return matchPacketType(type);
}

// Every settings change in this file is followed by this call, so a change is written out before
// the next answer or dialog can read it.
void syncSettings()
{
    appSettings.sync();
}

} // namespace

// The wrapper gives the link false when the item is gone or no callback was given, so such an
// answer is not taken; otherwise it gives the link the callback's own result.
void HubroItem::send(const QByteArray &packet, ResponseCb cb)
{
    // The item may be replaced (deleteLater) while an answer is still on its way.
    const QPointer<HubroItem> self(this);
    emit sendPacket(packet, [self, cb](const Packet &reply) { return self && cb && cb(reply); });
}

// The target sends through send(), so its answers get the same guard; when the item is gone before
// a step goes out, the step's request is dropped. Only the channel scan and channel group commands
// use this road; the other report commands pass just the item as their target.
CommandReport *HubroItem::runCommand(const QString &command, const QList<CommandReport::Step> &steps)
{
    const QPointer<HubroItem> self(this);
    const CommandReport::Target target{this, shownName(), [self](const QByteArray &request, const ResponseCb &cb) {
                                           if (self)
                                               self->send(request, cb);
                                       }};
    return CommandReport::run(command, target, steps);
}

// ---------------------------------------------------------------- status and headers

void HubroItem::requestStatus()
{
    // Each refresh goes out with this callback; accepted and refused answers are both handled in
    // onStatusAnswer.
    send(plainRequest(PT_HUBRO_INFO), [this](const Packet &reply) { return onStatusAnswer(reply); });
}

// Any other answer type goes to onStatusRefused and is not taken. An acknowledgement is taken even
// when it is too short to decode, so the link does not treat it as a stray answer. In that case
// the last record stays and no signal is sent.
bool HubroItem::onStatusAnswer(const Packet &reply)
{
    const quint8 type = packetTypeOf(reply);
    if (type != PT_HUBRO_INFO_ACK) {
        onStatusRefused(reply);
        return false;
    }
    // Cleared on each accepted status, so the next update answer is logged again.
    m_statusUpdating = false;
    if (m_statusRefused) {
        m_statusRefused = false;
        Notices::withdraw(QString::fromLatin1(StatusRefusedKey));
        qInfo().noquote() << QStringLiteral("The master reports its status again");
    }
    // The length check depends on the link kind: with a check byte (serial, wired bus) the
    // trailing byte is not counted as record data.
    const std::optional<hubroInfo_t> record =
        HubroStatus::recordFromStatusAnswer(reply.data, m_info.bDevType, hasCheckByte());
    if (!record) {
        qWarning().noquote() << QStringLiteral("Status answer of %1 bytes is too short; the last record is kept")
                                    .arg(replySize(reply));
        return true;
    }
    // The record is taken first, so that every listener of hubroInfoUpdated, including a waiting
    // configuration reset, reads the new values from m_info.
    updateHubroItem(*record);
    emit hubroInfoUpdated();
    return true;
}

void HubroItem::onStatusRefused(const Packet &answer)
{
    const quint8 reply = packetTypeOf(answer);
    // A configuration reset waits for a fresh status: without one it goes
    // back to the login, as when it is not confirmed.
    if (disconnect(this, &HubroItem::hubroInfoUpdated, this, &HubroItem::onResetStatusArrived)) {
        m_busy = false;
        // Deferred to the next event-loop turn so the password dialog does not open inside the
        // answer's callback; it is skipped if the connection began closing meanwhile.
        QTimer::singleShot(0, this, [this] {
            if (!m_connectionClosing)
                loginWithPassword();
        });
    }
    // Busy with its own firmware update, which its update packets follow:
    // not a refusal. Said once a run.
    if (isCoreUpdatePacket(reply) || isUploadBusyPacket(reply)) {
        // std::exchange returns the old flag, so only the first update answer after an accepted
        // status is logged; later ones stay silent until onStatusAnswer clears the flag.
        if (!std::exchange(m_statusUpdating, true))
            qInfo().noquote() << QStringLiteral("The master updates its firmware; its status is read again later:")
                              << packetTypeName(reply);
        // Its own update's packets; the upload mode's counts are our upload's.
        if (isCoreUpdatePacket(reply))
            emit updateAnswered(answer);
        return;
    }
    // Its update failed: no refusal either; the connection tells it, once an attempt.
    if (isCoreUpdateError(reply)) {
        // Shares the flag with the update case above, so a run of failure answers logs once.
        // updateFailureAnswered is still emitted on each one.
        if (!std::exchange(m_statusUpdating, true))
            qInfo().noquote() << QStringLiteral("The master answers its status request with its update's failure:")
                              << packetTypeName(reply);
        emit updateFailureAnswered(reply);
        return;
    }
    // Told once while the master goes on refusing.
    if (m_statusRefused)
        return;
    m_statusRefused = true;
    qWarning().noquote() << QStringLiteral("Status request refused:") << packetTypeName(reply);
    Notices::tell(QMessageBox::Warning,
                  tr("The master refuses to report its status (%1).").arg(CommandReport::refusalText(reply)),
                  tr("Master status"), tr("The values shown are those of its last report."),
                  QString::fromLatin1(StatusRefusedKey));
}

// Only answers of a refusal type are logged, and only the first time for each request name. For
// example, two clock settings both refused give one log line. Other unexpected answers are not
// logged. It always returns false, and callers return that as "answer not taken".
bool HubroItem::optionalRefused(const char *what, const Packet &reply)
{
    const quint8 type = packetTypeOf(reply);
    const QString request = QString::fromLatin1(what);
    if (isRefusal(type) && !m_refusedOptional.contains(request)) {
        m_refusedOptional << request;
        qInfo().noquote() << QStringLiteral("The master refused the %1 request (%2); left out")
                                 .arg(request, QString::fromLatin1(packetTypeName(type)));
    }
    return false;
}

// reconnectTimeout is in milliseconds. Only a PT_REBOOT_ACK emits restarted(); any other answer is
// logged and not taken, and no reconnect is announced.
void HubroItem::reboot(int reconnectTimeout)
{
    qDebug().noquote() << QStringLiteral("send PT_REBOOT reconnectTimeout =") << reconnectTimeout;
    send(plainRequest(PT_REBOOT), [this, reconnectTimeout](const Packet &reply) {
        if (packetTypeOf(reply) != PT_REBOOT_ACK) {
            qWarning().noquote() << QStringLiteral("PT_REBOOT failed");
            return false;
        }
        qDebug().noquote() << QStringLiteral("Reconnect after %1 seconds").arg(reconnectTimeout / 1000);
        emit restarted(reconnectTimeout);
        return true;
    });
}

// The step waits for PT_KEYBOARD_LOCK_ACK. Its answer handler checks the item through a QPointer,
// because the report can outlive the item.
CommandReport *HubroItem::setKeyboardLock(bool lock)
{
    CommandReport::Step step =
        CommandReport::Step::direct(QString(), MasterRequest::keyboardLock(lock), PT_KEYBOARD_LOCK_ACK);
    const QPointer<HubroItem> self(this);
    step.answered = [self, lock](const Packet &reply) {
        const quint8 type = packetTypeOf(reply);
        if (type != PT_KEYBOARD_LOCK_ACK) {
            qWarning().noquote() << QStringLiteral("Keyboard toggle error. Packet type %1").arg(type);
            return;
        }
        // Read from byte 1 only for the log line. The kept flag and the signal below follow the
        // state that was asked for, not this byte.
        const bool locked = self && self->replySize(reply) > 1 && reply.data.at(1) == 0;
        qDebug().noquote() << QStringLiteral("Keyboard %1").arg(locked ? QStringLiteral("locked")
                                                                       : QStringLiteral("unlocked"));
        // The acknowledgement confirms the state asked for.
        if (self && self->isKeyboardLocked() != lock) {
            self->m_info.Options.fKbdLock = lock ? 1 : 0;
            emit self->keyboardLockChanged(lock);
        }
    };
    return CommandReport::run(lock ? tr("Lock keyboard") : tr("Unlock keyboard"), {this}, {step});
}

CommandReport *HubroItem::clearLog()
{
    // Older masters clear their log through an EEPROM write and answer with its acknowledgement;
    // newer ones have a dedicated log-clear request. The answer type expected below follows the
    // same choice.
    const bool older = HubroStatus::isOlderMaster(m_info);
    const PacketType answer = older ? PT_HUBRO_EEPROM_WRITE_ACK : PT_LOG_CLEAR_ACK;
    CommandReport::Step step = CommandReport::Step::direct(
        QString(), older ? MasterRequest::clearOlderLog() : plainRequest(PT_LOG_CLEAR), answer);
    const QPointer<HubroItem> self(this);
    step.answered = [self, answer](const Packet &reply) {
        if (self && packetTypeOf(reply) == answer)
            emit self->logCleared();
    };
    return CommandReport::run(tr("Clear error logs"), {this}, {step});
}

void HubroItem::setClock()
{
    // Sends the current Unix time in seconds, cut to 32 bits. A master without the clock command
    // refuses it, and the refusal is logged once through optionalRefused.
    send(MasterRequest::timeSet(quint32(QDateTime::currentSecsSinceEpoch())), [this](const Packet &reply) {
        return packetTypeOf(reply) == PT_USB_TIME_SET_ACK || optionalRefused("clock setting", reply);
    });
}

void HubroItem::requestCurrentStatus()
{
    // Byte 1 of the acknowledgement gives the state of a firmware transfer. For the busy state,
    // byte 2 is passed on as the address being updated. An acknowledgement shorter than 2 bytes is
    // taken silently.
    send(plainRequest(PT_CURRENT_STATUS_REQ), [this](const Packet &reply) {
        if (packetTypeOf(reply) != PT_CURRENT_STATUS_ACK)
            return optionalRefused("current status", reply);
        const int size = replySize(reply);
        if (size < 2)
            return true;
        switch (quint8(reply.data.at(1))) {
        case PT_FW_UPLOAD_TIMEOUT:
            emit uploadTimeout();
            break;
        case PT_FW_UPDATE_BUSY:
            // A busy answer without the third byte emits nothing, so no address is made up.
            if (size >= 3)
                emit updateInProgress(quint8(reply.data.at(2)));
            break;
        case PT_FW_UPDATE_TIMEOUT:
            emit updateTimeout();
            break;
        default:
            break;
        }
        return true;
    });
}

// Starts the chain at slot 0; each answer asks for the next slot in onFirmwareHeaderAnswer. For an
// item loaded from a file nothing is asked.
void HubroItem::readUploadedFirmwareHeaders()
{
    if (!isOnline())
        return;
    requestFirmwareHeader(0);
}

// slot must be 0 to 3, the size of m_firmwareHeaders. A kept header shorter than
// FirmwareHeaderSize is replaced by zeros. Its first two bytes are zeroed while the request is
// out.
void HubroItem::requestFirmwareHeader(int slot)
{
    QByteArray &header = m_firmwareHeaders[size_t(slot)];
    if (header.size() < FirmwareHeaderSize)
        header = QByteArray(FirmwareHeaderSize, '\0');
    header[0] = 0;
    header[1] = 0;
    send(MasterRequest::firmwareHeader(slot),
         [this, slot](const Packet &reply) { return onFirmwareHeaderAnswer(slot, reply); });
}

bool HubroItem::onFirmwareHeaderAnswer(int slot, const Packet &reply)
{
    // Refused, the rows stay empty and no further slot is asked.
    if (packetTypeOf(reply) != PT_FW_READ_HEADER_ACK)
        return optionalRefused("firmware header", reply);
    const QByteArray header = firmwareHeaderFromAnswer(reply.data, replySize(reply));
    m_firmwareHeaders[size_t(slot)] = header;

    QString text;
    // An empty header leaves the text empty, which clears the row.
    if (!isEmptyFirmwareHeader(header)) {
        const QString firmware = HubroStatus::versionText(firmwareHeaderFirmware(header));
        const QString time = firmwareHeaderTimeText(header);
        switch (slot) {
        case 0:
            // Slot 0 reads "version (time)". Slot 2, the uploaded image, reads "device type -
            // version (time)". Slots 1 and 3 also show the hardware version: "version, hardware
            // (time)".
            text = QStringLiteral("%1 (%2)").arg(firmware, time);
            break;
        case 2:
            text = QStringLiteral("%3 - %1 (%2)").arg(firmware, time, deviceTypeName(firmwareHeaderDeviceType(header)));
            break;
        default:
            text = QStringLiteral("%1, %2 (%3)")
                       .arg(firmware, HubroStatus::versionText(firmwareHeaderHardware(header)), time);
            break;
        }
    }
    // Slot 0 maps to the radio backup row, 1 to the core backup row, 2 to the uploaded-firmware
    // row, and any other slot to the base core row.
    QtProperty *row = slot == 0 ? m_propBackupRadio
        : slot == 1             ? m_propBackupCore
        : slot == 2             ? m_propUploadedFirmware
                                : m_propBaseCore;
    // A master viewed from a file shows these rows empty even when a header was kept.
    m_stringManager->setValue(row, isViewingMode() ? QString() : text);

    // Slots in the order 0, 1, 3, 2.
    switch (slot) {
    case 0:
        requestFirmwareHeader(1);
        break;
    case 1:
        requestFirmwareHeader(3);
        break;
    case 3:
        requestFirmwareHeader(2);
        break;
    default:
        emit firmwareHeadersUpdated();
        break;
    }
    return true;
}

void HubroItem::mk1HeaderRead()
{
    // Byte 0xFF goes with the read request. An acknowledgement starts the polling after
    // timings().mk1Ping ms (300 by default). A try-again-later answer is taken, but no new read is
    // scheduled here.
    send(MasterRequest::withByte(PT_HEADER_FIRMWARE_READ_REQ, 0xFF), [this](const Packet &reply) {
        switch (packetTypeOf(reply)) {
        case PT_HEADER_FIRMWARE_READ_ACK:
            QTimer::singleShot(timings().mk1Ping, this, &HubroItem::mk1HeaderPing);
            return true;
        case PT_TRY_AGAIN_LATER:
            qDebug().noquote() << QStringLiteral("Interface is busy");
            return true;
        default:
            return optionalRefused("radio firmware header", reply);
        }
    });
}

void HubroItem::mk1HeaderPing()
{
    // Polling runs only while the upload timer is active, so stopUploadTimer() also ends the
    // header reading at the next ping.
    if (!m_uploadTimer.isActive())
        return;
    send(MasterRequest::withByte(PT_HEADER_FIRMWARE_READ_PING, 0xFF), [this](const Packet &reply) {
        switch (packetTypeOf(reply)) {
        case PT_HEADER_FIRMWARE_READ_RECEIVED:
            // The piece passed on is the answer minus its type byte: replySize() - 1 bytes from
            // offset 1, so a trailing check byte is left out.
            mk1HeaderReceived(reply.data.mid(1, replySize(reply) - 1));
            return true;
        case PT_HEADER_FIRMWARE_READ_BUSY:
        case PT_HEADER_FIRMWARE_READ_ERROR:
            qWarning().noquote() << QStringLiteral("Failed to read MK1 header or firmware is outdated");
            return true;
        default:
            return optionalRefused("radio firmware header", reply);
        }
    });
}

void HubroItem::mk1HeaderReceived(const QByteArray &response)
{
    // The piece layout differs for older masters. A piece that cannot be decoded is dropped and
    // ends the polling, because no further ping is scheduled.
    const std::optional<Mk1Piece> piece = mk1PieceFromResponse(response, HubroStatus::isOlderMaster(m_info));
    if (!piece)
        return;
    // A piece at offset 0 starts a new header, and so does a buffer of the wrong size; otherwise
    // the pieces are written into the same zero-filled buffer at their offsets.
    if (piece->offset == 0 || m_mk1Header.size() != Mk1HeaderSize)
        m_mk1Header = QByteArray(Mk1HeaderSize, '\0');
    m_mk1Header.replace(piece->offset, piece->data.size(), piece->data);

    const int end = piece->offset + piece->data.size();
    // Once the pieces reach byte 64, the header is decoded and shown. Every later piece decodes it
    // again. For example, 32-byte pieces at offsets 0 and 32 give end = 64 and the first decode.
    if (end >= 64) {
        const Mk1Header header = decodeMk1Header(m_mk1Header);
        m_buildNumber = header.buildNumber;
        m_radioFirmwareText = mk1HeaderText(header);
        m_stringManager->setValue(m_propRadioFirmware, m_radioFirmwareText);
    }
    // The next ping is asked for only until the pieces cover Mk1HeaderSize bytes.
    if (end < Mk1HeaderSize)
        QTimer::singleShot(timings().mk1Ping, this, &HubroItem::mk1HeaderPing);
}

// ---------------------------------------------------------------- nearby masters

void HubroItem::startNearbyMasterDetection()
{
    switchNearbyDetection(true);
}

void HubroItem::stopNearbyMasterDetection()
{
    switchNearbyDetection(false);
}

void HubroItem::switchNearbyDetection(bool on)
{
    // Both requests carry a 0x00 byte. The expected acknowledgement is chosen with the request, so
    // a start answered by a stop acknowledgement counts as a failure.
    const PacketType request = on ? PT_NEARBY_HUBRO_INFO_READ_START : PT_NEARBY_HUBRO_INFO_READ_STOP;
    const quint8 ack = on ? PT_NEARBY_HUBRO_INFO_READ_START_ACK : PT_NEARBY_HUBRO_INFO_READ_STOP_ACK;
    send(MasterRequest::withByte(request, 0x00), [this, on, ack](const Packet &reply) {
        if (packetTypeOf(reply) != ack) {
            const QString text =
                on ? tr("Failed to start nearby hubro detection") : tr("Failed to stop nearby hubro detection");
            // On failure the timer is left as it was, so isNearbyDetectionActive() keeps its
            // earlier answer.
            Notices::tell(QMessageBox::Warning, text, tr("Fail"));
            return false;
        }
        if (on) {
            emit nearbyMasterDetectionStarted();
            // The timer running is what isNearbyDetectionActive() reports. It starts only after
            // the master's acknowledgement, with timings().nearby (1000 ms by default).
            m_nearbyTimer.setInterval(timings().nearby);
            m_nearbyTimer.start();
        } else {
            emit nearbyMasterDetectionStopped();
            m_nearbyTimer.stop();
        }
        return true;
    });
}

void HubroItem::requestNearbyInfo()
{
    send(plainRequest(PT_NEARBY_HUBRO_INFO_READ), [this](const Packet &reply) {
        if (packetTypeOf(reply) != PT_NEARBY_HUBRO_INFO_ACK)
            return false;
        // The info is built with the current channel and the local time of the answer. An answer
        // with serial 0 is taken but emits no signal.
        const std::optional<NearbyMasterInfo> info = nearbyMasterInfoFromAnswer(
            reply.data, replySize(reply), currentChannel(), QDateTime::currentDateTime());
        if (!info)
            qWarning().noquote() << QStringLiteral("Nearby master answer of %1 bytes ignored").arg(replySize(reply));
        else if (info->serial != 0)
            emit nearbyMasterInfoUpdated(*info);
        return true;
    });
}

// ---------------------------------------------------------------- radio modes

CommandReport *HubroItem::startChannelScan()
{
    // Runs through runCommand, so a late answer after the item is gone is not taken.
    CommandReport::Step step = CommandReport::Step::direct(QString(), plainRequest(PT_USB_CHANNEL_SCAN_ENABLE),
                                                           PT_USB_CHANNEL_SCAN_ENABLE_ACK);
    const QPointer<HubroItem> self(this);
    // The scan's waiting window opens on the master's acceptance only.
    step.answered = [self](const Packet &reply) {
        if (!self || packetTypeOf(reply) != PT_USB_CHANNEL_SCAN_ENABLE_ACK)
            return;
        // The kept radio mode is set to 2 on acceptance, ahead of the next status record, which
        // replaces it.
        self->m_info.Options.btfRFMode = 2;
        emit self->channelScanStarted();
    };
    return runCommand(tr("Channel scan"), {step});
}

CommandReport *HubroItem::stopChannelScan()
{
    CommandReport::Step step = CommandReport::Step::direct(QString(), plainRequest(PT_USB_CHANNEL_SCAN_DISABLE),
                                                           PT_USB_CHANNEL_SCAN_DISABLE_ACK);
    const QPointer<HubroItem> self(this);
    // Only the signal: the kept radio mode is left for the next status record to update.
    step.answered = [self](const Packet &reply) {
        if (self && packetTypeOf(reply) == PT_USB_CHANNEL_SCAN_DISABLE_ACK)
            emit self->channelScanFinished();
    };
    return runCommand(tr("Stop channel scan"), {step});
}

CommandReport *HubroItem::toggleConfigurationMode(bool enable)
{
    // No room for another device: nothing is sent and the caller gets null. This happens once the
    // connected count equals maxDeviceCount(); it applies only to enabling, and disabling is
    // always sent.
    if (enable && m_connectedDevices >= maxDeviceCount()) {
        Notices::tell(QMessageBox::Warning, tr("The device address space is full"), tr("Warning!"),
                      tr("Сonfiguration denied"));
        return nullptr;
    }
    CommandReport::Step step = CommandReport::Step::direct(
        QString(), plainRequest(enable ? PT_USB_CONFIG_ENABLE : PT_USB_CONFIG_DISABLE),
        enable ? PT_USB_CONFIG_ENABLE_ACK : PT_USB_CONFIG_DISABLE_ACK);
    // Lets the report name this refusal in its own words, instead of counting it as an unexpected
    // answer.
    step.refusals = {{PT_USB_CONFIG_ENABLE_ERROR, tr("it could not switch to configuration mode")}};
    const QPointer<HubroItem> self(this);
    step.answered = [self](const Packet &reply) {
        if (!self)
            return;
        // The enable and disable acknowledgements update both the radio mode and the configuration
        // flag. The error answer keeps them, yet still emits updated and configStateChanged with
        // the unchanged mode. Other answers emit nothing.
        switch (packetTypeOf(reply)) {
        case PT_USB_CONFIG_ENABLE_ACK:
            self->m_info.Options.btfRFMode = 1;
            self->m_configurationMode = 1;
            break;
        case PT_USB_CONFIG_DISABLE_ACK:
            self->m_configurationMode = 0;
            self->m_info.Options.btfRFMode = 0;
            break;
        case PT_USB_CONFIG_ENABLE_ERROR:
            // Beside the command's answer in the status bar.
            Notices::tell(QMessageBox::Warning, tr("Failed to enable configuration mode"), tr("Error"));
            break;
        default:
            // Refused: the mode stays as it was.
            return;
        }
        emit self->updated(self);
        emit self->configStateChanged(self->m_configurationMode);
    };
    return CommandReport::run(enable ? tr("Enable config") : tr("Disable config"), {this}, {step});
}

void HubroItem::enableTechRun()
{
    // Checked against the kept record, so a master whose last status shows test-run mode 1 gets no
    // request. The answer is only logged, and the record changes with the next status.
    if (m_info.bTestRunMode == 1) {
        qDebug().noquote() << QStringLiteral("Techrun already enabled");
        return;
    }
    send(MasterRequest::withByte(PT_USB_SET_HUBRO_MODE, 0x01), [](const Packet &reply) {
        if (packetTypeOf(reply) != PT_USB_SET_HUBRO_MODE_ACK) {
            qDebug().noquote() << QStringLiteral("Techrun mode FAILED on Zentar-HUBRO");
            return false;
        }
        qDebug().noquote() << QStringLiteral("Techrun mode run on Zentar-HUBRO");
        return true;
    });
}

// ---------------------------------------------------------------- new-device filters

void HubroItem::resetConfigFilter()
{
    // Every answer is taken. Only an acknowledgement is logged, and a refusal says nothing.
    send(MasterRequest::configFilterReset(), [](const Packet &reply) {
        if (packetTypeOf(reply) == PT_USB_CONFIG_SET_FILTER_ACK)
            qDebug().noquote() << QStringLiteral("PT_USB_CONFIG_SET_FILTER resetConfigFilter");
        return true;
    });
}

// Anything but the filter acknowledgement counts as unsupported, shows a critical notice, and
// returns true, so the callers below do not take the answer.
bool HubroItem::filterRefused(const Packet &reply)
{
    if (packetTypeOf(reply) == PT_USB_CONFIG_SET_FILTER_ACK)
        return false;
    Notices::tell(QMessageBox::Critical, tr("Serial number filtering is not supported on this %1").arg(itemTypeName()),
                  tr("Error"));
    return true;
}

void HubroItem::setConfigFilterDevType(int devType)
{
    // The type filter keeps the serial filter last stored by setConfigFilterSerial, or 0. The RSSI
    // threshold is sent only when its option is on: by default -60, and otherwise 0. It is cast to
    // qint8, so it must lie within -128 to 127.
    const quint32 serial = appSettings.value(QLatin1String(SettingsKey::SerialNumberFilter), 0).toUInt();
    const int rssi = appSettings.value(QLatin1String(SettingsKey::FilterRSSI), false).toBool()
        ? appSettings.value(QLatin1String(SettingsKey::FilterRSSIValue), -60).toInt()
        : 0;
    send(MasterRequest::configFilterDevType(serial, quint8(devType), qint8(rssi)),
         [this, serial, devType, rssi](const Packet &reply) {
             if (filterRefused(reply))
                 return false;
             qDebug().noquote() << QStringLiteral("Filter by type PT_USB_CONFIG_SET_FILTER serial=%1 type=%2 RSSI=%3")
                                       .arg(serial)
                                       .arg(devType)
                                       .arg(rssi);
             return true;
         });
}

void HubroItem::setConfigFilterSerial(quint32 serialNumber)
{
    // The type goes along only when the type filter option is on; otherwise 0 is sent.
    const int devType = appSettings.value(QLatin1String(SettingsKey::TypeFilter), false).toBool()
        ? appSettings.value(QLatin1String(SettingsKey::DeviceTypeFilter), 0).toInt()
        : 0;
    send(MasterRequest::configFilterSerial(serialNumber, quint8(devType)),
         [this, serialNumber, devType](const Packet &reply) {
             if (filterRefused(reply))
                 return false;
             qDebug().noquote() << QStringLiteral("Filter by serial PT_USB_CONFIG_SET_FILTER serial=%1 type=%2")
                                       .arg(serialNumber)
                                       .arg(devType);
             // Stored only after the master accepted it, so setConfigFilterDevType later sends a
             // serial the master actually took.
             appSettings.setValue(QLatin1String(SettingsKey::SerialNumberFilter), serialNumber);
             syncSettings();
             return true;
         });
}

// ---------------------------------------------------------------- device updates, flash, debug

void HubroItem::sendDeviceUpdateStart(bool fast)
{
    // Fast mode sends 40 for device type 0 and 10 for any other type; normal mode sends 100, the
    // same value as sendDeviceUpdateEnd.
    const quint16 value = fast ? (deviceType() == 0 ? 40 : 10) : 100;
    send(MasterRequest::deviceUpdateMode(value), accepting(PT_DEVICE_SEND_DATA_ACK));
}

void HubroItem::sendDeviceUpdateEnd()
{
    send(MasterRequest::deviceUpdateMode(100), accepting(PT_DEVICE_SEND_DATA_ACK));
}

void HubroItem::eraseFlash()
{
    send(plainRequest(PT_FW_UPLOAD_ERASE_FLASH), [this](const Packet &reply) {
        // flashErasingStarted is emitted for every answer, with false when it is not the erase
        // acknowledgement.
        const bool ok = packetTypeOf(reply) == PT_FW_UPLOAD_ERASE_FLASH_ACK;
        emit flashErasingStarted(ok);
        return ok;
    });
}

void HubroItem::enableDebugMode()
{
    send(plainRequest(PT_USB_DEBUG_MODE_ON), accepting(PT_USB_DEBUG_MODE_ON));
}

// ---------------------------------------------------------------- channel group

void HubroItem::setChannelGroup()
{
    // channelGroup() indexes the four names below, so it must lie in 0 to 3. The current entry
    // gets " (Current)" as a suffix, while names keeps the plain text for the message.
    const int current = channelGroup();
    const QStringList names{tr("Default"), tr("Group 1"), tr("Group 2"), tr("Group 3")};
    QStringList groups = names;
    groups[current] += tr(" (Current)");

    const QString command = tr("Set channel group");
    const QPointer<HubroItem> self(this);
    // The padding widens the dialog.
    const int chosen = askListChoice(command, tr("Select channel group:") + QString(40, QLatin1Char(' ')), groups,
                                     current);
    // The choice dialog returns only after the user answers, and the item may be deleted
    // meanwhile; a negative result means the choice was cancelled.
    if (!self || chosen < 0)
        return;
    if (chosen == current) {
        // Confirmed as it was: nothing to send, and said so.
        StatusFeed::tell(
            tr("%1: %2 already uses the group \"%3\", nothing was sent").arg(command, shownName(), names.value(chosen)));
        return;
    }
    // Checked only now, so a choice made while the connection began closing sends nothing.
    if (refusedWhileClosing(command))
        return;
    // The group, then the first channel of its list; the restart applies both.
    const int channel = HubroStatus::groupChannels(chosen).value(0);
    CommandReport::Step group = CommandReport::Step::direct(
        tr("the channel group"), MasterRequest::withByte(PT_USB_CHANNEL_GROUP_SET, quint8(chosen)),
        PT_USB_CHANNEL_GROUP_SET_ACK);
    // Group acknowledged: listeners learn the new channel as fixed, neither automatic nor dynamic.
    // Any other answer shows the failure notice.
    group.answered = [self, channel](const Packet &reply) {
        if (!self)
            return;
        if (packetTypeOf(reply) == PT_USB_CHANNEL_GROUP_SET_ACK)
            emit self->channelChanged(channel, false, false);
        else
            self->tellChannelGroupFailed();
    };
    CommandReport::Step set = CommandReport::Step::direct(
        tr("the channel"), MasterRequest::channelSet(0, quint8(channel)), PT_USB_CHANNEL_SET_ACK);
    set.answered = [self](const Packet &reply) {
        if (self)
            self->onGroupChannelAnswer(reply);
    };
    // The report's result is not kept; its steps' answer handlers do the rest.
    runCommand(command, {group, set});
}

void HubroItem::tellChannelGroupFailed()
{
    // Beside the command's answer in the status bar.
    Notices::tell(QMessageBox::Warning, tr("Failed to change channel group. Try to restart the device."),
                  tr("Error"));
}

void HubroItem::onGroupChannelAnswer(const Packet &reply)
{
    // Anything but the channel acknowledgement counts as a failed group change, and no restart is
    // asked for.
    if (packetTypeOf(reply) != PT_USB_CHANNEL_SET_ACK) {
        tellChannelGroupFailed();
        return;
    }
    // The notice stands while the master restarts.
    Notices::tell(QMessageBox::Information,
                  tr("Channel group was set. The device will restart to apply the new settings. All devices will be "
                     "lost and will need to be reconfigured."),
                  tr("Restart required!"));
    // The restart is sent without asking, with the 20-second reconnect delay.
    reboot(RestartReconnectMs);
}

// ---------------------------------------------------------------- password

void HubroItem::loginWithPassword()
{
    const QString hasPasswordKey = QLatin1String(SettingsKey::HasPassword);
    const QString serialKey = QLatin1String(SettingsKey::Serial);
    // A HasPassword flag that is stored and false is used once: it is removed either way. When the
    // stored serial is this master's, the password is removed with hash 0, so no new password is
    // set and no dialog opens.
    if (appSettings.contains(hasPasswordKey) && !appSettings.value(hasPasswordKey, false).toBool()) {
        const bool sameMaster = appSettings.contains(serialKey)
            && appSettings.value(serialKey).toUInt() == m_info.dwSerialId;
        appSettings.remove(hasPasswordKey);
        syncSettings();
        // The flag tells of the master whose configuration was saved last; for
        // another master the password is asked as usual.
        if (sameMaster) {
            removePassword(0);
            return;
        }
    }

    // Closes with the item, and as the connection closes (onConnectionClosing);
    // the answer finds the link as it is then.
    m_passwordDialog = askPasswordLater(this, [this](const PasswordAnswer &answer) { onPasswordAnswer(answer); });
}

void HubroItem::onPasswordAnswer(const PasswordAnswer &answer)
{
    // Reset starts the configuration reset; any other non-Ok button leaves the master.
    if (answer.button != QDialogButtonBox::Ok) {
        resetOrLeave(answer.button == QDialogButtonBox::Reset);
        return;
    }
    // The link may have gone while the dialog was open.
    if (refusedWhileClosing(tr("Log in")))
        return;
    const quint64 hash = answer.hash;
    send(MasterRequest::login(hash), [this, hash](const Packet &reply) { return onLoginAnswer(hash, reply); });
}

void HubroItem::resetOrLeave(bool reset)
{
    if (reset) {
        if (!refusedWhileClosing(tr("Device configuration reset")))
            startConfigurationReset();
    } else if (!m_connectionClosing) { // a closing connection goes by itself
        emit masterDisconnect();
    }
}

bool HubroItem::onLoginAnswer(quint64 hash, const Packet &reply)
{
    switch (packetTypeOf(reply)) {
    case PT_PASSWORD_LOGIN_OK:
        // The accepted hash is stored as Ull, so a later failed login can tell whether this stored
        // hash itself was refused. connected() comes before loginSuccessfull().
        appSettings.remove(QLatin1String(SettingsKey::HasPassword));
        appSettings.setValue(QLatin1String(SettingsKey::Ull), qulonglong(hash));
        syncSettings();
        qDebug().noquote() << QStringLiteral("LOGIN_OK: The hash updated");
        emit connected();
        emit loginSuccessfull();
        return true;
    case PT_PASSWORD_LOGIN_FAIL: {
        const quint64 stored = appSettings.value(QLatin1String(SettingsKey::Ull), 0).toULongLong();
        qDebug().noquote() << QStringLiteral("Login failed. (ull == hash) is %1").arg(stored == hash ? 1 : 0);
        // Refused hash equal to the stored one: the stored hash no longer works, so
        // onStoredHashRefused handles it. Otherwise the user typed a wrong password and is asked
        // again.
        if (stored == hash)
            onStoredHashRefused(hash);
        else
            askAfterWrongPassword();
        return true;
    }
    default: {
        // Not logged in, nothing else goes: the connection ends, and says why.
        const quint8 type = packetTypeOf(reply);
        qWarning().noquote() << QStringLiteral("Login refused:") << packetTypeName(type);
        emit connectRefused(tr("The master refused the login (%1): it cannot be used.")
                                .arg(CommandReport::refusalText(type)));
        // Not taken, and the connection is told it cannot go on.
        return false;
    }
    }
}

void HubroItem::onStoredHashRefused(quint64 hash)
{
    const QString serialKey = QLatin1String(SettingsKey::Serial);
    const bool hasSerial = appSettings.contains(serialKey);
    qDebug().noquote() << (hasSerial ? QStringLiteral("Configuration NOT checked")
                                     : QStringLiteral("Configuration checked"));
    if (hasSerial) {
        const quint32 stored = appSettings.value(serialKey).toUInt();
        // Same master as the stored serial: the password is removed and then set again to the same
        // hash. A different serial ends the connection.
        if (stored == m_info.dwSerialId) {
            removePassword(hash);
        } else {
            qWarning().noquote() << QStringLiteral("WRONG SERIAL in setts =") << stored << QStringLiteral("in dev =")
                                 << m_info.dwSerialId;
            emit masterDisconnect();
        }
    } else if (m_connectionType == Bluetooth) {
        removePassword(hash);
    } else {
        emit masterDisconnect();
    }
    // Runs on every path, so the flag never outlives a refused stored hash.
    appSettings.remove(QLatin1String(SettingsKey::HasPassword));
    syncSettings();
}

void HubroItem::askAfterWrongPassword()
{
    // Retry is the default button and Cancel the escape button. Retry reopens the password dialog
    // unless the connection is closing; Reset and Cancel go to resetOrLeave.
    Notices::Question::ask(
        this,
        Notices::question(UiSeams::MessageBoxRequest::Question,
                          tr("If you forgot password, you can reset device configuration.\nWarning! All settings will "
                             "be lost!"),
                          QString(), tr("Incorrect password"),
                          QMessageBox::Retry | QMessageBox::Cancel | QMessageBox::Reset, QMessageBox::Retry,
                          QMessageBox::Cancel),
        [this](int answer) {
            if (answer != QMessageBox::Retry)
                resetOrLeave(answer == QMessageBox::Reset);
            else if (!refusedWhileClosing(tr("Log in")))
                loginWithPassword();
        });
}

void HubroItem::removePassword(quint64 hash)
{
    qWarning().noquote() << QStringLiteral("The password will be removed.");
    send(plainRequest(PT_PASSWORD_REMOVE), [this, hash](const Packet &reply) {
        const bool ok = packetTypeOf(reply) == PT_PASSWORD_REMOVE_ACK;
        if (ok) {
            qDebug().noquote() << QStringLiteral("Password removed successfully");
            // A nonzero hash is set again as a new password right away, without a message; hash 0
            // leaves the master without a password.
            if (hash != 0)
                changePassword(0, hash, false);
        } else {
            Notices::tell(QMessageBox::Warning, tr("Command PT_PASSWORD_REMOVE failed"), tr("Password removing"),
                          CommandReport::refusalText(packetTypeOf(reply)));
        }
        // connected() follows after timings().reconnectedSignal ms (100 by default) even when the
        // removal failed, so the connection goes on either way.
        QTimer::singleShot(timings().reconnectedSignal, this, &HubroItem::connected);
        return ok;
    });
}

void HubroItem::changePassword(quint64 oldHash, quint64 newHash, bool showMessage)
{
    const bool enabled = isPasswordEnabled();
    // A master without a password gets 0 as its old hash, whatever the caller passed.
    if (!enabled)
        oldHash = 0;
    // Removing a password (old nonzero, new 0) requires the old hash to match the stored one;
    // otherwise nothing is sent and removePasswordFailed is emitted.
    if (enabled && oldHash != 0 && newHash == 0) {
        const quint64 stored = appSettings.value(QLatin1String(SettingsKey::Ull), 0).toULongLong();
        if (stored != oldHash) {
            Notices::tell(QMessageBox::Warning, tr("The current password is entered incorrectly"),
                          tr("Password removing"));
            emit removePasswordFailed();
            return;
        }
    }
    // Nothing is sent when both hashes are 0 or when they are equal, so a change to the same
    // password returns quietly.
    if ((oldHash == 0 && newHash == 0) || oldHash == newHash)
        return;

    send(MasterRequest::passwordChange(oldHash, newHash), [this, oldHash, newHash, showMessage](const Packet &reply) {
        switch (packetTypeOf(reply)) {
        case PT_PASSWORD_CHANGE_ACK: {
            // The new hash is stored, or 0 after a removal, so it matches what the master now
            // holds.
            appSettings.setValue(QLatin1String(SettingsKey::Ull), qulonglong(newHash));
            syncSettings();
            emit enableAction(true);
            QString text;
            // The message follows which hash is zero: old set and new 0 reads "removed", old 0 and
            // new set reads "set", anything else reads "changed".
            if (oldHash != 0 && newHash == 0)
                text = tr("Password was removed");
            else if (oldHash == 0 && newHash != 0)
                text = tr("Password was set successfully");
            else
                text = tr("Password was change successfully");
            if (showMessage)
                Notices::tell(QMessageBox::Information, text, tr("Success"));
            return true;
        }
        case PT_PASSWORD_CHANGE_FAIL:
            emit changePasswordFailed();
            return true;
        default:
            return false;
        }
    });
}

// ---------------------------------------------------------------- configuration reset

void HubroItem::startConfigurationReset()
{
    // Busy until the reset's outcome is known. UniqueConnection keeps a repeated start from
    // connecting twice. A refused status undoes both the connection and busy in onStatusRefused.
    m_busy = true;
    connect(this, &HubroItem::hubroInfoUpdated, this, &HubroItem::onResetStatusArrived, Qt::UniqueConnection);
    requestStatus();
}

void HubroItem::onResetStatusArrived()
{
    // Disconnected first, so only the status asked for by startConfigurationReset reaches this
    // slot.
    disconnect(this, &HubroItem::hubroInfoUpdated, this, &HubroItem::onResetStatusArrived);
    // bCaseState 0 means the case is not open, which the reset needs. The user is told so and goes
    // back to the login.
    if (m_info.bCaseState == 0) {
        Notices::tell(QMessageBox::Information,
                      tr("To perform the reset procedure of the device configuration, it is necessary to open the "
                         "case"),
                      tr("Device configuration reset"));
        m_busy = false;
        // Out of the status callback: the password dialog waits for the user.
        QTimer::singleShot(0, this, [this] {
            if (!m_connectionClosing)
                loginWithPassword();
        });
        return;
    }
    Notices::Question::ask(
        this,
        Notices::question(UiSeams::MessageBoxRequest::User,
                          tr("Warning! All settings will be lost!\n\nWill be need to confirm by pressing case button."),
                          tr("Are you sure you want to reset the configuration?"), tr("Device configuration reset"),
                          QMessageBox::Yes | QMessageBox::No),
        [this](int answer) {
            // No, or a connection that began closing, clears busy and returns to the login, unless
            // the connection is closing.
            if (answer != QMessageBox::Yes || refusedWhileClosing(tr("Device configuration reset"))) {
                m_busy = false;
                if (!m_connectionClosing)
                    loginWithPassword();
                return;
            }
            emit settingsResetStarted();
            // The process is a child of the item, so it is deleted with the item; the QPointer
            // reads null after that. Busy stays set from here.
            auto *process = new SettingsResetProcess(this);
            m_settingsReset = process;
            // Signal-to-signal connection: the process's packets leave through the item's own
            // sendPacket, not through send().
            connect(process, &SettingsResetProcess::sendPacket, this, &DeviceItem::sendPacket);
            connect(process, &SettingsResetProcess::restartMaster, this, &HubroItem::reboot);
            connect(process, &SettingsResetProcess::closeConnection, this, &HubroItem::masterDisconnect);
            process->start();
        });
}

// ---------------------------------------------------------------- settings writer

void HubroItem::writeSetting(QtProperty *property)
{
    // Only a user edit reaches this method. Each row is written with its editor's current choice.
    // Rows not listed here send nothing.
    if (property == m_propPowerAdjustment) {
        send(MasterRequest::withByte(PT_HUBRO_POWER_ADJUSTMENT, quint8(m_editEnumManager->value(property))),
             [this](const Packet &reply) { return onSettingAnswer(reply); });
    } else if (property == m_propBluetooth) {
        const int value = m_editEnumManager->value(property);
        // Any choice but 1 over a Bluetooth link would cut the link, so it is confirmed first.
        // Over other links it is written directly.
        if (value != 1 && m_connectionType == Bluetooth) {
            // Edits wait for the answer; a choice not sent goes back to on.
            m_busy = true;
            Notices::Question::ask(
                this,
                Notices::question(UiSeams::MessageBoxRequest::Question,
                                  tr("Are you sure you want to turn off Bluetooth? The wireless connection will "
                                     "be lost"),
                                  QString(), tr("Turning off Bluetooth"), QMessageBox::Yes | QMessageBox::No),
                [this, property, value](int answer) {
                    m_busy = false;
                    if (answer != QMessageBox::Yes || refusedWhileClosing(tr("Turning off Bluetooth"))) {
                        // Declined or too late: the editor goes back to 1 and the tree is
                        // refreshed, so the row matches the master.
                        m_editEnumManager->setValue(property, 1);
                        emit updateProperties(this);
                        return;
                    }
                    writeBluetooth(value);
                });
            return;
        }
        writeBluetooth(value);
    } else if (property == m_propInterval) {
        // The editor's index selects from m_intervals. An index out of range gives -1, and nothing
        // is sent.
        const int seconds = m_intervals.value(m_editEnumManager->value(property), -1);
        if (seconds > 0)
            writeInterval(seconds);
    } else if (property == m_propChannel && !m_channelIsText) {
        // Only the selectable channel row is written, not its text form. The index selects from
        // the current group's channel list, and -1 means no channel is sent.
        const int value = HubroStatus::groupChannels(channelGroup()).value(m_editEnumManager->value(property), -1);
        if (value >= 0)
            writeChannel(value);
    } else if (property == m_propWireloopSupply && m_wireloopSupplyEditable) {
        const int value = m_editEnumManager->value(property);
        // Emitted before the master answers, so listeners see the new mode even if the write is
        // refused.
        emit wireloopPowerModeChanged(value);
        send(MasterRequest::withByte(PT_WIRELOOP_POWER_MODE_SET, quint8(value)),
             [this](const Packet &reply) { return onSettingAnswer(reply); });
    }
}

void HubroItem::writeBluetooth(int value)
{
    // The byte is 1 for every choice but 1, and 0 for choice 1. For example, choice 0 sends 1.
    send(MasterRequest::withByte(PT_BT_DISABLE, value != 1 ? 1 : 0),
         [this](const Packet &reply) { return onSettingAnswer(reply); });
}

void HubroItem::writeInterval(int seconds)
{
    // Listeners learn the new interval before the master answers. The seconds are converted by
    // HubroStatus before sending.
    emit intervalChanged(seconds);
    send(MasterRequest::exchangeInterval(HubroStatus::exchangeIntervalForSeconds(seconds)),
         [this](const Packet &reply) { return onSettingAnswer(reply); });
}

void HubroItem::writeChannel(int value)
{
    emit channelChanged(value, value == HubroStatus::AutoChannel, value == HubroStatus::DynamicChannel);
    quint8 mode = 0;
    int channel = value;
    // Automatic sends mode 1 with the recommended channel, and dynamic sends mode 2 with the
    // current channel, both from the kept record. Any other value is sent as a fixed channel with
    // mode 0.
    if (value == HubroStatus::AutoChannel) {
        mode = 1;
        channel = HubroStatus::recommendedChannel(m_info);
    } else if (value == HubroStatus::DynamicChannel) {
        mode = 2;
        channel = HubroStatus::currentChannel(m_info);
    }
    send(MasterRequest::channelSet(mode, quint8(channel)), [this](const Packet &reply) { return onSettingAnswer(reply); });
}

bool HubroItem::onSettingAnswer(const Packet &reply)
{
    switch (packetTypeOf(reply)) {
    case PT_EXCHANGE_INTERVAL_ACK:
        // A new interval needs a restart, so the user is asked.
        askRestart(tr("Interval change"));
        return true;
    case PT_USB_CHANNEL_SET_ACK:
    case PT_WIRELOOP_POWER_MODE_SET_ACK:
    case PT_HUBRO_POWER_ADJUSTMENT_ACK:
        qDebug().noquote() << QStringLiteral("HUBRO settings saved");
        return true;
    case PT_BT_DISABLE_ACK:
        // Over Bluetooth the acknowledgement means the link is going away, so the connection is
        // closed. Over other links a restart is asked for while the row's choice is not 0.
        if (m_connectionType == Bluetooth)
            emit masterDisconnect();
        else if (m_propBluetooth && m_editEnumManager->value(m_propBluetooth) != 0)
            askRestart(tr("Bluetooth change"));
        return true;
    default:
        // Unknown answers are not taken.
        return false;
    }
}

void HubroItem::askRestart(const QString &title)
{
    // One question at a time, until its answer was acted on.
    if (m_restartQuestionOpen)
        return;
    // The padding widens the question, as does the minimum size set below.
    const QString text = tr("Reboot required") + QString(40, QLatin1Char(' '));
    const QString informative =
        tr("Your settings has been saved. Device should be restarted for settings to take effect. Restart now?");
    UiSeams::MessageBoxRequest request =
        Notices::question(UiSeams::MessageBoxRequest::User, text, informative, title, QMessageBox::Yes | QMessageBox::No);
    request.minimumWidth = 660;
    request.minimumHeight = 520;
    Notices::Question *question = Notices::Question::ask(
        this, request,
        [this](int answer) {
            // Yes restarts with the 20-second reconnect delay unless the connection began closing.
            if (answer == QMessageBox::Yes && !refusedWhileClosing(tr("Restart device")))
                reboot(RestartReconnectMs);
        });
    // No question object was returned, so nothing is kept and the next settings answer may ask
    // again.
    if (!question)
        return;
    // Kept while open: closing the connection withdraws it.
    m_reconnectPrompt = question;
    m_restartQuestionOpen = true;
    connect(question, &QObject::destroyed, this, [this] { m_restartQuestionOpen = false; });
}
