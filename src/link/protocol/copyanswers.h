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
// counts as the answer to a copy only while the copies can still be answered, a few
// time-outs after the last one was written, and only with the type of the first
// answer; each copy once.
//
// Pure: the links give the times, nanoseconds of the steady clock.

#include <QByteArray>

#include <cstdint>

class CopyAnswers
{
public:
    // How long after the last copy's write an answer to a copy may still come, in
    // the link's re-send times: a master answers a request within one as a rule; a
    // late answer comes behind the answer to the next copy, a few at most.
    static constexpr int WindowResends = 4;

    // `request` (its sequence byte `sequence`) was written `writes` times, the last
    // at `writtenNs`, and answered by a packet of `type`; the link re-sends after
    // `resendNs`. Replaces what an earlier answered request left.
    void answered(const QByteArray &request, uint8_t sequence, uint8_t type, int writes, qint64 writtenNs,
                  qint64 resendNs);

    // The request that an unsolicited packet of `type` on `sequence`, arriving at
    // `arrivalNs`, answers as a copy of the request answered last; empty when it
    // answers none (then it is the master's own).
    QByteArray take(uint8_t sequence, uint8_t type, qint64 arrivalNs);

    void clear();

private:
    QByteArray m_request;
    qint64 m_untilNs = 0;
    int m_due = 0; // copies whose answers may still come
    uint8_t m_sequence = 0;
    uint8_t m_type = 0;
};
