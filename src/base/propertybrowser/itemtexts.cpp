#include "itemtexts.h"

#include <QPainter>
#include <QtMath>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTextDocument>

namespace {
bool keepTexts = true;

// The width of the line a kept text is aligned right in: wider than any cell.
constexpr int FarLine = 1 << 16;

// Styles whose item-view cells are QCommonStyle's, text and all.
bool drawsCommonCells(const QStyle *style)
{
    const char *name = style->metaObject()->className();
    return qstrcmp(name, "QFusionStyle") == 0 || qstrcmp(name, "QWindowsStyle") == 0
           || qstrcmp(name, "QCommonStyle") == 0;
}

// One line of left-to-right text as it stands: no line breaks, tabs or
// other controls, nothing written or embedded right to left.
bool isPlainLine(const QString &text)
{
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u < 0x20 || u == 0x7f || u == 0x2028 || u == 0x2029)
            return false;
        if (u < 0x0590)
            continue;
        switch (c.direction()) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirAN:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirLRE:
        case QChar::DirLRO:
        case QChar::DirPDF:
        case QChar::DirRLI:
        case QChar::DirLRI:
        case QChar::DirFSI:
        case QChar::DirPDI:
            return false;
        default:
            break;
        }
    }
    return true;
}

// A cell whose text may be drawn and measured from a kept layout: shown, not
// wrapped, one plain left-to-right line, in a style with the common cells.
bool keptText(const QStyle *style, const QStyleOptionViewItem &option)
{
    return keepTexts && drawsCommonCells(style) && (option.features & QStyleOptionViewItem::HasDisplay)
           && !(option.features & QStyleOptionViewItem::WrapText) && !option.text.isEmpty()
           && option.direction == Qt::LeftToRight && isPlainLine(option.text);
}
} // namespace

QString plainToolTip(const QString &text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    return Qt::convertFromPlainText(text, Qt::WhiteSpacePre);
}

bool ItemTexts::kept()
{
    return keepTexts;
}

void ItemTexts::setKept(bool kept)
{
    keepTexts = kept;
}

bool ItemTexts::inOwnFace(const QString &text, const QFont &font) const
{
    if (text.isEmpty() || !isPlainLine(text))
        return false;
    if (!m_faceKnown || !(m_faceOf == font)) {
        // The face a layout tries first for every character.
        m_face = QRawFont::fromFont(font);
        m_faceOf = font;
        m_faceKnown = true;
    }
    if (!m_face.isValid())
        return false;
    for (const QChar c : text) {
        if (c.isSurrogate() || !m_face.supportsCharacter(c))
            return false;
    }
    return true;
}

const ItemTexts::Laid *ItemTexts::laidOut(const QString &text, const QFont &font) const
{
    const Key key{text, font};
    if (const Laid *kept = m_laid.object(key))
        return kept;
    auto kept = std::make_unique<Laid>();
    auto layout = std::make_unique<QTextLayout>(text, font);
    QTextOption textOption;
    textOption.setWrapMode(QTextOption::ManualWrap);
    textOption.setTextDirection(Qt::LeftToRight);
    textOption.setAlignment(Qt::AlignRight);
    layout->setTextOption(textOption);
    // Else drawing frees the shaped glyphs.
    layout->setCacheEnabled(true);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    line.setLineWidth(FarLine);
    line.setPosition(QPointF(0, 0));
    const bool oneLine = !layout->createLine().isValid();
    layout->endLayout();
    if (oneLine) {
        // Aligned right, the line starts where its advance ends short of the far width.
        kept->advance = FarLine * 64 - qRound(line.cursorToX(0) * 64);
        // Drawn from the line's start: aligned where it is drawn.
        textOption.setAlignment(Qt::AlignLeft);
        layout->setTextOption(textOption);
        kept->natural = line.naturalTextWidth();
        kept->height = line.height();
        kept->layout = std::move(layout);
    }
    const Laid *result = kept.get();
    m_laid.insert(key, kept.release());
    return result;
}

bool ItemTexts::textExtent(const QStyle *style, const QStyleOptionViewItem &option, QSize *extent) const
{
    const Laid *laid = keptText(style, option) ? laidOut(option.text, option.font) : nullptr;
    if (!laid || !laid->layout)
        return false;
    *extent = QSize(qCeil(laid->natural), qCeil(laid->height));
    return true;
}

void ItemTexts::drawItem(const QStyle *style, const QStyleOptionViewItem &option, QPainter *painter) const
{
    const QWidget *widget = option.widget;
    const int horizontal = int(option.displayAlignment & Qt::AlignHorizontal_Mask);
    const bool plainText = !(option.state & (QStyle::State_HasFocus | QStyle::State_Editing))
                           && option.decorationPosition == QStyleOptionViewItem::Left
                           && (option.displayAlignment & Qt::AlignVertical_Mask) == Qt::AlignVCenter
                           && (horizontal == 0 || horizontal == Qt::AlignLeft || horizontal == Qt::AlignRight
                               || horizontal == Qt::AlignHCenter)
                           && keptText(style, option);
    const Laid *kept = plainText ? laidOut(option.text, option.font) : nullptr;
    if (!kept || !kept->layout) {
        style->drawControl(QStyle::CE_ItemViewItem, &option, painter, widget);
        return;
    }
    // Where and how the style draws the text: inside its text rectangle less
    // the focus frame's margin, centred vertically, aligned in the line as
    // QTextLayout aligns.
    QStyleOptionViewItem bare(option);
    bare.text.clear();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    // Where the decoration is not shown selected, the text's rectangle is
    // only as large as the text: asked with it.
    const QStyleOptionViewItem &placed = option.showDecorationSelected ? bare : option;
    const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &placed, widget).adjusted(margin, 0, -margin, 0);
    // A text the style would elide, or taller than its place: the style's.
    if (kept->natural > area.width() || kept->advance > area.width() * 64 || kept->height > area.height()) {
        style->drawControl(QStyle::CE_ItemViewItem, &option, painter, widget);
        return;
    }
    style->drawControl(QStyle::CE_ItemViewItem, &bare, painter, widget);
    int shift = 0; // in 1/64 pixel
    if (horizontal == Qt::AlignRight)
        shift = area.width() * 64 - kept->advance;
    else if (horizontal == Qt::AlignHCenter)
        shift = (area.width() * 64 - kept->advance) / 2;
    const QPointF at(area.x() + shift / 64.0, area.top() + (area.height() - kept->height) / 2);
    QPalette::ColorGroup group = (option.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(option.state & QStyle::State_Active))
        group = QPalette::Inactive;
    painter->save();
    painter->setClipRect(option.rect);
    painter->setPen(option.palette.color(group, (option.state & QStyle::State_Selected) ? QPalette::HighlightedText
                                                                                        : QPalette::Text));
    kept->layout->draw(painter, at);
    painter->restore();
}
