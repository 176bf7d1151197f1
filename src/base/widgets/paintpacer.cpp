#include "paintpacer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

#include <functional>

namespace {
// Hands the pacer the input events of the whole program (they go to the
// widget under the mouse or in focus, not to the window).
class InputWatch : public QObject
{
public:
    InputWatch(QObject *parent, std::function<void(QObject *, QEvent *)> input)
        : QObject(parent), m_input(std::move(input))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
            m_input(watched, event);
            break;
        default:
            break;
        }
        return false;
    }

private:
    std::function<void(QObject *, QEvent *)> m_input;
};

// Rows streaming into a view five times a second read as live; each repaint
// lays out, fits and paints the whole view.
int s_periodMs = 200;
constexpr int PacingSpanMs = 500;
} // namespace

PaintPacer::PaintPacer(QWidget *window) : QObject(window), m_window(window)
{
    m_clock.start();
    m_due.setSingleShot(true);
    connect(&m_due, &QTimer::timeout, this, &PaintPacer::paintHeldBack);
    window->installEventFilter(this);
    new InputWatch(this, [this](QObject *receiver, QEvent *event) { inputArrived(receiver, event); });
}

void PaintPacer::inputArrived(QObject *receiver, QEvent *event)
{
    if (!isPacing() || !receiver->isWidgetType() || static_cast<QWidget *>(receiver)->window() != m_window)
        return;
    if (event->type() == QEvent::MouseMove && static_cast<QMouseEvent *>(event)->buttons() == Qt::NoButton)
        return;
    m_inputPending = true;
    // A repaint held back comes as soon as the input is handled.
    if (m_due.isActive())
        m_due.start(0);
}

int PaintPacer::period()
{
    return s_periodMs;
}

int PaintPacer::longestHold()
{
    return 2 * s_periodMs;
}

void PaintPacer::hold(QTimer &timer) const
{
    if (!isPacing())
        timer.start(0);
    else if (!timer.isActive())
        timer.start(longestHold());
}

void PaintPacer::requestRepaint()
{
    // With nothing marked for repainting the window paints nothing, but the
    // request passes here like any other.
    QCoreApplication::postEvent(m_window, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
}

void PaintPacer::setPeriod(int ms)
{
    s_periodMs = qMax(0, ms);
}

void PaintPacer::streaming()
{
    m_pacingUntilMs = m_clock.elapsed() + PacingSpanMs;
}

bool PaintPacer::isPacing() const
{
    return m_clock.elapsed() < m_pacingUntilMs;
}

bool PaintPacer::eventFilter(QObject *watched, QEvent *event)
{
    // An update request makes the window paint what changed since its last one.
    if (watched != m_window || event->type() != QEvent::UpdateRequest || m_releasing)
        return false;
    const qint64 now = m_clock.elapsed();
    const qint64 sincePaint = m_paintedMs < 0 ? s_periodMs : now - m_paintedMs;
    if (!isPacing() || sincePaint >= s_periodMs || m_inputPending) {
        m_inputPending = false;
        m_due.stop();
        m_paintedMs = now;
        emit changesDue();
        emit aboutToPaint();
        return false;
    }
    // Held back: the window asks for no other paint while this one is
    // pending, and paints everything changed meanwhile when it comes.
    if (!m_due.isActive())
        m_due.start(int(s_periodMs - sincePaint));
    return true;
}

void PaintPacer::paintHeldBack()
{
    m_inputPending = false;
    m_paintedMs = m_clock.elapsed();
    emit changesDue();
    emit aboutToPaint();
    QEvent request(QEvent::UpdateRequest);
    m_releasing = true;
    QCoreApplication::sendEvent(m_window, &request);
    m_releasing = false;
}
