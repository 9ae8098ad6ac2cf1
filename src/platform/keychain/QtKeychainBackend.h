#pragma once

namespace tarnwick {

// The store through which qtkeychain answers in this process.
enum class QtKeychainBackend {
    secretService,
    kwallet,
};

// qtkeychain 0.13 picks its store once per process, when its first job starts: KWallet on a KDE 4
// or Plasma 5 desktop (as the environment names it) whose wallet daemon answers on the session bus,
// otherwise the Secret Service through libsecret. This makes the same pick from the same facts,
// once; call it before each job is started so that the pick is made when qtkeychain makes its own.
QtKeychainBackend qtkeychainBackend();

} // namespace tarnwick
