#include "configurationloading.h"

#include "blockingboxes.h"
#include "connection.h"
#include "deviceitem.h"
#include "filelocker.h"
#include "hubroitem.h"
#include "notices.h"
#include "progresswidget.h"
#include "settings.h"
#include "strictjson.h"
#include "uiseams.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

namespace ConfigurationLoading {
namespace {

// One load from the deletion of the master's devices to its end: counts what
// the master acknowledged, and tells the user how it ended. It lives with the
// window: a window going away ends it without a word.
class LoadRun : public QObject
{
public:
    LoadRun(Connection *connection, ConfigurationImporter *importer, const QString &path,
            std::function<ProgressWidget *()> waitWindow, QObject *parent)
        : QObject(parent),
          m_connection(connection),
          m_importer(importer),
          m_watch(new ConnectionEndWatch(connection, this)),
          m_path(path),
          m_waitWindow(std::move(waitWindow)),
          m_wait(m_waitWindow ? m_waitWindow() : nullptr),
          m_progress(importer->progress())
    {
        connect(importer, &ConfigurationImporter::progressed, this, [this] {
            if (m_importer)
                m_progress = m_importer->progress();
        });
        connect(importer, &ConfigurationImporter::writeFinished, this, &LoadRun::finished);
        connect(importer, &ConfigurationImporter::writeFailed, this, &LoadRun::failed);
        // The importer goes with the master item when the link or the master
        // goes. Told once that is over: a box opened within the destruction
        // would run the event loop on half-destroyed objects.
        connect(importer, &QObject::destroyed, this, [this] { end(QString()); }, Qt::QueuedConnection);
        connect(connection, &Connection::deviceRemoved, this, [this](DeviceItem *device) {
            if (m_deleting.remove(device))
                ++m_deleted;
        });
    }

    // The master's radio devices go first; the views empty before the import.
    void deleteDevices()
    {
        const QList<DeviceItem *> devices = m_connection->devices();
        m_old = devices.size();
        m_deleting = QSet<DeviceItem *>(devices.cbegin(), devices.cend());
        for (DeviceItem *device : devices)
            m_connection->removeDeviceItem(device);
    }

    // The import, queued behind the deletions. A run ended meanwhile, or a
    // connection that has let its master go (its importer goes with it and
    // ends the run), starts nothing.
    void startImport()
    {
        if (m_ended || !m_importer || !m_connection || m_connection->master() != m_importer->master())
            return;
        m_importer->start();
        appSettings.setValue(QLatin1String(SettingsKey::LastLoadConfPath), m_path);
    }

    // Whether this run still loads into the master of `connection`.
    bool loadsInto(const Connection *connection) const { return !m_ended && m_connection == connection; }

private:
    void finished()
    {
        m_progress = m_importer->progress();
        const QPointer<HubroItem> master = m_importer->master();
        m_importer->deleteLater();
        hideWait();
        m_ended = true;
        qDebug().noquote() << QCoreApplication::translate("MainWindow", "Configuration loaded. Device will be restarted");
        if (master)
            master->reboot(RebootReconnectTimeoutMs);
        // Not modal: the wait for the rebooting master follows at once, in
        // the waiting window, application-modal. The box is that window's
        // child: above it and answerable while the master reboots, and still
        // open after the wait.
        QWidget *above = m_waitWindow ? m_waitWindow() : windowParent();
        const QString title = QCoreApplication::translate("MainWindow", "Configuration load");
        if (m_progress.failed == 0) {
            UiSeams::showNonModalMessage(QMessageBox::Information,
                                         QCoreApplication::translate("MainWindow", "Configuration loaded: %1 devices; the master restarts.")
                                             .arg(m_progress.added),
                                         title, above);
        } else {
            UiSeams::showNonModalMessage(
                QMessageBox::Warning,
                QCoreApplication::translate("MainWindow", "Configuration loaded: %1 of %2 devices; the master restarts.")
                    .arg(m_progress.added)
                    .arg(m_progress.devices),
                title, above,
                QCoreApplication::translate("MainWindow", "%1 devices of the file were refused by the master or could not be read from the file; "
                   "the log names them.")
                    .arg(m_progress.failed));
        }
        deleteLater();
    }

    void failed(const QString &reason)
    {
        if (m_importer)
            m_importer->deleteLater();
        end(QCoreApplication::translate("MainWindow", "Error occurred while configuration loading") + QLatin1Char('\n')
            + reason);
    }

    // Ends a load that did not finish; without a text the connection's end cut it.
    void end(const QString &text)
    {
        if (m_ended)
            return;
        m_ended = true;
        hideWait();
        QString shown = text;
        if (shown.isEmpty()) {
            shown = QCoreApplication::translate("MainWindow", "The configuration %1 was not loaded completely: %2.")
                        .arg(QFileInfo(m_path).fileName(), m_watch->cause());
        }
        const QString left = leftInMaster(m_old, m_deleted, m_progress);
        qWarning().noquote() << shown << left;
        // Told, not waited for: the load has ended already.
        Notices::tell(QMessageBox::Warning, shown, QCoreApplication::translate("MainWindow", "Configuration load"),
                      left, QStringLiteral("ConfigurationLoading/ended"));
        deleteLater();
    }

    void hideWait()
    {
        if (m_wait)
            m_wait->hide();
    }

    QWidget *windowParent() const { return qobject_cast<QWidget *>(parent()); }

    QPointer<Connection> m_connection;
    QPointer<ConfigurationImporter> m_importer;
    ConnectionEndWatch *m_watch;
    QString m_path;
    std::function<ProgressWidget *()> m_waitWindow;
    QPointer<ProgressWidget> m_wait;
    ConfigurationImporter::Progress m_progress;
    QSet<DeviceItem *> m_deleting;
    int m_old = 0;
    int m_deleted = 0;
    bool m_ended = false;
};

// The load under way, if any: a second one into the same master would
// interleave its deletions and writes with the first's.
QPointer<LoadRun> &loadUnderWay()
{
    static QPointer<LoadRun> run;
    return run;
}

// Asks before the master's configuration is replaced; No is the default.
bool confirmed(const HubroItem *master, int devices, const QString &path, const ConfigurationImporter *importer)
{
    const QString masterName = QCoreApplication::translate("MainWindow", "%1 (s/n %2)")
                                   .arg(master->itemTypeName(), master->data(DeviceRole::SerialText).toString());
    return askQuestion(QCoreApplication::translate("MainWindow", "Load the configuration file %1 into the master %2?\n\n"
                          "The master's settings and its %3 radio devices are replaced by those of the file "
                          "(%4 devices), and the master restarts.")
                           .arg(QDir::toNativeSeparators(path), masterName)
                           .arg(devices)
                           .arg(importer->progress().devices),
                       QCoreApplication::translate("MainWindow", "Load configuration"), QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

} // namespace

QString fileMasterModel(const QJsonObject &document)
{
    return document.value(QStringLiteral("master")).toObject().value(QStringLiteral("device")).toString();
}

bool fitsMaster(const QString &fileModel, const QString &masterModel)
{
    return fileModel.contains(masterModel) || masterModel.contains(fileModel);
}

QString leftInMaster(int oldDevices, int deleted, const ConfigurationImporter::Progress &progress)
{
    QStringList lines;
    if (deleted < oldDevices) {
        // The import's requests wait behind the deletions: nothing of the file went in.
        lines << QCoreApplication::translate("MainWindow", "The master now holds %1 of its %2 old devices, and nothing of the file was written.")
                     .arg(oldDevices - deleted)
                     .arg(oldDevices);
    } else {
        if (oldDevices > 0)
            lines << QCoreApplication::translate("MainWindow", "All %1 old devices of the master were deleted.").arg(oldDevices);
        if (!progress.settingsWritten)
            lines << QCoreApplication::translate("MainWindow", "The master's settings were not all written, and none of the %1 new devices.")
                         .arg(progress.devices);
        else
            lines << QCoreApplication::translate("MainWindow", "%1 of the %2 new devices were written.").arg(progress.added).arg(progress.devices);
    }
    lines << QCoreApplication::translate("MainWindow", "Load the configuration again once the master is connected.");
    return lines.join(QLatin1Char('\n'));
}

bool load(Connection *connection, const QString &fileName, QWidget *dialogParent,
          const std::function<ProgressWidget *()> &waitWindow, Confirm confirm)
{
    if (!connection)
        return false;
    HubroItem *master = connection->master();
    if (!master) {
        qWarning().noquote() << QStringLiteral("No master to load the configuration into");
        return false;
    }
    if (loadUnderWay() && loadUnderWay()->loadsInto(connection)) {
        showWarningMessage(QCoreApplication::translate("MainWindow", "A configuration is being loaded into the master. "
                                                                     "Wait for the load to end."),
                           QCoreApplication::translate("MainWindow", "Configuration load"));
        return false;
    }
    // The master of a configuration file has no link to import through.
    if (connection->connectionType() == File) {
        showWarningMessage(QCoreApplication::translate("MainWindow", "A configuration cannot be loaded into a configuration file. "
                              "Connect to the device to load a configuration."),
                           QCoreApplication::translate("MainWindow", "Configuration load"));
        return false;
    }

    QString path = fileName;
    if (path.isEmpty()) {
        path = UiSeams::getOpenFileName(dialogParent, QCoreApplication::translate("MainWindow", "Select configuration file"),
                                        appSettings.value(QLatin1String(SettingsKey::LastLoadConfPath)).toString(),
                                        QCoreApplication::translate("MainWindow", "Config files(*.conf)"));
        if (path.isEmpty())
            return false;
    }

    // Never a blocking read on a pipe: only a regular file is read.
    QString readError;
    const QByteArray bytes = FileLocker::readRegularFile(path, &readError);
    if (!readError.isEmpty()) {
        qWarning().noquote() << QCoreApplication::translate("MainWindow", "Can't open confifuration file %1").arg(QDir::toNativeSeparators(path));
        showWarningMessage(readError, QCoreApplication::translate("MainWindow", "Configuration load"));
        return false;
    }
    // A file refused gives an empty object: its empty model fits, and the
    // importer below refuses the file with the reason.
    const QJsonObject document = StrictJson::read(bytes).document.object();
    const QString fileModel = fileMasterModel(document);
    const QString masterModel = master->itemTypeName();
    if (!fitsMaster(fileModel, masterModel)) {
        showWarningMessage(QCoreApplication::translate("MainWindow", "Configuration file intend for %1, current device is %2").arg(fileModel, masterModel),
                           QCoreApplication::translate("MainWindow", "Configuration loading"));
        return false;
    }

    QPointer<ConfigurationImporter> importer = master->createConfigurationImporter();
    if (!importer->loadFile(path)) {
        const QString problem = importer->problem();
        importer->deleteLater();
        const QString text = QCoreApplication::translate("MainWindow", "Error occurred while configuration loading");
        const QString title = QCoreApplication::translate("MainWindow", "Configuration load");
        if (problem.isEmpty())
            showWarningMessage(text, title);
        else
            showWarningDetails(text, problem, title);
        return false;
    }
    const QPointer<Connection> guardedConnection(connection);
    if (confirm == Confirm::Ask && !confirmed(master, connection->devices().size(), path, importer)) {
        if (importer)
            importer->deleteLater();
        return false;
    }
    // The link may have gone while the question was open, the master and its importer with it.
    if (!importer || !guardedConnection)
        return false;

    const QPointer<ProgressWidget> wait = waitWindow ? waitWindow() : nullptr;
    if (wait) {
        wait->setTitle(QCoreApplication::translate("MainWindow", "Load configuration"));
        wait->setText(QCoreApplication::translate("MainWindow", "Importing configuration.\nPlease wait..."));
    }
    auto *run = new LoadRun(connection, importer, path, waitWindow, dialogParent);
    loadUnderWay() = run;
    // The file is good: the devices of the file replace the current ones.
    run->deleteDevices();
    if (wait)
        wait->show();
    // The import starts at the next turn of the event loop, behind the deletions.
    QMetaObject::invokeMethod(run, [run] { run->startImport(); }, Qt::QueuedConnection);
    return true;
}

ConnectionEndWatch::ConnectionEndWatch(Connection *connection, QObject *parent) : QObject(parent)
{
    connect(connection, &Connection::connectionLost, this, [this] { note(Lost); });
    connect(connection, &Connection::masterRestarted, this, [this] { note(Restarted); });
    connect(connection, &Connection::masterDisconnected, this, [this] { note(Closed); });
    connect(connection, &QObject::destroyed, this, [this] { note(Closed); });
}

void ConnectionEndWatch::note(End end)
{
    m_end = qMax(m_end, end);
}

QString ConnectionEndWatch::cause() const
{
    switch (m_end) {
    case Lost:
        return QCoreApplication::translate("MainWindow", "the connection to the master was lost");
    case Restarted:
        return QCoreApplication::translate("MainWindow", "the master restarted");
    case Closed:
        return QCoreApplication::translate("MainWindow", "the connection to the master was closed");
    case None:
        break;
    }
    return QCoreApplication::translate("MainWindow", "the master is no longer connected");
}

} // namespace ConfigurationLoading
