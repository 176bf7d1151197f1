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
#include <optional>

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

std::optional<int> hooked(MessageBoxRequest request)
{
    const UiSeams::MessageBoxHook hook = UiSeams::messageBoxHook();
    if (!hook)
        return std::nullopt;
    return hook(request);
}

std::optional<int> hooked(MessageBoxRequest::Kind kind, const QString &text, const QString &informativeText,
                          const QString &title, QMessageBox::StandardButtons buttons, const Answers &answers = {})
{
    MessageBoxRequest request{kind, text, informativeText, title, buttons, {}};
    request.defaultButton = answers.defaultButton;
    request.escapeButton = answers.escapeButton;
    return hooked(request);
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

// At least the given size, and wide enough for the whole title: a box as
// narrow as a short text would show the title cut in the middle.
void fitBox(QMessageBox &box, int width = 0, int height = 0)
{
    width = qMax(width, titleWidth(box.windowTitle()));
    if (width > 0 || height > 0)
        setMinimumBoxSize(box, width, height);
}

} // namespace

void fitToTitle(QMessageBox &box)
{
    fitBox(box);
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

void showCriticalMessage(const QString &text, const QString &title)
{
    if (hooked(MessageBoxRequest::Critical, text, QString(), title, QMessageBox::Ok))
        return;
    // No button set: the box adds its single Ok itself.
    PlacedMessageBox box(QMessageBox::Critical, title, text);
    setTextFormats(box);
    fitBox(box);
    box.exec();
}

namespace {
void showInformation(const QString &text, Qt::TextFormat format, const QString &title)
{
    MessageBoxRequest request{MessageBoxRequest::Information, text, QString(), title, QMessageBox::Ok, {}};
    request.richText = format == Qt::RichText;
    if (hooked(request))
        return;
    PlacedMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok);
    setTextFormats(box, format);
    fitBox(box);
    box.exec();
}
} // namespace

void showInformationMessage(const QString &text, const QString &title)
{
    showInformation(text, Qt::PlainText, title);
}

void showInformationMessage(const RichText &text, const QString &title)
{
    showInformation(text.html, Qt::RichText, title);
}

void showWarningMessage(const QString &text, const QString &title)
{
    if (hooked(MessageBoxRequest::Warning, text, QString(), title, QMessageBox::Ok))
        return;
    PlacedMessageBox box(QMessageBox::Warning, title, text);
    setTextFormats(box);
    fitBox(box);
    box.exec();
}

namespace {
// A box with an informative text under the main text and one Ok.
void showDetails(MessageBoxRequest::Kind kind, QMessageBox::Icon icon, const QString &text,
                 const QString &informativeText, Qt::TextFormat informativeFormat, const QString &title)
{
    MessageBoxRequest request{kind, text, informativeText, title, QMessageBox::Ok, {}};
    request.richInformativeText = informativeFormat == Qt::RichText;
    if (hooked(request))
        return;
    PlacedMessageBox box(icon, title, text, QMessageBox::Ok);
    box.setInformativeText(informativeText);
    setTextFormats(box, Qt::PlainText, informativeFormat);
    fitBox(box);
    box.exec();
}
} // namespace

void showWarningDetails(const QString &text, const QString &informativeText, const QString &title)
{
    showDetails(MessageBoxRequest::WarningDetails, QMessageBox::Warning, text, informativeText, Qt::PlainText,
                title);
}

void showWarningDetails(const QString &text, const RichText &informativeText, const QString &title)
{
    showDetails(MessageBoxRequest::WarningDetails, QMessageBox::Warning, text, informativeText.html, Qt::RichText,
                title);
}

void showInformationDetails(const QString &text, const QString &informativeText, const QString &title)
{
    showDetails(MessageBoxRequest::Information, QMessageBox::Information, text, informativeText, Qt::PlainText,
                title);
}

int askQuestion(const QString &text, const QString &title, QMessageBox::StandardButtons buttons,
                QMessageBox::StandardButton defaultButton, QMessageBox::StandardButton escapeButton)
{
    const Answers answers = answersFor(buttons, defaultButton, escapeButton);
    if (const auto answer = hooked(MessageBoxRequest::Question, text, QString(), title, buttons, answers))
        return *answer;
    PlacedMessageBox box(QMessageBox::Question, title, text, buttons);
    setTextFormats(box);
    applyAnswers(box, answers);
    fitBox(box);
    return box.exec();
}

namespace {
int askUser(QPointer<QMessageBox> *openBox, const QString &text, const QString &informativeText,
            const QString &title, QMessageBox::StandardButtons buttons, const Answers &answers)
{
    if (const auto answer = hooked(MessageBoxRequest::User, text, informativeText, title, buttons, answers))
        return *answer;
    PlacedMessageBox box(QMessageBox::NoIcon, title, text, buttons);
    box.setInformativeText(informativeText);
    setTextFormats(box);
    applyAnswers(box, answers);
    if (openBox) {
        // The master's restart question keeps the large box it always had.
        fitBox(box, 660, 520);
        *openBox = &box;
    } else {
        fitBox(box);
    }
    return box.exec();
}
} // namespace

int askUser(const QString &text, const QString &informativeText, const QString &title,
            QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
            QMessageBox::StandardButton escapeButton)
{
    return askUser(nullptr, text, informativeText, title, buttons, answersFor(buttons, defaultButton, escapeButton));
}

int askUserHeld(QPointer<QMessageBox> *openBox, const QString &text, const QString &informativeText,
                const QString &title, QMessageBox::StandardButtons buttons)
{
    return askUser(openBox, text, informativeText, title, buttons,
                   answersFor(buttons, QMessageBox::NoButton, QMessageBox::NoButton));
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

int askChoice(const QString &text, const QString &title, const QStringList &buttons)
{
    const QStringList labels = buttons.mid(0, 3);
    MessageBoxRequest request{MessageBoxRequest::Choice, text, QString(), title, QMessageBox::NoButton, labels};
    request.defaultChoice = request.escapeChoice = int(labels.size()) - 1;
    if (const auto answer = hooked(request))
        return *answer;
    PlacedMessageBox box(QMessageBox::Question, title, text);
    setTextFormats(box);
    const QList<QAbstractButton *> added = addChoiceButtons(box, labels);
    fitBox(box, 800);
    box.exec();
    return added.indexOf(box.clickedButton());
}

int askWarning(const QString &text, const QString &informativeText, const QString &title,
               QMessageBox::StandardButtons buttons, QMessageBox::StandardButton renamed, const QString &renamedText,
               QMessageBox::StandardButton defaultButton, QMessageBox::StandardButton escapeButton)
{
    const Answers answers = answersFor(buttons, defaultButton, escapeButton);
    MessageBoxRequest request{MessageBoxRequest::WarningQuestion, text, informativeText, title, buttons, {}};
    request.renamedButton = renamed;
    request.renamedText = renamedText;
    request.defaultButton = answers.defaultButton;
    request.escapeButton = answers.escapeButton;
    if (const auto answer = hooked(request))
        return *answer;
    PlacedMessageBox box(QMessageBox::Warning, title, text, buttons);
    box.setInformativeText(informativeText);
    setTextFormats(box);
    if (QAbstractButton *button = renamed != QMessageBox::NoButton ? box.button(renamed) : nullptr)
        button->setText(renamedText);
    applyAnswers(box, answers);
    fitBox(box);
    return box.exec();
}
