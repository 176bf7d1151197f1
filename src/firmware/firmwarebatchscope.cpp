/*
 * Ties a question's answer to the state it was asked in. now() snapshots the batch and connection
 * epochs and the master; when the answer arrives, notDoneReason compares that snapshot with the
 * current state. newBatch, connectionGone and setMaster with another master bump the epochs, so
 * older answers stop acting. The available devices are held through QPointer, so devices that have
 * gone drop out of availableDevices.
 */
#include "firmwarebatchscope.h"

#include "firmwarebatchtext.h"
#include "firmwareuploadmanager.h"
#include "hubroitem.h"
#include "notices.h"

#include <QDebug>

void FirmwareBatchScope::setMaster(HubroItem *master)
{
    // Setting the same master again does not bump the epoch. Setting null after a master counts as
    // another connection.
    if (m_master != master)
        connectionGone();
    m_master = master;
}

void FirmwareBatchScope::setAvailableDevices(const QList<DeviceItem *> &devices)
{
    // The list grows and shrinks a device at a time: the guards of the
    // devices before the first difference stay.
    int kept = 0;
    // For example, old [A, B, C] and new [A, B, D, E] keep A and B, drop C and append D and E.
    while (kept < m_availableDevices.size() && kept < devices.size() && m_availableDevices.at(kept) == devices.at(kept))
        ++kept;
    m_availableDevices.erase(m_availableDevices.begin() + kept, m_availableDevices.end());
    for (int i = kept; i < devices.size(); ++i)
        m_availableDevices << devices.at(i);
}

HubroItem *FirmwareBatchScope::master() const
{
    return m_master;
}

FirmwareBatchScope::Asked FirmwareBatchScope::now() const
{
    // withMaster records whether a master existed when the question was asked. Without one, only
    // the epochs decide later.
    return {m_batchEpoch, m_connectionEpoch, m_master, !m_master.isNull()};
}

QString FirmwareBatchScope::notDoneReason(const Asked &asked) const
{
    // The connection and master checks come first, so when both the master and the batch have
    // changed the master-gone text is given. A master question also fails once the upload manager
    // reports no link.
    if (asked.connection != m_connectionEpoch
        || (asked.withMaster
            && (!asked.master || asked.master != m_master || !FirmwareUploadManager::instance()->hasLink())))
        return masterGoneText();
    if (asked.batch != m_batchEpoch)
        return DockText::tr("The update the question was about has ended.");
    return QString();
}

void FirmwareBatchScope::ask(QObject *context, const UiSeams::MessageBoxRequest &question,
                             QMessageBox::StandardButtons acting, const QString &notDone,
                             std::function<void(int answer)> answered) const
{
    const Asked asked = now();
    // The lambda captures this, so the scope must still exist when the answer arrives. The epochs
    // are read at answer time, not at ask time.
    Notices::Question::ask(context, question, [this, asked, acting, notDone, answered](int answer) {
        const QString reason = notDoneReason(asked);
        // A stale answer outside acting, such as a cancel, is dropped without any notice.
        if (reason.isEmpty())
            answered(answer);
        else if (acting.testFlag(QMessageBox::StandardButton(answer)))
            tellNotDone(notDone, reason);
    });
}

QString FirmwareBatchScope::masterGoneText()
{
    return DockText::tr("The master is no longer connected.");
}

void FirmwareBatchScope::tellNotDone(const QString &what, const QString &reason)
{
    qWarning().noquote() << what + QLatin1Char(' ') + reason;
    Notices::tell(QMessageBox::Warning, what, DockText::tr("Firmware update"), reason);
}
