/*
 * Turns the stored exception of a failed quota action into one sentence for the user, by
 * rethrowing it and matching its type; what no branch answers falls through to errorDescription.
 */
#include "chat/QuotaActionErrorText.h"

#include "backend/TarnwickAccountError.h"
#include "backend/TarnwickAuthError.h"
#include "chat/ErrorDescription.h"
#include "chat/QuotaActionFlowError.h"

namespace tarnwick {

QString userFacingQuotaActionError(const std::exception_ptr& failure, QuotaExceededAction action)
{
    const QString label = action == QuotaExceededAction::signUp ? QStringLiteral("Sign-up") : QStringLiteral("Upgrade");
    try {
        // Needs a non-null pointer: rethrowing a null exception_ptr is undefined behaviour.
        std::rethrow_exception(failure);
    } catch (const QuotaActionFlowError&) {
        return QStringLiteral("Billing is not available yet.");
    } catch (const TarnwickAccountError& error) {
        switch (error.kind()) {
        case TarnwickAccountError::Kind::invalidResponse:
            return QStringLiteral("%1 could not be started because Tarnwick returned an invalid response.").arg(label);
        case TarnwickAccountError::Kind::missingURL:
            return QStringLiteral("%1 could not be opened because Tarnwick did not return a valid URL.").arg(label);
        case TarnwickAccountError::Kind::requestFailed:
            // Both placeholders are filled in a single call; an upgrade refused with status 503
            // reads "Upgrade could not be started. Tarnwick returned HTTP 503."
            return QStringLiteral("%1 could not be started. Tarnwick returned HTTP %2.")
                .arg(label, QString::number(error.status()));
        }
    } catch (const TarnwickAuthError& error) {
        switch (error.kind()) {
        case TarnwickAuthError::Kind::requestFailed:
            return QStringLiteral("Sign-in could not be completed. Tarnwick returned HTTP %1.").arg(error.status());
        case TarnwickAuthError::Kind::invalidResponse:
            return QStringLiteral("Sign-in could not be completed because Tarnwick returned an invalid response.");
        case TarnwickAuthError::Kind::loginExpired:
            return QStringLiteral("Sign-in expired before it completed. Try again.");
        case TarnwickAuthError::Kind::keychain:
            // Leaves the switch without a text, so this kind gets the general description below.
            break;
        }
    } catch (...) {
    }
    // Reached also through the empty catch-all, which keeps an unknown exception from escaping to
    // the caller.
    return errorDescription(failure);
}

} // namespace tarnwick
