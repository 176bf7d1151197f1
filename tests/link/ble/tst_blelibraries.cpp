// Where the Bluetooth LE libraries may be loaded from: the rule over the owners
// and modes of a file and its folders, and the two places searched on real
// folders, a library planted by another user among them.
#include "blelibraries.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

Q_DECLARE_METATYPE(BleLibraries::PathEntry)

namespace {
const uint User = 1000;
const uint Other = 65534;

// Makes the folder with the mode given, given to `owner` when one is named;
// false when that cannot be done.
bool makeFolder(const QString &path, uint mode, int owner = -1)
{
    if (!QDir().mkpath(path) || ::chmod(QFile::encodeName(path).constData(), mode) != 0)
        return false;
    return owner < 0 || ::chown(QFile::encodeName(path).constData(), uid_t(owner), gid_t(owner)) == 0;
}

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
    void cleanup() { BleLibraries::setFolderForTesting(QString()); }

    void ownersAndModes_data()
    {
        using E = BleLibraries::PathEntry;
        QTest::addColumn<QVector<E>>("chain");
        QTest::addColumn<QString>("refusal"); // empty: may be loaded

        const QString file = QStringLiteral("/p/Tether/release/libTether.so");
        const QString folder = QStringLiteral("/p/Tether/release");
        QTest::newRow("the user's own") << QVector<E>{{file, User, 0100755}, {folder, User, 040755}} << "";
        QTest::newRow("root's") << QVector<E>{{file, 0, 0100644}, {folder, 0, 040555}} << "";
        QTest::newRow("the user's in root's") << QVector<E>{{file, User, 0100700}, {folder, 0, 040755}} << "";
        QTest::newRow("file of another user")
            << QVector<E>{{file, Other, 0100755}, {folder, User, 040755}} << file + " belongs to user 65534";
        QTest::newRow("folder of another user")
            << QVector<E>{{file, User, 0100755}, {folder, Other, 040755}} << folder + " belongs to user 65534";
        QTest::newRow("file writable by the group") << QVector<E>{{file, User, 0100775}, {folder, User, 040755}}
                                                    << file + " may be written by others than its owner";
        QTest::newRow("folder writable by all, sticky")
            << QVector<E>{{file, User, 0100755}, {folder, 0, 041777}}
            << folder + " may be written by others than its owner";
        QTest::newRow("folder writable by the group")
            << QVector<E>{{file, User, 0100755}, {folder, 0, 040775}}
            << folder + " may be written by others than its owner";
        QTest::newRow("the first fault from the file up")
            << QVector<E>{{file, User, 0100777}, {folder, Other, 040755}}
            << file + " may be written by others than its owner";
    }
    void ownersAndModes()
    {
        QFETCH(QVector<BleLibraries::PathEntry>, chain);
        QFETCH(QString, refusal);
        QCOMPARE(BleLibraries::refusal(chain, User), refusal);
    }

    // The program in <shared>/a/b, the library two folders up in
    // <shared>/Tether/release; "program" marks the library beside the program.
    void placesSearched_data()
    {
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
        QTest::newRow("beside the program, a link into a folder of mode 1777")
            << "link" << "^.*/elsewhere may be written by others than its owner$";
    }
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
        if (planted && ::geteuid() != 0)
            QSKIP("giving a folder to another user needs root");

        const uint sharedMode = planted || layout == QLatin1String("sticky") ? 01777 : 0755;
        QVERIFY(makeFolder(shared, sharedMode));
        QVERIFY(makeFolder(shared + QStringLiteral("/a"), 0755));
        QVERIFY(makeFolder(program, 0755));
        QString expectedPath = library;
        if (layout == QLatin1String("program")) {
            expectedPath = program + QStringLiteral("/libTether.so");
            QVERIFY(makeFile(expectedPath, 0755));
        } else if (layout == QLatin1String("link")) {
            const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
            QVERIFY(makeFolder(elsewhere, 01777));
            QVERIFY(makeFile(elsewhere + QStringLiteral("/libTether.so"), 0755));
            expectedPath = program + QStringLiteral("/libTether.so");
            QVERIFY(QFile::link(elsewhere + QStringLiteral("/libTether.so"), expectedPath));
        } else {
            const int owner = planted ? int(Other) : -1;
            QVERIFY(makeFolder(shared + QStringLiteral("/Tether"), 0755, owner));
            QVERIFY(makeFolder(release, layout == QLatin1String("group") ? 0775 : 0755, owner));
            QVERIFY(makeFile(library, 0755, owner));
        }

        BleLibraries::setFolderForTesting(program);
        QString refusal = QStringLiteral("not looked at");
        QCOMPARE(BleLibraries::locate(QStringLiteral("Tether"), &refusal), expectedPath);
        if (refused.isEmpty())
            QCOMPARE(refusal, QString());
        else
            QVERIFY2(QRegularExpression(refused).match(refusal).hasMatch(), qPrintable(refusal));
    }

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
};

QTEST_GUILESS_MAIN(BleLibrariesTest)
#include "tst_blelibraries.moc"
