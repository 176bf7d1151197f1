#include "propertywindow.h"

#include "appglobals.h"
#include "devicetablemodel.h"
#include "hubroitem.h"
#include "qteditorfactory.h"
#include "qtpropertymanager.h"
#include "qttreepropertybrowser.h"
#include "widgetdevicewritesettings.h"

#include <QDockWidget>
#include <QHeaderView>
#include <QMainWindow>
#include <QPointer>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Background of the rows whose values the user may edit.
const QColor EditableRowColour(196, 196, 255, 255);

bool isEditable(const QtProperty *property)
{
    const QtAbstractPropertyManager *manager = property ? property->propertyManager() : nullptr;
    return manager && manager->isEditable();
}

// An editable row that takes an edit now: not greyed (locked while a write
// runs, or one the device does not offer).
bool canBeEdited(const DeviceItem *item, QtProperty *property)
{
    return property->isEnabled() && !(item->propertyLevel(property) & DeviceItem::MarkNeverEditable);
}

// Titles of the groups and rows that stay expanded when the item comes from a
// configuration file; the rest is collapsed there.
QStringList expandedTitles(int deviceType)
{
    QStringList titles{
        PropertyWindow::tr("WD Type"),
        PropertyWindow::tr("S/N"),
        PropertyWindow::tr("Wireloop address"),
        PropertyWindow::tr("Radio address"),
        PropertyWindow::tr("Interval"),
        PropertyWindow::tr("Radio channel"),
        PropertyWindow::tr("Power"),
        PropertyWindow::tr("Wireloop as supply"),
        PropertyWindow::tr("IR Sensor"),
        PropertyWindow::tr("Test mode"),
        PropertyWindow::tr("Sensitivity"),
        PropertyWindow::tr("Relay"),
        PropertyWindow::tr("Main source"),
        PropertyWindow::tr("Cable mode", "fotra"),
        PropertyWindow::tr("TIRUN Cable", "tirun"),
        PropertyWindow::tr("Enabled"),
        PropertyWindow::tr("Shift sensor", "yolvik"),
        PropertyWindow::tr("Settings"),
        PropertyWindow::tr("Shift detection"),
        PropertyWindow::tr("Shift sensitivity"),
        PropertyWindow::tr("Tilt detection"),
        PropertyWindow::tr("Tilt sensitivity"),
        PropertyWindow::tr("Auto fixate"),
        PropertyWindow::tr("Work mode"),
        PropertyWindow::tr("Speed mode"),
        PropertyWindow::tr("Counter mode", "nilvo"),
        PropertyWindow::tr("Range"),
        PropertyWindow::tr("Speed"),
        PropertyWindow::tr("Sensitivity", "near"),
        PropertyWindow::tr("Sensitivity", "far"),
        PropertyWindow::tr("IR Sensors"),
        PropertyWindow::tr("Brightness"),
        PropertyWindow::tr("Wall Control"),
    };
    if (masterDeviceTypes.contains(deviceType)) {
        titles.removeAll(PropertyWindow::tr("Main source"));
        titles << PropertyWindow::tr("Status") << PropertyWindow::tr("Power adjustment")
               << PropertyWindow::tr("Firmware information") << PropertyWindow::tr("Core firmware")
               << PropertyWindow::tr("Radio firmware");
    }
    if (deviceType == 50 || deviceType == 14)
        titles << PropertyWindow::tr("Status", "pondra");
    return titles;
}

QtBrowserItem *childItem(QtBrowserItem *parent, QtProperty *property)
{
    for (QtBrowserItem *child : parent->children())
        if (child->property() == property)
            return child;
    return nullptr;
}

// A property window is usable for a device that is online and for the items
// of a configuration file.
bool isUsable(const DeviceItem *item)
{
    return item->isOnline() || item->connectionState() == DeviceFromFile;
}
} // namespace

PropertyWindow::PropertyWindow(const Parts &parts, QObject *parent)
    : QObject(parent),
      parts(parts),
      enumEditorFactory(new QtEnumEditorFactory(this)),
      spinBoxFactory(new QtSpinBoxFactory(this)),
      doubleSpinBoxFactory(new QtDoubleSpinBoxFactory(this)),
      checkBoxFactory(new QtCheckBoxFactory(this))
{
    propertyBrowser = new QtTreePropertyBrowser(parts.contents);
    propertyBrowser->setObjectName(QStringLiteral("propertyBrowser"));
    // The title column takes its titles' width (fitPropertyColumns); the values the rest,
    // however little that is.
    propertyBrowser->setResizeMode(QtTreePropertyBrowser::Interactive);
    // The stretched value column keeps the width it had when the stretch was
    // turned on: the least a section may have.
    QHeaderView *propertyHeader = propertyBrowser->treeWidget()->header();
    propertyHeader->setStretchLastSection(false);
    propertyHeader->resizeSection(propertyHeader->count() - 1, propertyHeader->minimumSectionSize());
    propertyHeader->setStretchLastSection(true);
    parts.handlers->addWidget(propertyBrowser);
    DeviceItem::setPropertyBrowser(propertyBrowser);
}

void PropertyWindow::show(DeviceItem *item, DeviceItem *previous, const QList<DeviceItem *> &devices)
{
    stopFollowing(previous);
    for (DeviceItem *device : devices)
        stopFollowing(device);

    if (!item) {
        // Forget the item too, so that choosing it again builds its tree anew.
        clear();
        return;
    }
    connect(item, &DeviceItem::updated, this, &PropertyWindow::updatePropertyWindow, Qt::UniqueConnection);
    connect(item, &DeviceItem::updateProperties, this, &PropertyWindow::refresh, Qt::UniqueConnection);

    if (item == currentItem)
        showCurrentItemValues(item);
    else
        refresh(item);
}

bool PropertyWindow::stopFollowing(DeviceItem *item)
{
    return item && disconnect(item, &DeviceItem::updated, this, &PropertyWindow::updatePropertyWindow);
}

void PropertyWindow::updatePropertyWindow(DeviceItem *item)
{
    if (!item) {
        clear();
        return;
    }
    if (item != currentItem) {
        refresh(item);
        return;
    }
    showCurrentItemValues(item);
}

void PropertyWindow::showCurrentItemValues(DeviceItem *item)
{
    item->refreshPropertyBrowser();
    parts.dock->setEnabled(isUsable(item));
}

void PropertyWindow::onRowsPainted(DeviceItem *item)
{
    // The item paints its rows with their status colours whenever its state
    // changes; the editable ones keep their own colour under it.
    if (item == currentItem && editableShown)
        markEditableRows(item);
}

void PropertyWindow::markEditableRows(DeviceItem *item)
{
    // Rows with a status colour keep it while the device is online.
    const auto paint = [this, item](QtProperty *property) {
        const quint32 statusMarks = DeviceItem::MarkAlarm | DeviceItem::MarkFault | DeviceItem::MarkHighlight;
        if (!isEditable(property))
            return;
        const bool editable = canBeEdited(item, property);
        paintedEnabled.insert(property, property->isEnabled());
        if (!editable || (item->isOnline() && (item->propertyLevel(property) & statusMarks)))
            return;
        for (QtBrowserItem *row : propertyBrowser->items(property))
            propertyBrowser->setBackgroundColor(row, EditableRowColour);
    };
    for (QtProperty *property : propertyBrowser->properties()) {
        const QList<QtProperty *> subProperties = property->subProperties();
        if (subProperties.isEmpty())
            paint(property);
        for (QtProperty *sub : subProperties)
            paint(sub);
    }
}

void PropertyWindow::onEditablePropertyChanged(QtProperty *property)
{
    // A row enabled or greyed since it was painted (a setting that unlocks
    // others, a write that locks them all): the rows take their colours again
    // once the item is through with the change (its marks may follow).
    const auto painted = paintedEnabled.constFind(property);
    if (repaintDue || !currentItem || painted == paintedEnabled.constEnd() || *painted == property->isEnabled())
        return;
    repaintDue = true;
    const QPointer<DeviceItem> item(currentItem);
    QTimer::singleShot(0, this, [this, item] {
        repaintDue = false;
        if (item && item == currentItem)
            item->refreshPropertyBrowser();
    });
}

void PropertyWindow::refresh(DeviceItem *item)
{
    const int scroll = propertyBrowser->scrollPosition();
    const DeviceItem *shownBefore = currentItem;
    propertyBrowser->clear();
    paintedEnabled.clear();
    currentItem = item;
    if (!item)
        return;

    const QList<QtProperty *> properties = item->data(DeviceRole::TopProperties).value<QList<QtProperty *>>();
    auto *enumManager = item->data(DeviceRole::EnumManager).value<QtEnumPropertyManager *>();
    auto *intManager = item->data(DeviceRole::IntManager).value<QtIntPropertyManager *>();
    auto *doubleManager = item->data(DeviceRole::DoubleManager).value<QtDoublePropertyManager *>();
    auto *boolManager = item->data(DeviceRole::BoolManager).value<QtBoolPropertyManager *>();

    const int type = item->deviceType();
    const bool fromFile = parts.model->connectionKind() == File;
    const bool master = masterDeviceTypes.contains(type);
    // A radio device of a file or a simulation has no link that an edit
    // could reach: its values are shown without editors or write panel.
    const bool editable = master ? true : parts.radioDevicesLinked();
    const QStringList titles = expandedTitles(type);

    for (QtProperty *property : properties) {
        QtBrowserItem *row = propertyBrowser->addProperty(property);
        if (!row)
            continue;
        if (fromFile && !titles.contains(property->propertyName()))
            propertyBrowser->setExpanded(row, false);
        for (QtProperty *sub : property->subProperties()) {
            QtBrowserItem *subRow = childItem(row, sub);
            if (subRow && fromFile && !titles.contains(sub->propertyName()))
                propertyBrowser->setExpanded(subRow, false);
        }
    }

    editableShown = editable;
    connect(item, &DeviceItem::propertyRowsPainted, this, &PropertyWindow::onRowsPainted, Qt::UniqueConnection);
    for (QtAbstractPropertyManager *manager : std::initializer_list<QtAbstractPropertyManager *>{
             enumManager, intManager, doubleManager, boolManager})
        if (manager)
            connect(manager, &QtAbstractPropertyManager::propertyChanged, this,
                    &PropertyWindow::onEditablePropertyChanged, Qt::UniqueConnection);
    item->refreshPropertyBrowser();
    parts.dock->setEnabled(isUsable(item));

    if (editable) {
        if (enumManager)
            propertyBrowser->setFactoryForManager(enumManager, enumEditorFactory);
        if (intManager)
            propertyBrowser->setFactoryForManager(intManager, spinBoxFactory);
        if (doubleManager)
            propertyBrowser->setFactoryForManager(doubleManager, doubleSpinBoxFactory);
        if (boolManager)
            propertyBrowser->setFactoryForManager(boolManager, checkBoxFactory);
    }

    removeWritePanel();
    if (!master && editable) {
        if (auto *panel = item->data(DeviceRole::WritePanel).value<QWidget *>()) {
            if (auto *writeSettings = qobject_cast<WidgetDeviceWriteSettings *>(panel)) {
                if (HubroItem *hubro = parts.master())
                    writeSettings->setTimeout(3 * (hubro->exchangeInterval() / 1000));
            }
            parts.handlers->addWidget(panel);
            panel->show();
        }
    }

    fitTitleColumn(item != shownBefore);
    propertyBrowser->setScrollPosition(scroll);
}

void PropertyWindow::fitTitleColumn(bool newItem)
{
    // Once per item shown, so that a width the user dragged holds while it
    // updates; a new width of the window fits the columns again.
    if (newItem)
        fitPropertyColumns();
    if (!dockWidthChosen && parts.window->isVisible()) {
        // A first start: the dock as wide as its titles and values need; once
        // more after the first layout of the docks, which a file opened at the
        // start comes before.
        dockWidthChosen = true;
        widenPropertyDock();
        QTimer::singleShot(0, this, &PropertyWindow::widenPropertyDock);
    }
}

void PropertyWindow::fitPropertyColumns()
{
    QTreeView *tree = propertyBrowser->treeWidget();
    const QAbstractItemView *rows = tree;
    const int width = tree->viewport()->width();
    if (width <= 0 || tree->model()->rowCount() == 0)
        return;
    const int titles = std::max(rows->sizeHintForColumn(0), tree->header()->sectionSizeHint(0));
    // The values keep at least a third of the width.
    tree->header()->resizeSection(0, std::min(titles, width - width / 3));
}

void PropertyWindow::widenPropertyDock()
{
    QTreeView *tree = propertyBrowser->treeWidget();
    const QAbstractItemView *rows = tree;
    const int frame = propertyBrowser->width() - tree->viewport()->width();
    const QMargins margins = parts.contentsLayout->contentsMargins();
    const int titles = std::max(rows->sizeHintForColumn(0), tree->header()->sectionSizeHint(0));
    const int wanted = titles + rows->sizeHintForColumn(1) + frame + margins.left() + margins.right()
                       + tree->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The device list keeps the larger part of the window; on a 1280-px
    // screen the master's titles and values still fit whole.
    const int dock = std::min(wanted, parts.window->width() * 9 / 20);
    if (parts.dock->width() < dock)
        parts.window->resizeDocks({parts.dock}, {dock}, Qt::Horizontal);
}

void PropertyWindow::removeWritePanel()
{
    if (QLayoutItem *previous = parts.handlers->itemAt(1)) {
        if (QWidget *panel = previous->widget()) {
            panel->hide();
            parts.handlers->removeWidget(panel);
        }
    }
}

void PropertyWindow::clear()
{
    if (currentItem)
        stopFollowing(currentItem);
    currentItem = nullptr;
    propertyBrowser->clear();
    paintedEnabled.clear();
    removeWritePanel();
}
