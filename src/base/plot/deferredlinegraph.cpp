#include "deferredlinegraph.h"

#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QThreadPool>

#include <cmath>

namespace {

bool finite(const QPointF &point)
{
    return std::isfinite(point.x()) && std::isfinite(point.y());
}

// Lines within this many pixels of the ones an image was stroked from are
// drawn as that image: an antialiased edge would move by at most that much
// (a few levels of 255), while a view that follows the time axis moves its
// lines by far less than a pixel per frame.
constexpr double SamePixels = 1.0 / 64.0;

bool sameLines(const QVector<QPointF> &a, const QVector<QPointF> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        const QPointF &p = a.at(i);
        const QPointF &q = b.at(i);
        if (finite(p) != finite(q))
            return false;
        if (finite(p) && (std::abs(p.x() - q.x()) > SamePixels || std::abs(p.y() - q.y()) > SamePixels))
            return false;
    }
    return true;
}

// Where an axis put two of its coordinates, to move an image drawn with it.
struct AxisPlace
{
    double lower = 0.0;
    double upper = 0.0;
    double lowerPixel = 0.0;
    double upperPixel = 0.0;
};

AxisPlace placeOf(const QCPAxis *axis)
{
    const QCPRange range = axis->range();
    return {range.lower, range.upper, axis->coordToPixel(range.lower), axis->coordToPixel(range.upper)};
}

// Scale and offset taking the axis's old pixels to where its old coordinates
// lie now; false when the axis cannot be mapped linearly.
bool moveOf(const QCPAxis *axis, const AxisPlace &old, double *scale, double *offset)
{
    if (axis->scaleType() != QCPAxis::stLinear || old.upperPixel == old.lowerPixel)
        return false;
    const double lower = axis->coordToPixel(old.lower);
    const double upper = axis->coordToPixel(old.upper);
    *scale = (upper - lower) / (old.upperPixel - old.lowerPixel);
    *offset = lower - *scale * old.lowerPixel;
    return std::isfinite(*scale) && std::isfinite(*offset);
}

} // namespace

// What a stroke is made from: everything the direct stroke would have used.
struct DeferredLineGraph::Stroke
{
    QVector<QPointF> lines;
    QPen pen;
    QPainter::RenderHints hints;
    QCPPainter::PainterModes modes;
    bool antialiased = false;
    bool fastPolylines = false;
    QTransform transform; // the painter's world transform
    QRect rect;           // the clip's bounding rect, in unscaled pixels
    qreal devicePixelRatio = 1.0;
    AxisPlace key;
    AxisPlace value;
    QImage image; // once stroked; null before

    bool sameAs(const Stroke &other) const
    {
        return pen == other.pen && hints == other.hints && modes == other.modes && antialiased == other.antialiased
               && fastPolylines == other.fastPolylines && transform == other.transform && rect == other.rect
               && devicePixelRatio == other.devicePixelRatio && sameLines(lines, other.lines);
    }
};

struct DeferredLineGraph::Line
{
    Stroke shown;   // its image (null until the first stroke) is what replots draw
    Stroke running; // under way on a worker
    Stroke wanted;  // what the last draw asked for
    bool isRunning = false;
    quint64 generation = 0; // of the stroke running
};

// The worker's way back: cleared by the graph's destructor, so a stroke that
// ends after it posts nothing.
struct DeferredLineGraph::Channel
{
    QMutex mutex;
    DeferredLineGraph *graph = nullptr;
};

DeferredLineGraph::DeferredLineGraph(QCPAxis *keyAxis, QCPAxis *valueAxis)
    : QCPGraph(keyAxis, valueAxis)
    , m_channel(QSharedPointer<Channel>::create())
{
    m_channel->graph = this;
}

DeferredLineGraph::~DeferredLineGraph()
{
    QMutexLocker lock(&m_channel->mutex);
    m_channel->graph = nullptr;
}

bool DeferredLineGraph::isStrokePending() const
{
    for (const Line &line : m_lines) {
        if (line.isRunning || line.shown.image.isNull() || !line.shown.sameAs(line.wanted))
            return true;
    }
    return false;
}

double DeferredLineGraph::strokeArea(const QVector<QPointF> &lines, const QPen &pen, qreal devicePixelRatio)
{
    const double width = pen.widthF() > 0.0 ? pen.widthF() : 1.0;
    double area = 0.0;
    for (int i = 1; i < lines.size(); ++i) {
        const QPointF &a = lines.at(i - 1);
        const QPointF &b = lines.at(i);
        if (finite(a) && finite(b))
            area += (std::hypot(b.x() - a.x(), b.y() - a.y()) + width) * width;
    }
    return area * devicePixelRatio * devicePixelRatio;
}

void DeferredLineGraph::draw(QCPPainter *painter)
{
    // Through an image only on screen, unscaled and clipped to the axis rect.
    m_ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    m_deferring = !(painter->modes() & (QCPPainter::pmVectorized | QCPPainter::pmNoCaching)) && painter->hasClipping()
                  && painter->transform().type() <= QTransform::TxTranslate && m_ratio == std::round(m_ratio);
    m_used = 0;
    QCPGraph::draw(painter);
    // Lines this draw no longer strokes through an image (a selection gone,
    // a graph zoomed in to few points) give up their images.
    if (m_deferring && m_lines.size() > m_used)
        m_lines.resize(m_used);
    m_deferring = false;
}

void DeferredLineGraph::drawLinePlot(QCPPainter *painter, const QVector<QPointF> &lines) const
{
    const QPen pen = painter->pen();
    if (!m_deferring || pen.style() == Qt::NoPen || pen.color().alpha() == 0
        || strokeArea(lines, pen, m_ratio) < m_deferredArea) {
        QCPGraph::drawLinePlot(painter, lines);
        return;
    }
    applyDefaultAntialiasingHint(painter);

    Stroke wanted;
    wanted.lines = lines;
    wanted.pen = pen;
    wanted.hints = painter->renderHints();
    wanted.modes = painter->modes();
    wanted.antialiased = painter->antialiasing();
    wanted.fastPolylines = mParentPlot->plottingHints().testFlag(QCP::phFastPolylines);
    wanted.transform = painter->transform();
    wanted.rect = painter->transform().mapRect(painter->clipBoundingRect()).toAlignedRect();
    wanted.devicePixelRatio = m_ratio;
    wanted.key = placeOf(keyAxis());
    wanted.value = placeOf(valueAxis());
    if (wanted.rect.isEmpty())
        return;

    if (m_used >= m_lines.size())
        m_lines.resize(m_used + 1);
    const int index = m_used++;
    Line &line = m_lines[index];
    line.wanted = std::move(wanted);
    if (!line.shown.image.isNull() && line.shown.sameAs(line.wanted)) {
        drawImage(painter, line.shown, true);
        return;
    }
    // Lines asked for while a stroke runs are stroked when it ends.
    if (!line.isRunning)
        start(index);
    if (!line.shown.image.isNull())
        drawImage(painter, line.shown, false);
}

void DeferredLineGraph::drawImage(QCPPainter *painter, const Stroke &stroke, bool current) const
{
    // An old image is drawn where its axes' coordinates lie now.
    QTransform move;
    if (!current) {
        double keyScale = 1.0, keyOffset = 0.0, valueScale = 1.0, valueOffset = 0.0;
        if (!moveOf(keyAxis(), stroke.key, &keyScale, &keyOffset)
            || !moveOf(valueAxis(), stroke.value, &valueScale, &valueOffset))
            return;
        move = keyAxis()->orientation() == Qt::Horizontal
                   ? QTransform(keyScale, 0, 0, valueScale, keyOffset, valueOffset)
                   : QTransform(valueScale, 0, 0, keyScale, valueOffset, keyOffset);
    }
    painter->save();
    painter->setWorldTransform(move);
    painter->drawImage(stroke.rect.topLeft(), stroke.image);
    painter->restore();
}

QImage DeferredLineGraph::strokeImage(const Stroke &stroke)
{
    // The direct stroke's segments, into a transparent image of its rect.
    QImage image(stroke.rect.size() * stroke.devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(stroke.devicePixelRatio);
    image.fill(Qt::transparent);
    QCPPainter painter(&image);
    painter.setModes(stroke.modes);
    painter.setAntialiasing(stroke.antialiased);
    painter.setRenderHints(stroke.hints, true);
    painter.setWorldTransform(stroke.transform * QTransform::fromTranslate(-stroke.rect.left(), -stroke.rect.top()));
    painter.setPen(stroke.pen);
    painter.setBrush(Qt::NoBrush);
    const QVector<QPointF> &lines = stroke.lines;
    const int count = lines.size();
    if (stroke.fastPolylines && stroke.pen.style() == Qt::SolidLine) {
        // Segment by segment, leaving out those that touch a gap.
        for (int i = 1; i < count; ++i) {
            if (finite(lines.at(i - 1)) && finite(lines.at(i)))
                painter.drawLine(lines.at(i - 1), lines.at(i));
        }
    } else {
        // One polyline per run between gaps.
        int runStart = 0;
        for (int i = 0; i <= count; ++i) {
            if (i == count || !finite(lines.at(i))) {
                if (i > runStart)
                    painter.drawPolyline(lines.constData() + runStart, i - runStart);
                runStart = i + 1;
            }
        }
    }
    painter.end();
    return image;
}

void DeferredLineGraph::start(int index) const
{
    Line &line = m_lines[index];
    line.running = line.wanted;
    line.isRunning = true;
    line.generation = ++m_generation;
    const quint64 generation = line.generation;
    const Stroke s = line.running; // shares its lines and pen
    const QSharedPointer<Channel> channel = m_channel;
    QThreadPool::globalInstance()->start([s, index, generation, channel] {
        const QImage image = strokeImage(s);
        QMutexLocker lock(&channel->mutex);
        if (DeferredLineGraph *graph = channel->graph)
            QMetaObject::invokeMethod(
                graph, [graph, index, generation, image] { graph->strokeDone(index, generation, image); },
                Qt::QueuedConnection);
    });
}

void DeferredLineGraph::strokeDone(int index, quint64 generation, const QImage &image)
{
    // A line dropped since, or started again after being dropped, ignores it.
    if (index >= m_lines.size() || !m_lines[index].isRunning || m_lines[index].generation != generation)
        return;
    Line &line = m_lines[index];
    line.isRunning = false;
    line.shown = std::move(line.running);
    line.shown.image = image;
    line.running = Stroke();
    if (!line.shown.sameAs(line.wanted))
        start(index);
    if (mParentPlot)
        mParentPlot->replot(QCustomPlot::rpQueuedReplot);
    if (!isStrokePending())
        emit linesStroked();
}
