// The scroll bar that keeps its pictures: what it puts on the window, painted
// straight, from its picture or with its slider over its track's picture, is
// what a plain scroll bar puts there, after each change of its look; a bar
// under the mouse is painted as Qt paints it.
#include "cachedscrollbar.h"

#include <QScreen>
#include <QStyleFactory>
#include <QtTest>

#include <functional>
#include <memory>

namespace {
// A window holding one bar, the cached one or a plain one.
struct Sample
{
    explicit Sample(QScrollBar *scrollBar) : bar(scrollBar)
    {
        bar->setParent(&window);
        bar->setRange(0, 400);
        bar->setPageStep(120);
        bar->setValue(35);
        window.resize(260, 260);
        bar->setGeometry(10, 10, 18, 230);
    }

    // What the window shows: its backing store as the repaints left it.
    QImage shown()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        return window.screen()->grabWindow(window.winId()).toImage();
    }

    QWidget window;
    QScrollBar *bar;
};

class PaintCounter : public QObject
{
public:
    explicit PaintCounter(int *paints) : m_paints(paints) {}
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++*m_paints;
        return false;
    }

private:
    int *m_paints;
};

using Change = std::function<void(QScrollBar *bar, QStyle *other)>;
} // namespace

Q_DECLARE_METATYPE(Change)

class CachedScrollBarTest : public QObject
{
    Q_OBJECT
private slots:
    void showsWhatAPlainBarShows_data()
    {
        QTest::addColumn<Change>("change");
        QTest::newRow("same look") << Change([](QScrollBar *, QStyle *) {});
        QTest::newRow("value") << Change([](QScrollBar *bar, QStyle *) { bar->setValue(300); });
        QTest::newRow("range") << Change([](QScrollBar *bar, QStyle *) { bar->setRange(0, 4000); });
        QTest::newRow("page step") << Change([](QScrollBar *bar, QStyle *) { bar->setPageStep(20); });
        QTest::newRow("at the end") << Change([](QScrollBar *bar, QStyle *) { bar->setValue(bar->maximum()); });
        // A slider that moves and grows over one track, as rows stream in.
        QTest::newRow("slider moves twice") << Change([](QScrollBar *bar, QStyle *) {
            bar->setValue(100);
            bar->repaint();
            bar->setRange(0, 900);
            bar->repaint();
            bar->setValue(250);
        });
        QTest::newRow("from the end back") << Change([](QScrollBar *bar, QStyle *) {
            bar->setValue(bar->maximum());
            bar->repaint();
            bar->setValue(3);
        });
        QTest::newRow("no range") << Change([](QScrollBar *bar, QStyle *) { bar->setRange(0, 0); });
        QTest::newRow("inverted") << Change([](QScrollBar *bar, QStyle *) { bar->setInvertedAppearance(true); });
        QTest::newRow("disabled") << Change([](QScrollBar *bar, QStyle *) { bar->setEnabled(false); });
        QTest::newRow("horizontal") << Change([](QScrollBar *bar, QStyle *) {
            bar->setOrientation(Qt::Horizontal);
            bar->setGeometry(10, 10, 230, 18);
        });
        QTest::newRow("right to left") << Change([](QScrollBar *bar, QStyle *) {
            bar->setOrientation(Qt::Horizontal);
            bar->setGeometry(10, 10, 230, 18);
            bar->setLayoutDirection(Qt::RightToLeft);
        });
        QTest::newRow("longer") << Change([](QScrollBar *bar, QStyle *) { bar->resize(18, 120); });
        QTest::newRow("palette") << Change([](QScrollBar *bar, QStyle *) {
            QPalette palette = bar->palette();
            palette.setColor(QPalette::Button, Qt::darkCyan);
            palette.setColor(QPalette::Window, Qt::yellow);
            bar->setPalette(palette);
        });
        QTest::newRow("other style") << Change([](QScrollBar *bar, QStyle *other) { bar->setStyle(other); });
        QTest::newRow("mouse over the slider") << Change([](QScrollBar *bar, QStyle *) {
            QTest::mouseMove(bar, QPoint(9, 60));
            if (!QTest::qWaitFor([bar] { return bar->underMouse(); }, 2000))
                qWarning("the mouse did not reach the bar");
        });
        QTest::newRow("style sheet") << Change([](QScrollBar *bar, QStyle *) {
            bar->setStyleSheet(QStringLiteral("QScrollBar { background: #c0e0ff; width: 14px; }"));
        });
    }

    // Each change as the first and as the second paint of the new look (the
    // second from the picture), against a plain bar changed alike. One bar is
    // changed and looked at after the other: the mouse is over one at a time.
    void showsWhatAPlainBarShows()
    {
        QFETCH(Change, change);
        std::unique_ptr<QStyle> other(QStyleFactory::create(QStringLiteral("Windows")));
        QVERIFY(other);
        Sample cached(new CachedScrollBar(Qt::Vertical));
        Sample plain(new QScrollBar(Qt::Vertical));
        QList<QImage> shown[2];
        int n = 0;
        for (Sample *sample : {&cached, &plain}) {
            QList<QImage> &images = shown[n++];
            sample->window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&sample->window));
            // The mouse away from the bar.
            QTest::mouseMove(&sample->window, QPoint(200, 200));
            QVERIFY(QTest::qWaitFor([sample] { return !sample->bar->underMouse(); }, 2000));
            // The start look painted twice: its picture is made.
            sample->bar->update();
            sample->shown();
            sample->bar->update();
            images << sample->shown();
            change(sample->bar, other.get());
            images << sample->shown();
            sample->bar->update();
            images << sample->shown();
            // Part of the bar repainted from the picture.
            sample->bar->update(QRect(2, 3, 9, 40));
            images << sample->shown();
            sample->window.hide();
        }
        for (int i = 0; i < shown[0].size(); ++i)
            QVERIFY2(shown[0].at(i) == shown[1].at(i), qPrintable(QStringLiteral("image %1").arg(i)));
    }

    // Rows streaming in grow the range a step at a time: a step that leaves
    // the slider on its pixels paints nothing, the first that moves it paints
    // the bar, and the window shows what a plain bar shows.
    void repaintsOnlyWhereTheSliderMoves()
    {
        for (const bool toValue : {false, true}) {
            Sample cached(new CachedScrollBar(Qt::Vertical));
            Sample plain(new QScrollBar(Qt::Vertical));
            // The cached bar's window shown last stays active.
            for (Sample *sample : {&plain, &cached}) {
                sample->window.show();
                QVERIFY(QTest::qWaitForWindowExposed(&sample->window));
                QTest::mouseMove(&sample->window, QPoint(200, 200));
                QVERIFY(QTest::qWaitFor([sample] { return !sample->bar->underMouse(); }, 2000));
                sample->shown();
            }
            int paints = 0;
            PaintCounter counter(&paints);
            cached.bar->installEventFilter(&counter);
            const auto slider = [](QScrollBar *bar) {
                QStyleOptionSlider option;
                option.initFrom(bar);
                option.orientation = bar->orientation();
                option.minimum = bar->minimum();
                option.maximum = bar->maximum();
                option.sliderPosition = option.sliderValue = bar->value();
                option.singleStep = bar->singleStep();
                option.pageStep = bar->pageStep();
                return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
            };
            const QRect first = slider(plain.bar);
            int steps = 0;
            for (; steps < 400 && slider(plain.bar) == first; ++steps) {
                for (Sample *sample : {&cached, &plain}) {
                    if (toValue)
                        sample->bar->setValue(sample->bar->value() + 1);
                    else
                        sample->bar->setMaximum(sample->bar->maximum() + 1);
                }
                if (slider(plain.bar) == first) {
                    QVERIFY(cached.shown() == plain.shown());
                    QVERIFY2(paints == 0, qPrintable(QStringLiteral("%1 %2 %3").arg(toValue).arg(steps).arg(paints)));
                }
            }
            QVERIFY2(steps > 1 && steps < 400, qPrintable(QString::number(steps)));
            QVERIFY(cached.shown() == plain.shown());
            QCOMPARE(paints, 1);
        }
    }
};

QTEST_MAIN(CachedScrollBarTest)
#include "tst_cachedscrollbar.moc"
