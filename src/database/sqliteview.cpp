/*
 * Plots measurement series read from SQLite, either from the running collector's session database
 * (m_mode 0) or from a file opened on a collector of its own in a worker thread (m_mode 1);
 * activeCollector() picks between them. Graphs chosen in SQLiteDialog become Records in m_graphs,
 * each with its settings, tree row, id and QCPGraph; values are requested asynchronously with the
 * record's id as callback value, and onGraphReceived builds the graph from the first answer and
 * appends later ones. Polling runs in passes: m_pollTimer starts one, m_updateIndex walks m_graphs
 * one record per answer, and m_stepTimer paces the steps. m_viewTimer keeps the time axis
 * following the clock, and the tree's check states, the palette and the editors restyle or hide
 * the selected graphs.
 */
#include "sqliteview.h"

#include "appglobals.h"
#include "blockingboxes.h"
#include "datetimerange.h"
#include "deferredlinegraph.h"
#include "deviceguards.h"
#include "deviceitem.h"
#include "hubroitem.h"
#include "itemtexts.h"
#include "notices.h"
#include "plotclock.h"
#include "plotcursor.h"
#include "plotmarker.h"
#include "plotranges.h"
#include "plottags.h"
#include "screenfit.h"
#include "settings.h"
#include "sqlitedialog.h"
#include "styleditemdelegate.h"
#include "treemodel.h"
#include "uiseams.h"

#include "ui_sqliteview.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QDebug>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QSpinBox>
#include <QStandardPaths>
#include <QThread>
#include <QTreeView>

#include <qcustomplot.h>

#include <cmath>
#include <limits>

namespace {

// The delegate's row kind, as onDataChanged reads it: 2 is a row that carries a graph, 1 a row
// whose check state is pushed down to its children.
constexpr int RowKindRole = StyledItemDelegate::RowKindRole;
// Start of a running minimum; a Range of {Largest, Lowest} has had no value, so filled() is false
// for it.
constexpr double Largest = std::numeric_limits<double>::max();
// Start of a running maximum: any value, negative ones too, is larger.
constexpr double Lowest = std::numeric_limits<double>::lowest();
// The value of a missing or null cell, and the point added at the moment polling stops;
// QCustomPlot leaves a gap in the line at a NaN value.
const double NaN = std::numeric_limits<double>::quiet_NaN();
// Room around a series of one value on the left and on the right axis.
constexpr double LeftFlatMargin = 10.0;
// A flat series on the right axis, for example all at 150, is framed as 50 .. 250; on the left
// axis, at 5, as -5 .. 15.
constexpr double RightFlatMargin = 100.0;

// The default folder of the save and open dialogs when the settings hold none.
QString documentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

// A session file of this program or of another running one: session.sqlite,
// session-2.sqlite and on (the collector's names for them).
bool isSessionFileName(const QString &name)
{
    // Built once. It matches "session.sqlite" and "session-2.sqlite", but not "session-0.sqlite",
    // "session-01.sqlite" or a name with a folder in front.
    static const QRegularExpression session(QStringLiteral("^session(-[1-9][0-9]*)?\\.sqlite$"));
    return session.match(name).hasMatch();
}

// A database by its file name; a session file is the temporary database.
QString shownName(const QString &path)
{
    // lastIndexOf gives -1 when there is no "/", so mid(0) keeps the whole string. For example,
    // "/data/session-2.sqlite" gives "session-2.sqlite", which is shown as "Temporary".
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    return isSessionFileName(name) ? SQLiteView::tr("Temporary") : name;
}

// The range that shows min .. max with a tenth of their span around them, or
// `flatMargin` around a single value.
QCPRange framed(double min, double max, double flatMargin)
{
    // For min 10 and max 30 the margin is 2, giving 8 .. 32; for min equal to max, at 5 with a
    // flat margin of 10, it gives -5 .. 15, so the axis never has a zero span.
    const double margin = max == min ? flatMargin : 0.1 * (max - min);
    return QCPRange(min - margin, max + margin);
}

// A range that has had a value.
bool filled(double min, double max)
{
    // Only a Range that started at {Largest, Lowest} and then had at least one value passes: a
    // single value v gives v <= v.
    return min <= max;
}

} // namespace

SQLiteView::SQLiteView(DeviceInfoCollector *collector, QWidget *parent)
    : QWidget(parent), ui(new Ui::SQLiteView), m_collector(collector), m_cursor(std::make_unique<BlankCursorGuard>())
{
    ui->setupUi(this);
    // File and graph names, shown as they are.
    ui->lblDatabaseName->setTextFormat(Qt::PlainText);
    ui->lblColor->setTextFormat(Qt::PlainText);
    ui->splitter->setStretchFactor(1, 1);
    m_plot = ui->plot;
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::NonModal);

    const QString name = collector ? shownName(collector->connectionName()) : QString();
    // The label stays empty without a collector, or when the collector has no connection name;
    // `named` below then hides Reset and disables Add and Remove.
    ui->lblDatabaseName->setText(collector && !collector->connectionName().isEmpty() ? name : QString());
    // Enabled again only when the graph dialog closes while still online (the closing handler in
    // openDialog).
    ui->cbDatabasePolling->setEnabled(false);
    const bool named = !ui->lblDatabaseName->text().isEmpty();
    ui->pbResetDatabase->setVisible(named);
    ui->pbAdd->setEnabled(named);
    ui->pbRemove->setEnabled(named);

    m_plot->setMouseTracking(true);
    // Enter and Leave on the plot hold and release the cursor guard; Leave also hides the
    // crosshair (eventFilter).
    m_plot->installEventFilter(this);

    // Palette: six to a row.
    const QList<PaletteEntry> palette = namedPalette();
    // Six buttons to a row: entry i goes to row i / 6, column i % 6, so entry 7 lands in row 1,
    // column 1. m_freeColours is filled in palette order, and onAddGraph takes colours from its
    // front.
    for (int i = 0; i < palette.size(); ++i) {
        const PaletteEntry &entry = palette.at(i);
        m_freeColours.push_back(entry.colour);
        auto *button = new QPushButton(ui->wPalette);
        button->setFixedSize(24, 18);
        button->setStyleSheet(QStringLiteral("background-color: ") + entry.colour.name(QColor::HexRgb));
        // Read back by paletteClicked() through sender(), so one slot serves every button.
        button->setProperty("color", entry.colour);
        button->setProperty("name", entry.name);
        button->setToolTip(plainToolTip(entry.name)); // a name from the settings, shown as it is
        ui->paletteGrid->addWidget(button, i / 6, i % 6);
        connect(button, &QPushButton::clicked, this, &SQLiteView::paletteClicked);
    }

    m_model = new TreeModel({tr("Selected parameters"), tr("Hide")}, this);
    ui->tvGraphs->setModel(m_model);
    ui->tvGraphs->setItemDelegate(new StyledItemDelegate(ui->tvGraphs));
    // Every column from 1 on is hidden, so only the parameter names show.
    for (int column = 1; column < m_model->columnCount(); ++column)
        ui->tvGraphs->setColumnHidden(column, true);
    ui->tvGraphs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui->tvGraphs->setSelectionMode(QAbstractItemView::ExtendedSelection);

    connect(ui->pbAdd, &QPushButton::clicked, this, &SQLiteView::openDialog);
    connect(ui->pbRemove, &QPushButton::clicked, this, &SQLiteView::removeSelectedGraphs);
    connect(ui->pbSave, &QPushButton::clicked, this, &SQLiteView::saveMeasurements);
    connect(ui->pbOpen, &QPushButton::clicked, this, &SQLiteView::openMeasurements);
    connect(ui->pbResetDatabase, &QPushButton::clicked, this, &SQLiteView::onResetDatabase);
    connect(ui->pbFull, &QPushButton::clicked, this, &SQLiteView::showFullGraphs);
    connect(ui->pbClearTags, &QPushButton::clicked, this, &SQLiteView::removeAllTags);
    connect(ui->pbClearGraphs, &QPushButton::clicked, this, &SQLiteView::clearGraphs);
    // A chosen colour goes to the selected graphs only; cancelling the dialog or getting an
    // invalid colour changes nothing.
    connect(ui->pbSelectColor, &QPushButton::clicked, this, [this] {
        QColorDialog dialog(QColor(200, 200, 200), this);
        dialog.setWindowTitle(tr("Select graph color"));
        dialog.setOption(QColorDialog::DontUseNativeDialog);
        if (UiSeams::execDialog(&dialog) != QDialog::Accepted)
            return;
        const QColor colour = dialog.currentColor();
        if (!colour.isValid())
            return;
        // The colour pendingColour() returns is refused here, as onAddGraph also refuses it for a
        // new graph.
        if (colour == pendingColour()) {
            showWarningMessage(tr("This color is prohibited"), tr("Select color"));
            return;
        }
        setColourLabel(colour, QString());
        setGraphColor(colour);
    });
    if (collector) {
        // qOverload is needed because onSelectedValuesReceived has a three- and a four-argument
        // form; only the four-argument one carries the callback value.
        connect(collector, &DeviceInfoCollector::selectedValuesReceived, this,
                qOverload<const GraphSettings_t &, const SelectedValues &, bool, const QVariant &>(
                    &SQLiteView::onSelectedValuesReceived));
        connect(collector, &DeviceInfoCollector::graphReceived, this, &SQLiteView::onGraphReceived);
        connect(collector, &DeviceInfoCollector::minimumReceived, this, &SQLiteView::onMinimumReceived);
    }
    connect(ui->cbDatabasePolling, &QCheckBox::toggled, this, &SQLiteView::onDatabasePollingToggled);
    // The view tick follows the clock and rewrites the crosshair every 30 ms; a poll pass starts
    // every 30 s (setPollInterval changes this); the single-shot step timer spaces a pass's
    // requests 50 ms apart.
    m_viewTimer.setInterval(30);
    m_pollTimer.setInterval(30000);
    m_stepTimer.setSingleShot(true);
    m_stepTimer.setInterval(50);
    connect(&m_viewTimer, &QTimer::timeout, this, &SQLiteView::viewTick);
    connect(&m_pollTimer, &QTimer::timeout, this, &SQLiteView::pollNow);
    connect(&m_stepTimer, &QTimer::timeout, this, &SQLiteView::updateGraphs);
    // Both connection handles are kept: removeSelectedGraphs drops the selection connection while
    // it removes rows, and programmatic check-state changes drop the data connection so that
    // onDataChanged does not react to them.
    m_selectionConnection = connect(ui->tvGraphs->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                                    &SQLiteView::onSelectionChanged);
    m_dataConnection = connect(m_model, &QAbstractItemModel::dataChanged, this,
                               qOverload<const QModelIndex &, const QModelIndex &, const QVector<int> &>(
                                   &SQLiteView::onDataChanged));
    // Removing rows or resetting the model can remove the last row of a device, so whether polling
    // can be offered is checked again.
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &SQLiteView::updateDatabasePollingAvailability);
    connect(m_model, &QAbstractItemModel::modelReset, this, &SQLiteView::updateDatabasePollingAvailability);

    setupPlot();
    // The edit box stays disabled and unwired until a graph is selected.
    connectEditors(false);
    restoreGeometry(appSettings.value(QStringLiteral("sqlite_view_geometry")).toByteArray());
}

SQLiteView::~SQLiteView()
{
    // Geometry is saved before the dialog and the file thread go; closeFile() waits for the file
    // thread to end.
    appSettings.setValue(QStringLiteral("sqlite_view_geometry"), saveGeometry());
    m_cursor->release();
    if (m_dialog)
        m_dialog->close();
    closeFile();
    delete ui;
}

QTreeView *SQLiteView::graphTree() const
{
    return ui->tvGraphs;
}

void SQLiteView::setupPlot()
{
    m_plot->setBackground(QColor(240, 240, 240));
    m_plot->legend->setVisible(false);
    // Wide pens over hundreds of thousands of points.
    m_plot->setPlottingHint(QCP::phFastPolylines, true);
    // Graphs are selected by the press handler (which looks where the
    // crosshair stands); the plot's own click selection would drop them again.
    m_plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    // Its format is replaced on every range change by onTimeRangeChanged, according to the span
    // shown.
    QSharedPointer<QCPAxisTickerDateTime> ticker(new QCPAxisTickerDateTime);
    ticker->setDateTimeFormat(QStringLiteral("hh:mm:ss"));
    ticker->setTickCount(6);
    m_plot->xAxis->setTicker(ticker);
    resetRanges();
    m_plot->yAxis->setLabel(tr("Y axis"));
    m_plot->yAxis2->setLabel(tr("Y axis right"));
    m_plot->yAxis2->setVisible(true);
    m_plot->yAxis2->setTickLabels(true);
    m_plot->yAxis->setRange(-100, 100);
    m_plot->yAxis2->setRange(-100, 100);
    // The date text is drawn on its own layer above "main"; the layer is added only when it is
    // missing.
    if (!m_plot->layer(QStringLiteral("overlay")))
        m_plot->addLayer(QStringLiteral("overlay"), m_plot->layer(QStringLiteral("main")), QCustomPlot::limAbove);
    // Placed in pixels, not in plot coordinates, by onTimeRangeChanged, so the text stays put
    // while the axes are dragged.
    m_dateText = new QCPItemText(m_plot);
    m_dateText->setLayer(QStringLiteral("overlay"));
    m_dateText->setClipToAxisRect(false);
    m_dateText->position->setType(QCPItemPosition::ptAbsolute);
    m_dateText->setPositionAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    m_dateText->setVisible(false);
    m_vertical = new Marker(m_plot);
    m_horizontal = new Marker(m_plot);
    m_vertical->createHoverLabels();
    m_horizontal->createHoverLabels();
    m_tags = new PlotTags(m_plot, this);
    showCrosshair(false);
    // Connected only after the date text, the markers and the tags exist, because
    // onTimeRangeChanged uses all of them and showLastMinute below already fires it.
    connect(m_plot->xAxis, qOverload<const QCPRange &>(&QCPAxis::rangeChanged), this,
            &SQLiteView::onTimeRangeChanged);
    connect(m_plot, &QCustomPlot::mousePress, this, &SQLiteView::onPlotPress);
    connect(m_plot, &QCustomPlot::mouseMove, this, &SQLiteView::onPlotMove);
    connect(m_plot, &QCustomPlot::mouseRelease, this, &SQLiteView::onPlotRelease);
    connect(m_plot, &QCustomPlot::mouseDoubleClick, this, &SQLiteView::onPlotDoubleClick);
    showLastMinute();
}

void SQLiteView::resetRanges()
{
    m_time = {Largest, Lowest};
    m_left = {Largest, Lowest};
    m_right = {Largest, Lowest};
}

void SQLiteView::showLastMinute()
{
    // The axis ends at a whole second, one minute wide. The x keys are seconds since the epoch, as
    // QCPAxisTickerDateTime reads them.
    const double now = std::floor(double(PlotClock::nowMs() / 1000));
    m_plot->xAxis->setRange(now - 60.0, now);
}

void SQLiteView::onTimeRangeChanged(const QCPRange &range)
{
    const double now = PlotClock::nowSeconds();
    // While the present moment is inside the visible range, viewTick keeps the right edge at the
    // present; dragging the range into the past stops the following.
    m_follow = range.lower <= now && now <= range.upper;
    const PlotRanges::SpanStyle style = PlotRanges::spanStyle(range.upper - range.lower);
    if (auto ticker = qSharedPointerDynamicCast<QCPAxisTickerDateTime>(m_plot->xAxis->ticker()))
        ticker->setDateTimeFormat(style.tickFormat);
    if (!style.markerTimeFormat.isEmpty()) {
        m_vertical->setTimeFormat(style.markerTimeFormat);
        m_horizontal->setTimeFormat(style.markerTimeFormat);
        m_tags->setTimeFormat(style.markerTimeFormat);
    }
    // The span style can also leave the date label as it is; only an explicit show or hide changes
    // it.
    if (style.dateLabel == PlotRanges::SpanStyle::ShowDateLabel)
        m_dateText->setVisible(true);
    else if (style.dateLabel == PlotRanges::SpanStyle::HideDateLabel)
        m_dateText->setVisible(false);
    const QRect rect = m_plot->axisRect()->rect();
    // Centred under the axis rect, 25 px above its bottom edge; the text is the date at the centre
    // of the range.
    m_dateText->position->setCoords(rect.center().x(), rect.bottom() - 25);
    m_dateText->setText(QDateTime::fromMSecsSinceEpoch(qint64(range.center() * 1000.0))
                            .toString(QStringLiteral("dd.MM.yyyy")));
}

// ---------------------------------------------------------------- devices

void SQLiteView::setDevices(const QList<DeviceItem *> &devices)
{
    // Kept as guarded pointers: a device deleted elsewhere reads as null and is skipped by
    // devices(), connectedSerials() and openDialog().
    m_devices = guarded(devices);
    if (m_dialog)
        m_dialog->setDevices(devices);
}

QList<DeviceItem *> SQLiteView::devices() const
{
    return stillThere(m_devices);
}

void SQLiteView::setMaster(HubroItem *master)
{
    m_master = master;
    if (m_dialog)
        m_dialog->setMaster(master);
}

// The serial numbers of the devices still present, plus the master's. updateGraphs drops graphs of
// any other serial, and the polling check disables polling for them.
QSet<quint32> SQLiteView::connectedSerials() const
{
    QSet<quint32> serials;
    for (const QPointer<DeviceItem> &device : m_devices) {
        if (!device)
            continue;
        // For a HubroItem, serialNumber() is called through the HubroItem type.
        if (auto *hubro = qobject_cast<HubroItem *>(device.data()))
            serials.insert(hubro->serialNumber());
        else
            serials.insert(device->serialNumber());
    }
    if (m_master)
        serials.insert(m_master->serialNumber());
    return serials;
}

DeviceInfoCollector *SQLiteView::activeCollector() const
{
    // While a file is open (m_mode 1) every read goes to the file's collector, otherwise to the
    // session collector.
    return m_mode == 1 ? m_fileCollector : m_collector.data();
}

QList<QColor> SQLiteView::freeColours() const
{
    return QList<QColor>(m_freeColours.begin(), m_freeColours.end());
}

bool SQLiteView::isPolling() const
{
    return m_pollTimer.isActive();
}

void SQLiteView::setPollInterval(int ms)
{
    m_pollTimer.setInterval(ms);
}

// ---------------------------------------------------------------- graphs

SQLiteView::Record *SQLiteView::recordById(quint64 id) const
{
    for (const auto &record : m_graphs) {
        if (record->id == id)
            return record.get();
    }
    return nullptr;
}

int SQLiteView::indexOf(const Record *record) const
{
    for (size_t i = 0; i < m_graphs.size(); ++i) {
        if (m_graphs[i].get() == record)
            return int(i);
    }
    return -1;
}

// The answer comes later through graphReceived or selectedValuesReceived; the record's id travels
// with the request so that onGraphReceived can find the record even after m_graphs has changed.
void SQLiteView::requestValues(Record *record)
{
    // Read and decoded off the GUI thread, beside the collector's own work.
    if (DeviceInfoCollector *collector = activeCollector())
        collector->getGraph(record->settings, QVariant(qulonglong(record->id)));
}

void SQLiteView::openDialog()
{
    // Polling is switched off while the dialog is open, and only one dialog exists: a second call
    // raises it.
    ui->cbDatabasePolling->setChecked(false);
    if (m_dialog) {
        m_dialog->raise();
        return;
    }
    // Created without a parent, so it is a top-level window; the closing handler clears m_dialog.
    auto *dialog = new SQLiteDialog(m_model);
    m_dialog = dialog;
    dialog->setMaster(m_master);
    QList<DeviceItem *> devices;
    for (const QPointer<DeviceItem> &device : qAsConst(m_devices)) {
        if (device)
            devices << device;
    }
    dialog->setDevices(devices);
    connect(dialog, &SQLiteDialog::addGraph, this, &SQLiteView::onAddGraph);
    connect(dialog, &SQLiteDialog::removeGraph, this, &SQLiteView::removeGraphRow);
    connect(this, &SQLiteView::graphAdded, dialog, &SQLiteDialog::onGraphAdded);
    // `offline` leaves polling off and unavailable. Otherwise, in session mode, polling is turned
    // back on, and updateDatabasePollingAvailability may turn it off again when a shown device is
    // no longer connected.
    connect(dialog, &SQLiteDialog::closing, this, [this](bool offline) {
        m_dialog = nullptr; // deleted later
        if (offline) {
            ui->cbDatabasePolling->setChecked(false);
            ui->cbDatabasePolling->setEnabled(false);
        } else {
            if (m_mode == 0)
                ui->cbDatabasePolling->setChecked(true);
            ui->cbDatabasePolling->setEnabled(true);
            updateDatabasePollingAvailability();
        }
    });
    dialog->setCollector(activeCollector());
    fitOnScreen(dialog, this);
    dialog->show();
}

void SQLiteView::onAddGraph(const GraphSettings_t &graph)
{
    const QModelIndex row = addGraphRow(graph, ui->tvGraphs);
    // The new row's device row and type row are expanded so that the row is visible.
    ui->tvGraphs->expand(row.parent());
    ui->tvGraphs->expand(row.parent().parent());
    QColor colour;
    // With the palette used up, the user picks a colour; a cancelled dialog, an invalid colour or
    // the refused pendingColour() falls back to the same green.
    if (m_freeColours.empty()) {
        QColorDialog dialog(QColor(20, 200, 20), this);
        dialog.setWindowTitle(tr("Select graph color"));
        dialog.setOption(QColorDialog::DontUseNativeDialog);
        if (UiSeams::execDialog(&dialog) == QDialog::Accepted)
            colour = dialog.currentColor();
        if (!colour.isValid() || colour == pendingColour())
            colour = QColor(20, 200, 20);
    } else {
        colour = m_freeColours.front();
        m_freeColours.pop_front();
    }
    auto record = std::make_unique<Record>();
    record->settings = graph;
    // The stored field is the key parameterKeyFor gives for the type and the master, not the name
    // shown in the tree; releaseRecord matches on the same key.
    record->settings.field = parameterKeyFor(graph.type, graph.field, m_master);
    record->settings.pen = QPen(colour, 3);
    record->row = row;
    record->id = m_nextId++;
    Record *added = record.get();
    m_graphs.push_back(std::move(record));
    m_updateIndex = int(m_graphs.size()) - 1;
    // The two check-state changes below are made without onDataChanged, so neither is pushed down
    // to children nor read back into the parent.
    disconnect(m_dataConnection);
    m_model->setData(row, int(Qt::Checked), Qt::CheckStateRole);
    m_model->setData(row.parent(), int(Qt::Checked), Qt::CheckStateRole);
    m_dataConnection = connect(m_model, &QAbstractItemModel::dataChanged, this,
                               qOverload<const QModelIndex &, const QModelIndex &, const QVector<int> &>(
                                   &SQLiteView::onDataChanged));
    requestValues(added);
}

void SQLiteView::onSelectedValuesReceived(const GraphSettings_t &settings, const SelectedValues &values, bool append)
{
    onSelectedValuesReceived(settings, values, append, QVariant());
}

void SQLiteView::onSelectedValuesReceived(const GraphSettings_t &settings, const SelectedValues &values, bool append,
                                          const QVariant &cbValue)
{
    // Rows are paired by position: a created value with no value cell, or with a null one, becomes
    // a NaN point, which leaves a gap in the line.
    const ColumnContent created = values.value(QStringLiteral("created"));
    const ColumnContent value = values.value(QStringLiteral("value"));
    GraphPointsBuilder builder;
    for (int i = 0; i < created.size(); ++i) {
        const QVariant &v = i < value.size() ? value.at(i) : QVariant();
        builder.add(created.at(i).toString(), v.isNull() ? NaN : v.toDouble());
    }
    onGraphReceived(settings, builder.take(), append, cbValue);
}

void SQLiteView::onGraphReceived(const GraphSettings_t &, const GraphPoints &received, bool, const QVariant &cbValue)
{
    // Answers carry the record they were asked for; one whose record or row
    // has gone since is dropped.
    Record *record = recordById(cbValue.toULongLong());
    if (!record)
        return;
    const bool first = !record->graph;
    // The row was removed before the first answer came: the record had no graph yet, so only its
    // colour goes back and the record is erased.
    if (first && !record->row.isValid()) {
        returnColour(record->settings.pen.color());
        m_graphs.erase(m_graphs.begin() + indexOf(record));
        if (m_updateIndex >= int(m_graphs.size()))
            m_updateIndex = -1;
        return;
    }
    // A later answer counts only for the record at the current poll step; an answer left over from
    // a pass that was cancelled or moved on is dropped.
    if (!first && (m_updateIndex < 0 || m_updateIndex >= int(m_graphs.size())
                   || m_graphs[size_t(m_updateIndex)].get() != record))
        return;

    const QVector<QCPGraphData> &points = received.points;
    const double lo = received.low;
    const double hi = received.high;
    const double firstKey = received.firstKey;
    const double lastKey = received.lastKey;
    const bool any = received.any;
    if (!received.lastCreated.isEmpty())
        record->settings.lastCreated = received.lastCreated;
    if (any) {
        // A first key of 0 is left out of the time range.
        if (firstKey < m_time.min && firstKey != 0.0)
            m_time.min = firstKey;
        if (lastKey > m_time.max)
            m_time.max = lastKey;
    }
    bool right = false;
    if (first) {
        // The axis is chosen once, from the first answer: any value beyond ±100 sends the series
        // to the right axis, for example values 0 .. 250. Later answers keep the axis the graph
        // has.
        right = any && (hi > 100.0 || lo < -100.0);
    } else if (record->graph) {
        right = record->graph->valueAxis() == m_plot->yAxis2;
    }
    if (any) {
        Range &range = right ? m_right : m_left;
        range.min = std::min(range.min, lo);
        range.max = std::max(range.max, hi);
        // A flat right range is widened by 50 on each side, for example 120 .. 120 becomes 70 ..
        // 170.
        if (right && m_right.min == m_right.max) {
            m_right.min -= 50.0;
            m_right.max += 50.0;
        }
    }

    if (first) {
        QCPAxis *valueAxis = right ? m_plot->yAxis2 : m_plot->yAxis;
        // A long series' dense stretches are stroked off the GUI thread.
        QCPGraph *graph = new DeferredLineGraph(m_plot->xAxis, valueAxis);
        graph->data()->set(points, true);
        const QPen pen = record->settings.pen;
        graph->setPen(pen);
        graph->setName(graphName(record->settings));
        QPen decorator(pen.color(), pen.widthF() + 1, pen.style());
        graph->selectionDecorator()->setPen(decorator);
        record->graph = graph;
        // The graph pointer is stored in the settings and in the row's UserRole; graphOfRow reads
        // it back and accepts it only while the plot still holds that graph.
        record->settings.data = QVariant::fromValue(static_cast<void *>(graph));
        m_model->setData(record->row, QVariant::fromValue(static_cast<void *>(graph)), Qt::UserRole);
        if (any) {
            m_longestSpan = std::max(m_longestSpan, lastKey - firstKey);
            // The first answer sets the x range to the new series and frames its value axis on
            // everything that axis has shown so far.
            m_plot->xAxis->setRange(firstKey, lastKey + 1000.0);
            const Range &range = right ? m_right : m_left;
            valueAxis->setRange(framed(range.min, range.max, right ? RightFlatMargin : LeftFlatMargin));
        }
        emit graphAdded(record->settings);
        // Adding a graph while polling is checked in session mode restarts the timers, which also
        // refreshes the "Waiting" label.
        if (m_mode == 0 && ui->cbDatabasePolling->isChecked())
            onDatabasePollingToggled(true);
    } else {
        // QCustomPlot puts new points in front when no key of them exceeds the
        // graph's first key (a graph within one second): add them one by one,
        // which keeps the rows' order among equal keys.
        const QSharedPointer<QCPGraphDataContainer> data = record->graph->data();
        if (!data->isEmpty() && !points.isEmpty() && points.constLast().key <= data->constBegin()->key)
            for (const QCPGraphData &point : points)
                data->add(point);
        else
            data->add(points, true);
        // The next record is asked for after the step timer's 50 ms; past the last record the pass
        // ends with the time of the update and an empty progress bar.
        ++m_updateIndex;
        if (m_updateIndex < int(m_graphs.size())) {
            m_stepTimer.start();
        } else {
            m_updateIndex = -1;
            ui->lblProgressBar->setText(tr("Updated ") + QTime::currentTime().toString(QStringLiteral("hh:mm:ss")));
            ui->progressBar->setValue(0);
        }
    }
    replotQueued();
}

void SQLiteView::updateGraphs()
{
    const QSet<quint32> serials = connectedSerials();
    // Walked from the end, so that erasing leaves the records still to visit where they are.
    // m_updateIndex moves down when a record before it goes, so it keeps naming the same record.
    for (int i = int(m_graphs.size()) - 1; i >= 0; --i) {
        if (serials.contains(m_graphs[size_t(i)]->settings.serial))
            continue;
        m_graphs.erase(m_graphs.begin() + i);
        if (i < m_updateIndex)
            --m_updateIndex;
    }
    // With no record left, polling stops.
    if (m_graphs.empty()) {
        onDatabasePollingToggled(false);
        return;
    }
    if (m_updateIndex < 0 || m_updateIndex >= int(m_graphs.size())) {
        m_updateIndex = -1;
        ui->progressBar->setValue(0);
        return;
    }
    // Progress of the pass, for example step 2 of 8 records shows 25.
    ui->progressBar->setValue(m_updateIndex * 100 / int(m_graphs.size()));
    requestValues(m_graphs[size_t(m_updateIndex)].get());
}

void SQLiteView::pollNow()
{
    // A pass always starts at the first record.
    m_updateIndex = 0;
    updateGraphs();
}

void SQLiteView::cancelPollStep()
{
    m_stepTimer.stop();
    m_updateIndex = -1;
}

void SQLiteView::onDatabasePollingToggled(bool checked)
{
    if (checked) {
        // Polling cannot start with no graph on the plot; the box unchecks itself.
        if (m_plot->graphCount() == 0) {
            ui->cbDatabasePolling->setChecked(false);
            return;
        }
        ui->lblProgressBar->setText(tr("Waiting"));
        m_viewTimer.start();
        m_pollTimer.start();
        return;
    }
    const bool wasPolling = m_pollTimer.isActive();
    m_viewTimer.stop();
    m_pollTimer.stop();
    cancelPollStep();
    ui->lblProgressBar->setText(tr("Polling stopped"));
    // Only when polling really was running does each graph get a NaN point at the present moment,
    // so that the points of the next polling run are not joined to the old ones across the pause.
    if (!wasPolling)
        return;
    const double now = PlotClock::nowSeconds();
    for (int i = 0; i < m_plot->graphCount(); ++i)
        m_plot->graph(i)->addData(now, NaN);
    replotQueued();
}

void SQLiteView::viewTick()
{
    // The right edge leads the clock by 0.25 s. The width is cut to whole seconds plus 0.25: a
    // range of 100.0 .. 160.6 becomes now - 60.25 .. now.
    const double now = PlotClock::nowSeconds() + 0.25;
    const QCPRange range = m_plot->xAxis->range();
    if (m_follow && now > range.upper) {
        const double width = std::trunc(range.upper - range.lower) + 0.25;
        m_plot->xAxis->setRange(now - width, now);
    }
    refreshCrosshair();
    replotQueued();
}

void SQLiteView::showCrosshair(bool shown)
{
    // Only a crosshair shown by the mouse is refreshed by refreshCrosshair.
    m_crosshairShown = shown;
    m_vertical->setVisible(shown);
    m_horizontal->setVisible(shown);
    m_vertical->setLabelsVisible(shown);
    m_horizontal->setLabelsVisible(shown);
    // The horizontal line's time label is never filled; the vertical line's
    // value label reads the selected graph and is shown only with one.
    if (QCPItemText *unused = m_horizontal->timeLabel())
        unused->setVisible(false);
    if (QCPItemText *graphValue = m_vertical->valueLabel())
        graphValue->setVisible(shown && !m_plot->selectedGraphs().isEmpty());
}

void SQLiteView::refreshCrosshair()
{
    if (!m_crosshairShown)
        return;
    m_vertical->placeVertical();
    m_horizontal->placeHorizontal();
    // The horizontal line's label is placed by the left axis reading, then
    // shows both axes' readings.
    m_horizontal->updateValueLabel(m_plot->yAxis);
    if (QCPItemText *label = m_horizontal->valueLabel()) {
        // Both axes are read at the same pixel row, so the two numbers give one height on each
        // scale.
        const double left = m_plot->yAxis->pixelToCoord(m_horizontal->mouseY() - 10);
        const double right = m_plot->yAxis2->pixelToCoord(m_horizontal->mouseY() - 10);
        label->setText(plotValueText(left) + QStringLiteral(" | ") + plotValueText(right));
    }
    const QList<QCPGraph *> selected = m_plot->selectedGraphs();
    // The vertical line's value is read from the first selected graph only.
    if (!selected.isEmpty())
        m_vertical->updateGraphValueLabel(selected.first());
    if (QCPItemText *graphValue = m_vertical->valueLabel())
        graphValue->setVisible(!selected.isEmpty());
    if (auto ticker = qSharedPointerDynamicCast<QCPAxisTickerDateTime>(m_plot->xAxis->ticker()))
        m_vertical->updateTimeLabel(ticker);
}

void SQLiteView::replotQueued()
{
    m_plot->replot(QCustomPlot::rpQueuedReplot);
}

void SQLiteView::updateDatabasePollingAvailability()
{
    const QSet<quint32> serials = connectedSerials();
    // An empty tree offers no polling. Otherwise every row is visited breadth-first, and a row
    // whose text parses as an unsigned number counts as a device serial; one serial that is not
    // connected turns polling off and clears the tags.
    bool available = m_model->rowCount() > 0;
    QList<QModelIndex> queue;
    for (int row = 0; row < m_model->rowCount(); ++row)
        queue << m_model->index(row, 0);
    while (available && !queue.isEmpty()) {
        const QModelIndex index = queue.takeFirst();
        bool ok = false;
        const uint serial = index.data().toString().toUInt(&ok);
        if (ok && !serials.contains(serial)) {
            available = false;
            break;
        }
        // Rows whose text is not a number, such as the type and parameter rows, are not checked,
        // but their children are visited.
        for (int row = 0; row < m_model->rowCount(index); ++row)
            queue << m_model->index(row, 0, index);
    }
    if (!available) {
        ui->cbDatabasePolling->setChecked(false);
        removeAllTags();
    }
    ui->cbDatabasePolling->setEnabled(available);
}

void SQLiteView::showFullGraphs()
{
    // An axis without values keeps its range.
    if (filled(m_time.min, m_time.max))
        m_plot->xAxis->setRange(m_time.min - 1000.0, m_time.max + 1000.0);
    if (filled(m_left.min, m_left.max))
        m_plot->yAxis->setRange(framed(m_left.min, m_left.max, LeftFlatMargin));
    if (filled(m_right.min, m_right.max))
        m_plot->yAxis2->setRange(framed(m_right.min, m_right.max, RightFlatMargin));
    replotQueued();
}

void SQLiteView::recomputeValueRanges()
{
    m_left = {Largest, Lowest};
    m_right = {Largest, Lowest};
    // Rebuilt from the points still plotted, with NaN points skipped, so a removed graph's values
    // no longer widen the axes. An axis with no graph left keeps {Largest, Lowest}, and
    // showFullGraphs then leaves its range alone.
    for (int i = 0; i < m_plot->graphCount(); ++i) {
        QCPGraph *graph = m_plot->graph(i);
        Range &range = graph->valueAxis() == m_plot->yAxis2 ? m_right : m_left;
        for (auto it = graph->data()->constBegin(); it != graph->data()->constEnd(); ++it) {
            if (std::isnan(it->value))
                continue;
            range.min = std::min(range.min, it->value);
            range.max = std::max(range.max, it->value);
        }
    }
    if (m_right.min == m_right.max) {
        m_right.min -= 50.0;
        m_right.max += 50.0;
    }
}

void SQLiteView::returnColour(const QColor &colour)
{
    // Colours of the default set go to the front and are used again first; a colour the user chose
    // goes to the back.
    if (defaultGraphColours().contains(colour))
        m_freeColours.push_front(colour);
    else
        m_freeColours.push_back(colour);
}

void SQLiteView::releaseRecord(const QModelIndex &row)
{
    int found = -1;
    for (size_t i = 0; i < m_graphs.size(); ++i) {
        if (m_graphs[i]->row == row) {
            found = int(i);
            break;
        }
    }
    // No record holds this row index, so the record is searched by what the row names: its parent
    // row gives the serial, its grandparent gives the type (UserRole), and together with the row's
    // text they give the key that onAddGraph stored.
    if (found < 0) {
        // By key and serial number, as the row names them.
        const QModelIndex parent = row.parent();
        const int type = parent.parent().data(Qt::UserRole).toInt();
        const QString key = parameterKeyFor(type, row.data().toString(), m_master);
        const quint32 serial = parent.data().toString().toUInt();
        for (size_t i = 0; i < m_graphs.size(); ++i) {
            if (m_graphs[i]->settings.field == key && m_graphs[i]->settings.serial == serial) {
                found = int(i);
                break;
            }
        }
    }
    if (found < 0)
        return;
    returnColour(m_graphs[size_t(found)]->settings.pen.color());
    m_graphs.erase(m_graphs.begin() + found);
    // Removing a record before the pass's position moves the position down by one; removing the
    // record at the position when it was the last one ends the pass.
    if (found < m_updateIndex)
        --m_updateIndex;
    else if (found == m_updateIndex && m_updateIndex >= int(m_graphs.size()))
        m_updateIndex = -1;
}

QCPGraph *SQLiteView::graphOfRow(const QModelIndex &row) const
{
    auto *graph = static_cast<QCPGraph *>(row.data(Qt::UserRole).value<void *>());
    // A pointer left in a row after its graph was removed from the plot, for example by
    // clearGraphs, reads as null instead of pointing to a deleted graph.
    return graph && m_plot->hasPlottable(graph) ? graph : nullptr;
}

QModelIndex SQLiteView::rowOfGraph(QCPGraph *graph) const
{
    for (const auto &record : m_graphs) {
        if (record->graph == graph)
            return record->row;
    }
    return QModelIndex();
}

void SQLiteView::removeGraphRow(const QModelIndex &index)
{
    if (!index.isValid() || index.model() != m_model)
        return;
    // Persistent, because releasing the record and removing the graph can come before the row's
    // removal.
    const QPersistentModelIndex row(index);
    // For a row that isPendingRow() accepts, no record or graph is released; only the tree row is
    // removed.
    if (!isPendingRow(row)) {
        QCPGraph *graph = graphOfRow(row);
        releaseRecord(row);
        if (graph) {
            m_tags->forgetGraph(graph);
            m_plot->removeGraph(graph);
        }
        // Only in session mode are the value ranges rebuilt without the removed graph.
        if (m_mode == 0)
            recomputeValueRanges();
        replotQueued();
    }
    if (!row.isValid())
        return;
    const QPersistentModelIndex parent = row.parent();
    m_model->removeRow(row.row(), row.parent());
    // The device row goes with its last graph row, unless it is itself selected;
    // removeSelectedGraphs then clears it up.
    if (parent.isValid() && m_model->rowCount(parent) == 0
        && !ui->tvGraphs->selectionModel()->isSelected(parent))
        m_model->removeRow(parent.row(), parent.parent());
}

void SQLiteView::removeSelectedGraphs()
{
    // Rows are removed with the selection connection dropped, so each removal does not run
    // onSelectionChanged; it is connected again on both ways out.
    disconnect(m_selectionConnection);
    const QModelIndexList selected = selectedRowIndexes(ui->tvGraphs);
    if (selected.isEmpty()) {
        m_selectionConnection = connect(ui->tvGraphs->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                                        &SQLiteView::onSelectionChanged);
        ui->gbEditGraph->setEnabled(false);
        return;
    }
    QList<QPersistentModelIndex> devices;
    QList<QPersistentModelIndex> leaves;
    for (const QModelIndex &index : selected) {
        // First, rows that have children and a parent, which are device rows: their graph rows are
        // removed from the last to the first, so the remaining indexes stay valid.
        if (m_model->rowCount(index) > 0 && index.parent().isValid())
            devices << index;
    }
    std::sort(devices.begin(), devices.end(),
              [](const QPersistentModelIndex &a, const QPersistentModelIndex &b) { return a.row() < b.row(); });
    for (int i = devices.size() - 1; i >= 0; --i) {
        const QPersistentModelIndex device = devices.at(i);
        for (int c = m_model->rowCount(device) - 1; c >= 0 && device.isValid(); --c)
            removeGraphRow(m_model->index(c, 0, device));
    }
    // The selection is read again, because the first pass removed rows. Graph rows are rows
    // without children two levels deep; they are held as persistent indexes, and those that became
    // invalid are skipped.
    for (const QModelIndex &index : selectedRowIndexes(ui->tvGraphs)) {
        if (m_model->rowCount(index) == 0 && index.parent().isValid() && index.parent().parent().isValid())
            leaves << index;
    }
    std::sort(leaves.begin(), leaves.end(),
              [](const QPersistentModelIndex &a, const QPersistentModelIndex &b) { return a.row() < b.row(); });
    for (const QPersistentModelIndex &leaf : qAsConst(leaves)) {
        if (leaf.isValid())
            removeGraphRow(leaf);
    }
    // Last, every device row left without children and every type row left without devices is
    // removed, from the bottom up.
    for (int t = m_model->rowCount() - 1; t >= 0; --t) {
        const QModelIndex type = m_model->index(t, 0);
        for (int d = m_model->rowCount(type) - 1; d >= 0; --d) {
            if (m_model->rowCount(m_model->index(d, 0, type)) == 0)
                m_model->removeRow(d, type);
        }
        if (m_model->rowCount(type) == 0)
            m_model->removeRow(t);
    }
    m_plot->replot();
    if (m_graphs.empty())
        ui->cbDatabasePolling->setChecked(false);
    m_selectionConnection = connect(ui->tvGraphs->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                                    &SQLiteView::onSelectionChanged);
}

void SQLiteView::clearGraphs()
{
    ui->cbDatabasePolling->setChecked(false);
    cancelPollStep();
    // Every record, plot graph, tag and tree row goes; the free colours go back to the palette's
    // order, so a following graph starts again from its first colour.
    m_graphs.clear();
    resetRanges();
    removeAllTags();
    m_plot->clearGraphs();
    if (!isPolling())
        m_plot->replot();
    // The tree's colours go back too.
    m_freeColours.clear();
    for (const PaletteEntry &entry : namedPalette())
        m_freeColours.push_back(entry.colour);
    m_model->removeRows(0, m_model->rowCount());
    ui->progressBar->setValue(0);
}

// ---------------------------------------------------------------- tree

void SQLiteView::onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    onDataChanged(topLeft, bottomRight, {Qt::CheckStateRole});
}

void SQLiteView::onDataChanged(const QModelIndex &topLeft, const QModelIndex &, const QVector<int> &roles)
{
    // Only check-state changes are handled; other role changes, such as the colour decoration, are
    // ignored.
    if (!roles.contains(Qt::CheckStateRole))
        return;
    const int kind = topLeft.data(RowKindRole).toInt();
    const int state = topLeft.data(Qt::CheckStateRole).toInt();
    if (kind == 2) {
        if (QCPGraph *graph = graphOfRow(topLeft)) {
            graph->setVisible(state == Qt::Checked);
            replotQueued();
        }
        // A graph row's change is read back into its parent: none checked gives Unchecked, all
        // checked gives Checked, and otherwise, for example 2 of 3, PartiallyChecked. The data
        // connection is dropped meanwhile, so setting the parent does not push its state down
        // again.
        if (!m_applyingParent) {
            const QModelIndex parent = topLeft.parent();
            int checked = 0;
            const int children = m_model->rowCount(parent);
            for (int row = 0; row < children; ++row) {
                if (m_model->index(row, 0, parent).data(Qt::CheckStateRole).toInt() == Qt::Checked)
                    ++checked;
            }
            disconnect(m_dataConnection);
            m_model->setData(parent,
                             int(checked == 0 ? Qt::Unchecked : checked == children ? Qt::Checked
                                                                                     : Qt::PartiallyChecked),
                             Qt::CheckStateRole);
            m_dataConnection = connect(m_model, &QAbstractItemModel::dataChanged, this,
                                       qOverload<const QModelIndex &, const QModelIndex &, const QVector<int> &>(
                                           &SQLiteView::onDataChanged));
        }
    } else if (kind == 1 && state != Qt::PartiallyChecked) {
        m_applyingParent = true;
        for (int row = 0; row < m_model->rowCount(topLeft); ++row)
            m_model->setData(m_model->index(row, 0, topLeft), state, Qt::CheckStateRole);
        m_applyingParent = false;
    }
}

void SQLiteView::setColourLabel(const QColor &colour, const QString &name)
{
    ui->lblColor->setStyleSheet(
        QStringLiteral("background-color: rgb(%1, %2, %3);").arg(colour.red()).arg(colour.green()).arg(colour.blue()));
    // Shows, for example, "#FF0000 Red", or only the hex name when no name is given.
    ui->lblColor->setText(colour.name().toUpper() + QLatin1Char(' ') + name);
}

void SQLiteView::loadEditors(QCPGraph *graph)
{
    const QPen pen = graph->pen();
    ui->sbThickness->setValue(int(pen.widthF()));
    ui->sliderThickness->setValue(int(pen.widthF()));
    // The style list begins at Qt::SolidLine, so the index is the pen style minus 1, and
    // setGraphStyle adds the 1 back.
    ui->cbStyle->setCurrentIndex(int(pen.style()) - 1);
    setColourLabel(pen.color(), QString());
}

void SQLiteView::onSelectionChanged(const QItemSelection &, const QItemSelection &)
{
    // The editors are unwired while loadEditors sets their values, so that loading does not
    // restyle the selected graphs. They are wired again 10 ms later, and only when a row is
    // selected.
    connectEditors(false);
    m_plot->deselectAll();
    ui->gbEditGraph->setEnabled(false);
    const QModelIndexList rows = selectedRowIndexes(ui->tvGraphs);
    for (const QModelIndex &row : rows) {
        QCPGraph *graph = graphOfRow(row);
        if (!graph)
            continue;
        // Each selected row's graph is selected over all its data; with several graphs, the
        // editors show the last graph's pen.
        graph->setSelection(QCPDataSelection(graph->data()->dataRange()));
        loadEditors(graph);
    }
    refreshCrosshair();
    if (!isPolling())
        replotQueued();
    if (!rows.isEmpty())
        QTimer::singleShot(10, this, [this] { connectEditors(true); });
}

void SQLiteView::connectEditors(bool state)
{
    ui->gbEditGraph->setEnabled(state);
    for (const auto &connection : qAsConst(m_editorConnections))
        disconnect(connection);
    m_editorConnections.clear();
    if (!state)
        return;
    // The spin box follows the slider; only the slider's value changes the width.
    m_editorConnections << connect(ui->sliderThickness, &QSlider::valueChanged, ui->sbThickness, &QSpinBox::setValue);
    m_editorConnections << connect(ui->sliderThickness, &QSlider::valueChanged, this, &SQLiteView::setGraphWidth);
    m_editorConnections << connect(ui->cbStyle, qOverload<int>(&QComboBox::currentIndexChanged), this,
                                   &SQLiteView::setGraphStyle);
}

void SQLiteView::setGraphWidth(int width)
{
    for (QCPGraph *graph : m_plot->selectedGraphs()) {
        QPen pen = graph->pen();
        pen.setWidth(width);
        graph->setPen(pen);
        QPen decorator = graph->selectionDecorator()->pen();
        // The selection decorator stays one pixel wider than the pen, as onGraphReceived made it.
        decorator.setWidth(width + 1);
        graph->selectionDecorator()->setPen(decorator);
    }
    if (!isPolling())
        replotQueued();
}

void SQLiteView::setGraphStyle(int style)
{
    for (QCPGraph *graph : m_plot->selectedGraphs()) {
        QPen pen = graph->pen();
        pen.setStyle(Qt::PenStyle(style + 1));
        graph->setPen(pen);
        QPen decorator = graph->selectionDecorator()->pen();
        decorator.setStyle(Qt::PenStyle(style + 1));
        graph->selectionDecorator()->setPen(decorator);
    }
    if (!isPolling())
        replotQueued();
}

void SQLiteView::setGraphColor(const QColor &color)
{
    for (QCPGraph *graph : m_plot->selectedGraphs()) {
        QPen pen = graph->pen();
        pen.setColor(color);
        graph->setPen(pen);
        QPen decorator = graph->selectionDecorator()->pen();
        decorator.setColor(color);
        graph->selectionDecorator()->setPen(decorator);
        for (const auto &record : m_graphs) {
            if (record->graph == graph) {
                // The record's pen keeps the colour too, so returnColour gives this colour back
                // when the graph is removed; the row is selected again so that it stays with its
                // graph.
                record->settings.pen.setColor(color);
                if (record->row.isValid()) {
                    m_model->setData(record->row, color, Qt::DecorationRole);
                    ui->tvGraphs->selectionModel()->select(record->row, QItemSelectionModel::Select);
                }
            }
        }
    }
    if (!isPolling())
        replotQueued();
}

void SQLiteView::paletteClicked()
{
    auto *button = qobject_cast<QPushButton *>(sender());
    if (!button)
        return;
    const QColor colour = button->property("color").value<QColor>();
    setColourLabel(colour, button->property("name").toString());
    setGraphColor(colour);
}

// ---------------------------------------------------------------- files and backups

void SQLiteView::saveMeasurements()
{
    // Saving starts by asking the session collector for the earliest created value of the Device
    // table; onMinimumReceived continues with it.
    if (m_collector)
        m_collector->getMinimum(QStringLiteral("Device"), QStringLiteral("created"));
}

void SQLiteView::onMinimumReceived(const QVariant &value)
{
    // The file collector's minimum is connected too, but only the session collector's answer opens
    // the save dialog.
    if (sender() != m_collector.data())
        return;
    // The value is expected as "yyyy-MM-dd hh:mm:ss.zzz", which gives two parts. A failed read
    // gives NaN, whose text is a single part, and so does an empty table; either way it counts as
    // no measurements.
    const QStringList parts = value.toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 2) {
        Notices::tell(QMessageBox::Information, tr("Where is no collected measurements"), tr("Save measurements"),
                      QString(), QStringLiteral("SQLiteView/no measurements"));
        return;
    }
    const QDate firstDate = QDate::fromString(parts.at(0), QStringLiteral("yyyy-MM-dd"));
    const QTime firstTime = QTime::fromString(parts.at(1), QStringLiteral("hh:mm:ss.zzz"));
    const QString folder = UiSeams::getExistingDirectory(
        this, tr("Save measurements"), appSettings.value(QStringLiteral("saveMeasurementsDir"), documentsFolder()).toString());
    if (folder.isEmpty())
        return;
    // The chosen folder is stored and synced at once, before the check that it exists.
    appSettings.setValue(QStringLiteral("saveMeasurementsDir"), folder);
    appSettings.sync();
    if (!QDir(folder).exists()) {
        qWarning().noquote() << tr("Where is no directory %1").arg(folder);
        return;
    }
    // Polling is paused while the range window is open and comes back when that window is
    // destroyed; the QPointer covers a view that was closed first.
    const bool wasPolling = ui->cbDatabasePolling->isChecked();
    ui->cbDatabasePolling->setChecked(false);
    auto *range = new DateTimeRange(m_collector, folder);
    QPointer<SQLiteView> self(this);
    // Polling comes back as it was.
    connect(range, &QObject::destroyed, this, [self, wasPolling] {
        if (self && wasPolling)
            self->ui->cbDatabasePolling->setChecked(true);
    });
    // The range starts at the first measurement and ends now.
    range->setStartDate(firstDate);
    range->setStartTime(firstTime);
    const QDateTime now = QDateTime::currentDateTime();
    range->setEndDate(now.date());
    range->setEndTime(now.time());
    fitOnScreen(range, this);
    range->show();
}

void SQLiteView::openMeasurements()
{
    if (m_mode == 0) {
        const QString fileName = UiSeams::getOpenFileName(
            this, tr("Open measurements"),
            appSettings.value(QStringLiteral("openMeasurementsDir"), documentsFolder()).toString(),
            tr("SQLite files (*.sqlite *.sqlite3);;All files (*)"));
        if (fileName.isEmpty())
            return;
        // The folder of the chosen file, not the file itself, is remembered for the next dialog.
        appSettings.setValue(QStringLiteral("openMeasurementsDir"), fileName.left(fileName.lastIndexOf(QLatin1Char('/'))));
        appSettings.sync();
        openFile(fileName);
        return;
    }
    // In file mode the button reads "Close": the session is shown again, the file's collector and
    // graphs go, the axes return to the last minute and ±100, and the mode goes back to 0.
    ui->pbOpen->setText(tr("Open"));
    ui->pbResetDatabase->setEnabled(true);
    ui->lblDatabaseName->setProperty("database", QString());
    ui->lblDatabaseName->setText(tr("Temporary"));
    ui->cbDatabasePolling->setVisible(true);
    const bool named = !ui->lblDatabaseName->text().isEmpty();
    ui->pbSave->setEnabled(named);
    ui->pbAdd->setEnabled(named);
    ui->pbRemove->setEnabled(named);
    if (m_dialog)
        m_dialog->close();
    closeFile();
    clearGraphs();
    showLastMinute();
    m_dateText->setVisible(false);
    m_plot->yAxis->setRange(-100, 100);
    m_plot->yAxis2->setRange(-100, 100);
    m_plot->replot();
    m_mode = 0;
}

void SQLiteView::openFile(const QString &fileName)
{
    if (m_dialog)
        m_dialog->close();
    // Graphs are cleared while the old collector is still in place; closeFile() then ends any
    // earlier file thread, so at most one file collector exists at a time.
    clearGraphs();
    showLastMinute();
    ui->pbOpen->setText(tr("Close"));
    ui->pbResetDatabase->setEnabled(false);
    ui->pbSave->setEnabled(false);
    ui->lblDatabaseName->setProperty("database", fileName);
    ui->lblDatabaseName->setText(shownName(fileName));
    ui->cbDatabasePolling->setChecked(false);
    ui->cbDatabasePolling->setVisible(false);
    ui->pbAdd->setEnabled(true);
    ui->pbRemove->setEnabled(true);

    // The file's collector reads on a thread of its own.
    closeFile();
    m_fileThread = new QThread(this);
    // Created without a parent, since Qt moves only objects that have no parent to another thread;
    // it is deleted by deleteLater when its thread finishes.
    m_fileCollector = new DeviceInfoCollector;
    m_fileCollector->moveToThread(m_fileThread);
    connect(m_fileThread, &QThread::finished, m_fileCollector, &QObject::deleteLater);
    connect(m_fileCollector, &DeviceInfoCollector::setProgressBarValue, ui->progressBar, &QProgressBar::setValue);
    connect(m_fileCollector, &DeviceInfoCollector::selectedValuesReceived, this,
            qOverload<const GraphSettings_t &, const SelectedValues &, bool, const QVariant &>(
                &SQLiteView::onSelectedValuesReceived));
    connect(m_fileCollector, &DeviceInfoCollector::graphReceived, this, &SQLiteView::onGraphReceived);
    connect(m_fileCollector, &DeviceInfoCollector::minimumReceived, this, &SQLiteView::onMinimumReceived);
    connect(m_fileCollector, &DeviceInfoCollector::databaseError, this, [this](const QString &path, const QString &reason) {
        // Nothing of the file is shown: its name goes, and with it adding
        // graphs from it. Close goes back to the session.
        ui->lblDatabaseName->setProperty("database", QString());
        ui->lblDatabaseName->clear();
        ui->pbAdd->setEnabled(false);
        ui->pbRemove->setEnabled(false);
        if (m_dialog)
            m_dialog->close();
        Notices::tell(QMessageBox::Warning, tr("The file %1 can't be read: %2").arg(path, reason),
                      tr("Open measurements"), QString(), QStringLiteral("SQLiteView/unreadable"));
    });
    m_fileThread->start();
    // Queued, so that opening the file runs on the file's thread and not on the GUI thread.
    QMetaObject::invokeMethod(m_fileCollector, "openDatabase", Qt::QueuedConnection, Q_ARG(QString, fileName));
    // The mode is set before openDialog so that the dialog gets the file collector through
    // activeCollector().
    m_mode = 1;
    openDialog();
}

void SQLiteView::closeFile()
{
    if (!m_fileThread)
        return;
    // Answers from the closing collector are cut off first, so none of them reaches this view or
    // the progress bar after the file is closed.
    disconnect(m_fileCollector, nullptr, this, nullptr);
    disconnect(m_fileCollector, nullptr, ui->progressBar, nullptr);
    m_fileThread->quit();
    // Waits until the file thread has ended before it is deleted; the collector's deletion is left
    // to the finished connection made in openFile.
    m_fileThread->wait();
    delete m_fileThread;
    m_fileThread = nullptr;
    m_fileCollector = nullptr;
}

void SQLiteView::onResetDatabase()
{
    if (ui->lblDatabaseName->text().isEmpty())
        return;
    // The label may already read "Temporary"; that text is used in the question as it stands.
    const QString name = shownName(ui->lblDatabaseName->text());
    if (askQuestion(tr("%1 database will be cleared and saving of readings will be stopped. Do you want to continue?")
                        .arg(name),
                    tr("Reset measurements"), QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // Only after a Yes: the collector resets the session database and the view drops every graph.
    if (m_collector)
        m_collector->resetSessionDatabase();
    clearGraphs();
}

// ---------------------------------------------------------------- window

bool SQLiteView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_plot) {
        if (event->type() == QEvent::Enter) {
            m_cursor->hold();
        } else if (event->type() == QEvent::Leave) {
            showCrosshair(false);
            replotQueued();
            m_cursor->release();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SQLiteView::closeEvent(QCloseEvent *event)
{
    // The timers and any poll step stop before the window closes; with WA_DeleteOnClose the view
    // is deleted after closing.
    m_viewTimer.stop();
    m_pollTimer.stop();
    cancelPollStep();
    QWidget::closeEvent(event);
}

void SQLiteView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        ui->tvGraphs->clearSelection();
    else if (event->key() == Qt::Key_Delete)
        removeSelectedGraphs();
    else
        QWidget::keyPressEvent(event);
}

// ---------------------------------------------------------------- tags

void SQLiteView::removeAllTags()
{
    m_tags->removeAll();
}

QCPItemTracer *SQLiteView::addTag(QCPGraph *graph, double key)
{
    return m_tags->add(graph, key);
}

void SQLiteView::dragTag(QCPItemTracer *tag, double key)
{
    m_tags->drag(tag, key);
}

int SQLiteView::tagCount() const
{
    return m_tags->count();
}

QList<QCPItemTracer *> SQLiteView::tags() const
{
    return m_tags->tags();
}

void SQLiteView::onPlotPress(QMouseEvent *event)
{
    // A press first clears every selection. When the crosshair stands on a graph, that graph's
    // tree row is selected, which selects the graph through onSelectionChanged.
    ui->tvGraphs->clearSelection();
    m_plot->deselectAll();
    connectEditors(false);
    if (QCPGraph *hovered = graphAt(m_plot, event)) {
        const QModelIndex row = rowOfGraph(hovered);
        if (row.isValid())
            ui->tvGraphs->selectionModel()->select(row, QItemSelectionModel::Select);
        loadEditors(hovered);
        if (!isPolling())
            replotQueued();
    }
    // The press may also grab a tag, which onPlotMove then drags while the left button is held.
    m_tags->grabAt(event);
}

void SQLiteView::onPlotMove(QMouseEvent *event)
{
    // updateMarkers reports whether the mouse is inside the plot; the crosshair is shown only
    // then.
    const bool inside = updateMarkers(event, m_vertical, m_horizontal, m_plot);
    showCrosshair(inside);
    if (inside) {
        m_vertical->placeVertical();
        m_horizontal->placeHorizontal();
        // While polling the view tick rewrites the labels.
        if (!isPolling()) {
            refreshCrosshair();
            replotQueued();
        }
    }
    if (event->buttons() & Qt::LeftButton)
        m_tags->dragGrabbed(m_vertical->coordinate());
}

void SQLiteView::onPlotRelease(QMouseEvent *)
{
    m_tags->release();
}

void SQLiteView::onPlotDoubleClick(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        QCPGraph *graph = graphAt(m_plot, event);
        qDebug() << "(graph == nullptr) =" << (graph == nullptr);
        // A left double click on a graph adds a tag at the vertical line, up to PlotTags::MaxTags
        // tags.
        if (graph && m_tags->count() < PlotTags::MaxTags) {
            updateMarkers(event, m_vertical, m_horizontal, m_plot);
            m_vertical->placeVertical();
            addTag(graph, m_vertical->coordinate());
        }
    } else if (event->button() == Qt::RightButton) {
        // A right double click removes the tag under the mouse; when not polling, viewTick redraws
        // at once.
        if (m_tags->removeAt(event) && !isPolling())
            viewTick();
    }
}
