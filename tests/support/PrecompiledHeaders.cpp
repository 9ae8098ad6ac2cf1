// The tests' precompiled headers are compiled with this library's flags (tests/CMakeLists.txt);
// a library needs a source of its own for that.
