/*
 * Runs one EEPROM job at a time over a set of devices: a polled read, or a single write to each
 * device. Both are queued in m_run, which serves the devices one after another. read and write
 * check whether a job is running both before and after their modal dialogs. A write also waits for
 * an asynchronous confirmation before its job begins. Packets come from requestPacket and
 * pingPacket and leave through sendRequest as sendPacket, and handleReply moves the run on or
 * fails it. Each device's outcome goes once to the status line through record, and data and write
 * outcomes go to an EepromReadWindow that is created on demand.
 */
#include "deviceeeprommanager.h"

#include "connectionusers.h"
#include "commandreport.h"
#include "deviceguards.h"
#include "deviceitem.h"
#include "diagnosticsrecords.h"
#include "dialogreadeeprom.h"
#include "dialogwriteeeprom.h"
#include "eepromreadwindow.h"
#include "notices.h"
#include "screenfit.h"
#include "uiseams.h"

#include <QDebug>
#include <QMetaMethod>

namespace {
// Builds the common header: type, device id, then the address as two little-endian bytes, so bits
// above 16 are dropped. For example, type T, id 7 and address 0x1234 give T, 0x07, 0x34, 0x12.
QByteArray withAddress(quint8 type, DeviceItem *device, quint32 address)
{
    QByteArray data(1, char(type));
    data.append(char(device->deviceId()));
    data.append(char(address & 0xFF));
    data.append(char((address >> 8) & 0xFF));
    return data;
}
} // namespace

DeviceEepromManager *DeviceEepromManager::instance()
{
    // Sends through the link of the master connected; the job ends with the
    // master, and a device that goes leaves it.
    static DeviceEepromManager *manager = [] {
        // The lambda runs only on the first call, so every caller shares this manager. It has no
        // parent and is never deleted here.
        auto *made = new DeviceEepromManager;
        ConnectionUsers::User user;
        user.sendThrough = ConnectionUsers::roadOf(made);
        user.masterGone = [made] { made->masterGone(); };
        user.deviceRemoved = [made](DeviceItem *device) { made->removeDevice(device); };
        ConnectionUsers::join(made, user);
        return made;
    }();
    return manager;
}

// m_run is given this manager, and it calls back into it for packets, failures and the end of a
// run.
DeviceEepromManager::DeviceEepromManager(QObject *parent) : QObject(parent), m_run(this, "eeprom_request_state")
{
    // onFinished only logs, so finished marks the end of a read in the debug output.
    connect(this, &DeviceEepromManager::finished, this, &DeviceEepromManager::onFinished);
}

DeviceEepromManager::~DeviceEepromManager()
{
    // showResult creates the window without a parent, so the manager has to delete it.
    delete m_window;
}

void DeviceEepromManager::read(const QList<DeviceItem *> &devices)
{
    const QString command = tr("Read device EEPROM");
    // While a job runs, a second one is refused with the names of the busy devices instead of
    // being queued.
    if (isBusy()) {
        qWarning().noquote() << QStringLiteral("EepromManger is busy. Command ignored.");
        CommandReport::refuse(command, busyReason());
        return;
    }
    // An empty selection returns without any report.
    if (devices.isEmpty())
        return;
    // Guarded pointers let devices that are destroyed while the modal dialog runs drop out of
    // stillThere.
    const QList<QPointer<DeviceItem>> guards = guarded(devices);
    DialogReadEeprom dialog;
    if (UiSeams::execDialog(&dialog) != QDialog::Accepted)
        return;
    // The dialog ran an event loop: a job may have begun, the devices gone.
    if (isBusy()) {
        CommandReport::refuse(command, busyReason());
        return;
    }
    m_readAddress = dialog.address();
    // The length that is used comes from eepromReadLength given the address, not always the length
    // typed into the dialog.
    m_readLength = eepromReadLength(m_readAddress, dialog.length());
    // A polled job: the strings are the timeout log text and the format of the per-device failure,
    // where %1 is filled in later.
    const DeviceRequestRun::Job job{Mode::Polled, PingLimit, QStringLiteral("Read EEPROM timeout"),
                                   QStringLiteral("Failed to read EEPROM from device #%1")};
    // A refused take, for example when no guarded device is left, is reported as the devices
    // having gone.
    if (!m_run.take(stillThere(guards), job)) {
        CommandReport::refuse(command, tr("the selected devices are no longer connected"));
        return;
    }
    // beginJob reads m_run.queue(), so it must come after take. It also opens the status line
    // before begin sends the first request.
    beginJob(tr("Read device EEPROM at %1, length %2")
                 .arg(EepromReadWindow::addressText(m_readAddress))
                 .arg(m_readLength));
    m_run.begin();
}

void DeviceEepromManager::write(const QList<DeviceItem *> &devices)
{
    const QString command = tr("Write to device EEPROM");
    if (isBusy()) {
        qWarning().noquote() << QStringLiteral("EepromManager is busy. Command ignored.");
        CommandReport::refuse(command, busyReason());
        return;
    }
    if (devices.isEmpty())
        return;
    const QList<QPointer<DeviceItem>> guards = guarded(devices);
    DialogWriteEeprom dialog;
    if (UiSeams::execDialog(&dialog) != QDialog::Accepted)
        return;
    if (isBusy()) {
        CommandReport::refuse(command, busyReason());
        return;
    }
    const quint32 address = dialog.address();
    const QByteArray data = dialog.data();
    const QList<DeviceItem *> still = stillThere(guards);
    // The check repeats after the dialog, because its event loop may have let devices go.
    if (still.isEmpty()) {
        CommandReport::refuse(command, tr("the selected devices are no longer connected"));
        return;
    }
    // A wrong byte in a device's memory can stop it working: asked first.
    confirmWrite(still, address, data);
}

QString DeviceEepromManager::busyReason() const
{
    QStringList names;
    for (DeviceItem *device : m_jobDevices)
        names << nameOf(device);
    const QString devices = CommandReport::namesText(names);
    return m_run.mode() == Mode::Single
               ? tr("the memory of %1 is being written; try again once that has ended").arg(devices)
               : tr("the memory of %1 is being read; try again once that has ended").arg(devices);
}

void DeviceEepromManager::confirmWrite(const QList<DeviceItem *> &devices, quint32 address, const QByteArray &data)
{
    // An empty device list asks nothing.
    if (devices.isEmpty())
        return;
    QStringList names;
    for (const DeviceItem *device : devices)
        names << device->shownName();
    // Up to a few dozen bytes in full; of more, the first ones.
    constexpr int ShownBytes = 32;
    // For example, 40 bytes show their first 32 in hex followed by " ...", while the details still
    // state length 40.
    QString bytes = EepromReadWindow::hexText(data.left(ShownBytes));
    if (data.size() > ShownBytes)
        bytes += QStringLiteral(" ...");
    const QString text = tr("Write into the memory of %1 at address %2?")
                             .arg(CommandReport::namesText(names), EepromReadWindow::addressText(int(address)));
    const QString details = tr("Data: %1 (length %2)\n\nA wrong value can keep the device from working until it "
                               "is written right.")
                                .arg(bytes)
                                .arg(data.size());
    // New guards are made for the answer callback, which runs after another event loop.
    const QList<QPointer<DeviceItem>> guards = guarded(devices);
    UiSeams::MessageBoxRequest question
        = Notices::question(UiSeams::MessageBoxRequest::User, text, details, tr("Write to device EEPROM"),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    // Asked in its box only: names, address and bytes make no status line.
    question.inStatusFeed = false;
    // The callback runs only once the user has answered, so everything checked before asking is
    // checked again inside it.
    Notices::Question::ask(this, question, [this, guards, address, data](int answer) {
        if (answer != QMessageBox::Yes)
            return;
        // Written only while every device asked about, and a link, are still there.
        const QList<DeviceItem *> still = stillThere(guards);
        QString reason;
        // A count that differs means that at least one device asked about has been destroyed.
        // sendPacket without a receiver means that there is no link to send through.
        if (still.size() != guards.size()
            || !isSignalConnected(QMetaMethod::fromSignal(&DeviceEepromManager::sendPacket)))
            reason = tr("A device it was meant for is no longer connected.");
        else if (isBusy())
            reason = tr("Another memory job began meanwhile.");
        if (!reason.isEmpty()) {
            qWarning().noquote() << QStringLiteral("EEPROM write not sent: ") + reason;
            Notices::tell(QMessageBox::Warning, tr("Nothing was written into the device memory."),
                          tr("Write to device EEPROM"), reason);
            return;
        }
        // The address and data are stored only once the write is certain, because requestPacket
        // reads them for every device in the run.
        m_writeAddress = address;
        m_writeData = data;
        // A single-shot job with no pings and no timeout text: each device gets its one write
        // request.
        const DeviceRequestRun::Job job{Mode::Single, 0, QString(),
                                       QStringLiteral("No acknowledgement of the EEPROM write from device #%1")};
        // Unlike read, a refused take here ends without a report.
        if (!m_run.take(still, job))
            return;
        beginJob(tr("Write to device EEPROM at %1, length %2")
                     .arg(EepromReadWindow::addressText(int(address)))
                     .arg(data.size()));
        m_run.begin();
    });
}

void DeviceEepromManager::beginJob(const QString &header)
{
    // The queue is copied now, so finishJob and busyReason still see every device of the job after
    // the run has removed some of them.
    m_jobDevices = m_run.queue();
    m_names.clear();
    // Names are taken while the items are alive, so outcomes can name devices that are gone.
    // m_names also decides which devices belong to the job in record.
    for (DeviceItem *device : qAsConst(m_jobDevices))
        m_names.insert(device, device->shownName());
    m_done.clear();
    m_anyRead = false;
    m_answer = Answer::None;
    // Clears any write left over from the previous job, so a stale open write can't be ended into
    // this one.
    m_write = PendingWrite();
    m_line.begin(header);
}

void DeviceEepromManager::record(DeviceItem *device, const QString &text, const QString &detail, bool failed)
{
    // Records at most one outcome per device per job, and none for devices outside the job.
    if (m_done.contains(device) || !m_names.contains(device))
        return;
    m_done.insert(device);
    m_line.add(text, detail, nameOf(device), failed);
}

void DeviceEepromManager::finishJob(Mode mode)
{
    // Devices that went while they waited for their turn.
    for (DeviceItem *device : qAsConst(m_jobDevices))
        record(device, mode == Mode::Single ? tr("not written to %1 (%2)") : tr("not read from %1 (%2)"),
               tr("it is no longer connected"), true);
    // The line points to the window only when at least one device was read. A write job, or a read
    // in which nothing came, finishes with no pointer.
    m_line.finish(m_anyRead ? tr("see the log and the Device EEPROM window") : QString());
}

void DeviceEepromManager::readPing()
{
    m_run.pingStep();
}

void DeviceEepromManager::deviceDestroyed(QObject *device)
{
    // Only compared, as an object: the item may be half gone.
    for (DeviceItem *item : m_run.queue()) {
        // The item is converted up to QObject, not the destroyed object down to DeviceItem, so the
        // comparison needs nothing from the half-destroyed object.
        if (static_cast<QObject *>(item) == device) {
            m_run.remove(item);
            return;
        }
    }
}

void DeviceEepromManager::onFinished()
{
    qDebug().noquote() << QStringLiteral("EEPROM read finished");
}

void DeviceEepromManager::removeDevice(DeviceItem *device)
{
    // Devices outside the running job, or any device when no job runs, are ignored.
    if (!m_run.queue().contains(device))
        return;
    // The one served fails through the run; one that waits just leaves.
    if (device != m_run.served()) {
        record(device, m_run.mode() == Mode::Single ? tr("not written to %1 (%2)") : tr("not read from %1 (%2)"),
               tr("it was removed from the master"), true);
        // The waiting device's outcome is shown at once, because nothing else in the run will
        // report it.
        m_line.refresh();
    }
    // For the device being served, the run's own failure path records the outcome through
    // deviceFailed or endWrite.
    m_run.remove(device);
}

void DeviceEepromManager::masterGone()
{
    // Without a job there is nothing to end.
    if (!isBusy())
        return;
    const Mode mode = m_run.mode();
    const QString reason = tr("the master is no longer connected");
    qWarning().noquote() << QStringLiteral("EEPROM job ended: ") + reason;
    // The open write is ended first, so its device is recorded as having had no answer. The loop
    // below then skips it, because record keeps only the first outcome.
    if (mode == Mode::Single)
        endWrite(WriteEnd::MasterGone);
    for (DeviceItem *device : m_run.queue())
        record(device, mode == Mode::Single ? tr("not written to %1 (%2)") : tr("not read from %1 (%2)"), reason,
               true);
    // The run is stopped before finishJob, which then only adds devices that have no outcome yet.
    m_run.stop();
    finishJob(mode);
    // finished is emitted only for reads, as runEnded does.
    if (mode == Mode::Polled)
        emit finished();
}

QByteArray DeviceEepromManager::requestPacket(DeviceItem *device) const
{
    // A write request is the header followed by all the data bytes. A read request is the header
    // followed by one length byte, so only the low 8 bits of m_readLength are sent. For example,
    // 16 bytes at 0x0100 give READ_REQ, id, 0x00, 0x01, 0x10.
    if (m_run.mode() == Mode::Single)
        return withAddress(PT_DEVICE_EEPROM_WRITE_REQ, device, m_writeAddress) + m_writeData;
    return withAddress(PT_DEVICE_EEPROM_READ_REQ, device, quint32(m_readAddress)) + char(m_readLength);
}

QByteArray DeviceEepromManager::pingPacket(DeviceItem *device) const
{
    // A ping carries only its type and the device id; the address and length were sent with the
    // request.
    QByteArray data(1, char(PT_DEVICE_EEPROM_READ_PING));
    data.append(char(device->deviceId()));
    return data;
}

void DeviceEepromManager::sendRequest(const QByteArray &data, const ResponseCb &cb)
{
    // A write goes once to each device: the one before has had its answer,
    // or none in time.
    if (m_run.mode() == Mode::Single) {
        // endWrite does nothing while no write is open. Otherwise it closes the previous device's
        // write with the failure that the run recorded, before the served device's write is
        // opened.
        endWrite(failedWriteEnd());
        beginWrite(m_run.served());
    } else if (!data.isEmpty() && quint8(data.at(0)) == PT_DEVICE_EEPROM_READ_REQ) {
        readRequestGoes();
    }
    emit sendPacket(data, cb);
}

void DeviceEepromManager::readRequestGoes()
{
    DeviceItem *device = m_run.served();
    const RequestState *state = m_run.state(device);
    // Without a state for the device, the request counts as the first.
    const quint32 cycle = state ? state->cycle : 1;
    const QString request = QString::number(cycle);
    const QString cycles = QString::number(DeviceRequestRun::MaxCycles);
    // The first request resets the last answer, so the previous device's answers don't change this
    // device's text or failure reason.
    if (cycle <= 1) {
        m_answer = Answer::None;
        m_line.show(tr("asking %1 (request %2 of %3)...").arg(nameOf(device), request, cycles));
    } else if (m_answer == Answer::Foreign) {
        // Not a failure: the device served is asked again.
        m_line.show(tr("another device answered; asking %1 again (request %2 of %3)...")
                        .arg(nameOf(device), request, cycles));
    } else {
        m_line.show(tr("asking %1 again (request %2 of %3)...").arg(nameOf(device), request, cycles));
    }
}

void DeviceEepromManager::readWaits(Answer answer)
{
    // The answer is kept for readFailure and readRequestGoes, which explain the next retry or the
    // final failure with it.
    m_answer = answer;
    DeviceItem *device = m_run.served();
    const RequestState *state = m_run.state(device);
    const QString request = QString::number(state ? state->cycle : 1);
    const QString cycles = QString::number(DeviceRequestRun::MaxCycles);
    QString text;
    switch (answer) {
    case Answer::Busy:
        text = tr("%1 is busy, waiting for its data (request %2 of %3)...");
        break;
    case Answer::Error:
        text = tr("%1 answered with an error, waiting for its data (request %2 of %3)...");
        break;
    default:
        text = tr("%1 took the request, no data yet (request %2 of %3)...");
        break;
    }
    m_line.show(text.arg(nameOf(device), request, cycles));
}

QString DeviceEepromManager::readFailure() const
{
    switch (m_run.lastFailure()) {
    // Removal and loss of the device are reported as such, whatever the device answered before.
    case DeviceRequestRun::Failure::Removed:
        return tr("it was removed from the master");
    case DeviceRequestRun::Failure::Gone:
        return tr("it is no longer connected");
    case DeviceRequestRun::Failure::Unreadable: // a refusal: see deviceFailed
    case DeviceRequestRun::Failure::TimedOut:
        break;
    }
    const QString cycles = QString::number(DeviceRequestRun::MaxCycles);
    // Otherwise the last kind of answer gives the reason. For example, a device that answered busy
    // every time stayed busy through all MaxCycles requests.
    switch (m_answer) {
    case Answer::Taken:
        return tr("no data came within %1 requests").arg(cycles);
    case Answer::Busy:
        return tr("the device stayed busy through %1 requests").arg(cycles);
    case Answer::Error:
        return tr("the device answered with errors through %1 requests").arg(cycles);
    case Answer::Foreign:
        return tr("only other devices answered within %1 requests").arg(cycles);
    case Answer::None:
        break;
    }
    return tr("no answer within %1 requests").arg(cycles);
}

void DeviceEepromManager::deviceFailed(DeviceItem *device)
{
    // The item may be being destroyed: only compared, and named as it was.
    // A read fails as unreadable only when the master refused it.
    if (m_run.lastFailure() == DeviceRequestRun::Failure::Unreadable)
        record(device, tr("refused by the master for %1 (%2)"), CommandReport::refusalText(m_refusal), true);
    else
        record(device, tr("not read from %1 (%2)"), readFailure(), true);
}

void DeviceEepromManager::beginWrite(DeviceItem *device)
{
    // Starts from an empty record, so no field of the previous device's write carries over.
    m_write = PendingWrite();
    m_write.item = device;
    m_write.device = device;
    m_write.name = nameOf(device);
    // The row is added now with "Writing...", and its window is remembered, so endWrite updates
    // this row in place.
    m_write.row = showResult(m_write.name, int(m_writeAddress), m_writeData, tr("Writing..."));
    m_write.window = m_window;
    m_write.open = true;
    m_line.show(tr("sent to %1, waiting for the master's answer...").arg(m_write.name));
}

DeviceEepromManager::WriteEnd DeviceEepromManager::failedWriteEnd() const
{
    // An empty device field counts as gone, whatever failure the run reports.
    if (!m_write.device)
        return WriteEnd::Gone;
    switch (m_run.lastFailure()) {
    case DeviceRequestRun::Failure::Removed:
        return WriteEnd::Removed;
    case DeviceRequestRun::Failure::Gone:
        return WriteEnd::Gone;
    default:
        return WriteEnd::NoAnswer;
    }
}

void DeviceEepromManager::endWrite(WriteEnd end, quint8 refusal)
{
    // endWrite is reached from sendRequest, handleReply, masterGone and runEnded, and only the
    // first call after beginWrite takes effect.
    if (!m_write.open)
        return;
    m_write.open = false;
    QString text; // the row's
    switch (end) {
    case WriteEnd::Written:
        text = tr("Written: the master confirmed it");
        record(m_write.item, tr("written to %1 (the master confirmed it)"), QString(), false);
        break;
    case WriteEnd::Refused: {
        const QString reason = CommandReport::refusalText(refusal);
        text = tr("Not written: refused by the master (%1)").arg(reason);
        record(m_write.item, tr("refused by the master for %1 (%2)"), reason, true);
        break;
    }
    case WriteEnd::NoAnswer:
        text = tr("Not written: no answer from the master (timed out)");
        record(m_write.item, tr("no answer from the master for %1 (%2)"), tr("timed out"), true);
        break;
    case WriteEnd::Removed:
        text = tr("Not written: the device was removed from the master");
        record(m_write.item, tr("not written to %1 (%2)"), tr("it was removed from the master"), true);
        break;
    case WriteEnd::Gone:
        text = tr("Not written: the device has gone");
        record(m_write.item, tr("not written to %1 (%2)"), tr("it is no longer connected"), true);
        break;
    case WriteEnd::MasterGone:
        // Sent, and no answer came before the master went.
        text = tr("Not confirmed: the master is no longer connected");
        record(m_write.item, tr("no answer from the master for %1 (%2)"), tr("the master is no longer connected"),
               true);
        break;
    }
    const bool failed = end != WriteEnd::Written;
    if (failed)
        qWarning().noquote() << QStringLiteral("EEPROM write to %1: %2").arg(m_write.name, text);
    // The window may have been closed meanwhile: a new one gets the row.
    const int row = m_write.window && m_write.window == m_window
                        ? m_write.row
                        : showResult(m_write.name, int(m_writeAddress), m_writeData, text);
    m_window->setOutcome(row, text, failed);
}

void DeviceEepromManager::cycleBegun(DeviceItem *device)
{
    // Only writes are logged here; reads are logged when their data arrives.
    if (m_run.mode() != Mode::Single)
        return;
    qDebug().noquote() << QStringLiteral("Writing to EEPROM dev Wireloop: %1. Addr: 0x%2. EEPROM data: %3")
                              .arg(wireloopAddressOf(device))
                              .arg(m_writeAddress, 0, 16)
                              .arg(QString::fromLatin1(m_writeData.toHex()));
}

bool DeviceEepromManager::handleReply(const Packet &reply)
{
    // A return of false leaves a reply that doesn't belong to the job's mode, or isn't an EEPROM
    // reply, unhandled.
    const bool reading = m_run.mode() == Mode::Polled;
    const quint8 type = packetTypeOf(reply);
    switch (type) {
    case PT_DEVICE_EEPROM_READ_ACK:
        if (!reading)
            return false;
        // Any answer from the device to a read restarts the run's waiting, and the kind of answer
        // is kept for the status line.
        m_run.restart();
        qDebug().noquote() << QStringLiteral("Eeprom read started");
        readWaits(Answer::Taken);
        return true;
    case PT_DEVICE_EEPROM_READ_BUSY:
    case PT_DEVICE_EEPROM_READ_ERROR:
        if (!reading)
            return false;
        m_run.restart();
        readWaits(type == PT_DEVICE_EEPROM_READ_BUSY ? Answer::Busy : Answer::Error);
        return true;
    case PT_DEVICE_EEPROM_RECEIVED:
        if (!reading)
            return false;
        onReceived(reply);
        return true;
    case PT_DEVICE_EEPROM_WRITE_ACK:
        if (reading)
            return false;
        qDebug().noquote() << QStringLiteral("Data sent to %1").arg(wireloopAddressOf(m_run.served()));
        // The acknowledgement ends the write as confirmed, and complete moves the run to the next
        // device.
        endWrite(WriteEnd::Written);
        m_run.complete();
        return true;
    default:
        // Types that are not refusals are left to other handlers.
        if (!isRefusal(type))
            return false;
        if (reading) {
            // Asking again gets the same refusal: the device fails at once.
            m_refusal = type;
            // The refusal type is kept so that deviceFailed can give its text.
            m_run.fail();
            return true;
        }
        // A refused write still completes the run, so the remaining devices are written.
        endWrite(WriteEnd::Refused, type);
        m_run.complete();
        return true;
    }
}

void DeviceEepromManager::onReceived(const Packet &reply)
{
    qDebug().noquote() << QStringLiteral("EEPROM received");
    // The frame's check byte ends every answer on the links: not data.
    const QByteArray data = reply.data.left(reply.data.size() - 1);
    if (data.size() < 5) {
        qWarning().noquote() << QStringLiteral("EEPROM answer too short: %1 bytes").arg(data.size());
        return;
    }
    const quint8 answering = quint8(data.at(1));
    // Bytes 1 to 3 carry the id of the answering device and a little-endian address; for example,
    // 0x10 and 0x02 give 0x0210, which is 528. The data shown starts at index 5.
    const int address = quint8(data.at(2)) + 256 * quint8(data.at(3));
    QString wireloop;
    QString name = DeviceItem::unknownDeviceName(answering);
    // A device outside the job keeps the unknown-device name and an empty Wireloop field in the
    // log.
    for (DeviceItem *device : m_run.queue()) {
        if (device->deviceId() == answering) {
            wireloop = QString::number(wireloopAddressOf(device));
            name = device->shownName();
            break;
        }
    }
    qDebug().noquote() << QStringLiteral("Reading from EEPROM device Wireloop: ") + wireloop
                              + QStringLiteral(". Addr: 0x") + QString::number(address, 16)
                              + QStringLiteral(". EEPROM data: ") + QString::fromLatin1(data.mid(5).toHex());
    bool tooShort = false;
    const QString decoded = eepromDecodedText(address, data, &tooShort);
    if (tooShort)
        qWarning().noquote() << QStringLiteral("EEPROM answer too short to decode address 0x%1: %2 bytes")
                                    .arg(address, 0, 16)
                                    .arg(data.size());
    else if (!decoded.isEmpty())
        qDebug().noquote() << decoded;
    // The data is shown even when another device sent it.
    showResult(name, address, data.mid(5), decoded);

    DeviceItem *served = m_run.served();
    // Only an answer from the device being served completes it. Data from any other device makes
    // the run retry the served device, and the next request text says that another device
    // answered.
    if (answering == served->deviceId()) {
        record(served, tr("read from %1"), QString(), false);
        m_anyRead = true;
        m_run.complete();
        return;
    }
    qWarning().noquote() << QStringLiteral("Requested address do not match with received address. Restarting request.");
    m_answer = Answer::Foreign;
    m_run.retry();
}

int DeviceEepromManager::showResult(const QString &device, int address, const QByteArray &data,
                                    const QString &decoded)
{
    // The window is created on the first result, or again after it has been deleted, and it is
    // fitted, shown and raised for every result.
    if (!m_window)
        m_window = new EepromReadWindow;
    const int row = m_window->addResult(device, address, data, decoded);
    fitOnScreen(m_window);
    m_window->show();
    m_window->raise();
    // The row number lets endWrite set the outcome of a write on the same row.
    return row;
}

void DeviceEepromManager::runEnded(Mode mode, bool afterFailure)
{
    // A run that ends with its write still open closes it with the run's failure. A write that has
    // already ended is not recorded again.
    if (mode == Mode::Single)
        endWrite(failedWriteEnd());
    finishJob(mode);
    // finished is emitted for a read only when the run ended after a failure.
    if (mode == Mode::Polled && afterFailure)
        emit finished();
}
