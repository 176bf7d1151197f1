/*
 * Shows one firmware group in the dock: the header button carries the firmware's text and the
 * group's colour, and each device gets a row of a label, a bar and a hidden stop button.
 * setDevices builds the rows and clears the result lists. setProgress, setStallNote and
 * setDeviceResult then find a device's row through the row's "num" property and restyle it.
 * Results collect in m_updated and m_failed. When every live device has a result, the header is
 * coloured by the mix. Devices are held as QPointers, so devices and the result totals skip any
 * that were destroyed.
 */
#include "updatestatuswidget.h"

#include "appglobals.h"
#include "deviceitem.h"
#include "firmwarematching.h"
#include "itemtexts.h"
#include "versiontext.h"

#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Dynamic property on each row widget holding the device's deviceId; rowOf, removeDevice and
// scrollToDevice match rows on it.
const char *const NumProperty = "num";

QFont rowFont()
{
    QFont font(QStringLiteral("Source"), 10);
    font.setBold(true);
    return font;
}

void styleLabel(QLabel *label, const QString &style)
{
    label->setFont(rowFont());
    label->setStyleSheet(style);
}

// Sort key for the rows: the wireloop address when the device uses wireloop addressing, its
// ordinary address otherwise.
int sortAddress(const DeviceItem *device)
{
    return device->isWireloopAddressing() ? device->wireloopAddress() : device->address();
}

// The number used as the key in m_updated and m_failed, and to look up rows in setProgress,
// setStallNote and setDeviceResult: the item's Qt::UserRole data as an int.
int numberOf(const DeviceItem *device)
{
    return device->data(Qt::UserRole).toInt();
}

} // namespace

UpdateStatusWidget::UpdateStatusWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("UpdateStatusWidget"));
    setWindowTitle(tr("Form"));
    resize(200, 400);
    setMinimumSize(0, 90);
    auto *outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    outer->setContentsMargins(0, 0, 0, 0);
    frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Plain);
    outer->addWidget(frame);
    auto *inner = new QVBoxLayout(frame);
    inner->setObjectName(QStringLiteral("verticalLayout"));
    pbFirmware = new QPushButton(tr("Firmware"), frame);
    pbFirmware->setObjectName(QStringLiteral("pbFirmware"));
    pbFirmware->setMinimumHeight(30);
    inner->addWidget(pbFirmware);
    lwDevices = new QListWidget(frame);
    lwDevices->setObjectName(QStringLiteral("lwDevices"));
    lwDevices->setMinimumHeight(30);
    lwDevices->setFrameShadow(QFrame::Raised);
    lwDevices->setSpacing(2);
    lwDevices->setStyleSheet(QStringLiteral("background-color: rgb(240, 240, 240)"));
    inner->addWidget(lwDevices);

    // Clicking the header flips the list between shown and hidden and reports the new visibility;
    // setCollapsed changes it without emitting anything.
    connect(pbFirmware, &QPushButton::clicked, this, [this] {
        const bool visible = lwDevices->isHidden();
        lwDevices->setVisible(visible);
        emit visibilityChanged(visible);
    });
}

void UpdateStatusWidget::setText(const QString &text)
{
    pbFirmware->setText(text);
    // A new text also resets the header to the neutral grey, dropping any current or result
    // colour.
    pbFirmware->setStyleSheet(makeStyleSheet(2, QStringLiteral("rgb(240, 240, 240)")));
}

QString UpdateStatusWidget::text() const
{
    return pbFirmware->text();
}

void UpdateStatusWidget::setDevices(const QList<DeviceItem *> &devices)
{
    m_updated.clear();
    m_failed.clear();
    m_currentRow = nullptr;
    // stable_sort keeps devices with equal addresses in the order the caller gave them.
    QList<DeviceItem *> sorted = devices;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const DeviceItem *a, const DeviceItem *b) { return sortAddress(a) < sortAddress(b); });
    m_devices.clear();
    for (DeviceItem *device : sorted) {
        m_devices << device;
        auto *row = new QWidget;
        row->setProperty(NumProperty, int(device->deviceId()));
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        // Named as the device list names it: a device without an address by its radio number.
        auto *label = new QLabel(device->shownName(), row);
        label->setMinimumWidth(50);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        styleLabel(label, QStringLiteral("background-color: rgb(240, 240, 240);"));
        auto *bar = new QProgressBar(row);
        bar->setValue(0);
        bar->setStyleSheet(makeStyleSheet(1, QStringLiteral("#96C8FF")));
        auto *stop = new QPushButton(tr("Stop"), row);
        stop->setObjectName(QStringLiteral("pbStopStalled"));
        stop->setToolTip(tr("Stop the update"));
        // Stays hidden until setStallNote gives the row a note; a click on any row's stop emits
        // the same stopRequested, without saying which device.
        stop->hide();
        connect(stop, &QPushButton::clicked, this, &UpdateStatusWidget::stopRequested);
        layout->addWidget(label, 0);
        layout->addWidget(bar, 1);
        layout->addWidget(stop, 0);
        auto *item = new QListWidgetItem(lwDevices);
        item->setSizeHint(row->sizeHint());
        lwDevices->setItemWidget(item, row);
    }
    // The header button's height, or a row's when that is taller (rows must not be cut).
    int h = std::max(pbFirmware->minimumHeight(), pbFirmware->sizeHint().height());
    for (QWidget *row : rows())
        h = std::max(h, row->sizeHint().height() + 2 * lwDevices->spacing());
    lwDevices->setMinimumHeight(m_devices.size() * h + 2 * lwDevices->frameWidth());
    const int spacing = frame->layout()->spacing();
    setMinimumHeight(lwDevices->minimumHeight() + 3 * spacing + h);
}

QList<DeviceItem *> UpdateStatusWidget::devices() const
{
    QList<DeviceItem *> list;
    for (const QPointer<DeviceItem> &device : m_devices)
        if (device)
            list << device;
    return list;
}

bool UpdateStatusWidget::contains(int deviceNumber) const
{
    for (const QPointer<DeviceItem> &device : m_devices)
        if (device && device->deviceId() == deviceNumber)
            return true;
    return false;
}

void UpdateStatusWidget::removeDevice(DeviceItem *device)
{
    // Walks backwards so removeAt does not shift entries still to be visited; destroyed devices
    // (null pointers) are dropped on the way.
    for (int i = m_devices.size() - 1; i >= 0; --i)
        if (!m_devices.at(i) || m_devices.at(i) == device)
            m_devices.removeAt(i);
    if (!device)
        return;
    // Counts and the row go only when no other live entry has the same deviceId, so a duplicate
    // entry keeps both.
    if (!contains(device->deviceId())) {
        m_updated.removeAll(numberOf(device));
        m_failed.removeAll(numberOf(device));
    }
    for (int i = lwDevices->count() - 1; i >= 0; --i) {
        QWidget *row = lwDevices->itemWidget(lwDevices->item(i));
        if (row && row->property(NumProperty).toInt() == device->deviceId() && !contains(device->deviceId())) {
            // Clears the current-row pointer before the row is deleted.
            if (row == m_currentRow)
                m_currentRow = nullptr;
            delete lwDevices->takeItem(i);
        }
    }
}

bool UpdateStatusWidget::isUpdated(const DeviceItem *device) const
{
    return device && m_updated.contains(numberOf(device));
}

bool UpdateStatusWidget::isFailed(const DeviceItem *device) const
{
    return device && m_failed.contains(numberOf(device));
}

QList<QWidget *> UpdateStatusWidget::rows() const
{
    QList<QWidget *> list;
    for (int i = 0; i < lwDevices->count(); ++i)
        list << lwDevices->itemWidget(lwDevices->item(i));
    return list;
}

QLabel *UpdateStatusWidget::rowLabel(QWidget *row)
{
    return row ? row->findChild<QLabel *>() : nullptr;
}

QProgressBar *UpdateStatusWidget::rowBar(QWidget *row)
{
    return row ? row->findChild<QProgressBar *>() : nullptr;
}

QPushButton *UpdateStatusWidget::rowStopButton(QWidget *row)
{
    return row ? row->findChild<QPushButton *>(QStringLiteral("pbStopStalled")) : nullptr;
}

QWidget *UpdateStatusWidget::rowOf(int deviceNumber) const
{
    for (QWidget *row : rows())
        if (row && row->property(NumProperty).toInt() == deviceNumber)
            return row;
    return nullptr;
}

void UpdateStatusWidget::setCurrent()
{
    pbFirmware->setStyleSheet(makeStyleSheet(2, QStringLiteral("rgb(150, 200, 255)")));
    m_state = Current;
}

void UpdateStatusWidget::setProgress(DeviceItem *device, int percent)
{
    // Devices that are null or have no row in this group are ignored.
    QWidget *row = device ? rowOf(numberOf(device)) : nullptr;
    if (!row)
        return;
    m_currentRow = row;
    // The bar is clamped to 0..100, but the colour test uses the raw value: 150 shows a full bar
    // with a green label and chunk, and -5 shows 0 in blue.
    rowBar(row)->setValue(std::clamp(percent, 0, 100));
    if (percent < 100) {
        styleLabel(rowLabel(row), QStringLiteral("background-color: rgb(240, 240, 240); color: rgb(0, 0, 255);"));
    } else {
        styleLabel(rowLabel(row), QStringLiteral("background-color: rgb(240, 240, 240); color: rgb(0, 150, 0);"));
        rowBar(row)->setStyleSheet(makeStyleSheet(1, QStringLiteral("#96FF96")));
    }
}

void UpdateStatusWidget::setStallNote(DeviceItem *device, const QString &note)
{
    QWidget *row = device ? rowOf(numberOf(device)) : nullptr;
    if (!row)
        return;
    // An empty note puts back the default "%p%" format and hides the stop button; otherwise "40% -
    // note" with the stop offered.
    rowBar(row)->setFormat(note.isEmpty() ? QStringLiteral("%p%") : QStringLiteral("%p% - ") + note);
    rowBar(row)->setToolTip(plainToolTip(note)); // names a device and a reason: shown as it is
    rowStopButton(row)->setVisible(!note.isEmpty());
}

void UpdateStatusWidget::setDeviceResult(DeviceItem *device, bool success)
{
    // The state changes even when the result is then ignored below.
    m_state = success ? LastSucceeded : LastFailed;
    QWidget *row = device ? rowOf(numberOf(device)) : nullptr;
    // A device outside the group, or already counted, changes no count.
    const int number = device ? numberOf(device) : -1;
    // The first result for a device stands; a later success or failure for the same number is
    // ignored.
    if (!row || m_updated.contains(number) || m_failed.contains(number))
        return;
    if (success) {
        setProgress(device, 100);
        m_updated << number;
    } else {
        m_failed << number;
        styleLabel(rowLabel(row), QStringLiteral("color: rgb(255, 0, 0);background-color: rgb(240, 240, 240);"));
    }
    // Totals only live devices, so a destroyed member no longer holds the header back from its
    // final colour.
    const int total = devices().size();
    if (total != m_updated.size() + m_failed.size())
        return;
    // Example with three devices: 3 updated gives green, 2 updated and 1 failed gives yellow, 3
    // failed gives red; until all three have a result the header keeps its colour.
    QString style = makeStyleSheet(2, QStringLiteral("rgb(150, 255, 150)"));
    if (m_failed.size() == total)
        style = makeStyleSheet(2, QStringLiteral("rgb(255, 150, 150)"));
    else if (!m_failed.isEmpty())
        style = makeStyleSheet(2, QStringLiteral("rgb(255, 255, 150)"));
    pbFirmware->setStyleSheet(style);
}

void UpdateStatusWidget::setStopped()
{
    pbFirmware->setStyleSheet(makeStyleSheet(2, QStringLiteral("rgb(255, 255, 150)")));
    for (QWidget *row : rows()) {
        // Rows that reached 100 keep their green; only unfinished rows are turned yellow with a
        // black label.
        if (!row || rowBar(row)->value() >= 100)
            continue;
        rowBar(row)->setStyleSheet(makeStyleSheet(1, QStringLiteral("rgb(255, 255, 150)")));
        styleLabel(rowLabel(row), QStringLiteral("background-color: rgb(240, 240, 240); color: rgb(0, 0, 0);"));
    }
    m_state = Stopped;
}

void UpdateStatusWidget::updateText()
{
    // Firmware takes precedence over the file header; a header whose deviceType is 0 counts as
    // absent, and with neither the text stays as it is.
    if (m_firmware)
        pbFirmware->setText(firmwareText(m_firmware));
    else if (m_fileHeader.deviceType != 0)
        pbFirmware->setText(fileHeaderText(m_fileHeader));
}

void UpdateStatusWidget::scrollToDevice(DeviceItem *device)
{
    if (!device)
        return;
    for (int i = 0; i < lwDevices->count(); ++i) {
        QWidget *row = lwDevices->itemWidget(lwDevices->item(i));
        if (row && row->property(NumProperty).toInt() == device->deviceId()) {
            // Only the first row with the device's number is centred.
            lwDevices->scrollToItem(lwDevices->item(i), QAbstractItemView::PositionAtCenter);
            return;
        }
    }
}

void UpdateStatusWidget::setCollapsed(bool collapsed)
{
    lwDevices->setVisible(!collapsed);
}

bool UpdateStatusWidget::isCollapsed() const
{
    // isHidden reports only explicit hiding, so the answer holds even while the group widget
    // itself is not on screen.
    return lwDevices->isHidden();
}

QString UpdateStatusWidget::makeStyleSheet(int kind, const QString &colour)
{
    // Kind 1 styles a row's progress bar with `colour` for the filled part, kind 2 a flat header
    // or push button in `colour`; any other kind gives an empty style sheet.
    switch (kind) {
    case 1:
        // One chunk as wide as the done part: it looks the same as a row of 1-pixel chunks
        // and is drawn in one go.
        return QStringLiteral("QProgressBar {background-color: rgb(240, 240, 240);border: 2px solid grey;"
                              "border-radius: 5px;text-align: center;}QProgressBar::chunk {background-color: %1;}")
            .arg(colour);
    case 2:
        return QStringLiteral("QPushButton {background-color: %1; border: none;}").arg(colour);
    default:
        return QString();
    }
}

QString UpdateStatusWidget::firmwareLabel(int typeCode, const QString &hardware, const QString &firmware)
{
    // These static text helpers pass straight to shared formatting functions, so group headers
    // read the same as the rest of the program.
    return firmwareLabelText(typeCode, hardware, firmware);
}

QString UpdateStatusWidget::fileHeaderText(const HUBRO32BootSectionHeader_t &header)
{
    return firmwareHeaderText(header);
}

QString UpdateStatusWidget::firmwareText(const pVORL &firmware)
{
    return firmwareImageText(firmware);
}
