// Address allocation of the automatic addressing: the block for chosen
// devices and the step for devices that joined without an address.
#include "addressallocation.h"

#include <QtTest>

using AddressAllocation::BlockPlan;
using AddressAllocation::Occupant;

// Registers the occupant list so it can serve as a test-data column.
Q_DECLARE_METATYPE(QList<Occupant>)

class AddressAllocationTest : public QObject
{
    Q_OBJECT
private slots:
    // Each row gives a start address, a step, the extra zones of each chosen device, the master's
    // address, other occupants as {address, extra zones}, and the expected result, addresses and
    // end. The rows expect each next address to be the previous address plus the step plus that
    // device's extra zones. For example, start 10, step 2 and extras {2, 0} give 10, then 10 + 2 +
    // 2 = 14, and end 14 + 2 = 16.
    void block_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("step");
        QTest::addColumn<QList<int>>("extras");
        QTest::addColumn<int>("masterAddress");
        QTest::addColumn<QList<Occupant>>("others");
        QTest::addColumn<int>("result");
        QTest::addColumn<QList<int>>("addresses");
        QTest::addColumn<int>("end");

        const QList<Occupant> none;
        QTest::newRow("three from 1, step 1") << 1 << 1 << QList<int>{0, 0, 0} << 0 << none
                                             << int(BlockPlan::Accepted) << QList<int>{1, 2, 3} << 4;
        // An extra zone count of 200 is counted as one: from 1, the next device lands on 1 + 1 + 1
        // = 3.
        QTest::newRow("extra zones push the next device") << 10 << 2 << QList<int>{2, 0} << 0 << none
                                                          << int(BlockPlan::Accepted) << QList<int>{10, 14} << 16;
        QTest::newRow("extra above capacity counts one") << 1 << 1 << QList<int>{200, 0} << 0 << none
                                                         << int(BlockPlan::Accepted) << QList<int>{1, 3} << 4;
        QTest::newRow("step 0 is taken as 1") << 5 << 0 << QList<int>{0, 0, 0} << 0 << none
                                              << int(BlockPlan::Accepted) << QList<int>{5, 6, 7} << 8;
        QTest::newRow("start 0 is out of space") << 0 << 1 << QList<int>{0} << 0 << none
                                                 << int(BlockPlan::OutOfAddressSpace) << QList<int>{0} << 1;
        // The end may reach 127 but not 128: start 124 gives end 127 and is accepted, while start
        // 125 gives end 128 and is refused.
        QTest::newRow("ending on 127 is refused") << 125 << 1 << QList<int>{0, 0, 0} << 0 << none
                                                  << int(BlockPlan::OutOfAddressSpace) << QList<int>{125, 126, 127}
                                                  << 128;
        QTest::newRow("running address 127 is accepted") << 124 << 1 << QList<int>{0, 0, 0} << 0 << none
                                                         << int(BlockPlan::Accepted) << QList<int>{124, 125, 126}
                                                         << 127;
        // A master at 6 lies inside 5 to 6 and is a conflict, while a master at the end address 7
        // is not.
        QTest::newRow("master inside the block") << 5 << 1 << QList<int>{0, 0} << 6 << none
                                                 << int(BlockPlan::TakenByMaster) << QList<int>{5, 6} << 7;
        QTest::newRow("master at the running end is free") << 5 << 1 << QList<int>{0, 0} << 7 << none
                                                           << int(BlockPlan::Accepted) << QList<int>{5, 6} << 7;
        // Occupant {8, 2} covers 8 to 10 and so reaches the block at 10. Its list index 1 is the
        // conflict that the check under the comparisons expects.
        QTest::newRow("zones of another device reach in")
            << 10 << 1 << QList<int>{0, 0} << 0 << QList<Occupant>{{50, 0}, {8, 2}} << int(BlockPlan::TakenByDevice)
            << QList<int>{10, 11} << 12;
        QTest::newRow("devices without an address do not count")
            << 1 << 1 << QList<int>{0} << 0 << QList<Occupant>{{0, 3}} << int(BlockPlan::Accepted) << QList<int>{1}
            << 2;
    }
    void block()
    {
        QFETCH(int, start);
        QFETCH(int, step);
        QFETCH(QList<int>, extras);
        QFETCH(int, masterAddress);
        QFETCH(QList<Occupant>, others);
        QFETCH(int, result);
        QFETCH(QList<int>, addresses);
        QFETCH(int, end);

        const BlockPlan plan = AddressAllocation::planBlock(start, step, extras, 125, masterAddress, others);
        QCOMPARE(int(plan.result), result);
        QCOMPARE(plan.addresses, addresses);
        QCOMPARE(plan.end, end);
        // The conflict index is checked only for rows expecting TakenByDevice.
        if (result == BlockPlan::TakenByDevice)
            QCOMPARE(plan.conflict, 1);
    }

    void step_data()
    {
        QTest::addColumn<int>("startNumber");
        QTest::addColumn<QList<Occupant>>("occupied");
        QTest::addColumn<QList<int>>("queuedExtras");
        QTest::addColumn<QList<int>>("addresses");

        // Occupant {10, 2} covers 10 to 12, so the first free address is 13.
        QTest::newRow("past an occupied range") << 10 << QList<Occupant>{{10, 2}} << QList<int>{0} << QList<int>{13};
        // Without counting what the step hands out, the second device would
        // also land on 13.
        QTest::newRow("handed-out addresses are taken")
            << 10 << QList<Occupant>{{10, 2}} << QList<int>{0, 0, 0} << QList<int>{13, 14, 15};
        // Extras {2, 0, 1} from 1: the first device covers 1 to 3, the second takes 4, and the
        // third takes 5.
        QTest::newRow("with their extra zones")
            << 1 << QList<Occupant>{} << QList<int>{2, 0, 1} << QList<int>{1, 4, 5};
        // From 1, a device with 2 extra zones covers three addresses. Starting at 1, 2 or 3 would
        // cover the occupant at 3, so the device lands on 4.
        QTest::newRow("own zones may not run into a range")
            << 1 << QList<Occupant>{{3, 0}} << QList<int>{2} << QList<int>{4};
        QTest::newRow("start number 0 starts at 1") << 0 << QList<Occupant>{} << QList<int>{0, 0} << QList<int>{1, 2};
        // From 125 with 126 occupied, the addresses are 125 and 127. The third device would need
        // 128, so it gets none and the list is shorter.
        QTest::newRow("stops above 127, the rest stays queued")
            << 125 << QList<Occupant>{{126, 0}} << QList<int>{0, 0, 0} << QList<int>{125, 127};
        // From 126, two extra zones would need up to 128, so no address is handed out.
        QTest::newRow("zones past 127 stop") << 126 << QList<Occupant>{} << QList<int>{2} << QList<int>{};
        QTest::newRow("devices without an address are free")
            << 5 << QList<Occupant>{{0, 0}} << QList<int>{0} << QList<int>{5};
    }
    void step()
    {
        QFETCH(int, startNumber);
        QFETCH(QList<Occupant>, occupied);
        QFETCH(QList<int>, queuedExtras);
        QFETCH(QList<int>, addresses);
        QCOMPARE(AddressAllocation::stepAddresses(startNumber, occupied, queuedExtras), addresses);
    }
};

QTEST_GUILESS_MAIN(AddressAllocationTest)
#include "tst_addressallocation.moc"
