/*
 * Tests NetworkManager's update check against local HTTP servers: the form-encoded XML document it
 * posts, how replies become records or error texts, failed connections and statuses, a size cap on
 * endless replies, and the proxy it builds from stored settings. runCheck is the common path: it
 * spies on replyRecieved and errorReceived, calls requestUpdates and waits up to five seconds for
 * either signal, then packs what came into an Outcome. The proxy tests write keys with
 * storeProxyKeys before creating a manager and then call applyProxySettings.
 * floodedReplyStaysBounded raises the static reply timeout and restores 30000 afterwards.
 */
#include "appglobals.h"
#include "deflatezeros.h"
#include "eventwait.h"
#include "loopbackhttp.h"
#include "networkmanager.h"
#include "peakmemory.h"
#include "proxykeys.h"
#include "settings.h"

#include <QNetworkProxyFactory>
#include <QSignalSpy>
#include <QtTest>

using Records = QList<QMap<QString, QString>>;
using StringMap = QMap<QString, QString>;
// Registered so the device list can be a QTest data column.
Q_DECLARE_METATYPE(QList<UpdateCheckDevice>)

namespace {
// Used only where a loopback proxy answers in place of the service; names under the reserved
// .invalid domain never resolve.
const QString Url = QStringLiteral("http://updates.zorvo.invalid/version/");

// What one request brings back: records (when replyRecieved came) and error text.
struct Outcome
{
    // Stays false when no replyRecieved came within the wait; after a timeout error stays empty as
    // well.
    bool replied = false;
    Records records;
    QString error;
};

// Sends no devices and a fresh product map; the url is used exactly as given.
Outcome runCheck(NetworkManager &manager, const QString &url)
{
    QSignalSpy replies(&manager, &NetworkManager::replyRecieved);
    QSignalSpy errors(&manager, &NetworkManager::errorReceived);
    QMap<QString, QString> products;
    manager.requestUpdates(url, {}, &products);
    Outcome out;
    // On a five-second timeout the Outcome is returned as constructed: replied false, no records,
    // empty error.
    if (!QTest::qWaitFor([&] { return !replies.isEmpty() || !errors.isEmpty(); }, 5000))
        return out;
    // Without this pass a row such as the malformed tail would show its records but miss its
    // error.
    QCoreApplication::processEvents(); // an error follows its records at once
    out.replied = !replies.isEmpty();
    if (out.replied)
        out.records = replies.first().first().value<Records>();
    if (!errors.isEmpty())
        out.error = errors.first().first().toString();
    return out;
}
} // namespace

class NetworkManagerTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Fixed so the program's own product line carries the ver="1.14.4043" that
        // requestDocument_data expects.
        QCoreApplication::setApplicationVersion(QStringLiteral("1.14.4043"));
        // Clears the shared store, so no proxy keys from an earlier run reach the managers created
        // here.
        appSettings.clear();
    }

    void systemProxyConfigurationIsOff()
    {
        // Turning the system configuration on first shows that creating a NetworkManager switches
        // it off.
        QNetworkProxyFactory::setUseSystemConfiguration(true);
        NetworkManager manager;
        QVERIFY(!QNetworkProxyFactory::usesSystemConfiguration());
    }

    void requestDocument_data()
    {
        QTest::addColumn<QList<UpdateCheckDevice>>("devices");
        QTest::addColumn<QByteArray>("products");
        QTest::addColumn<StringMap>("requested");
        // The program's own entry, named by programTitle, heads every expected document.
        const QByteArray program = "    <product name=\"" + programTitle.toUtf8() + "\" ver=\"1.14.4043\"/>\n";
        QTest::newRow("no devices") << QList<UpdateCheckDevice>() << program << StringMap();
        // Two devices share a model name: both the document and the map keep only the later one,
        // 0.00, even though its version is lower.
        QTest::newRow("two of one model: the later one") << QList<UpdateCheckDevice>{
            {QStringLiteral("Smoke"), QStringLiteral("1.05")}, {QStringLiteral("Smoke"), QStringLiteral("0.00")}}
            << program + "    <product name=\"Smoke\" ver=\"0.00\"/>\n"
            << StringMap{{QStringLiteral("Smoke"), QStringLiteral("0.00")}};
        // Sorted by UTF-16 code units: upper case before lower, Cyrillic last.
        QTest::newRow("sorted by name") << QList<UpdateCheckDevice>{
            {QStringLiteral("Ёлка"), QStringLiteral("2.10")}, {QStringLiteral("beta"), QStringLiteral("1.00")},
            {QStringLiteral("Zeta & <Co>"), QStringLiteral("1.05")}}
            << program + "    <product name=\"Zeta &amp; &lt;Co&gt;\" ver=\"1.05\"/>\n"
                         "    <product name=\"beta\" ver=\"1.00\"/>\n"
                         "    <product name=\"Ёлка\" ver=\"2.10\"/>\n"
            << StringMap{{QStringLiteral("Ёлка"), QStringLiteral("2.10")},
                                      {QStringLiteral("beta"), QStringLiteral("1.00")},
                                      {QStringLiteral("Zeta & <Co>"), QStringLiteral("1.05")}};
    }
    void requestDocument()
    {
        QFETCH(QList<UpdateCheckDevice>, devices);
        QFETCH(QByteArray, products);
        QFETCH(StringMap, requested);
        // Every request gets the same empty update reply; only what the server recorded is
        // checked.
        LoopbackHttp server([](const HttpRequest &) { return HttpResponse::ok(updateReply(QByteArray())); });
        NetworkManager manager;
        manager.applyProxySettings();
        // The stale entry shows the map is replaced, not merged into: right after requestUpdates
        // it equals the row's requested map exactly.
        QMap<QString, QString> map{{QStringLiteral("stale"), QStringLiteral("9.99")}};
        QSignalSpy replies(&manager, &NetworkManager::replyRecieved);
        manager.requestUpdates(server.url(), devices, &map);
        QCOMPARE(map, requested); // rewritten before the post returns
        // Waiting for the reply means the server has recorded the request before it is looked at.
        QVERIFY(replies.wait(5000));

        QCOMPARE(server.requests().size(), 1);
        const HttpRequest request = server.requests().first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.target, QByteArray("/version/"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
        // The document follows "xml=" as written: not percent-encoded.
        QByteArray body = request.body;
        // The date is written in local time as "yyyy-MM-dd hh:mm:ss"; it must lie within 60
        // seconds of now and is then swapped for DATE, so the rest can be compared byte for byte.
        const QRegularExpression date(QStringLiteral("date=\"(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d)\""));
        const QRegularExpressionMatch match = date.match(QString::fromUtf8(body));
        QVERIFY(match.hasMatch());
        QVERIFY(qAbs(QDateTime::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd hh:mm:ss"))
                         .secsTo(QDateTime::currentDateTime()))
                < 60);
        body.replace(match.captured(1).toUtf8(), "DATE");
        // For the "no devices" row this is the declaration, the products element with ver="1" and
        // doctype="check_updates", the program's line and the closing tag.
        QCOMPARE(body, "xml=<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<products date=\"DATE\" ver=\"1\" doctype=\"check_updates\">\n"
                           + products + "</products>\n");
    }

    void replies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("replied");
        QTest::addColumn<Records>("records");
        QTest::addColumn<QString>("error"); // "*": any reader error text

        // Builds one expected record from UTF-8 key and value pairs.
        const auto rec = [](std::initializer_list<std::pair<const char *, const char *>> pairs) {
            QMap<QString, QString> r;
            for (const auto &p : pairs)
                r.insert(QString::fromUtf8(p.first), QString::fromUtf8(p.second));
            return r;
        };
        // Each of the eight keys read from a product lands in its record under its own tag name.
        QTest::newRow("all eight keys")
            << updateReply("<product><name>A</name><user_var>u</user_var><curr_ver>1.2</curr_ver><date>d</date>"
                             "<descr>x</descr><link>l</link><link_file>f</link_file><error>e</error></product>")
            << true
            << Records{rec({{"name", "A"}, {"user_var", "u"}, {"curr_ver", "1.2"}, {"date", "d"}, {"descr", "x"},
                            {"link", "l"}, {"link_file", "f"}, {"error", "e"}})}
            << QString();
        // A product nested in another element is not read, an unknown child is skipped along with
        // the name inside it, tags are case-sensitive so NAME is ignored, a repeated name keeps
        // its last value B, and an empty product still gives an empty record.
        QTest::newRow("other children skipped, last of a key kept, empty product kept")
            << updateReply("<note><product><name>no</name></product></note>"
                             "<product><future><name>deep</name></future><name>A</name><NAME>up</NAME>"
                             "<name>B</name></product><product/>")
            << true << Records{rec({{"name", "B"}}), rec({})} << QString();
        // A products element with nothing in it is still a reply: replied, no records, no error.
        QTest::newRow("no products") << updateReply("") << true << Records() << QString();
        // A foreign doctype or root gives no reply at all and exactly the text "Wrong XML".
        QTest::newRow("another doctype")
            << QByteArray("<products doctype=\"other\"><product><name>A</name></product></products>") << false
            << Records() << QStringLiteral("Wrong XML");
        QTest::newRow("another root") << QByteArray("<updates doctype=\"check_updates\"/>") << false << Records()
                                      << QStringLiteral("Wrong XML");
        // Records read before the reader fails are still delivered with replied true, and an error
        // follows; "*" takes any error text.
        QTest::newRow("malformed tail after one product")
            << QByteArray("<products doctype=\"check_updates\"><product><name>A</name></product>"
                          "<product><name>B</nam")
            << true << Records{rec({{"name", "A"}})} << QStringLiteral("*");
        // An element inside a value is a reader error: the first product is kept and the one
        // holding the element is dropped.
        QTest::newRow("element inside a value")
            << updateReply("<product><name>A</name></product><product><name><b>B</b></name></product>") << true
            << Records{rec({{"name", "A"}})} << QStringLiteral("*");
        // An empty body gives no reply and some error text.
        QTest::newRow("empty body") << QByteArray() << false << Records() << QStringLiteral("*");
    }
    void replies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, replied);
        QFETCH(Records, records);
        QFETCH(QString, error);
        // The server sends the row's bytes unchanged, whatever the request.
        LoopbackHttp server([&](const HttpRequest &) { return HttpResponse::ok(reply); });
        NetworkManager manager;
        manager.applyProxySettings();
        const Outcome out = runCheck(manager, server.url());
        QCOMPARE(out.replied, replied);
        QCOMPARE(out.records, records);
        if (error == QLatin1String("*"))
            QVERIFY(!out.error.isEmpty());
        else
            QCOMPARE(out.error, error);
    }

    void networkErrors()
    {
        NetworkManager manager;
        manager.applyProxySettings();
        // No one listens on this port, so the connection is refused and the error text must say
        // so.
        const quint16 closedPort = closedLoopbackPort();
        Outcome out = runCheck(manager, QStringLiteral("http://127.0.0.1:%1/version/").arg(closedPort));
        QVERIFY(!out.replied);
        QVERIFY2(out.error.contains(QLatin1String("refused")), qPrintable(out.error));

        // The body would parse, yet no reply may come, so the status alone decides, and the reason
        // phrase reaches the error text.
        LoopbackHttp server([](const HttpRequest &) {
            HttpResponse r = HttpResponse::ok("<products doctype=\"check_updates\"/>");
            r.status = 404;
            r.reason = "Not Found";
            return r;
        });
        // The same manager is used again, so it must be able to start a new request after a failed
        // one.
        out = runCheck(manager, server.url());
        QVERIFY(!out.replied);
        QVERIFY2(out.error.contains(QLatin1String("Not Found")), qPrintable(out.error));
    }

    // A reply that does not end, or says it is longer than the cap, is cut off
    // within a few MiB of the cap, even while the thread that reads it is busy:
    // Qt's network thread must not read on ahead.
    void floodedReplyStaysBounded_data()
    {
        // runs is how many times a row is repeated, each time with a new server and a new manager.
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("piece");
        QTest::addColumn<QString>("error"); // "*": any reader error text
        QTest::addColumn<int>("runs");
        const auto head = [](const QByteArray &lines) -> QByteArray {
            return "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n" + lines + "Connection: close\r\n\r\n";
        };
        // Each piece is 64 KiB of 'x'; the chunked row wraps it with FloodHttp::chunk.
        const QByteArray body(64 * 1024, 'x');
        // The exact text expected once more than the 1024 KiB cap arrives.
        const QString tooLarge = QStringLiteral("The reply of the service is too large (over 1024 KiB)");
        QTest::newRow("endless, chunked") << head("Transfer-Encoding: chunked\r\n") << QByteArray()
                                          << FloodHttp::chunk(body) << tooLarge << 10;
        QTest::newRow("endless, until the connection ends") << head("") << QByteArray() << body << tooLarge << 3;
        // 4294967296 is 2^32, more than 32 bits can hold; the cap must still stop the read.
        QTest::newRow("said 4 GiB, endless") << head("Content-Length: 4294967296\r\n") << QByteArray() << body
                                             << tooLarge << 3;
        // What follows the said length is not read.
        QTest::newRow("said 512 KiB, endless") << head("Content-Length: 524288\r\n") << QByteArray() << body
                                               << QStringLiteral("*") << 3;
        // About 8 MiB of zeros per 8 KiB sent, were it inflated.
        const DeflateZeros zeros;
        // The cap has to hold for the inflated size, not only for the compressed bytes that
        // arrive.
        QTest::newRow("endless, compressed") << head("Content-Encoding: deflate\r\n") << zeros.first << zeros.piece
                                             << tooLarge << 3;
    }
    void floodedReplyStaysBounded()
    {
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, piece);
        QFETCH(QString, error);
        QFETCH(int, runs);
        // A two-minute timeout keeps it from firing before the cap does; the guard restores 30000
        // when the test ends, even after a failed check.
        NetworkManager::setReplyTimeout(120000);
        const auto restore = qScopeGuard([] { NetworkManager::setReplyTimeout(30000); });
        for (int run = 0; run < runs; ++run) {
            FloodHttp server(head, piece, first);
            NetworkManager manager;
            manager.applyProxySettings();
            QSignalSpy replies(&manager, &NetworkManager::replyRecieved);
            QSignalSpy errors(&manager, &NetworkManager::errorReceived);
            QMap<QString, QString> products;
            PeakMemory memory;
            manager.requestUpdates(server.url(), {}, &products);
            // Once the body flows, the client's thread is held up a while, as
            // on a loaded machine or behind a long paint.
            QVERIFY(runUntil([&] { return server.sentBytes() > 256 * 1024 || !errors.isEmpty(); }, 60000));
            // Blocks this thread for 250 ms while the server keeps sending, the hold-up described
            // above.
            QThread::msleep(250);
            // The error may already have come during runUntil; otherwise up to a minute more is
            // allowed.
            QVERIFY(!errors.isEmpty() || errors.wait(60000));
            const QString text = errors.first().first().toString();
            // In the 512 KiB row the body never ends yet nothing past the said length is read, so
            // some error comes, not the size error, and no reply.
            if (error == QLatin1String("*"))
                QVERIFY2(replies.isEmpty() && !text.contains(QLatin1String("too large")), qPrintable(text));
            else
                QCOMPARE(text, error);
            // Growth must stay under 64 MiB; the message says whether PeakMemory measured a true
            // high-water mark or sampled.
            QVERIFY2(memory.growth() < 64 * 1024 * 1024,
                     qPrintable(QStringLiteral("run %1: grew by %2 MiB (%3)")
                                    .arg(run)
                                    .arg(memory.growth() >> 20)
                                    .arg(QLatin1String(memory.exact() ? "high-water mark" : "sampled"))));
            // Once the error is out the manager must no longer count as busy.
            QVERIFY(!manager.isBusy());
            // The client hung up.
            QVERIFY(runUntil([&] { return server.openConnections() == 0; }, 60000));
        }
    }

    void proxyFromSettings_data()
    {
        // on and type are the raw stored values; the expected proxies show that type 3 gives an
        // HTTP proxy and 1 a SOCKS5 proxy.
        QTest::addColumn<int>("on");
        QTest::addColumn<int>("type");
        QTest::addColumn<QNetworkProxy>("expected");
        // A password with spaces at both ends and an @ checks that it is used unchanged.
        const QNetworkProxy http(QNetworkProxy::HttpProxy, QStringLiteral("proxy.example"), 3128,
                                 QStringLiteral("ivan"), QStringLiteral(" p@ss word "));
        QTest::newRow("on") << 1 << 3 << http;
        QTest::newRow("off") << 0 << 3 << QNetworkProxy();
        // Only 1 turns the proxy on; 2 gives the same default QNetworkProxy as 0.
        QTest::newRow("any other value is off") << 2 << 3 << QNetworkProxy();
        QNetworkProxy socks = http;
        socks.setType(QNetworkProxy::Socks5Proxy);
        QTest::newRow("socks") << 1 << 1 << socks;
    }
    void proxyFromSettings()
    {
        QFETCH(int, on);
        QFETCH(int, type);
        QFETCH(QNetworkProxy, expected);
        storeProxyKeys(on, type, QStringLiteral("proxy.example"), 3128, QStringLiteral("ivan"),
                   QStringLiteral(" p@ss word "));
        NetworkManager manager;
        manager.applyProxySettings();
        // Compared field by field; the user and password must come through as stored.
        const QNetworkProxy proxy = manager.proxy();
        QCOMPARE(proxy.type(), expected.type());
        QCOMPARE(proxy.hostName(), expected.hostName());
        QCOMPARE(proxy.port(), expected.port());
        QCOMPARE(proxy.user(), expected.user());
        QCOMPARE(proxy.password(), expected.password());
    }

    void throughProxy()
    {
        const QByteArray reply = updateReply("<product><name>A</name><curr_ver>2.0</curr_ver></product>");
        LoopbackHttp proxy([&](const HttpRequest &) { return HttpResponse::ok(reply); });
        // Stored without a user, so the proxy is asked without credentials.
        storeProxyKeys(1, 3, QStringLiteral("127.0.0.1"), proxy.port());
        NetworkManager manager;
        manager.applyProxySettings();
        const Outcome out = runCheck(manager, Url);
        QVERIFY(out.replied);
        QCOMPARE(out.records.size(), 1);
        QCOMPARE(proxy.requests().size(), 1);
        // The proxy is given the whole address of the service.
        QCOMPARE(proxy.requests().first().target, QByteArray("http://updates.zorvo.invalid/version/"));
        // Through the proxy the body is still the form-encoded document.
        QVERIFY(proxy.requests().first().body.startsWith("xml=<?xml"));
    }

    void proxyAsksForCredentials()
    {
        // Basic credentials are the base64 of the user, a colon and the password, space included.
        const QByteArray credentials = "Basic " + QByteArray("ivan:s3cret p@ss").toBase64();
        // The proxy answers with a challenge until the header matches exactly.
        LoopbackHttp proxy([&](const HttpRequest &request) {
            if (request.header("Proxy-Authorization") == credentials)
                return HttpResponse::ok(updateReply(""));
            return HttpResponse::proxyChallenge();
        });
        storeProxyKeys(1, 3, QStringLiteral("127.0.0.1"), proxy.port(), QStringLiteral("ivan"),
                   QStringLiteral("s3cret p@ss"));
        NetworkManager manager;
        manager.applyProxySettings();
        const Outcome out = runCheck(manager, Url);
        QVERIFY2(out.replied, qPrintable(out.error));
        QVERIFY(out.error.isEmpty());
        // Asked first without credentials, then with the stored ones.
        QCOMPARE(proxy.requests().size(), 2);
        QVERIFY(proxy.requests().first().header("Proxy-Authorization").isEmpty());
        QCOMPARE(proxy.requests().last().header("Proxy-Authorization"), credentials);
    }

    void proxyOffGoesStraight()
    {
        // This proxy only records requests; although the stored keys name it, none may reach it
        // while on is 0.
        LoopbackHttp proxy;
        LoopbackHttp server([](const HttpRequest &) { return HttpResponse::ok(updateReply("")); });
        storeProxyKeys(0, 3, QStringLiteral("127.0.0.1"), proxy.port(), QStringLiteral("ivan"), QStringLiteral("x"));
        NetworkManager manager;
        manager.applyProxySettings();
        const Outcome out = runCheck(manager, server.url());
        QVERIFY(out.replied);
        QCOMPARE(server.requests().size(), 1);
        // A direct request targets the path alone, not the whole address.
        QCOMPARE(server.requests().first().target, QByteArray("/version/"));
        QVERIFY(proxy.requests().isEmpty());
    }
};

QTEST_GUILESS_MAIN(NetworkManagerTest)
#include "tst_networkmanager.moc"
