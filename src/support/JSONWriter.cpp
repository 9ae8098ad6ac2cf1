/*
 * Appends JSON tokens to one byte buffer, where a single flag decides whether a comma is due
 * before the next token. Strings, booleans and closing brackets set the flag; opening brackets and
 * keys clear it. No nesting is recorded, so unbalanced calls go unnoticed.
 */
#include "support/JSONWriter.h"

namespace tarnwick {

void JSONWriter::beginObject()
{
    open('{');
}

void JSONWriter::endObject()
{
    close('}');
}

void JSONWriter::beginArray()
{
    open('[');
}

void JSONWriter::endArray()
{
    close(']');
}

void JSONWriter::key(QByteArrayView name)
{
    string(name);
    m_text += ':';
    // Writing the name as a string has just set the flag, which would put a comma between the
    // colon and the value.
    m_afterValue = false;
}

void JSONWriter::string(QByteArrayView utf8)
{
    static constexpr char hex[] = "0123456789abcdef";
    separate();
    m_text += '"';
    // Start of the run not yet copied; runs are appended whole and end only at a byte that needs
    // escaping.
    qsizetype unwritten = 0;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        // Unsigned, because a negative char would pass for a control character and multi-byte
        // UTF-8 would be escaped byte by byte.
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte >= 0x20 && byte != '"' && byte != '\\')
            continue;
        m_text += utf8.sliced(unwritten, i - unwritten);
        unwritten = i + 1;
        switch (byte) {
        case '"':
            m_text += "\\\"";
            break;
        case '\\':
            m_text += "\\\\";
            break;
        case '\b':
            m_text += "\\b";
            break;
        case '\f':
            m_text += "\\f";
            break;
        case '\n':
            m_text += "\\n";
            break;
        case '\r':
            m_text += "\\r";
            break;
        case '\t':
            m_text += "\\t";
            break;
        default:
            m_text += "\\u00";
            m_text += hex[byte >> 4];
            m_text += hex[byte & 0xf];
        }
    }
    m_text += utf8.sliced(unwritten);
    m_text += '"';
    m_afterValue = true;
}

void JSONWriter::string(QStringView text)
{
    string(QByteArrayView(text.toUtf8()));
}

void JSONWriter::boolean(bool value)
{
    separate();
    m_text += value ? "true" : "false";
    m_afterValue = true;
}

void JSONWriter::open(char bracket)
{
    separate();
    m_text += bracket;
    m_afterValue = false;
}

void JSONWriter::close(char bracket)
{
    m_text += bracket;
    m_afterValue = true;
}

void JSONWriter::separate()
{
    if (m_afterValue)
        m_text += ',';
}

} // namespace tarnwick
