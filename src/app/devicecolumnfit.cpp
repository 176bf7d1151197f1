#include "devicecolumnfit.h"

#include "devicetreeview.h"
#include "paintpacer.h"
#include "sorteddevicemodel.h"

#include <QHeaderView>
#include <QLineEdit>

#include <algorithm>

DeviceColumnFit::DeviceColumnFit(DeviceTreeView *tree, QAbstractItemModel *model, QLineEdit *filter, PaintPacer *pacer,
                                 QObject *parent)
    : QObject(parent), tree(tree), filter(filter), pacer(pacer)
{
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, this, &DeviceColumnFit::fit);
    settle.setSingleShot(true);
    connect(&settle, &QTimer::timeout, this, &DeviceColumnFit::settleDue);
    connect(pacer, &PaintPacer::aboutToPaint, this, [this] {
        if (timer.isActive())
            fit();
    });
    connect(model, &QAbstractItemModel::rowsInserted, this, &DeviceColumnFit::changed);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &DeviceColumnFit::changed);
    connect(model, &QAbstractItemModel::dataChanged, this, &DeviceColumnFit::changed);
    connect(model, &QAbstractItemModel::layoutChanged, this, &DeviceColumnFit::changed);
    connect(model, &QAbstractItemModel::modelReset, this, &DeviceColumnFit::changed);
    connect(tree, &QTreeView::expanded, this, &DeviceColumnFit::changed);
}

void DeviceColumnFit::changed()
{
    if (!pacer->isPacing()) {
        // Before the repaint that shows the change, in the same turn.
        if (!settle.isActive())
            timer.start(0);
        return;
    }
    // Streaming: the settle wait counts from the last change (the timer is
    // not started anew for each).
    lastChange.start();
    timer.stop();
    if (!settle.isActive())
        settle.start(SortedDeviceModel::filterSettlePeriod());
}

void DeviceColumnFit::settleDue()
{
    const qint64 waited = lastChange.isValid() ? lastChange.elapsed() : SortedDeviceModel::filterSettlePeriod();
    if (waited < SortedDeviceModel::filterSettlePeriod()) {
        settle.start(int(SortedDeviceModel::filterSettlePeriod() - waited));
        return;
    }
    fit();
}

void DeviceColumnFit::fit()
{
    timer.stop();
    settle.stop();
    // Behind the tile view the table is not fitted: the change of view mode
    // that shows it again fits it then.
    if (tree->isHidden())
        return;
    QHeaderView *header = tree->header();
    const QAbstractItemView *rows = tree;
    // A device filter hides rows for a while: the columns keep their width.
    const bool filtered = !filter->text().isEmpty();
    // The last, the status, takes the rest of the width.
    for (int section = 0; section < std::min(header->count(), 7); ++section) {
        if (header->isSectionHidden(section))
            continue;
        const int wanted = std::max(rows->sizeHintForColumn(section), header->sectionSizeHint(section));
        if (wanted > header->sectionSize(section) || (!filtered && wanted != header->sectionSize(section)))
            header->resizeSection(section, wanted);
    }
    // The bar and the rows follow the header in the same repaint.
    tree->applyColumnWidths();
}
