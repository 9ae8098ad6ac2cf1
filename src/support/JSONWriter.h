#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

namespace tarnwick {

// Writes compact JSON straight into bytes, for bodies too large to build as a document first: a
// long string is copied once, into the text. Strings are escaped as nlohmann's dump escapes them.
// The caller keeps the structure valid (a key before every value of an object).
class JSONWriter {
public:
    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    void key(QByteArrayView name);
    // A string given as UTF-8.
    void string(QByteArrayView utf8);
    void string(QStringView text);
    void boolean(bool value);

    QByteArray take() { return std::move(m_text); }

private:
    void open(char bracket);
    void close(char bracket);
    void separate();

    QByteArray m_text;
    bool m_afterValue = false;
};

} // namespace tarnwick
