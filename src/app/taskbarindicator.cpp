/*
 * Keeps a taskbar button's state: an overlay icon or a count, and a progress value, driven by the
 * update manager's signals. A count is stored alone, and overlayIcon draws it into a badge only
 * when asked. The picture is kept in the mutable icon until a new count or icon replaces it.
 */
#include "taskbarindicator.h"

#include "deviceitem.h"
#include "updatemanager.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>
#include <QRadialGradient>

TaskbarIndicator::TaskbarIndicator(QObject *parent) : QObject(parent) {}

void TaskbarIndicator::setOverlayIcon(const QIcon &icon)
{
    m_overlay = icon;
    // A null icon also drops the count, so hasOverlay turns false; a real icon leaves the count as
    // it was.
    if (icon.isNull())
        m_overlayCount = -1;
}

void TaskbarIndicator::setOverlayCount(int count)
{
    // Drops the drawn picture, so the next overlayIcon call draws the new count.
    m_overlay = QIcon();
    m_overlayCount = count;
}

QIcon TaskbarIndicator::overlayIcon() const
{
    if (m_overlay.isNull() && m_overlayCount >= 0)
        m_overlay = QIcon(QPixmap::fromImage(taskbarBadgeImage(m_overlayCount)));
    return m_overlay;
}

void TaskbarIndicator::setProgressValue(int value)
{
    // For example, 130 is kept as 100 and -5 as 0.
    m_progressValue = qBound(0, value, 100);
}

QImage taskbarBadgeImage(int count)
{
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(Qt::transparent);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::black);

    QRadialGradient gradient(33, 33, 30);
    gradient.setColorAt(0, QColor(200, 200, 255));
    gradient.setColorAt(0.75, QColor(200, 200, 255));
    gradient.setColorAt(0.87, Qt::white);
    gradient.setColorAt(1.0, Qt::darkGray);
    painter.setBrush(gradient);
    painter.drawEllipse(2, 2, 62, 62);

    const QString text = QString::number(count);
    const QFont font(QStringLiteral("Arial"), 20);
    painter.setFont(font);
    const int width = QFontMetrics(font).horizontalAdvance(text);
    // The rect is exactly as wide as the text, and its middle sits at x 33, the disc's centre:
    // text 20 pixels wide gets the span 23 to 43.
    painter.drawText(QRect(33 - width / 2, 0, width, 64), Qt::AlignCenter, text);
    painter.end();
    return image;
}

void TaskbarIndicator::followUpdates(UpdateManager *updates)
{
    connect(updates, &UpdateManager::updateStarted, this,
            [this](const QList<DeviceItem *> &) { setProgressVisible(true); }, Qt::DirectConnection);
    connect(updates, &UpdateManager::updateStarted, this,
            [this](const QList<DeviceItem *> &devices) {
                // The count starts at the number of devices the update began with; each finished
                // or failed device lowers it by one.
                remainingUpdates = devices.size();
                setOverlayCount(remainingUpdates);
            },
            Qt::DirectConnection);
    connect(updates, &UpdateManager::deviceUpdateProgress, this,
            [this](int percent) { setProgressValue(percent); }, Qt::DirectConnection);
    connect(updates, &UpdateManager::deviceUpdateFinished, this,
            [this](DeviceItem *) {
                --remainingUpdates;
                setOverlayCount(remainingUpdates);
            },
            Qt::DirectConnection);
    connect(updates, &UpdateManager::deviceUpdateFailed, this,
            [this](DeviceItem *) {
                --remainingUpdates;
                setOverlayCount(remainingUpdates);
                // Only a failure that leaves no device clears the overlay here; updateFinished
                // clears it in every case.
                if (remainingUpdates == 0)
                    clearOverlayIcon();
            },
            Qt::DirectConnection);
    connect(updates, &UpdateManager::updateFinished, this,
            [this](const QList<DeviceItem *> &, const QList<DeviceItem *> &) {
                setProgressValue(0);
                clearOverlayIcon();
            },
            Qt::DirectConnection);
}
