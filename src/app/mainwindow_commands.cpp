// The wait windows, the given-up wait for a rebooted master, the keys and
// events the window takes, and the device model's errors.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "aboutdialog.h"
#include "blockingboxes.h"
#include "connection.h"
#include "deviceconnection.h"
#include "masterrebootwatch.h"
#include "progresswidget.h"
#include "propertywindow.h"
#include "qttreepropertybrowser.h"

#include <QDebug>
#include <QKeyEvent>
#include <QTreeWidget>

ProgressWidget *MainWindow::waitWindow()
{
    if (!progressWidget)
        progressWidget = new ProgressWidget;
    return progressWidget;
}

void MainWindow::closeAfterGivenUpWait()
{
    Connection *current = connection();
    deviceClose();
    if (auto *live = qobject_cast<DeviceConnection *>(current))
        live->breakReconnect();
    // A rebooting master reports no disconnection: leave it here, so that
    // Open device is enabled again.
    if (masterIsConnected && (!connection() || !connection()->master()))
        masterDisconnected();
}

void MainWindow::waitForUpdatedMaster(int type)
{
    if (aboutDialog && aboutDialog->isVisible())
        aboutDialog->hide();
    rebootWatch->waitForUpdatedMaster(type);
}

void MainWindow::keyPressEvent(QKeyEvent *event)
{
    // The key words are read by KeyWordWatch, wherever the focus is; the keys
    // never reach the base handler.
    event->accept();
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        // The property columns follow the dock's width.
        if (properties && watched == properties->browser()->treeWidget()->viewport())
            properties->fitPropertyColumns();
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::onDeviceModelError(int code)
{
    if (code != 1)
        qWarning().noquote() << QStringLiteral("Error (%1) received from device table model").arg(code);
}

void MainWindow::onDeviceModelErrorText(const QString &text)
{
    showWarningMessage(text, windowTitle());
}
