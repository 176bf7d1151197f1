#include "statusfeed.h"

#include <QStatusBar>

StatusFeed *StatusFeed::instance()
{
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

void StatusFeed::showIn(QStatusBar *bar)
{
    connect(instance(), &StatusFeed::told, bar, [bar](const QString &text) { bar->showMessage(text); });
    connect(instance(), &StatusFeed::ended, bar, [bar](const QString &text) {
        if (bar->currentMessage() == text)
            bar->clearMessage();
    });
}
