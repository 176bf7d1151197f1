// The file locker against real files, a second locker in this process and
// lockers in child processes (this program started again in a helper mode).

#include "filelocker.h"
#include "messagecapture.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <memory>
#include <sys/select.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Helper modes of this program, run in a child process.
//   --try-lock PATH  exit 0 when PATH could be locked, 1 when not
//   --hold           wait until standard input ends (holds what it inherited)
//   --poll PATH      print "ready", then try to lock PATH until standard input
//                    ends; exit 2 at once ("GOT") when a try succeeds, else
//                    print the number of tries and exit 0
int runHelper(int argc, char **argv)
{
    // Discards every Qt message in the child, so the only output of a helper is the text it prints
    // itself.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    // argv[1] is present because main enters this function only when argc > 1 and that argument
    // names one of the three modes.
    const QByteArray mode = argv[1];
    const QString path = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    if (mode == "--try-lock") {
        FileLocker locker;
        // The locker's destructor runs on return, so the exit code says whether the lock could be
        // taken, and any lock ends with the process.
        locker.lockFile(path);
        return locker.isLocked() ? 0 : 1;
    }
    if (mode == "--hold") {
        char c;
        // Blocks until the parent closes its write channel; read then returns 0 at end of input.
        // Anything this process inherited stays open until then, which is what
        // startedChildDoesNotKeepTheLock relies on.
        while (::read(0, &c, 1) > 0) {
        }
        return 0;
    }
    if (mode == "--poll") {
        for (int tries = 1;; ++tries) {
            // A new locker on each try, so every try opens the path afresh and meets whichever
            // file holds the name at that moment; a failed try's locker is destroyed before the
            // next.
            FileLocker locker;
            locker.lockFile(path);
            if (locker.isLocked()) {
                std::fputs("GOT\n", stdout);
                return 2;
            }
            // Printed only after the first try has failed, so the parent knows the file was
            // already held when it begins; the flush is needed because standard output to a pipe
            // is block-buffered.
            if (tries == 1) {
                std::fputs("ready\n", stdout);
                std::fflush(stdout);
            }
            // Standard input readable: data or its end.
            fd_set fds;
            FD_ZERO(&fds);
            FD_SET(0, &fds);
            // A zero timeout makes select return at once, so the loop keeps trying without a
            // pause.
            timeval now{0, 0};
            // End of input also counts as readable, so closing the parent's write channel ends the
            // loop; the printed count lets the parent check that more than one try was made.
            if (::select(1, &fds, nullptr, nullptr, &now) > 0) {
                std::printf("%d\n", tries);
                return 0;
            }
        }
    }
    // Reached only for a mode that no branch matches; main passes only the three named modes.
    return 3;
}


// Renders an errno value as its number followed by strerror's text in parentheses, the form the
// expected log lines below are built from.
QString systemText(int error)
{
    return QStringLiteral("%1 (%2)").arg(error).arg(QString::fromLocal8Bit(std::strerror(error)));
}

bool writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    // QFile's WriteOnly truncates, so an existing file is rewritten in place rather than replaced;
    // the result is false unless every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A marker instead of an empty array, so an unreadable file never compares equal to expected
    // empty contents.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Starts this program in a helper mode.
bool startHelper(QProcess &child, const QString &mode, const QString &path = QString())
{
    // Starts this same executable; main recognises the mode argument and runs runHelper instead of
    // the tests.
    child.start(QCoreApplication::applicationFilePath(), path.isEmpty() ? QStringList{mode} : QStringList{mode, path});
    return child.waitForStarted();
}

// Whether a locker in another process can lock the file now.
bool otherProcessCanLock(const QString &path)
{
    QProcess child;
    startHelper(child, QStringLiteral("--try-lock"), path);
    // qFatal aborts the whole run rather than letting a hung helper stall it.
    if (!child.waitForFinished(10000))
        qFatal("--try-lock helper did not finish");
    // A crash counts as "cannot lock", like exit code 1.
    return child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

QByteArray pattern(int size)
{
    QByteArray data(size, '\0');
    // Bytes cycle through the 23 letters from 'a' to 'w': index 22 is 'w' and index 23 is 'a'
    // again. Upper-casing such a pattern gives different bytes of the same length.
    for (int i = 0; i < size; ++i)
        data[i] = char('a' + i % 23);
    return data;
}

} // namespace

// Every test works in the one temporary folder held here; cleanup empties it after each test
// function.
class FileLockerTest : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    QString file(const QString &name, const QByteArray &contents)
    {
        const QString path = dir.filePath(name);
        if (!writeFile(path, contents))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // Files of the folder besides the expected ones: left-over temporary files.
    QStringList strayFiles(const QStringList &expected)
    {
        // Hidden and System bring in dot-files and entries such as FIFOs, so a file left behind
        // under any name shows up; folders are not listed.
        QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString &name : expected)
            names.removeAll(name);
        return names;
    }

private slots:
    // QtTest calls this after each test function. Clearing the static hooks keeps a lambda that
    // captured a finished test's locals from running in the next one; the folder is recreated
    // because removeRecursively deletes it as well.
    void cleanup()
    {
        FileLocker::setWriteFunction(nullptr);
        FileLocker::setOpenedHook(nullptr);
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
    }

    void returnsTheWholeContentsAndHolds_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("small") << QByteArray("{\n    \"version\": \"1.0\"\n}\n");
        QTest::newRow("beyond 64 KiB") << pattern(70000);
        // A file of exactly the size limit must still be taken; the "too large" row below goes one
        // byte past it.
        QTest::newRow("the largest taken") << pattern(int(FileLocker::MaxFileSize));
    }
    void returnsTheWholeContentsAndHolds()
    {
        QFETCH(QByteArray, contents);
        const QString path = file(QStringLiteral("a.conf"), contents);
        MessageCapture log;
        FileLocker locker;
        QCOMPARE(locker.lockFile(path), contents);
        QVERIFY(locker.isLocked());
        QCOMPARE(locker.error(), FileLocker::Error::None);
        QCOMPARE(log.lines(), QStringList{QStringLiteral("File (%1) opened and locked").arg(path)});
        QVERIFY(!otherProcessCanLock(path));
    }

    void refusesWhatItCannotHold_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<FileLocker::Error>("error");
        QTest::addColumn<int>("systemError");
        QTest::addColumn<QString>("logged");
        // The system error is 0 for refusals that come from the locker's own checks rather than
        // from a failing system call.
        QTest::newRow("missing") << "missing.conf" << FileLocker::Error::Open << ENOENT
                                 << "File open error (%1): " + systemText(ENOENT);
        QTest::newRow("folder") << "folder" << FileLocker::Error::Open << EISDIR
                                << "File open error (%1): " + systemText(EISDIR);
        QTest::newRow("pipe") << "pipe" << FileLocker::Error::NotRegular << 0
                              << "File (%1) is not a regular file";
        QTest::newRow("too large") << "large.conf" << FileLocker::Error::TooLarge << 0
                                   << QStringLiteral("File (%1) is too large: more than 16777216 bytes");
    }
    void refusesWhatItCannotHold()
    {
        QFETCH(QString, name);
        QFETCH(FileLocker::Error, error);
        QFETCH(int, systemError);
        QFETCH(QString, logged);
        const QString path = dir.filePath(name);
        if (name == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(path));
        if (name == QLatin1String("pipe"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        if (name == QLatin1String("large.conf")) {
            QFile large(path);
            // resize extends the file without writing its bytes, so the oversized file is quick to
            // make.
            QVERIFY(large.open(QIODevice::WriteOnly) && large.resize(FileLocker::MaxFileSize + 1));
        }

        MessageCapture log;
        FileLocker locker;
        // An empty result alone cannot tell a failure from an empty file, hence the checks of
        // isLocked and error that follow.
        QVERIFY(locker.lockFile(path).isEmpty());
        QVERIFY(!locker.isLocked());
        QCOMPARE(locker.error(), error);
        QCOMPARE(locker.systemError(), systemError);
        QVERIFY(!locker.errorString().isEmpty());
        QCOMPARE(log.lines(), QStringList{logged.arg(path)});

        // Nothing stays held, and releasing what is not held says nothing.
        locker.unlockFile();
        // The count stays at 1: unlocking when nothing is held adds no log line.
        QCOMPARE(log.lines().size(), 1);
        if (name == QLatin1String("large.conf")) {
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR);
            QVERIFY(fd >= 0);
            // flock locks belong to an open file description, so this fresh descriptor in the same
            // process would fail if the refusing locker had left a lock on the file.
            QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);
            ::close(fd);
        }
    }

    void secondLockerFailsUntilTheFirstLetsGo()
    {
        const QString path = file(QStringLiteral("a.conf"), "{}");
        FileLocker first;
        QCOMPARE(first.lockFile(path), QByteArray("{}"));

        MessageCapture log;
        auto second = std::make_unique<FileLocker>();
        // Two lockers in one process conflict too, since each opens its own descriptor; the
        // refusal is logged with EWOULDBLOCK's text.
        QVERIFY(second->lockFile(path).isEmpty());
        QCOMPARE(second->error(), FileLocker::Error::Busy);
        QCOMPARE(log.lines(), QStringList{QStringLiteral("File open error (%1): %2").arg(path, systemText(EWOULDBLOCK))});
        QVERIFY(!otherProcessCanLock(path));

        first.unlockFile();
        first.unlockFile();
        // The second unlock does nothing, so only one release line is logged.
        QCOMPARE(log.count(QStringLiteral("File closed and unlocked")), 1);
        QVERIFY(!first.isLocked());

        QCOMPARE(second->lockFile(path), QByteArray("{}"));
        QVERIFY(!otherProcessCanLock(path));
        // The roles are now swapped: the first locker is the one refused.
        QVERIFY(first.lockFile(path).isEmpty());

        // The destructor releases the file.
        second.reset();
        QVERIFY(otherProcessCanLock(path));
    }

    void startedChildDoesNotKeepTheLock()
    {
        const QString path = file(QStringLiteral("a.conf"), "{}");
        FileLocker locker;
        locker.lockFile(path);
        QProcess child;
        // The child starts while the lock is held, so any descriptor it inherited would still be
        // open in it.
        QVERIFY(startHelper(child, QStringLiteral("--hold")));

        locker.unlockFile();
        FileLocker next;
        next.lockFile(path);
        // A descriptor inherited by the child would share the open file description and keep the
        // flock held after this process let go.
        QVERIFY2(next.isLocked(), "the child inherited the locked descriptor");

        // Ends the child's standard input so the --hold helper returns.
        child.closeWriteChannel();
        QVERIFY(child.waitForFinished());
    }

    void replaceKeepsTheLockAndTheFileAttributes()
    {
        const QString path = file(QStringLiteral("a.conf"), "old");
        // A mode other than the usual default, so a replacement that did not carry the attributes
        // over would show.
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0640), 0);
        // Through a symbolic link the link stays and its target changes.
        const QString link = dir.filePath(QStringLiteral("link.conf"));
        QVERIFY(QFile::link(path, link));

        FileLocker locker;
        QCOMPARE(locker.lockFile(link), QByteArray("old"));
        // Text, an empty file and contents past 64 KiB, each written through the link.
        for (const QByteArray &contents : {QByteArray("new contents"), QByteArray(), pattern(100000)}) {
            QVERIFY(locker.replaceContents(contents));
            QCOMPARE(locker.error(), FileLocker::Error::None);
            QCOMPARE(readFile(path), contents);
            // After each replacement the locker still holds the file the path names, and no other
            // process can lock it under either name.
            QVERIFY(locker.stillHoldsPath());
            QVERIFY(!otherProcessCanLock(path));
            QVERIFY(!otherProcessCanLock(link));
        }
        QVERIFY(QFileInfo(link).isSymLink());
        struct stat info;
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        QCOMPARE(info.st_mode & 07777, mode_t(0640));
        // No temporary file may be left beside the two expected names.
        QCOMPARE(strayFiles({QStringLiteral("a.conf"), QStringLiteral("link.conf")}), QStringList());

        locker.unlockFile();
        QVERIFY(otherProcessCanLock(path));
    }

    // Another process tries to lock the file all through many hand-overs
    // and never gets it.
    void handOverLeavesNoGap()
    {
        const QString path = file(QStringLiteral("a.conf"), "0");
        FileLocker locker;
        locker.lockFile(path);

        QProcess poller;
        QVERIFY(startHelper(poller, QStringLiteral("--poll"), path));
        // The poller prints "ready" only after its first try failed, so the loop below starts with
        // the lock already contended.
        QVERIFY(poller.waitForReadyRead(10000));
        QCOMPARE(poller.readLine(), QByteArray("ready\n"));

        {
            // Swallows the log lines of up to 200 replacements.
            MessageCapture quiet;
            // Stops early if the poller exits, which happens only when it got the lock; the final
            // contents check then fails too.
            for (int i = 1; i <= 200 && poller.state() == QProcess::Running; ++i)
                QVERIFY(locker.replaceContents(QByteArray::number(i)));
        }
        // End of input makes the poller's select succeed, so it prints its count and exits 0; exit
        // code 2 with "GOT" would mean a try succeeded.
        poller.closeWriteChannel();
        QVERIFY(poller.waitForFinished(10000));
        const QByteArray output = poller.readAll();
        QVERIFY2(poller.exitCode() == 0, output.constData());
        // More than one failed try shows that the poller kept trying during the hand-overs.
        QVERIFY(output.trimmed().toInt() > 1);
        qDebug("%d tries of the other process failed", output.trimmed().toInt());
        QCOMPARE(readFile(path), QByteArray("200"));
    }

    // A locker that opened the file just before a hand-over and locks it just
    // after gets the lock of a file that lost its name: it must not take it.
    void lockTakenAfterAHandOverIsNotKept()
    {
        const QString path = file(QStringLiteral("a.conf"), "old");
        FileLocker holder;
        holder.lockFile(path);
        int opened = 0;
        // The hook runs each time a locker has opened the path. On the late locker's first open
        // the holder replaces the file, so that first lock lands on the file that just lost its
        // name.
        FileLocker::setOpenedHook([&] {
            if (++opened == 1)
                QVERIFY(holder.replaceContents("new"));
        });

        FileLocker late;
        QVERIFY(late.lockFile(path).isEmpty());
        QVERIFY(!late.isLocked());
        QCOMPARE(late.error(), FileLocker::Error::Busy);
        // Two opens: the late locker found its first lock stale, opened the path again and met the
        // holder's lock on the new file.
        QCOMPARE(opened, 2);

        // Once the holder lets go the file is taken with its new contents.
        holder.unlockFile();
        // The new contents show the late locker now holds the file that carries the name.
        QCOMPARE(late.lockFile(path), QByteArray("new"));
    }

    void failedWriteLeavesTheOriginalWhole_data()
    {
        // 0 fails on the first call, 50000 fails after some chunks are in, and -1 only ever writes
        // short chunks.
        QTest::addColumn<int>("failAfter"); // bytes written before the failure, -1 never
        QTest::addColumn<bool>("written");
        QTest::newRow("no space at once") << 0 << false;
        QTest::newRow("no space midway") << 50000 << false;
        QTest::newRow("short writes only") << -1 << true;
    }
    void failedWriteLeavesTheOriginalWhole()
    {
        QFETCH(int, failAfter);
        QFETCH(bool, written);
        const QByteArray original = pattern(3000);
        const QByteArray contents = pattern(120000).toUpper();
        const QString path = file(QStringLiteral("a.conf"), original);
        FileLocker locker;
        locker.lockFile(path);

        qint64 total = 0;
        // Replaces the write call: each call writes at most 4096 bytes, and once failAfter bytes
        // are in it fails with ENOSPC. With 50000 the 13th call brings the total to 53248, so the
        // 14th fails; with -1 the 120000 bytes take 30 short writes.
        FileLocker::setWriteFunction([&](int fd, const char *data, qint64 size) -> qint64 {
            if (failAfter >= 0 && total >= failAfter) {
                errno = ENOSPC;
                return -1;
            }
            const qint64 n = ::write(fd, data, size_t(qMin<qint64>(size, 4096)));
            total += qMax<qint64>(n, 0);
            return n;
        });
        MessageCapture log;
        QCOMPARE(locker.replaceContents(contents), written);
        if (written) {
            QCOMPARE(readFile(path), contents);
        } else {
            QCOMPARE(locker.error(), FileLocker::Error::Write);
            QCOMPARE(locker.systemError(), ENOSPC);
            QVERIFY(locker.errorString().contains(path));
            QCOMPARE(log.matching(QStringLiteral("^File write error")),
                     QStringList{QStringLiteral("File write error (%1): %2; the file is left unchanged")
                                     .arg(path, systemText(ENOSPC))});
            // The original 3000 bytes survive a failure at any point of the write.
            QCOMPARE(readFile(path), original);
        }
        // A failed write keeps the lock and the file the path names.
        QVERIFY(locker.isLocked());
        QVERIFY(locker.stillHoldsPath());
        QVERIFY(!otherProcessCanLock(path));
        QCOMPARE(strayFiles({QStringLiteral("a.conf")}), QStringList());

        // Once writing works again the next write-back goes through.
        FileLocker::setWriteFunction(nullptr);
        QVERIFY(locker.replaceContents("again"));
        QCOMPARE(readFile(path), QByteArray("again"));
    }

    void changesOfAnotherWriterAreNotOverwrittenUnasked_data()
    {
        QTest::addColumn<QByteArray>("theirs");
        QByteArray sameSize = pattern(3000);
        // 'Z' never occurs in pattern, so this row differs from what the locker wrote by a single
        // byte at the same size.
        sameSize[1500] = 'Z';
        QTest::newRow("same size") << sameSize;
        QTest::newRow("shorter") << QByteArray("{}");
        QTest::newRow("emptied") << QByteArray();
        QTest::newRow("longer") << pattern(9000);
    }
    void changesOfAnotherWriterAreNotOverwrittenUnasked()
    {
        QFETCH(QByteArray, theirs);
        const QString path = file(QStringLiteral("a.conf"), pattern(3000));
        FileLocker locker;
        locker.lockFile(path);
        // Written here: no change of another's, though the file is new.
        QVERIFY(locker.replaceContents(pattern(3000)));

        // Another program writes the same file in place, heedless of the lock.
        QVERIFY(writeFile(path, theirs));
        MessageCapture log;
        // Without the force flag the locker refuses, logs it and leaves the other writer's bytes
        // in place while keeping the lock.
        QVERIFY(!locker.replaceContents("ours"));
        QCOMPARE(locker.error(), FileLocker::Error::Changed);
        QVERIFY(locker.errorString().contains(path));
        QCOMPARE(log.matching(QStringLiteral("^File .* changed")),
                 QStringList{QStringLiteral("File (%1) was changed by another program, not written").arg(path)});
        QCOMPARE(readFile(path), theirs);
        QVERIFY(locker.isLocked());

        // Told to, the locker overwrites; what it wrote is then its own again.
        QVERIFY(locker.replaceContents("ours", true));
        QCOMPARE(readFile(path), QByteArray("ours"));
        // After a forced write the plain replacement is accepted again.
        QVERIFY(locker.replaceContents("ours again"));
        QCOMPARE(readFile(path), QByteArray("ours again"));
        QVERIFY(!otherProcessCanLock(path));
    }

    void replaceRefusedWithoutAValidLock()
    {
        FileLocker idle;
        // A locker that never locked anything refuses with NotHeld.
        QVERIFY(!idle.replaceContents("x"));
        QCOMPARE(idle.error(), FileLocker::Error::NotHeld);

        // The file is removed, then replaced by one that no lock guards.
        const QString path = file(QStringLiteral("a.conf"), "old");
        FileLocker locker;
        locker.lockFile(path);
        QVERIFY(QFile::remove(path));
        // After the removal the path names no file, so stillHoldsPath is false and the replacement
        // is refused without recreating the path.
        QVERIFY(!locker.stillHoldsPath());
        QVERIFY(!locker.replaceContents("new"));
        QCOMPARE(locker.error(), FileLocker::Error::LockLost);
        QVERIFY(!QFile::exists(path));

        file(QStringLiteral("a.conf"), "theirs");
        // A new file under the same name is not the one locked, so the refusal stays and that
        // file's contents are untouched.
        QVERIFY(!locker.replaceContents("new"));
        QCOMPARE(locker.error(), FileLocker::Error::LockLost);
        QCOMPARE(readFile(path), QByteArray("theirs"));
    }

    // Saving under another name (the held file removed or replaced behind
    // the locker's back): the new file is written whole and held, the old
    // one let go. A name held by another locker, or a folder, is refused
    // with nothing changed, the old file still held.
    void saveAsHoldsTheNewFile_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("error"); // FileLocker::Error
        QTest::newRow("new name") << QStringLiteral("new.conf") << int(FileLocker::Error::None);
        QTest::newRow("an existing file") << QStringLiteral("other.conf") << int(FileLocker::Error::None);
        QTest::newRow("through a symbolic link") << QStringLiteral("link.conf") << int(FileLocker::Error::None);
        QTest::newRow("held by another locker") << QStringLiteral("held.conf") << int(FileLocker::Error::Busy);
        QTest::newRow("a folder") << QStringLiteral("folder") << int(FileLocker::Error::Write);
    }
    void saveAsHoldsTheNewFile()
    {
        QFETCH(QString, target);
        QFETCH(int, error);
        // The held file gets 0640 and the existing target 0604, so the mode checked after saving
        // shows which file it came from.
        const QString path = file(QStringLiteral("a.conf"), "old");
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0640), 0);
        const QString other = file(QStringLiteral("other.conf"), "other");
        QCOMPARE(::chmod(QFile::encodeName(other).constData(), 0604), 0);
        QVERIFY(QFile::link(other, dir.filePath(QStringLiteral("link.conf"))));
        const QString held = file(QStringLiteral("held.conf"), "held");
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
        FileLocker another;
        another.lockFile(held);
        QVERIFY(another.isLocked());

        FileLocker locker;
        QCOMPARE(locker.lockFile(path), QByteArray("old"));
        // From here on stillHoldsPath is false, so saveAs starts from a lock whose file has no
        // name.
        QVERIFY(QFile::remove(path)); // as another program does
        const QString chosen = dir.filePath(target);
        const bool ok = locker.saveAs(chosen, "ours");
        QCOMPARE(int(locker.error()), error);
        QCOMPARE(ok, error == int(FileLocker::Error::None));
        QCOMPARE(readFile(held), QByteArray("held"));
        // a.conf is absent from the list because it was removed, and the folder row's directory is
        // not listed as a file.
        QVERIFY(strayFiles({QStringLiteral("other.conf"), QStringLiteral("link.conf"), QStringLiteral("held.conf"),
                            QStringLiteral("new.conf")})
                    .isEmpty());
        if (!ok) {
            QVERIFY2(locker.errorString().contains(chosen), qPrintable(locker.errorString()));
            // On refusal the locker keeps its old path and descriptor; stillHoldsPath stays false
            // since that file was removed.
            QCOMPARE(locker.path(), path);
            QVERIFY(locker.isLocked());
            QVERIFY(!locker.stillHoldsPath());
            QCOMPARE(readFile(other), QByteArray("other"));
            return;
        }
        QCOMPARE(readFile(chosen), QByteArray("ours"));
        QCOMPARE(locker.path(), chosen);
        QVERIFY(locker.stillHoldsPath());
        QVERIFY(!otherProcessCanLock(chosen));
        // The permissions of the file replaced, else of the one held before.
        struct stat info;
        QCOMPARE(::stat(QFile::encodeName(chosen).constData(), &info), 0);
        // A new name takes the mode of the file held before (0640); an existing file, named
        // directly or through the link, keeps its own (0604).
        QCOMPARE(info.st_mode & 07777, mode_t(target == QLatin1String("new.conf") ? 0640 : 0604));
        if (target == QLatin1String("link.conf"))
            QVERIFY(QFileInfo(chosen).isSymLink());
        // It is the locker's own from now on.
        QVERIFY(locker.replaceContents("ours again"));
        QCOMPARE(readFile(chosen), QByteArray("ours again"));
        locker.unlockFile();
        QVERIFY(otherProcessCanLock(chosen));
    }
};

int main(int argc, char **argv)
{
    // The helper modes are checked before any QCoreApplication exists, so a child runs only
    // runHelper and never builds the test object.
    if (argc > 1 && (!std::strcmp(argv[1], "--try-lock") || !std::strcmp(argv[1], "--hold") || !std::strcmp(argv[1], "--poll")))
        return runHelper(argc, argv);
    QCoreApplication app(argc, argv);
    FileLockerTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_filelocker.moc"
