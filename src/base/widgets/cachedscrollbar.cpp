#include "cachedscrollbar.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHoverEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <tuple>

namespace {
// The track the slider runs in; all else is drawn over it each time, in the
// style's own order (the arrows come over the slider where they meet).
constexpr QStyle::SubControls Track = QStyle::SC_ScrollBarGroove;
constexpr QStyle::SubControls Moving = QStyle::SC_ScrollBarSlider | QStyle::SC_ScrollBarAddPage
                                       | QStyle::SC_ScrollBarSubPage | QStyle::SC_ScrollBarAddLine
                                       | QStyle::SC_ScrollBarSubLine | QStyle::SC_ScrollBarFirst
                                       | QStyle::SC_ScrollBarLast;
} // namespace

CachedScrollBar::CachedScrollBar(Qt::Orientation orientation, QWidget *parent) : QScrollBar(orientation, parent) {}

bool CachedScrollBar::sameLook(const Kept &kept, const QStyleOptionSlider &option, qreal ratio, bool range) const
{
    const QStyleOptionSlider &old = kept.option;
    const bool sameRange = old.minimum == option.minimum && old.maximum == option.maximum
                           && old.sliderPosition == option.sliderPosition && old.sliderValue == option.sliderValue
                           && old.singleStep == option.singleStep && old.pageStep == option.pageStep;
    return kept.known && kept.style == style() && kept.ratio == ratio && old.rect == option.rect
           && old.state == option.state && old.direction == option.direction && old.orientation == option.orientation
           && (!range || sameRange) && old.upsideDown == option.upsideDown && old.subControls == option.subControls
           && old.activeSubControls == option.activeSubControls
           && (old.palette.isCopyOf(option.palette) || old.palette == option.palette);
}

void CachedScrollBar::remember(Kept *kept, const QStyleOptionSlider &option, qreal ratio) const
{
    kept->known = true;
    kept->option = option;
    kept->style = style();
    kept->ratio = ratio;
    kept->seeThrough = false;
    kept->picture = QImage();
}

const QImage *CachedScrollBar::pictureOf(Kept *kept)
{
    if (kept->seeThrough)
        return nullptr;
    if (!kept->picture.isNull())
        return &kept->picture;
    QImage picture(kept->option.rect.size() * kept->ratio, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(kept->ratio);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        style()->drawComplexControl(QStyle::CC_ScrollBar, &kept->option, &painter, this);
    }
    for (int y = 0; y < picture.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            if (qAlpha(line[x]) != 255) {
                kept->seeThrough = true;
                return nullptr;
            }
        }
    }
    kept->picture = picture;
    return &kept->picture;
}

bool CachedScrollBar::paintOverTrack(const QStyleOptionSlider &option, qreal ratio)
{
    QStyleOptionSlider track(option);
    track.subControls = Track;
    // The track as the style may draw it: what the range and the value
    // decide of it is whether there is a range and the value at either end.
    const auto ends = [](const QStyleOptionSlider &o) {
        return std::make_tuple(o.minimum == o.maximum, o.sliderValue <= o.minimum, o.sliderValue >= o.maximum);
    };
    if (ends(m_track.option) != ends(track) || !sameLook(m_track, track, ratio, false))
        remember(&m_track, track, ratio);
    const QImage *picture = pictureOf(&m_track);
    if (!picture)
        return false;
    QPainter painter(this);
    painter.drawImage(0, 0, *picture);
    QStyleOptionSlider moving(option);
    moving.subControls = Moving;
    style()->drawComplexControl(QStyle::CC_ScrollBar, &moving, &painter, this);
    return true;
}

bool CachedScrollBar::event(QEvent *event)
{
    // The part the mouse is over is lit by the style: followed as QScrollBar does.
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        m_hovered = rect().contains(static_cast<QHoverEvent *>(event)->pos());
        break;
    case QEvent::HoverLeave:
        m_hovered = false;
        break;
    default:
        break;
    }
    return QScrollBar::event(event);
}

bool CachedScrollBar::Drawn::operator==(const Drawn &other) const
{
    return known && other.known && style == other.style && rect == other.rect && state == other.state
           && std::equal(std::begin(parts), std::end(parts), std::begin(other.parts))
           && std::equal(std::begin(ends), std::end(ends), std::begin(other.ends));
}

CachedScrollBar::Drawn CachedScrollBar::drawnNow() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    Drawn drawn;
    drawn.known = true;
    drawn.style = style();
    drawn.rect = option.rect;
    drawn.state = option.state;
    const QStyle::SubControl parts[] = {QStyle::SC_ScrollBarSlider,  QStyle::SC_ScrollBarAddPage,
                                        QStyle::SC_ScrollBarSubPage, QStyle::SC_ScrollBarAddLine,
                                        QStyle::SC_ScrollBarSubLine, QStyle::SC_ScrollBarGroove};
    for (size_t i = 0; i < std::size(parts); ++i)
        drawn.parts[i] = style()->subControlRect(QStyle::CC_ScrollBar, &option, parts[i], this);
    drawn.ends[0] = option.minimum == option.maximum;
    drawn.ends[1] = option.sliderValue <= option.minimum;
    drawn.ends[2] = option.sliderValue >= option.maximum;
    return drawn;
}

void CachedScrollBar::sliderChange(SliderChange change)
{
    // Rows streaming into a view change its bar's range with each, mostly
    // leaving the slider on the same pixels.
    if (m_drawn.known && isVisible() && drawnNow() == m_drawn)
        return;
    QScrollBar::sliderChange(change);
}

void CachedScrollBar::paintEvent(QPaintEvent *event)
{
    // Known where all of the bar is painted now, or a part of it as it was.
    const Drawn now = drawnNow();
    m_drawn = (QRegion(rect()) - event->region()).isEmpty() || now == m_drawn ? now : Drawn();
    const qreal ratio = devicePixelRatioF();
    // The part under the mouse or pressed, and a style sheet's look, are the
    // style's to draw each time; so is a bar between pixels.
    if (m_hovered || underMouse() || isSliderDown() || QGuiApplication::mouseButtons() != Qt::NoButton
        || testAttribute(Qt::WA_StyleSheet) || ratio != std::floor(ratio)) {
        m_look.known = false;
        m_track.known = false;
        QScrollBar::paintEvent(event);
        return;
    }
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_All;
    option.activeSubControls = QStyle::SC_None;
    if (!sameLook(m_look, option, ratio, true)) {
        // A new look: its picture once it is painted again.
        remember(&m_look, option, ratio);
        if (!paintOverTrack(option, ratio))
            QScrollBar::paintEvent(event);
        return;
    }
    if (const QImage *picture = pictureOf(&m_look))
        QPainter(this).drawImage(0, 0, *picture);
    else
        QScrollBar::paintEvent(event);
}

void CachedScrollBar::changeEvent(QEvent *event)
{
    // A new style may take the place of the old one at its address.
    if (event->type() == QEvent::StyleChange) {
        m_drawn.known = false;
        m_look.known = false;
        m_track.known = false;
    }
    QScrollBar::changeEvent(event);
}
