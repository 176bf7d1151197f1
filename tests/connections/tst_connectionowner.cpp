// The owner of the current connection: the kind it makes, and the order in
// which a connection goes and the next one comes.
#include "connectionowner.h"
#include "deviceconnection.h"
#include "fileconnection.h"
#include "idleconnection.h"
#include "simulatedconnection.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

class ConnectionOwnerTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { qRegisterMetaType<Connection *>(); }

    void makesByKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("made"); // class name, empty for none
        QTest::newRow("serial") << int(Serial) << "DeviceConnection";
        QTest::newRow("wired bus") << int(Kastrel) << "DeviceConnection";
        QTest::newRow("bluetooth") << int(Bluetooth) << "DeviceConnection";
        QTest::newRow("file") << int(File) << "FileConnection";
        QTest::newRow("simulation") << int(Simulation) << "SimulatedConnection";
        QTest::newRow("unknown") << 7 << "";
    }
    void makesByKind()
    {
        QFETCH(int, kind);
        QFETCH(QString, made);
        const std::unique_ptr<Connection> connection(ConnectionOwner::make(ConnectionType(kind)));
        QCOMPARE(connection ? QString::fromLatin1(connection->metaObject()->className()) : QString(), made);
        if (connection)
            QVERIFY(!connection->parent());
    }

    // The connection before is gone, and was current no more while it went,
    // when the next one is announced; the owner's end takes the last one.
    void oneGoesBeforeTheNextComes()
    {
        QPointer<Connection> first;
        QPointer<Connection> second;
        {
            ConnectionOwner owner;
            QSignalSpy changed(&owner, &ConnectionOwner::changed);
            first = new IdleConnection;
            owner.replace(first);
            QCOMPARE(owner.current(), first.data());
            QCOMPARE(changed.size(), 1);

            second = new IdleConnection(File);
            QList<Connection *> currentWhileGoing;
            connect(first, &QObject::destroyed, this, [&] { currentWhileGoing << owner.current(); });
            bool firstGoneWhenAnnounced = false;
            connect(&owner, &ConnectionOwner::changed, this, [&] { firstGoneWhenAnnounced = first.isNull(); });
            owner.replace(second);
            QVERIFY(!first);
            QCOMPARE(currentWhileGoing, QList<Connection *>{nullptr});
            QVERIFY(firstGoneWhenAnnounced);
            QCOMPARE(changed.size(), 2);
            QCOMPARE(changed.last().first().value<Connection *>(), second.data());

            // The current one again is no change.
            owner.replace(second);
            QCOMPARE(changed.size(), 2);
            QVERIFY(second);
        }
        QVERIFY(!second);
    }
};

QTEST_MAIN(ConnectionOwnerTest)
#include "tst_connectionowner.moc"
