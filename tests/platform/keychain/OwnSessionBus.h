#pragma once

namespace tarnwick::test {

// Points this process's session bus at a D-Bus daemon of its own that has no service files: nothing
// is started on demand, so nothing answers on it (no Secret Service either) but what the test
// registers. The daemon ends with the process, also when the process crashes. Must run before the
// process first touches D-Bus; call it from a namespace-scope initializer.
void useOwnSessionBus();

} // namespace tarnwick::test
