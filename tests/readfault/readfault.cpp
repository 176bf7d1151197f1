/*
 * Defines a C-linkage read that replaces the C library's, forwards to the next read found through
 * dlsym(RTLD_NEXT), and fails reads of one armed file. arm records the file's device and inode and
 * a list of runs, each an errno and a count. While armed, each matching read takes the next run
 * with a count left and fails with its errno. failures and failureTimesNs report how many reads
 * failed and when.
 */
#include "readfault.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>

#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

using ReadFunction = ssize_t (*)(int, void *, size_t);

// Caps the stored times; failures past the cap are still counted.
constexpr size_t KeptTimes = 4096;

std::atomic<int> s_fd{-1}; // -1: disarmed; read without the lock on every other file
std::mutex s_mutex;
dev_t s_device = 0;
// With s_device, identifies the armed file, so a reused fd number on another file reads normally.
ino_t s_inode = 0;
std::vector<ReadFault::Run> s_runs; // counts left in each; negative: without end
size_t s_run = 0;                   // the run failing now
int s_failures = 0;
std::vector<int64_t> s_times;

ReadFunction realRead()
{
    // Looked up once; the static local is initialised a single time even with concurrent callers.
    static const ReadFunction next = reinterpret_cast<ReadFunction>(::dlsym(RTLD_NEXT, "read"));
    return next;
}

int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The errno to fail this read of `fd` with, 0 to let it through.
int failure(int fd)
{
    struct stat file {};
    const bool same = ::fstat(fd, &file) == 0;
    std::lock_guard<std::mutex> lock(s_mutex);
    // Checked again under the lock because arm or disarm may have run since read's unlocked check.
    if (s_fd.load() != fd || !same || file.st_dev != s_device || file.st_ino != s_inode)
        return 0;
    // Skips spent runs: with {EIO, 2} then {EAGAIN, -1}, two reads fail with EIO and every later
    // read with EAGAIN.
    while (s_run < s_runs.size() && s_runs[s_run].count == 0)
        ++s_run;
    if (s_run == s_runs.size())
        return 0;
    ReadFault::Run &run = s_runs[s_run];
    // Negative counts are never decremented, so they never reach 0.
    if (run.count > 0)
        --run.count;
    ++s_failures;
    if (s_times.size() < KeptTimes)
        s_times.push_back(nowNs());
    return run.error;
}

} // namespace

extern "C" ssize_t read(int fd, void *buffer, size_t size)
{
    // Unlocked fast path; reads of other descriptors pay one relaxed atomic load.
    if (fd >= 0 && fd == s_fd.load(std::memory_order_relaxed)) {
        if (const int error = failure(fd)) {
            errno = error;
            return -1;
        }
    }
    return realRead()(fd, buffer, size);
}

namespace ReadFault {

void arm(int fd, int error, int count)
{
    arm(fd, {Run{error, count}});
}

void arm(int fd, const std::vector<Run> &runs)
{
    struct stat file {};
    std::lock_guard<std::mutex> lock(s_mutex);
    if (::fstat(fd, &file) != 0) {
        // A descriptor fstat cannot inspect leaves the hook disarmed.
        s_fd = -1;
        return;
    }
    s_device = file.st_dev;
    s_inode = file.st_ino;
    s_runs = runs;
    s_run = 0;
    s_failures = 0;
    s_times.clear();
    // Set last, so read only sees the fd once the runs and counters are in place.
    s_fd = fd;
}

void disarm()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    // Counters and times are kept, so they can be read after disarming.
    s_fd = -1;
}

int failures()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    return s_failures;
}

std::vector<int64_t> failureTimesNs()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    return s_times;
}

} // namespace ReadFault
