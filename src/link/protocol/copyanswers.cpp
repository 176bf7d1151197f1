#include "copyanswers.h"

void CopyAnswers::answered(const QByteArray &request, uint8_t sequence, uint8_t type, int writes, qint64 writtenNs,
                           qint64 resendNs)
{
    clear();
    if (writes < 2)
        return;
    m_request = request;
    m_sequence = sequence;
    m_type = type;
    m_due = writes - 1;
    m_untilNs = writtenNs + WindowResends * resendNs;
}

QByteArray CopyAnswers::take(uint8_t sequence, uint8_t type, qint64 arrivalNs)
{
    if (m_due <= 0)
        return QByteArray();
    if (arrivalNs > m_untilNs) {
        // The copies went unheard: nothing more answers them.
        clear();
        return QByteArray();
    }
    if (sequence != m_sequence || type != m_type)
        return QByteArray();
    --m_due;
    return m_request;
}

void CopyAnswers::clear()
{
    m_request.clear();
    m_untilNs = 0;
    m_due = 0;
    m_sequence = 0;
    m_type = 0;
}
