#include "markdown/document/CountedCells.h"

#include <algorithm>

namespace tarnwick {

namespace {

// The cells md4c reports for a table, counted up to 2^62 at most, so that neither the product nor a
// sum of two overflows.
qint64 reportedCells(const MD_BLOCK_TABLE_DETAIL* detail)
{
    constexpr qint64 limit = qint64(1) << 31;
    const qint64 rows = std::min(qint64(detail->head_row_count) + detail->body_row_count, limit);
    return std::min<qint64>(detail->col_count, limit) * rows;
}

} // namespace

qint64 countedCells(qint64 counted, qint64 budget, const MD_BLOCK_TABLE_DETAIL* detail)
{
    constexpr qint64 ceiling = (qint64(1) << 62) - 1;
    return std::min({counted, budget, ceiling}) + reportedCells(detail);
}

} // namespace tarnwick
