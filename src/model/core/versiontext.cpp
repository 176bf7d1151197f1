#include "versiontext.h"

namespace {

// Decimal digits of `value` after `out`, at least `width` characters with
// the sign, zeros after the sign (as QString::arg() fills with '0').
int putNumber(QChar *out, int value, int width)
{
    char digits[12];
    int count = 0;
    unsigned rest = value < 0 ? 0u - unsigned(value) : unsigned(value);
    do {
        digits[count++] = char('0' + rest % 10);
        rest /= 10;
    } while (rest);
    int at = 0;
    if (value < 0)
        out[at++] = QLatin1Char('-');
    for (int fill = at + count; fill < width; ++fill)
        out[at++] = QLatin1Char('0');
    while (count)
        out[at++] = QLatin1Char(digits[--count]);
    return at;
}

} // namespace

QString versionToString(const QVersionNumber &version)
{
    // Asked for every row a view paints, sorts or measures: built in place.
    QChar text[32];
    int length = putNumber(text, version.majorVersion(), 1);
    text[length++] = QLatin1Char('.');
    length += putNumber(text + length, version.minorVersion(), 2);
    return QString(text, length);
}
