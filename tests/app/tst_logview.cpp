// The log dock: levels, colours, escaping, the line limit, log lines from
// other threads, and the packet filter down to the link's "TX:"/"RX:" lines.
#include "fakemaster.h"
#include "logging.h"
#include "logpanel.h"
#include "mainwindow.h"
#include "masterpackets.h"
#include "packet.h"
#include "serialconnectioninterface.h"
#include "settings.h"
#include "testsupport.h"

#include <QComboBox>
#include <QDockWidget>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QThread>
#include <QtTest>

namespace {
// Walks every block of the document in order and keeps only the non-empty ones, so blank blocks
// never count as lines. A message holding a line feed stays one entry, because the feed becomes a
// break inside its block.
QStringList lines(QPlainTextEdit *log)
{
    QStringList out;
    for (QTextBlock block = log->document()->begin(); block.isValid(); block = block.next())
        if (!block.text().isEmpty())
            out << block.text();
    return out;
}

// Colour of the text of the block that holds `text`; invalid when not found.
constexpr quint64 FirstHash = 0xA1B2C3D4E5F60718;
// Two hash values for the login and password-change packets. Their byte windows, from
// hashPieces(), are what no log line may contain.
constexpr quint64 SecondHash = 0x0F1E2D3C4B5A6987;

// Hex of every three bytes in a row of a password hash, as a link line would show them.
QStringList hashPieces(quint64 hash)
{
    // The value is split lowest byte first: `hash >> (8 * i)` truncated to a char gives byte i.
    QByteArray bytes;
    for (int i = 0; i < 8; ++i)
        bytes.append(char(hash >> (8 * i)));
    QStringList pieces;
    // Eight bytes give six windows, starting at bytes 0 to 5, each turned into six lowercase hex
    // digits by toHex().
    for (int i = 0; i + 3 <= bytes.size(); ++i)
        pieces << QString::fromLatin1(bytes.mid(i, 3).toHex());
    return pieces;
}

// A link line of that packet type.
QRegularExpression endsWithName(const QString &typeName)
{
    // The leading space and the `$` anchor mean " PT_GET_DEV_INFO" does not match a line that ends
    // in "PT_GET_DEV_INFO_ACK".
    return QRegularExpression(QLatin1Char(' ') + typeName + QLatin1Char('$'));
}

// Returns an empty list when the file cannot be opened. The later check of one packet line per
// text then fails on the written log. A final newline leaves a trailing empty string, which no
// type-name pattern matches.
QStringList fileLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
}

// Colour of the text of the block that holds `text`. Fragments are runs of one character format,
// and the first fragment containing `text` decides. A fragment with no foreground brush counts as
// black, so default-coloured text compares equal to Qt::black. An unfound text returns an invalid
// QColor, which equals no valid colour.
QColor colourOf(QPlainTextEdit *log, const QString &text)
{
    for (QTextBlock block = log->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.text().contains(text)) {
                const QBrush brush = fragment.charFormat().foreground();
                return brush.style() == Qt::NoBrush ? QColor(Qt::black) : brush.color();
            }
        }
    }
    return QColor();
}

// A main window built with an empty string, after a no-op device selection hook is installed. The
// destructor body runs before the members are destroyed, so the hook is cleared while the window
// still exists.
struct Window
{
    Window()
    {
        MainWindow::setDeviceSelection([](MainWindow *) {});
        window.reset(new MainWindow(QString()));
        log = window->findChild<QPlainTextEdit *>("ptLog");
        level = window->findChild<QComboBox *>("cbLogLevel");
        filter = window->findChild<QListWidget *>("lwPacketFilter");
    }
    ~Window() { MainWindow::setDeviceSelection(nullptr); }

    // First row whose text matches `name` exactly, or null. Callers dereference the result
    // directly, so the name must be a real row.
    QListWidgetItem *row(const QString &name) const
    {
        const auto found = filter->findItems(name, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.first();
    }

    std::unique_ptr<MainWindow> window;
    // These point at children of `window` found by object name. findChild gives null for an
    // unknown name.
    QPlainTextEdit *log;
    QComboBox *level;
    QListWidget *filter;
};
} // namespace

class LogViewTest : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // Settings are cleared before each test, so a saved window state or packet filter from one
        // test never shapes the next window. filterRows writes its own value after this.
        appSettings.clear();
    }

    // The inner scope destroys the first window before the second is built. The second window sees
    // only the state saved with the dock shown, while with nothing saved the dock starts hidden.
    void logDockFollowsTheSavedState()
    {
        {
            Window w;
            auto *dock = w.window->findChild<QDockWidget *>("logDock");
            QVERIFY(!dock->isVisibleTo(w.window.get()));
            dock->show();
            appSettings.setValue(SettingsKey::WindowState, w.window->saveState());
        }
        Window w;
        QVERIFY(w.window->findChild<QDockWidget *>("logDock")->isVisibleTo(w.window.get()));
    }

    // The combo index is a threshold: messages whose level is at most the index are shown. For
    // example, index 1 keeps levels 0 and 1, "CRITICAL" and "WARNING".
    void levels_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("Error") << 0 << QStringList{"CRITICAL: c"};
        QTest::newRow("Warning") << 1 << QStringList{"CRITICAL: c", "WARNING: w"};
        QTest::newRow("Debug") << 2 << QStringList{"CRITICAL: c", "WARNING: w", "DEBUG: d"};
        QTest::newRow("Trace") << 3 << QStringList{"CRITICAL: c", "WARNING: w", "DEBUG: d", "TRACE: t"};
    }

    void levels()
    {
        QFETCH(int, level);
        QFETCH(QStringList, shown);
        Window w;
        w.level->setCurrentIndex(level);
        QCOMPARE(w.window->logView()->displayLogLevel(), level);
        w.window->logView()->newLogMessage(0, "c");
        w.window->logView()->newLogMessage(1, "w");
        w.window->logView()->newLogMessage(2, "d");
        w.window->logView()->newLogMessage(3, "t");

        QStringList texts;
        // Each line starts with a "dd.dd dd:dd:dd.ddd> " timestamp. Cutting its matched length
        // leaves "LEVEL: text", e.g. "WARNING: w".
        const QRegularExpression prefix(QStringLiteral("^\\d\\d\\.\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}> "));
        for (const QString &line : lines(w.log)) {
            QVERIFY2(prefix.match(line).hasMatch(), qPrintable(line));
            texts << line.mid(prefix.match(line).capturedLength());
        }
        QCOMPARE(texts, shown);
    }

    void colours()
    {
        Window w;
        w.level->setCurrentIndex(3);
        w.window->logView()->newLogMessage(0, "critical line");
        w.window->logView()->newLogMessage(1, "warning line");
        w.window->logView()->newLogMessage(2, "debug line");
        w.window->logView()->newLogMessage(3, "trace line");
        QCOMPARE(colourOf(w.log, "critical line"), QColor("red"));
        QCOMPARE(colourOf(w.log, "warning line"), QColor("brown"));
        // Debug lines carry no colour of their own and read as black through colourOf's no-brush
        // case.
        QCOMPARE(colourOf(w.log, "debug line"), QColor(Qt::black));
        QCOMPARE(colourOf(w.log, "trace line"), QColor("blue"));
    }

    void messagesArePlainText()
    {
        Window w;
        w.level->setCurrentIndex(3);
        // Markup and entities must show as typed, not be rendered. The "\n" must become a
        // QChar::LineSeparator inside the same block, still in the default colour.
        w.window->logView()->newLogMessage(2, "<font color=red>x</font> & <b>\"y\"</b>\nsecond line");
        const QStringList shown = lines(w.log);
        QCOMPARE(shown.size(), 1); // one block; the line feed is a break inside it
        const QString text = shown.first();
        QVERIFY2(text.contains("DEBUG: <font color=red>x</font> & <b>\"y\"</b>"), qPrintable(text));
        QVERIFY(text.endsWith(QChar(QChar::LineSeparator) + QStringLiteral("second line")));
        QCOMPARE(colourOf(w.log, "second line"), QColor(Qt::black));
    }

    // 30010 messages against a 30000-block limit: the first ten, 0 to 9, are dropped. The oldest
    // kept block therefore ends in "DEBUG: 10" and the newest in "DEBUG: 30009".
    void keepsTheLast30000Lines()
    {
        Window w;
        w.level->setCurrentIndex(3);
        for (int i = 0; i < 30010; ++i)
            w.window->logView()->newLogMessage(2, QString::number(i));
        QCOMPARE(w.log->document()->blockCount(), 30000);
        QVERIFY(w.log->document()->firstBlock().text().endsWith("DEBUG: 10"));
        QVERIFY(w.log->document()->lastBlock().text().endsWith("DEBUG: 30009"));
    }

    // The lambda runs on the worker thread and posts a ZorvoLog::Event to the application object.
    // The dock sees it only once the main thread's event loop delivers it, which QTRY_VERIFY spins
    // for.
    void linesFromAnotherThread()
    {
        Window w;
        w.level->setCurrentIndex(2);
        QThread thread;
        QObject poster;
        poster.moveToThread(&thread);
        thread.start();
        QMetaObject::invokeMethod(&poster, [] {
            QCoreApplication::postEvent(QCoreApplication::instance(), new ZorvoLog::Event(1, "from the worker"));
        });
        QTRY_VERIFY(w.log->toPlainText().contains("WARNING: from the worker"));
        // The thread is stopped and joined before `poster` and `thread` are destroyed at scope
        // end.
        thread.quit();
        thread.wait();
    }

    // The value is stored before the window is built, so the window reads it and starts that row
    // unticked. Every row must carry a distinct code from 1 to 254 whose table name is its text,
    // and no row may be named "FREE...". The unticked codes form the exclusion list.
    void filterRows()
    {
        appSettings.setValue(QStringLiteral("packetFilter/PT_HUBRO_INFO"), 0);
        Window w;
        QCOMPARE(w.filter->count(), 205);
        QSet<int> codes;
        for (int i = 0; i < w.filter->count(); ++i) {
            const QListWidgetItem *item = w.filter->item(i);
            const int code = item->data(Qt::UserRole).toInt();
            QCOMPARE(item->text(), QString::fromLatin1(packetTypeNames[code]));
            QVERIFY(item->flags() & Qt::ItemIsUserCheckable);
            QVERIFY(code > 0 && code < 255);
            QVERIFY(!item->text().startsWith("FREE"));
            QVERIFY(!codes.contains(code));
            codes << code;
            QCOMPARE(item->checkState(), code == PT_HUBRO_INFO ? Qt::Unchecked : Qt::Checked);
        }
        QCOMPARE(w.window->logView()->packetLogExclusions(), QVector<uint8_t>{PT_HUBRO_INFO});
    }

    void searchAndSelectAll()
    {
        Window w;
        QSignalSpy handed(w.window->logView(), &LogPanel::packetLogFilterChanged);
        // The search hides rows without changing their check state, so no filter is handed.
        // "dev_info" matches the upper-case names, so the match ignores case.
        w.window->findChild<QLineEdit *>("leLogFilter")->setText("dev_info");
        QStringList visible;
        for (int i = 0; i < w.filter->count(); ++i)
            if (!w.filter->item(i)->isHidden())
                visible << w.filter->item(i)->text();
        QCOMPARE(visible, QStringList({"PT_GET_DEV_INFO", "PT_GET_DEV_INFO_ACK", "PT_GET_DEV_INFO_ADDITIONAL",
                                       "PT_GET_DEV_INFO_ADDITIONAL_ACK"}));
        QCOMPARE(handed.size(), 0); // searching ticks nothing

        // Deselect All acts only on the visible rows, emitting once with their four codes. The
        // hidden PT_HUBRO_INFO row stays ticked.
        QTest::mouseClick(w.window->findChild<QPushButton *>("pbFilterDeselectAll"), Qt::LeftButton);
        QCOMPARE(handed.size(), 1);
        const QVector<uint8_t> off{PT_GET_DEV_INFO, PT_GET_DEV_INFO_ACK, PT_GET_DEV_INFO_ADDITIONAL,
                                   PT_GET_DEV_INFO_ADDITIONAL_ACK};
        QCOMPARE(handed.last().at(0).value<QVector<uint8_t>>(), off);
        QCOMPARE(w.row("PT_HUBRO_INFO")->checkState(), Qt::Checked); // hidden rows keep their state

        w.window->findChild<QLineEdit *>("leLogFilter")->clear();
        QTest::mouseClick(w.window->findChild<QPushButton *>("pbFilterDeselectAll"), Qt::LeftButton);
        QCOMPARE(handed.size(), 2);
        // With the search cleared, Deselect All unticks all 205 rows. Select All then empties the
        // exclusion list.
        QCOMPARE(handed.last().at(0).value<QVector<uint8_t>>().size(), 205);
        QTest::mouseClick(w.window->findChild<QPushButton *>("pbFilterSelectAll"), Qt::LeftButton);
        QCOMPARE(handed.size(), 3);
        QVERIFY(handed.last().at(0).value<QVector<uint8_t>>().isEmpty());

        // One click on a row hands the new filter once.
        w.row("PT_REBOOT")->setCheckState(Qt::Unchecked);
        // Select All had just emptied the list, so one unticked row hands exactly its own code,
        // once.
        QCOMPARE(handed.size(), 4);
        QCOMPARE(handed.last().at(0).value<QVector<uint8_t>>(), QVector<uint8_t>{PT_REBOOT});
    }

    // The filter as the link applies it: unticked types leave the log, every
    // other type (those without a row included) is logged.
    void linkLinesFollowTheFilter()
    {
        // Installing the log handler routes the link's TX/RX lines into the dock. The connect()
        // hands each filter change to the link.
        registerPacketMetaTypes();
        qInstallMessageHandler(logMessageHandler);
        Window w;
        w.level->setCurrentIndex(2);

        FakeMaster master;
        master.answer(PT_HUBRO_INFO, FakeMaster::Reply(QByteArray::fromHex("02")));
        master.answer(PT_GET_DEV_INFO, FakeMaster::Reply(QByteArray::fromHex("06")));
        master.answer(PT_REBOOT, FakeMaster::Reply(QByteArray::fromHex("ff")));
        SerialConnectionInterface link(Serial, MasterOrdinary);
        connect(w.window->logView(), &LogPanel::packetLogFilterChanged, &link, &ConnectionInterface::setLogFilter);
        QVERIFY(link.connectToDevice(master.portName()));

        w.row("PT_GET_DEV_INFO_ACK")->setCheckState(Qt::Unchecked);
        w.row("PT_HUBRO_INFO")->setCheckState(Qt::Unchecked);

        // Counts the replies that reached the callback; the test waits for all three.
        int replies = 0;
        const ResponseCb count = [&](const Packet &) { return ++replies > 0; };
        link.sendPacket(QByteArray::fromHex("01"), count);
        link.sendPacket(QByteArray::fromHex("05"), count);
        link.sendPacket(QByteArray::fromHex("b0"), count);
        QTRY_COMPARE(replies, 3);
        // The last reply's line is waited for before the handler is removed, so every line of the
        // exchange is in the view when it is read.
        QTRY_VERIFY(w.log->toPlainText().contains("PT_UNKNOWN_REQ_ERROR"));
        qInstallMessageHandler(nullptr);

        const QString text = w.log->toPlainText();
        QStringList seen;
        for (const QString &line : lines(w.log))
            if (line.contains("TX:") || line.contains("RX:"))
                seen << QString(line.contains("TX:") ? "TX " : "RX ") + line.section(' ', -1);
        QCOMPARE(seen, QStringList({"RX PT_HUBRO_INFO_ACK", "TX PT_GET_DEV_INFO", "TX PT_REBOOT",
                                    "RX PT_UNKNOWN_REQ_ERROR"}));
    }

    // The packets that carry a password hash, sent and received on both wired
    // links: the daily log and the view show their type and length, never a
    // byte of the hash.
    void passwordPacketsShowNoHash_data()
    {
        // Two link kinds, two packets and three ways give twelve rows.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("packet");
        QTest::addColumn<QString>("way"); // "sent", "received", "received behind another frame"
        const QByteArray login = MasterRequest::login(FirstHash);
        const QByteArray change = MasterRequest::passwordChange(FirstHash, SecondHash);
        for (const int kind : {int(Serial), int(Kastrel)}) {
            for (const QByteArray &packet : {login, change}) {
                for (const char *way : {"sent", "received", "received behind another frame"}) {
                    const QString name = QStringLiteral("%1, %2 %3")
                                             .arg(kind == Serial ? "serial" : "wired bus",
                                                  QString::fromLatin1(packetTypeName(uint8_t(packet.at(0)))),
                                                  QString::fromLatin1(way));
                    QTest::newRow(qPrintable(name)) << kind << packet << QString::fromLatin1(way);
                }
            }
        }
    }
    void passwordPacketsShowNoHash()
    {
        QFETCH(int, kind);
        QFETCH(QByteArray, packet);
        QFETCH(QString, way);
        registerPacketMetaTypes();
        const uint8_t type = uint8_t(packet.at(0));
        const QString typeName = QString::fromLatin1(packetTypeName(type));
        const QString logFile = ZorvoLog::logFilePath(QDate::currentDate());
        // The day's log file is removed first, so it holds only this row's lines. The scope guard
        // below restores the default handler even when a QVERIFY returns early.
        QFile::remove(logFile);
        qInstallMessageHandler(logMessageHandler);
        const auto restore = qScopeGuard([] { qInstallMessageHandler(nullptr); });
        Window w;
        w.level->setCurrentIndex(2);

        FakeMaster master(kind == Serial ? FakeMaster::Layout::Serial : FakeMaster::Layout::KastrelAt4);
        SerialConnectionInterface link(ConnectionType(kind), MasterOrdinary);
        QVERIFY(link.connectToDevice(master.portName() + (kind == Kastrel ? ":127" : "")));
        const bool sent = way == QLatin1String("sent");
        if (sent) {
            // The matching reply type is answered and waited for, so the request line is logged
            // before the checks run.
            const uint8_t ack = type == PT_PASSWORD_LOGIN ? PT_PASSWORD_LOGIN_OK : PT_PASSWORD_CHANGE_ACK;
            master.answer(type, FakeMaster::Reply(QByteArray(1, char(ack))));
            int replies = 0;
            link.sendPacket(packet, [&](const Packet &) { return ++replies > 0; });
            QTRY_COMPARE(replies, 1);
            QTRY_VERIFY(!lines(w.log).filter(endsWithName(QString::fromLatin1(packetTypeName(ack)))).isEmpty());
        } else {
            // The packet goes out as a raw frame from the master. In the "behind another frame"
            // way, a second frame is prepended to the same write, so the parser must find the
            // packet after it.
            QByteArray bytes = master.wrap(0x40, packet);
            if (way != QLatin1String("received"))
                bytes.prepend(master.wrap(0x41, QByteArray::fromHex("02")));
            master.writeRaw(bytes);
            QTRY_VERIFY(!lines(w.log).filter(endsWithName(typeName)).isEmpty());
        }
        // Logging stops before the view and file are read, so no later line changes what is
        // checked.
        qInstallMessageHandler(nullptr);

        // The packet's line: its frame (in its envelope when sent on the wired bus)
        // up to the type, then every further byte masked.
        const bool envelope = kind == Kastrel && sent;
        // "22", any byte, the length byte, then the type byte. The length is packet.size() + 1 in
        // two lowercase hex digits; a 17-byte packet gives "12".
        const QString frameHead = QStringLiteral("22[0-9a-f]{2}%1%2")
                                      .arg(packet.size() + 1, 2, 16, QLatin1Char('0'))
                                      .arg(type, 2, 16, QLatin1Char('0'));
        // QString::arg fills the lowest remaining placeholder, so the three-argument call fills %1
        // to %3 and the next calls fill %4, then %5. After the head come packet.size() pairs of
        // "**", or one more pair inside the envelope.
        const QRegularExpression packetLine(
            QStringLiteral("%1: \"%2%3(\\*\\*){%4}\" %5$")
                .arg(sent ? "TX" : "RX", envelope ? QStringLiteral("7f[0-9a-f]{2}0007") : QString(), frameHead)
                .arg(packet.size() + (envelope ? 1 : 0))
                .arg(typeName));
        const QStringList shown = lines(w.log);
        const QStringList written = fileLines(logFile);
        // The view and the file must each hold exactly one line ending in the type name, and it
        // must match the masked pattern. No line in either may contain any three-byte window of
        // either hash.
        for (const QStringList &text : {shown, written}) {
            const QStringList packetLines = text.filter(endsWithName(typeName));
            QCOMPARE(packetLines.size(), 1);
            QVERIFY2(packetLine.match(packetLines.first()).hasMatch(), qPrintable(packetLines.first()));
            for (const QString &line : text)
                for (const QString &piece : hashPieces(FirstHash) + hashPieces(SecondHash))
                    QVERIFY2(!line.contains(piece), qPrintable(line));
        }
    }
};

QTEST_MAIN(LogViewTest)
#include "tst_logview.moc"
