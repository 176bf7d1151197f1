// The system report: made after a wait in which nearby masters are watched,
// and checked against its digest trailer.
#include "reportcommands.h"

#include "blockingboxes.h"
#include "connection.h"
#include "hubroitem.h"
#include "nearbyhubromodel.h"
#include "notices.h"
#include "reportnearbydetection.h"
#include "rssitestdock.h"
#include "savefilename.h"
#include "screenfit.h"
#include "settings.h"
#include "systemreport.h"
#include "uiseams.h"
#include "waitgenerating.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QSaveFile>
#include <QStatusBar>

namespace {
int s_reportWaitMs = 300000;
}

void ReportCommands::setWaitTime(int ms)
{
    s_reportWaitMs = ms;
}

ReportCommands::ReportCommands(const Scope &scope, QObject *parent) : QObject(parent), scope(scope)
{
}

void ReportCommands::generateReport()
{
    if (!connection() || !connection()->master())
        return;
    auto *wait = new WaitGenerating(s_reportWaitMs);
    connect(wait, &WaitGenerating::breakWaiting, this, &ReportCommands::makeReport);
    connect(wait, &WaitGenerating::waitingFinished, this, &ReportCommands::makeReport);
    connect(scope.connections, &ConnectionOwner::masterDisconnected, wait, &QObject::deleteLater);
    ReportNearbyDetection::begin(scope.connections, wait, scope.startNearbyDetection, scope.stopNearbyDetection);
    fitOnScreen(wait, scope.window);
    wait->show();
}

void ReportCommands::makeReport()
{
    const QString title = tr("Save system report file");
    // A master restart during the wait leaves the connection without a master.
    if (!connection() || !connection()->master()) {
        // Told, not waited for: the gathering has ended.
        Notices::tell(QMessageBox::Warning, tr("The master is not connected. The report was not written."), title,
                      QString(), QStringLiteral("ReportCommands/no master"));
        return;
    }
    // Taken as the gathering ends: the dialogs below may take a while, and the
    // master may go meanwhile.
    SystemReportSources sources;
    sources.programName = QGuiApplication::applicationDisplayName();
    sources.programVersion = QCoreApplication::applicationVersion();
    sources.programPath = QCoreApplication::applicationFilePath();
    sources.time = QDateTime::currentDateTime();
    sources.master = connection()->master();
    sources.devices = connection()->devices();
    sources.nearbyText = scope.nearbyModel->reportText();
    sources.linkQualityText = scope.rssiTestDock->reportInfo();
    const QByteArray bytes = systemReportFile(sources);

    // The report is gone only when the user says so: a declined name, a
    // cancelled dialog and a failed write each bring the dialog back.
    QString startAt = readSetting(QLatin1String(SettingsKey::ReportFileDir)).toString();
    for (;;) {
        const QString fileName =
            askSaveFileName(scope.window, title, startAt, tr("Report (*.rpt)"), QStringLiteral("rpt"));
        if (fileName.isEmpty()) {
            if (askQuestion(tr("The system report was not saved.\nDiscard it?"), title,
                            QMessageBox::Yes | QMessageBox::No)
                == QMessageBox::Yes)
                return;
            continue;
        }
        // Written whole or not at all: an old report of that name stays as it was.
        QSaveFile file(fileName);
        // commit() does not see a failed flush of the buffer: flush first.
        if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush() && file.commit()) {
            appSettings.setValue(QLatin1String(SettingsKey::ReportFileDir), fileName);
            statusBar()->showMessage(tr("System report saved to %1").arg(QDir::toNativeSeparators(fileName)));
            return;
        }
        showWarningMessage(tr("Failed to write the report file %1:\n%2").arg(fileName, file.errorString()), title);
    }
}

void ReportCommands::checkReport()
{
    const QString fileName = UiSeams::getOpenFileName(
        scope.window, tr("System report file"), readSetting(QLatin1String(SettingsKey::ReportFileDir)).toString(),
        tr("Report (*.rpt)"));
    if (fileName.isEmpty())
        return;
    const QString title = tr("Report check");
    // A pipe or an oversized file named like a report is refused without
    // holding the window.
    const SystemReportCheck check = checkSystemReportFile(fileName);
    switch (check.verdict) {
    case ReportDigest::Verdict::Unreadable:
        showWarningDetails(tr("Failed to open the file"), check.problem, title);
        break;
    case ReportDigest::Verdict::Original:
        // The digest has no key: it shows accidental changes, not deliberate ones.
        showInformationDetails(tr("Report file is original"),
                               tr("The text matches its checksum, so it was not changed by accident. The checksum has "
                                  "no key: whoever edits a report can write a new checksum too."),
                               title);
        break;
    case ReportDigest::Verdict::Altered:
        showWarningMessage(tr("Report file was altered"), title);
        break;
    }
}
