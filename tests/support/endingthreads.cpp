// Linked into every test program. QTest ends its watchdog thread as the
// test function run ends, and a test may end its own threads just before
// it returns; such a thread may not have run its last steps yet when the
// program's global objects go. Among them Qt deletes its key of the
// threads' data, after which a thread that ends never drops its share of
// that data: the sanitized build's leak check reports it (on a busy
// machine, 120 bytes from QThread::QThread). The threads still running then
// finish first; threads that wait (event loops, pools) are left as they are.
#ifdef __linux__
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <dirent.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Whether a thread of this process other than the calling one is running
// or waits only for a processor.
bool othersRunning()
{
    DIR *tasks = ::opendir("/proc/self/task");
    if (!tasks)
        return false;
    const long self = ::syscall(SYS_gettid);
    bool running = false;
    while (const dirent *task = ::readdir(tasks)) {
        if (task->d_name[0] == '.' || std::atol(task->d_name) == self)
            continue;
        char path[sizeof task->d_name + 32];
        std::snprintf(path, sizeof path, "/proc/self/task/%s/stat", task->d_name);
        FILE *file = std::fopen(path, "r");
        if (!file)
            continue; // gone meanwhile
        char stat[512] = {};
        const size_t size = std::fread(stat, 1, sizeof stat - 1, file);
        std::fclose(file);
        stat[size] = '\0';
        // The state follows the name, which is in parentheses.
        const char *end = std::strrchr(stat, ')');
        if (end && end[1] == ' ' && (end[2] == 'R' || end[2] == 'D')) {
            running = true;
            break;
        }
    }
    ::closedir(tasks);
    return running;
}

struct EndingThreads
{
    ~EndingThreads()
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (othersRunning() && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

// Made after Qt's libraries set up their globals, so gone before them.
const EndingThreads endingThreads;

} // namespace
#endif
