#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <utility>
#include <vector>

namespace tarnwick::test {

// Records the messages Qt's logging prints while it lives (from any thread), and still hands them
// on to the handler that was installed before. One at a time.
class CapturedLog {
public:
    CapturedLog();
    ~CapturedLog();
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    // The messages of one category, in the order they came.
    QStringList messages(const QString& category) const;

private:
    static void capture(QtMsgType type, const QMessageLogContext& context, const QString& message);

    std::vector<std::pair<QString, QString>> m_messages;
};

} // namespace tarnwick::test
