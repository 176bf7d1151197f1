#include "collectorsession.h"

#include "blockingboxes.h"
#include "deviceinfocollector.h"
#include "measurementfilenotices.h"
#include "notices.h"
#include "uiseams.h"

#include <QDateTime>
#include <QDir>
#include <QStandardPaths>
#include <QStatusBar>
#include <QWidget>

#include <utility>

namespace {
const QString RecordedKey = QStringLiteral("measurements/recorded");
const QString NotRecordedKey = QStringLiteral("measurements/not recorded");
} // namespace

CollectorSession::CollectorSession(DeviceInfoCollector *collector, QStatusBar *statusBar, QObject *parent)
    : QObject(parent), collector(collector), statusBar(statusBar),
      notices(new MeasurementFileNotices(collector, statusBar, this))
{
    waitPoll.setInterval(250);
    connect(&waitPoll, &QTimer::timeout, this, &CollectorSession::checkRecorded);
    connect(collector, &DeviceInfoCollector::waitingRecorded, this, &CollectorSession::onRecorded);
    connect(collector, &DeviceInfoCollector::waitingNotRecorded, this, &CollectorSession::onNotRecorded);
}

void CollectorSession::begin()
{
    // The end it asked about is called off: the session goes on.
    dropQuestion();
    waitPoll.stop();
    endPutOff = false;
    dropChosen = false;
    // A way out put off (a restart, the window's close) still waits for the
    // values of the session that goes on, and comes once they are recorded.
    recordInto.clear();
    recordedInto = false;
    failure.clear();
    // Made once for the window's lifetime: a master that connects again adds
    // no second connection.
    collector->moveToThread(&thread);
    connect(&thread, &QThread::started, collector, &DeviceInfoCollector::openSessionDatabase, Qt::UniqueConnection);
    connect(&thread, &QThread::finished, collector, &DeviceInfoCollector::removeSessionDatabase,
            Qt::UniqueConnection);
    notices->watch();
    if (!thread.isRunning())
        thread.start(QThread::InheritPriority);
    collector->createDefaultTables();
    if (leaveAfter)
        waitPoll.start();
}

bool CollectorSession::ask(Asking how)
{
    // A file chosen for them: what comes meanwhile goes there too.
    if (!thread.isRunning() || dropChosen || !recordInto.isEmpty())
        return true;
    const int count = collector->unrecordedValues();
    if (count == 0)
        return true;
    // The question is open already: its answer decides for this way out too.
    if (asking)
        return false;
    QString text;
    if (!failure.isEmpty())
        text = failure + QLatin1String("\n\n");
    failure.clear();
    text += tr("Measurement values not recorded yet: %1.\nThe session file takes none: %2.")
                .arg(count)
                .arg(collector->unrecordedReason());
    if (const int refused = collector->refusedValues())
        text += QLatin1Char('\n') + tr("Values dropped meanwhile, as too many waited: %1.").arg(refused);
    text += QLatin1String("\n\n")
            + tr("Record them into a file of your choice, wait until the session file takes them, or go on without "
                 "them?");
    const QString title = tr("Measurements not recorded");
    // Waiting loses nothing: it is the default and the answer of Escape.
    const QStringList labels{tr("Record into a file..."), tr("Go on without them"), tr("Wait")};
    asking = true;
    if (how == Asking::Blocking) {
        const int choice = askChoice(text, title, labels);
        asking = false;
        return answer(choice, count);
    }
    // Nothing waits for the answer: the way out stays put off until it comes.
    question = Notices::Question::offerChoice(this, text, title, labels, [this, count](int choice) {
        asking = false;
        // Still a session whose end or way out waits for it; else the
        // question was about what is over (the next end asks again).
        if (!thread.isRunning() || (!endPutOff && !leaveAfter))
            return;
        answer(choice, count);
    });
    return false;
}

bool CollectorSession::answer(int choice, int count)
{
    if (choice == 1) {
        dropChosen = true;
        // Ways out put off meanwhile go on as well.
        if (endPutOff || leaveAfter)
            QTimer::singleShot(0, this, &CollectorSession::goOn);
        return true;
    }
    if (choice == 0) {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        const QString name = QStringLiteral("measurements_%1.sqlite")
                                 .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss")));
        // The values are added to a file that exists, beside its rows: the
        // dialog does not ask to replace it.
        const QString path = UiSeams::getSaveFileName(
            statusBar->window(), tr("Record measurement values (added to a file that exists)"),
            QDir(folder).filePath(name), tr("SQLite files (*.sqlite *.sqlite3);;All files (*)"), false);
        if (!path.isEmpty()) {
            recordInto = path;
            recordedInto = false;
            collector->recordWaitingInto(path);
        }
    }
    // Waiting, also for the chosen file: the session file is tried again meanwhile.
    collector->resumeSessionFile();
    waitedFor = count;
    statusBar->showMessage(tr("Waiting until the measurement values are recorded: %1").arg(count));
    waitPoll.start();
    return false;
}

void CollectorSession::dropQuestion()
{
    asking = false;
    if (question)
        question->withdraw();
}

bool CollectorSession::end()
{
    if (!ask(Asking::Later)) {
        endPutOff = true;
        return false;
    }
    finish();
    return true;
}

bool CollectorSession::mayLeave(std::function<void()> proceed)
{
    if (ask(Asking::Blocking))
        return true;
    leaveAfter = std::move(proceed);
    return false;
}

bool CollectorSession::mayEnd(QWidget *window)
{
    const QPointer<QWidget> closing(window);
    return mayLeave([closing] {
        if (closing)
            closing->close();
    });
}

void CollectorSession::endNow()
{
    finish();
}

void CollectorSession::finish()
{
    dropQuestion();
    waitPoll.stop();
    endPutOff = false;
    if (thread.isRunning()) {
        thread.exit(0);
        thread.wait();
    }
    const QString chosen = std::exchange(recordInto, QString());
    recordedInto = false;
    if (dropChosen) {
        dropChosen = false;
        collector->discardWaiting();
    } else if (!chosen.isEmpty() && collector->unrecordedValues() > 0) {
        // What came after the user's choice goes where they chose; the
        // collector's thread has ended, so it is written here.
        collector->_recordWaitingInto(chosen);
    }
    notices->sessionClosed();
}

void CollectorSession::checkRecorded()
{
    if (recordInto.isEmpty() ? collector->unrecordedValues() > 0 : !recordedInto)
        return;
    waitPoll.stop();
    const QString where = recordInto.isEmpty() ? collector->connectionName() : recordInto;
    Notices::tell(QMessageBox::Information,
                  tr("The measurement values that waited are recorded into %1: %2.")
                      .arg(QDir::toNativeSeparators(where))
                      .arg(waitedFor),
                  tr("Measurements"), QString(), RecordedKey);
    goOn();
}

void CollectorSession::goOn()
{
    waitPoll.stop();
    if (endPutOff)
        finish();
    if (const std::function<void()> proceed = std::exchange(leaveAfter, nullptr))
        proceed();
}

void CollectorSession::onRecorded(const QString &path)
{
    if (path != recordInto)
        return;
    recordedInto = true;
    if (waitPoll.isActive())
        checkRecorded();
}

void CollectorSession::onNotRecorded(const QString &path, const QString &reason)
{
    const QString text = tr("The measurement values that wait are not recorded into %1: %2.")
                             .arg(QDir::toNativeSeparators(path), reason);
    if (path != recordInto || !waitPoll.isActive()) {
        Notices::tell(QMessageBox::Warning, text, tr("SQLite database"), QString(), NotRecordedKey);
        return;
    }
    // The way out waits for a new answer, with the reason; not from inside
    // the collector's report.
    recordInto.clear();
    waitPoll.stop();
    failure = text;
    QTimer::singleShot(0, this, [this] {
        if (!endPutOff && !leaveAfter)
            return;
        if (!thread.isRunning() || collector->unrecordedValues() == 0)
            return goOn();
        // Going on without them takes the put-off ways with it.
        ask(Asking::Later);
    });
}
