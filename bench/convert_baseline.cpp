// The yardstick for kerno-lum convert: the least a conversion must do. It reads the project
// file, walks the resource entries and appends one copy row per file to a string (no
// escaping, no code page, no settings), then writes the string out.
// usage: convert_baseline PROJECT OUTPUT
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

std::uint32_t le(const std::string& s, std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + i])) << (8 * i);
    return v;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: convert_baseline PROJECT OUTPUT\n");
        return 2;
    }
    std::FILE* in = std::fopen(argv[1], "rb");
    if (!in) return 1;
    std::string bytes;
    char chunk[1 << 16];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, in)) > 0;) bytes.append(chunk, n);
    std::fclose(in);
    if (bytes.size() < 8) return 1;

    std::string script;
    const std::uint32_t count = le(bytes, 4, 4);
    std::size_t pos = 8;
    for (std::uint32_t i = 0; i < count && pos + 2 <= bytes.size(); ++i) {
        std::size_t length = le(bytes, pos, 2);
        pos += 2;
        if (length == 65535) {
            if (pos + 4 > bytes.size()) break;
            length = le(bytes, pos, 4);
            pos += 4;
        }
        if (length > bytes.size() - pos) break;
        const std::string_view path = std::string_view(bytes).substr(pos + 1, length ? length - 1 : 0);
        pos += length;
        if (!path.empty() && path.back() == '/') continue;
        script.append("\t<copy_file source=\"").append(path).append("\" target=\"assets/").append(path).append("\" />\r\n");
    }

    std::FILE* out = std::fopen(argv[2], "wb");
    if (!out) return 1;
    const bool ok = std::fwrite(script.data(), 1, script.size(), out) == script.size();
    return std::fclose(out) == 0 && ok ? 0 : 1;
}
