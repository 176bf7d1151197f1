// The product code window: the four parts of a code read whole, a master's
// code from its status record, and why no code is shown when none was read.
#include "appglobals.h"
#include "deviceitem.h"
#include "hubroitem.h"
#include "masterbench.h"
#include "packet.h"
#include "productcode.h"
#include "testsupport.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QtTest>

#include <memory>

namespace {
deviceInfo_t radioDevice(quint8 type, quint8 linkState = 2)
{
    deviceInfo_t info;
    info.radioAddress = 9;
    info.deviceType = type;
    info.linkState = linkState;
    info.firmwareVersion = 0x0105;
    info.hardwareVersion = 0x0100;
    return info;
}

// Reads the four code fields in the order class, type, execution, litera; a field that cannot be
// found reads "?", so a missing edit makes the comparison fail instead of passing as empty.
QStringList fields(QWidget *window)
{
    QStringList texts;
    for (const char *name : {"leClass", "leType", "leExecution", "leLitera"}) {
        auto *edit = window->findChild<QLineEdit *>(QLatin1String(name));
        texts << (edit ? edit->text() : QStringLiteral("?"));
    }
    return texts;
}

// What the window shows while it holds no code: all four fields empty.
const QStringList NoCode{"", "", "", ""};

// Only the class field is looked at; the tests take its enabled state as standing for all four.
bool fieldsEnabled(QWidget *window)
{
    return window->findChild<QLineEdit *>(QStringLiteral("leClass"))->isEnabled();
}

QString info(QWidget *window)
{
    return window->findChild<QLabel *>(QStringLiteral("lblInfo"))->text();
}

// The product-code requests a device sends; each is answered with `reply`
// (nothing at all when it is empty).
class Answering
{
public:
    // Records each product-code request the device sends and, unless `reply` is empty, answers it
    // through the request's own callback.
    Answering(DeviceItem *device, const QByteArray &reply)
    {
        // m_context is the connection's context, so the lambda is disconnected when this object is
        // destroyed and never runs against a gone `requests`.
        QObject::connect(device, &DeviceItem::sendPacket, &m_context, [this, reply](const QByteArray &data, const ResponseCb &cb) {
            // Only packets whose first byte is the product-code request type are counted, so other
            // traffic from the device does not change `requests`.
            if (!data.isEmpty() && quint8(data.at(0)) == PT_GET_DEV_INFO_ADDITIONAL)
                requests << data;
            if (reply.isEmpty())
                return;
            Packet packet;
            packet.data = reply;
            // The reply carries the request it answers, as a real answer from the link would.
            packet.request = data;
            // The answer comes from the event loop, after sendPacket has returned, so the window
            // sees it later, as from a real link; tests wait for it with QTRY_.
            QTimer::singleShot(0, [cb, packet] { cb(packet); });
        });
    }
    QList<QByteArray> requests;

private:
    QObject m_context;
};
} // namespace

class ProductCodeTest : public QObject
{
    Q_OBJECT
private slots:
    // fastTimings shortens the HubroItem waits so the QTRY_ checks finish quickly.
    void initTestCase()
    {
        initTestResources();
        registerDeviceModelNames();
        registerPacketMetaTypes();
        HubroItem::setTimings(fastTimings());
    }
    // Puts back the 5000 ms answer timeout after each test, because noAnswer lowers it to 100 ms.
    void cleanup() { ProductCode::setAnswerTimeout(5000); }

    // Answers on a serial link, where the frame's check byte ends the reply.
    void deviceCode_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("infoText");
        // The fields show the bytes in reverse order: 01 02 03 04 read little-endian is
        // 0x04030201, and class takes its top byte 4.
        QTest::newRow("01 02 03 04") << QByteArray::fromHex("7701020304") << QStringList{"4", "3", "2", "1"}
                                     << QString();
        QTest::newRow("zero is a code") << QByteArray::fromHex("7700000000") << QStringList{"0", "0", "0", "0"}
                                        << QString();
        // Four 0xff bytes mean no code has been set, so nothing is shown.
        QTest::newRow("not set") << QByteArray::fromHex("77ffffffff") << NoCode
                                 << QStringLiteral("The product code is not set");
        QTest::newRow("no data") << QByteArray::fromHex("77") << NoCode
                                 << QStringLiteral("The device's answer holds no product code");
        // The check byte is no fourth byte of the code.
        QTest::newRow("three bytes") << QByteArray::fromHex("77010203") << NoCode
                                     << QStringLiteral("The device's answer holds only 3 of the code's 4 bytes");
        // A single 0xff byte is taken as the master refusing the command.
        QTest::newRow("refused") << QByteArray::fromHex("ff") << NoCode
                                 << QStringLiteral("The master refused the request: the master does not know this "
                                                   "command");
        // A reply of another packet type is named in the message, not read as a code.
        QTest::newRow("another answer") << QByteArray::fromHex("0c09") << NoCode
                                        << QStringLiteral("The master answered with PT_DELETE_DEVICE_ACK instead of "
                                                          "the product code");
    }
    void deviceCode()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, shown);
        QFETCH(QString, infoText);

        HubroItem master(healthyRecord(), false);
        DeviceItem device(radioDevice(4), false);
        // The check byte is appended as a serial frame ends, so the window must ignore it when
        // counting code bytes.
        Answering link(&device, reply + checkByteOf(reply));

        // QPointer because the window deletes itself on close (WA_DeleteOnClose); the pointer
        // turns null, which the wait at the end checks.
        QPointer<ProductCode> window = new ProductCode(&device, &master);
        window->show();
        // No code is shown before one is read.
        QCOMPARE(fields(window), NoCode);
        QVERIFY(!fieldsEnabled(window));
        QCOMPARE(window->findChild<QLabel *>(QStringLiteral("lblTitle"))->text(), device.itemTypeName());

        // Exactly one request is sent, and it ends with the radio address 9 that radioDevice
        // gives.
        QTRY_COMPARE(link.requests, (QList<QByteArray>{QByteArray::fromHex("7609")}));
        QTRY_COMPARE(info(window), infoText);
        QCOMPARE(fields(window), shown);
        // The fields are enabled just when a code is shown.
        QCOMPARE(fieldsEnabled(window), shown != NoCode);
        QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(window->windowModality(), Qt::ApplicationModal);

        // A later code of the same device refreshes the open window.
        emit device.productCodeReceived(0x0A0B0C0Du);
        QCOMPARE(fields(window), (QStringList{"10", "11", "12", "13"}));
        QVERIFY(fieldsEnabled(window));
        QCOMPARE(info(window), QString());

        window->close();
        QTRY_VERIFY(!window);
    }

    // A device that never answers: the window says so once the wait is over,
    // and still takes an answer that comes later.
    void noAnswer()
    {
        // A 100 ms wait lets the timeout message appear quickly; cleanup restores the default.
        ProductCode::setAnswerTimeout(100);
        HubroItem master(healthyRecord(), false);
        DeviceItem device(radioDevice(4), false);
        Answering link(&device, QByteArray());
        std::unique_ptr<ProductCode> window(new ProductCode(&device, &master));
        QTRY_COMPARE(link.requests.size(), 1);
        // Right after the request, the window reports that it is waiting, before the timeout has
        // passed.
        QCOMPARE(info(window.get()), QStringLiteral("Waiting for the device's answer..."));
        QTRY_COMPARE(info(window.get()), QStringLiteral("No answer from the device"));
        QCOMPARE(fields(window.get()), NoCode);
        QVERIFY(!fieldsEnabled(window.get()));

        // An answer after the timeout still fills the fields.
        emit device.productCodeReceived(0x01020304u);
        QCOMPARE(fields(window.get()), (QStringList{"1", "2", "3", "4"}));
    }

    // Where no code can be had nothing is asked, and the window says why.
    void nothingAskedOfWhatCannotAnswer_data()
    {
        QTest::addColumn<int>("connection");
        QTest::addColumn<bool>("ofMaster");
        QTest::addColumn<bool>("offline");
        QTest::addColumn<bool>("withMaster");
        QTest::addColumn<QString>("reason");
        QTest::newRow("device in a file") << int(File) << false << false << true
                                          << "A configuration file holds no product codes";
        QTest::newRow("master of a file") << int(File) << true << false << true
                                          << "A configuration file holds no product codes";
        QTest::newRow("simulated device") << int(Simulation) << false << false << true
                                          << "A simulation holds no product codes";
        QTest::newRow("simulated master") << int(Simulation) << true << false << true
                                          << "A simulation holds no product codes";
        QTest::newRow("offline device") << int(Serial) << false << true << true
                                        << "The device is offline: it cannot answer";
        QTest::newRow("no master") << int(Serial) << false << false << false << "No master is connected";
    }
    void nothingAskedOfWhatCannotAnswer()
    {
        QFETCH(int, connection);
        QFETCH(bool, ofMaster);
        QFETCH(bool, offline);
        QFETCH(bool, withMaster);
        QFETCH(QString, reason);
        HubroItem master(healthyRecord(), false);
        master.setConnection(ConnectionType(connection));
        // Link state 1 marks the device offline; the default 2 keeps it reachable.
        DeviceItem device(radioDevice(4, offline ? 1 : 2), false);
        // The master itself is the item asked for its code in the rows where ofMaster is set.
        DeviceItem *asked = ofMaster ? static_cast<DeviceItem *>(&master) : &device;
        Answering link(asked, QByteArray::fromHex("7701020304"));

        // Without a master the window gets nullptr, which the "no master" row expects to see
        // explained.
        std::unique_ptr<ProductCode> window(new ProductCode(asked, withMaster ? &master : nullptr));
        QTRY_COMPARE(info(window.get()), reason);
        QCOMPARE(fields(window.get()), NoCode);
        QVERIFY(!fieldsEnabled(window.get()));
        // No request may be sent in any of these rows, whatever the reason shown.
        QVERIFY(link.requests.isEmpty());
    }

    void masterCodeFromItsRecord_data()
    {
        QTest::addColumn<bool>("shortRecord");
        QTest::addColumn<QByteArray>("bytes74");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("infoText");
        QTest::newRow("set") << false << QByteArray::fromHex("05060708") << QStringList{"8", "7", "6", "5"}
                             << QString();
        QTest::newRow("zero is a code") << false << QByteArray(4, '\0') << QStringList{"0", "0", "0", "0"}
                                        << QString();
        QTest::newRow("not set") << false << QByteArray::fromHex("ffffffff") << NoCode
                                 << "The product code is not set";
        // Its short status answer ends before byte 74: the zeros there were never read.
        QTest::newRow("32-device master") << true << QByteArray(4, '\0') << NoCode
                                          << "This master's status record holds no product code";
    }
    void masterCodeFromItsRecord()
    {
        QFETCH(bool, shortRecord);
        QFETCH(QByteArray, bytes74);
        QFETCH(QStringList, shown);
        QFETCH(QString, infoText);
        // hubro32Record is the short status record, which ends before byte 74.
        hubroInfo_t record = shortRecord ? hubro32Record() : healthyRecord();
        // The four bytes at offset 74 of the record hold the master's code.
        std::memcpy(record.reserved74, bytes74.constData(), 4);
        HubroItem master(record, false);
        Answering link(&master, QByteArray::fromHex("7701020304"));

        // The master is both the item and the master; its code comes from the record, not from a
        // request.
        std::unique_ptr<ProductCode> window(new ProductCode(&master, &master));
        QTRY_COMPARE(info(window.get()), infoText);
        QTRY_COMPARE(fields(window.get()), shown);
        QCOMPARE(fieldsEnabled(window.get()), shown != NoCode);
        // With 05 06 07 08 the code is 0x08070605, which shows as 8, 7, 6, 5; with the short
        // record the zeros are still returned here, though the window does not show them.
        QCOMPARE(ProductCode::masterProductCode(&master), qFromLittleEndian<quint32>(bytes74.constData()));
        // A master is never asked: the code comes from the record.
        QVERIFY(link.requests.isEmpty());
    }

    // The four fields read alike, in the program's font.
    void oneFontForTheFields()
    {
        const QFont before = QApplication::font();
        QFont small = before;
        // A 9-point application font that differs from the default, so the check shows the fields
        // follow it.
        small.setPointSize(9);
        QApplication::setFont(small);
        // Restores the application font even when a QCOMPARE returns early.
        const auto restore = qScopeGuard([before] { QApplication::setFont(before); });
        DeviceItem device(radioDevice(4), false);
        ProductCode window(&device, nullptr);
        // The window lives on the stack, so it must not delete itself if it is closed.
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        for (const char *name : {"leClass", "leType", "leExecution", "leLitera"})
            QCOMPARE(window.findChild<QLineEdit *>(QLatin1String(name))->font().pointSize(), 9);
    }
};

QTEST_MAIN(ProductCodeTest)
#include "tst_productcode.moc"
