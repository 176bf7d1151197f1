/*
 * Asks how many copies of a wireloop to make; the spin box runs from MinimumCopies up to 126 minus
 * the wireloop's address. When that range is too narrow, refuseIfTooBig shows an error and rejects
 * the dialog once its event loop runs, and done() turns any accept then into a reject.
 */
#include "clonewireloopdialog.h"
#include "ui_clonewireloopdialog.h"

#include "blockingboxes.h"
#include "dialogflags.h"

#include <QTimer>

namespace {
constexpr int MinimumCopies = 15;
constexpr int LastWireloopAddress = 126;
} // namespace

CloneWireloopDialog::CloneWireloopDialog(int wireloopAddress, const QString &modelName, QWidget *parent)
    : QDialog(parent), ui(new Ui::CloneWireloopDialog)
{
    ui->setupUi(this);
    setCloseButtonOnly(this);
    ui->lblName->setText(modelName);
    ui->sbCloneNumber->setMinimum(MinimumCopies);
    // A maximum below the minimum lowers the minimum with it.
    ui->sbCloneNumber->setMaximum(LastWireloopAddress - wireloopAddress);
    // Checked once the dialog's event loop runs, so the box shows over it.
    QTimer::singleShot(0, this, &CloneWireloopDialog::refuseIfTooBig);
}

CloneWireloopDialog::~CloneWireloopDialog()
{
    delete ui;
}

int CloneWireloopDialog::count() const
{
    return ui->sbCloneNumber->value();
}

bool CloneWireloopDialog::canClone() const
{
    // For address 100 the maximum is 26, and 26 − 15 = 11 copies of room, so no clone. For address
    // 96 the maximum is 30, giving exactly 15, so cloning is allowed.
    return ui->sbCloneNumber->maximum() - ui->sbCloneNumber->minimum() >= MinimumCopies;
}

void CloneWireloopDialog::done(int result)
{
    if (result == Accepted && !canClone())
        result = Rejected;
    QDialog::done(result);
}

void CloneWireloopDialog::refuseIfTooBig()
{
    if (canClone())
        return;
    showCriticalMessage(tr("Cannot clone. Wireloop address is too big"), tr("Error"));
    reject();
    close();
}
