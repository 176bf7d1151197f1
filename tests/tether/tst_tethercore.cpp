// The Tether connection over a scripted controller and service: the road to
// Ready, the failures and their texts, disconnecting, service errors, the data
// both ways, the writes under way; and its thirteen exports (linked in directly), with and without an
// object.
#include "blepeer.h"
#include "tether.h"

#include <QElapsedTimer>
#include <QtTest>

extern "C" {
// These are the exports with C linkage. They act on the object that makeConnection() made last,
// and closeConnection() drops it. Without an object each query gives 0, as exportsWithoutObject
// checks.
Tether *makeConnection();
void closeConnection();
int connectToDevice(const std::string *address);
void disconnectFromDevice();
int connectionState();
int controlState();
int isConnected();
int receivedCount();
void getReceived(QByteArray *out);
int errorCount();
void takeError(std::string *out);
void writeCharacteristic(const QByteArray *data);
int writesInProgress();
}

namespace {
// Read by createTetherBackend(). init() sets it to the current test's peripheral and cleanup()
// clears it before that peripheral is destroyed.
BlePeripheral *peer = nullptr;
const QString Address = QStringLiteral("C0:FF:EE:00:00:01");

// Takes texts until errorCount() reaches zero, which leaves the tether with no texts, so a second
// call returns an empty list.
QStringList errorsOf(Tether &tether)
{
    QStringList texts;
    while (tether.errorCount() > 0)
        texts << tether.takeError();
    return texts;
}

// Deferred deletes are sent both before and after the event pass, so objects scheduled by either
// one are gone on return and QPointers to them read null.
void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
} // namespace

// Backends come from the current test's scripted peripheral; with no peripheral set, outside
// init() to cleanup(), the result is null.
std::unique_ptr<TetherBackend> createTetherBackend()
{
    return peer ? peer->create() : nullptr;
}

class TetherCoreTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<BlePeripheral> m_peer;

private slots:
    // The short waits keep the tests quick. The "silent" connect takes the full 200 ms connect
    // wait, which connectFailures checks as at least 150 ms, and serviceProblems waits 20 ms to
    // match serviceReconnect.
    void initTestCase()
    {
        Tether::Waits waits;
        waits.connect = 200;
        waits.disconnect = 200;
        waits.serviceReconnect = 20;
        Tether::setWaits(waits);
    }
    void init()
    {
        m_peer = std::make_unique<BlePeripheral>();
        // The responder echoes each write back as one reply, and every data check below relies on
        // that.
        m_peer->responder = [](const QByteArray &written) { return QVector<QByteArray>{written}; };
        peer = m_peer.get();
    }
    void cleanup()
    {
        ::closeConnection();
        settle();
        QCOMPARE(m_peer->liveControllers, 0);
        peer = nullptr;
        m_peer.reset();
    }

    void aGoodConnection()
    {
        Tether tether(m_peer->create());
        QCOMPARE(tether.connectionState(), int(TetherDisconnected));
        // connectToDevice() returns with the link up, but Ready comes later through the event
        // loop, hence QTRY. At Ready controlState is 4 and the notify descriptor has been written
        // once.
        QCOMPARE(tether.connectToDevice(Address), 1);
        QCOMPARE(m_peer->addresses, QStringList{Address});
        QCOMPARE(tether.connectionState(), int(TetherConnected));
        QTRY_COMPARE(tether.connectionState(), int(TetherReady));
        QCOMPARE(tether.controlState(), 4);
        QCOMPARE(tether.isConnected(), 1);
        QCOMPARE(m_peer->descriptorWrites, 1);

        // 45 bytes out, the same back in notifications of 20, 20 and 5.
        const QByteArray data = QByteArray(45, 'x');
        tether.writeCharacteristic(data);
        QTRY_COMPARE(tether.receivedCount(), 3);
        QCOMPARE(m_peer->writes, QList<QByteArray>{data});
        QCOMPARE(tether.takeReceived().size(), 20);
        QCOMPARE(tether.takeReceived().size(), 20);
        QCOMPARE(tether.takeReceived().size(), 5);
        // Taking from an empty queue gives an empty array.
        QCOMPARE(tether.takeReceived(), QByteArray());
        // The same bytes twice are two entries.
        m_peer->notify(QByteArrayLiteral("ab"));
        m_peer->notify(QByteArrayLiteral("ab"));
        QTRY_COMPARE(tether.receivedCount(), 2);
        QCOMPARE(tether.takeReceived(), QByteArrayLiteral("ab"));
        QCOMPARE(tether.takeReceived(), QByteArrayLiteral("ab"));
        QCOMPARE(errorsOf(tether), QStringList());
    }

    void connectFailures_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("control");
        QTest::addColumn<bool>("waits");
        // In the failing rows connectToDevice() returns 0 without waiting. With "silent" nothing
        // fails: it returns 1 with no texts, state 0 and control 1, and only after the connect
        // wait.
        QTest::newRow("no controller") << "create fails" << 0
                                       << QStringList{"Bluetooth controller creation failed"} << 0 << 0 << false;
        QTest::newRow("fails within the connect") << "at once" << 0 << QStringList{"Cannot find local adapter"} << 1
                                                  << 0 << false;
        QTest::newRow("fails later") << "later" << 0 << QStringList{"Cannot find local adapter"} << 1 << 0 << false;
        QTest::newRow("nothing answers") << "silent" << 1 << QStringList() << 0 << 1 << true;
    }
    void connectFailures()
    {
        QFETCH(QString, script);
        QFETCH(int, result);
        QFETCH(QStringList, errors);
        QFETCH(int, state);
        QFETCH(int, control);
        QFETCH(bool, waits);
        m_peer->createFails = script == QLatin1String("create fails");
        m_peer->silent = script == QLatin1String("silent");
        // "at once" and "later" both fail after the same 20 ms delay and differ only in
        // failAtOnce. Both produce the same return, state and text.
        if (script == QLatin1String("at once") || script == QLatin1String("later")) {
            m_peer->connectError = QStringLiteral("Cannot find local adapter");
            m_peer->failAtOnce = script == QLatin1String("at once");
            m_peer->connectDelayMs = 20;
        }
        Tether tether(m_peer->create());
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(tether.connectToDevice(Address), result);
        QCOMPARE(clock.elapsed() >= 150, waits); // a coarse timer may end a little early
        QCOMPARE(tether.connectionState(), state);
        QCOMPARE(tether.controlState(), control);
        QCOMPARE(errorsOf(tether), errors);
    }

    void serviceProblems_data()
    {
        QTest::addColumn<QString>("missing");
        QTest::addColumn<QStringList>("errors");
        QTest::newRow("TX") << "tx" << QStringList{"Terminal TX failed to get characteristic BLE_UUID_NUS_TX_CHARACTERISTIC"};
        QTest::newRow("RX") << "rx" << QStringList{"Terminal RX failed to get characteristic BLE_UUID_NUS_RX_CHARACTERISTIC"};
        QTest::newRow("RX notify descriptor")
            << "notify" << QStringList{"Terminal RX failed to get notify descriptor for BLE_UUID_NUS_RX_CHARACTERISTIC"};
        QTest::newRow("descriptor written with another value") << "echo" << QStringList();
        QTest::newRow("no UART service") << "service" << QStringList();
    }
    void serviceProblems()
    {
        QFETCH(QString, missing);
        QFETCH(QStringList, errors);
        m_peer->hasTx = missing != QLatin1String("tx");
        m_peer->hasRx = missing != QLatin1String("rx");
        m_peer->hasNotify = missing != QLatin1String("notify");
        // Two rows produce no error text: a descriptor written back with another value, and a
        // service list without the UART service.
        if (missing == QLatin1String("echo"))
            m_peer->descriptorEcho = QByteArray::fromHex("0200");
        if (missing == QLatin1String("service"))
            m_peer->services = {QBluetoothUuid(quint16(0x180F))};
        Tether tether(m_peer->create());
        QCOMPARE(tether.connectToDevice(Address), 1);
        QTRY_COMPARE(tether.connectionState(), int(TetherDiscovered));
        QTRY_COMPARE(tether.errorCount(), errors.size());
        // Once the texts have come, a wait as long as serviceReconnect shows that the state stays
        // at Discovered and does not move on.
        QTest::qWait(20);
        QCOMPARE(tether.connectionState(), int(TetherDiscovered));
        QCOMPARE(errorsOf(tether), errors);
    }

    // Texts left from an earlier attempt fail the next connect, even one that
    // comes up; a write empties them.
    void staleErrorsFailTheNextConnect()
    {
        Tether tether(m_peer->create());
        m_peer->connectError = QStringLiteral("Connection refused");
        // The refused connect leaves its text queued. The next connect comes up to Ready but still
        // returns 0 because that one text remains, and the write below empties the queue.
        QCOMPARE(tether.connectToDevice(Address), 0);
        m_peer->connectError.clear();
        QCOMPARE(tether.connectToDevice(Address), 0);
        QTRY_COMPARE(tether.connectionState(), int(TetherReady));
        QCOMPARE(tether.errorCount(), 1);
        tether.writeCharacteristic(QByteArrayLiteral("x"));
        QCOMPARE(tether.errorCount(), 0);
    }

    void writeWithoutServiceOnlyWarns()
    {
        Tether tether(m_peer->create());
        m_peer->connectError = QStringLiteral("Connection refused");
        QCOMPARE(tether.connectToDevice(Address), 0);
        // A write with no service only logs this warning. It queues no error text and never
        // reaches the peer.
        QTest::ignoreMessage(QtWarningMsg, "Connection already closed");
        tether.writeCharacteristic(QByteArrayLiteral("x"));
        QCOMPARE(tether.errorCount(), 0);
        QVERIFY(m_peer->writes.isEmpty());
    }

    void disconnecting()
    {
        // The peer's wait well above what a loaded machine adds to a call that
        // does not wait.
        m_peer->disconnectDelayMs = 150;
        Tether tether(m_peer->create());
        QCOMPARE(tether.connectToDevice(Address), 1);
        QTRY_COMPARE(tether.connectionState(), int(TetherReady));
        // A second disconnect while the first waits does nothing.
        bool nestedReturned = false;
        // The timer fires inside the outer call's wait, which must therefore run an event loop.
        // The nested call has to return in under 100 ms, against the peer's 150 ms.
        QTimer::singleShot(10, &tether, [&] {
            QElapsedTimer inner;
            inner.start();
            tether.disconnectFromDevice();
            nestedReturned = inner.elapsed() < 100;
        });
        QElapsedTimer clock;
        clock.start();
        tether.disconnectFromDevice();
        // 140 rather than 150 leaves room for a coarse timer.
        QVERIFY(clock.elapsed() >= 140);
        QVERIFY(nestedReturned);
        QCOMPARE(tether.connectionState(), int(TetherDisconnected));
        QCOMPARE(tether.controlState(), 0);
        QCOMPARE(tether.isConnected(), 0);
        QTest::ignoreMessage(QtWarningMsg, "Connection already closed");
        tether.writeCharacteristic(QByteArrayLiteral("x"));

        // A controller that is unconnected already goes without a wait.
        QCOMPARE(tether.connectToDevice(Address), 1);
        QTRY_COMPARE(tether.connectionState(), int(TetherReady));
        // Dropping the link moves the state to Disconnected at once, so the disconnect that
        // follows has nothing to wait for.
        m_peer->dropLink();
        QCOMPARE(tether.connectionState(), int(TetherDisconnected));
        QCOMPARE(tether.isConnected(), 0);
        clock.restart();
        tether.disconnectFromDevice();
        QVERIFY(clock.elapsed() < 100);
        QCOMPARE(tether.controlState(), 0);
    }

    // A write counts as under way from its hand-over to its acknowledgement,
    // however long it takes; a service error ends every write under way.
    void writesUnderWay()
    {
        Tether tether(m_peer->create());
        QCOMPARE(tether.connectToDevice(Address), 1);
        QTRY_COMPARE(tether.connectionState(), int(TetherReady));
        QCOMPARE(tether.writesInProgress(), 0);
        m_peer->interval = 20; // a 40-byte long write: 3 pieces and the execute, 160 ms
        QElapsedTimer clock;
        clock.start();
        tether.writeCharacteristic(QByteArray(40, 'w'));
        tether.writeCharacteristic(QByteArray(2, 's'));
        // Both writes are counted the moment they are handed over, before either one is
        // acknowledged.
        QCOMPARE(tether.writesInProgress(), 2);
        QTRY_COMPARE(tether.writesInProgress(), 0);
        // Both writes end one after the other: 160 ms and 40 ms on the radio.
        QVERIFY2(clock.elapsed() >= 195, qPrintable(QString::number(clock.elapsed())));

        tether.writeCharacteristic(QByteArray(40, 'w'));
        QCOMPARE(tether.writesInProgress(), 1);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("BLE service error occurred")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("state: ")));
        // A service error clears the count at once. After 250 ms, longer than the 160 ms long
        // write, the count is still 0 and no error text is queued.
        m_peer->service->raiseError(2 /* CharacteristicWriteError */, BlePeer::ServiceDiscovered);
        QCOMPARE(tether.writesInProgress(), 0);
        QTest::qWait(250);
        QCOMPARE(tether.writesInProgress(), 0);
        QCOMPARE(errorsOf(tether), QStringList());
    }

    void serviceErrors_data()
    {
        QTest::addColumn<int>("serviceState");
        QTest::addColumn<bool>("reconnects");
        // With DiscoveryRequired the tether stays Ready at first, then falls to Disconnected and
        // comes back Ready on a new service. With ServiceDiscovered it stays Ready.
        QTest::newRow("service lost") << int(BlePeer::DiscoveryRequired) << true;
        QTest::newRow("service still discovered") << int(BlePeer::ServiceDiscovered) << false;
    }
    void serviceErrors()
    {
        QFETCH(int, serviceState);
        QFETCH(bool, reconnects);
        Tether tether(m_peer->create());
        QCOMPARE(tether.connectToDevice(Address), 1);
        QTRY_COMPARE(tether.connectionState(), int(TetherReady));
        // A QPointer to the first service lets the test tell it apart from the service made on
        // reconnect.
        QPointer<BlePeer::Service> first = m_peer->service;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("BLE service error occurred: CharacteristicWriteError")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("state: ")));
        first->raiseError(2 /* CharacteristicWriteError */, serviceState);
        if (!reconnects) {
            QTest::qWait(50);
            QCOMPARE(tether.connectionState(), int(TetherReady));
            return;
        }
        QCOMPARE(tether.connectionState(), int(TetherReady));
        QTRY_COMPARE(tether.connectionState(), int(TetherDisconnected));
        QTRY_COMPARE(tether.connectionState(), int(TetherReady));
        QVERIFY(m_peer->service != first);
        // Data flow on the new service.
        tether.writeCharacteristic(QByteArrayLiteral("again"));
        QTRY_COMPARE(tether.receivedCount(), 1);
    }

    // ---------------------------------------------------------------- the exports

    void exportsWithoutObject()
    {
        ::closeConnection();
        // With no object every query gives 0, getReceived leaves its output as it was, takeError
        // writes "Connection closed", and the write reaches nobody, since the peer saw no address.
        const std::string address = Address.toStdString();
        QCOMPARE(::connectToDevice(&address), 0);
        ::disconnectFromDevice();
        QCOMPARE(::connectionState(), 0);
        QCOMPARE(::controlState(), 0);
        QCOMPARE(::isConnected(), 0);
        QCOMPARE(::receivedCount(), 0);
        QCOMPARE(::errorCount(), 0);
        QCOMPARE(::writesInProgress(), 0);
        QByteArray received("untouched");
        ::getReceived(&received);
        QCOMPARE(received, QByteArray("untouched"));
        std::string error;
        ::takeError(&error);
        QCOMPARE(QString::fromStdString(error), QStringLiteral("Connection closed"));
        const QByteArray data("x");
        ::writeCharacteristic(&data);
        ::closeConnection();
        QCOMPARE(m_peer->addresses, QStringList());
    }

    void aConnectionThroughTheExports()
    {
        QVERIFY(::makeConnection());
        const std::string address = Address.toStdString();
        QCOMPARE(::connectToDevice(&address), 1);
        QTRY_COMPARE(::connectionState(), int(TetherReady));
        QCOMPARE(::controlState(), 4);
        const QByteArray data("\x22\x00\x02\x01\x25", 5);
        ::writeCharacteristic(&data);
        // The echo is one entry, and receiving it means the write was acknowledged, so the count
        // is 0 again.
        QCOMPARE(::writesInProgress(), 1);
        QTRY_COMPARE(::receivedCount(), 1);
        QCOMPARE(::writesInProgress(), 0);
        QByteArray received;
        ::getReceived(&received);
        QCOMPARE(received, data);
        ::getReceived(&received);
        QCOMPARE(received, QByteArray());
        // takeError overwrites the string even when no text is queued, which here leaves it empty.
        std::string error = "stale";
        ::takeError(&error);
        QVERIFY(error.empty());
        ::disconnectFromDevice();
        QCOMPARE(::connectionState(), 0);
    }

    // The old object is no longer reachable; it goes, with its controller.
    void aSecondMakeConnectionFreesTheFirst()
    {
        QPointer<Tether> first = ::makeConnection();
        const std::string address = Address.toStdString();
        QCOMPARE(::connectToDevice(&address), 1);
        QTRY_COMPARE(::connectionState(), int(TetherReady));
        QPointer<Tether> second = ::makeConnection();
        QVERIFY(second != first);
        // The queries already refer to the new object, whose state is 0.
        QCOMPARE(::connectionState(), 0);
        QCOMPARE(::receivedCount(), 0);
        // The first object is deleted only through deferred deletion, so it is still there until
        // settle() runs.
        settle();
        QVERIFY(first.isNull());
        QCOMPARE(m_peer->liveControllers, 0);
        QVERIFY(second);
    }

    // Closed while its connect waits: it goes once the wait is over.
    void closedWhileConnecting()
    {
        // A silent peer makes connectToDevice() sit in its 200 ms wait. The timer closes the
        // object 20 ms into that wait and flushes deferred deletes right away, yet the object
        // lives until the wait is over.
        m_peer->silent = true;
        QPointer<Tether> object = ::makeConnection();
        QTimer::singleShot(20, [] {
            ::closeConnection();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        });
        const std::string address = Address.toStdString();
        QCOMPARE(::connectToDevice(&address), 1);
        // The connect still returned 1, and the object is alive until settle() sends its deferred
        // delete.
        QVERIFY(object);
        settle();
        QVERIFY(object.isNull());
        QCOMPARE(::connectionState(), 0);
    }
};

QTEST_GUILESS_MAIN(TetherCoreTest)
#include "tst_tethercore.moc"
