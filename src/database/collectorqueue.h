#pragma once

#include <QMutex>
#include <QString>
#include <QVariant>

#include <atomic>
#include <functional>
#include <utility>
#include <vector>

// What passes from the measurement collector's front (DeviceInfoCollector,
// called in any thread: the values mostly in the GUI thread) to its store
// in the collector's thread (CollectorStore): the values of devices and the
// calls of the store's work, in the order they were handed over. The first
// hand-over after a take wakes the store once, and it takes everything that
// arrived meanwhile in one go: values come in bursts, and each would
// otherwise be an event of its own.
//
// Beside it, the count of the values on their way: the front bounds by it
// what it takes in while no file takes them, the store counts out what it
// wrote or dropped and says whether its file takes them and what it holds
// uncommitted then.
class CollectorQueue
{
public:
    // A value as handed over: `at` is when (ms since the epoch), its row's
    // time; `created` replaces it for a row taken back from a lost file.
    struct Reading
    {
        QString table;
        quint32 serial = 0;
        QVariant value;
        qint64 at = 0;
        QString created;
    };
    // A value of a device, or a call to run.
    struct Item
    {
        Reading reading;
        std::function<void()> call;
    };
    // The queue, in blocks, so that a long one grows without moving; used
    // blocks come back to be filled again.
    using Block = std::vector<Item>;
    using Batch = std::vector<Block>;

    // `wake` asks for a take in the store's thread; it is called outside the
    // lock, once until the next take. `heldLimit`: see below.
    CollectorQueue(std::function<void()> wake, int heldLimit);
    CollectorQueue(const CollectorQueue &) = delete;
    CollectorQueue &operator=(const CollectorQueue &) = delete;

    // Any thread.
    void push(Item &&item);
    // Runs `call` in the store's thread, after everything handed over before.
    template <typename Call>
    void post(Call &&call)
    {
        Item item;
        item.call = std::forward<Call>(call);
        push(std::move(item));
    }

    // The store: everything handed over so far; `since` is when the oldest
    // of it came (SqliteHandler::monotonicNs()).
    Batch take(qint64 *since);
    // The store: the taken blocks, run and emptied, back to be filled again.
    void giveBack(Batch &batch);

    // The counts of the values on their way, as one word: a value that moves
    // from one count to the other is never seen in both or in neither.
    struct Counts
    {
        // Handed over and not yet in a file: queued, or waiting for one.
        int held = 0;
        // In the session file, uncommitted, while it takes none.
        int unwritten = 0;
        // The session file takes values.
        bool taking = false;
    };
    // Any thread.
    Counts counts() const { return unpack(m_counts.load()); }
    // Counts a value handed over as held, unless heldLimit values are held
    // already while no file takes them; the counts it met.
    bool admit(Counts *before);
    // The store: held changed by `heldChange`, the file's figures set, at once.
    void publish(int heldChange, int unwritten, bool taking);

    // Values refused since the last one was taken.
    std::atomic<int> refused{0};
    // Values held at most while no file takes them.
    std::atomic<int> heldLimit;

private:
    // held in the low 32 bits, unwritten in the next 31, taking in the top one.
    static Counts unpack(quint64 word);
    static quint64 pack(const Counts &counts);

    std::atomic<quint64> m_counts{0};
    const std::function<void()> m_wake;
    QMutex m_lock;
    Batch m_inbox;
    Batch m_spareBlocks;
    bool m_wakePosted = false;
    qint64 m_since = 0; // when the oldest value in the inbox was handed over
};
