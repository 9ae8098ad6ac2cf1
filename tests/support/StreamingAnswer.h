#pragma once

#include <QString>

namespace tarnwick::test {

// An answer of about `targetLength` characters that mixes prose, lists, tables, fenced code in
// backticks and a few formulas, as a model streams it.
QString streamingAnswer(qsizetype targetLength);

} // namespace tarnwick::test
