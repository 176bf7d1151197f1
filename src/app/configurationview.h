#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// The viewing of a configuration file: the file chosen, then opened in a new
// program window or in this one instead of the current device.
class ConfigurationView : public QObject
{
    Q_OBJECT
public:
    // Starts a program as a detached process: true on success, with its
    // process id, else false with the reason. Tests replace it; an empty
    // function restores QProcess.
    using ProcessStarter = std::function<bool(const QString &program, const QStringList &arguments,
                                              const QString &workingDirectory, qint64 *pid, QString *error)>;
    static void setProcessStarter(ProcessStarter starter);

    // `openHere` closes the current device and opens the file in the window:
    // nothing when the device stays open.
    ConfigurationView(QWidget *window, std::function<void(const QString &file)> openHere, QObject *parent = nullptr);

    void open();

private:
    QWidget *window;
    std::function<void(const QString &file)> openHere;
    // The configuration file last chosen.
    QString pendingViewFile;
};
