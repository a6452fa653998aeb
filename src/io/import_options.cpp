/*
 * Reads a model file's own length unit from the start of the file, without the model reader, and
 * turns that unit into the label shown beside the import scale. probeFileUnit picks a parser from
 * importOptionsKey (the lower-case extension), reads at most kProbeBytes through readStart, and
 * hands the bytes to fbxUnitScale (centimetres per unit, ASCII or binary) or colladaUnit (metres
 * per unit). glTF and GLB report metres without any reading. unitLabel then names the resulting
 * metres-per-unit value.
 */
#include "io/import_options.h"

#include "io/file_utils.h"
#include "io/model_import.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string_view>

namespace orva::io {

namespace {

// Unit settings sit in the header part of the files that carry them; a damaged or hostile file
// costs at most this much reading.
constexpr size_t kProbeBytes = 1 << 20;

// Returns an empty string when the file cannot be opened, and a string shorter than kProbeBytes
// for a smaller file.
std::string readStart(const std::string& path) {
    std::ifstream in(pathFromUtf8(path), std::ios::binary);
    if (!in)
        return {};
    std::string bytes(kProbeBytes, '\0');
    in.read(bytes.data(), std::streamsize(bytes.size()));
    // gcount is the number of bytes actually read, so the unread part of the zero fill is cut off.
    bytes.resize(size_t(in.gcount()));
    return bytes;
}

// Rejects NaN, infinities, zero and negatives, so a probed unit can never make metres zero or
// negative.
bool positiveFinite(double v) { return std::isfinite(v) && v > 0.0; }

// ASCII FBX: P: "UnitScaleFactor", "double", "Number", "",2.54
// Binary FBX: the name as an 'S' property, three more 'S' properties, then 'D' and a
// little-endian double.
bool fbxUnitScale(std::string_view bytes, double& centimetres) {
    const std::string_view key = "UnitScaleFactor";
    size_t at = bytes.find(key);
    // Tries each occurrence of the key in turn until one yields a usable value.
    for (; at != std::string_view::npos; at = bytes.find(key, at + key.size())) {
        if (at > 0 && std::isalpha(static_cast<unsigned char>(bytes[at - 1])))
            continue; // "OriginalUnitScaleFactor": the unit the file was made in, not its own
        size_t p = at + key.size();
        // Example: after `"UnitScaleFactor", "double", "Number", "",2.54` the four commas are
        // counted without crossing a newline, and strtod reads 2.54 from at most the next 40
        // bytes.
        if (p < bytes.size() && bytes[p] == '"') { // ASCII: the fourth comma is followed by the value
            int commas = 0;
            while (p < bytes.size() && commas < 4 && bytes[p] != '\n')
                commas += bytes[p++] == ',' ? 1 : 0;
            if (commas == 4) {
                const std::string text(bytes.substr(p, std::min<size_t>(40, bytes.size() - p)));
                char* end = nullptr;
                const double v = std::strtod(text.c_str(), &end);
                if (end != text.c_str() && positiveFinite(v)) {
                    centimetres = v;
                    return true;
                }
            }
        } else {
            // The key lies inside the name's own string data, so p starts at the next property.
            // Each 'S' property is a type byte, a 4-byte length and that many bytes, so it is
            // skipped as 5 + length.
            for (int s = 0; s < 3 && p + 5 <= bytes.size() && bytes[p] == 'S'; ++s) {
                uint32_t length = 0;
                std::memcpy(&length, bytes.data() + p + 1, 4);
                p += 5 + size_t(length);
            }
            // Nine bytes are needed: the 'D' type byte and the eight bytes of the double.
            if (p + 9 <= bytes.size() && bytes[p] == 'D') {
                double v = 0.0;
                std::memcpy(&v, bytes.data() + p + 1, 8);
                if (positiveFinite(v)) {
                    centimetres = v;
                    return true;
                }
            }
        }
    }
    return false;
}

// Example: `<unit meter="0.0254"/>` gives 0.0254. The offset meter + 7 skips `meter=` and the
// opening quote, and strtod stops at the closing quote. A "meter=" found after the tag's '>'
// belongs to another element and is refused.
bool colladaUnit(std::string_view bytes, double& metres) {
    const size_t unit = bytes.find("<unit");
    if (unit == std::string_view::npos)
        return false;
    const size_t close = bytes.find('>', unit);
    const size_t meter = bytes.find("meter=", unit);
    if (meter == std::string_view::npos || (close != std::string_view::npos && meter > close))
        return false;
    const std::string text(bytes.substr(meter + 7, std::min<size_t>(40, bytes.size() - meter - 7)));
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || !positiveFinite(v))
        return false;
    metres = v;
    return true;
}

} // namespace

std::string importOptionsKey(const std::string& path) {
    if (!isImportableModel(path))
        return {};
    // Drops the leading dot of the extension.
    return lowerExtension(path).substr(1);
}

bool probeFileUnit(const std::string& path, double& metres) {
    // Set before any return, so every false result leaves metres at 1.
    metres = 1.0;
    const std::string key = importOptionsKey(path);
    if (key == "gltf" || key == "glb")
        return true;
    if (key != "fbx" && key != "dae")
        return false;
    const std::string bytes = readStart(path);
    double value = 0.0;
    if (key == "fbx") {
        if (!fbxUnitScale(bytes, value))
            return false;
        // FBX gives centimetres per unit: 2.54 becomes 0.0254, which unitLabel names inches.
        metres = value * 0.01;
        return true;
    }
    if (!colladaUnit(bytes, value))
        return false;
    metres = value;
    return true;
}

// Exactly 1 (within 1e-9) is "metres". Other values match a listed unit within a relative 1e-6;
// anything else gets the generic label with its %g number.
std::string unitLabel(double metres) {
    struct Named {
        double metres;
        const char* name;
    };
    static const Named kUnits[] = {{0.001, "millimetres"}, {0.01, "centimetres"}, {0.1, "decimetres"},
                                   {1000.0, "kilometres"},  {0.0254, "inches"},    {0.3048, "feet"}};
    char number[32];
    std::snprintf(number, sizeof number, "%g", metres);
    if (std::abs(metres - 1.0) < 1e-9)
        return "metres";
    for (const Named& u : kUnits)
        if (std::abs(metres - u.metres) < u.metres * 1e-6)
            return std::string(u.name) + " -> metres: " + number;
    return std::string("file units -> metres: ") + number;
}

} // namespace orva::io
