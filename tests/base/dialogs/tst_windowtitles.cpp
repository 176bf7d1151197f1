// Waiting windows and dialogs of our own are as wide as their whole title as
// the window system shows it (the program's name after it, beside the title
// bar's icon and buttons), in the program's Russian as in English: a form's
// own width cut the longer titles.
#include "listchoice.h"
#include "progresswidget.h"
#include "testsupport.h"

#include <QApplication>
#include <QFontMetrics>
#include <QInputDialog>
#include <QtTest>

namespace {
// Picks how a row gets its window: the waiting widget is built and shown directly, the list choice
// is opened as a modal dialog through askListChoice.
enum class Window { Waiting, ListChoice };

// What the title bar shows of the title, as wide as the box helpers reckon it.
int shownTitleWidth(const QString &title)
{
    // The estimate uses the font that applications set for MDI subwindow title bars, made bold,
    // and measures the title, an em dash between spaces and the display name; three font heights
    // are added as room for the icon and buttons beside it.
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const QFontMetrics metrics(font);
    return metrics.horizontalAdvance(title + QStringLiteral(" \u2014 ") + QGuiApplication::applicationDisplayName())
           + 3 * metrics.height();
}
} // namespace
Q_DECLARE_METATYPE(Window)

class WindowTitlesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initTestResources(); }

    void wideEnoughForTheTitle_data()
    {
        QTest::addColumn<Window>("window");
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("title");
        // Each of the four rows is added twice, Russian first, so there are eight rows, and the
        // tag's prefix is all that tells the test body which language a row is for.
        for (const bool russian : {true, false}) {
            const char *language = russian ? "russian" : "english";
            QTest::addRow("%s: saving the configuration", language)
                << Window::Waiting << QStringLiteral("ConfigurationCommands") << QStringLiteral("Save configuration");
            QTest::addRow("%s: the backup before an upload", language)
                << Window::Waiting << QStringLiteral("UpdateStatusDock") << QStringLiteral("Save configuration");
            QTest::addRow("%s: the master restarting", language)
                << Window::Waiting << QStringLiteral("MasterRebootWatch") << QStringLiteral("Device restart");
            QTest::addRow("%s: the channel group", language)
                << Window::ListChoice << QStringLiteral("HubroItem") << QStringLiteral("Set channel group");
        }
    }
    void wideEnoughForTheTitle()
    {
        QFETCH(Window, window);
        QFETCH(QString, context);
        QFETCH(QString, title);
        // The rows hold the English source texts, so the language comes from the data tag:
        // RussianTexts gets true when the tag starts with "russian".
        const RussianTexts russian(QString::fromLatin1(QTest::currentDataTag()).startsWith(QLatin1String("russian")));
        const QString displayName = QGuiApplication::applicationDisplayName();
        // The display name is set to the translated program name so the measured title has the
        // same suffix the window system adds; the scope guard puts the previous name back even
        // when a check fails.
        QGuiApplication::setApplicationDisplayName(QCoreApplication::translate("main", "Zentar Configurator"));
        const auto restore = qScopeGuard([&displayName] { QGuiApplication::setApplicationDisplayName(displayName); });
        // The title is translated in the same context the window code uses; with the Russian texts
        // loaded, a result equal to the English source means the translation is missing, and the
        // row fails.
        const QString shown = QCoreApplication::translate(context.toLatin1().constData(), title.toLatin1().constData());
        if (russian.loaded())
            QVERIFY2(shown != title, qPrintable(shown));

        int width = 0;
        if (window == Window::Waiting) {
            // The widget is shown and the test waits until it is exposed, so width() is the size
            // it really got on screen.
            auto *wait = new ProgressWidget;
            wait->setTitle(shown);
            wait->setText(QStringLiteral("Please wait..."));
            wait->show();
            QVERIFY(QTest::qWaitForWindowExposed(wait));
            width = wait->width();
            delete wait;
        } else {
            // ModalAction's callback gets the open dialog, records its width and closes it;
            // closing must make askListChoice return -1, and ran() proves the callback reached the
            // dialog at all.
            ModalAction action([&width](QWidget *dialog) {
                width = dialog->width();
                dialog->close();
            });
            QCOMPARE(askListChoice(shown, QStringLiteral("Group:"), {QStringLiteral("1"), QStringLiteral("2")}, 0),
                     -1);
            QVERIFY(action.ran());
        }
        // The failure message gives both widths and the translated title, so a short window can be
        // found in either language.
        QVERIFY2(width >= shownTitleWidth(shown),
                 qPrintable(QStringLiteral("%1 < %2 for %3").arg(width).arg(shownTitleWidth(shown)).arg(shown)));
    }
};

QTEST_MAIN(WindowTitlesTest)
#include "tst_windowtitles.moc"
