/*
 * Shows the answer to a master window's last command as a wrapping plain-text label that can be
 * selected, red and bold when it failed. The messages about a missing master use the same failed
 * style.
 */
#include "answerline.h"

#include "commandreport.h"

AnswerLine::AnswerLine(QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("lblAnswer"));
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    hide();
}

void AnswerLine::showAnswer(const QString &text, bool failed)
{
    setText(text);
    setStyleSheet(failed ? QStringLiteral("color: #c00000; font-weight: bold;") : QString());
    // An empty answer hides the line instead of leaving a blank row.
    setVisible(!text.isEmpty());
}

void AnswerLine::showMasterGone()
{
    showAnswer(tr("The master is no longer connected: open this window again from the master once it is back."),
               true);
}

void AnswerLine::refuseWithoutMaster(const QString &command)
{
    showAnswer(CommandReport::refuse(command, tr("the master is not connected")), true);
}
