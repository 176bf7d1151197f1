// Where the Bluetooth LE libraries may be loaded from: the rule over the owners,
// modes and groups of a file and its folders, the two places searched on real
// folders (a library planted by another user among them, or reached through a
// link in a folder others can change), and loading exactly the file checked.
#include "blelibraries.h"

#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>

#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Lets a QVector<PathEntry> go through the QTest data table in ownersAndModes.
Q_DECLARE_METATYPE(BleLibraries::PathEntry)

namespace {
// The expected refusal texts spell out Other's number ("belongs to user 65534"). Changing it means
// changing those strings too.
const uint User = 1000;
const uint Other = 65534;

// Groups as the tests' lookup knows them.
const uint UsersOwnGroup = 1000;   // only User is in it
const uint SharedGroup = 100;      // User and Other
const uint RootsOwnGroup = 0;      // only root
const uint UnknownGroup = 4242;    // not known to the system
// This is the group lookup for the invented chains. UnknownGroup is reported as not known. Any
// group not listed is known but has no members.
BleLibraries::GroupMembers groupsOfTheTable(uint group)
{
    BleLibraries::GroupMembers members;
    members.known = group != UnknownGroup;
    if (group == UsersOwnGroup)
        members.users = {User};
    else if (group == SharedGroup)
        members.users = {User, Other};
    else if (group == RootsOwnGroup)
        members.users = {0};
    return members;
}

// Every group holds only the running user, or the user and another.
BleLibraries::GroupLookup groupsOfTheUser(bool shared)
{
    // The group number is ignored: every group holds the effective user, plus Other when shared is
    // set. It serves the real files of placesSearched, which belong to whoever runs the test.
    return [shared](uint) {
        BleLibraries::GroupMembers members;
        members.known = true;
        members.users = {uint(::geteuid())};
        if (shared)
            members.users.append(Other);
        return members;
    };
}

// The mode is set after the copy, so the checked mode does not depend on the mode of the library
// the build made.
bool copyLibrary(const QString &from, const QString &to, uint mode = 0755)
{
    return QFile::copy(from, to) && ::chmod(QFile::encodeName(to).constData(), mode) == 0;
}

bool isLoaded(const QString &file)
{
    // RTLD_NOLOAD returns a handle only for a library already mapped and maps nothing new. The
    // dlclose balances the reference that this dlopen added.
    void *handle = ::dlopen(QFile::encodeName(file).constData(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle)
        ::dlclose(handle);
    return handle != nullptr;
}

// Makes the folder with the mode given, given to `owner` when one is named;
// false when that cannot be done.
bool makeFolder(const QString &path, uint mode, int owner = -1)
{
    // mkpath also succeeds on an existing folder. The chmod afterwards makes the umask irrelevant.
    if (!QDir().mkpath(path) || ::chmod(QFile::encodeName(path).constData(), mode) != 0)
        return false;
    // The same number is given as user and group. Handing a folder to another user needs root, and
    // an owner of -1 skips the chown.
    return owner < 0 || ::chown(QFile::encodeName(path).constData(), uid_t(owner), gid_t(owner)) == 0;
}

// The file holds only the four ELF magic bytes. That is enough for locate to find and check it,
// but it cannot be loaded, so only the tests that load nothing use it.
bool makeFile(const QString &path, uint mode, int owner = -1)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("\x7f" "ELF") != 4)
        return false;
    file.close();
    if (::chmod(QFile::encodeName(path).constData(), mode) != 0)
        return false;
    return owner < 0 || ::chown(QFile::encodeName(path).constData(), uid_t(owner), gid_t(owner)) == 0;
}
} // namespace

class BleLibrariesTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every test function and clears all three hooks. Without it, a folder, group
    // lookup or before-load hook set by one test would shape the next.
    void cleanup()
    {
        BleLibraries::setFolderForTesting(QString());
        BleLibraries::setGroupLookupForTesting(nullptr);
        BleLibraries::setBeforeLoadForTesting(nullptr);
    }

    // Each chain lists the file first and then its folders. The modes carry the type bits (0100000
    // for a file, 040000 for a folder). The paths need not exist, because refusal looks only at
    // the entries given.
    void ownersAndModes_data()
    {
        using E = BleLibraries::PathEntry;
        QTest::addColumn<QVector<E>>("chain");
        QTest::addColumn<QString>("refusal"); // empty: may be loaded

        const QString file = QStringLiteral("/p/Tether/release/libTether.so");
        const QString folder = QStringLiteral("/p/Tether/release");
        const QString byOthers = QStringLiteral(" may be written by others than its owner");
        QTest::newRow("the user's own") << QVector<E>{{file, User, 0100755}, {folder, User, 040755}} << "";
        QTest::newRow("root's") << QVector<E>{{file, 0, 0100644}, {folder, 0, 040555}} << "";
        QTest::newRow("the user's in root's") << QVector<E>{{file, User, 0100700}, {folder, 0, 040755}} << "";
        QTest::newRow("file of another user")
            << QVector<E>{{file, Other, 0100755}, {folder, User, 040755}} << file + " belongs to user 65534";
        QTest::newRow("folder of another user")
            << QVector<E>{{file, User, 0100755}, {folder, Other, 040755}} << folder + " belongs to user 65534";
        QTest::newRow("file writable by the group")
            << QVector<E>{{file, User, 0100775, SharedGroup}, {folder, User, 040755}} << file + byOthers;
        // The sticky bit does not make a folder writable by everyone acceptable.
        QTest::newRow("folder writable by all, sticky")
            << QVector<E>{{file, User, 0100755}, {folder, 0, 041777}} << folder + byOthers;
        QTest::newRow("folder writable by the group")
            << QVector<E>{{file, User, 0100755}, {folder, 0, 040775, SharedGroup}} << folder + byOthers;
        // Both entries are at fault, but only the file's fault is reported: the check goes from
        // the file up and stops at the first fault.
        QTest::newRow("the first fault from the file up")
            << QVector<E>{{file, User, 0100777}, {folder, Other, 040755}} << file + byOthers;
        // A copy made under umask 002: the group is the owner's alone.
        QTest::newRow("writable by the user's own group")
            << QVector<E>{{file, User, 0100775, UsersOwnGroup}, {folder, User, 040775, UsersOwnGroup}} << "";
        // Group 0 holds only root, so root's group-writable folder lets no one else write.
        QTest::newRow("root's folder writable by root's own group")
            << QVector<E>{{file, User, 0100755}, {folder, 0, 040775, RootsOwnGroup}} << "";
        // Here the group holds User but not root, the folder's owner, so someone other than the
        // owner may write.
        QTest::newRow("root's folder writable by the user's group")
            << QVector<E>{{file, User, 0100755}, {folder, 0, 040775, UsersOwnGroup}} << folder + byOthers;
        // A group the lookup cannot resolve is treated as writable by others.
        QTest::newRow("writable by a group the system does not know")
            << QVector<E>{{file, User, 0100775, UnknownGroup}, {folder, User, 040755}} << file + byOthers;
        // The bit for all users refuses the file whatever its group.
        QTest::newRow("the user's own group, writable by all")
            << QVector<E>{{file, User, 0100777, UsersOwnGroup}, {folder, User, 040755}} << file + byOthers;
    }
    void ownersAndModes()
    {
        QFETCH(QVector<BleLibraries::PathEntry>, chain);
        QFETCH(QString, refusal);
        // Passes the invented user and the table's groups, so the result does not depend on who
        // runs the test.
        QCOMPARE(BleLibraries::refusal(chain, User, groupsOfTheTable), refusal);
    }

    // The system's groups: root's group is root's primary group, so it is
    // not another owner's own.
    void theSystemsGroups()
    {
        // Uses the real group lookup. The two-argument refusal uses the system's groups: a file of
        // Other's that group 0 may write is refused, because root is in that group and is not the
        // owner.
        const BleLibraries::GroupMembers root = BleLibraries::systemGroupMembers(0);
        QVERIFY(root.known);
        QVERIFY(root.users.contains(0));
        QCOMPARE(BleLibraries::refusal({{QStringLiteral("/f"), Other, 0100775, 0}}, Other),
                 QStringLiteral("/f may be written by others than its owner"));
    }

    // The program in <shared>/a/b, the library two folders up in
    // <shared>/Tether/release; "program" marks the library beside the program.
    void placesSearched_data()
    {
        // The layout keyword picks which tree placesSearched builds. The refusal is matched as a
        // regular expression because the temporary folder's path differs from run to run.
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("refused"); // a pattern; empty: may be loaded

        QTest::newRow("beside the program") << "program" << "";
        QTest::newRow("two folders up") << "up" << "";
        QTest::newRow("planted by another user in a folder of mode 1777")
            << "planted" << "^.*/shared/Tether/release/libTether.so belongs to user 65534$";
        QTest::newRow("own library in a folder of mode 1777")
            << "sticky" << "^.*/shared may be written by others than its owner$";
        QTest::newRow("release folder writable by the group")
            << "group" << "^.*/shared/Tether/release may be written by others than its owner$";
        // With only the running user in the group, a group-writable release folder is accepted.
        QTest::newRow("release folder writable by the user's own group") << "own group" << "";
        QTest::newRow("beside the program, a link into a folder of mode 1777")
            << "link" << "^.*/elsewhere may be written by others than its owner$";
        // The library is the user's own, but whoever may write where the link
        // on the way lies decides which file the path leads to.
        QTest::newRow("beside the program, a link through a folder of mode 1777 to the user's own library")
            << "link through" << "^.*/elsewhere may be written by others than its owner$";
    }
    // locate returns the path found even when it refuses it. In the planted row, for example, the
    // library's path comes back together with a refusal.
    void placesSearched()
    {
        QFETCH(QString, layout);
        QFETCH(QString, refused);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString shared = dir.filePath(QStringLiteral("shared"));
        const QString program = shared + QStringLiteral("/a/b");
        const QString release = shared + QStringLiteral("/Tether/release");
        const QString library = release + QStringLiteral("/libTether.so");
        const bool planted = layout == QLatin1String("planted");
        // Handing the Tether folders and the library to Other needs chown, which needs root.
        if (planted && ::geteuid() != 0)
            QSKIP("giving a folder to another user needs root");

        // In the planted layout the shared folder is also 1777. The refusal still names the
        // library's owner, because the check reaches the file before its folders.
        const uint sharedMode = planted || layout == QLatin1String("sticky") ? 01777 : 0755;
        QVERIFY(makeFolder(shared, sharedMode));
        QVERIFY(makeFolder(shared + QStringLiteral("/a"), 0755));
        QVERIFY(makeFolder(program, 0755));
        // The library two folders up is the default. The program, link and link-through layouts
        // replace it with the path beside the program.
        QString expectedPath = library;
        if (layout == QLatin1String("program")) {
            expectedPath = program + QStringLiteral("/libTether.so");
            QVERIFY(makeFile(expectedPath, 0755));
        } else if (layout == QLatin1String("link through")) {
            const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
            QVERIFY(makeFolder(elsewhere, 01777));
            QVERIFY(makeFolder(program + QStringLiteral("/real"), 0755));
            QVERIFY(makeFile(program + QStringLiteral("/real/libTether.so"), 0755));
            QVERIFY(QFile::link(program + QStringLiteral("/real/libTether.so"), elsewhere + QStringLiteral("/flip")));
            expectedPath = program + QStringLiteral("/libTether.so");
            QVERIFY(QFile::link(elsewhere + QStringLiteral("/flip"), expectedPath));
        } else if (layout == QLatin1String("link")) {
            const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
            QVERIFY(makeFolder(elsewhere, 01777));
            QVERIFY(makeFile(elsewhere + QStringLiteral("/libTether.so"), 0755));
            expectedPath = program + QStringLiteral("/libTether.so");
            QVERIFY(QFile::link(elsewhere + QStringLiteral("/libTether.so"), expectedPath));
        } else {
            // Only in the planted layout are the folders and the file given to Other.
            const int owner = planted ? int(Other) : -1;
            QVERIFY(makeFolder(shared + QStringLiteral("/Tether"), 0755, owner));
            const bool groupWritable = layout == QLatin1String("group") || layout == QLatin1String("own group");
            QVERIFY(makeFolder(release, groupWritable ? 0775 : 0755, owner));
            // Shared groups apply only to the group layout. That is why it is refused while "own
            // group" passes with the same 0775 mode.
            BleLibraries::setGroupLookupForTesting(groupsOfTheUser(layout == QLatin1String("group")));
            QVERIFY(makeFile(library, 0755, owner));
        }

        BleLibraries::setFolderForTesting(program);
        // The text is pre-filled so that a locate that never writes the refusal fails the
        // comparison with an empty string.
        QString refusal = QStringLiteral("not looked at");
        QCOMPARE(BleLibraries::locate(QStringLiteral("Tether"), &refusal), expectedPath);
        if (refused.isEmpty())
            QCOMPARE(refusal, QString());
        else
            QVERIFY2(QRegularExpression(refused).match(refusal).hasMatch(), qPrintable(refusal));
    }

    // With nothing at either place, locate still returns the path two folders up and clears the
    // refusal: a missing file is not refused.
    void missingFileIsNoRefusal()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(makeFolder(dir.filePath(QStringLiteral("a/b")), 0755));
        BleLibraries::setFolderForTesting(dir.filePath(QStringLiteral("a/b")));
        QString refusal = QStringLiteral("not looked at");
        QCOMPARE(BleLibraries::locate(QStringLiteral("Lookout"), &refusal),
                 dir.filePath(QStringLiteral("Lookout/release/libLookout.so")));
        QCOMPARE(refusal, QString());
    }

    // The library is loaded by its own path, links resolved, and kept only
    // when the file opened and mapped is the one checked.
    void loadsTheFileChecked_data()
    {
        QTest::addColumn<QString>("replaced"); // when another file takes its place: "", "before", "during"
        QTest::newRow("unchanged") << "";
        QTest::newRow("replaced between the check and the load") << "before";
        QTest::newRow("replaced while it is being loaded") << "during";
    }
    // The library and other.so are real copies of the harmless probe library, so they can actually
    // be loaded. Renaming other.so over the library keeps the path but gives it a different file,
    // which load must notice.
    void loadsTheFileChecked()
    {
        QFETCH(QString, replaced);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString program = dir.filePath(QStringLiteral("program"));
        const QString file = program + QStringLiteral("/real/libTether.so");
        const QString other = program + QStringLiteral("/real/other.so");
        QVERIFY(makeFolder(program + QStringLiteral("/real"), 0755));
        // The mkpath for real has already made this folder. This call only sets its mode.
        QVERIFY(makeFolder(program, 0755));
        QVERIFY(copyLibrary(QStringLiteral(TANDREL_SAFE_LIBRARY), file));
        QVERIFY(copyLibrary(QStringLiteral(TANDREL_SAFE_LIBRARY), other));
        QVERIFY(QFile::link(file, program + QStringLiteral("/libTether.so")));
        // rename swaps the file at the library's path in one step, so the file is always there.
        const auto replace = [&] {
            QCOMPARE(::rename(QFile::encodeName(other).constData(), QFile::encodeName(file).constData()), 0);
        };

        BleLibraries::setFolderForTesting(program);
        const BleLibraries::Found found = BleLibraries::find(QStringLiteral("Tether"));
        // find keeps both names: the path is the link beside the program, and the file is the
        // resolved target that was checked.
        QCOMPARE(found.path, program + QStringLiteral("/libTether.so"));
        QCOMPARE(found.file, file);
        QCOMPARE(found.refusal, QString());
        if (replaced == QLatin1String("before"))
            replace();
        else if (replaced == QLatin1String("during"))
            BleLibraries::setBeforeLoadForTesting(replace);
        QLibrary library;
        QString failure;
        const bool loaded = BleLibraries::load(library, found, &failure);
        if (replaced.isEmpty()) {
            QVERIFY2(loaded, qPrintable(failure));
            // The library is loaded by the resolved file's name, not by the link's.
            QCOMPARE(library.fileName(), file);
            QVERIFY(library.resolve("tandrelProbe"));
        } else {
            QVERIFY(!loaded);
            QCOMPARE(failure, file + QStringLiteral(" was replaced after it was checked"));
            QVERIFY(!library.isLoaded());
        }
        // After a refusal, neither the replaced file nor its replacement may remain mapped in the
        // process.
        QCOMPARE(isLoaded(file), replaced.isEmpty());
    }

    // Beside the program a link to a link in another user's folder, which
    // that user flips between the user's own library and a planted one
    // while the program looks for the library and loads it, again and again.
    void aLinkFlippedByAnotherUserNeverLoadsThePlantedLibrary()
    {
        // Giving the others folder and the planted library to Other needs chown, which needs root.
        if (::geteuid() != 0)
            QSKIP("giving a folder to another user needs root");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString program = dir.filePath(QStringLiteral("program"));
        const QString own = program + QStringLiteral("/real/libTether.so");
        const QString others = dir.filePath(QStringLiteral("other"));
        const QString planted = others + QStringLiteral("/planted.so");
        const QByteArray flip = QFile::encodeName(others + QStringLiteral("/flip"));
        const QByteArray next = QFile::encodeName(others + QStringLiteral("/flip.next"));
        QVERIFY(makeFolder(program + QStringLiteral("/real"), 0755));
        QVERIFY(makeFolder(program, 0755));
        QVERIFY(copyLibrary(QStringLiteral(TANDREL_SAFE_LIBRARY), own));
        QVERIFY(makeFolder(others, 0755, int(Other)));
        QVERIFY(copyLibrary(QStringLiteral(TANDREL_PLANTED_LIBRARY), planted));
        QCOMPARE(::chown(QFile::encodeName(planted).constData(), Other, Other), 0);
        // The chain is program/libTether.so, then others/flip, then at first the user's own
        // library.
        QVERIFY(QFile::link(own, others + QStringLiteral("/flip")));
        QVERIFY(QFile::link(others + QStringLiteral("/flip"), program + QStringLiteral("/libTether.so")));

        std::atomic<bool> stop{false};
        // The flipper makes flip.next and renames it over flip. flip then always exists and points
        // at the own or the planted library in turn.
        std::thread flipper([&] {
            const QByteArray targets[] = {QFile::encodeName(own), QFile::encodeName(planted)};
            for (int i = 0; !stop; ++i) {
                ::unlink(next.constData());
                if (::symlink(targets[i % 2].constData(), next.constData()) == 0)
                    ::rename(next.constData(), flip.constData());
            }
        });
        BleLibraries::setFolderForTesting(program);
        int plantedRan = 0;
        int loaded = 0;
        // Each attempt runs in a forked child, so a planted constructor's _exit(42) ends only that
        // child. Exit code 1 means loaded, 0 means refused or failed.
        for (int attempt = 0; attempt < 200; ++attempt) {
            const pid_t child = ::fork();
            if (child == 0) {
                // The program's own check and load; the planted library ends it with 42.
                const BleLibraries::Found found = BleLibraries::find(QStringLiteral("Tether"));
                QLibrary library;
                QString failure;
                ::_exit(found.refusal.isEmpty() && BleLibraries::load(library, found, &failure) ? 1 : 0);
            }
            int status = 0;
            // The flipper is stopped and joined before QFAIL returns from the test. A std::thread
            // still joinable when it is destroyed would end the process.
            if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
                stop = true;
                flipper.join();
                QFAIL("the child did not end");
            }
            // Only the planted library's constructor exits with 42.
            plantedRan += WEXITSTATUS(status) == 42 ? 1 : 0;
            loaded += WEXITSTATUS(status) == 1 ? 1 : 0;
        }
        stop = true;
        flipper.join();
        QCOMPARE(plantedRan, 0);
        // The folder holding the link is another user's: nothing is loaded from there.
        QCOMPARE(loaded, 0);
        // Back in the parent, the refusal should name the others folder, which explains why none
        // of the 200 attempts loaded anything.
        QString refusal;
        BleLibraries::locate(QStringLiteral("Tether"), &refusal);
        QVERIFY2(refusal.startsWith(others), qPrintable(refusal));
    }
};

// The test needs no GUI, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(BleLibrariesTest)
#include "tst_blelibraries.moc"
