/*
 * Follows a StatisticsManager read run. onStarted records the devices with the names they have at
 * that moment, and each per-device finished signal adds a result frame and removes that device
 * from the pending list. onFailed adds a frame saying why, while the argument-less finished sets
 * the status from the failure count. stop() and cut() end a run early and list the devices still
 * pending. Every frame goes into m_results so that clearList can delete it, and the scroll view
 * follows the newest frame.
 */
#include "statisticsdock.h"
#include "ui_statisticsdock.h"

#include "connectionowner.h"
#include "deviceitem.h"
#include "statisticsmanager.h"

#include <QDebug>
#include <QGridLayout>
#include <QLabel>
#include <QScrollBar>

namespace {
QLabel *namedLabel(const char *name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

QLabel *boldLabel(const char *name, const QString &text, QWidget *parent)
{
    QLabel *label = namedLabel(name, text, parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}
} // namespace

StatisticsResultWidget::StatisticsResultWidget(DeviceItem *device, const statistics_t &stats, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("StatisticsResultWidget"));
    setWindowTitle(tr("Frame"));
    auto *outer = new QGridLayout(this);
    outer->setObjectName(QStringLiteral("gridLayout_2"));
    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFrameShape(QFrame::StyledPanel);
    outer->addWidget(frame, 0, 0);
    auto *grid = new QGridLayout(frame);
    grid->setObjectName(QStringLiteral("gridLayout"));

    // Row 0 holds the device's name across both columns. Then come a "Reboot count" heading, five
    // counter pairs in rows 2–6, a "Repeats" heading in row 7 and repeat rows 8–15.
    grid->addWidget(boldLabel("lblDeviceName", device->shownName(), frame), 0, 0, 1, 2);

    const auto number = [](quint16 word) { return QString::number(statisticsCounter(word)); };
    int row = 1;
    // Captures row by reference: each call fills one grid row and moves on to the next.
    const auto pair = [&](const char *nameObject, const QString &name, const char *valueObject, const QString &value) {
        grid->addWidget(namedLabel(nameObject, name, frame), row, 0);
        grid->addWidget(namedLabel(valueObject, value, frame), row, 1);
        ++row;
    };
    grid->addWidget(namedLabel("lblRebootCountName", tr("Reboot count:"), frame), row++, 0, 1, 2);
    pair("lblHardwareRebootsName", tr("Hardware:"), "lblHardwareReboots", number(stats.hardwareReboots));
    pair("lblSoftwareRebootsName", tr("Software:"), "lblSoftwareReboots", number(stats.softwareReboots));
    pair("lblLinkRestoredName", tr("Link restored"), "lblLinkRestored", number(stats.linkRestored));
    pair("lblLinkLostName", tr("Link lost:"), "lblLinkLost", number(stats.linkLost));
    pair("label_11", tr("Total packets sent:"), "lblTotalPackets", number(stats.packetsSent));
    grid->addWidget(namedLabel("label_13", tr("Repeats, %:"), frame), row++, 0, 1, 2);
    for (int k = 1; k <= 8; ++k) {
        // For k = 1 to 8 the object names run from label_14 and lbl1R to label_21 and lbl8R.
        const QByteArray nameObject = "label_" + QByteArray::number(13 + k);
        const QByteArray valueObject = "lbl" + QByteArray::number(k) + "R";
        pair(nameObject.constData(), QString::number(k), valueObject.constData(), repeatPercentText(stats, k));
    }
}

StatisticsDock::StatisticsDock(QWidget *parent, StatisticsManager *manager)
    : QDockWidget(parent), m_manager(manager ? manager : StatisticsManager::instance()), ui(new Ui::StatisticsDock)
{
    // The form's message wraps: an end that names a failure is longer than the
    // dock is wide. Its spacer under the result frames has no height of its
    // own: the view scrolled to its end shows the newest frame, not empty room.
    ui->setupUi(this);
    ui->lblMessage->setTextFormat(Qt::PlainText); // reasons with the devices' names, shown as they are
    // The progress bar is shown only once a run starts.
    ui->pbProgress->hide();

    connect(m_manager, &StatisticsManager::started, this, &StatisticsDock::onStarted);
    // StatisticsManager::finished is overloaded, so QOverload picks the per-device signal here and
    // the run-wide one below.
    connect(m_manager, QOverload<DeviceItem *, statistics_t>::of(&StatisticsManager::finished), this,
            QOverload<DeviceItem *, const statistics_t &>::of(&StatisticsDock::onFinished));
    connect(m_manager, QOverload<>::of(&StatisticsManager::finished), this,
            QOverload<>::of(&StatisticsDock::onFinished));
    connect(m_manager, &StatisticsManager::failed, this, &StatisticsDock::onFailed);
    connect(ui->pbClear, &QPushButton::clicked, this, &StatisticsDock::clearList);
    connect(ui->pbStop, &QPushButton::clicked, this, &StatisticsDock::stop);
    QScrollBar *bar = ui->scrollArea->verticalScrollBar();
    connect(bar, &QScrollBar::rangeChanged, bar, [bar](int, int max) { bar->setValue(max); });
}

StatisticsDock::~StatisticsDock() = default;

void StatisticsDock::onStarted(const QList<DeviceItem *> &devices)
{
    qDebug().noquote() << QStringLiteral("statistics started");
    showStatus(tr("Statistics reading in process"), false);
    ui->pbProgress->setMaximum(devices.size());
    ui->pbProgress->setValue(0);
    ui->pbProgress->show();
    ui->pbStop->setEnabled(true);
    // Each run starts from an empty pending list and zeroed counts. The names are taken now
    // because onFailed may come for an item that is being destroyed.
    m_pending.clear();
    for (DeviceItem *device : devices) {
        const QString title = device->shownName();
        qDebug().noquote() << title;
        m_pending.append({device, title});
    }
    m_total = devices.size();
    m_failures = 0;
    m_running = true;
}

void StatisticsDock::onFinished(DeviceItem *device, const statistics_t &stats)
{
    ui->pbProgress->setValue(ui->pbProgress->value() + 1);
    // Every entry for the device is removed; i-- keeps the index on the entry that moved into the
    // freed slot.
    for (int i = 0; i < m_pending.size(); ++i)
        if (m_pending.at(i).first == device)
            m_pending.removeAt(i--);
    addResult(new StatisticsResultWidget(device, stats, ui->scrollAreaWidgetContents));
}

void StatisticsDock::onFinished()
{
    qDebug().noquote() << QStringLiteral("statistics finished for all devices");
    ui->pbStop->setEnabled(false);
    ui->pbClear->setEnabled(true);
    ui->pbProgress->setValue(ui->pbProgress->maximum());
    m_running = false;
    // Three outcomes: no failure, all devices failed (for example 3 of 3), or some failed ("1 of
    // 3"). A run of zero devices ends with the first.
    if (m_failures == 0)
        showStatus(tr("Statistics reading finished"), false);
    else if (m_failures >= m_total)
        showStatus(tr("Statistics reading failed: no device gave its statistics"), true);
    else
        showStatus(tr("Statistics reading finished: %1 of %2 devices gave no statistics").arg(m_failures).arg(m_total),
                true);
}

void StatisticsDock::onFailed(DeviceItem *device, const QString &reason)
{
    // The run goes on with the next device: Stop still stops it.
    qDebug().noquote() << QStringLiteral("statistics failed");
    QString title;
    for (int i = 0; i < m_pending.size(); ++i) {
        if (m_pending.at(i).first == device) {
            title = m_pending.takeAt(i).second;
            break;
        }
    }
    // The item may be being destroyed: only its name taken at the start is used.
    if (title.isEmpty())
        return;
    ++m_failures;
    ui->pbProgress->setValue(ui->pbProgress->value() + 1);
    addFailure(title, tr("No statistics: %1").arg(reason));
}

void StatisticsDock::stop()
{
    // After the run has ended, Stop does nothing.
    if (m_running)
        endEarly(tr("Statistics reading was stopped"), tr("stopped"), false);
}

void StatisticsDock::cut(const QString &reason)
{
    if (m_running)
        endEarly(tr("Statistics reading was cut: %1").arg(reason), reason, true);
}

void StatisticsDock::endEarly(const QString &message, const QString &notReadReason, bool cut)
{
    // The flag is cleared before the manager stops, so any stop() or cut() that arrives while it
    // is stopping returns at once.
    m_running = false;
    m_manager->stop();
    ui->pbProgress->hide();
    ui->pbStop->setEnabled(false);
    ui->pbClear->setEnabled(false);
    QStringList notRead;
    for (const auto &device : qAsConst(m_pending))
        notRead << device.second;
    m_pending.clear();
    if (!notRead.isEmpty())
        addFailure(tr("Not read (%1):").arg(notReadReason), notRead.join(QLatin1Char('\n')));
    // A stop is the user's own; a cut leaving devices unread is a failure.
    showStatus(message, m_failures > 0 || (cut && !notRead.isEmpty()));
}

void StatisticsDock::showStatus(const QString &message, bool failed)
{
    ui->lblMessage->setText(message);
    ui->lblMessage->setStyleSheet(failed ? QStringLiteral("color: rgb(200, 0, 0);") : QString());
    // resetProgress reads this to decide whether to keep the message.
    m_failureShown = failed;
}

void StatisticsDock::addResult(QWidget *frame)
{
    // Inserts the frame before the layout's last item, the form's spacer, so the newest frame is
    // the lowest.
    ui->verticalLayout_2->insertWidget(ui->verticalLayout_2->count() - 1, frame);
    m_results << frame;
}

void StatisticsDock::addFailure(const QString &title, const QString &text)
{
    auto *frame = new QFrame(ui->scrollAreaWidgetContents);
    frame->setObjectName(QStringLiteral("StatisticsFailure"));
    frame->setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(frame);
    layout->addWidget(boldLabel("lblDeviceName", title, frame));
    QLabel *why = namedLabel("lblFailure", text, frame);
    why->setWordWrap(true);
    why->setStyleSheet(QStringLiteral("color: rgb(200, 0, 0);"));
    layout->addWidget(why);
    // Failure frames are tracked with the results, so Clear removes them too.
    addResult(frame);
}

void StatisticsDock::clearList()
{
    // Deleting a frame also takes it out of its layout.
    qDeleteAll(m_results);
    m_results.clear();
    ui->pbClear->setEnabled(false);
    m_failureShown = false;
}

void StatisticsDock::followConnections(const ConnectionOwner *connections)
{
    // Before the master's end, which would stop the run as the user's stop does.
    connect(connections, &ConnectionOwner::connectionLost, this,
            [this] { cut(tr("the connection to the master was lost")); });
}

void StatisticsDock::followMaster(quint32 serialNumber)
{
    // An unset m_master never equals a serial number, so the first master to connect also takes
    // this path.
    if (m_master == serialNumber)
        return;
    m_master = serialNumber;
    // A run is over before another master connects; should one still go, it goes too.
    if (m_running) {
        m_running = false;
        // Unlike endEarly, this lists no unread devices: every frame is about to be cleared
        // anyway.
        m_manager->stop();
    }
    m_pending.clear();
    clearList();
    ui->pbProgress->hide();
    ui->pbStop->setEnabled(false);
    // An empty message that is not a failure also clears m_failureShown.
    showStatus(QString(), false);
}

void StatisticsDock::resetProgress()
{
    // Only the value resets; the bar's visibility is left as it is.
    ui->pbProgress->setValue(0);
    // What went wrong in the last run stays in view with its frames.
    if (!m_failureShown)
        ui->lblMessage->clear();
}
