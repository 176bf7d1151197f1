#include "messageboxes.h"

#include "screenfit.h"
#include "uiseams.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QMainWindow>
#include <QPushButton>
#include <QShowEvent>
#include <QScreen>
#include <QGridLayout>
#include <QLabel>
#include <QSpacerItem>

#include <algorithm>

using UiSeams::MessageBoxRequest;

namespace {

// The default and escape buttons a question gets: the caller's, else the safe answer.
struct Answers
{
    QMessageBox::StandardButton defaultButton;
    QMessageBox::StandardButton escapeButton;
};

Answers answersFor(QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
                   QMessageBox::StandardButton escapeButton)
{
    const QMessageBox::StandardButton safe = safeAnswer(buttons);
    return {defaultButton != QMessageBox::NoButton ? defaultButton : safe,
            escapeButton != QMessageBox::NoButton ? escapeButton : safe};
}

void applyAnswers(QMessageBox &box, const Answers &answers)
{
    if (answers.defaultButton != QMessageBox::NoButton && box.button(answers.defaultButton))
        box.setDefaultButton(answers.defaultButton);
    if (answers.escapeButton != QMessageBox::NoButton && box.button(answers.escapeButton))
        box.setEscapeButton(answers.escapeButton);
}

} // namespace

// The box computes its own fixed size from its layout when shown. The button
// row moves one row down; the freed row takes the width and, through a spacer
// beside the text rows, the extra height, so the texts stay at the top and the
// buttons at the bottom. Call after the texts and buttons are set, which
// rebuild the layout. Called again, it widens and heightens what it added.
void setMinimumBoxSize(QMessageBox &box, int width, int height)
{
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    auto *buttonBox = box.findChild<QDialogButtonBox *>();
    const int index = grid && buttonBox ? grid->indexOf(buttonBox) : -1;
    if (index < 0)
        return;
    static const char WidthSpacer[] = "minimumBoxWidthSpacer";
    static const char HeightSpacer[] = "minimumBoxHeightSpacer";
    if (auto *widthSpacer = static_cast<QSpacerItem *>(box.property(WidthSpacer).value<void *>())) {
        const QSize was = widthSpacer->sizeHint();
        widthSpacer->changeSize(qMax(was.width(), width), 0, QSizePolicy::Minimum, QSizePolicy::Expanding);
        auto *heightSpacer = static_cast<QSpacerItem *>(box.property(HeightSpacer).value<void *>());
        if (heightSpacer && height > heightSpacer->sizeHint().height())
            heightSpacer->changeSize(0, height, QSizePolicy::Fixed, QSizePolicy::Minimum);
        else if (!heightSpacer && height > 0) {
            int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
            grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
            heightSpacer = new QSpacerItem(0, height, QSizePolicy::Fixed, QSizePolicy::Minimum);
            grid->addItem(heightSpacer, 0, grid->columnCount(), row + 1, 1);
            box.setProperty(HeightSpacer, QVariant::fromValue<void *>(heightSpacer));
        }
        grid->invalidate();
        return;
    }
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    const int columns = grid->columnCount();
    grid->removeWidget(buttonBox);
    grid->addWidget(buttonBox, row + 1, 0, 1, columns);
    auto *widthSpacer = new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Expanding);
    grid->addItem(widthSpacer, row, 0, 1, columns);
    box.setProperty(WidthSpacer, QVariant::fromValue<void *>(widthSpacer));
    grid->setRowStretch(row, 1);
    if (height > 0) {
        auto *heightSpacer = new QSpacerItem(0, height, QSizePolicy::Fixed, QSizePolicy::Minimum);
        grid->addItem(heightSpacer, 0, columns, row + 2, 1);
        box.setProperty(HeightSpacer, QVariant::fromValue<void *>(heightSpacer));
    }
}

namespace {

// The title as the window system shows it: the program's name after it.
QString shownTitle(const QString &title)
{
    const QString program = QGuiApplication::applicationDisplayName();
    if (title.isEmpty())
        return program;
    if (program.isEmpty() || title.endsWith(program))
        return title;
    return title + QStringLiteral(" \u2014 ") + program;
}

int titleWidth(const QString &title)
{
    const QString shown = shownTitle(title);
    if (shown.isEmpty())
        return 0;
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const QFontMetrics metrics(font);
    // Beside the text the title bar has its icon and buttons.
    const int wanted = metrics.horizontalAdvance(shown) + 6 * metrics.height();
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? qMin(wanted, screen->availableGeometry().width()) : wanted;
}

} // namespace

// A box as narrow as a short text would show the title cut in the middle.
void fitToTitle(QMessageBox &box)
{
    if (const int width = titleWidth(box.windowTitle()); width > 0)
        setMinimumBoxSize(box, width, 0);
}

void fitWindowToTitle(QWidget &window)
{
    const int wanted = titleWidth(window.windowTitle());
    // A window not sized yet takes its size when shown: here only where that
    // is narrower than its title.
    const bool sized = window.testAttribute(Qt::WA_Resized);
    if (!sized)
        window.adjustSize();
    if (window.width() < wanted)
        window.resize(wanted, window.height());
    else if (!sized)
        window.setAttribute(Qt::WA_Resized, false);
}

namespace {

// The window a box opens over: the active one unless that is a box itself,
// else the main window; none when neither is shown.
const QWidget *windowInUse(const QWidget *box)
{
    const QWidget *active = QApplication::activeWindow();
    if (active && active != box && active->isVisible() && !qobject_cast<const QMessageBox *>(active))
        return active;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const QWidget *window : windows)
        if (qobject_cast<const QMainWindow *>(window) && window->isVisible() && !window->isMinimized())
            return window;
    return nullptr;
}

// Whether another box stands less than a step from the position.
bool boxStandsAt(const QPoint &position, const QWidget *box, int step)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.cbegin(), windows.cend(), [&](const QWidget *window) {
        return window != box && window->isVisible() && qobject_cast<const QMessageBox *>(window)
               && qAbs(window->x() - position.x()) < step && qAbs(window->y() - position.y()) < step;
    });
}

} // namespace

void PlacedMessageBox::showEvent(QShowEvent *event)
{
    QMessageBox::showEvent(event); // the box takes its size here
    if (event->spontaneous())
        return;
    const QWidget *anchor = windowInUse(this);
    // About a title bar's height.
    const int step = 2 * fontMetrics().height() + 4;
    QPoint position = positionOver(this, anchor);
    // Down and right first; where the screen's edge stops that, the other ways.
    static const QPoint ways[] = {{1, 1}, {-1, -1}, {-1, 1}, {1, -1}};
    for (int shifted = 1; shifted <= 8 && boxStandsAt(position, this, step); ++shifted) {
        for (const QPoint &way : ways) {
            position = positionOver(this, anchor, way * step * shifted);
            if (!boxStandsAt(position, this, step))
                break;
        }
    }
    move(position);
}

void setTextFormats(QMessageBox &box, Qt::TextFormat text, Qt::TextFormat informativeText)
{
    box.setTextFormat(text);
    // The box makes the label of its informative text when that is first set,
    // in the toolkit's automatic format and opening links in a browser.
    if (auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        label->setTextFormat(informativeText);
}

QMessageBox::StandardButton safeAnswer(QMessageBox::StandardButtons buttons)
{
    for (const QMessageBox::StandardButton button :
         {QMessageBox::No, QMessageBox::Cancel, QMessageBox::Abort, QMessageBox::Close})
        if (buttons.testFlag(button))
            return button;
    return QMessageBox::NoButton;
}

void setSafeAnswers(QMessageBox &box, QMessageBox::StandardButton defaultButton,
                    QMessageBox::StandardButton escapeButton)
{
    applyAnswers(box, answersFor(box.standardButtons(), defaultButton, escapeButton));
}

void setSafeAnswers(MessageBoxRequest &request, QMessageBox::StandardButton defaultButton,
                    QMessageBox::StandardButton escapeButton)
{
    const Answers answers = answersFor(request.buttons, defaultButton, escapeButton);
    request.defaultButton = answers.defaultButton;
    request.escapeButton = answers.escapeButton;
}

QPointer<QMessageBox> showHeldBox(QMessageBox::Icon icon, const QString &text, QMessageBox::StandardButtons buttons)
{
    auto *box = new PlacedMessageBox();
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    box->setStandardButtons(buttons);
    box->setIcon(icon);
    box->setWindowModality(Qt::NonModal);
    box->show();
    return box;
}

QList<QAbstractButton *> addChoiceButtons(QMessageBox &box, const QStringList &labels)
{
    static const QMessageBox::ButtonRole roles[] = {QMessageBox::YesRole, QMessageBox::NoRole,
                                                    QMessageBox::RejectRole};
    QList<QAbstractButton *> added;
    for (int i = 0; i < labels.size() && i < 3; ++i)
        added.append(box.addButton(labels.at(i), roles[i]));
    // The last label answers Enter as well as Escape: the first would act.
    if (!added.isEmpty()) {
        box.setDefaultButton(qobject_cast<QPushButton *>(added.last()));
        box.setEscapeButton(added.last());
    }
    return added;
}
