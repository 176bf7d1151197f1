// The configuration-file keys of the pulse-counter adapter, the shift
// sensors and the mains emergency sign, each set through its own setter and
// read back through its getter and the configuration file a live master's
// export saves.
#include "configbench.h"

#include "configurationexporter.h"
#include "deviceclasses.h"
#include "devicesettings.h"
#include "di_nilvo.h"
#include "di_pondra.h"
#include "di_yolvik.h"
#include "senddatamanager.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// One key's setter and getter, on an item of their class.
struct KeyAccess
{
    // Returns false when the item is not of the accessor's class, so a row whose type builds
    // another class fails its check instead of calling a wrong member.
    std::function<bool(DeviceItem &, int)> set; // false: the item is of another class
    std::function<int(const DeviceItem &)> get; // -1: likewise
};

// Wraps typed member pointers in type-erased functions, so rows of different classes share one
// data column. qobject_cast picks the class at run time.
template <class Item>
KeyAccess access(void (Item::*set)(int), int (Item::*get)() const)
{
    return {[set](DeviceItem &item, int value) {
                auto *typed = qobject_cast<Item *>(&item);
                if (typed)
                    (typed->*set)(value);
                return typed != nullptr;
            },
            [get](const DeviceItem &item) {
                const auto *typed = qobject_cast<const Item *>(&item);
                return typed ? (typed->*get)() : -1;
            }};
}

// The same number goes into the device record and the exporter's selection.
constexpr quint8 DeviceNumber = 12;

// "key=value" of each key, in the keys' order.
QStringList keyValues(const QStringList &keys, const std::function<QString(const QString &)> &valueOf)
{
    // Builds one entry per key, e.g. "workMode=2".
    QStringList list;
    for (const QString &key : keys)
        list << key + QLatin1Char('=') + valueOf(key);
    return list;
}

// The names of the properties under `properties`, at any depth, that carry the modified mark.
QStringList modifiedRows(const QList<QtProperty *> &properties)
{
    // Depth-first: a property is checked before its subtree.
    QStringList names;
    for (QtProperty *property : properties) {
        if (property->isModified())
            names << property->propertyName();
        names << modifiedRows(property->subProperties());
    }
    return names;
}

} // namespace

// Registered so that KeyAccess can be a QTest data column, which stores its values as QVariant.
Q_DECLARE_METATYPE(KeyAccess)

class FileSettingsTest : public QObject, public MasterFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { m_boxes = prepareConfigurationTests(); }

    // Releases the master after each row, so every row connects anew.
    void cleanup() { releaseMaster(); }

    void setterGetterAndFile_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("key");
        QTest::addColumn<KeyAccess>("accessor");
        // Checked below against the fresh item's value, so that a setter doing nothing cannot
        // pass.
        QTest::addColumn<int>("value"); // not the value of a new item

        struct Row
        {
            QList<int> types;
            const char *model;
            const char *key;
            KeyAccess accessor;
            int value;
        };
        using Isp1 = DI_Yolvik_ISP1;
        using Pondra = DI_Pondra_24_220;
        const Row rows[] = {
            {{13}, "NILVO", "workMode", access(&DI_Nilvo::setWorkMode, &DI_Nilvo::workMode), 2},
            {{13}, "NILVO", "inputMode", access(&DI_Nilvo::setInputMode, &DI_Nilvo::inputMode), 1},
            {{13}, "NILVO", "speedMode", access(&DI_Nilvo::setSpeedMode, &DI_Nilvo::speedMode), 3},
            {{24, 16}, "YOLVIK", "shiftDetection", access(&Isp1::setShiftDetection, &Isp1::shiftDetection), 1},
            {{24, 16}, "YOLVIK", "shiftSensitivity", access(&Isp1::setShiftSensitivity, &Isp1::shiftSensitivity), 3},
            {{24, 16}, "YOLVIK", "tiltDetection", access(&Isp1::setTiltDetection, &Isp1::tiltDetection), 1},
            {{24, 16}, "YOLVIK", "tiltSensitivity", access(&Isp1::setTiltSensitivity, &Isp1::tiltSensitivity), 6},
            {{50}, "PONDRA 24/220", "brightness", access(&Pondra::setBrightnessValue, &Pondra::brightness), 2},
            {{50}, "PONDRA 24/220", "wallControl", access(&Pondra::setWallControl, &Pondra::wallControl), 1},
        };
        // A row listing two types gives two data rows, named like "YOLVIK (24) shiftDetection".
        for (const Row &row : rows)
            for (int type : row.types)
                QTest::addRow("%s (%d) %s", row.model, type, row.key)
                    << type << QString::fromLatin1(row.key) << row.accessor << row.value;
    }

    // The key takes the value, the others keep theirs; the setter sends nothing.
    void setterGetterAndFile()
    {
        QFETCH(int, type);
        QFETCH(QString, key);
        QFETCH(KeyAccess, accessor);
        QFETCH(int, value);

        const deviceInfo_t info = deviceRecord(DeviceNumber, quint8(type), 3000000 + type, 0x0120, 0x0300, 22);
        std::unique_ptr<DeviceItem> item(createDeviceItem(info, false));
        const QStringList keys = DeviceSettings::keys(type);
        QVERIFY2(keys.contains(key), qPrintable(keys.join(' ')));
        const QString before = DeviceSettings::value(item.get(), key).toString();
        QVERIFY2(before != QString::number(value), qPrintable(before));
        // Built before the set: the current value for every other key, and the new value for this
        // one.
        const QStringList expected = keyValues(keys, [&](const QString &other) {
            return other == key ? QString::number(value) : DeviceSettings::value(item.get(), other).toString();
        });

        // Spies on both the item and the SendDataManager singleton, so a total of zero shows the
        // setter neither sends a packet nor queues one.
        QSignalSpy sent(item.get(), &DeviceItem::sendPacket);
        QSignalSpy queued(SendDataManager::instance(), &SendDataManager::sendPacket);
        QVERIFY(accessor.set(*item, value));
        QCOMPARE(accessor.get(*item), value);
        QCOMPARE(sent.count() + queued.count(), 0);
        // No modified marks, because a setter call is not a user edit.
        QCOMPARE(modifiedRows(item->topProperties()), QStringList());

        QVERIFY(connectMaster(healthyRecord()));
        scriptDevices(*m_link, {RadioDevice{info, QByteArray(9, '\0')}});
        std::unique_ptr<ConfigurationExporter> exporter(m_item->createConfigurationExporter({DeviceNumber}));
        // The spy must exist before writeHeader(), which starts the read that readFinished ends
        // within the 5-second wait.
        QSignalSpy finished(exporter.get(), &ConfigurationExporter::readFinished);
        exporter->writeHeader();
        QVERIFY(finished.wait(5000));
        // Passes the edited item, so the file carries its values and not those of the scripted
        // device.
        exporter->applyExtendedSettings({item.get()});
        // The temporary folder and the saved file are removed when the slot ends.
        const QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("settings.conf"));
        QVERIFY(exporter->saveToFile(path));

        const QJsonArray devices = readJsonFile(path).value(QStringLiteral("devices")).toArray();
        QCOMPARE(devices.size(), 1);
        const QJsonObject saved = devices.first().toObject();
        QCOMPARE(saved.value(QStringLiteral("type id")).toInt(), type);
        const QStringList written = keyValues(keys, [&](const QString &other) {
            const QJsonValue json = saved.value(other);
            // A missing or non-numeric key shows as "(not a number)", so the list comparison names
            // it.
            return json.isDouble() ? QString::number(json.toDouble()) : QStringLiteral("(not a number)");
        });
        QCOMPARE(written, expected);
    }

private:
    std::unique_ptr<MessageBoxRecorder> m_boxes;
};

QTEST_MAIN(FileSettingsTest)
#include "tst_filesettings.moc"
