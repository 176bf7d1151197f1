// The master's log reader and stack-usage dialog against a tap on their
// sendPacket signal: the chains, their ends, and replies that come too late.
#include "appglobals.h"
#include "commandreport.h"
#include "masterlogreaderwidget.h"
#include "masterstackusagedialog.h"
#include "packettap.h"
#include "plotclock.h"
#include "settings.h"
#include "statusfeed.h"
#include "testsupport.h"

#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
QByteArray field(const QByteArray &text, int width)
{
    return text.left(width) + QByteArray(qMax(0, width - text.size()), '\0');
}

QByteArray logEntry(const QByteArray &event, quint32 data)
{
    QByteArray reply(1, char(PT_LOG_FIND_ACK));
    reply += char(0) + field(event, 23) + char(1) + field("Main", 16);
    reply += QByteArray::fromHex("6400") + char(50);
    reply += QByteArray::fromHex("c0ecf565"); // 2024-03-16 19:02:24 UTC
    for (int i = 0; i < 4; ++i)
        reply += char((data >> (8 * i)) & 0xFF);
    reply += field("entry", 72);
    return reply;
}

QByteArray stackAnswer(int index, const QByteArray &task)
{
    QByteArray reply = QByteArray(1, char(PT_USB_DEBUG_STACK_INFO_ACK)) + char(index);
    reply += QByteArray::fromHex("0002") + char(40) + field(task, 16) + field("NORMAL", 16) + field("dyn", 16);
    return reply;
}

// Whether the screen shows `widget` as a fresh rendering of it paints it:
// nothing left over from before, nothing changed left unpainted.
bool screenShowsAllOf(QWidget *widget)
{
    const QPoint at = widget->mapTo(widget->window(), QPoint(0, 0));
    const QImage shown = widget->screen()
                             ->grabWindow(widget->window()->winId(), at.x(), at.y(), widget->width(), widget->height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    return !shown.isNull() && shown == widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QStringList column(QTableWidget *table, int column)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts << (table->item(row, column) ? table->item(row, column)->text() : QString());
    return texts;
}
} // namespace

class MasterWindowsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        initTestResources();
        registerPacketMetaTypes();
        registerDeviceModelNames(); // an unnamed master goes by its model
        // 2026-12-07 22:43:03 local (three hours east of UTC).
        PlotClock::setSource([] { return qint64(1796672583) * 1000; });
    }
    void cleanupTestCase() { PlotClock::setSource(nullptr); }
    void init() { appSettings.remove(QLatin1String(SettingsKey::LogWindowGeometry)); }

    // A new read ends the chain before it: its later replies add nothing.
    void eventLogChains()
    {
        auto *log = new MasterLogReaderWidget(40, 12345);
        PacketTap tap(log);
        QTRY_COMPARE(tap.count(PT_LOG_FIND_FIRST), 1); // read once on opening
        QVERIFY(log->findChild<QLabel *>(QStringLiteral("lblIndex"))->isHidden());

        QVERIFY(tap.answerLast(PT_LOG_FIND_FIRST, logEntry("POR", 1)));
        // The next entry is asked for before the row is added.
        QCOMPARE(tap.requests().last(), QByteArray(1, char(PT_LOG_FIND_NEXT)));
        QCOMPARE(log->table()->rowCount(), 1);
        const PacketTap::Sent oldChain = tap.sent.last();

        QTest::mouseClick(log->findChild<QPushButton *>(QStringLiteral("pbReadLog")), Qt::LeftButton);
        QCOMPARE(log->table()->rowCount(), 0);
        QVERIFY(!oldChain.cb(PacketTap::packet(logEntry("STALE", 2))));
        QCOMPARE(log->table()->rowCount(), 0);

        QVERIFY(tap.answerLast(PT_LOG_FIND_FIRST, logEntry("USR_MCU1_FAILURE", 256)));
        // A short entry is skipped, the chain goes on (the check byte makes 124).
        QVERIFY(tap.answerLast(PT_LOG_FIND_NEXT, logEntry("CUT", 3).left(123)));
        QCOMPARE(tap.count(PT_LOG_FIND_NEXT), 3);
        // The master's log error ends the chain, and the window says so; nothing after it is taken.
        QVERIFY(tap.answerLast(PT_LOG_FIND_NEXT, QByteArray(1, char(PT_LOG_ERR))));
        QCOMPARE(log->answerText(),
                 QStringLiteral("Read log: refused by the master for Zentar-HUBRO125 (the master could not read its log)"));
        QVERIFY(!tap.answerLast(PT_LOG_FIND_NEXT, QByteArray(1, char(PT_LOG_FIND_NOT_FOUND))));
        QCOMPARE(column(log->table(), MasterLogReaderWidget::DataColumn),
                 QStringList{QStringLiteral("Hard fault: 0x00000100")});
        QCOMPARE(tap.count(PT_LOG_FIND_NEXT), 3);

        // Closing stops the chain; replies after the window is gone are dropped.
        const PacketTap::Sent last = tap.sent.last();
        QPointer<MasterLogReaderWidget> guard(log);
        log->close();
        QVERIFY(!last.cb(PacketTap::packet(logEntry("LATE", 4))));
        QTRY_VERIFY(!guard);
        QVERIFY(!last.cb(PacketTap::packet(logEntry("LATE", 4))));
        QVERIFY(appSettings.contains(QLatin1String(SettingsKey::LogWindowGeometry)));
    }

    // A read ended by a new read or by closing the window says so, in the
    // window and in the status bar's feed: no "waiting" text outlives it.
    void stoppedReadsSaySo()
    {
        QSignalSpy feed(StatusFeed::instance(), &StatusFeed::told);
        auto *log = new MasterLogReaderWidget(40, 12345);
        log->setMasterName(QStringLiteral("7. Zentar-HUBRO125"));
        PacketTap tap(log);
        QTRY_COMPARE(tap.count(PT_LOG_FIND_FIRST), 1);
        const QString sent = QStringLiteral("Read log: sent to 7. Zentar-HUBRO125, waiting for the master's answer...");
        QCOMPARE(log->answerText(), sent);
        QVERIFY(tap.answerLast(PT_LOG_FIND_FIRST, logEntry("POR", 1)));
        QCOMPARE(log->answerText(), sent); // the chain goes on

        QTest::mouseClick(log->findChild<QPushButton *>(QStringLiteral("pbReadLog")), Qt::LeftButton);
        QCOMPARE(feed.size(), 3);
        QCOMPARE(feed.at(1).at(0).toString(), QStringLiteral("Read log: stopped"));
        QCOMPARE(log->answerText(), sent);

        log->close();
        QCOMPARE(feed.last().at(0).toString(), QStringLiteral("Read log: stopped"));
        QCOMPARE(feed.last().at(1).toBool(), false);
    }

    // A log streaming in reaches the table while the chain still runs: every
    // entry in order, the view following the last one, and Time and Event as
    // wide as a fit of every row makes them, grown for a wider entry that
    // comes late. Each reply comes on a turn of the event loop of its own.
    // The screen shows the table as a whole repaint would, also where only
    // the rows that came were painted: while they fill the view, and once it
    // scrolls.
    void streamedRead()
    {
        auto *log = new MasterLogReaderWidget(40, 12345);
        PacketTap tap(log);
        log->show();
        QVERIFY(QTest::qWaitForWindowExposed(log));
        QTRY_COMPARE(tap.count(PT_LOG_FIND_FIRST), 1);
        QTableWidget *table = log->table();
        const int entries = 400;
        const int wide = 300;
        QStringList events;
        int narrowWidth = 0;
        for (int i = 0; i < entries; ++i) {
            const QByteArray event = i == wide ? QByteArray("A_MUCH_WIDER_EVENT") : "POR_" + QByteArray::number(i % 7);
            events << QString::fromLatin1(event) + QStringLiteral(" (1)");
            QVERIFY(tap.answerLast(i == 0 ? PT_LOG_FIND_FIRST : PT_LOG_FIND_NEXT, logEntry(event, quint32(i))));
            QCoreApplication::processEvents();
            if (i == 4 || i == 7) {
                QTRY_COMPARE(table->rowCount(), i + 1);
                QTRY_VERIFY(screenShowsAllOf(table));
            }
            if (i == wide - 1) {
                QTRY_COMPARE(table->rowCount(), wide);
                narrowWidth = table->columnWidth(MasterLogReaderWidget::EventColumn);
                QTRY_VERIFY(screenShowsAllOf(table));
            }
        }
        QTRY_COMPARE(table->rowCount(), entries);
        QCOMPARE(column(table, MasterLogReaderWidget::EventColumn), events);
        QCOMPARE(column(table, MasterLogReaderWidget::DataColumn).last(), QString::number(entries - 1, 16));
        QTRY_COMPARE(table->verticalScrollBar()->value(), table->verticalScrollBar()->maximum());
        QVERIFY(table->verticalScrollBar()->maximum() > 0);
        QTRY_VERIFY(screenShowsAllOf(table));
        // The row numbers fit as the table's own header fits them.
        QTableWidget plain(entries, 1);
        QCOMPARE(table->verticalHeader()->sizeHint(), plain.verticalHeader()->sizeHint());

        const int timeWidth = table->columnWidth(MasterLogReaderWidget::TimeColumn);
        const int eventWidth = table->columnWidth(MasterLogReaderWidget::EventColumn);
        QVERIFY(eventWidth > narrowWidth);
        table->resizeColumnToContents(MasterLogReaderWidget::TimeColumn);
        table->resizeColumnToContents(MasterLogReaderWidget::EventColumn);
        QCOMPARE(timeWidth, table->columnWidth(MasterLogReaderWidget::TimeColumn));
        QCOMPARE(eventWidth, table->columnWidth(MasterLogReaderWidget::EventColumn));
        QCOMPARE(tap.count(PT_LOG_FIND_NEXT), entries);
        delete log;
    }

    // Entries arriving together are all in what is saved, and none of a
    // read that ended (by a new read, or by the master clearing its log)
    // shows up later.
    void entriesArrivingTogether_data()
    {
        QTest::addColumn<QString>("then");
        QTest::addColumn<QStringList>("shown");
        const QStringList all{"E0 (1)", "E1 (1)", "E2 (1)", "E3 (1)", "E4 (1)"};
        QTest::newRow("saved") << QStringLiteral("save") << all;
        QTest::newRow("end of the log") << QStringLiteral("end") << all;
        QTest::newRow("read again") << QStringLiteral("read") << QStringList{"NEW (1)"};
        QTest::newRow("log cleared") << QStringLiteral("clear") << QStringList{"NEW (1)"};
    }
    void entriesArrivingTogether()
    {
        QFETCH(QString, then);
        QFETCH(QStringList, shown);
        auto *log = new MasterLogReaderWidget(40, 12345);
        PacketTap tap(log);
        QTRY_COMPARE(tap.count(PT_LOG_FIND_FIRST), 1);
        for (int i = 0; i < 5; ++i)
            QVERIFY(tap.answerLast(i == 0 ? PT_LOG_FIND_FIRST : PT_LOG_FIND_NEXT,
                                   logEntry("E" + QByteArray::number(i), 0)));
        QTemporaryDir dir;
        FileDialogScript files;
        files.answer(dir.filePath(QStringLiteral("log.CSV")));
        if (then == QLatin1String("save")) {
            QTest::mouseClick(log->findChild<QPushButton *>(QStringLiteral("pbSaveLog")), Qt::LeftButton);
            QFile file(dir.filePath(QStringLiteral("log.CSV")));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll().count("\tMain\t"), 5);
        } else if (then == QLatin1String("end")) {
            QVERIFY(tap.answerLast(PT_LOG_FIND_NEXT, QByteArray(1, char(PT_LOG_FIND_NOT_FOUND))));
        } else if (then == QLatin1String("read")) {
            QTest::mouseClick(log->findChild<QPushButton *>(QStringLiteral("pbReadLog")), Qt::LeftButton);
            QVERIFY(tap.answerLast(PT_LOG_FIND_FIRST, logEntry("NEW", 0)));
            QVERIFY(tap.answerLast(PT_LOG_FIND_NEXT, QByteArray(1, char(PT_LOG_FIND_NOT_FOUND))));
        } else {
            emit log->logCleared(); // the chain goes on after the clearing
            QVERIFY(tap.answerLast(PT_LOG_FIND_NEXT, logEntry("NEW", 0)));
            QVERIFY(tap.answerLast(PT_LOG_FIND_NEXT, QByteArray(1, char(PT_LOG_FIND_NOT_FOUND))));
        }
        QCOMPARE(column(log->table(), MasterLogReaderWidget::EventColumn), shown);
        delete log;
    }

    // The row numbers and the columns fit every row once a long read ends,
    // though the headers measure only what may widen them: the numbers as a
    // plain numbered table's (four digits), the columns as a full fit gives.
    void headersFitTheWholeLog()
    {
        auto *log = new MasterLogReaderWidget(40, 12345);
        PacketTap tap(log);
        log->show();
        QVERIFY(QTest::qWaitForWindowExposed(log));
        QTRY_COMPARE(tap.count(PT_LOG_FIND_FIRST), 1);
        const QList<QByteArray> events{"POR", "USR_MCU1_FAILURE", "", "A_MUCH_WIDER_EVENT"};
        const int entries = 1005;
        for (int i = 0; i < entries; ++i)
            QVERIFY(tap.answerLast(i == 0 ? PT_LOG_FIND_FIRST : PT_LOG_FIND_NEXT,
                                   logEntry(events.at(i % events.size()), i % 3 ? quint32(i) : 98u)));
        QVERIFY(tap.answerLast(PT_LOG_FIND_NEXT, QByteArray(1, char(PT_LOG_FIND_NOT_FOUND))));
        QTableWidget *table = log->table();
        QCOMPARE(table->rowCount(), entries);
        QTableWidget numbered(entries, 1);
        QCOMPARE(table->verticalHeader()->sizeHint(), numbered.verticalHeader()->sizeHint());
        const QSize titles = table->horizontalHeader()->sizeHint();
        QVector<int> widths;
        for (int c = 0; c < table->columnCount(); ++c)
            widths << table->columnWidth(c);
        table->resizeColumnsToContents();
        for (int c = 0; c < table->columnCount(); ++c)
            QCOMPARE(table->columnWidth(c), widths.at(c));
        // The titles' room, measured anew.
        table->setHorizontalHeaderLabels(
            {QStringLiteral("Time"), QStringLiteral("Event"), QStringLiteral("Task"), QStringLiteral("Stack"),
             QStringLiteral("Description"), QStringLiteral("Data")});
        QCOMPARE(table->horizontalHeader()->sizeHint().height(), titles.height());
        delete log;
    }

    // The log's cells look as the style paints them, and are as wide: texts
    // that fit, some just (a column fitted to them), texts cut short, empty
    // cells, a tab, a line break, right-to-left words, a selected row and
    // the current cell, in rows of one line and in rows tall enough for
    // several; in the window's font, and in a larger one set after a first
    // paint.
    void cellsPaintAsTheStyleDoes_data()
    {
        QTest::addColumn<int>("rowHeight");
        QTest::addColumn<int>("pointSize");
        QTest::newRow("one line") << 0 << 0;
        QTest::newRow("three lines") << 70 << 0;
        QTest::newRow("larger font") << 0 << 15;
    }
    void cellsPaintAsTheStyleDoes()
    {
        QFETCH(int, rowHeight);
        QFETCH(int, pointSize);
        auto *log = new MasterLogReaderWidget(40, 12345);
        QTableWidget *table = log->table();
        const QStringList texts{QStringLiteral("2024-03-16 22:02:24"), QStringLiteral("POR (1)"),
                                QStringLiteral("Device 12 reported a long story"), QString(),
                                QStringLiteral("Averyveryverylongwordwithoutanyspace"), QStringLiteral("W"),
                                QStringLiteral("Tvåvägs radio, fel"), QStringLiteral("AVATAR Ty Te"),
                                QStringLiteral("a\tb"), QStringLiteral("two\nlines"), QStringLiteral("שלום abc")};
        table->setRowCount(texts.size());
        for (int row = 0; row < texts.size(); ++row)
            for (int column = 0; column < table->columnCount(); ++column)
                table->setItem(row, column, new QTableWidgetItem(texts.at((row + column) % texts.size())));
        if (rowHeight > 0)
            table->verticalHeader()->setDefaultSectionSize(rowHeight);
        table->setColumnWidth(MasterLogReaderWidget::TaskColumn, 30);
        table->setColumnWidth(MasterLogReaderWidget::DescriptionColumn, 200);
        table->resizeColumnToContents(MasterLogReaderWidget::TimeColumn);
        table->selectRow(2);
        table->setCurrentCell(5, MasterLogReaderWidget::EventColumn, QItemSelectionModel::NoUpdate);
        log->show();
        QVERIFY(QTest::qWaitForWindowExposed(log));
        if (pointSize > 0) {
            table->viewport()->grab();
            QFont font = table->font();
            font.setPointSize(pointSize);
            table->setFont(font);
        }
        const QImage ours = table->viewport()->grab().toImage();
        QAbstractItemDelegate *delegate = table->itemDelegate();
        QStyledItemDelegate plain;
        table->setItemDelegate(&plain);
        const QImage style = table->viewport()->grab().toImage();
        // Sized as the style sizes them.
        QStyleOptionViewItem option;
        option.initFrom(table);
        option.font = table->font();
        option.features = QStyleOptionViewItem::WrapText;
        for (int row = 0; row < table->rowCount(); ++row) {
            const QModelIndex index = table->model()->index(row, MasterLogReaderWidget::EventColumn);
            QCOMPARE(delegate->sizeHint(option, index), plain.sizeHint(option, index));
        }
        table->setItemDelegate(delegate);
        QCOMPARE(ours, style);
        delete log;
    }

    // The first master model's EEPROM log: two records shown, saved as five
    // lines; a file that cannot be opened is warned about.
    void eepromLog()
    {
        auto *log = new MasterLogReaderWidget(0, 12345);
        PacketTap tap(log);
        QTRY_COMPARE(tap.count(PT_HUBRO_EEPROM_READ), 1);
        QCOMPARE(tap.requests().first(), QByteArray::fromHex("70d30320"));
        QVERIFY(log->findChild<QPushButton *>(QStringLiteral("pbReadLog"))->isHidden());
        QVERIFY(log->table()->isColumnHidden(MasterLogReaderWidget::TimeColumn));

        QByteArray reply = QByteArray::fromHex("71d30301");
        reply += QByteArray::fromHex("0102030c0500") + QByteArray::fromHex("010203ff0000")
                 + QByteArray::fromHex("010203130100") + QByteArray::fromHex("010203ff0000")
                 + QByteArray::fromHex("010203ff0000");
        QVERIFY(tap.answerLast(PT_HUBRO_EEPROM_READ, reply.left(32))); // 33 with the check byte: skipped
        QCOMPARE(log->table()->rowCount(), 0);
        QVERIFY(tap.answerLast(PT_HUBRO_EEPROM_READ, reply));
        QCOMPARE(column(log->table(), MasterLogReaderWidget::EventColumn),
                 (QStringList{"POR [12]", "Unknown error 19 [19]"}));
        QCOMPARE(log->findChild<QLabel *>(QStringLiteral("lblIndexValue"))->text(), QStringLiteral("2"));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("log.CSV"));
        MessageBoxRecorder boxes;
        FileDialogScript files;
        files.answer(path);
        QTest::mouseClick(log->findChild<QPushButton *>(QStringLiteral("pbSaveLog")), Qt::LeftButton);
        QCOMPARE(files.requests().first().caption, QStringLiteral("Save log"));
        QCOMPARE(files.requests().first().filter, QStringLiteral("CSV files(*.CSV);;All files(*)"));
        QVERIFY(files.requests().first().directory.endsWith(QStringLiteral("/0000012345_07122026_224303.CSV")));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("Start log 07.12.2026-22:43:03\nPOR [12]\t5\nUnknown error 19 [19]\t1\n"
                                            "Last restart\t2\nEnd log\n"));

        files.answer(dir.filePath(QStringLiteral("no/such/folder/log.CSV")));
        QTest::mouseClick(log->findChild<QPushButton *>(QStringLiteral("pbSaveLog")), Qt::LeftButton);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().kind, UiSeams::MessageBoxRequest::Warning);
        QCOMPARE(boxes.last().text, QStringLiteral("Failed to save selected file"));
        delete log;
    }

    // The clearing asks first, of the event log it clears, No the default;
    // No sends nothing.
    void clearQuestionNamesTheEventLog()
    {
        auto *log = new MasterLogReaderWidget(40, 12345);
        PacketTap tap(log);
        QTRY_COMPARE(tap.count(PT_LOG_FIND_FIRST), 1);
        MessageBoxRecorder boxes;
        boxes.answer(QMessageBox::No);
        QTest::mouseClick(log->findChild<QPushButton *>(QStringLiteral("pbClearLog")), Qt::LeftButton);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Clear event log"));
        QCOMPARE(boxes.last().text,
                 QStringLiteral("Clear the master's event log?\nThe events in it cannot be read again."));
        QCOMPARE(boxes.last().defaultButton, QMessageBox::No);
        QCOMPARE(tap.count(PT_LOG_CLEAR), 0);
        delete log;
    }

    // Once its master is gone a window sends nothing more, not even the
    // round its last reply asked for: what it waited for ends as stopped,
    // its sending buttons are off, and a request asked of it says at once
    // that it was not sent.
    void nothingLeavesOnceTheMasterIsGone_data()
    {
        QTest::addColumn<bool>("log"); // else the stack-usage dialog
        QTest::newRow("event log") << true;
        QTest::newRow("stack usage") << false;
    }
    void nothingLeavesOnceTheMasterIsGone()
    {
        QFETCH(bool, log);
        QSignalSpy feed(StatusFeed::instance(), &StatusFeed::told);
        std::unique_ptr<QWidget> window;
        std::unique_ptr<PacketTap> tap;
        quint8 asked = 0;
        QString command;
        QStringList sending;
        if (log) {
            auto *reader = new MasterLogReaderWidget(40, 12345);
            window.reset(reader);
            tap = std::make_unique<PacketTap>(reader);
            asked = PT_LOG_FIND_FIRST;
            command = QStringLiteral("Read log");
            sending = QStringList{"pbReadLog", "pbClearLog"};
        } else {
            auto *dialog = new MasterStackUsageDialog;
            window.reset(dialog);
            tap = std::make_unique<PacketTap>(dialog);
            asked = PT_USB_DEBUG_STACK_INFO;
            command = QStringLiteral("Task stack usage");
            sending = QStringList{"pbRefresh"};
        }
        QTRY_COMPARE(tap->count(asked), 1);
        // The first entry: the next round is asked for.
        QVERIFY(tap->answerLast(asked, log ? logEntry("POR", 1) : stackAnswer(0, "Idle")));
        const int sent = tap->sent.size();

        QMetaObject::invokeMethod(window.get(), "masterGone");
        QCOMPARE(feed.last().at(0).toString(), command + QStringLiteral(": stopped"));
        const QString gone = QStringLiteral(
            "The master is no longer connected: open this window again from the master once it is back.");
        const auto answerText = [&] {
            return window->findChild<QLabel *>(QStringLiteral("lblAnswer"))->text();
        };
        QCOMPARE(answerText(), gone);
        for (const QString &name : sending)
            QVERIFY2(!window->findChild<QPushButton *>(name)->isEnabled(), qPrintable(name));
        QCOMPARE(window->findChild<QTableWidget *>()->rowCount(), 1);

        // Asked again all the same: refused at once, and said so.
        if (log)
            static_cast<MasterLogReaderWidget *>(window.get())->readEventLog();
        else
            static_cast<MasterStackUsageDialog *>(window.get())->refresh();
        const QString refused = command + QStringLiteral(": not sent, the master is not connected");
        QCOMPARE(feed.last().at(0).toString(), refused);
        QCOMPARE(feed.last().at(1).toBool(), true);
        QCOMPARE(answerText(), refused);
        // Whatever was due to leave from a zero-delay timer stays home.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(tap->sent.size(), sent);
    }

    // The listing asks entry after entry until a short answer; Refresh ends
    // the running chain, so rows never double.
    void stackListing()
    {
        auto *dialog = new MasterStackUsageDialog;
        PacketTap tap(dialog);
        QTRY_COMPARE(tap.count(PT_USB_DEBUG_STACK_INFO), 1);
        QCOMPARE(tap.requests().last(), QByteArray::fromHex("9a00"));
        QVERIFY(tap.answerLast(PT_USB_DEBUG_STACK_INFO, stackAnswer(0, "Idle")));
        QTRY_COMPARE(tap.count(PT_USB_DEBUG_STACK_INFO), 2);
        QCOMPARE(tap.requests().last(), QByteArray::fromHex("9a01"));
        const PacketTap::Sent running = tap.sent.last();
        QCOMPARE(column(dialog->table(), 2), QStringList{QStringLiteral("512 B")});
        QCOMPARE(column(dialog->table(), 3), QStringList{QStringLiteral("40%")});

        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("pbRefresh")), Qt::LeftButton);
        QCOMPARE(dialog->table()->rowCount(), 0);
        QTRY_COMPARE(tap.count(PT_USB_DEBUG_STACK_INFO), 3);
        QCOMPARE(tap.requests().last(), QByteArray::fromHex("9a00"));
        QVERIFY(!running.cb(PacketTap::packet(stackAnswer(1, "Radio"))));
        QVERIFY(tap.answerLast(PT_USB_DEBUG_STACK_INFO, stackAnswer(0, "Idle")));
        QTRY_COMPARE(tap.count(PT_USB_DEBUG_STACK_INFO), 4);
        QVERIFY(tap.answerLast(PT_USB_DEBUG_STACK_INFO, stackAnswer(1, "Radio")));
        QTRY_COMPARE(tap.count(PT_USB_DEBUG_STACK_INFO), 5);
        QVERIFY(tap.answerLast(PT_USB_DEBUG_STACK_INFO, QByteArray::fromHex("9b02"))); // the end
        QTest::qWait(20);
        QCOMPARE(tap.count(PT_USB_DEBUG_STACK_INFO), 5);
        QCOMPARE(column(dialog->table(), 1), (QStringList{"Idle", "Radio"}));
        QCOMPARE(column(dialog->table(), 0), (QStringList{"0", "1"}));

        const PacketTap::Sent last = tap.sent.last();
        delete dialog;
        QVERIFY(!last.cb(PacketTap::packet(stackAnswer(2, "Late"))));
        QVERIFY(appSettings.contains(QLatin1String(SettingsKey::StackWindowState)));
    }

    // A master that answers an entry already listed (or an index past the
    // one-byte range) would be asked forever: the listing ends there and
    // keeps the rows it read.
    void stackListingEndsOnAnIndexNotNew_data()
    {
        QTest::addColumn<QList<int>>("indexes"); // answered in turn; past them, the index asked for
        QTest::addColumn<int>("requests");
        QTest::addColumn<int>("rows");
        QTest::newRow("the same entry again") << QList<int>{0, 1, 1} << 3 << 2;
        QTest::newRow("back to the first") << QList<int>{0, 1, 2, 0} << 4 << 3;
        QTest::newRow("a negative index") << QList<int>{0, -1} << 2 << 1;
        QTest::newRow("ahead, then repeated") << QList<int>{0, 5, 5} << 3 << 2;
        QTest::newRow("past the one-byte range") << QList<int>{} << 129 << 128;
    }
    void stackListingEndsOnAnIndexNotNew()
    {
        QFETCH(QList<int>, indexes);
        QFETCH(int, requests);
        QFETCH(int, rows);
        auto *dialog = new MasterStackUsageDialog;
        PacketTap tap(dialog);
        for (int answered = 0; answered < requests; ++answered) {
            QTRY_COMPARE(tap.count(PT_USB_DEBUG_STACK_INFO), answered + 1);
            const int asked = int(qint8(tap.sent.last().data.at(1)));
            QVERIFY(tap.answerLast(PT_USB_DEBUG_STACK_INFO,
                                   stackAnswer(indexes.value(answered, asked), "Task")));
        }
        QTest::qWait(20);
        QCOMPARE(tap.count(PT_USB_DEBUG_STACK_INFO), requests);
        QCOMPARE(dialog->table()->rowCount(), rows);
        QCOMPARE(column(dialog->table(), 0).first(), QStringLiteral("0"));
        delete dialog;
    }
};

QTEST_MAIN(MasterWindowsTest)
#include "tst_masterwindows.moc"
