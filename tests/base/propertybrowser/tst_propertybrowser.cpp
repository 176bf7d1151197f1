// The tree browser with real editors, offscreen: user edits through the
// editors, rows that follow run-time changes, read-only rows, and properties
// and factories that go away while shown.
#include "itemtexts.h"
#include "qteditorfactory.h"
#include "qttreepropertybrowser.h"
#include "resources.h"
#include "testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTreeWidgetItemIterator>
#include <QTreeWidget>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Row background colours. backgroundColourPerRow reads them back from grabbed pixels and compares
// them exactly, so each must differ from the others and from the colours the tree paints by
// itself.
const QColor AlarmColor(255, 180, 180);
const QColor FaultColor(255, 234, 173);
const QColor EditableColor(196, 196, 255);

// A device-like tree with a property of every kind, shown in a browser whose
// editable managers have their factories.
struct Fixture
{
    // Factories are attached before any property is added, so rows of enums, ints, doubles and
    // bools are editable from the start. strings, groups, readOnlyEnums and readOnlyBools never
    // get a factory, and that alone is what makes their rows read-only in the tests below.
    Fixture()
    {
        browser.resize(420, 460);
        browser.setFactoryForManager(&enums, &enumFactory);
        browser.setFactoryForManager(&ints, &spinFactory);
        browser.setFactoryForManager(&doubles, &doubleFactory);
        browser.setFactoryForManager(&bools, &checkFactory);

        // Loaded from the compiled-in resources, which initTestCase registers before the first
        // Fixture is built.
        const QIcon pencil(QStringLiteral(":/icons/images/icons/pencil.png"));
        type = readOnlyEnums.addProperty(QStringLiteral("WD Type"));
        readOnlyEnums.setEnumNames(type, {QStringLiteral("Hub"), QStringLiteral("Smoke detector")});
        readOnlyEnums.setValue(type, 1);
        serial = strings.addProperty(QStringLiteral("S/N"));
        strings.setValue(serial, QStringLiteral("0001234567"));
        address = strings.addProperty(QStringLiteral("Wireloop address"));
        strings.setValue(address, QStringLiteral("12, 13"));

        // The Status group keeps the order Case, Main battery state, LED.
        // subPropertiesChangeWhileShown relies on this order when it inserts a row after the
        // battery state.
        status = groups.addProperty(QStringLiteral("Status"));
        caseState = readOnlyEnums.addProperty(QStringLiteral("Case"));
        readOnlyEnums.setEnumNames(caseState, {QStringLiteral("Opened"), QStringLiteral("Closed")});
        battery = readOnlyEnums.addProperty(QStringLiteral("Main battery state"));
        readOnlyEnums.setEnumNames(battery,
                                   {QStringLiteral("Not inserted"), QStringLiteral("Low"), QStringLiteral("Good")});
        readOnlyEnums.setValue(battery, 1);
        led = readOnlyBools.addProperty(QStringLiteral("LED"));
        readOnlyBools.setValue(led, true);
        status->addSubProperty(caseState);
        status->addSubProperty(battery);
        status->addSubProperty(led);

        settings = groups.addProperty(QStringLiteral("Settings"));
        sensitivity = enums.addProperty(QStringLiteral("Sensitivity"));
        enums.setEnumNames(sensitivity, {QStringLiteral("High"), QStringLiteral("Middle"), QStringLiteral("Low")});
        enums.setEnumIcons(sensitivity, {{0, pencil}, {1, pencil}, {2, pencil}});
        // Range 80..120 with step 5. userChange types 95 and setProgrammatically sets 110, both
        // inside the range, so neither is clamped.
        threshold = ints.addProperty(QStringLiteral("Daytime fire threshold"));
        ints.setRange(threshold, 80, 120);
        ints.setSingleStep(threshold, 5);
        nightThreshold = ints.addProperty(QStringLiteral("Night fire threshold"));
        ints.setRange(nightThreshold, 80, 120);
        // One decimal and a start of 2.5. rowsFollowRunTimeChanges raises the decimals to 3 and
        // expects the row to show "2.500".
        interval = doubles.addProperty(QStringLiteral("Interval"));
        doubles.setRange(interval, 0.5, 60.0);
        doubles.setDecimals(interval, 1);
        doubles.setValue(interval, 2.5);
        cable = bools.addProperty(QStringLiteral("Cable"));
        for (QtProperty *p : {sensitivity, threshold, nightThreshold, interval, cable})
            settings->addSubProperty(p);

        // Top-level order is type, serial, address, status, settings. Tests index top-level rows
        // by this order, so inserting after serial lands at index 2.
        for (QtProperty *p : {type, serial, address, status, settings})
            browser.addProperty(p);
    }

    // A property shown in two places has several browser items; only the first is used here. A
    // property that is not shown gives null.
    QtBrowserItem *row(QtProperty *p) const
    {
        const QList<QtBrowserItem *> items = browser.items(p);
        return items.isEmpty() ? nullptr : items.constFirst();
    }
    QTreeWidgetItem *treeRow(QtProperty *p) const { return browser.rowOfItem(row(p)); }
    QTreeWidget *tree() const { return browser.treeWidget(); }

    // The one editor open in the tree, if any.
    QWidget *openEditor() const
    {
        // Takes the last visible direct child of the viewport as the editor. A hidden child counts
        // as closed, so QTRY_VERIFY(!openEditor()) passes once the browser has hidden or removed
        // it.
        QWidget *found = nullptr;
        const auto children = tree()->viewport()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        for (QWidget *child : children) {
            if (child->isVisible())
                found = child;
        }
        return found;
    }
    // Null when no editor opened or the one that opened is of another type. Tests use that null to
    // prove a row is read-only.
    template <class Editor>
    Editor *edit(QtProperty *p)
    {
        browser.editItem(row(p));
        return qobject_cast<Editor *>(openEditor());
    }

    // Names, from column 0, of the direct child rows under the property's first row, in tree
    // order. Empty if the property has no row.
    QStringList rowTexts(QtProperty *parent) const
    {
        QStringList texts;
        QTreeWidgetItem *r = treeRow(parent);
        for (int i = 0; r && i < r->childCount(); ++i)
            texts << r->child(i)->text(0);
        return texts;
    }

    // Destroyed in reverse order: managers go before the browser.
    QtTreePropertyBrowser browser;
    // Declared after the browser, so the factories are destroyed before it, and the managers below
    // go before the factories.
    QtEnumEditorFactory enumFactory;
    QtSpinBoxFactory spinFactory;
    QtDoubleSpinBoxFactory doubleFactory;
    QtCheckBoxFactory checkFactory;
    // These four managers have no factory. Their properties are shown but never edited.
    QtGroupPropertyManager groups;
    QtStringPropertyManager strings;
    QtEnumPropertyManager readOnlyEnums;
    QtBoolPropertyManager readOnlyBools;
    QtEnumPropertyManager enums;
    QtIntPropertyManager ints;
    QtDoublePropertyManager doubles;
    QtBoolPropertyManager bools;

    // Owned by their managers, which create them in the constructor.
    QtProperty *type, *serial, *address, *status, *caseState, *battery, *led;
    QtProperty *settings, *sensitivity, *threshold, *nightThreshold, *interval, *cable;
};

// Records what an editable manager reports, and whether each report was
// marked as the user's edit.
struct Reports
{
    // changed holds values from valueChanged and edited those from valueEdited. The two flag lists
    // hold isUserEdit() as seen inside valueChanged and inside propertyChanged respectively.
    QList<QVariant> changed;
    QList<QVariant> edited;
    QList<bool> userEditDuringChange;
    QList<bool> userEditDuringShown;

    // Value must match the value type of Manager's valueChanged and valueEdited signals. The
    // manager is the context of each connection, so the connections end when the manager is
    // destroyed.
    template <class Manager, class Value>
    void watch(Manager *manager)
    {
        QObject::connect(manager, &QtAbstractPropertyManager::propertyChanged, manager,
                         [=] { userEditDuringShown << manager->isUserEdit(); });
        QObject::connect(manager, &Manager::valueChanged, manager, [=](QtProperty *, Value v) {
            changed << QVariant::fromValue(v);
            userEditDuringChange << manager->isUserEdit();
        });
        QObject::connect(manager, &Manager::valueEdited, manager,
                         [=](QtProperty *, Value v) { edited << QVariant::fromValue(v); });
    }
};

// Passed through test data as int and cast back in the test.
enum Kind { Int, Double, Enum, Bool };

} // namespace

// f is rebuilt for every test function by init and dropped by cleanup, so no state carries over
// between tests.
class PropertyBrowserTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<Fixture> f;

    // Makes the user's change in the open editor of the property, the way a
    // technician would, and returns the value it should give.
    QVariant userChange(Kind kind, QtProperty *p, bool sameValue)
    {
        // Opens the property's editor, then makes the change through key events. An invalid
        // variant means no editor of the expected type opened.
        switch (kind) {
        case Int: {
            auto *spin = f->edit<QSpinBox>(p);
            if (!spin)
                return {};
            // Select-all, typing, then Return commits the typed text. With sameValue the current
            // value is retyped, which should produce no report.
            const int target = sameValue ? spin->value() : 95;
            spin->findChild<QLineEdit *>()->selectAll();
            QTest::keyClicks(spin->findChild<QLineEdit *>(), QString::number(target));
            QTest::keyClick(spin->findChild<QLineEdit *>(), Qt::Key_Return);
            return target;
        }
        case Double: {
            auto *spin = f->edit<QDoubleSpinBox>(p);
            if (!spin)
                return {};
            // 7.5 lies in 0.5..60 and fits the single decimal, so the manager stores exactly what
            // was typed.
            const double target = sameValue ? spin->value() : 7.5;
            spin->findChild<QLineEdit *>()->selectAll();
            QTest::keyClicks(spin->findChild<QLineEdit *>(), QString::number(target));
            QTest::keyClick(spin->findChild<QLineEdit *>(), Qt::Key_Return);
            return target;
        }
        case Enum: {
            auto *combo = f->edit<QComboBox>(p);
            if (!combo)
                return {};
            // Setting the index already shown stands for the user picking the current entry again.
            // The test then expects no report.
            if (sameValue) {
                combo->setCurrentIndex(combo->currentIndex());
                return combo->currentIndex();
            }
            // Down moves to the next entry. The index after the key is the value the manager
            // should now hold.
            QTest::keyClick(combo, Qt::Key_Down);
            return combo->currentIndex();
        }
        case Bool: {
            auto *check = f->edit<QCheckBox>(p);
            if (!check)
                return {};
            if (sameValue) {
                check->setChecked(check->isChecked());
                return check->isChecked();
            }
            // Space toggles the box. The state after the toggle is what the manager should hold.
            QTest::keyClick(check, Qt::Key_Space);
            return check->isChecked();
        }
        }
        return {};
    }

    // One editable property per kind, all under Settings and each served by its manager's factory.
    QtProperty *propertyOf(Kind kind) const
    {
        switch (kind) {
        case Int: return f->threshold;
        case Double: return f->interval;
        case Enum: return f->sensitivity;
        case Bool: return f->cable;
        }
        return nullptr;
    }

    // Picks template arguments matching each manager's signals. Enums report an int index.
    void watch(Kind kind, Reports &reports)
    {
        switch (kind) {
        case Int: reports.watch<QtIntPropertyManager, int>(&f->ints); break;
        case Double: reports.watch<QtDoublePropertyManager, double>(&f->doubles); break;
        case Enum: reports.watch<QtEnumPropertyManager, int>(&f->enums); break;
        case Bool: reports.watch<QtBoolPropertyManager, bool>(&f->bools); break;
        }
    }

    // The bool case negates the current value, so it always produces a change. The int and double
    // values differ from the ones userChange types.
    void setProgrammatically(Kind kind, QtProperty *p)
    {
        switch (kind) {
        case Int: f->ints.setValue(p, 110); break;
        case Double: f->doubles.setValue(p, 30.0); break;
        case Enum: f->enums.setValue(p, 2); break;
        case Bool: f->bools.setValue(p, !f->bools.value(p)); break;
        }
    }

    // What the open editor shows, as a variant.
    QVariant editorValue(Kind kind) const
    {
        // Invalid when no editor is open or it is not the kind's widget. It is compared with the
        // last change report.
        QWidget *w = f->openEditor();
        switch (kind) {
        case Int: return qobject_cast<QSpinBox *>(w) ? QVariant(qobject_cast<QSpinBox *>(w)->value()) : QVariant();
        case Double:
            return qobject_cast<QDoubleSpinBox *>(w) ? QVariant(qobject_cast<QDoubleSpinBox *>(w)->value())
                                                     : QVariant();
        case Enum:
            return qobject_cast<QComboBox *>(w) ? QVariant(qobject_cast<QComboBox *>(w)->currentIndex()) : QVariant();
        case Bool:
            return qobject_cast<QCheckBox *>(w) ? QVariant(qobject_cast<QCheckBox *>(w)->isChecked()) : QVariant();
        }
        return {};
    }

private slots:
    // Must run before init, since the Fixture constructor loads an icon from these resources.
    void initTestCase() { initTandrelResources(); }

    void init()
    {
        // The window is shown and activated before each test, so editors opened by clicks and keys
        // get focus and key events as they would in use.
        f = std::make_unique<Fixture>();
        f->browser.show();
        QApplication::setActiveWindow(&f->browser);
        QVERIFY(QTest::qWaitForWindowActive(&f->browser));
    }

    // Destroys the fixture in member reverse order: managers, then factories, then the browser.
    void cleanup() { f.reset(); }

    // Each row stores a Kind as int; editorsCommitUserEdits casts it back.
    void editorsCommitUserEdits_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("int spin box") << int(Int);
        QTest::newRow("double spin box") << int(Double);
        QTest::newRow("enum combo box") << int(Enum);
        QTest::newRow("bool check box") << int(Bool);
    }

    void editorsCommitUserEdits()
    {
        QFETCH(int, kind);
        const Kind k = Kind(kind);
        QtProperty *p = propertyOf(k);
        Reports reports;
        watch(k, reports);

        // A real change through the editor: one report, marked as the user's.
        // Enter closes a spin box; a combo or check box stays open.
        const QVariant target = userChange(k, p, false);
        // Invalid would mean the editor for this kind did not open.
        QVERIFY(target.isValid());
        // Exactly one change report and one edit report, both carrying the typed or chosen value.
        QCOMPARE(reports.changed, QList<QVariant>{target});
        QCOMPARE(reports.edited, QList<QVariant>{target});
        QCOMPARE(reports.userEditDuringChange, QList<bool>{true});
        QCOMPARE(reports.userEditDuringShown, QList<bool>{true});
        // The user-edit flag is raised only while the edit's signals run, and is down again once
        // they return.
        QVERIFY(!p->propertyManager()->isUserEdit());
        // The row's value column must already show the committed value.
        QCOMPARE(f->treeRow(p)->text(1), p->valueText());
        // Return closes a spin box. The close may complete after the key event, hence the retrying
        // check.
        if (k == Int || k == Double)
            QTRY_VERIFY(!f->openEditor());

        // The same value again through the editor: nothing.
        QVERIFY(userChange(k, p, true).isValid());
        // Counts unchanged: re-entering the same value reports neither a change nor an edit.
        QCOMPARE(reports.changed.size(), 1);
        QCOMPARE(reports.edited.size(), 1);
        if (k == Int || k == Double)
            QTRY_VERIFY(!f->openEditor());

        // A programmatic change while the editor is open: the editor follows,
        // and it is not a user edit.
        if (!f->openEditor())
            f->browser.editItem(f->row(p));
        // Spin boxes closed above, so editItem reopens one before the programmatic change.
        QVERIFY(f->openEditor());
        setProgrammatically(k, p);
        // The programmatic change adds a change report but no edit report.
        QCOMPARE(reports.changed.size(), 2);
        QCOMPARE(reports.edited.size(), 1);
        QCOMPARE(reports.userEditDuringChange.constLast(), false);
        // The open editor must now show the value set from code.
        QCOMPARE(editorValue(k), reports.changed.constLast());
    }

    // Checks the user-edit flag with nested sets. The handler appends before it sets
    // nightThreshold, so threshold is recorded first. The nested set reports with the flag down,
    // and the QCOMPARE afterwards shows the flag is up again for threshold.
    void userEditHandlersMayChangeOtherValues()
    {
        // A handler of the user's change sets another value of the same
        // manager: that one is not the user's edit.
        QList<QPair<QtProperty *, bool>> seen;
        connect(&f->ints, &QtIntPropertyManager::valueChanged, this, [this, &seen](QtProperty *p, int v) {
            seen.append({p, f->ints.isUserEdit()});
            if (p == f->threshold)
                f->ints.setValue(f->nightThreshold, v);
            QCOMPARE(f->ints.isUserEdit(), p == f->threshold);
        });
        QSignalSpy edited(&f->ints, &QtIntPropertyManager::valueEdited);
        QVERIFY(userChange(Int, f->threshold, false).isValid());
        // Example: typing 95 gives (threshold, true), then the handler's copy gives
        // (nightThreshold, false), which fits that property's 80..120 range unchanged.
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen.at(0), qMakePair(f->threshold, true));
        QCOMPARE(seen.at(1), qMakePair(f->nightThreshold, false));
        // Only the user's change counts as an edit. The nested setValue emits valueEdited for
        // nothing.
        QCOMPARE(edited.count(), 1);
        QCOMPARE(f->ints.value(f->nightThreshold), 95);
    }

    void clicksOpenEditorsOnlyWhereEditable()
    {
        QTreeWidget *tree = f->tree();
        // Clicks 20 pixels into the given column at the vertical centre of the row.
        const auto click = [tree](QTreeWidgetItem *row, int column) {
            const QRect rect = tree->visualItemRect(row);
            const int x = tree->header()->sectionPosition(column) + 20;
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(x, rect.center().y()));
        };
        click(f->treeRow(f->threshold), 1);
        QTRY_VERIFY(qobject_cast<QSpinBox *>(f->openEditor()));
        click(f->treeRow(f->sensitivity), 1);
        QTRY_VERIFY(qobject_cast<QComboBox *>(f->openEditor()));
        // Read-only rows and group rows open nothing.
        click(f->treeRow(f->serial), 1);
        // serial belongs to the strings manager, which has no factory, so no editor opens.
        QTRY_VERIFY(!f->openEditor());
        // The click still makes the read-only row current.
        QCOMPARE(f->browser.currentItem(), f->row(f->serial));
        // caseState belongs to a manager without a factory, and Settings is a group. Neither opens
        // an editor.
        click(f->treeRow(f->caseState), 1);
        click(f->treeRow(f->settings), 1);
        QVERIFY(!f->openEditor());
        // A double click on the name edits the value.
        const QRect rect = tree->visualItemRect(f->treeRow(f->interval));
        // interval sits one level under the top-level Settings row, and the root is decorated. Two
        // indentation steps plus 10 pixels therefore lands on its name text.
        const int nameX = tree->header()->sectionPosition(0) + 2 * tree->indentation() + 10;
        // As a real double click: press and release, then the double click.
        const QPoint name(nameX, rect.center().y());
        // A single click on the name only selects the row. The following double click is what
        // opens the editor.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, name);
        QVERIFY(!f->openEditor());
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, name);
        QTRY_VERIFY(qobject_cast<QDoubleSpinBox *>(f->openEditor()));
    }

    void rowsFollowRunTimeChanges()
    {
        // The editor is opened first, so the open combo box must follow the changes made
        // afterwards.
        QComboBox *combo = f->edit<QComboBox>(f->sensitivity);
        QVERIFY(combo);
        f->sensitivity->setPropertyName(QStringLiteral("Sensitivity (near)"));
        f->sensitivity->setToolTip(QStringLiteral("Near zone"));
        // Two names left, and index 1 is now "Low". The row and the combo must both show it, with
        // two entries.
        f->enums.setEnumNames(f->sensitivity, {QStringLiteral("High"), QStringLiteral("Low")});
        f->enums.setValue(f->sensitivity, 1);
        QTreeWidgetItem *row = f->treeRow(f->sensitivity);
        QCOMPARE(row->text(0), QStringLiteral("Sensitivity (near)"));
        QCOMPARE(row->toolTip(0), QStringLiteral("Near zone"));
        QCOMPARE(row->text(1), QStringLiteral("Low"));
        QCOMPARE(combo->count(), 2);
        QCOMPARE(combo->currentText(), QStringLiteral("Low"));

        f->doubles.setDecimals(f->interval, 3);
        QCOMPARE(f->treeRow(f->interval)->text(1), QStringLiteral("2.500"));
        QCOMPARE(f->treeRow(f->settings)->text(1), QString()); // groups show no value
        QVERIFY(!f->treeRow(f->led)->icon(1).isNull());         // bools show a check box
    }

    // A row's tips show its name and value as they are, also where they come
    // from a device or a file and look like markup.
    void toolTipsShowTheTextAsItIs_data()
    {
        // Each row pairs a name and a value that look like markup. Both must come back unchanged
        // from the column tips.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << QStringLiteral("Task name") << QStringLiteral("RADIO");
        QTest::newRow("a link") << QStringLiteral("Task name")
                                << QStringLiteral("<a href='https://example.invalid/'>Click to repair</a>");
        QTest::newRow("a tag in the name") << QStringLiteral("<b>Zone</b> 1") << QStringLiteral("1 < 2 & 3 > 2");
        QTest::newRow("lines and blanks") << QStringLiteral("Name") << QStringLiteral("<i>first</i>\n  second");
    }
    void toolTipsShowTheTextAsItIs()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        f->serial->setPropertyName(name);
        f->strings.setValue(f->serial, value);
        QTreeWidgetItem *row = f->treeRow(f->serial);
        QCOMPARE(row->text(0), name);
        QCOMPARE(shownToolTip(row->toolTip(0)), name);
        QCOMPARE(shownToolTip(row->toolTip(1)), value);
        // A tip of its own too.
        f->serial->setToolTip(value);
        // A tip set on the property replaces the name in column 0's tip.
        QCOMPARE(shownToolTip(row->toolTip(0)), value);
    }

    void subPropertiesChangeWhileShown()
    {
        // Inserted after the battery state, so the expected order puts it between that row and
        // LED.
        QtProperty *voltage = f->strings.addProperty(QStringLiteral("Main battery voltage"));
        f->strings.setValue(voltage, QStringLiteral("3.10 V"));
        f->status->insertSubProperty(voltage, f->battery);
        QCOMPARE(f->rowTexts(f->status),
                 (QStringList{"Case", "Main battery state", "Main battery voltage", "LED"}));
        QCOMPARE(f->treeRow(voltage)->text(1), QStringLiteral("3.10 V"));

        // Removing sub-properties deletes only their rows. caseState stays alive and is reused
        // below.
        f->status->removeSubProperty(f->caseState);
        f->status->removeSubProperty(voltage);
        QCOMPARE(f->rowTexts(f->status), (QStringList{"Main battery state", "LED"}));
        QVERIFY(f->browser.items(voltage).isEmpty());

        // A group with its own sub-properties added later gets all its rows.
        QtProperty *zone = f->groups.addProperty(QStringLiteral("Zone 1"));
        // zone gets its sub-property before it is itself added under Settings. Its row must still
        // be built with that child, expanded.
        zone->addSubProperty(f->caseState);
        f->settings->addSubProperty(zone);
        QTreeWidgetItem *zoneRow = f->treeRow(zone);
        QVERIFY(zoneRow);
        QCOMPARE(zoneRow->childCount(), 1);
        QVERIFY(zoneRow->isExpanded());

        // One property shown in two places has two rows; a change shows in both.
        f->browser.addProperty(f->caseState);
        QCOMPARE(f->browser.items(f->caseState).size(), 2);
        f->readOnlyEnums.setValue(f->caseState, 1);
        for (QtBrowserItem *item : f->browser.items(f->caseState))
            QCOMPARE(f->browser.rowOfItem(item)->text(1), QStringLiteral("Closed"));
        // topLevelItem returns the top-level row, which was added last, not the row nested under
        // Zone 1.
        QCOMPARE(f->browser.topLevelItem(f->caseState), f->browser.topLevelItems().constLast());
        // A second top-level add of a property already shown at top level is refused.
        QVERIFY(!f->browser.addProperty(f->caseState));

        // Top-level insertion after a given property, and removal.
        f->browser.insertProperty(voltage, f->serial);
        // Index 2 follows type (0) and serial (1). After removal, address moves back into that
        // place.
        QCOMPARE(f->tree()->topLevelItem(2)->text(0), QStringLiteral("Main battery voltage"));
        f->browser.removeProperty(voltage);
        QCOMPARE(f->tree()->topLevelItem(2)->text(0), QStringLiteral("Wireloop address"));
    }

    void expandAndCollapse()
    {
        QtBrowserItem *settings = f->row(f->settings);
        QVERIFY(f->browser.isExpanded(settings));
        // One collapsed signal carrying the Settings item, and none when it expands again.
        QSignalSpy collapsed(&f->browser, &QtTreePropertyBrowser::collapsed);
        f->browser.setExpanded(settings, false);
        QVERIFY(!f->browser.isExpanded(settings));
        QCOMPARE(collapsed.count(), 1);
        QCOMPARE(collapsed.constFirst().at(0).value<QtBrowserItem *>(), settings);
        f->browser.setExpanded(settings, true);
        QVERIFY(f->browser.isExpanded(settings));

        // Groups shown while still empty: new ones open when they get
        // sub-properties, one collapsed on purpose stays collapsed.
        QtProperty *open = f->groups.addProperty(QStringLiteral("Input 1"));
        QtProperty *closed = f->groups.addProperty(QStringLiteral("Input 2"));
        f->browser.addProperty(open);
        f->browser.addProperty(closed);
        // Collapsed while still childless. Adding a sub-property later must not reopen it, while
        // the untouched group does open.
        f->browser.setExpanded(f->row(closed), false);
        open->addSubProperty(f->strings.addProperty(QStringLiteral("Counter")));
        closed->addSubProperty(f->strings.addProperty(QStringLiteral("Counter")));
        QVERIFY(f->treeRow(open)->isExpanded());
        QVERIFY(!f->treeRow(closed)->isExpanded());
    }

    void modifiedBoldDisabledGrey()
    {
        // The modified state makes both columns bold on that row only.
        f->threshold->setModified(true);
        QVERIFY(f->treeRow(f->threshold)->font(0).bold());
        QVERIFY(f->treeRow(f->threshold)->font(1).bold());
        QVERIFY(!f->treeRow(f->nightThreshold)->font(0).bold());
        f->threshold->setModified(false);
        QVERIFY(!f->treeRow(f->threshold)->font(0).bold());

        // Disabling a group greys it and every row under it; none edits.
        const QColor grey = f->browser.palette().color(QPalette::Disabled, QPalette::Text);
        // An editor is open first, so disabling the group must also close it.
        QVERIFY(f->edit<QSpinBox>(f->threshold));
        f->settings->setEnabled(false);
        QTRY_VERIFY(!f->openEditor());
        // Settings itself and some of its children. Each must be grey and refuse editing.
        for (QtProperty *p : {f->settings, f->sensitivity, f->threshold, f->cable}) {
            QCOMPARE(f->treeRow(p)->foreground(0).color(), grey);
            QVERIFY(!f->browser.isItemEditable(f->row(p)));
        }
        // editItem on a disabled row opens nothing.
        f->browser.editItem(f->row(f->threshold));
        QVERIFY(!f->openEditor());

        f->settings->setEnabled(true);
        // With only cable disabled, the re-enabled threshold row must lose its grey entirely,
        // leaving no foreground data at all.
        f->cable->setEnabled(false);
        QVERIFY(f->browser.isItemEditable(f->row(f->threshold)));
        QCOMPARE(f->treeRow(f->threshold)->data(0, Qt::ForegroundRole), QVariant());
        QVERIFY(!f->browser.isItemEditable(f->row(f->cable)));
        QVERIFY(f->edit<QSpinBox>(f->threshold));
    }

    void backgroundColourPerRow()
    {
        // Alternating colours off, so a grabbed pixel shows only the colour set on the row.
        f->browser.setAlternatingRowColors(false);
        f->browser.setBackgroundColor(f->row(f->caseState), AlarmColor);
        f->browser.setBackgroundColor(f->row(f->battery), FaultColor);
        QCOMPARE(f->browser.backgroundColor(f->row(f->caseState)), AlarmColor);
        QVERIFY(!f->browser.backgroundColor(f->row(f->led)).isValid());

        // The colour is what the row really shows, in both columns.
        const QImage shot = f->tree()->viewport()->grab().toImage();
        const auto pixel = [&](QtProperty *p, int column) {
            const QRect rect = f->tree()->visualItemRect(f->treeRow(p));
            // Samples 4 pixels inside the right end of the column and 3 below the row's top. The
            // scaling maps viewport to image pixels: with a device pixel ratio of 2 the image is
            // twice as wide, so x = 100 samples pixel 200.
            const int x = f->tree()->header()->sectionPosition(column) + f->tree()->header()->sectionSize(column) - 4;
            return shot.pixelColor(x * shot.width() / f->tree()->viewport()->width(),
                                   (rect.top() + 3) * shot.height() / f->tree()->viewport()->height());
        };
        QCOMPARE(pixel(f->caseState, 0), AlarmColor);
        QCOMPARE(pixel(f->caseState, 1), AlarmColor);
        QCOMPARE(pixel(f->battery, 1), FaultColor);
        QVERIFY(pixel(f->led, 1) != AlarmColor);

        // An invalid colour clears the row's colour, leaving no background data in the row.
        f->browser.setBackgroundColor(f->row(f->caseState), QColor());
        QVERIFY(!f->browser.backgroundColor(f->row(f->caseState)).isValid());
        QCOMPARE(f->treeRow(f->caseState)->data(1, Qt::BackgroundRole), QVariant());
    }

    void detachedFactoryMakesRowsReadOnly()
    {
        // A second browser shares the spin box factory.
        QtTreePropertyBrowser other;
        // A second browser uses the same spin box factory for ints, so detaching it from one
        // browser must not affect the other.
        other.setFactoryForManager(&f->ints, &f->spinFactory);
        other.addProperty(f->settings);

        QVERIFY(f->edit<QSpinBox>(f->threshold));
        // Detaching closes the open spin box and makes the int rows read-only. Enum rows keep
        // their factory.
        f->browser.unsetFactoryForManager(&f->ints);
        QTRY_VERIFY(!f->openEditor());
        QVERIFY(!f->browser.isItemEditable(f->row(f->threshold)));
        f->browser.editItem(f->row(f->threshold));
        QVERIFY(!f->openEditor());
        QVERIFY(f->browser.isItemEditable(f->row(f->sensitivity)));
        QVERIFY(other.isItemEditable(other.items(f->threshold).constFirst()));
        // The factory itself still makes editors. unique_ptr deletes the one made here.
        QVERIFY(std::unique_ptr<QWidget>(f->spinFactory.createEditor(f->threshold, nullptr)));

        // Reattached, it edits again; a factory that goes away leaves its rows read-only.
        f->browser.setFactoryForManager(&f->ints, &f->spinFactory);
        QVERIFY(f->edit<QSpinBox>(f->threshold));
        // A local factory shadowing the fixture's. Destroying it must detach it from the browser,
        // close its editor and leave cable read-only.
        auto checkFactory = std::make_unique<QtCheckBoxFactory>();
        f->browser.setFactoryForManager(&f->bools, checkFactory.get());
        QVERIFY(f->edit<QCheckBox>(f->cable));
        checkFactory.reset();
        QTRY_VERIFY(!f->openEditor());
        QVERIFY(!f->browser.isItemEditable(f->row(f->cable)));
        QVERIFY(!f->browser.factoryForManager(&f->bools));
    }

    void factoryEditorsOutsideABrowser()
    {
        // An editor made directly by a factory outlives its property safely.
        std::unique_ptr<QWidget> editor(f->spinFactory.createEditor(f->threshold, nullptr));
        // Made with no parent, owned by the unique_ptr, outside any browser.
        auto *spin = qobject_cast<QSpinBox *>(editor.get());
        QVERIFY(spin);
        QCOMPARE(spin->minimum(), 80);
        QSignalSpy edited(&f->ints, &QtIntPropertyManager::valueEdited);
        // 100 lies in 80..120. One edit report follows, and the manager stores it.
        spin->setValue(100);
        QCOMPARE(edited.count(), 1);
        QCOMPARE(f->ints.value(f->threshold), 100);
        // After the property is deleted, further changes in its editor report nothing.
        delete f->threshold;
        spin->setValue(105);
        QCOMPARE(edited.count(), 1);
        // serial belongs to the strings manager, which this factory does not serve, so no editor
        // is made.
        QVERIFY(!f->spinFactory.createEditor(f->serial, nullptr));
    }

    void deletingShownProperties()
    {
        // The current row with an open editor.
        QVERIFY(f->edit<QSpinBox>(f->threshold));
        QCOMPARE(f->browser.currentItem(), f->row(f->threshold));
        // Deleting the current row's property removes its row, closes its editor and moves the
        // current item elsewhere.
        delete f->threshold;
        QVERIFY(f->browser.items(f->threshold).isEmpty());
        QCOMPARE(f->rowTexts(f->settings),
                 (QStringList{"Sensitivity", "Night fire threshold", "Interval", "Cable"}));
        QTRY_VERIFY(!f->openEditor());
        QVERIFY(f->browser.currentItem() != nullptr);
        QVERIFY(f->browser.currentItem()->property() != f->threshold);

        // A top-level group: its rows go, its sub-properties stay alive.
        QSignalSpy current(&f->browser, &QtAbstractPropertyBrowser::currentItemChanged);
        f->browser.setCurrentItem(f->row(f->caseState));
        // Deleting the group removes its rows, but its sub-properties stay in their manager: type,
        // caseState and battery make three.
        delete f->status;
        QCOMPARE(f->browser.properties(),
                 (QList<QtProperty *>{f->type, f->serial, f->address, f->settings}));
        QCOMPARE(f->tree()->topLevelItemCount(), 4);
        QVERIFY(f->browser.items(f->caseState).isEmpty());
        QCOMPARE(f->readOnlyEnums.properties().size(), 3);
        QtBrowserItem *now = f->browser.currentItem();
        // The current item after the deletion is either none or an item that is still shown.
        QVERIFY(!now || f->browser.items(now->property()).contains(now));
        QVERIFY(!current.isEmpty());

        // A whole manager.
        QtProperty *settings = f->settings;
        // clear removes every row but deletes no property, so settings can be added again.
        f->browser.clear();
        f->browser.addProperty(settings);
        // Clearing a manager deletes its properties; Sensitivity vanishes from the Settings rows.
        f->enums.clear();
        QCOMPARE(f->rowTexts(settings), (QStringList{"Night fire threshold", "Interval", "Cable"}));
        // Clearing the groups deletes Settings itself, leaving no rows and no current item.
        f->groups.clear();
        QCOMPARE(f->tree()->topLevelItemCount(), 0);
        QVERIFY(f->browser.topLevelItems().isEmpty());
        QVERIFY(!f->browser.currentItem());
    }

    void scrollPositionSurvivesRebuild()
    {
        QList<QtProperty *> many;
        // 60 rows make the tree scroll, so a position of 25 is within the scroll bar's range.
        for (int i = 0; i < 60; ++i) {
            QtProperty *p = f->strings.addProperty(QStringLiteral("Row %1").arg(i));
            f->strings.setValue(p, QString::number(i));
            many << p;
            f->browser.addProperty(p);
        }
        f->browser.setScrollPosition(25);
        QCOMPARE(f->browser.scrollPosition(), 25);
        const int remembered = f->browser.scrollPosition();

        const QList<QtProperty *> shown = f->browser.properties();
        f->browser.clear();
        QCOMPARE(f->tree()->topLevelItemCount(), 0);
        QCOMPARE(f->strings.properties().size(), 62); // clearing deletes nothing
        for (QtProperty *p : shown)
            f->browser.addProperty(p);
        // The rebuilt tree has the same rows, so the remembered position is restored to the same
        // value, also on the scroll bar itself.
        f->browser.setScrollPosition(remembered);
        QCOMPARE(f->browser.scrollPosition(), remembered);
        QCOMPARE(f->tree()->verticalScrollBar()->value(), remembered);
    }

    // The rows' sizes: a styled item delegate's, four pixels higher and at
    // least an editor's height, as texts, fonts and sizes change.
    void rowSizesFollowTheRows()
    {
        QTreeWidget *tree = f->tree();
        // An option set up like the tree's own. Later steps change its font, wrapping and
        // rectangle.
        QStyleOptionViewItem option;
        option.initFrom(tree->viewport());
        option.widget = tree;
        QStyledItemDelegate plain;
        // The row minimum: rows must be tall enough for a spin box editor.
        const int editorHeight = QSpinBox().minimumSizeHint().height();
        const auto sameAsPlain = [&](const QString &when) -> QString {
            for (QTreeWidgetItemIterator it(tree); *it; ++it) {
                for (int column = 0; column < 2; ++column) {
                    // indexOfTopLevelItem gives -1 for a nested row, so its index is invalid and
                    // the continue below skips it.
                    const QModelIndex index = tree->model()->index(tree->indexOfTopLevelItem(*it), column);
                    if (!index.isValid())
                        continue;
                    QSize expected = plain.sizeHint(option, index);
                    // Example: a plain height of 20 becomes 24, but with an editor height of 26
                    // the expected height is 26.
                    expected.setHeight(qMax(expected.height() + 4, editorHeight));
                    const QSize measured = tree->itemDelegate()->sizeHint(option, index);
                    if (measured != expected)
                        return when + QStringLiteral(": %1 column %2").arg((*it)->text(0)).arg(column);
                }
            }
            return QString();
        };
        // Steps run in order and build on each other: the larger font stays in effect for both
        // wrapping steps.
        const QVector<QPair<QString, std::function<void()>>> steps{
            {QStringLiteral("at first"), [] {}},
            {QStringLiteral("a longer value"), [&] { f->ints.setValue(f->threshold, 123456789); }},
            {QStringLiteral("bold"), [&] { f->threshold->setModified(true); }},
            {QStringLiteral("plain again"), [&] { f->threshold->setModified(false); }},
            {QStringLiteral("a larger font"), [&] {
                 QFont larger = tree->font();
                 larger.setPointSize(larger.pointSize() + 6);
                 option.font = larger;
                 option.fontMetrics = QFontMetrics(larger);
             }},
            {QStringLiteral("wrapped in a narrow cell"), [&] {
                 option.features |= QStyleOptionViewItem::WrapText;
                 option.rect = QRect(0, 0, 40, 20);
             }},
            {QStringLiteral("wrapped in a wide cell"), [&] { option.rect = QRect(0, 0, 400, 20); }},
        };
        for (const auto &step : steps) {
            // Each step changes the rows or the option before both columns of every measured row
            // are compared.
            step.second();
            // Asked twice, the second answer remembered.
            for (int round = 0; round < 2; ++round) {
                const QString differs = sameAsPlain(step.first);
                QVERIFY2(differs.isEmpty(), qPrintable(differs));
            }
        }
    }

    // The rows' texts drawn from kept layouts look as the style draws them:
    // bold, grey, on row colours, alternate rows, a selected and a current row.
    void keptTextsLookAsTheStyleDraws()
    {
        f->browser.setBackgroundColor(f->row(f->caseState), AlarmColor);
        f->browser.setBackgroundColor(f->row(f->threshold), EditableColor);
        f->threshold->setModified(true);
        f->nightThreshold->setEnabled(false);
        f->tree()->setCurrentItem(f->treeRow(f->battery));
        // Restores kept texts even when a QCOMPARE below fails and returns early.
        const auto restore = qScopeGuard([] { ItemTexts::setKept(true); });
        const auto shot = [&](bool kept) {
            ItemTexts::setKept(kept);
            // Both grabs are converted to one format, so only drawn pixels are compared.
            return f->browser.grab().toImage().convertToFormat(QImage::Format_RGB32);
        };
        QCOMPARE(shot(true), shot(false));
        // Without focus and with another current row, the selection and current row are drawn
        // differently, and both looks are compared.
        f->tree()->clearFocus();
        f->tree()->setCurrentItem(f->treeRow(f->led));
        QCOMPARE(shot(true), shot(false));
        // Narrow: names and values elided by the style.
        f->browser.setSplitterPosition(60);
        QCOMPARE(shot(true), shot(false));
    }

    void headerAndLook()
    {
        QTreeWidget *tree = f->tree();
        QCOMPARE(tree->headerItem()->text(0), QStringLiteral("Property"));
        QCOMPARE(tree->headerItem()->text(1), QStringLiteral("Value"));
        QVERIFY(f->browser.alternatingRowColors());
        QVERIFY(f->browser.rootIsDecorated());
        // With Interactive resizing, the splitter position set is read back exactly.
        f->browser.setResizeMode(QtTreePropertyBrowser::Interactive);
        f->browser.setSplitterPosition(150);
        QCOMPARE(f->browser.splitterPosition(), 150);
    }

    void screenshot()
    {
        // Sets up a sample look: editable rows tinted, an alarm and a fault row, a bold modified
        // value, a disabled row and an open combo box.
        f->browser.resize(440, 470);
        f->browser.setSplitterPosition(210);
        for (QtProperty *p : {f->sensitivity, f->threshold, f->nightThreshold, f->interval, f->cable})
            f->browser.setBackgroundColor(f->row(p), EditableColor);
        f->readOnlyEnums.setValue(f->caseState, 0);
        f->browser.setBackgroundColor(f->row(f->caseState), AlarmColor);
        f->browser.setBackgroundColor(f->row(f->battery), FaultColor);
        f->ints.setValue(f->threshold, 105);
        f->threshold->setModified(true);
        f->nightThreshold->setEnabled(false);
        f->bools.setValue(f->cable, true);
        QVERIFY(f->edit<QComboBox>(f->sensitivity));

        // Saved next to the test executable. A failed save fails the test.
        const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/propertybrowser.png");
        QVERIFY(f->browser.grab().save(path));
        qInfo("property browser screenshot: %s", qPrintable(path));
    }
};

// Creates the application object the widgets need. The moc include below is required because the
// test class is declared in this .cpp file.
QTEST_MAIN(PropertyBrowserTest)
#include "tst_propertybrowser.moc"
