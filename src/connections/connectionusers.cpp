/*
 * Keeps a static list of users, each tied to a QObject context, along with guarded pointers to the
 * master connected now and its link. join tells a newcomer at once when a master is already held.
 * masterConnected, masterGone and deviceRemoved go through tellEach, which drops entries whose
 * context was destroyed and calls the rest in the order they joined.
 */
#include "connectionusers.h"

#include "connectioninterface.h"
#include "hubroitem.h"
#include "senddatamanager.h"

#include <QPointer>

#include <algorithm>
#include <vector>

namespace {
struct Entry
{
    QPointer<QObject> context;
    ConnectionUsers::User user;
};

struct Users
{
    std::vector<Entry> entries;
    // The master connected now and its link, for those who join later.
    QPointer<HubroItem> master;
    QPointer<ConnectionInterface> link;
};

Users &users()
{
    static Users list;
    return list;
}

// Each user that still lives, in the order they joined; a user told may join
// another meanwhile, which is told from the next time on.
template <class Call>
void tellEach(Call call)
{
    Users &list = users();
    list.entries.erase(std::remove_if(list.entries.begin(), list.entries.end(),
                                      [](const Entry &entry) { return !entry.context; }),
                       list.entries.end());
    // Iterates over a copy, so a user that joins during a call does not break the loop and is not
    // told this round. The context check skips users whose context died partway through the round.
    const std::vector<Entry> entries = list.entries;
    for (const Entry &entry : entries)
        if (entry.context)
            call(entry.user);
}

void tell(const ConnectionUsers::User &user, HubroItem *master, ConnectionInterface *link)
{
    if (link && user.sendThrough)
        user.sendThrough(link);
    if (user.masterConnected)
        user.masterConnected(master);
}
} // namespace

void ConnectionUsers::join(QObject *context, User user)
{
    Users &list = users();
    list.entries.push_back({context, user});
    if (list.master)
        tell(user, list.master, list.link);
}

void ConnectionUsers::masterConnected(HubroItem *master, ConnectionInterface *link)
{
    Users &list = users();
    list.master = master;
    list.link = link;
    // SendDataManager's packets are routed to the new link before any user hears of the master.
    // Because roadOf connects with UniqueConnection, a repeated connect does not deliver packets
    // twice.
    if (link)
        roadOf(SendDataManager::instance())(link);
    tellEach([master, link](const User &user) { tell(user, master, link); });
}

void ConnectionUsers::masterGone()
{
    Users &list = users();
    list.master = nullptr;
    list.link = nullptr;
    tellEach([](const User &user) {
        if (user.masterGone)
            user.masterGone();
    });
}

void ConnectionUsers::deviceRemoved(DeviceItem *device)
{
    tellEach([device](const User &user) {
        if (user.deviceRemoved)
            user.deviceRemoved(device);
    });
}
