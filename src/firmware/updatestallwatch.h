#pragma once

#include <QObject>
#include <QPointer>
#include <QTime>
#include <QTimer>

class DeviceItem;
class UpdateStatusWidget;

// Watches the radio device being updated: when its progress has not moved for
// a while (a master that keeps answering busy leaves it at the same percent
// for minutes), its row in the firmware dock says since when and offers to
// stop the update. Progress that moves again takes the note away.
class UpdateStallWatch : public QObject
{
    Q_OBJECT
public:
    static constexpr int DefaultStallMs = 30000;

    explicit UpdateStallWatch(QObject *parent = nullptr);

    // The device's update has started; its row is in `group`.
    void follow(UpdateStatusWidget *group, DeviceItem *device, int stallMs);
    // The device's progress, in percent.
    void progress(int percent);
    // Its update ended (or the whole update): nothing is watched.
    void clear();
    bool isStalled() const { return m_stalled; }

signals:
    // The stop offered beside the row was pressed.
    void stopRequested();

private:
    void stalled();
    void setNote(const QString &note);

    QPointer<UpdateStatusWidget> m_group;
    QPointer<DeviceItem> m_device;
    int m_percent = -1;
    QTime m_since;
    QTimer m_timer;
    bool m_stalled = false;
};
