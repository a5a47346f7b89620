#pragma once

namespace koru42::win32 {

// Where the standard output of a windowed program goes.
enum class ConsoleOrigin {
    None,   // started from the desktop: output is dropped
    Parent, // started from a command prompt: output appears there
    Created // started under a debugger without a console: a console of its own was opened
};

// Connects standard output and standard error to the console of the parent process; when there is none
// and a debugger is attached, to a new console. Call first thing in the program.
ConsoleOrigin attachConsole();

// Makes the calling thread a single-threaded COM apartment, as window, shell and media components
// expect of the UI thread, for as long as the object lives.
class ComApartment {
public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

    bool initialised() const { return initialised_; }

private:
    bool initialised_ = false;
};

} // namespace koru42::win32
