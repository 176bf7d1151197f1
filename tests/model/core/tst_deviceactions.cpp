/*
 * Drives DeviceItem actions against a simulated master. Each test records the packets the item
 * emits on sendPacket, together with their reply callbacks, and feeds replies by calling those
 * callbacks. It then checks the returned bool, the item's signals and address fields, the texts
 * sent to StatusFeed and the message boxes. Packets that go through the process-wide
 * SendDataManager queue are recorded once for the whole run into queued, which init empties before
 * each test. Dialogs are answered by DialogScript steps, message boxes are caught by
 * MessageBoxRecorder, and the RSSI plot action goes through ActionOpeners.
 */
#include "devicetestdata.h"

#include "actionopeners.h"
#include "clonewireloopdialog.h"
#include "commandreport.h"
#include "deviceitem.h"
#include "sendcustomdatadialog.h"
#include "senddatamanager.h"
#include "statusfeed.h"
#include "testsupport.h"
#include "togglezonestatedialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QtTest>

namespace {
// Holds one emitted packet and the callback the item handed along with it. Calling cb with a
// Packet plays the master's answer, and its bool result is what several tests compare.
struct Sent
{
    QByteArray data;
    ResponseCb cb;
};

// Records what an object sends through its sendPacket signal.
template <class Sender>
QMetaObject::Connection recordPackets(Sender *sender, QObject *context, QList<Sent> *sent)
{
    // The lambda keeps only the list pointer, so the list must stay alive while the sender can
    // still emit. Qt drops the connection when either the sender or the context object is
    // destroyed.
    return QObject::connect(sender, &Sender::sendPacket, context,
                            [sent](const QByteArray &data, const ResponseCb &cb) { sent->append(Sent{data, cb}); });
}
} // namespace

class DeviceActionsTest : public QObject
{
    Q_OBJECT

    QList<Sent> queued; // what the process-wide command queue sends
    QMetaObject::Connection queueConnection;

private slots:
    void initTestCase()
    {
        initTestResources();
        registerDeviceModelNames();
        DeviceItem::setTimings(10, 20);
        // The shared queue is recorded once for the whole run; init empties queued so each test
        // sees only its own packets.
        queueConnection = recordPackets(SendDataManager::instance(), this, &queued);
    }
    void init()
    {
        queued.clear();
    }

    // The last request byte is the address (18 is 12, 127 is 7f, 200 is c8). The first byte is 07
    // on Wireloop and 1a on the Kastrel bus. With state f01c, the item refuses 125 but still sends
    // 124 on Wireloop, and refuses 254 on the Kastrel bus. Type 40 sends 125 with the same state.
    // Zero sends nothing and shows no box.
    void changeAddress_data()
    {
        QTest::addColumn<bool>("kastrel");
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("state");
        QTest::addColumn<int>("address");
        QTest::addColumn<QByteArray>("request"); // empty: nothing sent
        QTest::addColumn<bool>("refused");
        QTest::newRow("wireloop") << false << 4 << QByteArray() << 18 << hexBytes("070512") << false;
        QTest::newRow("last address") << false << 4 << QByteArray() << 127 << hexBytes("07057f") << false;
        QTest::newRow("zero sends nothing") << false << 4 << QByteArray() << 0 << QByteArray() << false;
        QTest::newRow("extra addresses past 127") << false << 4 << hexBytes("f01c") << 125 << QByteArray() << true;
        QTest::newRow("extra addresses up to 127") << false << 4 << hexBytes("f01c") << 124 << hexBytes("07057c")
                                                   << false;
        QTest::newRow("a master is not checked") << false << 40 << hexBytes("f01c") << 125 << hexBytes("07057d")
                                                 << false;
        QTest::newRow("kastrel") << true << 4 << QByteArray() << 200 << hexBytes("1a05c8") << false;
        QTest::newRow("kastrel past 255") << true << 4 << hexBytes("f01c") << 254 << QByteArray() << true;
    }
    // setData with EditRole is the path an edit in the list takes. A sent request must come with
    // exactly one wireloopAddressChanged carrying 5 and the new address, on either bus. A refusal
    // sends nothing and shows one warning.
    void changeAddress()
    {
        QFETCH(bool, kastrel);
        QFETCH(int, type);
        QFETCH(QByteArray, state);
        QFETCH(int, address);
        QFETCH(QByteArray, request);
        QFETCH(bool, refused);

        const deviceInfo_t info = makeInfo(type);
        DeviceItem item(info, kastrel);
        item.updateState(info, state);
        MessageBoxRecorder boxes;
        QList<Sent> sent;
        recordPackets(&item, this, &sent);
        QSignalSpy changed(&item, &DeviceItem::wireloopAddressChanged);

        item.setData(address, Qt::EditRole);
        QCOMPARE(sent.size(), request.isEmpty() ? 0 : 1);
        if (!request.isEmpty()) {
            QCOMPARE(sent[0].data, request);
            QCOMPARE(changed.count(), 1);
            QCOMPARE(changed.at(0).at(0).toInt(), 5);
            QCOMPARE(changed.at(0).at(1).toInt(), address);
        }
        QCOMPARE(boxes.count(), refused ? 1 : 0);
        if (refused) {
            QCOMPARE(boxes.last().text, QStringLiteral("Wireloop address changing canceled"));
            QCOMPARE(boxes.last().title, QStringLiteral("Wireloop address changing"));
            QCOMPARE(boxes.last().kind, UiSeams::MessageBoxRequest::Warning);
            QVERIFY(!boxes.last().modal); // a notice: the edit does not wait
        }
    }

    // The item starts at wired address 10 on Wireloop and 40 on the Kastrel bus, and asks for 42
    // (2a). An ack with a trailing check byte still counts. "0805" without the address keeps 10
    // and returns false, yet the text reports acceptance. Busy and failed replies return true and
    // add a non-modal box. Access denied and unknown codes return false without a box. In Kastrel
    // mode the single byte 1d is enough for a failure, and the Wireloop ack 08 is also taken.
    void addressReplies_data()
    {
        QTest::addColumn<bool>("kastrel");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("address"); // the wired address afterwards
        QTest::addColumn<QString>("box"); // non-modal box text, empty: none
        QTest::addColumn<QString>("answer"); // on screen, after "Change address: "; %1 the device
        const QString accepted = QStringLiteral("accepted by the master for %1");
        const QString busy = QStringLiteral("refused by the master for %1 (the master is busy)");
        const QString failed = QStringLiteral("refused by the master for %1 (the master could not change it)");
        const QString waiting = QStringLiteral("sent to %1, waiting for the master's answer...");
        QTest::newRow("ack") << false << hexBytes("08052a") << true << 42 << QString() << accepted;
        QTest::newRow("ack with the check byte") << false << hexBytes("08052a9c") << true << 42 << QString() << accepted;
        QTest::newRow("short ack") << false << hexBytes("0805") << false << 10 << QString() << accepted;
        QTest::newRow("empty reply") << false << QByteArray() << false << 10 << QString() << waiting;
        QTest::newRow("busy") << false << hexBytes("0905") << true << 10 << "Failed to change device address" << busy;
        QTest::newRow("failed") << false << hexBytes("0a05") << true << 10 << "Failed to change device address"
                                << failed;
        QTest::newRow("access denied") << false << hexBytes("e3") << false << 10 << QString()
                                             << "refused by the master for %1 (access denied: log in with the "
                                                "master's password)";
        QTest::newRow("kastrel ack") << true << hexBytes("1b052a") << true << 42 << QString() << accepted;
        QTest::newRow("kastrel busy") << true << hexBytes("1c05") << true << 40 << "Failed to change kastrel address"
                                      << busy;
        QTest::newRow("kastrel failed") << true << hexBytes("1d") << true << 40 << "Failed to change kastrel address"
                                        << failed;
        QTest::newRow("kastrel, the other bus's ack") << true << hexBytes("08052a") << true << 42 << QString()
                                                      << accepted;
        QTest::newRow("other") << false << hexBytes("6b05") << false << 10 << QString() << waiting;
    }
    // Checks, for one reply: the callback's result, the last StatusFeed text naming the device as
    // shown plus " (new address 42)", and the wired address. addressChanged must fire only when
    // the address became 42. In Kastrel mode the accepted address goes to kastrelAddress, while
    // address() keeps 10.
    void addressReplies()
    {
        QFETCH(bool, kastrel);
        QFETCH(QByteArray, reply);
        QFETCH(bool, result);
        QFETCH(int, address);
        QFETCH(QString, box);
        QFETCH(QString, answer);

        DeviceItem item(makeInfo(4), kastrel);
        MessageBoxRecorder boxes;
        QList<Sent> sent;
        recordPackets(&item, this, &sent);
        QSignalSpy changed(&item, &DeviceItem::addressChanged);
        QSignalSpy shown(StatusFeed::instance(), &StatusFeed::told);
        const QString device = item.shownName() + QStringLiteral(" (new address 42)");
        item.changeAddress(42);
        QCOMPARE(sent.size(), 1);

        Packet packet;
        packet.data = reply;
        QCOMPARE(sent[0].cb(packet), result);
        // The last text on screen: the answer, or still the wait for it.
        QVERIFY(!shown.isEmpty());
        QCOMPARE(shown.last().at(0).toString(), QStringLiteral("Change address: ") + answer.arg(device));
        QCOMPARE(int(item.wiredAddress()), address);
        QCOMPARE(changed.count(), address == 42 ? 1 : 0);
        if (kastrel && address == 42) {
            QCOMPARE(item.kastrelAddress(), quint8(42));
            QCOMPARE(item.address(), quint8(10)); // byte 9 untouched
        }
        QCOMPARE(boxes.count(), box.isEmpty() ? 0 : 1);
        if (!box.isEmpty()) {
            QCOMPARE(boxes.last().text, box);
            QVERIFY(!boxes.last().modal);
        }
    }

    // Two address changes of one device in flight (to 42, then to 43),
    // answered in the order given ("1:" the first change's answer, "2:" the
    // second's): an answer counts only while it is the device's latest, so a
    // refusal of the first tells nothing once the second was asked for, and
    // the address ends as the latest change the master accepted.
    void answersOfEarlierAddressChanges_data()
    {
        QTest::addColumn<bool>("kastrel");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<int>("address");
        QTest::addColumn<QString>("box"); // empty: none
        QTest::newRow("first refused after the second was accepted")
            << false << QStringList{"2:08052b", "1:0a05"} << 43 << QString();
        QTest::newRow("first refused, then the second accepted")
            << false << QStringList{"1:0905", "2:08052b"} << 43 << QString();
        QTest::newRow("first accepted after the second was")
            << false << QStringList{"2:08052b", "1:08052a"} << 43 << QString();
        QTest::newRow("first accepted, then the second") << false << QStringList{"1:08052a", "2:08052b"} << 43
                                                         << QString();
        QTest::newRow("first accepted, the second refused")
            << false << QStringList{"1:08052a", "2:0a05"} << 42 << "Failed to change device address";
        QTest::newRow("second refused, then the first accepted")
            << false << QStringList{"2:0905", "1:08052a"} << 42 << "Failed to change device address";
        QTest::newRow("kastrel, first refused after the second was accepted")
            << true << QStringList{"2:1b052b", "1:1c05"} << 43 << QString();
        // Both changes fail with 1d05, yet only one box appears. The first refusal arrives while
        // the second change is the latest, so only the second one tells, and the address keeps its
        // start of 40.
        QTest::newRow("kastrel, the second refused")
            << true << QStringList{"1:1d05", "2:1d05"} << 40 << "Failed to change kastrel address";
    }
    void answersOfEarlierAddressChanges()
    {
        QFETCH(bool, kastrel);
        QFETCH(QStringList, answers);
        QFETCH(int, address);
        QFETCH(QString, box);

        DeviceItem item(makeInfo(4), kastrel);
        MessageBoxRecorder boxes;
        QList<Sent> sent;
        recordPackets(&item, this, &sent);
        item.changeAddress(42);
        item.changeAddress(43);
        QCOMPARE(sent.size(), 2);
        // Each answer is "n:hex", where n, counted from 1, picks the change whose callback gets
        // the packet. Every callback must return true, even for an answer that no longer counts.
        for (const QString &answer : answers) {
            const int change = answer.section(QLatin1Char(':'), 0, 0).toInt();
            QVERIFY(sent[change - 1].cb(packetOf(answer.section(QLatin1Char(':'), 1).toLatin1().constData())));
        }
        QCOMPARE(int(item.wiredAddress()), address);
        QCOMPARE(boxes.count(), box.isEmpty() ? 0 : 1);
        if (!box.isEmpty())
            QCOMPARE(boxes.last().text, box);
    }

    // The recorded callbacks outlive the item. After the delete, both must return false, including
    // the address ack that a living item returns true for.
    void replyAfterTheItemIsGone()
    {
        auto *item = new DeviceItem(makeInfo(4), false);
        QList<Sent> sent;
        recordPackets(item, this, &sent);
        item->changeAddress(42);
        item->requestProductCode();
        delete item;
        QVERIFY(!sent[0].cb(packetOf("08052a")));
        QVERIFY(!sent[1].cb(packetOf("7701020304")));
    }

    // The reset request is 98 05 00. The reply 99 returns true, and a second reply 98 to the same
    // callback returns false. addressReseted fires once. The item then shows the reset as pending,
    // and that state clears by itself; QTRY_VERIFY polls for this up to its default timeout.
    void resetAddress()
    {
        DeviceItem item(makeInfo(4), false);
        QList<Sent> sent;
        recordPackets(&item, this, &sent);
        QSignalSpy reseted(&item, &DeviceItem::addressReseted);
        item.executeAction(DeviceItem::ResetAddressAction);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].data, hexBytes("980500"));
        QVERIFY(sent[0].cb(packetOf("99")));
        QVERIFY(!sent[0].cb(packetOf("98")));
        QCOMPARE(reseted.count(), 1);
        QVERIFY(item.isAddressResetPending());
        QTRY_VERIFY(!item.isAddressResetPending());
    }

    // The code follows the 77 byte as four little-endian bytes, so 01 02 03 04 reads as
    // 0x04030201. With checkByte set, the last byte is left out before counting, so 77 01 02 03 5a
    // has three code bytes and 77 5a has none. Any other first byte, a refusal or an empty answer
    // yields a productCodeUnread text instead of a code.
    void productCode_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("checkByte");
        QTest::addColumn<bool>("emitted");
        QTest::addColumn<uint>("code");
        QTest::addColumn<QString>("unread");
        QTest::newRow("little-endian") << hexBytes("7701020304") << false << true << 0x04030201u << QString();
        QTest::newRow("with the check byte") << hexBytes("77ffffffff5a") << true << true << 0xFFFFFFFFu << QString();
        QTest::newRow("short") << hexBytes("77010203") << false << false << 0u
                               << "The device's answer holds only 3 of the code's 4 bytes";
        QTest::newRow("short, the check byte after it") << hexBytes("770102035a") << true << false << 0u
                                                        << "The device's answer holds only 3 of the code's 4 bytes";
        QTest::newRow("no data") << hexBytes("775a") << true << false << 0u
                                 << "The device's answer holds no product code";
        QTest::newRow("other type") << hexBytes("7801020304") << false << false << 0u
                                    << "The master answered with PT_SET_QNT_ACTIVE_ZONE instead of the product code";
        QTest::newRow("refused") << hexBytes("e35a") << true << false << 0u
                                 << "The master refused the request: access denied: log in with the master's password";
        QTest::newRow("empty") << QByteArray() << false << false << 0u << "The master's answer was empty";
    }
    // The request is 76 05 whatever the checkByte flag. The callback returns false in every row,
    // and exactly one of productCodeReceived and productCodeUnread fires.
    void productCode()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, checkByte);
        QFETCH(bool, emitted);
        QFETCH(uint, code);
        QFETCH(QString, unread);
        DeviceItem item(makeInfo(4), false);
        QList<Sent> sent;
        recordPackets(&item, this, &sent);
        QSignalSpy received(&item, &DeviceItem::productCodeReceived);
        QSignalSpy unreadSpy(&item, &DeviceItem::productCodeUnread);
        item.requestProductCode(checkByte);
        QCOMPARE(sent[0].data, hexBytes("7605"));
        Packet packet;
        packet.data = reply;
        QVERIFY(!sent[0].cb(packet));
        QCOMPARE(received.count(), emitted ? 1 : 0);
        if (emitted)
            QCOMPARE(received.at(0).at(0).value<uint32_t>(), code);
        QCOMPARE(unreadSpy.count(), emitted ? 0 : 1);
        if (!emitted)
            QCOMPARE(unreadSpy.at(0).at(0).toString(), unread);
    }

    // The dialog's two combo indexes become the last two bytes of 6a 05 00 01 zone state. Zone 3
    // on gives 03 01, and the offered indexes give 00 00. Rejecting the dialog sends nothing.
    void toggleZoneState_data()
    {
        QTest::addColumn<int>("zone");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("result");
        QTest::addColumn<QByteArray>("packet");
        QTest::newRow("as offered") << 0 << 0 << int(QDialog::Accepted) << hexBytes("6a0500010000");
        QTest::newRow("zone 3 on") << 3 << 1 << int(QDialog::Accepted) << hexBytes("6a0500010301");
        QTest::newRow("cancelled") << 3 << 1 << int(QDialog::Rejected) << QByteArray();
    }
    // This packet goes through the SendDataManager queue, not the item's own sendPacket, so it is
    // checked in queued. The step rejects any other dialog, and exactly one dialog must be shown.
    // Feeding 6b afterwards plays an answer whose result is not checked.
    void toggleZoneState()
    {
        QFETCH(int, zone);
        QFETCH(int, state);
        QFETCH(int, result);
        QFETCH(QByteArray, packet);
        DeviceItem item(makeInfo(4), false);
        DialogScript script;
        script.then([&](QDialog *dialog) {
            if (!qobject_cast<ToggleZoneStateDialog *>(dialog))
                return int(QDialog::Rejected);
            dialog->findChild<QComboBox *>(QStringLiteral("cbZoneNum"))->setCurrentIndex(zone);
            dialog->findChild<QComboBox *>(QStringLiteral("cbState"))->setCurrentIndex(state);
            return result;
        });
        item.executeAction(DeviceItem::ToggleZoneStateAction);
        QCOMPARE(script.records().size(), 1);
        QCOMPARE(queued.size(), packet.isEmpty() ? 0 : 1);
        if (!packet.isEmpty()) {
            QCOMPARE(queued[0].data, packet);
            queued[0].cb(packetOf("6b"));
        }
    }

    // The typed text "00:05 02-02 1234" reaches the queue as 00 05 02 02 12 34 after 6a 05. The
    // digits keep their order, and the colon, dash and space add no bytes.
    void customData()
    {
        DeviceItem item(makeInfo(4), false);
        DialogScript script;
        script.then([](QDialog *dialog) {
            dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit"))->setText(QStringLiteral("00:05 02-02 1234"));
            return int(QDialog::Accepted);
        });
        item.executeAction(DeviceItem::SendCustomDataAction);
        QCOMPARE(queued.size(), 1);
        QCOMPARE(queued[0].data, hexBytes("6a05 000502021234"));
        queued[0].cb(packetOf("6b"));
    }

    // f6 fires updated and addressReseted once each. f7 and unknown codes fire neither and show a
    // box, though only f7 returns true.
    void cloneWireloop_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("reseted");
        QTest::newRow("ack") << hexBytes("f6") << true << QString() << true;
        QTest::newRow("error") << hexBytes("f7") << true << "Wireloop clone error" << false;
        QTest::newRow("other") << hexBytes("6b") << false << "Comand CLONE_DEV not handled" << false;
    }
    // The device sits at Wireloop address 20, so the spin box offers at most 126 - 20 = 106. The
    // chosen 17 becomes the last request byte: 11 in f5 05 11. Both error boxes share one title
    // and are non-modal.
    void cloneWireloop()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, result);
        QFETCH(QString, box);
        QFETCH(bool, reseted);
        DeviceItem item(makeInfo(4, 20), false);
        QList<Sent> sent;
        recordPackets(&item, this, &sent);
        MessageBoxRecorder boxes;
        DialogScript script;
        int offeredMaximum = 0;
        script.then([&offeredMaximum](QDialog *dialog) {
            auto *clone = qobject_cast<CloneWireloopDialog *>(dialog);
            if (!clone)
                return int(QDialog::Rejected);
            auto *spin = dialog->findChild<QSpinBox *>(QStringLiteral("sbCloneNumber"));
            offeredMaximum = spin->maximum();
            spin->setValue(17);
            return int(QDialog::Accepted);
        });
        QSignalSpy updated(&item, &DeviceItem::updated);
        QSignalSpy reset(&item, &DeviceItem::addressReseted);
        item.executeAction(DeviceItem::CloneWireloopAction);
        QCOMPARE(offeredMaximum, 126 - 20); // built with the Wireloop address
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].data, hexBytes("f50511"));

        Packet packet;
        packet.data = reply;
        QCOMPARE(sent[0].cb(packet), result);
        QCOMPARE(updated.count(), reseted ? 1 : 0);
        QCOMPARE(reset.count(), reseted ? 1 : 0);
        QCOMPARE(boxes.count(), box.isEmpty() ? 0 : 1);
        if (!box.isEmpty()) {
            QCOMPARE(boxes.last().text, box);
            QCOMPARE(boxes.last().title, QStringLiteral("Wireloop clone error"));
            QVERIFY(!boxes.last().modal); // told from the reply without waiting
        }
    }

    void nothingSentWhenCancelledOrGone()
    {
        {
            DeviceItem item(makeInfo(4), false);
            QList<Sent> sent;
            recordPackets(&item, this, &sent);
            DialogScript script; // no step: every dialog is rejected
            item.executeAction(DeviceItem::SendCustomDataAction);
            item.executeAction(DeviceItem::CloneWireloopAction);
            QCOMPARE(sent.size(), 0);
        }
        {
            // No room to clone into: the dialog refuses the accept.
            DeviceItem item(makeInfo(4, 100), false);
            QList<Sent> sent;
            recordPackets(&item, this, &sent);
            MessageBoxRecorder boxes;
            DialogScript script;
            script.then([](QDialog *) { return int(QDialog::Accepted); });
            item.executeAction(DeviceItem::CloneWireloopAction);
            QCOMPARE(sent.size(), 0);
        }
        // The item goes away while its dialog is open.
        auto *item = new DeviceItem(makeInfo(4), false);
        DialogScript script;
        // The step deletes the item and still accepts; the accept must then put nothing in the
        // queue.
        script.then([item](QDialog *) {
            delete item;
            return int(QDialog::Accepted);
        });
        item->executeAction(DeviceItem::ToggleZoneStateAction);
        QCOMPARE(queued.size(), 0);
    }

    // The RSSI plot lives above the device model: the action reaches it
    // through the opener registered for it, with the item; without one
    // nothing is shown or sent.
    void rssiPlotGoesThroughItsOpener()
    {
        // ActionOpeners is shared by the whole process, so the test clears it first. It removes
        // its own opener again by registering nullptr, which hasOpener confirms, and the last call
        // then reaches no opener.
        DeviceItem item(makeInfo(4), false);
        QList<Sent> sent;
        recordPackets(&item, this, &sent);
        MessageBoxRecorder boxes;
        DialogScript script;
        ActionOpeners::clear();
        item.executeAction(DeviceItem::PlotRssiAction);
        QCOMPARE(sent.size(), 0);
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(script.records().size(), 0);

        QList<DeviceItem *> opened;
        ActionOpeners::registerOpener(DeviceItem::PlotRssiAction, [&opened](DeviceItem *target) { opened << target; });
        item.executeAction(DeviceItem::PlotRssiAction);
        item.executeAction(DeviceItem::ResetAddressAction); // other actions stay the item's own
        QCOMPARE(opened, QList<DeviceItem *>{&item});
        ActionOpeners::registerOpener(DeviceItem::PlotRssiAction, nullptr);
        QVERIFY(!ActionOpeners::hasOpener(DeviceItem::PlotRssiAction));
        item.executeAction(DeviceItem::PlotRssiAction);
        QCOMPARE(opened.size(), 1);
    }
};

// QTEST_MAIN gives these tests a full application object, which the dialogs and message boxes they
// drive need.
QTEST_MAIN(DeviceActionsTest)
#include "tst_deviceactions.moc"
