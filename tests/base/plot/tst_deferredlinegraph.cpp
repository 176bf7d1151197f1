// A graph that strokes heavy lines on a worker thread, on real offscreen
// plots beside a plain graph of the same data: the pixels once stroked, what
// replots show meanwhile, exports, and a graph removed while its stroke runs.
#include "deferredlinegraph.h"
#include "plotfixture.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

constexpr int PlotWidth = 800;
constexpr int PlotHeight = 600;

// Keys 0..100: flat at 0, with a dense band of +-40 over [35, 65] (a
// minimum and a maximum in every pixel column, as a long series gives).
QVector<QCPGraphData> bandData()
{
    QVector<QCPGraphData> data;
    const int count = 200000;
    data.reserve(count);
    for (int i = 0; i < count; ++i) {
        const double key = 100.0 * i / (count - 1);
        const bool band = key >= 35.0 && key <= 65.0;
        data.append(QCPGraphData(key, band ? (i % 2 ? 40.0 : -40.0) : 0.0));
    }
    return data;
}

// A light sine over keys 0..100.
QVector<QCPGraphData> waveData()
{
    QVector<QCPGraphData> data;
    for (int i = 0; i <= 1000; ++i)
        data.append(QCPGraphData(i / 10.0, 30.0 * std::sin(i / 50.0)));
    return data;
}

struct Plot
{
    std::unique_ptr<QCustomPlot> plot;
    QCPGraph *graph = nullptr;
};

// A shown plot over [0, 100] x [-50, 50] with one graph of `data`, drawn
// with a 3-pixel pen as the measurement viewer draws.
Plot makePlot(bool deferred, const QVector<QCPGraphData> &data, bool fastPolylines = true)
{
    Plot p;
    p.plot = std::make_unique<QCustomPlot>();
    p.plot->resize(PlotWidth, PlotHeight);
    p.plot->setPlottingHint(QCP::phFastPolylines, fastPolylines);
    p.plot->xAxis->setRange(0.0, 100.0);
    p.plot->yAxis->setRange(-50.0, 50.0);
    p.graph = deferred ? new DeferredLineGraph(p.plot->xAxis, p.plot->yAxis)
                       : new QCPGraph(p.plot->xAxis, p.plot->yAxis);
    p.graph->data()->set(data, true);
    p.graph->setPen(QPen(QColor(200, 30, 30), 3));
    p.plot->show();
    // Shown and laid out before the tests count replots.
    QCoreApplication::processEvents();
    return p;
}

QImage grabbed(QCustomPlot *plot)
{
    return plot->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// The largest difference of a colour channel, and the pixels that differ.
struct Difference
{
    int largest = 0;
    int pixels = 0;
};

Difference compare(const QImage &a, const QImage &b)
{
    Difference d;
    if (a.size() != b.size())
        return {256, -1};
    for (int y = 0; y < a.height(); ++y) {
        const QRgb *pa = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const QRgb *pb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int channel = std::max({std::abs(qRed(pa[x]) - qRed(pb[x])), std::abs(qGreen(pa[x]) - qGreen(pb[x])),
                                          std::abs(qBlue(pa[x]) - qBlue(pb[x]))});
            d.largest = std::max(d.largest, channel);
            d.pixels += channel > 0;
        }
    }
    return d;
}

// The leftmost column whose pixel at value 20 has a pen's colour (red or
// blue, not grey or black): where the band begins on screen.
int bandStart(const QImage &image, QCustomPlot *plot)
{
    const int y = qRound(plot->yAxis->coordToPixel(20.0));
    for (int x = 0; x < image.width(); ++x) {
        const QRgb pixel = image.pixel(x, y);
        if (std::max(qRed(pixel), qBlue(pixel)) > 150 && qGreen(pixel) < 100)
            return x;
    }
    return -1;
}

} // namespace

class tst_DeferredLineGraph : public QObject
{
    Q_OBJECT

private slots:
    void heavyLinesLookAsStrokedDirectly_data();
    void heavyLinesLookAsStrokedDirectly();
    void lightLinesAreStrokedAtOnce();
    void oldImageFollowsTheAxesUntilTheNewOne();
    void graphRemovedWhileItsStrokeRuns();
};

void tst_DeferredLineGraph::heavyLinesLookAsStrokedDirectly_data()
{
    QTest::addColumn<bool>("band");
    QTest::addColumn<bool>("fastPolylines");
    QTest::addColumn<bool>("antialiased");
    QTest::addColumn<bool>("selected");
    // The band is heavy as it is. The wave is light, so that its graph defers
    // every line here: QCustomPlot takes seconds to stroke the band as one
    // polyline, as it does without the fast-polyline hint and in exports.
    QTest::newRow("band, segments") << true << true << true << false;
    QTest::newRow("band, selected") << true << true << true << true;
    QTest::newRow("band, aliased") << true << true << false << false;
    QTest::newRow("wave, polylines") << false << false << true << false;
    QTest::newRow("wave, aliased polylines") << false << false << false << false;
    QTest::newRow("wave, selected") << false << true << true << true;
}

void tst_DeferredLineGraph::heavyLinesLookAsStrokedDirectly()
{
    QFETCH(bool, band);
    QFETCH(bool, fastPolylines);
    QFETCH(bool, antialiased);
    QFETCH(bool, selected);
    const QVector<QCPGraphData> data = band ? bandData() : waveData();
    Plot direct = makePlot(false, data, fastPolylines);
    Plot deferred = makePlot(true, data, fastPolylines);
    auto *graph = static_cast<DeferredLineGraph *>(deferred.graph);
    if (!band)
        graph->setDeferredArea(0.0);
    for (QCPGraph *g : {direct.graph, deferred.graph}) {
        g->setAntialiased(antialiased);
        g->selectionDecorator()->setPen(QPen(QColor(30, 30, 200), 4));
        if (selected)
            g->setSelection(QCPDataSelection(g->data()->dataRange()));
    }
    direct.plot->replot();
    deferred.plot->replot();

    // Stroked on a worker: the first frame has no line yet.
    QVERIFY(graph->isStrokePending());
    const QImage blank = grabbed(deferred.plot.get());
    QVERIFY(waitForStrokes(graph, deferred.plot.get()));

    const QImage expected = grabbed(direct.plot.get());
    QVERIFY(compare(blank, expected).pixels > 1000);
    const Difference d = compare(grabbed(deferred.plot.get()), expected);
    // Blending through an image rounds once more: at most one step, on few pixels.
    QVERIFY2(d.largest <= 1, qPrintable(QString::number(d.largest)));
    QVERIFY2(d.pixels < 200, qPrintable(QString::number(d.pixels)));

    // An export strokes directly, whatever the screen shows.
    if (!band)
        QCOMPARE(deferred.plot->toPixmap().toImage(), direct.plot->toPixmap().toImage());
}

void tst_DeferredLineGraph::lightLinesAreStrokedAtOnce()
{
    const QVector<QCPGraphData> data = waveData();
    Plot direct = makePlot(false, data);
    Plot deferred = makePlot(true, data);
    direct.plot->replot();
    deferred.plot->replot();
    QVERIFY(!static_cast<DeferredLineGraph *>(deferred.graph)->isStrokePending());
    QCOMPARE(grabbed(deferred.plot.get()), grabbed(direct.plot.get()));
}

void tst_DeferredLineGraph::oldImageFollowsTheAxesUntilTheNewOne()
{
    Plot p = makePlot(true, bandData());
    auto *graph = static_cast<DeferredLineGraph *>(p.graph);
    QCustomPlot *plot = p.plot.get();
    plot->replot();
    QVERIFY(waitForStrokes(graph, plot));
    QCOMPARE(bandStart(grabbed(plot), plot), qRound(plot->xAxis->coordToPixel(35.0)));

    // Panned, then zoomed in while the first new stroke still runs: the old
    // image stands where the band now is, and the last lines are stroked next.
    plot->xAxis->setRange(10.0, 110.0);
    plot->replot();
    QVERIFY(graph->isStrokePending());
    plot->xAxis->setRange(20.0, 80.0);
    plot->replot();
    const int expected = qRound(plot->xAxis->coordToPixel(35.0));
    QVERIFY(graph->isStrokePending());
    QVERIFY(qAbs(bandStart(grabbed(plot), plot) - expected) <= 2);

    QVERIFY(waitForStrokes(graph, plot));
    const QImage shown = grabbed(plot);
    QVERIFY(qAbs(bandStart(shown, plot) - expected) <= 1);
    Plot direct = makePlot(false, bandData());
    direct.plot->xAxis->setRange(20.0, 80.0);
    direct.plot->replot();
    QVERIFY(compare(shown, grabbed(direct.plot.get())).largest <= 1);
}

void tst_DeferredLineGraph::graphRemovedWhileItsStrokeRuns()
{
    Plot p = makePlot(true, bandData());
    QCustomPlot *plot = p.plot.get();
    plot->replot();
    QVERIFY(static_cast<DeferredLineGraph *>(p.graph)->isStrokePending());
    QSignalSpy replotted(plot, &QCustomPlot::afterReplot);
    QVERIFY(plot->removeGraph(p.graph));
    // The stroke ends on the worker and posts nothing to the graph gone.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(replotted.count(), 0);
    plot->replot();
    QCOMPARE(plot->graphCount(), 0);
}

QTEST_MAIN(tst_DeferredLineGraph)
#include "tst_deferredlinegraph.moc"
