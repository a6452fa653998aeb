#pragma once

#include <string>
#include <string_view>

#include "editor/qr_code_view.h"

// QR codes for the address of a running web game, so that a phone camera can open it: the modules
// come from libqrencode, the editor draws them (editor/qr_code_view.h) and the command line prints
// them as text.
namespace orva {

// Encodes `text` as bytes with error correction level M, in the smallest version that holds it.
// Empty when the text is empty, too long for any version or libqrencode fails.
QrCode encodeQrCode(std::string_view text);

// The code as text for a terminal, two module rows a line with the Unicode half blocks, quiet zone
// included. With `ansiColours` the lines are drawn black on white whatever the terminal's colours;
// without, dark modules are spaces and light ones blocks (for light text on a dark terminal).
std::string qrCodeText(const QrCode& code, bool ansiColours);

} // namespace orva
