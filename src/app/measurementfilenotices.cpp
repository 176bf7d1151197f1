#include "measurementfilenotices.h"

#include "deviceinfocollector.h"
#include "messageboxes.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QStatusBar>

MeasurementFileNotices::MeasurementFileNotices(DeviceInfoCollector *collector, QStatusBar *statusBar, QObject *parent)
    : QObject(parent), collector(collector), statusBar(statusBar)
{
}

void MeasurementFileNotices::watch()
{
    connect(collector, &DeviceInfoCollector::connectionNameChanged, this, &MeasurementFileNotices::onConnectionName,
            Qt::UniqueConnection);
    connect(collector, &DeviceInfoCollector::databaseError, this, &MeasurementFileNotices::onDatabaseError,
            Qt::UniqueConnection);
    connect(collector, &DeviceInfoCollector::sessionDatabaseDamaged, this, &MeasurementFileNotices::onDatabaseDamaged,
            Qt::UniqueConnection);
    connect(collector, &DeviceInfoCollector::sessionFileLost, this, &MeasurementFileNotices::onFileLost,
            Qt::UniqueConnection);
    // Queued: told from the event loop, not from inside a device's update.
    connect(collector, &DeviceInfoCollector::valuesRefused, this, &MeasurementFileNotices::onValuesRefused,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    connect(collector, &DeviceInfoCollector::valuesDropped, this, &MeasurementFileNotices::onValuesDropped,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    connect(collector, &DeviceInfoCollector::waitingRecorded, this, &MeasurementFileNotices::onWaitingRecorded,
            Qt::UniqueConnection);
    connect(collector, &DeviceInfoCollector::waitingNotRecorded, this,
            &MeasurementFileNotices::onWaitingNotRecorded, Qt::UniqueConnection);
}

void MeasurementFileNotices::onValuesRefused(int held)
{
    statusBar->showMessage(tr("Measurement values are dropped: %1 wait for the session file already").arg(held));
}

void MeasurementFileNotices::onValuesDropped(int count)
{
    const QString text = tr("Measurement values dropped, as too many waited for the session file: %1").arg(count);
    statusBar->showMessage(text);
    showWarningMessage(text, tr("SQLite database"));
}

void MeasurementFileNotices::onWaitingRecorded(const QString &path, int count)
{
    statusBar->showMessage(
        tr("Measurement values recorded into %1: %2").arg(QDir::toNativeSeparators(path)).arg(count));
}

void MeasurementFileNotices::onWaitingNotRecorded(const QString &path, const QString &reason)
{
    showWarningDetails(tr("Measurements are not saved to %1").arg(QDir::toNativeSeparators(path)), reason,
                       tr("SQLite database"));
}

void MeasurementFileNotices::onConnectionName(const QString &name)
{
    collectorOpen = !name.isEmpty();
    if (name.isEmpty() && !collectorDamage.path.isEmpty()) {
        collectorError.clear();
        askToSetAsideSessionFile();
        return;
    }
    if (name.isEmpty()) {
        if (collectorError.isEmpty())
            showWarningMessage(tr("SQLite database open error"), tr("SQLite database open"));
        else
            showWarningDetails(tr("SQLite database open error"), collectorError, tr("SQLite database open"));
    }
    collectorError.clear();
}

void MeasurementFileNotices::onDatabaseError(const QString &path, const QString &reason)
{
    // An open failure is shown with the empty connection name that follows.
    if (!collectorOpen) {
        collectorError = reason;
        return;
    }
    showWarningDetails(tr("Measurements are not saved to %1").arg(QDir::toNativeSeparators(path)), reason,
                       tr("SQLite database"));
}

void MeasurementFileNotices::onDatabaseDamaged(const QString &path, const QString &reason, const QString &asidePath)
{
    collectorDamage = {path, reason, asidePath};
    // A failed open is answered with the empty connection name that follows.
    if (collectorOpen)
        askToSetAsideSessionFile();
}

void MeasurementFileNotices::onFileLost(const QString &path, const QString &reason)
{
    const QString file = QDir::toNativeSeparators(path);
    if (reason.isEmpty()) {
        statusBar->showMessage(tr("Measurements are recorded into %1 again").arg(file));
        return;
    }
    statusBar->showMessage(tr("Measurements are not recorded into %1: %2").arg(file, reason));
    showWarningMessage(tr("Measurements are not recorded into %1: %2.\nThey wait and are recorded into a new file "
                          "there as soon as its folder allows it.")
                           .arg(file, reason),
                       tr("SQLite database"));
}

void MeasurementFileNotices::askToSetAsideSessionFile()
{
    const auto damage = collectorDamage;
    collectorDamage = {};
    // Nothing is recorded into the file, whatever the answer.
    collectorOpen = false;
    // Setting aside renames the file and loses nothing; without it nothing
    // is recorded: Yes is the default.
    const int answer = askWarning(
        tr("The measurement file %1 is damaged: %2").arg(QDir::toNativeSeparators(damage.path), damage.reason),
        tr("Measurements cannot be saved to it. Set it aside and record into a new file? The damaged file is "
           "kept beside the new one as %1.")
            .arg(QFileInfo(damage.asidePath).fileName()),
        tr("SQLite database"), QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, tr("Set aside"),
        QMessageBox::Yes);
    if (answer == QMessageBox::Yes && collector)
        collector->setAsideSessionDatabase(damage.asidePath);
    else
        qWarning() << "Measurements are not saved: the damaged file" << damage.path << "stays as it is";
}

