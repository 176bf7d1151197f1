// The Russian catalogue covers every text of the sources, consistently.
#include "appglobals.h"
#include "resources.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QTranslator>
#include <QXmlStreamReader>
#include <QtTest>

namespace {
// One entry of a Qt .ts catalogue: the context it sits in, its source text, its disambiguation
// comment and its translation.
struct Message
{
    QString context, source, comment, translation;
    // False when the translation element carries any type attribute, so unfinished, vanished and
    // obsolete entries all count as not translated.
    bool finished = true;
};

// Returns an empty list when the file can't be opened, so callers that need entries must check for
// emptiness themselves.
QVector<Message> readTs(const QString &path)
{
    QVector<Message> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    QXmlStreamReader xml(&f);
    // The most recent <name> seen; each later <message> copies it, so a message takes the context
    // whose name precedes it.
    QString context;
    Message m;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const auto name = xml.name();
        if (name == QLatin1String("name"))
            context = xml.readElementText();
        else if (name == QLatin1String("message"))
            m = Message{context, {}, {}, {}, true};
        else if (name == QLatin1String("source"))
            m.source = xml.readElementText();
        else if (name == QLatin1String("comment"))
            m.comment = xml.readElementText();
        else if (name == QLatin1String("translation")) {
            const QString type = xml.attributes().value(QLatin1String("type")).toString();
            m.finished = type.isEmpty();
            // IncludeChildElements concatenates the text of child elements, so plural translations
            // split into numerus forms still give non-empty text.
            m.translation = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            // Only a <translation> appends the message, so source and comment must come before it
            // in the element, as lupdate writes them.
            out << m;
        }
    }
    return out;
}

QString key(const Message &m)
{
    // The NUL separators keep fields apart, so a context "a" with source "bc" can't collide with
    // context "ab" and source "c".
    return m.context + QChar(0) + m.source + QChar(0) + m.comment;
}

// The calls whose text arguments reach the user: message boxes and the status bar.
const QRegularExpression &shownTextCall()
{
    // The trailing \s*\( means only call sites match; "QMessageBox\s+\w+" catches a declaration
    // like "QMessageBox box(", while "QMessageBox::Warning" has no space and is skipped.
    static const QRegularExpression re(QStringLiteral(
        "\\b(showCriticalMessage|showInformationMessage|showWarningMessage|showWarningDetails|askQuestion|askUser|"
        "askChoice|offerChoice|askWarning|askPowerSave|showNonModalMessage|showMessage|QMessageBox\\s+\\w+|new\\s+QMessageBox)"
        "\\s*\\("));
    return re;
}

// Index just past the parenthesis that closes the one opened before `from`.
int closingParen(const QString &code, int from)
{
    int depth = 1;
    QChar quote;
    for (int i = from; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (!quote.isNull()) {
            // Inside a literal, a backslash skips the next character, so an escaped quote doesn't
            // end the string; parentheses inside literals never change the depth.
            if (c == QLatin1Char('\\'))
                ++i;
            else if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')') && --depth == 0) {
            return i + 1;
        }
    }
    // Unbalanced input runs to the end of the code, so the rest of the file is taken as the
    // arguments.
    return int(code.size());
}

// The arguments without what goes through the translation system: tr(),
// translate(), the no-op markers and wrappers named tr<Something>().
QString untranslatedPart(const QString &arguments)
{
    static const QRegularExpression translating(
        QStringLiteral("\\b(tr|translate|trUtf8|tr[A-Z]\\w*|QT_TR_NOOP|QT_TRANSLATE_NOOP)\\s*\\("));
    QString rest;
    int at = 0;
    // Each match removes the whole call with its arguments: for "tr(\"Sure?\"), \"Confirm\"" only
    // ", \"Confirm\"" remains.
    QRegularExpressionMatch m = translating.match(arguments, at);
    while (m.hasMatch()) {
        rest += arguments.mid(at, m.capturedStart() - at);
        // Resumes the search past the closing parenthesis, so a tr() nested inside another
        // translating call is never scanned on its own.
        at = closingParen(arguments, m.capturedEnd());
        m = translating.match(arguments, at);
    }
    return rest + arguments.mid(at);
}

// The literals with words that a shown text gets past tr(): format strings,
// date and time formats, markup and single letters pass.
QStringList untranslatedShownTexts(const QString &code)
{
    static const QRegularExpression literal(QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*)\""));
    // Strips tags, %N placeholders and escapes before looking for words: "<b>%1</b>\n%2" becomes
    // empty and passes.
    static const QRegularExpression noise(QStringLiteral("<[^>]*>|%\\d+|\\\\[ntr\"]"));
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    // A literal made only of these letters and separators passes even with words: "HH:mm:ss" has
    // the word "HH" but matches this.
    static const QRegularExpression timeFormat(QStringLiteral("^[dMyHhmszAap:. /-]+$"));
    QStringList found;
    QRegularExpressionMatchIterator calls = shownTextCall().globalMatch(code);
    while (calls.hasNext()) {
        const QRegularExpressionMatch call = calls.next();
        const int end = closingParen(code, call.capturedEnd());
        // Only literals outside translating calls are examined, so the tr("At %1") text is dropped
        // while the argument of a following .arg(...) is still scanned.
        const QString rest = untranslatedPart(code.mid(call.capturedEnd(), end - call.capturedEnd()));
        QRegularExpressionMatchIterator literals = literal.globalMatch(rest);
        while (literals.hasNext()) {
            const QString text = literals.next().captured(1);
            const QString words = QString(text).remove(noise);
            // Needs two adjacent Latin letters, so single-letter literals such as tr("T") or "W"
            // never count.
            if (words.contains(word) && !timeFormat.match(words).hasMatch())
                found << text;
        }
    }
    return found;
}
} // namespace

class TranslationsTest : public QObject
{
    Q_OBJECT
    QString tsPath = QStringLiteral(SOURCE_DIR "/src/base/resources/translations/tandrel_ru.ts");

private slots:
    void everySourceTextIsTranslated()
    {
        QTemporaryDir dir;
        const QString fresh = dir.filePath(QStringLiteral("fresh_ru.ts"));
        QProcess lupdate;
        // lupdate writes every current source text to a throwaway catalogue, without locations, so
        // only context, source and comment matter for comparison.
        lupdate.start(QStringLiteral(LUPDATE_PATH),
                      {QStringLiteral("-silent"), QStringLiteral("-locations"), QStringLiteral("none"),
                       QStringLiteral(SOURCE_DIR "/src"), QStringLiteral("-ts"), fresh});
        // Two minutes at most; a hang or a nonzero exit fails before any catalogue is read.
        QVERIFY(lupdate.waitForFinished(120000));
        QCOMPARE(lupdate.exitCode(), 0);

        QHash<QString, Message> committed;
        for (const Message &m : readTs(tsPath))
            committed.insert(key(m), m);

        QStringList missing;
        const QVector<Message> needed = readTs(fresh);
        // Guards against a vacuous pass if lupdate produced no entries or the fresh file couldn't
        // be read.
        QVERIFY(!needed.isEmpty());
        for (const Message &m : needed) {
            const auto it = committed.constFind(key(m));
            // A needed text fails if it is absent from the committed catalogue, marked with a type
            // attribute, or translated to nothing.
            if (it == committed.constEnd() || !it->finished || it->translation.isEmpty())
                missing << m.context + QStringLiteral(": ") + m.source;
        }
        QVERIFY2(missing.isEmpty(),
                 qPrintable(QStringLiteral("run scripts/update-translations and translate:\n") + missing.join('\n')));
    }

    // The scan below, on made-up lines: what it must find and what it must let pass.
    void shownTextScan_data()
    {
        // Each row pairs a code fragment with the exact list, in order, of untranslated literals
        // the scan must report.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("literal in a box") << QStringLiteral("showWarningMessage(QStringLiteral(\"Error loading firmware: %1\").arg(e), tr(\"T\"));")
                                          << QStringList{"Error loading firmware: %1"};
        QTest::newRow("plain literal title") << QStringLiteral("askQuestion(tr(\"Sure?\"), \"Confirm\", QMessageBox::Yes);")
                                             << QStringList{"Confirm"};
        // Parentheses inside a translated literal, as in "A (b)", must not end the skipped tr()
        // call early.
        QTest::newRow("translated") << QStringLiteral("askUser(tr(\"A (b)\"), QCoreApplication::translate(\"C\", \"D e\"), tr(\"F\"), b);")
                                    << QStringList();
        QTest::newRow("wrapper named tr...") << QStringLiteral("showWarningDetails(t, trDelegate(\"Can't change\"), x);")
                                             << QStringList();
        QTest::newRow("markup and format") << QStringLiteral("showCriticalMessage(QStringLiteral(\"<b>%1</b>\\n%2\").arg(a, b), t);")
                                           << QStringList();
        QTest::newRow("time format") << QStringLiteral("showCriticalMessage(tr(\"At %1\").arg(t.toString(QStringLiteral(\"HH:mm:ss\"))), x);")
                                     << QStringList();
        QTest::newRow("hand-built box") << QStringLiteral("QMessageBox box(QMessageBox::Warning, tr(\"W\"), QLatin1String(\"Bad text\"));")
                                        << QStringList{"Bad text"};
        QTest::newRow("status bar") << QStringLiteral("statusBar()->showMessage(QStringLiteral(\"Saved to %1\").arg(f));")
                                    << QStringList{"Saved to %1"};
        // Neither qDebug nor setObjectName is a call that shows text, so literals passed to them
        // are never examined.
        QTest::newRow("other calls") << QStringLiteral("qDebug() << QStringLiteral(\"Log line\"); setObjectName(\"name\");")
                                     << QStringList();
    }

    void shownTextScan()
    {
        QFETCH(QString, code);
        QFETCH(QStringList, found);
        // The comparison is order-sensitive, following the order of literals in the code.
        QCOMPARE(untranslatedShownTexts(code), found);
    }

    // Every text handed to a message box or the status bar goes through tr().
    void shownTextsAreTranslated()
    {
        QStringList offenders;
        // Every .cpp and .h file under src, in all subdirectories, is scanned as UTF-8 text.
        QDirIterator files(QStringLiteral(SOURCE_DIR "/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                           QDir::Files, QDirIterator::Subdirectories);
        int scanned = 0;
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            ++scanned;
            for (const QString &text : untranslatedShownTexts(QString::fromUtf8(file.readAll())))
                offenders << file.fileName() + QStringLiteral(": ") + text;
        }
        // Guards against a wrong source path leaving nothing to scan and so passing vacuously.
        QVERIFY(scanned > 100);
        QVERIFY2(offenders.isEmpty(), qPrintable(offenders.join('\n')));
    }

    // Entries match across contexts by source and comment only; the first finished translation is
    // the reference.
    void sameTextSameTranslation()
    {
        QHash<QString, QString> seen;
        QStringList clashes;
        for (const Message &m : readTs(tsPath)) {
            // Unfinished entries are skipped, so a draft never clashes with a finished
            // translation.
            if (!m.finished)
                continue;
            const QString k = m.source + QChar(0) + m.comment;
            const auto it = seen.constFind(k);
            if (it == seen.constEnd())
                seen.insert(k, m.translation);
            else if (*it != m.translation)
                clashes << m.source;
        }
        QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join('\n')));
    }

    // The Russian texts abbreviate the serial number in Cyrillic, wherever
    // the source has "s/n".
    void serialNumberInCyrillic()
    {
        // A translation fails if it keeps the Latin "s/n" or never contains "с/н".
        QStringList latin;
        for (const Message &m : readTs(tsPath))
            if (m.source.contains(QLatin1String("s/n"))
                && (m.translation.contains(QLatin1String("s/n")) || !m.translation.contains(QStringLiteral("с/н"))))
                latin << m.context + QStringLiteral(": ") + m.translation;
        QVERIFY2(latin.isEmpty(), qPrintable(latin.join('\n')));
    }

    void embeddedCatalogues()
    {
        // Registers the embedded resources, so the ":/tr/" paths below resolve.
        initTandrelResources();
        QTranslator qtbaseRu, qtbaseEn, app;
        // Only checks that the Qt catalogues load; just the application catalogue is installed.
        QVERIFY(qtbaseRu.load(QStringLiteral(":/tr/qtbase_ru_RU")));
        QVERIFY(qtbaseEn.load(QStringLiteral(":/tr/qtbase_en_US")));
        QVERIFY(app.load(QStringLiteral(":/tr/tandrel_ru")));
        QCoreApplication::installTranslator(&app);
        // The lookup goes through the installed application catalogue, so this fails if the "main"
        // context entry is missing or unfinished there.
        QCOMPARE(QCoreApplication::translate("main", "Zentar Configurator"), QStringLiteral("Конфигуратор Zentar"));
        // Model names read the same in both languages; the water-meter
        // readers, named by what they are, in Russian.
        registerDeviceModelNames();
        // Index 1 must keep its Latin model name even with the Russian translator installed.
        QCOMPARE(deviceModelNames.at(1), QStringLiteral("Zentar-HUBRO32-MK2"));
        QCOMPARE(deviceModelNames.at(19), QStringLiteral("Счётчик воды"));
        QCOMPARE(deviceModelNames.at(56), QStringLiteral("Счётчик воды"));
        // Uninstalls the catalogue so later tests see untranslated texts again.
        QCoreApplication::removeTranslator(&app);
    }
};

// Runs the test slots with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(TranslationsTest)
#include "tst_translations.moc"
