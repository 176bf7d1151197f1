/*
 * Collects rows into a GraphPoints one at a time. Each add() turns the `created` text into whole
 * seconds through the CreatedTimeReader and drops the row if it does not read; addKey then appends
 * the point and, for non-NaN values, widens low/high and moves firstKey/lastKey. A row given as
 * SQLite bytes keeps only a 23-byte copy, so lastCreated is built as a QString once, in take().
 * Later rows with the same text go in by addSameTime() and form a run whose values setRunValues()
 * can overwrite; take() hands the points over and resets the builder.
 */
#include "graphpoints.h"

#include <algorithm>
#include <cmath>
#include <cstring>

void GraphPointsBuilder::reserve(qint64 rows)
{
    // A negative estimate reserves nothing, and 10 million rows reserve 4,194,304 points (1 <<
    // 22); later appends still grow past that.
    m_points.points.reserve(int(std::clamp<qint64>(rows, 0, MaxReserved)));
}

void GraphPointsBuilder::add(const QString &created, double value)
{
    qint64 seconds = 0;
    if (!m_reader.read(created, &seconds))
        return;
    m_points.lastCreated = created;
    m_fromBytes = false;
    addKey(double(seconds), value);
}

void GraphPointsBuilder::add(const char *created, int size, double value)
{
    qint64 seconds = 0;
    if (!m_reader.read(created, size, &seconds))
        return;
    // The bytes are SQLite's until the next row; read, they are 23 ASCII characters.
    std::memcpy(m_lastBytes, created, CreatedSize);
    m_fromBytes = true;
    m_run = 1;
    addKey(double(seconds), value);
}

void GraphPointsBuilder::addSameTime(double value)
{
    ++m_run;
    // Needs a point already added, since the new point copies the last point's key; m_run counts
    // it so that setRunValues reaches it.
    addKey(m_points.points.constLast().key, value);
}

void GraphPointsBuilder::setRunValues(const double *values)
{
    // Keys, range and first and last key stay: the run's points share their key.
    QCPGraphData *run = m_points.points.end() - runLength();
    for (int i = 0; i < runLength(); ++i)
        run[i].value = values[i];
}

void GraphPointsBuilder::addKey(double key, double value)
{
    m_points.points.append(QCPGraphData(key, value));
    // A break point (NaN) is kept in the vector but moves neither the value range nor the first
    // and last key.
    if (std::isnan(value))
        return;
    m_points.low = std::min(m_points.low, value);
    m_points.high = std::max(m_points.high, value);
    if (!m_points.any)
        m_points.firstKey = key;
    m_points.lastKey = key;
    m_points.any = true;
}

GraphPoints GraphPointsBuilder::take()
{
    if (m_fromBytes)
        m_points.lastCreated = QString::fromLatin1(m_lastBytes, CreatedSize);
    GraphPoints points = std::move(m_points);
    m_points = GraphPoints();
    m_fromBytes = false;
    m_run = 0;
    return points;
}
