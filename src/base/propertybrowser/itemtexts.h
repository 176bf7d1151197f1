#pragma once

#include <QCache>
#include <QFont>
#include <QRawFont>
#include <QString>
#include <QTextLayout>

#include <memory>

class QPainter;

// A tool tip that shows `text` as it is: Qt renders a tip that looks like
// markup as rich text, so a name, value, path or reason from outside (a
// device, a file, the network) that holds tags would show formatted, or not
// at all. Such a text is given escaped, its lines and blanks kept; any other
// text is returned unchanged.
QString plainToolTip(const QString &text);
class QStyle;
class QStyleOptionViewItem;

// Draws item-view cells as the style's CE_ItemViewItem does, with the text
// of a plain one-line cell laid out once per font and text: the style lays a
// cell's text out four times to draw it once (its text rectangle for the
// check, the icon and the text, then the drawing). A text the style would
// elide, wrap, place at the top or bottom, write right to left or frame as
// focused is the style's to draw, as is every cell of a style whose cells
// may not be the common ones.
class ItemTexts
{
public:
    void drawItem(const QStyle *style, const QStyleOptionViewItem &option, QPainter *painter) const;
    // The whole pixels a plain one-line text of the option takes, as the style
    // measures a text (its natural width and its height, each rounded up);
    // false where the style's measure may depend on more than these.
    bool textExtent(const QStyle *style, const QStyleOptionViewItem &option, QSize *extent) const;

    // Whether the text lays out as one plain line of glyphs of the font's own
    // face alone (no fallback face), so that its line is as high as that of
    // any other such text in the font.
    bool inOwnFace(const QString &text, const QFont &font) const;

    // Whether plain texts are drawn from kept layouts (true) or by the style; for comparing both ways.
    static bool kept();
    static void setKept(bool kept);

private:
    // A text laid out as one line. Its advance, as QTextLayout aligns a line,
    // is read with the line aligned right in a far width; it is drawn from
    // the line's start.
    struct Laid
    {
        std::unique_ptr<QTextLayout> layout; // null: more than one line
        int advance = 0; // in 1/64 pixel
        qreal natural = 0;
        qreal height = 0;
    };
    const Laid *laidOut(const QString &text, const QFont &font) const;

    struct Key
    {
        QString text;
        QFont font;
        bool operator==(const Key &other) const { return text == other.text && font == other.font; }
        friend uint qHash(const Key &key, uint salt = 0) { return qHash(key.text, salt); }
    };
    mutable QCache<Key, Laid> m_laid{2048};
    // The face of the font inOwnFace() was asked about last.
    mutable QFont m_faceOf;
    mutable QRawFont m_face;
    mutable bool m_faceKnown = false;
};
