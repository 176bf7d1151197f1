#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <qcustomplot.h>

class QMouseEvent;

// Tags on a time plot: at most four tracers on graphs, taken in pairs as
// they are made: a new tag pairs with a lone one when there is one. A lone
// tag's labels show its time and value; once its partner is made they show
// the span between the two (formatDuration) and the partner's value minus the
// first one's. A removed tag's pair labels stay with its partner, now lone.
// Time labels stand above the bottom of the axis rectangle at their tag's
// key, value labels at their value axis's edge at their tag's value; at every
// layout of the plot, labels that would cover each other are moved apart.
//
// Every tag and label carries the dynamic property "paired" (the pair's
// number, -1 while unpaired); time labels also carry "time" (the date-time of
// their tag) and value labels "value". The plot owns every item; tags and
// labels lie on the layer "overlay" (made above "main" when the plot lacks it).
class PlotTags : public QObject
{
    Q_OBJECT
public:
    static constexpr int MaxTags = 4;

    explicit PlotTags(QCustomPlot *plot, QObject *parent = nullptr);

    // The format of a lone tag's time (the crosshair's time format).
    void setTimeFormat(const QString &format) { m_timeFormat = format; }
    QString timeFormat() const { return m_timeFormat; }

    // A new tag on the graph at that key, grabbed at once (it follows a drag
    // until release); null with no graph or MaxTags tags already.
    QCPItemTracer *add(QCPGraph *graph, double key);
    // Moves the tag to the graph's key and rewrites its labels; a move onto
    // or next to a point without a value (a break in the line) is refused.
    void drag(QCPItemTracer *tag, double key);
    // Removes the tag; its labels go with it, or move to its partner.
    void remove(QCPItemTracer *tag);
    void removeAll();
    // Tags on a graph about to leave the plot keep their place without it.
    void forgetGraph(QCPGraph *graph);

    // Mouse: a press grabs the tag under the mouse (the plot's range dragging
    // is off until the release); moves drag it; a release lets it go.
    QCPItemTracer *grabAt(QMouseEvent *event);
    void dragGrabbed(double key);
    void release();
    // Removes the tag under the mouse; false when there is none.
    bool removeAt(QMouseEvent *event);

    QList<QCPItemTracer *> tags() const { return m_tags; }
    int count() const { return m_tags.size(); }
    QCPItemTracer *grabbed() const { return m_grabbed; }
    QList<QCPItemText *> timeLabels() const { return m_timeLabels; }
    QList<QCPItemText *> valueLabels() const { return m_valueLabels; }

    // Keeps the labels from covering each other (run after each layout).
    void arrangeLabels();

    // The value of the graph's last point at or before the key (its first
    // point for a key before them all); NaN for no graph or no point.
    static double valueAt(QCPGraph *graph, double key);

private:
    void makePairLabels(QCPItemTracer *tag, QCPGraph *graph, double key);
    void checkOverlap();
    // The other tag of the tag's pair; null for a lone tag.
    QCPItemTracer *partnerOf(QCPItemTracer *tag) const;
    // The labels of the tag's pair (the last of each kind that matches).
    void labelsOf(QCPItemTracer *tag, QCPItemText **timeLabel, QCPItemText **valueLabel) const;
    void replotQueued();

    QCustomPlot *m_plot;
    QString m_timeFormat = QStringLiteral("hh:mm:ss.zzz");
    QList<QCPItemTracer *> m_tags;
    QPointer<QCPItemTracer> m_grabbed;
    QList<QCPItemText *> m_timeLabels;
    QList<QCPItemText *> m_valueLabels;
    // The lone tag each unpaired label belongs to.
    QHash<QCPItemText *, QCPItemTracer *> m_owners;
};
