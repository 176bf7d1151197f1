// Which unasked packets answer a copy of a request written again: times in, verdicts out.

#include "copyanswers.h"
#include "packet.h"

#include <QtTest>

namespace {
constexpr qint64 Ms = 1000000;
constexpr qint64 Resend = 200; // ms

// One step of a link's traffic, times in ms: a request answered, or a packet
// that comes unasked.
struct Step
{
    bool answer = false;
    uint8_t sequence = 0;
    uint8_t type = PT_HUBRO_INFO_ACK;
    qint64 atMs = 0;         // arrival
    int writes = 1;          // answer: copies written
    qint64 firstWriteMs = 0; // answer: the first copy's write
    qint64 lastWriteMs = 0;  // answer: the last copy's write
    int carries = -1;        // packet: the step whose request it carries; -1: none
};

Step answered(uint8_t sequence, uint8_t type, int writes, qint64 firstWriteMs, qint64 lastWriteMs, qint64 atMs)
{
    Step s;
    s.answer = true;
    s.sequence = sequence;
    s.type = type;
    s.writes = writes;
    s.firstWriteMs = firstWriteMs;
    s.lastWriteMs = lastWriteMs;
    s.atMs = atMs;
    return s;
}

// A request of sequence 0 written `writes` times, `Resend` apart from 0 on,
// answered by PT_HUBRO_INFO_ACK 10 ms after the last write.
Step copied(int writes)
{
    const qint64 last = (writes - 1) * Resend;
    return answered(0, PT_HUBRO_INFO_ACK, writes, 0, last, last + 10);
}

Step packet(uint8_t sequence, uint8_t type, qint64 atMs, int carries)
{
    Step s;
    s.sequence = sequence;
    s.type = type;
    s.atMs = atMs;
    s.carries = carries;
    return s;
}

// The latest arrival of an answer to a copy of `copied(writes)`.
qint64 windowEndMs(int writes)
{
    const Step a = copied(writes);
    return a.lastWriteMs + CopyAnswers::WindowResends * Resend
           + std::min(a.atMs - a.firstWriteMs, CopyAnswers::LatencyResends * Resend);
}

QByteArray requestOf(int step, uint8_t sequence)
{
    return QByteArray::fromHex("22") + char(sequence) + QByteArray::fromHex("0201") + char(step);
}

// Tells `answers` of the request answered at step `index`.
void tell(CopyAnswers &answers, const Step &s, int index)
{
    CopyAnswers::Answer a;
    a.request = requestOf(index, s.sequence);
    a.sequence = s.sequence;
    a.type = s.type;
    a.writes = s.writes;
    a.firstWriteNs = s.firstWriteMs * Ms;
    a.lastWriteNs = s.lastWriteMs * Ms;
    a.arrivalNs = s.atMs * Ms;
    a.resendNs = Resend * Ms;
    answers.answered(a);
}
} // namespace

Q_DECLARE_METATYPE(Step)

class TestCopyAnswers : public QObject
{
    Q_OBJECT

private slots:
    void verdicts_data()
    {
        QTest::addColumn<QVector<Step>>("steps");
        using S = QVector<Step>;
        const uint8_t info = PT_HUBRO_INFO_ACK;
        const uint8_t ack = PT_FW_UPDATE_ACK;
        const qint64 end2 = windowEndMs(2);
        QTest::newRow("written once: nothing answers a copy") << S{copied(1), packet(0, info, 20, -1)};
        QTest::newRow("alike, soon") << S{copied(2), packet(0, info, 220, 0)};
        QTest::newRow("alike, at the end of the time") << S{copied(2), packet(0, info, end2, 0)};
        QTest::newRow("alike, after the time") << S{copied(2), packet(0, info, end2 + 1, -1)};
        QTest::newRow("another type") << S{copied(2), packet(0, ack, 220, -1)};
        QTest::newRow("another sequence") << S{copied(2), packet(1, info, 220, -1)};
        QTest::newRow("each copy once")
            << S{copied(3), packet(0, info, 420, 0), packet(0, info, 430, 0), packet(0, info, 440, -1)};
        QTest::newRow("the master's own packet between")
            << S{copied(2), packet(0, ack, 220, -1), packet(0, info, 230, 0)};
        // A copy never answered leaves nothing behind once the time is over.
        QTest::newRow("the time over, then a packet in it")
            << S{copied(3), packet(0, info, windowEndMs(3) + 1, -1), packet(0, info, 420, -1)};

        // A poller's requests answered between a copy's answer and the late one.
        QTest::newRow("a later answer to another request keeps the mark")
            << S{answered(0, ack, 2, 0, 200, 205), answered(1, info, 1, 300, 300, 305),
                 answered(2, info, 1, 400, 400, 405), packet(0, ack, 600, 0)};
        QTest::newRow("several requests' marks held at once")
            << S{answered(0, ack, 2, 0, 200, 205), answered(1, info, 3, 210, 610, 615),
                 answered(2, ack, 2, 620, 820, 822), packet(1, info, 830, 1), packet(0, ack, 840, 0), packet(2, ack, 850, 2), packet(1, info, 860, 1),
                 packet(0, ack, 870, -1), packet(2, ack, 880, -1), packet(1, info, 890, -1)};
        QTest::newRow("each mark with its own time")
            << S{answered(0, ack, 2, 0, 200, 205), answered(1, ack, 2, 900, 1100, 1105),
                 packet(0, ack, windowEndMs(2) + 10, -1), packet(1, ack, windowEndMs(2) + 20, 1)};

        // Copies answered late, and behind the answer to the last copy: the
        // first copy's answer 3 re-send times late, the copy's at once.
        QTest::newRow("the first copy's answer behind the last copy's")
            << S{answered(0, ack, 2, 0, 200, 205), packet(0, ack, 3 * Resend + 10, 0)};
        // A master slower than four re-send times to every copy: its first
        // answer comes behind the fifth write, the last copy's that much later.
        const qint64 slow = 4 * Resend + 100;
        QTest::newRow("a master answering every copy late")
            << S{answered(0, info, 5, 0, 4 * Resend, slow), packet(0, info, Resend + slow, 0),
                 packet(0, info, 2 * Resend + slow, 0), packet(0, info, 3 * Resend + slow, 0),
                 packet(0, info, 4 * Resend + slow, 0)};
        // Busy answers held the answer up long (each gave a write back): the
        // window grows by a few re-send times at most, and after it the
        // master's own packets pass.
        const qint64 last = 30 * Resend;
        const qint64 bound = last + (CopyAnswers::WindowResends + CopyAnswers::LatencyResends) * Resend;
        QTest::newRow("held up long: the copy answered at the bound")
            << S{answered(0, info, 2, 0, last, last + 10), packet(0, info, bound, 0)};
        QTest::newRow("held up long: the master's own after the bound")
            << S{answered(0, info, 2, 0, last, last + 10), packet(0, info, bound + 1, -1)};

        // The 8-bit counter wrapped: a new request on the sequence byte
        // replaces the old one's mark, answered on a copy or not.
        QTest::newRow("sequence wrap, the new request written once")
            << S{copied(2), answered(0, info, 1, 300, 300, 305), packet(0, info, 310, -1)};
        QTest::newRow("sequence wrap, the new request written twice")
            << S{copied(3), answered(0, ack, 2, 500, 700, 705), packet(0, info, 710, -1), packet(0, ack, 720, 1),
                 packet(0, ack, 730, -1)};
    }
    void verdicts()
    {
        QFETCH(QVector<Step>, steps);
        CopyAnswers answers;
        QVector<int> got;
        QVector<int> expected;
        for (int i = 0; i < steps.size(); ++i) {
            const Step &s = steps.at(i);
            if (s.answer) {
                tell(answers, s, i);
                continue;
            }
            const QByteArray request = answers.take(s.sequence, s.type, s.atMs * Ms);
            int carried = -1;
            for (int j = 0; j < i && carried < 0; ++j)
                if (steps.at(j).answer && !request.isEmpty() && request == requestOf(j, steps.at(j).sequence))
                    carried = j;
            QVERIFY2(request.isEmpty() || carried >= 0, request.toHex().constData());
            got << carried;
            expected << s.carries;
        }
        QCOMPARE(got, expected);
    }

    // Clearing (the link let go of its requests) ends every mark.
    void clearEndsEveryMark()
    {
        CopyAnswers answers;
        tell(answers, copied(3), 0);
        tell(answers, answered(1, PT_FW_UPDATE_ACK, 2, 0, 200, 205), 1);
        answers.clear();
        QCOMPARE(answers.take(0, PT_HUBRO_INFO_ACK, 450 * Ms), QByteArray());
        QCOMPARE(answers.take(1, PT_FW_UPDATE_ACK, 450 * Ms), QByteArray());
    }
};

QTEST_GUILESS_MAIN(TestCopyAnswers)
#include "tst_copyanswers.moc"
