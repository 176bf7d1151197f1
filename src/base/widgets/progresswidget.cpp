#include "progresswidget.h"
#include "ui_progresswidget.h"

#include "blockingboxes.h"
#include "playwhileshown.h"

#include <QCloseEvent>
#include <QHideEvent>
#include <QMovie>

ProgressWidget::ProgressWidget(QWidget *parent)
    : QDialog(parent), ui(new Ui::ProgressWidget), movie(new QMovie(QStringLiteral(":/images/wait.gif"), QByteArray(), this))
{
    ui->setupUi(this);
    ui->lblStatus->setTextFormat(Qt::PlainText); // names and paths, shown as they are
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    applyWindowFlags();
    ui->pBar->hide();
    ui->lblGif->setMovie(movie);
    playWhileShown(movie, this);
}

ProgressWidget::~ProgressWidget()
{
    delete ui;
}

void ProgressWidget::setClosable(bool closable, const QString &question)
{
    this->closable = closable;
    this->question = question;
    // New window flags hide a shown window; keep it on screen.
    const bool wasVisible = isVisible();
    applyWindowFlags();
    if (wasVisible)
        show();
}

void ProgressWidget::setText(const QString &text)
{
    ui->lblStatus->setText(text);
}

void ProgressWidget::setTitle(const QString &text)
{
    setWindowTitle(text);
    // The form's width cuts a longer title (and most in Russian).
    fitWindowToTitle(*this);
}

void ProgressWidget::setProgress(int value)
{
    ui->pBar->show();
    ui->pBar->setValue(value);
}

void ProgressWidget::reject()
{
    // QDialog's own reject hides and deletes the window without a close event.
    close();
}

void ProgressWidget::closeEvent(QCloseEvent *event)
{
    if (!closable) {
        event->accept();
        emit stop();
        return;
    }
    // Only Yes ends the waiting: after No the window stays, as the one way
    // to give the wait up.
    event->ignore();
    const QString text = question.isEmpty() ? tr("Are you sure you want to close the waiting window?") : question;
    const int answer =
        askQuestionHeld(&closeQuestion, text, tr("Waiting window"), QMessageBox::Yes | QMessageBox::No);
    // The wait may have ended while the question was open: nothing to stop.
    if (answer != QMessageBox::Yes || isHidden())
        return;
    hide();
    // Last: a receiver of stop() may delete this window.
    emit stop();
}

void ProgressWidget::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    if (closeQuestion && !event->spontaneous())
        closeQuestion->done(QMessageBox::No);
}

void ProgressWidget::applyWindowFlags()
{
    Qt::WindowFlags flags = Qt::Dialog | Qt::WindowTitleHint;
    if (closable)
        flags |= Qt::WindowCloseButtonHint;
    setWindowFlags(flags);
}
