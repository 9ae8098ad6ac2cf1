/*
 * Turns the type of an answer-stream event into one of three fixed headlines, or into nothing.
 * Exact matches come first, then output-item events, which are judged by the type of the item they
 * carry, and last a search for fragments inside the event type. Nothing is kept between calls, so
 * each result depends on its arguments alone.
 */
#include "backend/ActivityHeadlines.h"

#include "backend/JSONMembers.h"

#include <algorithm>
#include <array>

namespace tarnwick {

namespace {

QString thinking()
{
    return QStringLiteral("Thinking");
}

QString searchingTheWeb()
{
    return QStringLiteral("Searching the web");
}

QString usingATool()
{
    return QStringLiteral("Using a tool");
}

template <std::size_t N> bool isOneOf(std::string_view value, const std::array<std::string_view, N>& candidates)
{
    return std::find(candidates.begin(), candidates.end(), value) != candidates.end();
}

template <std::size_t N> bool containsAny(std::string_view value, const std::array<std::string_view, N>& fragments)
{
    return std::any_of(fragments.begin(), fragments.end(),
        [value](std::string_view fragment) { return value.find(fragment) != std::string_view::npos; });
}

constexpr std::array<std::string_view, 9> thinkingTypes {
    "response.created",
    "response.in_progress",
    "response.queued",
    "response.reasoning_summary_text.delta",
    "response.reasoning_summary_text.done",
    "response.reasoning_summary_part.added",
    "response.reasoning_summary_part.done",
    "response.reasoning_text.delta",
    "response.reasoning_text.done",
};

// Searched for anywhere in an event type, so one entry covers a whole family: "mcp_call" matches
// both "response.mcp_call.in_progress" and "response.mcp_call.completed".
constexpr std::array<std::string_view, 5> toolTypeFragments {
    "function_call_arguments", "custom_tool", "mcp_call", "code_interpreter", "file_search_call"};

// Compared whole, unlike the fragments above: "function_call" matches, "function_call_output" does
// not.
constexpr std::array<std::string_view, 5> toolItemTypes {
    "function_call", "custom_tool_call", "mcp_call", "code_interpreter_call", "file_search_call"};

} // namespace

std::optional<QString> activityHeadline(std::string_view type, const nlohmann::json& event)
{
    if (isOneOf(type, thinkingTypes))
        return thinking();
    if (type == "response.output_item.added" || type == "response.output_item.done") {
        // The event type is the same for every kind of item, so the nested type decides. Without
        // one, or with one not listed, such as "message", the answer is no headline.
        const std::string* itemType = jsonStringMember(jsonObjectMember(&event, "item"), "type");
        return itemType ? activityHeadlineForOutputItemType(*itemType) : std::nullopt;
    }
    if (type.find("web_search_call") != std::string_view::npos)
        return searchingTheWeb();
    if (containsAny(type, toolTypeFragments))
        return usingATool();
    return std::nullopt;
}

std::optional<QString> activityHeadlineForOutputItemType(std::string_view itemType)
{
    if (itemType == "web_search_call")
        return searchingTheWeb();
    if (isOneOf(itemType, toolItemTypes))
        return usingATool();
    return std::nullopt;
}

} // namespace tarnwick
