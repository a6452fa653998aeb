// The single-file game: the build's page with every other file inside it, playable from a file://
// URL. Browsers fetch neither module scripts nor anything else from a file: page, so:
// - every file is stored in the page as Base64 in an inert <script type="application/octet-stream">;
// - each module's relative imports are rewritten here to bare names ("@orva/js/hud.js"), and a
//   small classic script turns the modules into blob: URLs, installs an import map from those names
//   (and "three") to the URLs, then starts the entry module;
// - game.json and scene.glb are decoded off the main thread into bytes that the player's loader
//   reads through window.orvaPackage.read instead of fetching (see kBootstrap);
// - the page's own images (under assets/) become data: URLs; other images (the levels' shared
//   textures) are data files like the scenes.
#include "game/web_package.h"

#include "io/base64.h"
#include "io/file_utils.h"

#include <string_view>

namespace orva::game {

namespace {

constexpr std::string_view kBarePrefix = "@orva/";

const WebBuildFile* findFile(const std::vector<WebBuildFile>& files, std::string_view path) {
    for (const WebBuildFile& file : files)
        if (file.path == path)
            return &file;
    return nullptr;
}

bool isModule(const std::string& path) { return io::lowerExtension(path) == ".js"; }

// `relative` ("./x.js", "../lib/y.js") seen from the module at `from`, as a path from the build
// folder's root; empty when it climbs above the root.
std::string resolve(const std::string& from, std::string_view relative) {
    std::vector<std::string> parts;
    size_t at = 0;
    const size_t slash = from.rfind('/');
    const std::string base = slash == std::string::npos ? "" : from.substr(0, slash);
    for (const std::string_view source : {std::string_view(base), relative}) {
        at = 0;
        while (at <= source.size()) {
            const size_t end = std::min(source.find('/', at), source.size());
            const std::string_view part = source.substr(at, end - at);
            if (part == "..") {
                if (parts.empty())
                    return {};
                parts.pop_back();
            } else if (!part.empty() && part != ".") {
                parts.emplace_back(part);
            }
            at = end + 1;
        }
    }
    std::string out;
    for (const std::string& part : parts)
        out += (out.empty() ? "" : "/") + part;
    return out;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// True when the text just before `quote` (spaces skipped) ends with the keyword `from`, or with
// `import` or `import(`: the quoted string is then a module specifier.
bool specifierContext(std::string_view text, size_t quote) {
    size_t end = quote;
    while (end > 0 && isSpace(text[end - 1]))
        --end;
    if (end > 0 && text[end - 1] == '(') {
        --end;
        while (end > 0 && isSpace(text[end - 1]))
            --end;
    }
    for (const std::string_view keyword : {std::string_view("from"), std::string_view("import")}) {
        if (end < keyword.size() || text.substr(end - keyword.size(), keyword.size()) != keyword)
            continue;
        const size_t before = end - keyword.size();
        const char c = before > 0 ? text[before - 1] : ' ';
        const bool identifier = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                                c == '_' || c == '$' || c == '.';
        if (!identifier)
            return true;
    }
    return false;
}

// The module's text with each relative specifier ('./hud.js', "../lib/loaders/GLTFLoader.js")
// replaced by the bare name of the file it points to. False with the specifier in `error` when it
// points outside the build or to no module of it.
bool rewriteImports(const std::vector<WebBuildFile>& files, const WebBuildFile& module, std::string& out,
                    std::string* error) {
    const std::string_view text(reinterpret_cast<const char*>(module.bytes.data()), module.bytes.size());
    out.clear();
    out.reserve(text.size() + 256);
    size_t copied = 0;
    for (size_t at = 0; at + 2 < text.size(); ++at) {
        const char quote = text[at];
        if ((quote != '\'' && quote != '"') || text[at + 1] != '.' || !specifierContext(text, at))
            continue;
        const size_t close = text.find(quote, at + 1);
        if (close == std::string_view::npos)
            break;
        const std::string_view specifier = text.substr(at + 1, close - at - 1);
        if (specifier.substr(0, 2) != "./" && specifier.substr(0, 3) != "../")
            continue;
        const std::string target = resolve(module.path, specifier);
        if (target.empty() || !findFile(files, target)) {
            if (error)
                *error = "Could not make the single page: " + module.path + " imports " + std::string(specifier) +
                         ", which is not part of the game.";
            return false;
        }
        out.append(text.substr(copied, at + 1 - copied));
        out.append(kBarePrefix);
        out.append(target);
        copied = close;
        at = close;
    }
    out.append(text.substr(copied));
    return true;
}

// The page's own images; the levels' textures are data that the loader reads.
bool isPageImage(const std::string& path);

std::string mimeOf(const std::string& path) {
    const std::string ext = io::lowerExtension(path);
    if (ext == ".png")
        return "image/png";
    if (ext == ".jpg" || ext == ".jpeg")
        return "image/jpeg";
    return "application/octet-stream";
}

bool isPageImage(const std::string& path) {
    return path.rfind("assets/", 0) == 0 && mimeOf(path) != "application/octet-stream";
}

// Replaces every quoted reference to `path` ("assets/x.png" or "./assets/x.png") in `page`.
void replaceReference(std::string& page, const std::string& path, const std::string& with) {
    for (const std::string& form : {path, "./" + path}) {
        for (const char quote : {'"', '\''}) {
            const std::string needle = quote + form + quote;
            const std::string replacement = quote + with + quote;
            for (size_t at = page.find(needle); at != std::string::npos; at = page.find(needle, at + replacement.size()))
                page.replace(at, needle.size(), replacement);
        }
    }
}

// Removes the first element that starts with `open` and ends with the next `close`; false when
// there is none.
bool removeElement(std::string& page, std::string_view open, std::string_view close, size_t* where = nullptr) {
    const size_t at = page.find(open);
    if (at == std::string::npos)
        return false;
    const size_t end = page.find(close, at);
    if (end == std::string::npos)
        return false;
    page.erase(at, end + close.size() - at);
    if (where)
        *where = at;
    return true;
}

// Runs at the end of the body, after the data elements above it have been parsed. The modules are
// small and decoded at once, so the loading screen comes up and the player starts; the data files
// (game.json, the scene with its textures) are decoded on a worker made from a blob: URL (which a
// file: page may start), a piece at a time, reporting the bytes decoded so far. Where no worker can
// be started the pieces are decoded on this thread, yielding to the browser between them.
// window.orvaPackage.read(name, onProgress) answers a promise of the file's bytes (or null for a
// file the page does not hold) and calls onProgress(decoded, total) as the decode goes.
constexpr std::string_view kBootstrap = R"JS(<script>
(function () {
  var pkg = window.orvaPackage;
  var PIECE = 1 << 20; // Base64 characters per piece, a multiple of 4
  var SMALL = 1 << 16; // data files up to this many characters are decoded at once
  var files = {};
  var imports = {};
  var jobs = [];

  // Decodes text[from, from + PIECE) into bytes at `at`; returns where the next piece goes.
  function decodePiece(text, from, bytes, at) {
    var part = text.slice(from, from + PIECE);
    if (bytes.setFromBase64) return at + bytes.subarray(at).setFromBase64(part).written;
    var raw = atob(part);
    for (var i = 0; i < raw.length; ++i) bytes[at++] = raw.charCodeAt(i);
    return at;
  }
  function decodedSize(text) {
    var padding = text.charAt(text.length - 1) !== '=' ? 0 : text.charAt(text.length - 2) === '=' ? 2 : 1;
    return Math.floor(text.length / 4) * 3 - padding;
  }
  function decodeAll(text) {
    var bytes = new Uint8Array(decodedSize(text));
    for (var at = 0, from = 0; from < text.length; from += PIECE) at = decodePiece(text, from, bytes, at);
    return bytes;
  }

  function progress(file, decoded) {
    if (decoded < file.decoded) return; // a decode started again after a refused worker
    file.decoded = decoded;
    for (var i = 0; i < file.listeners.length; ++i) file.listeners[i](decoded, file.size);
  }
  function finish(file, bytes, error) {
    if (file.done) return;
    file.done = true;
    if (!error && bytes.byteLength !== file.size) error = 'the copy inside the page is damaged';
    if (error) return file.reject(new Error(file.name + ': ' + error));
    progress(file, file.size);
    file.resolve(bytes);
  }
  pkg.read = function (name, onProgress) {
    var file = files[name];
    if (!file) return null;
    if (onProgress) {
      file.listeners.push(onProgress);
      onProgress(file.decoded, file.size);
    }
    return file.promise;
  };

  // The fallback: one piece per task, so the page keeps drawing and the bar keeps moving.
  function decodeHere() {
    var job = jobs[0];
    if (!job) return;
    var file = files[job.name];
    try {
      if (!job.bytes) job.bytes = new Uint8Array(file.size);
      job.at = decodePiece(job.text, job.from, job.bytes, job.at);
      job.from += PIECE;
      progress(file, job.at);
      if (job.from >= job.text.length) {
        jobs.shift();
        finish(file, job.bytes);
      }
    } catch (error) {
      jobs.shift();
      finish(file, null, String(error && error.message ? error.message : error));
    }
    setTimeout(decodeHere, 0);
  }
  function startWorker() {
    var source =
      'var PIECE = ' + PIECE + ';\n' + decodePiece.toString() + '\n' +
      'onmessage = function (event) {\n' +
      '  var job = event.data;\n' +
      '  try {\n' +
      '    var bytes = new Uint8Array(job.size);\n' +
      '    for (var at = 0, from = 0; from < job.text.length; from += PIECE) {\n' +
      '      at = decodePiece(job.text, from, bytes, at);\n' +
      '      postMessage({ name: job.name, decoded: at });\n' +
      '    }\n' +
      '    postMessage({ name: job.name, bytes: bytes }, [bytes.buffer]);\n' +
      '  } catch (error) {\n' +
      '    postMessage({ name: job.name, error: String(error && error.message ? error.message : error) });\n' +
      '  }\n' +
      '};\n';
    var url = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
    var worker = new Worker(url);
    worker.onmessage = function (event) {
      var message = event.data;
      var file = files[message.name];
      if (message.bytes || message.error) {
        jobs.shift();
        finish(file, message.bytes, message.error);
        if (!jobs.length) {
          worker.terminate();
          URL.revokeObjectURL(url);
        }
      } else {
        progress(file, message.decoded);
      }
    };
    // A worker the browser refuses to run: what it has not finished is decoded here.
    worker.onerror = function (event) {
      event.preventDefault();
      worker.terminate();
      setTimeout(decodeHere, 0);
    };
    for (var i = 0; i < jobs.length; ++i) {
      worker.postMessage({ name: jobs[i].name, size: files[jobs[i].name].size, text: jobs[i].text });
    }
  }

  var nodes = document.querySelectorAll('script[data-orva-file]');
  pkg.scriptBytes = 0;
  for (var n = 0; n < nodes.length; ++n) {
    var node = nodes[n];
    var name = node.getAttribute('data-orva-file');
    var text = node.textContent;
    node.remove();
    if (/\.js$/.test(name)) {
      var module = decodeAll(text);
      pkg.scriptBytes += module.byteLength;
      imports['@orva/' + name] = URL.createObjectURL(new Blob([module], { type: 'text/javascript' }));
      continue;
    }
    var file = { name: name, size: decodedSize(text), decoded: 0, listeners: [] };
    file.promise = new Promise(function (resolve, reject) {
      file.resolve = resolve;
      file.reject = reject;
    });
    file.promise.catch(function () {}); // the reader sees the failure; nobody else has to
    files[name] = file;
    if (text.length <= SMALL) {
      try {
        finish(file, decodeAll(text));
      } catch (error) {
        finish(file, null, String(error && error.message ? error.message : error));
      }
    } else {
      jobs.push({ name: name, text: text, from: 0, at: 0, bytes: null });
    }
  }
  if (jobs.length) {
    try {
      startWorker();
    } catch (error) {
      setTimeout(decodeHere, 0);
    }
  }

  imports['three'] = imports['@orva/' + pkg.three];
  var map = document.createElement('script');
  map.type = 'importmap';
  map.textContent = JSON.stringify({ imports: imports });
  document.head.appendChild(map);
  var entry = document.createElement('script');
  entry.type = 'module';
  entry.src = imports['@orva/' + pkg.entry];
  document.body.appendChild(entry);
})();
</script>
)JS";

} // namespace

bool makeSingleHtml(const std::vector<WebBuildFile>& files, std::string& out, std::string* error) {
    const WebBuildFile* index = findFile(files, "index.html");
    if (!index) {
        if (error)
            *error = "Could not make the single page: the build has no index.html.";
        return false;
    }
    std::string page(index->bytes.begin(), index->bytes.end());

    // 1. The page's images as data: URLs.
    for (const WebBuildFile& file : files) {
        if (isPageImage(file.path))
            replaceReference(page, file.path, "data:" + mimeOf(file.path) + ";base64," + io::base64Encode(file.bytes));
    }

    // 2. The import map and the entry module go; the bootstrap puts both back from the data.
    std::string entry = "orva-player.js";
    removeElement(page, "<script type=\"importmap\">", "</script>");
    const std::string entryOpen = "<script type=\"module\" src=\"";
    size_t entryAt = page.find(entryOpen);
    if (entryAt != std::string::npos) {
        const size_t quote = page.find('"', entryAt + entryOpen.size());
        entry = resolve("index.html", std::string_view(page).substr(entryAt + entryOpen.size(),
                                                                    quote - entryAt - entryOpen.size()));
        removeElement(page, entryOpen, "</script>", &entryAt);
    } else {
        entryAt = page.rfind("</body>");
        if (entryAt == std::string::npos)
            entryAt = page.size();
    }

    // 3. Every module and every data file, then the bootstrap, where the entry module was.
    std::string data;
    std::string licence;
    for (const WebBuildFile& file : files) {
        if (file.path == "index.html" || isPageImage(file.path))
            continue;
        if (io::lowerExtension(file.path) == ".txt") {
            licence += std::string(file.bytes.begin(), file.bytes.end());
            continue;
        }
        std::vector<uint8_t> bytes = file.bytes;
        if (isModule(file.path)) {
            std::string rewritten;
            if (!rewriteImports(files, file, rewritten, error))
                return false;
            bytes.assign(rewritten.begin(), rewritten.end());
        }
        data += "<script type=\"application/octet-stream\" data-orva-file=\"" + file.path + "\">" +
                io::base64Encode(bytes) + "</script>\n";
    }
    const std::string setup = "<script>window.orvaPackage = { entry: \"" + entry +
                              "\", three: \"lib/three.module.min.js\" };</script>\n";
    page.insert(entryAt, data + std::string(kBootstrap));

    // 4. At the top of the head, after the charset (which must stay within the first 1024 bytes):
    // the marker the page's own file: check reads, and the licences of the bundled libraries,
    // which travel with their code as a comment.
    std::string top = "\n" + setup;
    if (!licence.empty()) {
        for (size_t at; (at = licence.find("--")) != std::string::npos;)
            licence.replace(at, 2, "- -");
        top += "<!--\n" + licence + "\n-->\n";
    }
    size_t topAt = page.find("<head>");
    topAt = topAt == std::string::npos ? 0 : topAt + 6;
    const size_t charset = page.find("<meta charset");
    if (charset != std::string::npos && page.find('>', charset) != std::string::npos)
        topAt = page.find('>', charset) + 1;
    page.insert(topAt, top);
    out = std::move(page);
    return true;
}

} // namespace orva::game
