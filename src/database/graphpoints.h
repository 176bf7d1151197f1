#pragma once

#include "createdtime.h"

#include <QMetaType>
#include <QString>
#include <QVector>

#include <qcustomplot.h>

#include <cstring>
#include <limits>

// A graph's rows as the viewer plots them: one point per row whose `created`
// reads (whole seconds since the epoch; a break row's value is NaN), in row
// order, and what the viewer keeps of them.
struct GraphPoints
{
    QVector<QCPGraphData> points;
    QString lastCreated; // `created` of the last row read; empty when none
    bool any = false;    // a row with a value
    double low = std::numeric_limits<double>::max();     // of the values, breaks left out
    double high = -std::numeric_limits<double>::max();
    double firstKey = 0.0; // of the first and last row with a value
    double lastKey = 0.0;
};
Q_DECLARE_METATYPE(GraphPoints)

// Turns rows into GraphPoints one at a time; a row whose `created` is not
// of the stored form is left out.
class GraphPointsBuilder
{
public:
    // The length of a `created` text that reads.
    static constexpr int CreatedSize = 23;

    // Room for `rows` points, so that a graph read whole does not grow its
    // vector by doubling (each step copies the points into new memory); an
    // estimate above the rows read costs address space only, as the pages
    // never written are never mapped. At most MaxReserved points.
    void reserve(qint64 rows);
    static constexpr int MaxReserved = 1 << 22;

    void add(const QString &created, double value);
    // The text as SQLite hands it over (UTF-8).
    void add(const char *created, int size, double value);
    // Whether a text is that of the last row read from bytes: such a row
    // goes in by addSameTime(), without reading the text again.
    bool sameTime(const char *created, int size) const
    {
        return m_fromBytes && size == CreatedSize && std::memcmp(created, m_lastBytes, CreatedSize) == 0;
    }
    void addSameTime(double value);
    // The points of the last text read from bytes (a run of one time), and
    // that text (not terminated).
    int runLength() const { return m_fromBytes ? m_run : 0; }
    const char *runCreated() const { return m_lastBytes; }
    // The run's values replaced by runLength() others, in their order.
    void setRunValues(const double *values);
    GraphPoints take();

private:
    void addKey(double key, double value);

    GraphPoints m_points;
    CreatedTimeReader m_reader;
    // The last `created` read from bytes: a text made once, at take().
    char m_lastBytes[CreatedSize] = {};
    bool m_fromBytes = false;
    int m_run = 0;
};
