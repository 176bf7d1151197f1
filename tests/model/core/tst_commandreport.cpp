// The answers of commands of several steps read as whole sentences in
// Russian: whatever the gender or number of the steps named, no word around
// them has to agree with them.
#include "devicetestdata.h"

#include "commandreport.h"
#include "deviceitem.h"
#include "testsupport.h"

#include <QtTest>

#include <memory>

namespace {
// How the master answers a step.
enum class Answer { Accepts, Refuses, Silent, AcceptsAndDeviceGoes };
} // namespace

class CommandReportTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<RussianTexts> russian;

private slots:
    void initTestCase()
    {
        initTestResources();
        russian = std::make_unique<RussianTexts>();
        QVERIFY(russian->loaded());
        registerDeviceModelNames(); // in Russian
    }
    void cleanupTestCase() { russian.reset(); }

    // The steps as the device classes and the window name them, in their
    // own translation contexts; the first is answered as the row says, the
    // second never goes.
    void russianStepsAgree_data()
    {
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("expected"); // %1: the device

        const QString denied = QStringLiteral("доступ запрещён: войдите с паролем мастера");
        QTest::newRow("case setting refused")
            << "FireDetectorItem" << "Enable case" << QStringList{"the case setting", "the reboot"} << int(Answer::Refuses)
            << "Включить контроль корпуса: отклонено мастером — %1 (настройка корпуса: " + denied
                   + "; не отправлено: перезагрузка)";
        // A model name of words (the water meter's) stands as it is: no
        // preposition around it asks for its case.
        QTest::newRow("deactivation unanswered")
            << "DI_Zelvo" << "Deactivate ZELVO" << QStringList{"the deactivation", "the reboot"} << int(Answer::Silent)
            << "Деактивировать ZELVO: нет ответа мастера — Счётчик воды (адрес 10, радио 5) (деактивация: время "
               "ожидания истекло; не отправлено: перезагрузка)";
        QTest::newRow("repeater's choice refused")
            << "DeviceCommands" << "Set preferred RS" << QStringList{"the repeater's choice", "the reboot"}
            << int(Answer::Refuses)
            << "Задать предпочтительный ретранслятор: отклонено мастером — %1 (выбор ретранслятора: " + denied
                   + "; не отправлено: перезагрузка)";
        QTest::newRow("device gone after the first step")
            << "FireDetectorItem" << "Enable case" << QStringList{"the case setting", "the reboot"}
            << int(Answer::AcceptsAndDeviceGoes) << "Включить контроль корпуса: не отправлено на %1 (перезагрузка)";
    }
    void russianStepsAgree()
    {
        QFETCH(QString, context);
        QFETCH(QString, command);
        QFETCH(QStringList, steps);
        QFETCH(int, answer);
        QFETCH(QString, expected);
        const QByteArray scope = context.toLatin1();
        QStringList untranslated;
        const auto translated = [&](const QString &source) {
            const QString text = QCoreApplication::translate(scope.constData(), source.toLatin1().constData());
            if (text == source)
                untranslated << source;
            return text;
        };
        CommandReport::setAnswerTimeout(Answer(answer) == Answer::Silent ? 50 : 10000);

        auto device = std::make_unique<DeviceItem>(makeInfo(context == QLatin1String("DI_Zelvo") ? 19 : 4), false);
        const QString name = device->shownName();
        QList<CommandReport::Step> plan;
        for (int i = 0; i < steps.size(); ++i)
            plan << CommandReport::Step::direct(translated(steps.at(i)), QByteArray(1, char(0x10 + i)), 0x20 + i);
        QList<QByteArray> sent;
        ResponseCb first;
        connect(device.get(), &DeviceItem::sendPacket, this, [&](const QByteArray &data, const ResponseCb &cb) {
            sent << data;
            first = cb;
        });

        QPointer<CommandReport> report = CommandReport::run(translated(command), {device.get()}, plan);
        QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join(QStringLiteral(", "))));
        QVERIFY(report);
        QSignalSpy finished(report.data(), &CommandReport::finished);
        QCOMPARE(sent.size(), 1);
        Packet reply;
        reply.data = QByteArray(1, char(Answer(answer) == Answer::Refuses ? PT_PASSWORD_ACCESS_DENIED : 0x20));
        if (Answer(answer) == Answer::AcceptsAndDeviceGoes)
            device.reset();
        if (Answer(answer) != Answer::Silent)
            QVERIFY(first(reply));
        QVERIFY(finished.count() == 1 || finished.wait(10000));
        QCOMPARE(finished.first().at(0).toString(), expected.contains(QLatin1String("%1")) ? expected.arg(name) : expected);
        QCOMPARE(sent.size(), 1); // no step after the first
    }

    // One answer names the devices with a wired address (Wireloop, or the
    // wired bus's) and those without in one shape: the model and the number
    // of the list's Address cell, and the radio address every device has.
    void namesOfBothKindsAlike_data()
    {
        QTest::addColumn<bool>("kastrelMode");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Wireloop addresses")
            << false
            << "Технологический прогон: принято мастером — Zentar-TIRUN (адрес 12, радио 5), Zentar-TIRUN (адрес не "
               "назначен, радио 6), Zentar-TIRUN (адрес 13, радио 7)";
        // On the wired bus the Kastrel address counts; the Wireloop one,
        // which every device here has, is not shown.
        QTest::newRow("wired bus")
            << true
            << "Технологический прогон: принято мастером — Zentar-TIRUN (адрес 40, радио 5), Zentar-TIRUN (адрес не "
               "назначен, радио 6), Zentar-TIRUN (адрес 41, радио 7)";
    }
    void namesOfBothKindsAlike()
    {
        QFETCH(bool, kastrelMode);
        QFETCH(QString, expected);
        CommandReport::setAnswerTimeout(10000);
        const auto info = [&](quint8 radio, quint8 wireloop, quint8 kastrel) {
            deviceInfo_t record = makeInfo(4, kastrelMode ? 30 : wireloop);
            record.radioAddress = radio;
            record.kastrelAddress = kastrel;
            return record;
        };
        DeviceItem addressed(info(5, 12, 40), kastrelMode);
        DeviceItem unaddressed(info(6, 0, 0), kastrelMode);
        DeviceItem another(info(7, 13, 41), kastrelMode);
        QList<ResponseCb> answers;
        for (DeviceItem *device : {&addressed, &unaddressed, &another})
            connect(device, &DeviceItem::sendPacket, this,
                    [&](const QByteArray &, const ResponseCb &cb) { answers << cb; });

        const QString command = QCoreApplication::translate("FireDetectorItem", "Tech run");
        QPointer<CommandReport> report =
            CommandReport::run(command, {&addressed, &unaddressed, &another},
                               {CommandReport::Step::direct(command, hexBytes("10"), 0x20)});
        QVERIFY(report);
        QSignalSpy finished(report.data(), &CommandReport::finished);
        QCOMPARE(answers.size(), 3);
        Packet accepted;
        accepted.data = hexBytes("20");
        for (const ResponseCb &answer : qAsConst(answers))
            QVERIFY(answer(accepted));
        QVERIFY(finished.count() == 1 || finished.wait(10000));
        QCOMPARE(finished.first().at(0).toString(), expected);
    }
};

QTEST_MAIN(CommandReportTest)
#include "tst_commandreport.moc"
