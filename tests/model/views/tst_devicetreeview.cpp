// The device tree view's contents-sized columns: as wide as a plain view's
// while rows stream in (flat and below expanded parents) and exactly so at
// rest, through shrinking, another model and a column shown again; and a
// stream of rows measured row by row, not all rows for every row. The rows
// and the header repainted after a layout: what the screen shows is what a
// full repaint draws, and rows that arrive below the viewport repaint
// nothing. While a paint pacer paces the window, rows inserted at the top
// are laid out once per repaint, and whatever reads the rows meanwhile finds
// them where a plain view has them; a bar's repaint is its own. The
// delegate's remembered sizes follow the cells' contents, heights asked for
// alone as well.
#include "devicetableitemdelegate.h"
#include "devicetreeview.h"
#include "paintcounter.h"
#include "paintpacer.h"
#include "sorteddevicemodel.h"

#include <QHeaderView>
#include <QPainter>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>

namespace {
class CountingDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    mutable int hints = 0;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        ++hints;
        return QStyledItemDelegate::sizeHint(option, index);
    }
};

QList<QStandardItem *> row(const QString &first, const QString &second)
{
    return {new QStandardItem(first), new QStandardItem(second), new QStandardItem(QStringLiteral("x"))};
}

// What the window shows on the screen against a full repaint of it.
bool showsWhatItDraws(QWidget *window)
{
    const QImage shown = window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage drawn = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    return shown == drawn;
}

// Shows 40 rows, more than the view holds, and waits until they are on
// screen. The scroll bar stands from the start: none comes with the rows
// and narrows the viewport.
bool showFortyRows(QStandardItemModel &model, DeviceTreeView &view)
{
    view.setUniformRowHeights(true);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view.setModel(&model);
    view.resize(420, 200);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        return false;
    for (int n = 0; n < 40; ++n)
        model.appendRow(row(QStringLiteral("row %1").arg(n), QStringLiteral("a")));
    return QTest::qWaitFor([&] { return showsWhatItDraws(&view); }, 2000);
}

// A delegate that draws every cell as the table delegate draws an unselected
// one, selected cells in the style's highlight.
class CellDelegate : public MeasuredItemDelegate
{
public:
    using MeasuredItemDelegate::MeasuredItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        paintCell(painter, option, index);
    }
};

// A one-cell model in a view, measured by the table delegate and by a
// plain styled delegate with the view's option.
struct SizeBench
{
    SizeBench()
    {
        view.setModel(&model);
        option.initFrom(&view);
        option.widget = &view;
    }
    QStandardItemModel model{1, 1};
    QTreeView view;
    DeviceTableItemDelegate measured;
    QStyledItemDelegate plain;
    QStyleOptionViewItem option;
};

// The view's font, italic and larger.
QFont largerItalic(const QFont &font)
{
    QFont italic = font;
    italic.setItalic(true);
    italic.setPointSize(italic.pointSize() + 5);
    return italic;
}

QList<int> widths(const QTreeView &view)
{
    return {view.header()->sectionSize(0), view.header()->sectionSize(1)};
}

// Rows of three columns, sorted by the first as they come.
struct SortedRows
{
    QStandardItemModel model{0, 3};
    QSortFilterProxyModel sorted;
    SortedRows()
    {
        sorted.setSourceModel(&model);
        sorted.setDynamicSortFilter(true);
        sorted.sort(0);
    }
};

// Rows that come ten at a time, as a view scrolled to the end asks for them.
class MoreRows : public QStandardItemModel
{
public:
    MoreRows() : QStandardItemModel(0, 3) { fetchMore(QModelIndex()); }
    int fetches = 0;
    bool canFetchMore(const QModelIndex &parent) const override { return !parent.isValid() && rowCount() < 200; }
    void fetchMore(const QModelIndex &parent) override
    {
        if (parent.isValid())
            return;
        ++fetches;
        for (int n = 0; n < 10; ++n)
            appendRow(row(QStringLiteral("row %1").arg(rowCount()), QStringLiteral("m")));
    }
};

// The device view and a plain one over the same model, columns 0 and 1
// sized to their contents.
struct Views
{
    DeviceTreeView view;
    QTreeView plain;

    explicit Views(QAbstractItemModel *model)
    {
        for (QTreeView *v : {static_cast<QTreeView *>(&view), &plain}) {
            v->setModel(model);
            v->setUniformRowHeights(true); // as the window has it
            for (int column = 0; column < 2; ++column)
                v->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
            v->resize(500, 300);
            v->show();
        }
    }
    bool exposed() { return QTest::qWaitForWindowExposed(&view) && QTest::qWaitForWindowExposed(&plain); }
    void expandAll()
    {
        view.expandAll();
        plain.expandAll();
    }
};
} // namespace

class DeviceTreeViewTest : public QObject
{
    Q_OBJECT
private slots:
    // Rows arrive one by one, wider and wider, at the top and below an
    // expanded parent; the view measures only the new rows meanwhile.
    void widensLikeAPlainViewWhileRowsStream()
    {
        QStandardItemModel model(0, 3);
        model.appendRow(row(QStringLiteral("parent"), QStringLiteral("p")));
        Views views(&model);
        QVERIFY(views.exposed());
        views.expandAll();
        for (int n = 1; n <= 12; ++n) {
            const QString text(n, QLatin1Char('w'));
            if (n % 2)
                model.appendRow(row(text, QString::number(n)));
            else
                model.item(0)->appendRow(row(text, QString(n, QLatin1Char('m'))));
            QCoreApplication::processEvents();
            QCOMPARE(widths(views.view), widths(views.plain));
        }
    }

    void fitsExactlyAtRest()
    {
        QStandardItemModel model(0, 3);
        Views views(&model);
        QVERIFY(views.exposed());
        for (int n = 0; n < 30; ++n) {
            model.appendRow(row(QString(n + 1, QLatin1Char('w')), QString::number(n)));
            QCoreApplication::processEvents();
        }
        QTRY_COMPARE(widths(views.view), widths(views.plain));
        QVERIFY(widths(views.view).at(0) > 100);

        // The widest cell grows and shrinks, the widest row goes; in a
        // stream and at rest.
        model.item(29, 0)->setText(QString(60, QLatin1Char('w')));
        QTRY_COMPARE(widths(views.view), widths(views.plain));
        model.item(29, 0)->setText(QStringLiteral("w"));
        QTRY_COMPARE(widths(views.view), widths(views.plain));
        model.appendRow(row(QString(70, QLatin1Char('w')), QString()));
        model.removeRow(model.rowCount() - 1);
        QTRY_COMPARE(widths(views.view), widths(views.plain));

        // Another model, and a column hidden and shown again.
        QStandardItemModel other(0, 3);
        other.appendRow(row(QStringLiteral("short"), QString(40, QLatin1Char('m'))));
        views.view.setModel(&other);
        views.plain.setModel(&other);
        QTRY_COMPARE(widths(views.view), widths(views.plain));
        for (QTreeView *v : {static_cast<QTreeView *>(&views.view), &views.plain})
            v->setColumnHidden(1, true);
        other.item(0, 1)->setText(QString(80, QLatin1Char('m')));
        for (QTreeView *v : {static_cast<QTreeView *>(&views.view), &views.plain})
            v->setColumnHidden(1, false);
        QTRY_COMPARE(widths(views.view), widths(views.plain));
    }

    // Every arriving row makes the header ask for the columns' widths;
    // measuring every row each time would take about rows * rows hints.
    void streamMeasuredRowByRow()
    {
        QStandardItemModel model(0, 3);
        DeviceTreeView view;
        auto *delegate = new CountingDelegate(&view);
        view.setItemDelegate(delegate);
        view.setUniformRowHeights(true);
        view.setModel(&model);
        for (int column = 0; column < 2; ++column)
            view.header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        model.appendRow(row(QStringLiteral("first"), QStringLiteral("row")));
        QCoreApplication::processEvents();

        delegate->hints = 0;
        const int rows = 60;
        for (int n = 0; n < rows; ++n) {
            model.appendRow(row(QString(n % 7 + 1, QLatin1Char('w')), QString::number(n)));
            QCoreApplication::processEvents();
        }
        QVERIFY2(delegate->hints < rows * 10, qPrintable(QString::number(delegate->hints)));

        // Rows that arrive and change in one turn are measured once.
        delegate->hints = 0;
        for (int n = 0; n < 10; ++n) {
            model.appendRow(row(QStringLiteral("new"), QStringLiteral("n")));
            model.item(model.rowCount() - 1, 1)->setText(QStringLiteral("changed %1").arg(n));
        }
        QCoreApplication::processEvents();
        QVERIFY2(delegate->hints < 10 * 3, qPrintable(QString::number(delegate->hints)));
        const QAbstractItemView &measured = view;
        QTRY_COMPARE(view.header()->sectionSize(1), measured.sizeHintForColumn(1));

        // A burst of rows in one turn: the columns are measured anew, once,
        // and are as wide as the widest row.
        delegate->hints = 0;
        for (int n = 0; n < 200; ++n)
            model.appendRow(row(QString(n % 9 + 1, QLatin1Char('w')), QString::number(n)));
        QCoreApplication::processEvents();
        QVERIFY2(delegate->hints < model.rowCount() * 2 * 2, qPrintable(QString::number(delegate->hints)));
        QTreeView plainView;
        plainView.setModel(&model);
        const QAbstractItemView &plain = plainView;
        QCOMPARE(measured.sizeHintForColumn(0), plain.sizeHintForColumn(0));
        QCOMPARE(measured.sizeHintForColumn(1), plain.sizeHintForColumn(1));
    }

    // At rest a change measures the row that changed, not every row; the
    // columns still follow exactly, also through a new font and rows shown
    // or hidden by expanding and collapsing all of the tree.
    void changeMeasuresItsRowAlone()
    {
        QStandardItemModel model(0, 3);
        for (int n = 0; n < 40; ++n)
            model.appendRow(row(QString(n % 11 + 1, QLatin1Char('w')), QString::number(n)));
        model.item(0)->appendRow(row(QString(30, QLatin1Char('w')), QString(30, QLatin1Char('m'))));
        Views views(&model);
        auto *delegate = new CountingDelegate(&views.view);
        views.view.setItemDelegate(delegate);
        QVERIFY(views.exposed());
        QTRY_COMPARE(widths(views.view), widths(views.plain));

        for (int n = 0; n < 5; ++n) {
            delegate->hints = 0;
            model.item(7, 1)->setText(QString(n * 9 + 1, QLatin1Char('m')));
            QTRY_COMPARE(widths(views.view), widths(views.plain));
            QCoreApplication::processEvents();
            QVERIFY2(delegate->hints <= 2 * 3, qPrintable(QString::number(delegate->hints)));
        }

        QFont larger = views.view.font();
        larger.setPointSize(larger.pointSize() + 6);
        views.view.setFont(larger);
        views.plain.setFont(larger);
        QTRY_COMPARE(widths(views.view), widths(views.plain));
        views.expandAll();
        QTRY_COMPARE(widths(views.view), widths(views.plain));
        for (QTreeView *v : {static_cast<QTreeView *>(&views.view), &views.plain})
            v->collapseAll();
        QTRY_COMPARE(widths(views.view), widths(views.plain));
    }

    // Rows arrive, go, change and move in a sorted view, each change in a
    // turn of its own as a device stream brings them; after each the screen
    // shows what a full repaint draws.
    void screenFollowsEveryChange_data()
    {
        QTest::addColumn<bool>("tree");
        QTest::addColumn<bool>("paced");
        QTest::newRow("table") << false << false;
        QTest::newRow("tree") << true << false;
        QTest::newRow("table, paced") << false << true;
        QTest::newRow("tree, paced") << true << true;
    }

    void screenFollowsEveryChange()
    {
        QFETCH(bool, tree);
        QFETCH(bool, paced);
        SortedRows rows;
        QStandardItemModel &model = rows.model;
        QSortFilterProxyModel &sorted = rows.sorted;
        DeviceTreeView view;
        view.setUniformRowHeights(true);
        view.setRootIsDecorated(tree);
        view.setModel(&sorted);
        view.resize(420, 240);
        // Paced, the rows' layouts wait for the repaints.
        const auto restore = qScopeGuard([period = PaintPacer::period()] { PaintPacer::setPeriod(period); });
        PaintPacer::setPeriod(30);
        PaintPacer *pacer = paced ? new PaintPacer(&view) : nullptr;
        view.setPaintPacer(pacer);
        const auto streaming = [pacer] {
            if (pacer)
                pacer->streaming();
        };
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const auto name = [](int n) { return QStringLiteral("row %1").arg(n, 3, 10, QLatin1Char('0')); };
        // One row a turn, below the viewport once it is full.
        for (int n = 10; n < 40; n += 2) {
            streaming();
            model.appendRow(row(name(n), QStringLiteral("a")));
            QCoreApplication::processEvents();
            QVERIFY2(QTest::qWaitFor([&] { return showsWhatItDraws(&view); }, 2000), qPrintable(name(n)));
        }
        const QVector<std::function<void()>> changes{
            // Above every row.
            [&] { model.appendRow(row(name(1), QStringLiteral("first"))); },
            // A new row and, in the same turn, a visible one changed.
            [&] {
                model.appendRow(row(name(99), QStringLiteral("last")));
                model.item(0, 1)->setText(QStringLiteral("changed"));
            },
            [&] { model.appendRow(row(name(13), QStringLiteral("middle"))); },
            // A visible row goes; one moves from the top to the bottom.
            [&] { model.removeRow(model.rowCount() - 1); model.removeRow(1); },
            [&] { model.item(0, 0)->setText(name(98)); },
            // Children below a visible row, shown and hidden.
            [&] {
                model.item(2)->appendRow(row(QStringLiteral("child"), QStringLiteral("c")));
                view.expandAll();
            },
            [&] { model.item(2)->appendRow(row(QStringLiteral("child 2"), QStringLiteral("d"))); },
            [&] { view.collapseAll(); },
            // The header: a new title in the turn of a new row, another
            // sort column and order, a column hidden, shown and resized.
            [&] {
                model.setHeaderData(1, Qt::Horizontal, QStringLiteral("Second"));
                model.appendRow(row(name(50), QStringLiteral("e")));
            },
            [&] {
                view.setSortingEnabled(true);
                view.sortByColumn(1, Qt::DescendingOrder);
            },
            [&] {
                view.setColumnHidden(1, true);
                model.appendRow(row(name(51), QStringLiteral("f")));
            },
            [&] {
                view.setColumnHidden(1, false);
                view.header()->resizeSection(0, 150);
            },
            // Every row but one goes.
            [&] { model.removeRows(1, model.rowCount() - 1); },
        };
        for (int step = 0; step < changes.size(); ++step) {
            streaming();
            changes.at(step)();
            QVERIFY2(QTest::qWaitFor([&] { return showsWhatItDraws(&view); }, 2000),
                     qPrintable(QStringLiteral("after change %1").arg(step)));
        }
    }

    // Rows the model takes in as a paced repaint begins (arrivals held for
    // it) are laid out before it and drawn in it, not one repaint later.
    void rowsDueForARepaintAreDrawnInIt()
    {
        const auto restore = qScopeGuard([period = PaintPacer::period()] { PaintPacer::setPeriod(period); });
        PaintPacer::setPeriod(100);
        SortedRows rows;
        QStandardItemModel &model = rows.model;
        DeviceTreeView view;
        view.setUniformRowHeights(true);
        view.setRootIsDecorated(false);
        view.setModel(&rows.sorted);
        view.resize(420, 240);
        auto *pacer = new PaintPacer(&view);
        view.setPaintPacer(pacer);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const auto name = [](int n) { return QStringLiteral("row %1").arg(n, 3, 10, QLatin1Char('0')); };
        model.appendRow(row(name(0), QStringLiteral("a")));
        QTRY_VERIFY(showsWhatItDraws(&view));

        int next = 1;
        int due = 0;
        connect(pacer, &PaintPacer::changesDue, &view, [&] {
            if (due == 0)
                return;
            --due;
            for (int k = 0; k < 2; ++k, ++next)
                model.appendRow(row(name(next), QStringLiteral("b")));
        });
        // Looked at on the turn after each repaint, before any other.
        QStringList behind;
        connect(pacer, &PaintPacer::aboutToPaint, &view, [&] {
            const int rowsNow = next;
            QTimer::singleShot(0, &view, [&, rowsNow] {
                if (!showsWhatItDraws(&view))
                    behind << QString::number(rowsNow);
            });
        });
        for (int round = 0; round < 4; ++round) {
            pacer->streaming();
            due = 1;
            pacer->requestRepaint();
            QTRY_COMPARE(due, 0);
            QTRY_COMPARE(rows.sorted.rowCount(), next);
            QTest::qWait(PaintPacer::period() / 2);
        }
        QVERIFY2(behind.isEmpty(), qPrintable(behind.join(QLatin1Char(' '))));
        QTRY_VERIFY(showsWhatItDraws(&view));
    }

    // Rows streaming in while the window is paced: laid out together before
    // the next repaint, not once per row; and whatever asks where the rows
    // are in the meantime (places, hits, the current row, a removal, another
    // sort) finds them as a plain view has them.
    void pacedRowsLaidOutOncePerRepaint()
    {
        const auto restore = qScopeGuard([period = PaintPacer::period()] { PaintPacer::setPeriod(period); });
        PaintPacer::setPeriod(200);
        SortedRows rows;
        QStandardItemModel &model = rows.model;
        QSortFilterProxyModel &sorted = rows.sorted;
        DeviceTreeView view;
        QTreeView plain;
        for (QTreeView *v : {static_cast<QTreeView *>(&view), &plain}) {
            v->setUniformRowHeights(true);
            v->setRootIsDecorated(false);
            v->setModel(&sorted);
            v->resize(420, 240);
        }
        // Side by side: a grab of one from the screen shows none of the other.
        view.move(0, 0);
        plain.move(440, 0);
        view.show();
        plain.show();
        auto *pacer = new PaintPacer(&view);
        view.setPaintPacer(pacer);
        QVERIFY(QTest::qWaitForWindowExposed(&view) && QTest::qWaitForWindowExposed(&plain));
        const auto name = [](int n) { return QStringLiteral("row %1").arg(n, 3, 10, QLatin1Char('0')); };
        // More rows than the viewport shows: every row that comes lengthens
        // the bar by one step.
        for (int n = 0; n < 12; ++n)
            model.appendRow(row(name(2 * n + 1), QStringLiteral("a")));
        QTRY_VERIFY(showsWhatItDraws(&view));
        // From the last row up: the first question may be the one that lays
        // the rows out.
        const auto sameAsPlain = [&](const QString &what) -> QString {
            for (int r = sorted.rowCount() - 1; r >= 0; --r) {
                const QModelIndex index = sorted.index(r, 1);
                if (view.visualRect(index) != plain.visualRect(index))
                    return what + QStringLiteral(": row %1 at %2").arg(r).arg(view.visualRect(index).top());
                const QPoint at = plain.visualRect(index).center();
                if (view.indexAt(at) != plain.indexAt(at))
                    return what + QStringLiteral(": hit at row %1").arg(r);
            }
            return QString();
        };

        // A paint to start the period; then rows, one a turn, above and
        // between the rows shown (and below them, where a layout repaints
        // nothing of the viewport).
        pacer->streaming();
        view.viewport()->update();
        QTRY_VERIFY(!view.viewport()->visibleRegion().isEmpty());
        QCoreApplication::processEvents();
        // Each repaint of the window ("R") and each layout (the bar's range
        // follows it): "L" within a repaint, "l<ms>" between repaints, that
        // long after the layout before (or the first row).
        QString trace;
        QString fault;
        QElapsedTimer clock;
        qint64 lastLayoutMs = 0;
        bool inRepaint = false;
        int repaintLayouts = 0;
        const auto layout = [&] {
            const qint64 since = clock.elapsed() - lastLayoutMs;
            lastLayoutMs += since;
            if (inRepaint) {
                trace += QLatin1Char('L');
                if (++repaintLayouts > 1 && fault.isEmpty())
                    fault = QStringLiteral("two layouts in one repaint");
                return;
            }
            trace += QStringLiteral("l%1 ").arg(since);
            // The hold's coarse timer may fire 5 % early; the clock counts whole ms.
            if (pacer->isPacing() && since < PaintPacer::longestHold() * 95 / 100 - 1 && fault.isEmpty())
                fault = QStringLiteral("a layout %1 ms after the one before, no repaint between").arg(since);
        };
        // The view lays held rows out in its own slot of aboutToPaint, made
        // before this one: a layout from changesDue to here is the repaint's.
        const QVector<QMetaObject::Connection> watches{
            connect(pacer, &PaintPacer::changesDue, this,
                    [&] {
                        inRepaint = true;
                        repaintLayouts = 0;
                        trace += QLatin1Char('R');
                    }),
            connect(pacer, &PaintPacer::aboutToPaint, this, [&] { inRepaint = false; }),
            connect(view.verticalScrollBar(), &QScrollBar::rangeChanged, this, layout),
        };
        const int inserted = 12;
        const int allLaidOut = view.verticalScrollBar()->maximum() + inserted;
        clock.start();
        for (int n = 0; n < inserted; ++n) {
            pacer->streaming();
            model.appendRow(row(name(n % 2 ? 100 + n : 2 * n), QStringLiteral("b")));
            QCoreApplication::processEvents();
        }
        // Until every row is laid out (the bar read without asking the view
        // where its rows are).
        QTRY_COMPARE(view.verticalScrollBar()->maximum(), allLaidOut);
        for (const QMetaObject::Connection &watch : watches)
            disconnect(watch);
        // The rows that came between two repaints were laid out together: at
        // the second (once), or when they had waited their longest.
        QVERIFY2(fault.isEmpty() && !trace.isEmpty(), qPrintable(fault + QStringLiteral(": ") + trace));

        // A row held for the next repaint is where a plain view has it when asked.
        pacer->streaming();
        model.appendRow(row(name(2), QStringLiteral("b")));
        QCoreApplication::processEvents();
        const QString held = sameAsPlain(QStringLiteral("held"));
        QVERIFY2(held.isEmpty(), qPrintable(held));

        // Each reading of the rows in the turn of a new row.
        const QVector<std::function<void()>> reads{
            [&] { view.setCurrentIndex(sorted.index(3, 0)); },
            [&] { view.scrollTo(sorted.index(sorted.rowCount() - 1, 0)); },
            [&] { model.removeRow(2); },
            [&] { view.sortByColumn(0, Qt::DescendingOrder); plain.sortByColumn(0, Qt::DescendingOrder); },
            [&] { model.item(0, 1)->setText(QStringLiteral("changed")); },
            [&] { view.selectionModel()->select(sorted.index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows); },
        };
        for (int step = 0; step < reads.size(); ++step) {
            pacer->streaming();
            model.appendRow(row(name(200 + step), QStringLiteral("c")));
            QCoreApplication::processEvents();
            reads.at(step)();
            plain.scrollTo(view.currentIndex().isValid() ? view.currentIndex() : sorted.index(0, 0));
            plain.verticalScrollBar()->setValue(view.verticalScrollBar()->value());
            const QString after = sameAsPlain(QStringLiteral("step %1").arg(step));
            QVERIFY2(after.isEmpty(), qPrintable(after));
            QVERIFY2(QTest::qWaitFor([&] { return showsWhatItDraws(&view); }, 2000),
                     qPrintable(QStringLiteral("screen after step %1").arg(step)));
        }
    }

    // Rows that arrive below a full viewport do not repaint it.
    void rowsBelowTheViewportRepaintNothing()
    {
        QStandardItemModel model(0, 3);
        DeviceTreeView view;
        QVERIFY(showFortyRows(model, view));
        PaintCounter paints(view.viewport());
        for (int n = 40; n < 50; ++n) {
            model.appendRow(row(QStringLiteral("row %1").arg(n), QStringLiteral("a")));
            QCoreApplication::processEvents();
        }
        QTest::qWait(50);
        QCOMPARE(paints.count, 0);
        QVERIFY(showsWhatItDraws(&view));
        // A visible row changed meanwhile is repainted.
        model.appendRow(row(QStringLiteral("row 50"), QStringLiteral("a")));
        model.item(0, 1)->setText(QStringLiteral("changed"));
        QTRY_VERIFY(paints.count > 0);
        QVERIFY(QTest::qWaitFor([&] { return showsWhatItDraws(&view); }, 2000));
    }

    // A row whose cells change (a device's update, several columns at once)
    // repaints that row where it is shown, and nothing below the viewport.
    void changedRowsRepaintWhereShown()
    {
        QStandardItemModel model(0, 3);
        DeviceTreeView view;
        QVERIFY(showFortyRows(model, view));
        PaintCounter paints(view.viewport());
        emit model.dataChanged(model.index(35, 0), model.index(35, 2));
        QTest::qWait(50);
        QVERIFY2(paints.count == 0, qPrintable(QStringLiteral("painted %1,%2 %3x%4")
                                                   .arg(paints.painted.boundingRect().x())
                                                   .arg(paints.painted.boundingRect().y())
                                                   .arg(paints.painted.boundingRect().width())
                                                   .arg(paints.painted.boundingRect().height())));
        model.item(1, 0)->setText(QStringLiteral("row 1 changed"));
        model.item(1, 2)->setText(QStringLiteral("changed"));
        emit model.dataChanged(model.index(1, 0), model.index(1, 2));
        QTRY_VERIFY(paints.count > 0);
        const QRect shown = view.visualRect(model.index(1, 0));
        QVERIFY2(paints.painted.boundingRect().top() >= shown.top()
                     && paints.painted.boundingRect().bottom() <= shown.bottom(),
                 qPrintable(QStringLiteral("painted %1..%2, the row %3..%4")
                                .arg(paints.painted.boundingRect().top())
                                .arg(paints.painted.boundingRect().bottom())
                                .arg(shown.top())
                                .arg(shown.bottom())));
        QVERIFY(QTest::qWaitFor([&] { return showsWhatItDraws(&view); }, 2000));
    }

    // A bar's repaint as rows arrive is the bar's and its box's alone: the
    // window and the view's frame beneath it do not repaint with it.
    void barRepaintsAlone()
    {
        QStandardItemModel model(0, 3);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *view = new DeviceTreeView(&window);
        layout->addWidget(view);
        view->setUniformRowHeights(true);
        view->setModel(&model);
        window.resize(300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        for (int n = 0; n < 12; ++n)
            model.appendRow(row(QStringLiteral("row %1").arg(n), QStringLiteral("a")));
        QTRY_VERIFY(view->verticalScrollBar()->isVisible());
        QVERIFY(QTest::qWaitFor([&] { return showsWhatItDraws(&window); }, 2000));
        PaintCounter bar(view->verticalScrollBar());
        PaintCounter beneath(&window);
        PaintCounter frame(view);
        for (int n = 12; n < 20; ++n) {
            const int before = view->verticalScrollBar()->maximum();
            model.appendRow(row(QStringLiteral("row %1").arg(n), QStringLiteral("a")));
            QTRY_VERIFY(view->verticalScrollBar()->maximum() > before);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        }
        // A few rows over a page: the slider shrinks with each.
        QVERIFY(bar.count >= 4);
        QCOMPARE(beneath.count, 0);
        QCOMPARE(frame.count, 0);
        QVERIFY(showsWhatItDraws(&window));
    }

    // With both bars shown, rows that arrive repaint the vertical bar (its
    // range grows) but not the horizontal one; the
    // horizontal bar going and coming back leaves the screen as drawn.
    void arrivingRowsLeaveTheOtherBarAlone()
    {
        QStandardItemModel model(0, 3);
        DeviceTreeView view;
        view.setUniformRowHeights(true);
        view.setModel(&model);
        view.header()->setStretchLastSection(false);
        view.header()->resizeSection(0, 400);
        view.resize(300, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        for (int n = 0; n < 40; ++n)
            model.appendRow(row(QStringLiteral("row %1").arg(n), QStringLiteral("a")));
        QTRY_VERIFY(view.horizontalScrollBar()->isVisible() && view.verticalScrollBar()->isVisible());
        QVERIFY(QTest::qWaitFor([&] { return showsWhatItDraws(&view); }, 2000));
        PaintCounter across(view.horizontalScrollBar());
        PaintCounter down(view.verticalScrollBar());
        int downPaints = 0;
        for (int n = 40; n < 50; ++n) {
            const int before = view.verticalScrollBar()->maximum();
            model.appendRow(row(QStringLiteral("row %1").arg(n), QStringLiteral("a")));
            // Laid out and on the screen; the bar repaints only where its
            // slider moved in pixels.
            QTRY_VERIFY(view.verticalScrollBar()->maximum() > before);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
            downPaints += std::exchange(down.count, 0);
            // Grabbing the view paints the bars once more: not counted.
            const int acrossPaints = across.count;
            QVERIFY(showsWhatItDraws(&view));
            across.count = acrossPaints;
            down.count = 0;
            // What the bars' last layout left repaints with the first row.
            if (n == 40)
                across.count = 0;
        }
        QTest::qWait(50);
        QVERIFY(downPaints > 0);
        QCOMPARE(across.count, 0);
        QVERIFY(showsWhatItDraws(&view));
        // The columns fit the viewport: the bar goes, the rows take its place.
        view.header()->resizeSection(0, 40);
        QTRY_VERIFY(!view.horizontalScrollBar()->isVisible());
        QVERIFY(QTest::qWaitFor([&] { return showsWhatItDraws(&view); }, 2000));
        view.header()->resizeSection(0, 400);
        QTRY_VERIFY(view.horizontalScrollBar()->isVisible());
        QVERIFY(QTest::qWaitFor([&] { return showsWhatItDraws(&view); }, 2000));
    }

    // Rows that only move, as a row arrives or goes above them, are moved as
    // they stand on the screen: the repaint is the arriving row, and none of
    // the header.
    void movedRowsAreNotRepainted()
    {
        SortedRows rows;
        DeviceTreeView view;
        view.setUniformRowHeights(true);
        view.setRootIsDecorated(false);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        view.setModel(&rows.sorted);
        view.resize(420, 240);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        for (int n = 10; n < 40; n += 2)
            rows.model.appendRow(row(QStringLiteral("row %1").arg(n), QStringLiteral("a")));
        QVERIFY(QTest::qWaitFor([&] { return showsWhatItDraws(&view); }, 2000));
        const int height = view.visualRect(rows.sorted.index(0, 0)).height();
        // What the change repaints on the screen (a grab repaints all).
        const auto repainted = [&](const std::function<void()> &change) {
            PaintCounter paints(view.viewport());
            change();
            if (!QTest::qWaitFor([&] { return paints.count > 0; }, 2000))
                return -1;
            QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
            const QRegion painted = paints.painted;
            return painted.boundingRect().height();
        };
        for (const int n : {13, 11, 21}) {
            PaintCounter titles(view.header()->viewport());
            const int painted = repainted([&] { rows.model.appendRow(row(QStringLiteral("row %1").arg(n), QStringLiteral("b"))); });
            QVERIFY2(painted > 0 && painted <= height,
                     qPrintable(QStringLiteral("row %1: %2 pixels repainted").arg(n).arg(painted)));
            // The columns stay as they were: the header is not repainted.
            QCOMPARE(titles.count, 0);
            QVERIFY(QTest::qWaitFor([&] { return showsWhatItDraws(&view); }, 2000));
        }
        // A row goes: the rows below it move up, the row uncovered at the
        // bottom is repainted.
        const int painted = repainted([&] { rows.model.removeRow(2); });
        QVERIFY2(painted > 0 && painted <= height, qPrintable(QString::number(painted)));
        QVERIFY(QTest::qWaitFor([&] { return showsWhatItDraws(&view); }, 2000));
    }

    // The table delegate draws cells from pictures it keeps: the screen shows
    // what drawing every cell straight shows, also as cells change, a row is
    // selected or the view loses its focus.
    void keptCellPicturesLookTheSame()
    {
        QVERIFY(MeasuredItemDelegate::picturesKept());
        QStandardItemModel model(0, 4);
        QPixmap picture(16, 16);
        picture.fill(Qt::darkCyan);
        QFont bold;
        bold.setBold(true);
        for (int n = 0; n < 12; ++n) {
            QList<QStandardItem *> cells;
            auto *first = new QStandardItem(QIcon(picture), QStringLiteral("device %1").arg(n));
            auto *second = new QStandardItem(QString::number(n * 1234));
            second->setTextAlignment(Qt::AlignCenter);
            auto *third = new QStandardItem(QStringLiteral("a rather long status text that does not fit %1").arg(n));
            auto *fourth = new QStandardItem(QStringLiteral("x"));
            if (n % 3 == 0)
                second->setBackground(QColor(255, 180, 180));
            if (n % 4 == 1)
                third->setForeground(QColor(Qt::lightGray));
            if (n % 5 == 2)
                first->setFont(bold);
            if (n % 2) {
                fourth->setCheckable(true);
                fourth->setCheckState(Qt::Checked);
            }
            cells << first << second << third << fourth;
            model.appendRow(cells);
        }
        // Through the sorting proxy, as the device views show their rows.
        SortedDeviceModel sorted;
        sorted.setSourceModel(&model);
        DeviceTreeView view;
        view.setItemDelegate(new DeviceTableItemDelegate(&view));
        view.setUniformRowHeights(true);
        view.setRootIsDecorated(false);
        view.setModel(&sorted);
        view.header()->resizeSection(2, 90);
        view.resize(480, 260);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.setFocus();
        view.setCurrentIndex(sorted.mapFromSource(model.index(2, 1)));
        const QVector<std::function<void()>> steps{
            [] {},
            [&] { model.item(3, 2)->setText(QStringLiteral("changed")); },
            [&] { model.item(0, 1)->setBackground(QColor(255, 234, 173)); },
            [&] {
                view.selectionModel()->select(sorted.mapFromSource(model.index(5, 0)),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
            },
            [&] { view.clearFocus(); },
            [&] { model.item(5, 0)->setText(QStringLiteral("renamed")); },
            // What only a cell's colours, font, alignment or check tell apart.
            [&] { model.item(4, 2)->setForeground(QColor(Qt::red)); },
            [&] { model.item(4, 2)->setForeground(QBrush(Qt::darkGreen)); },
            [&] { model.item(6, 0)->setFont(bold); },
            [&] { model.item(7, 1)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter); },
            [&] { model.item(7, 3)->setCheckState(Qt::PartiallyChecked); },
            [&] { model.item(8, 1)->setData(2.5, Qt::DisplayRole); },
        };
        const auto sameAsStraight = [&] {
            const QImage shown = view.screen()->grabWindow(view.winId()).toImage().convertToFormat(QImage::Format_RGB32);
            MeasuredItemDelegate::setPicturesKept(false);
            const QImage straight = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
            MeasuredItemDelegate::setPicturesKept(true);
            return shown == straight;
        };
        for (int step = 0; step < steps.size(); ++step) {
            steps.at(step)();
            view.viewport()->update();
            QVERIFY2(QTest::qWaitFor(sameAsStraight, 2000), qPrintable(QString::number(step)));
        }
    }

    // Plain one-line texts are drawn from kept layouts, the rest of the cell
    // by the style: pixel for pixel what the style draws, for each kind of
    // cell, whether from kept pictures or straight, with the view active or
    // not; texts the style elides, wraps or places otherwise are its own.
    void keptTextsLookAsTheStyleDraws()
    {
        QPixmap picture(16, 16);
        picture.fill(Qt::darkCyan);
        QFont bold;
        bold.setBold(true);
        QFont italic;
        italic.setItalic(true);
        italic.setPointSize(italic.pointSize() + 3);
        struct Kind
        {
            const char *name;
            std::function<void(QStandardItem *)> make;
        };
        const QVector<Kind> kinds{
            {"plain", [](QStandardItem *) {}},
            {"centred", [](QStandardItem *c) { c->setTextAlignment(Qt::AlignCenter); }},
            {"right", [](QStandardItem *c) { c->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter); }},
            {"top", [](QStandardItem *c) { c->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop); }},
            {"bottom", [](QStandardItem *c) { c->setTextAlignment(Qt::AlignLeft | Qt::AlignBottom); }},
            {"foreground", [](QStandardItem *c) { c->setForeground(QColor(200, 30, 30)); }},
            {"background", [](QStandardItem *c) { c->setBackground(QColor(255, 234, 173)); }},
            {"gradient", [](QStandardItem *c) { c->setBackground(QBrush(Qt::yellow, Qt::Dense4Pattern)); }},
            {"disabled", [](QStandardItem *c) { c->setEnabled(false); }},
            {"bold", [&](QStandardItem *c) { c->setFont(bold); }},
            {"italic", [&](QStandardItem *c) { c->setFont(italic); }},
            {"icon", [&](QStandardItem *c) { c->setIcon(QIcon(picture)); }},
            {"check", [](QStandardItem *c) {
                 c->setCheckable(true);
                 c->setCheckState(Qt::Checked);
             }},
            {"icon and check", [&](QStandardItem *c) {
                 c->setIcon(QIcon(picture));
                 c->setCheckable(true);
                 c->setCheckState(Qt::PartiallyChecked);
             }},
            {"two lines", [](QStandardItem *c) { c->setText(c->text() + QStringLiteral("\nsecond line")); }},
            {"tab", [](QStandardItem *c) { c->setText(QStringLiteral("a\tb")); }},
            {"spaces", [](QStandardItem *c) { c->setText(QStringLiteral("  spaced  ")); }},
            {"centred spaces", [](QStandardItem *c) {
                 c->setText(QStringLiteral(" spaced   "));
                 c->setTextAlignment(Qt::AlignCenter);
             }},
            {"Cyrillic", [](QStandardItem *c) {
                 c->setText(QStringLiteral("\u0414\u0430\u0442\u0447\u0438\u043a %1").arg(c->column()));
                 c->setTextAlignment(Qt::AlignCenter);
             }},
            {"right-to-left", [](QStandardItem *c) { c->setText(QStringLiteral("\u05e9\u05dc\u05d5\u05dd 12")); }},
            {"number", [](QStandardItem *c) { c->setData(2.5, Qt::DisplayRole); }},
            {"empty", [](QStandardItem *c) { c->setText(QString()); }},
        };
        // Each kind in a column wide enough, one that elides it and one just
        // wide enough, and with a long text of its own.
        QStandardItemModel model(0, 4);
        for (const Kind &kind : kinds) {
            QList<QStandardItem *> cells;
            for (int column = 0; column < 4; ++column) {
                auto *cell = new QStandardItem(column == 3 ? QStringLiteral("%1 with a text far too long for its column")
                                                                 .arg(QLatin1String(kind.name))
                                                           : QStringLiteral("%1 %2").arg(QLatin1String(kind.name)).arg(column));
                kind.make(cell);
                cells << cell;
            }
            model.appendRow(cells);
        }
        DeviceTreeView view;
        view.setItemDelegate(new CellDelegate(&view));
        view.setRootIsDecorated(false);
        view.setModel(&model);
        view.header()->setStretchLastSection(false);
        view.header()->resizeSection(0, 190);
        view.header()->resizeSection(1, 40);
        view.resizeColumnToContents(2);
        view.header()->resizeSection(3, 150);
        view.resize(520, 700);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.selectionModel()->select(QItemSelection(model.index(2, 0), model.index(4, 3)),
                                      QItemSelectionModel::Select);
        const auto restore = qScopeGuard([] {
            ItemTexts::setKept(true);
            MeasuredItemDelegate::setPicturesKept(true);
        });
        const auto styleDrawn = [&] {
            ItemTexts::setKept(false);
            MeasuredItemDelegate::setPicturesKept(false);
            const QImage image = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
            ItemTexts::setKept(true);
            return image;
        };
        // Rows selected whole or cell by cell.
        for (const bool pictures : {true, false}) {
            for (const bool active : {true, false}) {
                view.setSelectionBehavior(active == pictures ? QAbstractItemView::SelectRows
                                                             : QAbstractItemView::SelectItems);
                if (active) {
                    view.activateWindow();
                    view.setFocus();
                    view.setCurrentIndex(model.index(1, 1));
                } else {
                    view.clearFocus();
                }
                const QImage expected = styleDrawn();
                MeasuredItemDelegate::setPicturesKept(pictures);
                // Twice: as first drawn, and from the kept layouts.
                for (int round = 0; round < 2; ++round) {
                    const QImage drawn = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
                    for (int row = 0; row < kinds.size(); ++row) {
                        for (int column = 0; column < 4; ++column) {
                            const QRect cell = view.visualRect(model.index(row, column))
                                                   .translated(view.viewport()->pos());
                            QVERIFY2(drawn.copy(cell) == expected.copy(cell),
                                     qPrintable(QStringLiteral("%1, column %2, pictures %3, active %4, rows %5")
                                                    .arg(QLatin1String(kinds.at(row).name))
                                                    .arg(column)
                                                    .arg(pictures)
                                                    .arg(active)
                                                    .arg(view.selectionBehavior() == QAbstractItemView::SelectRows)));
                        }
                    }
                    QVERIFY(drawn == expected);
                }
            }
        }
    }

    // The view's own scroll bars move it and, at the end, ask the model for
    // more rows, as a plain view's do.
    void scrollBarsDriveTheView()
    {
        MoreRows model;
        DeviceTreeView view;
        view.setModel(&model);
        view.resize(300, 160);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QScrollBar *bar = view.verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        const int fetched = model.fetches;
        bar->setValue(bar->maximum() / 2);
        QVERIFY(view.indexAt(QPoint(5, 5)).row() > 0);
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
        QTRY_VERIFY(model.fetches > fetched);
        QScrollBar *across = view.horizontalScrollBar();
        view.header()->resizeSection(0, 900);
        QTRY_VERIFY(across->maximum() > 0);
        across->setValue(across->maximum());
        QCOMPARE(view.header()->offset(), across->maximum());
    }

    // The table delegate's sizes: those of a styled item delegate (and six
    // pixels higher) as the text, font, icon and check of a cell change.
    void delegateSizesFollowTheCells()
    {
        SizeBench bench;
        QStandardItemModel &model = bench.model;
        QTreeView &view = bench.view;
        DeviceTableItemDelegate &measured = bench.measured;
        QStyledItemDelegate &plain = bench.plain;
        const QStyleOptionViewItem &option = bench.option;
        QPixmap picture(20, 30);
        picture.fill(Qt::red);
        QFont bigger = view.font();
        bigger.setPointSize(bigger.pointSize() * 2);
        QPixmap large(64, 48);
        large.fill(Qt::blue);
        QImage image(12, 40, QImage::Format_ARGB32);
        image.fill(Qt::green);
        const QVector<QPair<int, QVariant>> changes{
            {Qt::DisplayRole, QStringLiteral("w")},
            {Qt::DisplayRole, QStringLiteral("wwwwwwwwwwww")},
            {Qt::DisplayRole, QStringLiteral("some words to wrap")},
            {Qt::FontRole, bigger},
            {Qt::DecorationRole, picture},
            {Qt::CheckStateRole, Qt::Checked},
            {Qt::DisplayRole, QStringLiteral("two\nlines")},
            {Qt::FontRole, QVariant()},
            {Qt::DecorationRole, QIcon(large)},
            {Qt::DisplayRole, 1234567},
            {Qt::TextAlignmentRole, int(Qt::AlignRight | Qt::AlignVCenter)},
            {Qt::DecorationRole, image},
            {Qt::CheckStateRole, QVariant()},
            {Qt::DecorationRole, QColor(Qt::red)},
            {Qt::DisplayRole, 3.25},
            {Qt::DecorationRole, QVariant()},
            {Qt::SizeHintRole, QSize(7, 9)},
        };
        const QModelIndex cell = model.index(0, 0);
        // The device views ask through the sorting proxy.
        SortedDeviceModel sorted;
        sorted.setSourceModel(&model);
        const QModelIndex sortedCell = sorted.index(0, 0);
        // The views ask with rectangles of their own; wrapped text fits the width.
        QStyleOptionViewItem narrow = option;
        narrow.rect = QRect(3, 40, 30, 12);
        QStyleOptionViewItem wrapped = narrow;
        wrapped.features |= QStyleOptionViewItem::WrapText;
        QStyleOptionViewItem wider = wrapped;
        wider.rect.setWidth(300);
        for (const auto &change : changes) {
            model.setData(cell, change.second, change.first);
            for (const QStyleOptionViewItem &asked : {option, narrow, wrapped, wider}) {
                QSize expected = plain.sizeHint(asked, cell);
                expected.rheight() += 6;
                QCOMPARE(measured.sizeHint(asked, cell), expected);
                // Asked again, the same.
                QCOMPARE(measured.sizeHint(asked, cell), expected);
                QCOMPARE(measured.sizeHint(asked, sortedCell), plain.sizeHint(asked, sortedCell) + QSize(0, 6));
            }
        }
    }

    // Asked for heights alone (Qt's layout of rows of one height), a cell
    // measures as high as the style has it, whatever its text: in another
    // face, on two lines, beside an icon, in another font; and what it
    // measured so is not taken for its size afterwards, by another view, or
    // when widths are asked for within.
    void heightsAloneAsTheStyleHasThem()
    {
        SizeBench b;
        const QFont italic = largerItalic(b.view.font());
        QPixmap picture(16, 40);
        picture.fill(Qt::red);
        const QStringList texts{
            QStringLiteral("Devices connected: 57"), QStringLiteral("0000123456"), QStringLiteral("0"),
            QStringLiteral("two\nlines"), QStringLiteral("a\tb"), QStringLiteral("\u6e2c\u8a66 (CJK)"),
            QStringLiteral("\u05e9\u05dc\u05d5\u05dd"), QStringLiteral("\U0001F600 smile"),
            QStringLiteral("\u0414\u0430\u0442\u0447\u0438\u043a"), QStringLiteral("\u0108 in another face"),
        };
        QVariantList fonts{QVariant(), italic};
        // A face lower than the one that stands in for the letters it lacks
        // (with the extra fonts of the system installed).
        const QFont low(QStringLiteral("DejaVu Math TeX Gyre"));
        if (QFontInfo(low).family() == low.family())
            fonts << low;
        else
            qInfo("DejaVu Math TeX Gyre not installed: a face's fallback not tried");
        const QModelIndex cell = b.model.index(0, 0);
        for (const QVariant &font : qAsConst(fonts)) {
            b.model.setData(cell, font, Qt::FontRole);
            for (const QVariant &icon : {QVariant(), QVariant(QIcon(picture))}) {
                b.model.setData(cell, icon, Qt::DecorationRole);
                for (const QString &text : texts) {
                    b.model.setData(cell, text);
                    const QSize plain = b.plain.sizeHint(b.option, cell) + QSize(0, 6);
                    {
                        const MeasuredItemDelegate::HeightsOnly heights(&b.view);
                        QCOMPARE(b.measured.sizeHint(b.option, cell).height(), plain.height());
                        QStyleOptionViewItem another = b.option;
                        another.widget = nullptr;
                        QCOMPARE(b.measured.sizeHint(another, cell), b.plain.sizeHint(another, cell) + QSize(0, 6));
                        const MeasuredItemDelegate::HeightsOnly widths(nullptr);
                        QCOMPARE(b.measured.sizeHint(b.option, cell), plain);
                    }
                    QCOMPARE(b.measured.sizeHint(b.option, cell), plain);
                }
            }
        }
    }

    // One-line texts are measured by their extent: texts as wide as one
    // measured before take its size, others their own, as the style gives.
    void textsMeasuredByTheirExtent()
    {
        SizeBench b;
        const QFont italic = largerItalic(b.view.font());
        QPixmap picture(16, 16);
        picture.fill(Qt::red);
        // Short texts of narrow and wide letters: many widths close together.
        QStringList texts;
        const QString letters = QStringLiteral("il.1wmW ");
        for (const QChar a : letters) {
            for (const QChar b : letters) {
                for (const QChar c : letters)
                    texts << QString(a) + b + c + QLatin1Char('x');
            }
        }
        texts += QStringList{
            QStringLiteral("0001234567"), QStringLiteral("0007654321"), QStringLiteral("12 (0xc)"),
            QStringLiteral("99 (0x63)"),  QStringLiteral("il"),         QStringLiteral("WM"),
            QStringLiteral("f"),          QStringLiteral("trailing  "), QStringLiteral("  leading"),
            QStringLiteral("\u0414\u0430\u0442\u0447\u0438\u043a"),
            QStringLiteral("Smoke detector"), QStringLiteral("a\tb"), QStringLiteral("\u05e9\u05dc\u05d5\u05dd"),
        };
        const QModelIndex cell = b.model.index(0, 0);
        for (const QVariant &font : {QVariant(), QVariant(italic)}) {
            b.model.setData(cell, font, Qt::FontRole);
            for (const QVariant &icon : {QVariant(), QVariant(QIcon(picture))}) {
                b.model.setData(cell, icon, Qt::DecorationRole);
                for (const QString &text : texts) {
                    b.model.setData(cell, text);
                    QCOMPARE(b.measured.sizeHint(b.option, cell), b.plain.sizeHint(b.option, cell) + QSize(0, 6));
                }
            }
        }
    }
};

QTEST_MAIN(DeviceTreeViewTest)
#include "tst_devicetreeview.moc"
