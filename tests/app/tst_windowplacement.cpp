// Every window a technician opens lands wholly on the screen it opens on,
// however small the screen (the offscreen screen is 800 x 600), with its
// fields whole.
#include "actionopeners.h"
#include "appglobals.h"
#include "compositeupdate.h"
#include "customplotview.h"
#include "datetimerange.h"
#include "deviceclasses.h"
#include "diagnosticsrecords.h"
#include "devicerssiplot.h"
#include "diagnosticsopeners.h"
#include "hubroitem.h"
#include "mainwindow.h"
#include "masterlogreaderwidget.h"
#include "masternoise.h"
#include "masterstackusagedialog.h"
#include "productcode.h"
#include "registerdeviceclasses.h"
#include "registermasterclass.h"
#include "screenfit.h"
#include "settings.h"
#include "startup.h"
#include "sqlitedialog.h"
#include "sqliteview.h"
#include "testsupport.h"
#include "updatestatusdock.h"
#include "waitgenerating.h"
#include "windowtests.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QScopeGuard>
#include <QScreen>
#include <QTranslator>
#include <QTimeEdit>
#include <QtTest>
#include <qcustomplot.h>

#include <memory>

namespace {
// Scans the top-level widgets in the order QApplication lists them and returns the first that is
// of type W and visible. It returns nullptr when none is, so a window that failed to open shows up
// as a null result in the callers' QVERIFY.
template <class W>
W *shown()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<W *>(widget))
            if (window->isVisible())
                return window;
    }
    return nullptr;
}

// Closes every visible top-level window except the MainWindow, which lives for the whole test
// case. It then flushes deferred deletes so windows that delete themselves on close are gone
// before the next row opens its own.
void closeAll()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && !qobject_cast<MainWindow *>(widget))
            widget->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Builds the record of a device item at the given radio address. The serial is derived from it,
// e.g. radio 5 gives 600005.
deviceInfo_t record(quint8 radio, int type)
{
    deviceInfo_t info;
    info.radioAddress = radio;
    info.serialNumber = 600000u + radio;
    info.deviceType = quint8(type);
    info.linkState = 2;
    return info;
}

// One value for each way the test opens a window; open() maps each to the window it shows.
enum Road {
    MainWindowItself,
    RssiPlot,
    Noise,
    LogReader,
    StackUsage,
    Viewer,
    GraphSelection,
    DateRange,
    BatchWindow,
    ReportWait,
    ProductCodeWindow
};
} // namespace

// Lets QTest::addColumn<Road> and QFETCH carry the enum in the data table.
Q_DECLARE_METATYPE(Road)

class WindowPlacementTest : public QObject
{
    Q_OBJECT
private slots:
    // The openers are registered before any action is opened. Settings are cleared so the main
    // window opens on fresh settings. It must be exposed before it is made the active window.
    void initTestCase()
    {
        prepareWindowTests();
        registerDiagnosticsOpeners();
        appSettings.clear();
        window = std::make_unique<MainWindow>(QString());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QApplication::setActiveWindow(window.get());
        // Both items are made once and shared by every row: the device at radio 5, type 4, and the
        // master at radio 0, type 0.
        device.reset(createDeviceItem(record(5, 4), false));
        master.reset(createDeviceItem(record(0, 0), false));
    }

    void cleanupTestCase()
    {
        // The other windows are closed while the main window they were opened from still exists.
        closeAll();
        window.reset();
        MainWindow::setDeviceSelection(nullptr);
    }

    // Runs after each row, so the next row's shown<> can only find the window that row opened.
    void cleanup() { closeAll(); }

    void onTheScreen_data()
    {
        QTest::addColumn<Road>("road");
        // Opened on fresh settings, its form wider than the screen.
        QTest::newRow("main window") << MainWindowItself;
        QTest::newRow("RSSI plot") << RssiPlot;
        QTest::newRow("noise plot") << Noise;
        QTest::newRow("log reader") << LogReader;
        QTest::newRow("stack usage") << StackUsage;
        QTest::newRow("measurement viewer") << Viewer;
        QTest::newRow("graph selection") << GraphSelection;
        QTest::newRow("date range") << DateRange;
        QTest::newRow("batch window") << BatchWindow;
        QTest::newRow("report wait") << ReportWait;
        QTest::newRow("product code") << ProductCodeWindow;
    }

    void onTheScreen()
    {
        QFETCH(Road, road);
        QWidget *opened = open(road);
        QVERIFY(opened);
        QVERIFY(QTest::qWaitForWindowExposed(opened));
        // frameGeometry includes the window frame, so the title bar must fit too. A failure prints
        // the name, position and size against the screen, e.g. "x: 0,0 900x700 on 800x600".
        const QRect screen = opened->screen()->availableGeometry();
        QVERIFY2(screen.contains(opened->frameGeometry()),
                 qPrintable(QStringLiteral("%1: %2,%3 %4x%5 on %6x%7")
                                .arg(opened->objectName())
                                .arg(opened->x())
                                .arg(opened->y())
                                .arg(opened->width())
                                .arg(opened->height())
                                .arg(screen.width())
                                .arg(screen.height())));
        // Placed by the program, not where a window manager puts a new
        // window (which the offscreen screen's corner would hide).
        if (road == ProductCodeWindow || road == MainWindowItself)
            QVERIFY(opened->testAttribute(Qt::WA_Moved));
        // Creates the screenshot folder if absent; each row saves a grab named after its data tag,
        // e.g. "RSSI plot.png".
        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
        QVERIFY(opened->grab().save(QStringLiteral(SCREENSHOT_DIR "/%1.png").arg(QTest::currentDataTag())));
    }

    // The date-range window shows its date and time fields whole.
    void dateFieldsWhole()
    {
        // open(DateRange) returns the DateTimeRange it makes, so the cast matches.
        auto *range = static_cast<DateTimeRange *>(open(DateRange));
        QVERIFY(QTest::qWaitForWindowExposed(range));
        // Date and time edits are QAbstractSpinBox subclasses; each must be at least as wide as
        // its size hint so its text is not cut.
        for (QAbstractSpinBox *field : range->findChildren<QAbstractSpinBox *>())
            QVERIFY2(field->width() >= field->sizeHint().width(), qPrintable(field->objectName()));
        QVERIFY(range->width() >= 400 && range->height() >= 220);
    }

    // The Russian interface: the RSSI graphs, the date-range window, the log
    // reader's times and the RSSI file's title in Russian.
    void russianInterface()
    {
        QTranslator translator;
        QVERIFY(translator.load(QStringLiteral(":/tr/tandrel_ru")));
        QCoreApplication::installTranslator(&translator);
        // Captures the default locale before it is changed, for the guard to restore.
        const QLocale before;
        QLocale::setDefault(languageLocale(QStringLiteral("russian")));
        // The guard also runs when a failing QVERIFY returns early, so later tests keep the
        // default language. It removes the translator before the local translator is destroyed.
        const auto restore = qScopeGuard([&translator, before] {
            QCoreApplication::removeTranslator(&translator);
            QLocale::setDefault(before);
        });

        ActionOpeners::open(DeviceItem::PlotRssiAction, device.get());
        auto *plot = shown<DeviceRSSIPlot>();
        QVERIFY(plot);
        auto *graphs = plot->findChild<QCustomPlot *>();
        QVERIFY(graphs);
        QStringList names;
        for (int g = 0; g < graphs->graphCount(); ++g)
            names << graphs->graph(g)->name();
        QCOMPARE(names, (QStringList{QStringLiteral("RSSI, измеренный устройством"),
                                     QStringLiteral("RSSI, измеренный мастером"), QStringLiteral("Шум"),
                                     QStringLiteral("Максимальный шум"), QStringLiteral("Смещение частоты"),
                                     QStringLiteral("Сигнал/шум")}));
        // A fixed timestamp makes the header text predictable under the Russian locale.
        const QString csv = CustomPlotView::csvText(graphs, QDateTime(QDate(2026, 3, 16), QTime(22, 2, 24)));
        QVERIFY2(csv.startsWith(QStringLiteral("# Журнал RSSI. Дата: пн мар. 16 22:02:24 2026\n")), qPrintable(csv.left(60)));
        plot->close();

        // Built on the stack and never shown; only its field text and title are checked, and it is
        // destroyed when the test returns.
        DateTimeRange range(nullptr, QDir::tempPath());
        range.setStartDate(QDate(2026, 1, 2));
        QCOMPARE(range.findChild<QDateEdit *>(QStringLiteral("deStart"))->text(), QStringLiteral("02.01.2026"));
        QCOMPARE(range.windowTitle(), QStringLiteral("Сохранение измерений"));

        QCOMPARE(localeTextDate(QDateTime(QDate(2024, 3, 16), QTime(22, 2, 24))),
                 QStringLiteral("сб мар. 16 22:02:24 2024"));
    }

private:
    // Opens the window for one road and returns it, or nullptr when the expected window is not
    // visible. The windows built here with new have no parent; cleanup closes them.
    QWidget *open(Road road)
    {
        switch (road) {
        case MainWindowItself:
            return window.get();
        case RssiPlot:
            ActionOpeners::open(DeviceItem::PlotRssiAction, device.get());
            return shown<DeviceRSSIPlot>();
        case Noise:
            ActionOpeners::open(HubroItem::PlotNoiseAction, master.get());
            return shown<MasterNoise>();
        case LogReader:
            ActionOpeners::open(HubroItem::LogReaderAction, master.get());
            return shown<MasterLogReaderWidget>();
        case StackUsage:
            ActionOpeners::open(HubroItem::StackUsageAction, master.get());
            return shown<MasterStackUsageDialog>();
        case Viewer:
            window->findChild<QAction *>(QStringLiteral("acShowMeasurements"))->trigger();
            return shown<SQLiteView>();
        case GraphSelection:
            // open(Viewer) returns either a shown SQLiteView or nullptr, so the graph selection is
            // only requested from a viewer that opened.
            if (SQLiteView *viewer = static_cast<SQLiteView *>(open(Viewer))) {
                viewer->openDialog();
                return shown<SQLiteDialog>();
            }
            return nullptr;
        case DateRange: {
            // As the viewer's save command makes it.
            auto *range = new DateTimeRange(nullptr, QDir::tempPath());
            range->setStartDate(QDate(2026, 1, 2));
            range->setEndDate(QDate(2026, 3, 4));
            // Placed relative to the main window before it is shown, as the program does.
            fitOnScreen(range, window.get());
            range->show();
            return range;
        }
        case BatchWindow: {
            auto *dock = window->findChild<UpdateStatusDock *>();
            // A missing dock yields nullptr, which onTheScreen's QVERIFY reports.
            return dock ? dock->openCompositeUpdateWidget() : nullptr;
        }
        case ReportWait: {
            // As the report command makes it.
            auto *wait = new WaitGenerating(60000);
            fitOnScreen(wait, window.get());
            wait->show();
            return wait;
        }
        case ProductCodeWindow: {
            // As the main window's command makes it.
            auto *code = new ProductCode(device.get(), nullptr);
            code->show();
            return code;
        }
        }
        // Reached only for a value outside the enum.
        return nullptr;
    }

    // Owned for the whole test case and destroyed in cleanupTestCase after the other windows are
    // closed.
    std::unique_ptr<MainWindow> window;
    // The targets of the action openers and of ProductCode, kept alive across all rows.
    std::unique_ptr<DeviceItem> device;
    std::unique_ptr<DeviceItem> master;
};

// Creates the QApplication and runs the slots. The moc include below is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(WindowPlacementTest)
#include "tst_windowplacement.moc"
