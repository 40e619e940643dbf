// Compiled only to build the precompiled header of Qt's test and widget modules that
// every QtTest program reuses (see tests/CMakeLists.txt).
