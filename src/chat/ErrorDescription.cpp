/*
 * Rethrows a stored exception, which must not be null, to read its text; non-standard types get a
 * fixed sentence.
 */
#include "chat/ErrorDescription.h"

namespace tarnwick {

QString errorDescription(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("The operation couldn't be completed.");
    }
}

} // namespace tarnwick
