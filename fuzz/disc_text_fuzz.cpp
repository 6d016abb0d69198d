// The demo builder's source texts over arbitrary bytes: the input is split at
// its first two NUL bytes into a text and two parts ("a.def", "b.def"), each
// of which may name the others or itself; the text is expanded with one
// field. Any outcome but an error or the expanded text is a fault.
#include "FuzzSupport.h"

#include "shared/DiscWriter.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace
{
std::string piece(const std::string& all, size_t& at)
{
    const size_t end = all.find('\0', at);
    std::string out = all.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? all.size() : end + 1;
    return out;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string all(reinterpret_cast<const char*>(data), size);
    size_t at = 0;
    const std::string text = piece(all, at);
    const std::string a = piece(all, at);
    const std::string b = piece(all, at);
    const std::vector<eTextField> fields = {{"tag", "walk"}};
    int depth = 0;
    std::function<bool(const std::string&, std::string&)> readPart = [&](const std::string& name, std::string& out) {
        if (depth >= 8 || (name != "a.def" && name != "b.def"))
            return false;
        std::string error;
        ++depth;
        const bool ok = expandTextFields(name == "a.def" ? a : b, name, fields, readPart, out, error);
        --depth;
        return ok;
    };
    std::string out, error;
    if (!expandTextFields(text, "fuzz.def", fields, readPart, out, error) && error.empty())
        __builtin_trap();
    return 0;
}
