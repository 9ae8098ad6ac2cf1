#pragma once

#include "backend/ResponseStreamAccumulator.h"
#include "backend/StreamedResponse.h"

#include <QByteArray>

namespace tarnwick {

// Reads the lines of one attempt's event stream. Only "data: " lines carry events, one JSON object
// each; every other line, "[DONE]" and events without a string "type" are skipped.
class ResponseStreamReader {
public:
    // Applies one line (valid UTF-8, without its terminator) and returns what it yields. Throws
    // json::DecodingError for a payload that is not JSON and ResponsesClientError for a failure event.
    StreamEvent readLine(const QByteArray& line);

    // The answer once the body has ended; throws ResponsesClientError::incompleteStream without
    // "response.completed" and ResponsesClientError::missingOutput without visible text.
    StreamedResponse finish() const;

private:
    ResponseStreamAccumulator m_accumulator;
};

} // namespace tarnwick
