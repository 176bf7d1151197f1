#include "keywordwatch.h"

#include "connection.h"
#include "connectionowner.h"
#include "deviceitem.h"
#include "devicetablemodel.h"
#include "hiddenkeywords.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>
#include <QTreeView>

namespace {
// Widgets where letters are ordinary typing: they never feed the key words.
bool takesTyping(const QWidget *widget, const QWidget *propertyBrowser)
{
    if (qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget))
        return true;
    if (const auto *text = qobject_cast<const QTextEdit *>(widget))
        return !text->isReadOnly();
    if (const auto *text = qobject_cast<const QPlainTextEdit *>(widget))
        return !text->isReadOnly();
    if (const auto *combo = qobject_cast<const QComboBox *>(widget))
        return combo->isEditable();
    // The property editors choose their entries by the letters typed.
    return propertyBrowser && propertyBrowser->isAncestorOf(widget);
}
} // namespace

KeyWordWatch::KeyWordWatch(Parts parts, QObject *parent) : QObject(parent), parts(std::move(parts))
{
    qApp->installEventFilter(this);
}

KeyWordWatch::~KeyWordWatch()
{
    qApp->removeEventFilter(this);
}

bool KeyWordWatch::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyRelease) {
        countedKeyPress = nullptr;
    } else if (event->type() == QEvent::KeyPress && event != countedKeyPress) {
        // A key press that the focus widget ignores travels up to its
        // parents as the same event: it counts once.
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && widget->window() == parts.window) {
            countedKeyPress = event;
            if (!takesTyping(widget, parts.propertyBrowser ? parts.propertyBrowser() : nullptr))
                onTypedKey(static_cast<QKeyEvent *>(event)->key());
        }
    }
    return QObject::eventFilter(watched, event);
}

void KeyWordWatch::onTypedKey(int key)
{
    // Lives as long as the program: a restart of the window keeps what was typed.
    static HiddenKeyWords typedKeys;
    switch (typedKeys.type(key)) {
    case HiddenKeyWords::ShowLog:
        parts.logDock->show();
        break;
    case HiddenKeyWords::ShowServiceProperties:
        if (Connection *connection = parts.connections->current())
            for (DeviceItem *device : connection->devices())
                device->setHiddenPropertiesVisible(true);
        parts.treeView->setColumnHidden(DeviceTableModel::ChargeColumn, false);
        break;
    case HiddenKeyWords::MeasurementsLogging:
        parts.measurementsLogging->trigger();
        break;
    case HiddenKeyWords::ShowMeasurements:
        parts.showMeasurements->trigger();
        break;
    case HiddenKeyWords::None:
        break;
    }
}
