#include "devicecolumnfit.h"

#include "devicetreeview.h"
#include "paintpacer.h"

#include <QHeaderView>
#include <QLineEdit>

#include <algorithm>

DeviceColumnFit::DeviceColumnFit(DeviceTreeView *tree, QAbstractItemModel *model, QLineEdit *filter, PaintPacer *pacer,
                                 QObject *parent)
    : QObject(parent), tree(tree), filter(filter)
{
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, this, &DeviceColumnFit::fit);
    const auto fitColumnsSoon = [this, pacer] { pacer->hold(timer); };
    connect(pacer, &PaintPacer::aboutToPaint, this, [this] {
        if (timer.isActive()) {
            timer.stop();
            fit();
        }
    });
    connect(model, &QAbstractItemModel::rowsInserted, this, fitColumnsSoon);
    connect(model, &QAbstractItemModel::rowsRemoved, this, fitColumnsSoon);
    connect(model, &QAbstractItemModel::dataChanged, this, fitColumnsSoon);
    connect(model, &QAbstractItemModel::layoutChanged, this, fitColumnsSoon);
    connect(model, &QAbstractItemModel::modelReset, this, fitColumnsSoon);
    connect(tree, &QTreeView::expanded, this, fitColumnsSoon);
}

void DeviceColumnFit::fit()
{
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
