// The master in the answers of its commands is named by its model, as its
// row's Type cell names it, whatever its Wireloop or wired-bus address (which
// its row's Address cell shows): the address before the model would read as
// a device's number. Never as a radio device (its number 255 is none's address).
#include "appglobals.h"
#include "commandreport.h"
#include "devicetablemodel.h"
#include "masterbench.h"
#include "testsupport.h"

#include <QtTest>

class MasterNameTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        initTestResources();
        registerDeviceModelNames();
    }

    void namedAsItsRow_data()
    {
        QTest::addColumn<bool>("kastrelMode");
        QTest::addColumn<int>("address"); // Wireloop, or the wired bus's
        QTest::addColumn<bool>("russian");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("type");
        QTest::newRow("no address") << false << 0 << false
                                    << "Lock keyboard: accepted by the master for Zentar-HUBRO125" << 40;
        QTest::newRow("no address, in Russian")
            << false << 0 << true << "Заблокировать клавиатуру: принято мастером — Zentar-HUBRO125" << 40;
        QTest::newRow("Wireloop address") << false << 7 << false
                                          << "Lock keyboard: accepted by the master for Zentar-HUBRO125" << 40;
        QTest::newRow("wired bus, no address") << true << 0 << false
                                               << "Lock keyboard: accepted by the master for Zentar-TROMBEL" << 40;
        QTest::newRow("wired bus address") << true << 12 << false
                                           << "Lock keyboard: accepted by the master for Zentar-TROMBEL" << 40;
        // The demo's master: the model with the Bluetooth module, Wireloop address 1.
        QTest::newRow("Wireloop address, Bluetooth model")
            << false << 1 << false << "Lock keyboard: accepted by the master for Zentar-HUBRO125 exec. 01" << 141;
    }
    void namedAsItsRow()
    {
        QFETCH(bool, kastrelMode);
        QFETCH(int, address);
        QFETCH(bool, russian);
        QFETCH(QString, answer);
        QFETCH(int, type);
        const RussianTexts texts(russian);
        QCOMPARE(texts.loaded(), russian);

        hubroInfo_t record = healthyRecord();
        record.bDevType = quint8(type);
        record.bWireloopAddr = kastrelMode ? 7 : quint8(address);
        record.bKastrelAddr = kastrelMode ? quint8(address) : 0;
        HubroItem master(record, kastrelMode);
        ScriptedLink link(master);
        link.script(PT_KEYBOARD_LOCK, bytesOf({PT_KEYBOARD_LOCK_ACK, 0}));

        // The row: its Address cell, else "Not assigned", and its Type cell.
        DeviceTableModel model;
        model.setConnectionKind(kastrelMode ? Kastrel : Serial);
        model.deviceConnected(&master);
        const QModelIndex row = model.indexOfItem(&master);
        const QString addressCell = model.index(row.row(), DeviceTableModel::AddressColumn).data().toString();
        const QString typeCell = model.index(row.row(), DeviceTableModel::TypeColumn).data().toString();
        if (address != 0) // the address stays in its own cell
            QCOMPARE(addressCell, QString::number(address));
        const QString rowName = typeCell;
        QCOMPARE(master.shownName(), rowName);

        QPointer<CommandReport> report = master.setKeyboardLock(true);
        QVERIFY(report);
        QSignalSpy finished(report.data(), &CommandReport::finished);
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.first().at(0).toString(), answer);
        QVERIFY(answer.endsWith(rowName));
    }
};

QTEST_MAIN(MasterNameTest)
#include "tst_mastername.moc"
