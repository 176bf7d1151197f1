/*
 * Tests DeviceListHandOver on a bench made of a PaintPacer on a bare widget, a ConnectionOwner
 * holding an IdleConnection, and four counters bumped by the scope's callbacks. Each test fires a
 * burst of changed() and devicesArrived() calls and checks that nothing is handed on at once. It
 * then waits for the paced hand-over and compares the counters in the order views, dock, count,
 * arrivals. handOnDue() hands on a pending change immediately, and forget() drops one.
 */
#include "connectionowner.h"
#include "devicelisthandover.h"
#include "idleconnection.h"
#include "paintpacer.h"

#include <QSignalSpy>
#include <QTest>
#include <QWidget>

// The device-list hand-over apart from the window: one hand-over per burst,
// the dock and the arrivals only when they are due.
class DeviceListHandOverTest : public QObject
{
    Q_OBJECT

    struct Bench
    {
        QWidget window;
        PaintPacer pacer{&window};
        ConnectionOwner connections;
        int views = 0, docks = 0, counts = 0, arrivals = 0;
        // Declared after everything scope() points at, so those members are built before the
        // hand-over gets them.
        DeviceListHandOver handOver{scope()};

        // The bench starts connected; the "no connection" row drops this connection before the
        // burst.
        Bench() { connections.replace(new IdleConnection); }

        DeviceListHandOver::Scope scope()
        {
            DeviceListHandOver::Scope s;
            s.pacer = &pacer;
            s.connections = &connections;
            s.updateViews = [this] { ++views; };
            s.handOnToDock = [this](const QList<DeviceItem *> &) { ++docks; };
            s.showCount = [this](int) { ++counts; };
            s.showArrivals = [this] { ++arrivals; };
            return s;
        }
        QList<int> figures() const { return {views, docks, counts, arrivals}; }
    };

private slots:
    void burstsHandOnOnce_data()
    {
        QTest::addColumn<QList<int>>("calls"); // 0: changed, 1: changed with dock, 2: arrived
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QList<int>>("expected"); // views, dock, count, arrivals
        QTest::newRow("rows only") << QList<int>{0, 0, 0} << true << QList<int>{1, 0, 0, 0};
        QTest::newRow("dock once") << QList<int>{0, 1, 1, 0} << true << QList<int>{1, 1, 1, 0};
        // Two arrivals around a plain change give one of each, so an arrival alone is enough to
        // bring the dock and count along.
        QTest::newRow("arrivals once") << QList<int>{2, 0, 2} << true << QList<int>{1, 1, 1, 1};
        QTest::newRow("no connection") << QList<int>{2, 1} << false << QList<int>{1, 0, 0, 0};
    }
    void burstsHandOnOnce()
    {
        QFETCH(QList<int>, calls);
        QFETCH(bool, connected);
        QFETCH(QList<int>, expected);
        Bench bench;
        if (!connected)
            bench.connections.drop();
        for (int call : calls) {
            if (call == 2)
                bench.handOver.devicesArrived();
            else
                bench.handOver.changed(call == 1);
        }
        // Nothing runs synchronously; the hand-over waits for the event loop and the pacer.
        QCOMPARE(bench.figures(), (QList<int>{0, 0, 0, 0}));
        QTRY_COMPARE_WITH_TIMEOUT(bench.figures(), expected, 10000);
        // Nothing more follows the burst.
        QTest::qWait(2 * PaintPacer::longestHold());
        QCOMPARE(bench.figures(), expected);

        // A later change hands on again, without the arrivals already shown.
        bench.handOver.changed(true);
        // Hands on the pending change now, so the counters can be compared without waiting.
        bench.handOver.handOnDue();
        QCOMPARE(bench.figures()[0], expected[0] + 1);
        QCOMPARE(bench.figures()[3], expected[3]);
    }

    void forgottenListIsNotHandedOn()
    {
        Bench bench;
        bench.handOver.devicesArrived();
        // Clears the pending arrival before handOnDue() could hand it on.
        bench.handOver.forget();
        bench.handOver.handOnDue();
        QTest::qWait(2 * PaintPacer::longestHold());
        QCOMPARE(bench.figures(), (QList<int>{0, 0, 0, 0}));
        // The arrivals were forgotten too: the next dock hand-over shows only the count.
        bench.handOver.changed(true);
        QTRY_COMPARE_WITH_TIMEOUT(bench.figures(), (QList<int>{1, 1, 1, 0}), 10000);
    }
};

QTEST_MAIN(DeviceListHandOverTest)
#include "tst_devicelisthandover.moc"
