// The strict JSON read shared by every reader of configuration and simulation
// files: what the parser takes and what is refused besides (a key written
// twice in one object, a raw control character in a string, an unknown
// escape), with the reason and the byte offset; the bundled files read whole.

#include "jsonmembers.h"
#include "peakmemory.h"
#include "strictjson.h"

#include <QFile>
#include <QtTest>

// Each row runs StrictJson::read and checks four things: the refusal reason, the byte offset,
// whether a document came back, and the member count against jsonMembers of the same document.
class StrictJsonTest : public QObject
{
    Q_OBJECT

private slots:
    // Rows that are taken carry an empty reason and offset -1. Refused rows name the parser's or
    // the strict check's words and the byte where the fault is pointed at.
    void shapes_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("reason"); // empty: taken
        // Offsets count bytes of the input, not characters, so multi-byte UTF-8 and a byte order
        // mark each move them.
        QTest::addColumn<int>("offset");

        // Taken as they are.
        QTest::newRow("plain object") << QByteArray(R"({"a": 1, "b": [1, {"c": null}], "d": "text"})") << "" << -1;
        // The repeat check is kept per object, so "id" in two array elements, or at two depths, is
        // no repeat.
        QTest::newRow("same key in sibling objects")
            << QByteArray(R"({"devices": [{"id": 1, "type id": 3}, {"id": 2, "type id": 3}], "master": {"id": 0}})")
            << "" << -1;
        QTest::newRow("same key at another depth") << QByteArray(R"({"id": 1, "o": {"id": 2, "o": {"id": 3}}})") << ""
                                                   << -1;
        // Once "o" closes, its "a" is forgotten, so the outer "a" written after it is the first of
        // its object.
        QTest::newRow("inner keys stay inside") << QByteArray(R"({"o": {"a": 1}, "a": 2})") << "" << -1;
        QTest::newRow("a value equal to a key") << QByteArray(R"({"a": "b", "b": "a", "c": ["a", "a"]})") << "" << -1;
        QTest::newRow("keys differing in case") << QByteArray(R"({"a": 1, "A": 2})") << "" << -1;
        // The first value holds escaped quotes that look like a second key "a", and the value of
        // "b" is one escaped backslash. A string end taken too early or too late would report a
        // repeat here.
        QTest::newRow("a value holding quotes and a colon")
            << QByteArray("{\"a\": \"x\\\": 1, \\\"a\\\": \", \"b\": \"\\\\\", \"c\": 1}") << "" << -1;
        // The empty key and the key holding an escaped NUL are different keys and must not be
        // confused.
        QTest::newRow("an empty key and an escaped NUL key") << QByteArray("{\"\": 1, \"\\u0000\": 2}") << "" << -1;
        // A lone high surrogate, a lone low surrogate and the pair they make are three different
        // keys.
        QTest::newRow("two lone surrogates") << QByteArray("{\"\\ud800\": 1, \"\\udc00\": 2, \"\\ud800\\udc00\": 3}") << ""
                                             << -1;
        QTest::newRow("escaped control characters")
            << QByteArray("{\"a\": \"\\u0000\\u001f\\b\\f\\n\\r\\t\\/\\\"\\\\\"}") << "" << -1;
        // DEL (0x7f) and raw UTF-8 pass; only U+0000 to U+001F are refused raw, as the rows
        // further down show.
        QTest::newRow("raw DEL and non-ASCII") << QByteArray("{\"a\": \"\x7f \xc3\xa9 \xf0\x9f\x98\x80\"}") << "" << -1;
        // A byte order mark, CR LF and tabs around the tokens are all taken.
        QTest::newRow("whitespace between tokens") << QByteArray("\xEF\xBB\xBF\r\n{\t\"a\" :\r\n 1 ,\"b\"\n:[ ]}\n")
                                                   << "" << -1;
        QTest::newRow("top-level array") << QByteArray(R"([{"a": 1}, {"a": 2}])") << "" << -1;

        // A key written twice: the second one is pointed at.
        QTest::newRow("repeated at the top") << QByteArray(R"({"a": 1, "a": 2})") << "the key \"a\" appears twice" << 9;
        // The offset points at the opening quote of the second key. Here "{", "\"a\":", " ",
        // "{\"b\": 1}", ", " take bytes 0 to 15, so the quote is at 16.
        QTest::newRow("repeated after a nested object")
            << QByteArray(R"({"a": {"b": 1}, "a": 2})") << "the key \"a\" appears twice" << 16;
        QTest::newRow("repeated in a nested object")
            << QByteArray(R"({"master": {"x": 1, "y": 2, "x": 3}})") << "the key \"x\" appears twice" << 28;
        // The second object is the one checked, and its repeated "id" is reported at the quote at
        // byte 48.
        QTest::newRow("repeated in an object in an array")
            << QByteArray(R"({"devices": [{"id": 1}, {"id": 2, "type id": 3, "id": 4}]})")
            << "the key \"id\" appears twice" << 48;
        // Equal values do not excuse a repeat. The second "a" opens at byte 10: "[{" is 2 bytes,
        // "\"a\": 1, " is 8 more.
        QTest::newRow("repeated in a top-level array") << QByteArray(R"([{"a": 1, "a": 1}])")
                                                        << "the key \"a\" appears twice" << 10;
        // A space or newline between a key and its colon does not hide the key; the second "a" is
        // still found at byte 10.
        QTest::newRow("repeated with space before the colon")
            << QByteArray("{\"a\" : 1, \"a\"\n\t: 2}") << "the key \"a\" appears twice" << 10;
        QTest::newRow("escaped equal to plain") << QByteArray("{\"a\": 1, \"\\u0061\": 2}")
                                                << "the key \"a\" appears twice" << 9;
        // The escaped spelling comes first here; the plain "devices" that repeats it is pointed
        // at, at byte 21.
        QTest::newRow("plain equal to escaped") << QByteArray("{\"\\u0064evices\": [], \"devices\": []}")
                                                << "the key \"devices\" appears twice" << 21;
        // The escaped solidus \/ decodes to / and so repeats "a/b".
        QTest::newRow("escaped solidus") << QByteArray("{\"a/b\": 1, \"a\\/b\": 2}") << "the key \"a/b\" appears twice"
                                         << 11;
        // The raw é takes two bytes, so the second key opens at byte 10 instead of 9.
        QTest::newRow("escaped non-ASCII equal to raw")
            << QByteArray("{\"\xc3\xa9\": 1, \"\\u00E9\": 2}") << QString::fromUtf8("the key \"\xc3\xa9\" appears twice")
            << 10;
        // The surrogate pair decodes to the same code point as the raw four-byte character, and
        // the offset moves two bytes further to 12.
        QTest::newRow("surrogate pair equal to raw")
            << QByteArray("{\"\xf0\x9f\x98\x80\": 1, \"\\ud83d\\ude00\": 2}")
            << QString::fromUtf8("the key \"\xf0\x9f\x98\x80\" appears twice") << 12;
        // A lone surrogate cannot be shown as text, so the reason writes it as its escape.
        QTest::newRow("lone surrogate twice") << QByteArray("{\"\\ud800\": 1, \"\\ud800\": 2}")
                                              << "the key \"\\ud800\" appears twice" << 14;
        // A control character in a repeated key is written escaped in the reason, not raw.
        QTest::newRow("control character in a key shown escaped")
            << QByteArray("{\"a\\u0001\": 1, \"a\\u0001\": 2}") << "the key \"a\\u0001\" appears twice" << 15;
        // The reason shortens the key to 60 characters and an ellipsis. The offset is 1 + 1 + 100
        // + 1 for the brace, quote, key and quote, then ": 1, " for 5 more, giving 108.
        QTest::newRow("long key shortened")
            << "{\"" + QByteArray(100, 'k') + "\": 1, \"" + QByteArray(100, 'k') + "\": 2}"
            << "the key \"" + QString(60, QLatin1Char('k')) + QChar(0x2026) + "\" appears twice" << 108;
        // The three bytes of the byte order mark move the offset of "repeated at the top" from 9
        // to 12.
        QTest::newRow("offset counts the byte order mark")
            << QByteArray("\xEF\xBB\xBF{\"a\": 1, \"a\": 2}") << "the key \"a\" appears twice" << 12;

        // Raw control characters inside strings: the character is pointed at.
        QTest::newRow("raw NUL in a value") << QByteArray("{\"a\": \"x\0y\"}", 12)
                                            << "a string holds the control character U+0000 unescaped" << 8;
        // The offset points at the raw character itself: byte 8, after "{\"a\": \"x".
        QTest::newRow("raw tab in a value") << QByteArray("{\"a\": \"x\ty\"}")
                                            << "a string holds the control character U+0009 unescaped" << 8;
        // Raw control characters are refused in keys as well as values.
        QTest::newRow("raw newline in a key") << QByteArray("{\"a\nb\": 1}")
                                              << "a string holds the control character U+000A unescaped" << 3;
        // U+001F is the last code point of the refused range.
        QTest::newRow("raw U+001F") << QByteArray("[\"\x1f\"]")
                                    << "a string holds the control character U+001F unescaped" << 2;
        // A raw control byte straight after a backslash is reported as a control character, not as
        // an unknown escape. Byte 3 is that control byte.
        QTest::newRow("raw control after a backslash") << QByteArray("[\"\\\x01\"]")
                                                       << "a string holds the control character U+0001 unescaped" << 3;
        // The offset of an unknown escape points at its backslash, byte 7.
        QTest::newRow("unknown escape") << QByteArray("{\"a\": \"\\x\"}")
                                        << "a string holds the unknown escape sequence \\x" << 7;

        // Control characters outside strings: the parser's whitespace rules.
        QTest::newRow("form feed between tokens") << QByteArray("{\"a\":\f1}") << "illegal number" << 5;
        // The length argument keeps the NUL in the array, since the char-pointer constructor would
        // stop at it. Outside strings, the parser's own reason and offset come back, not the
        // control-character refusal.
        QTest::newRow("NUL between tokens") << QByteArray("{\"a\": 1,\0 \"b\": 2}", 17) << "unterminated object" << 9;
        // The length 9 keeps the trailing NUL, which is byte 8.
        QTest::newRow("NUL after the document") << QByteArray("{\"a\": 1}\0", 9) << "garbage at the end of the document"
                                                << 8;

        // The parser's own refusals keep their words and offsets.
        QTest::newRow("nested 1025 deep") << QByteArray(1025, '[') + QByteArray(1025, ']')
                                          << "too deeply nested document" << 1025;
        // Each level "{\"a\":" is 5 bytes, so the 1025th brace sits at 1024 * 5. The offset is one
        // past it, just as 1025 brackets give 1025.
        QTest::newRow("nested 1025 deep in objects") << QByteArray("{\"a\":").repeated(1025)
                                                     << "too deeply nested document" << 1024 * 5 + 1;
        // Each repetition opens two levels. The 1025th level is the bracket of the 513th
        // repetition, at 512 * 6, and the offset is one past it.
        QTest::newRow("nested 1025 deep, objects in arrays") << QByteArray("[{\"a\":").repeated(513)
                                                             << "too deeply nested document" << 512 * 6 + 1;
        // 1024 levels is still taken; the limit is passed only at 1025.
        QTest::newRow("nested 1024 deep") << QByteArray(1024, '[') + QByteArray(1024, ']') << "" << -1;
        // Brackets inside the 1100 strings are text, so the array stays one level deep.
        QTest::newRow("brackets in strings do not nest")
            << QByteArray("[") + QByteArray("\"[{\",").repeated(1100) + QByteArray("0]") << "" << -1;
        // The offset equals the input's length, 14.
        QTest::newRow("cut short") << QByteArray(R"({"a": 1, "b": )") << "unterminated object" << 14;
        // The parser puts the end of a string cut short one past the input.
        QTest::newRow("cut inside a string") << QByteArray("{\"a\":\"x") << "unterminated string" << 7;
        QTest::newRow("cut inside a key") << QByteArray("{\"ab") << "unterminated string" << 4;
        // Empty input is refused as an illegal value at byte 0, not taken as an empty document.
        QTest::newRow("empty") << QByteArray() << "illegal value" << 0;
    }
    // Runs one row of shapes_data.
    void shapes()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, reason);
        QFETCH(int, offset);
        const StrictJson::Result read = StrictJson::read(json);
        QCOMPARE(read.reason, reason);
        QCOMPARE(read.offset, offset);
        // ok() must agree with the reason: taken exactly when the reason is empty.
        QCOMPARE(read.ok(), reason.isEmpty());
        if (read.ok()) {
            // What is taken must read the same as QJsonDocument::fromJson, so the strict read adds
            // refusals and never changes a document.
            QCOMPARE(read.document, QJsonDocument::fromJson(json));
            QCOMPARE(read.members, jsonMembers(read.document));
        } else {
            // A refused read hands back no partial document.
            QVERIFY(read.document.isNull());
        }
    }

    // Deep nesting is refused at the parser's limit, before anything is made
    // for the levels past it: 16 MiB of it (within the readers' size limit)
    // costs no more memory than a few copies of the input.
    void deepNestingRefusedAtTheLimit_data()
    {
        // One nesting level, repeated until the input is about 16 MiB.
        QTest::addColumn<QByteArray>("level");
        QTest::newRow("objects") << QByteArray("{\"a\":");
        QTest::newRow("objects in arrays") << QByteArray("[{\"a\":");
    }
    void deepNestingRefusedAtTheLimit()
    {
        QFETCH(QByteArray, level);
        // For objects, 16 * 1024 * 1024 / 5 gives 3355443 levels; for objects in arrays, / 6 gives
        // 2796202 repetitions.
        const QByteArray json = level.repeated(16 * 1024 * 1024 / level.size());
        // The read is the only work between creating peak and asking its growth.
        PeakMemory peak;
        const StrictJson::Result read = StrictJson::read(json);
        const qint64 growth = peak.growth();
        QCOMPARE(read.reason, QStringLiteral("too deeply nested document"));
        // The refusal points near the start, where the 1025th level opens, far before the end of
        // the 16 MiB.
        QVERIFY(read.offset > 0 && read.offset < 8 * 1024);
        QVERIFY(read.document.isNull());
        // 64 MiB is four times the input, so growth that tracks every level would go past it.
        QVERIFY2(growth < 64 * 1024 * 1024, qPrintable(QString::number(growth)));
    }

    void bundledFilesReadWhole_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("demo.conf") << QStringLiteral(TANDREL_EXAMPLES_DIR "/demo.conf");
        QTest::newRow("demo.sim") << QStringLiteral(TANDREL_EXAMPLES_DIR "/demo.sim");
    }
    // The example files shipped with the program must pass the strict read and match fromJson.
    void bundledFilesReadWhole()
    {
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const StrictJson::Result read = StrictJson::read(bytes);
        QVERIFY2(read.ok(), qPrintable(read.reason));
        QCOMPARE(read.document, QJsonDocument::fromJson(bytes));
        // More than 100 members keeps a file that is empty or cut short from passing as read
        // whole.
        QVERIFY(read.members > 100);
        QCOMPARE(read.members, jsonMembers(read.document));
    }
};

// The checks use no widgets, so no widget application is set up.
QTEST_GUILESS_MAIN(StrictJsonTest)
#include "tst_strictjson.moc"
