/*
 * Keeps one process-wide feed of status texts, and of standing lines kept under keys, and connects
 * it to a status bar. tell, end and stand emit signals on the single instance, which is made on
 * first use. stand and endStanding also keep the instance's ordered key list. Each time a standing
 * line changes, the permanent label that showIn adds to the bar reads that list back.
 */
#include "statusfeed.h"

#include "wholewordsline.h"

#include <QStatusBar>
#include <QStringList>

#include <algorithm>

namespace {

// True when the text, with its whitespace collapsed, equals any standing line; that text is
// already on the permanent label, so a passing message would only repeat it.
bool standsThere(const QString &text)
{
    const QString line = text.simplified();
    const QList<QPair<QString, QString>> lines = StatusFeed::standing();
    return std::any_of(lines.cbegin(), lines.cend(),
                       [&line](const QPair<QString, QString> &standing) { return standing.second.simplified() == line; });
}

QList<QPair<QString, QString>>::iterator lineOf(QList<QPair<QString, QString>> &lines, const QString &key)
{
    return std::find_if(lines.begin(), lines.end(),
                        [&key](const QPair<QString, QString> &line) { return line.first == key; });
}

} // namespace

StatusFeed *StatusFeed::instance()
{
    // Made on first use and never deleted here, so its signals stay connectable for the whole run.
    static StatusFeed *feed = new StatusFeed;
    return feed;
}

void StatusFeed::tell(const QString &text, bool failed)
{
    emit instance()->told(text, failed);
}

void StatusFeed::end(const QString &text)
{
    emit instance()->ended(text);
}

void StatusFeed::stand(const QString &key, const QString &text, bool failed)
{
    // An empty text ends the key's line rather than leaving an empty line standing.
    if (text.isEmpty()) {
        endStanding(key);
        return;
    }
    QList<QPair<QString, QString>> &lines = instance()->m_standing;
    const auto found = lineOf(lines, key);
    if (found != lines.end())
        found->second = text;
    else
        lines.append({key, text});
    // The list is changed before either signal, so receivers of told already find the text among
    // the standing lines.
    emit instance()->standingChanged(key, text);
    emit instance()->told(text, failed);
}

void StatusFeed::endStanding(const QString &key)
{
    QList<QPair<QString, QString>> &lines = instance()->m_standing;
    const auto found = lineOf(lines, key);
    if (found == lines.end())
        return;
    lines.erase(found);
    emit instance()->standingChanged(key, QString());
}

QList<QPair<QString, QString>> StatusFeed::standing()
{
    return instance()->m_standing;
}

void StatusFeed::showIn(QStatusBar *bar)
{
    connect(instance(), &StatusFeed::told, bar, [bar](const QString &text) {
        if (!standsThere(text))
            bar->showMessage(text);
    });
    connect(instance(), &StatusFeed::ended, bar, [bar](const QString &text) {
        // Clears only while the bar still shows this exact text, so a newer message is not wiped.
        if (bar->currentMessage() == text)
            bar->clearMessage();
    });

    auto *line = new WholeWordsLine(bar);
    line->setObjectName(QStringLiteral("lblStandingLine"));
    bar->addPermanentWidget(line);
    const auto showStanding = [line] {
        QStringList texts;
        for (const QPair<QString, QString> &standing : StatusFeed::standing())
            texts << standing.second.simplified();
        line->setText(texts.join(QStringLiteral(" | ")));
        line->setToolTip(texts.join(QLatin1Char('\n')));
        line->setVisible(!texts.isEmpty());
    };
    showStanding();
    connect(instance(), &StatusFeed::standingChanged, line, showStanding);
}
