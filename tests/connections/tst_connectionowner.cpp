// The owner of the current connection: the kind it makes, the order in
// which a connection goes and the next one comes, and the connection's life
// told as the owner's own: to its listeners first, then to the process-wide
// users, and never from a connection that is no longer current.
#include "connectionowner.h"
#include "connectionusers.h"
#include "hubroitem.h"
#include "masterbench.h"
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

    // What the current connection says is told in order: the owner's
    // listeners let the master go before its end is relayed, and the users
    // hear of it after them; a connection replaced says nothing more.
    void relaysTheCurrentConnection()
    {
        HubroItem master(healthyRecord(), false);
        HubroItem device(healthyRecord(), false);
        ConnectionOwner owner;
        QStringList told;
        QObject userContext;
        ConnectionUsers::User user;
        user.sendThrough = [&told](ConnectionInterface *) { told << "user: link"; };
        user.masterConnected = [&told](HubroItem *) { told << "user: master"; };
        user.masterGone = [&told] { told << "user: gone"; };
        user.deviceRemoved = [&told, &device](DeviceItem *gone) {
            told << (gone == &device ? "user: device" : "user: another device");
        };
        ConnectionUsers::join(&userContext, user);
        connect(&owner, &ConnectionOwner::masterConnected, this, [&] { told << "connected"; });
        connect(&owner, &ConnectionOwner::masterGone, this,
                [&](bool rebooting) { told << (rebooting ? "gone: rebooting" : "gone"); });
        connect(&owner, &ConnectionOwner::masterDisconnected, this, [&] { told << "disconnected"; });
        connect(&owner, &ConnectionOwner::masterRestarted, this,
                [&](int timeout) { told << QStringLiteral("restarted %1").arg(timeout); });
        connect(&owner, &ConnectionOwner::deviceRemoved, this, [&] { told << "device removed"; });

        auto *first = new IdleConnection;
        owner.replace(first);
        QVERIFY(!owner.hasMaster());
        emit first->masterConnected(&master);
        QVERIFY(owner.hasMaster());
        // A link-less connection: the users hear of the master, not of a link.
        QCOMPARE(told, (QStringList{"user: master", "connected"}));

        told.clear();
        emit first->deviceRemoved(&device);
        emit first->masterRestarted(500);
        QVERIFY(!owner.hasMaster());
        QCOMPARE(told, (QStringList{"device removed", "user: device", "gone: rebooting", "user: gone",
                                    "restarted 500"}));

        told.clear();
        emit first->masterConnected(&master);
        emit first->masterDisconnected();
        QCOMPARE(told, (QStringList{"user: master", "connected", "gone", "user: gone", "disconnected"}));

        // A master still connected when its connection is replaced goes
        // first; the one replaced is heard no more.
        told.clear();
        emit first->masterConnected(&master);
        told.clear();
        QPointer<Connection> replaced(first);
        bool replacedCurrentWhenGone = true;
        connect(&owner, &ConnectionOwner::masterGone, this,
                [&] { replacedCurrentWhenGone = owner.current() == replaced; });
        auto *second = new IdleConnection;
        owner.replace(second);
        QVERIFY(!replaced);
        QVERIFY(replacedCurrentWhenGone);
        QCOMPARE(told, (QStringList{"gone", "user: gone"}));
        QVERIFY(!owner.hasMaster());

        // Nothing to let go while no master is connected.
        told.clear();
        owner.letMasterGo();
        QVERIFY(told.isEmpty());
    }

    // A user that joins while a master is connected hears of it at once; one
    // whose context is gone hears nothing more; an owner that goes lets its
    // master go for the users that stay.
    void usersJoinLateAndLeaveWithTheirContext()
    {
        HubroItem master(healthyRecord(), false);
        auto owner = std::make_unique<ConnectionOwner>();
        auto *connection = new IdleConnection;
        owner->replace(connection);
        emit connection->masterConnected(&master);

        int masters = 0, gone = 0, stayingGone = 0;
        auto context = std::make_unique<QObject>();
        ConnectionUsers::User user;
        user.masterConnected = [&masters, &master](HubroItem *connected) { masters += connected == &master; };
        user.masterGone = [&gone] { ++gone; };
        ConnectionUsers::join(context.get(), user);
        QCOMPARE(masters, 1);
        QObject staying;
        ConnectionUsers::User stayingUser;
        stayingUser.masterGone = [&stayingGone] { ++stayingGone; };
        ConnectionUsers::join(&staying, stayingUser);

        context.reset();
        emit connection->masterDisconnected();
        emit connection->masterConnected(&master);
        QCOMPARE(masters, 1);
        QCOMPARE(gone, 0);
        QCOMPARE(stayingGone, 1);

        owner.reset();
        QCOMPARE(stayingGone, 2);
    }
};

QTEST_MAIN(ConnectionOwnerTest)
#include "tst_connectionowner.moc"
