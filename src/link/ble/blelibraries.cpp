#include "blelibraries.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {
int forcedAvailable = -1;
QString &testFolder()
{
    static QString folder;
    return folder;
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

namespace {
// The file and its folders up to `top` (the whole way up when the file is not
// under it), as they really are: links resolved. Empty when the file is gone.
QVector<PathEntry> chainOf(const QString &file, const QString &top, QString *failed)
{
    QVector<PathEntry> chain;
    const QString real = QFileInfo(file).canonicalFilePath();
    const QString realTop = QFileInfo(top).canonicalFilePath();
    if (real.isEmpty())
        return chain;
    QString path = real;
    for (;;) {
        struct stat status = {};
        if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
            *failed = path;
            return {};
        }
        chain.append({path, uint(status.st_uid), uint(status.st_mode)});
        if (path == realTop || path == QLatin1String("/"))
            break;
        path = QFileInfo(path).path();
    }
    return chain;
}
} // namespace

QString refusal(const QVector<PathEntry> &chain, uint user)
{
    for (const PathEntry &entry : chain) {
        if (entry.owner != user && entry.owner != 0)
            return QStringLiteral("%1 belongs to user %2").arg(entry.path).arg(entry.owner);
        if (entry.mode & (S_IWGRP | S_IWOTH))
            return QStringLiteral("%1 may be written by others than its owner").arg(entry.path);
    }
    return QString();
}

QString locate(const QString &name, QString *refused)
{
    const QString folder = testFolder().isEmpty() ? QCoreApplication::applicationDirPath() : testFolder();
    QString path = folder + QDir::separator() + fileName(name);
    QString top = folder;
    if (!QFileInfo::exists(path)) {
        top = QDir::cleanPath(folder + QStringLiteral("/../.."));
        path = top + QLatin1Char('/') + name + QStringLiteral("/release/") + fileName(name);
    }
    if (refused) {
        refused->clear();
        if (QFileInfo::exists(path)) {
            QString failed;
            const QVector<PathEntry> chain = chainOf(path, top, &failed);
            *refused = chain.isEmpty() ? QStringLiteral("%1 cannot be checked").arg(failed.isEmpty() ? path : failed)
                                       : refusal(chain, uint(::geteuid()));
        }
    }
    return path;
}

void setFolderForTesting(const QString &folder)
{
    testFolder() = folder;
}

} // namespace BleLibraries
