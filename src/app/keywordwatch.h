#pragma once

#include <QObject>

#include <functional>

class Connection;
class ConnectionOwner;
class QAction;
class QDockWidget;
class QTreeView;
class QWidget;

// Reads the hidden key words from the keys typed anywhere in a window (an
// application event filter) and does what each asks: the log dock shown, the
// devices' service properties and charge column shown, the measurement
// logging or the measurements opened.
class KeyWordWatch : public QObject
{
    Q_OBJECT
public:
    struct Parts
    {
        QWidget *window = nullptr;
        // The property browser, whose editors take the letters typed.
        std::function<QWidget *()> propertyBrowser;
        // Holds the current connection.
        const ConnectionOwner *connections = nullptr;
        QDockWidget *logDock = nullptr;
        QTreeView *treeView = nullptr;
        QAction *measurementsLogging = nullptr;
        QAction *showMeasurements = nullptr;
    };
    explicit KeyWordWatch(Parts parts, QObject *parent = nullptr);
    ~KeyWordWatch() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onTypedKey(int key);

    Parts parts;
    // The key press last read for the key words (not dereferenced).
    const QEvent *countedKeyPress = nullptr;
};
