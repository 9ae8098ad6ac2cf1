#pragma once

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <vector>

// Figures the benchmarks print about the process and their samples.
namespace tarnwick::bench {

// The process's resident memory in megabytes; 0 when it cannot be read.
inline double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace tarnwick::bench
