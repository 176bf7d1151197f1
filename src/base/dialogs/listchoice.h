#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Offers `items` in a drop-down list with `current` selected, through the
// dialog hook of uiseams.h. Returns the position of the chosen item; -1 when
// the dialog was cancelled or ended on a text that is not one of the items.
int askListChoice(const QString &title, const QString &label, const QStringList &items, int current,
                  QWidget *parent = nullptr);
