#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class DeviceInfoCollector;
class QStatusBar;

// What the measurement collector reports about its files, told to the user
// by notices that do not block, one for each kind of trouble while it lasts:
// a session file that cannot be opened, a write that failed, a damaged file
// (with the offer to set it aside), a file whose folder went and came back,
// values dropped.
class MeasurementFileNotices : public QObject
{
    Q_OBJECT
public:
    MeasurementFileNotices(DeviceInfoCollector *collector, QStatusBar *statusBar, QObject *parent = nullptr);

    // Follows the collector's reports; connecting again adds nothing.
    void watch();
    // The session file is closed with the master: nothing is recorded into it.
    void sessionClosed() { collectorOpen = false; }

private:
    void onConnectionName(const QString &name);
    void onDatabaseError(const QString &path, const QString &reason);
    void onDatabaseDamaged(const QString &path, const QString &reason, const QString &asidePath);
    void onFileLost(const QString &path, const QString &reason);
    void onValuesRefused(int held);
    void onValuesDropped(int count);
    // Offers to set the damaged session file aside (collectorDamage).
    void askToSetAsideSessionFile();

    QPointer<DeviceInfoCollector> collector;
    QStatusBar *statusBar;
    // SQLite's reason for the collector's last failure, shown with the open error.
    QString collectorError;
    bool collectorOpen = false;
    // Why the session file could not be written, last told.
    QString lostReason;
    // The damaged session file not yet asked about: its path, SQLite's
    // reason and the name it would be set aside as.
    struct
    {
        QString path;
        QString reason;
        QString asidePath;
    } collectorDamage;
};
