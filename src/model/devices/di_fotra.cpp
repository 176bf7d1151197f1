/*
 * Two relay devices, each with eight state bytes. An update without state bytes clears the first
 * five and keeps the rest. DI_Fotra has two settings: a main source that follows a state field and
 * is written to device memory with a restart, and a cable mode, computed from stored bits, that is
 * sent as a direct command. Before the base decodes byte 0, DI_Fotra swaps two of its bits. It
 * shows the two outputs and, in cable mode only, a cable state. DI_FotraISP1 renames the base
 * supply properties, has no settings and shows its outputs only when each output's bit 5 is set.
 */
#include "di_fotra.h"

#include "qtpropertymanager.h"
#include "widgetdevicewritesettings.h"

namespace {
// What the measurement database keeps of an output byte: 1 flagged, 2 on,
// 0 off, else the mask number.
int outputValue(quint8 output)
{
    // Bit 6 wins first: 0x41 gives 1, 0x01 gives 2, 0x02 gives 0 and 0x05 gives 5.
    if (DeviceKit::bitOf(output, 6))
        return 1;
    const int mode = output & 0x1F;
    if (mode == 1)
        return 2;
    if (mode == 2)
        return 0;
    return mode;
}

// Reading without state bytes: the supply and output bytes go, the rest stays.
constexpr int zeroedWhenEmpty = 5;
} // namespace

// ---------------------------------------------------------------- DI_Fotra

DeviceDescription DI_Fotra::description()
{
    DeviceDescription d;
    d.codes = {14};
    d.picture = QStringLiteral("zentar-fotra.png");
    d.stateBytes = 8;
    // The titles are built in this order, with the class's own titles placed between the base
    // ones.
    DeviceKit::TitledKeys titles = DeviceKit::baseTitles({"gpCase"});
    titles << DeviceKit::TitledKey{"extLineState", tr("External source")}
           << DeviceKit::baseTitles({"gpMainPwr", "gpMainBattery"})
           << DeviceKit::TitledKey{"multiFunc", tr("Main source")} << DeviceKit::baseTitles({"rl", "gpRssi"})
           << DeviceKit::TitledKeys{{"Zone1fOutActive", tr("Output 1 state")},
                                    {"Zone2fOutActive", tr("Output 2 state")},
                                    {"Zone3btfTrainState", tr("Cable mode", "fotra")},
                                    {"Zone3Mode", tr("Cable state")}};
    d.setTitledFields(titles);
    d.features = QList<DeviceKit::FeatureMinimum>{{0, QVersionNumber(1, 10)}};
    // The main source follows state.fMultiFunc. The cable mode has no field and is read through
    // deviceSettingValue.
    d.settings = {
        SettingDescription::choice("mainSource", tr("Main source"), {tr("Battery"), tr("External")}, "state.fMultiFunc"),
        SettingDescription::choice("enabledCable", tr("Cable mode", "fotra"),
                                   {tr("Disabled"), tr("Button"), tr("Cable")}, QString())
            .inFiles(true)
            .exportedOnly(),
    };
    // Both go to the device at once: the cable mode as a command, the main
    // source into its memory with a restart.
    d.writes = {
        SettingWrite::direct(QByteArray::fromHex("00050301"), {"enabledCable"}),
        SettingWrite::memoryCell(0x49, {"mainSource"}),
    };
    return d;
}

DI_Fotra::DI_Fotra(const deviceInfo_t &info, bool kastrelMode) : DeviceItem(info, kastrelMode, &DI_Fotra::description)
{
    const DeviceKit::KeptTr t(staticMetaObject);
    // Index 0 is empty, so cable state 0 shows only the " (n)" suffix.
    m_cableStates = QStringList{QString(),           t(QT_TR_NOOP("Short circuit")),  t(QT_TR_NOOP("Infringement 1")),
                                t(QT_TR_NOOP("Ok")), t(QT_TR_NOOP("Infringement 2")), t(QT_TR_NOOP("Cut"))};
    const DeviceKit::PropertyKit kit(m_groupManager, m_enumManager, m_editEnumManager, m_stringManager);
    // The reserve battery is taken out of the status group, and an external-source enum and the
    // main-source setting go in.
    m_propStatus->removeSubProperty(m_propReserveBattery);
    m_propExternal =
        kit.readOnlyEnum(m_propStatus, t(QT_TR_NOOP("External source")),
                         {t(QT_TR_NOOP("Unplugged")), t(QT_TR_NOOP("Plugged")), t(QT_TR_NOOP("Not controlled"))});
    addSetting(m_propStatus, QStringLiteral("mainSource"));

    m_groupRelay = kit.group(t(QT_TR_NOOP("Relay")));
    m_propOut1 = kit.text(m_groupRelay, t(QT_TR_NOOP("Out 1")));
    m_propOut2 = kit.text(m_groupRelay, t(QT_TR_NOOP("Out 2")));
    m_propCableMode = addSetting(m_groupRelay, QStringLiteral("enabledCable"));
    // Made with no group: updateState attaches it only in cable mode.
    m_propCableState = kit.text(nullptr, t(QT_TR_NOOP("Cable state")));
    m_topProperties << m_groupRelay;

    // The text is translated through KeptTr like the other constructor texts.
    setWritePanelText(t(QT_TR_NOOP("You can select main power source:<br><b>Place description</b>: here\n")));
}

int DI_Fotra::cableMode() const
{
    // Below hardware 2.0, or with byte 0 bit 0 set, byte 1 bit 3 picks cable (2) or button (1).
    // Hardware 2.1 with bit 0 clear gives 0, disabled.
    const bool oldHardware = QVersionNumber::compare(hardwareVersion(), QVersionNumber(2, 0)) < 0;
    if (oldHardware || m_stored.bit(0, 0))
        return m_stored.bit(1, 3) ? 2 : 1;
    return 0;
}

int DI_Fotra::cableState() const
{
    // States above 5 read as 0, which keeps m_cableStates.at in range: byte 0x07 gives 0, and 0x43
    // gives 3, "Ok".
    const int state = m_stored[6] & 0x3F;
    return state > 5 ? 0 : state;
}

std::optional<int> DI_Fotra::deviceSettingValue(const QString &key) const
{
    if (key == QLatin1String("enabledCable"))
        return cableMode();
    return std::nullopt;
}

void DI_Fotra::updateState(const deviceInfo_t &info, QByteArray state)
{
    // Bytes 5 to 7 survive an update without state bytes.
    loadStateKeepingTail(info, state, zeroedWhenEmpty);
    QByteArray &bytes = m_stored.data();
    // With the external source as main supply the device reports bits 5 and
    // 6 of byte 0 the other way round; the base decodes the exchanged byte.
    if (m_stored.bit(0, 1)) {
        const quint8 s0 = quint8(bytes.at(0));
        // Bits 5 and 6 trade places: 0x22 becomes 0x42. The stored block is changed too, so every
        // later read here sees the swapped byte, and the base gets the full stored block.
        const quint8 exchanged = quint8((s0 & ~0x60) | ((s0 & 0x20) << 1) | ((s0 & 0x40) >> 1));
        bytes[0] = char(exchanged);
        state = m_stored.bytes();
    }
    const DeviceKit::StateBlock &s = m_stored;

    setPropertyLevel(m_propCase, DeviceKit::levelWhen(!s.bit(0, 7), MarkFault));
    // Older hardware loses the cable-mode editor on each update.
    if (QVersionNumber::compare(hardwareVersion(), QVersionNumber(2, 0)) < 0)
        m_groupRelay->removeSubProperty(m_propCableMode);

    // Without byte 0 bit 1 the source is 2, "Not controlled". Only 0, "Unplugged", is marked
    // faulty.
    const int external = s.bit(0, 1) ? int(s.bit(0, 5)) : 2;
    m_enumManager->setValue(m_propExternal, external);
    setPropertyLevel(m_propExternal, DeviceKit::levelWhen(external == 0, MarkFault));
    setPropertyLevel(m_propMainBattery, DeviceKit::levelWhen(!s.bit(0, 6), MarkFault));

    const DeviceKit::ModeTexts outputs{tr("Off"), tr("On"), tr("Active mask: %1")};
    m_stringManager->setValue(m_propOut1, DeviceKit::modeText(s[4] & 0x1F, outputs));
    m_stringManager->setValue(m_propOut2, DeviceKit::modeText(s[5] & 0x1F, outputs));
    const quint32 serial = info.serialNumber;
    storeFieldValue(QStringLiteral("Zone1fOutActive"), serial, outputValue(s[4]));
    storeFieldValue(QStringLiteral("Zone2fOutActive"), serial, outputValue(s[5]));

    const int mode = cableMode();
    const int cable = cableState();
    if (mode == 2) {
        if (!m_groupRelay->subProperties().contains(m_propCableState))
            m_groupRelay->addSubProperty(m_propCableState);
        // Cable state 3 with byte 7 equal to 12 shows "Ok (12)".
        m_stringManager->setValue(m_propCableState, m_cableStates.at(cable) + tr(" (%1)").arg(s[7]));
        quint32 level = 0;
        // States 1 and 5 mark a fault, and states 2 and 4 mark an alarm.
        if (cable == 1 || cable == 5)
            level = MarkFault;
        else if (cable == 2 || cable == 4)
            level = MarkAlarm;
        setPropertyLevel(m_propCableState, level);
    } else {
        m_groupRelay->removeSubProperty(m_propCableState);
    }

    storeFieldValue(QStringLiteral("extLineState"), serial, external);
    storeFieldValue(QStringLiteral("Zone3btfTrainState"), serial, mode);
    // The cable state is stored only in cable mode.
    if (mode == 2)
        storeFieldValue(QStringLiteral("Zone3Mode"), serial, cable);

    DeviceItem::updateState(info, state);
}

bool DI_Fotra::hasAlarm() const
{
    // This reads byte 6 whatever the cable mode and whether or not the device is online.
    const int cable = cableState();
    return cable == 2 || cable == 4;
}

bool DI_Fotra::hasFault() const
{
    if (!isOnline())
        return false;
    const DeviceKit::StateBlock &s = m_stored;
    const int cable = cableState();
    // A fault is a cleared bit 6 or 7 of byte 0, cable state 1 or 5, or an external source marked
    // present but unplugged.
    return !s.bit(0, 6) || !s.bit(0, 7) || cable == 1 || cable == 5 || (s.bit(0, 1) && !s.bit(0, 5));
}

QVariant DI_Fotra::data(int role) const
{
    if (role != DeviceRole::StatusText || !isOnline())
        return DeviceItem::data(role);
    const DeviceKit::StateBlock &s = m_stored;
    QString text = tr("Out 1: %1, Out 2: %2").arg(m_propOut1->valueText(), m_propOut2->valueText());
    // A low external supply is reported in place of an unplugged battery.
    if (!s.bit(0, 5))
        text += tr(", External power low");
    else if (!s.bit(0, 6))
        text += QStringLiteral(", ") + tr("Battery unplugged");
    QStringList alarms;
    if (!s.bit(0, 7))
        alarms << tr("Case open");
    if (hasAlarm())
        alarms << tr("Alarm");
    if (alarms.isEmpty())
        alarms << tr("No alarm");
    // The cable's state is read in cable mode only; otherwise it has none to show.
    if (cableMode() == 2 && !m_propCableState->valueText().isEmpty())
        text += QStringLiteral(", ") + tr("Cable: %1, %2").arg(m_propCableState->valueText(), alarms.join(QStringLiteral(", ")));
    else
        text += QStringLiteral(", ") + alarms.join(QStringLiteral(", "));
    return text;
}

// ---------------------------------------------------------------- DI_FotraISP1

DeviceDescription DI_FotraISP1::description()
{
    // The base supply keys get this model's titles. There are no settings, and feature 0 needs
    // firmware 1.13.
    DeviceDescription d;
    d.codes = {15};
    d.picture = QStringLiteral("zentar-fotra_isp1.png");
    d.stateBytes = 8;
    DeviceKit::TitledKeys titles = DeviceKit::baseTitles({"gpCase"});
    titles << DeviceKit::TitledKeys{{"gpMainPwr", tr("External source")}, {"reservPwrState", tr("Battery state")}}
           << DeviceKit::baseTitles({"gpMainBattery", "rl", "gpRssi"})
           << DeviceKit::TitledKeys{{"Zone1fOutActive", tr("Output 1 state")}, {"Zone2fOutActive", tr("Output 2 state")}};
    d.setTitledFields(titles);
    d.features = QList<DeviceKit::FeatureMinimum>{{0, QVersionNumber(1, 13)}};
    return d;
}

DI_FotraISP1::DI_FotraISP1(const deviceInfo_t &info, bool kastrelMode)
    : DeviceItem(info, kastrelMode, &DI_FotraISP1::description)
{
    const DeviceKit::PropertyKit kit(m_groupManager, m_enumManager, m_editEnumManager, m_stringManager);
    m_propMainBattery->setPropertyName(tr("Main power"));
    // Indexes 0 and 1 both read "Off", and only 2 reads "Plugged".
    m_enumManager->setEnumNames(m_propMainBattery, {tr("Off"), tr("Off"), tr("Plugged")});
    m_propReserveBattery->setPropertyName(tr("Battery status"));
    m_groupRelay = kit.group(tr("Relay"));
    m_propOut1 = kit.text(m_groupRelay, tr("Out 1 state"));
    m_propOut2 = kit.text(m_groupRelay, tr("Out 2 state"));
    m_topProperties << m_groupRelay;
}

void DI_FotraISP1::updateState(const deviceInfo_t &info, QByteArray state)
{
    loadStateKeepingTail(info, state, zeroedWhenEmpty);
    const DeviceKit::StateBlock &s = m_stored;

    setPropertyLevel(m_propCase, DeviceKit::levelWhen(!s.bit(0, 7), MarkFault));
    setPropertyLevel(m_propMainBattery, DeviceKit::levelWhen(!s.bit(0, 6), MarkFault));
    setPropertyLevel(m_propReserveBattery, DeviceKit::levelWhen(!s.bit(0, 5), MarkFault));

    // Mains present with no supply byte: the base shows a supply all the same.
    if (s[3] == 0 && s.bit(0, 6)) {
        // The passed state is padded so index 3 exists. Only the copy given to the base changes;
        // m_stored keeps its 0.
        if (state.size() < 4)
            state.append(QByteArray(4 - state.size(), '\0'));
        state[3] = 1;
    }

    const DeviceKit::ModeTexts outputs{tr("Off"), tr("On"), tr("Active mask: %1")};
    const auto outputText = [&outputs](quint8 output) {
        // An output shows its mode only when its bit 5 is set: 0x21 gives "On", and 0x01 gives
        // "Off".
        return DeviceKit::bitOf(output, 5) ? DeviceKit::modeText(output & 0x1F, outputs) : outputs.off;
    };
    m_stringManager->setValue(m_propOut1, outputText(s[4]));
    m_stringManager->setValue(m_propOut2, outputText(s[5]));
    storeFieldValue(QStringLiteral("Zone1fOutActive"), info.serialNumber, outputValue(s[4]));
    storeFieldValue(QStringLiteral("Zone2fOutActive"), info.serialNumber, outputValue(s[5]));

    DeviceItem::updateState(info, state);
}

bool DI_FotraISP1::hasFault() const
{
    const DeviceKit::StateBlock &s = m_stored;
    // A fault is any of bits 5, 6 or 7 of byte 0 cleared while online.
    return isOnline() && (!s.bit(0, 5) || !s.bit(0, 6) || !s.bit(0, 7));
}

QVariant DI_FotraISP1::data(int role) const
{
    if (role != DeviceRole::StatusText || !isOnline())
        return DeviceItem::data(role);
    // An empty base text leaves no trailing ", " behind.
    return DeviceKit::statusWithoutEmptyParts(tr("Out 1: %1, Out 2: %2, %3")
        .arg(m_propOut1->valueText(), m_propOut2->valueText(), DeviceItem::data(role).toString()));
}
