// The device table's columns fitted while rows stream into a paced window:
// the header, the horizontal bar and the rows change in the same repaint,
// so no repaint shows the header at one width and the bar at another.
#include "devicecolumnfit.h"
#include "devicetreeview.h"
#include "paintpacer.h"
#include "sorteddevicemodel.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <QtTest>

namespace {
// Watches the paints of the header, the rows and the horizontal bar: at each
// the bar's range must be the one the header's length calls for.
class FrameWatch : public QObject
{
public:
    explicit FrameWatch(QTreeView *view) : view(view)
    {
        for (QWidget *part : {view->header()->viewport(), view->viewport(),
                              static_cast<QWidget *>(view->horizontalScrollBar())})
            part->installEventFilter(this);
    }
    int expectedMaximum() const
    {
        return qMax(0, view->header()->length() - view->viewport()->width());
    }
    QTreeView *view;
    int rowPaints = 0;
    int barPaints = 0;
    QStringList disagreements;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        QScrollBar *bar = view->horizontalScrollBar();
        if (watched == view->viewport())
            ++rowPaints;
        if (watched == bar)
            ++barPaints;
        if (bar->isVisible() && bar->maximum() != expectedMaximum())
            disagreements << QStringLiteral("%1: bar to %2, header to %3")
                                 .arg(watched->metaObject()->className())
                                 .arg(bar->maximum())
                                 .arg(expectedMaximum());
        return false;
    }
};
// A paced device table with its column fit, rows of three columns whose
// first two widen with their number.
struct FitTable
{
    FitTable()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(filter);
        layout->addWidget(view);
        view->setUniformRowHeights(true);
        view->setRootIsDecorated(false);
        view->setModel(&model);
        view->setPaintPacer(pacer);
    }
    void addRow(int n)
    {
        model.appendRow({new QStandardItem(QStringLiteral("device %1 ").arg(n) + QString(n, QLatin1Char('w'))),
                         new QStandardItem(QString(20 + n, QLatin1Char('m'))),
                         new QStandardItem(QStringLiteral("ok"))});
    }

    QWidget window;
    QLineEdit *filter = new QLineEdit;
    DeviceTreeView *view = new DeviceTreeView;
    QStandardItemModel model{0, 3};
    PaintPacer *pacer = new PaintPacer(&window);
    DeviceColumnFit fit{view, &model, filter, pacer};
};

} // namespace

class DeviceColumnFitTest : public QObject
{
    Q_OBJECT
private slots:
    void headerAndBarChangeInOneRepaint()
    {
        const auto restore = qScopeGuard([period = PaintPacer::period()] { PaintPacer::setPeriod(period); });
        PaintPacer::setPeriod(40);
        FitTable table;
        QWidget &window = table.window;
        DeviceTreeView *view = table.view;
        PaintPacer *pacer = table.pacer;
        const auto addRow = [&table](int n) { table.addRow(n); };
        for (int n = 0; n < 10; ++n)
            addRow(n);
        window.resize(320, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        FrameWatch watch(view);
        // At rest the bar shows the header's width.
        QTRY_VERIFY(view->horizontalScrollBar()->isVisible());
        QTRY_COMPARE(view->horizontalScrollBar()->maximum(), watch.expectedMaximum());

        // Rows that each widen both columns, several in a period.
        const int streamed = 40;
        for (int n = 10; n < 10 + streamed; ++n) {
            pacer->streaming();
            addRow(n);
            QTest::qWait(PaintPacer::period() / 4);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!pacer->isPacing(), 5000);
        QTest::qWait(3 * PaintPacer::longestHold());
        QVERIFY2(watch.disagreements.isEmpty(), qPrintable(watch.disagreements.join(QLatin1String("; "))));
        // Paced: far fewer repaints of the rows than rows, and the bar
        // repainted at most with each of them.
        QVERIFY2(watch.rowPaints < streamed / 2, qPrintable(QString::number(watch.rowPaints)));
        QVERIFY2(watch.barPaints <= watch.rowPaints,
                 qPrintable(QStringLiteral("%1 bar paints, %2 row paints").arg(watch.barPaints).arg(watch.rowPaints)));
        // Fitted to the widest row in the end.
        QHeaderView *header = view->header();
        for (int section = 0; section < 2; ++section)
            QCOMPARE(header->sectionSize(section),
                     qMax(static_cast<QAbstractItemView *>(view)->sizeHintForColumn(section), header->sectionSizeHint(section)));
        QCOMPARE(view->horizontalScrollBar()->maximum(), watch.expectedMaximum());
    }

    // While rows stream in, the columns are not fitted at each repaint:
    // only once the rows pause for the settle period, and then to the
    // widest row, as the table at rest.
    void fittedWhenArrivalsPause()
    {
        const auto restore = qScopeGuard([period = PaintPacer::period(), settle = SortedDeviceModel::filterSettlePeriod()] {
            PaintPacer::setPeriod(period);
            SortedDeviceModel::setFilterSettlePeriod(settle);
        });
        PaintPacer::setPeriod(40);
        SortedDeviceModel::setFilterSettlePeriod(150);
        FitTable table;
        QWidget &window = table.window;
        DeviceTreeView *view = table.view;
        PaintPacer *pacer = table.pacer;
        const auto addRow = [&table](int n) { table.addRow(n); };
        addRow(0);
        window.resize(320, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QHeaderView *header = view->header();
        const auto fitted = [&] {
            for (int section = 0; section < 2; ++section) {
                if (header->sectionSize(section)
                    != qMax(static_cast<QAbstractItemView *>(view)->sizeHintForColumn(section),
                            header->sectionSizeHint(section)))
                    return false;
            }
            return true;
        };
        QTRY_VERIFY(fitted());

        // Each resize comes a settle period after the last row at least.
        QElapsedTimer sinceRow;
        QList<qint64> resizedAfter;
        connect(header, &QHeaderView::sectionResized, this, [&] { resizedAfter << sinceRow.elapsed(); });
        for (int n = 1; n < 30; ++n) {
            // Started before the row: the fit's own clock starts within addRow.
            sinceRow.start();
            pacer->streaming();
            addRow(n);
            QTest::qWait(PaintPacer::period() / 2);
        }
        QTRY_VERIFY(!resizedAfter.isEmpty());
        for (const qint64 ms : qAsConst(resizedAfter))
            QVERIFY2(ms >= SortedDeviceModel::filterSettlePeriod(), qPrintable(QString::number(ms)));
        QTRY_VERIFY(fitted());
        QCOMPARE(view->horizontalScrollBar()->maximum(), qMax(0, header->length() - view->viewport()->width()));
    }
};

QTEST_MAIN(DeviceColumnFitTest)
#include "tst_devicecolumnfit.moc"
