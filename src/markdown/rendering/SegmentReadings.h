#pragma once

#include "markdown/source/MarkdownLines.h"

#include <QStringView>

#include <vector>

namespace tarnwick {

// One reading of where md4c is after a line: in no fence or table, in a top-level fence, in a
// fence inside a list or a quote, or in a top-level table. The segmenter cannot always tell which
// holds (a fence or a table inside a list, say), and follows each.
struct SegmentReading {
    enum class Kind : quint8 { normal, topFence, containerFence, table } kind = Kind::normal;
    MarkdownLines::Fence fence;
    qsizetype column = 0; // a container fence's content column
    bool quoted = false;

    friend bool operator==(const SegmentReading&, const SegmentReading&) = default;
};

// The readings after `line`, each of `readings` going on with it; no two alike.
std::vector<SegmentReading> readingsAfter(
    const std::vector<SegmentReading>& readings, QStringView line, bool previousBlank);

} // namespace tarnwick
