#include "mainwindow.h"
#include "screenfit.h"
#include "ui_mainwindow.h"

#include "aboutdialog.h"
#include "appglobals.h"
#include "collectorsession.h"
#include "commandreport.h"
#include "configurationcommands.h"
#include "configurationview.h"
#include "connectionfollowups.h"
#include "connection.h"
#include "connectionowner.h"
#include "deviceinfocollector.h"
#include "deviceitem.h"
#include "devicelisthandover.h"
#include "devicecolumnfit.h"
#include "devicecommands.h"
#include "devicetableitemdelegate.h"
#include "devicetablemodel.h"
#include "droppedfiles.h"
#include "expanderreconnect.h"
#include "firmwaredockfeed.h"
#include "hubroitem.h"
#include "joineddevicenumbering.h"
#include "keywordwatch.h"
#include "languagemenu.h"
#include "logpanel.h"
#include "masterreactions.h"
#include "masterrebootwatch.h"
#include "measurementwindows.h"
#include "messageboxes.h"
#include "nearbydetection.h"
#include "nearbyexpanderview.h"
#include "nearbyhubromodel.h"
#include "notices.h"
#include "packet.h"
#include "paintpacer.h"
#include "progresswidget.h"
#include "propertywindow.h"
#include "qttreepropertybrowser.h"
#include "reportcommands.h"
#include "rssitestdock.h"
#include "settings.h"
#include "servicedocks.h"
#include "sorteddevicemodel.h"
#include "statisticsdock.h"
#include "statusfeed.h"
#include "wholewordsline.h"
#include "taskbarindicator.h"
#include "updatemanager.h"
#include "updateinterruption.h"
#include "updatestatusdock.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QDebug>
#include <QHeaderView>
#include <QTreeWidget>
#include <QLabel>
#include <QLayout>
#include <QShortcut>
#include <QSignalBlocker>
#include <QToolBar>
#include <QToolButton>

namespace {
MainWindow::DeviceSelection &deviceSelection()
{
    static MainWindow::DeviceSelection selection;
    return selection;
}

// A separator shows only between two groups that show an action each: none at
// either end of the bar, none beside another.
void showSeparatorsBetweenActions(QToolBar *bar)
{
    QAction *pending = nullptr;
    bool shownBefore = false;
    for (QAction *action : bar->actions()) {
        if (action->isSeparator()) {
            action->setVisible(false);
            if (shownBefore)
                pending = action;
            continue;
        }
        if (!action->isVisible())
            continue;
        if (pending)
            pending->setVisible(true);
        pending = nullptr;
        shownBefore = true;
    }
}

// A toolbar expanded by its extension button stays expanded, the button
// shown, when the actions beyond its width go: collapsed and laid out at
// once, it shows the button only while something is beyond its width.
void collapseToolBar(QMainWindow *window, QToolBar *bar)
{
    // Qt's extension button, checked while the bar is expanded.
    auto *extension = bar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
    if (!extension || !extension->isChecked())
        return;
    // Not animated: an animated collapse leaves the button's place to the
    // next resize.
    const bool animated = window->isAnimated();
    window->setAnimated(false);
    extension->click();
    window->setAnimated(animated);
    bar->layout()->invalidate();
    bar->layout()->activate();
}
} // namespace

void MainWindow::setDeviceSelection(DeviceSelection selection)
{
    deviceSelection() = std::move(selection);
}

Connection *MainWindow::currentConnection() const
{
    return connections->current();
}

QString MainWindow::statusBarText()
{
    return aboutVersionText(QCoreApplication::applicationVersion()) + QLatin1Char(' ')
           + buildDateText(__DATE__);
}

MainWindow::MainWindow(const QString &filePath, QWidget *parent)
    : QMainWindow(parent), ui(new Ui::MainWindow), startupFile(filePath)
{
    registerPacketMetaTypes();
    connections = new ConnectionOwner(this);
    followConnections();
    taskbarButton = new TaskbarIndicator(this);
    deviceModel = new DeviceTableModel(this);
    nearbyModel = new NearbyHubroModel(this);
    sortedModel = new SortedDeviceModel(this);
    // Lives in the session's thread while a master is connected, so it has no parent.
    collector = new DeviceInfoCollector;
    progressWidget = new ProgressWidget;

    ui->setupUi(this);
    setWindowTitle(tr("Zentar Configurator"));
    paintPacer = new PaintPacer(this);
    deviceModel->setArrivalPacer(paintPacer);
    DeviceListHandOver::Scope listScope;
    listScope.pacer = paintPacer;
    listScope.connections = connections;
    listScope.updateViews = [this] { measurements->updateView(); };
    listScope.handOnToDock = [this](const QList<DeviceItem *> &devices) {
        updateDock->checkIfUpdateRequired();
        updateDock->setAvailableDevices(devices);
    };
    listScope.showCount = [this](int count) { showDeviceCount(count); };
    listScope.showArrivals = [this] {
        setFilter();
        ui->acEnableConfig->setEnabled(isConfigEnabled());
    };
    deviceList = new DeviceListHandOver(listScope, this);
    progressWidget->hide();
    nearbyView = new NearbyExpanderView(
        {ui->leFilter, ui->cbSorting, ui->cbViewMode, ui->treeView, ui->acDetectNearbyHubro}, nearbyModel, this);

    auto *statusLabel = new QLabel(statusBarText(), this);
    statusLabel->setObjectName(QStringLiteral("lblVersion"));
    ui->statusBar->addWidget(statusLabel);
    // A permanent widget: neither a menu's status tip nor a newer line wipes
    // it; short of room, it ends after a whole word.
    updatingLabel =
        new WholeWordsLine(tr("The master is updating its firmware; it is read once the update is done."), this);
    updatingLabel->setObjectName(QStringLiteral("lblMasterUpdating"));
    ui->statusBar->addPermanentWidget(updatingLabel);
    updatingLabel->hide();
    bluetoothSettle.setSingleShot(true);
    bluetoothSettle.setInterval(3000);
    connect(&bluetoothSettle, &QTimer::timeout, this, &MainWindow::connectionStateChanged);
    connectionStateDue.setSingleShot(true);
    connectionStateDue.setInterval(0);
    connect(&connectionStateDue, &QTimer::timeout, this, &MainWindow::showConnectionState);
    // Every command sent to radio devices answers here (sent, then its
    // outcome), and so does every notice and question of a job that runs on,
    // until it no longer holds.
    StatusFeed::showIn(ui->statusBar);

    logPanel = new LogPanel({ui->ptLog, ui->pbClearLog, ui->cbLogLevel, ui->lwPacketFilter, ui->pbFilterSelectAll,
                             ui->pbFilterDeselectAll, ui->leLogFilter},
                            this);
    qApp->installEventFilter(this);
    ui->propertiesDock->show();

    connect(ui->cbSorting, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &MainWindow::sortList);
    connect(ui->cbViewMode, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &MainWindow::viewModeChanged);

    sortedModel->setDynamicSortFilter(true);
    sortedModel->setSourceModel(deviceModel);
    sortedModel->setRecursiveFilteringEnabled(true);
    sortedModel->setSortRole(Qt::DisplayRole);
    const int sortColumn = appSettings.value(QLatin1String(SettingsKey::SortColumn)).toInt();
    const auto sortOrder = Qt::SortOrder(appSettings.value(QLatin1String(SettingsKey::SortOrder)).toInt());
    sortedModel->sort(sortColumn, sortOrder);

    // The tile view takes the device model when it is shown (applyViewMode);
    // until then it has none, but a selection model like every view.
    ui->listView->setModel(nullptr);
    ui->treeView->setModel(sortedModel);
    // Sorting enabled sorts by the header's indicator, by default the first
    // column descending: the stored order stays, and the first connection's
    // list is not turned round when the check puts the stored order back.
    ui->treeView->header()->setSortIndicator(sortColumn, sortOrder);
    ui->treeView->setSortingEnabled(true);
    ui->treeView->setItemDelegate(new DeviceTableItemDelegate(this));
    ui->treeView->setPaintPacer(paintPacer);
    // The device list is handed on before the columns are fitted to it.
    connect(paintPacer, &PaintPacer::aboutToPaint, this, [this] { deviceList->handOnDue(); });
    columnFit = new DeviceColumnFit(ui->treeView, sortedModel, ui->leFilter, paintPacer, this);

    connect(deviceModel, &DeviceTableModel::errorReceived, deviceModel,
            [this](int code) { onDeviceModelError(code); }, Qt::DirectConnection);
    connect(deviceModel, &DeviceTableModel::errorOccuried, deviceModel,
            [this](const QString &text) { onDeviceModelErrorText(text); }, Qt::DirectConnection);

    for (QAbstractItemView *view : {static_cast<QAbstractItemView *>(ui->listView),
                                    static_cast<QAbstractItemView *>(ui->treeView)})
        connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
                &MainWindow::itemViewCurrentItemChanged);
    connect(ui->treeView->header(), &QHeaderView::sortIndicatorChanged, this,
            [](int column, Qt::SortOrder order) {
                if (column == -1)
                    return;
                // The stored order put back (after a connection, or a re-sort)
                // writes nothing: each write syncs the file on this thread.
                const auto store = [](const char *key, int value) {
                    if (appSettings.value(QLatin1String(key)).toInt() != value)
                        appSettings.setValue(QLatin1String(key), value);
                };
                store(SettingsKey::SortColumn, column);
                store(SettingsKey::SortOrder, int(order));
            });

    deviceActions = new QActionGroup(this);
    deviceActions->setExclusive(false);
    deviceActions->setEnabled(false);
    connectionActions = new QActionGroup(this);
    connectionActions->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);

    setupDocks();
    setupDeviceCommands();

    PropertyWindow::Parts propertyParts;
    propertyParts.window = this;
    propertyParts.dock = ui->propertiesDock;
    propertyParts.contents = ui->dockWidgetContents_2;
    propertyParts.contentsLayout = ui->verticalLayout_3;
    propertyParts.handlers = ui->vLayPropHandlers;
    propertyParts.model = deviceModel;
    propertyParts.master = [this] { return masterItem(); };
    propertyParts.radioDevicesLinked = [this] { return radioDevicesLinked(); };
    properties = new PropertyWindow(propertyParts, this);

    NearbyDetection::Scope nearbyScope;
    nearbyScope.connections = connections;
    nearbyScope.master = [this] { return masterItem(); };
    nearbyScope.model = nearbyModel;
    nearbyScope.view = nearbyView;
    nearbyScope.deviceModel = sortedModel;
    nearbyScope.detect = ui->acDetectNearbyHubro;
    nearby = new NearbyDetection(nearbyScope, this);
    connect(nearby, &NearbyDetection::deviceListLeaving, this, &MainWindow::leaveCurrentDevice);
    // After the switch: the change of view mode selects the current device anew.
    connect(nearby, &NearbyDetection::deviceListLeft, properties, &PropertyWindow::clear);
    connect(nearby, &NearbyDetection::deviceListBack, this, &MainWindow::followDeviceListBack);

    setupActions();

    KeyWordWatch::Parts keyWordParts;
    keyWordParts.window = this;
    keyWordParts.propertyBrowser = [this]() -> QWidget * { return properties->browser(); };
    keyWordParts.connections = connections;
    keyWordParts.logDock = ui->logDock;
    keyWordParts.treeView = ui->treeView;
    keyWordParts.measurementsLogging = ui->acMeasurementsLogging;
    keyWordParts.showMeasurements = ui->acShowMeasurements;
    keyWords = new KeyWordWatch(keyWordParts, this);

    // Nothing is open yet.
    for (QAction *action : {ui->acRestart, ui->acEnableConfig, ui->acDeleteAllDevices, ui->acDetectNearbyHubro,
                            ui->acDeactivateZelvo, ui->acGenerateReport})
        action->setEnabled(false);
    ui->acTROMBELView->setVisible(false);
    ui->leFilter->setEnabled(false);
    ui->wConfigFilter->hide();

    // Fresh settings: the form's own size may be wider than a small screen.
    if (!restoreGeometry(appSettings.value(QLatin1String(SettingsKey::Geometry)).toByteArray()))
        fitOnScreen(this);
    properties->setDockWidthChosen(
        restoreState(appSettings.value(QLatin1String(SettingsKey::WindowState)).toByteArray()));
    ui->acTechrun->setVisible(false);
    showSeparatorsBetweenActions(ui->toolBar);
    for (QAction *action : ui->toolBar->actions())
        if (!action->isSeparator())
            connect(action, &QAction::changed, ui->toolBar, [bar = ui->toolBar] { showSeparatorsBetweenActions(bar); });
    // The battery column belongs to the service view (a hidden key word shows it).
    ui->treeView->setColumnHidden(DeviceTableModel::ChargeColumn, true);

    ui->splitter->setStretchFactor(0, 3);
    ui->splitter->setStretchFactor(1, 1);

    ui->cbSorting->setCurrentIndex(appSettings.value(QLatin1String(SettingsKey::Sorting)).toInt());

    QTimer::singleShot(0, this, [this, path = startupFile] { openStartupTarget(path); });

    {
        const QSignalBlocker blocker(ui->cbViewMode);
        ui->cbViewMode->setCurrentIndex(appSettings.value(QLatin1String(SettingsKey::ViewMode), 1).toInt());
    }
    viewModeChanged(ui->cbViewMode->currentIndex());

    properties->browser()->setAlternatingRowColors(false);
    ui->loadingWidget->hide();
    setFocusPolicy(Qt::StrongFocus);

    QTimer::singleShot(0, this, &MainWindow::setupTaskbar);

    connect(ui->leFilter, &QLineEdit::textChanged, this, &MainWindow::setFilter);
    connect(ui->pbExpandTree, &QPushButton::clicked, ui->treeView, &QTreeView::expandAll);
    connect(ui->pbCollapseTree, &QPushButton::clicked, ui->treeView, &QTreeView::collapseAll);

    rebootWatch = new MasterRebootWatch(connections, [this] { return waitWindow(); }, this);
    // The wait's own line goes when it ends; a newer one stays.
    connect(rebootWatch, &MasterRebootWatch::statusMessage, this,
            [this, shown = QString()](const QString &text, int timeout) mutable {
                if (!text.isEmpty())
                    statusBar()->showMessage(text, timeout);
                else if (statusBar()->currentMessage() == shown)
                    statusBar()->clearMessage();
                shown = text;
            });
    masterReactions = new MasterReactions(
        {connections, ui->acEnableConfig, rebootWatch, this, ui->acChangePassword, ui->acKeyboardLock}, this);
    connect(rebootWatch, &MasterRebootWatch::givenUp, this, &MainWindow::closeAfterGivenUpWait);
    // Told, not waited for any more: another device may be opened.
    connect(rebootWatch, &MasterRebootWatch::notBack, this, [this] {
        restartAwaited = false;
        connectionStateChanged();
    });

    collectorSession = new CollectorSession(collector, ui->statusBar, this);
    expanderReconnect = new ExpanderReconnect(
        connections,
        [this](ConnectionType kind, const QString &address, MasterType type) {
            masterType = type;
            establishConnection(kind, address);
        },
        this);
    firmwareFeed = new FirmwareDockFeed({connections, updateDock, expanderReconnect}, this);
    followUps = new ConnectionFollowUps({connections, firmwareFeed, configuration, ui->treeView->header()},
                                        this);
    numbering = new JoinedDeviceNumbering(connections, this);

    showConnectionState();

    connect(ui->pbClearSerial, &QPushButton::clicked, this, [this] {
        if (HubroItem *master = masterItem())
            master->setConfigFilterSerial(0);
        ui->leSerial->setText(tr("Any"));
    });
    connect(ui->pbClearType, &QPushButton::clicked, this, [this] {
        appSettings.setValue(QLatin1String(SettingsKey::TypeFilter), false);
        appSettings.sync();
        if (HubroItem *master = masterItem())
            master->setConfigFilterDevType(0);
        ui->leDevType->setText(tr("Any"));
    });
}

MainWindow::~MainWindow()
{
    // A connection going down with the window ends no wait with a message.
    rebootWatch->stop();
    // Messages written while the window goes would reach a log view that is gone.
    delete logPanel;
    qApp->removeEventFilter(this);
    delete keyWords;
    QtTreePropertyBrowser *propertyBrowser = properties->browser();
    if (DeviceItem::propertyBrowser() == propertyBrowser)
        DeviceItem::setPropertyBrowser(nullptr);
    collectorSession->endNow();
    // The measurements window goes first: when it goes it unticks the
    // window's action, which must still be there.
    measurements->deleteView();
    connections->drop();
    delete ui;
    delete propertyBrowser;
    delete updateDock;
    delete rssiTestDock;
    delete statisticsDock;
    delete collector;
    delete aboutDialog;
    // Parentless: it would outlive the window (and a restart) otherwise.
    delete progressWidget;
}

void MainWindow::setupDocks()
{
    ui->logDock->hide();

    docks = new ServiceDocks(this, ui->propertiesDock,
                             {ui->acUpdatePanel, ui->acStatisticsPanel, ui->acDeviceInformationPanel, ui->acLQIPanel},
                             this);
    updateDock = docks->update();
    rssiTestDock = docks->rssiTest();
    statisticsDock = docks->statistics();
    statisticsDock->followConnections(connections);

    connect(updateDock, &UpdateStatusDock::waitUpdateComplate, this, &MainWindow::waitForUpdatedMaster);
    connect(updateDock, &UpdateStatusDock::uploadPreparationStart, ui->acRestart, [this] {
        ui->acRestart->setEnabled(false);
    });
    connect(updateDock, &UpdateStatusDock::uploadPreparationStop, ui->acRestart, [this] {
        ui->acRestart->setEnabled(true);
    });
    connect(ui->listView->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [] { qDebug() << "activated"; });
    const auto showProperties = [this] {
        ui->propertiesDock->show();
        ui->propertiesDock->raise();
    };
    connect(ui->listView, &QAbstractItemView::doubleClicked, this, showProperties);
    connect(ui->treeView, &QAbstractItemView::doubleClicked, this, showProperties);
}

void MainWindow::setupDeviceCommands()
{
    DeviceCommands::Scope scope;
    scope.window = this;
    scope.connections = connections;
    scope.model = deviceModel;
    scope.view = [this] { return currentItemView(); };
    scope.updateDock = updateDock;
    scope.statisticsDock = statisticsDock;
    scope.rssiTestDock = rssiTestDock;
    scope.statusBar = ui->statusBar;
    DeviceCommands::Actions actions;
    actions.autoNumber = ui->acAutoNumber;
    actions.enableConfig = ui->acEnableConfig;
    actions.keyboardLock = ui->acKeyboardLock;
    actions.channelScan = ui->acChannelScan;
    actions.indicationControl = ui->acIndicationControl;
    actions.outputControl = ui->acOutputControl;
    actions.readEeprom = ui->acDeviceReadEeprom;
    actions.writeEeprom = ui->acDeviceWriteEeprom;
    actions.lqiTest = ui->acLQITest;
    actions.statisticGet = ui->acStatisticGet;
    actions.statisticsReset = ui->acStatisticsReset;
    actions.setPreferredRS = ui->acSetPreferredRS;
    actions.deleteDevice = ui->acDeleteDevice;
    actions.readProductCode = ui->acReadProductCode;
    actions.updateDevice = ui->acUpdateDevice;
    actions.clearErrorLogs = ui->acClearErrorLogs;
    actions.deactivateWaterMeters = ui->acDeactivateZelvo;
    actions.deleteAllDevices = ui->acDeleteAllDevices;
    commands = new DeviceCommands(scope, actions, this);
    connect(commands, &DeviceCommands::devicesRenumbered, this, &MainWindow::sortRenumbered);
    for (QAbstractItemView *view : {static_cast<QAbstractItemView *>(ui->listView),
                                    static_cast<QAbstractItemView *>(ui->treeView)})
        connect(view, &QWidget::customContextMenuRequested, commands, &DeviceCommands::itemViewContextMenuRequested);
    auto *deleteKey = new QShortcut(QKeySequence(Qt::Key_Delete), this);
    deleteKey->setContext(Qt::WindowShortcut);
    connect(deleteKey, &QShortcut::activated, commands, &DeviceCommands::deleteDevice);
}

void MainWindow::setupActions()
{
    for (QAction *action :
         {ui->acAutoNumber, ui->acDeviceReadEeprom, ui->acDeviceWriteEeprom, ui->acKeyboardLock, ui->acEnableConfig,
          ui->acChannelScan, ui->acWriteConfigurationFromFile, ui->acRefreshDevices, ui->acRestart,
          ui->acSaveConfiguration, ui->acDeleteDevice, ui->acStatisticGet, ui->acStatisticsReset, ui->acUpdateDevice,
          ui->acUploadFirmware, ui->acWriteSettings, ui->acChangePassword, ui->acDeleteAllDevices,
          ui->acDeactivateZelvo, ui->acGenerateReport, ui->acDetectNearbyHubro, ui->acSetPreferredRS,
          ui->acClearErrorLogs, ui->acLQITest, ui->acOutputControl, ui->acIndicationControl, ui->acReadProductCode,
          ui->acMeasurementsLogging, ui->acShowMeasurements})
        deviceActions->addAction(action);
    connectionActions->addAction(ui->acOpenDevice);
    connectionActions->addAction(ui->acCloseDevice);

    for (QAction *action : {ui->acConnectToScanner, ui->acMeasurementsLogging, ui->acShowMeasurements,
                            ui->acDeactivateZelvo})
        action->setVisible(false);

    connect(ui->acOpenDevice, &QAction::triggered, this, &MainWindow::deviceOpen);
    connect(ui->acCloseDevice, &QAction::triggered, this, &MainWindow::deviceClose);
    ConfigurationCommands::Scope configurationScope;
    configurationScope.window = this;
    configurationScope.connections = connections;
    configurationScope.model = deviceModel;
    configurationScope.master = [this] { return masterItem(); };
    configurationScope.waitWindow = [this] { return waitWindow(); };
    configurationScope.shownWaitWindow = [this] { return progressWidget.data(); };
    configurationScope.statusBar = ui->statusBar;
    configuration = new ConfigurationCommands(configurationScope, this);
    connect(ui->acSaveConfiguration, &QAction::triggered, configuration, &ConfigurationCommands::saveConfiguration);
    connect(ui->acWriteConfigurationFromFile, &QAction::triggered, configuration,
            [this] { configuration->loadConfiguration(); });
    configurationView = new ConfigurationView(
        this,
        [this](const QString &file) {
            // A running update the user keeps, or a device that refuses to close, keeps the device open.
            if (!closeCurrentDevice())
                return;
            dropConnection();
            if (establishConnection(File, file))
                setWindowTitle(file.mid(file.lastIndexOf(QLatin1Char('/')) + 1));
        },
        this);
    connect(ui->acViewConfig, &QAction::triggered, this, &MainWindow::openConfigurationView);
    ReportCommands::Scope reportScope;
    reportScope.window = this;
    reportScope.connections = connections;
    reportScope.nearbyModel = nearbyModel;
    reportScope.rssiTestDock = rssiTestDock;
    reportScope.statusBar = ui->statusBar;
    reportScope.startNearbyDetection = [this] { return nearby->request(); };
    reportScope.stopNearbyDetection = [this] { nearby->stop(); };
    report = new ReportCommands(reportScope, this);
    connect(ui->acGenerateReport, &QAction::triggered, report, &ReportCommands::generateReport);
    connect(ui->acCheckReport, &QAction::triggered, report, &ReportCommands::checkReport);
    connect(ui->acRestart, &QAction::triggered, this, &MainWindow::restartMaster);
    // Shown for a master reached as its wired side, whose devices the list
    // already shows by their wired-bus addresses: the button says so. With
    // no such list (an empty window, a file) it says that none are.
    connect(ui->acTROMBELView, &QAction::triggered, this, [this] {
        if (deviceModel->masterType() == MasterTrombel && !deviceModel->devices().isEmpty())
            trombelViewAnswer = tr("TROMBEL view: the devices are listed by their Kastrel addresses");
        else
            trombelViewAnswer = tr("TROMBEL view: no devices are listed by their Kastrel addresses");
        ui->statusBar->showMessage(trombelViewAnswer);
    });
    // Hidden with its master: its answer goes from the status bar, and the
    // toolbar, expanded to reach it (it is the last of the bar), collapses.
    connect(ui->acTROMBELView, &QAction::changed, this, [this, shown = false]() mutable {
        const bool hidden = shown && !ui->acTROMBELView->isVisible();
        shown = ui->acTROMBELView->isVisible();
        if (!hidden)
            return;
        if (!trombelViewAnswer.isEmpty() && ui->statusBar->currentMessage() == trombelViewAnswer)
            ui->statusBar->clearMessage();
        trombelViewAnswer.clear();
        collapseToolBar(this, ui->toolBar);
    });
    measurements = new MeasurementWindows({this, connections, collector, deviceModel, [this] { return masterItem(); },
                                           ui->acMeasurementsLogging, ui->acShowMeasurements},
                                          this);
    connect(ui->acAbout, &QAction::triggered, this, [this] {
        // Made when first asked for: nothing of it at start-up.
        if (!aboutDialog)
            aboutDialog = new AboutDialog(nullptr);
        aboutDialog->show();
    });
    // While checked, the device rows show the updates they held back, as often
    // as the device model would refresh them itself.
    refreshTimer.setInterval(DeviceTableModel::RefreshIntervalMs);
    connect(&refreshTimer, &QTimer::timeout, deviceModel, &DeviceTableModel::refresh);
    connect(ui->acRefreshDevices, &QAction::toggled, this, [this](bool checked) {
        if (checked)
            refreshTimer.start();
        else
            refreshTimer.stop();
    });

    // The restart asks about firmware work and waiting measurement values as the window's close does.
    language = new LanguageMenu(
        ui->acLangEnglish, ui->acLangRussian,
        [this](std::function<void()> restart) { return collectorSession->mayLeave(std::move(restart)); }, this);
    language->setMayInterrupt(&UpdateInterruption::confirm);
    language->setStatusBar(ui->statusBar);
}

void MainWindow::openStartupTarget(const QString &path)
{
    startupChoice = true;
    if (path.isEmpty())
        runDeviceSelection();
    else if (DroppedFiles::isSimulationFile(path))
        establishConnection(Simulation, path);
    else
        establishConnection(File, path);
    startupChoice = false;
}

void MainWindow::runDeviceSelection()
{
    if (deviceSelection())
        deviceSelection()(this);
    else
        deviceOpen();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (!UpdateInterruption::confirm() || !collectorSession->mayEnd(this)) {
        event->ignore();
        return;
    }
    // The jobs let the master's devices go first, as when the master goes.
    connections->letMasterGo();
    masterDisconnected();
    appSettings.remove(QLatin1String(SettingsKey::Ull));

    appSettings.setValue(QLatin1String(SettingsKey::Geometry), saveGeometry());
    appSettings.setValue(QLatin1String(SettingsKey::WindowState), saveState());
    appSettings.setValue(QLatin1String(SettingsKey::Sorting), ui->cbSorting->currentIndex());
    appSettings.setValue(QLatin1String(SettingsKey::ViewMode), ui->cbViewMode->currentIndex());

    logPanel->saveSettings();

    QApplication::closeAllWindows();
    QMainWindow::closeEvent(event);
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (shownBefore)
        return;
    shownBefore = true;
    // Only the layout of the docks and the toolbar: which docks the
    // connection shows stays as it set them.
    QList<QDockWidget *> docks;
    QList<bool> visible;
    for (QDockWidget *dock : findChildren<QDockWidget *>()) {
        docks << dock;
        visible << dock->isVisibleTo(this);
    }
    restoreState(appSettings.value(QLatin1String(SettingsKey::WindowState)).toByteArray());
    for (int i = 0; i < docks.size(); ++i)
        docks.at(i)->setVisible(visible.at(i));
}

void MainWindow::setupTaskbar()
{
    qDebug() << "MainWindow::setupTaskbar()";
    taskbarButton->setWindow(this);

    taskbarButton->followUpdates(UpdateManager::instance());
}

void MainWindow::showDeviceCount(int count)
{
    ui->lblDevCount->setText(QString::number(count));
    if (count > 0)
        taskbarButton->setOverlayCount(count);
    else
        taskbarButton->clearOverlayIcon();
}
