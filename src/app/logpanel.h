#pragma once

#include <QObject>
#include <QVector>

#include <cstdint>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
namespace ZorvoLog {
class EventFilter;
}

// The log dock: the program's messages down to the chosen level, and the
// packet filter that says which packet types the link leaves out of its
// "TX:"/"RX:" lines.
class LogPanel : public QObject
{
    Q_OBJECT
public:
    // The dock's widgets.
    struct Widgets
    {
        QPlainTextEdit *log = nullptr;
        QPushButton *clearLog = nullptr;
        QComboBox *level = nullptr;
        QListWidget *packetFilter = nullptr;
        QPushButton *selectAll = nullptr;
        QPushButton *deselectAll = nullptr;
        QLineEdit *packetFilterText = nullptr;
    };

    // Reads the program's messages from now on, until it goes.
    explicit LogPanel(const Widgets &widgets, QObject *parent = nullptr);
    ~LogPanel() override;

    int displayLogLevel() const { return logLevel; }
    // Packet types the link leaves out of its "TX:"/"RX:" lines: those of
    // the unticked rows of the packet filter list, in list order.
    QVector<uint8_t> packetLogExclusions() const;
    // Keeps the level and the packet filter for the next start.
    void saveSettings() const;

public slots:
    void newLogMessage(int level, const QString &message);
    void onPacketFilterChanged();
    void packetFilterSelectAll();
    void filterPacketFilterSelection(const QString &filterString);

signals:
    // The packet types the link is to leave out of its log, whenever the
    // packet filter changes; the connection hands them to its link.
    void packetLogFilterChanged(const QVector<uint8_t> &exclusions);

private:
    void setupPacketFilter();

    const Widgets ui;
    ZorvoLog::EventFilter *logEventFilter = nullptr;
    int logLevel = 3;
};
