#pragma once

#include <QImage>
#include <QScrollBar>
#include <QStyleOptionSlider>

class QStyle;

// A scroll bar that keeps pictures of how it looks. Qt repaints a view's
// scroll bars along with every change of their neighbours (a range that grows
// with each arriving row repaints the other bar as well), and a style's bar
// costs gradients over its whole length each time. At rest (no mouse over it,
// no button down) a bar painted a second time in the same look is one blit of
// the picture the style drew; a bar whose slider alone moved or changed its
// length (a new range or value) has its track (the groove and the arrows)
// blitted from its picture and the slider drawn over it. Any other change of
// look (size, state, palette, style, pixel ratio, the value at an end) is
// painted straight, as is any bar the mouse is on or a style sheet styles,
// and any look the style leaves not wholly opaque. A new range, value or step
// that leaves every part of the bar where it was drawn in pixels (and the
// value at the same end, if any) does not repaint the bar.
class CachedScrollBar : public QScrollBar
{
public:
    explicit CachedScrollBar(Qt::Orientation orientation, QWidget *parent = nullptr);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void sliderChange(SliderChange change) override;

private:
    // A look and its picture: drawn when first asked for, unless the style
    // leaves any of it see-through (what is under it would then show
    // otherwise).
    struct Kept
    {
        bool known = false;
        QStyleOptionSlider option;
        const QStyle *style = nullptr;
        qreal ratio = 0;
        bool seeThrough = false;
        QImage picture;
    };
    // Whether `option` looks as `kept` does; with `range` false, wherever
    // the slider is.
    bool sameLook(const Kept &kept, const QStyleOptionSlider &option, qreal ratio, bool range) const;
    void remember(Kept *kept, const QStyleOptionSlider &option, qreal ratio) const;
    // The kept picture of `kept`'s look, drawn if need be; null if see-through.
    const QImage *pictureOf(Kept *kept);
    // Paints the bar from its track's picture and the slider over it; false
    // where the track cannot be kept.
    bool paintOverTrack(const QStyleOptionSlider &option, qreal ratio);

    // Where the style puts the bar's parts, and all else of its look that a
    // range, value or step may change.
    struct Drawn
    {
        bool known = false;
        const QStyle *style = nullptr;
        QRect rect;
        QStyle::State state;
        QRect parts[6];
        bool ends[3] = {};
        bool operator==(const Drawn &other) const;
    };
    Drawn drawnNow() const;

    // The mouse hovers over the bar, as the bar's hover events tell it.
    bool m_hovered = false;
    Kept m_look;
    Kept m_track;
    // As the bar was last painted.
    Drawn m_drawn;
};
