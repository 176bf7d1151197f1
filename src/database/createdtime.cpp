/*
 * Converts a created text of exactly 23 characters into whole seconds since the epoch, for both
 * QChar text and UTF-8 bytes. The first 13 characters of the last hour read are cached. A text in
 * the same hour adds minutes and seconds to that hour's start, while any other hour is validated
 * and its start computed through QDateTime. An hour that does not span exactly 3599 seconds from
 * its start to hh:59:59 falls back to QDateTime::fromString.
 */
#include "createdtime.h"

#include <QDateTime>

#include <cstring>

namespace {

ushort code(QChar c)
{
    return c.unicode();
}

ushort code(char c)
{
    return uchar(c);
}

// Digits [from, from + count) as a number; -1 when one is no digit.
template <typename Char>
int digits(const Char *text, int from, int count)
{
    // For example, digits over "07" gives 0 * 10 + 7 = 7, and any non-digit gives -1.
    int value = 0;
    for (int i = from; i < from + count; ++i) {
        const ushort c = code(text[i]);
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

bool CreatedTimeReader::read(const QString &text, qint64 *seconds)
{
    return readChars(text.constData(), text.size(), seconds);
}

bool CreatedTimeReader::read(const char *text, int size, qint64 *seconds)
{
    return readChars(text, size, seconds);
}

bool CreatedTimeReader::sameHour(const char *text) const
{
    return m_hourRead && std::memcmp(text, m_hourText, HourSize) == 0;
}

bool CreatedTimeReader::sameHour(const QChar *text) const
{
    if (!m_hourRead)
        return false;
    for (int i = 0; i < HourSize; ++i) {
        if (text[i].unicode() != uchar(m_hourText[i]))
            return false;
    }
    return true;
}

template <typename Char>
bool CreatedTimeReader::readChars(const Char *c, int size, qint64 *seconds)
{
    if (size != 23)
        return false;
    if (code(c[13]) != ':' || code(c[16]) != ':' || code(c[19]) != '.')
        return false;
    const int minute = digits(c, 14, 2), second = digits(c, 17, 2), milli = digits(c, 20, 3);
    // The milliseconds only need to be digits; they are dropped from the result.
    if (minute < 0 || minute > 59 || second < 0 || second > 59 || milli < 0)
        return false;
    // Rows come in time order: most share the hour of the row before, read already.
    if (!sameHour(c)) {
        if (code(c[4]) != '-' || code(c[7]) != '-' || code(c[10]) != ' ')
            return false;
        const int year = digits(c, 0, 4), month = digits(c, 5, 2), day = digits(c, 8, 2), hour = digits(c, 11, 2);
        if (year < 0 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23)
            return false;
        const QDate date(year, month, day);
        if (!date.isValid())
            return false;
        const QDateTime start(date, QTime(hour, 0));
        const QDateTime end(date, QTime(hour, 59, 59));
        m_hourRead = true;
        for (int i = 0; i < HourSize; ++i)
            m_hourText[i] = char(code(c[i]));
        // Converted in local time; the division truncates toward zero.
        m_hourBase = start.toMSecsSinceEpoch() / 1000;
        // A change of offset inside the hour: its rows go the slow way.
        m_hourExact = start.isValid() && end.isValid() && end.toMSecsSinceEpoch() / 1000 - m_hourBase == 3599;
    }
    if (!m_hourExact) {
        QString text(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i)
            text[i] = QChar(code(c[i]));
        const QDateTime exact = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
        if (!exact.isValid())
            return false;
        *seconds = exact.toMSecsSinceEpoch() / 1000;
        return true;
    }
    *seconds = m_hourBase + minute * 60 + second;
    return true;
}
