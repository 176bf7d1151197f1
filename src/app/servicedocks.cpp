/*
 * Builds the firmware-update, link-quality-test and statistics docks and tabs them beside the
 * property dock on the window's right. It also ties each Panels menu action to showing and raising
 * its dock. setLive and setEnabled then switch the three new docks as a group.
 */
#include "servicedocks.h"

#include "lqitestmanager.h"
#include "rssitestdock.h"
#include "statisticsdock.h"
#include "updatestatusdock.h"

#include <QAction>
#include <QMainWindow>

ServiceDocks::ServiceDocks(QMainWindow *window, QDockWidget *propertiesDock, Panels panels, QObject *parent)
    : QObject(parent), panels(panels), updateDock(new UpdateStatusDock), rssiTestDock(new RSSITestDock),
      statisticsDock(new StatisticsDock)
{
    // The property dock must already be in the window: each new dock is tabbed with it, so all
    // four share one tab group.
    for (QDockWidget *dock : {static_cast<QDockWidget *>(updateDock), static_cast<QDockWidget *>(rssiTestDock),
                              static_cast<QDockWidget *>(statisticsDock)}) {
        window->addDockWidget(Qt::RightDockWidgetArea, dock);
        window->tabifyDockWidget(propertiesDock, dock);
    }
    window->setTabPosition(Qt::RightDockWidgetArea, QTabWidget::North);
    // The test dock's stop request goes straight to the process-wide LQI test manager.
    connect(rssiTestDock, &RSSITestDock::stop, LQITestManager::instance(), &LQITestManager::stop);

    const QList<QPair<QAction *, QDockWidget *>> shown{{panels.update, updateDock},
                                                       {panels.statistics, statisticsDock},
                                                       {panels.deviceInformation, propertiesDock},
                                                       {panels.lqi, rssiTestDock}};
    for (const auto &panel : shown) {
        QDockWidget *dock = panel.second;
        // show() brings back a dock the user closed; raise() makes it the front tab of the group.
        connect(panel.first, &QAction::triggered, dock, [dock] {
            dock->show();
            dock->raise();
        });
    }
    // Raised after the others were tabbed in, so the property dock is the front tab at start.
    propertiesDock->raise();
}

void ServiceDocks::setLive(bool live)
{
    updateDock->setVisible(live);
    rssiTestDock->setVisible(live);
    statisticsDock->setVisible(live);
    // The device information action and the property dock are not touched, so they stay visible
    // offline.
    panels.update->setVisible(live);
    panels.lqi->setVisible(live);
    panels.statistics->setVisible(live);
}

void ServiceDocks::setEnabled(bool enabled)
{
    for (QDockWidget *dock : {static_cast<QDockWidget *>(rssiTestDock), static_cast<QDockWidget *>(statisticsDock),
                              static_cast<QDockWidget *>(updateDock)})
        if (dock && dock->widget())
            dock->widget()->setEnabled(enabled);
}

void ServiceDocks::enableUpdateDock()
{
    if (updateDock->widget())
        updateDock->widget()->setEnabled(true);
}
