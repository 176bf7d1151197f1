#pragma once

#include <QLabel>

// A line of plain text that keeps to one line: where it has less room than it
// needs, it ends after the last whole word that fits, followed by "...", never
// cut inside a word (but a first word wider than the room). Its text() stays
// whole; the status bar may give it less room than its text needs.
class WholeWordsLine : public QLabel
{
    Q_OBJECT
public:
    explicit WholeWordsLine(QWidget *parent = nullptr);
    WholeWordsLine(const QString &text, QWidget *parent);

    // What it shows at its present width.
    QString shownText() const;
    // `text` as it fits `width` pixels in `metrics`.
    static QString fitted(const QString &text, const QFontMetrics &metrics, int width);

    // Short of room, it still shows a word or two.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
