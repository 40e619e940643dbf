// Compiled only to build the precompiled header of the test framework that every
// GoogleTest program reuses (see tests/CMakeLists.txt).
