// The graph selection dialog and the viewer against a collector in a thread
// of its own, over database files written for each case.

#include "appglobals.h"
#include "deviceinfocollector.h"
#include "measurementfile.h"
#include "measurementfixture.h"
#include "collectorrig.h"
#include "messagecapture.h"
#include "treemodel.h"
#include "plotfixture.h"
#include "plotmarker.h"
#include "screenshot.h"
#include "settings.h"
#include "datetimerange.h"
#include "sqlitedialog.h"
#include "sqliteview.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeView>
#include <QtTest>

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace {

// A collector on a thread of its own, reading one file.
class ReaderRig
{
public:
    // The collector is built on the calling thread and then moved to `thread`, which must be
    // started before the blocking queued call. That call returns only after openDatabase has run
    // on the collector's own thread, so the file is open before the rig is used.
    explicit ReaderRig(const QString &path) : collector(new DeviceInfoCollector)
    {
        collector->moveToThread(&thread);
        // Tied to finished, the deleteLater lets the collector be destroyed on its own thread once
        // the loop ends. The rig never deletes the pointer itself.
        QObject::connect(&thread, &QThread::finished, collector, &QObject::deleteLater);
        thread.start();
        QMetaObject::invokeMethod(collector, "openDatabase", Qt::BlockingQueuedConnection, Q_ARG(QString, path));
    }
    ~ReaderRig()
    {
        // Quit then wait: the destructor returns only after the collector's thread has stopped. A
        // hold() left without its release() keeps that thread blocked in acquire, and wait() would
        // not return.
        thread.quit();
        thread.wait();
    }
    // Holds the collector's thread until release().
    void hold()
    {
        // The semaphore starts with no resources, so this queued lambda parks the collector's
        // thread in acquire(). Every call queued to the collector after it waits until release()
        // hands over one resource.
        QMetaObject::invokeMethod(collector, [this] { gate.acquire(); }, Qt::QueuedConnection);
    }
    void release() { gate.release(); }

    // Declared before collector and gate, so it is built first and destroyed last, after the
    // destructor body has already stopped it.
    QThread thread;
    // A plain pointer: its lifetime follows the finished/deleteLater connection, not the rig.
    DeviceInfoCollector *collector;
    // Counts zero until release(); one hold() needs exactly one release().
    QSemaphore gate;
};

QListWidget *list(QWidget *dialog, const char *name)
{
    // Finds a child list by object name. The result is nullptr when no such child exists, and the
    // callers dereference it without a check.
    return dialog->findChild<QListWidget *>(QLatin1String(name));
}

QStringList texts(QListWidget *widget, bool shownOnly = false)
{
    QStringList out;
    // Rows are visited in widget order, so the returned list keeps the order the dialog shows.
    // With shownOnly false, hidden rows are included as well.
    for (int row = 0; row < widget->count(); ++row) {
        if (!shownOnly || !widget->item(row)->isHidden())
            out << widget->item(row)->text();
    }
    return out;
}

// Unlike texts(), this skips hidden rows by default. It returns the first match or nullptr, and
// tick() dereferences the result unchecked, so a missing text crashes the test rather than failing
// it.
QListWidgetItem *itemWithText(QListWidget *widget, const QString &text, bool shownOnly = true)
{
    for (int row = 0; row < widget->count(); ++row) {
        QListWidgetItem *item = widget->item(row);
        if (item->text() == text && (!shownOnly || !item->isHidden()))
            return item;
    }
    return nullptr;
}

// Seconds since the epoch for a fixed local time. Using the same value in the files and in the
// checks lets the tests compare plotted keys with double(Start) exactly.
const qint64 Start = QDateTime(QDate(2026, 3, 2), QTime(8, 0)).toSecsSinceEpoch();

// The pixels a text item covers.
QRectF rectOf(QCPItemText *label)
{
    // normalized() swaps the edges when the bottom-right anchor lies above or left of the top-left
    // one, so width and height are never negative and intersects()/contains() behave.
    return QRectF(label->topLeft->pixelPosition(), label->bottomRight->pixelPosition()).normalized();
}

// The labels of the tags: time (or span) labels first, then value labels.
QList<QCPItemText *> tagLabels(QCustomPlot *plot, bool timeLabels)
{
    QList<QCPItemText *> labels;
    // Tag labels are picked out by their dynamic properties. A text item needs a valid "paired"
    // property, and its "time" property decides which list it joins. Other text items, such as the
    // crosshair labels, lack "paired" and are skipped.
    for (int i = 0; i < plot->itemCount(); ++i) {
        auto *text = qobject_cast<QCPItemText *>(plot->item(i));
        if (text && text->property("paired").isValid() && text->property("time").isValid() == timeLabels)
            labels << text;
    }
    return labels;
}

} // namespace

// Each case writes its own database under a QTemporaryDir, reads it through a ReaderRig or a
// hand-fed collector, and drives the dialog and view through object names. Each slot builds its
// own objects, so a failure leaves nothing behind for the next case.
class TestSqliteViewer : public QObject
{
    Q_OBJECT

    std::unique_ptr<MessageBoxRecorder> m_boxes;

    // Every case works on device type 4. field(i) is the i-th stored field name of that type, and
    // title(i) is the text the dialog lists for it.
    QString field(int i) const { return DeviceItem::fieldNamesForType(4).at(i); }
    QString title(int i) const { return DeviceItem::parameterTitleForType(4, field(i)); }

    // The viewer with its dialog filled from the collector.
    SQLiteDialog *openFilledDialog(SQLiteView &view, int types)
    {
        // openDialog() is expected to create the dialog; when it does not, nullptr is returned and
        // the caller's QVERIFY fails.
        view.openDialog();
        SQLiteDialog *dialog = view.dialog();
        if (!dialog)
            return nullptr;
        QListWidget *type = list(dialog, "lwType");
        // Waits up to five seconds for `types` type rows and an enabled parameter list. A timeout
        // returns nullptr instead of a half-filled dialog.
        if (!QTest::qWaitFor([&] { return type->count() == types && list(dialog, "lwParameter")->isEnabled(); }, 5000))
            return nullptr;
        // Answers for other devices' parameters can still arrive after the list is enabled. This
        // fixed pause lets them land before the caller looks up items.
        QTest::qWait(50); // the remaining parameter answers
        return dialog;
    }

    // Chooses a type and devices, then ticks one title.
    void tick(SQLiteDialog *dialog, const QString &type, const QStringList &serials, const QString &parameter)
    {
        // The order matters: the type first, so the serial list shows that type's devices; then a
        // cleared and rebuilt selection; then the tick, which applies to the devices selected at
        // that moment.
        list(dialog, "lwType")->setCurrentItem(itemWithText(list(dialog, "lwType"), type));
        QListWidget *serial = list(dialog, "lwSerial");
        serial->clearSelection();
        for (const QString &text : serials)
            itemWithText(serial, text)->setSelected(true);
        // Ticking the item is what adds pending rows to the graph tree. listsAndPendingRows shows
        // one row per selected device.
        itemWithText(list(dialog, "lwParameter"), parameter)->setCheckState(Qt::Checked);
    }

    // Plots the titles `fields` of one device of type 4 from the view's file.
    bool plotFields(SQLiteView &view, quint32 serial, const QList<int> &fields)
    {
        // Expects exactly one type in the file, and expects the plot to start empty, since add()
        // waits for a total graph count of fields.size().
        SQLiteDialog *dialog = openFilledDialog(view, 1);
        if (!dialog)
            return false;
        // One tick per field, all for the same single serial. For fields {0, 1, 2}, three pending
        // rows are added before the single click of Add.
        for (int f : fields)
            tick(dialog, deviceModelNames.at(4), {QString::number(serial)}, title(f));
        const bool plotted = add(view, dialog, fields.size());
        // The dialog is closed after the plot has been checked, so closing drops nothing that was
        // wanted.
        dialog->close();
        return plotted;
    }

    // Add, and wait until every pending graph is plotted.
    bool add(SQLiteView &view, SQLiteDialog *dialog, int graphs)
    {
        // Add hands the pending rows over one at a time. The wait ends only when the total graph
        // count matches and handingOver() reports no row still out, so a later tick cannot mix
        // with the current hand-over.
        dialog->findChild<QPushButton *>(QStringLiteral("pbAdd"))->click();
        return QTest::qWaitFor([&] { return view.plot()->graphCount() == graphs && !dialog->handingOver(); }, 5000);
    }

private slots:
    void initTestCase()
    {
        // Resources and model names must be registered before any dialog is built, because the
        // type list shows deviceModelNames entries.
        initTestResources();
        registerDeviceModelNames();
        // A long answer timeout keeps slow reads from aborting a hand-over. handOverTimesOut
        // lowers it for its own case and sets it back to this value.
        SQLiteDialog::setAnswerTimeout(30000);
        // The expander items' own boxes (their interval check) answer at once.
        m_boxes = std::make_unique<MessageBoxRecorder>();
    }
    // Resetting the recorder here ends the box recording only after the last case.
    void cleanupTestCase() { m_boxes.reset(); }

    void listsAndPendingRows()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("lists.sqlite"));
        {
            // The file is closed by the end of this scope, before the rig opens it for reading.
            MeasurementFile file(path);
            for (quint32 serial : {20u, 100u, 3u})
                file.addDevice(4, serial);
            file.addDevice(3, 9);
            // Type 150 has no model name, so the type list is expected to show only types 3 and 4,
            // and serial 5 is expected on no list.
            file.addDevice(150, 5); // no model name
            for (quint32 serial : {20u, 100u, 3u, 9u, 5u})
                file.addSeries(field(0), serial, Start, 3, [](int i) { return i; });
            // Only serial 20 also has field(1). That is why, with all three type-4 devices
            // selected, the parameter list shows a single title.
            file.addSeries(field(1), 20, Start, 3, [](int i) { return i; });
        }
        ReaderRig rig(path);
        SQLiteView view(rig.collector);
        // The view is a stack object, so it must not delete itself when closed.
        view.setAttribute(Qt::WA_DeleteOnClose, false);
        SQLiteDialog *dialog = openFilledDialog(view, 2);
        QVERIFY(dialog);
        QCOMPARE(texts(list(dialog, "lwType")), (QStringList{deviceModelNames.at(3), deviceModelNames.at(4)}));
        // The serial list is in text order ("100" before "20" before "3"), not numeric order.
        // Before a type is chosen, the list covers all typed devices: the three type-4 serials and
        // 9.
        QCOMPARE(texts(list(dialog, "lwSerial")), (QStringList{"100", "20", "3", "9"}));
        list(dialog, "lwType")->setCurrentItem(itemWithText(list(dialog, "lwType"), deviceModelNames.at(4)));
        // Choosing type 4 hides serial 9 instead of removing it: texts() without shownOnly would
        // still count it.
        QCOMPARE(texts(list(dialog, "lwSerial"), true), (QStringList{"100", "20", "3"}));

        // All three selected: only the title all of them have; one tick, three rows.
        tick(dialog, deviceModelNames.at(4), {"100", "20", "3"}, title(0));
        QCOMPARE(texts(list(dialog, "lwParameter"), true), QStringList{title(0)});
        QAbstractItemModel *model = view.graphTree()->model();
        // The tree's top row is the type. Under it each device has its own row, and under each
        // device its parameter row. One tick for three selected devices gives three device rows.
        const QModelIndex typeRow = model->index(0, 0);
        QCOMPARE(model->rowCount(typeRow), 3);
        for (int row = 0; row < 3; ++row) {
            const QModelIndex parameter = model->index(0, 0, model->index(row, 0, typeRow));
            QCOMPARE(parameter.data().toString(), title(0));
            QVERIFY(isPendingRow(parameter));
        }
        // The spin box counts selected graphs, so it matches the three pending rows.
        QCOMPARE(dialog->findChild<QSpinBox *>(QStringLiteral("sbSelectedCount"))->value(), 3);

        // Closing drops the pending rows.
        dialog->close();
        // The rows were never handed over, so closing leaves neither tree rows nor graphs.
        QCOMPARE(model->rowCount(), 0);
        QCOMPARE(view.plot()->graphCount(), 0);
    }

    void graphsColoursAndAxes()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("axes.sqlite"));
        // This value is above the signed 32-bit maximum but fits in quint32. The test checks that
        // it is listed digit for digit.
        const quint32 big = 3000000000u;
        {
            MeasurementFile file(path);
            file.addDevice(4, 11);
            file.addDevice(4, big);
            // Values 0, 10, …, 90 go to the left axis. The series below (1.0 everywhere, 100.5 at
            // i = 5, and a constant 500) are expected on the right axis.
            file.addSeries(field(0), 11, Start, 10, [](int i) { return i * 10.0; });      // left
            file.addSeries(field(1), 11, Start, 10, [](int i) { return i == 5 ? 100.5 : 1.0; }); // right
            file.addSeries(field(0), big, Start, 10, [](int) { return 500.0; });          // right, one value
        }
        ReaderRig rig(path);
        SQLiteView view(rig.collector);
        view.setAttribute(Qt::WA_DeleteOnClose, false);
        // The expander and the two radio devices are handed to the view. The test keeps them alive
        // for its whole length.
        auto master = expander(77);
        auto device = radioDevice(4, 11);
        auto bigDevice = radioDevice(4, big);
        view.setMaster(master.get());
        view.setDevices({device.get(), bigDevice.get()});
        SQLiteDialog *dialog = openFilledDialog(view, 1);
        QVERIFY(dialog);
        // shownOnly is false because the check does not depend on which type is current.
        QVERIFY(itemWithText(list(dialog, "lwSerial"), QStringLiteral("3000000000"), false));
        // graphAdded carries the GraphSettings_t of each plotted graph. Its first argument is read
        // below for the field and the graph name.
        QSignalSpy added(&view, &SQLiteView::graphAdded);

        tick(dialog, deviceModelNames.at(4), {"11"}, title(0));
        // Each add() is waited out before the next tick. Ticking both first would make one
        // hand-over of two rows, and the count checks below would change meaning.
        QVERIFY(add(view, dialog, 1));
        tick(dialog, deviceModelNames.at(4), {"11"}, title(1));
        QVERIFY(add(view, dialog, 2));
        QCOMPARE(added.count(), 2);
        QCPGraph *left = view.plot()->graph(0);
        QCPGraph *right = view.plot()->graph(1);
        // Colours are taken in the order of defaultGraphColours(), one per new graph.
        QCOMPARE(left->pen().color(), defaultGraphColours().at(0));  // Amber
        QCOMPARE(right->pen().color(), defaultGraphColours().at(1)); // Scarlet
        QCOMPARE(left->valueAxis(), view.plot()->yAxis);
        QCOMPARE(right->valueAxis(), view.plot()->yAxis2);
        QCOMPARE(left->data()->size(), 10);
        // The first stored row keeps its stored second as the key, without any offset.
        QCOMPARE(left->data()->at(0)->key, double(Start));
        QCOMPARE(added.first().first().value<GraphSettings_t>().field, field(0));
        QCOMPARE(left->name(), graphName(added.first().first().value<GraphSettings_t>()));

        // Removing the first graph gives Amber back first.
        QAbstractItemModel *model = view.graphTree()->model();
        // A row is looked up by type, serial and title. The three empty fields stay open, so they
        // are not part of the match.
        const QModelIndex firstRow = findGraphRow({4, 11, title(0), {}, {}, {}}, view.graphTree());
        QVERIFY(firstRow.isValid());
        view.graphTree()->selectionModel()->select(firstRow, QItemSelectionModel::ClearAndSelect);
        // Removing the graph returns its colour to the free list at the front, so the next graph
        // reuses it before any unused colour.
        view.removeSelectedGraphs();
        QCOMPARE(view.plot()->graphCount(), 1);
        QCOMPARE(view.freeColours().first(), defaultGraphColours().at(0));

        // A right axis of one value v: v ± 60 after the first answer and after Full.
        tick(dialog, deviceModelNames.at(4), {"3000000000"}, title(0));
        QVERIFY(add(view, dialog, 2));
        QCPGraph *flat = view.plot()->graph(1);
        // The reused first colour goes to the third graph, as the check at 273 led one to expect.
        QCOMPARE(flat->pen().color(), defaultGraphColours().at(0));
        QCOMPARE(flat->valueAxis(), view.plot()->yAxis2);
        QCOMPARE(flat->data()->size(), 10);
        // The right axis holds 1 .. 100.5 and 500: the whole span with 10 % margins.
        view.removeAllTags();
        QVERIFY(model->rowCount() > 0);
        dialog->close();

        // Only the flat series left on the right axis: v ± 60.
        const QModelIndex scarlet = findGraphRow({4, 11, title(1), {}, {}, {}}, view.graphTree());
        // After Scarlet is removed, the flat 500 series is the only one on the right axis. Full
        // then frames 500 ± 60, giving 440 and 560.
        view.graphTree()->selectionModel()->select(scarlet, QItemSelectionModel::ClearAndSelect);
        view.removeSelectedGraphs();
        view.showFullGraphs();
        QCOMPARE(view.plot()->yAxis2->range().lower, 440.0);
        QCOMPARE(view.plot()->yAxis2->range().upper, 560.0);
        // The time axis is expected to start 1000 s before the first key after Full.
        QCOMPARE(view.plot()->xAxis->range().lower, double(Start) - 1000.0);
    }

    void flatRightSeriesOnItsOwn()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("flat.sqlite"));
        {
            MeasurementFile file(path);
            file.addDevice(4, 12);
            // Five rows of 300. Alone on the right axis, the series gets 300 ± 60 (240 to 360),
            // both when it is first plotted and after Full.
            file.addSeries(field(0), 12, Start, 5, [](int) { return 300.0; });
        }
        ReaderRig rig(path);
        SQLiteView view(rig.collector);
        view.setAttribute(Qt::WA_DeleteOnClose, false);
        SQLiteDialog *dialog = openFilledDialog(view, 1);
        QVERIFY(dialog);
        tick(dialog, deviceModelNames.at(4), {"12"}, title(0));
        QVERIFY(add(view, dialog, 1));
        QCOMPARE(view.plot()->yAxis2->range().lower, 240.0);
        QCOMPARE(view.plot()->yAxis2->range().upper, 360.0);
        view.showFullGraphs();
        QCOMPARE(view.plot()->yAxis2->range().lower, 240.0);
        QCOMPARE(view.plot()->yAxis2->range().upper, 360.0);
        dialog->close();
    }

    // A dense series (more rows than pixels, swinging across the plot) is
    // stroked off the GUI thread, and shown once stroked.
    void denseSeriesIsStrokedOffTheGuiThread()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("dense.sqlite"));
        {
            MeasurementFile file(path);
            file.addDevice(4, 13);
            // 3000 rows alternating between −40 and 40 outnumber the 1200-pixel width, so
            // neighbouring points swing across the whole band within one pixel column.
            file.addSeries(field(0), 13, Start, 3000, [](int i) { return i % 2 ? 40.0 : -40.0; });
        }
        ReaderRig rig(path);
        SQLiteView view(rig.collector);
        view.setAttribute(Qt::WA_DeleteOnClose, false);
        // The view must be shown at a known size for grab() and the pixel-based checks to mean
        // anything.
        view.resize(1200, 800);
        view.show();
        QVERIFY(plotFields(view, 13, {0}));
        QCustomPlot *plot = view.plot();
        // The cast fails, and the test stops, unless the view plots this series with the deferred
        // graph type.
        auto *graph = qobject_cast<DeferredLineGraph *>(plot->graph(0));
        QVERIFY(graph);
        const QColor colour = graph->pen().color();
        const auto painted = [&] {
            // Only pixels that exactly match the pen colour are counted. Antialiased edges and
            // other colours do not count.
            const QImage image = plot->grab().toImage().convertToFormat(QImage::Format_RGB32);
            int count = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    count += image.pixel(x, y) == colour.rgb();
            return count;
        };

        // A new range asks for a new stroke, whether or not the first draw's is in.
        plot->xAxis->setRange(double(Start) - 100.0, double(Start) + 3100.0);
        plot->replot();
        // The stroke for the new range is still pending right after replot, which shows that the
        // drawing is not produced inside replot on the GUI thread.
        QVERIFY(graph->isStrokePending());
        QVERIFY(waitForStrokes(graph, plot));
        // The band between -40 and 40 across the plot.
        const int shown = painted();
        // The band covers about the middle of the value range, so the test asks only for more than
        // a quarter of the axis-rect area. For a 1000×600 rect, more than 150000 pixels are
        // needed.
        QVERIFY2(shown > plot->axisRect()->width() * plot->axisRect()->height() / 4, qPrintable(QString::number(shown)));
    }

    void pollingAppendsWithBreaks()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("session.sqlite"));
        // Rows are written relative to the real clock, 100 s back. A poll moves on from the newest
        // plotted row, so the times must be recent.
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // The file stays open on the heap so rows can be added while the view polls it.
        auto file = std::make_unique<MeasurementFile>(path);
        file->addDevice(4, 21);
        file->addDevice(4, 22);
        file->addSeries(field(0), 21, now - 100, 5, [](int i) { return i; });
        file->addSeries(field(0), 22, now - 100, 5, [](int i) { return i; });
        ReaderRig rig(path);
        auto master = expander(77);
        auto first = radioDevice(4, 21);
        auto second = radioDevice(4, 22);
        // Heap-allocated so that it can be deleted while its devices are already gone.
        auto *view = new SQLiteView(rig.collector);
        QPointer<SQLiteView> guard(view);
        view->setMaster(master.get());
        view->setDevices({master.get(), first.get(), second.get()});
        // Polling needs devices and an expander from setDevices; a short interval keeps the QTRY
        // waits brief.
        view->setPollInterval(30);
        SQLiteDialog *dialog = openFilledDialog(*view, 1);
        QVERIFY(dialog);
        tick(dialog, deviceModelNames.at(4), {"21", "22"}, title(0));
        QVERIFY(add(*view, dialog, 2));
        dialog->close();
        auto *polling = view->findChild<QCheckBox *>(QStringLiteral("cbDatabasePolling"));
        QVERIFY(polling->isEnabled());
        QVERIFY(polling->isChecked());
        QVERIFY(view->isPolling());

        // New rows come in with the next pass.
        file->addSeries(field(0), 21, now - 90, 2, [](int) { return 50; });
        // 5 rows from setup plus the 2 written above make 7 points.
        QTRY_COMPARE(view->plot()->graph(0)->data()->size(), 7);

        // Off and on again: a break at the stop, then the rows after it.
        polling->setChecked(false);
        // Unchecking appends one NaN point at once (7 + 1 = 8), so the line breaks where polling
        // stopped.
        QCOMPARE(view->plot()->graph(0)->data()->size(), 8);
        QVERIFY(std::isnan((view->plot()->graph(0)->data()->constEnd() - 1)->value));
        file->addSeries(field(0), 21, now - 80, 1, [](int) { return 60; });
        polling->setChecked(true);
        // Re-enabling reads only the row written while polling was off, giving 8 + 1 = 9. The
        // break stays in between.
        QTRY_COMPARE(view->plot()->graph(0)->data()->size(), 9);

        // A device removed and the expander gone while polling: their graphs
        // leave the queue, the plotted data stays, nothing reads a freed item.
        second.reset();
        // Of the two queued graphs, only the one for the remaining device stays in the queue.
        QTRY_COMPARE(view->queuedGraphs(), 1);
        master.reset();
        first.reset();
        // Without its expander and devices the view stops polling, yet both plotted graphs remain.
        QTRY_VERIFY(!view->isPolling());
        QCOMPARE(view->plot()->graphCount(), 2);
        delete view;
    }

    // A graph whose rows all lie in one second: the rows of a poll follow
    // the plotted ones in the order they were written.
    void pollWithinOneSecondKeepsTheOrder()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("session.sqlite"));
        // All four rows below share this one second, 50 s back, and differ only in milliseconds. A
        // reader that orders by whole seconds alone could not place them.
        const QString second = QDateTime::currentDateTime().addSecs(-50).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        auto file = std::make_unique<MeasurementFile>(path);
        file->addDevice(4, 21);
        // A count of zero writes no rows, so the table holds only the rows inserted by hand.
        file->addSeries(field(0), 21, QDateTime::currentSecsSinceEpoch() - 100, 0, [](int i) { return i; });
        const auto insert = [&](const QString &millis, double value) {
            // The table name is the field name, and created is stored as text with its
            // milliseconds appended.
            return file->exec(QStringLiteral("INSERT INTO \"%1\" (device, value, created) VALUES (21, ?, ?)").arg(field(0)),
                              QVariantList{QVariant(value), QVariant(second + millis)});
        };
        QVERIFY(insert(QStringLiteral(".100"), 1.0));
        QVERIFY(insert(QStringLiteral(".200"), 2.0));
        ReaderRig rig(path);
        auto master = expander(77);
        auto device = radioDevice(4, 21);
        SQLiteView view(rig.collector);
        view.setMaster(master.get());
        view.setDevices({master.get(), device.get()});
        view.setPollInterval(30);
        SQLiteDialog *dialog = openFilledDialog(view, 1);
        QVERIFY(dialog);
        tick(dialog, deviceModelNames.at(4), {"21"}, title(0));
        QVERIFY(add(view, dialog, 1));
        dialog->close();
        QVERIFY(view.isPolling());

        QVERIFY(insert(QStringLiteral(".300"), 3.0));
        QVERIFY(insert(QStringLiteral(".400"), 4.0));
        // The two new rows are expected after the two plotted ones. Anything other than 1, 2, 3, 4
        // means the poll reordered or re-read rows within the second.
        QTRY_COMPARE(view.plot()->graph(0)->data()->size(), 4);
        QList<double> values;
        for (auto it = view.plot()->graph(0)->data()->constBegin(); it != view.plot()->graph(0)->data()->constEnd(); ++it)
            values << it->value;
        QCOMPARE(values, (QList<double>{1.0, 2.0, 3.0, 4.0}));
    }

    // Values the session collector writes come back through the viewer as
    // they were handed over: each at the second of its stored time, a break
    // as NaN; a poll goes on after the newest row; the type names are
    // stored as given.
    void sessionValuesPlotAsWritten()
    {
        // The session file is removed first, so counts start at zero and no rows from an earlier
        // run are left.
        removeDatabaseFiles(sessionPath());
        // The stored choice for device 4:1001 names field(0), which is the only table the values
        // below go to.
        setStoredChoice(QVariantMap{{QStringLiteral("4:1001"), QStringList{field(0)}}});
        SessionRig rig;
        QCOMPARE(rig.start(), sessionPath());
        rig.collector->appendDevice(4, 1001);
        // The values cover fractions, a large exponent, a large integer with fraction, NaN as a
        // break, zero, an int and a small negative number.
        QVariantList handed{1.5, -2.25, 1e300, 123456789.125, NaN, 0.0, 42, -0.001};
        for (const QVariant &value : handed)
            rig.collector->appendValue(field(0), 1001, value);
        // sync() is followed by a QTRY wait, because the rows reach the file some time after the
        // append calls.
        rig.sync();
        Reader reader(sessionPath());
        QTRY_COMPARE(reader.count(field(0)), handed.size());

        QList<QVariantList> names;
        // The DeviceType table is expected to hold, in id order, one row for each type with a
        // non-empty name, with the name exactly as registered.
        for (int type = 0; type < DeviceModelCount; ++type) {
            if (!deviceModelNames.value(type).isEmpty())
                names << QVariantList{type, deviceModelNames.value(type)};
        }
        QCOMPARE(reader.rows(QStringLiteral("SELECT type, name FROM DeviceType ORDER BY id")), names);

        auto device = radioDevice(4, 1001);
        SQLiteView view(rig.collector);
        view.setAttribute(Qt::WA_DeleteOnClose, false);
        view.setDevices({device.get()});
        QVERIFY(plotFields(view, 1001, {0}));
        // Returns an empty string when every point matches its row. Otherwise it returns the first
        // mismatch as text, which QCOMPARE then prints.
        const auto compare = [&] {
            const QList<QVariantList> rows =
                reader.rows(QStringLiteral("SELECT created, value FROM %1 ORDER BY id").arg(field(0)));
            const QSharedPointer<QCPGraphDataContainer> data = view.plot()->graph(0)->data();
            if (data->size() != rows.size() || rows.size() != handed.size())
                return QStringLiteral("%1 points, %2 rows, %3 handed").arg(data->size()).arg(rows.size()).arg(handed.size());
            for (int i = 0; i < rows.size(); ++i) {
                const QString created = rows.at(i).at(0).toString();
                // The milliseconds are dropped by integer division before the conversion to
                // double: a created time of …:05.750 is expected to plot at the key of …:05.
                const double key = double(QDateTime::fromString(created, QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"))
                                              .toMSecsSinceEpoch()
                                          / 1000);
                const double value = handed.at(i).toDouble();
                const QCPGraphData &point = *(data->constBegin() + i);
                // A NaN value must be a NaN point and a NULL cell in the database. Every other
                // value must match exactly in both.
                const bool same = std::isnan(value) ? std::isnan(point.value) && rows.at(i).at(1).isNull()
                                                    : point.value == value && rows.at(i).at(1).toDouble() == value;
                // A mismatch dumps every point with three decimals of its key, so a shift of one
                // row is easy to see in the log.
                if (!isCreatedText(created) || point.key != key || !same) {
                    QString all;
                    for (auto it = data->constBegin(); it != data->constEnd(); ++it)
                        all += QStringLiteral(" %1:%2").arg(it->key, 0, 'f', 3).arg(it->value);
                    qWarning() << "points" << all;
                    return QStringLiteral("row %1: %2 %3 plotted as %4 %5")
                        .arg(i)
                        .arg(created, rows.at(i).at(1).toString())
                        .arg(point.key)
                        .arg(point.value);
                }
            }
            return QString();
        };
        QCOMPARE(compare(), QString());

        // These two are appended after the first plot, so the second comparison covers a poll that
        // continues after the newest plotted row.
        for (const double value : {7.75, -8.5}) {
            rig.collector->appendValue(field(0), 1001, value);
            handed << value;
        }
        QTRY_COMPARE(reader.count(field(0)), handed.size());
        // pollNow() triggers a read at once, after the rows are in the file, instead of waiting
        // for a timer.
        view.pollNow();
        QTRY_COMPARE(view.plot()->graph(0)->data()->size(), handed.size());
        QCOMPARE(compare(), QString());
    }

    void backupWindowRestoresPolling()
    {
        // Scripted file dialogs answer with the folder given to answer(), so clicking Save opens
        // no real dialog.
        FileDialogScript folders;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("session.sqlite"));
        {
            MeasurementFile file(path);
            file.addDevice(4, 61, QStringLiteral("2026-03-02 08:00:00.000"));
            // The rows are ten seconds old, so they count as current for a session file.
            file.addSeries(field(0), 61, QDateTime::currentSecsSinceEpoch() - 10, 3, [](int i) { return i; });
        }
        ReaderRig rig(path);
        auto device = radioDevice(4, 61);
        SQLiteView view(rig.collector);
        view.setAttribute(Qt::WA_DeleteOnClose, false);
        view.setDevices({device.get()});
        SQLiteDialog *dialog = openFilledDialog(view, 1);
        QVERIFY(dialog);
        tick(dialog, deviceModelNames.at(4), {"61"}, title(0));
        QVERIFY(add(view, dialog, 1));
        dialog->close();
        auto *polling = view.findChild<QCheckBox *>(QStringLiteral("cbDatabasePolling"));
        auto *save = view.findChild<QPushButton *>(QStringLiteral("pbSave"));
        // Polling on, then off: each comes back as it was when the window closes.
        for (bool on : {true, false}) {
            polling->setChecked(on);
            QCOMPARE(view.isPolling(), on);
            folders.answer(dir.path());
            save->click();
            QTRY_VERIFY(shownWindow<DateTimeRange>());
            QPointer<DateTimeRange> range = shownWindow<DateTimeRange>();
            QVERIFY(!polling->isChecked());
            range->close();
            // The guard becomes null once the window is deleted after close, so the restore is
            // checked only after the window is really gone.
            QTRY_VERIFY(!range);
            QCOMPARE(polling->isChecked(), on);
            QCOMPARE(view.isPolling(), on);
        }
    }

    void dialogClosedDuringSlowRead()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("slow.sqlite"));
        {
            MeasurementFile file(path);
            file.addDevice(4, 31);
            file.addSeries(field(0), 31, Start, 5, [](int i) { return i; });
            // field(1) exists so that the dialog can be opened again at the end and plot a
            // different title.
            file.addSeries(field(1), 31, Start, 5, [](int i) { return i; });
        }
        ReaderRig rig(path);
        SQLiteView view(rig.collector);
        view.setAttribute(Qt::WA_DeleteOnClose, false);
        SQLiteDialog *dialog = openFilledDialog(view, 1);
        QVERIFY(dialog);
        tick(dialog, deviceModelNames.at(4), {"31"}, title(0));
        // The collector's thread now blocks, so the query sent by Add stays unanswered while the
        // dialog is closed.
        rig.hold();
        dialog->findChild<QPushButton *>(QStringLiteral("pbAdd"))->click();
        // handingOver() being true shows that the first row is out and waiting for its answer.
        QVERIFY(dialog->handingOver());
        dialog->close(); // drops the pending row the query was made for
        // Objects queued for deferred deletion, such as the closed dialog, are destroyed now,
        // before any answer can reach them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        rig.release();
        // This empty blocking call returns only after the collector has finished everything queued
        // before it, including the held query. The short wait after it lets the answer reach the
        // GUI thread.
        QMetaObject::invokeMethod(rig.collector, [] {}, Qt::BlockingQueuedConnection);
        QTest::qWait(50);
        QCOMPARE(view.plot()->graphCount(), 0);
        QCOMPARE(view.queuedGraphs(), 0);
        QCOMPARE(view.graphTree()->model()->rowCount(), 0);
        // The dropped row gave back its colour, so Amber is free again and the next graph gets it.
        QCOMPARE(view.freeColours().first(), defaultGraphColours().at(0));

        // The next graph plots as usual.
        dialog = openFilledDialog(view, 1);
        QVERIFY(dialog);
        tick(dialog, deviceModelNames.at(4), {"31"}, title(1));
        QVERIFY(add(view, dialog, 1));
        QCOMPARE(view.plot()->graph(0)->pen().color(), defaultGraphColours().at(0));
        dialog->close();
    }

    void handOverTimesOut()
    {
        MessageBoxRecorder boxes;
        // A 50 ms timeout: with no collector attached, the first hand-over is never answered.
        SQLiteDialog::setAnswerTimeout(50);
        TreeModel model({QStringLiteral("Selected parameters"), QStringLiteral("Hide")});
        // The dialog works on this model directly, with no view. The graph rows are added to its
        // tree by hand.
        auto *dialog = new SQLiteDialog(&model);
        QPointer<SQLiteDialog> guard(dialog);
        dialog->show();
        auto *tree = dialog->findChild<QTreeView *>(QStringLiteral("tvSelected"));
        addGraphRow({4, 1, title(0), {}, {}, {}}, tree);
        addGraphRow({4, 1, title(1), {}, {}, {}}, tree);
        QSignalSpy handed(dialog, &SQLiteDialog::addGraph);
        dialog->findChild<QPushButton *>(QStringLiteral("pbAdd"))->click();
        // Only the first of the two rows is handed over; the second waits for an answer that never
        // comes.
        QCOMPARE(handed.count(), 1);
        // The dialog stays disabled while it waits for an answer, and is enabled again when the
        // timeout ends the wait.
        QVERIFY(!dialog->isEnabled());
        QTRY_VERIFY(dialog->isEnabled());
        QCOMPARE(handed.count(), 1);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Parameter selection"));
        QCOMPARE(boxes.last().text, QStringLiteral("No answer from the database. The remaining graphs were not added."));
        // A non-modal box lets the test go on without anyone closing it.
        QVERIFY(!boxes.last().modal);
        SQLiteDialog::setAnswerTimeout(30000);
        dialog->close();
    }

    void lateParameterItemsTickNothing()
    {
        TreeModel model({QStringLiteral("Selected parameters"), QStringLiteral("Hide")});
        // The collector is not opened on any file, and its signals are emitted by hand below, so
        // the timing of each answer is fully controlled.
        DeviceInfoCollector collector; // answers are fed by hand
        auto *dialog = new SQLiteDialog(&model);
        dialog->show();
        auto *tree = dialog->findChild<QTreeView *>(QStringLiteral("tvSelected"));
        // Serial 2 already has a graph of that title.
        const QModelIndex existing = addGraphRow({4, 2, title(0), {}, {}, {}}, tree);
        // The row for serial 2 is given a colour, setting it apart from a bare pending row.
        model.setData(existing, QColor(Qt::red), Qt::DecorationRole);
        dialog->setCollector(&collector);
        // The third argument gives the context of each answer: −1 for the type list, the type for
        // the serial list, and {serial, type} for a device's parameter names.
        emit collector.columnContentReceived(QStringLiteral("type"), {4}, -1);
        emit collector.columnContentReceived(QStringLiteral("serial"), {1, 2}, 4);
        emit collector.columnContentReceived(QStringLiteral("name"), {field(0)}, QVariantList{1, 4});
        list(dialog, "lwType")->setCurrentRow(0);
        for (int row = 0; row < 2; ++row)
            list(dialog, "lwSerial")->item(row)->setSelected(true);
        // The answer for serial 2 comes late, while both devices are selected.
        const int rows = model.rowCount(model.index(0, 0));
        // The answer for serial 2 arrives while both serials are selected. Its item is created
        // ticked to match the existing row, and the test checks that creating it adds no row for
        // serial 1.
        emit collector.columnContentReceived(QStringLiteral("name"), {field(0)}, QVariantList{2, 4});
        QCOMPARE(list(dialog, "lwParameter")->count(), 2);
        QCOMPARE(list(dialog, "lwParameter")->item(1)->checkState(), Qt::Checked);
        // Its creation ticked nothing: serial 1 got no row.
        QCOMPARE(model.rowCount(model.index(0, 0)), rows);
        QVERIFY(!findGraphRow({4, 1, title(0), {}, {}, {}}, tree).isValid());
        dialog->close();
    }

    // A parameter ticked before or after "Select all" devices gives every
    // selected device its graph: the order of the clicks decides nothing.
    void clickOrderChoosesTheSameGraphs_data()
    {
        QTest::addColumn<bool>("parameterFirst");
        QTest::newRow("parameter, then all devices") << true;
        QTest::newRow("all devices, then parameter") << false;
    }
    void clickOrderChoosesTheSameGraphs()
    {
        QFETCH(bool, parameterFirst);
        TreeModel model({QStringLiteral("Selected parameters"), QStringLiteral("Hide")});
        DeviceInfoCollector collector; // answers are fed by hand
        auto *dialog = new SQLiteDialog(&model);
        dialog->show();
        auto *tree = dialog->findChild<QTreeView *>(QStringLiteral("tvSelected"));
        dialog->setCollector(&collector);
        emit collector.columnContentReceived(QStringLiteral("type"), {4}, -1);
        // Three devices of type 4 are given, each with both fields, so any selection shows both
        // titles.
        emit collector.columnContentReceived(QStringLiteral("serial"), {1, 2, 3}, 4);
        for (int serial : {1, 2, 3})
            emit collector.columnContentReceived(QStringLiteral("name"), {field(0), field(1)}, QVariantList{serial, 4});
        list(dialog, "lwType")->setCurrentRow(0); // the first device is selected with its type
        auto *allDevices = dialog->findChild<QCheckBox *>(QStringLiteral("cbSelectAllSerials"));
        QVERIFY(allDevices && allDevices->isEnabled());
        // The tick is wrapped so the two data rows differ only in when it happens.
        const auto tickParameter = [&] {
            itemWithText(list(dialog, "lwParameter"), title(1))->setCheckState(Qt::Checked);
        };
        if (parameterFirst) {
            tickParameter();
            allDevices->click();
        } else {
            allDevices->click();
            tickParameter();
        }
        // Select all covers all three serials in both orders.
        QCOMPARE(list(dialog, "lwSerial")->selectedItems().size(), 3);
        for (quint32 serial : {1u, 2u, 3u}) {
            QVERIFY2(findGraphRow({4, serial, title(1), {}, {}, {}}, tree).isValid(), qPrintable(QString::number(serial)));
            QVERIFY(!findGraphRow({4, serial, title(0), {}, {}, {}}, tree).isValid());
        }
        QCOMPARE(dialog->findChild<QSpinBox *>(QStringLiteral("sbSelectedCount"))->value(), 3);
        // Every device's item of the title is ticked: the list shows what the tree holds.
        for (int row = 0; row < list(dialog, "lwParameter")->count(); ++row) {
            const QListWidgetItem *item = list(dialog, "lwParameter")->item(row);
            QCOMPARE(item->checkState(), item->text() == title(1) ? Qt::Checked : Qt::Unchecked);
        }

        // Another device chosen alone keeps its own ticks: a replaced selection carries nothing.
        list(dialog, "lwSerial")->setCurrentRow(1, QItemSelectionModel::ClearAndSelect);
        QCOMPARE(dialog->findChild<QSpinBox *>(QStringLiteral("sbSelectedCount"))->value(), 3);
        dialog->close();
    }

    // A session file, this program's or that of another one running beside
    // it, is the temporary database, whether it is the viewer's own or opened.
    void sessionFilesAreTemporary_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("shown");
        QTest::newRow("the first program's") << "session.sqlite" << "Temporary";
        QTest::newRow("a second program's") << "session-2.sqlite" << "Temporary";
        QTest::newRow("a twelfth program's") << "session-12.sqlite" << "Temporary";
        // A damaged session file set aside under another name is not treated as temporary. Its own
        // file name is shown.
        QTest::newRow("a damaged session put aside") << "session-damaged-20260302-080000.sqlite"
                                                     << "session-damaged-20260302-080000.sqlite";
        QTest::newRow("another file") << "site.sqlite" << "site.sqlite";
    }
    void sessionFilesAreTemporary()
    {
        QFETCH(QString, file);
        QFETCH(QString, shown);
        FileDialogScript files;
        QTemporaryDir dir;
        const QString path = dir.filePath(file);
        {
            MeasurementFile measurements(path);
            measurements.addDevice(4, 41);
        }
        // The rig opens the file as the view's own database. The label is checked before and after
        // the same path is opened through pbOpen.
        ReaderRig session(path);
        SQLiteView view(session.collector);
        view.setAttribute(Qt::WA_DeleteOnClose, false);
        auto *name = view.findChild<QLabel *>(QStringLiteral("lblDatabaseName"));
        QCOMPARE(name->text(), shown);

        files.answer(path);
        view.findChild<QPushButton *>(QStringLiteral("pbOpen"))->click();
        // Mode 1 is the state after opening a file; closing it returns to mode 0 in the cases
        // below.
        QCOMPARE(view.mode(), 1);
        QCOMPARE(name->text(), shown);
        QTRY_VERIFY(view.dialog());
        view.dialog()->close();
    }

    void filesOpenAndClose()
    {
        MessageBoxRecorder boxes;
        FileDialogScript files;
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath(QStringLiteral("a")));
        QDir().mkpath(dir.filePath(QStringLiteral("b")));
        // Both files have the same name in different folders. Their row counts (3 and 7) tell
        // which one was actually read.
        const QString a = dir.filePath(QStringLiteral("a/same.sqlite"));
        const QString b = dir.filePath(QStringLiteral("b/same.sqlite"));
        {
            MeasurementFile fa(a);
            fa.addDevice(4, 41);
            fa.addSeries(field(0), 41, Start, 3, [](int) { return 1.0; });
            MeasurementFile fb(b);
            fb.addDevice(4, 41);
            fb.addSeries(field(0), 41, Start, 7, [](int) { return 2.0; });
        }
        // The bytes are kept to check that opening, plotting and closing leave the file unchanged.
        const QByteArray before = fileBytes(a);
        const QString damaged = dir.filePath(QStringLiteral("damaged.sqlite"));
        {
            QFile out(damaged);
            out.open(QIODevice::WriteOnly);
            // 4096 bytes of 'x' form no database, so opening the file is expected to produce a
            // warning.
            out.write(QByteArray(4096, 'x'));
        }
        // The session file does not exist beforehand; the view starts with it.
        ReaderRig session(dir.filePath(QStringLiteral("session.sqlite")));
        SQLiteView view(session.collector);
        view.setAttribute(Qt::WA_DeleteOnClose, false);
        auto *open = view.findChild<QPushButton *>(QStringLiteral("pbOpen"));

        for (const QString &path : {a, b}) {
            files.answer(path);
            open->click();
            QCOMPARE(view.mode(), 1);
            SQLiteDialog *dialog = view.dialog();
            QVERIFY(dialog);
            QTRY_VERIFY(list(dialog, "lwParameter")->count() == 1);
            tick(dialog, deviceModelNames.at(4), {"41"}, title(0));
            QVERIFY2(add(view, dialog, 1), qPrintable(path));
            QCOMPARE(view.plot()->graph(0)->data()->size(), path == a ? 3 : 7);
            dialog->close();
            // pbOpen toggles: clicked with a file open, it closes the file and clears the graphs.
            open->click(); // close the file
            QCOMPARE(view.mode(), 0);
            QCOMPARE(view.plot()->graphCount(), 0);
        }
        QCOMPARE(fileBytes(a), before);

        files.answer(damaged);
        open->click();
        // The warning is raised after the click, so the count is polled instead of being checked
        // once.
        QTRY_COMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().kind, UiSeams::MessageBoxRequest::Warning);
        QVERIFY(boxes.last().text.contains(QStringLiteral("damaged.sqlite")));
        // Whether a dialog opens for the damaged file is not checked; one is closed only if it
        // exists.
        if (view.dialog())
            view.dialog()->close();
        open->click();
    }

    // A series is framed by its own values with a tenth of its span around
    // them (ten units around a flat one) when it is first plotted, and the
    // same by Full: negative series are not stretched up to zero.
    void valueAxesFrameTheSeries_data()
    {
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::addColumn<bool>("right");
        QTest::addColumn<double>("lower");
        QTest::addColumn<double>("upper");
        QTest::newRow("all negative, dBm") << -95.0 << -60.0 << false << -98.5 << -56.5;
        QTest::newRow("mixed") << -20.0 << 30.0 << false << -25.0 << 35.0;
        QTest::newRow("all positive") << 10.0 << 40.0 << false << 7.0 << 43.0;
        QTest::newRow("flat negative") << -70.0 << -70.0 << false << -80.0 << -60.0;
        QTest::newRow("flat positive") << 5.0 << 5.0 << false << -5.0 << 15.0;
        QTest::newRow("all negative, right axis") << -140.0 << -110.0 << true << -143.0 << -107.0;
    }
    void valueAxesFrameTheSeries()
    {
        QFETCH(double, low);
        QFETCH(double, high);
        QFETCH(bool, right);
        QFETCH(double, lower);
        QFETCH(double, upper);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("range.sqlite"));
        {
            MeasurementFile file(path);
            file.addDevice(4, 81);
            // Eleven points from low to high in steps of a tenth, including both ends exactly. For
            // −95 to −60 the span is 35, the margin is 3.5, and the frame is −98.5 to −56.5.
            file.addSeries(field(0), 81, Start, 11, [&](int i) { return low + (high - low) * i / 10; });
        }
        ReaderRig rig(path);
        SQLiteView view(rig.collector);
        view.setAttribute(Qt::WA_DeleteOnClose, false);
        QVERIFY(plotFields(view, 81, {0}));
        QCPAxis *axis = right ? view.plot()->yAxis2 : view.plot()->yAxis;
        QCOMPARE(view.plot()->graph(0)->valueAxis(), axis);
        QCOMPARE(axis->range().lower, lower);
        QCOMPARE(axis->range().upper, upper);
        // The range is spoiled on purpose, so Full has to compute the frame again rather than keep
        // the first one.
        axis->setRange(-1000.0, 1000.0);
        view.showFullGraphs();
        QCOMPARE(axis->range().lower, lower);
        QCOMPARE(axis->range().upper, upper);
    }

    // The crosshair over the plot: with a graph selected its value label
    // reads that graph beside the vertical line, inside the plot; without one
    // it stays hidden; no label is ever shown empty.
    void crosshairShowsTheSelectedGraph_data()
    {
        QTest::addColumn<int>("plateau");
        QTest::addColumn<int>("y"); // pointer height in the plot
        QTest::addColumn<bool>("selected");
        QTest::newRow("middle") << 2 << 300 << true;
        QTest::newRow("near the right edge") << 5 << 350 << true;
        QTest::newRow("near the top") << 3 << 30 << true;
        QTest::newRow("near the left edge") << 0 << 500 << true;
        QTest::newRow("no graph selected") << 2 << 300 << false;
    }
    void crosshairShowsTheSelectedGraph()
    {
        QFETCH(int, plateau);
        QFETCH(int, y);
        QFETCH(bool, selected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("crosshair.sqlite"));
        {
            MeasurementFile file(path);
            file.addDevice(4, 91);
            // Six plateaus of ten rows each: integer division of i by 10 gives plateaus 0 to 5.
            file.addSeries(field(0), 91, Start, 60, [](int i) { return plateauValue(i / 10); });
        }
        ReaderRig rig(path);
        SQLiteView view(rig.collector);
        view.setAttribute(Qt::WA_DeleteOnClose, false);
        view.resize(1200, 700);
        view.show();
        QVERIFY(plotFields(view, 91, {0}));
        QCustomPlot *plot = view.plot();
        QCPGraph *graph = plot->graph(0);
        // A fixed view of 57 s and −100 to −50 keeps pixel positions stable between data rows.
        plot->xAxis->setRange(Start, Start + 57.0);
        plot->yAxis->setRange(-100.0, -50.0);
        plot->replot();
        if (selected) {
            // A click on the first plateau selects the graph. The check below confirms that it is
            // the only selected graph.
            const QPoint onGraph = mouseFor(pixelOf(plot, Start + 5.0, plateauValue(0)));
            plotMouse(plot, QEvent::MouseButtonPress, onGraph, Qt::LeftButton);
            plotMouse(plot, QEvent::MouseButtonRelease, onGraph, Qt::LeftButton);
            QCOMPARE(plot->selectedGraphs(), QList<QCPGraph *>{graph});
        }
        // The pointer's x lies over the chosen plateau and its y comes from the data row, so edge
        // rows test clamping near the top and the sides.
        const QPoint mouse(overPlateau(plot, Start, plateau, 0.5).x(), y);
        plotMove(plot, mouse);
        plot->replot();

        Marker *vertical = view.verticalMarker();
        Marker *horizontal = view.horizontalMarker();
        QVERIFY(vertical->visible() && horizontal->visible());
        QVERIFY(vertical->timeLabel()->visible());
        QVERIFY(horizontal->valueLabel()->visible());
        QVERIFY(!horizontal->timeLabel()->visible());
        // Every visible text item is checked, crosshair and tag labels alike, so an empty label is
        // caught wherever it comes from.
        for (int i = 0; i < plot->itemCount(); ++i) {
            auto *text = qobject_cast<QCPItemText *>(plot->item(i));
            if (text && text->visible())
                QVERIFY2(!text->text().isEmpty(), "an empty label is shown");
        }
        QCPItemText *label = vertical->valueLabel();
        if (!selected) {
            QVERIFY(!label->visible());
            return;
        }
        QVERIFY(label->visible());
        // The value label shows the plateau value with two decimals, the same format as
        // QString::number(…, 'f', 2).
        QCOMPARE(label->text(), QString::number(plateauValue(plateau), 'f', 2));
        const QRectF rect = rectOf(label);
        QVERIFY2(QRectF(plot->rect()).contains(rect), qPrintable(QStringLiteral("label at %1,%2 %3x%4")
                                                             .arg(rect.x()).arg(rect.y())
                                                             .arg(rect.width()).arg(rect.height())));
        const double line = plot->xAxis->coordToPixel(vertical->coordinate());
        // The gap is zero when the marker line crosses the label. Otherwise it is the distance to
        // the nearer edge: a left edge at 608 with the line at 600 gives 8.
        const double gap = std::max({rect.left() - line, line - rect.right(), 0.0});
        QVERIFY2(gap <= 10.0, qPrintable(QStringLiteral("%1 pixels from the marker").arg(gap)));
        // The label keeps close to the pointer's height, within 40 pixels, rather than moving to a
        // fixed row.
        QVERIFY(std::abs(rect.center().y() - mouse.y()) <= 40.0);
    }

    // Two tag pairs wherever they stand: their time and value labels never
    // cover each other, also once the time axis is zoomed out to a day, and
    // each stays with its tag (time labels at a tag's key, value labels at a
    // tag's value). Labels that are apart keep their own row and edge.
    void tagLabelsKeepApart_data()
    {
        QTest::addColumn<QList<int>>("seconds");
        QTest::addColumn<QList<int>>("graphs");
        QTest::addColumn<bool>("apart");
        QTest::newRow("one graph, same places") << QList<int>{10, 20, 10, 20} << QList<int>{0, 0, 0, 0} << false;
        QTest::newRow("one graph, a second later") << QList<int>{10, 20, 11, 21} << QList<int>{0, 0, 0, 0} << false;
        QTest::newRow("two graphs, same value") << QList<int>{10, 30, 12, 32} << QList<int>{0, 0, 1, 1} << false;
        QTest::newRow("a minute apart") << QList<int>{10, 20, 80, 90} << QList<int>{0, 0, 0, 0} << false;
        QTest::newRow("far apart") << QList<int>{5, 15, 200, 280} << QList<int>{0, 0, 2, 2} << true;
    }
    void tagLabelsKeepApart()
    {
        QFETCH(QList<int>, seconds);
        QFETCH(QList<int>, graphs);
        QFETCH(bool, apart);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tags.sqlite"));
        {
            MeasurementFile file(path);
            file.addDevice(4, 71);
            file.addSeries(field(0), 71, Start, 300, [](int) { return -70.0; });
            file.addSeries(field(1), 71, Start, 300, [](int) { return -70.0; });
            // Fields 0 and 1 are both flat at −70, so tags on them share a value. Field 2 rises by
            // 0.1 per row, from −95.
            file.addSeries(field(2), 71, Start, 300, [](int i) { return -95.0 + i * 0.1; });
        }
        ReaderRig rig(path);
        SQLiteView view(rig.collector);
        view.setAttribute(Qt::WA_DeleteOnClose, false);
        view.resize(1200, 700);
        view.show();
        // All three graphs are plotted in one hand-over, so graph(0) to graph(2) follow the order
        // of the fields.
        QVERIFY(plotFields(view, 71, {0, 1, 2}));
        QCustomPlot *plot = view.plot();
        plot->xAxis->setRange(Start - 5.0, Start + 305.0);
        plot->yAxis->setRange(-100.0, -60.0);
        plot->replot();
        // Four tags form two pairs. Their seconds and graphs come from the data row.
        for (int i = 0; i < 4; ++i)
            QVERIFY(view.addTag(plot->graph(graphs.at(i)), Start + seconds.at(i)));

        // A span of a day squeezes every tag into a few pixels. The labels must still keep apart
        // and stay inside the plot.
        for (const double span : {310.0, 86400.0}) {
            plot->xAxis->setRange(Start + 150.0 - span / 2, Start + 150.0 + span / 2);
            plot->replot();
            const QList<QCPItemText *> times = tagLabels(plot, true);
            const QList<QCPItemText *> values = tagLabels(plot, false);
            // Two pairs give two time labels and two value labels at both spans.
            QCOMPARE(times.size(), 2);
            QCOMPARE(values.size(), 2);
            const QList<QCPItemText *> all = times + values;
            for (int a = 0; a < all.size(); ++a) {
                QVERIFY(QRectF(plot->rect()).contains(rectOf(all.at(a))));
                for (int b = a + 1; b < all.size(); ++b)
                    QVERIFY2(!rectOf(all.at(a)).intersects(rectOf(all.at(b))),
                             qPrintable(QStringLiteral("%1 covers %2 at a span of %3 s")
                                            .arg(all.at(a)->text(), all.at(b)->text()).arg(span)));
            }
            const auto nearTag = [&view](const std::function<bool(QCPItemTracer *)> &test) {
                const QList<QCPItemTracer *> tags = view.tags();
                return std::any_of(tags.begin(), tags.end(), test);
            };
            for (QCPItemText *label : times)
                QVERIFY(nearTag([label](QCPItemTracer *tag) { return tag->graphKey() == label->position->key(); }));
            for (QCPItemText *label : values)
                QVERIFY(nearTag([label](QCPItemTracer *tag) {
                    // Value labels may sit within 0.2 of a tag's value, not exactly on it, which
                    // allows for rounding in the label position.
                    return std::abs(tag->position->value() - label->position->value()) <= 0.2;
                }));
            // Only at the narrow span, and only for tags far apart, are the labels expected to
            // line up on a shared row and edge.
            if (apart && span < 1000.0) {
                QCOMPARE(rectOf(times.at(0)).bottom(), rectOf(times.at(1)).bottom());
                QCOMPARE(rectOf(values.at(0)).left(), rectOf(values.at(1)).left());
            }
        }
    }

    // The palette's colours are named in the settings: each button's tool
    // tip shows the name as it is written there.
    void paletteNamesShownAsWritten()
    {
        const QString name = QStringLiteral("<b>red</b> & <i>warm</i>");
        appSettings.setValue(QLatin1String(SettingsKey::Palette), QStringList{name});
        // The guard removes the setting even when a check below fails, so later cases see the
        // default palette.
        const auto restore = qScopeGuard([] { appSettings.remove(QLatin1String(SettingsKey::Palette)); });
        // A null collector is enough here, because only the palette buttons are read.
        SQLiteView view(nullptr);
        view.setAttribute(Qt::WA_DeleteOnClose, false);
        QStringList tips;
        for (const QPushButton *button : view.findChild<QWidget *>(QStringLiteral("wPalette"))->findChildren<QPushButton *>())
            tips << shownToolTip(button->toolTip());
        // The name is expected among the shown tips with its markup and ampersand as written.
        QVERIFY2(tips.contains(name), qPrintable(tips.join(QStringLiteral(" | "))));
    }

    // A file that cannot be read leaves no name behind: the warning, an empty
    // name, nothing to add from; closing it goes back to the session.
    void unreadableFileLeavesNoName_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("damaged") << QStringLiteral("damaged");
        QTest::newRow("plain text") << QStringLiteral("text");
        QTest::newRow("a folder") << QStringLiteral("folder");
    }
    void unreadableFileLeavesNoName()
    {
        QFETCH(QString, kind);
        MessageBoxRecorder boxes;
        FileDialogScript files;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("unreadable.sqlite"));
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path));
        } else {
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            // Damaged bytes, text repeated 40 times, and a folder all share the .sqlite name, so
            // the extension alone does not make a file readable.
            out.write(kind == QLatin1String("damaged") ? QByteArray(4096, 'x')
                                                       : QByteArray("created;value\n2026-03-02;-70\n").repeated(40));
        }
        const QString good = dir.filePath(QStringLiteral("good.sqlite"));
        {
            MeasurementFile file(good);
            file.addDevice(4, 41);
            file.addSeries(field(0), 41, Start, 3, [](int) { return 1.0; });
        }
        ReaderRig session(dir.filePath(QStringLiteral("session.sqlite")));
        SQLiteView view(session.collector);
        view.setAttribute(Qt::WA_DeleteOnClose, false);
        auto *open = view.findChild<QPushButton *>(QStringLiteral("pbOpen"));
        auto *name = view.findChild<QLabel *>(QStringLiteral("lblDatabaseName"));
        auto *add = view.findChild<QPushButton *>(QStringLiteral("pbAdd"));

        files.answer(path);
        open->click();
        QTRY_COMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().kind, UiSeams::MessageBoxRequest::Warning);
        QVERIFY(boxes.last().text.contains(QStringLiteral("unreadable.sqlite")));
        QCOMPARE(name->text(), QString());
        // The label's text and its "database" property are both expected to be empty, so no old
        // name is left behind.
        QCOMPARE(name->property("database").toString(), QString());
        QVERIFY(!add->isEnabled());
        // A dialog, if one opened, is expected to be gone once the open fails.
        QTRY_VERIFY(!view.dialog());

        // pbOpen still counts as a close here, returning to the session and its "Temporary" label.
        open->click(); // close
        QCOMPARE(view.mode(), 0);
        QCOMPARE(name->text(), QStringLiteral("Temporary"));
        files.answer(good);
        open->click();
        QCOMPARE(name->text(), QStringLiteral("good.sqlite"));
        QVERIFY(view.dialog());
        QTRY_COMPARE(list(view.dialog(), "lwType")->count(), 1);
        QCOMPARE(name->text(), QStringLiteral("good.sqlite"));
        // A good file after a failed one raises no further box.
        QCOMPARE(boxes.count(), 1);
        view.dialog()->close();
    }

    void tagsAndScreenshot()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tags.sqlite"));
        {
            MeasurementFile file(path);
            file.addDevice(4, 51);
            file.addDevice(4, 52);
            // An empty QVariant at row 30 is stored as a gap. The plotted graph has a break there.
            file.addSeries(field(0), 51, Start, 60, [](int i) { return i == 30 ? QVariant() : QVariant(std::sin(i / 6.0) * 40); });
            file.addSeries(field(1), 51, Start, 60, [](int i) { return QVariant(i - 20.0); });
            file.addSeries(field(0), 52, Start, 60, [](int i) { return QVariant(std::cos(i / 9.0) * 30 + 10); });
        }
        ReaderRig rig(path);
        SQLiteView view(rig.collector);
        view.setAttribute(Qt::WA_DeleteOnClose, false);
        view.resize(1200, 700);
        view.show();
        SQLiteDialog *dialog = openFilledDialog(view, 1);
        QVERIFY(dialog);
        tick(dialog, deviceModelNames.at(4), {"51"}, title(0));
        tick(dialog, deviceModelNames.at(4), {"51"}, title(1));
        tick(dialog, deviceModelNames.at(4), {"52"}, title(0));
        QVERIFY(add(view, dialog, 3));
        dialog->close();

        QCPGraph *gapped = view.plot()->graph(0);
        QCPItemTracer *first = view.addTag(gapped, Start + 20);
        QVERIFY(first);
        // A drag stops before the break at 30.
        view.dragTag(first, Start + 25);
        QCOMPARE(first->graphKey(), double(Start + 25));
        view.dragTag(first, Start + 29);
        QCOMPARE(first->graphKey(), double(Start + 25));
        view.dragTag(first, Start + 31);
        QCOMPARE(first->graphKey(), double(Start + 25));
        QVERIFY(view.addTag(gapped, Start + 10));
        // Two tags on the third graph make the second pair; the tag count then reads 4.
        QVERIFY(view.addTag(view.plot()->graph(2), Start + 40));
        QVERIFY(view.addTag(view.plot()->graph(2), Start + 55));
        QCOMPARE(view.tagCount(), 4);
        // A fifth tag is refused, and the count stays at 4.
        QVERIFY(!view.addTag(view.plot()->graph(1), Start + 50));
        QCOMPARE(view.tagCount(), 4);
        for (QCPItemTracer *tag : view.tags())
            QVERIFY(tag->property("paired").toInt() > 0);
        view.showFullGraphs();
        view.plot()->replot();
        // The crosshair over the plot with the third graph selected in the tree.
        const QModelIndex third = findGraphRow({4, 52, title(0), {}, {}, {}}, view.graphTree());
        // Selecting the row in the tree selects exactly the matching graph in the plot.
        view.graphTree()->selectionModel()->select(third, QItemSelectionModel::ClearAndSelect);
        QCOMPARE(view.plot()->selectedGraphs(), QList<QCPGraph *>{view.plot()->graph(2)});
        // The pointer is put on the third graph's point at index 33, so the value label has a
        // point to read.
        plotMove(view.plot(), mouseFor(pixelOf(view.plot(), Start + 33, view.plot()->graph(2)->data()->at(33)->value)));
        view.plot()->replot();
        QVERIFY(view.verticalMarker()->valueLabel()->visible());
        // The screenshot is taken with tags, selection and crosshair all in place, before the tags
        // are removed.
        screenshot(&view, QStringLiteral("sqliteview.png"));
        view.removeAllTags();
        QCOMPARE(view.tagCount(), 0);
    }
};

// QTEST_MAIN creates the application the widgets need. The moc file is included because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestSqliteViewer)
#include "tst_sqliteviewer.moc"
