#include "cachedscrollbar.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHoverEvent>
#include <QPainter>
#include <QStyle>

#include <cmath>

CachedScrollBar::CachedScrollBar(Qt::Orientation orientation, QWidget *parent) : QScrollBar(orientation, parent) {}

bool CachedScrollBar::sameLook(const QStyleOptionSlider &option, qreal ratio) const
{
    const QStyleOptionSlider &old = m_option;
    return m_known && m_style == style() && m_ratio == ratio && old.rect == option.rect && old.state == option.state
           && old.direction == option.direction && old.orientation == option.orientation
           && old.minimum == option.minimum && old.maximum == option.maximum
           && old.sliderPosition == option.sliderPosition && old.sliderValue == option.sliderValue
           && old.singleStep == option.singleStep && old.pageStep == option.pageStep
           && old.upsideDown == option.upsideDown && old.subControls == option.subControls
           && old.activeSubControls == option.activeSubControls
           && (old.palette.isCopyOf(option.palette) || old.palette == option.palette);
}

bool CachedScrollBar::drawPicture(const QStyleOptionSlider &option, qreal ratio)
{
    QImage picture(option.rect.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
    }
    for (int y = 0; y < picture.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            if (qAlpha(line[x]) != 255)
                return false;
        }
    }
    m_picture = picture;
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

void CachedScrollBar::paintEvent(QPaintEvent *event)
{
    const qreal ratio = devicePixelRatioF();
    // The part under the mouse or pressed, and a style sheet's look, are the
    // style's to draw each time; so is a bar between pixels.
    if (m_hovered || underMouse() || isSliderDown() || QGuiApplication::mouseButtons() != Qt::NoButton
        || testAttribute(Qt::WA_StyleSheet) || ratio != std::floor(ratio)) {
        m_known = false;
        QScrollBar::paintEvent(event);
        return;
    }
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_All;
    option.activeSubControls = QStyle::SC_None;
    if (!sameLook(option, ratio)) {
        // A new look: painted straight; its picture once it is painted again.
        m_known = true;
        m_option = option;
        m_style = style();
        m_ratio = ratio;
        m_seeThrough = false;
        m_picture = QImage();
        QScrollBar::paintEvent(event);
        return;
    }
    if (m_seeThrough || (m_picture.isNull() && !drawPicture(option, ratio))) {
        m_seeThrough = true;
        QScrollBar::paintEvent(event);
        return;
    }
    QPainter(this).drawImage(0, 0, m_picture);
}

void CachedScrollBar::changeEvent(QEvent *event)
{
    // A new style may take the place of the old one at its address.
    if (event->type() == QEvent::StyleChange)
        m_known = false;
    QScrollBar::changeEvent(event);
}
