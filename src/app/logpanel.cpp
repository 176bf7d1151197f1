/*
 * Shows the program's log and keeps the packet filter. An application-wide ZorvoLog::EventFilter
 * reports each message to newLogMessage, which drops those above the chosen level, then escapes,
 * labels and timestamps the rest and appends them to the log as HTML. The packet filter list has
 * one checkable row per named packet type, each row keeping its code. Any change of a tick emits
 * the codes of the unticked rows, and saveSettings stores the level and the ticks for the next
 * start.
 */
#include "logpanel.h"

#include "logging.h"
#include "packet.h"
#include "settings.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

LogPanel::LogPanel(const Widgets &widgets, QObject *parent) : QObject(parent), ui(widgets)
{
    logEventFilter = new ZorvoLog::EventFilter(this);
    qApp->installEventFilter(logEventFilter);
    connect(logEventFilter, &ZorvoLog::EventFilter::newMessage, this, &LogPanel::newLogMessage);
    // With no stored level, toInt gives 0, so only critical messages show; this matches the
    // combo's default index set below.
    logLevel = appSettings.value(QLatin1String(SettingsKey::LogLevel)).toInt();
    logEventFilter->setShownLevel(logLevel);
    connect(ui.clearLog, &QPushButton::clicked, ui.log, &QPlainTextEdit::clear);
    // Set before the index-change handler is connected, so the handler does not run for it; the
    // level has already been applied above.
    ui.level->setCurrentIndex(appSettings.value(QLatin1String(SettingsKey::LogLevel), 0).toInt());
    setupPacketFilter();
    connect(ui.level, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        // Indexes above 4 leave the shown level as it was.
        if (index <= 4) {
            logLevel = index;
            logEventFilter->setShownLevel(logLevel);
        }
    });
}

LogPanel::~LogPanel()
{
    // The filter is a child of this panel and is deleted with it; here it only stops receiving
    // events.
    qApp->removeEventFilter(logEventFilter);
}

void LogPanel::saveSettings() const
{
    appSettings.setValue(QLatin1String(SettingsKey::LogLevel), ui.level->currentIndex());
    appSettings.beginGroup(QLatin1String(SettingsKey::PacketFilterGroup));
    for (int row = 0; row < ui.packetFilter->count(); ++row) {
        const QListWidgetItem *item = ui.packetFilter->item(row);
        // Each row's check state is stored as an int under its type name, the key that
        // setupPacketFilter reads back.
        appSettings.setValue(item->text(), int(item->checkState()));
    }
    appSettings.endGroup();
}

void LogPanel::newLogMessage(int level, const QString &message)
{
    // For example, with logLevel 1 only levels 0 (critical) and 1 (warning) are shown.
    if (level > logLevel)
        return;

    // The message is plain text: escape it before it becomes part of HTML.
    const QString text = message.toHtmlEscaped();
    QString wrapped;
    switch (level) {
    case 0:
        wrapped = QStringLiteral("<font color=red>CRITICAL: %1</font>").arg(text);
        break;
    case 1:
        wrapped = QStringLiteral("<font color=brown>WARNING: %1</font>").arg(text);
        break;
    case 2:
        wrapped = QStringLiteral("DEBUG: %1").arg(text);
        break;
    case 3:
        wrapped = QStringLiteral("<font color=blue>TRACE: %1</font>").arg(text);
        break;
    default:
        // Level 4 gets no label or colour.
        wrapped = text;
        break;
    }
    const QDateTime now = QDateTime::currentDateTime();
    // The '>' is written as "&gt;" because the line is appended as HTML.
    const QString prefix = now.toString(QStringLiteral("dd.MM")) + QLatin1Char(' ')
                           + now.toString(QStringLiteral("hh:mm:ss.zzz")) + QStringLiteral("&gt; ");
    QString html = prefix + wrapped;
    html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    ui.log->appendHtml(html);
}

void LogPanel::setupPacketFilter()
{
    appSettings.beginGroup(QLatin1String(SettingsKey::PacketFilterGroup));
    // Codes 0 and 255 never get a row, and neither do names starting with "FREE", so none of these
    // can be excluded.
    for (int code = 1; code <= 254; ++code) {
        const QString name = QString::fromLatin1(packetTypeNames[code]);
        if (name.startsWith(QLatin1String("FREE")))
            continue;
        auto *item = new QListWidgetItem(name, ui.packetFilter);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::CheckState(appSettings.value(name, PacketFilterDefaultState).toInt()));
        // packetLogExclusions reads the code back from here, not from the row's position.
        item->setData(Qt::UserRole, code);
    }
    appSettings.endGroup();

    connect(ui.packetFilter, &QListWidget::itemChanged, this, &LogPanel::onPacketFilterChanged);
    connect(ui.selectAll, &QPushButton::clicked, this, &LogPanel::packetFilterSelectAll);
    // Both buttons share one slot; packetFilterSelectAll tells them apart by sender().
    connect(ui.deselectAll, &QPushButton::clicked, this, &LogPanel::packetFilterSelectAll);
    connect(ui.packetFilterText, &QLineEdit::textChanged, this, &LogPanel::filterPacketFilterSelection);

    // Sends the stored exclusions at once, before any tick changes.
    onPacketFilterChanged();
}

QVector<uint8_t> LogPanel::packetLogExclusions() const
{
    QVector<uint8_t> codes;
    for (int row = 0; row < ui.packetFilter->count(); ++row) {
        const QListWidgetItem *item = ui.packetFilter->item(row);
        if (item->checkState() != Qt::Checked)
            codes.append(uint8_t(item->data(Qt::UserRole).toUInt()));
    }
    return codes;
}

void LogPanel::onPacketFilterChanged()
{
    // The link takes the types it leaves out; types without a row are always logged.
    emit packetLogFilterChanged(packetLogExclusions());
}

void LogPanel::packetFilterSelectAll()
{
    const Qt::CheckState state = sender() == ui.selectAll ? Qt::Checked : Qt::Unchecked;
    // Without this, each setCheckState would emit the filter again; the loop ends with a single
    // emission instead.
    disconnect(ui.packetFilter, &QListWidget::itemChanged, this, &LogPanel::onPacketFilterChanged);
    for (int row = 0; row < ui.packetFilter->count(); ++row) {
        QListWidgetItem *item = ui.packetFilter->item(row);
        // Only rows left visible by the text filter change.
        if (!item->isHidden())
            item->setCheckState(state);
    }
    connect(ui.packetFilter, &QListWidget::itemChanged, this, &LogPanel::onPacketFilterChanged);
    onPacketFilterChanged();
}

void LogPanel::filterPacketFilterSelection(const QString &filterString)
{
    for (int row = 0; row < ui.packetFilter->count(); ++row) {
        QListWidgetItem *item = ui.packetFilter->item(row);
        // An empty filter string matches every name, so all rows show again.
        item->setHidden(!item->text().contains(filterString, Qt::CaseInsensitive));
    }
}
