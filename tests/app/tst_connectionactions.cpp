// Open device and Close device as they follow from what the window holds of
// its connection, stage by stage and kind by kind.
#include "connectionactions.h"

#include <QtTest>

// The Stage enum needs a metatype so test rows can carry it through addColumn and QFETCH.
Q_DECLARE_METATYPE(ConnectionHold::Stage)

class ConnectionActionsTest : public QObject
{
    Q_OBJECT
private slots:
    // Each row gives what the window holds (stage, connection kind, whether a Bluetooth link is
    // settling) and the enabled states it expects for Open and Close.
    void actionsFollowTheHold_data()
    {
        QTest::addColumn<ConnectionHold::Stage>("stage");
        // The kind is carried as an int, so only Stage needs a metatype; the test casts it back
        // with ConnectionType(kind).
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("bluetoothSettling");
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("close");

        using H = ConnectionHold;
        QTest::newRow("nothing") << H::Nothing << int(Serial) << false << true << false;
        QTest::newRow("nothing, closed file") << H::Nothing << int(File) << false << true << false;
        // With nothing held, only a settling Bluetooth link keeps Open disabled; the next row,
        // once it has settled, enables Open again, and Close stays off in every Nothing row.
        QTest::newRow("nothing, Bluetooth link just down") << H::Nothing << int(Bluetooth) << true << false << false;
        QTest::newRow("nothing, Bluetooth settled") << H::Nothing << int(Bluetooth) << false << true << false;
        QTest::newRow("opening, serial") << H::Opening << int(Serial) << false << true << true;
        QTest::newRow("opening, wired bus") << H::Opening << int(Kastrel) << false << true << true;
        // Only a link down a moment ago holds Open back; a new one is open.
        QTest::newRow("opening, Bluetooth after another") << H::Opening << int(Bluetooth) << true << true << true;
        QTest::newRow("updating master") << H::MasterUpdating << int(Serial) << false << true << true;
        QTest::newRow("updating master, Bluetooth") << H::MasterUpdating << int(Bluetooth) << false << true << true;
        // A live master, on serial or Bluetooth, turns Open off and Close on; a configuration file
        // at the same stage gives the opposite pair, and a simulation behaves like a live master.
        QTest::newRow("live master") << H::MasterConnected << int(Serial) << false << false << true;
        QTest::newRow("live master, Bluetooth") << H::MasterConnected << int(Bluetooth) << false << false << true;
        QTest::newRow("configuration file") << H::MasterConnected << int(File) << false << true << false;
        QTest::newRow("simulation") << H::MasterConnected << int(Simulation) << false << false << true;
        // Restarting keeps the live pair (Open off, Close on) for both serial and simulation.
        QTest::newRow("restarting live master") << H::MasterRestarting << int(Serial) << false << false << true;
        QTest::newRow("restarting simulation") << H::MasterRestarting << int(Simulation) << false << false << true;
    }
    void actionsFollowTheHold()
    {
        QFETCH(ConnectionHold::Stage, stage);
        QFETCH(int, kind);
        QFETCH(bool, bluetoothSettling);
        QFETCH(bool, open);
        QFETCH(bool, close);
        // A fresh hold with only these three fields set, so every other field keeps its default.
        ConnectionHold hold;
        hold.stage = stage;
        hold.kind = ConnectionType(kind);
        hold.bluetoothSettling = bluetoothSettling;
        // The enabled states come from the hold alone, with no window or link behind them.
        const ConnectionActionStates states = connectionActionStates(hold);
        QCOMPARE(states.open, open);
        QCOMPARE(states.close, close);
    }
};

QTEST_MAIN(ConnectionActionsTest)
#include "tst_connectionactions.moc"
