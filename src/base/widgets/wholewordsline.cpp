/*
 * Draws a one-line label that, when its text is wider than the room, shows only the leading whole
 * words that fit, followed by an ellipsis. paintEvent and shownText both pass the stored text
 * through fitted at the contents width, so text() stays whole and only the drawn string shrinks.
 */
#include "wholewordsline.h"

#include <QPainter>
#include <QStyle>

#include <algorithm>

WholeWordsLine::WholeWordsLine(QWidget *parent) : WholeWordsLine(QString(), parent)
{
}

WholeWordsLine::WholeWordsLine(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
}

QString WholeWordsLine::shownText() const
{
    return fitted(text(), fontMetrics(), contentsRect().width());
}

QString WholeWordsLine::fitted(const QString &text, const QFontMetrics &metrics, int width)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const QString more = QStringLiteral("\u2026");
    // Tries each space from the last one backwards, so the longest run of whole words that fits
    // wins. For "alpha beta gamma" it tries "alpha beta…" first, then "alpha…". The end > 0 test
    // stops the loop before a leading space could give an empty prefix.
    for (int end = text.lastIndexOf(QLatin1Char(' ')); end > 0; end = text.lastIndexOf(QLatin1Char(' '), end - 1)) {
        const QString shown = text.left(end).trimmed() + more;
        if (metrics.horizontalAdvance(shown) <= width)
            return shown;
    }
    // Not even the first word fits.
    return metrics.elidedText(text, Qt::ElideRight, width);
}

QSize WholeWordsLine::minimumSizeHint() const
{
    QSize size = QLabel::minimumSizeHint();
    size.setWidth(std::min(size.width(), fontMetrics().averageCharWidth() * 12));
    return size;
}

void WholeWordsLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawFrame(&painter);
    const QRect room = contentsRect();
    style()->drawItemText(&painter, room, QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), fitted(text(), fontMetrics(), room.width()), foregroundRole());
}
