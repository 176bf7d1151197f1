#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class FirmwareBatchGroups;

// What the last firmware batch did: a headline over the devices updated,
// failed and not updated. Once groups were made there is something to say,
// until it is said or they go; the master's images after the groups change
// the headline as they go up.
class FirmwareBatchSummary : public QObject
{
    Q_OBJECT
public:
    // The master's images after the groups: the headline follows them.
    enum MasterStage { NoMasterStage, MasterNext, MasterUploading, MasterUploaded, MasterNotUploaded };

    // The groups outlive the summary.
    explicit FirmwareBatchSummary(const FirmwareBatchGroups &groups, QObject *parent = nullptr);

    // The last batch's outcome (empty: none).
    QString text() const { return m_text; }
    // A new batch: nothing said yet.
    void clear() { setText(QString()); }
    // Says what the groups came to under `headline`; false when there was
    // nothing to say (no groups since the last summary).
    bool summarize(const QString &headline);
    // The groups done, the master's images come next.
    void devicesDone();
    MasterStage masterStage() const { return m_masterStage; }
    void setMasterStage(MasterStage stage);

signals:
    void changed(const QString &summary);

private:
    void setText(const QString &text);

    const FirmwareBatchGroups &m_groups;
    QString m_text;
    bool m_pending = false; // groups were made and not yet summarized
    MasterStage m_masterStage = NoMasterStage;
    QStringList m_details; // the summary's lines under its headline
};
