/*
 * A row of the device model and the source of its property tree at once: built from a device
 * record, it owns the property managers whose rows a single shared browser shows, and
 * `updateState` takes each new record and its state bytes, refreshes every row, stores the
 * measurements with the info collector and emits `updated`, `rssiChanged` or `parentChanged`.
 * `data` answers the views' roles from the record, the state bytes and the property values. Edits
 * are watched only once `postInit` has run, and they move the write-settings panel (made on first
 * request) between its states. Extra properties are added later through one shared timer queue,
 * and state fields are found by name through a per-thread cache.
 */
#include "deviceitem.h"

#include "appglobals.h"
#include "deviceclasses.h"
#include "infocollector.h"
#include "propertytreetext.h"
#include "qtpropertymanager.h"
#include "qttreepropertybrowser.h"
#include "senddatamanager.h"
#include "statelayout.h"
#include "versiontext.h"
#include "widgetdevicewritesettings.h"

#include <QColor>
#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QPixmap>
#include <QSet>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <vector>

namespace {
// Milliseconds from construction to `addExtraProperties`; `setTimings` changes it for items made
// afterwards.
int extraPropertiesDelay = 2000;
// Only kept here and handed back by `addressResetHoldMs`; `setTimings` sets it.
int addressResetHold = 5000;

// Shared by every item; the guarded pointer reads null once the browser has been deleted.
QPointer<QtTreePropertyBrowser> &browserHolder()
{
    static QPointer<QtTreePropertyBrowser> browser;
    return browser;
}

bool isBitSet(quint8 byte, int bit)
{
    // For example, byte 0x40 and bit 6 give 1; bit 5 of that byte gives 0.
    return (byte >> bit) & 1;
}

// "-60 dBm", asked for by every view row: one text per value and language.
QString rssiText(int rssi)
{
    // The lambda runs only when the cache holds no text for this value yet.
    static ResourceCache::Translated<int, QString> kept;
    return kept.value(rssi, [rssi] { return DeviceItem::tr("%1 dBm").arg(rssi); });
}

// Items whose extra properties are still to come, in the order they fall
// due. One timer serves them all, so the items of a large file cost no timer
// each. Held by the application, on its thread.
class ExtraPropertiesQueue : public QObject
{
public:
    // addExtraProperties() of `item` `delayMs` from now, unless it is gone.
    static void schedule(DeviceItem *item, int delayMs)
    {
        // Without an application, or for an item living on another thread, each item gets a
        // single-shot timer of its own, bound to the item so that it dies with it.
        QCoreApplication *app = QCoreApplication::instance();
        if (!app || item->thread() != app->thread()) {
            QTimer::singleShot(delayMs, item, [item] { item->addExtraProperties(); });
            return;
        }
        // Made again if it is gone or belongs to another application object than the present one.
        static QPointer<ExtraPropertiesQueue> queue;
        if (!queue || queue->parent() != app)
            queue = new ExtraPropertiesQueue(app);
        queue->add(item, delayMs);
    }

private:
    struct Due
    {
        // Guarded: an item deleted before it falls due is skipped by `runDue`.
        QPointer<DeviceItem> item;
        qint64 atMs;
        qint64 earliestMs; // as early as a coarse timer of its own may fire
    };

    explicit ExtraPropertiesQueue(QObject *app) : QObject(app)
    {
        // Single-shot because `arm` starts it again after each batch for whatever entry then heads
        // the queue.
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::CoarseTimer);
        connect(&m_timer, &QTimer::timeout, this, &ExtraPropertiesQueue::runDue);
        m_clock.start();
    }

    void add(DeviceItem *item, int delayMs)
    {
        // A negative delay counts as zero.
        delayMs = qMax(0, delayMs);
        const qint64 at = m_clock.elapsed() + delayMs;
        // Walks back from the end to the first entry due no later than `at`, so entries due at the
        // same time keep the order they came in, and items scheduled with the same delay go on at
        // the end without a walk.
        auto place = m_due.end();
        while (place != m_due.begin() && std::prev(place)->atMs > at)
            --place;
        const bool first = place == m_due.begin();
        // The earliest time is a twentieth of the delay before the due time: with 2000 ms, 100 ms
        // early, so one firing also takes the entries that fall due just after it.
        m_due.insert(place, Due{item, at, at - delayMs / 20});
        // Started again only when the new entry heads the queue or the timer is idle; otherwise it
        // already fires for an earlier entry.
        if (first || !m_timer.isActive())
            arm();
    }

    void arm()
    {
        if (m_due.empty()) {
            m_timer.stop();
            return;
        }
        // Negative when the front entry is already overdue; the bound turns that into 0 and keeps
        // a long wait within an int.
        const qint64 wait = m_due.front().atMs - m_clock.elapsed();
        m_timer.start(int(qBound<qint64>(0, wait, std::numeric_limits<int>::max())));
    }

    void runDue()
    {
        const qint64 now = m_clock.elapsed();
        // Takes entries from the front only while the front one is within its slack; the first one
        // that is not stops the loop, and everything behind it waits for the next firing.
        while (!m_due.empty() && m_due.front().earliestMs <= now) {
            // Copied and popped before the call, so an `addExtraProperties` that schedules again
            // finds the deque without this entry.
            const QPointer<DeviceItem> item = m_due.front().item;
            m_due.pop_front();
            if (item)
                item->addExtraProperties();
        }
        // Starts the timer for the new front entry, or stops it when none is left.
        arm();
    }

    std::deque<Due> m_due;
    QTimer m_timer;
    QElapsedTimer m_clock;
};
} // namespace

// An item without a description function: titles, field names and features come from the class's
// static data.
DeviceItem::DeviceItem(const deviceInfo_t &info, bool kastrelMode) : DeviceItem(info, kastrelMode, nullptr) {}

DeviceItem::DeviceItem(const deviceInfo_t &info, bool kastrelMode, DescriptionFn describe)
    : QObject(nullptr), QStandardItem(), m_info(info), m_kastrelMode(kastrelMode)
{
    // Null means no description: `describedAs` then gives an empty one and `isStateKnown` depends
    // on a state layout alone.
    m_describe = describe;
    // The initialiser of a function-local static runs once per process, before the first item goes
    // on; the registrations let the record, actions and product code travel in queued signals.
    static const bool metaTypesRegistered = [] {
        registerDeviceInfoMetaType();
        registerDeviceActionMetaTypes();
        qRegisterMetaType<uint32_t>("uint32_t"); // productCodeReceived across threads
        return true;
    }();
    Q_UNUSED(metaTypesRegistered)

    if (info.deviceType >= 74) {
        qWarning().noquote() << QStringLiteral("Unsupported device type: %1, %2").arg(info.deviceType).arg(info.deviceType);
        m_info.deviceType = 12;
    }

    // A link state above 3 leaves the connection state at its default.
    if (info.linkState <= 3)
        m_connectionState = info.linkState;

    // Titles before properties, and properties before the description is applied;
    // `buildProperties` also queues `postInit`.
    parameterTitles();
    buildProperties();
    // The description sets the size of the stored state block, the writes, whether the whole
    // configuration is checked, and the picture of this model if it has one.
    if (describe) {
        const DeviceDescription d = describedOnce(describe);
        m_stored = DeviceKit::StateBlock(d.stateBytes);
        m_writes = d.writes;
        m_wholeConfigurationCheck = d.wholeConfigurationCheck;
        const QString picture = d.pictureOf(m_info.deviceType);
        if (!picture.isEmpty())
            DeviceKit::showPicture(this, picture);
    }
    // A model without a picture of its own still has an icon: its row lines
    // up with the others, and says the model is not known.
    if (m_onlineIcon.isNull())
        DeviceKit::showPicture(this, QStringLiteral("unknown.png"));
    // Through the shared queue: one timer for all items rather than one each.
    ExtraPropertiesQueue::schedule(this, extraPropertiesDelay);
}

DeviceDescription DeviceItem::describedAs() const
{
    // Items without a description function get a default-constructed description.
    return m_describe ? describedOnce(m_describe) : DeviceDescription{};
}

DeviceItem::~DeviceItem()
{
    // Done first, while the item is still whole.
    SendDataManager::forgetDevice(this);
    // The bool and double managers exist only if they were asked for, so some of these pointers
    // may be null.
    const QList<QObject *> managers{m_stringManager,   m_groupManager,    m_enumManager,    m_editEnumManager,
                                    m_editBoolManager, m_editIntManager, m_editDoubleManager};
    for (QObject *manager : managers) {
        if (manager) {
            // Disconnected from this item before deletion, so the signals a manager gives while
            // being deleted reach no slot of an item that is being destroyed.
            manager->disconnect(this);
            delete manager;
        }
    }
    // The panel may be what called into the item (its write button) and
    // still be on the stack: it goes once control is back in the event loop.
    if (m_writeSettingsPanel)
        m_writeSettingsPanel->deleteLater();
}

void DeviceItem::setTimings(int extraPropertiesDelayMs, int addressResetHoldMs)
{
    // Process-wide: items constructed afterwards use the new delay; items already queued keep
    // theirs.
    extraPropertiesDelay = extraPropertiesDelayMs;
    addressResetHold = addressResetHoldMs;
}

int DeviceItem::addressResetHoldMs()
{
    return addressResetHold;
}

void DeviceItem::setPropertyBrowser(QtTreePropertyBrowser *browser)
{
    // One browser for all items; `refreshPropertyBrowser` paints only if it shows this item's
    // rows.
    browserHolder() = browser;
}

QtTreePropertyBrowser *DeviceItem::propertyBrowser()
{
    return browserHolder();
}

// ---------------------------------------------------------------- property tree

void DeviceItem::buildProperties()
{
    // Emptied before the managers are made, so no row of an earlier build is kept.
    m_topProperties.clear();
    m_propertyMarks.clear();

    // Owned by the item, which deletes them first thing when it goes; not
    // its children, which would cost every item a child event per manager.
    m_stringManager = new QtStringPropertyManager;
    m_groupManager = new QtGroupPropertyManager;
    m_enumManager = new QtEnumPropertyManager;
    m_editEnumManager = new QtEnumPropertyManager;
    m_editIntManager = new QtIntPropertyManager;
    // Only the enum and int editable managers exist at this point; `editBoolManager` and
    // `editDoubleManager` make and set up theirs on first request.
    for (QtAbstractPropertyManager *manager : editableManagers())
        setUpEditableManager(manager);

    // The same titles for every item: translated once per language.
    struct Titles
    {
        QString wdType, serial, kastrelAddress, wireloopAddress, radioAddress, status, caseTitle, mainBattery,
            mainBatteryVoltage, reserveBattery;
        QStringList caseNames, mainBatteryNames, reserveBatteryNames;
    };
    static ResourceCache::Translated<int, Titles> translated;
    // A single entry under key 0: the lambda builds the titles once for each language.
    const Titles t = translated.value(0, [] {
        return Titles{tr("WD Type"),
                      tr("S/N"),
                      tr("Kastrel address"),
                      tr("Wireloop address"),
                      tr("Radio address"),
                      tr("Status"),
                      tr("Case"),
                      tr("Main battery state"),
                      tr("Main battery voltage"),
                      tr("Reserve battery state"),
                      {tr("Opened"), tr("Closed")},
                      {tr("Not inserted"), tr("Low"), tr("Good")},
                      {tr("Low"), tr("Good")}};
    });
    m_propWdType = m_enumManager->addProperty(t.wdType);
    // A code without a model name reads as the item names itself.
    QStringList typeNames = deviceModelNames;
    const int type = deviceType();
    // The bounds check keeps a type code beyond the list from indexing it.
    if (type >= 0 && type < typeNames.size() && typeNames.at(type).isEmpty())
        typeNames[type] = typeName();
    m_enumManager->setEnumNames(m_propWdType, typeNames);
    m_propSerial = m_stringManager->addProperty(t.serial);
    // The same row is titled after the address the item works with, Kastrel or Wireloop.
    m_propWiredAddress = m_stringManager->addProperty(m_kastrelMode ? t.kastrelAddress : t.wireloopAddress);
    m_propRadioAddress = m_stringManager->addProperty(t.radioAddress);
    m_propStatus = m_groupManager->addProperty(t.status);

    m_propCase = m_enumManager->addProperty(t.caseTitle);
    m_enumManager->setEnumNames(m_propCase, t.caseNames);
    m_propStatus->addSubProperty(m_propCase);
    m_propMainBattery = m_enumManager->addProperty(t.mainBattery);
    m_enumManager->setEnumNames(m_propMainBattery, t.mainBatteryNames);
    m_propStatus->addSubProperty(m_propMainBattery);
    // A service property: shown only on request (setHiddenPropertiesVisible).
    m_propMainBatteryVoltage = m_stringManager->addProperty(t.mainBatteryVoltage);
    m_propReserveBattery = m_enumManager->addProperty(t.reserveBattery);
    m_enumManager->setEnumNames(m_propReserveBattery, t.reserveBatteryNames);
    m_propStatus->addSubProperty(m_propReserveBattery);

    // The rows of the tree's top level; `refreshPropertyBrowser` looks for them in the browser to
    // tell whether it shows this item.
    m_topProperties = {m_propWdType, m_propSerial, m_propWiredAddress, m_propRadioAddress, m_propStatus};
    updateBaseProperties();
    // Queued, so it runs after every constructor, derived ones included, has filled the editable
    // managers: those first values are never judged as edits.
    QMetaObject::invokeMethod(this, &DeviceItem::postInit, Qt::QueuedConnection);
}

QList<QtAbstractPropertyManager *> DeviceItem::editableManagers() const
{
    // The two managers that always exist come first, then the bool and double managers if they
    // have been made.
    QList<QtAbstractPropertyManager *> managers{m_editEnumManager, m_editIntManager};
    for (QtAbstractPropertyManager *made : {static_cast<QtAbstractPropertyManager *>(m_editBoolManager),
                                            static_cast<QtAbstractPropertyManager *>(m_editDoubleManager)}) {
        if (made)
            managers.append(made);
    }
    return managers;
}

QtBoolPropertyManager *DeviceItem::editBoolManager() const
{
    // Made on first request even from const methods such as `data`; the const_cast lets the setup
    // connect this item to it.
    if (!m_editBoolManager) {
        m_editBoolManager = new QtBoolPropertyManager;
        const_cast<DeviceItem *>(this)->setUpEditableManager(m_editBoolManager);
    }
    return m_editBoolManager;
}

QtDoublePropertyManager *DeviceItem::editDoubleManager() const
{
    if (!m_editDoubleManager) {
        m_editDoubleManager = new QtDoublePropertyManager;
        const_cast<DeviceItem *>(this)->setUpEditableManager(m_editDoubleManager);
    }
    return m_editDoubleManager;
}

// What every editable manager has: edits allowed, marks of its properties
// forgotten with them, and (after postInit) edits reported to the item.
void DeviceItem::setUpEditableManager(QtAbstractPropertyManager *manager)
{
    manager->setEditable(true);
    // A destroyed property loses its marks and is forgotten as the last one changed, so no
    // dangling pointer is compared later.
    connect(manager, &QtAbstractPropertyManager::propertyDestroyed, this, [this](QtProperty *property) {
        if (property == m_lastProperty)
            m_lastProperty = nullptr;
        m_propertyMarks.remove(property);
    });
    // A manager made after `postInit` is watched at once; one made before is watched by `postInit`
    // itself.
    if (m_postInitDone)
        watchEdits(manager);
}

void DeviceItem::watchEdits(QtAbstractPropertyManager *manager)
{
    connect(manager, &QtAbstractPropertyManager::propertyChanged, this,
            [this, manager](QtProperty *property) { onPropertyChanged(property, manager->isUserEdit()); });
}

void DeviceItem::postInit()
{
    // A second call would connect every manager twice.
    if (m_postInitDone)
        return;
    m_postInitDone = true;
    for (QtAbstractPropertyManager *manager : editableManagers())
        watchEdits(manager);
}

void DeviceItem::updateBaseProperties()
{
    m_enumManager->setValue(m_propWdType, deviceType());
    m_stringManager->setValue(m_propSerial, serialText());
    m_stringManager->setValue(m_propWiredAddress, addressText());
    m_stringManager->setValue(m_propRadioAddress, QString::number(m_info.radioAddress));
}

void DeviceItem::onPropertyChanged(QtProperty *property, bool userEdit)
{
    if (!property)
        return;
    // The value as text is what tells a new change from an echo of the last.
    const QString value = property->valueText();
    // The same property with the same value again: an echo of the same change
    // (a mark or state change of the property), nothing new to judge.
    if (property != m_lastProperty || value != m_lastPropertyValue) {
        m_lastProperty = property;
        m_lastPropertyName = property->propertyName();
        m_lastPropertyValue = value;
        const bool changed = isPropertyChanged(property);
        if (userEdit) {
            if (changed) {
                // A changed value marks its row, offers the write and makes the whole
                // configuration unclean.
                setPropertyModified(property, true);
                setWriteSettingsState(WidgetDeviceWriteSettings::HasChanges);
                m_configurationClean = false;
            } else {
                // A value put back clears its mark; the panel returns to no changes only while no
                // other edit has made the configuration unclean.
                setPropertyModified(property, false);
                if (m_configurationClean)
                    setWriteSettingsState(WidgetDeviceWriteSettings::NoChanges);
            }
        }
    }
    // Emitted for every call, echoes included.
    emit propertyChangedFinished();
}

void DeviceItem::lockProperties(bool lock)
{
    for (QtAbstractPropertyManager *manager : editableManagers()) {
        for (QtProperty *property : manager->properties()) {
            // A property marked never editable stays disabled even when the lock is lifted.
            const bool neverEditable = propertyLevel(property) & MarkNeverEditable;
            property->setEnabled(!lock && !neverEditable);
        }
    }
}

void DeviceItem::setSubPropertyVisible(QtProperty *parent, QtProperty *child, bool visible)
{
    if (!parent || !child)
        return;
    // Adds or removes only when needed, so repeated calls change nothing.
    const bool present = parent->subProperties().contains(child);
    if (!present && visible)
        parent->addSubProperty(child);
    else if (present && !visible)
        parent->removeSubProperty(child);
}

bool DeviceItem::isPropertyModified(QtProperty *property) const
{
    if (!property)
        return false;
    // A leaf answers with its own flag; a group is modified when any leaf below it is, at any
    // depth.
    const QList<QtProperty *> children = property->subProperties();
    if (children.isEmpty())
        return property->isModified();
    for (QtProperty *child : children)
        if (isPropertyModified(child))
            return true;
    return false;
}

void DeviceItem::setPropertyModified(QtProperty *property, bool modified)
{
    // Sets the flag only when it differs from the present one.
    if (property && property->isModified() != modified)
        property->setModified(modified);
}

void DeviceItem::setPropertyLevel(QtProperty *property, quint32 marks)
{
    if (!property)
        return;
    // The map holds only properties that carry marks; zero removes the entry.
    if (marks)
        m_propertyMarks.insert(property, marks);
    else
        m_propertyMarks.remove(property);
}

void DeviceItem::refreshPropertyBrowser()
{
    QtTreePropertyBrowser *browser = propertyBrowser();
    // Only the item the browser shows has rows there.
    if (!browser
        || std::none_of(m_topProperties.cbegin(), m_topProperties.cend(),
                        [browser](QtProperty *property) { return !browser->items(property).isEmpty(); }))
        return;
    const auto paint = [this, browser](QtProperty *property) {
        // White unless the item is online and marked; alarm wins over fault, fault over highlight.
        QColor colour(Qt::white);
        const quint32 marks = propertyLevel(property);
        if (isOnline()) {
            if (marks & MarkAlarm)
                colour = QColor(255, 180, 180);
            else if (marks & MarkFault)
                colour = QColor(255, 234, 173);
            else if (marks & MarkHighlight)
                colour = QColor(200, 200, 250);
        }
        for (QtBrowserItem *item : browser->items(property))
            browser->setBackgroundColor(item, colour);
    };
    // The top rows and their direct children are painted; deeper rows are left as they are.
    for (QtProperty *property : qAsConst(m_topProperties)) {
        paint(property);
        for (QtProperty *child : property->subProperties())
            paint(child);
    }
    emit propertyRowsPainted(this);
}

void DeviceItem::setHiddenPropertiesVisible(bool show)
{
    // Put back right after the main battery row, so the order of the status rows holds.
    const bool present = m_propStatus->subProperties().contains(m_propMainBatteryVoltage);
    if (show && !present)
        m_propStatus->insertSubProperty(m_propMainBatteryVoltage, m_propMainBattery);
    else if (!show && present)
        m_propStatus->removeSubProperty(m_propMainBatteryVoltage);
}

WidgetDeviceWriteSettings *DeviceItem::writeSettingsPanel() const
{
    // Made on first request and kept; the const_cast lets a const caller connect it to this item.
    if (m_writeSettingsPanel)
        return m_writeSettingsPanel;
    auto *self = const_cast<DeviceItem *>(this);
    // A panel made late takes the kept text, the maximum when one has been set, and any state
    // other than no changes.
    auto *panel = new WidgetDeviceWriteSettings(m_writePanelText);
    m_writeSettingsPanel = panel;
    connect(panel, &WidgetDeviceWriteSettings::write, self, &DeviceItem::writeDeviceConfiguration);
    // An idle state is recorded and unlocks the properties; writing locks them; any other state
    // leaves the lock as it is.
    connect(panel, &WidgetDeviceWriteSettings::stateChanged, self, [self](int state) {
        if (state == WidgetDeviceWriteSettings::NoChanges || state == WidgetDeviceWriteSettings::HasChanges) {
            self->m_writeState = state;
            self->lockProperties(false);
        } else if (state == WidgetDeviceWriteSettings::WritingSettings) {
            self->lockProperties(true);
        }
    });
    if (m_writePanelMaximum >= 0)
        panel->setMaximum(m_writePanelMaximum);
    if (m_writeState != WidgetDeviceWriteSettings::NoChanges)
        panel->setState(m_writeState);
    return panel;
}

int DeviceItem::writeSettingsState() const
{
    // Without a panel, the state kept by `setWriteSettingsState`.
    return m_writeSettingsPanel ? m_writeSettingsPanel->state() : m_writeState;
}

void DeviceItem::setWriteSettingsState(int state)
{
    // Without a panel nothing is on screen: an idle state is only kept (the
    // properties unlocked, as the panel's own change would); a write needs
    // the panel's time-out.
    const bool idle = state == WidgetDeviceWriteSettings::NoChanges || state == WidgetDeviceWriteSettings::HasChanges;
    if (!m_writeSettingsPanel && idle) {
        m_writeState = state;
        lockProperties(false);
        return;
    }
    // Any other state, or any state once the panel exists, goes to the panel, which is made if
    // needed.
    writeSettingsPanel()->setState(state);
}

void DeviceItem::setWritePanelText(const QString &text)
{
    // Kept, so a panel made later shows it too.
    m_writePanelText = text;
    if (m_writeSettingsPanel)
        m_writeSettingsPanel->setText(text);
}

void DeviceItem::setWritePanelMaximum(int maximum)
{
    m_writePanelMaximum = maximum;
    if (m_writeSettingsPanel)
        m_writeSettingsPanel->setMaximum(maximum);
}

// ---------------------------------------------------------------- pictures

bool DeviceItem::makeGrayscale(QImage &image)
{
    // On failure the warning is written and the caller keeps its old icons.
    if (ResourceCache::makeGrey(image))
        return true;
    qWarning().noquote() << QStringLiteral("Wrong image format. QImage::Format_ARGB32 supported only");
    return false;
}

void DeviceItem::setDeviceImage(const QImage &image)
{
    // The greyed copy becomes the offline icon; the image as given stays the online one.
    QImage grey = image;
    if (!makeGrayscale(grey))
        return;
    m_onlineIcon = QIcon(QPixmap::fromImage(image));
    m_offlineIcon = QIcon(QPixmap::fromImage(grey));
}

void DeviceItem::setDevicePicture(const ResourceCache::Picture &picture)
{
    // The row shows the online picture; the offline one is kept for `data`, which picks by link
    // state.
    setIcon(picture.online);
    m_onlineIcon = picture.online;
    m_offlineIcon = picture.offline;
}

// ---------------------------------------------------------------- record and state

void DeviceItem::setConnectionState(const deviceInfo_t &info)
{
    // Only states 0 to 2 are taken from a record here, while the constructor also takes 3;
    // `setOffline` sets 3 directly.
    if (info.linkState <= 2)
        m_connectionState = info.linkState;
}

void DeviceItem::setOffline()
{
    m_connectionState = 3;
}

namespace {
// A field of `layout` by name, looked up once per name and thread. The
// callers name fields by literals: found by the pointer in a table of the
// names met, the characters checked, so a pointer that now holds another
// name is looked up anew.
const StateLayout::Field *fieldNamed(const StateLayout::Layout &layout, const char *name)
{
    struct Known
    {
        const StateLayout::Layout *layout = nullptr;
        const char *name = nullptr;
        QByteArray characters;
        const StateLayout::Field *field = nullptr;
    };
    // Open addressing by the two pointers; a table three quarters full starts anew.
    struct Table
    {
        // 1024 slots: a power of two, so the mask below wraps a probe to the start.
        std::vector<Known> entries = std::vector<Known>(1024);
        size_t used = 0;
    };
    // One table per thread, so threads never share or lock it.
    thread_local Table table;
    const size_t mask = table.entries.size() - 1;
    const auto bits = [](const void *pointer) { return size_t(reinterpret_cast<quintptr>(pointer)); };
    // Both pointers are mixed, multiplied by a constant and cut to the table size by the mask.
    size_t at = size_t(((bits(name) ^ (bits(&layout) << 7)) * 0x9E3779B97F4A7C15ull) >> 40) & mask;
    // Linear probing: moves on until an empty slot or the slot of this layout and name pointer.
    while (table.entries[at].name && (table.entries[at].name != name || table.entries[at].layout != &layout))
        at = (at + 1) & mask;
    Known &known = table.entries[at];
    // Same pointers and same characters: the field found before, which is null for a name the
    // layout lacks, so a missing name is not looked up again either.
    if (known.name && std::strcmp(known.characters.constData(), name) == 0)
        return known.field;
    if (!known.name) {
        // Before taking a new slot: when 768 are in use, the 769th name empties the whole table
        // and the lookup starts again.
        if (4 * (table.used + 1) > 3 * table.entries.size()) {
            table = Table();
            return fieldNamed(layout, name);
        }
        ++table.used;
        known.layout = &layout;
        known.name = name;
    }
    // A slot met again with the same pointer but other characters is looked up anew and
    // overwritten.
    known.characters = QByteArray(name);
    known.field = layout.field(QLatin1String(name));
    return known.field;
}
} // namespace

int DeviceItem::headValue(const char *name) const
{
    // The head fields come from the first four of the state bytes kept by `updateState`; a name
    // the head layout lacks gives 0 without a warning.
    const StateLayout::Field *field = fieldNamed(StateLayout::head(), name);
    if (!field)
        return 0;
    return int(StateLayout::read(reinterpret_cast<const char *>(m_stateBytes), 4, *field));
}

qint64 DeviceItem::stateValue(const char *name) const
{
    // A type without a layout, or a layout without the field, is written to the log and gives 0.
    const StateLayout::Layout *layout = StateLayout::deviceLayout(deviceType());
    if (const StateLayout::Field *field = layout ? fieldNamed(*layout, name) : nullptr)
        return StateLayout::read(storedState(), *field);
    warnNoField(QLatin1String(name));
    return 0;
}

qint64 DeviceItem::stateValue(const QString &name) const
{
    const StateLayout::Layout *layout = StateLayout::deviceLayout(deviceType());
    // Looked up by name each time, without the cache, since a QString has no lasting pointer to
    // key on.
    if (const StateLayout::Field *field = layout ? layout->field(name) : nullptr)
        return StateLayout::read(storedState(), *field);
    warnNoField(name);
    return 0;
}

const QByteArray &DeviceItem::storedState() const
{
    // The stored block once it holds bytes, otherwise the raw state of the last record.
    return m_stored.size() > 0 ? m_stored.bytes() : m_state;
}

void DeviceItem::warnNoField(const QString &name) const
{
    qWarning().noquote() << QStringLiteral("No state field %1 for device type %2").arg(name).arg(deviceType());
}

void DeviceItem::loadState(const deviceInfo_t &info, const QByteArray &state)
{
    setConnectionState(info);
    m_stored.load(state);
    // The flag keeps `updateState` from loading the raw bytes over this state, so this call must
    // come before the `updateState` of the same record.
    m_stateLoaded = true;
}

void DeviceItem::loadStateKeepingTail(const deviceInfo_t &info, const QByteArray &state, int zeroedWhenEmpty)
{
    setConnectionState(info);
    m_stored.loadKeepingTail(state, zeroedWhenEmpty);
    m_stateLoaded = true;
}

QString DeviceItem::itemTypeName() const
{
    return deviceTypeName(deviceType());
}

QString DeviceItem::serialText() const
{
    // Ten digits with leading zeros, as "%010u" writes them (every view row
    // asks, so no format string is parsed).
    QChar text[10];
    // Fills the digits from the last place back and keeps the leading zeros: serial 12345 gives
    // "0000012345".
    for (unsigned rest = unsigned(m_info.serialNumber), i = 10; i-- > 0; rest /= 10)
        text[i] = QChar(char16_t(u'0' + rest % 10));
    return QString(text, 10);
}

int DeviceItem::extraWireloopAddresses() const
{
    // Zero for a type without further addresses or when bActiveZone is 32 or more; otherwise one
    // for each of zones 2 to 4 marked active.
    if (!DeviceClasses::typeTraits(deviceType()).extraAddresses || headValue("bActiveZone") >= 32)
        return 0;
    return headValue("Z2.fActive") + headValue("Z3.fActive") + headValue("Z4.fActive");
}

bool DeviceItem::featureOneRule(int deviceType, quint32 rl)
{
    // For repeater types the value must be below 256 with its low four bits clear: 0x20 passes,
    // 0x21 and 0x100 do not; any other type passes only with 0.
    if (repeaterDeviceTypes.contains(deviceType))
        return rl < 256 && (rl & 0x0F) == 0;
    return rl == 0;
}

bool DeviceItem::isFeatureSupported(int feature) const
{
    // A description that lists features decides by firmware version; otherwise only feature 1 can
    // be supported, by `featureOneRule`.
    if (m_describe) {
        const std::optional<QList<DeviceKit::FeatureMinimum>> features = describedOnce(m_describe).features;
        if (features)
            return DeviceKit::featureSupported(*features, feature, firmwareVersion());
    }
    return feature == 1 && featureOneRule(deviceType(), m_info.rl);
}

QStringList DeviceItem::fieldNames() const
{
    return m_describe ? describedOnce(m_describe).fieldNames : staticFieldNames();
}

bool DeviceItem::addExtraProperties()
{
    // The base class adds nothing and reports so.
    return false;
}

bool DeviceItem::prepareDisconnect()
{
    // The base class never holds up a disconnect.
    return true;
}

int DeviceItem::deviceType() const
{
    // The same rule as the constructor, for whatever type code the record holds.
    return m_info.deviceType >= 74 ? 12 : m_info.deviceType;
}

QString DeviceItem::typeName() const
{
    // A code without a model name (8, 9, 35, ...) is named all the same: an
    // empty Type cell says nothing and sorts above every named device.
    const QString name = itemTypeName();
    // A code without a name gives, for example, "Unknown type: 35".
    return name.isEmpty() ? QObject::tr("Unknown type: %1").arg(deviceType()) : name;
}

QString DeviceItem::shownName() const
{
    // The master by its model, as its windows and questions name it: its
    // number 255 is no radio address, and its own Wireloop (or wired-bus)
    // address before the model would read as a device's number.
    if (masterDeviceTypes.contains(deviceType()))
        return typeName();
    const int address = wiredAddress();
    // Address 0 reads "not assigned"; the radio number comes from `deviceId`.
    return deviceName(typeName(), address != 0 ? QString::number(address) : tr("not assigned"), deviceId());
}

QString DeviceItem::unknownDeviceName(int radioAddress)
{
    return deviceName(tr("Unknown device"), tr("unknown"), radioAddress);
}

QString DeviceItem::deviceName(const QString &model, const QString &address, int radioAddress)
{
    // For example "Model (address 12, radio 34)".
    return tr("%1 (address %2, radio %3)").arg(model, address, QString::number(radioAddress));
}

QString DeviceItem::toolTip() const
{
    QString address = addressText();
    // In the tooltip a missing address shows as "*".
    address.replace(tr("Not assigned"), QStringLiteral("*"));
    return tr(" #%1\n%2 \n(hw: %3 fw: %4)\ns/n: %5")
        .arg(address, typeName(), versionToString(hardwareVersion()), versionToString(firmwareVersion()),
             serialText());
}

QString DeviceItem::addressText() const
{
    const int a = wiredAddress();
    // Zero is taken as no address.
    if (a == 0)
        return tr("Not assigned");
    QString text = QString::number(a);
    if (masterDeviceTypes.contains(deviceType()))
        return text;
    // A class may take further addresses than the state tells (role 257).
    const int extra = data(DeviceRole::ExtraAddresses).toInt();
    // One further address after each step up: address 126 with three extras reads "126, 127, *,
    // *", since 128 and above show as "*".
    for (int i = 1; i <= extra; ++i) {
        text += QLatin1String(", ");
        if (a + i >= 128)
            text += QLatin1Char('*');
        else
            text += QString::number(a + i);
    }
    return text;
}

void DeviceItem::setAddress(quint8 address)
{
    // Only the address of the mode the item works in changes.
    if (m_kastrelMode)
        m_info.kastrelAddress = address;
    else
        m_info.wireloopAddress = address;
    m_stringManager->setValue(m_propWiredAddress, addressText());
    emit updated(this);
    emit addressChanged(this);
}

QVersionNumber DeviceItem::firmwareVersion() const
{
    const quint16 v = m_info.firmwareVersion;
    // 0xFFFF gives an empty version; otherwise the high byte is the major and the low byte the
    // minor number, so 0x0203 reads 2.3.
    if (v == 0xFFFF)
        return QVersionNumber();
    return QVersionNumber(v >> 8, v & 0xFF);
}

QVersionNumber DeviceItem::hardwareVersion() const
{
    const quint16 v = m_info.hardwareVersion;
    // No empty case here: every value reads as a version.
    return QVersionNumber(v >> 8, v & 0xFF);
}

quint8 DeviceItem::buildNumber() const
{
    return m_info.buildNumber;
}

bool DeviceItem::hasAlarm() const
{
    return false;
}

bool DeviceItem::hasFault() const
{
    return false;
}

void DeviceItem::updateState(const deviceInfo_t &info, QByteArray state)
{
    deviceInfo_t incoming = info;
    if (incoming.deviceType >= 74)
        incoming.deviceType = 12; // as the constructor keeps it

    // The first six bytes of the state, zeros where the state is shorter.
    quint8 s[6] = {0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 6 && i < state.size(); ++i)
        s[i] = quint8(state.at(i));

    const qint8 oldRssi = m_info.rssi;
    const qint8 newRssi = incoming.rssi;
    // A change of the value counts only when the previous record says the value is supported.
    const bool rlChanged = m_info.rlSupported != 0 && m_info.rl != incoming.rl;
    deviceInfo_t before = m_info;
    deviceInfo_t after = incoming;
    // RSSI is left out of the comparison, so a change of signal alone gives `rssiChanged` rather
    // than `updated`.
    before.rssi = after.rssi = 0;
    const bool changed = before != after || m_state != state;

    m_info = incoming;
    std::memcpy(m_stateBytes, s, sizeof(m_stateBytes));
    m_state = state;
    setConnectionState(incoming);
    // A class without decoding of its own has not stored the state yet.
    if (!m_stateLoaded)
        m_stored.load(state);
    // Cleared, so a record that comes without its own `loadState` gets its raw bytes stored.
    m_stateLoaded = false;
    echoSettings();

    m_enumManager->setValue(m_propWdType, deviceType());
    m_stringManager->setValue(m_propSerial, serialText());

    const auto field = [this](const char *name) { return headValue(name); };
    const DeviceClasses::TypeTraits &traits = DeviceClasses::typeTraits(deviceType());
    const quint8 supply = s[3];
    // The field divided by 1000 and shown with two decimals: 12340 reads "12.34 V".
    const double voltage = field("Z0.bMainPower") / 1000.0;
    // The case and supply rows say what the device reported; a file and a
    // device of an unknown type report nothing, so the rows stay empty.
    const bool reported = !isFromFile() && isStateKnown();
    if (!reported)
        m_stringManager->setValue(m_propMainBatteryVoltage, QString());
    else if (traits.batteryVoltage)
        m_stringManager->setValue(m_propMainBatteryVoltage,
                                  supply == 0 ? tr("0 V") : tr("%1 V").arg(voltage, 0, 'f', 2));

    const quint32 serial = m_info.serialNumber;
    // Each value is filed under its key and the serial number; `storeFieldValue` files NaN for an
    // item that is offline.
    storeFieldValue(serial, QStringLiteral("gpMainBattery"), voltage);
    storeFieldValue(serial, QStringLiteral("gpUndef"), field("Z0.btfUndef"));
    storeFieldValue(serial, QStringLiteral("gpAlarm"), field("Z0.fAlarm"));
    storeFieldValue(serial, QStringLiteral("rl"), m_info.rl);
    storeFieldValue(serial, QStringLiteral("gpRssi"), int(m_info.rssi));
    storeFieldValue(serial, QStringLiteral("gpActiveZone"), field("bActiveZone"));
    storeFieldValue(serial, QStringLiteral("multiFunc"), field("state.fMultiFunc"));
    storeFieldValue(serial, QStringLiteral("gpCtrlCase"), field("state.fCtrlCase"));
    storeFieldValue(serial, QStringLiteral("reservPwrState"), field("state.fReservPwr"));
    storeFieldValue(serial, QStringLiteral("gpMainPwr"), field("state.fMainPwr"));
    storeFieldValue(serial, QStringLiteral("gpCase"), field("state.fCase"));

    const int mainPower = field("state.fMainPwr");
    m_enumManager->setValue(m_propMainBattery,
                            !reported ? -1 : (supply == 0 && traits.batteryNeedsVoltage) ? 0 : 1 + mainPower);
    m_enumManager->setValue(m_propCase, reported ? field("state.fCase") : -1);
    m_enumManager->setValue(m_propReserveBattery, reported ? field("state.fReservPwr") : -1);
    m_stringManager->setValue(m_propWiredAddress, addressText());
    m_stringManager->setValue(m_propRadioAddress, QString::number(m_info.radioAddress));

    // A file whose layout holds no state of the device leaves the rows decoded from state bytes
    // empty.
    if (isFromFile() && !fileCarriesState(deviceType()))
        blankUnreadRows();

    bool anyModified = false;
    // Stops asking once one top row is found modified.
    for (QtProperty *property : qAsConst(m_topProperties))
        anyModified = anyModified || isPropertyModified(property);
    // Without a pending edit the panel returns to no changes, which also unlocks the properties.
    if (!anyModified)
        setWriteSettingsState(WidgetDeviceWriteSettings::NoChanges);

    refreshPropertyBrowser();

    if (rlChanged) {
        QString address = addressText();
        if (address == tr("Not assigned"))
            address.clear();
        qDebug().noquote() << QStringLiteral("Device %1 %2 has new repeater (RL = %3)")
                                  .arg(itemTypeName(), address, QString::number(qbswap(m_info.rl), 16));
        emit parentChanged(this);
    }
    // At most one of the two signals: a change of the record or state wins over a change of RSSI.
    if (changed)
        emit updated(this);
    else if (oldRssi != newRssi)
        emit rssiChanged(this);

    // The RSSI plot action follows the same rule as feature 1.
    updatePlotAction();
}

void DeviceItem::updatePlotAction()
{
    const bool offered = featureOneRule(deviceType(), m_info.rl);
    int index = -1;
    // Only the first plot action in the list is found and removed.
    for (int i = 0; i < m_actions.size(); ++i) {
        if (m_actions.at(i).id == PlotRssiAction) {
            index = i;
            break;
        }
    }
    if (index >= 0 && !offered)
        m_actions.removeAt(index);
    else if (index < 0 && offered)
        m_actions.append(DeviceAction{PlotRssiAction, tr("Plot RSSI data")});
}

void DeviceItem::removeAction(int index)
{
    if (index >= 0 && index < m_actions.size())
        m_actions.removeAt(index);
}

bool DeviceItem::fileCarriesState(int type)
{
    // The number of zones alone is no state.
    const StateLayout::Layout *layout = StateLayout::fileLayout(type);
    // True only when the file layout has some field that is not constant and is neither the zone
    // count nor bActiveZone.
    return layout && std::any_of(layout->fields.cbegin(), layout->fields.cend(), [](const StateLayout::Field &field) {
               return !field.has(StateLayout::Constant) && field.name != QLatin1String("zone count")
                      && field.name != QLatin1String("bActiveZone");
           });
}

void DeviceItem::blankUnreadRows()
{
    // What the record gives and the settings stay; every row decoded from
    // state bytes shows nothing.
    QSet<const QtProperty *> kept{m_propWdType, m_propSerial, m_propWiredAddress, m_propRadioAddress};
    for (const Setting &setting : qAsConst(m_settings))
        kept.insert(setting.property);
    for (QtProperty *property : m_stringManager->properties())
        if (!kept.contains(property))
            m_stringManager->setValue(property, QString());
    for (QtProperty *property : m_enumManager->properties())
        if (!kept.contains(property))
            m_enumManager->setValue(property, -1);
}

bool DeviceItem::isStateKnown() const
{
    // A state is known when the item has a description or its type has a state layout.
    return m_describe || StateLayout::deviceLayout(deviceType());
}

QString DeviceItem::statusText() const
{
    // A file has no link that could be lost, and no state to tell of.
    if (isFromFile())
        return QString();
    // Any link state other than 2 reads as lost.
    if (m_info.linkState != 2)
        return tr("Connection lost");
    if (!isStateKnown())
        return QString();
    const DeviceClasses::TypeTraits &traits = DeviceClasses::typeTraits(deviceType());
    // A nonzero fNorma means no alarm; otherwise the alarm text the type's traits name, or none.
    const bool noAlarm = headValue("state.fNorma");
    QStringList texts;
    if (!noAlarm) {
        switch (traits.alarmText) {
        case DeviceClasses::TypeTraits::AlarmText::Alarm:
            texts << tr("Alarm");
            break;
        case DeviceClasses::TypeTraits::AlarmText::Fire:
            texts << tr("Fire");
            break;
        case DeviceClasses::TypeTraits::AlarmText::ExtinguishingStart:
            texts << tr("Fire extinguishing start");
            break;
        case DeviceClasses::TypeTraits::AlarmText::SmokeExhaustStart:
            texts << tr("Smoke exhaust start");
            break;
        case DeviceClasses::TypeTraits::AlarmText::None:
            break;
        }
    }
    // Bit 6 of byte 4: the first zone's failure in every layout that has one.
    if (traits.failText && isBitSet(m_stateBytes[4], 6))
        texts << tr("Fail");
    if (!headValue("state.fMainPwr"))
        texts << tr("Main power failed");
    if (traits.reservePowerText && !headValue("state.fReservPwr"))
        texts << tr("Reserve power failed");
    if (!headValue("state.fCase"))
        texts << tr("Case open");
    // A row coloured for an alarm or a fault never reads "Normal".
    if (traits.normalText && texts.isEmpty() && noAlarm && !hasAlarm() && !hasFault())
        texts << tr("Normal");
    // For example "Fail, Case open"; empty when nothing applies and the type says no "Normal".
    return texts.join(QStringLiteral(", "));
}

QString DeviceItem::infoText() const
{
    // The top rows as text at level 1, then RSSI and the voltage row's value, which may be empty.
    QString text = tr("%1    RSSI: %2\n    power supply voltage: %3")
                       .arg(propertyTreeTextFn(m_topProperties, 1), QString::number(m_info.rssi),
                            m_propMainBatteryVoltage->valueText());
    text += tr("\n\n    Versions:\n        HW: %1\n        FW: %2")
                .arg(versionToString(hardwareVersion()), versionToString(firmwareVersion()));
    // The repeater value byte-swapped in hexadecimal, as in the log.
    text += tr("\n\n    RL: %1").arg(QString::number(qbswap(m_info.rl), 16));
    return text;
}

void DeviceItem::parameterTitles()
{
    // The description's map when there is one; otherwise the base titles of the static field
    // names, mapping each title to its key.
    if (m_describe) {
        m_parameterTitleMap = titleMapOnce(m_describe);
        return;
    }
    m_parameterTitleMap.clear();
    for (const DeviceKit::TitledKey &pair : DeviceKit::baseTitles(staticFieldNames()))
        m_parameterTitleMap.insert(pair.title, pair.key);
}

QString DeviceItem::parameterKey(const QString &title) const
{
    // An empty key for a title not in the map.
    return m_parameterTitleMap.value(title);
}

QString DeviceItem::parameterTitle(const QString &key) const
{
    // A reverse lookup through the map's values; an empty title when the key is not there.
    return m_parameterTitleMap.key(key);
}

void DeviceItem::writeDeviceConfiguration()
{
    // Writing before the steps leave: an answer may come at once.
    setWriteSettingsState(WidgetDeviceWriteSettings::WritingSettings);
    writeSettings();
    runSettingSteps();
}

// ---------------------------------------------------------------- the standard-item part

QVariant DeviceItem::data(int role) const
{
    switch (role) {
    case Qt::DisplayRole:
        return toolTip();
    case Qt::DecorationRole:
        // The icon follows link state 2 only, not `isOnline`.
        return m_info.linkState == 2 ? m_onlineIcon : m_offlineIcon;
    case Qt::EditRole:
        // The editor starts from the wired address as a number.
        return int(wiredAddress());
    case Qt::BackgroundRole:
        // An offline item is grey whatever it reports; alarm comes before fault.
        if (!isOnline())
            return QColor(210, 210, 210);
        if (hasAlarm())
            return QColor(255, 180, 180);
        if (hasFault())
            return QColor(255, 234, 173);
        return QStandardItem::data(role);
    case Qt::ForegroundRole:
        return m_info.linkState == 2 ? QColor(Qt::black) : QColor(Qt::lightGray);
    case DeviceRole::RadioAddress:
        return int(m_info.radioAddress);
    case DeviceRole::ExtraAddresses:
        return extraWireloopAddresses();
    case DeviceRole::WireloopAddress:
        return int(m_info.wireloopAddress);
    case DeviceRole::AddressText:
        return addressText();
    case DeviceRole::TypeName:
        return itemTypeName();
    case DeviceRole::DeviceType:
        return deviceType();
    case DeviceRole::AddressAndType:
        // Wireloop address in the low byte, type code in the high byte: address 5 of type 12 gives
        // 3077.
        return int(quint16(m_info.wireloopAddress | (m_info.deviceType << 8)));
    case DeviceRole::SerialText:
        return serialText();
    case DeviceRole::Serial:
        return uint(m_info.serialNumber);
    case DeviceRole::Info:
        return QVariant::fromValue(m_info);
    case DeviceRole::State:
        return m_state;
    case DeviceRole::TopProperties:
        return QVariant::fromValue(m_topProperties);
    case DeviceRole::EnumManager:
        return QVariant::fromValue(m_editEnumManager);
    case DeviceRole::IntManager:
        return QVariant::fromValue(m_editIntManager);
    case DeviceRole::DoubleManager:
        // Asking for these two roles creates the manager if it does not exist yet.
        return QVariant::fromValue(editDoubleManager());
    case DeviceRole::BoolManager:
        return QVariant::fromValue(editBoolManager());
    case DeviceRole::Rssi:
        // An offline item reports 0.
        return isOnline() ? int(m_info.rssi) : 0;
    case DeviceRole::RssiText:
        // No signal was ever measured for an item of a file.
        if (isFromFile())
            return QString();
        return rssiText(isOnline() ? int(m_info.rssi) : 0);
    case DeviceRole::LinkState:
        return int(m_info.linkState);
    case DeviceRole::Actions:
        return QVariant::fromValue(m_actions);
    case DeviceRole::StatusText:
        return statusText();
    case DeviceRole::Charge:
        return m_propMainBatteryVoltage->valueText();
    case DeviceRole::MainPowerGood:
        return bool(headValue("state.fMainPwr"));
    case DeviceRole::WritePanel:
        // Asking for this role creates the panel if it does not exist yet.
        return QVariant::fromValue<QWidget *>(writeSettingsPanel());
    case DeviceRole::FirmwareText:
        return versionToString(firmwareVersion());
    case DeviceRole::HardwareText:
        return versionToString(hardwareVersion());
    case DeviceRole::RlValue:
        return uint(m_info.rl);
    case DeviceRole::RlSupported:
        return int(m_info.rlSupported);
    case DeviceRole::KastrelAddress:
        return int(m_info.kastrelAddress);
    case DeviceRole::SearchText:
        // Every text the views show, joined so that one filter string can match any of them.
        return QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
            .arg(versionToString(hardwareVersion()), versionToString(firmwareVersion()), itemTypeName(),
                 data(DeviceRole::RssiText).toString(), serialText(), statusText(), addressText());
    case DeviceRole::ClassFlag:
        // Only types whose traits carry the class flag report the multifunction field; others give
        // 0.
        return DeviceClasses::typeTraits(deviceType()).classFlag ? headValue("state.fMultiFunc") : 0;
    default:
        return QStandardItem::data(role);
    }
}

void DeviceItem::setData(const QVariant &value, int role)
{
    // Only the edit role sets an address; every other role is stored as usual.
    if (role != Qt::EditRole) {
        QStandardItem::setData(value, role);
        return;
    }
    // The address editor may hand over its text ("12" or "12. ..."):
    // the number before the first point counts.
    QString text = value.toString();
    const int point = text.indexOf(QLatin1Char('.'));
    if (point >= 0)
        text.truncate(point);
    bool ok = false;
    const uint address = text.trimmed().toUInt(&ok);
    // "12. Zone" gives 12; text that is no number, or a number above 255, gives 0.
    changeAddress(ok && address <= 255 ? quint8(address) : 0);
}

int DeviceItem::type() const
{
    return -1;
}

bool DeviceItem::operator<(const QStandardItem &other) const
{
    // Another kind of item is compared as a plain item; two device items compare by the address of
    // this item's mode.
    const auto *item = dynamic_cast<const DeviceItem *>(&other);
    if (!item)
        return QStandardItem::operator<(other);
    if (m_kastrelMode)
        return m_info.kastrelAddress < item->m_info.kastrelAddress;
    return m_info.wireloopAddress < item->m_info.wireloopAddress;
}

// ---------------------------------------------------------------- measurements

void DeviceItem::storeFieldValue(quint32 serial, const QString &key, const QVariant &value)
{
    InfoCollector *collector = m_infoCollector;
    // Without a collector, nothing is stored.
    if (!collector)
        return;
    // Offline, NaN takes the value's place, leaving a gap in the stored series.
    collector->appendValue(key, serial, isOnline() ? value : QVariant(std::numeric_limits<double>::quiet_NaN()));
}

void DeviceItem::installInfoCollector(InfoCollector *collector)
{
    m_infoCollector = collector;
    // The keys are logged under `storingSerialNumber`, which may differ from the serial
    // `updateState` stores under.
    const quint32 serial = storingSerialNumber();
    const QStringList keys = InfoCollector::storedKeys(deviceType(), serial);
    qDebug().noquote() << tr("Info collector installed in %1 %2: %3")
                              .arg(itemTypeName(), QString::number(serial), keys.join(QStringLiteral(", ")));
}

InfoCollector *DeviceItem::infoCollector() const
{
    return m_infoCollector;
}
