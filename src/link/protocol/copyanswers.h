#pragma once

// Answers to the copies of a request that a link wrote again. A request is written
// again when its answer does not come in time; a master that heard several copies
// may answer each: the first answer goes to the request, the later ones come
// unasked. Such a later answer carries the request it answers, so that nobody takes
// it for a packet of the master's own.
//
// A copy is mostly written because the first was not heard, and then no second
// answer ever comes, while the master's own packets may come on the same sequence
// byte (a master updating its firmware answers nothing else for long). So a packet
// counts as the answer to a copy only while the copies can still be answered (see
// WindowResends), and only with the sequence byte and the type of the first answer;
// each copy once.
//
// Every request answered on a copy keeps a mark of its own until its copies are
// answered or its time is over: the requests answered after it (a poller asks every
// few hundred ms) do not wipe it. Only a request answered later on the same sequence
// byte (the 8-bit counter wrapped) replaces it.
//
// Pure: the links give the times, nanoseconds of a steady clock (CopyClock).

#include <QByteArray>
#include <QVector>

#include <atomic>
#include <cstdint>

class CopyAnswers
{
public:
    // How long after the last copy's write an answer to a copy may still come, in
    // the link's re-send times: a master answers a request within one as a rule; an
    // answer held up comes behind the answer to the next copy, a few at most.
    static constexpr int WindowResends = 4;
    // The window grows by the master's latency on this request, which is at most the
    // time from the first copy's write to the first answer's arrival: a master slow to
    // every copy answers the last one that much after its write. Bounded: a link gives
    // a request up after six writes, so a first answer later than that many re-send
    // times was held up by busy answers, not by the way to the master.
    static constexpr int LatencyResends = 6;

    // A request just answered by the packet that came first.
    struct Answer
    {
        QByteArray request;
        uint8_t sequence = 0;
        uint8_t type = 0;         // of the answer
        int writes = 1;           // copies written (busy answers given back)
        qint64 firstWriteNs = 0;  // the first copy's write
        qint64 lastWriteNs = 0;   // the last copy's write
        qint64 arrivalNs = 0;     // the answer's
        qint64 resendNs = 0;      // the link's re-send time
    };

    // Marks the copies of `answer` that may still be answered; replaces the mark of an
    // earlier request on the same sequence byte.
    void answered(const Answer &answer);

    // The request that an unsolicited packet of `type` on `sequence`, arriving at
    // `arrivalNs`, answers as a copy; empty when it answers none (then it is the
    // master's own).
    QByteArray take(uint8_t sequence, uint8_t type, qint64 arrivalNs);

    void clear();

private:
    // The end of the time in which copies of `answer` may still be answered.
    static qint64 windowEndNs(const Answer &answer);

    struct Mark
    {
        QByteArray request;
        qint64 untilNs = 0;
        int due = 0; // copies whose answers may still come
        uint8_t sequence = 0;
        uint8_t type = 0;
    };
    void dropExpired(qint64 nowNs);

    QVector<Mark> m_marks; // at most one per sequence byte
};

// The clock the links read for the times they give CopyAnswers: the steady clock,
// unless a test put a clock of its own in its place. Read from any thread.
class CopyClock
{
public:
    using Source = qint64 (*)();
    static qint64 nowNs();
    // nullptr: the steady clock again.
    static void setSource(Source source);

private:
    static std::atomic<Source> s_source;
};
