#pragma once

// Bluetooth LE reaches masters through two libraries loaded at run time:
// Lookout (discovery) and Tether (the link). Each is looked up by file name in
// the program's folder, then two folders above it in <name>/release. A library
// found is loaded only when nobody but this user or root can have put it
// there: the file, the folders above it up to the folder searched, and every
// folder that holds a link on the way to it (with the folders above that one)
// are owned by this user or root and writable by their owner alone, or also
// by a group that is the owner's own (no other user is in it). The file is
// then loaded by its own path, links resolved, and kept only when the file
// mapped is the one checked.

#include <QLibrary>
#include <QString>
#include <QVector>

#include <functional>

namespace BleLibraries {

// Resolves one export of a library into a function pointer; false when it is missing.
template <class F>
bool resolve(QLibrary &library, F &function, const char *name)
{
    function = reinterpret_cast<F>(library.resolve(name));
    return function != nullptr;
}

// Whether this build has both libraries, and with them the Bluetooth kind of
// connection and discovery.
bool available();
// Tests: 0 or 1 forces the answer, -1 gives it back to the build.
void setAvailableForTesting(int available);

// "lib<name>.so"
QString fileName(const QString &name);

// One library as found on disk.
struct Found
{
    // The first place of the two where the file exists, else the last one looked at.
    QString path;
    // The file itself, every link on the way resolved; empty when there is none.
    QString file;
    // Why it must not be loaded; empty when it may be.
    QString refusal;
    // The file as checked.
    quint64 device = 0;
    quint64 inode = 0;

    bool exists() const { return !file.isEmpty(); }
};
Found find(const QString &name);
// find(name).path; *refusal is its refusal.
QString locate(const QString &name, QString *refusal = nullptr);

// Loads the file found (never a path that could lead elsewhere by now) into
// `library` and makes sure the file mapped is the one checked; otherwise the
// library is let go again, and *failure says why.
bool load(QLibrary &library, const Found &found, QString *failure);

// What is known of one file or folder for the check.
struct PathEntry
{
    QString path;
    uint owner = 0;
    uint mode = 0;
    uint group = 0;
};

// Who can be in a group: the users listed as its members and those whose
// primary group it is. `known` is false when the system has no such group.
struct GroupMembers
{
    bool known = false;
    QVector<uint> users; // user ids; uint(-1) for a listed name that is no user
};
using GroupLookup = std::function<GroupMembers(uint group)>;
// The system's answer (the group file's member list and the users' primary groups).
GroupMembers systemGroupMembers(uint group);
// Tests: the lookup find() uses (empty: the system's).
void setGroupLookupForTesting(GroupLookup lookup);

// Why a library must not be loaded from the chain of a file and its folders
// (empty: it may be), for the running user `user`; group write access is
// judged by `groups` (empty: the system's).
QString refusal(const QVector<PathEntry> &chain, uint user, const GroupLookup &groups = GroupLookup());

// Tests: the folder that stands for the program's (empty: the program's own).
void setFolderForTesting(const QString &folder);
// Tests: runs in load() after the file was opened and compared, before the
// library is loaded (empty: nothing).
void setBeforeLoadForTesting(std::function<void()> hook);

} // namespace BleLibraries
