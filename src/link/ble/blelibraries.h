#pragma once

// Bluetooth LE reaches masters through two libraries loaded at run time:
// Lookout (discovery) and Tether (the link). Each is looked up by file name in
// the program's folder, then two folders above it in <name>/release. A library
// found is loaded only when nobody but this user or root can have put it
// there: the file and every folder above it, up to the folder searched, are
// owned by this user or root and writable by their owner alone.

#include <QLibrary>
#include <QString>
#include <QVector>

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
// The first place of the two where the file exists, else the last one looked at.
// When the file exists and must not be loaded, *refusal says why (else it is
// emptied).
QString locate(const QString &name, QString *refusal = nullptr);

// What is known of one file or folder for the check: its owner and mode bits.
struct PathEntry
{
    QString path;
    uint owner = 0;
    uint mode = 0;
};
// Why a library must not be loaded from the chain of a file and its folders
// (empty: it may be), for the running user `user`.
QString refusal(const QVector<PathEntry> &chain, uint user);

// Tests: the folder that stands for the program's (empty: the program's own).
void setFolderForTesting(const QString &folder);

} // namespace BleLibraries
