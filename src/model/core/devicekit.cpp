/*
 * Helpers that the device items share. StateBlock keeps a fixed-size copy of the state bytes and
 * fills it from each update. PropertyKit creates properties through one item's managers and hangs
 * them under a group. The free functions look up pictures and key-title pairs, format mode and
 * status texts, build write payloads and test firmware against feature tables. Only pencilIcons
 * and KeptTr hold state: each has a function-local static cache, shared by every item in the
 * process.
 */
#include "devicekit.h"

#include "deviceitem.h"
#include "qtpropertymanager.h"
#include "resourcecache.h"

#include <QCoreApplication>

#include <algorithm>

namespace DeviceKit {

// The block keeps its own size whatever the update holds: longer state is cut and shorter state is
// zero-filled. For example, a 6-byte block loaded with 4 bytes gets zeros at indexes 4 and 5.
void StateBlock::load(const QByteArray &state)
{
    for (int i = 0; i < m_bytes.size(); ++i)
        m_bytes[i] = i < state.size() ? state.at(i) : '\0';
}

void StateBlock::loadKeepingTail(const QByteArray &state, int zeroedWhenEmpty)
{
    // A non-empty update behaves exactly as load, so the tail is replaced as well.
    if (!state.isEmpty()) {
        load(state);
        return;
    }
    // With zeroedWhenEmpty 5 on an 8-byte block, bytes 0 to 4 become zero and bytes 5 to 7 keep
    // their last values.
    for (int i = 0; i < zeroedWhenEmpty && i < m_bytes.size(); ++i)
        m_bytes[i] = '\0';
}

void StateBlock::setBits(int index, quint8 mask)
{
    // An index outside the block is ignored. The OR only sets bits and never clears one.
    if (index >= 0 && index < m_bytes.size())
        m_bytes[index] = char(quint8(m_bytes.at(index)) | mask);
}

void showPicture(DeviceItem *item, const QString &fileName)
{
    const ResourceCache::Picture picture = ResourceCache::picture(QStringLiteral(":/images/devices/") + fileName);
    // When the picture is missing, the item keeps whatever picture it already had.
    if (!picture.isNull())
        item->setDevicePicture(picture);
}

TitledKeys baseTitles(const QStringList &keys)
{
    TitledKeys table;
    // Each title comes from DeviceItem::staticParameterTitle, so these are the base class's
    // titles.
    for (const QString &key : keys)
        table.append(TitledKey{key, DeviceItem::staticParameterTitle(key)});
    return table;
}

QString keyOfTitle(const TitledKeys &table, const QString &title)
{
    // A linear search where the first match wins, so duplicate titles always resolve to the
    // earliest key.
    for (const TitledKey &pair : table)
        if (pair.title == title)
            return pair.key;
    return QString();
}

QString titleOfKey(const TitledKeys &table, const QString &key)
{
    for (const TitledKey &pair : table)
        if (pair.key == key)
            return pair.title;
    return QString();
}

QMap<int, QIcon> pencilIcons(int count)
{
    // Every editable setting of every item asks: one shared map per count,
    // kept as the translated tables are.
    static ResourceCache::Translated<int, QMap<int, QIcon>> kept;
    return kept.value(count, [count] {
        const QIcon pencil = ResourceCache::icon(QStringLiteral(":/icons/images/icons/pencil.png"));
        QMap<int, QIcon> icons;
        for (int i = 0; i < count; ++i)
            icons.insert(i, pencil);
        return icons;
    });
}

QString KeptTr::operator()(const char *source) const
{
    struct Text
    {
        QByteArray source;
        QString translated;
    };
    static ResourceCache::Translated<QPair<const QMetaObject *, const char *>, Text> kept;
    // The translation uses the class name of the context meta object, the same context that the
    // class's own tr() uses.
    const auto translate = [this, source] { return QCoreApplication::translate(m_context->className(), source); };
    const Text text = kept.value({m_context, source}, [&] { return Text{QByteArray(source), translate()}; });
    // The cache is keyed on the pointer, so a different literal that ends up at a kept address
    // finds the wrong entry. The byte compare catches this, and the text is translated again
    // without replacing the kept entry.
    return qstrcmp(text.source.constData(), source) == 0 ? text.translated : translate();
}

QtProperty *PropertyKit::group(const QString &name) const
{
    return m_groups->addProperty(name);
}

QtProperty *PropertyKit::readOnlyEnum(QtProperty *group, const QString &name, const QStringList &names,
                                      int initial) const
{
    QtProperty *property = m_readOnlyEnums->addProperty(name);
    m_readOnlyEnums->setEnumNames(property, names);
    // The value is set after the names, so `initial` is an index into those names.
    m_readOnlyEnums->setValue(property, initial);
    if (group)
        group->addSubProperty(property);
    return property;
}

QtProperty *PropertyKit::editableEnum(QtProperty *group, const QString &name, const QStringList &names) const
{
    QtProperty *property = m_editableEnums->addProperty(name);
    m_editableEnums->setEnumNames(property, names);
    // One pencil per name, taken from the shared map for this count.
    m_editableEnums->setEnumIcons(property, pencilIcons(names.size()));
    if (group)
        group->addSubProperty(property);
    return property;
}

QtProperty *PropertyKit::text(QtProperty *group, const QString &name) const
{
    QtProperty *property = m_texts->addProperty(name);
    if (group)
        group->addSubProperty(property);
    return property;
}

// For example, mode 5 with mask "Mask active: %1" gives "Mask active: 5". Negative modes also fall
// through to the mask.
QString modeText(int mode, const ModeTexts &texts)
{
    if (mode == 1)
        return texts.on;
    if (mode == 0 || mode == 2)
        return texts.off;
    return texts.mask.arg(mode);
}

QString statusWithoutEmptyParts(const QString &text)
{
    // Only the emptiness test trims a part; the kept parts keep their own blanks. ", out #1: On"
    // gives the parts "" and "out #1: On", and the result is "Out #1: On".
    QStringList parts = text.split(QStringLiteral(", "));
    parts.erase(std::remove_if(parts.begin(), parts.end(), [](const QString &part) { return part.trimmed().isEmpty(); }),
                parts.end());
    QString status = parts.join(QStringLiteral(", ")).trimmed();
    if (!status.isEmpty())
        status[0] = status.at(0).toUpper();
    return status;
}

QString oneDecimal(const QString &pattern, int value, int divisor)
{
    // For example, "%1 V" with value 125 and divisor 10 gives "12.5 V".
    return pattern.arg(double(value) / divisor, 0, 'f', 1);
}

QByteArray writePrefix()
{
    return QByteArray::fromHex("00050101");
}

QByteArray writePayload(quint8 value)
{
    return writePrefix() + char(value);
}

QByteArray wallControlPayload(bool on)
{
    return writePayload(on ? 0xA1 : 0xA0);
}

bool featureSupported(const QList<FeatureMinimum> &table, int feature, const QVersionNumber &firmware)
{
    for (const FeatureMinimum &entry : table)
        if (entry.feature == feature)
            return QVersionNumber::compare(firmware, entry.firmware) >= 0;
    return false;
}

} // namespace DeviceKit
