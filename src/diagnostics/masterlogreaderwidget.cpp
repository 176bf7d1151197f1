#include "masterlogreaderwidget.h"

#include "answerline.h"
#include "appglobals.h"
#include "blockingboxes.h"
#include "paintpacer.h"
#include "plotclock.h"
#include "screenfit.h"
#include "settings.h"
#include "uiseams.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QFile>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSpacerItem>
#include <QStandardPaths>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTextStream>
#include <QTimer>
#include <QVector>
#include <QtMath>

#include <algorithm>

namespace {
constexpr int MostHeldRows = 1000;

quint8 typeOf(const Packet &reply)
{
    return reply.data.isEmpty() ? 0 : quint8(reply.data.at(0));
}

// The row numbers: wide enough for every number. A row's number is measured
// as it comes only when it may be wider than every one before it, going by
// the advances of its digits (so, in most fonts, only the first of each
// length). The base class measures 200 of them anew after every insertion,
// which cost more than the rows themselves while the log streams in. The
// log's table has no header items of its own: a section shows its number.
class RowNumberHeader : public QHeaderView
{
public:
    explicit RowNumberHeader(QWidget *parent) : QHeaderView(Qt::Vertical, parent)
    {
        // As the table's own header.
        setSectionsClickable(true);
        setHighlightSections(true);
    }

    QSize sizeHint() const override
    {
        if (count() < m_measured)
            forget();
        for (; m_measured < count(); ++m_measured)
            if (!isSectionHidden(m_measured) && mayBeWidest(m_measured + 1))
                m_hint = m_hint.expandedTo(sectionSizeFromContents(m_measured));
        return m_hint;
    }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            forget();
        return QHeaderView::event(event);
    }

private:
    // Whether `number` may take more room than every number measured.
    bool mayBeWidest(int number) const
    {
        if (m_digits.isEmpty()) {
            // As sectionSizeFromContents() measures.
            QFont bold = font();
            bold.setBold(true);
            const QFontMetricsF metrics(bold);
            for (char digit = '0'; digit <= '9'; ++digit)
                m_digits.append(metrics.horizontalAdvance(QLatin1Char(digit)));
        }
        qreal advance = 0;
        for (; number > 0; number /= 10)
            advance += m_digits.at(number % 10);
        if (advance <= m_widest)
            return false;
        m_widest = advance;
        return true;
    }

    void forget() const
    {
        m_measured = 0;
        m_hint = QSize(0, 0);
        m_digits.clear();
        m_widest = -1;
    }

    mutable int m_measured = 0;
    mutable QSize m_hint{0, 0};
    mutable QVector<qreal> m_digits;
    mutable qreal m_widest = -1;
};

// The column titles. The base class forgets its size hint whenever a cell
// changes and measures every title again at the next layout, six texts
// shaped for each batch of rows; the titles' room depends on the titles alone.
class TitleHeader : public QHeaderView
{
public:
    explicit TitleHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
    {
        // As the table's own header.
        setSectionsClickable(true);
        setHighlightSections(true);
    }

protected:
    void dataChanged(const QModelIndex &, const QModelIndex &, const QVector<int> &) override {}
};

// Paints the log's cells. A cell holds one line of plain text, which the
// style lays out twice to paint it (once to place it, once to draw it) and
// once more to measure it. Here a text that fits its cell is shaped once,
// drawn where the style puts it, in the style's colour over the style's
// panel; anything else (a text too wide, a tab or a line break in it, an
// icon, a check box, a selected or current cell, a right-to-left view) is
// painted by the style. A cell's width is its text's advance and the
// style's margins, as the style has it.
class LogCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QWidget *widget = opt.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        if (!plainLine(opt) || opt.direction != Qt::LeftToRight
            || (opt.state & (QStyle::State_Selected | QStyle::State_HasFocus))) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const int margin = textMargin(style, widget);
        const QRect textRect = opt.rect.adjusted(margin, 0, -margin, 0);
        const qreal width = advance(opt.font, opt.text);
        if (width > textRect.width()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        painter->save();
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);
        const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                           : (opt.state & QStyle::State_Active) ? QPalette::Normal
                                                                                 : QPalette::Inactive;
        painter->setPen(opt.palette.color(group, QPalette::Text));
        painter->setFont(opt.font);
        const QFontMetricsF metrics(opt.font);
        const QRect placed = QStyle::alignedRect(opt.direction, opt.displayAlignment,
                                                 QSize(qCeil(width), qCeil(metrics.height())), textRect);
        painter->drawText(QPointF(placed.left(), placed.top() + metrics.ascent()), opt.text);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        if (!plainLine(opt) || index.data(Qt::SizeHintRole).isValid())
            return QStyledItemDelegate::sizeHint(option, index);
        const QWidget *widget = opt.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        return QSize(qCeil(advance(opt.font, opt.text)) + 2 * textMargin(style, widget),
                     lineHeight(option, index, opt.font, style));
    }

private:
    static bool plainLine(const QStyleOptionViewItem &opt)
    {
        const auto extras = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration;
        if ((opt.features & extras) || !(opt.features & QStyleOptionViewItem::HasDisplay))
            return false;
        // No tab, line break or other control character.
        return std::none_of(opt.text.cbegin(), opt.text.cend(), [](QChar c) {
            return c.unicode() < 0x20 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
        });
    }

    static int textMargin(const QStyle *style, const QWidget *widget)
    {
        return style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    }

    // The style's height of a one-line cell in `font`, measured once a font
    // and style.
    int lineHeight(const QStyleOptionViewItem &option, const QModelIndex &index, const QFont &font,
                   const QStyle *style) const
    {
        if (m_heightFont != font || m_heightStyle != style || m_height < 0) {
            QStyleOptionViewItem sample = option;
            initStyleOption(&sample, index);
            sample.text = QStringLiteral("0");
            m_height = QStyledItemDelegate::sizeHint(sample, QModelIndex()).height();
            m_heightFont = font;
            m_heightStyle = style;
        }
        return m_height;
    }

    // The advance of `text` in `font`. A row's Time and Event are measured
    // as it comes, to fit their columns, and painted right after; events
    // and tasks repeat. So the advances measured last are kept, a few
    // thousand of them.
    qreal advance(const QFont &font, const QString &text) const
    {
        if (font != m_advancesFont) {
            m_advances.clear();
            m_advancesFont = font;
        }
        const auto known = m_advances.constFind(text);
        if (known != m_advances.constEnd())
            return *known;
        if (m_advances.size() >= MostAdvancesKept)
            m_advances.clear();
        const qreal width = QFontMetricsF(font).horizontalAdvance(text);
        m_advances.insert(text, width);
        return width;
    }

    static constexpr int MostAdvancesKept = 4096;
    mutable QFont m_heightFont;
    mutable const QStyle *m_heightStyle = nullptr;
    mutable int m_height = -1;
    mutable QFont m_advancesFont;
    mutable QHash<QString, qreal> m_advances;
};

// The log's table. Rows appended at its end leave the rows on screen as
// they are: only the new ones are painted, where they show, and what
// scrolling shows. The base class repaints the whole view after any
// insertion, every text in it laid out anew.
class LogTable : public QTableWidget
{
public:
    using QTableWidget::QTableWidget;

    // Appends rows (their cell texts in column order) and shows the last.
    void appendRows(const QVector<QStringList> &rows)
    {
        const int first = rowCount();
        m_appendedFrom = first;
        setRowCount(first + rows.size());
        for (int i = 0; i < rows.size(); ++i) {
            const QStringList &texts = rows.at(i);
            for (int column = 0; column < texts.size(); ++column)
                setItem(first + i, column, new QTableWidgetItem(texts.at(column)));
        }
        scrollToBottom();
        m_appendedFrom = -1;
    }

    // The layout the insertion asks for; appendRows() has it done at once.
    void doItemsLayout() override
    {
        if (m_appendedFrom < 0) {
            QTableWidget::doItemsLayout();
            return;
        }
        updateGeometries();
        // The cells of the new rows changed while the layout was pending,
        // which the base class leaves to this repaint.
        const int top = rowViewportPosition(m_appendedFrom);
        if (top < viewport()->height())
            viewport()->update(0, top, viewport()->width(), viewport()->height() - top);
    }

private:
    int m_appendedFrom = -1;
};
} // namespace

MasterLogReaderWidget::MasterLogReaderWidget(quint8 masterType, quint32 serialNumber, QWidget *parent)
    : QWidget(parent), m_serialNumber(serialNumber), m_masterType(masterType)
{
    registerPacketMetaTypes();
    setObjectName(QStringLiteral("MasterLogReaderWidget"));
    setWindowTitle(masterType == 0 ? tr("Error log") : tr("Event log"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(900, 600);

    m_grid = new QGridLayout(this);
    m_grid->setObjectName(QStringLiteral("gridLayout"));
    m_read = new QPushButton(tr("Read log"), this);
    m_read->setObjectName(QStringLiteral("pbReadLog"));
    m_clear = new QPushButton(tr("Clear log"), this);
    m_clear->setObjectName(QStringLiteral("pbClearLog"));
    m_index = new QLabel(tr("Index:"), this);
    m_index->setObjectName(QStringLiteral("lblIndex"));
    m_indexValue = new QLabel(QStringLiteral("0"), this);
    m_indexValue->setObjectName(QStringLiteral("lblIndexValue"));
    m_save = new QPushButton(QIcon(QStringLiteral(":/icons/images/icons/png/save.png")), tr("Save log"), this);
    m_save->setObjectName(QStringLiteral("pbSaveLog"));
    for (QPushButton *button : {m_read, m_clear, m_save})
        button->setMinimumWidth(120);
    m_grid->addWidget(m_read, 0, 0);
    m_grid->addWidget(m_clear, 0, 1);
    m_grid->addWidget(m_index, 0, 2);
    m_grid->addWidget(m_indexValue, 0, 3);
    m_grid->addItem(new QSpacerItem(412, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 4);
    m_grid->addWidget(m_save, 0, 5);
    m_table = new LogTable(0, 6, this);
    m_table->setObjectName(QStringLiteral("twLog"));
    m_table->setHorizontalHeader(new TitleHeader(m_table));
    m_table->setVerticalHeader(new RowNumberHeader(m_table));
    m_table->setItemDelegate(new LogCellDelegate(m_table));
    m_table->setHorizontalHeaderLabels(
        {tr("Time"), tr("Event"), tr("Task"), tr("Stack"), tr("Description"), tr("Data")});
    m_table->horizontalHeader()->setDefaultSectionSize(120);
    fitHeaderTitles(m_table->horizontalHeader());
    m_grid->addWidget(m_table, 1, 0, 1, 6);
    m_answer = new AnswerLine(this);
    m_grid->addWidget(m_answer, 2, 0, 1, 6);
    // A log streams in for minutes, some 26 entries a second on the serial
    // link. Each repaint costs far more than its rows: the table scrolls,
    // lays out and repaints both scroll bars and its headers. So the rows
    // show in batches two periods apart, still more than twice a second.
    m_pacer = new PaintPacer(this, 2);
    m_rowsDue.setSingleShot(true);
    connect(&m_rowsDue, &QTimer::timeout, this, &MasterLogReaderWidget::showHeldRows);
    connect(m_pacer, &PaintPacer::aboutToPaint, this, &MasterLogReaderWidget::showHeldRows);

    const QByteArray geometry = appSettings.value(QLatin1String(SettingsKey::LogWindowGeometry)).toByteArray();
    if (!geometry.isEmpty())
        restoreGeometry(geometry);

    connect(this, &MasterLogReaderWidget::logCleared, this, &MasterLogReaderWidget::onLogCleared);
    connect(m_save, &QPushButton::clicked, this, &MasterLogReaderWidget::saveLog);
    if (!isEepromMode()) {
        if (geometry.isEmpty())
            resize(900, 400);
        m_index->hide();
        m_indexValue->hide();
        connect(m_clear, &QPushButton::clicked, this, [this] {
            // The master keeps no copy of a cleared log.
            const QPointer<MasterLogReaderWidget> self(this);
            if (askQuestion(tr("Clear the master's event log?\nThe events in it cannot be read again."),
                            tr("Clear event log"), QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
                    == QMessageBox::Yes
                && self)
                clearEventLog();
        });
        connect(m_read, &QPushButton::clicked, this, [this] {
            readEventLog();
            clearRows();
        });
        QTimer::singleShot(0, this, &MasterLogReaderWidget::readEventLog);
    } else {
        if (geometry.isEmpty())
            resize(350, 400);
        m_clear->hide();
        m_read->hide();
        for (int column : {TimeColumn, TaskColumn, StackColumn, DescriptionColumn})
            m_table->setColumnHidden(column, true);
        QTimer::singleShot(0, this, &MasterLogReaderWidget::readEepromLog);
    }
}

MasterLogReaderWidget::~MasterLogReaderWidget()
{
    appSettings.setValue(QLatin1String(SettingsKey::LogWindowGeometry), saveGeometry());
}

void MasterLogReaderWidget::closeEvent(QCloseEvent *event)
{
    m_stopped = true;
    // A read ends with the window; a clearing sent runs to its answer.
    if (m_readReport)
        m_readReport->stop();
    event->accept();
}

CommandReport *MasterLogReaderWidget::run(const QString &command, const CommandReport::Step &step)
{
    const QPointer<MasterLogReaderWidget> self(this);
    // Unnamed, the master goes by its model.
    const QString name = m_masterName.isEmpty() ? deviceModelNames.value(m_masterType, QStringLiteral("HUBRO"))
                                                : m_masterName;
    const CommandReport::Target target{this, name,
                                       [self](const QByteArray &request, const ResponseCb &cb) {
                                           if (self)
                                               emit self->sendPacket(request, cb);
                                       }};
    CommandReport *report = CommandReport::run(command, target, {step});
    m_report = report;
    if (report)
        report->follow(this, [this, report](const QString &text, bool failed, bool) {
            if (report == m_report)
                m_answer->showAnswer(text, failed);
        });
    return report;
}

QString MasterLogReaderWidget::answerText() const
{
    return m_answer->text();
}

bool MasterLogReaderWidget::refusedWithoutMaster(const QString &command)
{
    if (!m_masterGone)
        return false;
    m_answer->refuseWithoutMaster(command);
    return true;
}

void MasterLogReaderWidget::masterGone()
{
    if (m_masterGone)
        return;
    m_masterGone = true;
    // What was sent can no longer be answered: it ends now rather than
    // waiting out its time for an answer that cannot come.
    for (CommandReport *report : {m_readReport.data(), m_report.data()})
        if (report)
            report->stop();
    showHeldRows();
    m_read->setEnabled(false);
    m_clear->setEnabled(false);
    m_answer->showMasterGone();
}

void MasterLogReaderWidget::readEventLog()
{
    if (refusedWithoutMaster(tr("Read log")))
        return;
    m_stopped = false;
    // A new chain: the one still running stops, its replies are dropped.
    if (m_readReport)
        m_readReport->stop();
    const quint64 chain = ++m_chain;
    const QPointer<MasterLogReaderWidget> self(this);
    CommandReport::Step step = CommandReport::Step::direct(QString(), plainRequest(PT_LOG_FIND_FIRST), PT_LOG_FIND_ACK);
    step.alsoAccepted = {PT_LOG_FIND_NOT_FOUND};
    step.refusals = {{PT_LOG_ERR, tr("the master could not read its log")}};
    step.next = [self, chain](const Packet &reply) { return self ? self->nextRequest(reply, chain) : QByteArray(); };
    step.answered = [self, chain](const Packet &reply) {
        if (self)
            self->onChainReply(reply, chain);
    };
    m_readReport = run(tr("Read log"), step);
}

QByteArray MasterLogReaderWidget::nextRequest(const Packet &reply, quint64 chain) const
{
    if (m_stopped || chain != m_chain || typeOf(reply) != PT_LOG_FIND_ACK)
        return QByteArray();
    return plainRequest(PT_LOG_FIND_NEXT);
}

void MasterLogReaderWidget::onChainReply(const Packet &reply, quint64 chain)
{
    if (m_stopped || chain != m_chain)
        return;
    switch (typeOf(reply)) {
    case PT_LOG_FIND_ACK: {
        t_Log_TROMBEL entry;
        if (!logEntryFromReply(reply.data, &entry)) {
            qWarning().noquote() << QStringLiteral("Log entry too short: %1 bytes").arg(reply.data.size());
            return;
        }
        onLogEntryRead(entry);
        return;
    }
    case PT_LOG_FIND_NOT_FOUND:
        showHeldRows();
        m_table->resizeColumnsToContents();
        return;
    default:
        // A refusal ends the chain (the report tells it): what was read shows.
        showHeldRows();
        return;
    }
}

void MasterLogReaderWidget::onLogEntryRead(const t_Log_TROMBEL &logEntry)
{
    // An entry on its own is shown at once; entries streaming in wait for
    // the next repaint, which the first of them asks for, or until a
    // thousand wait, which keeps each insertion short.
    const bool streaming = m_pacer->isPacing();
    m_pacer->streaming();
    m_heldRows.append(logEntryTexts(logEntry));
    if (!streaming || m_heldRows.size() >= MostHeldRows) {
        showHeldRows();
    } else if (m_heldRows.size() == 1) {
        m_pacer->requestRepaint();
        m_pacer->hold(m_rowsDue);
    }
}

void MasterLogReaderWidget::showHeldRows()
{
    m_rowsDue.stop();
    if (m_heldRows.isEmpty())
        return;
    const int first = m_table->rowCount();
    static_cast<LogTable *>(m_table)->appendRows(m_heldRows);
    m_heldRows.clear();
    widenColumns(first);
}

// Time and Event fit their contents: a column grows when a row from
// `firstRow` on needs more room, measuring only those rows; rows put into an
// empty table fit it to them and its title, narrower ones too.
void MasterLogReaderWidget::widenColumns(int firstRow)
{
    const int grid = m_table->showGrid() ? 1 : 0;
    for (int column : {TimeColumn, EventColumn}) {
        int width = firstRow == 0 ? m_table->horizontalHeader()->sectionSizeHint(column)
                                  : m_table->columnWidth(column);
        for (int row = firstRow; row < m_table->rowCount(); ++row)
            width = qMax(width, m_table->sizeHintForIndex(m_table->model()->index(row, column)).width() + grid);
        if (width != m_table->columnWidth(column))
            m_table->setColumnWidth(column, width);
    }
}

void MasterLogReaderWidget::clearRows()
{
    m_heldRows.clear();
    m_rowsDue.stop();
    m_table->setRowCount(0);
}

void MasterLogReaderWidget::readEepromLog()
{
    if (refusedWithoutMaster(tr("Read log")))
        return;
    const QPointer<MasterLogReaderWidget> self(this);
    QByteArray request(1, char(PT_HUBRO_EEPROM_READ));
    request.append(char(0xD3)).append(char(0x03)).append(char(0x20));
    CommandReport::Step step = CommandReport::Step::direct(QString(), request, PT_HUBRO_EEPROM_READ_ACK);
    step.answered = [self](const Packet &reply) {
        if (!self || typeOf(reply) != PT_HUBRO_EEPROM_READ_ACK)
            return;
        if (reply.data.size() < EepromLogReplySize) {
            qWarning().noquote() << QStringLiteral("EEPROM log too short: %1 bytes").arg(reply.data.size());
            return;
        }
        self->onEepromLogRead(reply.data);
    };
    m_readReport = run(tr("Read log"), step);
}

void MasterLogReaderWidget::onEepromLogRead(const QByteArray &reply)
{
    m_indexValue->setText(QString::number(eepromLogLastIndex(reply)));
    m_table->setRowCount(0);
    for (const EepromLogRecord &record : eepromLogRecords(reply)) {
        if (record.errorCode == 0xFF)
            continue;
        const int row = m_table->rowCount();
        m_table->insertRow(row);
        m_table->setItem(row, EventColumn, new QTableWidgetItem(eepromLogEventText(record.errorCode)));
        m_table->setItem(row, DataColumn, new QTableWidgetItem(QString::number(record.data)));
        m_table->scrollToBottom();
    }
    const QMargins margins = m_grid->contentsMargins();
    const int margin = qMax(margins.left(), margins.right());
    const int w = (width() - m_table->verticalHeader()->width() - (2 * margin + 2)) / 2;
    m_table->setColumnWidth(EventColumn, w);
    m_table->setColumnWidth(DataColumn, w);
}

void MasterLogReaderWidget::clearEventLog()
{
    if (refusedWithoutMaster(tr("Clear log")))
        return;
    const QPointer<MasterLogReaderWidget> self(this);
    CommandReport::Step step = CommandReport::Step::direct(QString(), plainRequest(PT_LOG_CLEAR), PT_LOG_CLEAR_ACK);
    step.refusals = {{PT_LOG_ERR, tr("the master could not clear its log")}};
    step.answered = [self](const Packet &reply) {
        if (self && typeOf(reply) == PT_LOG_CLEAR_ACK)
            emit self->logCleared();
    };
    run(tr("Clear log"), step);
}

void MasterLogReaderWidget::onLogCleared()
{
    clearRows();
}

QString MasterLogReaderWidget::cellText(int row, int column) const
{
    const QTableWidgetItem *item = m_table->item(row, column);
    return item ? item->text() : QString();
}

QString MasterLogReaderWidget::logText(const QDateTime &start) const
{
    QString text;
    QTextStream out(&text);
    out << tr("Start log ") << start.toString(QStringLiteral("dd.MM.yyyy-hh:mm:ss")) << '\n';
    for (int row = 0; row < m_table->rowCount(); ++row) {
        if (isEepromMode()) {
            out << cellText(row, EventColumn) << '\t' << cellText(row, DataColumn) << '\n';
            continue;
        }
        QStringList cells;
        for (int column : {TimeColumn, EventColumn, TaskColumn, StackColumn, DescriptionColumn, DataColumn})
            cells << cellText(row, column);
        out << cells.join(QLatin1Char('\t')) << '\n';
    }
    if (isEepromMode())
        out << tr("Last restart") << '\t' << m_indexValue->text() << '\n';
    out << tr("End log") << '\n';
    out.flush();
    return text;
}

void MasterLogReaderWidget::saveLog()
{
    showHeldRows();
    const QDateTime now = PlotClock::now();
    const QString proposed = QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0)
                             + QStringLiteral("/%1_%2.CSV")
                                   .arg(m_serialNumber, 10, 10, QLatin1Char('0'))
                                   .arg(now.toString(QStringLiteral("ddMMyyyy_hhmmss")));
    const QString path =
        UiSeams::getSaveFileName(this, tr("Save log"), proposed, tr("CSV files(*.CSV);;All files(*)"));
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        showWarningMessage(tr("Failed to save selected file"), tr("Error"));
        return;
    }
    QTextStream out(&file);
    out.setCodec("UTF-8");
    out << logText(now);
}
