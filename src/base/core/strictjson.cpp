#include "strictjson.h"

#include <QHashFunctions>
#include <QJsonObject>
#include <QJsonParseError>

#include <cstring>
#include <deque>
#include <vector>

namespace {

enum class Fault { None, RepeatedKey, ControlCharacter, UnknownEscape, DeepNesting };

// The parser's own limit of open objects and arrays.
constexpr int NestingLimit = 1024;

struct Finding
{
    Fault fault = Fault::None;
    int offset = -1;
    QByteArray detail; // the key's string as written, the control character, or the escape
};

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isSimpleEscape(char c)
{
    switch (c) {
    case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't':
        return true;
    default:
        return false;
    }
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The four hex digits at `p` as a UTF-16 unit; -1 when they are not there.
int hexUnit(const char *p, const char *end)
{
    if (end - p < 4)
        return -1;
    int unit = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = hexValue(p[i]);
        if (digit < 0)
            return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

// UTF-8, also for a lone surrogate (three bytes, as for any unit of its
// range): raw, such bytes are invalid UTF-8 that the parser refuses, so they
// stand for that escape alone.
void appendCodePoint(QByteArray &out, uint cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// The text of a string's body whose escapes were checked: what the parser
// makes of it, as UTF-8. A high surrogate followed by an escaped low one is
// one character, as for the parser.
QByteArray decoded(const char *p, const char *end)
{
    QByteArray out;
    out.reserve(int(end - p));
    while (p < end) {
        if (*p != '\\') {
            out += *p++;
            continue;
        }
        const char kind = p[1];
        p += 2;
        switch (kind) {
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
            uint cp = uint(hexUnit(p, end));
            p += 4;
            if (cp >= 0xD800 && cp < 0xDC00 && end - p >= 6 && p[0] == '\\' && p[1] == 'u') {
                const int low = hexUnit(p + 2, end);
                if (low >= 0xDC00 && low < 0xE000) {
                    cp = 0x10000 + ((cp - 0xD800) << 10) + uint(low - 0xDC00);
                    p += 6;
                }
            }
            appendCodePoint(out, cp);
            break;
        }
        default: out += kind; break; // '"', '\\' and '/'
        }
    }
    return out;
}

// The keys of one open object, in an open-addressing table that the objects
// at the same depth use one after the other: a slot of an earlier object
// counts as free, so a new object costs neither a clearing nor an allocation
// (until it holds more keys than one before it), and a key no allocation.
// Keys are views into the input, or into decoded copies. The hash is seeded
// per process, as for Qt's own containers.
class ObjectKeys
{
public:
    void open(quint32 object)
    {
        m_object = object;
        m_used = 0;
    }

    // False when the object holds the key already.
    bool insert(const char *data, int size)
    {
        if (4 * (m_used + 1) > 3 * m_slots.size())
            grow();
        const size_t hash = qHashBits(data, size_t(size), m_seed);
        const size_t mask = m_slots.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot &slot = m_slots[i];
            if (slot.object != m_object) {
                slot = {data, size, m_object, hash};
                ++m_used;
                return true;
            }
            if (slot.hash == hash && slot.size == size && std::memcmp(slot.data, data, size_t(size)) == 0)
                return false;
        }
    }

private:
    static constexpr quint32 NoObject = 0xFFFFFFFF;

    struct Slot
    {
        const char *data = nullptr;
        int size = 0;
        quint32 object = NoObject; // another than the open object's: free
        size_t hash = 0;
    };

    void grow()
    {
        std::vector<Slot> old(qMax<size_t>(16, 2 * m_slots.size()));
        old.swap(m_slots);
        const size_t mask = m_slots.size() - 1;
        for (const Slot &slot : old) {
            if (slot.object != m_object)
                continue;
            size_t i = slot.hash & mask;
            while (m_slots[i].object == m_object)
                i = (i + 1) & mask;
            m_slots[i] = slot;
        }
    }

    std::vector<Slot> m_slots;
    size_t m_used = 0;
    quint32 m_object = NoObject;
    uint m_seed = uint(qGlobalQHashSeed());
};

// One pass before the parser's: every string's characters and escapes, and
// every key against the keys before it in the same object. Bytes the parser
// would refuse are scanned all the same; what is found there is a fault too.
Finding scan(const QByteArray &bytes, int *members)
{
    const char *const begin = bytes.constData();
    const char *const end = begin + bytes.size();
    std::vector<ObjectKeys> depths; // one table for each depth of objects
    int depth = 0;                  // objects open
    int nesting = 0;                // objects and arrays open
    quint32 objectCount = 0;
    std::deque<QByteArray> decodedKeys; // stable: the tables point into them
    for (const char *p = begin; p < end; ++p) {
        if (*p == '{' || *p == '[') {
            // Refused where the parser refuses it, before a table is made for
            // the level: the parser's offset, just past the bracket.
            if (++nesting > NestingLimit)
                return {Fault::DeepNesting, int(p + 1 - begin), {}};
            if (*p == '[')
                continue;
            if (depth == int(depths.size()))
                depths.emplace_back();
            depths[size_t(depth++)].open(objectCount++);
        } else if (*p == '}' || *p == ']') {
            if (nesting > 0)
                --nesting;
            if (*p == '}' && depth > 0)
                --depth;
        } else if (*p == '"') {
            const char *const open = p++;
            bool escaped = false;
            for (; p < end && *p != '"'; ++p) {
                if (uchar(*p) < 0x20)
                    return {Fault::ControlCharacter, int(p - begin), QByteArray(1, *p)};
                if (*p != '\\')
                    continue;
                escaped = true;
                if (++p == end)
                    break;
                if (uchar(*p) < 0x20)
                    return {Fault::ControlCharacter, int(p - begin), QByteArray(1, *p)};
                if (*p == 'u') {
                    if (hexUnit(p + 1, end) < 0)
                        return {Fault::UnknownEscape, int(p - 1 - begin), QByteArrayLiteral("\\u")};
                    p += 4;
                } else if (!isSimpleEscape(*p)) {
                    // ASCII: the parser refuses anything else after a backslash.
                    return {Fault::UnknownEscape, int(p - 1 - begin), QByteArray(p - 1, 2)};
                }
            }
            if (p >= end)
                break; // unterminated: the parser says so
            const char *const close = p;
            const char *next = close + 1;
            while (next < end && isSpace(*next))
                ++next;
            if (next >= end || *next != ':' || depth == 0)
                continue; // a value
            ++*members;
            const char *key = open + 1;
            int size = int(close - key);
            if (escaped) {
                decodedKeys.push_back(decoded(key, close));
                key = decodedKeys.back().constData();
                size = decodedKeys.back().size();
            }
            if (!depths[size_t(depth - 1)].insert(key, size))
                return {Fault::RepeatedKey, int(open - begin), QByteArray(open, int(close + 1 - open))};
        }
    }
    return {};
}

// A key's string as written, as the user can read it: the key the parser
// makes of it, with control characters and lone surrogates written as escapes,
// and not too long.
QString shownKey(const QByteArray &written)
{
    const QJsonObject object = QJsonDocument::fromJson("{" + written + ":0}").object();
    const QString key = object.isEmpty() ? QString() : object.begin().key();
    QString shown;
    for (int i = 0; i < key.size(); ++i) {
        if (shown.size() >= 60) {
            shown += QChar(0x2026);
            break;
        }
        const QChar c = key.at(i);
        if (c.isHighSurrogate() && i + 1 < key.size() && key.at(i + 1).isLowSurrogate()) {
            shown += c;
            shown += key.at(++i);
        } else if (c.unicode() < 0x20 || c.isSurrogate()) {
            shown += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        } else {
            shown += c;
        }
    }
    return shown;
}

} // namespace

StrictJson::Result StrictJson::read(const QByteArray &bytes)
{
    Result result;
    // The scan goes first: handed a key written twice whose first value is an
    // object or an array, the parser drops that value without freeing it.
    const Finding finding = scan(bytes, &result.members);
    switch (finding.fault) {
    case Fault::None: {
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
        if (error.error != QJsonParseError::NoError) {
            result.reason = error.errorString();
            // The parser puts the end of a string cut short one past the input.
            result.offset = qMin(error.offset, bytes.size());
            result.members = 0;
        } else {
            result.document = document;
        }
        return result;
    }
    case Fault::RepeatedKey:
        result.reason = tr("the key \"%1\" appears twice").arg(shownKey(finding.detail));
        break;
    case Fault::ControlCharacter: {
        const QString code = QString::number(uchar(finding.detail.at(0)), 16).toUpper();
        result.reason = tr("a string holds the control character U+%1 unescaped").arg(code, 4, QLatin1Char('0'));
        break;
    }
    case Fault::UnknownEscape:
        result.reason = tr("a string holds the unknown escape sequence %1").arg(QString::fromLatin1(finding.detail));
        break;
    case Fault::DeepNesting: {
        QJsonParseError error{};
        error.error = QJsonParseError::DeepNesting;
        result.reason = error.errorString();
        break;
    }
    }
    result.members = 0;
    result.offset = finding.offset;
    return result;
}
