/*
 * Works out addresses for automatic addressing. planBlock lays out a contiguous block for chosen
 * devices and checks it against the address range, the master and the other devices. stepAddresses
 * hands queued devices the next free addresses around occupied ranges. One finish delay for the
 * whole process lives in a function-local static, read and written through finishDelay and
 * setFinishDelay.
 */
#include "addressallocation.h"

#include <algorithm>

namespace AddressAllocation {
namespace {
// The single storage that the getter and setter share; the static is made on the first call.
int &finishDelayMs()
{
    static int delay = 1000;
    return delay;
}
} // namespace

int finishDelay()
{
    return finishDelayMs();
}

void setFinishDelay(int ms)
{
    finishDelayMs() = ms;
}

BlockPlan planBlock(int start, int step, const QList<int> &extraZones, int maxDeviceCount, int masterAddress,
                    const QList<Occupant> &others)
{
    BlockPlan plan;
    plan.start = start;
    // A step of 0 would give every device without extra zones the same address.
    plan.step = std::max(step, 1);
    int running = start;
    // Example: start 10, step 1 and extra zones {2, 0} give addresses 10 and 13 and end 14, since
    // 10 + 2 + 1 = 13 and 13 + 0 + 1 = 14.
    for (int extra : extraZones) {
        if (extra > maxDeviceCount)
            extra = 1;
        extra = std::max(extra, 0);
        plan.extraZones << extra;
        plan.addresses << running;
        running += extra + plan.step;
    }
    plan.end = running;

    if (start < FirstAddress || running < FirstAddress || running > LastAddress) {
        plan.result = BlockPlan::OutOfAddressSpace;
        return plan;
    }
    if (masterAddress >= start && masterAddress < running) {
        plan.result = BlockPlan::TakenByMaster;
        return plan;
    }
    // The first overlapping occupant decides, and its index goes into conflict.
    for (int i = 0; i < others.size(); ++i) {
        const Occupant &other = others.at(i);
        if (other.address <= 0)
            continue;
        if (other.address < running && other.last() >= start) {
            plan.result = BlockPlan::TakenByDevice;
            plan.conflict = i;
            return plan;
        }
    }
    return plan;
}

QList<int> stepAddresses(int startNumber, const QList<Occupant> &occupied, const QList<int> &queuedExtraZones)
{
    QList<Occupant> taken;
    for (const Occupant &occupant : occupied)
        if (occupant.address > 0)
            taken << occupant;

    QList<int> addresses;
    // Example: with startNumber 5 and an occupant holding 5 to 6, a queued device without zones
    // moves to 7. The next device starts from 6, passes 5 to 6 and then 7, and ends at 8.
    for (int k = 0; k < queuedExtraZones.size(); ++k) {
        const int extra = std::max(queuedExtraZones.at(k), 0);
        int candidate = std::max(startNumber + k, FirstAddress);
        // Past every taken range that the candidate's zones run into, until
        // a whole pass finds none.
        bool moved = true;
        while (moved && candidate + extra <= LastAddress) {
            moved = false;
            for (const Occupant &occupant : qAsConst(taken)) {
                if (occupant.address <= candidate + extra && occupant.last() >= candidate) {
                    candidate = occupant.last() + 1;
                    moved = true;
                    break;
                }
            }
        }
        // A device that does not fit ends the step, so the queued devices after it get no address
        // here.
        if (candidate + extra > LastAddress)
            break;
        addresses << candidate;
        // Counted as taken so that later devices of the same step keep clear of its zones.
        taken << Occupant{candidate, extra};
    }
    return addresses;
}

} // namespace AddressAllocation
