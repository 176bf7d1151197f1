/*
 * Shows the items of a property browser as rows of a two-column QTreeWidget, names on the left and
 * values on the right, and keeps two maps between browser items and tree rows. The browser's
 * notifications (an item inserted, removed or changed, an editor factory changed) create, delete
 * or refresh rows, and each refresh goes through updateRow. That call sets a row's texts, plain
 * tool tips, bold font, disabled colour and editable flag. An edit goes from a click or a trigger
 * to editItem, then to the tree, then to Delegate::createEditor, and from there back to
 * createRowEditor. The delegate records every open editor with its item, so it can close the
 * editors of a row that stops being editable. It also paints cells through ItemTexts, draws the
 * grid and remembers cell sizes by look.
 */
#include "qttreepropertybrowser.h"

#include "itemtexts.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeWidget>

namespace {

// Row data: whether the row was last shown enabled.
constexpr int EnabledShownRole = Qt::UserRole + 1;
// Only the value column ever gets an editor; a request on the name column is moved to it.
constexpr int NameColumn = 0;
constexpr int ValueColumn = 1;

// Stretch, and any value the switch does not list, fall through to QHeaderView::Stretch.
QHeaderView::ResizeMode headerMode(QtTreePropertyBrowser::ResizeMode mode)
{
    switch (mode) {
    case QtTreePropertyBrowser::Interactive:
        return QHeaderView::Interactive;
    case QtTreePropertyBrowser::Fixed:
        return QHeaderView::Fixed;
    case QtTreePropertyBrowser::ResizeToContents:
        return QHeaderView::ResizeToContents;
    case QtTreePropertyBrowser::Stretch:
        break;
    }
    return QHeaderView::Stretch;
}

// What decides the size the style gives a cell, in the option the delegate
// makes of it.
struct CellLook
{
    QString text;
    QFont font;
    QSize decorationSize;
    // Left empty for unwrapped text, so cells that differ only in size share one remembered size.
    QSize rectSize; // bounds wrapped text only
    int features = 0;
    int decorationPosition = 0;
    int displayAlignment = 0;
    int checkState = 0;
    int state = 0;
    int direction = 0;
    // The style and widget are compared by address, not by their contents.
    const QStyle *style = nullptr;
    const QWidget *widget = nullptr;

    CellLook(const QStyleOptionViewItem &option, const QStyle *cellStyle)
        : text(option.text)
        , font(option.font)
        , decorationSize(option.decorationSize)
        , rectSize(option.features & QStyleOptionViewItem::WrapText ? option.rect.size() : QSize())
        , features(int(option.features))
        , decorationPosition(int(option.decorationPosition))
        , displayAlignment(int(option.displayAlignment))
        , checkState(int(option.checkState))
        , state(int(option.state))
        , direction(int(option.direction))
        , style(cellStyle)
        , widget(option.widget)
    {
    }
    // Two looks are equal only when every field matches, so a remembered size is reused only for
    // an option alike in all of them.
    bool operator==(const CellLook &other) const
    {
        return text == other.text && decorationSize == other.decorationSize && rectSize == other.rectSize
               && features == other.features && decorationPosition == other.decorationPosition
               && displayAlignment == other.displayAlignment && checkState == other.checkState
               && state == other.state && direction == other.direction && style == other.style
               && widget == other.widget && font == other.font;
    }
};

// Only the text, features, state and decoration width feed the hash; looks that differ elsewhere
// share a bucket, and operator== tells them apart.
uint qHash(const CellLook &look, uint salt = 0)
{
    return qHash(look.text, salt) ^ uint(look.features) ^ (uint(look.state) << 8)
           ^ (uint(look.decorationSize.width()) << 16);
}

// Past this many looks the remembered sizes start anew.
constexpr int MostSizesKept = 2048;

} // namespace

// The tree widget; every edit request on a row goes to its value column.
class QtTreePropertyBrowser::Tree : public QTreeWidget
{
public:
    explicit Tree(QWidget *parent) : QTreeWidget(parent) {}

    // Gives the delegate access to itemFromIndex, which is protected in QTreeWidget.
    QTreeWidgetItem *rowAt(const QModelIndex &index) const { return itemFromIndex(index); }

    // Lays out rows and scroll bars now instead of on the next event-loop turn.
    void layoutNow()
    {
        // The pending row layout runs first, then the scroll bars take their new range;
        // setScrollPosition relies on this, or its value could be clamped to a stale range.
        executeDelayedItemsLayout();
        updateGeometries();
    }

protected:
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override
    {
        // A double click or edit key on the name cell opens the editor of the same row's value
        // cell; an invalid index passes through unchanged.
        if (index.isValid() && index.column() != ValueColumn)
            return QTreeWidget::edit(index.sibling(index.row(), ValueColumn), trigger, event);
        return QTreeWidget::edit(index, trigger, event);
    }
};

// Asks the browser for editors, keeps track of the open ones and draws the
// grid between cells.
class QtTreePropertyBrowser::Delegate : public QStyledItemDelegate
{
public:
    Delegate(QtTreePropertyBrowser *browser, Tree *tree)
        : QStyledItemDelegate(browser), m_browser(browser), m_tree(tree)
    {
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        if (index.column() != ValueColumn)
            return nullptr;
        // The row is mapped back to its browser item; a row with no item, or an item the browser
        // will not edit, gets no editor.
        QtBrowserItem *item = m_browser->itemOfRow(m_tree->rowAt(index));
        QWidget *editor = item ? m_browser->createRowEditor(item, parent) : nullptr;
        if (!editor)
            return nullptr;
        m_open.insert(editor, item);
        // The record is dropped when the view deletes the editor; the pointer serves only as a
        // hash key, so it is never dereferenced here.
        connect(editor, &QObject::destroyed, this, [this](QObject *object) {
            m_open.remove(static_cast<QWidget *>(object));
        });
        return editor;
    }

    // Editors apply their values themselves; nothing goes through the model.
    void setEditorData(QWidget *, const QModelIndex &) const override {}

    // Typed text not yet taken by a spin box is taken when the view commits.
    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &) const override
    {
        // Makes the spin box take text still being typed before the editor closes; values reach
        // the property through the editor, not the model.
        if (auto *spinBox = qobject_cast<QAbstractSpinBox *>(editor))
            spinBox->interpretText();
    }

    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &) const override
    {
        // The editor covers the whole cell, with no margin.
        editor->setGeometry(option.rect);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // As QStyledItemDelegate::paint() draws, texts from kept layouts.
        QStyleOptionViewItem opt(option);
        // The option is filled from the index, as QStyledItemDelegate does, before ItemTexts draws
        // it or hands it to the style.
        initStyleOption(&opt, index);
        const QStyle *style = option.widget ? option.widget->style() : QApplication::style();
        m_texts.drawItem(style, opt, painter);
        // The style hint is an int carrying an RGB value, hence the cast to QRgb.
        const QColor grid = static_cast<QRgb>(style->styleHint(QStyle::SH_Table_GridLineColor, &option));
        // The grid's one-pixel lines as rectangles: a filled span, where a
        // line goes through the stroker pixel by pixel.
        const QRect &rect = option.rect;
        // rect.bottom() is top + height - 1, so each cell's last pixel row is the horizontal line;
        // only the name column adds a right edge, which forms the line between the two columns.
        painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), grid);
        if (index.column() == NameColumn)
            painter->fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), grid);
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The spin box is measured once; -1 marks a height not yet measured.
        if (m_editorHeight < 0)
            m_editorHeight = QSpinBox().minimumSizeHint().height();
        QSize size = measured(option, index);
        // A row is its text height plus 4, but never lower than a spin box: measured 17 and spin
        // box 24 give 24; measured 22 gives 26.
        size.setHeight(qMax(size.height() + 4, m_editorHeight));
        return size;
    }

    // QStyledItemDelegate's size, remembered by the cell's look: the rows are
    // measured again and again (the tree's layout, the titles fitted, the
    // dock widened) and laying out their texts is most of it.
    QSize measured(const QStyleOptionViewItem &option, const QModelIndex &index) const
    {
        const QVariant given = index.data(Qt::SizeHintRole);
        // A size given by the model wins and is not remembered.
        if (given.isValid())
            return qvariant_cast<QSize>(given);
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        const CellLook look(opt, style);
        const auto known = m_sizes.constFind(look);
        if (known != m_sizes.cend())
            return known.value();
        const QSize size = style->sizeFromContents(QStyle::CT_ItemViewItem, &opt, QSize(), widget);
        // At 2048 looks the whole map is dropped before inserting, so it never holds more than
        // that many sizes.
        if (m_sizes.size() >= MostSizesKept)
            m_sizes.clear();
        m_sizes.insert(look, size);
        return size;
    }

    // Each record is removed before the signal, so hasEditor is already false; no commitData is
    // sent, so typed input is dropped rather than applied.
    void closeEditorOf(QtBrowserItem *item)
    {
        const QList<QWidget *> editors = m_open.keys(item);
        for (QWidget *editor : editors) {
            m_open.remove(editor);
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }

    // Scans every open editor; false when the item has none.
    bool hasEditor(QtBrowserItem *item) const { return !m_open.keys(item).isEmpty(); }

    // Commits and closes every open editor.
    void closeAll()
    {
        const QList<QWidget *> editors = m_open.keys();
        for (QWidget *editor : editors) {
            m_open.remove(editor);
            // Committing first lets setModelData make a spin box take its typed text before the
            // editor closes.
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }

    // Drops only the records and emits nothing.
    void forgetItem(QtBrowserItem *item)
    {
        const QList<QWidget *> editors = m_open.keys(item);
        for (QWidget *editor : editors)
            m_open.remove(editor);
    }

private:
    QtTreePropertyBrowser *m_browser;
    Tree *m_tree;
    // Each open editor and the item it edits; mutable because createEditor is const.
    mutable QHash<QWidget *, QtBrowserItem *> m_open;
    mutable int m_editorHeight = -1;
    mutable QHash<CellLook, QSize> m_sizes;
    ItemTexts m_texts;
};

QtTreePropertyBrowser::QtTreePropertyBrowser(QWidget *parent)
    : QtAbstractPropertyBrowser(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tree = new Tree(this);
    m_delegate = new Delegate(this, m_tree);
    layout->addWidget(m_tree);
    // Focus given to the browser goes to the tree.
    setFocusProxy(m_tree);

    m_tree->setColumnCount(2);
    m_tree->setHeaderLabels({tr("Property"), tr("Value")});
    m_tree->setItemDelegate(m_delegate);
    m_tree->setAlternatingRowColors(true);
    m_tree->setRootIsDecorated(true);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tree->setAllColumnsShowFocus(true);
    // A single click edits only through itemClicked below, and only in the value column.
    m_tree->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    m_tree->header()->setSectionsMovable(false);
    m_tree->header()->setStretchLastSection(true);
    // Only the name column follows the resize mode; the value column, being last, stretches.
    m_tree->header()->setSectionResizeMode(NameColumn, headerMode(m_resizeMode));

    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *row, int column) {
        if (column == ValueColumn)
            editItem(itemOfRow(row));
    });
    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current) { setCurrentItem(itemOfRow(current)); });
    connect(m_tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *row) {
        if (QtBrowserItem *item = itemOfRow(row))
            emit expanded(item);
    });
    connect(m_tree, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem *row) {
        if (QtBrowserItem *item = itemOfRow(row))
            emit collapsed(item);
    });
}

QtTreePropertyBrowser::~QtTreePropertyBrowser()
{
    // Take the rows down while this class can still handle them.
    clear();
}

QTreeWidget *QtTreePropertyBrowser::treeWidget() const
{
    return m_tree;
}

int QtTreePropertyBrowser::indentation() const
{
    return m_tree->indentation();
}

void QtTreePropertyBrowser::setIndentation(int indentation)
{
    m_tree->setIndentation(indentation);
}

bool QtTreePropertyBrowser::rootIsDecorated() const
{
    return m_tree->rootIsDecorated();
}

void QtTreePropertyBrowser::setRootIsDecorated(bool show)
{
    m_tree->setRootIsDecorated(show);
}

bool QtTreePropertyBrowser::alternatingRowColors() const
{
    return m_tree->alternatingRowColors();
}

void QtTreePropertyBrowser::setAlternatingRowColors(bool enable)
{
    m_tree->setAlternatingRowColors(enable);
}

bool QtTreePropertyBrowser::isHeaderVisible() const
{
    return !m_tree->isHeaderHidden();
}

void QtTreePropertyBrowser::setHeaderVisible(bool visible)
{
    m_tree->setHeaderHidden(!visible);
}

void QtTreePropertyBrowser::setResizeMode(ResizeMode mode)
{
    m_resizeMode = mode;
    m_tree->header()->setSectionResizeMode(NameColumn, headerMode(mode));
}

int QtTreePropertyBrowser::splitterPosition() const
{
    // The splitter is the right edge of the name column, so its position is that column's width.
    return m_tree->header()->sectionSize(NameColumn);
}

void QtTreePropertyBrowser::setSplitterPosition(int position)
{
    m_tree->header()->resizeSection(NameColumn, position);
}

bool QtTreePropertyBrowser::isExpanded(QtBrowserItem *item) const
{
    QTreeWidgetItem *row = rowOfItem(item);
    return row && row->isExpanded();
}

void QtTreePropertyBrowser::setExpanded(QtBrowserItem *item, bool expanded)
{
    if (QTreeWidgetItem *row = rowOfItem(item))
        row->setExpanded(expanded);
}

void QtTreePropertyBrowser::setBackgroundColor(QtBrowserItem *item, const QColor &color)
{
    QTreeWidgetItem *row = rowOfItem(item);
    if (!row)
        return;
    // An invalid colour forgets the item's colour and clears the role, so the row falls back to
    // the tree's own background.
    if (color.isValid())
        m_backgrounds.insert(item, color);
    else
        m_backgrounds.remove(item);
    const QVariant brush = color.isValid() ? QVariant(QBrush(color)) : QVariant();
    row->setData(NameColumn, Qt::BackgroundRole, brush);
    row->setData(ValueColumn, Qt::BackgroundRole, brush);
}

bool QtTreePropertyBrowser::isRowEnabled(QtBrowserItem *item) const
{
    // A row is disabled when its property or any ancestor's is: an enabled child under a disabled
    // parent gives false.
    for (QtBrowserItem *at = item; at; at = at->parent()) {
        if (!at->property()->isEnabled())
            return false;
    }
    return true;
}

bool QtTreePropertyBrowser::isItemEditable(QtBrowserItem *item) const
{
    // Requires a shown row, a value, an editor factory for the property, and an enabled chain of
    // ancestors.
    return item && m_rowOfItem.contains(item) && item->property()->hasValue()
           && hasEditorFactory(item->property()) && isRowEnabled(item);
}

void QtTreePropertyBrowser::editItem(QtBrowserItem *item)
{
    // A second request for an item whose editor is open does nothing; otherwise every other editor
    // is committed and closed first.
    if (!isItemEditable(item) || m_delegate->hasEditor(item))
        return;
    m_delegate->closeAll();
    QTreeWidgetItem *row = rowOfItem(item);
    m_tree->setCurrentItem(row);
    m_tree->editItem(row, ValueColumn);
}

QWidget *QtTreePropertyBrowser::createRowEditor(QtBrowserItem *item, QWidget *parent)
{
    return isItemEditable(item) ? createEditor(item->property(), parent) : nullptr;
}

int QtTreePropertyBrowser::scrollPosition() const
{
    return m_tree->verticalScrollBar()->value();
}

void QtTreePropertyBrowser::setScrollPosition(int position)
{
    // The layout must be current, or the scroll bar could clamp the position to its old range.
    m_tree->layoutNow();
    m_tree->verticalScrollBar()->setValue(position);
}

void QtTreePropertyBrowser::updateRow(QtBrowserItem *item)
{
    QTreeWidgetItem *row = rowOfItem(item);
    if (!row)
        return;
    const QtProperty *property = item->property();
    row->setText(NameColumn, property->propertyName());
    // Without a tooltip of its own a row shows its whole text where the
    // column is too narrow for it.
    const QString toolTip = property->toolTip();
    // Names and values come from devices and files too: shown as they are.
    row->setToolTip(NameColumn, plainToolTip(toolTip.isEmpty() ? property->propertyName() : toolTip));
    // With no tool tip, the value cell shows its value text; a row without a value then gets an
    // empty tip.
    row->setToolTip(ValueColumn,
                    plainToolTip(toolTip.isEmpty() && property->hasValue() ? property->valueText() : toolTip));
    if (property->hasValue()) {
        row->setText(ValueColumn, property->valueText());
        row->setIcon(ValueColumn, property->valueIcon());
    }

    // A null variant clears the font role so the tree's font applies; a modified property shows
    // the tree font in bold.
    QVariant font;
    if (property->isModified()) {
        QFont bold = m_tree->font();
        bold.setBold(true);
        font = bold;
    }
    const bool enabled = isRowEnabled(item);
    const QVariant foreground = enabled ? QVariant() : QVariant(palette().brush(QPalette::Disabled, QPalette::Text));
    for (int column : {NameColumn, ValueColumn}) {
        row->setData(column, Qt::FontRole, font);
        row->setData(column, Qt::ForegroundRole, foreground);
    }
    // Recorded so itemChanged can tell whether the enabled state flipped.
    row->setData(NameColumn, EnabledShownRole, enabled);

    const bool editable = isItemEditable(item);
    // The flags are rewritten on every refresh; a row that stops being editable has its open
    // editor closed without commit.
    row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | (editable ? Qt::ItemIsEditable : Qt::NoItemFlags));
    if (!editable)
        m_delegate->closeEditorOf(item);
}

void QtTreePropertyBrowser::updateSubtree(QtBrowserItem *item)
{
    updateRow(item);
    const QList<QtBrowserItem *> children = item->children();
    for (QtBrowserItem *child : children)
        updateSubtree(child);
}

void QtTreePropertyBrowser::itemInserted(QtBrowserItem *item, QtBrowserItem *afterItem)
{
    // With no afterItem, the row goes first among its siblings; with no parent row, it goes to the
    // top level.
    auto *row = new QTreeWidgetItem;
    QTreeWidgetItem *afterRow = rowOfItem(afterItem);
    if (QTreeWidgetItem *parentRow = rowOfItem(item->parent())) {
        parentRow->insertChild(afterRow ? parentRow->indexOfChild(afterRow) + 1 : 0, row);
    } else {
        m_tree->insertTopLevelItem(afterRow ? m_tree->indexOfTopLevelItem(afterRow) + 1 : 0, row);
    }
    // Kept by the tree also while the row has no children yet.
    row->setExpanded(true);
    // The maps are filled before updateRow, because isItemEditable counts an item editable only
    // once it has a row.
    m_itemOfRow.insert(row, item);
    m_rowOfItem.insert(item, row);
    updateRow(item);
}

void QtTreePropertyBrowser::itemRemoved(QtBrowserItem *item)
{
    m_delegate->forgetItem(item);
    m_backgrounds.remove(item);
    // take returns null for an item that never had a row; the delegate and colour records are
    // dropped either way.
    QTreeWidgetItem *row = m_rowOfItem.take(item);
    if (!row)
        return;
    m_itemOfRow.remove(row);
    delete row;
}

void QtTreePropertyBrowser::itemChanged(QtBrowserItem *item)
{
    QTreeWidgetItem *row = rowOfItem(item);
    if (!row)
        return;
    // Read before updateRow overwrites it.
    const bool wasEnabled = row->data(NameColumn, EnabledShownRole).toBool();
    updateRow(item);
    // Children are refreshed only when the row's enabled state flipped, since theirs depends on
    // it: disabling a parent greys out and locks its whole subtree.
    if (wasEnabled != isRowEnabled(item)) {
        const QList<QtBrowserItem *> children = item->children();
        for (QtBrowserItem *child : children)
            updateSubtree(child);
    }
}

void QtTreePropertyBrowser::editorFactoryChanged(QtAbstractPropertyManager *manager)
{
    const QList<QtBrowserItem *> shown = m_rowOfItem.keys();
    for (QtBrowserItem *item : shown) {
        // Only rows of that manager's properties are refreshed, so their editable flags follow the
        // new factory.
        if (item->property()->propertyManager() == manager)
            updateRow(item);
    }
}

void QtTreePropertyBrowser::currentItemSet(QtBrowserItem *item)
{
    QTreeWidgetItem *row = rowOfItem(item);
    // A null item gives a null row, which clears the tree's current row.
    if (m_tree->currentItem() != row)
        m_tree->setCurrentItem(row);
}
