/*
 * Lets the user pick graphs from the database and hands them over one at a time. Data arrives
 * through the DeviceInfoCollector in a chain of column answers: the UsedField size, then types,
 * then serials per type, then used field names per serial. These fill three lists, type, serial
 * and parameter, whose items stay hidden until chosen. Ticking a parameter adds grey "pending"
 * rows to a shared three-level tree model (type, serial, parameter) or emits removeGraph. Add
 * sends each pending row through addGraph and waits for onGraphAdded, which colours the row with
 * its pen, or for the answer timer. Closing drops rows still pending and emits closing(offline).
 */
#include "sqlitedialog.h"

#include "appglobals.h"
#include "blockingboxes.h"
#include "deviceitem.h"
#include "hubroitem.h"
#include "notices.h"
#include "styleditemdelegate.h"

#include "ui_sqlitedialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDebug>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

namespace {

constexpr int RowKindRole = StyledItemDelegate::RowKindRole;
// Milliseconds to wait for each graph's answer. It is shared by every dialog and read each time
// the timer starts.
int s_answerTimeout = 30000;

QString modelName(int type)
{
    return deviceModelNames.value(type);
}

bool isMasterType(int type)
{
    return masterDeviceTypes.contains(type);
}

// Sorting rows bottom-up lets earlier rows be removed without shifting the indexes of rows still
// waiting.
bool byRowDescending(const QModelIndex &a, const QModelIndex &b)
{
    return a.row() > b.row();
}

} // namespace

// ---------------------------------------------------------------- graph tree

QColor pendingColour()
{
    return QColor(200, 200, 200);
}

// A row counts as pending exactly while its decoration is the grey of pendingColour().
// onGraphAdded replaces that grey with the graph's pen colour.
bool isPendingRow(const QModelIndex &index)
{
    return index.data(Qt::DecorationRole) == QVariant(pendingColour());
}

// Master types resolve through the given master, and everything else through the type's table.
QString parameterKeyFor(int type, const QString &title, const HubroItem *master)
{
    if (isMasterType(type) && master)
        return master->parameterKey(title);
    return DeviceItem::parameterKeyForType(type, title);
}

namespace {

QString parameterTitleFor(int type, const QString &key, const HubroItem *master)
{
    if (isMasterType(type) && master)
        return master->parameterTitle(key);
    return DeviceItem::parameterTitleForType(type, key);
}

// A child matches on equal QVariants or on equal string forms, so the uint 1234 finds a row that
// displays "1234". The first match wins; a null model or no match gives an invalid index.
QModelIndex findChildByValue(const QVariant &value, const QModelIndex &parent, const QAbstractItemModel *model)
{
    if (!model)
        return QModelIndex();
    const QString text = value.toString();
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex child = model->index(row, 0, parent);
        const QVariant display = child.data(Qt::DisplayRole);
        if (display == value || display.toString() == text)
            return child;
    }
    return QModelIndex();
}

// A parent with no columns gets one first, and any failed insert leaves the model as it was. Each
// value fills its own column with display text, the pending grey and the kind; values beyond the
// column count are dropped. The new row then replaces the view's selection.
void appendChildRow(int kind, const QModelIndex &parent, const QVariantList &values, QTreeView *view)
{
    QAbstractItemModel *model = view->model();
    if (model->columnCount(parent) == 0 && !model->insertColumn(0, parent))
        return;
    const int row = model->rowCount(parent);
    if (!model->insertRow(row, parent))
        return;
    for (int column = 0; column < values.size() && column < model->columnCount(parent); ++column) {
        const QModelIndex cell = model->index(row, column, parent);
        model->setData(cell, values.at(column), Qt::DisplayRole);
        model->setData(cell, pendingColour(), Qt::DecorationRole);
        model->setData(cell, kind, RowKindRole);
    }
    view->selectionModel()->setCurrentIndex(model->index(row, 0, parent), QItemSelectionModel::ClearAndSelect);
}

// The device row turns white once every child is confirmed, and stays grey while any child is
// pending. A row with no children counts as confirmed, because 0 equals 0.
void updateSerialRowState(const QModelIndex &deviceRow, QTreeView *view)
{
    QAbstractItemModel *model = view->model();
    if (!deviceRow.isValid())
        return;
    const int children = model->rowCount(deviceRow);
    int confirmed = 0;
    for (int row = 0; row < children; ++row) {
        if (!isPendingRow(model->index(row, 0, deviceRow)))
            ++confirmed;
    }
    model->setData(deviceRow, QIcon(QStringLiteral(":/icons/images/icons/png/add.png")), Qt::DecorationRole);
    model->setData(deviceRow, confirmed == children ? QColor(Qt::white) : pendingColour(), Qt::BackgroundRole);
}

} // namespace

// Finds or creates each level in turn. The type row keeps the type number in Qt::UserRole for
// addChosenGraphs, device rows get kind 1 and parameter rows kind 2, both pending. Returns the
// parameter row, or an invalid index if the type row could not be inserted.
QModelIndex addGraphRow(const GraphSettings_t &graph, QTreeView *view)
{
    QAbstractItemModel *model = view->model();
    const QModelIndex root = view->rootIndex();
    const QString typeName = modelName(graph.type);
    QModelIndex typeRow = findChildByValue(typeName, root, model);
    if (!typeRow.isValid()) {
        // Appended after the root's last row.
        const int rows = model->rowCount(root);
        if (!model->insertRow(rows, root))
            return QModelIndex();
        typeRow = model->index(rows, 0, root);
        model->setData(typeRow, typeName, Qt::DisplayRole);
        model->setData(typeRow, 0, RowKindRole);
        model->setData(typeRow, graph.type, Qt::UserRole);
    }
    QModelIndex deviceRow = findChildByValue(QString::number(graph.serial), typeRow, model);
    if (!deviceRow.isValid()) {
        appendChildRow(1, typeRow, {uint(graph.serial), graph.type}, view);
        deviceRow = model->index(model->rowCount(typeRow) - 1, 0, typeRow);
    }
    QModelIndex parameterRow = findChildByValue(graph.field, deviceRow, model);
    if (!parameterRow.isValid()) {
        appendChildRow(2, deviceRow, {graph.field, uint(graph.serial)}, view);
        parameterRow = model->index(model->rowCount(deviceRow) - 1, 0, deviceRow);
    }
    updateSerialRowState(deviceRow, view);
    return parameterRow;
}

// Follows the same type, serial and field path without creating anything, and returns the first
// invalid index it meets.
QModelIndex findGraphRow(const GraphSettings_t &graph, QTreeView *view)
{
    const QAbstractItemModel *model = view->model();
    const QModelIndex typeRow = findChildByValue(modelName(graph.type), view->rootIndex(), model);
    if (!typeRow.isValid())
        return typeRow;
    const QModelIndex deviceRow = findChildByValue(uint(graph.serial), typeRow, model);
    if (!deviceRow.isValid())
        return deviceRow;
    return findChildByValue(graph.field, deviceRow, model);
}

QModelIndexList selectedRowIndexes(QTreeView *view)
{
    QModelIndexList rows;
    for (const QModelIndex &index : view->selectionModel()->selectedIndexes()) {
        if (index.isValid() && index.column() == 0)
            rows << index;
    }
    return rows;
}

QString graphName(const GraphSettings_t &graph)
{
    const QString name = modelName(graph.type);
    // A tab follows model names shorter than 11 characters and a space follows longer ones. For
    // example, a 4-letter name, serial 42 and field Temp give name, tab, "42", tab, "Temp".
    return name + (name.size() < 11 ? QStringLiteral("\t") : QStringLiteral(" ")) + QString::number(graph.serial)
           + QLatin1Char('\t') + graph.field;
}

namespace {

// Selects the whole rows of the children of the items selected when the call starts. While the
// tree handler is connected, each selection it makes comes back through onSelectionChanged.
void selectChildrenOfSelected(QTreeView *view)
{
    QAbstractItemModel *model = view->model();
    for (const QModelIndex &index : view->selectionModel()->selectedIndexes()) {
        for (int row = 0; row < model->rowCount(index); ++row)
            view->selectionModel()->select(model->index(row, 0, index),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

} // namespace

void NoCheckIndicatorDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // Items are drawn without a check box even when they hold a check state.
    option->features &= ~QStyleOptionViewItem::HasCheckIndicator;
}

// ---------------------------------------------------------------- dialog

void SQLiteDialog::setAnswerTimeout(int ms)
{
    s_answerTimeout = ms;
}

int SQLiteDialog::answerTimeout()
{
    return s_answerTimeout;
}

SQLiteDialog::SQLiteDialog(QAbstractItemModel *model, QWidget *parent)
    : QWidget(parent), ui(new Ui::SQLiteDialog), m_model(model)
{
    ui->setupUi(this);

    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    // The lists stay disabled until a names answer arrives and enables them.
    setListsEnabled(false);
    ui->pbRemoveSelected->setEnabled(false);

    m_answerTimer = new QTimer(this);
    m_answerTimer->setSingleShot(true);
    // A timeout matters only during a hand-over. It ends the hand-over, so the graphs not yet sent
    // are never sent.
    connect(m_answerTimer, &QTimer::timeout, this, [this] {
        if (m_nextGraph == -1)
            return;
        endHandOver();
        Notices::tell(QMessageBox::Warning, tr("No answer from the database. The remaining graphs were not added."),
                      tr("Parameter selection"), QString(), QStringLiteral("SQLiteDialog/no answer"));
    });

    ui->tvSelected->setModel(model);
    ui->tvSelected->setItemDelegate(new NoCheckIndicatorDelegate(ui->tvSelected));
    ui->tvSelected->setColumnHidden(1, true);
    // The button says Edit when the shared model already holds graphs.
    ui->pbAdd->setText(model->rowCount(ui->tvSelected->rootIndex()) > 0 ? tr("Edit") : tr("Add"));

    connect(ui->lwType, &QListWidget::currentItemChanged, this, &SQLiteDialog::onTypeChanged);
    // Both selection models use one slot, and onSelectionChanged tells them apart by sender().
    connect(ui->lwSerial->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &SQLiteDialog::onSelectionChanged);
    m_treeSelectionConnection = connect(ui->tvSelected->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                                        &SQLiteDialog::onSelectionChanged);
    connectParameterHandler();
    connect(ui->pbClose, &QPushButton::clicked, this, &QWidget::close);
    connect(ui->pbAdd, &QPushButton::clicked, this, &SQLiteDialog::addChosenGraphs);
    connect(ui->pbRemoveSelected, &QPushButton::clicked, this, &SQLiteDialog::removeSelected);
    connect(ui->cbSelectAllParameters, &QCheckBox::toggled, this, &SQLiteDialog::onSelectAllParametersToggled);
    connect(ui->cbSelectAllSerials, &QCheckBox::toggled, this, &SQLiteDialog::onSelectAllSerialsToggled);
}

SQLiteDialog::~SQLiteDialog()
{
    delete ui;
}

void SQLiteDialog::connectParameterHandler()
{
    // The connection is kept so that code can change items without running onParameterChanged.
    m_parameterConnection = connect(ui->lwParameter, &QListWidget::itemChanged, this, &SQLiteDialog::onParameterChanged);
}

void SQLiteDialog::disconnectParameterHandler()
{
    disconnect(m_parameterConnection);
}

void SQLiteDialog::setMaster(HubroItem *master)
{
    m_master = master;
}

void SQLiteDialog::setDevices(const QList<DeviceItem *> &devices)
{
    m_devices.clear();
    // Held as QPointers, so destroyed devices drop out of isConnectedSerial.
    for (DeviceItem *device : devices)
        m_devices << QPointer<DeviceItem>(device);
}

void SQLiteDialog::setCollector(DeviceInfoCollector *collector)
{
    // Connections to the previous collector are cut first, so only one collector feeds the dialog.
    // A null collector just disconnects.
    for (const auto &connection : qAsConst(m_collectorConnections))
        disconnect(connection);
    m_collectorConnections.clear();
    m_collector = collector;
    if (!collector)
        return;
    m_collectorConnections << connect(collector, &DeviceInfoCollector::tableSizeReceived, this,
                                      [this](int) { askTypes(); });
    m_collectorConnections << connect(collector, &DeviceInfoCollector::columnContentReceived, this,
                                      &SQLiteDialog::onColumnContentReceived);
    // Starts the chain. The size in the answer is ignored, and the answer only triggers askTypes.
    collector->getTableSize(QStringLiteral("UsedField"));
}

void SQLiteDialog::setListsEnabled(bool enabled)
{
    ui->lwType->setEnabled(enabled);
    ui->lwSerial->setEnabled(enabled);
    ui->lwParameter->setEnabled(enabled);
    ui->tvSelected->setEnabled(enabled);
}

bool SQLiteDialog::isConnectedSerial(quint32 serial) const
{
    if (m_master && m_master->serialNumber() == serial)
        return true;
    for (const QPointer<DeviceItem> &device : m_devices) {
        if (device && device->serialNumber() == serial)
            return true;
    }
    return false;
}

void SQLiteDialog::askTypes()
{
    if (m_collector)
        m_collector->getColumnContent(QStringLiteral("Device"), QStringLiteral("type"), QString(), QVariant(-1));
}

void SQLiteDialog::onColumnContentReceived(const QString &column, const ColumnContent &content,
                                           const QVariant &cbValue)
{
    // The type answer lists the known, named types present in the database, alphabetically and
    // with none current. For each one it asks for that type's serials, tagged with the type
    // number.
    if (column == QLatin1String("type")) {
        for (int type = 0; type < DeviceModelCount; ++type) {
            const QString name = modelName(type);
            if (name.isEmpty())
                continue;
            const bool present = std::any_of(content.cbegin(), content.cend(),
                                             [type](const QVariant &value) { return value.toInt() == type; });
            if (!present)
                continue;
            auto *item = new QListWidgetItem(name);
            item->setData(Qt::UserRole, type);
            ui->lwType->addItem(item);
            if (m_collector)
                m_collector->getColumnContent(QStringLiteral("Device"), QStringLiteral("serial"),
                                              QStringLiteral("type = %1").arg(type), QVariant(type));
        }
        ui->lwType->sortItems(Qt::AscendingOrder);
        ui->lwType->setCurrentRow(-1);
    } else if (column == QLatin1String("serial")) {
        // Each serial item is tagged with its type and hidden until that type is chosen. Its used
        // field names are then asked for, tagged with [serial, type].
        for (const QVariant &value : content) {
            const QString serial = QString::number(value.toULongLong());
            auto *item = new QListWidgetItem(serial);
            item->setData(Qt::UserRole, cbValue.toInt());
            ui->lwSerial->addItem(item);
            item->setHidden(true);
            if (m_collector)
                m_collector->getColumnContent(QStringLiteral("UsedField"), QStringLiteral("name"),
                                              QStringLiteral("device = %1").arg(serial),
                                              QVariantList{value, cbValue});
        }
        ui->lwSerial->sortItems(Qt::AscendingOrder);
        ui->lwSerial->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
        // Counts only this answer's serials; onTypeChanged recounts once a type is chosen.
        ui->sbDeviceCount->setValue(content.size());
        ui->cbSelectAllSerials->setChecked(false);
    } else if (column == QLatin1String("name")) {
        const QVariantList tag = cbValue.toList();
        // Anything but a [serial, type] tag is ignored.
        if (tag.size() != 2)
            return;
        // Serial numbers are unsigned 32-bit.
        const quint32 serial = quint32(tag.at(0).toULongLong());
        const int type = tag.at(1).toInt();
        // A device row that already exists lets addParameterItem pre-tick the parameters already
        // in the tree.
        const QModelIndex typeRow = findChildByValue(modelName(type), ui->tvSelected->rootIndex(), m_model);
        const QModelIndex deviceRow =
            typeRow.isValid() ? findChildByValue(QString::number(serial), typeRow, m_model) : QModelIndex();
        QSet<QString> names;
        for (const QVariant &value : content)
            names.insert(value.toString());
        // Late items come without running the tick handler.
        disconnectParameterHandler();
        // Items follow the type's field order. Names the type does not know are dropped, and
        // titles come from the type's table, not from the master.
        for (const QString &key : DeviceItem::fieldNamesForType(type)) {
            if (names.contains(key))
                addParameterItem(DeviceItem::parameterTitleForType(type, key), QString::number(serial), deviceRow);
        }
        connectParameterHandler();
        ui->tvSelected->expandAll();
        setListsEnabled(true);
        ui->lwParameter->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
    }
}

// Each item carries its serial text. It is ticked when the tree already has a row with this title
// under the device, and it stays hidden until its serial is selected. Each pre-tick adds one to
// the selected count.
void SQLiteDialog::addParameterItem(const QString &title, const QString &serial, const QModelIndex &deviceRow)
{
    auto *item = new QListWidgetItem(title);
    item->setData(Qt::UserRole, serial);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    bool checked = false;
    if (deviceRow.isValid() && findChildByValue(title, deviceRow, m_model).isValid())
        checked = true;
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    ui->lwParameter->addItem(item);
    item->setHidden(true);
    if (checked)
        ui->sbSelectedCount->setValue(ui->sbSelectedCount->value() + 1);
}

void SQLiteDialog::onTypeChanged(QListWidgetItem *current, QListWidgetItem *)
{
    if (!current)
        return;
    // Clears the old serial selection, then shows only this type's serials and selects the first
    // one. That selection fills the parameter list. Select-all serials is enabled only when more
    // than one serial is shown.
    ui->lwSerial->selectionModel()->reset();
    const int type = current->data(Qt::UserRole).toInt();
    int shown = 0;
    QListWidgetItem *first = nullptr;
    for (int row = 0; row < ui->lwSerial->count(); ++row) {
        QListWidgetItem *item = ui->lwSerial->item(row);
        const bool show = item->data(Qt::UserRole).toInt() == type;
        item->setHidden(!show);
        if (show) {
            ++shown;
            if (!first)
                first = item;
        }
    }
    ui->sbDeviceCount->setValue(shown);
    ui->cbSelectAllSerials->setChecked(false);
    if (first)
        ui->lwSerial->setCurrentItem(first, QItemSelectionModel::ClearAndSelect);
    ui->cbSelectAllSerials->setEnabled(shown > 1);
}

void SQLiteDialog::onSelectionChanged(const QItemSelection &selected, const QItemSelection &)
{
    if (sender() == ui->lwSerial->selectionModel())
        onSerialSelectionChanged(selected);
    else if (sender() == ui->tvSelected->selectionModel())
        onTreeSelectionChanged();
    // Enabled whenever the list holds items at all, shown or hidden.
    ui->cbSelectAllParameters->setEnabled(ui->lwParameter->count() > 0);
}

// Shows one item per title common to all selected serials, namely the item of the first serial in
// the selection model's list. For example, A with {T, P} and B with {T} show only A's T. The boxes
// are set under QSignalBlocker so that their toggle handlers do not tick or untick anything.
void SQLiteDialog::onSerialSelectionChanged(const QItemSelection &added)
{
    {
        const QSignalBlocker blocker(ui->cbSelectAllParameters);
        ui->cbSelectAllParameters->setChecked(false);
    }
    const QModelIndexList selected = ui->lwSerial->selectionModel()->selectedIndexes();
    const QStringList common = commonParameterTitles(selected);
    if (common.isEmpty()) {
        for (int row = 0; row < ui->lwParameter->count(); ++row)
            ui->lwParameter->item(row)->setHidden(true);
        return;
    }
    const QString firstSerial = selected.first().data().toString();
    int shown = 0;
    bool allChecked = true;
    for (int row = 0; row < ui->lwParameter->count(); ++row) {
        QListWidgetItem *item = ui->lwParameter->item(row);
        const bool show = item->data(Qt::UserRole).toString() == firstSerial && common.contains(item->text());
        item->setHidden(!show);
        if (show) {
            ++shown;
            allChecked = allChecked && item->checkState() == Qt::Checked;
        }
    }
    ui->sbParameterCount->setValue(shown);
    ui->lwParameter->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
    {
        const QSignalBlocker blocker(ui->cbSelectAllParameters);
        ui->cbSelectAllParameters->setChecked(shown > 0 && allChecked);
    }
    int serialsShown = 0;
    int serialsSelected = 0;
    for (int row = 0; row < ui->lwSerial->count(); ++row) {
        if (ui->lwSerial->item(row)->isHidden())
            continue;
        ++serialsShown;
        if (ui->lwSerial->item(row)->isSelected())
            ++serialsSelected;
    }
    {
        const QSignalBlocker blocker(ui->cbSelectAllSerials);
        ui->cbSelectAllSerials->setChecked(serialsShown > 0 && serialsShown == serialsSelected);
    }
    carryTicksTo(added);
}

// Devices added to a selection take the parameters ticked on every device
// selected before, so that the same graphs are chosen whether the devices or
// the parameters were chosen first. A selection replaced by another keeps
// its own ticks.
void SQLiteDialog::carryTicksTo(const QItemSelection &added)
{
    QStringList addedSerials;
    for (const QModelIndex &index : added.indexes())
        addedSerials << index.data().toString();
    QStringList keptSerials;
    for (const QModelIndex &index : ui->lwSerial->selectionModel()->selectedIndexes())
        if (!added.contains(index))
            keptSerials << index.data().toString();
    if (addedSerials.isEmpty() || keptSerials.isEmpty())
        return;
    // A title counts only if it is ticked on every kept serial. For example, with kept A and B
    // both ticking T, the count is 2, which equals 2, so an added C is ticked on T.
    QHash<QString, int> tickCounts;
    for (int row = 0; row < ui->lwParameter->count(); ++row) {
        const QListWidgetItem *item = ui->lwParameter->item(row);
        if (item->checkState() == Qt::Checked && keptSerials.contains(item->data(Qt::UserRole).toString()))
            ++tickCounts[item->text()];
    }
    // Each tick runs the parameter handler, which ticks the title on every
    // selected device and adds its rows.
    for (int row = 0; row < ui->lwParameter->count(); ++row) {
        QListWidgetItem *item = ui->lwParameter->item(row);
        if (item->checkState() != Qt::Checked && addedSerials.contains(item->data(Qt::UserRole).toString())
            && tickCounts.value(item->text()) == keptSerials.size())
            item->setCheckState(Qt::Checked);
    }
}

// Selecting a row selects its children as well. Only leaves in column 0 are counted.
// m_onlyPendingSelected stays true when every counted leaf is pending, or when none is selected,
// and removeSelected then skips its question.
void SQLiteDialog::onTreeSelectionChanged()
{
    m_onlyPendingSelected = true;
    selectChildrenOfSelected(ui->tvSelected);
    int count = 0;
    for (const QModelIndex &index : ui->tvSelected->selectionModel()->selectedIndexes()) {
        if (index.column() != 0 || m_model->rowCount(index) > 0)
            continue;
        ++count;
        if (!isPendingRow(index))
            m_onlyPendingSelected = false;
    }
    ui->sbRemoveCount->setValue(count);
    ui->pbRemoveSelected->setEnabled(count > 0);
}

void SQLiteDialog::onParameterChanged(QListWidgetItem *item)
{
    // Without a current type the tick changes no graph.
    QListWidgetItem *typeItem = ui->lwType->currentItem();
    if (!typeItem)
        return;
    const int type = typeItem->data(Qt::UserRole).toInt();
    QStringList selected;
    for (QListWidgetItem *serial : ui->lwSerial->selectedItems())
        selected << serial->text();
    const Qt::CheckState state = item->checkState();
    // The new state goes to the same title on every other selected serial. Each of those writes
    // runs this handler again; items already in the state are skipped, which ends the recursion.
    for (int row = 0; row < ui->lwParameter->count(); ++row) {
        QListWidgetItem *other = ui->lwParameter->item(row);
        if (other != item && other->text() == item->text() && selected.contains(other->data(Qt::UserRole).toString())
            && other->checkState() != state)
            other->setCheckState(state);
    }
    // Disconnected because adding rows changes the tree's selection, which must not recount
    // removals. The selection is cleared once the handler is connected again.
    disconnect(m_treeSelectionConnection);
    if (state == Qt::Unchecked) {
        for (const QString &serial : qAsConst(selected)) {
            GraphSettings_t graph;
            graph.type = type;
            graph.serial = serial.toUInt();
            graph.field = item->text();
            // Emitted once per selected serial, even when findGraphRow finds no row and the index
            // is invalid.
            emit removeGraph(findGraphRow(graph, ui->tvSelected));
        }
        {
            const QSignalBlocker blocker(ui->cbSelectAllParameters);
            ui->cbSelectAllParameters->setChecked(false);
        }
        // The count moves by one per title change, not per serial. The warning at 30 is given once
        // and armed again only after the count falls back to 30 or below.
        ui->sbSelectedCount->setValue(ui->sbSelectedCount->value() - 1);
        if (ui->sbSelectedCount->value() <= 30)
            m_limitWarned = false;
    } else if (state == Qt::Checked) {
        for (const QString &serial : qAsConst(selected)) {
            GraphSettings_t graph;
            graph.type = type;
            graph.serial = serial.toUInt();
            graph.field = item->text();
            addGraphRow(graph, ui->tvSelected);
        }
        ui->sbSelectedCount->setValue(ui->sbSelectedCount->value() + 1);
        if (ui->sbSelectedCount->value() > 30 && !m_limitWarned) {
            m_limitWarned = true;
            showWarningMessage(tr("Not recommended add more than 30 parameters"), tr("Parameter selection"));
        }
    }
    int shown = 0;
    int checked = 0;
    for (int row = 0; row < ui->lwParameter->count(); ++row) {
        if (ui->lwParameter->item(row)->isHidden())
            continue;
        ++shown;
        if (ui->lwParameter->item(row)->checkState() == Qt::Checked)
            ++checked;
    }
    // The box follows only the all and none cases; a mixed state leaves it as it was.
    if (shown > 0 && checked == shown)
        ui->cbSelectAllParameters->setChecked(true);
    else if (checked == 0)
        ui->cbSelectAllParameters->setChecked(false);
    m_treeSelectionConnection = connect(ui->tvSelected->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                                        &SQLiteDialog::onSelectionChanged);
    ui->tvSelected->selectionModel()->reset();
}

void SQLiteDialog::onSelectAllSerialsToggled(bool checked)
{
    // Only shown serials change, and each change runs onSerialSelectionChanged.
    for (int row = 0; row < ui->lwSerial->count(); ++row) {
        QListWidgetItem *item = ui->lwSerial->item(row);
        if (!item->isHidden())
            item->setSelected(checked);
    }
}

// Ticks or unticks the shown item of each common title, and each tick runs onParameterChanged
// across the selected serials. Items outside the common set are hidden. The lists stay disabled
// while this runs.
void SQLiteDialog::onSelectAllParametersToggled(bool checked)
{
    setListsEnabled(false);
    const QModelIndexList selected = ui->lwSerial->selectionModel()->selectedIndexes();
    const QStringList common = commonParameterTitles(selected);
    if (!common.isEmpty()) {
        const QString firstSerial = selected.first().data().toString();
        for (int row = 0; row < ui->lwParameter->count(); ++row) {
            QListWidgetItem *item = ui->lwParameter->item(row);
            if (item->data(Qt::UserRole).toString() == firstSerial && common.contains(item->text()))
                item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
            else
                item->setHidden(true);
        }
    }
    setListsEnabled(true);
}

// Keeps the titles found on every given serial, in first-seen order. For example, A {T, P} and B
// {T} give counts T 2 and P 1, and only T equals the 2 serials. This assumes each serial lists a
// title only once.
QStringList SQLiteDialog::commonParameterTitles(const QModelIndexList &indexes) const
{
    QStringList common;
    if (indexes.isEmpty())
        return common;
    QHash<QString, int> counts;
    QStringList order;
    for (const QModelIndex &index : indexes) {
        const QString serial = index.data().toString();
        for (int row = 0; row < ui->lwParameter->count(); ++row) {
            const QListWidgetItem *item = ui->lwParameter->item(row);
            if (item->data(Qt::UserRole).toString() != serial)
                continue;
            if (!counts.contains(item->text()))
                order << item->text();
            ++counts[item->text()];
        }
    }
    for (const QString &title : qAsConst(order)) {
        if (counts.value(title) == indexes.size())
            common << title;
    }
    return common;
}

void SQLiteDialog::addChosenGraphs()
{
    // m_offline becomes true if any device row in the tree is not connected, whether or not it has
    // pending rows. It reaches the receiver through closing().
    m_offline = false;
    m_pendingGraphs.clear();
    const QModelIndex root = ui->tvSelected->rootIndex();
    for (int t = 0; t < m_model->rowCount(root); ++t) {
        const QModelIndex typeRow = m_model->index(t, 0, root);
        for (int d = 0; d < m_model->rowCount(typeRow); ++d) {
            const QModelIndex deviceRow = m_model->index(d, 0, typeRow);
            const quint32 serial = deviceRow.data().toString().toUInt();
            for (int p = 0; p < m_model->rowCount(deviceRow); ++p) {
                const QModelIndex parameterRow = m_model->index(p, 0, deviceRow);
                if (!isPendingRow(parameterRow))
                    continue;
                GraphSettings_t graph;
                // The type comes from the type row's Qt::UserRole, and the serial is parsed from
                // the device row's text.
                graph.type = typeRow.data(Qt::UserRole).toInt();
                graph.serial = serial;
                graph.field = parameterRow.data().toString();
                m_pendingGraphs << graph;
            }
            if (!isConnectedSerial(serial))
                m_offline = true;
        }
    }
    // The whole dialog stays disabled until the hand-over ends.
    setEnabled(false);
    m_nextGraph = 0;
    emitNextGraph();
}

void SQLiteDialog::emitNextGraph()
{
    // Sends the graph at m_nextGraph and restarts the timer, then waits for onGraphAdded, which
    // calls this again. Past the end, or at -1, the hand-over ends; for example, 3 graphs are sent
    // on calls 0 to 2 and the fourth call ends it.
    if (m_nextGraph >= 0 && m_nextGraph < m_pendingGraphs.size()) {
        const GraphSettings_t graph = m_pendingGraphs.at(m_nextGraph);
        ++m_nextGraph;
        m_answerTimer->start(s_answerTimeout);
        QPointer<SQLiteDialog> self(this);
        emit addGraph(graph);
        Q_UNUSED(self)
        return;
    }
    endHandOver();
}

void SQLiteDialog::endHandOver()
{
    m_answerTimer->stop();
    // -1 marks that no hand-over is running, and both the timer and onGraphAdded check for it.
    m_nextGraph = -1;
    setEnabled(true);
}

// The answer's field is a key that is turned into a title through the master. A row missing at any
// level ends the hand-over with a warning. A found row takes the pen colour, which leaves it no
// longer pending, and the next graph is sent while the hand-over runs.
void SQLiteDialog::onGraphAdded(const GraphSettings_t &graph)
{
    m_answerTimer->stop();
    auto fail = [this](const char *what, const QString &value) {
        qWarning() << what << value;
        endHandOver();
    };
    const QModelIndex typeRow = findChildByValue(modelName(graph.type), ui->tvSelected->rootIndex(), m_model);
    if (!typeRow.isValid())
        return fail("Not found type", QString::number(graph.type));
    const QModelIndex deviceRow = findChildByValue(QString::number(graph.serial), typeRow, m_model);
    if (!deviceRow.isValid())
        return fail("Not found serial", QString::number(graph.serial));
    const QString title = parameterTitleFor(graph.type, graph.field, m_master);
    const QModelIndex parameterRow = findChildByValue(title, deviceRow, m_model);
    if (!parameterRow.isValid())
        return fail("Not found field", title);
    m_model->setData(parameterRow, graph.pen.color(), Qt::DecorationRole);
    m_model->setData(parameterRow, QColor(Qt::black), Qt::ForegroundRole);
    ui->tvSelected->setCurrentIndex(parameterRow);
    updateSerialRowState(deviceRow, ui->tvSelected);
    if (m_nextGraph != -1)
        emitNextGraph();
}

void SQLiteDialog::removeSelected()
{
    // Confirmed graphs need a Yes before removal; pending rows go without a question.
    if (!m_onlyPendingSelected
        && askQuestion(tr("Are you sure to remove selected items?"), tr("Remove items"),
                       QMessageBox::Yes | QMessageBox::No)
               != QMessageBox::Yes)
        return;
    ui->lwType->setEnabled(false);
    ui->lwSerial->setEnabled(false);
    ui->lwParameter->setEnabled(false);
    ui->tvSelected->setEnabled(false);
    const QModelIndex root = ui->tvSelected->rootIndex();

    QList<QPersistentModelIndex> typeRows;
    {
        QModelIndexList rows = selectedRowIndexes(ui->tvSelected);
        std::sort(rows.begin(), rows.end(), byRowDescending);
        for (const QModelIndex &row : qAsConst(rows)) {
            if (row.parent() == root)
                typeRows << row;
        }
    }
    for (const QPersistentModelIndex &typeRow : qAsConst(typeRows)) {
        if (!typeRow.isValid())
            continue;
        for (int d = m_model->rowCount(typeRow) - 1; d >= 0; --d) {
            const QPersistentModelIndex deviceRow = m_model->index(d, 0, typeRow);
            for (int p = m_model->rowCount(deviceRow) - 1; p >= 0; --p) {
                if (deviceRow.isValid())
                    removeGraphRow(m_model->index(p, 0, deviceRow));
            }
            if (!typeRow.isValid())
                break;
        }
    }
    if (m_model->rowCount(root) > 0) {
        QList<QPersistentModelIndex> parents;
        {
            QModelIndexList rows = selectedRowIndexes(ui->tvSelected);
            std::sort(rows.begin(), rows.end(), byRowDescending);
            for (const QModelIndex &row : qAsConst(rows)) {
                if (m_model->rowCount(row) > 0)
                    parents << row;
            }
        }
        for (const QPersistentModelIndex &row : qAsConst(parents)) {
            if (!row.isValid())
                continue;
            const QPersistentModelIndex parent = row.parent();
            for (int c = m_model->rowCount(row) - 1; c >= 0 && row.isValid(); --c)
                removeGraphRow(m_model->index(c, 0, row));
            if (row.isValid())
                removeGraphRow(row);
            // A parent left empty is removed from the model here.
            if (parent.isValid() && m_model->rowCount(parent) == 0)
                m_model->removeRow(parent.row(), parent.parent());
        }
        QList<QPersistentModelIndex> leaves;
        {
            QModelIndexList rows = selectedRowIndexes(ui->tvSelected);
            std::sort(rows.begin(), rows.end(), byRowDescending);
            for (const QModelIndex &row : qAsConst(rows)) {
                if (m_model->rowCount(row) == 0)
                    leaves << row;
            }
        }
        for (const QPersistentModelIndex &row : qAsConst(leaves)) {
            if (row.isValid())
                removeGraphRow(row);
        }
    }
    ui->lwType->setEnabled(true);
    ui->lwSerial->setEnabled(true);
    ui->lwParameter->setEnabled(true);
    ui->tvSelected->setEnabled(true);
}

// Unticks the matching list item, found by title and parent serial text, with the tick handler
// disconnected so that no second removal is emitted. It then lowers the count, unticks select-all
// without running its handler and emits removeGraph.
void SQLiteDialog::removeGraphRow(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const QString title = index.data().toString();
    const QString serialText = index.parent().data().toString();
    disconnectParameterHandler();
    for (int row = 0; row < ui->lwParameter->count(); ++row) {
        QListWidgetItem *item = ui->lwParameter->item(row);
        if (item->text() == title && item->data(Qt::UserRole).toString() == serialText)
            item->setCheckState(Qt::Unchecked);
    }
    connectParameterHandler();
    ui->sbSelectedCount->setValue(ui->sbSelectedCount->value() - 1);
    if (ui->sbSelectedCount->value() <= 30)
        m_limitWarned = false;
    {
        const QSignalBlocker blocker(ui->cbSelectAllParameters);
        ui->cbSelectAllParameters->setChecked(false);
    }
    emit removeGraph(index);
}

// Removes pending rows bottom-up at each level, along with device and type rows left empty, so the
// shared model keeps only confirmed graphs. The hand-over is cancelled, and closing reports
// whether any chosen device was offline.
void SQLiteDialog::closeEvent(QCloseEvent *event)
{
    const QModelIndex root = ui->tvSelected->rootIndex();
    for (int t = m_model->rowCount(root) - 1; t >= 0; --t) {
        const QModelIndex typeRow = m_model->index(t, 0, root);
        for (int d = m_model->rowCount(typeRow) - 1; d >= 0; --d) {
            const QModelIndex deviceRow = m_model->index(d, 0, typeRow);
            for (int p = m_model->rowCount(deviceRow) - 1; p >= 0; --p) {
                if (isPendingRow(m_model->index(p, 0, deviceRow)))
                    m_model->removeRow(p, deviceRow);
            }
            if (m_model->rowCount(deviceRow) == 0)
                m_model->removeRow(d, typeRow);
        }
        if (m_model->rowCount(typeRow) == 0)
            m_model->removeRow(t, root);
    }
    m_answerTimer->stop();
    m_nextGraph = -1;
    event->accept();
    emit closing(m_offline);
}

void SQLiteDialog::keyPressEvent(QKeyEvent *event)
{
    // Delete works like the Remove button. Every key is accepted, so none reaches the parent.
    if (event->key() == Qt::Key_Delete)
        removeSelected();
    event->accept();
}
