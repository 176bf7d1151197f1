/*
 * Lets the user pick a configuration file and asks whether to view it in a new program window or
 * in this one. A new window is a detached copy of this program, given the file as its only
 * argument and started through a replaceable starter function. The current window is handed the
 * file through the `openHere` callback. Choosing Cancel, or picking no file, does nothing.
 */
#include "configurationview.h"

#include "blockingboxes.h"
#include "opendevicedialog.h"

#include <QCoreApplication>
#include <QDebug>
#include <QProcess>

namespace {
// One starter shared by every ConfigurationView; while it is empty, QProcess starts the program.
ConfigurationView::ProcessStarter &processStarter()
{
    static ConfigurationView::ProcessStarter starter;
    return starter;
}

bool startDetachedProcess(const QString &program, const QStringList &arguments, const QString &workingDirectory,
                          qint64 *pid, QString *error)
{
    // A set starter answers alone; QProcess is not touched then.
    if (processStarter())
        return processStarter()(program, arguments, workingDirectory, pid, error);
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(workingDirectory);
    if (process.startDetached(pid))
        return true;
    *error = process.errorString();
    return false;
}

} // namespace

void ConfigurationView::setProcessStarter(ProcessStarter starter)
{
    processStarter() = std::move(starter);
}

ConfigurationView::ConfigurationView(QWidget *window, std::function<void(const QString &file)> openHere,
                                     QObject *parent)
    : QObject(parent), window(window), openHere(std::move(openHere))
{
}

void ConfigurationView::open()
{
    // An empty name (no file picked) ends here, before any question.
    pendingViewFile = OpenDeviceDialog::selectConfigurationFile(window);
    if (pendingViewFile.isEmpty())
        return;
    const QString file = pendingViewFile;
    const int choice =
        askChoice(tr("Open the config file in a new window, or disconnect from the device and continue?"),
                  tr("Configuration file"), {tr("New window"), tr("Current window"), tr("Cancel")});
    // 0 is "New window" and 1 is "Current window"; any other answer changes nothing.
    if (choice == 0) {
        pendingViewFile.clear();
        const QString program = QCoreApplication::applicationFilePath();
        qDebug().noquote() << tr("Try to start") << QLatin1Char('"') + program + QLatin1Char('"');
        qint64 pid = 0;
        QString error;
        // The started program gets the file as its only argument and runs in this program's
        // directory.
        if (!startDetachedProcess(program, {file}, QCoreApplication::applicationDirPath(), &pid, &error)) {
            showWarningMessage(tr("Failed to open in separate window.\n%1").arg(error), tr("Configuration view"));
            return;
        }
        qDebug().noquote() << QStringLiteral("Detached process ") + QString::number(pid);
    } else if (choice == 1) {
        openHere(file);
    }
}
