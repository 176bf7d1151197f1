// The configuration-file connection on real files in a temporary folder:
// the records read from the file, refused files, the lock against other
// processes (this program started again as a helper) before and after a
// write-back, edits written back, failed and refused writes, and files
// written by the exporter read back.

#include "appglobals.h"
#include "connectionfixture.h"
#include "configurationexporter.h"
#include "configurationfilereader.h"
#include "configurationfixture.h"
#include "deviceitem.h"
#include "di_tirun.h"
#include "fileconnection.h"
#include "filelocker.h"
#include "hubroitem.h"
#include "masterbench.h"
#include "notices.h"
#include "offlineconnections.h"
#include "registerdeviceclasses.h"
#include "settings.h"
#include "simulatedconnection.h"
#include "testsupport.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <algorithm>
#include <cstdio>

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

using ConfigurationFileReader::Vocabulary;

// Writes the whole byte array to the path and reports success only if the file opened and every
// byte was written. QFile's WriteOnly truncates an existing file, so a shorter file replaces a
// longer one without leftover bytes. The QFile closes when it goes out of scope, so the bytes are
// on disk before the caller reads them back.
bool save(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

// A file that cannot be opened reads as the fixed marker "<unreadable>" rather than as empty
// bytes. A removed file therefore compares equal to that marker, which answerAfterTheFileWasLetGo
// uses, and never equal to a file that really is empty.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Parses JSON written inside the tests. qFatal stops the whole run on a typo in test data, so a
// broken literal cannot pass as an empty object. A valid document whose top level is an array
// still yields an empty object here.
QJsonObject json(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("bad test JSON: %s", text.constData());
    return document.object();
}

// Unlike json(), this does no error checking. A missing file gives the "<unreadable>" marker,
// which does not parse, so the result is an empty object; comparisons against a real document then
// fail rather than crash.
QJsonObject fileObject(const QString &path)
{
    return QJsonDocument::fromJson(readFile(path)).object();
}

// Whether a locker in another process can take the file now.
bool otherProcessCanLock(const QString &path)
{
    // Runs this same test executable again in helper mode (see main), so the lock is tried from a
    // separate process. The helper exits 0 only when its FileLocker took the file.
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--try-lock"), path});
    // Waits at most 10 seconds for the helper to finish. A helper that never starts or hangs
    // aborts the run instead of returning a misleading answer.
    if (!child.waitForStarted() || !child.waitForFinished(10000))
        qFatal("--try-lock helper did not finish");
    // A crash or any non-zero exit counts as "cannot lock", so only a clean exit with code 0
    // reports the file as free.
    return child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

Vocabulary englishVocabulary()
{
    // The vocabulary the reader matches words against: the current model-name list plus the words
    // that relay outputs use in the file, such as "out 1": "On" in smallFile.
    Vocabulary vocabulary;
    vocabulary.modelNames << deviceModelNames;
    vocabulary.onWords << QStringLiteral("On");
    vocabulary.offWords << QStringLiteral("Off");
    return vocabulary;
}

// Pretends to be the Russian catalogue for model names.
class MarkedTranslator : public QTranslator
{
public:
    // Claims to be non-empty so Qt treats it as a loaded catalogue and consults it once it is
    // installed.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        // Only strings of context "QObject" are translated, each with the prefix "RU ", so a model
        // name X becomes "RU X". An empty result for any other context means "no translation", and
        // Qt then keeps the source text.
        return QLatin1String(context) == QLatin1String("QObject") ? QStringLiteral("RU ") + QString::fromUtf8(source)
                                                                  : QString();
    }
};

void dropDeletedItems()
{
    // Delivers pending deleteLater() deletions now, so items dropped by a connection are really
    // destroyed before QPointer checks and before the next test starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Record fields a configuration file carries.
void compareMasters(const hubroInfo_t &read, const hubroInfo_t &written)
{
    // QCOMPARE inside a helper returns from the helper only. The first field that differs marks
    // the calling test as failed, and the caller keeps running.
    QCOMPARE(int(read.bDevType), int(written.bDevType)); // packed: compared by value
    QCOMPARE(int(read.bHWVer), int(written.bHWVer));
    QCOMPARE(int(read.wMK1FWVer), int(written.wMK1FWVer));
    QCOMPARE(int(read.wMK2FWVer), int(written.wMK2FWVer));
    QCOMPARE(int(read.dwSerialId), int(written.dwSerialId));
    QCOMPARE(int(read.wExchangeInterval), int(written.wExchangeInterval));
    QCOMPARE(int(read.bWireloopAddr), int(written.bWireloopAddr));
    QCOMPARE(int(read.Options.fKbdLock), int(written.Options.fKbdLock));
    QCOMPARE(int(read.Options.fPswE), int(written.Options.fPswE));
    QCOMPARE(int(read.Options.fPowerAdjustment), int(written.Options.fPowerAdjustment));
    QCOMPARE(int(read.Options.fWireloopPowerDisable), int(written.Options.fWireloopPowerDisable));
    QCOMPARE(int(read.bChannelMode), int(written.bChannelMode));
    QCOMPARE(int(read.ChannelsAdvanced.btfRFCurr), int(written.ChannelsAdvanced.btfRFCurr));
    QCOMPARE(int(read.ChannelsAdvanced.btfRecommended), int(written.ChannelsAdvanced.btfRecommended));
}

// All of a device record but what only a live device reports.
QByteArray carried(deviceInfo_t info)
{
    // The record is taken by value, so overwriting these live-only fields with fixed values leaves
    // the caller's record unchanged. Two records then compare equal exactly when everything a file
    // carries matches.
    info.linkState = 3;
    info.rssi = 0;
    info.kastrelAddress = 0;
    info.reserved = 0;
    // Compared as spaced hex, so a mismatch in the test log points at the differing byte.
    return deviceInfoToBytes(info).toHex(' ');
}

} // namespace

// Every test shares one temporary folder, which QTemporaryDir removes when the test object is
// destroyed. Message boxes go to a recorder instead of the screen; tests read the recorded
// requests and, with holdQuestions, keep questions open until answerOpenQuestion answers them.
class FileConnectionTest : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // Created in initTestCase after prepareConnectionTests, and cleared before each test by init,
    // so the counts a test checks start at zero.
    std::unique_ptr<MessageBoxRecorder> boxes;

    // Most tests reuse site.conf in the shared folder and rewrite it at their start. Tests that
    // need files side by side pass their own names.
    QString path(const QString &name = QStringLiteral("site.conf")) const { return dir.filePath(name); }

    // A 125-device file: master, a contact sensor, an input module with its
    // settings and a relay module.
    static QByteArray smallFile()
    {
        // Master serial -5 is read as the 32-bit pattern 0xFFFFFFFB, and interval 180 becomes the
        // application's interval setting (both checked in opensLockedAndWritesBack). The devices
        // are numbered 1, 2 and 7 with type ids 3, 4 and 14. The relay's "out 1" uses the
        // vocabulary word "On".
        return "{\"version\": \"1.0\", \"master\": {\"device\": \"Zentar-HUBRO125\", \"hw\": 14, \"serial\": -5,"
               " \"interval\": 180, \"mk1\": 527, \"mk2\": 288, \"wireloop address\": 1, \"current channel\": 2,"
               " \"recommended channel\": 3, \"auto mode\": false, \"dynamic mode\": false, \"wireloop power\": false},"
               " \"devices\": ["
               "{\"id\": 1, \"serial\": 101, \"type id\": 3, \"firmware\": \"1.5\", \"hardware\": \"1.0\","
               " \"wireloop address\": 2},"
               "{\"id\": 2, \"serial\": 102, \"type id\": 4, \"firmware\": \"1.7\", \"hardware\": \"1.0\","
               " \"wireloop address\": 3, \"enabledCable\": 1, \"enabledSabotage\": 1, \"Z1.fAlarm\": 1},"
               "{\"id\": 7, \"serial\": 107, \"type id\": 14, \"firmware\": \"1.1\", \"hardware\": \"1.0\","
               " \"wireloop address\": 5, \"out 1\": \"On\"}]}";
    }

private slots:
    void initTestCase()
    {
        // If the folder cannot be created, no test can run, so the whole run stops here.
        QVERIFY(dir.isValid());
        prepareConnectionTests();
        boxes = std::make_unique<MessageBoxRecorder>();
    }
    // Each test counts only the boxes it caused.
    void init() { boxes->clear(); }
    void cleanup()
    {
        // QtTest calls cleanup after every test function, including failed ones. Held questions
        // are let go, open notices closed, the default write function restored
        // (failedWriteLeavesTheFileWhole replaces it) and deferred deletions run. A failing test
        // therefore leaves nothing behind for the next one.
        boxes->holdQuestions(false);
        Notices::closeAll();
        FileLocker::setWriteFunction(nullptr);
        dropDeletedItems();
    }

    // ---------------------------------------------------------------- reading

    void masterRecord_data()
    {
        // Each row gives a master object, a byte offset into the serialized record and the bytes
        // expected there. Only that slice is compared, so a row can check one field without
        // spelling out the whole record.
        QTest::addColumn<QByteArray>("master");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QByteArray>("bytes");

        QTest::newRow("whole record")
            << QByteArray("{\"device\": \"Zentar-HUBRO125\", \"hw\": 14, \"mk1\": \"2.15 (01.02.20 10:00:00)\","
                          " \"mk2\": \"3.1 (28.08.26 16:01:40)\", \"keyboard lock\": true, \"rf mode\": 5,"
                          " \"password enabled\": true, \"power adjustment\": true, \"wireloop power\": true,"
                          " \"power main\": 12000, \"power backup\": 12500, \"jamper state\": true,"
                          " \"case state\": false, \"serial\": -2147483648, \"interval\": 180, \"heapfree\": 3000,"
                          " \"current channel\": 18, \"recommended channel\": 3, \"channel mode\": 2,"
                          " \"wireloop address\": 7, \"protocol version\": 258}")
            << 0
            << QByteArray::fromHex("28 0e 0f02 0103"
                                   "32382e30382e3236 000000000000" // "28.08.26"
                                   "31363a30313a3430 000000000000" // "16:01:40"
                                   "6b e02e d430 0100 01 00 00000080 7017 b80b"
                                   "00 07 0201 00 00000000 0000 02 32 00 00 00 0000000000000000000000");
        QTest::newRow("32-device channels")
            << QByteArray("{\"device\": \"Zentar-HUBRO32\", \"current channel\": 3, \"recommended channel\": 2,"
                          " \"channel\": 1, \"dynamic channel\": true, \"auto channel\": false, \"channel mode\": 2}")
            << 51 << QByteArray::fromHex("5b 00 0000 00 00000000 0000 00 00");
        // Rows that spell a numeric field as text ("interval as text", "serial as text") expect
        // all-zero bytes, so a value of the wrong JSON type is read as 0 rather than converted.
        QTest::newRow("interval in whole seconds") << QByteArray("{\"interval\": 180}") << 47 << QByteArray::fromHex("7017");
        QTest::newRow("interval as exported") << QByteArray("{\"interval\": 5.3999999999999995}") << 47
                                              << QByteArray::fromHex("b400");
        QTest::newRow("interval to the nearest tick") << QByteArray("{\"interval\": 180.5}") << 47
                                                      << QByteArray::fromHex("8117");
        QTest::newRow("interval as text") << QByteArray("{\"interval\": \"180\"}") << 47 << QByteArray::fromHex("0000");
        QTest::newRow("mk1 number") << QByteArray("{\"mk1\": 527}") << 2 << QByteArray::fromHex("0f02");
        QTest::newRow("mk1 without minor") << QByteArray("{\"mk1\": \"2\"}") << 2 << QByteArray::fromHex("0002");
        QTest::newRow("mk1 no version") << QByteArray("{\"mk1\": \"x.1\"}") << 2 << QByteArray::fromHex("0000");
        QTest::newRow("mk2 without date") << QByteArray("{\"mk2\": \"3.1\"}") << 4
                                          << QByteArray::fromHex("0103 0000000000000000000000000000");
        // 4294967295 and -1 share one 32-bit pattern, and both spellings are accepted for the
        // serial number.
        QTest::newRow("serial unsigned") << QByteArray("{\"serial\": 4294967295}") << 43 << QByteArray::fromHex("ffffffff");
        QTest::newRow("serial signed") << QByteArray("{\"serial\": -1}") << 43 << QByteArray::fromHex("ffffffff");
        QTest::newRow("serial as text") << QByteArray("{\"serial\": \"5\"}") << 43 << QByteArray::fromHex("00000000");
        QTest::newRow("auto mode") << QByteArray("{\"device\": \"Zentar-HUBRO125\", \"auto mode\": true}") << 62
                                   << QByteArray::fromHex("01");
        QTest::newRow("dynamic channel") << QByteArray("{\"device\": \"Zentar-HUBRO125\", \"dynamic channel\": true}")
                                         << 62 << QByteArray::fromHex("02");
        QTest::newRow("channel mode as text")
            << QByteArray("{\"device\": \"Zentar-HUBRO125\", \"channel mode\": \"2\", \"auto mode\": true}") << 62
            << QByteArray::fromHex("01");
        QTest::newRow("flag as number") << QByteArray("{\"keyboard lock\": 1}") << 34 << QByteArray::fromHex("01");
        QTest::newRow("model with Bluetooth") << QByteArray("{\"device\": \"Zentar-HUBRO125 exec. 01\"}") << 0
                                              << QByteArray::fromHex("8d");
        QTest::newRow("no model name") << QByteArray("{}") << 0 << QByteArray::fromHex("08");
        QTest::newRow("unknown model") << QByteArray("{\"device\": \"Zentar-XYZ\"}") << 0 << QByteArray::fromHex("00");
        // Parts beyond a byte are no version: read as 0.
        QTest::newRow("versions beyond a byte")
            << QByteArray("{\"mk1\": \"99999999.1\", \"mk2\": \"1.256 (01.02.20 10:00:00)\"}") << 2
            << QByteArray::fromHex("00000000");
    }
    void masterRecord()
    {
        QFETCH(QByteArray, master);
        QFETCH(int, offset);
        QFETCH(QByteArray, bytes);
        // The English vocabulary decides which model names are known. A name missing from it falls
        // into the "unknown model" row's result.
        const auto data = ConfigurationFileReader::readMaster(json(master), englishVocabulary());
        // mid() cuts the slice at the row's offset and length. If the record were shorter than
        // offset plus length, the slice would come out short and the comparison would fail rather
        // than read past the end.
        QCOMPARE(hubroInfoToBytes(data.record).mid(offset, bytes.size()).toHex(' '), bytes.toHex(' '));
    }

    void radioFirmwareText_data()
    {
        QTest::addColumn<QByteArray>("master");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("seconds");
        QTest::newRow("text") << QByteArray("{\"mk1\": \"2.15 (01.02.20 10:00:00)\", \"interval\": 180}")
                              << "2.15 (01.02.20 10:00:00)" << 180;
        // The number 527 is 0x020F, high byte 2 and low byte 15, and comes back as the text "2.15"
        // (the "mk1 number" row of masterRecord_data expects the same two bytes). Interval 5.4
        // gives 5 whole seconds.
        QTest::newRow("number") << QByteArray("{\"mk1\": 527, \"interval\": 5.4}") << "2.15" << 5;
        // With no keys at all, the firmware text is "0.0" and the interval 0.
        QTest::newRow("missing") << QByteArray("{}") << "0.0" << 0;
    }
    void radioFirmwareText()
    {
        QFETCH(QByteArray, master);
        QFETCH(QString, text);
        QFETCH(int, seconds);
        const auto data = ConfigurationFileReader::readMaster(json(master), englishVocabulary());
        QCOMPARE(data.radioFirmwareText, text);
        QCOMPARE(data.intervalSeconds, seconds);
    }

    void modelNamesOfEitherLanguage()
    {
        // The window in English, a file saved under the other language, and back.
        MarkedTranslator russian;
        // Three lists are searched: the names in the window's current language, the untranslated
        // names, and the names under the marked translator. A file therefore opens whichever
        // language it was saved in.
        const QList<QStringList> english{deviceModelNames, untranslatedDeviceModelNames(),
                                         deviceModelNamesIn(russian)};
        // Both the marked and the plain spelling of the name resolve to type 141.
        QCOMPARE(ConfigurationFileReader::typeOfModelName(QStringLiteral("RU Zentar-HUBRO125 exec. 01"), english), 141);
        QCOMPARE(ConfigurationFileReader::typeOfModelName(QStringLiteral("Zentar-HUBRO125 exec. 01"), english), 141);

        // Installing the translator and registering the names again makes the window's own list
        // the marked one, as checked on the next line. The file below still carries the plain
        // name.
        QCoreApplication::installTranslator(&russian);
        registerDeviceModelNames();
        QCOMPARE(deviceModelNames.at(141), QStringLiteral("RU Zentar-HUBRO125 exec. 01"));
        QVERIFY(save(path(), "{\"master\": {\"device\": \"Zentar-HUBRO125 exec. 01\"}}"));
        FileConnection connection;
        const bool opened = connection.connectToMaster(File, path(), MasterOrdinary);
        // -1 stands for "not opened", so master() is dereferenced only after a successful open.
        const int type = opened ? connection.master()->hubroInfo().bDevType : -1;
        // The translator is removed and the names registered again before any check can fail. A
        // failed QVERIFY returns at once, and the marked names would otherwise leak into the later
        // tests.
        QCoreApplication::removeTranslator(&russian);
        registerDeviceModelNames();
        QVERIFY(opened);
        QCOMPARE(type, 141);
    }

    void deviceRecordAndState_data()
    {
        // The record column is the whole serialized device record. The state column is the block
        // readDeviceState builds; an empty array is expected where the row has no state keys.
        QTest::addColumn<QByteArray>("device");
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QByteArray>("state");
        QTest::newRow("input module")
            << QByteArray("{\"id\": 5, \"serial\": -1, \"firmware\": \"2.3\", \"hardware\": \"7\", \"wireloop address\": 9,"
                          " \"type id\": 4, \"rl\": 4294967295, \"protocol\": 1, \"build number\": 12, \"bActiveZone\": 3,"
                          " \"Z1.fAlarm\": 1, \"Z2.fFail\": 1}")
            << QByteArray::fromHex("05 ffffffff 0302 0000 09 04 03 00 ffffffff 01 0c 0000")
            << QByteArray::fromHex("00 03 00 00 80 00 40 00 00");
        QTest::newRow("versions: a third number and a word")
            << QByteArray("{\"firmware\": \"1.2.3\", \"hardware\": \"v.9\"}")
            << QByteArray::fromHex("00 00000000 0201 0900 00 00 03 00 00000000 00 00 0000") << QByteArray();
        // A row with only "buildNumber" still yields a build number. When both spellings are
        // present, the expected byte follows "build number" (8 over 7).
        QTest::newRow("build number of other writers")
            << QByteArray("{\"buildNumber\": 7, \"type id\": 3}")
            << QByteArray::fromHex("00 00000000 0000 0000 00 03 03 00 00000000 00 07 0000") << QByteArray();
        QTest::newRow("both build numbers") << QByteArray("{\"buildNumber\": 7, \"build number\": 8}")
                                            << QByteArray::fromHex("00 00000000 0000 0000 00 00 03 00 00000000 00 08 0000")
                                            << QByteArray();
        // Text where numbers belong, a fractional type id and a boolean where a number belongs all
        // leave the fields at zero.
        QTest::newRow("wrong types") << QByteArray("{\"id\": \"5\", \"serial\": \"7\", \"type id\": 4.5, \"rl\": true}")
                                     << QByteArray::fromHex("00 00000000 0000 0000 00 00 03 00 00000000 00 00 0000")
                                     << QByteArray();
        QTest::newRow("relay module")
            << QByteArray("{\"type id\": 14, \"out 1\": \"On\", \"out 2\": \"5\", \"main source\": 1, \"fReserved\": 1,"
                          " \"bActiveZone\": 2, \"btfTrainState\": 255, \"bAdc\": 9}")
            << QByteArray::fromHex("00 00000000 0000 0000 00 0e 03 00 00000000 00 00 0000")
            << QByteArray::fromHex("03 02 00 00 01 05 3f 09");
        QTest::newRow("relay outputs off and cut")
            << QByteArray("{\"type id\": 15, \"out 1\": \"33\", \"out 2\": \"Off\"}")
            << QByteArray::fromHex("00 00000000 0000 0000 00 0f 03 00 00000000 00 00 0000")
            << QByteArray::fromHex("00 00 00 00 01 00 00 00");
        QTest::newRow("tilt detector")
            << QByteArray("{\"type id\": 16, \"Z1.fShift\": 1, \"Z1.fLean\": 1, \"Z1.fNoise\": 1, \"shiftSensitivity\": 13,"
                          " \"shiftDisableDetection\": 1, \"tiltSensitivity\": 2, \"tiltDisableDetection\": 1,"
                          " \"tiltAutoFix\": 1, \"Z2.fAlarm\": 1}")
            << QByteArray::fromHex("00 00000000 0000 0000 00 10 03 00 00000000 00 00 0000")
            << QByteArray::fromHex("00 00 00 00 00 83 0d 1a 80");
        QTest::newRow("zone count wins over tilt")
            << QByteArray("{\"type id\": 24, \"zone count\": 2, \"Z1.fShift\": 1}")
            << QByteArray::fromHex("00 00000000 0000 0000 00 18 03 00 00000000 00 00 0000")
            << QByteArray::fromHex("00 02 00 00 00 00 00 00 00");
        QTest::newRow("detector flags")
            << QByteArray("{\"type id\": 27, \"fCustomBit\": 1, \"fAlarm\": 1, \"movement\": 4, \"ADC value\": 772,"
                          " \"bSystemFlag\": 2}")
            << QByteArray::fromHex("00 00000000 0000 0000 00 1b 03 00 00000000 00 00 0000")
            << QByteArray::fromHex("00 03 00 00 a0 04 04 03 02");
        QTest::newRow("detector as exported")
            << QByteArray("{\"type id\": 6, \"test mode\": true, \"state\": 2}")
            << QByteArray::fromHex("00 00000000 0000 0000 00 06 03 00 00000000 00 00 0000")
            << QByteArray::fromHex("00 03 00 00 60 00 00 00 00");
    }
    void deviceRecordAndState()
    {
        QFETCH(QByteArray, device);
        QFETCH(QByteArray, record);
        QFETCH(QByteArray, state);
        // The device record is read first, and its deviceType then picks how readDeviceState reads
        // the state keys. A row's "type id" therefore decides which state keys count.
        const deviceInfo_t info = ConfigurationFileReader::readDevice(json(device));
        QCOMPARE(deviceInfoToBytes(info).toHex(' '), record.toHex(' '));
        QCOMPARE(ConfigurationFileReader::readDeviceState(info.deviceType, json(device), englishVocabulary()).toHex(' '),
                 state.toHex(' '));
    }

    // ---------------------------------------------------------------- opening

    void refusesWhatIsNoConfiguration_data()
    {
        // The three tags in angle brackets are not file contents; refusesWhatIsNoConfiguration
        // builds each of those situations itself.
        QTest::addColumn<QByteArray>("contents"); // "<none>": no file, "<folder>", "<locked>": held by another window
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << QByteArray("<none>") << "Cannot open";
        QTest::newRow("folder") << QByteArray("<folder>") << "Cannot open";
        QTest::newRow("locked") << QByteArray("<locked>") << "in use by another window";
        QTest::newRow("empty") << QByteArray("") << "is empty";
        QTest::newRow("blank") << QByteArray(" \n ") << "is empty";
        QTest::newRow("not JSON") << QByteArray("{\"master\": {\"hw\": 1") << "not valid JSON";
        // Read whole or not at all: the parser keeps the last of two equal keys.
        QByteArray twice = smallFile();
        twice.chop(1);
        twice += ", \"devices\": []}";
        QTest::newRow("devices written twice")
            << twice << QStringLiteral("not valid JSON: the key \"devices\" appears twice at offset %1")
                            .arg(twice.lastIndexOf("\"devices\""));
        // The explicit length 28 keeps the embedded NUL byte; the char* constructor without a
        // length would stop at it. Counting from 0, the opening brace is at 0 and the digits
        // "2.15" occupy offsets 20 to 23, so the NUL sits at offset 24, as the message expects.
        QTest::newRow("raw NUL in a string") << QByteArray("{\"master\": {\"mk1\": \"2.15\0\"}}", 28)
                                             << "not valid JSON: a string holds the control character U+0000 unescaped "
                                                "at offset 24";
        QTest::newRow("array") << QByteArray("[{\"master\": {}}]") << "does not hold a JSON object";
        // The "<huge>" file is made one byte larger than FileLocker::MaxFileSize.
        QTest::newRow("beyond any configuration") << QByteArray("<huge>") << "too large";
        // Device numbers and types that would wrap or collapse onto another device.
        const auto devices = [](const QByteArray &entries) -> QByteArray { return "{\"devices\": [" + entries + "]}"; };
        // Each entry's number and type are checked one by one, and the message names the entry by
        // its position from 1 and, once known, by its device number.
        QTest::newRow("number beyond a byte")
            << devices(R"({"id": 1, "type id": 3}, {"id": 257, "type id": 3})")
            << "Device entry 2: the device number 257 cannot be read";
        QTest::newRow("negative number") << devices(R"({"id": -1, "type id": 3})")
                                         << "Device entry 1: the device number -1 cannot be read";
        QTest::newRow("fractional number") << devices(R"({"id": 1.5, "type id": 3})")
                                           << "Device entry 1: the device number 1.5 cannot be read";
        QTest::newRow("number as text") << devices(R"({"id": "7", "type id": 3})")
                                        << "Device entry 1: the device number \"7\" cannot be read";
        QTest::newRow("no number") << devices(R"({"type id": 3})")
                                   << "Device entry 1: the device number missing cannot be read";
        QTest::newRow("type as text") << devices(R"({"id": 4, "type id": "smoke"})")
                                      << "Device entry 1 (device 4): the device type \"smoke\" cannot be read";
        QTest::newRow("type beyond a byte") << devices(R"({"id": 4, "type id": 300})")
                                            << "Device entry 1 (device 4): the device type 300 cannot be read";
        QTest::newRow("unknown master model") << QByteArray(R"({"master": {"device": "Zentar-XYZ"}})")
                                              << "the master model \"Zentar-XYZ\" is unknown";
        QByteArray many;
        // 33 entries numbered 0 to 32 against a 32-device master: one entry more than the master
        // has addresses.
        for (int i = 0; i < 33; ++i)
            many += QByteArray(i ? ", " : "") + "{\"id\": " + QByteArray::number(i) + ", \"type id\": 3}";
        QTest::newRow("more devices than the master's addresses")
            << "{\"master\": {\"device\": \"Zentar-HUBRO32\"}, \"devices\": [" + many + "]}"
            << "33 device entries, more than the 32 addresses of the master";
        QByteArray thousands;
        // All 10000 entries share number 1, and the file is still refused. Entries are counted
        // before equal numbers collapse onto one device, and without a master object the limit is
        // 125.
        for (int i = 0; i < 10000; ++i)
            thousands += QByteArray(i ? ", " : "") + "{\"id\": 1, \"type id\": 3}";
        QTest::newRow("ten thousand entries") << devices(thousands)
                                              << "10000 device entries, more than the 125 addresses";
    }
    void refusesWhatIsNoConfiguration()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QString, message);
        // Each row gets its own file named after its data tag, so rows do not find each other's
        // files or folders in the shared folder.
        const QString file = path(QStringLiteral("refused-%1.conf").arg(QTest::currentDataTag()));
        // Declared outside the branches so that, in the "<locked>" row, this locker keeps the file
        // held until the function returns.
        FileLocker other;
        if (contents == "<folder>") {
            QVERIFY(QDir().mkpath(file));
        } else if (contents == "<locked>") {
            QVERIFY(save(file, smallFile()));
            other.lockFile(file);
            QVERIFY(other.isLocked());
        } else if (contents == "<huge>") {
            QFile huge(file);
            QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(FileLocker::MaxFileSize + 1));
        } else if (contents != "<none>") {
            QVERIFY(save(file, contents));
        }
        // A successful open overwrites this setting with the file's interval (180 in
        // opensLockedAndWritesBack). An odd value set first shows that a refused file leaves it
        // alone.
        appSettings.setValue(QLatin1String(SettingsKey::Interval), 4321);

        FileConnection connection;
        QSignalSpy masters(&connection, &Connection::masterConnected);
        QSignalSpy devices(&connection, &Connection::deviceConnected);
        QVERIFY(!connection.connectToMaster(File, file, MasterOrdinary));
        QVERIFY2(connection.errorString().contains(message), qPrintable(connection.errorString()));
        QVERIFY(!connection.master());
        // Even in the "<locked>" row the connection itself holds nothing after refusing.
        QVERIFY(!connection.isFileLocked());
        QCOMPARE(masters.count() + devices.count(), 0);
        QCOMPARE(appSettings.value(QLatin1String(SettingsKey::Interval)).toInt(), 4321);
        // For rows with real contents, the file's bytes must be unchanged, and a fresh locker in
        // this process must be able to take the file.
        if (!contents.startsWith('<')) {
            QCOMPARE(readFile(file), contents);
            FileLocker again; // a failed open leaves the file free
            again.lockFile(file);
            QVERIFY(again.isLocked());
        }
    }

    void opensWhatTheFileHolds_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<int>("devices");
        QTest::newRow("nothing in it") << QByteArray("{}") << 0;
        QTest::newRow("master only") << QByteArray("{\"master\": {\"device\": \"Zentar-HUBRO32\"}}") << 0;
        QTest::newRow("devices only") << QByteArray("{\"devices\": [{\"id\": 1, \"type id\": 3}]}") << 1;
        // Parts of the wrong JSON type are skipped rather than refused. A non-object "master" and
        // a "devices" that is not an array leave an empty master and no devices.
        QTest::newRow("wrong types") << QByteArray("{\"master\": 5, \"devices\": {\"id\": 1}}") << 0;
        // An array element that is no object is skipped, and the entry after it is still read.
        QTest::newRow("entry that is no object") << QByteArray("{\"devices\": [7, {\"id\": 2, \"type id\": 3}]}") << 1;
    }
    void opensWhatTheFileHolds()
    {
        QFETCH(QByteArray, contents);
        QFETCH(int, devices);
        QVERIFY(save(path(), contents));
        FileConnection connection;
        QSignalSpy announced(&connection, &Connection::deviceConnected);
        QVERIFY(connection.connectToMaster(File, path(), MasterOrdinary));
        // Even "{}" yields a master item; only the number of devices depends on the contents.
        QVERIFY(connection.master());
        // Every device in the list was announced once through deviceConnected.
        QCOMPARE(announced.count(), devices);
        QCOMPARE(connection.devices().size(), devices);
    }

    void opensLockedAndWritesBack()
    {
        QVERIFY(save(path(), smallFile()));
        // Held in a unique_ptr so that the end of the connection can be triggered at the end of
        // the test, to check that destruction releases the lock.
        auto connection = std::make_unique<FileConnection>();
        QSignalSpy masters(connection.get(), &Connection::masterConnected);
        QSignalSpy announced(connection.get(), &Connection::deviceConnected);
        QVERIFY2(connection->connectToMaster(File, path(), MasterOrdinary), qPrintable(connection->errorString()));

        HubroItem *master = connection->master();
        QCOMPARE(masters.count(), 1);
        // masterConnected carries the master item itself as its first argument.
        QCOMPARE(masters.at(0).at(0).value<HubroItem *>(), master);
        QCOMPARE(master->connectionState(), int(DeviceFromFile));
        QCOMPARE(master->connectionType(), File);
        QCOMPARE(master->hubroInfo().bDevType, quint8(40));
        // The file's serial -5 is stored as its 32-bit two's-complement pattern.
        QCOMPARE(master->serialNumber(), quint32(0xFFFFFFFB));
        QCOMPARE(master->connectedDevices(), 3);
        // Opening a file writes the master's interval (180 in smallFile) into the application
        // settings.
        QCOMPARE(appSettings.value(QLatin1String(SettingsKey::Interval)).toInt(), 180);
        QCOMPARE(announced.count(), 3);
        const QList<DeviceItem *> items = connection->devices();
        QCOMPARE(items.size(), 3);
        for (DeviceItem *item : items)
            QCOMPARE(item->connectionState(), int(DeviceFromFile));
        // Device 2 has type id 4 in smallFile and is built as a DI_Tirun, whose settings come from
        // the entry's "enabledCable" and "enabledSabotage" keys.
        auto *input = qobject_cast<DI_Tirun *>(connection->device(2));
        QVERIFY(input);
        QCOMPARE(input->enabledCable(), 1);
        QCOMPARE(input->enabledSabotage(), 1);
        QCOMPARE(connection->device(2)->stateByte(4), quint8(0x80));
        // Device 7, the relay entry with "out 1": "On", gets its state block from the file through
        // the English vocabulary.
        QCOMPARE(connection->device(7)->stateBlock().toHex(' '), QByteArray("00 00 00 00 01 00 00 00"));

        // Held against this process and every other.
        QVERIFY(!otherProcessCanLock(path()));
        // A second locker in this same process is refused too, so the hold does not depend on
        // which process asks.
        FileLocker here;
        here.lockFile(path());
        QVERIFY(!here.isLocked());

        // Edits of a device and of the master are written back at once, and
        // the file stays held throughout.
        connection->device(1)->changeAddress(20);
        QCOMPARE(connection->device(1)->address(), quint8(20));
        emit master->intervalChanged(300);
        emit master->wireloopPowerModeChanged(1);
        const QJsonObject written = fileObject(path());
        QCOMPARE(written.value("devices").toArray().at(0).toObject().value("wireloop address").toInt(), 20);
        QCOMPARE(written.value("master").toObject().value("interval").toInt(), 300);
        QCOMPARE(written.value("master").toObject().value("wireloop power").toBool(), true);
        // Keys the reader does not model, such as "version", survive the write-back.
        QCOMPARE(written.value("version").toString(), QStringLiteral("1.0")); // the rest stays
        // The file on disk equals the connection's in-memory document after each write.
        QCOMPARE(written, connection->document());
        QVERIFY(!otherProcessCanLock(path()));
        QCOMPARE(boxes->count(), 0);

        // A refused second file changes nothing of the open one.
        QVERIFY(!connection->connectToMaster(File, path(QStringLiteral("absent.conf")), MasterOrdinary));
        QCOMPARE(connection->master(), master);
        QVERIFY(!otherProcessCanLock(path()));

        // Closing releases the file; so does the end of the connection.
        QSignalSpy disconnected(connection.get(), &Connection::masterDisconnected);
        // Disconnecting emits masterDisconnected once, empties the device list and frees the file
        // for other processes; opening again takes it back.
        QVERIFY(connection->disconnectFromMaster());
        QCOMPARE(disconnected.count(), 1);
        QVERIFY(connection->devices().isEmpty());
        QVERIFY(otherProcessCanLock(path()));
        QVERIFY(connection->connectToMaster(File, path(), MasterOrdinary));
        QVERIFY(!otherProcessCanLock(path()));

        // Another file on the same connection: the first one's items and lock go.
        const QString other = path(QStringLiteral("other.conf"));
        QVERIFY(save(other, smallFile()));
        // Opening another file on the same connection first closes the current one (the second
        // masterDisconnected) and then holds only the new file.
        QVERIFY(connection->connectToMaster(File, other, MasterOrdinary));
        QCOMPARE(disconnected.count(), 2);
        QCOMPARE(connection->devices().size(), 3);
        QVERIFY(otherProcessCanLock(path()));
        QVERIFY(!otherProcessCanLock(other));
        // Destroying the connection releases the lock of the file it held.
        connection.reset();
        QVERIFY(otherProcessCanLock(other));
    }

    void channelEdits_data()
    {
        // Each row opens a file holding only the given master object, emits channelChanged(value,
        // autoMode, dynamicMode) and compares the written master object.
        QTest::addColumn<QByteArray>("master");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("autoMode");
        QTest::addColumn<bool>("dynamicMode");
        QTest::addColumn<QByteArray>("expected"); // the "master" object after the edit
        // The channel mode read back from the expected object, on the scale computed in
        // channelEdits.
        QTest::addColumn<int>("mode");            // read back
        const QByteArray hubro125 = "\"device\": \"Zentar-HUBRO125\", \"current channel\": 2";
        QTest::newRow("fixed channel")
            << "{" + hubro125 + ", \"auto mode\": true, \"dynamic mode\": false}" << 3 << false << false
            << QByteArray("{\"device\": \"Zentar-HUBRO125\", \"current channel\": 3, \"auto mode\": false,"
                          " \"dynamic mode\": false}")
            << 0;
        // In automatic mode the requested channel (10) is not written; the current channel stays
        // 2.
        QTest::newRow("automatic keeps the channel")
            << "{" + hubro125 + ", \"auto mode\": false, \"dynamic mode\": false}" << 10 << true << false
            << "{" + hubro125 + ", \"auto mode\": true, \"dynamic mode\": false}" << 1;
        // Whatever spellings the file already uses ("auto channel", "channel mode") are updated in
        // place. A file with none of them gets "auto mode" and "dynamic mode"; the 32-device
        // master gets "auto channel" and "dynamic channel".
        QTest::newRow("every spelling") << "{" + hubro125 + ", \"auto channel\": true, \"dynamic mode\": false, \"channel mode\": 1}"
                                        << 11 << false << true
                                        << "{" + hubro125 + ", \"auto channel\": false, \"dynamic mode\": true, \"channel mode\": 2}"
                                        << 2;
        QTest::newRow("no mode keys") << "{" + hubro125 + "}" << 11 << false << true
                                      << "{" + hubro125 + ", \"auto mode\": false, \"dynamic mode\": true}" << 2;
        QTest::newRow("32-device master")
            << QByteArray("{\"device\": \"Zentar-HUBRO32\", \"current channel\": 1}") << 2 << false << false
            << QByteArray("{\"device\": \"Zentar-HUBRO32\", \"current channel\": 2, \"auto channel\": false,"
                          " \"dynamic channel\": false}")
            << 0;
    }
    void channelEdits()
    {
        QFETCH(QByteArray, master);
        QFETCH(int, value);
        QFETCH(bool, autoMode);
        QFETCH(bool, dynamicMode);
        QFETCH(QByteArray, expected);
        QFETCH(int, mode);
        QVERIFY(save(path(), "{\"master\": " + master + "}"));
        {
            FileConnection connection;
            QVERIFY(connection.connectToMaster(File, path(), MasterOrdinary));
            emit connection.master()->channelChanged(value, autoMode, dynamicMode);
            QCOMPARE(fileObject(path()).value("master").toObject(), json(expected));
        }
        const auto data = ConfigurationFileReader::readMaster(json(expected), englishVocabulary());
        // A nonzero bDevType keeps the mode in bChannelMode. A record whose bDevType is 0 keeps it
        // in the Channels bits, combined here as auto + 2 × dynamic so both layouts give one
        // number: automatic alone gives 1, dynamic alone 2, fixed 0.
        QCOMPARE(data.record.bDevType ? int(data.record.bChannelMode)
                                      : data.record.Channels.fAutoEnable + 2 * data.record.Channels.fDynamicEnable,
                 mode);
    }

    void failedWriteLeavesTheFileWhole()
    {
        QVERIFY(save(path(), smallFile()));
        FileConnection connection;
        QVERIFY(connection.connectToMaster(File, path(), MasterOrdinary));
        const QByteArray before = readFile(path());
        // Every write through FileLocker now fails with errno set to ENOSPC. cleanup restores the
        // default, so a failure here cannot leak into later tests.
        FileLocker::setWriteFunction([](int, const char *, qint64) -> qint64 {
            errno = ENOSPC;
            return -1;
        });

        // One edit that writes three keys: one warning.
        emit connection.master()->channelChanged(3, false, false);
        // A failed write leaves the earlier bytes intact rather than a truncated or partly written
        // file.
        QCOMPARE(readFile(path()), before);
        // The warning arrives after the edit returns, hence QTRY_COMPARE. The extra processEvents
        // then shows that no second box follows.
        QTRY_COMPARE(boxes->count(), 1);
        QCoreApplication::processEvents();
        QCOMPARE(boxes->count(), 1);
        QCOMPARE(boxes->last().kind, UiSeams::MessageBoxRequest::WarningDetails);
        // The warning's details carry the system's text for ENOSPC.
        QVERIFY2(boxes->last().informativeText.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))),
                 qPrintable(boxes->last().informativeText));
        QVERIFY(!otherProcessCanLock(path()));

        // The next edit fails too and tells so again; once writing works, both
        // edits reach the file.
        emit connection.master()->intervalChanged(600);
        QTRY_COMPARE(boxes->count(), 2);
        FileLocker::setWriteFunction(nullptr);
        // The first edit after writing works again writes the document with all three edits at
        // once.
        emit connection.master()->wireloopPowerModeChanged(1);
        const QJsonObject master = fileObject(path()).value("master").toObject();
        QCOMPARE(master.value("current channel").toInt(), 3);
        QCOMPARE(master.value("interval").toInt(), 600);
        QCOMPARE(master.value("wireloop power").toBool(), true);
        QVERIFY(connection.isWritable());
        QCOMPARE(boxes->count(), 2);
    }

    // Another program removes the open file, or replaces it by a rename (as
    // editors and `sed -i` save). Nothing is written to the path unasked; an
    // edit asks: Save as puts the configuration with the edits into a file
    // of the user's choice, held and written from then on; Reload (only when
    // a file is at the path) hands the path over to be opened again; Cancel,
    // the default, keeps the edits here and the next edit asks again. A
    // cancelled dialog and a failed save ask again.
    void fileRemovedOrReplaced_data()
    {
        // Columns describing how each scenario plays out. For the replaced file the choices are
        // Save as, Reload, Cancel; for the removed file Save as, Cancel. So {0, 2} means Save as,
        // then, with the save dialog cancelled, Cancel on the repeated question.
        QTest::addColumn<bool>("replaced");
        QTest::addColumn<QList<int>>("answers");     // of the questions in turn: a choice's position
        QTest::addColumn<QStringList>("dialogs");    // names given to the save dialog; "" cancels
        QTest::addColumn<QString>("savedAs");        // the file the edits went into at last
        QTest::addColumn<QStringList>("warnings");   // what the failures said, in turn
        const QStringList none;
        QTest::newRow("replaced: Reload") << true << QList<int>{1} << none << QString() << none;
        QTest::newRow("replaced: Save as") << true << QList<int>{0} << QStringList{"mine.conf"}
                                           << QStringLiteral("mine.conf") << none;
        QTest::newRow("replaced: Save as, a name without suffix")
            << true << QList<int>{0} << QStringList{"mine"} << QStringLiteral("mine.conf") << none;
        QTest::newRow("replaced: dialog cancelled, then Cancel")
            << true << QList<int>{0, 2} << QStringList{""} << QString() << none;
        // held.conf is locked by another locker in this process, so the first save is refused with
        // a warning and the question comes back; the second Save as goes to mine.conf.
        QTest::newRow("replaced: Save as a file held elsewhere, then another")
            << true << QList<int>{0, 0} << QStringList{"held.conf", "mine.conf"}
            << QStringLiteral("mine.conf")
            << QStringList{"in use by another window or program"};
        QTest::newRow("removed: Save as") << false << QList<int>{0} << QStringList{"mine.conf"}
                                          << QStringLiteral("mine.conf") << none;
        QTest::newRow("removed: Cancel") << false << QList<int>{1} << none << QString() << none;
    }
    void fileRemovedOrReplaced()
    {
        QFETCH(bool, replaced);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, dialogs);
        QFETCH(QString, savedAs);
        QFETCH(QStringList, warnings);
        // A folder of its own per row, so the renaming and removing do not touch the shared
        // folder.
        QTemporaryDir folder;
        const QString site = folder.filePath(QStringLiteral("site.conf"));
        QVERIFY(save(site, smallFile()));
        const QString held = folder.filePath(QStringLiteral("held.conf"));
        QVERIFY(save(held, "held by another window"));
        FileLocker otherWindow;
        otherWindow.lockFile(held);
        QVERIFY(otherWindow.isLocked());

        FileConnection connection;
        QVERIFY(connection.connectToMaster(File, site, MasterOrdinary));
        QVERIFY(connection.isWritable());
        const QByteArray theirs = "{\"theirs\": true}";
        if (replaced) {
            // Written aside and renamed over the path.
            const QString aside = folder.filePath(QStringLiteral(".site.conf.new"));
            QVERIFY(save(aside, theirs));
            // rename puts a new file at the same path, as a save by rename does. The connection's
            // file at that path is now a different file.
            QCOMPARE(std::rename(QFile::encodeName(aside).constData(), QFile::encodeName(site).constData()), 0);
        } else {
            QVERIFY(QFile::remove(site));
        }
        // The path must keep what the other program left there: their bytes after a replacement,
        // nothing after a removal.
        const auto siteUntouched = [&] { return replaced ? readFile(site) == theirs : !QFile::exists(site); };

        QSignalSpy reload(&connection, &FileConnection::reloadRequested);
        QSignalSpy saved(&connection, &FileConnection::savedAs);
        FileDialogScript files;
        // The save dialog answers in turn with one path per entry; an empty name makes the dialog
        // return no path, which counts as cancelled.
        for (const QString &name : qAsConst(dialogs))
            files.answer(name.isEmpty() ? QStringList() : QStringList{folder.filePath(name)});
        // Questions stay open until answerOpenQuestion answers them, so an edit can arrive while
        // one waits.
        boxes->holdQuestions();
        emit connection.master()->intervalChanged(600);
        QVERIFY(siteUntouched());
        // The first edit that finds the file gone or replaced makes the connection stop writing
        // until the question is answered.
        QVERIFY(!connection.isWritable());
        // An edit while the question waits goes with its answer.
        emit connection.master()->wireloopPowerModeChanged(1);
        for (const int answer : qAsConst(answers))
            QVERIFY(answerOpenQuestion(answer));
        QCoreApplication::processEvents();
        QVERIFY(Notices::Question::open().isEmpty());
        // Every box is either a question or a warning, and each answer closed exactly one
        // question.
        QCOMPARE(boxes->count(), answers.size() + warnings.size());

        const QStringList expectedChoices = replaced ? QStringList{"Save as...", "Reload", "Cancel"}
                                                     : QStringList{"Save as...", "Cancel"};
        QStringList told;
        // Questions must name the path and say what happened to it, and both the default and the
        // escape choice are the last one, Cancel. Other boxes must be non-modal notices that wait
        // for no answer.
        for (const UiSeams::MessageBoxRequest &box : boxes->requests()) {
            QCOMPARE(box.title, QStringLiteral("Configuration file"));
            if (box.kind != UiSeams::MessageBoxRequest::Choice) {
                QVERIFY(!box.modal && !box.awaitsAnswer); // a notice
                told << box.informativeText;
                continue;
            }
            QVERIFY(box.text.contains(site));
            QVERIFY(box.text.contains(replaced ? QLatin1String("replaced") : QLatin1String("removed")));
            QCOMPARE(box.choices, expectedChoices);
            QCOMPARE(box.defaultChoice, expectedChoices.size() - 1);
            QCOMPARE(box.escapeChoice, expectedChoices.size() - 1);
        }
        QCOMPARE(told.size(), warnings.size());
        for (int w = 0; w < warnings.size(); ++w)
            QVERIFY2(told.at(w).contains(warnings.at(w)), qPrintable(told.at(w)));
        QCOMPARE(files.requests().size(), dialogs.size());
        for (const UiSeams::FileDialogRequest &request : files.requests()) {
            QCOMPARE(request.caption, QStringLiteral("Save configuration as"));
            QCOMPARE(request.filter, QStringLiteral("Config files(*.conf)"));
        }
        QVERIFY(siteUntouched());
        // The refused save left the locked file's contents untouched.
        QCOMPARE(readFile(held), QByteArray("held by another window"));

        // Only a replaced file offers Reload, and only a single answer of 1 chose it.
        const bool reloaded = replaced && answers == QList<int>{1};
        QCOMPARE(reload.count(), reloaded ? 1 : 0);
        if (reloaded)
            QCOMPARE(reload.at(0).at(0).toString(), site);
        if (!savedAs.isEmpty()) {
            const QString mine = folder.filePath(savedAs);
            QCOMPARE(saved.count(), 1);
            QCOMPARE(saved.at(0).at(0).toString(), mine);
            // The chosen file holds the whole document, including both edits: the one that raised
            // the question and the one made while it waited.
            QCOMPARE(fileObject(mine), connection.document());
            QCOMPARE(fileObject(mine).value("master").toObject().value("interval").toInt(), 600);
            QCOMPARE(fileObject(mine).value("master").toObject().value("wireloop power").toBool(), true);
            QVERIFY(!otherProcessCanLock(mine));
            QVERIFY(connection.isWritable());
            // Later edits go there unasked.
            emit connection.master()->intervalChanged(900);
            QCOMPARE(fileObject(mine).value("master").toObject().value("interval").toInt(), 900);
        } else {
            QCOMPARE(saved.count(), 0);
            // After Reload or Cancel, a later edit is emitted too; after Reload it raises no new
            // question.
            emit connection.master()->intervalChanged(900);
        }
        // After Cancel the next edit asks again.
        const bool cancelled = savedAs.isEmpty() && !reloaded;
        // After Cancel the edit above asks once more, and that question is answered with Cancel
        // too.
        if (cancelled)
            QVERIFY(answerOpenQuestion(expectedChoices.size() - 1));
        QCoreApplication::processEvents();
        QVERIFY(siteUntouched());
        QCOMPARE(boxes->count(), answers.size() + warnings.size() + (cancelled ? 1 : 0));
        if (replaced)
            QVERIFY(otherProcessCanLock(site)); // the file there now was never taken
    }

    void fileChangedByAnotherProgram_data()
    {
        // -1 answers as if the box were closed without a button.
        QTest::addColumn<int>("answer"); // position of the button pressed; -1 the box closed
        QTest::addColumn<bool>("overwritten");
        QTest::newRow("overwrite") << 0 << true;
        QTest::newRow("reload") << 1 << false;
        QTest::newRow("box closed") << -1 << false;
    }
    void fileChangedByAnotherProgram()
    {
        QFETCH(int, answer);
        QFETCH(bool, overwritten);
        QVERIFY(save(path(), smallFile()));
        FileConnection connection;
        QVERIFY(connection.connectToMaster(File, path(), MasterOrdinary));
        // Writes the connection makes itself are not taken as changes by another program.
        emit connection.master()->intervalChanged(300); // its own writes ask nothing
        QCOMPARE(boxes->count(), 0);

        // Another program rewrites the file in place, heedless of the lock.
        QJsonObject theirs = fileObject(path());
        theirs.insert(QStringLiteral("version"), QStringLiteral("9.9"));
        // Rewritten in place at the same path by this process, bypassing FileLocker, as a program
        // that ignores the lock would do.
        QVERIFY(save(path(), QJsonDocument(theirs).toJson()));
        const QByteArray theirBytes = readFile(path());

        QSignalSpy reload(&connection, &FileConnection::reloadRequested);
        boxes->holdQuestions();
        // The edit finds the file changed and asks before writing. The wait between edit and
        // answer is where the checks below run.
        emit connection.master()->intervalChanged(600);
        // Nothing is written before the answer; an edit meanwhile waits for it too.
        QCOMPARE(readFile(path()), theirBytes);
        emit connection.master()->wireloopPowerModeChanged(1);
        QCOMPARE(readFile(path()), theirBytes);
        QVERIFY(answerOpenQuestion(answer));
        QCOMPARE(boxes->count(), 1);
        QCOMPARE(boxes->last().kind, UiSeams::MessageBoxRequest::Choice);
        QCOMPARE(boxes->last().title, QStringLiteral("Configuration file"));
        QVERIFY(boxes->last().text.contains(path()));
        QCOMPARE(boxes->last().choices, (QStringList{QStringLiteral("Overwrite"), QStringLiteral("Reload")}));
        // Both the default and the escape choice are Reload, so closing the box (answer -1)
        // behaves like Reload.
        QCOMPARE(boxes->last().defaultChoice, 1);
        QCOMPARE(boxes->last().escapeChoice, 1);

        const QJsonObject master = fileObject(path()).value("master").toObject();
        if (overwritten) {
            // Overwrite writes the connection's whole document, so the other program's "version"
            // 9.9 goes back to 1.0 and both edits are in.
            QCOMPARE(fileObject(path()), connection.document());
            QCOMPARE(fileObject(path()).value("version").toString(), QStringLiteral("1.0"));
            QCOMPARE(master.value("interval").toInt(), 600);
            QCOMPARE(master.value("wireloop power").toBool(), true);
            QCOMPARE(reload.count(), 0);
            // Its own again: the next edit is written unasked.
            emit connection.master()->intervalChanged(900);
            QCOMPARE(fileObject(path()).value("master").toObject().value("interval").toInt(), 900);
        } else {
            // Reload and a closed box leave the other program's bytes, ask for the path to be
            // opened again, and stop writing the old contents.
            QCOMPARE(readFile(path()), theirBytes);
            QCOMPARE(reload.count(), 1);
            QCOMPARE(reload.at(0).at(0).toString(), path());
            // Nothing more from the old contents.
            emit connection.master()->intervalChanged(900);
            QCOMPARE(readFile(path()), theirBytes);
        }
        // In every case the file stays locked by the connection.
        QVERIFY(!otherProcessCanLock(path()));
        QCoreApplication::processEvents();
        QCOMPARE(boxes->count(), 1);
    }

    // A question about the file is left open while the file is let go: the
    // connection closed, another file opened on it, the connection gone, or
    // (Save as) closed while the save dialog is open. Whatever is answered
    // then, nothing is written: not the file, not the one opened since, not a
    // file the save dialog names; nothing stays locked, nothing is announced.
    void answerAfterTheFileWasLetGo_data()
    {
        // The three situations are the other program's changes tested above; each gives its own
        // set of choices.
        QTest::addColumn<QString>("situation"); // what another program did to the file
        QTest::addColumn<QString>("meanwhile"); // what became of the connection's file
        QTest::addColumn<int>("answer");        // position of the button pressed
        const QList<QPair<QString, QStringList>> situations{{"changed", {"Overwrite", "Reload"}},
                                                            {"replaced", {"Save as", "Reload", "Cancel"}},
                                                            {"removed", {"Save as", "Cancel"}}};
        for (const auto &situation : situations) {
            // Every situation is crossed with the three ways of letting the file go and with every
            // choice position. That gives 3 × 2 + 1 = 7 rows for "changed", 3 × 3 + 2 = 11 for
            // "replaced" and 3 × 2 + 2 = 8 for "removed". The labels serve only as row names; the
            // position is what is answered.
            for (const QString meanwhile : {"closed", "other file opened", "connection gone"})
                for (int answer = 0; answer < situation.second.size(); ++answer)
                    QTest::addRow("%s, %s: %s", qPrintable(situation.first), qPrintable(meanwhile),
                                  qPrintable(situation.second.at(answer)))
                        << situation.first << meanwhile << answer;
            // Only the situations that offer Save as get the row that closes the connection from
            // inside the save dialog.
            if (situation.second.first() == QLatin1String("Save as"))
                QTest::addRow("%s: closed during the save dialog", qPrintable(situation.first))
                    << situation.first << "closed during the save dialog" << 0;
            // The answer -1 is never used in this row: the test returns before any question
            // exists.
            QTest::addRow("%s: closed before it is asked", qPrintable(situation.first))
                << situation.first << "closed before it is asked" << -1;
        }
    }
    void answerAfterTheFileWasLetGo()
    {
        QFETCH(QString, situation);
        QFETCH(QString, meanwhile);
        QFETCH(int, answer);
        QTemporaryDir folder;
        const QString site = folder.filePath(QStringLiteral("site.conf"));
        const QString other = folder.filePath(QStringLiteral("other.conf"));
        const QString mine = folder.filePath(QStringLiteral("mine.conf"));
        QVERIFY(save(site, smallFile()));
        QVERIFY(save(other, smallFile()));
        // A unique_ptr so the "connection gone" rows can destroy the connection while its question
        // is open.
        auto connection = std::make_unique<FileConnection>();
        QVERIFY(connection->connectToMaster(File, site, MasterOrdinary));

        const QByteArray theirs = "{\"theirs\": true}";
        if (situation == QLatin1String("changed")) {
            QVERIFY(save(site, theirs));
        } else if (situation == QLatin1String("replaced")) {
            const QString aside = folder.filePath(QStringLiteral(".site.conf.new"));
            QVERIFY(save(aside, theirs));
            QCOMPARE(std::rename(QFile::encodeName(aside).constData(), QFile::encodeName(site).constData()), 0);
        } else {
            QVERIFY(QFile::remove(site));
        }
        // A removed site reads as readFile's "<unreadable>" marker, so one comparison covers all
        // three situations.
        const QByteArray siteBefore = situation == QLatin1String("removed") ? QByteArray("<unreadable>") : theirs;
        const QByteArray otherBefore = readFile(other);

        QSignalSpy reload(connection.get(), &FileConnection::reloadRequested);
        QSignalSpy saved(connection.get(), &FileConnection::savedAs);
        int dialogs = 0;
        // Counts dialogs and always names mine.conf. In the "during the save dialog" row it closes
        // the connection from inside the dialog, before the chosen path is used.
        UiSeams::setFileDialogHook([&](const UiSeams::FileDialogRequest &) {
            ++dialogs;
            if (meanwhile == QLatin1String("closed during the save dialog"))
                connection->forceDisconnect();
            return QStringList{mine};
        });
        boxes->holdQuestions();
        emit connection->master()->intervalChanged(600);
        if (meanwhile == QLatin1String("closed before it is asked")) {
            // The question waits for the edit to be through.
            connection->forceDisconnect();
            QCoreApplication::sendPostedEvents(connection.get());
            QCOMPARE(boxes->count(), 0);
            QVERIFY(Notices::Question::open().isEmpty());
            QVERIFY(!QFile::exists(mine));
            QCOMPARE(readFile(site), siteBefore);
            return;
        }
        // The question appears after the edit returns, hence QTRY_COMPARE.
        QTRY_COMPARE(Notices::Question::open().size(), 1);
        // A QPointer, because closing or destroying the connection may already delete the
        // question, and answering deletes it.
        QPointer<Notices::Question> question = Notices::Question::open().first();

        if (meanwhile == QLatin1String("closed"))
            connection->forceDisconnect();
        else if (meanwhile == QLatin1String("other file opened"))
            QVERIFY(connection->connectToMaster(File, other, MasterOrdinary));
        else if (meanwhile == QLatin1String("connection gone"))
            connection.reset();
        if (question)
            question->answer(answer);
        // Waits until the answered question is gone, so the checks below see what its answer did.
        QTRY_VERIFY(question.isNull());
        QCoreApplication::processEvents();
        // The hook captures locals of this function, so it is removed before they go out of scope.
        UiSeams::setFileDialogHook({});

        QVERIFY(Notices::Question::open().isEmpty());
        QCOMPARE(dialogs, meanwhile == QLatin1String("closed during the save dialog") ? 1 : 0);
        QVERIFY(!QFile::exists(mine));
        QCOMPARE(readFile(site), siteBefore);
        QCOMPARE(readFile(other), otherBefore);
        QCOMPARE(reload.count(), 0);
        QCOMPARE(saved.count(), 0);
        // Once let go, the site is free for other processes; a removed site has nothing to lock.
        if (situation != QLatin1String("removed"))
            QVERIFY(otherProcessCanLock(site));
        // other.conf is held only in the row that opened it, and then by the connection itself.
        QCOMPARE(otherProcessCanLock(other), meanwhile != QLatin1String("other file opened"));
        // The one box is the question; no warning was raised for the writes that were skipped.
        QCOMPARE(boxes->count(), 1); // the question alone: nothing failed to be told
        if (meanwhile == QLatin1String("other file opened")) {
            // The file held now takes its edits unasked.
            emit connection->master()->intervalChanged(900);
            // The file opened in the meantime knows nothing of the old question, so its edits are
            // written without asking.
            QCOMPARE(fileObject(other).value("master").toObject().value("interval").toInt(), 900);
            QCOMPARE(boxes->count(), 1);
        }
    }

    void editsNeverReachARefusedFile()
    {
        // The demo with an empty "devices" after its own: read as the parser
        // keeps it, it opened with no devices and the first edit wrote it so.
        QFile demo(QStringLiteral(TANDREL_EXAMPLES_DIR "/demo.conf"));
        QVERIFY(demo.open(QIODevice::ReadOnly));
        QByteArray twice = demo.readAll();
        // Inserts a second, empty "devices" key just before the last closing brace, so the file
        // holds the key twice. The message offset is the last "\"devices\"", which is the inserted
        // one.
        twice.insert(twice.lastIndexOf('}'), ",\n    \"devices\": []\n");
        const QString refused = path(QStringLiteral("twice.conf"));
        QVERIFY(save(refused, twice));

        // Refused while another file is open: that one stays held and keeps
        // taking its edits, the refused one is never written.
        QVERIFY(save(path(), smallFile()));
        FileConnection connection;
        QVERIFY(connection.connectToMaster(File, path(), MasterOrdinary));
        // The refusal leaves the file already open in place: these three edits all reach path(),
        // which ends with two of smallFile's three devices.
        QVERIFY(!connection.connectToMaster(File, refused, MasterOrdinary));
        QVERIFY2(connection.errorString().contains(
                     QStringLiteral("the key \"devices\" appears twice at offset %1").arg(twice.lastIndexOf("\"devices\""))),
                 qPrintable(connection.errorString()));
        emit connection.master()->intervalChanged(600);
        connection.device(1)->changeAddress(30);
        connection.removeDevice(7);
        QCOMPARE(fileObject(path()).value("master").toObject().value("interval").toInt(), 600);
        QCOMPARE(fileObject(path()).value("devices").toArray().size(), 2);
        QCOMPARE(readFile(refused), twice);

        // Alone: nothing is built, and edits reaching the connection write nothing.
        FileConnection alone;
        QSignalSpy announced(&alone, &Connection::deviceConnected);
        QVERIFY(!alone.connectToMaster(File, refused, MasterOrdinary));
        QVERIFY(!alone.master());
        QCOMPARE(announced.count(), 0);
        alone.updateMasterInterval(600);
        alone.updateWireloopPowerMode(true);
        alone.removeDevice(1);
        QCoreApplication::processEvents();
        QCOMPARE(readFile(refused), twice);
        // The refused file was never locked, or its lock was released.
        QVERIFY(otherProcessCanLock(refused));
        QCOMPARE(boxes->count(), 0);
    }

    void duplicateNumbersAndRemoval()
    {
        // Number 2 appears twice, with serials 21 and 22, between entries for numbers 1 and 3.
        QVERIFY(save(path(), "{\"master\": {}, \"devices\": [{\"id\": 1, \"type id\": 3}, {\"id\": 2, \"serial\": 21,"
                             " \"type id\": 3}, {\"id\": 2, \"serial\": 22, \"type id\": 4}, {\"id\": 3, \"type id\": 32}]}"));
        FileConnection connection;
        QSignalSpy announced(&connection, &Connection::deviceConnected);
        QSignalSpy removed(&connection, &Connection::deviceRemoved);
        QVERIFY(connection.connectToMaster(File, path(), MasterOrdinary));
        QCOMPARE(announced.count(), 4);
        // Each entry is announced. When a later entry reuses a number, the earlier item is removed
        // again, so only the item from the later entry stays.
        QCOMPARE(removed.count(), 1); // the earlier item of number 2 is not left behind
        QCOMPARE(removed.at(0).at(0).value<DeviceItem *>(), announced.at(1).at(0).value<DeviceItem *>());
        QCOMPARE(connection.devices().size(), 3);
        // The later entry wins: serial 22, not 21.
        QCOMPARE(connection.device(2)->serialNumber(), quint32(22));
        QCOMPARE(connection.master()->connectedDevices(), 3);

        // Removing a device takes every entry of its number out of the file.
        QPointer<DeviceItem> second = connection.device(2);
        // Both entries numbered 2 leave the file, so the entries for numbers 1 and 3 remain, in
        // that order.
        connection.removeDevice(2);
        QCOMPARE(removed.count(), 2);
        QVERIFY(!connection.device(2));
        QCOMPARE(connection.master()->connectedDevices(), 2);
        QJsonArray devices = fileObject(path()).value("devices").toArray();
        QCOMPARE(devices.size(), 2);
        QCOMPARE(devices.at(1).toObject().value("id").toInt(), 3);
        // The removed item is deleted through deleteLater, so the QPointer becomes null only after
        // deferred deletions run.
        dropDeletedItems();
        QVERIFY(second.isNull());

        // A number the file does not hold changes nothing.
        const QByteArray before = readFile(path());
        // Removing a number that is not present neither writes the file nor emits deviceRemoved.
        connection.removeDevice(9);
        QCOMPARE(readFile(path()), before);
        QCOMPARE(removed.count(), 2);
    }

    void windowMakesAndReportsOfflineConnections_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("file") << int(File) << "FileConnection" << "Configuration file opening"
                              << "Error while configuration file opening";
        QTest::newRow("simulation") << int(Simulation) << "SimulatedConnection" << "Simulation file opening"
                                    << "Error while simulation file opening";
    }
    void windowMakesAndReportsOfflineConnections()
    {
        QFETCH(int, kind);
        QFETCH(QString, className);
        QFETCH(QString, title);
        QFETCH(QString, text);
        const ConnectionType type = ConnectionType(kind);
        // Only file and simulation kinds have offline connections; a serial connection gives none.
        QVERIFY(!OfflineConnections::create(Serial));
        std::unique_ptr<Connection> connection(OfflineConnections::create(type));
        QVERIFY(connection);
        QCOMPARE(QString::fromLatin1(connection->metaObject()->className()), className);

        QVERIFY(!connection->connectToMaster(type, path(QStringLiteral("absent")), MasterOrdinary));
        // The report is a non-modal warning whose title and text depend on the kind, and whose
        // details carry the connection's error string, which here names the missing file.
        OfflineConnections::reportFailure(type, connection.get());
        QCOMPARE(boxes->count(), 1);
        QCOMPARE(boxes->last().kind, UiSeams::MessageBoxRequest::WarningDetails);
        QCOMPARE(boxes->last().title, title);
        QVERIFY(!boxes->last().modal); // the window goes on to the next choice
        QCOMPARE(boxes->last().text, text);
        QVERIFY2(boxes->last().informativeText.contains(QLatin1String("absent")), qPrintable(boxes->last().informativeText));
    }

    // ---------------------------------------------------------------- the exporter's files

    void readsTheExportersFileBack()
    {
        // The demo installation saved from a simulation with the exporter, as
        // the window's "Save configuration" does.
        SimulatedConnection simulation;
        QVERIFY(simulation.connectToMaster(Simulation, QStringLiteral(TANDREL_EXAMPLES_DIR "/demo.sim"), MasterOrdinary));
        QList<int> numbers;
        for (DeviceItem *item : simulation.devices())
            numbers << item->deviceId();
        // The exporter covers every device number of the simulation, as the window's save does.
        ConfigurationExporter *exporter = simulation.master()->createConfigurationExporter(numbers);
        QSignalSpy finished(exporter, &ConfigurationExporter::readFinished);
        exporter->writeHeader();
        // readFinished is emitted within writeHeader itself, so the count is 1 right away.
        QCOMPARE(finished.count(), 1);
        exporter->applyExtendedSettings(simulation.devices());
        const QString exported = path(QStringLiteral("exported.conf"));
        QVERIFY(exporter->saveToFile(exported));

        FileConnection connection;
        QVERIFY(connection.connectToMaster(File, exported, MasterOrdinary));
        // Only the fields a configuration file carries are compared, and for devices the carried()
        // form leaves out live-only values.
        compareMasters(connection.master()->hubroInfo(), simulation.masterRecord());
        QCOMPARE(connection.devices().size(), simulation.devices().size());
        for (DeviceItem *item : simulation.devices()) {
            DeviceItem *read = connection.device(item->deviceId());
            QVERIFY(read);
            QCOMPARE(carried(read->deviceInfo()), carried(item->deviceInfo()));
            // The class built from the file matches the simulation's, so device-specific settings
            // land on the same kind of item.
            QCOMPARE(read->metaObject()->className(), item->metaObject()->className());
        }

        // The bundled configuration file is that same installation, and
        // devices a simulation cannot describe (no state block).
        QJsonObject document = fileObject(exported);
        QJsonObject demo = fileObject(QStringLiteral(TANDREL_EXAMPLES_DIR "/demo.conf"));
        // Devices of these type ids exist only in the bundled file and are split off before the
        // comparison, since a simulation cannot describe them.
        const QList<int> fileOnlyTypes{52, 56, 65, 70, 71};
        QJsonArray simulated, fileOnly;
        for (const QJsonValue &device : demo.value(QStringLiteral("devices")).toArray())
            (fileOnlyTypes.contains(device.toObject().value(QStringLiteral("type id")).toInt()) ? fileOnly : simulated)
                .append(device);
        demo.insert(QStringLiteral("devices"), simulated);
        // With this environment variable set, the bundled file is written again from the export:
        // the exported devices plus the file-only ones, with fixed "created" and "configurator"
        // values so the result does not change from run to run.
        if (!qEnvironmentVariableIsEmpty("TANDREL_WRITE_DEMO_CONF")) {
            const QJsonArray exportedDevices = document.value(QStringLiteral("devices")).toArray();
            QJsonArray devices = exportedDevices;
            for (const QJsonValue &device : fileOnly)
                devices.append(device);
            // Every device in the order of its number.
            QList<QJsonValue> ordered(devices.begin(), devices.end());
            // stable_sort keeps the relative order of entries with equal numbers, so the result
            // depends only on the merged input.
            std::stable_sort(ordered.begin(), ordered.end(), [](const QJsonValue &a, const QJsonValue &b) {
                return a.toObject().value(QStringLiteral("id")).toInt() < b.toObject().value(QStringLiteral("id")).toInt();
            });
            devices = QJsonArray();
            for (const QJsonValue &device : ordered)
                devices.append(device);
            document.insert(QStringLiteral("devices"), devices);
            document.insert(QStringLiteral("created"), QStringLiteral("Fri Aug 28 16:01:40 2026"));
            document.insert(QStringLiteral("configurator"),
                            QJsonObject{{QStringLiteral("version"), QStringLiteral("1.14.4043")},
                                        {QStringLiteral("application"), QStringLiteral("tandrel")}});
            QVERIFY(save(qEnvironmentVariable("TANDREL_WRITE_DEMO_CONF"), QJsonDocument(document).toJson()));
            // The comparison below uses the exporter's own devices, not the merged list just
            // written.
            document.insert(QStringLiteral("devices"), exportedDevices);
        }
        // If no file-only devices were found, the split above was not exercised.
        QVERIFY(!fileOnly.isEmpty());
        // The bundled file must carry both keys; they are dropped from both sides because they
        // hold creation details rather than configuration.
        for (const char *key : {"created", "configurator"}) {
            QVERIFY(demo.contains(QLatin1String(key)));
            demo.remove(QLatin1String(key));
            document.remove(QLatin1String(key));
        }
        QCOMPARE(demo, document);
    }

    void readsAFullMastersFileBack()
    {
        const QByteArray bytes = ConfigurationJson::toBytes(ConfigurationFixture::document());
        // The document is larger than 65536 bytes, so reading is checked on a file beyond 64 KiB.
        QVERIFY(bytes.size() > 65536);
        QVERIFY(save(path(), bytes));
        FileConnection connection;
        QVERIFY(connection.connectToMaster(File, path(), MasterOrdinary));
        compareMasters(connection.master()->hubroInfo(), ConfigurationFixture::masterRecord());
        QCOMPARE(connection.devices().size(), 125);
        // All 125 numbers, 0 to 124, must be present and carry the fixture's records.
        for (int number = 0; number < 125; ++number) {
            DeviceItem *item = connection.device(number);
            QVERIFY(item);
            QCOMPARE(carried(item->deviceInfo()), carried(ConfigurationFixture::deviceRecord(number)));
        }
        // Settings of a class that exists, taken from the file.
        auto *input = qobject_cast<DI_Tirun *>(connection.device(2));
        QVERIFY(input);
        QCOMPARE(input->enabledCable(), 0);
        QCOMPARE(input->enabledSabotage(), 1);
    }
};

int main(int argc, char **argv)
{
    // Helper mode for otherProcessCanLock: the first argument is --try-lock, and argc > 2 ensures
    // the path in argv[2] exists.
    if (argc > 2 && !std::strcmp(argv[1], "--try-lock")) {
        QCoreApplication app(argc, argv);
        // Silences all messages, so the helper's output cannot mix into the test log; only its
        // exit code matters.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
        FileLocker locker;
        locker.lockFile(QString::fromLocal8Bit(argv[2]));
        // Exit code 0 means this process took the lock, which otherProcessCanLock reads as "free".
        return locker.isLocked() ? 0 : 1;
    }
    // A widget application for the tests themselves; all arguments go to qExec so QtTest's own
    // options and function names work.
    QApplication app(argc, argv);
    FileConnectionTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fileconnection.moc"
