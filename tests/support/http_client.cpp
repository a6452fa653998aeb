/*
 * Opens loopback TCP connections with time-outs, writes requests whole, and reads either
 * everything until the peer closes or one response framed by its header block and Content-Length.
 * The functions share no state: a test passes the same descriptor from connectTo to sendText and
 * then to one of the readers. SlowReader sends its request when built and drains the reply on its
 * own thread, counting the bytes in an atomic that the test polls.
 */
#include "support/http_client.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace orva::test {

namespace {

// After a time-out, recv and send fail with an errno other than EINTR, which every loop here
// treats like a closed connection.
void setTimeouts(int fd, int seconds) {
    timeval timeout{};
    timeout.tv_sec = seconds;
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
}

} // namespace

sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(port));
    return address;
}

// -1 when nothing accepts connections on the port.
int connectTo(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // Longer than the server's 3-second time-out, so a server busy with a silent client is waited for.
    setTimeouts(fd, 10);
    const sockaddr_in address = loopback(port);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

std::string readToEnd(int fd) {
    std::string out;
    char chunk[65536];
    for (;;) {
        const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        // Only EINTR is retried; 0 (peer closed), a time-out or any other error ends the read with
        // what has arrived so far.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return out;
        out.append(chunk, size_t(n));
    }
}

bool sendText(int fd, const std::string& text) {
    size_t sent = 0;
    while (sent < text.size()) {
        // MSG_NOSIGNAL makes a write to a closed peer fail instead of raising SIGPIPE.
        const ssize_t n = send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += size_t(n);
    }
    return true;
}

// Reads one response from a connection that may stay open (keep-alive): the header block, then
// Content-Length bytes of body, none for HEAD and 304. `answered` stays false when the server
// closed the connection before a whole header block.
Response readResponse(int fd, bool head) {
    Response response;
    std::string raw;
    char c;
    // Reads one byte at a time so that nothing past the blank line is consumed: the body and any
    // next response on a keep-alive connection stay in the socket.
    while (raw.size() < 4 || raw.compare(raw.size() - 4, 4, "\r\n\r\n") != 0) {
        const ssize_t n = recv(fd, &c, 1, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return response;
        raw.push_back(c);
    }
    response.answered = true;
    size_t lineStart = raw.find("\r\n") + 2;
    const std::string statusLine = raw.substr(0, lineStart - 2);
    // The code starts at index 9, after "HTTP/1.1 ", so "HTTP/1.1 200 OK" gives atoi("200 OK") =
    // 200.
    if (statusLine.rfind("HTTP/1.", 0) == 0 && statusLine.size() > 9)
        response.status = std::atoi(statusLine.c_str() + 9);
    // Stops at the empty line that ends the block. Names keep the case that was sent, so the
    // lookup below finds only an exact "Content-Length".
    while (lineStart + 2 < raw.size()) {
        const size_t lineEnd = raw.find("\r\n", lineStart);
        const std::string line = raw.substr(lineStart, lineEnd - lineStart);
        const size_t colon = line.find(": ");
        if (colon != std::string::npos)
            response.headers[line.substr(0, colon)] = line.substr(colon + 2);
        lineStart = lineEnd + 2;
    }
    size_t length = 0;
    if (!head && response.status != 304 && response.headers.count("Content-Length"))
        length = size_t(std::stoull(response.headers["Content-Length"]));
    response.body.resize(length);
    size_t got = 0;
    while (got < length) {
        const ssize_t n = recv(fd, response.body.data() + got, length - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += size_t(n);
    }
    // A close or time-out partway through the body leaves the body short.
    response.body.resize(got);
    return response;
}

// A GET with extra header lines (each ending in CR LF).
std::string getRequest(const std::string& target, const std::string& headers) {
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n";
}


SlowReader::SlowReader(int port, const std::string& target, size_t bytesPerSecond, const std::string& headers) {
    fd_ = connectTo(port);
    if (fd_ < 0)
        return;
    // A small receive buffer, so the server, not the kernel, holds the rest of the file.
    int buffer = 32768;
    setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    sendText(fd_, getRequest(target, headers));
    thread_ = std::thread([this, bytesPerSecond] {
        const size_t piece = bytesPerSecond / 10;
        std::vector<char> chunk(piece);
        auto next = std::chrono::steady_clock::now();
        while (!stop_.load()) {
            const ssize_t n = recv(fd_, chunk.data(), piece, 0);
            if (n <= 0)
                break;
            received_ += size_t(n);
            // Each read pushes the deadline forward by its share of 100 ms per piece. At 100000
            // bytes per second a piece is 10000 bytes, so a 5000-byte read adds 50 ms.
            next += std::chrono::microseconds(100000 * size_t(n) / piece);
            std::this_thread::sleep_until(next); // the reading rate, not a wait for the server
        }
    });
}

SlowReader::~SlowReader() {
    stop_ = true;
    // shutdown wakes a recv blocked on the thread with 0. Closing only after the join keeps the
    // thread off a closed or reused descriptor.
    if (fd_ >= 0)
        shutdown(fd_, SHUT_RDWR);
    if (thread_.joinable())
        thread_.join();
    if (fd_ >= 0)
        close(fd_);
}

std::string gunzip(const std::string& bytes) {
    z_stream stream{};
    // windowBits 15 + 16 makes zlib expect gzip framing rather than a raw zlib stream.
    if (inflateInit2(&stream, 15 + 16) != Z_OK)
        return "(inflateInit2 failed)";
    std::string out;
    char chunk[65536];
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = uInt(bytes.size());
    int result = Z_OK;
    // Z_OK means progress and Z_STREAM_END marks the whole stream. An error such as Z_BUF_ERROR on
    // truncated input ends the loop and gives the fault text.
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        result = inflate(&stream, Z_NO_FLUSH);
        out.append(chunk, sizeof chunk - stream.avail_out);
    }
    inflateEnd(&stream);
    return result == Z_STREAM_END ? out : "(not a whole gzip stream)";
}

} // namespace orva::test
