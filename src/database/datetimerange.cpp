/*
 * A modal window where the user picks a start and an end date and time and saves that range of the
 * session database into a new backup file in a folder. Save asks the collector for a backup file.
 * When the collector names the connection, this window posts the copy of the device tables, the
 * copy of the range and the close. When the file-closed signal arrives, it tells the user the
 * outcome and closes. The collector's signals reach every open window, so m_backup limits the
 * replies to the connection this window runs.
 */
#include "datetimerange.h"

#include "deviceinfocollector.h"
#include "itemtexts.h"
#include "notices.h"

#include "ui_datetimerange.h"

#include <QDebug>

namespace {

const char *const DateFormat = "yyyy-MM-dd";
const char *const TimeFormat = "hh:mm:ss.zzz";

} // namespace

DateTimeRange::DateTimeRange(DeviceInfoCollector *collector, const QString &folder, QWidget *parent)
    : QWidget(parent), ui(new Ui::DateTimeRange), collector(collector)
{
    ui->setupUi(this);
    ui->lblPath->setTextFormat(Qt::PlainText); // a path, shown as they are

    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    // The bar's room is kept while it is hidden: the window does not grow
    // when a backup starts.
    QSizePolicy barPolicy = ui->progressBar->sizePolicy();
    barPolicy.setRetainSizeWhenHidden(true);
    ui->progressBar->setSizePolicy(barPolicy);
    ui->progressBar->hide();
    ui->lblPath->setText(folder);
    // startBackup reads the folder back from this property, not from the label's text.
    ui->lblPath->setProperty("path", folder);
    // A long folder does not widen the window; the tip shows it whole.
    ui->lblPath->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    ui->lblPath->setToolTip(plainToolTip(folder));
    // A fixed size, at least 400 x 220 and as large as the fields need.
    setFixedSize(sizeHint().expandedTo(QSize(400, 220)));

    connect(ui->pbCancel, &QPushButton::clicked, this, &QWidget::close);
    connect(ui->pbSave, &QPushButton::clicked, this, &DateTimeRange::startBackup);
    if (collector) {
        connect(collector, &DeviceInfoCollector::setProgressBarValue, ui->progressBar, &QProgressBar::setValue);
        connect(collector, &DeviceInfoCollector::backupConnectionNameReceived, this,
                &DateTimeRange::onBackupConnectionNameReceived);
        connect(collector, &DeviceInfoCollector::backupFileClosed, this, &DateTimeRange::onBackupFileClosed);
        connect(collector, &DeviceInfoCollector::backupFailed, this, &DateTimeRange::onBackupFailed);
    }
    connect(ui->deStart, &QDateEdit::dateChanged, this, &DateTimeRange::updateSaveEnabled);
    connect(ui->deEnd, &QDateEdit::dateChanged, this, &DateTimeRange::updateSaveEnabled);
    connect(ui->teStart, &QTimeEdit::timeChanged, this, &DateTimeRange::updateSaveEnabled);
    connect(ui->teEnd, &QTimeEdit::timeChanged, this, &DateTimeRange::updateSaveEnabled);
    ui->deStart->setFocus();
}

DateTimeRange::~DateTimeRange()
{
    delete ui;
}

void DateTimeRange::setStartDate(const QDate &date)
{
    ui->deStart->setDate(date);
    ui->deStart->setFocus();
}

void DateTimeRange::setStartTime(const QTime &time)
{
    ui->teStart->setTime(time);
    ui->deStart->setFocus();
}

void DateTimeRange::setEndDate(const QDate &date)
{
    ui->deEnd->setDate(date);
    ui->deStart->setFocus();
}

void DateTimeRange::setEndTime(const QTime &time)
{
    ui->teEnd->setTime(time);
    ui->deStart->setFocus();
}

QString DateTimeRange::startText() const
{
    // Gives "yyyy-MM-dd hh:mm:ss.zzz", the same form as the stored created texts, so the store's
    // text comparisons follow time order.
    return ui->deStart->date().toString(QLatin1String(DateFormat)) + QLatin1Char(' ')
           + ui->teStart->time().toString(QLatin1String(TimeFormat));
}

QString DateTimeRange::endText() const
{
    return ui->deEnd->date().toString(QLatin1String(DateFormat)) + QLatin1Char(' ')
           + ui->teEnd->time().toString(QLatin1String(TimeFormat));
}

void DateTimeRange::updateSaveEnabled()
{
    const QDateTime start(ui->deStart->date(), ui->teStart->time());
    const QDateTime end(ui->deEnd->date(), ui->teEnd->time());
    // Save is enabled only when the start is strictly before the end; equal times disable it.
    ui->pbSave->setEnabled(start < end);
}

void DateTimeRange::startBackup()
{
    if (collector)
        collector->makeBackupfile(ui->lblPath->property("path").toString());
}

void DateTimeRange::onBackupConnectionNameReceived(const QString &backupConnectionName)
{
    if (!m_backup.isEmpty())
        return; // another window's backup
    if (backupConnectionName.isEmpty()) {
        ui->lblTop->setText(tr("Can't open database for backup"));
        return;
    }
    if (!collector)
        return;
    // From here on, this window accepts no other connection name.
    m_backup = backupConnectionName;
    m_failure.clear();
    // The three calls are posted to the collector's queue. Any backupFailed emitted on the way is
    // kept in m_failure and shown when backupFileClosed arrives.
    collector->backupDeviceTypeTable(backupConnectionName, true);
    ui->progressBar->setValue(0);
    ui->progressBar->show();
    // The whole window is disabled while the backup runs, so the range and the buttons cannot
    // change under it.
    setEnabled(false);
    // No field is given, so the store copies every value table and sets the bar per table; the -1
    // is not used in that case.
    collector->backup(backupConnectionName, startText(), endText(), QString(), QString(), -1);
    collector->closeBackupfile(backupConnectionName);
}

void DateTimeRange::onBackupFailed(const QString &backupConnectionName, const QString &text)
{
    // Only the first failure text is kept, and an empty text becomes "unknown error".
    if (backupConnectionName == m_backup && m_failure.isEmpty())
        m_failure = text.isEmpty() ? tr("unknown error") : text;
}

void DateTimeRange::onBackupFileClosed(const QString &backupFilename)
{
    if (backupFilename != m_backup)
        return;
    qDebug().noquote() << "Backup file " + backupFilename + " closed";
    // Told, not waited for: the window closes at once.
    const QString title = tr("Save measurements");
    const QString key = QStringLiteral("DateTimeRange/saved");
    if (m_failure.isEmpty())
        Notices::tell(QMessageBox::Information, tr("Measurements saved"), title, QString(), key);
    else
        Notices::tell(QMessageBox::Warning, tr("Measurements not saved: %1").arg(m_failure), title, QString(), key);
    // WA_DeleteOnClose is set, so closing the window also deletes it.
    close();
}
