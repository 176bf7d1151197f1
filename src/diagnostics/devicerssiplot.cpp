/*
 * Shows a live plot of one device's RSSI test. When the view starts, a read request goes to the
 * device. Each view tick then sends a ping, but only while the poll gate is open. A READY reply is
 * split into five-byte records, which are spread evenly in time between the previous reply and now
 * and added to six graphs. After each such reply the gate closes, and a single-shot timer reopens
 * it after the poll pause. m_active is set by onStart and cleared by onStop and closeEvent; while
 * it is clear, replies are ignored.
 */
#include "devicerssiplot.h"

#include "customplotview.h"
#include "deviceitem.h"
#include "notices.h"
#include "plotclock.h"
#include "settings.h"

#include <QCloseEvent>
#include <QVBoxLayout>

namespace {
// The pause between a plotted reply and the next ping. It is one value for the whole process,
// shared by setPollPause and every plot. Each reply reads it again when it restarts the timer.
int &pollPauseMs()
{
    static int ms = 5000;
    return ms;
}

// Records start at this byte of a READY, five bytes each.
constexpr int RecordsOffset = 6;
constexpr int RecordSize = 5;

// All six graphs use the same 2-pixel solid pen; only the colour differs.
QPen graphPen(const QColor &colour)
{
    return QPen(QBrush(colour), 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}
} // namespace

DeviceRSSIPlot::DeviceRSSIPlot(DeviceItem *device, QWidget *parent) : QWidget(parent), m_device(device)
{
    setObjectName(QStringLiteral("DeviceRSSIPlot"));
    setWindowTitle(tr("Plot RSSI plot"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(Qt::Window | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    resize(1440, 810);

    m_view = new CustomPlotView(this);
    m_view->setObjectName(QStringLiteral("view"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_view);

    m_view->initPlot(-100.0, 0.0, tr("dBm"), tr("RF offset"));
    m_view->setStartCallback([this] { onStart(); });
    m_view->setStopCallback([this] { onStop(); });
    m_view->setTickCallback([this] { onTick(); });
    const QString created = PlotClock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
    m_view->addGraph(tr("RSSI measured device"), graphPen(QColor(255, 50, 50)), created, true);
    m_view->addGraph(tr("RSSI measured master"), graphPen(QColor(120, 120, 255)), created, true);
    m_view->addGraph(tr("Noise"), graphPen(QColor(50, 200, 50)), created, true);
    m_view->addGraph(tr("Max noise"), graphPen(QColor(150, 50, 50)), created, true);
    m_view->addGraph(tr("RF offset"), graphPen(QColor(120, 120, 50)), created, false);
    m_view->addGraph(tr("Signal to noise"), graphPen(QColor(150, 50, 150)), created, true);
    if (device)
        m_view->setTestedText(QStringLiteral("   ") + device->shownName());

    // Single-shot, because each plotted reply restarts it with the current pause; its timeout only
    // reopens the gate.
    m_pollTimer.setSingleShot(true);
    m_pollTimer.setInterval(pollPauseMs());
    connect(&m_pollTimer, &QTimer::timeout, this, [this] { m_pollGateOpen = true; });

    restoreGeometry(appSettings.value(QLatin1String(SettingsKey::GeometryDeviceRSSIPlot)).toByteArray());
    // The view starts from the event loop after 30 ms. Because the call is bound to this, it is
    // dropped if the window is deleted first.
    QTimer::singleShot(30, this, [this] { m_view->start(); });
}

DeviceRSSIPlot::~DeviceRSSIPlot() = default;

// Computes count as (size - 6) / 5, dropping any leftover bytes. For example, 18 bytes give 2
// records, taken from bytes 6 to 15, and the last 2 bytes are ignored. Six bytes or fewer give an
// empty list, which onReply treats as unsupported. Every byte is read as a signed qint8.
QVector<RssiRecord> DeviceRSSIPlot::decodeRecords(const QByteArray &data)
{
    QVector<RssiRecord> records;
    const int count = data.size() > RecordsOffset ? (data.size() - RecordsOffset) / RecordSize : 0;
    records.reserve(count);
    for (int i = 0; i < count; ++i) {
        const char *r = data.constData() + RecordsOffset + i * RecordSize;
        records.append(RssiRecord{qint8(r[0]), qint8(r[1]), qint8(r[2]), qint8(r[3]), qint8(r[4])});
    }
    return records;
}

void DeviceRSSIPlot::setPollPause(int ms)
{
    pollPauseMs() = ms;
}

int DeviceRSSIPlot::pollPause()
{
    return pollPauseMs();
}

// m_active is cleared first, so replies that arrive after closing are dropped. The geometry saved
// here is restored by the constructor.
void DeviceRSSIPlot::closeEvent(QCloseEvent *event)
{
    m_active = false;
    m_view->stop();
    m_view->close();
    appSettings.setValue(QLatin1String(SettingsKey::GeometryDeviceRSSIPlot), saveGeometry());
    event->accept();
}

// Without a device nothing is sent. The current time becomes the start of the span over which the
// first reply's records are spread.
void DeviceRSSIPlot::onStart()
{
    if (!m_device)
        return;
    QByteArray request(1, char(PT_RSSI_TEST_READ_REQ));
    request.append(char(m_device->deviceId())).append(char(0x01)).append(char(0x01));
    emit sendPacket(request, replyHandler());
    m_lastReplyTime = PlotClock::nowMs();
    m_active = true;
}

void DeviceRSSIPlot::onStop()
{
    if (m_device) {
        // The stop request carries 0x00 where the start carries the device's number.
        QByteArray request(1, char(PT_RSSI_TEST_READ_REQ));
        request.append(char(0x00)).append(char(0x01)).append(char(0x00));
        emit sendPacket(request, [](const Packet &) { return true; });
    }
    m_active = false;
}

// The gate closes only when a READY carrying records is plotted. Until then, each tick may send
// another ping.
void DeviceRSSIPlot::onTick()
{
    if (!m_device || !m_pollGateOpen)
        return;
    QByteArray request(1, char(PT_RSSI_TEST_READ_PING));
    request.append(char(m_device->deviceId()));
    emit sendPacket(request, replyHandler());
}

// The window deletes itself on close, so the callback can outlive it; it checks the guard and
// returns false once the window is gone.
ResponseCb DeviceRSSIPlot::replyHandler()
{
    QPointer<DeviceRSSIPlot> self(this);
    return [self](const Packet &reply) { return self && self->onReply(reply); };
}

bool DeviceRSSIPlot::onReply(const Packet &reply)
{
    // A reply that is not a READY, or one that arrives while inactive, is accepted without
    // plotting.
    if (!m_active || reply.data.isEmpty() || quint8(reply.data.at(0)) != PT_RSSI_TEST_READ_READY)
        return true;
    const QVector<RssiRecord> records = decodeRecords(reply.data);
    if (records.isEmpty()) {
        // The device cannot do this measurement: told, not waited for.
        m_view->stop();
        Notices::tell(QMessageBox::Warning, tr("Device RSSI plot unsupported"), tr("Device RSSI plot"), QString(),
                      QStringLiteral("DeviceRSSIPlot/unsupported"));
        // close() runs closeEvent, which clears m_active and saves the geometry.
        close();
        return false;
    }
    const qint64 now = PlotClock::nowMs();
    // Elapsed time is shared equally among the records, using integer milliseconds. For example,
    // 1000 ms and 4 records give keys at last, last+250, last+500 and last+750 ms, expressed in
    // seconds.
    const qint64 step = (now - m_lastReplyTime) / records.size();
    for (int i = 0; i < records.size(); ++i) {
        const RssiRecord &r = records.at(i);
        const double key = (m_lastReplyTime + i * step) / 1000.0;
        // Signal to noise is device minus noise; for example, -60 and -95 give 35.
        const double values[] = {double(r.device), double(r.master),  double(r.noise),
                                 double(r.maxNoise), double(r.rfOffset), double(r.device - r.noise)};
        // Graph index g follows the order of addGraph calls in the constructor.
        for (int g = 0; g < 6; ++g)
            m_view->addData(g, key, values[g]);
    }
    m_lastReplyTime = now;
    m_pollGateOpen = false;
    m_pollTimer.start(pollPauseMs());
    return true;
}
