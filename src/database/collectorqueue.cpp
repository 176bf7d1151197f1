/*
 * Hands items from any thread to the store. push appends under a mutex into fixed-length blocks,
 * reusing emptied blocks the store gave back, and calls the wake function only for the first push
 * after a take. take swaps out the whole inbox and rearms the wake. The counts live in one atomic
 * word, changed by compare-and-swap loops outside the mutex.
 */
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
        // Set only when the inbox was empty, so it is the oldest item's time.
        if (m_inbox.empty())
            m_since = SqliteHandler::monotonicNs();
        // A new block starts when the last one holds BlockSize items; items already queued never
        // move.
        if (m_inbox.empty() || m_inbox.back().size() == BlockSize) {
            Block block;
            if (!m_spareBlocks.empty()) {
                // A spare block keeps the capacity it had.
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
        // Past SpareBlocks spares, the remaining blocks stay in `batch` and are freed with it.
        if (m_spareBlocks.size() >= SpareBlocks)
            break;
        m_spareBlocks.push_back(std::move(block));
    }
}

CollectorQueue::Counts CollectorQueue::unpack(quint64 word)
{
    Counts counts;
    counts.held = int(word & 0xffffffffu);
    counts.unwritten = int((word >> 32) & 0x7fffffffu);
    counts.taking = word >> 63;
    return counts;
}

quint64 CollectorQueue::pack(const Counts &counts)
{
    // With held 5, unwritten 2 and taking, the word is 0x8000000200000005.
    return quint64(quint32(counts.held)) | quint64(quint32(counts.unwritten) & 0x7fffffffu) << 32
           | quint64(counts.taking) << 63;
}

bool CollectorQueue::admit(Counts *before)
{
    const int limit = heldLimit.load(std::memory_order_relaxed);
    quint64 word = m_counts.load();
    for (;;) {
        *before = unpack(word);
        // While a file takes values the limit does not apply, and admit always succeeds.
        if (!before->taking && before->held >= limit)
            return false;
        Counts after = *before;
        ++after.held;
        // On failure compare_exchange_weak loads the current word into `word`, so the next pass
        // works from fresh counts.
        if (m_counts.compare_exchange_weak(word, pack(after)))
            return true;
    }
}

void CollectorQueue::publish(int heldChange, int unwritten, bool taking)
{
    quint64 word = m_counts.load();
    for (;;) {
        Counts counts = unpack(word);
        counts.held += heldChange;
        // held is changed by a difference; unwritten and taking are replaced.
        counts.unwritten = unwritten;
        counts.taking = taking;
        if (m_counts.compare_exchange_weak(word, pack(counts)))
            return;
    }
}
