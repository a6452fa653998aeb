#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "game/gzip_cache.h"

// The built-in static-file server that lets a browser (or a phone on the same network) play a web
// build: HTTP/1.1 with keep-alive on a few event-driven threads, so that many clients are served at
// once and a slow one (a phone on Wi-Fi, a connection that trickles its request) holds up nobody.
// Files are sent gzip-compressed when the browser takes it (from the gzip copy the web build writes
// beside a file, "NAME.gz", or else compressed once and kept), partially for Range requests, and
// with an entity tag per representation, so a reload asks "changed?" and gets 304 when nothing was
// rebuilt.
namespace orva::game {

// How long a connection may take, in seconds. Plain values, so tests can shorten them.
struct ServerTimeouts {
    // A request (its header, and a body if it has one) must arrive whole within this time of the
    // connection opening or of the previous response on it finishing; a connection that sends it
    // slower, or idles this long between requests, is closed. This is a deadline for the whole
    // request, not for each read.
    double requestSeconds = 5.0;
    // A connection on which nothing moves for this long (a client that stopped reading a file) is
    // closed.
    unsigned idleSeconds = 30;
};

// Owned by the editor; all members are called from one thread (the editor's), while the server
// threads read only the root, under its mutex.
class LocalWebServer {
public:
    LocalWebServer();
    // Stops a running server.
    ~LocalWebServer();
    LocalWebServer(const LocalWebServer&) = delete;
    LocalWebServer& operator=(const LocalWebServer&) = delete;

    // Serves the files below `root` (a UTF-8 folder path) on the first port of `firstPort` ..
    // `firstPort` + 19 that can be bound, on 127.0.0.1, or on every IPv4 interface when `allowLan`.
    // A running server with the same `allowLan` keeps its socket and port and serves the new root
    // from its next request on; with the other `allowLan` it is restarted (the port may change).
    // Returns false with one sentence in `error` when no socket or no port could be had; the root
    // is replaced either way.
    bool start(const std::string& root, bool allowLan, int firstPort, std::string* error = nullptr);
    // Stops serving and closes every open connection (a download in progress ends there); returns
    // once the server's threads have finished. Safe when not running.
    void stop();
    // Takes effect at the next start that opens a new socket.
    void setTimeouts(const ServerTimeouts& timeouts) { timeouts_ = timeouts; }

    // A listening socket and a serving thread exist.
    bool running() const { return running_.load(); }
    std::string root() const;
    // "http://127.0.0.1:<port>/" while running, else empty.
    std::string localUrl() const;
    // "http://<LAN address>:<port>/" while running on all interfaces and this machine's address on
    // the local network is known, else empty.
    std::string lanUrl() const;

    // Files compressed since the server was created (for tests: a reload must not compress again).
    size_t gzipCompressions() const { return gzip_.compressions(); }

private:
    struct Serving; // the HTTP library's daemon and the connection deadlines (local_web_server.cpp)

    std::atomic<bool> running_{false};
    std::unique_ptr<Serving> serving_;
    ServerTimeouts timeouts_;
    GzipCache gzip_; // kept across restarts: a rebuilt file has a new version anyway
    // Written only while no server thread runs.
    int port_ = 0;
    bool lanMode_ = false;
    std::string lanAddress_; // empty when unknown or not in LAN mode

    mutable std::mutex rootMutex_;
    std::string root_;
};

} // namespace orva::game
