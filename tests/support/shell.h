#pragma once

#include <chrono>
#include <string>

#include <sys/types.h>

namespace orva::test {

// `text` as one word of a POSIX shell command, whatever it holds.
std::string shellQuoted(const std::string& text);

// Runs `command` with /bin/sh and collects its standard output in `output` and, when `errors` is
// given, its standard error there (otherwise it goes to the test's own). Returns the exit status,
// or -1 when the shell could not be started or the command did not exit normally.
int runShell(const std::string& command, std::string* output, std::string* errors = nullptr);

// The standard output of `command` without its trailing line ends ("" when it printed nothing).
std::string captureShell(const std::string& command);

// Waits up to `within` for the child process `pid` to end; true with its wait status in `status`.
// Looks at least once, so a zero wait asks whether it has already ended.
bool waitForExit(pid_t pid, int* status, std::chrono::milliseconds within);

// Sends `signal` to the child process `pid` and waits up to `within` for it to end; true with its
// wait status in `status`. A child still running then is killed with SIGKILL and reaped, and false
// is returned.
bool stopChild(pid_t pid, int signal, std::chrono::milliseconds within, int* status);

} // namespace orva::test
