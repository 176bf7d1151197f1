#pragma once

#include <QImage>
#include <QScrollBar>
#include <QStyleOptionSlider>

class QStyle;

// A scroll bar that keeps its picture while it looks the same. Qt repaints a
// view's scroll bars along with every change of their neighbours (a range that
// grows with each arriving row repaints the other bar as well), and a style's
// bar costs gradients over its whole length each time. Here a bar at rest (no
// mouse over it, no button down) painted a second time in the same look is
// one blit of the picture the style drew; a new look (range, value, steps,
// size, state, palette, style, pixel ratio) is painted straight, as is any bar
// the mouse is on or a style sheet styles, and any look the style leaves not
// wholly opaque.
class CachedScrollBar : public QScrollBar
{
public:
    explicit CachedScrollBar(Qt::Orientation orientation, QWidget *parent = nullptr);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    bool sameLook(const QStyleOptionSlider &option, qreal ratio) const;
    // Draws the picture of the look; false when the style leaves any of it
    // see-through (what is under it would then show otherwise).
    bool drawPicture(const QStyleOptionSlider &option, qreal ratio);

    // The mouse hovers over the bar, as the bar's hover events tell it.
    bool m_hovered = false;
    // The look last painted, and whether its picture is made or cannot be.
    bool m_known = false;
    QStyleOptionSlider m_option;
    const QStyle *m_style = nullptr;
    qreal m_ratio = 0;
    bool m_seeThrough = false;
    QImage m_picture;
};
