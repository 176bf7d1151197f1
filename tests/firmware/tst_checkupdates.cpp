/*
 * Qt Test suite for the update-check window: each test starts a loopback HTTP server with a
 * scripted answer, points CheckUpdates at it through setCheckUrl, opens the window through the
 * Window helper, clicks the check button and then inspects the status label, the table rows, the
 * addresses stored in cells and the server's log of requests. The helpers above the test class
 * build device records and product XML, read a table back as text and capture the addresses the
 * window asks the desktop to open. init resets the settings and both timeouts before every test,
 * and cleanup clears the check address after it. The tests cover what the request names, how
 * versions compare, how errors, oversized or slow replies, overlapping checks and closing are
 * handled, how markup in a reply is shown, the proxy paths and the dock's single window.
 */
#include "appglobals.h"
#include "checkupdates.h"
#include "deviceitem.h"
#include "loopbackhttp.h"
#include "networkmanager.h"
#include "peakmemory.h"
#include "proxykeys.h"
#include "screenshot.h"
#include "proxysetup.h"
#include "testsupport.h"
#include "updatestatusdock.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include <memory>

namespace {
// Builds the record a DeviceItem is made from; the tests read firmware as major byte and minor
// byte in decimal, so 0x0105 is shown as 1.05 and 0x010E as 1.14.
deviceInfo_t infoOf(quint8 radio, quint8 type, quint16 firmware)
{
    deviceInfo_t info;
    info.radioAddress = radio;
    // Serial derived from the radio address (radio 3 gives 1003), so each device in a test gets
    // its own.
    info.serialNumber = 1000u + radio;
    info.firmwareVersion = firmware;
    info.deviceType = type;
    info.linkState = 2;
    return info;
}

// One <product> element of a reply; the name is HTML-escaped so names with & or < stay well-formed
// XML, the version is inserted as given, and `more` lands inside the element just before its end
// (an <error>, for instance).
QByteArray product(const QString &name, const QString &version, const QByteArray &more = QByteArray())
{
    // The link is derived from qHash(name), so each product gets an address of its own.
    return "<product><name>" + name.toHtmlEscaped().toUtf8() + "</name><curr_ver>" + version.toUtf8()
           + "</curr_ver><descr>news</descr><link>http://zorvo.invalid/" + QByteArray::number(qHash(name))
           + "</link><link_file>http://zorvo.invalid/f</link_file>" + more + "</product>";
}

// A cell's text as shown.
QString cell(QTableWidget *table, int row, int column)
{
    QTableWidgetItem *item = table->item(row, column);
    return item ? item->text() : QStringLiteral("<none>");
}

// The web address a cell opens (empty: none).
QString linkOf(QTableWidget *table, int row, int column)
{
    QTableWidgetItem *item = table->item(row, column);
    // The window keeps the address a click opens in Qt::UserRole; a missing item reads as no link.
    return item ? item->data(Qt::UserRole).toString() : QString();
}

// "Product|FW version|Available version|Changes|Link" for each row.
QStringList rowsOf(QTableWidget *table)
{
    QStringList rows;
    // Columns 0 to 4 of each row joined by '|', matching the expected strings in the tests.
    for (int row = 0; row < table->rowCount(); ++row)
        rows << QStringList{cell(table, row, 0), cell(table, row, 1), cell(table, row, 2), cell(table, row, 3),
                            cell(table, row, 4)}
                    .join(QLatin1Char('|'));
    return rows;
}

// A reply of exactly `size` bytes listing one product: padded with a comment.
QByteArray replyOfSize(qint64 size, const QByteArray &products)
{
    // The padding sits inside an XML comment, so the parsed result is the same at any size; for
    // size 1000 and a 200-byte reply, 1000 - 200 - 4 - 3 = 793 spaces make exactly 1000 bytes.
    // Needs size at least 7 bytes above the unpadded reply.
    QByteArray reply = updateReply(products);
    const QByteArray open = "<!--", close = "-->";
    reply += open + QByteArray(int(size - reply.size() - open.size() - close.size()), ' ') + close;
    return reply;
}

// Records the web addresses the program asks the desktop to open.
class OpenedUrls : public QObject
{
    Q_OBJECT
public:
    OpenedUrls()
    {
        // Registered for both web schemes, so an open request for an http or https address comes
        // to the open slot and no browser starts.
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
    }
    ~OpenedUrls() override
    {
        // Unregistered on destruction so later tests do not reach a deleted handler.
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }
    QStringList urls;
public slots:
    void open(const QUrl &url) { urls << url.toString(); }
};

// Owns one CheckUpdates window for a test; the QPointer turns null when the window deletes itself
// on close, which closingEndsTheRequest and dockOpensOneWindow wait for.
struct Window
{
    // The devices are passed as raw pointers; a test may delete one while the window is open.
    explicit Window(const QList<DeviceItem *> &devices = {}) : window(new CheckUpdates(devices))
    {
        window->show();
    }
    ~Window()
    {
        // Closes only a window that still exists; one already gone leaves nothing to do.
        if (window)
            window->close();
    }
    // Widgets are found by object name; a renamed widget makes these return null.
    QPushButton *checkButton() const { return window->findChild<QPushButton *>(QStringLiteral("pbCheckForUpdates")); }
    QLabel *status() const { return window->findChild<QLabel *>(QStringLiteral("lblStatus")); }
    QTableWidget *table() const { return window->findChild<QTableWidget *>(QStringLiteral("tableWidget")); }
    // Clicks the check button and waits until it is enabled again.
    bool check() const
    {
        // The button is disabled while a request runs (silenceThenALateReply checks this), so its
        // return to enabled marks the end of a check.
        QTest::mouseClick(checkButton(), Qt::LeftButton);
        // False after 5 s without the button coming back, which makes the calling QVERIFY fail.
        return QTest::qWaitFor([this] { return checkButton()->isEnabled(); }, 5000);
    }
    // Clicks a cell as a user would.
    void clickCell(int row, int column) const
    {
        QTableWidget *t = table();
        // Scrolled into view first, so visualItemRect gives a rectangle inside the viewport and
        // the click lands on the cell.
        t->scrollToItem(t->item(row, column));
        QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier,
                          t->visualItemRect(t->item(row, column)).center());
    }
    bool statusIs(const QString &text, bool red) const
    {
        // Both the text and the exact style sheet must match: red is "color: rgb(255, 0, 0);",
        // otherwise black.
        return status()->text() == text
               && status()->styleSheet()
                      == (red ? QLatin1String("color: rgb(255, 0, 0);") : QLatin1String("color: rgb(0, 0, 0);"));
    }
    QPointer<CheckUpdates> window;
};
} // namespace

// Each slot is a test; Qt Test runs init before and cleanup after every one, with data rows from
// the matching _data slot.
class CheckUpdatesTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        initTestResources();
        registerDeviceModelNames();
        // This version appears in the request as the program's version and in the program row's
        // installed column.
        QCoreApplication::setApplicationVersion(QStringLiteral("1.14.4043"));
    }
    void init()
    {
        // Every test starts from empty settings, then a proxy record whose first argument 0 leaves
        // the proxy off (throughTheProxy passes 1 to switch it on).
        appSettings.clear();
        storeProxyKeys(0, 3, QStringLiteral("127.0.0.1"), 9);
        // Default timeouts; tests that need others set them after init.
        CheckUpdates::setNoResponseTimeout(2000);
        NetworkManager::setReplyTimeout(30000);
    }
    // An empty address returns the window to its default check address, the one
    // openingChangesNoProxySetting expects.
    void cleanup() { CheckUpdates::setCheckUrl(QString()); }

    void openingChangesNoProxySetting_data()
    {
        QTest::addColumn<bool>("fresh");
        QTest::newRow("fresh store") << true;
        QTest::newRow("a proxy stored, switched off") << false;
    }
    // Opening and closing the window must not touch the settings: the keys and the file's bytes
    // are compared before and after, with an empty store and with a stored proxy switched off.
    void openingChangesNoProxySetting()
    {
        QFETCH(bool, fresh);
        appSettings.clear();
        if (!fresh)
            storeProxyKeys(0, 1, QStringLiteral("gw"), 1080, QStringLiteral("u"), QStringLiteral("pw"));
        appSettings.sync();
        const QByteArray before = settingsFileBytes();
        const QStringList keys = appSettings.allKeys();
        {
            Window w;
            // Lets queued start-up work of the window run before it closes at the end of the
            // scope.
            QTest::qWait(50);
        }
        QCOMPARE(appSettings.allKeys(), keys);
        QCOMPARE(settingsFileBytes(), before);
        QCOMPARE(CheckUpdates::checkUrl(), QStringLiteral("http://updates.zorvo.invalid/version/"));
    }

    // The request lists the program, then each device type once: d, removed after the window
    // opened, is left out, type 3 appears only at b's 2.03 and not at a's 1.05, and firmware
    // 0xFFFF is sent as 0.00.
    void requestNamesTheDevicesStillThere()
    {
        LoopbackHttp server([](const HttpRequest &) { return HttpResponse::ok(updateReply("")); });
        CheckUpdates::setCheckUrl(server.url());
        auto a = std::make_unique<DeviceItem>(infoOf(1, 3, 0x0105), false);
        auto b = std::make_unique<DeviceItem>(infoOf(2, 3, 0x0203), false);
        auto c = std::make_unique<DeviceItem>(infoOf(3, 5, 0xFFFF), false);
        auto d = std::make_unique<DeviceItem>(infoOf(4, 7, 0x0105), false);
        Window w({a.get(), b.get(), c.get(), d.get()});
        // Gone while the window is open; the check must not name it.
        d.reset(); // gone while the window is open
        QVERIFY(w.check());
        QVERIFY(w.statusIs(QStringLiteral("There are no updates for devices"), false));

        QCOMPARE(server.requests().size(), 1);
        // The program names itself by one untranslated name.
        QCOMPARE(programTitle, QStringLiteral("Zentar Configurator"));
        QStringList products;
        // Collects name and version from each <product name="" ver=""/> element, in the order the
        // request lists them.
        const QRegularExpression element(QStringLiteral("<product name=\"([^\"]*)\" ver=\"([^\"]*)\"/>"));
        auto it = element.globalMatch(QString::fromUtf8(server.requests().first().body));
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            products << m.captured(1) + QLatin1Char(' ') + m.captured(2);
        }
        // Device entries are expected sorted by name, with the program's own entry first.
        QStringList expected = {deviceTypeName(3) + QStringLiteral(" 2.03"), deviceTypeName(5) + QStringLiteral(" 0.00")};
        expected.sort();
        expected.prepend(programTitle + QStringLiteral(" 1.14.4043"));
        QCOMPARE(products, expected);
    }

    // Rows of reply, expected table rows, status text and whether it is red, for a smoke device at
    // 1.05 and a heat device at 1.14.
    void replyTable_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("red");
        const QString smoke = deviceTypeName(3); // installed 1.05
        const QString heat = deviceTypeName(5);  // installed 1.14
        const QString found = QStringLiteral("Available updates found");
        const QString none = QStringLiteral("There are no updates for devices");

        QTest::newRow("same version: not listed") << updateReply(product(smoke, "1.05")) << QStringList() << none
                                                  << false;
        // An extra version component counts as newer, so 1.14.0 is offered over the installed
        // 1.14.
        QTest::newRow("1.14.0 is newer than 1.14")
            << updateReply(product(heat, "1.14.0")) << QStringList{heat + "|1.14|1.14.0|news|Download"} << found
            << false;
        // The program's row comes first though the reply lists it last, and its installed column
        // shows the application version.
        QTest::newRow("program on top, wherever it stands")
            << updateReply(product(smoke, "1.06") + product(programTitle, "1.15"))
            << QStringList{programTitle + "|1.14.4043|1.15|news|Download", smoke + "|1.05|1.06|news|Download"}
            << found << false;
        // A product under this name is also treated as the program: it gets the application
        // version and the top row.
        const QString formerTitle = QStringLiteral("Конфигуратор Zentar");
        QTest::newRow("program under the name older versions gave it")
            << updateReply(product(smoke, "1.06") + product(formerTitle, "1.15"))
            << QStringList{formerTitle + "|1.14.4043|1.15|news|Download", smoke + "|1.05|1.06|news|Download"}
            << found << false;
        // A product the request did not name is still listed, with an empty installed column.
        QTest::newRow("not requested: empty installed version")
            << updateReply(product(QStringLiteral("Gateway"), "0.01"))
            << QStringList{"Gateway||0.01|news|Download"} << found << false;
        // A version that does not parse, or no version at all, is never newer, so neither product
        // is listed.
        QTest::newRow("unparsable or missing version: never newer")
            << updateReply(product(smoke, "new") + "<product><name>X</name></product>") << QStringList() << none
            << false;
        // The error text takes the place of "Download" in the last column.
        QTest::newRow("error instead of a download")
            << updateReply(product(smoke, "2.00", "<error>Contact support</error>"))
            << QStringList{smoke + "|1.05|2.00|news|Contact support"} << found << false;
        QTest::newRow("no products") << updateReply("") << QStringList() << none << false;
        // A root whose doctype is not the one updateReply writes is rejected as "Wrong XML", in
        // red, with no rows.
        QTest::newRow("another doctype")
            << QByteArray("<products doctype=\"prices\">" + product(smoke, "9.00") + "</products>") << QStringList()
            << QStringLiteral("Wrong XML") << true;
        // mid(9) drops the leading "<product>" (9 bytes), so the unknown <size> element stands
        // first inside the same product and must be skipped.
        QTest::newRow("future keys are skipped")
            << updateReply("<product><size>12</size>" + product(smoke, "1.10").mid(9))
            << QStringList{smoke + "|1.05|1.10|news|Download"} << found << false;
    }
    void replyTable()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, rows);
        QFETCH(QString, status);
        QFETCH(bool, red);
        // Captured by reference, so the reply of the current data row is served.
        LoopbackHttp server([&](const HttpRequest &) { return HttpResponse::ok(reply); });
        CheckUpdates::setCheckUrl(server.url());
        DeviceItem smoke(infoOf(1, 3, 0x0105), false);
        DeviceItem heat(infoOf(2, 5, 0x010E), false);
        Window w({&smoke, &heat});
        QVERIFY(w.check());
        QVERIFY2(w.statusIs(status, red), qPrintable(w.status()->text()));
        QCOMPARE(rowsOf(w.table()), rows);
    }

    // After a failed check the table keeps nothing from the previous success: only a reply cut
    // short keeps what was parsed before the fault.
    void errorsLeaveNoOldTable()
    {
        const QByteArray good = updateReply(product(programTitle, "2.0"));
        QByteArray reply = good;
        LoopbackHttp server([&](const HttpRequest &) { return HttpResponse::ok(reply); });
        CheckUpdates::setCheckUrl(server.url());
        Window w;
        QVERIFY(w.check());
        QCOMPARE(w.table()->rowCount(), 1);

        // A malformed tail: the product before it is listed, then the error.
        reply = "<products doctype=\"check_updates\">" + product(programTitle, "3.0") + "<product><name>";
        // The reply is changed between checks; the server reads it at each request.
        QVERIFY(w.check());
        QCOMPARE(rowsOf(w.table()), QStringList{programTitle + "|1.14.4043|3.0|news|Download"});
        QVERIFY(!w.status()->text().isEmpty());
        QCOMPARE(w.status()->styleSheet(), QStringLiteral("color: rgb(255, 0, 0);"));

        // An empty body is an error: red status and no rows.
        reply = QByteArray(); // an empty body
        QVERIFY(w.check());
        QCOMPARE(w.status()->styleSheet(), QStringLiteral("color: rgb(255, 0, 0);"));
        QCOMPARE(w.table()->rowCount(), 0);

        reply = good;
        QVERIFY(w.check());
        QCOMPARE(w.table()->rowCount(), 1);
        // Nothing listens on this port, so the connection is refused and the status says so.
        const quint16 closedPort = closedLoopbackPort();
        CheckUpdates::setCheckUrl(QStringLiteral("http://127.0.0.1:%1/version/").arg(closedPort));
        QVERIFY(w.check());
        QVERIFY2(w.status()->text().contains(QLatin1String("refused")), qPrintable(w.status()->text()));
        QCOMPARE(w.status()->styleSheet(), QStringLiteral("color: rgb(255, 0, 0);"));
        QCOMPARE(w.table()->rowCount(), 0);
    }

    // Each row streams held bytes in chunks: an endless body without a length, a body declaring 4
    // GiB, and one byte every 20 ms under a 1.5 s reply timeout; each must end in its error.
    void boundedReply_data()
    {
        QTest::addColumn<QByteArray>("chunk");
        QTest::addColumn<int>("intervalMs");
        QTest::addColumn<qint64>("length"); // declared; -1: none
        QTest::addColumn<int>("replyTimeout"); // ms; the cap is met long before on a busy machine too
        QTest::addColumn<QString>("error");
        const QString tooLarge = QStringLiteral("The reply of the service is too large (over 1024 KiB)");
        QTest::newRow("endless body") << QByteArray(64 * 1024, 'x') << 0 << qint64(-1) << 30000 << tooLarge;
        QTest::newRow("huge declared body") << QByteArray(64 * 1024, 'x') << 0 << qint64(4) * 1024 * 1024 * 1024
                                            << 30000 << tooLarge;
        QTest::newRow("slow drip") << QByteArray("<") << 20 << qint64(-1) << 1500
                                   << QStringLiteral("The service did not answer within 1.5 s");
    }
    void boundedReply()
    {
        QFETCH(QByteArray, chunk);
        QFETCH(int, intervalMs);
        QFETCH(qint64, length);
        QFETCH(int, replyTimeout);
        QFETCH(QString, error);
        // No answer from the script: the request is held so the test can stream its body itself.
        LoopbackHttp server([](const HttpRequest &) { return std::optional<HttpResponse>(); });
        CheckUpdates::setCheckUrl(server.url());
        // Raised so the window's own no-response note cannot fire first; only the size cap or the
        // reply timeout may end these checks.
        CheckUpdates::setNoResponseTimeout(60000);
        NetworkManager::setReplyTimeout(replyTimeout);
        Window w;
        // Measures memory growth from here on, to show the body was not kept beyond the cap.
        PeakMemory memory;
        QTest::mouseClick(w.checkButton(), Qt::LeftButton);
        QTRY_COMPARE(server.heldCount(), 1);
        // Starts the held response: the chunk repeated every intervalMs, with the declared length
        // or none for -1.
        server.streamHeld(chunk, intervalMs, length);

        QTRY_VERIFY_WITH_TIMEOUT(w.checkButton()->isEnabled(), 20000);
        QVERIFY2(w.statusIs(error, true), qPrintable(w.status()->text()));
        QCOMPARE(w.table()->rowCount(), 0);
        // The client hung up; what it read stayed within the cap.
        QTRY_COMPARE(server.openConnections(), 0);
        // 64 MiB is far below what the endless or declared bodies would need if they were read to
        // the end.
        QVERIFY2(memory.growth() < 64 * 1024 * 1024,
                 qPrintable(QStringLiteral("grew by %1 MiB").arg(memory.growth() >> 20)));
        // The next check is a new request of its own.
        QTest::mouseClick(w.checkButton(), Qt::LeftButton);
        // The held count is 1 again: the first request is gone and the new one is held.
        QTRY_COMPARE(server.heldCount(), 1);
        QCOMPARE(server.requests().size(), 2);
    }

    // The cap is inclusive: a reply of exactly MaxReplySize bytes is read and listed, one byte
    // more is cut and lists nothing.
    void replyAtTheCap_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("listed");
        QTest::newRow("1 MiB: read") << NetworkManager::MaxReplySize << true;
        QTest::newRow("1 MiB and a byte: cut") << NetworkManager::MaxReplySize + 1 << false;
    }
    void replyAtTheCap()
    {
        QFETCH(qint64, size);
        QFETCH(bool, listed);
        const QByteArray reply = replyOfSize(size, product(programTitle, "2.0"));
        // Checks the padding reached the exact size before the boundary is tested.
        QCOMPARE(reply.size(), size);
        LoopbackHttp server([&](const HttpRequest &) { return HttpResponse::ok(reply); });
        CheckUpdates::setCheckUrl(server.url());
        Window w;
        QVERIFY(w.check());
        QCOMPARE(w.table()->rowCount(), listed ? 1 : 0);
        // Past the cap the status is an error, so it is not "Available updates found".
        QCOMPARE(w.status()->text() == QLatin1String("Available updates found"), listed);
    }

    // With a 100 ms no-response timeout the note appears while the first request is still held;
    // the next click ends it and sends a second, so only one connection stays open, and an answer
    // arriving on the ended one is ignored.
    void oneRequestAtATime()
    {
        LoopbackHttp server([](const HttpRequest &) { return std::optional<HttpResponse>(); });
        CheckUpdates::setCheckUrl(server.url());
        CheckUpdates::setNoResponseTimeout(100);
        Window w;
        QTest::mouseClick(w.checkButton(), Qt::LeftButton);
        QTRY_VERIFY(w.statusIs(QStringLiteral("No response from service"), true));
        QTRY_COMPARE(server.heldCount(), 1);
        // A new check after the note ends the first request.
        QTest::mouseClick(w.checkButton(), Qt::LeftButton);
        QTRY_COMPARE(server.requests().size(), 2);
        QTRY_COMPARE(server.openConnections(), 1);
        QCOMPARE(server.heldCount(), 2);
        // The held requests are answered in the order they came, so this one goes to the ended
        // request; its 1.50 must never show.
        server.answerHeld(HttpResponse::ok(updateReply(product(programTitle, "1.50")))); // the ended one
        server.answerHeld(HttpResponse::ok(updateReply(product(programTitle, "1.20"))));
        QTRY_VERIFY(w.statusIs(QStringLiteral("Available updates found"), false));
        QCOMPARE(rowsOf(w.table()), QStringList{programTitle + "|1.14.4043|1.20|news|Download"});
    }

    void closingEndsTheRequest_data()
    {
        QTest::addColumn<bool>("streaming");
        QTest::newRow("waiting for the reply") << false;
        QTest::newRow("while an endless body streams") << true;
    }
    // Closing the window must close its connection, whether still waiting for the reply or while a
    // body streams in.
    void closingEndsTheRequest()
    {
        QFETCH(bool, streaming);
        LoopbackHttp server([](const HttpRequest &) { return std::optional<HttpResponse>(); });
        CheckUpdates::setCheckUrl(server.url());
        Window w;
        QTest::mouseClick(w.checkButton(), Qt::LeftButton);
        QTRY_COMPARE(server.heldCount(), 1);
        if (streaming) {
            server.streamHeld(QByteArray(1024, 'x'), 10);
            // Waits until the body is well under way (over 4 KiB) before closing.
            QTRY_VERIFY(server.streamedBytes() > 4096);
        }
        QCOMPARE(server.openConnections(), 1);
        w.window->close();
        // The window deletes itself on close, which nulls the QPointer.
        QTRY_VERIFY(!w.window);
        QTRY_COMPARE(server.openConnections(), 0);
    }

    // 5000 products fill the table with items only, no cell widgets, and sampled rows are already
    // as high as their contents ask.
    void longListIsFilledWithoutCellWidgets()
    {
        constexpr int Products = 5000;
        QByteArray products;
        for (int i = 0; i < Products; ++i)
            products += product(QStringLiteral("Product %1").arg(i), QStringLiteral("2.%1").arg(i));
        const QByteArray reply = updateReply(products);
        // The whole list must fit under the cap, or the test would measure the size limit instead.
        QVERIFY(reply.size() <= NetworkManager::MaxReplySize);
        LoopbackHttp server([&](const HttpRequest &) { return HttpResponse::ok(reply); });
        CheckUpdates::setCheckUrl(server.url());
        // A long wait for the answer, so parsing and filling 5000 rows cannot run into the
        // no-response note.
        CheckUpdates::setNoResponseTimeout(60000);
        Window w;
        QVERIFY(w.check());
        QVERIFY2(w.statusIs(QStringLiteral("Available updates found"), false), qPrintable(w.status()->text()));
        QTableWidget *table = w.table();
        QCOMPARE(table->rowCount(), Products);
        for (int row = 0; row < Products; ++row)
            for (int column = 0; column < table->columnCount(); ++column)
                QVERIFY(!table->cellWidget(row, column));
        QCOMPARE(rowsOf(table).last(), QStringLiteral("Product 4999||2.4999|news|Download"));
        // Every row as high as its contents ask, though not each was measured.
        for (int row : {0, 1, 999, 1000, Products / 2, Products - 1}) {
            const int height = table->rowHeight(row);
            // Resizing a row to its contents must leave its height unchanged, which shows it was
            // already at that height.
            table->resizeRowToContents(row);
            QCOMPARE(table->rowHeight(row), height);
        }
    }

    // After the no-response note the button is enabled again, yet a reply that comes later to the
    // same request is still shown; in oneRequestAtATime a new click ends that request instead.
    void silenceThenALateReply()
    {
        LoopbackHttp server([](const HttpRequest &) { return std::optional<HttpResponse>(); });
        CheckUpdates::setCheckUrl(server.url());
        CheckUpdates::setNoResponseTimeout(100);
        Window w;
        QTest::mouseClick(w.checkButton(), Qt::LeftButton);
        QVERIFY(!w.checkButton()->isEnabled());
        QTRY_VERIFY(w.statusIs(QStringLiteral("No response from service"), true));
        QVERIFY(w.checkButton()->isEnabled());
        QTRY_COMPARE(server.heldCount(), 1);
        server.answerHeld(HttpResponse::ok(updateReply(product(programTitle, "1.20"))));
        QTRY_VERIFY(w.statusIs(QStringLiteral("Available updates found"), false));
        QCOMPARE(w.table()->rowCount(), 1);
    }

    // Escaped markup in names and descriptions is shown as literal text; only http and https
    // addresses become links, an address holding a quote does not, and the scheme is matched in
    // any case.
    void hostileReplyIsShownAsText()
    {
        const QByteArray reply = updateReply(
            "<product><name>Evil \"&lt;b&gt;bold&lt;/b&gt;</name><curr_ver>9.0</curr_ver>"
            "<link>javascript:alert(1)</link><link_file>file:///etc/passwd</link_file>"
            "<descr>&lt;img src=x&gt;</descr></product>"
            "<product><name>Fine &amp; &lt;Co&gt;</name><curr_ver>9.0</curr_ver>"
            "<link>https://zorvo.invalid/a?b=1&amp;c=2</link>"
            "<link_file>http://zorvo.invalid/f\" onclick=\"x</link_file></product>"
            "<product><name>Plain</name><curr_ver>9.0</curr_ver><link>HTTP://zorvo.invalid/p</link>"
            "<link_file>https://zorvo.invalid/p.zip</link_file>"
            "<descr>first line\nsecond line</descr></product>");
        LoopbackHttp server([&](const HttpRequest &) { return HttpResponse::ok(reply); });
        CheckUpdates::setCheckUrl(server.url());
        Window w;
        QVERIFY(w.check());
        QTableWidget *table = w.table();
        QCOMPARE(table->rowCount(), 3);

        // Cells are items: their text is shown as it is, never as markup.
        QCOMPARE(cell(table, 0, 0), QStringLiteral("Evil \"<b>bold</b>"));
        QCOMPARE(cell(table, 0, 3), QStringLiteral("<img src=x>"));
        // An address that is not a web one is shown as text instead of "Download" and gets no
        // link.
        QCOMPARE(cell(table, 0, 4), QStringLiteral("file:///etc/passwd"));
        QCOMPARE(cell(table, 1, 0), QStringLiteral("Fine & <Co>"));
        // Only web addresses become links; a quote cannot end one early.
        QCOMPARE(linkOf(table, 0, 0), QString());
        QCOMPARE(linkOf(table, 0, 4), QString());
        QCOMPARE(linkOf(table, 1, 0), QStringLiteral("https://zorvo.invalid/a?b=1&c=2"));
        QCOMPARE(cell(table, 1, 4), QStringLiteral("http://zorvo.invalid/f\" onclick=\"x"));
        QCOMPARE(linkOf(table, 1, 4), QString());
        QCOMPARE(cell(table, 2, 4), QStringLiteral("Download"));
        QCOMPARE(linkOf(table, 2, 4), QStringLiteral("https://zorvo.invalid/p.zip"));
        // Only cells with a link are underlined.
        QVERIFY(table->item(2, 4)->font().underline());
        QVERIFY(!table->item(0, 4)->font().underline());
        // Rows of more than a line (two lines of description, a long address)
        // are as high as their contents.
        for (int row = 0; row < 3; ++row) {
            const int height = table->rowHeight(row);
            table->resizeRowToContents(row);
            QCOMPARE(table->rowHeight(row), height);
        }
        // The two-line description makes row 2 taller than the default row height.
        QVERIFY(table->rowHeight(2) > table->verticalHeader()->defaultSectionSize());

        // A click on a link opens it in the browser; a click on other text opens nothing.
        OpenedUrls opened;
        // Clicks on two links and on three cells without one: only the two links are opened, in
        // click order.
        w.clickCell(1, 0);
        w.clickCell(2, 4);
        w.clickCell(0, 0);
        w.clickCell(0, 4);
        w.clickCell(2, 3);
        QCOMPARE(opened.urls, (QStringList{QStringLiteral("https://zorvo.invalid/a?b=1&c=2"),
                                           QStringLiteral("https://zorvo.invalid/p.zip")}));
        // Enter on the current cell as well.
        table->setCurrentCell(2, 0);
        table->setFocus();
        QTest::keyClick(table, Qt::Key_Return);
        QCOMPARE(opened.urls.last(), QStringLiteral("http://zorvo.invalid/p"));

        // The status label never renders markup either.
        w.window->setInfoText(QStringLiteral("<b>x</b>"), QStringLiteral("color: rgb(0, 0, 0);"));
        QCOMPARE(w.status()->textFormat(), Qt::PlainText);
    }

    // The address holds "&lt;" after XML decoding; a tip renders it as rich text, so the window
    // must escape it for the shown tip to equal the address.
    void linkTipShownAsText()
    {
        // A web address whose text reads as markup to the tip ("&lt;" in its
        // query): its tip shows it as it is.
        const QString address = QStringLiteral("https://zorvo.invalid/?q=&lt;b&gt;");
        const QByteArray reply = updateReply(
            "<product><name>Tagged</name><curr_ver>9.0</curr_ver><link>https://zorvo.invalid/?q=&amp;lt;b&amp;gt;</link>"
            "</product>");
        LoopbackHttp server([&](const HttpRequest &) { return HttpResponse::ok(reply); });
        CheckUpdates::setCheckUrl(server.url());
        Window w;
        QVERIFY(w.check());
        QCOMPARE(linkOf(w.table(), 0, 0), address);
        QCOMPARE(shownToolTip(w.table()->item(0, 0)->toolTip()), address);
    }

    // With the proxy on, the first request gets a 407 and the second, carrying Basic credentials,
    // gets the reply; with it off the request goes straight to the loopback server.
    void throughTheProxy_data()
    {
        QTest::addColumn<bool>("proxyOn");
        QTest::newRow("proxy on, credentials after a 407") << true;
        QTest::newRow("proxy off") << false;
    }
    void throughTheProxy()
    {
        QFETCH(bool, proxyOn);
        const QByteArray reply = updateReply(product(programTitle, "1.20"));
        // The value the proxy accepts: "Basic " and the base64 of the stored user and password
        // joined by a colon.
        const QByteArray credentials = "Basic " + QByteArray("ivan:s3cret").toBase64();
        LoopbackHttp proxy([&](const HttpRequest &request) {
            if (request.header("Proxy-Authorization") == credentials)
                return HttpResponse::ok(reply);
            return HttpResponse::proxyChallenge();
        });
        LoopbackHttp server([&](const HttpRequest &) { return HttpResponse::ok(reply); });
        storeProxyKeys(proxyOn ? 1 : 0, 3, QStringLiteral("127.0.0.1"), proxy.port(), QStringLiteral("ivan"),
                       QStringLiteral("s3cret"));
        // With the proxy on the check address stays the default one, so the proxy gets the request
        // with that full address as its target and the server is never reached.
        if (!proxyOn)
            CheckUpdates::setCheckUrl(server.url());
        Window w;
        QVERIFY(w.check());
        QVERIFY2(w.statusIs(QStringLiteral("Available updates found"), false), qPrintable(w.status()->text()));
        QCOMPARE(rowsOf(w.table()), QStringList{programTitle + "|1.14.4043|1.20|news|Download"});
        // The password must never be written to the settings file.
        QVERIFY(!settingsFileBytes().contains("s3cret"));
        if (proxyOn) {
            QCOMPARE(proxy.requests().size(), 2);
            QCOMPARE(proxy.requests().last().target, QByteArray("http://updates.zorvo.invalid/version/"));
            QVERIFY(server.requests().isEmpty());
        } else {
            QVERIFY(proxy.requests().isEmpty());
            QCOMPARE(server.requests().size(), 1);
        }
    }

    // The proxy dialog opened from the window: Cancel undoes what the Enable box did at once, and
    // OK with a new password uses it without storing it in the settings file.
    void proxyDialogFromTheWindow()
    {
        storeProxyKeys(1, 3, QStringLiteral("gw.local"), 3128);
        Window w;
        // Answers the dialogs the window opens, in order, and records which were shown.
        DialogScript dialogs;
        dialogs.then([](QDialog *dialog) {
            screenshot(dialog, QStringLiteral("proxy-setup.png"));
            dialog->findChild<QCheckBox *>(QStringLiteral("cbEnable"))->setChecked(false);
            // Unchecked Enable, then cancelled; the checks below show the proxy is on again.
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(w.window->findChild<QPushButton *>(QStringLiteral("pbProxySettings")), Qt::LeftButton);
        QCOMPARE(dialogs.records().size(), 1);
        QCOMPARE(dialogs.records().first().className, QStringLiteral("ProxySetup"));
        // Cancel took back what the Enable box did at once.
        QVERIFY(w.statusIs(QStringLiteral("Proxy ON"), false));
        QCOMPARE(appSettings.value(QLatin1String(SettingsKey::ProxyOn)).toInt(), 1);
        QCOMPARE(w.window->findChild<NetworkManager *>()->proxy().type(), QNetworkProxy::HttpProxy);

        // OK with a new password: used, not written to the settings file; with
        // no secret store here the window says it is not saved.
        dialogs.then([](QDialog *dialog) {
            auto *password = dialog->findChild<QLineEdit *>(QStringLiteral("lePassword"));
            password->clear();
            QTest::keyClicks(password, QStringLiteral("n3w-secret"));
            dialog->accept();
            return int(QDialog::Accepted);
        });
        QTest::mouseClick(w.window->findChild<QPushButton *>(QStringLiteral("pbProxySettings")), Qt::LeftButton);
        QCOMPARE(ProxyPassword::instance()->password(), QStringLiteral("n3w-secret"));
        // Polled, since the note may be set after the dialog returns.
        QTRY_VERIFY(w.status()->text().startsWith(QLatin1String("The proxy password is not saved")));
        QCOMPARE(w.status()->styleSheet(), QStringLiteral("color: rgb(255, 0, 0);"));
        QVERIFY(!settingsFileBytes().contains("n3w-secret"));
    }

    // The dock opens one parentless, application-modal window at a time: a second request returns
    // the same window, and after it closes the dock's button opens a new one.
    void dockOpensOneWindow()
    {
        DeviceItem smoke(infoOf(1, 3, 0x0105), false);
        LoopbackHttp server([&](const HttpRequest &) {
            return HttpResponse::ok(updateReply(product(programTitle, "1.20") + product(deviceTypeName(3), "1.06")));
        });
        CheckUpdates::setCheckUrl(server.url());
        UpdateStatusDock dock;
        dock.setAvailableDevices({&smoke});
        auto *button = dock.findChild<QPushButton *>(QStringLiteral("pbCheckUpdates"));
        QVERIFY(button);
        dock.show();
        QVERIFY(!button->isVisible()); // no window shows it yet

        const QPointer<CheckUpdates> first = dock.showCheckUpdates();
        QVERIFY(first && first->isVisible());
        QVERIFY(!first->parent());
        QCOMPARE(first->windowModality(), Qt::ApplicationModal);
        // A Window is built only for its helpers: its own window is closed and replaced by the
        // dock's.
        Window w;
        w.window->close();
        w.window = first;
        // Before any check the window shows this black notice.
        QVERIFY(w.statusIs(QStringLiteral("Attention! Before updating, you need to make sure that the new versions of "
                                          "HUBRO and sensor software are compatible!"),
                           false));
        // The open window is returned again, not a second one.
        QCOMPARE(dock.showCheckUpdates(), first.data());

        QVERIFY(w.check());
        // Both the program and the smoke device have newer versions, so two rows.
        QCOMPARE(w.table()->rowCount(), 2);
        w.window->resize(900, 300);
        screenshot(w.window, QStringLiteral("update-table.png"));

        first->close(); // deletes itself
        QTRY_VERIFY(!first);
        // The button became visible once a window had been shown; clicking it opens a fresh
        // window.
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(dock.showCheckUpdates() != nullptr);
        // Closed so no window outlives the test.
        dock.showCheckUpdates()->close();
    }
};

// Creates the application object and runs every test slot; the moc include builds the Q_OBJECT
// classes of this file.
QTEST_MAIN(CheckUpdatesTest)
#include "tst_checkupdates.moc"
