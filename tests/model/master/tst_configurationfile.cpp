// Writing a configuration file: in one step, never over a file that a
// window holds locked.
#include "configurationexporter.h"
#include "filelocker.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

namespace {

// Checks that saving a configuration replaces the target in one step. A full save leaves only the
// new contents and no second file in the folder. A write cut short by a lowered file size limit
// leaves the old contents as they were. Paths that cannot be written, or that a FileLocker holds,
// make saveToFile return false with a warning. FileSizeLimit lowers the process's limit only for
// the scope it lives in.
QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened yields a marker text rather than empty bytes, so a comparison
    // against expected contents fails instead of passing by chance.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // On failure QVERIFY returns only from this helper; the calling test goes on and its later
    // checks report the damage.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Lowers the process's file size limit while it lives: writes beyond it fail.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the
        // test process.
        std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered; the saved pair is put back by the destructor.
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit lowered = m_saved;
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_saved); }

private:
    rlimit m_saved{};
};

} // namespace

class ConfigurationFileTest : public QObject
{
    Q_OBJECT

private slots:
    void replacesTheWholeFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("saved.conf");
        // The 4096-byte old file is far longer than the new contents, so a tail left by an
        // in-place overwrite would show below.
        writeFile(path, QByteArray(4096, 'x'));
        ConfigurationExporterHubro125 exporter({}, nullptr);
        QVERIFY(exporter.saveToFile(path));
        QCOMPARE(contentsOf(path), QByteArray("{\n}\n"));
        // A temporary file left on the way would show as a second entry.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"saved.conf"});
    }

    // A failed write leaves the old file as it was, and no half-written file.
    void failedWriteKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("saved.conf");
        writeFile(path, "old configuration");
        ConfigurationExporterHubro125 exporter({}, nullptr);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Error occurred while configuration file written "));
        {
            // A one-byte limit makes the save fail; the inner scope lifts the limit before the old
            // file is read back.
            const FileSizeLimit limit(1);
            QVERIFY(!exporter.saveToFile(path));
        }
        QCOMPARE(contentsOf(path), QByteArray("old configuration"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"saved.conf"});
    }

    void unwritablePlaceFails()
    {
        QTemporaryDir dir;
        ConfigurationExporterHubro125 exporter({}, nullptr);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Can't save configuration "));
        // The parent folder does not exist.
        QVERIFY(!exporter.saveToFile(dir.filePath("missing/saved.conf")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Can't save configuration "));
        // The target is the folder itself.
        QVERIFY(!exporter.saveToFile(dir.path()));
    }

    // A file that a window has open (held by its file locker) is not written;
    // once released it is.
    void refusesALockedFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("open.conf");
        writeFile(path, "held configuration");
        FileLocker locker;
        locker.lockFile(path);
        QVERIFY(locker.isLocked());

        ConfigurationExporterHubro125 exporter({}, nullptr);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Can't save configuration .*locked"));
        // While the lock is held the save fails, the warning names the lock, and the locker keeps
        // its path.
        QVERIFY(!exporter.saveToFile(path));
        QCOMPARE(contentsOf(path), QByteArray("held configuration"));
        QVERIFY(locker.stillHoldsPath());

        locker.unlockFile();
        QVERIFY(exporter.saveToFile(path));
        QCOMPARE(contentsOf(path), QByteArray("{\n}\n"));
    }
};

QTEST_MAIN(ConfigurationFileTest)
#include "tst_configurationfile.moc"
