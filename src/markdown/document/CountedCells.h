#pragma once

#include <QtGlobal>

#include <md4c.h>

namespace tarnwick {

// The cells counted so far plus a new table's. Past the budget the exact count no longer matters,
// so it is clamped where the sum cannot overflow (a table reports at most 2^62 cells).
qint64 countedCells(qint64 counted, qint64 budget, const MD_BLOCK_TABLE_DETAIL* detail);

} // namespace tarnwick
