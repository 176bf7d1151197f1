/*
 * Matches unasked packets to copies of requests that a link wrote again. answered() drops expired
 * marks and any mark on the same sequence byte; if more than one copy was written, it adds a mark
 * owing writes - 1 answers. take() drops expired marks and hands out a matching mark's request
 * once per owed answer. CopyClock gives the times, from a test's source when one is set.
 */
#include "copyanswers.h"

#include "steadyshot.h"

#include <algorithm>

qint64 CopyAnswers::windowEndNs(const Answer &answer)
{
    // Example in ms, with resend 100, writes at 0 and 100, arrival at 250: the latency 250 lies
    // within 0..600, so the window ends at 100 + 400 + 250 = 750.
    const qint64 latencyNs =
        std::clamp<qint64>(answer.arrivalNs - answer.firstWriteNs, 0, LatencyResends * answer.resendNs);
    return answer.lastWriteNs + WindowResends * answer.resendNs + latencyNs;
}

void CopyAnswers::answered(const Answer &answer)
{
    dropExpired(answer.arrivalNs);
    // A new request on the sequence byte: what is still owed to the old one can no
    // longer be told apart.
    m_marks.erase(std::remove_if(m_marks.begin(), m_marks.end(),
                                 [&](const Mark &mark) { return mark.sequence == answer.sequence; }),
                  m_marks.end());
    if (answer.writes < 2)
        return;
    Mark mark;
    mark.request = answer.request;
    mark.untilNs = windowEndNs(answer);
    mark.due = answer.writes - 1;
    mark.sequence = answer.sequence;
    mark.type = answer.type;
    m_marks.append(mark);
}

QByteArray CopyAnswers::take(uint8_t sequence, uint8_t type, qint64 arrivalNs)
{
    // Copies unanswered when their time is over went unheard: nothing more answers them.
    dropExpired(arrivalNs);
    for (int i = 0; i < m_marks.size(); ++i) {
        Mark &mark = m_marks[i];
        if (mark.sequence != sequence || mark.type != type)
            continue;
        const QByteArray request = mark.request;
        // Each answer to a copy uses up one owed answer; the mark goes when none is left.
        if (--mark.due <= 0)
            m_marks.removeAt(i);
        return request;
    }
    return QByteArray();
}

void CopyAnswers::dropExpired(qint64 nowNs)
{
    m_marks.erase(std::remove_if(m_marks.begin(), m_marks.end(),
                                 [nowNs](const Mark &mark) { return nowNs > mark.untilNs; }),
                  m_marks.end());
}

void CopyAnswers::clear()
{
    m_marks.clear();
}

std::atomic<CopyClock::Source> CopyClock::s_source{nullptr};

qint64 CopyClock::nowNs()
{
    if (const Source source = s_source.load())
        return source();
    return SteadyShot::nowNs();
}

void CopyClock::setSource(Source source)
{
    s_source.store(source);
}
