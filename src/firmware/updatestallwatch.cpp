#include "updatestallwatch.h"

#include "deviceitem.h"
#include "updatestatuswidget.h"

#include <QDebug>

UpdateStallWatch::UpdateStallWatch(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &UpdateStallWatch::stalled);
}

void UpdateStallWatch::follow(UpdateStatusWidget *group, DeviceItem *device, int stallMs)
{
    clear();
    m_group = group;
    m_device = device;
    m_percent = 0;
    m_since = QTime::currentTime();
    if (m_group)
        connect(m_group, &UpdateStatusWidget::stopRequested, this, &UpdateStallWatch::stopRequested,
                Qt::UniqueConnection);
    m_timer.start(stallMs);
}

void UpdateStallWatch::progress(int percent)
{
    // Busy answers with the same amount left are no progress.
    if (!m_device || percent == m_percent)
        return;
    m_percent = percent;
    m_since = QTime::currentTime();
    setNote(QString());
    m_timer.start();
}

void UpdateStallWatch::clear()
{
    m_timer.stop();
    setNote(QString());
    if (m_group)
        disconnect(m_group, &UpdateStatusWidget::stopRequested, this, &UpdateStallWatch::stopRequested);
    m_group = nullptr;
    m_device = nullptr;
    m_percent = -1;
}

void UpdateStallWatch::stalled()
{
    if (!m_device)
        return;
    const QString since = m_since.toString(QStringLiteral("HH:mm:ss"));
    qWarning().noquote() << QStringLiteral("Update of device %1: no progress since %2")
                                .arg(m_device->deviceId())
                                .arg(since);
    setNote(tr("no progress since %1").arg(since));
}

void UpdateStallWatch::setNote(const QString &note)
{
    m_stalled = !note.isEmpty();
    if (m_group && m_device)
        m_group->setStallNote(m_device, note);
}
