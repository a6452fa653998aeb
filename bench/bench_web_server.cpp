// The local web server under the load of a room of players: 200 connections that opened and sent
// two bytes of a request, and 3 clients downloading a 50 MB level at 100 KB/s each (phones on
// Wi-Fi). Each iteration is one normal request for index.html on a new connection, timed from
// connect to the last byte; the target is an answer within 0.5 s. BM_WebServerIndexAlone is the
// same request with nothing else connected.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include <unistd.h>

#include "game/local_web_server.h"
#include "support/http_client.h"

namespace {

namespace fs = std::filesystem;
using namespace orva::test;

struct Site {
    Site() {
        root = fs::temp_directory_path() / ("orva_bench_web_" + std::to_string(::getpid()));
        fs::create_directories(root);
        std::ofstream(root / "index.html") << "<!doctype html><html><head><title>Game</title></head><body></body></html>";
        std::ofstream(root / "large.glb").close();
        fs::resize_file(root / "large.glb", 50u * 1000 * 1000); // sparse: nothing much written
        std::string error;
        if (!server.start(root.string(), false, 28080, &error))
            std::abort();
        port = std::atoi(server.localUrl().c_str() + std::strlen("http://127.0.0.1:"));
    }
    ~Site() {
        server.stop();
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    fs::path root;
    orva::game::LocalWebServer server;
    int port = 0;
};

void requestIndex(benchmark::State& state, int port) {
    for (auto _ : state) {
        const int fd = connectTo(port);
        if (fd < 0) {
            state.SkipWithError("could not connect");
            return;
        }
        sendText(fd, getRequest("/index.html", "Connection: close\r\n"));
        const Response response = readResponse(fd, false);
        close(fd);
        if (response.status != 200) {
            state.SkipWithError("index.html was not answered");
            return;
        }
    }
}

void BM_WebServerIndexAlone(benchmark::State& state) {
    Site site;
    requestIndex(state, site.port);
}
BENCHMARK(BM_WebServerIndexAlone)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_WebServerIndexUnderLoad(benchmark::State& state) {
    Site site;
    std::vector<int> idle;
    for (int i = 0; i < 200; ++i) {
        const int fd = connectTo(site.port);
        if (fd < 0 || !sendText(fd, "GE")) {
            state.SkipWithError("could not open the idle connections");
            return;
        }
        idle.push_back(fd);
    }
    std::vector<std::unique_ptr<SlowReader>> readers;
    for (int i = 0; i < 3; ++i)
        readers.push_back(std::make_unique<SlowReader>(site.port, "/large.glb", 100 * 1000));
    if (!waitFor([&] { return readers[0]->received() && readers[1]->received() && readers[2]->received(); }, 20.0)) {
        state.SkipWithError("the slow downloads did not start");
        return;
    }
    requestIndex(state, site.port);
    readers.clear();
    for (int fd : idle)
        close(fd);
}
BENCHMARK(BM_WebServerIndexUnderLoad)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5);

} // namespace
