/*
 * Finds the Bluetooth LE helper libraries on disk, decides whether they may be loaded, and loads
 * them. find() looks in the program's folder or in <name>/release two folders up and resolves
 * every symbolic link with walkPath. It then gathers owner, mode and group for the file, for each
 * folder up to the searched folder, and for every folder that held a link, and hands that chain to
 * refusal(). load() reopens the file without following links, matches its device and inode against
 * find()'s record, maps one page, and compares the loaded library's mapping with that page's. Test
 * setters replace the folder, the group lookup, the availability answer and a hook run just before
 * loading.
 */
#include "blelibraries.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <grp.h>
#include <link.h>
#include <pwd.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// -1 leaves the answer to the build; 0 or 1 is forced by setAvailableForTesting.
int forcedAvailable = -1;
QString &testFolder()
{
    // Empty means find() searches the application's own folder.
    static QString folder;
    return folder;
}
BleLibraries::GroupLookup &testGroups()
{
    static BleLibraries::GroupLookup lookup;
    return lookup;
}

QString text(const char *source)
{
    return QCoreApplication::translate("BleLibraries", source);
}

// As many links as the kernel follows in one path.
constexpr int MostLinks = 40;

// A path with every link on the way resolved, and the folders that held those links.
struct Walk
{
    QString file;        // empty when the path leads nowhere
    QStringList holders; // in the order met
    QString failed;      // where the walk stopped
};

Walk walkPath(const QString &path)
{
    Walk walk;
    // The path is made absolute against the working directory and cleaned, then split into
    // components consumed one at a time; a link's target components are pushed in front of the
    // rest.
    QStringList pending =
        QDir::cleanPath(QDir::current().absoluteFilePath(path)).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current; // resolved so far, without links; empty: the root
    int links = 0;
    while (!pending.isEmpty()) {
        const QString part = pending.takeFirst();
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            // Drops the last component. For "/a", lastIndexOf gives 0 and current becomes empty,
            // meaning the root; at the root it stays empty, because max turns -1 into 0.
            current.truncate(std::max(0, current.lastIndexOf(QLatin1Char('/'))));
            continue;
        }
        const QString next = current + QLatin1Char('/') + part;
        const QByteArray encoded = QFile::encodeName(next);
        struct stat status = {};
        // lstat, not stat, so a link is seen as a link and resolved here, step by step, instead of
        // by the system.
        if (::lstat(encoded.constData(), &status) != 0) {
            walk.failed = next;
            return walk;
        }
        if (S_ISLNK(status.st_mode)) {
            // st_size can be zero for some links, so at least 255 bytes are offered, plus room to
            // detect truncation.
            std::vector<char> target(size_t(std::max<off_t>(status.st_size, 255)) + 2);
            const ssize_t size = ::readlink(encoded.constData(), target.data(), target.size() - 1);
            // A result that fills all the space offered may be cut short and counts as a failure.
            // So does a link count above MostLinks, which stops link loops.
            if (size <= 0 || size_t(size) >= target.size() - 1 || ++links > MostLinks) {
                walk.failed = next;
                return walk;
            }
            // The folder holding a link decides where the link leads, so it is kept for checking;
            // the root is kept as "/".
            const QString holder = current.isEmpty() ? QStringLiteral("/") : current;
            if (!walk.holders.contains(holder))
                walk.holders << holder;
            const QString to = QFile::decodeName(QByteArray(target.data(), int(size)));
            if (to.startsWith(QLatin1Char('/')))
                current.clear();
            pending = to.split(QLatin1Char('/'), Qt::SkipEmptyParts) + pending;
            continue;
        }
        // Every component except the last must be a folder.
        if (!pending.isEmpty() && !S_ISDIR(status.st_mode)) {
            walk.failed = next;
            return walk;
        }
        current = next;
    }
    walk.file = current.isEmpty() ? QStringLiteral("/") : current;
    return walk;
}

// `path` (resolved) and its folders up to `top` (resolved), or the whole way
// up when it is not under `top`; appended to `chain`, each path once. False
// when one of them cannot be looked at (*failed says which).
bool appendChain(QVector<BleLibraries::PathEntry> &chain, const QString &path, const QString &top, QString *failed)
{
    QString at = path;
    for (;;) {
        // Each path enters the chain once. The climb still continues past a listed path, so any
        // folder above it that is missing up to top is added.
        const bool listed = std::any_of(chain.cbegin(), chain.cend(),
                                        [&at](const BleLibraries::PathEntry &entry) { return entry.path == at; });
        if (!listed) {
            struct stat status = {};
            if (::lstat(QFile::encodeName(at).constData(), &status) != 0) {
                *failed = at;
                return false;
            }
            chain.append({at, uint(status.st_uid), uint(status.st_mode), uint(status.st_gid)});
        }
        // Stops at top or at the root; a path outside top climbs all the way to "/", so every
        // folder above it is checked.
        if (at == top || at == QLatin1String("/"))
            return true;
        // QFileInfo::path() gives the parent folder; for "/x" that is "/".
        at = QFileInfo(at).path();
    }
}

bool groupIsOwners(uint group, uint owner, const BleLibraries::GroupLookup &groups)
{
    // An empty lookup function falls back to the system's group database.
    const BleLibraries::GroupMembers members = groups ? groups(group) : BleLibraries::systemGroupMembers(group);
    // The group counts as the owner's only when it exists and every possible member is the owner;
    // an empty member list passes, since all_of is true for it.
    return members.known
           && std::all_of(members.users.cbegin(), members.users.cend(), [owner](uint user) { return user == owner; });
}

// The device and inode of the file mapped at `address`, as /proc/self/maps shows them.
struct Mapped
{
    bool found = false;
    unsigned major = 0;
    unsigned minor = 0;
    unsigned long long inode = 0;

    bool operator==(const Mapped &other) const
    {
        // Two lookups that found nothing never compare equal, so any failed lookup reads as a
        // mismatch.
        return found && other.found && major == other.major && minor == other.minor && inode == other.inode;
    }
};

Mapped mappedAt(quintptr address)
{
    Mapped mapped;
    // The "e" mode flag opens the file close-on-exec.
    FILE *maps = std::fopen("/proc/self/maps", "re");
    if (!maps)
        return mapped;
    char line[4096];
    while (std::fgets(line, sizeof line, maps)) {
        unsigned long long from = 0;
        unsigned long long to = 0;
        Mapped entry;
        // Reads start-end, skips the permissions and offset fields, then reads the device as hex
        // major:minor and the inode in decimal; lines that do not yield all five are skipped.
        if (std::sscanf(line, "%llx-%llx %*s %*s %x:%x %llu", &from, &to, &entry.major, &entry.minor, &entry.inode)
            != 5)
            continue;
        if (address >= from && address < to) {
            // Inode zero marks a mapping backed by no file, which cannot identify one.
            entry.found = entry.inode != 0;
            mapped = entry;
            break;
        }
    }
    std::fclose(maps);
    return mapped;
}

// The file of a loaded library as mapped; its dynamic section lies in one of its mappings.
Mapped mappedLibrary(const QString &file)
{
    // RTLD_NOLOAD only returns a handle for a library already loaded, so this never loads
    // anything; the dlclose drops the reference taken here.
    void *handle = ::dlopen(QFile::encodeName(file).constData(), RTLD_LAZY | RTLD_NOLOAD);
    if (!handle)
        return Mapped();
    struct link_map *map = nullptr;
    // l_ld is the address of the library's dynamic section, which lies in one of its file
    // mappings, so the mapping holding it shows the file the loader actually used.
    const bool known = ::dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_ld;
    const quintptr address = known ? quintptr(map->l_ld) : 0;
    ::dlclose(handle);
    return known ? mappedAt(address) : Mapped();
}

std::function<void()> &beforeLoad()
{
    static std::function<void()> hook;
    return hook;
}
} // namespace

namespace BleLibraries {

bool available()
{
    if (forcedAvailable >= 0)
        return forcedAvailable != 0;
#ifdef TANDREL_BLE_BACKENDS
    return true;
#else
    return false;
#endif
}

void setAvailableForTesting(int value)
{
    forcedAvailable = value;
}

QString fileName(const QString &name)
{
    return QStringLiteral("lib") + name + QStringLiteral(".so");
}

GroupMembers systemGroupMembers(uint group)
{
    GroupMembers members;
    // getgrgid_r reports ERANGE when the buffer is too small; the buffer doubles until that stops
    // or it reaches 16 MiB.
    std::vector<char> buffer(16384);
    struct group entry = {};
    struct group *found = nullptr;
    int error = 0;
    while ((error = ::getgrgid_r(gid_t(group), &entry, buffer.data(), buffer.size(), &found)) == ERANGE
           && buffer.size() < (1u << 24))
        buffer.resize(buffer.size() * 2);
    // For an unknown group or a lookup error, known stays false, and groupIsOwners then treats the
    // group as not the owner's.
    if (error != 0 || !found)
        return members;
    members.known = true;
    for (char **name = entry.gr_mem; name && *name; ++name) {
        std::vector<char> userBuffer(16384);
        struct passwd user = {};
        struct passwd *known = nullptr;
        while (::getpwnam_r(*name, &user, userBuffer.data(), userBuffer.size(), &known) == ERANGE
               && userBuffer.size() < (1u << 24))
            userBuffer.resize(userBuffer.size() * 2);
        // A listed name that resolves to no user is kept as uint(-1) instead of being dropped, so
        // it still counts against the group being the owner's alone.
        members.users.append(known ? uint(known->pw_uid) : uint(-1));
    }
    ::setpwent();
    // Users whose primary group this is can act through it without being listed, so the whole
    // password database is walked.
    while (const struct passwd *user = ::getpwent())
        if (uint(user->pw_gid) == group)
            members.users.append(uint(user->pw_uid));
    ::endpwent();
    return members;
}

void setGroupLookupForTesting(GroupLookup lookup)
{
    testGroups() = std::move(lookup);
}

QString refusal(const QVector<PathEntry> &chain, uint user, const GroupLookup &groups)
{
    for (const PathEntry &entry : chain) {
        // Only the running user or root may own an entry; the first entry owned by anyone else is
        // refused, naming that path and owner.
        if (entry.owner != user && entry.owner != 0)
            return text(QT_TRANSLATE_NOOP("BleLibraries", "%1 belongs to user %2")).arg(entry.path).arg(entry.owner);
        // World write access always refuses; group write access refuses unless the group can hold
        // no one but the entry's owner.
        if ((entry.mode & S_IWOTH) || ((entry.mode & S_IWGRP) && !groupIsOwners(entry.group, entry.owner, groups)))
            return text(QT_TRANSLATE_NOOP("BleLibraries", "%1 may be written by others than its owner"))
                .arg(entry.path);
    }
    return QString();
}

Found find(const QString &name)
{
    const QString folder = testFolder().isEmpty() ? QCoreApplication::applicationDirPath() : testFolder();
    Found found;
    found.path = folder + QDir::separator() + fileName(name);
    QString top = folder;
    // Falls back to <folder>/../../<name>/release; top moves with it, so the folder chain is
    // checked up to that higher folder.
    if (!QFileInfo::exists(found.path)) {
        top = QDir::cleanPath(folder + QStringLiteral("/../.."));
        found.path = top + QLatin1Char('/') + name + QStringLiteral("/release/") + fileName(name);
    }
    // Found in neither place: path is the last one tried, and file and refusal stay empty.
    if (!QFileInfo::exists(found.path))
        return found;

    // What is checked is what gets loaded: the file reached by resolving
    // every link, and the folders holding those links, which decide where
    // the path leads.
    const Walk walk = walkPath(found.path);
    // top is resolved as well, so the climb from the resolved file can meet it.
    const QString realTop = walkPath(top).file;
    QString failed = walk.failed;
    QVector<PathEntry> chain;
    // Each step runs only while the previous ones succeeded; failed keeps the first path that
    // could not be examined.
    bool checked = !walk.file.isEmpty() && !realTop.isEmpty() && appendChain(chain, walk.file, realTop, &failed);
    for (int i = 0; checked && i < walk.holders.size(); ++i)
        checked = appendChain(chain, walk.holders.at(i), realTop, &failed);
    struct stat status = {};
    // This lstat gives the device and inode that load() later compares against.
    if (checked && ::lstat(QFile::encodeName(walk.file).constData(), &status) != 0) {
        failed = walk.file;
        checked = false;
    }
    if (!checked) {
        found.refusal =
            text(QT_TRANSLATE_NOOP("BleLibraries", "%1 cannot be checked")).arg(failed.isEmpty() ? found.path : failed);
        return found;
    }
    found.file = walk.file;
    found.device = quint64(status.st_dev);
    found.inode = quint64(status.st_ino);
    // Ownership is judged against the effective user id.
    found.refusal = refusal(chain, uint(::geteuid()), testGroups());
    // A resolved path that is a folder, device or other non-regular file is refused, but only
    // after the ownership check has passed.
    if (found.refusal.isEmpty() && !S_ISREG(status.st_mode))
        found.refusal = text(QT_TRANSLATE_NOOP("BleLibraries", "%1 is no file")).arg(found.file);
    return found;
}

QString locate(const QString &name, QString *refused)
{
    const Found found = find(name);
    if (refused)
        *refused = found.refusal;
    return found.path;
}

bool load(QLibrary &library, const Found &found, QString *failure)
{
    const QString replaced =
        text(QT_TRANSLATE_NOOP("BleLibraries", "%1 was replaced after it was checked")).arg(found.file);
    const auto unreadable = [&found] {
        return text(QT_TRANSLATE_NOOP("BleLibraries", "%1 cannot be read: %2"))
            .arg(found.file, QString::fromLocal8Bit(std::strerror(errno)));
    };
    // A missing file leaves failure set to its refusal, which is empty in that case.
    if (!found.exists() || !found.refusal.isEmpty()) {
        *failure = found.refusal;
        return false;
    }
    // The file checked, held open and mapped by this function: its mapping
    // is how the system shows that very file, to compare the library's with.
    const int fd = ::open(QFile::encodeName(found.file).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    struct stat status = {};
    if (fd < 0 || ::fstat(fd, &status) != 0) {
        *failure = unreadable();
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    // A different device or inode means another file now sits at the checked path.
    if (quint64(status.st_dev) != found.device || quint64(status.st_ino) != found.inode) {
        ::close(fd);
        *failure = replaced;
        return false;
    }
    const long page = ::sysconf(_SC_PAGESIZE);
    // Mapping one page makes /proc/self/maps show this file's device and inode, the same source
    // the library's mapping is read from; the descriptor can close at once because the mapping
    // keeps the file referenced.
    void *view = ::mmap(nullptr, size_t(page), PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (view == MAP_FAILED) {
        *failure = unreadable();
        return false;
    }
    // Taken before loading; the page stays mapped until after the comparison, so the checked inode
    // stays in use and its number cannot pass to another file meanwhile.
    const Mapped checked = mappedAt(quintptr(view));

    if (beforeLoad())
        beforeLoad()();
    library.setFileName(found.file);
    bool loaded = library.load();
    if (!loaded) {
        *failure = library.errorString();
    } else if (!(mappedLibrary(found.file) == checked)) {
        library.unload();
        loaded = false;
        *failure = replaced;
    }
    ::munmap(view, size_t(page));
    return loaded;
}

void setFolderForTesting(const QString &folder)
{
    testFolder() = folder;
}

void setBeforeLoadForTesting(std::function<void()> hook)
{
    beforeLoad() = std::move(hook);
}

} // namespace BleLibraries
