// CollectorStore: the viewer's queries, the copies into backup files, and
// the waiting values recorded into a file of the user's choice.

#include "collectorstore.h"

#include "appglobals.h"
#include "deviceinfocollector.h"

#include <QDateTime>
#include <QDebug>

// Writes every reading held in m_waiting into the file at path and only counts them as recorded
// once that file commits. The steps are: open the file; make sure the DeviceType, Device and
// UsedField tables exist; add only the devices and (table, device) pairs the file lacks; create
// each value table at its first reading; insert the rows; commit. On success m_waiting is emptied
// and m_heldChange drops by the same count. If the open or the commit fails, waitingNotRecorded is
// emitted and m_waiting is left as it was.
void CollectorStore::recordWaitingInto(const QString &path)
{
    // What the session file holds uncommitted and cannot take goes as well;
    // the file, without the rows taken back, is left and opened again at
    // the watch's next look, as one that failed to open.
    if (!taking() && handler && m_session) {
        closeSessionFile();
        m_resuming = true;
        startWatch();
    }
    SqliteHandler file;
    const QString name = file.openDatabase(path);
    // An empty connection name means the file did not open; refreshTaking still runs so the taking
    // state is re-evaluated before the failure is reported.
    if (name.isEmpty()) {
        refreshTaking();
        qWarning() << "Waiting values not recorded into" << path << file.lastError();
        emit m_collector.waitingNotRecorded(path, file.lastError());
        return;
    }
    const QString deviceType = QStringLiteral("DeviceType");
    const QString device = QStringLiteral("Device");
    const QString usedField = QStringLiteral("UsedField");
    // The model rows go in only when createTable reports success, and codes with an empty model
    // name are skipped.
    if (file.createTable(name, deviceType, deviceTypeColumnsDescriptions)) {
        for (int code = 0; code < DeviceModelCount; ++code) {
            const QString model = deviceModelNames.value(code);
            if (!model.isEmpty())
                file.insertValues(name, deviceType, {QStringLiteral("type"), QStringLiteral("name")}, {code, model});
        }
    }
    file.createTable(name, device, deviceColumnsDescriptions);
    file.createTable(name, usedField, usedFieldColumnsDescriptions);
    // Holds a deviceKey of (type, serial) for each Device row already in the file, so recording
    // into the same file twice does not add a device twice.
    QSet<QString> devices;
    const SelectedValues rows = file.selectValues(name, device, {QStringLiteral("type"), QStringLiteral("serial")});
    for (int i = 0; i < rows.value(QStringLiteral("type")).size(); ++i)
        devices.insert(deviceKey(rows.value(QStringLiteral("type")).at(i).toInt(),
                                 rows.value(QStringLiteral("serial")).value(i).toString()));
    // Each entered device is a pair of type and serial text; serialValue gives the form stored in
    // the serial column.
    for (const auto &entered : qAsConst(m_enteredDevices)) {
        const QVariant serial = serialValue(entered.second);
        if (!devices.contains(deviceKey(entered.first, serial.toString())))
            file.insertValues(name, device, {QStringLiteral("type"), QStringLiteral("serial"), QStringLiteral("created")},
                              {entered.first, serial, now()});
    }
    // The file's existing tables, so each value table is created once, at the first reading that
    // needs it, and then remembered.
    QSet<QString> tables;
    for (const QString &table : file.tableNames(name))
        tables.insert(table);
    // The (table name, device) pairs already in UsedField, kept in the same order as the insert
    // below uses, so each pair is written at most once.
    QSet<QPair<QString, qlonglong>> used;
    const SelectedValues pairs = file.selectValues(name, usedField, {QStringLiteral("device"), QStringLiteral("name")});
    for (int i = 0; i < pairs.value(QStringLiteral("device")).size(); ++i)
        used.insert({pairs.value(QStringLiteral("name")).value(i).toString(),
                     pairs.value(QStringLiteral("device")).at(i).toLongLong()});
    for (const Reading &reading : m_waiting) {
        if (!tables.contains(reading.table)) {
            file.createTable(name, reading.table, valueColumnsDescriptions, valueIndexColumns);
            tables.insert(reading.table);
        }
        // The row is device, value, created; a reading that already carries a created text keeps
        // it, otherwise the text is formatted from its millisecond time.
        const QVariant row[] = {qlonglong(reading.serial), reading.value,
                                reading.created.isEmpty() ? timeText(reading.at) : reading.created};
        // Three values, matching the columns of valueColumns in that order.
        file.insertRow(name, reading.table, valueColumns, row, 3);
        if (!used.contains({reading.table, qlonglong(reading.serial)})) {
            used.insert({reading.table, qlonglong(reading.serial)});
            file.insertValues(name, usedField, {QStringLiteral("device"), QStringLiteral("name")},
                              {qlonglong(reading.serial), reading.table});
        }
    }
    // Until this commit succeeds nothing is cleared, so a failed file can be followed by another
    // call with all readings still waiting.
    if (!file.commitValues()) {
        refreshTaking();
        qWarning() << "Waiting values not recorded into" << path << file.lastError();
        emit m_collector.waitingNotRecorded(path, file.lastError());
        return;
    }
    // The count is taken before clear() because it is needed both for m_heldChange and for the
    // reported total.
    const int count = int(m_waiting.size());
    m_waiting.clear();
    m_heldChange -= count;
    qInfo() << "Measurement values that waited for the session file recorded into" << path << count;
    reportRefused();
    refreshTaking();
    emit m_collector.waitingRecorded(path, count);
}

// ---------------------------------------------------------------- queries

void CollectorStore::getValues(const GraphSettings_t &settings, const QStringList &fields,
                                     const QVariant &cbValue)
{
    // Without a handler no signal is emitted, so the caller receives no reply at all.
    if (!handler)
        return;
    // A non-empty lastCreated asks only for rows whose created text is strictly greater than it,
    // for example the rows after the newest one a graph already shows; the signal then carries
    // append = true.
    const bool append = !settings.lastCreated.isEmpty();
    QString where = QStringLiteral("device = ?");
    QVariantList binds{qlonglong(settings.serial)};
    if (append) {
        where += QLatin1String(" AND created > ?");
        binds << settings.lastCreated;
    }
    // settings.field is used as the table name; the device serial and, when appending, lastCreated
    // are bound as parameters rather than put into the text.
    const SelectedValues rows = handler->selectValues(m_readConnection, settings.field, fields, where, binds);
    emit m_collector.selectedValuesReceived(settings, rows, append, cbValue);
}

// The where text is passed on as given, with no bound values; an empty rows result yields an empty
// column in the signal.
void CollectorStore::getColumnContent(const QString &tableName, const QString &columnName,
                                            const QString &where, const QVariant &cbValue)
{
    if (!handler)
        return;
    const SelectedValues rows = handler->selectValues(m_readConnection, tableName, {columnName}, where);
    emit m_collector.columnContentReceived(columnName, rows.value(columnName), cbValue);
}

// The column name is quoted by quotedName and the value is bound to the single parameter, so
// neither is spliced into the SQL as raw text.
void CollectorStore::getColumnContent(const QString &tableName, const QString &columnName,
                                            const QString &whereColumn, const QVariant &whereValue,
                                            const QVariant &cbValue)
{
    if (!handler)
        return;
    const SelectedValues rows =
        handler->selectValues(m_readConnection, tableName, {columnName},
                              SqliteHandler::quotedName(whereColumn) + QLatin1String(" = ?"), {whereValue});
    emit m_collector.columnContentReceived(columnName, rows.value(columnName), cbValue);
}

// Builds one GraphSettings_t for each UsedField row whose device serial is found in Device, taking
// the type from that Device row. UsedField rows whose device has no Device row are skipped. The
// result goes out in one backupGraphsReceived signal.
void CollectorStore::getBackupGraphs()
{
    if (!handler)
        return;
    const QString device = QStringLiteral("device");
    const QString name = QStringLiteral("name");
    const QString serial = QStringLiteral("serial");
    const QString type = QStringLiteral("type");
    const SelectedValues used = handler->selectValues(m_readConnection, QStringLiteral("UsedField"), {device, name});
    const SelectedValues devices = handler->selectValues(m_readConnection, QStringLiteral("Device"), {type, serial});
    QHash<qlonglong, int> typeOf;
    const ColumnContent serials = devices.value(serial);
    const ColumnContent types = devices.value(type);
    // When a serial appears in several Device rows, the type of the first one read wins.
    for (int i = 0; i < serials.size(); ++i) {
        if (!typeOf.contains(serials.at(i).toLongLong()))
            typeOf.insert(serials.at(i).toLongLong(), types.value(i).toInt());
    }
    QList<GraphSettings_t> graphs;
    const ColumnContent usedDevices = used.value(device);
    const ColumnContent usedNames = used.value(name);
    for (int i = 0; i < usedDevices.size(); ++i) {
        const qlonglong id = usedDevices.at(i).toLongLong();
        const auto it = typeOf.constFind(id);
        if (it == typeOf.constEnd())
            continue;
        GraphSettings_t graph;
        graph.type = *it;
        // The stored device id is narrowed to 32 bits to fill the serial field.
        graph.serial = quint32(id);
        graph.field = usedNames.value(i).toString();
        graphs << graph;
    }
    emit m_collector.backupGraphsReceived(graphs);
}

void CollectorStore::getMinimum(const QString &tableName, const QString &columnName)
{
    if (!handler)
        return;
    emit m_collector.minimumReceived(handler->minimumOf(m_readConnection, tableName, columnName));
}

// Reports the table's entry in sqlite_sequence, which is the highest AUTOINCREMENT id handed out,
// not a count of the rows. If the table has no entry there, no signal is sent.
void CollectorStore::getTableSize(const QString &tableName)
{
    if (!handler)
        return;
    const ColumnContent seq = handler
                                  ->selectValues(m_readConnection, QStringLiteral("sqlite_sequence"),
                                                 {QStringLiteral("seq")}, QStringLiteral("name = ?"), {tableName})
                                  .value(QStringLiteral("seq"));
    if (!seq.isEmpty())
        emit m_collector.tableSizeReceived(seq.first().toInt());
}

// ---------------------------------------------------------------- backups

void CollectorStore::makeBackupfile(const QString &backupDir)
{
    // The local time down to milliseconds is appended to backupPrefix, so backups started within
    // the same second still get distinct file names.
    const QString name = backupPrefix + QDateTime::currentDateTime().toString(QStringLiteral("_yyyyMMdd_hhmmsszzz"));
    const QString connection =
        handler ? handler->openDatabase(backupDir + QLatin1Char('/') + name + QLatin1String(".sqlite")) : QString();
    // On failure an empty connection name is emitted; receivers such as DateTimeRange treat an
    // empty name as the failure.
    if (connection.isEmpty()) {
        qWarning() << "Can't open database for backup" << (handler ? handler->lastError() : QString());
        emit m_collector.backupConnectionNameReceived(QString());
        return;
    }
    emit m_collector.backupConnectionNameReceived(connection);
}

// Marks the connection as failed, so later backupDeviceTypeTable and backup calls for it return at
// once. The mark lasts until closeBackupfile removes it.
void CollectorStore::failBackup(const QString &backupConnectionName, const QString &text)
{
    m_failedBackups.insert(backupConnectionName);
    qWarning() << "Backup failed" << backupConnectionName << text;
    emit m_collector.backupFailed(backupConnectionName, text);
}

// Refuses unknown connections, the read connection and failed backups. With full set it copies
// Device and UsedField whole. Without it, it only creates them empty, for callers whose per-field
// backup calls add each device's rows themselves.
void CollectorStore::backupDeviceTypeTable(const QString &backupConnectionName, bool full)
{
    if (!handler || !handler->contains(backupConnectionName) || backupConnectionName == m_readConnection
        || m_failedBackups.contains(backupConnectionName))
        return;
    // The copy starts from what has been handed over.
    handler->commitValues();
    const QString deviceType = QStringLiteral("DeviceType");
    const QString device = QStringLiteral("Device");
    const QString usedField = QStringLiteral("UsedField");
    // DeviceType is copied only if the session file has that table; its absence is not a failure.
    if (handler->tableNames(sessionConnection).contains(deviceType)
        && !handler->backupTable(backupConnectionName, sessionConnection, deviceType, deviceTypeColumnsDescriptions))
        return failBackup(backupConnectionName, handler->lastError());
    if (full) {
        if (!handler->backupTable(backupConnectionName, sessionConnection, device, deviceColumnsDescriptions)
            || !handler->backupTable(backupConnectionName, sessionConnection, usedField,
                                     usedFieldColumnsDescriptions))
            return failBackup(backupConnectionName, handler->lastError());
    } else {
        handler->createTable(backupConnectionName, device, deviceColumnsDescriptions);
        handler->createTable(backupConnectionName, usedField, usedFieldColumnsDescriptions);
    }
}

// With a field, it copies that table's rows between start and end for one serial, plus that
// device's Device and UsedField rows, and shows the progress the caller passed in. Without a
// field, it copies every value table for all devices in the range and derives the progress itself.
void CollectorStore::backup(const QString &backupConnectionName, const QString &start, const QString &end,
                                  const QString &serial, const QString &field, int progress)
{
    if (!handler || !handler->contains(backupConnectionName) || backupConnectionName == m_readConnection
        || m_failedBackups.contains(backupConnectionName))
        return;
    handler->commitValues();
    if (!field.isEmpty()) {
        if (!handler->backupTable(backupConnectionName, sessionConnection, field, valueColumnsDescriptions, start,
                                  end, serial, valueIndexColumns)
            || !handler->addDeviceToBackup(backupConnectionName, sessionConnection, deviceColumnsDescriptions, serial)
            || !handler->addUsedFieldToBackup(backupConnectionName, sessionConnection, usedFieldColumnsDescriptions,
                                              serial, field))
            return failBackup(backupConnectionName, handler->lastError());
        emit m_collector.setProgressBarValue(progress);
        return;
    }
    QStringList tables = handler->tableNames(sessionConnection);
    // These are the bookkeeping tables, not value tables; what is left is treated as measurements.
    for (const char *own : {"Device", "DeviceType", "UsedField", "sqlite_sequence"})
        tables.removeAll(QLatin1String(own));
    for (int i = 0; i < tables.size(); ++i) {
        if (!handler->backupTable(backupConnectionName, sessionConnection, tables.at(i), valueColumnsDescriptions,
                                  start, end, QString(), valueIndexColumns))
            return failBackup(backupConnectionName, handler->lastError());
        // For example, with four value tables the bar steps through 25, 50, 75 and 100.
        emit m_collector.setProgressBarValue((i + 1) * 100 / tables.size());
    }
}

void CollectorStore::closeBackupfile(const QString &backupConnectionName)
{
    // The read and session connections are never removed here. The failed mark is cleared and
    // backupFileClosed is emitted even when there is no handler.
    if (handler && backupConnectionName != m_readConnection && backupConnectionName != sessionConnection)
        handler->removeDatabase(backupConnectionName);
    m_failedBackups.remove(backupConnectionName);
    emit m_collector.backupFileClosed(backupConnectionName);
}
