// The master firmware upload on a scripted link: each request is answered by
// the test, in order, and the manager's requests and signals are checked.
#include "containerbuilder.h"
#include "firmwareuploadmanager.h"
#include "frame.h"
#include "firmwarereplies.h"
#include "masterbench.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

using Status = QPair<int, unsigned>;


// Builds a parsed container of `lines` records. Record i sits at address 0x100 + i * lineSize and
// holds lineSize − 3 payload bytes, all equal to 'a' + i. With the defaults, container(2) puts
// five 'a' bytes at 0x100 and five 'b' bytes at 0x108, so the tests can tell the lines apart and
// check their order.
pVORL container(int lines, int lineSize = 8)
{
    ContainerBuilder builder;
    for (int i = 0; i < lines; ++i)
        builder.record(recordV1(quint16(0x100 + i * lineSize), QByteArray(lineSize - 3, char('a' + i))));
    return builder.parse();
}

// One step of a conversation: the request the manager must have sent, and the
// master's reply; a step without a request calls startUpload (the master's
// readiness on its own).
struct Step
{
    // Packet type the manager must have sent before this step's reply is given; it is compared
    // with the first byte of the oldest pending request.
    quint8 request;
    QByteArray reply;
};
// When a step's request equals this value, conversation() does not answer anything: it settles,
// checks that nothing is pending and calls startUpload.
const quint8 Ready = 0;

// Plain int copies of the status values, so they fit the int half of Status in the
// brace-initialised expected lists.
constexpr int Erasing = FirmwareUploadTypes::Erasing;
constexpr int CheckingErase = FirmwareUploadTypes::CheckingErase;
constexpr int Writing = FirmwareUploadTypes::Writing;
constexpr int Verifying = FirmwareUploadTypes::Verifying;
constexpr int Finished = FirmwareUploadTypes::Finished;
constexpr int Stopped = FirmwareUploadTypes::Stopped;

} // namespace

// These declarations let the list types serve as QTest data columns and be read back with QFETCH.
Q_DECLARE_METATYPE(QList<Step>)
Q_DECLARE_METATYPE(QList<Status>)
Q_DECLARE_METATYPE(QList<unsigned>)

class FirmwareUploadTest : public QObject
{
    Q_OBJECT

    struct Bench
    {
        // Zero ping intervals send each ping on the next event loop pass, so QTRY loops and
        // settle() see it at once. The long readyWait keeps waiting rows from timing out;
        // waitForReadyTimesOut lowers it on purpose.
        Bench()
        {
            FirmwareTimings t;
            t.uploadPing = 0;
            t.endAckPing = 0;
            t.readyWait = 60000;
            manager.setTimings(t);
        }
        // Answers the oldest request waiting.
        bool reply(const QByteArray &answer)
        {
            // Requests are answered oldest first. The callback's result is returned so tests can
            // check whether the manager took the reply, which is false for a stale or
            // pinged-through one. At least one request must be pending.
            const ScriptedLink::Request request = link.pending.takeFirst();
            return request.cb(link.packet(answer, request.data));
        }
        // The first byte of the oldest request's data is its packet type; the pending list must
        // not be empty.
        quint8 oldestType() const { return quint8(link.pending.constFirst().data.at(0)); }
        QList<Status> statuses() const
        {
            // Turns each recorded uploadStatus emission into a (status, percent) pair, so a whole
            // run compares with the expected list in one QCOMPARE.
            QList<Status> list;
            for (const QList<QVariant> &s : status)
                list << Status(s.at(0).toInt(), s.at(1).toUInt());
            return list;
        }
        QList<unsigned> progresses() const
        {
            QList<unsigned> list;
            for (const QList<QVariant> &p : progress)
                list << p.at(0).toUInt();
            return list;
        }
        // Lets due pings go out.
        static void settle()
        {
            // A fixed number of passes rather than a wait, so a test that settles and then finds
            // nothing pending shows that nothing more was due.
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
        }

        // Declaration order matters here: the manager is built before the link and the spies that
        // take its address, and it is destroyed after them.
        FirmwareUploadManager manager;
        ScriptedLink link{&manager};
        QSignalSpy status{&manager, &FirmwareUploadManager::uploadStatus};
        QSignalSpy progress{&manager, &FirmwareUploadManager::uploadProgress};
        QSignalSpy errors{&manager, &FirmwareUploadManager::uploadError};
        QSignalSpy finished{&manager, &FirmwareUploadManager::uploadFinished};
        QSignalSpy started{&manager, &FirmwareUploadManager::uploadStarted};
    };

private slots:
    // Registers the firmware types carried by the spied signals, so values such as Header and
    // uploadError_t can be read back with value<>().
    void initTestCase() { registerFirmwareMetaTypes(); }

    // Each row gives the number of lines, whether the manager waits for readiness, the scripted
    // steps, and the exact progress and status lists expected. In the last row the expectations
    // pin the edge amounts: the short busy reply yields an Erasing status with no progress, a zero
    // total reads as 100, and an amount of 20 after a total of 10 stays at 0 rather than going
    // below it.
    void conversation_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("waitForReady");
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<QList<unsigned>>("progress");
        QTest::addColumn<QList<Status>>("statuses");

        // Four lines, each acknowledged, then the end request; both of the first two rows upload
        // four lines and share this list.
        const QList<Step> fourLines{{PT_FW_UPLOAD_BODY, plainReply(PT_FW_UPLOAD_BODY_ACK)},
                                    {PT_FW_UPLOAD_BODY, plainReply(PT_FW_UPLOAD_BODY_ACK)},
                                    {PT_FW_UPLOAD_BODY, plainReply(PT_FW_UPLOAD_BODY_ACK)},
                                    {PT_FW_UPLOAD_BODY, plainReply(PT_FW_UPLOAD_BODY_ACK)},
                                    {PT_FW_UPLOAD_END, plainReply(PT_FW_UPLOAD_END_ACK)}};
        // Progress traces back to the busy amounts, with the first amount of a phase taken as its
        // total. Erase 1000, 600, 0 gives 0, then (1000 − 600) / 1000 = 40, then 100; check 50
        // gives 0. Writing reports 0, 25, 50, 75 before each of the four lines and never reports
        // 100 as progress, while the Writing status appears once, at 100.
        QTest::newRow("erase, check, four lines, verify")
            << 4 << false
            << (QList<Step>{{PT_FW_UPLOAD_START, plainReply(PT_FW_UPLOAD_START_ACK)},
                            {PT_FW_UPLOAD_PING, busyReply(PT_FW_ERASE_BUSY, 1000)},
                            {PT_FW_UPLOAD_PING, busyReply(PT_FW_ERASE_BUSY, 600)},
                            {PT_FW_UPLOAD_PING, busyReply(PT_FW_ERASE_BUSY, 0)},
                            {PT_FW_UPLOAD_PING, busyReply(PT_FW_CHECK_ERASE_BUSY, 50)},
                            {PT_FW_UPLOAD_PING, plainReply(PT_FW_UPLOAD_READY)}}
                + fourLines
                + QList<Step>{{PT_FW_UPLOAD_PING, busyReply(PT_FW_VERIFY_BUSY, 10)},
                              {PT_FW_UPLOAD_PING, plainReply(PT_FW_VERIFY_ACK)}})
            << QList<unsigned>{0, 40, 100, 0, 0, 25, 50, 75, 0}
            << QList<Status>{{Erasing, 0},       {Erasing, 40},  {Erasing, 100},  {CheckingErase, 0},
                             {Writing, 100}, {Verifying, 0}, {Finished, 100}};
        // With waitForReady set, no ping goes out after the start acknowledgement. The Ready step
        // stands for the master's readiness, after which the lines go straight out, with no erase
        // or check statuses.
        QTest::newRow("readiness on its own, no ping while waiting")
            << 4 << true
            << (QList<Step>{{PT_FW_UPLOAD_START, plainReply(PT_FW_UPLOAD_START_ACK)}, {Ready, QByteArray()}} + fourLines
                + QList<Step>{{PT_FW_UPLOAD_PING, plainReply(PT_FW_VERIFY_ACK)}})
            << QList<unsigned>{0, 25, 50, 75} << QList<Status>{{Writing, 100}, {Finished, 100}};
        // With an empty container, readiness leads directly to the end request and no progress is
        // reported at all, yet the Writing and Finished statuses still come.
        QTest::newRow("no lines: readiness leads to the end")
            << 0 << false
            << QList<Step>{{PT_FW_UPLOAD_START, plainReply(PT_FW_UPLOAD_START_ACK)},
                           {PT_FW_UPLOAD_PING, plainReply(PT_FW_UPLOAD_READY)},
                           {PT_FW_UPLOAD_END, plainReply(PT_FW_UPLOAD_END_ACK)},
                           {PT_FW_UPLOAD_PING, plainReply(PT_FW_VERIFY_ACK)}}
            << QList<unsigned>{} << QList<Status>{{Writing, 100}, {Finished, 100}};
        // Each of these four replies draws another ping instead of an error; conversation()
        // expects reply() to return false for them.
        QTest::newRow("unlisted replies are pinged through")
            << 0 << false
            << QList<Step>{{PT_FW_UPLOAD_START, plainReply(PT_FW_UPLOAD_START_ACK)},
                           {PT_FW_UPLOAD_PING, plainReply(PT_FW_UPLOAD_TIMEOUT)},
                           {PT_FW_UPLOAD_PING, plainReply(PT_FW_UPLOAD_TASK_EXIST_ERROR)},
                           {PT_FW_UPLOAD_PING, plainReply(PT_FW_UPLOAD_INSUFF_MEM_ERROR)},
                           {PT_FW_UPLOAD_PING, plainReply(PT_UNKNOWN_REQ_ERROR)},
                           {PT_FW_UPLOAD_PING, plainReply(PT_FW_UPLOAD_READY)},
                           {PT_FW_UPLOAD_END, plainReply(PT_FW_UPLOAD_END_ACK)},
                           {PT_FW_UPLOAD_PING, plainReply(PT_FW_VERIFY_ACK)}}
            << QList<unsigned>{} << QList<Status>{{Writing, 100}, {Finished, 100}};
        // More lines than percents: each percent is reported once, as it is reached.
        QList<Step> manyLines{{PT_FW_UPLOAD_START, plainReply(PT_FW_UPLOAD_START_ACK)},
                              {PT_FW_UPLOAD_PING, plainReply(PT_FW_UPLOAD_READY)}};
        for (int i = 0; i < 250; ++i)
            manyLines << Step{PT_FW_UPLOAD_BODY, plainReply(PT_FW_UPLOAD_BODY_ACK)};
        manyLines << Step{PT_FW_UPLOAD_END, plainReply(PT_FW_UPLOAD_END_ACK)}
                  << Step{PT_FW_UPLOAD_PING, plainReply(PT_FW_VERIFY_ACK)};
        QList<unsigned> everyPercent;
        for (unsigned percent = 0; percent < 100; ++percent)
            everyPercent << percent;
        QTest::newRow("250 lines, each percent once") << 250 << false << manyLines << everyPercent
                                                      << QList<Status>{{Writing, 100}, {Finished, 100}};
        // Type, amount and check byte make 6 bytes: a shorter busy reply has no amount.
        QTest::newRow("busy amounts: none, zero total, overshoot")
            << 0 << false
            << QList<Step>{{PT_FW_UPLOAD_START, plainReply(PT_FW_UPLOAD_START_ACK)},
                           {PT_FW_UPLOAD_PING, QByteArray::fromHex("130102")},
                           {PT_FW_UPLOAD_PING, busyReply(PT_FW_CHECK_ERASE_BUSY, 0)},
                           {PT_FW_UPLOAD_PING, busyReply(PT_FW_VERIFY_BUSY, 10)},
                           {PT_FW_UPLOAD_PING, busyReply(PT_FW_VERIFY_BUSY, 20)},
                           {PT_FW_UPLOAD_PING, plainReply(PT_FW_UPLOAD_READY)},
                           {PT_FW_UPLOAD_END, plainReply(PT_FW_UPLOAD_END_ACK)},
                           {PT_FW_UPLOAD_PING, plainReply(PT_FW_VERIFY_ACK)}}
            << QList<unsigned>{100, 0, 0}
            << QList<Status>{{Erasing, 0},    {CheckingErase, 100}, {Verifying, 0},
                             {Verifying, 0},  {Writing, 100},       {Finished, 100}};
    }
    // Drives one row. Each step first waits for exactly one pending request of the expected type,
    // then answers it. Afterwards nothing may be pending, and the signals, the released firmware
    // and the bodies sent must all match.
    void conversation()
    {
        QFETCH(int, lines);
        QFETCH(bool, waitForReady);
        QFETCH(QList<Step>, steps);
        QFETCH(QList<unsigned>, progress);
        QFETCH(QList<Status>, statuses);

        Bench bench;
        bench.manager.setWaitForReady(waitForReady);
        const pVORL firmware = container(lines);
        // upload() must report the start at once; its first request is then checked inside the
        // step loop.
        bench.manager.upload(firmware);
        QCOMPARE(bench.started.size(), 1);
        QVERIFY(bench.manager.isUploading());
        for (int i = 0; i < steps.size(); ++i) {
            const Step &step = steps.at(i);
            // Settling before the check makes sure that a ping which was due would already be
            // pending; startUpload then plays the master's readiness.
            if (step.request == Ready) {
                Bench::settle();
                QVERIFY2(bench.link.pending.isEmpty(), "nothing is sent while waiting for readiness");
                bench.manager.startUpload();
                continue;
            }
            // QTRY is needed because pings leave from the event loop rather than inside reply();
            // the step index in the message names the step that stalled.
            QTRY_VERIFY2(!bench.link.pending.isEmpty(), qPrintable(QStringLiteral("step %1").arg(i)));
            // Only one request may be in flight at any time; a second would mean a line or ping
            // was sent ahead of its answer.
            QCOMPARE(bench.link.pending.size(), 1);
            QCOMPARE(bench.oldestType(), step.request);
            const bool unlisted = QList<quint8>{PT_FW_UPLOAD_TIMEOUT, PT_FW_UPLOAD_TASK_EXIST_ERROR,
                                                PT_FW_UPLOAD_INSUFF_MEM_ERROR, PT_UNKNOWN_REQ_ERROR}
                                      .contains(quint8(step.reply.at(0)));
            // reply() must return false for the pinged-through types and true for every other
            // scripted reply.
            QCOMPARE(bench.reply(step.reply), !unlisted);
        }
        Bench::settle();
        QVERIFY(bench.link.pending.isEmpty());
        QCOMPARE(bench.progresses(), progress);
        QCOMPARE(bench.statuses(), statuses);
        QCOMPARE(bench.finished.size(), 1);
        // uploadFinished carries a Header whose device type must be the container's own.
        QCOMPARE(bench.finished.at(0).at(0).value<Header>().deviceType, firmware->header().deviceType);
        QVERIFY(!bench.manager.isUploading());
        // After success the manager no longer holds the firmware, unlike after a verify error,
        // which keeps it (see errors()).
        QVERIFY(!bench.manager.firmware());
        // The lines went out once each, in order, as read from the file.
        QList<QByteArray> bodies;
        // Dropping the first byte, the packet type, of every body sent must leave the container's
        // lines, once each and in order.
        for (const QByteArray &body : bench.link.sentOfType(PT_FW_UPLOAD_BODY))
            bodies << body.mid(1);
        QCOMPARE(bodies, firmware->lines());
        // The first packet sent is the start request followed by the container's raw header.
        QCOMPARE(bench.link.sent.constFirst(), plainReply(PT_FW_UPLOAD_START) + firmware->rawHeader());
    }

    // A fixed container parsed with countingKey() must produce literal body bytes and a literal
    // serial frame, so any change in parsing, body layout or framing fails here.
    void workedExampleGoesOutFramed()
    {
        Bench bench;
        const pVORL firmware = parseContainer("Device: Zentar-TEST, HW:1.2\nDAACAQUBAgcEAAAAAABMAwAAAPFTZQAAGgI=\n"
                                              "ABAE3q2+7w==\n",
                                              false, countingKey());
        bench.manager.upload(firmware);
        bench.reply(plainReply(PT_FW_UPLOAD_START_ACK));
        // The start acknowledgement makes a ping due; waiting for it lets the readiness reply
        // answer that ping, which sends the single line.
        QTRY_COMPARE(bench.link.pending.size(), 1);
        bench.reply(plainReply(PT_FW_UPLOAD_READY));
        const QByteArray body = bench.link.sent.constLast();
        QCOMPARE(body, QByteArray::fromHex("20001004deadbeef"));
        QCOMPARE(buildSerialFrame(1, body), QByteArray::fromHex("2201092000100" "4deadbeef98"));
    }

    // Each error reply maps to one uploadError_t. `held` marks the only case, a verify error, in
    // which the firmware stays held and the upload still counts as running.
    void errors_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("held");
        QTest::newRow("erase") << plainReply(PT_FW_UPLOAD_ERASE_ERROR) << int(FirmwareUploadManager::EraseError) << false;
        QTest::newRow("check erase") << plainReply(PT_FW_UPLOAD_CHECK_ERASE_ERROR)
                                     << int(FirmwareUploadManager::CheckEraseError) << false;
        QTest::newRow("body") << plainReply(PT_FW_UPLOAD_BODY_ERROR) << int(FirmwareUploadManager::WriteError) << false;
        QTest::newRow("data") << plainReply(PT_FW_UPLOAD_DATA_ERROR) << int(FirmwareUploadManager::DataError) << false;
        QTest::newRow("task create") << plainReply(PT_FW_UPLOAD_TASK_CREATE_ERROR)
                                     << int(FirmwareUploadManager::TaskCreateError) << false;
        QTest::newRow("verify: firmware kept") << plainReply(PT_FW_UPLOAD_VERIFY_ERROR)
                                               << int(FirmwareUploadManager::VerifyError) << true;
    }
    // The error reply answers the first ping after the start acknowledgement. The manager must
    // take it, report exactly one error and send nothing afterwards.
    void errors()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, error);
        QFETCH(bool, held);
        Bench bench;
        bench.manager.upload(container(2));
        QVERIFY(bench.reply(plainReply(PT_FW_UPLOAD_START_ACK)));
        QTRY_COMPARE(bench.link.pending.size(), 1);
        QVERIFY(bench.reply(reply));
        QCOMPARE(bench.errors.size(), 1);
        QCOMPARE(bench.errors.at(0).at(0).value<FirmwareUploadManager::uploadError_t>(), error);
        QCOMPARE(bool(bench.manager.firmware()), held);
        QCOMPARE(bench.manager.isUploading(), held);
        Bench::settle();
        QVERIFY2(bench.link.pending.isEmpty(), "no retry");
    }

    // With waitForReady and a 20 ms readyWait, and no startUpload ever called, the wait runs out
    // within QTRY's default timeout. The manager must then report WriteError, stop uploading but
    // keep the firmware, and have sent no ping.
    void waitForReadyTimesOut()
    {
        Bench bench;
        FirmwareTimings t = bench.manager.timings();
        t.readyWait = 20;
        bench.manager.setTimings(t);
        bench.manager.setWaitForReady(true);
        bench.manager.upload(container(2));
        bench.reply(plainReply(PT_FW_UPLOAD_START_ACK));
        QTRY_COMPARE(bench.errors.size(), 1);
        QCOMPARE(bench.errors.at(0).at(0).value<FirmwareUploadManager::uploadError_t>(),
                 FirmwareUploadManager::WriteError);
        QVERIFY(!bench.manager.isUploading());
        QVERIFY(bench.manager.firmware());
        QVERIFY(bench.link.pending.isEmpty());
    }

    // Without a link (none connected, or gone between two busy replies) the
    // upload ends at once with uploadCut: nothing stays uploading or held, no
    // ping keeps going, and an upload refused before its start is not
    // reported as started.
    void goneLinkEndsTheUpload_data()
    {
        QTest::addColumn<bool>("started");
        QTest::newRow("no link at the start") << false;
        QTest::newRow("gone between busy replies") << true;
    }
    void goneLinkEndsTheUpload()
    {
        QFETCH(bool, started);
        Bench bench;
        QSignalSpy cuts(&bench.manager, &FirmwareUploadManager::uploadCut);
        // Disconnecting sendPacket from the link is what removes the link in this test; hasLink()
        // must then report none.
        const auto unplug = [&bench] {
            QObject::disconnect(&bench.manager, &FirmwareUploadManager::sendPacket, &bench.link, nullptr);
            QVERIFY(!bench.manager.hasLink());
        };
        if (started) {
            bench.manager.upload(container(2));
            bench.reply(plainReply(PT_FW_UPLOAD_START_ACK));
            QTRY_COMPARE(bench.link.pending.size(), 1); // the first ping
            unplug();
            // The busy reply is still accepted, but the ping it calls for has nowhere to go, which
            // must end the upload with uploadCut.
            QVERIFY(bench.reply(busyReply(PT_FW_ERASE_BUSY, 1000)));
        } else {
            unplug();
            bench.manager.upload(container(2));
        }
        // QTRY is used because the cut may come from the event loop rather than from the call
        // itself.
        QTRY_COMPARE(cuts.size(), 1);
        QCOMPARE(bench.started.size(), started ? 1 : 0);
        QVERIFY(!bench.manager.isUploading());
        QVERIFY(!bench.manager.firmware());
        QVERIFY(bench.errors.isEmpty());
        Bench::settle();
        QCOMPARE(cuts.size(), 1);
        // A started upload sent only the start request and the first ping; a refused upload sends
        // nothing.
        QCOMPARE(bench.link.sent.size(), started ? 2 : 0);
    }

    // With an empty container, readiness leads to the end request. A body acknowledgement arriving
    // for it, with no line out, must be taken with a warning and must cause nothing more to be
    // sent.
    void bodyAckWithNothingPending()
    {
        Bench bench;
        bench.manager.upload(container(0));
        bench.reply(plainReply(PT_FW_UPLOAD_START_ACK));
        QTRY_COMPARE(bench.link.pending.size(), 1);
        bench.reply(plainReply(PT_FW_UPLOAD_READY));
        QCOMPARE(bench.oldestType(), quint8(PT_FW_UPLOAD_END));
        // ignoreMessage must come before the reply so the warning is expected; the test also fails
        // if the warning is not logged.
        QTest::ignoreMessage(QtWarningMsg, "Firmware empty!");
        QVERIFY(bench.reply(plainReply(PT_FW_UPLOAD_BODY_ACK)));
        Bench::settle();
        QVERIFY(bench.link.pending.isEmpty());
    }

    // A ping left from a stopped upload, or a reply to one of its requests,
    // must not reach the next upload: a second line in flight drops a line.
    void resetThenUploadLeavesNothingOfTheFirst()
    {
        Bench bench;
        bench.manager.upload(container(3));
        // The start acknowledgement schedules a ping; reset() comes before the event loop sends
        // it.
        bench.reply(plainReply(PT_FW_UPLOAD_START_ACK)); // a ping is now due
        bench.manager.reset();
        QCOMPARE(bench.statuses().constLast(), Status(Stopped, 0));
        QVERIFY(!bench.manager.isUploading());
        const pVORL second = container(3);
        // The second upload sends only its own start request; settling shows that the first
        // upload's due ping never went out.
        bench.manager.upload(second);
        Bench::settle();
        QCOMPARE(bench.link.pending.size(), 1);
        QCOMPARE(bench.link.countOf(PT_FW_UPLOAD_PING), 0);

        // A start of the first upload, answered late, is dropped too.
        bench.manager.reset();
        bench.manager.upload(second);
        QCOMPARE(bench.link.pending.size(), 2);
        // The stale start's answer is refused and, as the settle and the count show, triggers no
        // ping.
        QVERIFY(!bench.reply(plainReply(PT_FW_UPLOAD_START_ACK)));
        Bench::settle();
        QCOMPARE(bench.link.pending.size(), 1);
        QVERIFY(bench.reply(plainReply(PT_FW_UPLOAD_START_ACK)));
        QTRY_COMPARE(bench.link.pending.size(), 1);
        bench.reply(plainReply(PT_FW_UPLOAD_READY));
        // The second upload's lines go out one at a time and in order, each only after the
        // previous acknowledgement, followed by the end request.
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(bench.link.pending.size(), 1);
            QCOMPARE(bench.oldestType(), quint8(PT_FW_UPLOAD_BODY));
            QCOMPARE(bench.link.pending.constFirst().data.mid(1), second->lines().at(i));
            bench.reply(plainReply(PT_FW_UPLOAD_BODY_ACK));
        }
        QCOMPARE(bench.oldestType(), quint8(PT_FW_UPLOAD_END));
    }

    // Readiness starts the writing once: on its own while a ping is due or in
    // flight, and again as a reply, it leaves one line in flight.
    void readinessStartsTheWritingOnce()
    {
        Bench bench;
        const pVORL firmware = container(3);

        // Readiness with no upload running is dropped and sends nothing.
        bench.manager.startUpload(); // no upload: dropped
        QVERIFY(bench.link.sent.isEmpty());

        bench.manager.upload(firmware);
        bench.reply(plainReply(PT_FW_UPLOAD_START_ACK)); // a ping is due
        // Readiness while the first ping is still only due cancels that ping and sends the first
        // line instead.
        bench.manager.startUpload();                // ... and cancelled
        Bench::settle();
        QCOMPARE(bench.link.countOf(PT_FW_UPLOAD_PING), 0);
        QCOMPARE(bench.link.pending.size(), 1);
        QCOMPARE(bench.oldestType(), quint8(PT_FW_UPLOAD_BODY));
        bench.manager.startUpload(); // a second readiness: dropped
        QCOMPARE(bench.link.pending.size(), 1);

        // Readiness on its own while a ping is in flight: the ping's answer is stale.
        bench.link.pending.clear();
        bench.manager.upload(firmware);
        bench.reply(plainReply(PT_FW_UPLOAD_START_ACK));
        QTRY_COMPARE(bench.link.pending.size(), 1);
        QCOMPARE(bench.oldestType(), quint8(PT_FW_UPLOAD_PING));
        // Readiness while a ping is in flight sends the first line at once, which leaves two
        // requests pending.
        bench.manager.startUpload();
        QCOMPARE(bench.link.pending.size(), 2);
        // The in-flight ping's answer now matches nothing current, so even a readiness reply is
        // refused, leaving only the line pending.
        QVERIFY(!bench.reply(plainReply(PT_FW_UPLOAD_READY)));
        QCOMPARE(bench.link.pending.size(), 1);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(bench.link.pending.size(), 1);
            QCOMPARE(bench.link.pending.constFirst().data.mid(1), firmware->lines().at(i));
            bench.reply(plainReply(PT_FW_UPLOAD_BODY_ACK));
            // A readiness after each acknowledgement must not add a second line in flight.
            bench.manager.startUpload(); // never a second line in flight
        }
        QCOMPARE(bench.link.pending.size(), 1);
        QCOMPARE(bench.oldestType(), quint8(PT_FW_UPLOAD_END));
    }

    // A 247-byte line fits the Serial limit of 253 but not the manager's default limit. With the
    // default, the upload is refused synchronously with DataError and nothing is sent; after the
    // limit is raised, the same container starts.
    void lineLongerThanTheLinkCarriesIsRefused()
    {
        Bench bench;
        const pVORL wide = container(2, 247);
        bench.manager.upload(wide);
        QCOMPARE(bench.errors.size(), 1);
        QCOMPARE(bench.errors.at(0).at(0).value<FirmwareUploadManager::uploadError_t>(),
                 FirmwareUploadManager::DataError);
        QVERIFY(bench.link.sent.isEmpty());
        QVERIFY(!bench.manager.isUploading());

        bench.manager.setMaxLineLength(FirmwareUploadManager::maxLineLengthFor(Serial));
        bench.manager.upload(wide);
        QCOMPARE(bench.link.countOf(PT_FW_UPLOAD_START), 1);
        QCOMPARE(FirmwareUploadManager::maxLineLengthFor(Kastrel), 246);
        QCOMPARE(FirmwareUploadManager::maxLineLengthFor(Serial), 253);
        QCOMPARE(FirmwareUploadManager::maxLineLengthFor(Bluetooth), 253);
        // Every limit is one the link frames.
        QVERIFY(!buildKastrelEnvelope(1, 1, QByteArray(1 + 246, 'x')).isEmpty());
        QVERIFY(!buildSerialFrame(1, QByteArray(1 + 253, 'x')).isEmpty());
    }

    // Rows differ in the requested state and in the master's reply. switchedOn counts
    // autoUpdateSwitchOn emissions, and only the confirmed switch-on row expects one.
    void autoUpdateSwitch_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("result");
        QTest::addColumn<bool>("autoUpdateOn");
        QTest::addColumn<int>("switchedOn");
        QTest::newRow("on, confirmed") << true << QByteArray::fromHex("9f01") << true << true << 1;
        QTest::newRow("on, master says off") << true << QByteArray::fromHex("9f00") << true << false << 0;
        QTest::newRow("off") << false << QByteArray::fromHex("9f01") << true << false << 0;
        QTest::newRow("on, other reply") << true << QByteArray::fromHex("ff") << false << true << 0;
    }
    void autoUpdateSwitch()
    {
        QFETCH(bool, on);
        QFETCH(QByteArray, reply);
        QFETCH(bool, result);
        QFETCH(bool, autoUpdateOn);
        QFETCH(int, switchedOn);
        Bench bench;
        QSignalSpy switched(&bench.manager, &FirmwareUploadManager::autoUpdateSwitchOn);
        bench.manager.setAutoUpdate(on);
        // The request is the auto-update type byte followed by 1 for on or 0 for off.
        QCOMPARE(bench.link.pending.constFirst().data, QByteArray(1, char(PT_AUTO_UPDATES_EN)) + char(on ? 1 : 0));
        // Only the rejected reply logs a warning; ignoreMessage makes that warning expected.
        if (!result)
            QTest::ignoreMessage(QtWarningMsg, "Auto update switch on/off error. Packet type: -1");
        QCOMPARE(bench.reply(reply), result);
        // isAutoUpdateOn() must end up on only when the master confirmed it, or when a rejected
        // reply left the requested on state standing.
        QCOMPARE(bench.manager.isAutoUpdateOn(), autoUpdateOn);
        QCOMPARE(switched.size(), switchedOn);
    }
};

// A guiless main is enough: the manager and the link need only an event loop, not widgets.
QTEST_GUILESS_MAIN(FirmwareUploadTest)
#include "tst_firmwareupload.moc"
