/*
 * Builds the outcome text of a firmware batch from the groups held by a FirmwareBatchGroups
 * object. The groups' signals set and clear a pending flag, and summarize turns the pending groups
 * into a headline over lines of updated, failed and not-updated device names. devicesDone
 * summarizes under the first master headline and starts following the master stages.
 * setMasterStage then rebuilds the text from a new headline and the stored detail lines. Every
 * change of text is emitted through changed.
 */
#include "firmwarebatchsummary.h"

#include "deviceitem.h"
#include "firmwarebatchgroups.h"
#include "firmwarebatchtext.h"

#include <QDebug>

FirmwareBatchSummary::FirmwareBatchSummary(const FirmwareBatchGroups &groups, QObject *parent)
    : QObject(parent), m_groups(groups)
{
    // Each added group makes a summary due; clearing the groups drops the due summary without
    // saying anything.
    connect(&groups, &FirmwareBatchGroups::groupAdded, this, [this] { m_pending = true; });
    // Whatever had to be said of them was said before they went.
    connect(&groups, &FirmwareBatchGroups::groupsCleared, this, [this] { m_pending = false; });
}

void FirmwareBatchSummary::setText(const QString &text)
{
    // An empty text also ends the master stages and forgets the details, so setMasterStage is
    // ignored until the next summary.
    if (text.isEmpty()) {
        m_masterStage = NoMasterStage;
        m_details.clear();
    }
    m_text = text;
    emit changed(text);
}

bool FirmwareBatchSummary::summarize(const QString &headline)
{
    // Returns false when nothing was added since the last summary or clear, so summarize runs once
    // per batch.
    if (!m_pending)
        return false;
    m_pending = false;
    QStringList updated;
    QStringList failed;
    QStringList notUpdated;
    // Per device, an id in updated wins over failed; a device with no recorded result is listed as
    // not updated.
    for (const FirmwareBatchGroups::Group &group : m_groups.groups()) {
        for (DeviceItem *device : group.liveDevices()) {
            const QString name = device->shownName();
            if (group.updated.contains(device->deviceId()))
                updated << name;
            else if (group.failed.contains(device->deviceId()))
                failed << name;
            else
                notUpdated << name;
        }
    }
    QStringList lines{headline};
    lines << (updated.isEmpty() ? DockText::tr("Updated: none")
                                : DockText::tr("Updated: %1").arg(updated.join(QStringLiteral(", "))));
    if (!failed.isEmpty())
        lines << DockText::tr("Failed: %1").arg(failed.join(QStringLiteral(", ")));
    if (!notUpdated.isEmpty())
        lines << DockText::tr("Not updated: %1").arg(notUpdated.join(QStringLiteral(", ")));
    // In the log at a level the user sees by default when something was left out.
    const bool complete = failed.isEmpty() && notUpdated.isEmpty();
    // When any device failed or was not updated, every line is logged as critical, the headline
    // included.
    for (const QString &line : lines) {
        if (complete)
            qWarning().noquote() << line;
        else
            qCritical().noquote() << line;
    }
    m_masterStage = NoMasterStage;
    // The headline is left out of the details so that a stage change can replace it alone.
    m_details = lines.mid(1);
    setText(lines.join(QLatin1Char('\n')));
    return true;
}

void FirmwareBatchSummary::devicesDone()
{
    // The stage becomes MasterNext only when a summary was actually made; otherwise it stays
    // NoMasterStage and later stage changes are ignored.
    if (summarize(DockText::tr("Radio devices done; the master's firmware is uploaded next.")))
        m_masterStage = MasterNext;
}

void FirmwareBatchSummary::setMasterStage(MasterStage stage)
{
    // Setting NoMasterStage while a stage is followed stores it and returns from the switch
    // without a new text, so no later stage changes the headline.
    if (m_masterStage == NoMasterStage || stage == m_masterStage)
        return;
    m_masterStage = stage;
    QString headline;
    switch (stage) {
    case MasterNext:
        headline = DockText::tr("Radio devices done; the master's firmware is uploaded next.");
        break;
    case MasterUploading:
        headline = DockText::tr("Radio devices done; the master's firmware is being uploaded.");
        break;
    case MasterUploaded:
        headline = DockText::tr("Radio devices done; the master's firmware was uploaded.");
        qWarning().noquote() << headline;
        break;
    case MasterNotUploaded:
        headline = DockText::tr("Radio devices done; the master's firmware was not uploaded.");
        qCritical().noquote() << headline;
        break;
    case NoMasterStage:
        return;
    }
    // The text is written directly rather than through setText, which resets state only on an
    // empty text.
    m_text = (QStringList{headline} + m_details).join(QLatin1Char('\n'));
    emit changed(m_text);
}
