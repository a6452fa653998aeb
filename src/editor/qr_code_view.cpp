#include "editor/qr_code_view.h"

#include <algorithm>
#include <cmath>

namespace orva {

int qrModulePixels(int size, float width, int minPixels, int maxPixels) {
    const int total = size + 2 * kQrQuietZone;
    const int fit = width > 0.0f ? static_cast<int>(std::floor(width / static_cast<float>(total))) : 0;
    return std::clamp(fit, minPixels, std::max(minPixels, maxPixels));
}

float drawQrCode(ImDrawList* drawList, ImVec2 origin, int modulePixels, const QrCode& code) {
    if (code.empty() || modulePixels <= 0)
        return 0.0f;
    const float m = static_cast<float>(modulePixels);
    const float side = qrCodeSide(code, modulePixels);
    // Whole pixels keep every module edge sharp, which is what a camera needs.
    const ImVec2 o(std::floor(origin.x), std::floor(origin.y));
    drawList->AddRectFilled(o, ImVec2(o.x + side, o.y + side), IM_COL32(255, 255, 255, 255));
    const float inner = m * kQrQuietZone;
    for (int y = 0; y < code.size; ++y) {
        // A run of dark modules in a row is one rectangle.
        for (int x = 0; x < code.size;) {
            if (!code.isDark(x, y)) {
                ++x;
                continue;
            }
            int end = x;
            while (end < code.size && code.isDark(end, y))
                ++end;
            const ImVec2 a(o.x + inner + m * x, o.y + inner + m * y);
            drawList->AddRectFilled(a, ImVec2(a.x + m * (end - x), a.y + m), IM_COL32(0, 0, 0, 255));
            x = end;
        }
    }
    return side;
}

float qrCodeSide(const QrCode& code, int modulePixels) {
    return code.empty() ? 0.0f : static_cast<float>(std::max(0, modulePixels) * (code.size + 2 * kQrQuietZone));
}

void qrCodeImage(const char* id, const QrCode& code, int modulePixels) {
    const float side = qrCodeSide(code, modulePixels);
    if (side <= 0.0f)
        return;
    const ImVec2 pos = ImGui::GetCursorScreenPos();
    // An item with an id, so that it can carry a tooltip.
    ImGui::InvisibleButton(id, ImVec2(side, side));
    if (ImGui::IsItemVisible())
        drawQrCode(ImGui::GetWindowDrawList(), pos, modulePixels, code);
}

} // namespace orva
