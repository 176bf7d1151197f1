// A device memory read or write answers in the status feed, one line
// replaced as the job goes on: the device asked, what it answers while the
// data are not there yet, then what became of each device, or why the
// command was not taken. The log keeps its lines. A real manager on a
// scripted link, with short pings and write time-outs.
#include "deviceeeprommanager.h"
#include "deviceitem.h"
#include "eepromreadwindow.h"
#include "masterbench.h"
#include "messagecapture.h"
#include "statusfeed.h"
#include "testsupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>

#include <memory>

namespace {

const QString Denied = QStringLiteral("access denied: log in with the master's password");

// Answers to the requests and pings of one device, in order; once used up,
// the standing answer.
struct Script
{
    QList<QByteArray> answers;
    QByteArray standing; // empty: no answer
};

QByteArray eepromData(quint8 device)
{
    return bytesOf({PT_DEVICE_EEPROM_RECEIVED, device, 0x7A, 0x00, 0x00, 0x61, 0x01, 0x02, 0x03});
}
QByteArray typed(quint8 type, quint8 device)
{
    return bytesOf({type, device});
}

const QString ReadHeader = QStringLiteral("Read device EEPROM at 0x007A, length 4: ");
const QString WriteHeader = QStringLiteral("Write to device EEPROM at 0x0010, length 1: ");

// A manager on a scripted link; devices numbered 3, 5 and 7 (Wireloop 13, 15, 17).
struct Rig
{
    Rig()
    {
        for (quint8 number : {3, 5, 7}) {
            deviceInfo_t info;
            info.radioAddress = number;
            info.wireloopAddress = quint8(number + 10);
            info.deviceType = 4;
            info.linkState = 2;
            devices << new DeviceItem(info, false);
        }
        manager.run().setPingInterval(5);
        QObject::connect(StatusFeed::instance(), &StatusFeed::told, &manager,
                         [this](const QString &text, bool failed) { told << qMakePair(text, failed); });
        for (quint8 type : {PT_DEVICE_EEPROM_READ_REQ, PT_DEVICE_EEPROM_READ_PING, PT_DEVICE_EEPROM_WRITE_REQ})
            link.scriptReplies(type, [this](const QByteArray &request) -> QList<QByteArray> {
                Script &script = scripts[quint8(request.at(1))];
                const QByteArray answer = script.answers.isEmpty() ? script.standing : script.answers.takeFirst();
                return answer.isEmpty() ? QList<QByteArray>{} : QList<QByteArray>{answer};
            });
    }
    ~Rig()
    {
        manager.run().stop();
        qDeleteAll(devices);
    }

    DeviceItem *device(quint8 number) const
    {
        for (DeviceItem *item : devices)
            if (item->deviceId() == number)
                return item;
        return nullptr;
    }
    QString name(quint8 number) const { return device(number)->shownName(); }

    // Reads 4 bytes at 0x7A.
    void read(const QList<DeviceItem *> &list)
    {
        dialogs.then([](QDialog *dialog) {
            dialog->findChild<QComboBox *>(QStringLiteral("cbAddress"))->setCurrentText(QStringLiteral("0x7A"));
            dialog->findChild<QSpinBox *>(QStringLiteral("sbLength"))->setValue(4);
            return int(QDialog::Accepted);
        });
        manager.read(list);
    }
    // Writes 0xAB at 0x10, once the question is answered Yes.
    void write(const QList<DeviceItem *> &list)
    {
        dialogs.then([](QDialog *dialog) {
            dialog->findChild<QLineEdit *>(QStringLiteral("leMemoryAddress"))->setText(QStringLiteral("10"));
            dialog->findChild<QLineEdit *>(QStringLiteral("leData"))->setText(QStringLiteral("AB"));
            return int(QDialog::Accepted);
        });
        manager.write(list);
    }

    QStringList texts() const
    {
        QStringList list;
        for (const auto &line : told)
            list << line.first;
        return list;
    }
    // Those of the job, without the question before a write.
    QStringList jobTexts() const
    {
        QStringList list;
        for (const QString &text : texts())
            if (text.startsWith(ReadHeader) || text.startsWith(WriteHeader))
                list << text;
        return list;
    }
    // "{3}" and the like: the device's name.
    QString named(QString text) const
    {
        for (quint8 number : {3, 5, 7})
            if (device(number))
                text.replace(QStringLiteral("{%1}").arg(number), name(number));
        return text;
    }
    QStringList named(const QStringList &texts) const
    {
        QStringList list;
        for (const QString &text : texts)
            list << named(text);
        return list;
    }
    bool hasLine(const QString &text) const { return texts().contains(named(text)); }

    MessageCapture log; // first: the manager's last lines are caught too
    QList<QPair<QString, bool>> told;
    QList<DeviceItem *> devices;
    DeviceEepromManager manager;
    ScriptedLink link{manager};
    QHash<quint8, Script> scripts;
    DialogScript dialogs;
    MessageBoxRecorder boxes; // the write's question: Yes
};


QString asking(int request)
{
    return ReadHeader + QStringLiteral("asking {3} (request %1 of 3)...").arg(request);
}
QString askingAgain(int request)
{
    return ReadHeader + QStringLiteral("asking {3} again (request %1 of 3)...").arg(request);
}
QString took(int request)
{
    return ReadHeader + QStringLiteral("{3} took the request, no data yet (request %1 of 3)...").arg(request);
}
QString busy(int request)
{
    return ReadHeader + QStringLiteral("{3} is busy, waiting for its data (request %1 of 3)...").arg(request);
}
const QString ReadDone = ReadHeader + QStringLiteral("read from {3}; see the log and the Device EEPROM window");

} // namespace

class EepromAnswersTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        initTestResources();
        registerPacketMetaTypes();
    }
    void cleanup()
    {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (qobject_cast<EepromReadWindow *>(widget))
                widget->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Device 3 answers as the row says: the line says that the read began,
    // what the device answers while its data are not there, then that it was
    // read or why not, each state once, in order. The log keeps its lines.
    void readOfOneDevice_data()
    {
        QTest::addColumn<QList<QByteArray>>("answers");
        QTest::addColumn<QByteArray>("standing");
        QTest::addColumn<QStringList>("lines"); // every line told, in order
        QTest::addColumn<bool>("failed");
        QTest::addColumn<QStringList>("logged"); // among the log lines

        const QByteArray ack = typed(PT_DEVICE_EEPROM_READ_ACK, 3);
        const QByteArray busyAnswer = typed(PT_DEVICE_EEPROM_READ_BUSY, 3);
        const QStringList received{"Eeprom read started", "EEPROM received",
                                   "Reading from EEPROM device Wireloop: 13. Addr: 0x7a. EEPROM data: 61010203"};
        const QStringList failedRead{"Read EEPROM timeout", "Failed to read EEPROM from device #3",
                                     "EEPROM read finished"};

        QTest::newRow("data at the first ping")
            << QList<QByteArray>{ack} << eepromData(3) << QStringList{asking(1), took(1), ReadDone} << false
            << received;
        QTest::newRow("busy, then the data")
            << QList<QByteArray>{ack, busyAnswer, busyAnswer} << eepromData(3)
            << QStringList{asking(1), took(1), busy(1), ReadDone} << false << received;
        QTest::newRow("busy to the end")
            << QList<QByteArray>{} << busyAnswer
            << QStringList{asking(1), busy(1), askingAgain(2), busy(2), askingAgain(3), busy(3),
                           ReadHeader + "not read from {3} (the device stayed busy through 3 requests)"}
            << true << failedRead;
        QTest::newRow("taken, no data")
            << QList<QByteArray>{} << ack
            << QStringList{asking(1), took(1), askingAgain(2), took(2), askingAgain(3), took(3),
                           ReadHeader + "not read from {3} (no data came within 3 requests)"}
            << true << failedRead;
        QTest::newRow("no answer")
            << QList<QByteArray>{} << QByteArray()
            << QStringList{asking(1), askingAgain(2), askingAgain(3),
                           ReadHeader + "not read from {3} (no answer within 3 requests)"}
            << true << failedRead;
        // Asked again, the master would refuse again: no more requests.
        QTest::newRow("refused by the master")
            << QList<QByteArray>{} << QByteArray(1, char(PT_PASSWORD_ACCESS_DENIED))
            << QStringList{asking(1), ReadHeader + "refused by the master for {3} (" + Denied + ")"} << true
            << QStringList{"Failed to read EEPROM from device #3", "EEPROM read finished"};
        // Another device's answer is asked again, no failure.
        QTest::newRow("another device's answer, then its own")
            << QList<QByteArray>{ack, eepromData(5), ack} << eepromData(3)
            << QStringList{asking(1), took(1),
                           ReadHeader + "another device answered; asking {3} again (request 2 of 3)...", took(2),
                           ReadDone}
            << false
            << QStringList{"Requested address do not match with received address. Restarting request.",
                           "Reading from EEPROM device Wireloop: . Addr: 0x7a. EEPROM data: 61010203"};
    }
    void readOfOneDevice()
    {
        QFETCH(QList<QByteArray>, answers);
        QFETCH(QByteArray, standing);
        QFETCH(QStringList, lines);
        QFETCH(bool, failed);
        QFETCH(QStringList, logged);
        Rig rig;
        rig.scripts[3] = Script{answers, standing};
        rig.read({rig.device(3)});
        QVERIFY(rig.manager.isBusy());
        QTRY_VERIFY_WITH_TIMEOUT(!rig.manager.isBusy(), 10000);

        QCOMPARE(rig.texts(), rig.named(lines));
        QCOMPARE(rig.told.last().second, failed);
        for (const QString &line : logged)
            QVERIFY2(rig.log.count(line) > 0, qPrintable(line));
        if (failed)
            QCOMPARE(rig.log.count(QStringLiteral("Failed to read EEPROM from device #3")), 1);
        // Refused: asked once, not three times.
        if (standing == QByteArray(1, char(PT_PASSWORD_ACCESS_DENIED)))
            QCOMPARE(rig.link.countOf(PT_DEVICE_EEPROM_READ_REQ), 1);
    }

    // A job of three devices while device 3 is served (it took the request,
    // no ping comes): the device removed, destroyed, one that waits removed,
    // or the master gone. The line says it at once and goes on with the next
    // device; the last line names every device.
    void devicesGoDuringARead_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QStringList>("lines"); // told after the event, in order
        QTest::addColumn<bool>("moreSent");     // requests to 5 and 7 went out

        const QString readFrom = QStringLiteral("read from {5}, {7}; see the log and the Device EEPROM window");
        for (const auto &served : {std::make_pair("removed", "it was removed from the master"),
                                   std::make_pair("destroyed", "it is no longer connected")}) {
            const QString notRead = ReadHeader + QStringLiteral("not read from {3} (%1); ").arg(served.second);
            QTest::addRow("the served device %s", served.first)
                << (served.first == QLatin1String("removed") ? "remove 3" : "destroy 3")
                << QStringList{notRead + "asking {5} (request 1 of 3)...",
                               notRead + "read from {5}; asking {7} (request 1 of 3)...", notRead + readFrom}
                << true;
        }
        // Said at once; 3's data, at its next ping, end its wait.
        const QString removed7 = ReadHeader + "not read from {7} (it was removed from the master); ";
        QTest::newRow("a waiting device removed")
            << "remove 7"
            << QStringList{removed7 + "{3} took the request, no data yet (request 1 of 3)...",
                           removed7 + "read from {3}; asking {5} (request 1 of 3)...",
                           removed7 + "read from {3}, {5}; see the log and the Device EEPROM window"}
            << true;
        QTest::newRow("the master gone")
            << "master gone"
            << QStringList{ReadHeader + "not read from {3}, {5}, {7} (the master is no longer connected)"} << false;
    }
    void devicesGoDuringARead()
    {
        QFETCH(QString, what);
        QFETCH(QStringList, lines);
        QFETCH(bool, moreSent);
        Rig rig;
        rig.manager.run().setPingInterval(60000); // 3 stays served
        rig.scripts[3] = Script{{typed(PT_DEVICE_EEPROM_READ_ACK, 3)}, eepromData(3)};
        rig.scripts[5] = Script{{}, eepromData(5)}; // the data at once
        rig.scripts[7] = Script{{}, eepromData(7)};
        QSignalSpy finished(&rig.manager, &DeviceEepromManager::finished);
        rig.read(rig.devices);
        QTRY_VERIFY(rig.hasLine(took(1)));
        const QStringList expected = rig.named(lines); // named while every device is there
        const int before = rig.told.size();

        if (what == QLatin1String("remove 3") || what == QLatin1String("remove 7")) {
            rig.manager.removeDevice(rig.device(quint8(what.right(1).toInt())));
        } else if (what == QLatin1String("destroy 3")) {
            DeviceItem *gone = rig.device(3);
            rig.devices.removeOne(gone);
            delete gone;
        } else {
            rig.manager.masterGone();
            QVERIFY(!rig.manager.isBusy());
            QCOMPARE(finished.size(), 1);
            QVERIFY(rig.log.count(QStringLiteral("EEPROM read finished")) == 1);
        }
        if (what == QLatin1String("remove 7")) {
            QCOMPARE(rig.texts().mid(before), expected.mid(0, 1));
            rig.manager.readPing();
        }
        QTRY_VERIFY_WITH_TIMEOUT(!rig.manager.isBusy(), 10000);
        QCOMPARE(rig.texts().mid(before), expected);
        QVERIFY(rig.told.last().second);
        const int requests = what == QLatin1String("remove 7") ? 2 : 3;
        QCOMPARE(rig.link.countOf(PT_DEVICE_EEPROM_READ_REQ), moreSent ? requests : 1);
    }

    // A write: sent, then written, refused, unanswered, or cut by the device
    // or the master going; the line says so and the results window keeps its
    // row with the outcome. The log keeps its lines.
    void writeOfOneDevice_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("outcome"); // the last line, after the header
        QTest::addColumn<QString>("row");     // the window's outcome
        QTest::addColumn<QStringList>("logged");

        QTest::newRow("written") << "ack" << "written to {3} (the master confirmed it)"
                                 << "Written: the master confirmed it" << QStringList{"Data sent to 13"};
        QTest::newRow("refused") << "refuse" << QString("refused by the master for {3} (" + Denied + ")")
                                 << QString("Not written: refused by the master (" + Denied + ")")
                                 << QStringList{"EEPROM write to {3}: Not written: refused by the master (" + Denied
                                                + ")"};
        QTest::newRow("no answer") << "silent" << "no answer from the master for {3} (timed out)"
                                   << "Not written: no answer from the master (timed out)"
                                   << QStringList{"No acknowledgement of the EEPROM write from device #3"};
        QTest::newRow("device removed") << "remove" << "not written to {3} (it was removed from the master)"
                                        << "Not written: the device was removed from the master" << QStringList{};
        QTest::newRow("master gone") << "master gone"
                                     << "no answer from the master for {3} (the master is no longer connected)"
                                     << "Not confirmed: the master is no longer connected"
                                     << QStringList{"EEPROM job ended: the master is no longer connected"};
    }
    void writeOfOneDevice()
    {
        QFETCH(QString, what);
        QFETCH(QString, outcome);
        QFETCH(QString, row);
        QFETCH(QStringList, logged);
        Rig rig;
        const bool silent = what == QLatin1String("silent");
        rig.manager.run().setJobTimeout(silent ? 20 : 60000);
        if (what == QLatin1String("ack"))
            rig.scripts[3].standing = typed(PT_DEVICE_EEPROM_WRITE_ACK, 3);
        else if (what == QLatin1String("refuse"))
            rig.scripts[3].standing = QByteArray(1, char(PT_PASSWORD_ACCESS_DENIED));
        rig.write({rig.device(3)});
        const QString sent = rig.named(WriteHeader + "sent to {3}, waiting for the master's answer...");
        QTRY_VERIFY(rig.texts().contains(sent));
        const QString last = rig.named(WriteHeader + outcome); // named while the device is there
        if (what == QLatin1String("remove"))
            rig.manager.removeDevice(rig.device(3));
        else if (what == QLatin1String("master gone"))
            rig.manager.masterGone();
        QTRY_VERIFY_WITH_TIMEOUT(!rig.manager.isBusy(), 10000);

        QCOMPARE(rig.jobTexts(), (QStringList{sent, last}));
        // The question was asked (Yes), in its box alone: not in the feed.
        QCOMPARE(rig.boxes.count(), 1);
        QCOMPARE(rig.texts().size(), 2);
        QCOMPARE(rig.told.last().second, what != QLatin1String("ack"));
        QTableWidget *table = rig.manager.resultsWindow()->table();
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(table->item(0, EepromReadWindow::DecodedColumn)->text(), row);
        QCOMPARE(rig.log.count(QStringLiteral("Writing to EEPROM dev Wireloop: 13. Addr: 0x10. EEPROM data: ab")), 1);
        for (const QString &line : logged)
            QVERIFY2(rig.log.count(rig.named(line)) == 1, qPrintable(line));
    }

    // A write of three devices: each sent in turn, and one line at the end
    // that groups them by outcome.
    void writeOfThreeDevices()
    {
        Rig rig;
        rig.manager.run().setJobTimeout(60000);
        rig.scripts[3].standing = typed(PT_DEVICE_EEPROM_WRITE_ACK, 3);
        rig.scripts[5].standing = QByteArray(1, char(PT_PASSWORD_ACCESS_DENIED));
        rig.scripts[7].standing = typed(PT_DEVICE_EEPROM_WRITE_ACK, 7);
        rig.write(rig.devices);
        QTRY_VERIFY_WITH_TIMEOUT(rig.manager.resultsWindow() && !rig.manager.isBusy(), 10000);
        QCOMPARE(rig.jobTexts(),
                 rig.named(QStringList{
                     WriteHeader + "sent to {3}, waiting for the master's answer...",
                     WriteHeader + "written to {3} (the master confirmed it); sent to {5}, waiting for the master's "
                                   "answer...",
                     WriteHeader + "written to {3} (the master confirmed it); refused by the master for {5} (" + Denied
                         + "); sent to {7}, waiting for the master's answer...",
                     WriteHeader + "written to {3}, {7} (the master confirmed it); refused by the master for {5} ("
                         + Denied + ")"}));
        QCOMPARE(rig.manager.resultsWindow()->table()->rowCount(), 3);
    }

    // A command while a job runs is not taken, and says so on screen as well
    // as in the log; the job goes on.
    void busyManagerSaysSo_data()
    {
        QTest::addColumn<bool>("running"); // a read runs, else a write
        QTest::addColumn<bool>("reading"); // the command refused
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("logged");
        for (const bool running : {true, false})
            for (const bool reading : {true, false})
                QTest::addRow("%s while %s", reading ? "read" : "write", running ? "reading" : "writing")
                    << running << reading
                    << QStringLiteral("%1: not sent, the memory of {3} is being %2; try again once that has ended")
                           .arg(reading ? "Read device EEPROM" : "Write to device EEPROM",
                                running ? "read" : "written")
                    << (reading ? "EepromManger is busy. Command ignored." : "EepromManager is busy. Command ignored.");
    }
    void busyManagerSaysSo()
    {
        QFETCH(bool, running);
        QFETCH(bool, reading);
        QFETCH(QString, text);
        QFETCH(QString, logged);
        Rig rig;
        rig.manager.run().setPingInterval(60000);
        rig.manager.run().setJobTimeout(60000);
        rig.scripts[3].standing = typed(PT_DEVICE_EEPROM_READ_ACK, 3); // a write is left unanswered
        if (running)
            rig.read({rig.device(3)});
        else
            rig.write({rig.device(3)});
        QTRY_VERIFY(rig.manager.isBusy());
        const int sent = rig.link.sent.size();

        if (reading)
            rig.manager.read({rig.device(5)});
        else
            rig.manager.write({rig.device(5)});
        QCOMPARE(rig.told.value(rig.told.size() - 1), qMakePair(rig.named(text), true));
        QCOMPARE(rig.log.count(logged), 1);
        QCOMPARE(rig.dialogs.records().size(), 1); // no dialog for the command refused
        QCOMPARE(rig.link.sent.size(), sent);
        QCOMPARE(rig.manager.queue(), QList<DeviceItem *>{rig.device(3)});
    }
};

QTEST_MAIN(EepromAnswersTest)
#include "tst_eepromanswers.moc"
