/*
 * Reads one device's product code and shows it as four bytes, or says why it cannot. The
 * constructor wires the answer timer and the device's two answer signals, then queues requestCode.
 * requestCode asks unavailableReason first; with no reason it reads a master's code straight from
 * its status record, or asks a radio device and starts the timer. showProductCode and showUnread
 * both stop the timer, so the first answer, failure or timeout settles the fields, and any later
 * answer from the device refreshes them.
 */
#include "productcode.h"
#include "ui_productcode.h"

#include "appglobals.h"
#include "deviceitem.h"
#include "hubroinfo.h"
#include "hubroitem.h"
#include "hubrostatus.h"
#include "screenfit.h"

#include <QTimer>
#include <QtEndian>

namespace {
// The first byte of the code in the master's status record.
constexpr int MasterCodeOffset = 74;
constexpr int FirstRequestDelayMs = 100;
// Shared by every window but read only in the constructor, so setAnswerTimeout affects windows
// made after the call.
int s_answerTimeoutMs = 5000;

bool isMaster(const DeviceItem *device)
{
    // Only the low byte of the device type is looked up among the master types.
    return masterDeviceTypes.contains(device->deviceType() & 0xFF);
}
} // namespace

ProductCode::ProductCode(DeviceItem *device, HubroItem *master, QWidget *parent)
    : QWidget(parent), ui(new Ui::ProductCode), m_device(device), m_master(master), m_answerTimer(new QTimer(this))
{
    ui->setupUi(this);
    ui->lblInfo->setTextFormat(Qt::PlainText); // reasons with the device's words, shown as they are
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    setWindowModality(Qt::ApplicationModal);

    ui->lblTitle->setText(device ? device->itemTypeName() : QString());
    // Nothing is shown as a code until one is read.
    showUnread(QString());

    m_answerTimer->setSingleShot(true);
    m_answerTimer->setInterval(s_answerTimeoutMs);
    connect(m_answerTimer, &QTimer::timeout, this, [this] { showUnread(tr("No answer from the device")); });
    if (device) {
        connect(device, &DeviceItem::productCodeReceived, this, &ProductCode::showProductCode);
        connect(device, &DeviceItem::productCodeUnread, this, &ProductCode::showUnread);
    }
    // Queued through the event loop, so the request runs only after construction and fitOnScreen
    // have finished.
    QTimer::singleShot(FirstRequestDelayMs, this, &ProductCode::requestCode);
    fitOnScreen(this, parent);
}

ProductCode::~ProductCode()
{
    delete ui;
}

void ProductCode::setAnswerTimeout(int ms)
{
    s_answerTimeoutMs = ms;
}

uint32_t ProductCode::masterProductCode(const HubroItem *master)
{
    if (!master)
        return NotSet;
    const QByteArray record = hubroInfoToBytes(master->hubroInfo());
    if (record.size() < MasterCodeOffset + 4)
        return NotSet;
    // Bytes 01 02 03 04 at offsets 74 to 77 give the code 0x04030201.
    return qFromLittleEndian<quint32>(reinterpret_cast<const uchar *>(record.constData()) + MasterCodeOffset);
}

QString ProductCode::unavailableReason() const
{
    // The master's own item, when the device is the master.
    const HubroItem *master = m_master ? m_master.data() : qobject_cast<HubroItem *>(m_device.data());
    // Null when no master was passed and the device itself is not a HubroItem.
    if (!master)
        return tr("No master is connected");
    switch (master->connectionType()) {
    case File:
        return tr("A configuration file holds no product codes");
    case Simulation:
        return tr("A simulation holds no product codes");
    case Serial:
    case Kastrel:
    case Bluetooth:
        break;
    }
    if (isMaster(m_device)) {
        // The 32-device master's short status answer ends before the code.
        if (HubroStatus::statusRecordBytes(master->hubroInfo().bDevType) < MasterCodeOffset + 4)
            return tr("This master's status record holds no product code");
        return QString();
    }
    if (!m_device->isOnline())
        return tr("The device is offline: it cannot answer");
    return QString();
}

void ProductCode::requestCode()
{
    if (!m_device)
        return;
    const QString reason = unavailableReason();
    if (!reason.isEmpty()) {
        showUnread(reason);
        return;
    }
    if (isMaster(m_device)) {
        const HubroItem *master = m_master ? m_master.data() : qobject_cast<HubroItem *>(m_device.data());
        showProductCode(masterProductCode(master));
        return;
    }
    ui->lblInfo->setText(tr("Waiting for the device's answer..."));
    m_answerTimer->start();
    m_device->requestProductCode(HubroStatus::replyHasCheckByte(m_master->connectionType()));
}

void ProductCode::showProductCode(uint32_t code)
{
    // Stopping the timer here keeps a later timeout from replacing a code that has already
    // arrived.
    m_answerTimer->stop();
    const bool set = code != NotSet;
    // A device's answer of 0xFFFFFFFF is treated as unset, just like a master record that holds no
    // code.
    if (!set) {
        showUnread(tr("The product code is not set"));
        return;
    }
    for (QLineEdit *edit : {ui->leLitera, ui->leExecution, ui->leType, ui->leClass})
        edit->setEnabled(true);
    ui->lblInfo->clear();
    // The lowest byte is Litera; for 0x04030201 the fields read Litera 1, Execution 2, Type 3 and
    // Class 4.
    ui->leLitera->setText(QString::number(code & 0xFF));
    ui->leExecution->setText(QString::number((code >> 8) & 0xFF));
    ui->leType->setText(QString::number((code >> 16) & 0xFF));
    ui->leClass->setText(QString::number((code >> 24) & 0xFF));
}

void ProductCode::showUnread(const QString &reason)
{
    // Stopping the timer keeps its own message from later replacing the reason given here.
    m_answerTimer->stop();
    ui->lblInfo->setText(reason);
    for (QLineEdit *edit : {ui->leLitera, ui->leExecution, ui->leType, ui->leClass}) {
        edit->clear();
        edit->setEnabled(false);
    }
}
