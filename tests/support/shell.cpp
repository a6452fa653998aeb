/*
 * Starts commands through popen, collecting standard output through the pipe and standard error
 * through a temporary file. Waits for or stops child processes by polling waitpid. captureShell
 * wraps runShell, and stopChild falls back from waitForExit to SIGKILL.
 */
#include "support/shell.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

namespace orva::test {

std::string shellQuoted(const std::string& text) {
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

int runShell(const std::string& command, std::string* output, std::string* errors) {
    output->clear();
    // Standard error goes to a file of its own, read once the command has ended.
    const std::filesystem::path errorFile =
        std::filesystem::temp_directory_path() / ("orva_test_stderr_" + std::to_string(::getpid()) + ".log");
    // The braces group the whole command, pipelines included, so the 2> redirect covers all of it;
    // the file name carries the process id.
    const std::string full = errors ? "{ " + command + "; } 2>" + shellQuoted(errorFile.string()) : command;
    FILE* pipe = ::popen(full.c_str(), "r");
    if (!pipe)
        return -1;
    char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0;)
        output->append(buffer, n);
    // pclose waits for the shell to end, so the error file is complete when it is read.
    const int status = ::pclose(pipe);
    if (errors) {
        std::stringstream text;
        text << std::ifstream(errorFile).rdbuf();
        *errors = text.str();
        std::error_code ignored;
        std::filesystem::remove(errorFile, ignored);
    }
    // A command killed by a signal has WIFEXITED false and gives -1.
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool waitForExit(pid_t pid, int* status, std::chrono::milliseconds within) {
    const auto end = std::chrono::steady_clock::now() + within;
    for (;;) {
        if (waitpid(pid, status, WNOHANG) == pid)
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

bool stopChild(pid_t pid, int signal, std::chrono::milliseconds within, int* status) {
    kill(pid, signal);
    if (waitForExit(pid, status, within))
        return true;
    kill(pid, SIGKILL);
    // SIGKILL cannot be caught, so this blocking waitpid returns once the child is reaped.
    waitpid(pid, status, 0);
    return false;
}

std::string captureShell(const std::string& command) {
    std::string out;
    runShell(command, &out);
    // Both CR and LF are stripped, so "abc\r\n" becomes "abc". The exit status is never looked at.
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

} // namespace orva::test
