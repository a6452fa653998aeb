#include "app/qr_code.h"

#include <qrencode.h>

namespace orva {

QrCode encodeQrCode(std::string_view text) {
    QrCode code;
    // No version holds more than 2953 bytes, so longer text is not handed to the library at all.
    if (text.empty() || text.size() > 2953)
        return code;
    // 8-bit mode takes the bytes as they are, so any text (and any URL) reads back unchanged.
    QRcode* encoded = QRcode_encodeData(static_cast<int>(text.size()),
                                        reinterpret_cast<const unsigned char*>(text.data()), 0, QR_ECLEVEL_M);
    if (encoded == nullptr)
        return code;
    if (encoded->width > 0) {
        code.size = encoded->width;
        code.dark.resize(static_cast<size_t>(code.size) * code.size);
        // libqrencode keeps other flags in the upper bits; the lowest one is the module's colour.
        for (size_t i = 0; i < code.dark.size(); ++i)
            code.dark[i] = encoded->data[i] & 1u;
    }
    QRcode_free(encoded);
    return code;
}

std::string qrCodeText(const QrCode& code, bool ansiColours) {
    std::string text;
    if (code.empty())
        return text;
    // "Ink" is what the block characters draw: the dark modules on a forced white background, or
    // the light ones on a dark terminal.
    const auto ink = [&](int x, int y) { return code.isDark(x, y) == ansiColours; };
    const int first = -kQrQuietZone;
    const int last = code.size + kQrQuietZone; // one past the end
    for (int y = first; y < last; y += 2) {
        if (ansiColours)
            text += "\x1b[30;47m";
        for (int x = first; x < last; ++x) {
            const bool top = ink(x, y);
            // A row below the quiet zone is light too.
            const bool bottom = y + 1 < last ? ink(x, y + 1) : !ansiColours;
            text += top ? (bottom ? "\xE2\x96\x88" : "\xE2\x96\x80") : (bottom ? "\xE2\x96\x84" : " ");
        }
        if (ansiColours)
            text += "\x1b[0m";
        text += '\n';
    }
    return text;
}

} // namespace orva
