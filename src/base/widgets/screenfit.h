#pragma once

#include <QPoint>

class QHeaderView;
class QScreen;
class QWidget;

// Makes a window no larger than the free area of the screen it opens on and
// centres it there. A window that already lies wholly on a screen (a restored
// or a shown one) keeps its place and size. The screen is that of `anchor`,
// else of the window's parent, else of the active window, else the primary
// one. Call it before show().
void fitOnScreen(QWidget *window, const QWidget *anchor = nullptr);

// Where a window about to open goes to stand over `anchor`: centred on the
// anchor's window (on the free area of the screen when there is none), its
// frame wholly within the free area of that screen (the top left kept where
// the window is the larger), then moved by `shift` as far as the screen
// lets it. The position is the one move() takes; the window keeps its size.
QPoint positionOver(const QWidget *window, const QWidget *anchor, const QPoint &shift = QPoint());

// The screen fitOnScreen places the window on.
QScreen *screenFor(const QWidget *window, const QWidget *anchor = nullptr);

// Widens every section of the header that is narrower than its title.
void fitHeaderTitles(QHeaderView *header);
