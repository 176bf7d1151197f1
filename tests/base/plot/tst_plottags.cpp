// Tags on a real offscreen plot without a window around it: pairs and their
// span and difference labels, dragging up to a break in a line, removal,
// labels kept apart, and the mouse grab.
#include "plotfixture.h"
#include "plottags.h"

#include <QtTest>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace {

constexpr double Key0 = 1700000000.0;
const QColor Grey(150, 150, 150);

QRectF rectOf(const QCPItemText *label)
{
    return QRectF(label->topLeft->pixelPosition(), label->bottomRight->pixelPosition()).normalized();
}

// A shown 1000 x 600 plot over [Key0, Key0 + 300], left axis [-100, -40],
// right axis [0, 1000], dragging and zooming as a viewer plot.
std::unique_ptr<QCustomPlot> makePlot()
{
    auto plot = std::make_unique<QCustomPlot>();
    plot->resize(1000, 600);
    plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    plot->xAxis->setRange(Key0, Key0 + 300.0);
    plot->yAxis->setRange(-100.0, -40.0);
    plot->yAxis2->setVisible(true);
    plot->yAxis2->setRange(0.0, 1000.0);
    plot->show();
    return plot;
}

// One point a second over [Key0, Key0 + 300].
QCPGraph *series(QCustomPlot *plot, QCPAxis *valueAxis, const QColor &colour,
                 const std::function<double(int)> &value)
{
    QCPGraph *graph = plot->addGraph(plot->xAxis, valueAxis);
    graph->setPen(QPen(colour, 3));
    QVector<double> keys, values;
    for (int i = 0; i <= 300; ++i) {
        keys << Key0 + i;
        values << value(i);
    }
    graph->setData(keys, values, true);
    return graph;
}

QMouseEvent pressAt(const QPoint &pos)
{
    return QMouseEvent(QEvent::MouseButtonPress, QPointF(pos), QPointF(pos), Qt::LeftButton, Qt::LeftButton,
                       Qt::NoModifier);
}

QPoint pixelOfTag(QCustomPlot *plot, QCPItemTracer *tag)
{
    plot->replot();
    return tag->position->pixelPosition().toPoint();
}

} // namespace

class PlotTagsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QCustomPlot> m_plot;
    QCPGraph *m_steps = nullptr;  // -90, 5 up every 30 s, left
    QCPGraph *m_broken = nullptr; // -50, no value at 30 s, left
    QCPGraph *m_right = nullptr;  // 500, right

private slots:
    void init()
    {
        m_plot = makePlot();
        m_steps = series(m_plot.get(), m_plot->yAxis, Qt::blue, [](int i) { return -90.0 + 5 * (i / 30); });
        m_broken = series(m_plot.get(), m_plot->yAxis, Qt::red, [](int i) {
            return i == 30 ? std::numeric_limits<double>::quiet_NaN() : -50.0;
        });
        m_right = series(m_plot.get(), m_plot->yAxis2, Qt::green, [](int) { return 500.0; });
        m_plot->replot();
    }
    void cleanup() { m_plot.reset(); }

    // A lone tag shows its time and value in grey; its partner turns the
    // labels into the span and the difference in its own colour. Two pairs
    // at most; removing a tag moves its pair's labels to the partner, and a
    // lone tag takes its labels along.
    void pairsShowSpanAndDifference()
    {
        PlotTags tags(m_plot.get());
        const int bare = m_plot->itemCount();

        QCPItemTracer *first = tags.add(m_steps, Key0 + 100);
        QVERIFY(first);
        QCOMPARE(tags.grabbed(), first);
        QCOMPARE(first->pen().color(), QColor::fromHsv(60, 255, 255)); // blue turned half round
        QCOMPARE(first->layer()->name(), QStringLiteral("overlay"));
        QCOMPARE(tags.timeLabels().size(), 1);
        QCOMPARE(tags.valueLabels().size(), 1);
        QCPItemText *time = tags.timeLabels().first();
        QCPItemText *value = tags.valueLabels().first();
        QCOMPARE(time->text(), zoneTime(Key0 + 100, QStringLiteral("hh:mm:ss.zzz")));
        QCOMPARE(value->text(), QStringLiteral("-75.00"));
        QCOMPARE(value->positionAlignment(), Qt::AlignLeft | Qt::AlignVCenter);
        for (QObject *item : {static_cast<QObject *>(first), static_cast<QObject *>(time), static_cast<QObject *>(value)})
            QCOMPARE(item->property("paired").toInt(), -1);
        QCOMPARE(time->brush().color(), Grey);

        QCPItemTracer *second = tags.add(m_steps, Key0 + 250);
        QVERIFY(second);
        QCOMPARE(time->text(), QStringLiteral("00:02:30.000"));
        QCOMPARE(value->text(), QStringLiteral("25"));
        QCOMPARE(time->position->key(), Key0 + 250);
        QCOMPARE(value->position->value(), -50.0);
        for (QObject *item : {static_cast<QObject *>(first), static_cast<QObject *>(second),
                              static_cast<QObject *>(time), static_cast<QObject *>(value)})
            QCOMPARE(item->property("paired").toInt(), 1);
        QCOMPARE(time->brush().color(), second->pen().color());

        // Dragging either end rewrites the span and the difference.
        tags.drag(first, Key0 + 50);
        QCOMPARE(first->graphKey(), Key0 + 50);
        QCOMPARE(time->text(), QStringLiteral("00:03:20.000"));
        QCOMPARE(value->text(), QStringLiteral("-35"));

        // The second pair on the right axis: its value label at the right edge.
        QCPItemTracer *third = tags.add(m_right, Key0 + 200);
        QCOMPARE(tags.valueLabels().last()->positionAlignment(), Qt::AlignRight | Qt::AlignVCenter);
        QCOMPARE(tags.valueLabels().last()->text(), QStringLiteral("500.00"));
        QCPItemTracer *fourth = tags.add(m_right, Key0 + 290);
        QCOMPARE(third->property("paired").toInt(), 2);
        QCOMPARE(fourth->property("paired").toInt(), 2);
        QCOMPARE(tags.timeLabels().last()->text(), QStringLiteral("00:01:30.000"));
        QCOMPARE(tags.valueLabels().last()->text(), QStringLiteral("0"));
        const int four = m_plot->itemCount();
        QCOMPARE(four, bare + 8);
        QVERIFY(!tags.add(m_steps, Key0 + 10));
        QCOMPARE(tags.count(), PlotTags::MaxTags);
        QCOMPARE(m_plot->itemCount(), four);

        // The partner keeps the labels, back to its own time and value.
        tags.remove(second);
        QCOMPARE(m_plot->itemCount(), four - 1);
        QCOMPARE(first->property("paired").toInt(), -1);
        QCOMPARE(time->property("paired").toInt(), -1);
        QCOMPARE(time->text(), zoneTime(Key0 + 50, QStringLiteral("hh:mm:ss.zzz")));
        QCOMPARE(time->position->key(), Key0 + 50);
        QCOMPARE(value->text(), QStringLiteral("-85"));
        QCOMPARE(value->brush().color(), Grey);
        // A lone tag goes with its labels.
        tags.remove(first);
        QCOMPARE(m_plot->itemCount(), four - 4);
        QVERIFY(!m_plot->hasItem(time) && !m_plot->hasItem(value));

        tags.removeAll();
        QCOMPARE(tags.count(), 0);
        QVERIFY(tags.timeLabels().isEmpty() && tags.valueLabels().isEmpty());
        QCOMPARE(m_plot->itemCount(), bare);
    }

    // After a removal a new tag pairs with the lone one, under a number of
    // its own, and each tag moves only its own labels: with the other pair
    // still there, and with a second lone tag left beside it.
    void pairsAfterARemoval()
    {
        PlotTags tags(m_plot.get());
        const auto span = [](int seconds) { return formatDuration(qint64(seconds) * 1000); };
        const auto timeText = [](int seconds) { return zoneTime(Key0 + seconds, QStringLiteral("hh:mm:ss.zzz")); };
        // The texts of the time labels, in order.
        const auto times = [&tags] {
            QStringList texts;
            for (QCPItemText *label : tags.timeLabels())
                texts << label->text();
            texts.sort();
            return texts;
        };
        const auto sorted = [](QStringList texts) {
            texts.sort();
            return texts;
        };

        // Two pairs; the first loses a tag and a new one joins its partner.
        QCPItemTracer *a = tags.add(m_steps, Key0 + 10);
        QCPItemTracer *b = tags.add(m_steps, Key0 + 20);
        QCPItemTracer *c = tags.add(m_steps, Key0 + 40);
        QCPItemTracer *d = tags.add(m_steps, Key0 + 60);
        tags.remove(a);
        QCPItemTracer *e = tags.add(m_steps, Key0 + 30);
        QVERIFY(e);
        QCOMPARE(b->property("paired"), e->property("paired"));
        QCOMPARE(c->property("paired"), d->property("paired"));
        QVERIFY(b->property("paired") != c->property("paired"));
        QVERIFY(b->property("paired").toInt() > 0);
        QCOMPARE(times(), sorted({span(10), span(20)}));
        tags.drag(e, Key0 + 35);
        QCOMPARE(times(), sorted({span(15), span(20)}));
        tags.drag(d, Key0 + 70);
        QCOMPARE(times(), sorted({span(15), span(30)}));
        tags.removeAll();

        // A pair and a lone tag; the pair loses a tag: two lone tags, each
        // with its own labels, and the next tag pairs with one of them.
        a = tags.add(m_steps, Key0 + 10);
        b = tags.add(m_steps, Key0 + 20);
        c = tags.add(m_steps, Key0 + 40);
        tags.remove(a);
        QCOMPARE(b->property("paired").toInt(), -1);
        QCOMPARE(c->property("paired").toInt(), -1);
        QCOMPARE(times(), sorted({timeText(20), timeText(40)}));
        tags.drag(b, Key0 + 25);
        QCOMPARE(times(), sorted({timeText(25), timeText(40)}));
        tags.drag(c, Key0 + 45);
        QCOMPARE(times(), sorted({timeText(25), timeText(45)}));
        d = tags.add(m_steps, Key0 + 50);
        QCOMPARE(tags.valueLabels().size(), 2);
        QCOMPARE(b->property("paired"), d->property("paired"));
        QCOMPARE(c->property("paired").toInt(), -1);
        QCOMPARE(times(), sorted({span(25), timeText(45)}));
        // The lone tag goes with its own labels only.
        tags.remove(c);
        QCOMPARE(times(), QStringList{span(25)});
        QCOMPARE(tags.valueLabels().size(), 1);
    }

    // A tag reads the point at its key; between points, the one before; a
    // tag before the first point reads the first, one after the last the last.
    void valueAtTheKey_data()
    {
        QTest::addColumn<double>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("on a point, the first of a step") << Key0 + 90 << "-75.00";
        QTest::newRow("on a point, the last of a step") << Key0 + 89 << "-80.00";
        QTest::newRow("between two points") << Key0 + 89.5 << "-80.00";
        QTest::newRow("before the first point") << Key0 - 5 << "-90.00";
        QTest::newRow("after the last point") << Key0 + 400 << "-40.00";
    }
    void valueAtTheKey()
    {
        QFETCH(double, key);
        QFETCH(QString, text);
        PlotTags tags(m_plot.get());
        QCPItemTracer *tag = tags.add(m_steps, Key0 + 150);
        QCOMPARE(PlotTags::valueAt(m_steps, key), text.toDouble());
        QCPItemTracer *other = tags.add(m_steps, key);
        // The difference from -65 at the first tag, then the lone tag's value.
        QCOMPARE(tags.valueLabels().first()->text(), QString::number(text.toDouble() + 65.0, 'g', 6));
        tags.remove(tag);
        QCOMPARE(tags.valueLabels().first()->text(), QString::number(text.toDouble(), 'g', 6));
        tags.drag(other, Key0 + 10);
        tags.drag(other, key);
        QCOMPARE(tags.valueLabels().first()->text(), QString::number(text.toDouble(), 'g', 6));
        QCOMPARE(PlotTags::valueAt(nullptr, key), std::numeric_limits<double>::quiet_NaN());
    }

    // A drag never puts a tag onto or beside a point without a value: the
    // tag and its labels stay where they were.
    void dragStopsBeforeBreak()
    {
        PlotTags tags(m_plot.get());
        QCPItemTracer *tag = tags.add(m_broken, Key0 + 20);
        tags.drag(tag, Key0 + 25);
        QCOMPARE(tag->graphKey(), Key0 + 25);
        for (const double refused : {29.0, 30.0, 31.0, 30.4}) {
            tags.drag(tag, Key0 + refused);
            QCOMPARE(tag->graphKey(), Key0 + 25);
            QCOMPARE(tags.timeLabels().first()->text(), zoneTime(Key0 + 25, QStringLiteral("hh:mm:ss.zzz")));
        }
        // A tag whose graph has left the plot stays put.
        tags.forgetGraph(m_broken);
        m_plot->removeGraph(m_broken);
        QCOMPARE(tag->graph(), nullptr);
        tags.drag(tag, Key0 + 10);
        QCOMPARE(tag->graphKey(), Key0 + 25);
        m_plot->replot();
    }

    // Two pairs wherever they stand: after each layout of the plot their
    // time and value labels never cover each other, also once the time axis
    // is zoomed out to a day, and each stays with its tag (time labels at a
    // tag's key, value labels at a tag's value). Labels that are apart keep
    // their own row and edge.
    void labelsKeepApart_data()
    {
        QTest::addColumn<QList<int>>("seconds");
        QTest::addColumn<QList<int>>("graphs");
        QTest::addColumn<bool>("apart");
        QTest::newRow("one graph, same places") << QList<int>{10, 20, 10, 20} << QList<int>{0, 0, 0, 0} << false;
        QTest::newRow("one graph, a second later") << QList<int>{10, 20, 11, 21} << QList<int>{0, 0, 0, 0} << false;
        QTest::newRow("two graphs, same value") << QList<int>{10, 40, 12, 42} << QList<int>{1, 1, 1, 1} << false;
        QTest::newRow("both axes, same places") << QList<int>{10, 20, 10, 20} << QList<int>{0, 0, 2, 2} << false;
        QTest::newRow("far apart") << QList<int>{5, 15, 200, 280} << QList<int>{0, 0, 1, 1} << true;
    }
    void labelsKeepApart()
    {
        QFETCH(QList<int>, seconds);
        QFETCH(QList<int>, graphs);
        QFETCH(bool, apart);
        PlotTags tags(m_plot.get());
        for (int i = 0; i < 4; ++i)
            QVERIFY(tags.add(m_plot->graph(graphs.at(i)), Key0 + seconds.at(i)));
        for (const double span : {310.0, 86400.0}) {
            m_plot->xAxis->setRange(Key0 + 150.0 - span / 2, Key0 + 150.0 + span / 2);
            m_plot->replot();
            const QList<QCPItemText *> all = tags.timeLabels() + tags.valueLabels();
            QCOMPARE(all.size(), 4);
            for (int a = 0; a < all.size(); ++a) {
                QVERIFY(QRectF(m_plot->rect()).contains(rectOf(all.at(a))));
                for (int b = a + 1; b < all.size(); ++b)
                    QVERIFY2(!rectOf(all.at(a)).intersects(rectOf(all.at(b))),
                             qPrintable(QStringLiteral("%1 covers %2 at a span of %3 s")
                                            .arg(all.at(a)->text(), all.at(b)->text()).arg(span)));
            }
            const QList<QCPItemTracer *> list = tags.tags();
            for (QCPItemText *label : tags.timeLabels())
                QVERIFY(std::any_of(list.begin(), list.end(), [label](QCPItemTracer *tag) {
                    return tag->graphKey() == label->position->key();
                }));
            for (QCPItemText *label : tags.valueLabels())
                QVERIFY(std::any_of(list.begin(), list.end(), [label](QCPItemTracer *tag) {
                    return tag->position->valueAxis() == label->position->valueAxis()
                           && std::abs(tag->position->value() - label->position->value()) <= 0.2;
                }));
            if (apart && span < 1000.0) {
                QCOMPARE(rectOf(tags.timeLabels().at(0)).bottom(), rectOf(tags.timeLabels().at(1)).bottom());
                QCOMPARE(rectOf(tags.valueLabels().at(0)).left(), rectOf(tags.valueLabels().at(1)).left());
            }
        }
    }

    // The press on a tag grabs it and holds the plot's range dragging off
    // until the release; moves drag it meanwhile. A press beside it grabs
    // nothing. A right double click on a tag removes it.
    void mouseGrabsAndRemoves()
    {
        PlotTags tags(m_plot.get());
        QCPItemTracer *tag = tags.add(m_steps, Key0 + 100);
        tags.release();
        QVERIFY(m_plot->interactions().testFlag(QCP::iRangeDrag));
        tags.dragGrabbed(Key0 + 120);
        QCOMPARE(tag->graphKey(), Key0 + 100);

        QMouseEvent beside = pressAt(mouseFor(pixelOfTag(m_plot.get(), tag) + QPoint(60, 0)));
        QCOMPARE(tags.grabAt(&beside), nullptr);
        QVERIFY(m_plot->interactions().testFlag(QCP::iRangeDrag));

        QMouseEvent on = pressAt(mouseFor(pixelOfTag(m_plot.get(), tag)));
        QCOMPARE(tags.grabAt(&on), tag);
        QVERIFY(!m_plot->interactions().testFlag(QCP::iRangeDrag));
        tags.dragGrabbed(Key0 + 120);
        QCOMPARE(tag->graphKey(), Key0 + 120);
        tags.release();
        QCOMPARE(tags.grabbed(), nullptr);
        QVERIFY(m_plot->interactions().testFlag(QCP::iRangeDrag));

        QVERIFY(!tags.removeAt(&beside));
        QMouseEvent again = pressAt(mouseFor(pixelOfTag(m_plot.get(), tag)));
        QVERIFY(tags.removeAt(&again));
        QCOMPARE(tags.count(), 0);
        QVERIFY(tags.timeLabels().isEmpty());
    }
};

QTEST_MAIN(PlotTagsTest)
#include "tst_plottags.moc"
