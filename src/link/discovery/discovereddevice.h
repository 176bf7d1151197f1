#pragma once

#include "connectiontypes.h"

#include <QDebug>
#include <QMetaType>
#include <QString>
#include <QVersionNumber>

#include <cstdint>

// One master found by a discovery agent, as the open-device dialog lists it; all 0 or empty by default.
struct DiscoveredDevice
{
    enum Module : uint8_t {
        wireloop = 0x01,  // Wireloop bus interface (usable as master)
        kastrel = 0x02,   // Kastrel bus interface
        bluetooth = 0x04, // Bluetooth interface (listed as type 141)
    };

    uint32_t serialNumber = 0;          // 0: not known
    uint32_t protocolVersion = 0;       // from the status record; the dialog does not show it
    uint8_t deviceType = 0;
    bool passwordEnabled = false;
    ConnectionType connectionType = Serial;
    int updateMode = 0;                 // 1: answered from its firmware-update mode ("Updating firmware")
    QVersionNumber hardwareVersion;     // major only; below 7, or empty, on type 0: the older master
    QVersionNumber mk2FirmwareVersion;  // core firmware
    QVersionNumber mk1FirmwareVersion;  // radio firmware
    QString address;                    // port; "port:bus" on the wired bus; BLE address
    uint8_t modules = 0;                // Module flags; kastrel lists it as "Zentar-TROMBEL"

    bool operator==(const DiscoveredDevice &other) const;
    bool operator!=(const DiscoveredDevice &other) const { return !(*this == other); }
};
Q_DECLARE_METATYPE(DiscoveredDevice)

// Registers "DiscoveredDevice" (and the connection types it carries); safe to call repeatedly.
void registerDiscoveredDeviceMetaType();

QDebug operator<<(QDebug debug, const DiscoveredDevice &device);
