#pragma once

#include <QImage>
#include <QPen>
#include <QSharedPointer>
#include <QVector>

#include <qcustomplot.h>

// A graph whose line, when stroking it would hold the GUI thread for long, is
// stroked on a worker thread. A dense stretch of a long series is drawn as
// thousands of tall, wide, antialiased segments (a minimum and a maximum per
// pixel column); stroking them takes a large part of a second, during which
// the window would not answer.
//
// Such a line is stroked into a transparent image of the axis rect, with the
// same pen, hints and segments as a direct stroke, and that image is drawn
// over the layer: the pixels are those of a direct stroke (up to rounding in
// the last bit of a blend). Until the image for the current lines is ready,
// replots show the last image moved and scaled to the current axes (nothing
// for a line never stroked); when it is ready the graph queues a replot and,
// with no other stroke under way, emits linesStroked(). One stroke per line
// runs at a time; lines asked for meanwhile replace each other and the
// latest is stroked next.
//
// Exports (a painter in no-caching or vectorized mode), a painter that is
// scaled or not clipped, and lines cheap to stroke are drawn directly.
class DeferredLineGraph : public QCPGraph
{
    Q_OBJECT
public:
    DeferredLineGraph(QCPAxis *keyAxis, QCPAxis *valueAxis);
    ~DeferredLineGraph() override;

    // A stroke is under way or waits for its turn.
    bool isStrokePending() const;

    // Lines are stroked on a worker from this area on: the sum over the
    // segments of (length + pen width) x pen width, in device pixels. The
    // default is about 20 ms of stroking a 3-pixel antialiased pen.
    static constexpr double DefaultDeferredArea = 400000.0;
    void setDeferredArea(double area) { m_deferredArea = area; }

signals:
    void linesStroked();

protected:
    void draw(QCPPainter *painter) override;
    void drawLinePlot(QCPPainter *painter, const QVector<QPointF> &lines) const override;

private:
    struct Channel;
    struct Stroke;
    struct Line;

    // That area for `lines` drawn with `pen` at `devicePixelRatio`.
    static double strokeArea(const QVector<QPointF> &lines, const QPen &pen, qreal devicePixelRatio);
    static QImage strokeImage(const Stroke &stroke);
    void start(int index) const;
    void strokeDone(int index, quint64 generation, const QImage &image);
    // The stroke's image; one of older lines moved to the current axes.
    void drawImage(QCPPainter *painter, const Stroke &stroke, bool current) const;

    QSharedPointer<Channel> m_channel;
    // One per line the last draw stroked through an image, in call order
    // (a selected and an unselected part are two lines).
    mutable QVector<Line> m_lines;
    mutable int m_used = 0;
    bool m_deferring = false;
    qreal m_ratio = 1.0; // the device pixel ratio of the draw under way
    mutable quint64 m_generation = 0;
    double m_deferredArea = DefaultDeferredArea;
};
