#pragma once

// Link bytes as the "TX:"/"RX:" log lines and other packet logs show them.
// Pure functions: no threads, no Qt objects, no logging.
//
// A packet that carries the master's password hash (the login and the password
// change) shows every byte behind its type byte as "**", its frame's check byte
// and its envelope's CRC too, as these are computed from the hash: the log keeps
// the packet's type and length, never a value that opens the master.

#include <QByteArray>

#include <cstdint>

// Whether packets of this type carry a password hash.
bool carriesSecret(uint8_t packetType);

// Lower-case hex of link bytes: a serial frame with whatever was received
// behind it, or (`envelope`) one wired-bus envelope. Every frame start in the
// bytes whose type carries a secret is masked up to the end of its frame (or of
// the bytes, for a frame cut short); the CRC of an envelope that holds one is masked.
QByteArray frameLogHex(const QByteArray &bytes, bool envelope = false);

// Lower-case hex of one packet, type byte first (the link's check byte may
// follow), bytes parted by `separator` (none when 0); a packet whose type
// carries a secret shows "**" for each byte behind its type.
QByteArray packetLogHex(const QByteArray &packet, char separator = 0);
