#include "configurationsave.h"

#include "configurationexporter.h"
#include "hubroitem.h"
#include "qtpropertybrowser.h"

#include <QPointer>

#include <memory>

namespace {
// The rows of a property tree, each before its sub-rows.
QList<QtProperty *> propertyRows(const QList<QtProperty *> &rows)
{
    QList<QtProperty *> all;
    for (QtProperty *row : rows) {
        all << row;
        all << propertyRows(row->subProperties());
    }
    return all;
}

} // namespace

bool saveMasterConfiguration(HubroItem *master, const QList<int> &deviceNumbers,
                             std::function<QList<DeviceItem *>()> items, const QString &fileName, QObject *context,
                             std::function<void(const ConfigurationSaveResult &)> done)
{
    if (!master)
        return false;
    ConfigurationExporter *exporter = master->createConfigurationExporter(deviceNumbers);
    // One report only, whichever of the three ends comes first. It runs on a
    // later turn of the context's event loop: never inside the exporter's
    // signals or its destruction with its master, where a box's event loop
    // would run the timers of half-destroyed objects.
    auto reported = std::make_shared<bool>(false);
    const QPointer<QObject> reportTo(context);
    auto report = [reported, done, reportTo](const ConfigurationSaveResult &result) {
        if (*reported || !reportTo)
            return;
        *reported = true;
        QMetaObject::invokeMethod(reportTo, [done, result] { done(result); }, Qt::QueuedConnection);
    };
    QObject::connect(exporter, &ConfigurationExporter::readFinished, context, [exporter, items, fileName, report] {
        exporter->applyExtendedSettings(items());
        ConfigurationSaveResult result;
        if (exporter->saveToFile(fileName)) {
            result.outcome = ConfigurationSaveResult::Saved;
        } else {
            result.outcome = ConfigurationSaveResult::SaveFailed;
            result.reason = exporter->saveError();
        }
        exporter->deleteLater();
        report(result);
    });
    QObject::connect(exporter, &ConfigurationExporter::readFailed, context, [exporter, report](const QString &reason) {
        exporter->deleteLater();
        ConfigurationSaveResult result;
        result.outcome = ConfigurationSaveResult::ReadFailed;
        result.reason = reason;
        report(result);
    });
    QObject::connect(exporter, &QObject::destroyed, context, [report] { report(ConfigurationSaveResult()); });

    exporter->masterFirmwareInfo(propertyRows(master->topProperties()));
    const QPointer<ConfigurationExporter> guard(exporter);
    exporter->writeHeader();
    return guard && guard->isRunning();
}
