/*
 * Keeps up to MaxTags tracers ("tags") on graphs. A lone tag has a time label above the plot's
 * bottom and a value label at its value axis's edge. A new tag pairs with the first lone tag: that
 * tag's labels then show the span and the value difference in the new tag's colour, and the new
 * tag makes no labels of its own. The dynamic property "paired" ties a pair's tags and labels
 * together by number, with -1 meaning lone, and m_owners maps each lone label to its tag.
 * arrangeLabels keeps labels apart after every layout, while grabAt, dragGrabbed and release carry
 * a mouse drag.
 */
#include "plottags.h"

#include "plotmarker.h"

#include <QDateTime>
#include <QLocale>
#include <QDebug>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

namespace {
// A dragged tag's reading, in the language's decimal sign as the other plot labels.
QString tagNumberText(double value)
{
    // Six significant digits: 1234.5678 becomes "1234.57".
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', 6);
}


const double NaN = std::numeric_limits<double>::quiet_NaN();
const QColor LoneGrey(150, 150, 150);
// Time labels stand this far above the bottom of the plot area (over the
// date), labels this far apart when they would cover each other.
constexpr int TimeLabelLift = 45;
constexpr double LabelGap = 2.0;

// The pixels a text item covers.
QRectF pixelRect(const QCPItemText *label)
{
    return QRectF(label->topLeft->pixelPosition(), label->bottomRight->pixelPosition()).normalized();
}

QColor turnedHue(const QColor &colour)
{
    QColor hsv = colour.toHsv();
    // Turns the colour to the opposite hue: 200 becomes 20 and 300 becomes 120. A grey has hue -1,
    // so it takes hue 0 with its zero saturation and stays grey. Alpha is forced opaque.
    const int hue = hsv.hsvHue() < 0 ? 0 : (hsv.hsvHue() + 180) % 360;
    return QColor::fromHsv(hue, hsv.hsvSaturation(), hsv.value(), 255);
}

} // namespace

PlotTags::PlotTags(QCustomPlot *plot, QObject *parent) : QObject(parent), m_plot(plot)
{
    // Tags and labels all go on the overlay layer, which is made just above "main" when the plot
    // lacks it.
    if (!m_plot->layer(QStringLiteral("overlay")))
        m_plot->addLayer(QStringLiteral("overlay"), m_plot->layer(QStringLiteral("main")), QCustomPlot::limAbove);
    // Label pixel positions depend on the laid-out axis rectangle, so the labels are rearranged
    // after every layout.
    connect(m_plot, &QCustomPlot::afterLayout, this, &PlotTags::arrangeLabels);
}

void PlotTags::replotQueued()
{
    m_plot->replot(QCustomPlot::rpQueuedReplot);
}

double PlotTags::valueAt(QCPGraph *graph, double key)
{
    if (!graph || graph->data()->isEmpty())
        return NaN;
    // The last point at or before the key; the first one before them all.
    auto it = graph->data()->findEnd(key, false);
    // With keys 10, 20 and 30, key 25 finds 30 and steps back to 20. Key 5 finds 10, the first
    // point, which stays.
    if (it != graph->data()->constBegin())
        --it;
    return it->value;
}

void PlotTags::removeAll()
{
    // removeItem deletes the items, so the label-keyed owner map and m_grabbed are cleared along
    // with the lists.
    for (QCPItemTracer *tag : qAsConst(m_tags))
        m_plot->removeItem(tag);
    m_tags.clear();
    for (QCPItemText *label : qAsConst(m_timeLabels))
        m_plot->removeItem(label);
    for (QCPItemText *label : qAsConst(m_valueLabels))
        m_plot->removeItem(label);
    m_timeLabels.clear();
    m_valueLabels.clear();
    m_owners.clear();
    m_grabbed = nullptr;
    replotQueued();
}

void PlotTags::forgetGraph(QCPGraph *graph)
{
    for (QCPItemTracer *tag : qAsConst(m_tags)) {
        // The tag stays on the plot with its labels unchanged; drag ignores it from then on, since
        // it has no graph.
        if (tag->graph() == graph)
            tag->setGraph(nullptr);
    }
}

QCPItemTracer *PlotTags::add(QCPGraph *graph, double key)
{
    // A null graph, or a full set of MaxTags, makes no tag and returns null.
    if (!graph || m_tags.size() >= MaxTags)
        return nullptr;
    auto *tag = new QCPItemTracer(m_plot);
    tag->setGraph(graph);
    tag->setGraphKey(key);
    // Interpolating puts the tag on the line at exactly the key, between data points.
    tag->setInterpolating(true);
    tag->setStyle(QCPItemTracer::tsCircle);
    tag->setSize(7);
    const QColor colour = turnedHue(graph->pen().color());
    tag->setPen(QPen(colour));
    tag->setBrush(QBrush(colour));
    tag->setLayer(QStringLiteral("overlay"));
    tag->setSelectable(true);
    tag->setProperty("paired", -1);
    tag->updatePosition();
    // The new tag is grabbed, so dragGrabbed moves it until release or another grab.
    m_grabbed = tag;
    // The tag joins m_tags before makePairLabels, which skips it when looking for a lone tag.
    m_tags << tag;
    checkOverlap();
    makePairLabels(tag, graph, key);
    replotQueued();
    return tag;
}

void PlotTags::makePairLabels(QCPItemTracer *tag, QCPGraph *graph, double key)
{
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(qint64(key * 1000.0));
    const double value = valueAt(graph, key);
    const bool right = graph->valueAxis() == m_plot->yAxis2;
    QCPItemTracer *lone = nullptr;
    // This is the first lone tag in m_tags order other than the new one.
    for (QCPItemTracer *other : qAsConst(m_tags)) {
        if (other != tag && other->property("paired").toInt() == -1) {
            lone = other;
            break;
        }
    }
    if (!lone) {
        auto *timeLabel = new QCPItemText(m_plot);
        styleTextItem(timeLabel, true, LoneGrey);
        timeLabel->setClipToAxisRect(false);
        timeLabel->setPositionAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        timeLabel->position->setTypeX(QCPItemPosition::ptPlotCoords);
        timeLabel->position->setTypeY(QCPItemPosition::ptAbsolute);
        // The label's x is the key in plot coordinates and its y is absolute pixels, 45 above the
        // axis rectangle's bottom. Its bottom centre sits on that point.
        timeLabel->position->setCoords(key, m_plot->axisRect()->rect().bottom() - TimeLabelLift);
        timeLabel->setText(time.toString(m_timeFormat));
        // The stored time, and the value below, are what a later pairing measures from.
        timeLabel->setProperty("time", time);
        timeLabel->setProperty("paired", -1);
        m_timeLabels << timeLabel;
        auto *valueLabel = new QCPItemText(m_plot);
        styleTextItem(valueLabel, true, LoneGrey);
        valueLabel->setClipToAxisRect(false);
        // At the right edge the label's right side sits on the edge, and at the left edge its left
        // side does, so the label lies inside the axis rectangle.
        valueLabel->setPositionAlignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        valueLabel->position->setAxes(m_plot->xAxis, graph->valueAxis());
        valueLabel->position->setTypeX(QCPItemPosition::ptAbsolute);
        valueLabel->position->setTypeY(QCPItemPosition::ptPlotCoords);
        const QRect area = m_plot->axisRect()->rect();
        valueLabel->position->setCoords(right ? area.right() : area.left(), value);
        valueLabel->setText(plotValueText(value));
        valueLabel->setProperty("value", value);
        valueLabel->setProperty("paired", -1);
        m_valueLabels << valueLabel;
        // Lone labels all carry -1, so this map is what tells which tag each one belongs to.
        m_owners.insert(timeLabel, tag);
        m_owners.insert(valueLabel, tag);
        return;
    }
    // The new tag pairs with the first lone one and takes its labels, under
    // the lowest pair number free.
    const auto used = [this](int number) {
        return std::any_of(m_tags.cbegin(), m_tags.cend(),
                           [number](const QCPItemTracer *other) { return other->property("paired").toInt() == number; });
    };
    // With pairs 1 and 3 in use, the new pair is 2.
    int pair = 1;
    while (used(pair))
        ++pair;
    QCPItemText *timeLabel = nullptr;
    QCPItemText *valueLabel = nullptr;
    labelsOf(lone, &timeLabel, &valueLabel);
    m_owners.remove(timeLabel);
    m_owners.remove(valueLabel);
    if (timeLabel) {
        timeLabel->position->setCoords(key, timeLabel->position->coords().y());
        // The text is the absolute span between the lone tag's stored time and the new one:
        // 10:00:00.000 and 10:00:01.250 give "00:00:01.250".
        const qint64 ms = std::llabs(timeLabel->property("time").toDateTime().msecsTo(time));
        timeLabel->setText(formatDuration(ms));
        timeLabel->setBrush(QBrush(tag->pen().color()));
        timeLabel->setProperty("paired", pair);
    }
    if (valueLabel) {
        valueLabel->position->setCoords(valueLabel->position->coords().x(), value);
        // The new value, rounded to two places, minus the lone tag's stored reading: 3.456 and 1.2
        // show "2.26".
        const double rounded = std::round(value * 100.0) / 100.0;
        valueLabel->setText(tagNumberText(rounded - valueLabel->property("value").toDouble()));
        valueLabel->setBrush(QBrush(tag->pen().color()));
        valueLabel->setProperty("paired", pair);
    }
    lone->setProperty("paired", pair);
    tag->setProperty("paired", pair);
}

void PlotTags::checkOverlap()
{
    // This needs at least three tags. Only the newest tag and the second in m_tags are compared,
    // and the result is only logged.
    if (m_tags.size() < 3)
        return;
    QCPItemTracer *last = m_tags.last();
    QCPItemTracer *other = m_tags.at(1);
    const double distance = std::abs(last->graphKey() - other->graphKey());
    // The labels are kept apart by arrangeLabels, however near the tags are.
    if (distance < 5.0)
        qWarning() << "Overlay: " << distance;
}

void PlotTags::arrangeLabels()
{
    if (m_timeLabels.isEmpty() && m_valueLabels.isEmpty())
        return;
    const QRect area = m_plot->axisRect()->rect();
    QList<QRectF> taken;
    const auto clash = [&taken](const QRectF &rect) -> std::optional<QRectF> {
        for (const QRectF &other : qAsConst(taken)) {
            if (other.intersects(rect))
                return other;
        }
        return std::nullopt;
    };
    // Time labels stand above the date at their tag's key; one that would
    // cover a label placed before goes up above it.
    for (QCPItemText *label : qAsConst(m_timeLabels)) {
        const double key = label->position->key();
        // Each pass starts a label back at its base height, so one lifted earlier drops again once
        // the space is free.
        label->position->setCoords(key, area.bottom() - TimeLabelLift);
        QRectF rect = pixelRect(label);
        // A label moves at most taken.size() + 1 times, each move putting its bottom 2 pixels
        // above the rectangle it hit; one still clashing afterwards stays where it ended. With two
        // labels at one key, the second's bottom goes 2 pixels above the first's top.
        for (int tries = 0; tries <= taken.size(); ++tries) {
            const std::optional<QRectF> other = clash(rect);
            if (!other)
                break;
            label->position->setCoords(key, other->top() - LabelGap);
            rect = pixelRect(label);
        }
        // Every placed label is recorded, so value labels also keep clear of time labels.
        taken << rect;
    }
    // Value labels stand at their axis's edge at their tag's value; one that
    // would cover a label placed before goes in beside it.
    for (QCPItemText *label : qAsConst(m_valueLabels)) {
        const bool right = label->position->valueAxis() == m_plot->yAxis2;
        const double value = label->position->value();
        label->position->setCoords(right ? area.right() : area.left(), value);
        QRectF rect = pixelRect(label);
        for (int tries = 0; tries <= taken.size(); ++tries) {
            const std::optional<QRectF> other = clash(rect);
            if (!other)
                break;
            // A right-edge label moves so its right side is 2 pixels left of the label it hit, and
            // a left-edge label so its left side is 2 pixels right of it; the value stays.
            label->position->setCoords(right ? other->left() - LabelGap : other->right() + LabelGap, value);
            rect = pixelRect(label);
        }
        taken << rect;
    }
}

QCPItemTracer *PlotTags::partnerOf(QCPItemTracer *tag) const
{
    // A lone tag (-1) has no partner. Otherwise the partner is the other tag with the same number,
    // the last such in m_tags.
    const int paired = tag->property("paired").toInt();
    QCPItemTracer *partner = nullptr;
    if (paired != -1) {
        for (QCPItemTracer *other : m_tags) {
            if (other != tag && other->property("paired").toInt() == paired)
                partner = other;
        }
    }
    return partner;
}

void PlotTags::labelsOf(QCPItemTracer *tag, QCPItemText **timeLabel, QCPItemText **valueLabel) const
{
    // A pair's labels carry its number; a lone tag's are its own.
    const int paired = tag->property("paired").toInt();
    // Lone labels must also be mapped to this tag in m_owners. When nothing matches, the outputs
    // are left untouched, so callers start them at null; the last match wins.
    const auto ours = [this, tag, paired](QCPItemText *label) {
        return label->property("paired").toInt() == paired && (paired != -1 || m_owners.value(label) == tag);
    };
    for (QCPItemText *label : m_timeLabels) {
        if (ours(label))
            *timeLabel = label;
    }
    for (QCPItemText *label : m_valueLabels) {
        if (ours(label))
            *valueLabel = label;
    }
}

void PlotTags::drag(QCPItemTracer *tag, double key)
{
    QCPGraph *graph = tag ? tag->graph() : nullptr;
    // A tag whose graph was forgotten, or whose graph has no data, stays where it is.
    if (!graph || graph->data()->isEmpty())
        return;
    const auto data = graph->data();
    // Expanded findBegin gives the point just before the first one at or past the key, and the
    // next point is taken when it is nearer. With keys 10, 20 and 30, key 24 gives 20 and key 27
    // gives 30.
    auto it = data->findBegin(key, true);
    // The nearest point.
    if (it != data->constEnd() && it + 1 != data->constEnd() && std::abs((it + 1)->key - key) < std::abs(it->key - key))
        ++it;
    const int index = int(it - data->constBegin());
    // When the nearest point or either neighbour is NaN (a gap), the drag is refused and only
    // logged, and the tag keeps its key.
    for (int i = index - 1; i <= index + 1; ++i) {
        if (i >= 0 && i < data->size() && std::isnan(data->at(i)->value)) {
            qDebug() << "GAP!!!";
            return;
        }
    }
    // The tag takes the exact key, while value reads the last point at or before that key.
    tag->setGraphKey(key);
    tag->updatePosition();
    QCPItemTracer *partner = partnerOf(tag);
    const double value = valueAt(graph, key);
    QCPItemText *timeLabel = nullptr;
    QCPItemText *valueLabel = nullptr;
    labelsOf(tag, &timeLabel, &valueLabel);
    // A lone tag's labels follow it and show its time and value, storing both for a later pairing.
    if (!partner) {
        const QDateTime time = QDateTime::fromMSecsSinceEpoch(qint64(key * 1000.0));
        if (timeLabel) {
            timeLabel->position->setCoords(key, timeLabel->position->coords().y());
            timeLabel->setText(time.toString(m_timeFormat));
            timeLabel->setProperty("time", time);
        }
        if (valueLabel) {
            valueLabel->position->setCoords(valueLabel->position->coords().x(), value);
            valueLabel->setText(tagNumberText(value));
            valueLabel->setProperty("value", value);
        }
    } else {
        // A pair's labels stay where they are. Their text becomes the span to the partner's key,
        // truncated to whole milliseconds, and the dragged tag's value minus the partner's.
        const qint64 ms = qint64(std::abs(partner->graphKey() - key) * 1000.0);
        if (timeLabel)
            timeLabel->setText(formatDuration(ms));
        if (valueLabel)
            valueLabel->setText(tagNumberText(value - valueAt(partner->graph(), partner->graphKey())));
    }
    replotQueued();
}

void PlotTags::remove(QCPItemTracer *tag)
{
    QCPItemTracer *partner = partnerOf(tag);
    QCPItemText *timeLabel = nullptr;
    QCPItemText *valueLabel = nullptr;
    labelsOf(tag, &timeLabel, &valueLabel);
    if (!partner) {
        if (timeLabel) {
            m_timeLabels.removeAll(timeLabel);
            m_owners.remove(timeLabel);
            m_plot->removeItem(timeLabel);
        }
        if (valueLabel) {
            m_valueLabels.removeAll(valueLabel);
            m_owners.remove(valueLabel);
            m_plot->removeItem(valueLabel);
        }
    } else {
        // A pair's labels go back to being the partner's lone labels: moved to its key and value,
        // showing its time and reading in grey, and mapped to it in m_owners.
        const double key = partner->graphKey();
        const double value = valueAt(partner->graph(), key);
        const QDateTime time = QDateTime::fromMSecsSinceEpoch(qint64(key * 1000.0));
        if (timeLabel) {
            timeLabel->position->setCoords(key, timeLabel->position->coords().y());
            timeLabel->setText(time.toString(QStringLiteral("hh:mm:ss.zzz")));
            timeLabel->setProperty("time", time);
            timeLabel->setBrush(QBrush(LoneGrey));
            timeLabel->setProperty("paired", -1);
        }
        if (valueLabel) {
            valueLabel->position->setCoords(valueLabel->position->coords().x(), value);
            valueLabel->setText(tagNumberText(value));
            valueLabel->setProperty("value", value);
            valueLabel->setBrush(QBrush(LoneGrey));
            valueLabel->setProperty("paired", -1);
        }
        partner->setProperty("paired", -1);
        for (QCPItemText *label : {timeLabel, valueLabel}) {
            if (label)
                m_owners.insert(label, partner);
        }
    }
    m_tags.removeAll(tag);
    // m_grabbed is cleared before the item is deleted, so dragGrabbed never reaches the deleted
    // tag.
    if (m_grabbed == tag)
        m_grabbed = nullptr;
    m_plot->removeItem(tag);
}

QCPItemTracer *PlotTags::grabAt(QMouseEvent *event)
{
    // Any tracer that is the selectable item under the mouse can be grabbed. Range dragging goes
    // off so that mouse moves drag the tag, not the axes, until release.
    m_grabbed = qobject_cast<QCPItemTracer *>(itemAt(m_plot, event));
    if (m_grabbed)
        m_plot->setInteraction(QCP::iRangeDrag, false);
    return m_grabbed;
}

void PlotTags::dragGrabbed(double key)
{
    if (m_grabbed)
        drag(m_grabbed, key);
}

void PlotTags::release()
{
    // Range dragging comes back on only when a grab had turned it off.
    if (m_grabbed) {
        m_plot->setInteraction(QCP::iRangeDrag, true);
        m_grabbed = nullptr;
    }
}

bool PlotTags::removeAt(QMouseEvent *event)
{
    // Returns false when no tracer is under the mouse; otherwise the grab is dropped and the tag
    // removed.
    auto *tag = qobject_cast<QCPItemTracer *>(itemAt(m_plot, event));
    if (!tag)
        return false;
    m_grabbed = nullptr;
    remove(tag);
    return true;
}
