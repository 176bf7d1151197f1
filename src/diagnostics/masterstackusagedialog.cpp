/*
 * Lists the master's tasks in a table by asking for one stack entry per request, each reply
 * carrying the index of its entry and a fixed-size record that becomes a row. request() starts a
 * CommandReport whose step asks for m_nextIndex and whose next callback, nextRound, appends the
 * row and builds the request for the following index until the master ends the listing. m_chain
 * numbers the listings: Refresh, an entry pushed in from outside and masterGone each raise it, and
 * every deferred request, send and reply compares its captured number with it, so those of an
 * earlier listing are dropped. m_completeChain records the listing the master ended itself, which
 * lets an empty table be told apart from an unread one.
 */
#include "masterstackusagedialog.h"

#include "answerline.h"
#include "diagnosticsrecords.h"
#include "dialogflags.h"
#include "screenfit.h"
#include "settings.h"
#include "statusfeed.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QSpacerItem>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
QByteArray entryRequest(int index)
{
    // The request is two bytes: the packet type, then the index held in one byte by char(), so
    // index 1 goes out as the byte 1.
    QByteArray data(1, char(PT_USB_DEBUG_STACK_INFO));
    data.append(char(index));
    return data;
}
} // namespace

MasterStackUsageDialog::MasterStackUsageDialog(QWidget *parent) : QDialog(parent)
{
    registerPacketMetaTypes();
    setObjectName(QStringLiteral("MasterStackUsageDialog"));
    setWindowTitle(tr("Task stack usage"));
    setCloseButtonOnly(this);
    // Closing deletes the dialog, so the destructor, which ends the listing and saves geometry and
    // column state, runs on every close.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(720, 306);

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    m_refresh = new QPushButton(tr("Refresh"), this);
    m_refresh->setObjectName(QStringLiteral("pbRefresh"));
    top->addWidget(m_refresh);
    top->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout->addLayout(top);
    m_table = new QTableWidget(0, 6, this);
    m_table->setObjectName(QStringLiteral("twStackUsage"));
    m_table->setHorizontalHeaderLabels(
        {QStringLiteral("#"), tr("Task name"), tr("Stack size"), tr("Stack usage"), tr("Priority"), tr("Type")});
    fitHeaderTitles(m_table->horizontalHeader());
    layout->addWidget(m_table);
    m_answer = new AnswerLine(this);
    layout->addWidget(m_answer);

    restoreGeometry(appSettings.value(QLatin1String(SettingsKey::StackWindowGeometry)).toByteArray());
    // The column widths come back from a zero-delay timer, once the constructor has returned; the
    // window geometry above is restored at once.
    QTimer::singleShot(0, this, [this] {
        m_table->horizontalHeader()->restoreState(
            appSettings.value(QLatin1String(SettingsKey::StackWindowState)).toByteArray());
    });
    connect(m_refresh, &QPushButton::clicked, this, &MasterStackUsageDialog::refresh);
    // The first listing waits for the event loop, so a caller can set the master name and connect
    // sendPacket right after construction and still catch the first request.
    requestLater();
}

MasterStackUsageDialog::~MasterStackUsageDialog()
{
    // A listing ends with the dialog.
    if (m_report) {
        // Disconnected first so that whatever stop() reports reaches no follow callback of a
        // dialog being destroyed.
        m_report->disconnect(this);
        m_report->stop();
    }
    appSettings.setValue(QLatin1String(SettingsKey::StackWindowGeometry), saveGeometry());
    appSettings.setValue(QLatin1String(SettingsKey::StackWindowState), m_table->horizontalHeader()->saveState());
}

void MasterStackUsageDialog::refresh()
{
    // With the master gone the table is left as it is; request() only shows the refusal.
    if (m_masterGone) {
        request(); // says why nothing is sent
        return;
    }
    // A refresh lists from index 0 into an empty table.
    m_table->setRowCount(0);
    m_nextIndex = 0;
    listAgain();
}

void MasterStackUsageDialog::listAgain()
{
    // Raising the chain first makes every pending timer, send and nextRound of the old listing see
    // a number that no longer matches.
    ++m_chain;
    // The listing still running ends: its replies are dropped.
    if (CommandReport *running = m_report) {
        // m_report is cleared before stop() so that the old report's follow callback, which
        // compares itself with m_report, shows nothing of the stop.
        m_report = nullptr;
        running->stop();
    }
    requestLater();
}

void MasterStackUsageDialog::onStackEntryRead(int index, const QByteArray &stackInfo)
{
    appendRow(index, stackInfo);
    m_nextIndex = index + 1;
    // The listing goes on from the entry after it, in place of any other.
    listAgain();
}

void MasterStackUsageDialog::appendRow(int index, const QByteArray &stackInfo)
{
    const StackEntry entry = stackEntryFromRecord(stackInfo);
    // Rows go in the order entries arrive; the # column shows the index the master gave, not the
    // row number.
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    const QStringList texts{QString::number(index),
                            entry.taskName,
                            tr("%1 B").arg(entry.size),
                            tr("%1%").arg(entry.usage),
                            entry.priority,
                            entry.type};
    for (int column = 0; column < texts.size(); ++column)
        m_table->setItem(row, column, new QTableWidgetItem(texts.at(column)));
}

void MasterStackUsageDialog::requestLater()
{
    // The chain is captured now: e.g. the constructor's call made at chain 0 is skipped if Refresh
    // raises the chain to 1 before its timer fires.
    const quint64 chain = m_chain;
    QTimer::singleShot(0, this, [this, chain] {
        if (chain == m_chain)
            request();
    });
}

void MasterStackUsageDialog::request()
{
    const QString command = tr("Task stack usage");
    if (m_masterGone) {
        m_answer->refuseWithoutMaster(command);
        return;
    }
    const QPointer<MasterStackUsageDialog> self(this);
    const quint64 chain = m_chain;
    // m_asked keeps the index sent so that nextRound can tell a repeated entry from the next one.
    m_asked = m_nextIndex;
    CommandReport::Step step =
        CommandReport::Step::direct(QString(), entryRequest(m_asked), PT_USB_DEBUG_STACK_INFO_ACK);
    // The callback holds the dialog weakly; once the dialog is deleted the empty request ends the
    // listing.
    step.next = [self, chain](const Packet &reply) { return self ? self->nextRound(reply, chain) : QByteArray(); };
    const CommandReport::Target target{
        this, m_masterName.isEmpty() ? tr("the master") : m_masterName,
        [self, chain](const QByteArray &data, const ResponseCb &cb) {
            if (!self)
                return;
            // Each request from a timer of its own, never from within the reply before it.
            QTimer::singleShot(0, self.data(), [self, chain, data, cb] {
                // Checked again when the timer fires: a refresh or masterGone in between drops the
                // send.
                if (self && chain == self->m_chain && !self->m_masterGone)
                    emit self->sendPacket(data, cb);
            });
        }};
    // run() can give no report; m_report then holds null and there is nothing to follow.
    CommandReport *report = CommandReport::run(command, target, {step});
    m_report = report;
    if (!report)
        return;
    report->follow(this, [this, report, chain, command](const QString &text, bool failed, bool finished) {
        // Only the report of the listing last begun shows answers; one replaced by a refresh is
        // silent.
        if (report != m_report)
            return;
        m_answer->showAnswer(text, failed);
        // An empty table alone does not tell a listing without tasks from one not read.
        if (finished && !failed && chain == m_completeChain && m_table->rowCount() == 0) {
            const QString none = tr("%1: the master listed no task").arg(command);
            m_answer->showAnswer(none, false);
            StatusFeed::tell(none);
        }
    });
}

QByteArray MasterStackUsageDialog::nextRound(const Packet &reply, quint64 chain)
{
    // A reply of a replaced listing, or of another packet type, asks for nothing more.
    if (chain != m_chain || packetTypeOf(reply) != PT_USB_DEBUG_STACK_INFO_ACK)
        return QByteArray();
    // Byte 1 carries the index and the record follows from byte 2; a reply too short to hold both
    // is taken as the master having no entry at the asked index.
    if (reply.data.size() < 2 + StackEntryRecordSize) {
        m_completeChain = chain; // the listing is complete
        return QByteArray();
    }
    // Read as a signed byte, e.g. a byte of 200 reads as -56, which is below any index asked.
    const int index = int(qint8(reply.data.at(1)));
    // An index already listed (or past the one-byte range) would ask for
    // the same entries again and again: the listing ends with the rows read.
    if (index < m_asked) {
        qWarning().noquote() << QStringLiteral("Stack usage: entry %1 answered for entry %2; listing ended at %3 entries")
                                    .arg(index)
                                    .arg(m_asked)
                                    .arg(m_table->rowCount());
        m_completeChain = chain;
        return QByteArray();
    }
    // An index above the one asked is taken as given: asked 3 and answered 5, the row reads 5 and
    // the next request asks for 6.
    appendRow(index, reply.data.mid(2, StackEntryRecordSize));
    m_nextIndex = index + 1;
    m_asked = m_nextIndex;
    return entryRequest(m_asked);
}

QString MasterStackUsageDialog::answerText() const
{
    return m_answer->text();
}

void MasterStackUsageDialog::masterGone()
{
    if (m_masterGone)
        return;
    m_masterGone = true;
    ++m_chain; // a request still waiting for its timer is not sent
    // What was sent can no longer be answered: it ends now rather than
    // waiting out its time for an answer that cannot come.
    if (m_report)
        m_report->stop();
    // Refresh stays disabled for good; refresh() would only show the refusal anyway.
    m_refresh->setEnabled(false);
    m_answer->showMasterGone();
}
