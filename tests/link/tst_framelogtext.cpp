// Link bytes as the log shows them: the password packets masked, type and length kept.

#include "frame.h"
#include "framelogtext.h"
#include "packet.h"

#include <QtTest>

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Each masked byte stands for two hex digits, so stars(9) gives 18 asterisks.
QByteArray stars(int bytes)
{
    return QByteArray(2 * bytes, '*');
}

// A hash whose bytes hold a start byte and the change type, as if a frame began inside it.
const QByteArray LoginPacket = hex("e0") + hex("22001ae6a1b2c3d4");
const QByteArray ChangePacket = hex("e6") + hex("1122334455667788") + hex("8877665544332211");

} // namespace

class TestFrameLogText : public QObject
{
    Q_OBJECT

private slots:
    // The list fills in scan order from 0 to 255, so the comparison also requires the login type
    // to have a lower number than the change type.
    void secretTypes()
    {
        QList<int> secret;
        for (int type = 0; type < 256; ++type)
            if (carriesSecret(uint8_t(type)))
                secret << type;
        QCOMPARE(secret, (QList<int>{PT_PASSWORD_LOGIN, PT_PASSWORD_CHANGE}));
    }

    void frames_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("envelope");
        QTest::addColumn<QByteArray>("shown");

        const QByteArray status = buildSerialFrame(3, hex("01"));
        QTest::newRow("other frame as it is") << status << false << status.toHex();
        // Header 22 (start), 05 (sequence), 0a (length): 10 is the 9-byte packet plus its check
        // byte. After the visible type e0, nine bytes are masked: 8 hash bytes and the check byte.
        QTest::newRow("login") << buildSerialFrame(5, LoginPacket) << false << QByteArray("22050ae0") + stars(9);
        // Length 0x12 is 18, the 17-byte packet plus its check byte, so 16 hash bytes and the
        // check byte give stars(17).
        QTest::newRow("password change") << buildSerialFrame(6, ChangePacket) << false
                                         << QByteArray("220612e6") + stars(17);
        QTest::newRow("received behind another frame")
            << status + buildSerialFrame(7, ChangePacket) + status << false
            << status.toHex() + "220712e6" + stars(17) + status.toHex();
        // left(9) keeps the 3 header bytes, the type and 5 hash bytes, and only those 5 bytes that
        // arrived are masked.
        QTest::newRow("cut short") << buildSerialFrame(8, ChangePacket).left(9) << false
                                   << QByteArray("220812e6") + stars(5);
        // Without a type byte there is nothing to judge, so the bytes appear unmasked.
        QTest::newRow("start byte without its type") << hex("220812") << false << QByteArray("220812");
        // Four envelope bytes come before the frame, and masking goes on over the bytes after the
        // frame's check byte: ten masked bytes against nine without an envelope.
        QTest::newRow("envelope: its CRC too") << buildKastrelEnvelope(0x7f, 9, LoginPacket) << true
                                               << QByteArray("7f11000722090ae0") + stars(10);
        const QByteArray otherEnvelope = buildKastrelEnvelope(0x7f, 9, hex("01"));
        QTest::newRow("other envelope as it is") << otherEnvelope << true << otherEnvelope.toHex();
    }
    void frames()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, envelope);
        QFETCH(QByteArray, shown);
        QCOMPARE(frameLogHex(bytes, envelope), shown);
    }

    void packets_data()
    {
        QTest::addColumn<QByteArray>("packet");
        QTest::addColumn<QByteArray>("shown");
        // The trailing 5a is masked like the hash bytes, giving nine masked bytes after the type.
        QTest::newRow("login with check byte") << LoginPacket + hex("5a")
                                               << QByteArray("e0 ** ** ** ** ** ** ** ** **");
        QTest::newRow("change") << ChangePacket << QByteArray("e6") + QByteArray(" **").repeated(16);
        QTest::newRow("other") << hex("e100ff") << QByteArray("e1 00 ff");
        QTest::newRow("type only") << hex("e0") << QByteArray("e0");
        QTest::newRow("nothing") << QByteArray() << QByteArray();
    }
    void packets()
    {
        QFETCH(QByteArray, packet);
        QFETCH(QByteArray, shown);
        QCOMPARE(packetLogHex(packet, ' '), shown);
        // Without a separator the text is the same pairs run together.
        QCOMPARE(packetLogHex(packet), QByteArray(shown).replace(' ', ""));
    }
};

QTEST_APPLESS_MAIN(TestFrameLogText)
#include "tst_framelogtext.moc"
