// Which unasked packets answer a copy of a request written again: times in, verdicts out.

#include "copyanswers.h"
#include "packet.h"

#include <QtTest>

namespace {
constexpr qint64 Ms = 1000000;
constexpr qint64 Resend = 200 * Ms;
constexpr qint64 Written = 1000 * Ms; // the last copy's write

// One packet that comes unasked after the answer.
struct Arrival
{
    uint8_t sequence = 0;
    uint8_t type = PT_HUBRO_INFO_ACK;
    qint64 afterWriteMs = 10;
};
} // namespace

Q_DECLARE_METATYPE(Arrival)

class TestCopyAnswers : public QObject
{
    Q_OBJECT

private slots:
    void verdicts_data()
    {
        QTest::addColumn<int>("writes");       // of the request answered by PT_HUBRO_INFO_ACK on sequence 0
        QTest::addColumn<QVector<Arrival>>("arrivals");
        QTest::addColumn<QVector<bool>>("copyAnswers");
        const qint64 window = CopyAnswers::WindowResends * Resend / Ms;
        using A = QVector<Arrival>;
        using V = QVector<bool>;
        QTest::newRow("written once: nothing answers a copy") << 1 << A{{}} << V{false};
        QTest::newRow("alike, soon") << 2 << A{{}} << V{true};
        QTest::newRow("alike, at the end of the time") << 2 << A{{0, PT_HUBRO_INFO_ACK, window}} << V{true};
        QTest::newRow("alike, after the time") << 2 << A{{0, PT_HUBRO_INFO_ACK, window + 1}} << V{false};
        QTest::newRow("another type") << 2 << A{{0, PT_FW_UPDATE_ACK, 10}} << V{false};
        QTest::newRow("another sequence") << 2 << A{{1, PT_HUBRO_INFO_ACK, 10}} << V{false};
        QTest::newRow("each copy once") << 3 << A{{}, {}, {}} << V{true, true, false};
        QTest::newRow("the master's own packet between")
            << 2 << A{{0, PT_FW_UPDATE_ACK, 10}, {0, PT_HUBRO_INFO_ACK, 20}} << V{false, true};
        // A copy never answered leaves nothing behind once the time is over.
        QTest::newRow("the time over, then a packet in it")
            << 3 << A{{0, PT_HUBRO_INFO_ACK, window + 1}, {0, PT_HUBRO_INFO_ACK, 20}} << V{false, false};
    }
    void verdicts()
    {
        QFETCH(int, writes);
        QFETCH(QVector<Arrival>, arrivals);
        QFETCH(QVector<bool>, copyAnswers);
        const QByteArray request = QByteArray::fromHex("2200020125");
        CopyAnswers answers;
        answers.answered(request, 0, PT_HUBRO_INFO_ACK, writes, Written, Resend);
        QVector<bool> got;
        for (const Arrival &a : arrivals) {
            const QByteArray answered = answers.take(a.sequence, a.type, Written + a.afterWriteMs * Ms);
            QVERIFY(answered.isEmpty() || answered == request);
            got << !answered.isEmpty();
        }
        QCOMPARE(got, copyAnswers);
    }

    // The next request answered replaces the last one's copies; clearing ends them.
    void aNewAnswerOrAClearEndsTheCopies()
    {
        const QByteArray first = QByteArray::fromHex("2200020125");
        const QByteArray second = QByteArray::fromHex("2201020126");
        CopyAnswers answers;
        answers.answered(first, 0, PT_HUBRO_INFO_ACK, 3, Written, Resend);
        answers.answered(second, 1, PT_HUBRO_INFO_ACK, 2, Written + 50 * Ms, Resend);
        QCOMPARE(answers.take(0, PT_HUBRO_INFO_ACK, Written + 60 * Ms), QByteArray());
        QCOMPARE(answers.take(1, PT_HUBRO_INFO_ACK, Written + 60 * Ms), second);
        answers.answered(first, 0, PT_HUBRO_INFO_ACK, 3, Written, Resend);
        answers.clear();
        QCOMPARE(answers.take(0, PT_HUBRO_INFO_ACK, Written + 10 * Ms), QByteArray());
    }
};

QTEST_GUILESS_MAIN(TestCopyAnswers)
#include "tst_copyanswers.moc"
