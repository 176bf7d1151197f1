#include "framelogtext.h"

#include "frame.h"
#include "packet.h"

#include <algorithm>
#include <vector>

namespace {

QByteArray hexText(const QByteArray &bytes, const std::vector<bool> &masked, char separator)
{
    static const char digits[] = "0123456789abcdef";
    QByteArray text;
    text.reserve(bytes.size() * (separator != 0 ? 3 : 2));
    for (int i = 0; i < bytes.size(); ++i) {
        if (separator != 0 && i > 0)
            text.append(separator);
        if (masked[size_t(i)]) {
            text.append("**");
        } else {
            const uint8_t byte = uint8_t(bytes.at(i));
            text.append(digits[byte >> 4]);
            text.append(digits[byte & 0x0F]);
        }
    }
    return text;
}

} // namespace

bool carriesSecret(uint8_t packetType)
{
    return packetType == PT_PASSWORD_LOGIN || packetType == PT_PASSWORD_CHANGE;
}

QByteArray frameLogHex(const QByteArray &bytes, bool envelope)
{
    const int size = bytes.size();
    std::vector<bool> masked(size_t(size), false);
    bool any = false;
    // Every start byte is looked at, also inside a frame already masked: the
    // bytes alone cannot tell a start byte from a payload byte of that value.
    for (int start = 0; start + 3 < size; ++start) {
        if (uint8_t(bytes.at(start)) != FrameStartByte || !carriesSecret(uint8_t(bytes.at(start + 3))))
            continue;
        // The length byte counts the packet and the check byte behind the length byte.
        const int end = std::min(size - 1, start + 2 + int(uint8_t(bytes.at(start + 2))));
        for (int i = start + 4; i <= end; ++i) {
            masked[size_t(i)] = true;
            any = true;
        }
    }
    if (envelope && any)
        masked[size_t(size - 1)] = true;
    return hexText(bytes, masked, 0);
}

QByteArray packetLogHex(const QByteArray &packet, char separator)
{
    std::vector<bool> masked(size_t(packet.size()), false);
    if (!packet.isEmpty() && carriesSecret(uint8_t(packet.at(0))))
        std::fill(masked.begin() + 1, masked.end(), true);
    return hexText(packet, masked, separator);
}
