// The selection and summary windows of what is stored, and the delegate that
// paints their trees, offscreen with real device items.

#include "appglobals.h"
#include "deviceinfocollector.h"
#include "measurementfixture.h"
#include "measurementslogging.h"
#include "measurementstotal.h"
#include "measurementwindows.h"
#include "screenshot.h"
#include "settings.h"
#include "styleditemdelegate.h"
#include "testsupport.h"
#include "treemodel.h"

#include <QCheckBox>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTreeView>
#include <QtTest>


namespace {

// Searches only the first column of the parent's rows and returns an invalid index when nothing
// matches. Passing that invalid index on as a parent makes the next lookup search the top level
// instead.
QModelIndex childByText(const QAbstractItemModel *model, const QModelIndex &parent, const QString &text)
{
    for (int row = 0; row < model->rowCount(parent); ++row) {
        if (model->index(row, 0, parent).data().toString() == text)
            return model->index(row, 0, parent);
    }
    return QModelIndex();
}

// Columns of the image that hold something other than white.
int firstInkColumn(const QImage &image, int from, int to)
{
    // The scan runs column by column from from up to to, exclusive; the first column with any
    // non-white pixel wins, and -1 means every column checked was white.
    for (int x = from; x < to; ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (image.pixelColor(x, y) != QColor(Qt::white))
                return x;
        }
    }
    return -1;
}

} // namespace

// Drives the storing-selection window, its summary window and the row delegate offscreen, with
// device items made by the fixture. It checks what is painted, what is listed, and what is emitted
// and saved.
class TestMeasurementWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        initTestResources();
        registerDeviceModelNames();
        // The spies below record StoringMap arguments, and value<StoringMap>() reads them back;
        // both need the type registered.
        qRegisterMetaType<StoringMap>("StoringMap");
    }
    // Each test starts without a stored choice, so a map saved by one test cannot check boxes in
    // the next.
    void init() { appSettings.remove(QLatin1String(SettingsKey::SQLiteStoringMap)); }

    // Each row gives a row kind (or none) and the expected result: whether a check box is drawn,
    // whether a decoration square is drawn, and the x where text starts.
    void delegatePaintsEachRowKind_data()
    {
        QTest::addColumn<QVariant>("kind");
        QTest::addColumn<bool>("checkBox");
        QTest::addColumn<bool>("square");
        QTest::addColumn<int>("textLeft");
        // With no kind, the delegate paints like kind 0: no check box, the square at 18 pixels,
        // and text at 3.
        QTest::newRow("no kind") << QVariant() << false << true << 3;
        QTest::newRow("0 plain") << QVariant(0) << false << true << 3;
        QTest::newRow("1 parent") << QVariant(1) << true << true << 40;
        QTest::newRow("2 graph") << QVariant(2) << true << true << 40;
        // Kind 3 keeps the check box but draws no square, so its text moves in from 40 to 18.
        QTest::newRow("3 check box only") << QVariant(3) << true << false << 18;
    }
    void delegatePaintsEachRowKind()
    {
        QFETCH(QVariant, kind);
        QFETCH(bool, checkBox);
        QFETCH(bool, square);
        QFETCH(int, textLeft);
        QTreeView view;
        QStandardItemModel model;
        view.setModel(&model);
        StyledItemDelegate delegate(&view);
        auto *item = new QStandardItem;
        model.appendRow(item);
        if (kind.isValid())
            item->setData(kind, StyledItemDelegate::RowKindRole);
        // Every row is checked, so whether a box appears depends only on the kind.
        item->setData(int(Qt::Checked), Qt::CheckStateRole);
        const QModelIndex index = model.index(0, 0);

        auto paint = [&](const QVariant &decoration, const QString &text) {
            model.setData(index, decoration, Qt::DecorationRole);
            model.setData(index, text, Qt::DisplayRole);
            // The canvas starts pure white, because firstInkColumn counts any other colour as ink.
            QImage image(200, 20, QImage::Format_ARGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            QStyleOptionViewItem option;
            // initFrom takes the palette and font from the view; the state is only Enabled, so no
            // selection or focus background adds ink.
            option.initFrom(&view);
            option.rect = image.rect();
            option.state = QStyle::State_Enabled;
            delegate.paint(&painter, option, index);
            painter.end();
            return image;
        };

        // Nothing but the check box.
        const QImage bare = paint(QVariant(), QString());
        // Columns 0 to 16 hold the check box; with no decoration and no text, nothing may be
        // painted from 17 on.
        QCOMPARE(firstInkColumn(bare, 0, 17) != -1, checkBox);
        QCOMPARE(firstInkColumn(bare, 17, 200), -1);

        // A colour decoration is a filled square at 18 pixels; an icon the same place.
        QImage coloured = paint(QColor(255, 0, 0), QString());
        // Point (26, 10) lies inside a square that starts at x 18, at mid-height of the 20-pixel
        // row.
        QCOMPARE(coloured.pixelColor(26, 10) == QColor(255, 0, 0), square);
        QPixmap pixmap(16, 16);
        pixmap.fill(QColor(0, 0, 255));
        QImage icon = paint(QIcon(pixmap), QString());
        QCOMPARE(icon.pixelColor(26, 10) == QColor(0, 0, 255), square);

        // Where the text starts (a few pixels of bearing allowed).
        const QImage text = paint(QVariant(), QStringLiteral("WWWW"));
        // When there is a check box, the search starts at 17, so the box's own ink is not taken
        // for text.
        const int left = firstInkColumn(text, checkBox ? 17 : 0, 200);
        // For example, with textLeft 40, a first ink column from 40 to 43 passes, which allows for
        // the glyph's side bearing.
        QVERIFY2(left >= textLeft && left <= textLeft + 3, qPrintable(QString::number(left)));
    }

    void summaryListsModelsInNameOrder()
    {
        auto longSerial = radioDevice(4, 12345678);
        auto shortSerial = radioDevice(3, 1234);
        auto master = expander(4242);
        // mid(0, 2) returns fewer keys when a device has fewer fields, hence the size check below.
        const QStringList keys = longSerial->fieldNames().mid(0, 2);
        const QStringList masterKeys = master->fieldNames().mid(0, 1);
        QVERIFY(keys.size() == 2 && masterKeys.size() == 1);
        StoringMap map;
        map.insert(longSerial.get(), keys);
        // A device with an empty field list is still listed, with nothing after its serial.
        map.insert(shortSerial.get(), {});
        map.insert(master.get(), masterKeys);

        // The order of model names 3, 1, 4 follows the names, not the model numbers. The short
        // serials are followed by tab, colon, tab; the eight-digit serial by colon, tab. Titles
        // are joined with a comma, and each model ends with a blank line.
        const QString expected = deviceModelNames.at(3) + QStringLiteral("\n1234\t:\t\n\n") + deviceModelNames.at(1)
                                 + QStringLiteral("\n4242\t:\t") + master->parameterTitle(masterKeys.at(0))
                                 + QStringLiteral("\n\n") + deviceModelNames.at(4) + QStringLiteral("\n12345678:\t")
                                 + longSerial->parameterTitle(keys.at(0)) + QStringLiteral(", ")
                                 + longSerial->parameterTitle(keys.at(1)) + QStringLiteral("\n\n");
        // The expander is passed as the second argument, and its own model group appears in the
        // order of its name.
        QCOMPARE(MeasurementsTotal::summaryText(map, master.get()), expected);
    }

    void selectionWindowFlows()
    {
        MessageBoxRecorder boxes;
        auto master = expander(4242);
        auto first = radioDevice(4, 1001);
        auto second = radioDevice(4, 1002);
        auto other = radioDevice(3, 7);
        const QStringList all = first->fieldNames();
        QVERIFY(all.size() >= 3);
        // Stored keys take the form type:serial. Device 1001 has all of its fields and device 1002
        // one of them, which the tree shows as checked and partly checked.
        appSettings.setValue(QLatin1String(SettingsKey::SQLiteStoringMap),
                             QVariantMap{{QStringLiteral("4:1001"), all},
                                         {QStringLiteral("4:1002"), QStringList{all.at(1)}}});

        DeviceInfoCollector collector;
        // The device model's list, expander included.
        MeasurementWindows::openLogging(&collector, {master.get(), first.get(), second.get(), other.get()}, nullptr);
        QPointer<MeasurementsLogging> window = shownWindow<MeasurementsLogging>();
        QVERIFY(window);
        auto *tree = window->findChild<QTreeView *>(QStringLiteral("tvDevices"));
        auto *parameters = window->findChild<QTreeView *>(QStringLiteral("tvParameters"));
        auto *store = window->findChild<QPushButton *>(QStringLiteral("pbStore"));
        QAbstractItemModel *model = tree->model();
        QSignalSpy chosen(window.data(), &MeasurementsLogging::setStoringMap);
        QSignalSpy reset(window.data(), &MeasurementsLogging::resetStoringMap);

        // The expander once, then the devices by model.
        QCOMPARE(model->rowCount(), 3);
        const QModelIndex masterType = childByText(model, QModelIndex(), deviceModelNames.at(1));
        QCOMPARE(model->rowCount(masterType), 1);
        // Serials are shown padded with zeros to ten digits.
        QCOMPARE(model->index(0, 0, masterType).data().toString(), QStringLiteral("0000004242"));
        QCOMPARE(childByText(model, childByText(model, QModelIndex(), deviceModelNames.at(3)), QStringLiteral("0000000007")).isValid(), true);
        const QModelIndex type4 = childByText(model, QModelIndex(), deviceModelNames.at(4));
        const QModelIndex node1 = childByText(model, type4, QStringLiteral("0000001001"));
        const QModelIndex node2 = childByText(model, type4, QStringLiteral("0000001002"));
        // The stored choice: all of one device's fields, one of the other's.
        QCOMPARE(node1.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(node2.data(Qt::CheckStateRole).toInt(), int(Qt::PartiallyChecked));
        // Store stays disabled until the loaded choice is changed.
        QVERIFY(!store->isEnabled());
        window->resize(700, 500);
        screenshot(window, QStringLiteral("measurementslogging.png"));

        // A type node selects its devices and shows the first one's parameters.
        tree->selectionModel()->select(type4, QItemSelectionModel::ClearAndSelect);
        QVERIFY(tree->selectionModel()->isSelected(node1));
        QVERIFY(tree->selectionModel()->isSelected(node2));
        // The parameter list shows the first selected device, one row per field, with its serial
        // in column 1.
        QCOMPARE(parameters->model()->rowCount(), all.size());
        QCOMPARE(parameters->model()->index(0, 1).data().toString(), QStringLiteral("0000001001"));

        // A tick on the first device's parameter goes to the second's too.
        const QModelIndex firstRow = parameters->model()->index(0, 0);
        // Unchecking and then checking again makes a real change, even though the row was already
        // checked by the stored choice.
        parameters->model()->setData(firstRow, int(Qt::Unchecked), Qt::CheckStateRole);
        parameters->model()->setData(firstRow, int(Qt::Checked), Qt::CheckStateRole);
        // Selecting the second device shows that the tick was copied to its matching parameter.
        tree->selectionModel()->select(node2, QItemSelectionModel::ClearAndSelect);
        QCOMPARE(parameters->model()->index(0, 1).data().toString(), QStringLiteral("0000001002"));
        QCOMPARE(parameters->model()->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QVERIFY(store->isEnabled());

        // Closing with unsaved changes asks; No keeps the window.
        boxes.answer(QMessageBox::No);
        // close() returns false because the window ignored the close event after the No.
        QVERIFY(!window->close());
        QCOMPARE(boxes.last().kind, UiSeams::MessageBoxRequest::Question);
        // Enter and Escape keep the changes too.
        QCOMPARE(boxes.last().defaultButton, QMessageBox::No);
        QCOMPARE(boxes.last().escapeButton, QMessageBox::No);
        QVERIFY(window && window->isVisible());

        // Store: the summary; Cancel, its frame's close and its deletion store nothing.
        store->click();
        QPointer<MeasurementsTotal> total = shownWindow<MeasurementsTotal>();
        QVERIFY(total);
        total->findChild<QPushButton *>(QStringLiteral("pbCancel"))->click();
        // Cancel only hides the summary; showing it again and closing its frame must not count as
        // OK either.
        QVERIFY(!total->isVisible());
        total->show();
        QVERIFY(!total->close());
        QVERIFY(!total->isVisible());
        delete total;
        // Deferred deletions are flushed so any deleteLater queued by the summary has run before
        // the spy count is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(chosen.count(), 0);
        QVERIFY(window);

        // OK emits the choice once and closes both windows.
        store->setEnabled(true);
        store->click();
        total = shownWindow<MeasurementsTotal>();
        QVERIFY(total);
        total->findChild<QPushButton *>(QStringLiteral("pbOk"))->click();
        // Flushing deferred deletions lets both windows delete themselves, which clears the two
        // QPointers checked below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(chosen.count(), 1);
        // first() is the first emission, and its first() is the signal's only argument.
        const StoringMap map = chosen.first().first().value<StoringMap>();
        QCOMPARE(map.size(), 2);
        QCOMPARE(map.value(first.get()), all);
        // The second device had one field stored; the tick copied from the first device adds the
        // first field to it.
        QVERIFY(map.value(second.get()).contains(all.at(0)));
        QVERIFY(!window);
        QVERIFY(!total);
        QCOMPARE(reset.count(), 0);
        // The collector took it as the stored choice.
        QCOMPARE(appSettings.value(QLatin1String(SettingsKey::SQLiteStoringMap)).toMap().value(QStringLiteral("4:1001")).toStringList(), all);
    }

    void uncheckAllStopsStoring()
    {
        MessageBoxRecorder boxes;
        auto first = radioDevice(4, 1001);
        appSettings.setValue(QLatin1String(SettingsKey::SQLiteStoringMap),
                             QVariantMap{{QStringLiteral("4:1001"), first->fieldNames()}});
        // Built by hand in the order initMap, connectSignals, show, so the spies attached next see
        // nothing from loading the stored choice.
        auto *window = new MeasurementsLogging({first.get()}, nullptr);
        QPointer<MeasurementsLogging> guard(window);
        window->initMap(appSettings.value(QLatin1String(SettingsKey::SQLiteStoringMap)).toMap());
        window->connectSignals();
        window->show();
        QSignalSpy chosen(window, &MeasurementsLogging::setStoringMap);
        QSignalSpy reset(window, &MeasurementsLogging::resetStoringMap);
        // Clearing every tick asks to stop storing altogether: resetStoringMap is emitted once, no
        // map is emitted, and one information box is shown.
        window->findChild<QPushButton *>(QStringLiteral("pbUncheck"))->click();
        QCOMPARE(reset.count(), 1);
        QCOMPARE(chosen.count(), 0);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Start measurements storing"));
        QVERIFY(!window->findChild<QPushButton *>(QStringLiteral("pbStore"))->isEnabled());
        // Nothing unsaved: it closes without asking.
        QVERIFY(window->close());
        QCOMPARE(boxes.count(), 1);
    }

    void goneDeviceLeavesTheChoice()
    {
        auto first = radioDevice(4, 1001);
        auto second = radioDevice(4, 1002);
        auto *window = new MeasurementsLogging({first.get(), second.get()}, nullptr);
        QPointer<MeasurementsLogging> guard(window);
        // An empty map leaves every box unchecked to start with.
        window->initMap(QVariantMap());
        window->connectSignals();
        window->show();
        QSignalSpy chosen(window, &MeasurementsLogging::setStoringMap);
        auto *tree = window->findChild<QTreeView *>(QStringLiteral("tvDevices"));
        // Both devices share model type 4, so they sit under the single top-level row.
        const QModelIndex type4 = tree->model()->index(0, 0);
        // Checking each device row directly marks all of that device's fields.
        for (int row = 0; row < 2; ++row)
            tree->model()->setData(tree->model()->index(row, 0, type4), int(Qt::Checked), Qt::CheckStateRole);
        second.reset(); // removed while the window is open
        window->findChild<QPushButton *>(QStringLiteral("pbStore"))->click();
        auto *total = shownWindow<MeasurementsTotal>();
        QVERIFY(total);
        total->findChild<QPushButton *>(QStringLiteral("pbOk"))->click();
        QCOMPARE(chosen.count(), 1);
        const StoringMap map = chosen.first().first().value<StoringMap>();
        // Only the surviving device is in the emitted map; the deleted one is left out rather than
        // passed on.
        QCOMPARE(map.keys(), QList<DeviceItem *>{first.get()});
        // The windows' deferred deletions run here, while first still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

QTEST_MAIN(TestMeasurementWindows)
#include "tst_measurementwindows.moc"
