#pragma once

// A benchmark program run again under callgrind, which collects only where
// the program switches collection on (client requests, valgrind/callgrind.h)
// or inside a function named to it; what it counted is read back from its
// output file.

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>

// valgrind's command line that runs this program with `arguments` under
// callgrind, writing to `outFile` (a dump the program asks for goes to
// `outFile`.1, .2, ...); collecting inside `function` when given. Empty
// without valgrind on the PATH.
inline QStringList callgrindCommand(const QString &outFile, const QStringList &arguments,
                                    const QString &function = QString())
{
    const QString valgrind = QStandardPaths::findExecutable(QStringLiteral("valgrind"));
    if (valgrind.isEmpty())
        return {};
    QStringList command{valgrind,
                        QStringLiteral("--tool=callgrind"),
                        QStringLiteral("--collect-atstart=no"),
                        QStringLiteral("--callgrind-out-file=") + outFile,
                        QStringLiteral("--log-file=/dev/null")};
    if (!function.isEmpty())
        command << QStringLiteral("--toggle-collect=") + function + QLatin1Char('*');
    return command << QCoreApplication::applicationFilePath() << arguments;
}

// The instructions counted in a callgrind output file; -1 when there are none
// or the file is missing. `trigger`: the name the dump was asked for with, when
// it must be that one.
inline double callgrindTotal(const QString &path, const QString &trigger = QString())
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QString text = QString::fromLatin1(file.readAll());
    if (!trigger.isEmpty()
        && !text.contains(QStringLiteral("\ndesc: Trigger: Client Request: %1\n").arg(trigger)))
        return -1;
    const QRegularExpression totals(QStringLiteral("^(?:totals|summary): (\\d+)"),
                                    QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = totals.match(text);
    return match.hasMatch() && match.captured(1).toDouble() > 0 ? match.captured(1).toDouble() : -1;
}
