/*
 * Offers a fixed list of items in a non-editable combo box.
 */
#include "listchoice.h"

#include "uiseams.h"

#include <QInputDialog>

int askListChoice(const QString &title, const QString &label, const QStringList &items, int current,
                  QWidget *parent)
{
    QInputDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setComboBoxItems(items);
    dialog.setComboBoxEditable(false);
    // An out-of-range current gives an empty text.
    dialog.setTextValue(items.value(current));
    if (UiSeams::execDialog(&dialog) != QDialog::Accepted)
        return -1;
    // indexOf gives -1 for a text that is not among the items.
    return int(items.indexOf(dialog.textValue()));
}
