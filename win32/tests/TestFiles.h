#pragma once

#include <string>

namespace koru42::win32::test {

// The folder of the running test program, ending in a backslash; the helper programs are built there.
std::wstring programFolder();

// The whole content of a file as bytes; empty when it cannot be read.
std::string readFile(const std::wstring& path);

} // namespace koru42::win32::test
