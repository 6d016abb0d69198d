// Font archives over arbitrary bytes: the root read as a font at every
// version the font loader accepts, then texts measured, broken into lines and
// laid out as letter quads with it. The input's last bytes are the text.
#include "FuzzSupport.h"

#include "engine/core/Archive.h"
#include "engine/core/Point.h"
#include "engine/render/Font.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzRun([&] {
        eArchive ar;
        ar.loadFromMemory(data, size, "fuzz.ar");
        ar.loadBegin(139, 177, false);
        eFont* root = nullptr;
        ar.serializeObject(root);
        ar.loadClose();
        eRef<eFont> font(root);
        if (!font)
            return;
        std::u16string text;
        for (size_t i = size > 64 ? size - 64 : 0; i + 1 < size; i += 2)
            text.push_back(char16_t(data[i] | data[i + 1] << 8));
        const int n = font->getTextLength(text.c_str());
        font->getTextScreenWidth(text.c_str(), 0.5f);
        std::vector<ePoint4> positions(size_t(n) * 4 + 4);
        std::vector<ePoint2> uvs(positions.size());
        font->drawString(positions.data(), uvs.data(), text.c_str(), 0.0f, 0.0f, 1.0f, 0, true, n);
        eStringW rest(text.c_str());
        for (int line = 0; line < 20 && !rest.isEmpty(); ++line)
            font->getTextLine(rest, 50.0f, 50.0f, 0.5f, false, nullptr);
    });
    return 0;
}
