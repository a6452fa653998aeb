#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <map>
#include <netinet/in.h>
#include <string>
#include <thread>

// A small HTTP/1.1 client on blocking sockets, for the local web server's tests and benchmarks:
// raw requests, one response read by its Content-Length (so keep-alive connections work), and the
// kinds of client that load a server (idle, slow readers).
namespace orva::test {

struct Response {
    bool answered = false; // the server sent anything at all
    int status = 0;
    std::map<std::string, std::string> headers;
    std::string body;
};

sockaddr_in loopback(int port);

// A connected socket to 127.0.0.1:`port` with 10-second send and receive time-outs; -1 when
// nothing accepts connections on the port.
int connectTo(int port);

// Everything until the peer closes (or the receive time-out).
std::string readToEnd(int fd);

// False when the connection failed before all of `text` was sent.
bool sendText(int fd, const std::string& text);

// Reads one response from a connection that may stay open (keep-alive): the header block, then
// Content-Length bytes of body, none for HEAD (`head`) and 304. `answered` stays false when the
// server closed the connection before a whole header block.
Response readResponse(int fd, bool head);

// A GET of `target` with extra header lines (each ending in CR LF).
std::string getRequest(const std::string& target, const std::string& headers = "");

// A client that downloads `target` at `bytesPerSecond` on a thread of its own, until destroyed.
class SlowReader {
public:
    // `headers`: extra request header lines, each ending in CR LF.
    SlowReader(int port, const std::string& target, size_t bytesPerSecond, const std::string& headers = "");
    ~SlowReader();
    SlowReader(const SlowReader&) = delete;
    SlowReader& operator=(const SlowReader&) = delete;
    size_t received() const { return received_.load(); }

private:
    int fd_ = -1;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<size_t> received_{0};
};

// Polls `done` until it holds or `seconds` have passed; true when it held.
template <class Condition>
bool waitFor(Condition done, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}


// The bytes a gzip stream holds; a text in parentheses naming the fault when it is no whole stream.
std::string gunzip(const std::string& bytes);

} // namespace orva::test
