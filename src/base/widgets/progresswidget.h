#pragma once

#include <QDialog>
#include <QMessageBox>
#include <QPointer>

namespace Ui {
class ProgressWidget;
}
class QMovie;

// Application-modal waiting window of long device operations: a status text,
// an optional progress bar and the busy animation. Deletes itself when a close
// is accepted; while closable, a close asks first, and only Yes hides it and
// ends the waiting (stop()). No is the question's default, and the question
// goes by itself when the wait ends under it (the window hidden).
class ProgressWidget : public QDialog
{
    Q_OBJECT
public:
    explicit ProgressWidget(QWidget *parent = nullptr);
    ~ProgressWidget() override;

    // A closable window's close asks `question`, which says what its Yes
    // does; without one, whether to close the waiting window.
    void setClosable(bool closable, const QString &question = QString());
    bool isClosable() const { return closable; }
    void setText(const QString &text);
    void setTitle(const QString &text);

public slots:
    void setProgress(int value);

signals:
    // The user asked to end the waiting.
    void stop();

public slots:
    // Escape: the road of the close button (the question where closable,
    // else stop()).
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    // A wait that ends (the window hidden) ends the question whether to close it.
    void hideEvent(QHideEvent *event) override;

private:
    void applyWindowFlags();

    Ui::ProgressWidget *ui;
    QMovie *movie;
    bool closable = false;
    QString question; // asked before a close; empty: the plain one
    QPointer<QMessageBox> closeQuestion; // while the close is asked
};
