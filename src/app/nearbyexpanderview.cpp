#include "nearbyexpanderview.h"

#include "nearbyhubromodel.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTreeView>

NearbyExpanderView::NearbyExpanderView(const Widgets &widgets, NearbyHubroModel *nearbyModel, QObject *parent)
    : QObject(parent), m_widgets(widgets), m_nearbyModel(nearbyModel)
{
}

namespace {
// A view keeps the selection model of its old model alive: it goes here.
void replaceModel(QTreeView *tree, QAbstractItemModel *model)
{
    QItemSelectionModel *old = tree->selectionModel();
    tree->setModel(model);
    if (old && old != tree->selectionModel())
        old->deleteLater();
}
} // namespace

void NearbyExpanderView::setControlsEnabled(bool enabled)
{
    m_widgets.filter->setEnabled(enabled);
    m_widgets.sorting->setEnabled(enabled);
    m_widgets.viewMode->setEnabled(enabled);
}

void NearbyExpanderView::enter()
{
    // A second start keeps the mode chosen before the first.
    if (!m_active)
        m_savedViewMode = m_widgets.viewMode->currentIndex();
    m_active = true;
    setControlsEnabled(false);
    m_widgets.viewMode->setCurrentIndex(1);
    m_nearbyModel->clear();
    // The columns the device list hides (the battery column among them) are
    // columns of the nearby list too: it shows them all, and they go again with it.
    QTreeView *tree = m_widgets.tree;
    for (int column = 0; column < tree->header()->count(); ++column) {
        if (tree->isColumnHidden(column) && !m_hiddenColumns.contains(column))
            m_hiddenColumns << column;
    }
    replaceModel(tree, m_nearbyModel);
    for (int column = 0; column < tree->header()->count(); ++column)
        tree->setColumnHidden(column, false);
    m_widgets.detect->setChecked(true);
}

void NearbyExpanderView::leave(QAbstractItemModel *deviceModel)
{
    setControlsEnabled(true);
    replaceModel(m_widgets.tree, deviceModel);
    for (const int column : qAsConst(m_hiddenColumns))
        m_widgets.tree->setColumnHidden(column, true);
    m_hiddenColumns.clear();
    m_widgets.detect->setChecked(false);
    m_widgets.viewMode->setCurrentIndex(m_savedViewMode);
    m_active = false;
}
