#include "paintpacer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

namespace {
// Rows streaming into a view five times a second read as live; each repaint
// lays out, fits and paints the whole view.
int s_periodMs = 200;
constexpr int PacingSpanMs = 500;
} // namespace

PaintPacer::PaintPacer(QWidget *window, int periods) : QObject(window), m_window(window), m_periods(qMax(1, periods))
{
    m_clock.start();
    m_due.setSingleShot(true);
    connect(&m_due, &QTimer::timeout, this, &PaintPacer::paintHeldBack);
    // The window's update requests, and the input of the whole program (it
    // goes to the widget under the mouse or in focus, not to the window).
    QCoreApplication::instance()->installEventFilter(this);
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

int PaintPacer::interval() const
{
    return m_periods * s_periodMs;
}

void PaintPacer::hold(QTimer &timer) const
{
    if (!isPacing())
        timer.start(0);
    else if (!timer.isActive())
        timer.start(2 * interval());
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
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
        inputArrived(watched, event);
        return false;
    default:
        break;
    }
    // An update request makes the window paint what changed since its last one.
    if (watched != m_window || event->type() != QEvent::UpdateRequest || m_releasing)
        return false;
    const qint64 now = m_clock.elapsed();
    const int least = interval();
    const qint64 sincePaint = m_paintedMs < 0 ? least : now - m_paintedMs;
    if (!isPacing() || sincePaint >= least || m_inputPending) {
        m_due.stop();
        announceRepaint();
        return false;
    }
    // Held back: the window asks for no other paint while this one is
    // pending, and paints everything changed meanwhile when it comes.
    if (!m_due.isActive())
        m_due.start(int(least - sincePaint));
    return true;
}

void PaintPacer::announceRepaint()
{
    m_inputPending = false;
    m_paintedMs = m_clock.elapsed();
    emit changesDue();
    emit aboutToPaint();
}

void PaintPacer::paintHeldBack()
{
    announceRepaint();
    QEvent request(QEvent::UpdateRequest);
    m_releasing = true;
    QCoreApplication::sendEvent(m_window, &request);
    m_releasing = false;
}
