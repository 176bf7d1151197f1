#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QWidget;

// Paces the repaints of a top-level window while a stream of changes flows
// into it. Qt paints a window once per turn of the event loop in which
// anything in it changed, so rows arriving one by one, each in its own turn,
// repaint the whole view for every one of them. After streaming() the window
// paints at most once per period for a while: changes made within the period
// after a repaint are painted together when the period is over. A key or a
// mouse button pressed in the window, or its wheel turned, is answered on
// screen at once all the same. Otherwise, and for exposed parts of the
// window, painting is as Qt does it.
//
// A window whose rows stream in steadily for minutes, each repaint costing
// much besides the rows (scrolling, laying out, both scroll bars), can be
// paced to once every few periods.
//
// aboutToPaint() comes just before the window paints what changed (not for
// a paint held back), so work held for the next repaint can be done then
// and be painted with it; changesDue() comes just before it, for changes
// held back until then (rows that arrived), so that work sees them.
class PaintPacer : public QObject
{
    Q_OBJECT
public:
    // While pacing, `window` paints at most once every `periods` periods.
    explicit PaintPacer(QWidget *window, int periods = 1);

    // Changes are streaming in: pace the repaints for the next half second.
    void streaming();
    bool isPacing() const;

    // 200 ms between repaints while pacing.
    static int period();
    static void setPeriod(int ms);
    // The longest work held for the next repaint waits: two periods.
    static int longestHold();
    // Starts `timer` for work a change calls for: at once when the window is
    // not pacing, else (unless it runs already) for two of the window's
    // repaint intervals (longestHold() at one period a repaint); whoever
    // started it does the work on aboutToPaint() if the timer still runs.
    void hold(QTimer &timer) const;
    // A change held for the next repaint that nothing on screen asks to be
    // painted: asks for that repaint, paced like any other.
    void requestRepaint();

signals:
    void changesDue();
    void aboutToPaint();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The repaint about to come, and its time.
    void announceRepaint();
    void paintHeldBack();
    // The user's input in the window (a key, a button, the wheel): the
    // repaint that shows its effect is not held back.
    void inputArrived(QObject *receiver, QEvent *event);
    // The least time between two repaints while pacing.
    int interval() const;

    QWidget *m_window;
    int m_periods;
    QElapsedTimer m_clock;
    qint64 m_pacingUntilMs = -1;
    qint64 m_paintedMs = -1;
    QTimer m_due;
    bool m_releasing = false;
    // Input arrived since the last repaint: the next one goes out at once.
    bool m_inputPending = false;
};
