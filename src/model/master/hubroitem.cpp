/*
 * Presents a master as an item of the device tree and keeps its property rows in step with the
 * status record (hubroInfo_t) it is given. The constructor copies the first record, builds the
 * rows and actions, and queues loginStep() for a later turn of the event loop. loginStep() emits
 * connected(), unless a password login comes first, and connected() runs startupStep(), which
 * starts the refresh, upload and clock timers and decodes the first record. After that, every
 * record passes through updateHubroItem(), which emits mode and keyboard-lock changes, fills the
 * rows and may rewrite the exchange interval. The master also builds the configuration exporter or
 * importer for its type and forwards their packets through its own sendPacket.
 */
#include "hubroitem.h"

#include "actionopeners.h"
#include "appglobals.h"
#include "configurationexporter.h"
#include "configurationimporter.h"
#include "devicekit.h"
#include "hubrostatus.h"
#include "commandreport.h"
#include "masterjson.h"
#include "notices.h"
#include "qtpropertymanager.h"
#include "settings.h"
#include "settingsresetprocess.h"
#include "uiseams.h"

#include <QDateTime>
#include <QDebug>
#include <QMessageBox>

#include <cstring>

namespace {

// One function-local static shared by every HubroItem: setTimings() changes the delays of items
// built afterwards, and of startupStep() and clock setting, which read it when they run.
HubroItem::Timings &currentTimings()
{
    static HubroItem::Timings timings;
    return timings;
}

// The device-info record of the master's own row: device number 255 and the
// master's wired address; the rest follows each status record.
deviceInfo_t ownRecord(const hubroInfo_t &info, bool kastrelMode)
{
    // Fields not set here keep the default values of deviceInfo_t.
    deviceInfo_t record;
    record.radioAddress = 255;
    if (kastrelMode)
        record.kastrelAddress = info.bKastrelAddr;
    else
        record.wireloopAddress = info.bWireloopAddr;
    return record;
}

// Record of the master's external flash in device updates.
deviceInfo_t flashRecord()
{
    // Fixed values for the external-flash row, built once per master in the constructor as
    // m_flashItem.
    deviceInfo_t record;
    record.radioAddress = 254;
    record.firmwareVersion = 0x0100;
    record.hardwareVersion = 0x0100;
    record.wireloopAddress = 1;
    record.deviceType = 45;
    record.linkState = 2;
    return record;
}

QString plainVersion(const QVersionNumber &version)
{
    // Drops any micro number: a version 2.15.3 reads "2.15".
    return QStringLiteral("%1.%2").arg(version.majorVersion()).arg(version.minorVersion());
}

// The parameter pairs (key, title) of the master, in order.
DeviceKit::TitledKeys masterTitles()
{
    // The key order is the order DeviceTitles::exactly() is given in description().
    return {
        {QStringLiteral("bCaseState"), HubroItem::tr("Case")},
        {QStringLiteral("wHeapFree"), HubroItem::tr("Free RAM memory left")},
        {QStringLiteral("btfRFMode"), HubroItem::tr("Radio mode")},
        {QStringLiteral("channelGroup"), HubroItem::tr("Channel group")},
        {QStringLiteral("btfRFCurr"), HubroItem::tr("Radio channel")},
        {QStringLiteral("btfRecommended"), HubroItem::tr("Recomended channel")},
        {QStringLiteral("RFNoise"), HubroItem::tr("Noise")},
        {QStringLiteral("wExchangeInterval"), HubroItem::tr("Lost interval")},
        {QStringLiteral("fPowerAdjustment"), HubroItem::tr("Power adjustment")},
        {QStringLiteral("wPowerMain"), HubroItem::tr("Main power")},
        {QStringLiteral("wPowerBackup"), HubroItem::tr("Reserve power")},
        {QStringLiteral("fWireloopPowerDisable"), HubroItem::tr("WIRELOOP power mode")},
        {QStringLiteral("wPowerWireloop"), HubroItem::tr("WIRELOOP power")},
        {QStringLiteral("fPswE"), HubroItem::tr("Password enabled")},
    };
}

} // namespace

void HubroItem::setTimings(const Timings &timings)
{
    // Replaces the values of the shared static in currentTimings().
    currentTimings() = timings;
}

HubroItem::Timings HubroItem::timings()
{
    // Returns a copy, so later setTimings() calls do not change it.
    return currentTimings();
}

// ---------------------------------------------------------------- construction

HubroItem::HubroItem(const hubroInfo_t &info, bool kastrelMode)
    : DI_AbstractRepeater(ownRecord(info, kastrelMode), kastrelMode, &HubroItem::description)
{
    // Registers the packet and nearby-master metatypes on each construction, before any queued
    // signal carries those types.
    registerPacketMetaTypes();
    registerNearbyMasterInfoMetaType();

    // Copies the whole record byte for byte; updateHubroItem() later compares records with memcmp
    // over the same size.
    std::memcpy(&m_info, &info, sizeof m_info);
    adjustMasterType(m_info);
    // Saved after adjustMasterType(), so the first startupStep() decodes the adjusted record the
    // item was built with.
    m_initialInfo = m_info;
    // The interval choices are fixed here; the interval enum's index is an index into this list,
    // which updateIntervalRow() and warnInvalidInterval() rely on.
    m_intervals = HubroStatus::lossDetectionChoices(m_info.bDevType, kastrelMode);

    const Timings t = currentTimings();
    // The check runs once, after its delay, whatever the connection state;
    // checkFirmwareCompatibility() itself skips viewing mode.
    QTimer::singleShot(t.compatibilityCheck, this, &HubroItem::checkFirmwareCompatibility);
    connect(&m_refreshTimer, &QTimer::timeout, this, &HubroItem::requestStatus);
    connect(&m_nearbyTimer, &QTimer::timeout, this, &HubroItem::requestNearbyInfo);
    connect(&m_uploadTimer, &QTimer::timeout, this, &HubroItem::mk1HeaderRead);
    // Single shot, so a pending clock setting happens once; updateHubroItem() starts it only while
    // it is not already active.
    m_clockTimer.setSingleShot(true);
    connect(&m_clockTimer, &QTimer::timeout, this, &HubroItem::setClock);
    m_nearbyTimer.setInterval(t.nearby);
    m_refreshTimer.setInterval(t.refresh);
    m_uploadTimer.setInterval(t.upload);

    DeviceKit::showPicture(this, QStringLiteral("zentar-hubro32.png"));

    buildMasterProperties(m_info);
    buildActions();
    // The flash row is owned by this item through the unique_ptr and ends with it.
    m_flashItem = std::make_unique<DeviceItem>(flashRecord(), false);

    // Connected before the queued loginStep() can emit connected(), so startupStep() always hears
    // the first one.
    connect(this, &HubroItem::connected, this, &HubroItem::startupStep);
    const hubroInfo_t record = m_info;
    // Runs after the constructor returns, so connections made right after construction hear
    // connected() and updated(); the record is captured by value as it stood after adjustment.
    QTimer::singleShot(0, this, [this, record] { loginStep(record); });
}

// Its open questions and its password dialog close with it (their context).
HubroItem::~HubroItem()
{
    // Only a notice this item raised is withdrawn; the flag stays false otherwise.
    if (m_statusRefused)
        Notices::withdraw(QString::fromLatin1(StatusRefusedKey));
}

QtProperty *HubroItem::makeTextRow(const QString &name, QtProperty *group)
{
    // Returns the new row; without a group it is a top row that the caller must place in
    // m_topProperties itself.
    QtProperty *property = m_stringManager->addProperty(name);
    if (group)
        group->addSubProperty(property);
    return property;
}

void HubroItem::buildMasterProperties(const hubroInfo_t &info)
{
    // The kit wraps the four managers, so rows it makes are edited and read through those same
    // managers.
    const DeviceKit::PropertyKit kit(m_groupManager, m_enumManager, m_editEnumManager, m_stringManager);

    m_propHardware = makeTextRow(tr("Hardware revision"));
    m_propFirmwareGroup = kit.group(tr("Firmware information"));
    m_propCoreFirmware = makeTextRow(tr("Core firmware"), m_propFirmwareGroup);
    m_propRadioFirmware = makeTextRow(tr("Radio firmware"), m_propFirmwareGroup);
    m_propUploadedFirmware = makeTextRow(tr("Uploaded WD Firmware"), m_propFirmwareGroup);
    m_propBackupCore = makeTextRow(tr("Backup core firmware"), m_propFirmwareGroup);
    m_propBackupRadio = makeTextRow(tr("Backup radio firmware"), m_propFirmwareGroup);
    m_propBaseCore = makeTextRow(tr("Base core firmware"), m_propFirmwareGroup);

    QStringList intervalNames;
    // Names built in m_intervals order: index 0 of the enum is m_intervals[0].
    for (const int seconds : qAsConst(m_intervals))
        intervalNames << intervalText(seconds);
    m_propInterval = kit.editableEnum(nullptr, tr("Interval"), intervalNames);
    m_propPowerAdjustment = kit.editableEnum(nullptr, tr("Power adjustment"), {tr("Disabled"), tr("Enabled")});
    // The Bluetooth row exists only when the record reports the module; later code checks
    // m_propBluetooth for null.
    if (info.modules.bluetooth)
        m_propBluetooth = kit.editableEnum(nullptr, tr("Bluetooth"), {tr("Off"), tr("On")});
    m_propFreeMemory = makeTextRow(tr("Free memory left"));
    m_propStackUsage = makeTextRow(tr("Stack usage %"));
    m_propTaskName = makeTextRow(tr("Task name"));

    // Fixed at build time: the channel row stays a text row or an editable enum for the item's
    // life, even if a later record reads differently.
    m_channelIsText = HubroStatus::isOlderMaster(info);
    if (m_channelIsText) {
        m_propChannel = makeTextRow(tr("Radio channel"));
    } else {
        QStringList channels;
        // Only the first choice list; updateChannelRows() replaces the names with
        // channelChoiceTexts() whenever the two differ.
        for (const int channel : HubroStatus::groupChannels(HubroStatus::channelGroup(info))) {
            if (channel == HubroStatus::AutoChannel)
                channels << tr("auto");
            else if (channel == HubroStatus::DynamicChannel)
                channels << tr("dynamic");
            else
                channels << QString::number(channel);
        }
        m_propChannel = kit.editableEnum(nullptr, tr("Radio channel"), channels);
    }
    m_propRecommended = makeTextRow(tr("Recomended channel"));
    m_propNoise = makeTextRow(tr("Radio noise"));

    m_propPowerGroup = kit.group(tr("Power"));
    m_propMainPower = makeTextRow(tr("Main power"), m_propPowerGroup);
    m_propReservePower = makeTextRow(tr("Reserve power"), m_propPowerGroup);
    m_propWireloopPower = makeTextRow(tr("WIRELOOP power"), m_propPowerGroup);

    // An editable row goes to m_editEnumManager and a read-only one to m_enumManager;
    // updateSettingRows() picks the manager by this same flag.
    m_wireloopSupplyEditable = HubroStatus::wireloopAsSupply(info).editable;
    if (m_wireloopSupplyEditable)
        m_propWireloopSupply = kit.editableEnum(nullptr, tr("WIRELOOP as supply"), {tr("Deny"), tr("Allow")});
    else
        m_propWireloopSupply = kit.readOnlyEnum(nullptr, tr("WIRELOOP as supply"), {tr("No"), tr("Yes")});

    // This list sets the order of the top rows as the window shows them; removeLiveOnlyRows() and
    // applyIntervalProperty() edit it in place.
    m_topProperties = {m_propWdType, m_propSerial, m_propWiredAddress, m_propCase, m_propHardware,
                       m_propFirmwareGroup, m_propInterval, m_propPowerAdjustment};
    if (m_propBluetooth)
        m_topProperties << m_propBluetooth;
    m_topProperties << m_propFreeMemory << m_propStackUsage << m_propTaskName << m_propChannel << m_propRecommended
                    << m_propNoise << m_propPowerGroup << m_propWireloopSupply;
}

void HubroItem::buildActions()
{
    m_actions.clear();
    // The first model (type 0) below hardware version 7 gets no noise plot; every other master
    // does.
    if (m_info.bDevType == 0 && m_info.bHWVer < 7)
        qDebug().noquote() << QStringLiteral("Plot noise unsupported");
    else
        m_actions.append(DeviceAction{PlotNoiseAction, tr("Plot noise")});
    // Every master keeps a log: the first model its short error log in
    // EEPROM, the others an event log; every master lists its task stacks.
    m_actions.append(DeviceAction{LogReaderAction, m_info.bDevType == 0 ? tr("Read error log") : tr("Read event log")});
    m_actions.append(DeviceAction{StackUsageAction, tr("Task stack usage")});
    // The channel group action is offered only when supportsFeature(11) holds for the current
    // record.
    if (supportsFeature(11))
        m_actions.append(DeviceAction{ChannelGroupAction, tr("Set channel group")});
    // Last, away from the readers: the window asks before it erases.
    m_actions.append(DeviceAction{EraseFlashAction, tr("Erase flash")});
}

QString HubroItem::intervalText(int seconds)
{
    // For example, 180 gives "180 s"; the suffix is translated.
    return QString::number(seconds) + tr(" s");
}

void HubroItem::setOffline()
{
    // The base first, so the item is offline before the rows are removed and the window is told.
    DeviceItem::setOffline();
    removeLiveOnlyRows();
}

// removeAll() makes repeated calls harmless: a row already gone is just not found.
void HubroItem::removeLiveOnlyRows()
{
    // A configuration file holds no case, supply, noise or memory reading.
    for (QtProperty *row : {m_propCase, m_propFreeMemory, m_propStackUsage, m_propTaskName, m_propNoise,
                            m_propPowerGroup})
        m_topProperties.removeAll(row);
    // A window that shows the tree already shows it without them.
    emit updateProperties(this);
}

// ---------------------------------------------------------------- login and start-up

void HubroItem::loginStep(const hubroInfo_t &record)
{
    // A file's master drops its live-only rows at once; only a live master is marked DeviceOnline.
    if (isViewingMode()) {
        removeLiveOnlyRows();
    } else {
        m_connectionState = DeviceOnline;
    }
    // A configuration file has no master to log in to.
    if (record.Options.fPswE && !isViewingMode()) {
        qDebug().noquote() << QStringLiteral("hubroInfo.Options.fPswE =") << int(record.Options.fPswE);
        loginWithPassword();
        return;
    }
    // connected() runs startupStep() directly, same object and thread, so its decode of the
    // initial record comes before this one of `record`.
    emit connected();
    updateHubroItem(record);
}

void HubroItem::startupStep()
{
    const Timings t = currentTimings();
    // A firmware version of zero starts no upload, status or header timers and no refresh: the
    // item then shows the record only.
    const bool firmwareKnown = m_info.wMK2FWVer != 0;
    if (firmwareKnown) {
        m_uploadTimer.setInterval(t.upload);
        m_uploadTimer.start();
        QTimer::singleShot(t.currentStatus, this, &HubroItem::requestCurrentStatus);
        QTimer::singleShot(t.firmwareHeaders, this, [this] {
            // The header read is skipped if the master went offline during the delay.
            if (isOnline())
                readUploadedFirmwareHeaders();
        });
    }
    // The first start-up decodes the record the item was built with; a later
    // connected() (after a password removal) keeps the live record.
    if (!m_startupDone) {
        m_startupDone = true;
        m_info = m_initialInfo;
    }
    updateHubroItem(m_info);
    if (firmwareKnown)
        m_refreshTimer.start();
}

void HubroItem::setConnection(ConnectionType type)
{
    m_connectionType = type;
}

bool HubroItem::hasCheckByte() const
{
    // Whether replies end with a check byte depends on the connection type set by setConnection().
    return HubroStatus::replyHasCheckByte(m_connectionType);
}

int HubroItem::replySize(const Packet &reply) const
{
    // The expected size follows the check byte of the current connection type.
    return HubroStatus::replySize(reply.data, hasCheckByte());
}

// ---------------------------------------------------------------- the status record

void HubroItem::updateHubroItem(const hubroInfo_t &record)
{
    hubroInfo_t incoming = record;
    // Adjusted before the comparison, so a record that differs only in what adjustMasterType()
    // changes counts as unchanged.
    adjustMasterType(incoming);

    // A byte comparison of the whole record: any differing byte, padding included, counts as a
    // change.
    const bool changed = std::memcmp(&incoming, &m_info, sizeof incoming) != 0;
    if (changed) {
        const int oldMode = m_info.Options.btfRFMode;
        const int newMode = incoming.Options.btfRFMode;
        // Read before m_info is replaced, so the signal fires only when the lock actually flips.
        const bool wasLocked = isKeyboardLocked();
        m_info = incoming;
        if (wasLocked != isKeyboardLocked())
            emit keyboardLockChanged(isKeyboardLocked());
        // Mode 1 is configuration mode; any other mode counts as 0 here.
        m_configurationMode = newMode == 1 ? 1 : 0;
        // Worked transitions: 0 to 2 emits channelScanStarted(); 2 to 1 emits only
        // channelScanFinished(), not configStateChanged(true); 1 to 0 emits
        // configStateChanged(false).
        if (oldMode != newMode) {
            if (oldMode == 2)
                emit channelScanFinished();
            else if (newMode == 1)
                emit configStateChanged(true);
            else if (newMode == 0)
                emit configStateChanged(false);
            else
                emit channelScanStarted();
        }
    }

    // Rebuilt on every record, changed or not; the flag is true for every type but 0.
    m_masterJson = masterToJson(m_info, m_info.bDevType != 0);

    // Only a live master gets its clock set, and an active timer is not restarted, so frequent
    // refreshes do not push the setting back.
    if (!isViewingMode() && HubroStatus::clockNeedsSetting(m_info, QDateTime::currentSecsSinceEpoch())
        && !m_clockTimer.isActive())
        m_clockTimer.start(currentTimings().clockSet);

    // The shown rows are rebuilt on every record, changed or not; only measurements and updated()
    // wait for a change.
    writeDeviceRecord();
    updateTypeRow();
    updateChannelRows();
    updateIdentityRows();
    updateIntervalRow();
    if (isViewingMode()) {
        qDebug().noquote() << QStringLiteral("It's a viewing mode");
    } else {
        // A valid interval clears m_warnedInterval, so a later invalid value warns again; with
        // firmware version 0 nothing is warned.
        const int seconds = HubroStatus::lossDetectionSeconds(m_info);
        if (m_intervals.contains(seconds))
            m_warnedInterval = -1;
        else if (m_info.wMK2FWVer != 0 && seconds != m_warnedInterval)
            warnInvalidInterval(seconds);
    }
    // A configuration file's master shows its settings too.
    updateSettingRows();
    updatePowerRows();
    refreshPropertyBrowser();

    if (changed) {
        // Stored only on a change, so repeated identical records add no values.
        storeMeasurements();
        emit updated(this);
    }
    // Sent after every record, changed or not.
    emit enableAction(true);
}

void HubroItem::writeDeviceRecord()
{
    if (kastrelMode())
        DeviceItem::m_info.kastrelAddress = m_info.bKastrelAddr;
    else
        DeviceItem::m_info.wireloopAddress = m_info.bWireloopAddr;
    // The master's own row always carries radio address 255, as in ownRecord().
    DeviceItem::m_info.radioAddress = 255;
    // Online (also as read from a file): the row's own status text then
    // reads from the state bytes below, not "Connection lost".
    const bool shown = connectionState() == DeviceOnline || connectionState() == DeviceFromFile;
    // A file's master counts as shown too, so its row is not marked as lost.
    DeviceItem::m_info.linkState = shown ? DeviceOnline : DeviceNotOnline;
    // State byte 0: no alarm (bit 4), main and reserve power good (bits 5, 6),
    // case closed (bit 7); no alarm bit in byte 2 and no failure bit in byte 4.
    m_stateBytes[0] = quint8((m_stateBytes[0] & 0x0F) | 0x70 | (m_info.bCaseState == 0 ? 0x80 : 0));
    // Masks 0x3F clear bits 6 and 7 of bytes 2 and 4.
    m_stateBytes[2] &= 0x3F;
    m_stateBytes[4] &= 0x3F;
}

void HubroItem::updateTypeRow()
{
    const int type = deviceType();
    QStringList names = m_enumManager->enumNames(m_propWdType);
    // Extends the names up to the type: with three names and type 5 it adds names for codes 3, 4
    // and 5, so setValue() finds a valid index.
    if (type >= names.size()) {
        for (int code = names.size(); code <= type; ++code)
            names << deviceTypeName(code);
        m_enumManager->setEnumNames(m_propWdType, names);
    }
    m_enumManager->setValue(m_propWdType, type);
}

void HubroItem::updateChannelRows()
{
    // May be negative when the channel is not among the choices.
    const int index = HubroStatus::channelChoiceIndex(m_info);
    if (m_channelIsText) {
        const QString text = HubroStatus::isOlderMaster(m_info)
            ? HubroStatus::olderChannelText(m_info)
            : HubroStatus::channelChoiceTexts(m_info).value(index);
        m_stringManager->setValue(m_propChannel, text);
    } else {
        const QStringList texts = HubroStatus::channelChoiceTexts(m_info);
        // Names and pencil icons are reset only when the list differs, which leaves an unchanged
        // enum alone.
        if (m_editEnumManager->enumNames(m_propChannel) != texts) {
            m_editEnumManager->setEnumNames(m_propChannel, texts);
            m_editEnumManager->setEnumIcons(m_propChannel, DeviceKit::pencilIcons(texts.size()));
        }
        // A negative index leaves the last selection in place.
        if (index >= 0)
            m_editEnumManager->setValue(m_propChannel, index);
    }

    const int current = HubroStatus::currentChannel(m_info);
    const int recommended = HubroStatus::recommendedChannel(m_info);
    m_stringManager->setValue(m_propRecommended, QStringLiteral("%1").arg(recommended));
    // The recommended row is marked whenever it differs from the channel in use.
    setPropertyModified(m_propRecommended, recommended != current);

    m_stringManager->setValue(m_propNoise, HubroStatus::noiseText(m_info));
    setPropertyLevel(m_propNoise, DeviceKit::levelWhen(HubroStatus::hasInterference(m_info), MarkAlarm));
}

void HubroItem::updateIdentityRows()
{
    m_stringManager->setValue(m_propSerial, HubroStatus::serialText(m_info));
    m_stringManager->setValue(m_propWiredAddress, HubroStatus::addressText(m_info, kastrelMode()));
    // Index 0 when the case is open, 1 when closed; the row is also marked as an alarm while open.
    m_enumManager->setValue(m_propCase, HubroStatus::isCaseOpen(m_info) ? 0 : 1);
    setPropertyLevel(m_propCase, DeviceKit::levelWhen(HubroStatus::isCaseOpen(m_info), MarkAlarm));

    m_stringManager->setValue(m_propHardware, plainVersion(hardwareVersion()));
    m_stringManager->setValue(m_propCoreFirmware, HubroStatus::coreFirmwareText(m_info));
    // Text set by setPropertyText() wins over the version decoded from the record.
    m_stringManager->setValue(m_propRadioFirmware,
                              m_radioFirmwareText.isEmpty()
                                  ? HubroStatus::versionText(HubroStatus::radioFirmwareVersion(m_info))
                                  : m_radioFirmwareText);
    m_stringManager->setValue(m_propFreeMemory, HubroStatus::freeMemoryText(m_info));
}

void HubroItem::updateIntervalRow()
{
    // The master's interval and the choice list are in seconds; the editable row is gone after
    // applyIntervalProperty(), hence the null check.
    const int seconds = HubroStatus::lossDetectionSeconds(m_info);
    const int index = m_intervals.indexOf(seconds);
    if (m_propInterval && index >= 0)
        m_editEnumManager->setValue(m_propInterval, index);

    // Only with the application setting turned on; the wanted value must be one of the choices and
    // differ from the master's.
    if (!appSettings.value(QLatin1String(SettingsKey::LossInterval), false).toBool())
        return;
    const int wanted = appSettings.value(QLatin1String(SettingsKey::LossIntervalValue)).toInt();
    if (!m_intervals.contains(wanted) || wanted == seconds)
        return;
    // Once per value and master reading: the master keeps reporting its old
    // interval until it restarts.
    const int writeKey = wanted * 100000 + seconds;
    if (writeKey == m_writtenInterval)
        return;
    m_writtenInterval = writeKey;
    qDebug().noquote() << QStringLiteral("need to update writeInterval=") << wanted;
    writeInterval(wanted);
}

void HubroItem::warnInvalidInterval(int seconds)
{
    // Once per invalid time: the master keeps it until it restarts, and the
    // refreshes meanwhile neither warn nor write again.
    m_warnedInterval = seconds;
    // The dialog is told through Notices inside the reply handling; the write itself waits for the
    // queued call below.
    Notices::tell(QMessageBox::Warning, tr("%1 sec is incorrect interval. 180 seconds will be set").arg(seconds),
                  tr("Warning"), tr("Attempt to write invalid configuration data"));
    // Out of the reply callback that found it.
    QTimer::singleShot(0, this, [this] {
        // A connection that began closing meanwhile gets no write.
        if (m_connectionClosing)
            return;
        // The row shows 180 only when 180 is among the choices; the write goes out either way.
        const int index = m_intervals.indexOf(180);
        if (m_propInterval && index >= 0)
            m_editEnumManager->setValue(m_propInterval, index);
        writeInterval(180);
    });
}

void HubroItem::updateSettingRows()
{
    // The stored flag is used as the enum index: 0 is "Disabled", 1 "Enabled".
    m_editEnumManager->setValue(m_propPowerAdjustment, m_info.Options.fPowerAdjustment);
    // Skipped while m_busy is set, so the row is not overwritten then; Bluetooth reads as on when
    // fRestricted is clear.
    if (m_propBluetooth && !m_busy) {
        const int on = m_info.Options.fRestricted ? 0 : 1;
        qDebug().noquote() << QStringLiteral("HubroItem::updateHubroItem btVal=") << on;
        m_editEnumManager->setValue(m_propBluetooth, on);
    }
    // The value goes to the manager that made the row, as chosen in buildMasterProperties().
    const int supply = wireloopAsSupplyValue();
    if (m_wireloopSupplyEditable)
        m_editEnumManager->setValue(m_propWireloopSupply, supply);
    else
        m_enumManager->setValue(m_propWireloopSupply, supply);
}

void HubroItem::updatePowerRows()
{
    const int supply = wireloopAsSupplyValue();
    // Supply failures depend on whether the Wireloop line counts as a supply.
    m_stringManager->setValue(m_propMainPower, HubroStatus::supplyText(m_info.wPowerMain));
    setPropertyLevel(m_propMainPower, DeviceKit::levelWhen(HubroStatus::mainSupplyFailed(m_info, supply), MarkFault));
    m_stringManager->setValue(m_propReservePower, HubroStatus::supplyText(m_info.wPowerBackup));
    setPropertyLevel(m_propReservePower,
                     DeviceKit::levelWhen(HubroStatus::reserveSupplyFailed(m_info, supply), MarkFault));
    // The Wireloop reading brings its own text and failure flag.
    const HubroStatus::SupplyReading wireloop = HubroStatus::wireloopSupply(m_info.wPowerWireloop);
    m_stringManager->setValue(m_propWireloopPower, wireloop.text);
    setPropertyLevel(m_propWireloopPower, DeviceKit::levelWhen(wireloop.failed, MarkFault));
}

void HubroItem::storeMeasurements()
{
    const QList<QPair<QString, QVariant>> values = HubroStatus::measuredValues(m_info);
    // Each value is stored under the master's serial number.
    for (const auto &value : values)
        storeFieldValue(m_info.dwSerialId, value.first, value.second);
}

int HubroItem::wireloopAsSupplyValue() const
{
    return HubroStatus::wireloopAsSupply(m_info).value;
}

void HubroItem::setPropertyText(const QString &text)
{
    // Kept so later records do not overwrite this text in updateIdentityRows().
    m_radioFirmwareText = text;
    m_stringManager->setValue(m_propRadioFirmware, text);
}

void HubroItem::applyIntervalProperty()
{
    // A missing or non-numeric setting reads as 0, shown as "0 s".
    const QString value = appSettings.value(QLatin1String(SettingsKey::Interval)).toString();
    // The text row is made once and reused on later calls.
    if (!m_propIntervalText)
        m_propIntervalText = makeTextRow(tr("Interval"));
    m_stringManager->setValue(m_propIntervalText, intervalText(value.toInt()));
    if (m_propInterval) {
        // The text row takes the editable row's place in the top order; the editable row is
        // deleted and nulled, and code after this checks it for null.
        const int row = m_topProperties.indexOf(m_propInterval);
        if (row >= 0)
            m_topProperties[row] = m_propIntervalText;
        delete m_propInterval;
        m_propInterval = nullptr;
    }
    emit updateProperties(this);
}

void HubroItem::checkFirmwareCompatibility()
{
    if (isViewingMode()) {
        qDebug().noquote() << QStringLiteral("Skip fw compatibility()");
        return;
    }
    // Only the minor number counts, as masters in the field expect.
    const int minor = m_info.wMK2FWVer & 0xFF;
    if (minor == 0)
        UiSeams::showNonModalMessage(QMessageBox::Critical, tr("Firmware is broken!"), tr("Critical!"), nullptr,
                                     tr("Need to update your device firmware!"));
    else if (minor < 12)
        UiSeams::showNonModalMessage(QMessageBox::Warning, tr("Your device version is outdated!"), tr("Warning!"),
                                     nullptr,
                                     tr("Some features such as setting device address are unavailable. It is strongly "
                                        "recommended to update your device firmware!"));
}

// ---------------------------------------------------------------- device item operations

bool HubroItem::isFeatureSupported(int feature) const
{
    return HubroStatus::isFeatureSupported(m_info, feature);
}

DeviceDescription HubroItem::description()
{
    DeviceDescription d;
    // Only code 1 is matched; masterDeviceTypes are the listed codes.
    d.codes = {1};
    d.listedCodes = masterDeviceTypes;
    d.fieldNames = HubroStatus::measuredKeys();
    d.titles = DeviceTitles::exactly(masterTitles());
    return d;
}

int HubroItem::deviceType() const
{
    return m_info.bDevType;
}

QString HubroItem::typeName() const
{
    // In Kastrel mode the name is fixed; otherwise the base name is used.
    if (kastrelMode())
        return tr("Zentar-TROMBEL");
    return DeviceItem::typeName();
}

QString HubroItem::toolTip() const
{
    // The shown address follows the mode, as in ownRecord().
    const int address = kastrelMode() ? m_info.bKastrelAddr : m_info.bWireloopAddr;
    return tr(" #%1\n%2\nhw: %3 fw: %4\ns/n: %5")
        .arg(QString::number(address), typeName(), plainVersion(hardwareVersion()), plainVersion(firmwareVersion()),
             QString::number(m_info.dwSerialId));
}

QVersionNumber HubroItem::firmwareVersion() const
{
    return HubroStatus::coreFirmwareVersion(m_info);
}

QVersionNumber HubroItem::hardwareVersion() const
{
    return HubroStatus::hardwareVersion(m_info);
}

quint8 HubroItem::buildNumber() const
{
    // Narrowed to its low byte.
    return quint8(m_buildNumber);
}

bool HubroItem::hasAlarm() const
{
    return HubroStatus::hasAlarm(m_info);
}

bool HubroItem::hasFault() const
{
    // The fault test takes the Wireloop supply setting into account, like the power rows.
    return HubroStatus::hasFault(m_info, wireloopAsSupplyValue());
}

quint16 HubroItem::mk1FirmwareVersion() const
{
    return m_info.wMK1FWVer;
}

quint16 HubroItem::mk2FirmwareVersion() const
{
    return m_info.wMK2FWVer;
}

void HubroItem::executeAction(const int &actionId)
{
    switch (actionId) {
    case LogReaderAction:
        // A missing diagnostics window is only logged; nothing is shown to the user.
        if (!ActionOpeners::open(actionId, this))
            qInfo().noquote() << QStringLiteral("Master log reader of %1 %2: diagnostics windows not available")
                                     .arg(itemTypeName(), QString::number(m_info.dwSerialId));
        break;
    case PlotNoiseAction:
        if (!ActionOpeners::open(actionId, this))
            qInfo().noquote() << QStringLiteral("Noise plot of %1: diagnostics windows not available").arg(itemTypeName());
        break;
    case EraseFlashAction:
        eraseFlash();
        break;
    case StackUsageAction:
        if (!ActionOpeners::open(actionId, this))
            qInfo().noquote() << QStringLiteral("Stack usage of %1: diagnostics windows not available").arg(itemTypeName());
        break;
    case DebugModeAction:
        enableDebugMode();
        break;
    case ChannelGroupAction:
        setChannelGroup();
        break;
    default:
        // Any action not handled here goes to the repeater base.
        DI_AbstractRepeater::executeAction(actionId);
        break;
    }
}

void HubroItem::onPropertyChanged(QtProperty *property, bool userEdit)
{
    // Only user edits write to the master, and none while m_busy; propertyChangedFinished() is
    // emitted in every case.
    if (property && userEdit && !m_busy)
        writeSetting(property);
    emit propertyChangedFinished();
}

QString HubroItem::infoText() const
{
    // A row that does not exist gives an empty text instead of a null dereference.
    const auto text = [](const QtProperty *property) { return property ? property->valueText() : QString(); };
    QString info = tr("\n    Type: %1\n    Serial number: %2\n    WIRELOOP address: %3\n    RAM: %4\n    radio channel: "
                      "%5\n    Loss detection time: %6\n    Power adjustment: %7\n    WIRELOOP power mode: %8\n"
                      "                ")
                       .arg(typeName(), text(m_propSerial), text(m_propWiredAddress), text(m_propFreeMemory),
                            text(m_propChannel), text(m_propInterval ? m_propInterval : m_propIntervalText),
                            text(m_propPowerAdjustment), text(m_propWireloopSupply));
    info += tr("\n    Supply\n        Main source: %1\n        Backup source: %2\n        WIRELOOP: %3\n    ")
                .arg(text(m_propMainPower), text(m_propReservePower), text(m_propWireloopPower));
    info += tr("\n    Versions:\n        HW: %1\n        Core: %2\n        Radio: %3\n        Backup core: %4\n"
               "        Backup radio: %5\n        Uploaded FW: %6 ")
                .arg(text(m_propHardware), text(m_propCoreFirmware), text(m_propRadioFirmware), text(m_propBackupCore),
                     text(m_propBackupRadio), text(m_propUploadedFirmware));
    // The base core line appears only for masters that are not of the older kind.
    if (!HubroStatus::isOlderMaster(m_info))
        info += tr("        Base core: %1").arg(text(m_propBaseCore));
    return info;
}

QVariant HubroItem::data(int role) const
{
    switch (role) {
    case Qt::BackgroundRole:
        // Viewing mode wins over configuration mode for the background colour.
        if (isViewingMode())
            return QColor(210, 210, 210);
        if (isConfigurationMode())
            return QColor(90, 255, 90);
        return DeviceItem::data(role);
    case DeviceRole::ExtraAddresses:
        return 0;
    case DeviceRole::SerialText:
        return HubroStatus::serialText(m_info);
    case DeviceRole::Serial:
        return uint(m_info.dwSerialId);
    case DeviceRole::RssiText:
        return QStringLiteral("-");
    case DeviceRole::StatusText: {
        QString own = statusText();
        // A plain "Normal" is passed on empty, so only another own status text reaches
        // HubroStatus::statusText().
        if (own == DeviceItem::tr("Normal"))
            own.clear();
        // The count of connected devices comes from radioDeviceConnected() and
        // radioDeviceDisconnected().
        return HubroStatus::statusText(m_info, m_connectedDevices, isViewingMode(), wireloopAsSupplyValue(), own);
    }
    case DeviceRole::FirmwareText:
        return plainVersion(firmwareVersion());
    case DeviceRole::HardwareText:
        return plainVersion(hardwareVersion());
    default:
        return DeviceItem::data(role);
    }
}

// ---------------------------------------------------------------- record accessors

int HubroItem::maxDeviceCount() const
{
    return HubroStatus::maxDeviceCount(m_info);
}

int HubroItem::exchangeInterval() const
{
    // In milliseconds, unlike the seconds of the interval row.
    return HubroStatus::exchangeIntervalMs(m_info);
}

int HubroItem::currentChannel() const
{
    return HubroStatus::currentChannel(m_info);
}

int HubroItem::channelGroup() const
{
    return HubroStatus::channelGroup(m_info);
}

bool HubroItem::isConfigurationMode() const
{
    return HubroStatus::isConfigurationMode(m_info);
}

bool HubroItem::isChannelScanMode() const
{
    return HubroStatus::isChannelScanMode(m_info);
}

bool HubroItem::isKeyboardLocked() const
{
    return HubroStatus::isKeyboardLocked(m_info);
}

bool HubroItem::isPasswordEnabled() const
{
    return HubroStatus::isPasswordEnabled(m_info);
}

QVersionNumber HubroItem::radioFirmwareVersion() const
{
    return HubroStatus::radioFirmwareVersion(m_info);
}

bool HubroItem::supportsFeature(int feature) const
{
    return HubroStatus::supportsFeature(m_info, feature);
}

qint64 HubroItem::firmwareHeaderValue(int slot) const
{
    // Only slots 0 to 3 exist; any other slot gives -1.
    if (slot < 0 || slot > 3)
        return -1;
    return firmwareHeaderBuildTime(m_firmwareHeaders[size_t(slot)]);
}

HUBRO32BootSectionHeader_t HubroItem::firmwareDates() const
{
    // Slot 2 holds the dates; uploadFlag() reads slot 1.
    return bootSectionHeaderFromBytes(m_firmwareHeaders[2]);
}

quint8 HubroItem::uploadFlag() const
{
    return bootSectionHeaderFromBytes(m_firmwareHeaders[1]).buildNumber;
}

void HubroItem::stopUploadTimer()
{
    m_uploadTimer.stop();
}

void HubroItem::radioDeviceConnected()
{
    // The counter is read by the StatusText role in data().
    ++m_connectedDevices;
}

void HubroItem::radioDeviceDisconnected()
{
    --m_connectedDevices;
}

Notices::Question *HubroItem::reconnectPrompt() const
{
    // A question that was withdrawn or closed is not in the open list, so it gives null even while
    // the pointer lives.
    Notices::Question *question = m_reconnectPrompt.data();
    return question && Notices::Question::open().contains(question) ? question : nullptr;
}

SettingsResetProcess *HubroItem::settingsResetProcess() const
{
    return m_settingsReset;
}

void HubroItem::onConnectionClosing()
{
    // Set first, so the queued interval write of warnInvalidInterval() and refusedWhileClosing()
    // see it from now on.
    m_connectionClosing = true;
    // The login's dialog closes unanswered: nothing is sent for it. Hidden at
    // once, also under a box that runs its own loop.
    if (m_passwordDialog) {
        // Hidden at once and deleted on a later turn of the event loop, so no answer is sent for
        // it.
        m_passwordDialog->hide();
        m_passwordDialog->deleteLater();
    }
    if (m_reconnectPrompt)
        m_reconnectPrompt->withdraw();
    if (m_settingsReset)
        m_settingsReset->abort();
}

bool HubroItem::refusedWhileClosing(const QString &command) const
{
    if (!m_connectionClosing)
        return false;
    // The refusal is reported with the command name; the caller should then send nothing.
    CommandReport::refuse(command, tr("the connection to the master is closing"));
    return true;
}

ConfigurationExporter *HubroItem::createConfigurationExporter(const QList<int> &deviceNumbers)
{
    ConfigurationExporter *exporter = nullptr;
    // Type 0 gets the 32-device exporter; every other type gets the 125-device one.
    if (deviceType() == 0)
        exporter = new ConfigurationExporterHubro32(deviceNumbers, this);
    else
        exporter = new ConfigurationExporterHubro125(deviceNumbers, this);
    // Packets of the exporter leave through the master's own sendPacket signal.
    connect(exporter, &ConfigurationExporter::sendPacket, this, &DeviceItem::sendPacket);
    return exporter;
}

ConfigurationImporter *HubroItem::createConfigurationImporter()
{
    ConfigurationImporter *importer = nullptr;
    // The same type split as the exporter; the master is passed both as the importer's master and
    // as its parent argument.
    if (deviceType() == 0)
        importer = new ConfigurationImporterHubro32(this, this);
    else
        importer = new ConfigurationImporterHubro125(this, this);
    // The importer's requests and their reply callbacks go out through the master's sendPacket.
    connect(importer, &ConfigurationImporter::sendPacket, this, &DeviceItem::sendPacket);
    return importer;
}
