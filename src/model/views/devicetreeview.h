#pragma once

#include "devicetableitemdelegate.h"

#include <QFont>
#include <QHash>
#include <QHeaderView>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTimer>
#include <QVector>
#include <QTreeView>

#include <functional>
#include <vector>

class PaintPacer;

// The header of the device views: each section's title is measured once
// for all that decides its size (text, font, sort indicator, style), not
// every time the view lays its rows out or its columns are fitted; and such
// a layout repaints the header only when its sections changed (a change of
// a title, a size or the sort indicator repaints itself).
class DeviceHeaderView : public QHeaderView
{
    Q_OBJECT
public:
    explicit DeviceHeaderView(Qt::Orientation orientation, QWidget *parent = nullptr);

    void doItemsLayout() override;
    void setModel(QAbstractItemModel *model) override;
    void reset() override;
    // Runs `layout` (the view's, which lays out the header too) and the
    // resize of the sections Qt leaves pending after it, then repaints the
    // header only if its sections changed.
    void layOutQuietly(const std::function<void()> &layout);

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;
    void changeEvent(QEvent *event) override;

private:
    // The sections as laid out last: per visual index the logical one, its
    // size (-1 when hidden); then the offset, the sort indicator and the
    // viewport.
    struct Sections
    {
        bool known = false;
        QVector<int> sections;
        QRect port;
        bool operator==(const Sections &other) const
        {
            return known == other.known && sections == other.sections && port == other.port;
        }
    };
    Sections sections() const;
    Sections m_laidOut;
    int m_quiet = 0;

    struct Title
    {
        QString text;
        QFont font;
        bool sortIndicator = false;
        const QStyle *style = nullptr;
        QSize size;
    };
    mutable QHash<int, Title> m_titles;
};

// The device table and tree: cells measured once per change, rows laid out and repainted where they changed.
class DeviceTreeView : public QTreeView
{
    Q_OBJECT
public:
    explicit DeviceTreeView(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;
    void reset() override;
    void setRootIndex(const QModelIndex &index) override;
    void doItemsLayout() override;
    void setPaintPacer(PaintPacer *pacer);
    // Columns resized since the last turn take effect now: the bars follow
    // the header and the rows right of the leftmost are repainted, in the
    // same repaint as the header (Qt does so on the next turn).
    void applyColumnWidths();

    QRect visualRect(const QModelIndex &index) const override;
    QModelIndex indexAt(const QPoint &point) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    void keyboardSearch(const QString &search) override;

protected:
    int sizeHintForColumn(int column) const override;
    void rowsInserted(const QModelIndex &parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end) override;
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QVector<int> &roles = QVector<int>()) override;
    void changeEvent(QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void timerEvent(QTimerEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void updateGeometries() override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex &index) const override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    int sizeHintForRow(int row) const override;

private:
    // A row as the viewport shows it.
    struct ShownRow
    {
        QPersistentModelIndex index;
        int top = 0;
        int height = 0;
        int branch = 0; // expanded, children, a sibling below, spanned
        bool operator==(const ShownRow &other) const;
    };
    // The viewport's rows as laid out last.
    struct Shown
    {
        bool known = false;
        QRect port;
        int vertical = 0;
        int horizontal = 0;
        int headerLength = 0;
        QVector<ShownRow> rows;
        // Both known, over the same viewport, scrolled and as wide alike.
        bool sameFrame(const Shown &other) const;
    };
    Shown shownRows() const;
    void forgetShown();
    bool viewportHoldsWidgets() const;
    // The part of the viewport that differs from what it showed before.
    QRegion changedRegion(const Shown &before, const Shown &now) const;
    // Rows that only moved are moved as they stand on the viewport; what
    // else changed is left in `repaint`. False where the rows cannot be
    // moved so (another scroll offset or size, alternate colours, rows that
    // went up and down): nothing moved.
    bool moveShownRows(const Shown &before, const Shown &now, QRegion *repaint);

    // The listed rows or their widths may have changed: the widths are
    // measured when next asked, and sections sized to their contents asked
    // to follow.
    void widthsChanged();
    // Forgets every cell's width.
    void forgetWidths();
    // Keeps `index` and the rows below it, to be measured when asked.
    void addRows(const QModelIndex &index) const;
    // Measures the cells not measured yet of the columns asked for, and
    // takes each column's width over the listed rows.
    void measureWidths() const;
    bool isListed(const QModelIndex &index) const;
    int indentationOf(const QModelIndex &index) const;

    // Whether a layout repaints only what changed (else all of the viewport).
    bool repaintsNarrowly() const;
    // Whether the layout Qt is about to make may wait for the next repaint.
    bool mayHoldLayout() const;
    // Forgets a held layout: Qt lays the rows out anew (another model, a reset).
    void dropHeldLayout();
    // Makes a held layout now (const: the queries that need it are).
    void releaseLayout() const;
    // The rows change otherwise than by rows inserted at the top: laid out
    // first, while the indexes the view holds are still valid.
    void beforeRowsChange();

    // A row and the widths its delegate gives its cells, by column (-1: not
    // measured yet), kept until its data or the look (Look) changes.
    struct Row
    {
        QPersistentModelIndex index;
        QVector<int> widths;
    };
    // What a cell's width depends on beside its data.
    struct Look
    {
        // The view's option as the delegates measure with it, whatever the
        // view's rectangle and state.
        MeasuredItemDelegate::OptionKey option;
        QFont font;
        QVector<const QAbstractItemDelegate *> delegates;
        bool operator==(const Look &other) const;
    };
    Look lookOf(const QStyleOptionViewItem &option) const;

    // Every row of the model under the root, once a width was asked for.
    mutable std::vector<Row> m_rows;
    mutable bool m_rowsKnown = false;
    // Cells whose data changed since the widths were measured (or all).
    struct Change
    {
        QPersistentModelIndex row;
        int first = 0;
        int last = 0;
    };
    mutable QVector<Change> m_remeasure;
    mutable bool m_remeasureAll = false;
    mutable Look m_look;
    // The columns asked for and their widths, as measured last.
    mutable QHash<int, int> m_widths;
    mutable bool m_widthsKnown = false;
    QTimer m_refit;
    // Columns resized, not yet applied to the bars and the rows.
    QVector<int> m_resizedColumns;
    QTimer m_applyWidths;
    QVector<QMetaObject::Connection> m_modelWatches;
    QPointer<PaintPacer> m_pacer;
    QMetaObject::Connection m_pacerWatch;
    // Inside Qt's timer events: its delayed layout comes from there.
    bool m_inTimerEvent = false;
    // A layout is held; Qt takes its rows as laid out.
    mutable bool m_layoutHeld = false;
    // Since the last layout, rows were only inserted at the top level.
    bool m_onlyInserted = false;
    QTimer m_heldLimit;
    Shown m_shown;
    // Rows whose data changed since the last layout; Qt leaves them to the
    // repaint after a layout that is due.
    QVector<QPersistentModelIndex> m_changedRows;
    bool m_manyChanged = false;
};
