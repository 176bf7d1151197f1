/*
 * Edits a device's address through a combo box. createAddressEditor sizes the list by master type
 * and column, and setAddressEditorData selects the stored address unless the user is in the middle
 * of choosing. checkAddressRange stores a chosen address only when its block of addresses overlaps
 * neither the master nor another device, and otherwise shows a deferred notice. AddressDelegate
 * wires these into QStyledItemDelegate, commits and closes the editor when the combo's list hides,
 * and hands the cell to DeviceTableModel::finishEditLater when the editor is destroyed.
 */
#include "addressdelegate.h"

#include "addresscombobox.h"
#include "appglobals.h"
#include "deviceitem.h"
#include "devicetableitemdelegate.h"
#include "devicetablemodel.h"
#include "notices.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QPainter>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTimer>

namespace {
QString trDelegate(const char *text)
{
    return QCoreApplication::translate("AddressDelegate", text);
}

// The refusal is told once the view has finished committing, in a notice
// that does not block: a later refusal replaces the one still shown.
void showOccupied(const QString &text)
{
    QTimer::singleShot(0, QCoreApplication::instance(), [text] {
        Notices::tell(QMessageBox::Warning, text, trDelegate("Address occupied"),
                      trDelegate("Can't change device address"), QStringLiteral("AddressDelegate/occupied"));
    });
}
} // namespace

int addressEditorLimit(MasterType masterType, const QModelIndex &index)
{
    // Any master other than MasterTrombel offers 128 addresses in every cell.
    if (masterType != MasterTrombel)
        return 128;
    // The master keeps the narrow range; every radio device has the bus's.
    const bool masterRow = masterDeviceTypes.contains(index.data(DeviceRole::DeviceType).toInt());
    // Under MasterTrombel a non-master row, or column 2 of the master row, offers 255; the master
    // row's other columns offer 128.
    return (!masterRow || index.column() == 2) ? 255 : 128;
}

ComboBox *createAddressEditor(const DeviceSourceRef &source, QWidget *parent, const QModelIndex &index)
{
    auto *editor = new ComboBox(addressEditorLimit(source.masterType(), index), source, parent);
    editor->setProperty("address", index.data(DeviceRole::RadioAddress));
    return editor;
}

bool setAddressEditorData(QWidget *editor, const QModelIndex &index)
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    if (!combo)
        return false;
    // While the list is open, or while the editor's window is active and an entry past the first
    // is picked, a model refresh must not overwrite the user's pick; returning true keeps the base
    // class out as well.
    const bool choosing = combo->view()->isVisible()
                          || (combo->window()->isActiveWindow() && combo->currentIndex() > 0);
    if (choosing)
        return true;
    const int address = int(DeviceTableModel::addressFromValue(index.data(Qt::EditRole)));
    // Addresses are 1-based and rows 0-based: address 5 selects row 4, and 0 or anything past the
    // list clears the selection with -1.
    combo->setCurrentIndex(address >= 1 && address <= combo->count() ? address - 1 : -1);
    return true;
}

bool checkAddressRange(const DeviceSourceRef &ref, QWidget *editor, QAbstractItemModel *model,
                       const QModelIndex &index)
{
    QPointer<QComboBox> combo = qobject_cast<QComboBox *>(editor);
    if (!combo) {
        qWarning(" qobject_cast<QComboBox *>(editor) = nullptr ");
        // The only false: the caller then falls back to QStyledItemDelegate::setModelData. Every
        // other path returns true, refusals included, so nothing else stores the text.
        return false;
    }
    // Kept persistent, and checked with isValid() before storing, so setData reaches the same cell
    // even if rows have moved.
    const QPersistentModelIndex cell(index);
    const QString chosen = combo->currentText();
    const int start = int(DeviceTableModel::addressFromValue(chosen));
    // end is one past the last address taken: start 10 with 2 extra addresses covers 10, 11 and
    // 12, so end is 13.
    const int end = start + index.data(DeviceRole::ExtraAddresses).toInt() + 1;
    const bool wiredBus = ref.wiredBus();
    // Wired and radio addresses are kept apart, so the edited cell and every other device are read
    // through the role of the current bus.
    const int role = wiredBus ? int(DeviceRole::KastrelAddress) : int(DeviceRole::WireloopAddress);
    const int current = index.data(role).toInt();
    const QString identity = index.data(DeviceRole::SerialText).toString();

    // Picking the same address, or 0, stores nothing and is not checked.
    if (start == current || start == 0)
        return true;

    if (DeviceItem *master = ref.master()) {
        const int masterAddress = wiredBus ? master->kastrelAddress() : master->address();
        // The master's own row is recognised by its serial text, so moving the master is never
        // refused because of its old address.
        const bool editingMaster = master->data(DeviceRole::SerialText).toString() == identity;
        if (!editingMaster && start <= masterAddress && masterAddress < end) {
            showOccupied(trDelegate("Selected address range is already occupied by %1.").arg(master->typeName()));
            return true;
        }
    }

    const auto devices = ref.devices();
    for (DeviceItem *device : devices) {
        if (!device || device->data(DeviceRole::SerialText).toString() == identity)
            continue;
        const int a = device->data(role).toInt();
        const int deviceEnd = a + device->data(DeviceRole::ExtraAddresses).toInt() + 1;
        // Half-open blocks overlap when each starts before the other ends, and a device at 0 never
        // blocks. For example, block 10..13 against a device at 12 with no extra addresses
        // (12..13) overlaps.
        if (a != 0 && a < end && deviceEnd > start) {
            showOccupied(trDelegate("Selected address range is already occupied by device: %1").arg(device->typeName()));
            return true;
        }
    }

    if (model && cell.isValid())
        model->setData(cell, chosen, Qt::EditRole);
    return true;
}

AddressDelegate::AddressDelegate(DeviceSource *source, QObject *parent)
    : MeasuredItemDelegate(parent)
    , m_source(source)
{
}

void AddressDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    paintMarked(painter, option, index);
}

QWidget *AddressDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    ComboBox *editor = createAddressEditor(m_source, parent, index);
    // The combo's hidden signal drives editorHidden, so a pick is committed as soon as the list
    // closes.
    connect(editor, &ComboBox::hidden, this, &AddressDelegate::editorHidden);
    return editor;
}

void AddressDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (!setAddressEditorData(editor, index))
        QStyledItemDelegate::setEditorData(editor, index);
}

void AddressDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (!checkAddressRange(m_source, editor, model, index))
        QStyledItemDelegate::setModelData(editor, model, index);
}

void AddressDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}

void AddressDelegate::destroyEditor(QWidget *editor, const QModelIndex &index) const
{
    QStyledItemDelegate::destroyEditor(editor, index);
    DeviceTableModel::finishEditLater(index);
}

void AddressDelegate::editorHidden()
{
    // The list closed: commit the choice and close the editor, unless
    // storing has let the editor go meanwhile.
    QPointer<QWidget> editor = qobject_cast<QWidget *>(sender());
    if (!editor)
        return;
    // commitData reaches setModelData before it returns, and that may let the editor go, hence the
    // second check of the QPointer.
    emit commitData(editor);
    if (editor)
        emit closeEditor(editor, QAbstractItemDelegate::SubmitModelCache);
}
