#pragma once

// Makes read() fail on one open file while the file itself stays good: a serial
// adapter that errs on a line still up. Linked into a test program as a shared
// library ahead of the C library, its read() stands in for the C library's for
// the whole process (Qt's serial port included) and passes every other read on.

#include <cstdint>
#include <vector>

namespace ReadFault {

// So many reads failing with one error (an errno value); a negative count: every
// read until disarm().
struct Run
{
    int error;
    int count;
};

// The next `count` reads of the file open at `fd` now fail with `error`. Reads of
// another file later opened at the same number are left alone. Arming again starts afresh.
void arm(int fd, int error, int count);
// The same with runs of failures one after another, then reads that pass.
void arm(int fd, const std::vector<Run> &runs);
void disarm();
// Reads failed since arming.
int failures();
// When each of them failed, steady clock in nanoseconds (the first thousands kept).
std::vector<int64_t> failureTimesNs();

} // namespace ReadFault
