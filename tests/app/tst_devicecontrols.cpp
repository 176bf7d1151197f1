// Output and indication control: their dialogs, scripted through the dialog
// hook, and the commands they hand to the process-wide command queue.
#include "appglobals.h"
#include "dialogchecks.h"
#include "deviceindicationcontrol.h"
#include "deviceitem.h"
#include "deviceoutputcontrol.h"
#include "indicationcontroldialog.h"
#include "outputcontroldialog.h"
#include "senddatamanager.h"
#include "settings.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

#include <memory>

namespace {
// The caller owns the device, so a dialog step can destroy it mid-run to stand for a device that
// disappears; each radio address gets its own serial number, 1000 plus the address.
std::unique_ptr<DeviceItem> makeDevice(quint8 radioAddress, quint8 type)
{
    deviceInfo_t info;
    info.radioAddress = radioAddress;
    info.serialNumber = 1000 + radioAddress;
    info.deviceType = type;
    info.linkState = 2;
    return std::make_unique<DeviceItem>(info, false);
}

// Looks a widget up by type and object name and yields null when no such child exists.
template <class Widget>
Widget *child(QWidget *dialog, const char *name)
{
    return dialog->findChild<Widget *>(QLatin1String(name));
}

// Collects the combo's texts in index order so whole lists can be compared at once.
QStringList itemTexts(QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

// What the output dialog showed when a step got it.
struct OutputView
{
    QString title;
    QString status;
    bool outputEnabled = false;
    // Numbered from 1, to match the "Output 1" and "Output 2" texts.
    int output = 0;
    // The mask items read "0" to "31", so the index is also the mask value.
    int mask = 0;
    bool endStateEnabled = false;
    bool stepEnabled = false;
    bool timeEnabled = false;
    // An index into "125 ms", "1 s", "8 s" and "32 s"; 3 means 32 s.
    int stepIndex = 0;
};

// Takes the snapshot inside a step, because the output dialog is reused and later steps change the
// same widgets.
OutputView viewOf(QDialog *dialog)
{
    OutputView view;
    view.title = dialog->windowTitle();
    view.status = child<QLabel>(dialog, "lblStatus")->text();
    view.outputEnabled = child<QComboBox>(dialog, "cbOutput")->isEnabled();
    view.output = child<QComboBox>(dialog, "cbOutput")->currentIndex() + 1;
    view.mask = child<QComboBox>(dialog, "cbMask")->currentIndex();
    view.endStateEnabled = child<QCheckBox>(dialog, "cbEndState")->isEnabled();
    view.stepEnabled = child<QComboBox>(dialog, "cbStep")->isEnabled();
    view.timeEnabled = child<QSpinBox>(dialog, "sbStep")->isEnabled();
    view.stepIndex = child<QComboBox>(dialog, "cbStep")->currentIndex();
    return view;
}
} // namespace

class DeviceControlsTest : public QObject
{
    Q_OBJECT

    QList<QByteArray> sent;
    // Reset to the acknowledgement before each test; outputAnswerShownWhole sets a refusal
    // instead.
    quint8 answer = PT_DEVICE_SEND_DATA_ACK; // how the master answers each command

private slots:
    // Connecting to sendPacket replaces the master, so every test runs without a link.
    void initTestCase()
    {
        initTestResources();
        registerDeviceModelNames(); // the reports name the devices
        // Every packet the queue sends is recorded and acknowledged at once.
        connect(SendDataManager::instance(), &SendDataManager::sendPacket, this,
                [this](const QByteArray &data, const ResponseCb &cb) {
                    // Each packet is recorded, and its callback runs before the emit returns, with
                    // a one-byte reply of the chosen answer; that is why a run has finished and
                    // sent everything by the time control.run returns.
                    sent << data;
                    Packet ack;
                    ack.data = QByteArray(1, char(answer));
                    cb(ack);
                });
    }

    // Clears what an earlier test left behind; removing the stored indication mode makes the
    // "absent" rows start with nothing stored.
    void init()
    {
        sent.clear();
        answer = PT_DEVICE_SEND_DATA_ACK;
        appSettings.remove(QLatin1String(SettingsKey::IndicationModeLast));
    }

    // formMismatch returns an empty string when the form matches, which is why it is compared with
    // QString().
    void forms()
    {
        IndicationControlDialog indication;
        QCOMPARE(formMismatch(indication, QStringLiteral("IndicationControlDialog"), QStringLiteral("Indication control")),
                 QString());
        QVERIFY(indication.isModal());
        QCOMPARE(child<QLabel>(&indication, "lblMode")->text(), QStringLiteral("Mode:"));
        QCOMPARE(itemTexts(child<QComboBox>(&indication, "cbMode")),
                 QStringList({QStringLiteral("Auto"), QStringLiteral("Always on")}));
        QCOMPARE(child<QPushButton>(&indication, "pbSend")->text(), QStringLiteral("Send"));
        QCOMPARE(child<QPushButton>(&indication, "pbCancel")->text(), QStringLiteral("Cancel"));

        OutputControlDialog output;
        QCOMPARE(formMismatch(output, QStringLiteral("OutputControlDialog"), QStringLiteral("Output Control")),
                 QString());
        QVERIFY(output.isModal());
        // Equal minimum and maximum fix the form at 550x120; outputAnswerShownWhole expects a
        // taller form only while an answer is shown.
        QCOMPARE(output.minimumSize(), QSize(550, 120));
        QCOMPARE(output.maximumSize(), QSize(550, 120));
        QCOMPARE(itemTexts(child<QComboBox>(&output, "cbOutput")),
                 QStringList({QStringLiteral("Output 1"), QStringLiteral("Output 2")}));
        QStringList masks;
        // Thirty-two mask items, 0 to 31.
        for (int i = 0; i < 32; ++i)
            masks << QString::number(i);
        QCOMPARE(itemTexts(child<QComboBox>(&output, "cbMask")), masks);
        QCOMPARE(itemTexts(child<QComboBox>(&output, "cbStep")),
                 QStringList({QStringLiteral("125 ms"), QStringLiteral("1 s"), QStringLiteral("8 s"),
                              QStringLiteral("32 s")}));
        auto *time = child<QSpinBox>(&output, "sbStep");
        QCOMPARE(time->minimum(), 0);
        QCOMPARE(time->maximum(), 255);
        const QStringList labels = {child<QLabel>(&output, "label")->text(), child<QLabel>(&output, "label_2")->text(),
                                    child<QLabel>(&output, "label_3")->text(),
                                    child<QLabel>(&output, "label_4")->text()};
        QCOMPARE(labels, QStringList({QStringLiteral("Output:"), QStringLiteral("Mask:"), QStringLiteral("Step:"),
                                      QStringLiteral("Time:")}));
        QCOMPARE(child<QCheckBox>(&output, "cbEndState")->text(), QStringLiteral("End state"));
        QCOMPARE(child<QCheckBox>(&output, "cbEndless")->text(), QStringLiteral("Endless"));
        QCOMPARE(child<QLabel>(&output, "lblStatus")->text(), QString());
        QCOMPARE(child<QLabel>(&output, "lblStatus")->styleSheet(), QStringLiteral("color: green"));
        QCOMPARE(child<QPushButton>(&output, "pbOk")->text(), QStringLiteral("OK"));
        QCOMPARE(child<QPushButton>(&output, "pbCancel")->text(), QStringLiteral("Cancel"));
    }

    // The buttons end the dialogs; the hook is not involved.
    void buttonsEndTheDialogs()
    {
        // The dialogs are not executed here, so a click only emits finished with its result; no
        // script step runs.
        IndicationControlDialog indication;
        QSignalSpy indicationDone(&indication, &QDialog::finished);
        child<QPushButton>(&indication, "pbSend")->click();
        QCOMPARE(indicationDone.takeFirst().at(0).toInt(), int(QDialog::Accepted));

        OutputControlDialog output;
        QSignalSpy outputDone(&output, &QDialog::finished);
        // Cancel and then OK on the same dialog emit finished twice, Rejected first.
        child<QPushButton>(&output, "pbCancel")->click();
        child<QPushButton>(&output, "pbOk")->click();
        QCOMPARE(outputDone.size(), 2);
        QCOMPARE(outputDone.at(0).at(0).toInt(), int(QDialog::Rejected));
        QCOMPARE(outputDone.at(1).at(0).toInt(), int(QDialog::Accepted));
    }

    // Stored is the saved combo index, startIndex is where the mode combo opens, and mode is the
    // byte sent, which is the index plus one (Auto 1, Always on 2).
    void indicationStartsAtLastModeAndRemembersChoice_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("startIndex");
        QTest::addColumn<int>("choose"); // -1: leave the dialog as it opened
        QTest::addColumn<int>("mode");

        // With nothing stored the combo opens at Auto (0); choosing index 1 sends mode 2 and
        // stores 1.
        QTest::newRow("absent, always on") << QVariant() << 0 << 1 << 2;
        QTest::newRow("absent, kept") << QVariant() << 0 << -1 << 1;
        QTest::newRow("last always on, kept") << QVariant(1) << 1 << -1 << 2;
        QTest::newRow("last always on, auto") << QVariant(1) << 1 << 0 << 1;
        // A damaged store must never make the dialog send mode 0 or 3.
        QTest::newRow("out of range high") << QVariant(2) << 0 << -1 << 1;
        // Only 0 and 1 are valid indices, so anything else, or a value that is not a number, opens
        // at Auto and sends mode 1.
        QTest::newRow("out of range low") << QVariant(-1) << 0 << -1 << 1;
        QTest::newRow("not a number") << QVariant(QStringLiteral("x")) << 0 << -1 << 1;
    }
    void indicationStartsAtLastModeAndRemembersChoice()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, startIndex);
        QFETCH(int, choose);
        QFETCH(int, mode);
        if (stored.isValid())
            appSettings.setValue(QLatin1String(SettingsKey::IndicationModeLast), stored);

        // Radio 21 is 0x15 in hex, and 0x85 is the second address; both appear as the second byte
        // of their packets.
        auto a = makeDevice(21, 4);
        auto b = makeDevice(0x85, 57);
        // -2 matches neither a valid index nor QComboBox's -1, so a step that never ran fails the
        // comparison.
        int openedAt = -2;
        // QPointer goes null when the dialog is deleted, which lets the test check that each run
        // destroys its dialog.
        QPointer<QDialog> shown;
        DialogScript script;
        script.then([&](QDialog *dialog) {
            shown = dialog;
            auto *modes = child<QComboBox>(dialog, "cbMode");
            openedAt = modes->currentIndex();
            if (choose >= 0)
                modes->setCurrentIndex(choose);
            return int(QDialog::Accepted);
        });

        DeviceIndicationControl control;
        control.run({a.get(), b.get()});

        QCOMPARE(openedAt, startIndex);
        QVERIFY(!shown); // the dialog lives for one run
        QCOMPARE(script.records().size(), 1);
        QCOMPARE(script.records().first().objectName, QStringLiteral("IndicationControlDialog"));
        // Each packet is 6a, the radio address, 00 03 and the mode; for Always on and radio 21
        // that gives 6a 15 00 03 02.
        const QByteArray tail = QByteArray::fromHex("0003") + char(mode);
        QCOMPARE(sent, QList<QByteArray>({QByteArray::fromHex("6a15") + tail, QByteArray::fromHex("6a85") + tail}));
        // The setting keeps the combo index, one less than the mode sent.
        QCOMPARE(appSettings.value(QLatin1String(SettingsKey::IndicationModeLast)).toInt(), mode - 1);
    }

    // The step moves the combo to Auto and then rejects; nothing goes out, and the stored index
    // stays 1.
    void indicationCancelledSendsAndStoresNothing()
    {
        appSettings.setValue(QLatin1String(SettingsKey::IndicationModeLast), 1);
        auto a = makeDevice(3, 4);
        DialogScript script;
        script.then([](QDialog *dialog) {
            child<QComboBox>(dialog, "cbMode")->setCurrentIndex(0);
            return int(QDialog::Rejected);
        });
        DeviceIndicationControl().run({a.get()});
        QCOMPARE(script.records().size(), 1);
        QVERIFY(sent.isEmpty());
        QCOMPARE(appSettings.value(QLatin1String(SettingsKey::IndicationModeLast)).toInt(), 1);
    }

    // A device removed while the dialog is open (reboot, lost link) gets no
    // command and is never touched; with nothing selected no dialog opens.
    void indicationSkipsGoneDevices()
    {
        // Device a is destroyed inside the step; together with the null entry, only b at radio 8
        // gets a packet, and it carries mode 1 because init left no stored mode.
        auto a = makeDevice(7, 4);
        auto b = makeDevice(8, 4);
        DialogScript script;
        script.then([&](QDialog *) {
            a.reset();
            return int(QDialog::Accepted);
        });
        DeviceIndicationControl control;
        control.run({a.get(), nullptr, b.get()});
        QCOMPARE(sent, QList<QByteArray>({QByteArray::fromHex("6a08000301")}));

        // An empty list or a list holding only null opens no dialog: the script still has just its
        // one record.
        sent.clear();
        control.run({});
        control.run({nullptr});
        QCOMPARE(script.records().size(), 1);
        QVERIFY(sent.isEmpty());
    }

    // One command per accept, the status line telling the output and the
    // master's answer; the endless box forces the longest step; cancel ends
    // the run and clears the status line; the choices stay for the next run.
    void outputRunQueuesOneCommandPerAccept()
    {
        // The output dialog is shown again after each accept until a step rejects, and every
        // accept sends one packet per device.
        auto a = makeDevice(0x15, 4);
        auto b = makeDevice(0x16, 4);
        QList<OutputView> views;
        DialogScript script;
        // First step: output 2, mask 5, end state on, step 8 s (index 2) and time 10, giving 6a 15
        // 00 04 02 2e 0a for radio 0x15.
        script
            .then([&](QDialog *dialog) {
                views << viewOf(dialog);
                child<QComboBox>(dialog, "cbOutput")->setCurrentIndex(1);
                child<QComboBox>(dialog, "cbMask")->setCurrentIndex(5);
                child<QCheckBox>(dialog, "cbEndState")->setChecked(true);
                child<QComboBox>(dialog, "cbStep")->setCurrentIndex(2);
                child<QSpinBox>(dialog, "sbStep")->setValue(10);
                return int(QDialog::Accepted);
            })
            .then([&](QDialog *dialog) {
                // Endless is switched on before the snapshot, so the view shows the locked
                // controls; its packets end in ff instead of the time.
                child<QCheckBox>(dialog, "cbEndless")->setChecked(true);
                views << viewOf(dialog);
                return int(QDialog::Accepted);
            })
            .then([&](QDialog *dialog) {
                // With endless off again, the step stays at index 3 and the time at 10; choosing
                // output 1 gives 01 2f 0a, where the byte before the time has gone from 2e to 2f
                // with the step index.
                child<QCheckBox>(dialog, "cbEndless")->setChecked(false);
                views << viewOf(dialog);
                child<QComboBox>(dialog, "cbOutput")->setCurrentIndex(0);
                return int(QDialog::Accepted);
            })
            .then([&](QDialog *dialog) {
                // Rejecting ends the run, and the status line is cleared afterwards.
                views << viewOf(dialog);
                return int(QDialog::Rejected);
            });

        DeviceOutputControl control;
        control.run({a.get(), b.get()});

        // All four steps ran, so the same dialog came up four times.
        QCOMPARE(script.pendingSteps(), 0);
        QCOMPARE(sent, QList<QByteArray>({
                           QByteArray::fromHex("6a150004022e0a"), QByteArray::fromHex("6a160004022e0a"),
                           QByteArray::fromHex("6a150004022fff"), QByteArray::fromHex("6a160004022fff"),
                           QByteArray::fromHex("6a150004012f0a"), QByteArray::fromHex("6a160004012f0a"),
                       }));
        // Each status line reports the previous accept: the first snapshot is empty, the second
        // names output 2, and the fourth names output 1 from the third accept.
        QCOMPARE(views.size(), 4);
        QCOMPARE(views[0].title, QStringLiteral("Output control"));
        QCOMPARE(views[0].status, QString());
        QVERIFY(views[0].outputEnabled);
        // Endless on: step, time and end state are locked, the step is "32 s".
        // The master here answers at once: the status line tells the output and the answer.
        QCOMPARE(views[1].status, QStringLiteral("Output control, output 2: accepted by the master for "
                                                 "Zentar-TIRUN (address not assigned, radio 21), "
                                                 "Zentar-TIRUN (address not assigned, radio 22)"));
        QVERIFY(!views[1].endStateEnabled && !views[1].stepEnabled && !views[1].timeEnabled);
        QCOMPARE(views[1].stepIndex, 3);
        // Endless off again: unlocked, the step stays where endless put it.
        QVERIFY(views[2].endStateEnabled && views[2].stepEnabled && views[2].timeEnabled);
        QCOMPARE(views[2].stepIndex, 3);
        QCOMPARE(views[3].status, QStringLiteral("Output control, output 1: accepted by the master for "
                                                 "Zentar-TIRUN (address not assigned, radio 21), "
                                                 "Zentar-TIRUN (address not assigned, radio 22)"));
        // Unlike the indication dialog, the output dialog outlives the run and can be read from
        // control.dialog().
        QCOMPARE(child<QLabel>(control.dialog(), "lblStatus")->text(), QString());

        // The next run opens with the last choices and an empty status line.
        sent.clear();
        // A new run on the same control opens with mask 5 and step index 3 kept from before.
        DialogScript next;
        next.then([&](QDialog *dialog) {
            views << viewOf(dialog);
            return int(QDialog::Rejected);
        });
        control.run({a.get()});
        QCOMPARE(views.last().mask, 5);
        QCOMPARE(views.last().stepIndex, 3);
        QCOMPARE(views.last().status, QString());
        QVERIFY(sent.isEmpty());
    }

    // The master's answer in the status line is read whole: it wraps within
    // the form's width and the form grows to hold it, in either language;
    // cancelled, the form is back to its own height.
    void outputAnswerShownWhole_data()
    {
        // Each row gives the language, the master's one-byte answer and the text the status line
        // must end with.
        QTest::addColumn<bool>("russian");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("ending"); // how the status line ends
        QTest::newRow("refused") << false << int(PT_PASSWORD_ACCESS_DENIED)
                                 << "(access denied: log in with the master's password)";
        QTest::newRow("refused, in Russian") << true << int(PT_PASSWORD_ACCESS_DENIED)
                                             << "(доступ запрещён: войдите с паролем мастера)";
    }
    void outputAnswerShownWhole()
    {
        QFETCH(bool, russian);
        QFETCH(int, answer);
        QFETCH(QString, ending);
        // Holds the Russian texts loaded for this scope only; checking loaded() makes sure the row
        // really runs in the language it names.
        const RussianTexts texts(russian);
        QCOMPARE(texts.loaded(), russian);
        // The fetched local answer hides the member, so the member is set through this.
        this->answer = quint8(answer);
        auto a = makeDevice(21, 4);
        auto b = makeDevice(22, 4);
        auto c = makeDevice(23, 4);

        QString status;
        QStringList cut; // what of the status line lies outside its label or the form
        QSize answered;  // the form's size while it showed the answer
        DialogScript script;
        // The first step accepts so the command goes out and comes back refused; the second step
        // reads the status line that refusal produced.
        script.then([](QDialog *) { return int(QDialog::Accepted); })
            .then([&](QDialog *dialog) {
                // The dialog is shown and its layout activated so that the label's rectangle and
                // the form's size come from a real layout.
                dialog->show();
                dialog->layout()->activate();
                auto *label = child<QLabel>(dialog, "lblStatus");
                status = label->text();
                const QRect room = label->contentsRect();
                // The word-wrapped text must fit inside the label's contents rectangle in both
                // width and height.
                const QRect needed = label->fontMetrics().boundingRect(room, Qt::TextWordWrap, status);
                if (needed.width() > room.width() || needed.height() > room.height())
                    cut << QStringLiteral("label %1x%2 for text %3x%4")
                               .arg(room.width()).arg(room.height()).arg(needed.width()).arg(needed.height());
                // The label's rectangle, mapped into the dialog, must lie within the dialog.
                const QRect inForm(label->mapTo(dialog, QPoint()), label->size());
                if (!dialog->rect().contains(inForm))
                    cut << QStringLiteral("label outside the form");
                answered = dialog->size();
                // Hidden again before the step returns Rejected, which ends the run.
                dialog->hide();
                return int(QDialog::Rejected);
            });
        DeviceOutputControl control;
        control.run({a.get(), b.get(), c.get()});

        QCOMPARE(script.pendingSteps(), 0);
        QVERIFY2(status.endsWith(ending), qPrintable(status));
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
        // The width stays at the fixed 550 while only the height grows to hold the answer.
        QCOMPARE(answered.width(), 550);
        QVERIFY(answered.height() > 120);
        // After the cancel the form is back to 550x120.
        QCOMPARE(control.dialog()->size(), QSize(550, 120));
    }

    // The form follows the last device in the list: type 57 gives "Relay control" with a fixed
    // output, type 50 keeps the title but locks the output, and type 4 allows the choice.
    void outputFormFollowsLastDevice_data()
    {
        QTest::addColumn<QList<int>>("types");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("selectable");
        QTest::newRow("ordinary") << QList<int>{4} << QStringLiteral("Output control") << true;
        QTest::newRow("socket") << QList<int>{57} << QStringLiteral("Relay control") << false;
        QTest::newRow("dimmer") << QList<int>{50} << QStringLiteral("Output control") << false;
        QTest::newRow("socket, then ordinary") << QList<int>{57, 4} << QStringLiteral("Output control") << true;
        QTest::newRow("ordinary, then socket") << QList<int>{4, 57} << QStringLiteral("Relay control") << false;
    }
    void outputFormFollowsLastDevice()
    {
        QFETCH(QList<int>, types);
        QFETCH(QString, title);
        QFETCH(bool, selectable);

        std::vector<std::unique_ptr<DeviceItem>> owned;
        QList<DeviceItem *> devices;
        for (int type : types) {
            // Radio addresses count up from 30, so each device has its own address.
            owned.push_back(makeDevice(quint8(30 + devices.size()), quint8(type)));
            devices << owned.back().get();
        }

        DeviceOutputControl control;
        // An earlier run chose the second output.
        auto earlier = makeDevice(9, 4);
        DialogScript first;
        first.then([](QDialog *dialog) {
            child<QComboBox>(dialog, "cbOutput")->setCurrentIndex(1);
            return int(QDialog::Accepted);
        });
        control.run({earlier.get()});
        sent.clear();

        OutputView view;
        DialogScript script;
        script.then([&](QDialog *dialog) {
            view = viewOf(dialog);
            return int(QDialog::Accepted);
        });
        control.run(devices);

        QCOMPARE(view.title, title);
        QCOMPARE(view.outputEnabled, selectable);
        // A device whose output cannot be chosen gets its only output, not
        // the choice left over from the earlier run.
        const char output = selectable ? 2 : 1;
        // One packet per device, each with the same output.
        QCOMPARE(sent.size(), devices.size());
        for (const QByteArray &packet : qAsConst(sent))
            QCOMPARE(int(packet.at(4)), int(output));
    }

    // Devices removed while the dialog is open get nothing; once none is
    // left, the run ends instead of claiming to send.
    void outputSkipsGoneDevices()
    {
        // The first accept comes after a has gone, so only radio 2 gets a packet, with the default
        // output 1 and zero mask and time; the second accept finds no device left and ends the
        // run, so the third step never runs.
        auto a = makeDevice(1, 4);
        auto b = makeDevice(2, 4);
        DialogScript script;
        script
            .then([&](QDialog *) {
                a.reset();
                return int(QDialog::Accepted);
            })
            .then([&](QDialog *) {
                b.reset();
                return int(QDialog::Accepted);
            })
            .then([](QDialog *) { return int(QDialog::Accepted); });

        DeviceOutputControl control;
        control.run({a.get(), b.get()});

        QCOMPARE(sent, QList<QByteArray>({QByteArray::fromHex("6a020004010000")}));
        QCOMPARE(script.pendingSteps(), 1);
        QCOMPARE(child<QLabel>(control.dialog(), "lblStatus")->text(), QString());

        // An empty list or a list holding only null opens no dialog, so the records stay at two.
        control.run({});
        control.run({nullptr});
        QCOMPARE(script.records().size(), 2);
    }
};

QTEST_MAIN(DeviceControlsTest)
#include "tst_devicecontrols.moc"
