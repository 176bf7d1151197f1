#include "collectorqueue.h"

#include "sqlitehandler.h"

namespace {

// Queue blocks: their length, and how many are kept for reuse.
constexpr size_t BlockSize = 4096;
constexpr size_t SpareBlocks = 64;

} // namespace

CollectorQueue::CollectorQueue(std::function<void()> wake, int heldLimit)
    : heldLimit(heldLimit), m_wake(std::move(wake))
{
}

void CollectorQueue::push(Item &&item)
{
    bool wake = false;
    {
        QMutexLocker lock(&m_lock);
        if (m_inbox.empty())
            m_since = SqliteHandler::monotonicNs();
        if (m_inbox.empty() || m_inbox.back().size() == BlockSize) {
            Block block;
            if (!m_spareBlocks.empty()) {
                block.swap(m_spareBlocks.back());
                m_spareBlocks.pop_back();
            } else {
                block.reserve(BlockSize);
            }
            m_inbox.push_back(std::move(block));
        }
        m_inbox.back().push_back(std::move(item));
        wake = !m_wakePosted;
        m_wakePosted = true;
    }
    if (wake)
        m_wake();
}

CollectorQueue::Batch CollectorQueue::take(qint64 *since)
{
    Batch batch;
    QMutexLocker lock(&m_lock);
    batch.swap(m_inbox);
    *since = m_since;
    m_wakePosted = false;
    return batch;
}

void CollectorQueue::giveBack(Batch &batch)
{
    QMutexLocker lock(&m_lock);
    for (Block &block : batch) {
        if (m_spareBlocks.size() >= SpareBlocks)
            break;
        m_spareBlocks.push_back(std::move(block));
    }
}
