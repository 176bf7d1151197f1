// The window's paint pacer: repaints as Qt makes them until changes stream
// in; then at most one per period, the held-back one showing the latest state;
// and word of each repaint just before it, none for a repaint held back;
// the user's input answered at once.
#include "paintpacer.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QWidget>
#include <QtTest>

namespace {
// Paints the number it holds and remembers what it painted.
class Counter : public QWidget
{
public:
    using QWidget::QWidget;
    int value = 0;
    QList<int> painted;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).drawText(rect(), QString::number(value));
        painted << value;
    }
};
// A window with a counter in it, its pacer at a period of 300 ms, pacing
// to one repaint every `periods` periods.
struct PacedWindow
{
    explicit PacedWindow(int periods = 1) : pacer(new PaintPacer(&window, periods))
    {
        PaintPacer::setPeriod(300);
        counter->resize(80, 40);
    }
    ~PacedWindow() { PaintPacer::setPeriod(period); }
    const int period = PaintPacer::period();
    QWidget window;
    Counter *counter = new Counter(&window);
    PaintPacer *pacer;
};
// The rows of a test run at one and at two periods a repaint.
void addPeriods()
{
    QTest::addColumn<int>("periods");
    QTest::newRow("a repaint a period") << 1;
    QTest::newRow("a repaint every two periods") << 2;
}
} // namespace

class PaintPacerTest : public QObject
{
    Q_OBJECT
private slots:
    void pacesOnlyWhileStreaming()
    {
        PacedWindow paced;
        QWidget &window = paced.window;
        Counter *counter = paced.counter;
        PaintPacer *pacer = paced.pacer;
        // What the counter shows when the pacer tells of a repaint.
        QList<int> told;
        connect(pacer, &PaintPacer::aboutToPaint, this, [&] { told << counter->value; });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto change = [counter](int value) {
            counter->value = value;
            counter->update();
            QCoreApplication::processEvents();
        };

        // Without a stream, every change is painted on the next turn.
        counter->painted.clear();
        for (int value = 1; value <= 3; ++value)
            change(value);
        QCOMPARE(counter->painted, QList<int>({1, 2, 3}));

        // A stream: the first change after a quiet spell is painted at once,
        // the next ones together when the period is over.
        QTest::qWait(PaintPacer::period() + 50);
        pacer->streaming();
        QVERIFY(pacer->isPacing());
        for (int value = 10; value <= 15; ++value)
            change(value);
        QCOMPARE(counter->painted, QList<int>({1, 2, 3, 10}));
        QTRY_COMPARE(counter->painted, QList<int>({1, 2, 3, 10, 15}));
        QCOMPARE(told.mid(told.size() - 5), QList<int>({1, 2, 3, 10, 15}));

        // The stream over, changes are painted at once again.
        QTRY_VERIFY(!pacer->isPacing());
        change(20);
        change(21);
        QCOMPARE(counter->painted.mid(5), QList<int>({20, 21}));
        QCOMPARE(told.mid(told.size() - 2), QList<int>({20, 21}));
    }

    // Work held for the next repaint: at once outside a stream, else for two
    // of the window's repaint intervals, a running hold kept as it is.
    void holdsWorkForTheNextRepaint_data() { addPeriods(); }
    void holdsWorkForTheNextRepaint()
    {
        QFETCH(int, periods);
        QWidget window;
        PaintPacer pacer(&window, periods);
        QTimer timer;
        timer.setSingleShot(true);
        pacer.hold(timer);
        QVERIFY(timer.isActive());
        QCOMPARE(timer.interval(), 0);
        timer.stop();
        pacer.streaming();
        pacer.hold(timer);
        QCOMPARE(timer.interval(), periods * PaintPacer::longestHold());
        timer.start(7);
        pacer.hold(timer);
        QCOMPARE(timer.interval(), 7);
    }

    // Changes due for a repaint are told of just before the work for it; a
    // repaint asked for with nothing changed on screen comes paced like any
    // other.
    void changesDueJustBeforeEachRepaint_data() { addPeriods(); }
    void changesDueJustBeforeEachRepaint()
    {
        QFETCH(int, periods);
        PacedWindow paced(periods);
        QWidget &window = paced.window;
        Counter *counter = paced.counter;
        PaintPacer *pacer = paced.pacer;
        QStringList told;
        QElapsedTimer clock;
        clock.start();
        QList<qint64> paintedAt;
        connect(pacer, &PaintPacer::changesDue, this, [&] { told << QStringLiteral("due"); });
        connect(pacer, &PaintPacer::aboutToPaint, this, [&] {
            told << QStringLiteral("paint");
            paintedAt << clock.elapsed();
        });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(PaintPacer::period() + 50);
        const QStringList once{QStringLiteral("due"), QStringLiteral("paint")};

        told.clear();
        counter->update();
        QTRY_COMPARE(told, once);
        told.clear();
        pacer->requestRepaint();
        QTRY_COMPARE(told, once);

        // In a stream, the second request within the interval waits for its end.
        QTest::qWait(periods * PaintPacer::period() + 50);
        told.clear();
        pacer->streaming();
        pacer->requestRepaint();
        QTRY_COMPARE(told, once);
        pacer->requestRepaint();
        QTRY_COMPARE(told, once + once);
        const qint64 apart = paintedAt.last() - paintedAt.at(paintedAt.size() - 2);
        QVERIFY2(apart >= periods * PaintPacer::period() * 9 / 10, qPrintable(QString::number(apart)));
    }

    // Input in the window is answered on screen at once in a stream too: a
    // key pressed, a button clicked; the mouse only passing over is not
    // input, and input elsewhere is not the window's.
    void inputAnsweredAtOnce()
    {
        PacedWindow paced;
        PaintPacer::setPeriod(60000);
        QWidget &window = paced.window;
        Counter *counter = paced.counter;
        auto *edit = new QLineEdit(&window);
        edit->move(0, 50);
        QWidget elsewhere;
        auto *other = new QLineEdit(&elsewhere);
        window.show();
        elsewhere.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window) && QTest::qWaitForWindowExposed(&elsewhere));
        const auto held = [counter](int value) {
            counter->value = value;
            counter->update();
            QTest::qWait(30);
            return counter->painted.last() != value;
        };

        // The window painted when shown, within the period.
        paced.pacer->streaming();
        QVERIFY(held(1));
        QTest::mouseMove(edit);
        QTest::keyClick(other, Qt::Key_B);
        QVERIFY(held(2));
        QTest::keyClick(edit, Qt::Key_A);
        QTRY_COMPARE(counter->painted.last(), 2);
        QCOMPARE(edit->text(), QStringLiteral("a"));

        // A click with nothing held back: its repaint passes, the next change waits again.
        paced.pacer->streaming();
        QTest::mouseClick(edit, Qt::LeftButton);
        counter->value = 3;
        counter->update();
        QTRY_COMPARE(counter->painted.last(), 3);
        QVERIFY(held(4));
    }
};

QTEST_MAIN(PaintPacerTest)
#include "tst_paintpacer.moc"
