#include "measurementfilenotices.h"

#include "deviceinfocollector.h"
#include "notices.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QStatusBar>

namespace {

// One notice for each kind of trouble: told again while it stands, it shows
// nothing new.
const QString SessionFileKey = QStringLiteral("measurements/session file");
const QString OpenKey = QStringLiteral("measurements/open");
const QString DroppedKey = QStringLiteral("measurements/dropped");

QString writeKey(const QString &path)
{
    return QStringLiteral("measurements/write ") + path;
}

} // namespace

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
}

void MeasurementFileNotices::onValuesRefused(int held)
{
    statusBar->showMessage(tr("Measurement values are dropped: %1 wait for the session file already").arg(held));
}

void MeasurementFileNotices::onValuesDropped(int count)
{
    Notices::tell(QMessageBox::Warning,
                  tr("Measurement values dropped, as too many waited for the session file: %1").arg(count),
                  tr("SQLite database"), QString(), DroppedKey);
}

void MeasurementFileNotices::onConnectionName(const QString &name)
{
    collectorOpen = !name.isEmpty();
    if (name.isEmpty() && !collectorDamage.path.isEmpty()) {
        collectorError.clear();
        askToSetAsideSessionFile();
        return;
    }
    if (name.isEmpty())
        Notices::tell(QMessageBox::Warning, tr("SQLite database open error"), tr("SQLite database open"),
                      collectorError, OpenKey);
    else
        Notices::withdraw(OpenKey);
    collectorError.clear();
}

void MeasurementFileNotices::onDatabaseError(const QString &path, const QString &reason)
{
    // An open failure is shown with the empty connection name that follows.
    if (!collectorOpen) {
        collectorError = reason;
        return;
    }
    Notices::tell(QMessageBox::Warning, tr("Measurements are not saved to %1").arg(QDir::toNativeSeparators(path)),
                  tr("SQLite database"), reason, writeKey(path));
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
        // The trouble has gone. A box still open about it says so now rather
        // than vanish unread (a new file often takes over at once).
        const QString again = tr("Measurements are recorded into %1 again").arg(file);
        if (Notices::isStanding(SessionFileKey))
            Notices::tell(QMessageBox::Warning,
                          tr("Measurements are recorded into %1 again, with the values that waited.\nIt could not "
                             "be written for a while: %2.")
                              .arg(file, lostReason),
                          tr("SQLite database"), QString(), SessionFileKey);
        statusBar->showMessage(again);
        return;
    }
    lostReason = reason;
    Notices::tell(QMessageBox::Warning,
                  tr("Measurements are not recorded into %1: %2.\nThey wait and are recorded into a new file "
                     "there as soon as its folder allows it.")
                      .arg(file, reason),
                  tr("SQLite database"), QString(), SessionFileKey);
}

void MeasurementFileNotices::askToSetAsideSessionFile()
{
    const auto damage = collectorDamage;
    collectorDamage = {};
    // Nothing is recorded into the file, whatever the answer.
    collectorOpen = false;
    // Setting aside renames the file and loses nothing; without it nothing
    // is recorded: Yes is the default.
    UiSeams::MessageBoxRequest request = Notices::question(
        UiSeams::MessageBoxRequest::WarningQuestion,
        tr("The measurement file %1 is damaged: %2").arg(QDir::toNativeSeparators(damage.path), damage.reason),
        tr("Measurements cannot be saved to it. Set it aside and record into a new file? The damaged file is "
           "kept beside the new one as %1.")
            .arg(QFileInfo(damage.asidePath).fileName()),
        tr("SQLite database"), QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    request.renamedButton = QMessageBox::Yes;
    request.renamedText = tr("Set aside");
    const QPointer<DeviceInfoCollector> asked(collector);
    Notices::Question::ask(this, request, [asked, damage](int answer) {
        // The collector sets aside only the file it reported damaged, and only once.
        if (answer == QMessageBox::Yes && asked)
            asked->setAsideSessionDatabase(damage.asidePath);
        else
            qWarning() << "Measurements are not saved: the damaged file" << damage.path << "stays as it is";
    });
}
