#pragma once

#include "app/update/TarnwickUpdateControlling.h"
#include "app/update/UpdateCheck.h"

#include <QString>

#include <memory>
#include <optional>

namespace tarnwick {

// The update source that the build configures: both values must be present after trimming, the
// feed an https address with a host and the key the Base64 text of a 32-byte Ed25519 public key.
// Anything else configures no update checks.
std::optional<UpdateSource> configuredUpdateSource(const QString& feedURL, const QString& publicKeyBase64);

// An AppUpdateController for the build's configuration, or none: then no update item appears.
std::unique_ptr<TarnwickUpdateControlling> makeDefaultUpdateController();

} // namespace tarnwick
