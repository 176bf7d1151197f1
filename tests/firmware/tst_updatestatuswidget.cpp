// One group of devices under update: row order and addresses, colours of the
// rows and the header through a group's course, and the text functions.
#include "appglobals.h"
#include "containerbuilder.h"
#include "deviceitem.h"
#include "testsupport.h"
#include "updatestatuswidget.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

// A device with number `number`, radio address `radio` and Wireloop address `wireloop`.
std::unique_ptr<DeviceItem> makeDevice(quint8 number, quint8 radio, quint8 wireloop = 0, bool wireloopMode = false)
{
    // The first argument becomes radioAddress, the second wireloopAddress and the third
    // kastrelAddress, so makeDevice(4, 9, 1, true) has radio 4, Wireloop address 9 and Kastrel
    // address 1. Type, versions and link state are the same for every device.
    deviceInfo_t info;
    info.radioAddress = number;
    info.wireloopAddress = radio;
    info.kastrelAddress = wireloop;
    info.deviceType = 4;
    info.hardwareVersion = 0x0100;
    info.firmwareVersion = 0x0105;
    info.linkState = 2;
    return std::make_unique<DeviceItem>(info, wireloopMode);
}

// Exact style sheets the header and bars must carry; the comparisons are string equality, so the
// same colours written differently would not match.
const QString Green = UpdateStatusWidget::makeStyleSheet(2, QStringLiteral("rgb(150, 255, 150)"));
const QString Yellow = UpdateStatusWidget::makeStyleSheet(2, QStringLiteral("rgb(255, 255, 150)"));
const QString Red = UpdateStatusWidget::makeStyleSheet(2, QStringLiteral("rgb(255, 150, 150)"));
const QString Blue = UpdateStatusWidget::makeStyleSheet(2, QStringLiteral("rgb(150, 200, 255)"));
const QString Grey = UpdateStatusWidget::makeStyleSheet(2, QStringLiteral("rgb(240, 240, 240)"));
// Full label sheets. The red one puts its text colour first and the green one puts it last, and
// the comparisons depend on that order.
const QString RedLabel = QStringLiteral("color: rgb(255, 0, 0);background-color: rgb(240, 240, 240);");
const QString GreenLabel = QStringLiteral("background-color: rgb(240, 240, 240); color: rgb(0, 150, 0);");

// Builds a widget over `count` devices. The devices are declared before the widget, so the widget
// is destroyed while they still exist.
struct Group
{
    Group(int count)
    {
        for (int i = 0; i < count; ++i)
            devices.push_back(makeDevice(quint8(10 + i), quint8(3 + i)));
        widget.setText(QStringLiteral("group"));
        widget.setDevices(list());
    }
    QList<DeviceItem *> list() const
    {
        QList<DeviceItem *> l;
        for (const auto &d : devices)
            l << d.get();
        return l;
    }
    // Style sheet of the name label in row `row`, in the order the widget sorted.
    QString labelStyle(int row) const { return UpdateStatusWidget::rowLabel(widget.rows().at(row))->styleSheet(); }
    QString header() const { return widget.headerButton()->styleSheet(); }

    std::vector<std::unique_ptr<DeviceItem>> devices;
    UpdateStatusWidget widget;
};

} // namespace

class UpdateStatusWidgetTest : public QObject
{
    Q_OBJECT
private slots:
    // Registers the model names used whenever row labels and texts are built.
    void initTestCase() { registerDeviceModelNames(); }

    // Rows sort by the address in use and name each device in the one shape
    // of the device names, by its address in use and its radio address,
    // never "*".
    void rowsSortedWithShownNames()
    {
        auto a = makeDevice(1, 7);
        auto b = makeDevice(2, 3);
        auto c = makeDevice(3, 12);
        auto wired = makeDevice(4, 9, 1, true);   // sorts and is named by Wireloop 1
        auto none = makeDevice(5, 255, 200);
        auto zero = makeDevice(6, 0);
        auto star = makeDevice(7, 255, 255);
        UpdateStatusWidget w;
        w.setDevices({a.get(), b.get(), c.get(), wired.get(), none.get(), zero.get(), star.get()});
        QStringList shown;
        QList<int> numbers;
        for (QWidget *row : w.rows()) {
            shown << UpdateStatusWidget::rowLabel(row)->text();
            numbers << row->property("num").toInt();
        }
        // Rows sort by the address in use: wireloopAddress, or kastrelAddress for a device in
        // Wireloop mode. So zero (0) comes first as "address not assigned", then wired (1), b (3),
        // a (7), c (12), and the two at 255 last. The none device shows 255 because its 200 sits
        // in kastrelAddress and it is not in Wireloop mode. "num" holds each row's radio address.
        QCOMPARE(numbers, (QList<int>{6, 4, 2, 1, 3, 5, 7}));
        QCOMPARE(shown, (QStringList{"Zentar-TIRUN (address not assigned, radio 6)",
                                     "Zentar-TIRUN (address 1, radio 4)", "Zentar-TIRUN (address 3, radio 2)",
                                     "Zentar-TIRUN (address 7, radio 1)", "Zentar-TIRUN (address 12, radio 3)",
                                     "Zentar-TIRUN (address 255, radio 5)", "Zentar-TIRUN (address 255, radio 7)"}));
        QCOMPARE(w.devices().size(), 7);
    }

    // Results end in the header colour of the table; every failure marks its
    // own row, even one that had no progress, and a result counts once.
    void headerColourByResults_data()
    {
        QTest::addColumn<QString>("results"); // one letter per device: s success, f failure
        QTest::addColumn<bool>("progressFirst");
        QTest::addColumn<QString>("colour");
        QTest::newRow("all succeed") << "sss" << true << Green;
        QTest::newRow("one fails") << "sfs" << true << Yellow;
        QTest::newRow("all fail") << "fff" << true << Red;
        QTest::newRow("fail before any progress") << "fss" << false << Yellow;
        QTest::newRow("all fail without progress") << "fff" << false << Red;
    }
    void headerColourByResults()
    {
        QFETCH(QString, results);
        QFETCH(bool, progressFirst);
        QFETCH(QString, colour);
        Group g(results.size());
        // setCurrent turns the header blue, and it must stay blue until the last device has a
        // result.
        g.widget.setCurrent();
        QCOMPARE(g.header(), Blue);
        for (int i = 0; i < results.size(); ++i) {
            DeviceItem *device = g.list().at(i);
            // Without progressFirst a failing device gets no progress, which checks that a failure
            // still marks a row that never moved.
            if (progressFirst || results.at(i) == QLatin1Char('s'))
                g.widget.setProgress(device, 40);
            const bool success = results.at(i) == QLatin1Char('s');
            g.widget.setDeviceResult(device, success);
            QCOMPARE(g.widget.state(), success ? 4 : 2);
            QCOMPARE(g.labelStyle(i), success ? GreenLabel : RedLabel);
            if (i + 1 < results.size())
                QCOMPARE(g.header(), Blue);
        }
        // The final header colour follows the number of failures: none gives green, some give
        // yellow, all give red.
        QCOMPARE(g.header(), colour);
        // Earlier rows keep their own colours: a failure never repaints a success.
        for (int i = 0; i < results.size(); ++i)
            QCOMPARE(g.labelStyle(i), results.at(i) == QLatin1Char('s') ? GreenLabel : RedLabel);
    }

    void resultCountsOnce()
    {
        Group g(2);
        g.widget.setCurrent();
        g.widget.setDeviceResult(g.list().at(0), false);
        // A second result for the same device is not counted, so with one of two devices counted
        // the header stays blue.
        g.widget.setDeviceResult(g.list().at(0), false);
        QCOMPARE(g.header(), Blue); // one of two counted
        g.widget.setDeviceResult(g.list().at(1), true);
        QCOMPARE(g.header(), Yellow);
    }

    void progressOutsideTheGroupChangesNothing()
    {
        Group g(2);
        auto stranger = makeDevice(99, 50);
        g.widget.setProgress(g.list().at(1), 30);
        // A device outside the group changes no bar, label or header; because setCurrent was never
        // called, the header stays grey.
        g.widget.setProgress(stranger.get(), 60);
        g.widget.setDeviceResult(stranger.get(), false);
        QCOMPARE(UpdateStatusWidget::rowBar(g.widget.rows().at(0))->value(), 0);
        QCOMPARE(UpdateStatusWidget::rowBar(g.widget.rows().at(1))->value(), 30);
        QVERIFY(g.labelStyle(0) != RedLabel && g.labelStyle(1) != RedLabel);
        QCOMPARE(g.header(), Grey);
    }

    void stopLeavesFinishedRowsGreen()
    {
        Group g(3);
        g.widget.setCurrent();
        g.widget.setDeviceResult(g.list().at(0), true);
        g.widget.setProgress(g.list().at(1), 50);
        // Stopping turns the header yellow, and every unfinished row, touched or not, gets a
        // yellow bar and a black label, while the finished row keeps its green bar and label.
        g.widget.setStopped();
        QCOMPARE(g.widget.state(), 3);
        QCOMPARE(g.header(), Yellow);
        const QString yellowBar = UpdateStatusWidget::makeStyleSheet(1, QStringLiteral("rgb(255, 255, 150)"));
        QCOMPARE(UpdateStatusWidget::rowBar(g.widget.rows().at(0))->styleSheet(),
                 UpdateStatusWidget::makeStyleSheet(1, QStringLiteral("#96FF96")));
        QCOMPARE(g.labelStyle(0), GreenLabel);
        for (int row : {1, 2}) {
            QCOMPARE(UpdateStatusWidget::rowBar(g.widget.rows().at(row))->styleSheet(), yellowBar);
            QCOMPARE(g.labelStyle(row), QStringLiteral("background-color: rgb(240, 240, 240); color: rgb(0, 0, 0);"));
        }
    }

    // A stalled row's note is its bar's tool tip, shown as it is written
    // (it may name a device, whose name may look like markup).
    void stallNoteShownAsItIs()
    {
        Group g(1);
        const QString note = QStringLiteral("no progress since 10:00:00 on <b>Gate</b> & <i>door</i>");
        // The tool tip is passed through shownToolTip() and must equal the note exactly, so angle
        // brackets and ampersands show as written rather than as markup.
        g.widget.setStallNote(g.list().at(0), note);
        QProgressBar *bar = UpdateStatusWidget::rowBar(g.widget.rows().at(0));
        QCOMPARE(shownToolTip(bar->toolTip()), note);
        // isVisibleTo checks visibility relative to the widget, which this test never shows.
        QVERIFY(UpdateStatusWidget::rowStopButton(g.widget.rows().at(0))->isVisibleTo(&g.widget));
        // An empty note must clear the tool tip completely.
        g.widget.setStallNote(g.list().at(0), QString());
        QCOMPARE(bar->toolTip(), QString());
    }

    void removedDeviceLeavesTheGroup()
    {
        Group g(3);
        g.widget.setCurrent();
        // After the removal, two results finish the group and give green, so the removed device no
        // longer counts towards the header.
        g.widget.removeDevice(g.list().at(1));
        QCOMPARE(g.widget.rows().size(), 2);
        QCOMPARE(g.widget.devices().size(), 2);
        g.widget.setDeviceResult(g.list().at(0), true);
        g.widget.setDeviceResult(g.list().at(2), true);
        QCOMPARE(g.header(), Green);
    }

    // The bars' chunk is as wide as the done part: drawn in one go, it must look
    // like a row of 1-pixel chunks, at every percent and width.
    void barDrawnAsOneChunkLooksLikeOnePixelChunks()
    {
        // Grabs both bars at three widths and at every percent from 0 to 100; any pixel difference
        // reports the width and percent that failed.
        for (const int width : {40, 203, 517}) {
            QWidget plain, chunked;
            auto *one = new QProgressBar(&plain);
            auto *many = new QProgressBar(&chunked);
            one->setStyleSheet(UpdateStatusWidget::makeStyleSheet(1, QStringLiteral("#96C8FF")));
            // The comparison bar differs only in its chunk being 1 pixel wide.
            many->setStyleSheet(one->styleSheet() + QStringLiteral("QProgressBar::chunk {width: 1px;}"));
            for (QProgressBar *bar : {one, many})
                bar->setGeometry(2, 2, width, 22);
            plain.resize(width + 4, 26);
            chunked.resize(width + 4, 26);
            for (int percent = 0; percent <= 100; ++percent) {
                one->setValue(percent);
                many->setValue(percent);
                QVERIFY2(plain.grab().toImage() == chunked.grab().toImage(),
                         qPrintable(QStringLiteral("width %1, %2%").arg(width).arg(percent)));
            }
        }
    }

    void collapseToggle()
    {
        Group g(1);
        // Header clicks toggle the collapse and emit visibilityChanged with false, then true.
        // setCollapsed(true) collapses too, but the unchanged count shows it emits nothing.
        g.widget.show();
        QSignalSpy visibility(&g.widget, &UpdateStatusWidget::visibilityChanged);
        g.widget.headerButton()->click();
        QVERIFY(g.widget.isCollapsed());
        g.widget.headerButton()->click();
        QVERIFY(!g.widget.isCollapsed());
        QCOMPARE(visibility.size(), 2);
        QCOMPARE(visibility.at(0).at(0).toBool(), false);
        QCOMPARE(visibility.at(1).at(0).toBool(), true);
        g.widget.setCollapsed(true);
        QVERIFY(g.widget.isCollapsed());
        QCOMPARE(visibility.size(), 2);
    }

    void texts()
    {
        // The test expects an empty sheet when the first argument is 3.
        QCOMPARE(UpdateStatusWidget::makeStyleSheet(3, QStringLiteral("red")), QString());
        QCOMPARE(UpdateStatusWidget::firmwareText(pVORL()), QStringLiteral("No information"));
        // The type number 142 has no registered name, so it is shown as unknown, with the given
        // version strings inserted unchanged.
        QCOMPARE(UpdateStatusWidget::firmwareLabel(142, QStringLiteral("1"), QStringLiteral("1.05")),
                 QStringLiteral("Unknown type: 142 hw 1 fw 1.05"));
        // Hardware 0x0203 must be shown as "hw 2" and firmware 0x0305 as "fw 3.05".
        HUBRO32BootSectionHeader_t h;
        h.deviceType = 4;
        h.hardwareVersion = 0x0203;
        h.firmwareVersion = 0x0305;
        h.buildTime = 1700000000u;
        // The expected time is formatted with QDateTime in local time, so the test holds in any
        // time zone.
        const QString when = QDateTime::fromSecsSinceEpoch(1700000000).toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
        QCOMPARE(UpdateStatusWidget::fileHeaderText(h),
                 deviceTypeName(4) + QStringLiteral(" hw 2 fw 3.05 (") + when + QLatin1Char(')'));
        // The built container must show type 4, hardware 1, firmware 1.05 and the same build time
        // as h.
        const pVORL container = ContainerBuilder().type(4).record(recordV1(0x1000, "abcd")).parse();
        QCOMPARE(UpdateStatusWidget::firmwareText(container),
                 deviceTypeName(4) + QStringLiteral(" hw 1 fw 1.05 (") + when + QLatin1Char(')'));

        // updateText: the container first, else a header with a type, else unchanged.
        UpdateStatusWidget w;
        w.setText(QStringLiteral("kept"));
        w.updateText();
        QCOMPARE(w.text(), QStringLiteral("kept"));
        w.setFileHeader(h);
        w.updateText();
        QCOMPARE(w.text(), UpdateStatusWidget::fileHeaderText(h));
        w.setFirmware(container);
        w.updateText();
        QCOMPARE(w.text(), UpdateStatusWidget::firmwareText(container));
    }
};

// QTEST_MAIN provides an application object that can create the widgets.
QTEST_MAIN(UpdateStatusWidgetTest)
#include "tst_updatestatuswidget.moc"
