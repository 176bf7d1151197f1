#include "screenfit.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLayout>
#include <QScreen>
#include <QWidget>

namespace {

// Room for the frame the window manager puts around a window not yet shown:
// a title bar and a thin border.
constexpr QMargins UsualFrame(4, 32, 4, 4);

QMargins frameOf(const QWidget *window)
{
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    if (!window->isVisible() || frame == inner)
        return UsualFrame;
    return QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                    frame.bottom() - inner.bottom());
}

// Until a window is first shown, a layout nested in a child widget's layout
// keeps the sizes it measured when it was made: a form whose texts are set
// after its layouts (as generated forms do) would measure too small. Each
// child's layout measures again, the innermost first.
void measureContents(QWidget *window)
{
    const QList<QWidget *> children = window->findChildren<QWidget *>();
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        if (QLayout *layout = (*it)->layout())
            layout->activate();
        else
            (*it)->updateGeometry();
    }
}

} // namespace

QScreen *screenFor(const QWidget *window, const QWidget *anchor)
{
    const QWidget *parent = window->parentWidget();
    const QWidget *active = QApplication::activeWindow();
    for (const QWidget *widget : {anchor, parent, active}) {
        if (widget && widget->window() != window)
            return widget->screen();
    }
    return QGuiApplication::primaryScreen();
}

void fitOnScreen(QWidget *window, const QWidget *anchor)
{
    if (!window || window->isMaximized() || window->isFullScreen())
        return;
    const QMargins frame = frameOf(window);
    measureContents(window);
    if (QLayout *layout = window->layout())
        layout->activate(); // its minimum size counts from here on
    if (!window->testAttribute(Qt::WA_Resized))
        window->adjustSize();
    if (window->testAttribute(Qt::WA_Moved)) {
        const QRect framed = window->geometry().marginsAdded(frame);
        if (QScreen *own = QGuiApplication::screenAt(framed.center())) {
            if (own->availableGeometry().contains(framed))
                return;
        }
    }
    QScreen *screen = screenFor(window, anchor);
    if (!screen)
        return;
    const QRect room = screen->availableGeometry().marginsRemoved(frame);
    const QSize least = window->minimumSize();
    if (least.width() > room.width() || least.height() > room.height())
        window->setMinimumSize(least.boundedTo(room.size()));
    window->resize(window->size().boundedTo(room.size()));
    QRect placed(QPoint(), window->size());
    placed.moveCenter(room.center());
    // A window's position is that of its frame.
    window->move(placed.topLeft() - QPoint(frame.left(), frame.top()));
}

QPoint positionOver(const QWidget *window, const QWidget *anchor, const QPoint &shift)
{
    const QMargins frame = frameOf(window);
    const QWidget *over = anchor ? anchor->window() : nullptr;
    QScreen *screen = over ? over->screen() : screenFor(window);
    const QRect room = screen ? screen->availableGeometry() : QRect();
    const auto keepOnScreen = [&room](QRect &framed) {
        if (!room.isValid())
            return;
        if (framed.right() > room.right())
            framed.moveRight(room.right());
        if (framed.bottom() > room.bottom())
            framed.moveBottom(room.bottom());
        if (framed.left() < room.left())
            framed.moveLeft(room.left());
        if (framed.top() < room.top())
            framed.moveTop(room.top());
    };
    QRect framed(QPoint(), window->size().grownBy(frame));
    framed.moveCenter(over ? over->frameGeometry().center() : room.center());
    keepOnScreen(framed);
    if (!shift.isNull()) {
        framed.translate(shift);
        keepOnScreen(framed);
    }
    return framed.topLeft();
}

void fitHeaderTitles(QHeaderView *header)
{
    for (int section = 0; section < header->count(); ++section) {
        if (header->isSectionHidden(section))
            continue;
        const int title = header->sectionSizeHint(section);
        if (header->sectionSize(section) < title)
            header->resizeSection(section, title);
    }
}
