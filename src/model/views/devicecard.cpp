/*
 * Holds the geometry and text rules for a device card and keeps no state of its own. layout()
 * derives every rectangle from the card rectangle, the decoration size and the font metrics.
 * sizeHint() measures a card from fixed sample strings. The signal, readout and line-fitting
 * helpers turn model values into what the delegate draws, shrinking or eliding body lines to fit.
 */
#include "devicecard.h"

#include "appglobals.h"
#include "connectiontypes.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>

namespace DeviceCard {

QString addressSample()
{
    // Only its width in the view's font is used, as the width of the address box.
    return QStringLiteral("№123, 123, 123, 123, 1");
}

QString widthSample()
{
    // Measured, never shown: its width plus the decoration's gives the card width.
    return QStringLiteral("(апп.: 00.00 прог.: 00.00)      ");
}

Texts splitDisplayText(const QString &display, int deviceType, bool wiredBusMaster)
{
    const int lineBreak = display.indexOf(QLatin1Char('\n'));
    // With no line break, the whole text serves as both the address and the body.
    if (lineBreak < 0)
        return {display, display};
    // The body keeps its leading line break, and the address is the first line.
    Texts texts{display.left(lineBreak), display.mid(lineBreak)};
    // Under a wired-bus master these device types get their second line replaced by a translated
    // name, keeping the lines after it; for example, body "\nA\nB" becomes "\n", the name, then
    // "\nB".
    if (wiredBusMaster && hubro125DeviceTypes.contains(deviceType)) {
        QString rest = texts.body.mid(1);
        const int next = rest.indexOf(QLatin1Char('\n'));
        rest = next < 0 ? QString() : rest.mid(next);
        texts.body = QLatin1Char('\n') + QCoreApplication::translate("DeviceItemDelegate", "Zentar-TROMBEL") + rest;
    }
    return texts;
}

Layout layout(const QRect &rect, const QSize &decoration, const QFontMetrics &metrics)
{
    Layout l;
    l.card = rect;
    // The icon sits 5 px in from the left, centred vertically.
    l.icon = QRect(rect.left() + 5, rect.top() + rect.height() / 2 - decoration.height() / 2, decoration.width(),
                   decoration.height());
    // The text starts 30 px past the icon's width and 13 px below the top.
    l.text = QRect(rect.left() + decoration.width() + 30, rect.top() + 13, rect.width() - 30 - decoration.width(),
                   rect.height());
    l.address = QRect(l.text.left(), rect.top() + 10, metrics.horizontalAdvance(addressSample()), metrics.height());
    // The arrow is a square as high as one text line, at the right end of the address box.
    l.arrow = QRect(l.address.left() + l.address.width() - metrics.height(), l.address.top(), metrics.height(),
                    metrics.height());
    // A bar 5 px wide, 20 px left of the text, 40 px shorter than the card.
    l.signalBar = QRect(l.text.left() - 20, l.address.top(), 5, rect.height() - 40);
    l.readout = l.icon.adjusted(28, 32, -26, -45);
    return l;
}

QSize sizeHint(const QSize &decoration, const QFontMetrics &metrics)
{
    const int width = decoration.width() + metrics.horizontalAdvance(widthSample());
    // At least 4.5 text lines and at least the decoration plus 20: a 15 px line and a 64 px
    // decoration give max(67, 84) = 84.
    const int height = qMax(int(4.5 * metrics.height()), decoration.height() + 20);
    return QSize(width, height);
}

bool showsSignalBar(int deviceType, int linkState)
{
    return !masterDeviceTypes.contains(deviceType) && linkState == 2;
}

int signalLevel(int rssi)
{
    const int level = rssi + 130;
    // An rssi of -130 or below gives 0, and -31 or above gives 99; for example, -50 gives 80.
    return level >= 100 ? 99 : qMax(level, 0);
}

int signalFillHeight(int barHeight, int rssi)
{
    // The level as a share of the bar: a height of 100 and an rssi of -50 fill 80 px.
    return int(barHeight / 100.0 * signalLevel(rssi));
}

QRect signalFill(const QRect &bar, int rssi)
{
    const int h = signalFillHeight(bar.height(), rssi);
    // Filled from the bottom up; the extra pixel makes the fill reach the bar's bottom row.
    return QRect(bar.left(), bar.bottom() - h, bar.width(), h + 1);
}

bool hasReadout(int deviceType)
{
    return deviceType == 10 || deviceType == 31;
}

QString readoutText(int linkState, const QVariant &tenths)
{
    // A configuration file's device was never measured, and its link never lost.
    if (linkState == DeviceFromFile)
        return QString();
    // Any state other than from-file or online shows LOST.
    if (linkState != DeviceOnline)
        return QCoreApplication::translate("DeviceItemDelegate", "LOST");
    // Tenths are converted to units with three significant digits: 235 shows as 23.5.
    return QString::number(tenths.toDouble() / 10.0, 'g', 3);
}

QFont readoutFont()
{
    // The first installed one of the two families wins; otherwise any monospace face is used.
    const QStringList families = QFontDatabase().families();
    QFont font;
    if (families.contains(QStringLiteral("digital display tfb"), Qt::CaseInsensitive))
        font.setFamily(QStringLiteral("digital display tfb"));
    else if (families.contains(QStringLiteral("DejaVu Sans Mono"), Qt::CaseInsensitive))
        font.setFamily(QStringLiteral("DejaVu Sans Mono"));
    else
        font.setStyleHint(QFont::Monospace);
    font.setPointSize(20);
    return font;
}

QList<FittedLine> fitLines(const QString &text, const QFont &font, const QRect &box)
{
    QList<FittedLine> lines;
    // A font sized in pixels reports no point size, so the resolved one is used.
    const int basePoints = font.pointSize() > 0 ? font.pointSize() : QFontInfo(font).pointSize();
    const int bandHeight = QFontMetrics(font).height();
    int top = box.top();
    const QStringList parts = text.split(QLatin1Char('\n'));
    for (const QString &part : parts) {
        // Lines that would spill below the box are dropped, not squeezed in.
        if (top + bandHeight > box.top() + box.height())
            break;
        QFont sized(font);
        int points = basePoints;
        sized.setPointSize(points);
        // Shrinks one point at a time until the line fits with 4 px to spare, never below 8
        // points; what still does not fit is elided.
        while (QFontMetrics(sized).horizontalAdvance(part) + 4 > box.width() && points > 8) {
            --points;
            sized.setPointSize(points);
        }
        const QString elided = QFontMetrics(sized).elidedText(part, Qt::ElideRight, box.width());
        lines << FittedLine{elided, points, QRect(box.left(), top, box.width(), bandHeight)};
        // Every band keeps the base font's height, whatever size its line was shrunk to.
        top += bandHeight;
    }
    return lines;
}

void drawLines(QPainter *painter, const QString &text, const QRect &box)
{
    painter->save();
    const QFont base = painter->font();
    const auto lines = fitLines(text, base, box);
    for (const FittedLine &line : lines) {
        QFont sized(base);
        sized.setPointSize(line.pointSize);
        painter->setFont(sized);
        painter->drawText(line.band, Qt::AlignLeft | Qt::AlignVCenter, line.text);
    }
    painter->restore();
}

} // namespace DeviceCard
