#pragma once

#include <QHash>
#include <QList>
#include <QObject>

#include <functional>

class DeviceItem;
class DeviceTableModel;
class HubroItem;
class QDockWidget;
class QLayout;
class QMainWindow;
class QVBoxLayout;
class QWidget;
class QtCheckBoxFactory;
class QtProperty;
class QtDoubleSpinBoxFactory;
class QtEnumEditorFactory;
class QtSpinBoxFactory;
class QtTreePropertyBrowser;

// The property window: the rows of the device chosen in the views, their
// editors and the device's write panel, and the widths of the columns and
// of the dock that holds them.
class PropertyWindow : public QObject
{
    Q_OBJECT
public:
    // The parts of the window it lives in.
    struct Parts
    {
        // Gives the dock its width.
        QMainWindow *window = nullptr;
        QDockWidget *dock = nullptr;
        // The dock's contents: the browser's parent, its layout (whose margins
        // count in the dock's width) and the layout of the browser and panel.
        QWidget *contents = nullptr;
        QLayout *contentsLayout = nullptr;
        QVBoxLayout *handlers = nullptr;
        DeviceTableModel *model = nullptr;
        std::function<HubroItem *()> master;
        // True while radio devices are reached through a link.
        std::function<bool()> radioDevicesLinked;
    };

    explicit PropertyWindow(const Parts &parts, QObject *parent = nullptr);

    QtTreePropertyBrowser *browser() const { return propertyBrowser; }
    DeviceItem *item() const { return currentItem; }
    // False on a first start until the dock has been given its width; a
    // restored window state keeps the width it was closed with.
    void setDockWidthChosen(bool chosen) { dockWidthChosen = chosen; }

    // Shows the item (none: nothing) and follows its updates; the updates of
    // the previous item and of the other devices are followed no more.
    void show(DeviceItem *item, DeviceItem *previous, const QList<DeviceItem *> &devices);
    // The item's updates are followed no more: true when they were.
    bool stopFollowing(DeviceItem *item);

public slots:
    void refresh(DeviceItem *item);
    void updatePropertyWindow(DeviceItem *item);
    // Empties the property window: no item, no tree, no write panel.
    void clear();
    // The titles whole where the values keep a third of the width, else cut
    // to leave them that third.
    void fitPropertyColumns();

private:
    void showCurrentItemValues(DeviceItem *item);
    void markEditableRows(DeviceItem *item);
    void onRowsPainted(DeviceItem *item);
    void onEditablePropertyChanged(QtProperty *property);
    void removeWritePanel();
    // The title column as wide as the titles of a new item; on a first start
    // also the dock as wide as titles and values need.
    void fitTitleColumn(bool newItem);
    void widenPropertyDock();

    const Parts parts;
    QtTreePropertyBrowser *propertyBrowser = nullptr;
    QtEnumEditorFactory *enumEditorFactory = nullptr;
    QtSpinBoxFactory *spinBoxFactory = nullptr;
    QtDoubleSpinBoxFactory *doubleSpinBoxFactory = nullptr;
    QtCheckBoxFactory *checkBoxFactory = nullptr;
    DeviceItem *currentItem = nullptr;
    // The rows of the shown item may be edited: they keep their own colour.
    bool editableShown = false;
    // Whether each editable row was enabled when it was last painted.
    QHash<QtProperty *, bool> paintedEnabled;
    bool repaintDue = false;
    bool dockWidthChosen = false;
};
