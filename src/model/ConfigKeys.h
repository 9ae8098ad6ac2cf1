#pragma once

#include <QLatin1String>

#include <array>

namespace tarnwick::configKeys {

inline constexpr QLatin1String apiBaseURL("TARNWICK_API_BASE_URL");
inline constexpr QLatin1String baseURL("TARNWICK_BASE_URL");
inline constexpr QLatin1String accessToken("TARNWICK_ACCESS_TOKEN");
// Read from the process environment only, never from a file.
inline constexpr QLatin1String envFile("TARNWICK_ENV_FILE");

// What a configuration file can set.
inline constexpr std::array fileSettings {apiBaseURL, baseURL, accessToken};

} // namespace tarnwick::configKeys
