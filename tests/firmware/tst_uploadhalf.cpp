// The firmware window's upload half from what it knows: which controls are
// offered, what the status line says and how the bar looks, for nothing
// connected, an idle master, an upload of ours, the master installing its
// own firmware, that installation's failure, and how the last upload ended.
#include "firmwarematching.h"
#include "uploadhalf.h"

#include <QtTest>

// Lets an UploadHalf travel through the QTest data table, so that addColumn<UploadHalf> and QFETCH
// can carry it.
Q_DECLARE_METATYPE(UploadHalf)

namespace {

// The bar colours are compared as exact strings. Each one must match uploadHalfLook's text in case
// and form: the hex ones differ in case, and the other two are written as rgb().
const QString Progress = QStringLiteral("#96C8FF");
const QString Green = QStringLiteral("#96ff96");
const QString Yellow = QStringLiteral("rgb(255, 255, 150)");
const QString Red = QStringLiteral("rgb(255, 150, 150)");

// Starts a half at the given stage, with upload offered unless told otherwise. Every other field
// keeps UploadHalf's own default.
UploadHalf at(UploadHalf::Stage stage, bool offered = true)
{
    UploadHalf half;
    half.stage = stage;
    half.uploadOffered = offered;
    return half;
}

// Takes the half by value and returns the changed copy, so calls nest as withStatus(at(...), ...).
UploadHalf withStatus(UploadHalf half, FirmwareUploadTypes::uploadStatus_t status, unsigned percent)
{
    half.status = status;
    half.percent = percent;
    return half;
}

// Describes how the last upload ended. The failure text stays empty for the Finished and Stopped
// rows.
UploadHalf ended(UploadHalf::Stage stage, UploadHalf::Outcome outcome, unsigned percent,
                 const QString &failure = QString())
{
    UploadHalf half = at(stage);
    half.outcome = outcome;
    half.percent = percent;
    half.failure = failure;
    return half;
}

// An image whose writing stage names it.
HUBRO32BootSectionHeader_t knownImage()
{
    // Only consistency matters here. The expected status of "ours writing" is built from
    // firmwareHeaderText of this same header, so any values work.
    HUBRO32BootSectionHeader_t header;
    header.deviceType = 40;
    header.hardwareVersion = 0x0100;
    header.firmwareVersion = 0x0203;
    header.buildTime = 1700000000u;
    return header;
}

} // namespace

// A single data-driven test: each row gives a half and the six properties uploadHalfLook must
// derive from it.
class UploadHalfTest : public QObject
{
    Q_OBJECT
private slots:
    // The columns are the fields of UploadHalfLook compared in look(). An empty status means the
    // status line says nothing.
    void look_data()
    {
        QTest::addColumn<UploadHalf>("half");
        QTest::addColumn<bool>("group");
        QTest::addColumn<bool>("upload");
        QTest::addColumn<bool>("stop");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<int>("value");
        using H = UploadHalf;
        using S = FirmwareUploadTypes;

        // Nothing connected: nothing to offer, whatever the batch last said.
        QTest::newRow("nothing connected") << at(H::NoConnection, false) << true << false << false << QString()
                                           << Progress << 0;
        // Without a connection, upload is false even with uploadOffered set: the stage gates the
        // offer.
        QTest::newRow("nothing connected, offered before") << at(H::NoConnection) << true << false << false
                                                           << QString() << Progress << 0;
        // While idle, upload follows uploadOffered exactly, as the next row shows.
        QTest::newRow("idle, offered") << at(H::Idle) << true << true << false << QString() << Progress << 0;
        QTest::newRow("idle, not offered") << at(H::Idle, false) << true << false << false << QString() << Progress
                                           << 0;
        // A stage left over from an upload that ended says nothing while idle.
        QTest::newRow("idle, an old stage") << withStatus(at(H::Idle), S::Writing, 60) << true << true << false
                                            << QString() << Progress << 60;

        // Our upload: stoppable until the master has accepted the image.
        UploadHalf started = at(H::Uploading);
        // With the status left at its default, the status line names imageText.
        started.imageText = QStringLiteral("Zentar-HUBRO125 hw 1 fw 2.03");
        // Stop is true for every stage of our upload before Finished.
        QTest::newRow("ours started") << started << true << false << true
                                      << QStringLiteral("Upload firmware Zentar-HUBRO125 hw 1 fw 2.03 to device")
                                      << Progress << 0;
        QTest::newRow("ours erasing") << withStatus(at(H::Uploading), S::Erasing, 40) << true << false << true
                                      << QStringLiteral("Busy erasing flash memory") << Progress << 40;
        QTest::newRow("ours checking") << withStatus(at(H::Uploading), S::CheckingErase, 10) << true << false
                                       << true << QStringLiteral("Busy checking flash memory") << Progress << 10;
        // At the Writing stage the image is named from the header through firmwareHeaderText, not
        // from imageText, which is left empty here.
        UploadHalf writing = withStatus(at(H::Uploading), S::Writing, 70);
        writing.header = knownImage();
        QTest::newRow("ours writing") << writing << true << false << true
                                      << QStringLiteral("Upload firmware %1 to device")
                                             .arg(firmwareHeaderText(knownImage()))
                                      << Progress << 70;
        QTest::newRow("ours verifying") << withStatus(at(H::Uploading), S::Verifying, 90) << true << false << true
                                        << QStringLiteral("Checking uploaded firmware") << Progress << 90;
        // Once the master reports Finished, stop goes false, the bar turns Green and its value
        // follows percent.
        QTest::newRow("ours accepted") << withStatus(at(H::Uploading), S::Finished, 100) << true << false << false
                                       << QStringLiteral("Upload finished") << Green << 100;
        // The offline flag only replaces the finished text. The colour stays Green.
        UploadHalf offline = withStatus(at(H::Uploading), S::Finished, 100);
        offline.offline = true;
        QTest::newRow("ours accepted, offline mode") << offline << true << false << false
                                                     << QStringLiteral("Offline update mode is on") << Green << 100;
        // A closed half turns the group off and replaces the stage's own text with the generic
        // line, but stop stays on.
        UploadHalf closedHalf = withStatus(at(H::Uploading), S::Writing, 5);
        closedHalf.halfOpen = false;
        QTest::newRow("ours, the half closed") << closedHalf << false << false << true
                                               << QStringLiteral("Firmware update in progress") << Progress << 5;

        // The master installs its own firmware: shown, never stopped from
        // here, no upload offered; its stages name no image of ours.
        UploadHalf installing = at(H::MasterUpdating);
        // Unlike our upload, the master's own update keeps group true even with halfOpen false.
        installing.halfOpen = false;
        QTest::newRow("master installing") << installing << true << false << false
                                           << QStringLiteral("Firmware update in progress") << Progress << 0;
        // The stage texts for erasing and verifying are the same for the master's update as for
        // ours.
        QTest::newRow("master erasing") << withStatus(at(H::MasterUpdating), S::Erasing, 30) << true << false
                                        << false << QStringLiteral("Busy erasing flash memory") << Progress << 30;
        // The header is set but ignored: the master's Writing stage still shows the generic line.
        UploadHalf named = withStatus(at(H::MasterUpdating), S::Writing, 50);
        named.header = knownImage();
        QTest::newRow("master writing, an image known") << named << true << false << false
                                                        << QStringLiteral("Firmware update in progress") << Progress
                                                        << 50;
        QTest::newRow("master verifying") << withStatus(at(H::MasterUpdating), S::Verifying, 80) << true << false
                                          << false << QStringLiteral("Checking uploaded firmware") << Progress << 80;
        QTest::newRow("master done") << withStatus(at(H::MasterUpdating), S::Finished, 100) << true << false
                                     << false << QStringLiteral("Upload finished") << Green << 100;
        // The failure text is HTML-escaped (< becomes &lt;, > becomes &gt;) and wrapped in a large
        // red div. The bar turns Red but keeps the percent of the stage reached, 50.
        UploadHalf failed = withStatus(at(H::MasterUpdateFailed), S::Writing, 50);
        failed.failure = QStringLiteral("The master reports that its firmware update failed (<bad data>).");
        failed.halfOpen = false;
        QTest::newRow("master failed") << failed << true << false << false
                                       << QStringLiteral("<div style=\"color: red; font-size:large;\">The master "
                                                         "reports that its firmware update failed (&lt;bad "
                                                         "data&gt;).</div>")
                                       << Red << 50;

        // How the last upload ended, told while nothing runs.
        QTest::newRow("idle, finished") << ended(H::Idle, H::Finished, 100) << true << true << false
                                        << QStringLiteral("Upload finished") << Green << 100;
        // This is the finished case while idle. Upload is offered again, and the offline text
        // still replaces "Upload finished".
        UploadHalf offlineDone = ended(H::Idle, H::Finished, 100);
        offlineDone.offline = true;
        QTest::newRow("idle, finished offline") << offlineDone << true << true << false
                                                << QStringLiteral("Offline update mode is on") << Green << 100;
        // A stopped upload is the only case expected in Yellow.
        QTest::newRow("idle, stopped") << ended(H::Idle, H::Stopped, 0) << true << true << false
                                       << QStringLiteral("Upload stopped") << Yellow << 0;
        // The failed bar keeps the 30 percent that was reached, while upload is offered again
        // because the stage is Idle.
        QTest::newRow("idle, failed") << ended(H::Idle, H::Failed, 30, QStringLiteral("Upload failed: x")) << true
                                      << true << false
                                      << QStringLiteral("<div style=\"color: red; font-size:large;\">Upload failed: "
                                                        "x</div>")
                                      << Red << 30;
        // A failure is still told after the connection is gone, though no upload is offered.
        QTest::newRow("nothing connected, cut")
            << ended(H::NoConnection, H::Failed, 0, QStringLiteral("Upload failed: cut")) << true << false << false
            << QStringLiteral("<div style=\"color: red; font-size:large;\">Upload failed: cut</div>") << Red << 0;
    }
    // uploadHalfLook depends only on the half given. Each field is compared on its own, so a
    // failure names the field that differs.
    void look()
    {
        QFETCH(UploadHalf, half);
        QFETCH(bool, group);
        QFETCH(bool, upload);
        QFETCH(bool, stop);
        QFETCH(QString, status);
        QFETCH(QString, colour);
        QFETCH(int, value);
        const UploadHalfLook look = uploadHalfLook(half);
        QCOMPARE(look.group, group);
        QCOMPARE(look.upload, upload);
        QCOMPARE(look.stop, stop);
        QCOMPARE(look.status, status);
        QCOMPARE(look.barColour, colour);
        QCOMPARE(look.barValue, value);
    }
};

QTEST_MAIN(UploadHalfTest)
#include "tst_uploadhalf.moc"
