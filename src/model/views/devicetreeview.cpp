#include "devicetreeview.h"

#include "cachedscrollbar.h"
#include "devicetableitemdelegate.h"
#include "paintpacer.h"

#include <QAccessible>
#include <QEvent>
#include <QRegion>
#include <QScrollBar>
#include <QVarLengthArray>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {
// Past this many rows changed between two layouts the next one repaints all.
constexpr int MostChangedRowsKept = 64;
} // namespace

DeviceHeaderView::DeviceHeaderView(Qt::Orientation orientation, QWidget *parent) : QHeaderView(orientation, parent)
{
}

void DeviceHeaderView::doItemsLayout()
{
    layOutQuietly([this] { QHeaderView::doItemsLayout(); });
}

void DeviceHeaderView::layOutQuietly(const std::function<void()> &layout)
{
    // Within an outer call: that one compares the sections.
    if (m_quiet > 0) {
        layout();
        return;
    }
    QWidget *port = viewport();
    if (!m_laidOut.known || !isVisible() || !port->updatesEnabled()) {
        layout();
        m_laidOut = isVisible() ? sections() : Sections();
        return;
    }
    // Qt's layout, and the resize of the sections it leaves pending (done by
    // the first question of the header's size), repaint the whole header:
    // only when the sections changed.
    ++m_quiet;
    port->setAttribute(Qt::WA_UpdatesDisabled, true);
    layout();
    length();
    port->setAttribute(Qt::WA_UpdatesDisabled, false);
    --m_quiet;
    const Sections now = sections();
    if (!(now == m_laidOut))
        port->update();
    m_laidOut = now;
}

void DeviceHeaderView::setModel(QAbstractItemModel *newModel)
{
    m_laidOut = Sections();
    QHeaderView::setModel(newModel);
}

void DeviceHeaderView::reset()
{
    m_laidOut = Sections();
    QHeaderView::reset();
}

void DeviceHeaderView::changeEvent(QEvent *event)
{
    m_laidOut = Sections();
    QHeaderView::changeEvent(event);
}

DeviceHeaderView::Sections DeviceHeaderView::sections() const
{
    Sections laidOut;
    laidOut.known = true;
    laidOut.port = viewport()->geometry();
    const int sectionCount = count();
    laidOut.sections.reserve(2 * sectionCount + 4);
    for (int visual = 0; visual < sectionCount; ++visual) {
        const int logical = logicalIndex(visual);
        laidOut.sections << logical << (isSectionHidden(logical) ? -1 : sectionSize(logical));
    }
    laidOut.sections << offset() << (isSortIndicatorShown() ? sortIndicatorSection() : -2)
                     << int(sortIndicatorOrder()) << int(defaultAlignment());
    return laidOut;
}

QSize DeviceHeaderView::sectionSizeFromContents(int logicalIndex) const
{
    const QAbstractItemModel *source = model();
    // Titles with a size, a font or an icon of their own are measured as Qt does.
    if (!source || source->headerData(logicalIndex, orientation(), Qt::SizeHintRole).isValid()
        || source->headerData(logicalIndex, orientation(), Qt::FontRole).isValid()
        || source->headerData(logicalIndex, orientation(), Qt::DecorationRole).isValid())
        return QHeaderView::sectionSizeFromContents(logicalIndex);
    ensurePolished();
    const QString text = source->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
    Title &title = m_titles[logicalIndex];
    if (title.style != style() || title.sortIndicator != isSortIndicatorShown() || title.font != font()
        || title.text != text) {
        title.text = text;
        title.font = font();
        title.sortIndicator = isSortIndicatorShown();
        title.style = style();
        title.size = QHeaderView::sectionSizeFromContents(logicalIndex);
    }
    return title.size;
}

DeviceTreeView::DeviceTreeView(QWidget *parent) : QTreeView(parent)
{
    // As QTreeView sets up its own header.
    auto *titles = new DeviceHeaderView(Qt::Horizontal, this);
    titles->setSectionsMovable(true);
    titles->setStretchLastSection(true);
    titles->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setHeader(titles);
    // Bars that repaint from a picture while they look the same; the view's
    // slots follow them as they did the bars they replace.
    setHorizontalScrollBar(new CachedScrollBar(Qt::Horizontal, this));
    setVerticalScrollBar(new CachedScrollBar(Qt::Vertical, this));
    // A bar is not opaque: each of its repaints (its range grows with every
    // row that arrives) would repaint what lies beneath its box as well (the
    // window, the frame). Boxes that paint their own background repaint
    // alone with their bars.
    for (QScrollBar *bar : {horizontalScrollBar(), verticalScrollBar()})
        bar->parentWidget()->setAutoFillBackground(true);
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this, &DeviceTreeView::horizontalScrollbarAction);
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, &DeviceTreeView::verticalScrollbarAction);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &DeviceTreeView::horizontalScrollbarValueChanged);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &DeviceTreeView::verticalScrollbarValueChanged);
    m_refit.setSingleShot(true);
    // A protected slot of the header: sizes every section by its mode.
    connect(&m_refit, &QTimer::timeout, this, [this] { QMetaObject::invokeMethod(header(), "resizeSections"); });
    // Qt applies resized columns on its next timer event, after the repaint
    // that shows the header's new sizes: the view does it instead, on the
    // next turn or as soon as asked.
    const bool byName = disconnect(titles, SIGNAL(sectionResized(int, int, int)), this, SLOT(columnResized(int, int, int)));
    Q_ASSERT(byName);
    Q_UNUSED(byName);
    connect(titles, &QHeaderView::sectionResized, this, [this](int section) {
        m_resizedColumns.append(section);
        if (!m_applyWidths.isActive())
            m_applyWidths.start(0);
    });
    m_applyWidths.setSingleShot(true);
    connect(&m_applyWidths, &QTimer::timeout, this, &DeviceTreeView::applyColumnWidths);
    m_heldLimit.setSingleShot(true);
    connect(&m_heldLimit, &QTimer::timeout, this, [this] { releaseLayout(); });
    // Rows shown or hidden by the user count from now on.
    for (auto signal : {&QTreeView::expanded, &QTreeView::collapsed}) {
        connect(this, signal, this, [this] {
            widthsChanged();
            forgetShown();
        });
    }
}

void DeviceTreeView::setModel(QAbstractItemModel *newModel)
{
    for (const QMetaObject::Connection &watch : qAsConst(m_modelWatches))
        disconnect(watch);
    m_modelWatches.clear();
    // The rows Qt holds belong to the old model: dropped with it.
    dropHeldLayout();
    forgetWidths();
    forgetShown();
    QTreeView::setModel(newModel);
    if (!newModel)
        return;
    m_modelWatches << connect(newModel, &QAbstractItemModel::layoutAboutToBeChanged, this,
                              &DeviceTreeView::beforeRowsChange);
    // Rows keep their cells' widths through a new order; which rows are
    // listed, and how deep, may change.
    const auto reorder = [this] { widthsChanged(); };
    m_modelWatches << connect(newModel, &QAbstractItemModel::layoutChanged, this, reorder);
    m_modelWatches << connect(newModel, &QAbstractItemModel::rowsMoved, this, reorder);
    // Columns that come, go or move: every cell is measured anew.
    const auto columnsChanged = [this] {
        forgetWidths();
        widthsChanged();
    };
    m_modelWatches << connect(newModel, &QAbstractItemModel::columnsInserted, this, columnsChanged);
    m_modelWatches << connect(newModel, &QAbstractItemModel::columnsRemoved, this, columnsChanged);
    m_modelWatches << connect(newModel, &QAbstractItemModel::columnsMoved, this, columnsChanged);
    m_modelWatches << connect(newModel, &QAbstractItemModel::rowsAboutToBeMoved, this,
                              &DeviceTreeView::beforeRowsChange);
    m_modelWatches << connect(newModel, &QAbstractItemModel::columnsAboutToBeInserted, this,
                              &DeviceTreeView::beforeRowsChange);
    m_modelWatches << connect(newModel, &QAbstractItemModel::columnsAboutToBeRemoved, this,
                              &DeviceTreeView::beforeRowsChange);
    m_modelWatches << connect(newModel, &QAbstractItemModel::columnsAboutToBeMoved, this,
                              &DeviceTreeView::beforeRowsChange);
    m_modelWatches << connect(newModel, &QAbstractItemModel::modelAboutToBeReset, this,
                              &DeviceTreeView::beforeRowsChange);
}

void DeviceTreeView::setPaintPacer(PaintPacer *pacer)
{
    disconnect(m_pacerWatch);
    releaseLayout();
    m_pacer = pacer;
    if (pacer)
        m_pacerWatch = connect(pacer, &PaintPacer::aboutToPaint, this, [this] {
            releaseLayout();
            // Rows that came in just now, with the changes due for this
            // repaint, are laid out before it as well.
            executeDelayedItemsLayout();
        });
}

void DeviceTreeView::applyColumnWidths()
{
    m_applyWidths.stop();
    if (m_resizedColumns.isEmpty())
        return;
    const QVector<int> columns = std::exchange(m_resizedColumns, {});
    updateGeometries();
    QWidget *port = viewport();
    QRect rect;
    for (int column : columns) {
        const int x = columnViewportPosition(column);
        rect |= isRightToLeft() ? QRect(0, 0, x + columnWidth(column), port->height())
                                : QRect(x, 0, port->width() - x, port->height());
    }
    port->update(rect.normalized());
}

void DeviceTreeView::reset()
{
    // Qt lays the rows out anew from the model.
    dropHeldLayout();
    forgetWidths();
    forgetShown();
    QTreeView::reset();
}

void DeviceTreeView::setRootIndex(const QModelIndex &index)
{
    beforeRowsChange();
    forgetShown();
    forgetWidths();
    QTreeView::setRootIndex(index);
}

void DeviceTreeView::scrollContentsBy(int dx, int dy)
{
    releaseLayout();
    forgetShown();
    QTreeView::scrollContentsBy(dx, dy);
}

bool DeviceTreeView::repaintsNarrowly() const
{
    return m_shown.known && !m_manyChanged && isVisible() && viewport()->updatesEnabled() && !viewportHoldsWidgets()
           && (uniformRowHeights() || !alternatingRowColors());
}

bool DeviceTreeView::mayHoldLayout() const
{
    return m_pacer && m_pacer->parent() == window() && m_pacer->isPacing() && m_onlyInserted && repaintsNarrowly()
           && state() == NoState && !QAccessible::isActive();
}

void DeviceTreeView::dropHeldLayout()
{
    m_layoutHeld = false;
    m_onlyInserted = false;
    m_heldLimit.stop();
}

void DeviceTreeView::releaseLayout() const
{
    if (!m_layoutHeld)
        return;
    auto *self = const_cast<DeviceTreeView *>(this);
    m_layoutHeld = false;
    self->m_heldLimit.stop();
    // Laid out now, whatever timer event of the view asks for it.
    const bool inTimerEvent = std::exchange(self->m_inTimerEvent, false);
    self->scheduleDelayedItemsLayout();
    self->executeDelayedItemsLayout();
    self->m_inTimerEvent = inTimerEvent;
    // Qt keeps the viewport from taking updates while it sends it the move
    // and resize events it held back (as before a grab): the rows laid out
    // then are repainted once it takes them again.
    QWidget *port = viewport();
    if (!port->updatesEnabled())
        QMetaObject::invokeMethod(port, [port] { port->update(); }, Qt::QueuedConnection);
}

void DeviceTreeView::beforeRowsChange()
{
    releaseLayout();
    m_onlyInserted = false;
}

void DeviceTreeView::timerEvent(QTimerEvent *event)
{
    const bool outer = std::exchange(m_inTimerEvent, true);
    QTreeView::timerEvent(event);
    m_inTimerEvent = outer;
}

// A held layout is made before anything reads where the rows are: a paint,
// an input event, a query of a row's place or a column's width, the scroll
// bars, and any change of the rows other than rows inserted at the top.

namespace {
// Qt raises both scroll-bar boxes of a view each time it lays them out (on
// a layout and after a bar's range changed): with both bars shown they
// trade places each time, and each raise repaints a bar and all that lies
// under it. Meanwhile a box repaints only where it moved, changed size or
// was hidden; a bar whose range or value changed repaints itself as ever.
class QuietBarBoxes
{
public:
    explicit QuietBarBoxes(QAbstractScrollArea *area) : m_area(area)
    {
        for (const QScrollBar *bar : {area->horizontalScrollBar(), area->verticalScrollBar()}) {
            QWidget *box = bar ? bar->parentWidget() : nullptr;
            if (box && box->parentWidget() == area && box->isVisible() && box->updatesEnabled()) {
                box->setAttribute(Qt::WA_UpdatesDisabled, true);
                m_boxes.append(Box{box, box->geometry()});
            }
        }
    }
    ~QuietBarBoxes()
    {
        for (const Box &box : qAsConst(m_boxes)) {
            if (!box.widget || !m_area)
                continue;
            box.widget->setAttribute(Qt::WA_UpdatesDisabled, false);
            if (!box.widget->isVisible() || box.widget->geometry() != box.rect)
                m_area->update(QRegion(box.rect) + box.widget->geometry());
        }
    }
    QuietBarBoxes(const QuietBarBoxes &) = delete;
    QuietBarBoxes &operator=(const QuietBarBoxes &) = delete;

private:
    struct Box
    {
        QPointer<QWidget> widget;
        QRect rect;
    };
    QPointer<QAbstractScrollArea> m_area;
    QVarLengthArray<Box, 2> m_boxes;
};

// Events that do not read where the rows are.
bool leavesRowsAlone(QEvent::Type type)
{
    switch (type) {
    case QEvent::Timer:
    case QEvent::MetaCall:
    case QEvent::UpdateRequest:
    case QEvent::UpdateLater:
    case QEvent::ChildAdded:
    case QEvent::ChildPolished:
    case QEvent::ChildRemoved:
    case QEvent::Polish:
    case QEvent::PolishRequest:
    case QEvent::DeferredDelete:
    case QEvent::DynamicPropertyChange:
        return true;
    default:
        return false;
    }
}
} // namespace

bool DeviceTreeView::event(QEvent *event)
{
    if (!leavesRowsAlone(event->type()))
        releaseLayout();
    // Qt shows or hides the bars in a queued call once a range changed.
    if (event->type() == QEvent::MetaCall) {
        const QuietBarBoxes quiet(this);
        return QTreeView::event(event);
    }
    return QTreeView::event(event);
}

bool DeviceTreeView::viewportEvent(QEvent *event)
{
    if (!leavesRowsAlone(event->type()))
        releaseLayout();
    return QTreeView::viewportEvent(event);
}

void DeviceTreeView::paintEvent(QPaintEvent *event)
{
    releaseLayout();
    QTreeView::paintEvent(event);
}

void DeviceTreeView::updateGeometries()
{
    releaseLayout();
    // After a layout, or rows expanded, collapsed or hidden without a
    // signal: which rows are listed is looked at again (their cells are not
    // measured again). The header asks for the widths of its sections
    // sized to their contents after this.
    m_widthsKnown = false;
    const QuietBarBoxes quiet(this);
    QTreeView::updateGeometries();
}

QRect DeviceTreeView::visualRect(const QModelIndex &index) const
{
    releaseLayout();
    return QTreeView::visualRect(index);
}

QModelIndex DeviceTreeView::indexAt(const QPoint &point) const
{
    releaseLayout();
    return QTreeView::indexAt(point);
}

void DeviceTreeView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    releaseLayout();
    QTreeView::scrollTo(index, hint);
}

void DeviceTreeView::keyboardSearch(const QString &search)
{
    releaseLayout();
    QTreeView::keyboardSearch(search);
}

QModelIndex DeviceTreeView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    releaseLayout();
    return QTreeView::moveCursor(cursorAction, modifiers);
}

void DeviceTreeView::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command)
{
    releaseLayout();
    QTreeView::setSelection(rect, command);
}

QRegion DeviceTreeView::visualRegionForSelection(const QItemSelection &selection) const
{
    releaseLayout();
    return QTreeView::visualRegionForSelection(selection);
}

int DeviceTreeView::horizontalOffset() const
{
    releaseLayout();
    return QTreeView::horizontalOffset();
}

int DeviceTreeView::verticalOffset() const
{
    releaseLayout();
    return QTreeView::verticalOffset();
}

bool DeviceTreeView::isIndexHidden(const QModelIndex &index) const
{
    releaseLayout();
    return QTreeView::isIndexHidden(index);
}

bool DeviceTreeView::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    releaseLayout();
    return QTreeView::edit(index, trigger, event);
}

int DeviceTreeView::sizeHintForRow(int row) const
{
    releaseLayout();
    return QTreeView::sizeHintForRow(row);
}

void DeviceTreeView::doItemsLayout()
{
    // Rows inserted at the top while the window paints at the pacer's pace:
    // Qt's layout after each waits for the next repaint (two periods at most).
    if (m_inTimerEvent && mayHoldLayout()) {
        m_layoutHeld = true;
        if (!m_heldLimit.isActive())
            m_heldLimit.start(PaintPacer::longestHold());
        return;
    }
    dropHeldLayout();
    m_onlyInserted = true;
    QWidget *port = viewport();
    // Qt's layout reads the first row's size for the height of all rows.
    const auto layOut = [this] {
        const MeasuredItemDelegate::HeightsOnly heights(this);
        QTreeView::doItemsLayout();
    };
    if (!repaintsNarrowly()) {
        layOut();
        applyColumnWidths();
        m_shown = isVisible() ? shownRows() : Shown();
        m_changedRows.clear();
        m_manyChanged = false;
        return;
    }
    // Qt's layout repaints all of the viewport and the header: held back,
    // and only what changed repainted instead. Rows that only moved are
    // moved as they stand, rows new there or changed meanwhile repainted (a
    // row below the viewport: nothing); where rows cannot be moved so, all
    // from the first row whose place changed.
    port->setAttribute(Qt::WA_UpdatesDisabled, true);
    if (auto *titles = qobject_cast<DeviceHeaderView *>(header()))
        titles->layOutQuietly(layOut);
    else
        layOut();
    port->setAttribute(Qt::WA_UpdatesDisabled, false);
    // Sections sized to their contents at the layout are repainted with it.
    applyColumnWidths();
    const Shown now = shownRows();
    QRegion region;
    if (!moveShownRows(m_shown, now, &region))
        region = changedRegion(m_shown, now);
    for (const QPersistentModelIndex &changed : qAsConst(m_changedRows)) {
        for (const ShownRow &row : now.rows) {
            if (changed.isValid() && row.index == changed)
                region += QRect(0, row.top, port->width(), row.height);
        }
    }
    m_shown = now;
    m_changedRows.clear();
    if (!region.isEmpty())
        port->update(region);
}

// As wide as Qt measures the column over every listed row, from the widths
// kept per cell: a row that arrives costs the measuring of that row alone.
int DeviceTreeView::sizeHintForColumn(int column) const
{
    // Asked within a layout too (a section sized to its contents).
    const MeasuredItemDelegate::HeightsOnly widths(nullptr);
    releaseLayout();
    if (!model())
        return QTreeView::sizeHintForColumn(column);
    if (!m_widthsKnown || !m_widths.contains(column)) {
        m_widths.insert(column, -1);
        measureWidths();
    }
    return m_widths.value(column);
}

// Each change is taken in before Qt's own handling, which may have the
// header ask for the widths at once.

void DeviceTreeView::rowsInserted(const QModelIndex &parent, int start, int end)
{
    // Rows below another row change what the rows above show: laid out at once.
    if (parent != rootIndex())
        beforeRowsChange();
    if (m_rowsKnown) {
        for (int row = start; row <= end; ++row)
            addRows(model()->index(row, 0, parent));
    }
    widthsChanged();
    QTreeView::rowsInserted(parent, start, end);
}

void DeviceTreeView::rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end)
{
    beforeRowsChange();
    // Their cells go with them: what is left is measured when asked.
    widthsChanged();
    QTreeView::rowsAboutToBeRemoved(parent, start, end);
}

void DeviceTreeView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                 const QVector<int> &roles)
{
    // Qt repaints changed rows at once, unless a layout is due, which is
    // left to repaint them: remembered for it.
    if (!m_manyChanged) {
        const int rows = topLeft.isValid() ? bottomRight.row() - topLeft.row() + 1 : MostChangedRowsKept + 1;
        if (m_changedRows.size() + rows > MostChangedRowsKept) {
            m_manyChanged = true;
            m_changedRows.clear();
        } else {
            for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
                m_changedRows.append(QPersistentModelIndex(topLeft.sibling(row, 0)));
        }
    }
    if (m_rowsKnown && topLeft.isValid()) {
        if (size_t(m_remeasure.size() + bottomRight.row() - topLeft.row()) >= m_rows.size()) {
            m_remeasureAll = true;
            m_remeasure.clear();
        } else if (!m_remeasureAll) {
            for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
                m_remeasure.append(
                    Change{QPersistentModelIndex(topLeft.sibling(row, 0)), topLeft.column(), bottomRight.column()});
        }
    }
    widthsChanged();
    // Qt leaves the rows to the layout that is due; a held one is as due.
    if (m_layoutHeld)
        return;
    // Qt repaints all of the viewport when more than one cell changed (a
    // device's row): only the changed rows are, where they are shown. The
    // first row decides the height of all and Qt repaints all for it.
    QWidget *port = viewport();
    const bool narrow = topLeft.isValid() && topLeft != bottomRight && topLeft.parent() == bottomRight.parent()
                        && bottomRight.row() - topLeft.row() < MostChangedRowsKept && uniformRowHeights()
                        && !(topLeft.row() == 0 && topLeft.parent() == rootIndex()) && isVisible()
                        && port->updatesEnabled();
    if (!narrow) {
        QTreeView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    port->setAttribute(Qt::WA_UpdatesDisabled, true);
    QTreeView::dataChanged(topLeft, bottomRight, roles);
    port->setAttribute(Qt::WA_UpdatesDisabled, false);
    const QRect all = port->rect();
    QRegion region;
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        const QRect rect = visualRect(topLeft.sibling(row, 0));
        if (rect.isValid())
            region += QRect(0, rect.top(), all.width(), rect.height()) & all;
    }
    if (!region.isEmpty())
        port->update(region);
}

void DeviceTreeView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        forgetWidths();
        widthsChanged();
        forgetShown();
    }
    QTreeView::changeEvent(event);
}

void DeviceTreeView::widthsChanged()
{
    m_widthsKnown = false;
    // Sections sized to their contents follow at once; Qt sizes them anew
    // only when it lays the rows out.
    if (m_refit.isActive() || !model())
        return;
    const QHeaderView *titles = header();
    for (int section = 0; section < titles->count(); ++section) {
        if (titles->sectionResizeMode(section) == QHeaderView::ResizeToContents) {
            m_refit.start(0);
            return;
        }
    }
}

void DeviceTreeView::forgetWidths()
{
    m_rows.clear();
    m_rowsKnown = false;
    m_remeasure.clear();
    m_remeasureAll = false;
    m_widths.clear();
    m_widthsKnown = false;
}

void DeviceTreeView::addRows(const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    m_rows.push_back(Row{QPersistentModelIndex(index), {}});
    const QAbstractItemModel *source = model();
    for (int row = 0, rows = source->rowCount(index); row < rows; ++row)
        addRows(source->index(row, 0, index));
}

DeviceTreeView::Look DeviceTreeView::lookOf(const QStyleOptionViewItem &option) const
{
    QStyleOptionViewItem measured(option);
    measured.rect = QRect();
    measured.state = QStyle::State_None;
    Look look{MeasuredItemDelegate::OptionKey(measured), option.font, {}};
    look.delegates.reserve(m_widths.size() + 1);
    look.delegates.append(itemDelegate());
    for (auto it = m_widths.cbegin(); it != m_widths.cend(); ++it)
        look.delegates.append(itemDelegateForColumn(it.key()));
    return look;
}

bool DeviceTreeView::Look::operator==(const Look &other) const
{
    return option == other.option && font == other.font && delegates == other.delegates;
}

void DeviceTreeView::measureWidths() const
{
    ensurePolished();
    const QAbstractItemModel *source = model();
    const QStyleOptionViewItem option = viewOptions();
    const Look look = lookOf(option);
    // Another font, style, delegate or item size: every cell measured anew.
    if (!(look == m_look)) {
        m_rows.clear();
        m_rowsKnown = false;
        m_look = look;
    }
    if (!m_rowsKnown) {
        m_rows.clear();
        for (int row = 0, rows = source->rowCount(rootIndex()); row < rows; ++row)
            addRows(source->index(row, 0, rootIndex()));
        m_rowsKnown = true;
        m_remeasure.clear();
        m_remeasureAll = false;
    }
    // Cells whose data changed lose their widths: by row, the first and the
    // last column.
    QHash<QModelIndex, QPair<int, int>> changed;
    for (const Change &change : qAsConst(m_remeasure)) {
        if (!change.row.isValid())
            continue;
        auto it = changed.find(change.row);
        if (it == changed.end())
            changed.insert(change.row, qMakePair(change.first, change.last));
        else
            *it = qMakePair(qMin(it->first, change.first), qMax(it->second, change.last));
    }
    const bool all = std::exchange(m_remeasureAll, false);
    m_remeasure.clear();

    // As Qt measures a column: the widest of its listed rows, each its
    // delegate's width plus, in the column that carries the tree, the
    // indentation; -1 without rows.
    const int treeColumn = treePosition() >= 0 ? treePosition() : header()->logicalIndex(0);
    const int columns = source->columnCount(rootIndex());
    for (auto it = m_widths.begin(); it != m_widths.end(); ++it)
        it.value() = -1;
    auto row = m_rows.begin();
    for (auto kept = m_rows.begin(); kept != m_rows.end(); ++kept) {
        const QModelIndex index = kept->index;
        // Rows that went are dropped.
        if (!index.isValid())
            continue;
        if (row != kept)
            *row = std::move(*kept);
        Row &cells = *row++;
        if (all) {
            cells.widths.clear();
        } else if (!changed.isEmpty()) {
            const auto it = changed.constFind(index);
            if (it != changed.cend()) {
                for (int column = it->first; column <= it->second && column < cells.widths.size(); ++column)
                    cells.widths[column] = -1;
            }
        }
        if (!isListed(index))
            continue;
        const bool spanned = isFirstColumnSpanned(index.row(), index.parent());
        for (auto it = m_widths.begin(); it != m_widths.end(); ++it) {
            const int column = it.key();
            it.value() = qMax(it.value(), 0);
            // Spanning rows give no size of their own.
            if (spanned || column < 0 || column >= columns)
                continue;
            while (cells.widths.size() <= column)
                cells.widths.append(-1);
            int &width = cells.widths[column];
            if (width < 0) {
                const QModelIndex cell = index.sibling(index.row(), column);
                width = cell.isValid() ? itemDelegate(cell)->sizeHint(option, cell).width() : 0;
            }
            it.value() = qMax(it.value(), width + (column == treeColumn ? indentationOf(index) : 0));
        }
    }
    m_rows.erase(row, m_rows.end());
    m_widthsKnown = true;
}

bool DeviceTreeView::isListed(const QModelIndex &index) const
{
    if (!index.isValid() || isRowHidden(index.row(), index.parent()))
        return false;
    const QModelIndex root = rootIndex();
    QModelIndex up = index.parent();
    for (; up.isValid() && up != root; up = up.parent()) {
        if (!isExpanded(up) || isRowHidden(up.row(), up.parent()))
            return false;
    }
    // Below the root, not beside it.
    return up == root;
}

int DeviceTreeView::indentationOf(const QModelIndex &index) const
{
    int level = rootIsDecorated() ? 1 : 0;
    for (QModelIndex up = index.parent(); up.isValid() && up != rootIndex(); up = up.parent())
        ++level;
    return level * indentation();
}

bool DeviceTreeView::Shown::sameFrame(const Shown &other) const
{
    return known && other.known && port == other.port && vertical == other.vertical
           && horizontal == other.horizontal && headerLength == other.headerLength;
}

bool DeviceTreeView::ShownRow::operator==(const ShownRow &other) const
{
    return index == other.index && top == other.top && height == other.height && branch == other.branch;
}

DeviceTreeView::Shown DeviceTreeView::shownRows() const
{
    Shown shown;
    const QAbstractItemModel *source = model();
    const int column = header()->logicalIndexAt(0);
    if (!source || column < 0)
        return shown;
    shown.known = true;
    shown.port = viewport()->geometry();
    shown.vertical = verticalOffset();
    shown.horizontal = horizontalOffset();
    shown.headerLength = header()->length();
    const int height = viewport()->height();
    for (QModelIndex index = indexAt(QPoint(0, 0)); index.isValid(); index = indexBelow(index)) {
        const QRect rect = visualRect(index.sibling(index.row(), column));
        if (rect.top() >= height)
            break;
        ShownRow row;
        row.index = index.sibling(index.row(), 0);
        row.top = rect.top();
        row.height = rect.height();
        // The branch as drawn: open, with children, spanned, and for the row
        // and each row above it in the tree whether a sibling follows.
        row.branch = (isExpanded(row.index) ? 1 : 0) | (source->hasChildren(row.index) ? 2 : 0)
                     | (isFirstColumnSpanned(index.row(), index.parent()) ? 4 : 0);
        int bit = 8;
        for (QModelIndex up = row.index; up.isValid() && bit != 0; up = up.parent(), bit <<= 1) {
            if (up.sibling(up.row() + 1, 0).isValid())
                row.branch |= bit;
        }
        shown.rows.append(row);
    }
    return shown;
}

void DeviceTreeView::forgetShown()
{
    m_shown = Shown();
}

bool DeviceTreeView::viewportHoldsWidgets() const
{
    const QObjectList &children = viewport()->children();
    for (const QObject *child : children) {
        if (child->isWidgetType())
            return true;
    }
    return false;
}

bool DeviceTreeView::moveShownRows(const Shown &before, const Shown &now, QRegion *repaint)
{
    QWidget *port = viewport();
    // Alternate colours follow a row's place, not the row.
    if (!before.sameFrame(now) || alternatingRowColors())
        return false;
    struct Place
    {
        int top;
        int height;
        int branch;
    };
    QHash<QPersistentModelIndex, Place> was;
    was.reserve(before.rows.size());
    for (const ShownRow &row : before.rows)
        was.insert(row.index, Place{row.top, row.height, row.branch});
    // Runs of rows shown before that moved together: one pixel move each.
    struct Run
    {
        int from;
        int to;
        int height;
    };
    QVector<Run> runs;
    const int width = port->width();
    int bottom = 0;
    for (const ShownRow &row : now.rows) {
        bottom = row.top + row.height;
        const auto it = was.constFind(row.index);
        if (it == was.cend() || it->height != row.height || it->branch != row.branch) {
            *repaint += QRect(0, row.top, width, row.height);
            continue;
        }
        if (it->top == row.top)
            continue;
        if (!runs.isEmpty() && runs.last().to + runs.last().height == row.top
            && runs.last().from + runs.last().height == it->top)
            runs.last().height += row.height;
        else
            runs.append(Run{it->top, row.top, row.height});
    }
    // All one way, so that each run leaves its place before another takes it.
    bool down = false;
    bool up = false;
    for (const Run &run : qAsConst(runs)) {
        down = down || run.to > run.from;
        up = up || run.to < run.from;
    }
    if (down && up) {
        *repaint = QRegion();
        return false;
    }
    // What lies below the last row now and held rows before.
    int shownBottom = 0;
    for (const ShownRow &row : before.rows)
        shownBottom = std::max(shownBottom, row.top + row.height);
    if (shownBottom > bottom)
        *repaint += QRect(0, bottom, width, shownBottom - bottom);
    // Moved from the bottom up when moving down, from the top down when up;
    // each within the rectangle it leaves and takes (what it leaves is
    // repainted, and a repaint pending there moves along with the pixels).
    for (int i = 0; i < runs.size(); ++i) {
        const Run &run = down ? runs.at(runs.size() - 1 - i) : runs.at(i);
        const int shift = run.to - run.from;
        port->scroll(0, shift, QRect(0, std::min(run.from, run.to), width, run.height + std::abs(shift)));
    }
    return true;
}

QRegion DeviceTreeView::changedRegion(const Shown &before, const Shown &now) const
{
    const QRect all = viewport()->rect();
    if (!before.sameFrame(now))
        return all;
    // From the first row that is no longer what it was down to the bottom.
    const int rows = qMax(before.rows.size(), now.rows.size());
    for (int i = 0; i < rows; ++i) {
        const bool inBefore = i < before.rows.size();
        const bool inNow = i < now.rows.size();
        if (inBefore && inNow && before.rows.at(i) == now.rows.at(i))
            continue;
        int top = all.bottom();
        if (inBefore)
            top = qMin(top, before.rows.at(i).top);
        if (inNow)
            top = qMin(top, now.rows.at(i).top);
        return QRect(0, qMax(0, top), all.width(), all.height() - qMax(0, top));
    }
    return QRegion();
}
