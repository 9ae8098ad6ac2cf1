#pragma once

namespace tarnwick {

// The process entry: one instance per user, the X11 platform where a display answers, then the
// application delegate over the shared settings store and the event loop.
struct TarnwickMain {
    static int main(int argc, char** argv);
};

} // namespace tarnwick
