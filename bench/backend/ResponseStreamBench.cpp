/*
 * Measures what it costs to turn the bytes of a streamed answer into text deltas. A synthetic
 * event stream is built once per benchmark size, then cut into network-sized pieces that go
 * through the line splitter, whose complete lines go one by one to the stream reader. Splitter and
 * reader both carry state from one call to the next, so each iteration starts with new ones and
 * ends by finishing the reader. Running several answer lengths shows whether the cost per event
 * depends on the length.
 */
#include "backend/LineSplitter.h"
#include "backend/ResponseStreamReader.h"

#include <benchmark/benchmark.h>

#include <QByteArray>

#include <algorithm>

namespace tarnwick {
namespace {

// Five characters per delta, so 20,000 deltas make a 100 kB answer.
constexpr QByteArrayView deltaText = "Lorem";
// The pieces are cut without regard to line ends, so the splitter has to join lines that span two
// or more of them.
constexpr qsizetype networkChunk = 1400;

// The empty line after the data is what ends an event in the server-sent events format.
void appendEvent(QByteArray& stream, const QByteArray& type, const QByteArray& json)
{
    stream += "event: " + type + "\ndata: " + json + "\n\n";
}

// An answer stream shaped like the Responses API's: reasoning, a message item, many text deltas,
// the closing events that repeat the whole text, and the completion with usage.
QByteArray recordedStream(int deltas)
{
    const QByteArray item = "msg_68a1b2c3d4e5f60718293a4b5c6d7e8f";
    // Collected up front because the two closing events repeat it. It goes into the JSON
    // unescaped, which holds only while `deltaText` has no quotes, backslashes or control
    // characters.
    QByteArray text;
    for (int i = 0; i < deltas; ++i)
        text += deltaText;
    QByteArray stream;
    int sequence = 0;
    // Called once per event, so the numbers have no gaps: the four opening events take 0 to 3, the
    // deltas start at 4, and with 20,000 deltas the last event is 20,005.
    const auto next = [&sequence] { return QByteArray::number(sequence++); };
    appendEvent(stream, "response.created",
        R"({"type":"response.created","sequence_number":)" + next()
            + R"(,"response":{"id":"resp_1","object":"response","status":"in_progress","model":"gpt-5.4-mini","output":[],"usage":null}})");
    appendEvent(stream, "response.in_progress",
        R"({"type":"response.in_progress","sequence_number":)" + next()
            + R"(,"response":{"id":"resp_1","object":"response","status":"in_progress"}})");
    appendEvent(stream, "response.output_item.added",
        R"({"type":"response.output_item.added","sequence_number":)" + next()
            + R"(,"output_index":0,"item":{"id":"rs_1","type":"reasoning","summary":[]}})");
    appendEvent(stream, "response.output_item.added",
        R"({"type":"response.output_item.added","sequence_number":)" + next() + R"(,"output_index":1,"item":{"id":")"
            + item + R"(","type":"message","status":"in_progress","content":[],"role":"assistant"}})");
    for (int i = 0; i < deltas; ++i) {
        appendEvent(stream, "response.output_text.delta",
            R"({"type":"response.output_text.delta","sequence_number":)" + next() + R"(,"item_id":")" + item
                + R"(","output_index":1,"content_index":0,"delta":")" + deltaText.toByteArray()
                + R"(","logprobs":[],"obfuscation":"q3VbX9k"})");
    }
    // This line and the next event's each hold the whole answer. At 100 kB one such line spans
    // more than 70 network pieces, which tests the splitter on long unfinished lines.
    appendEvent(stream, "response.output_text.done",
        R"({"type":"response.output_text.done","sequence_number":)" + next() + R"(,"item_id":")" + item
            + R"(","output_index":1,"content_index":0,"text":")" + text + R"(","logprobs":[]})");
    appendEvent(stream, "response.completed",
        R"({"type":"response.completed","sequence_number":)" + next()
            + R"(,"response":{"id":"resp_1","status":"completed","output":[{"type":"message","content":[{"type":"output_text","text":")"
            + text
            + R"("}]}],"usage":{"input_tokens":1200,"input_tokens_details":{"cached_tokens":1024},"output_tokens":20000}}})");
    return stream;
}

void readAnswerStream(benchmark::State& state)
{
    const int deltas = static_cast<int>(state.range(0));
    // Built outside the timed loop, so that making the stream is not measured.
    const QByteArray stream = recordedStream(deltas);
    for (auto _ : state) {
        LineSplitter splitter;
        ResponseStreamReader reader;
        qsizetype handedOn = 0;
        for (qsizetype offset = 0; offset < stream.size(); offset += networkChunk) {
            // The last piece is shorter unless the size is a multiple of 1400; `sliced` must not
            // reach past the end.
            splitter.append(QByteArrayView(stream).sliced(offset, std::min(networkChunk, stream.size() - offset)));
            // One piece can complete several lines or none, so the splitter is drained before the
            // next piece is added.
            while (auto line = splitter.nextLine())
                handedOn += reader.readLine(*line).delta ? 1 : 0;
        }
        // Using the count and the final result keeps the compiler from dropping the work as
        // unused.
        benchmark::DoNotOptimize(handedOn);
        benchmark::DoNotOptimize(reader.finish());
    }
    state.SetBytesProcessed(state.iterations() * stream.size());
    state.counters["answer_kB"] = static_cast<double>(deltas) * static_cast<double>(deltaText.size()) / 1000.0;
    // A rate inverted is time divided by count. At 20,000 deltas, an iteration of 40 ms would show
    // as 2 us per event. Only deltas are counted, though the time covers the opening and closing
    // events too.
    state.counters["time_per_event"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * deltas, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["stream_MB"] = static_cast<double>(stream.size()) / 1e6;
}

// 20,000 deltas is the 100 kB answer; the others show the cost per event stays flat.
BENCHMARK(readAnswerStream)->Arg(5000)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tarnwick
