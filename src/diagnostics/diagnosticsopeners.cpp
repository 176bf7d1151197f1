/*
 * Registers one opener per device-item action. Each opener makes a new top-level window, routes
 * the window's sendPacket to the item's sendPacket, fits it on screen and shows it. The log reader
 * and the stack-usage dialog are also tied to their master through followMaster, so that they
 * learn when it goes.
 */
#include "diagnosticsopeners.h"

#include "actionopeners.h"
#include "connectionusers.h"
#include "devicerssiplot.h"
#include "hubroitem.h"
#include "masterlogreaderwidget.h"
#include "masternoise.h"
#include "masterstackusagedialog.h"
#include "screenfit.h"

#include <QPointer>

namespace {
// The window follows the master it was opened for: told as soon as the
// master goes (its link lost, the connection closed or replaced, a restart)
// and, should none of these be told, when its item is deleted.
template <class Window>
void followMaster(Window *window, DeviceItem *master)
{
    // The window is the receiver, so this connection ends by itself when the window is destroyed.
    QObject::connect(master, &QObject::destroyed, window, &Window::masterGone);
    ConnectionUsers::User user;
    // ConnectionUsers keeps the callback, which may run after the window is deleted; the guard
    // turns that case into nothing.
    const QPointer<Window> guard(window);
    user.masterGone = [guard] {
        if (guard)
            guard->masterGone();
    };
    ConnectionUsers::join(window, user);
}
} // namespace

void registerDiagnosticsOpeners()
{
    ActionOpeners::registerOpener(DeviceItem::PlotRssiAction, [](DeviceItem *item) {
        auto *plot = new DeviceRSSIPlot(item);
        QObject::connect(plot, &DeviceRSSIPlot::sendPacket, item, &DeviceItem::sendPacket);
        fitOnScreen(plot);
        plot->show();
    });
    ActionOpeners::registerOpener(HubroItem::PlotNoiseAction, [](DeviceItem *item) {
        auto *noise = new MasterNoise(item->itemTypeName());
        QObject::connect(noise, &MasterNoise::sendPacket, item, &DeviceItem::sendPacket);
        fitOnScreen(noise);
        noise->show();
        noise->initPlot();
    });
    ActionOpeners::registerOpener(HubroItem::LogReaderAction, [](DeviceItem *item) {
        auto *master = qobject_cast<HubroItem *>(item);
        // Only a HubroItem supplies a serial number; any other item passes 0.
        auto *log = new MasterLogReaderWidget(quint8(item->deviceType()), master ? master->serialNumber() : 0);
        log->setMasterName(item->shownName());
        QObject::connect(log, &MasterLogReaderWidget::sendPacket, item, &DeviceItem::sendPacket);
        followMaster(log, item);
        fitOnScreen(log);
        log->show();
    });
    ActionOpeners::registerOpener(HubroItem::StackUsageAction, [](DeviceItem *item) {
        auto *stack = new MasterStackUsageDialog;
        stack->setMasterName(item->shownName());
        QObject::connect(stack, &MasterStackUsageDialog::sendPacket, item, &DeviceItem::sendPacket);
        followMaster(stack, item);
        fitOnScreen(stack);
        stack->show();
    });
}
