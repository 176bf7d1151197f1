#pragma once

#include <QLabel>

// The line under a master window's table: the answer of the command the
// window gave last (as CommandReport::follow hands it over), red and bold
// when it failed; hidden while empty. It also says that the window's master
// is gone, and refuses at once, here and in the status bar, what is asked
// of the window from then on.
class AnswerLine : public QLabel
{
    Q_OBJECT
public:
    explicit AnswerLine(QWidget *parent);

    void showAnswer(const QString &text, bool failed);
    void showMasterGone();
    // `command` is not sent: the master is not connected.
    void refuseWithoutMaster(const QString &command);
};
