// afterglow-embed IMAGE OUT.cpp SYMBOL SIZE
// Turns a binary image of exactly SIZE bytes into a C++ source file that
// defines `extern const uint8_t SYMBOL[SIZE]`. Used to put the system ROM
// into the core library as constant data.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "frontend/file_replace.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: afterglow-embed IMAGE OUT.cpp SYMBOL SIZE\n");
        return 2;
    }
    const char* in_path = argv[1];
    const std::string out_path = argv[2];
    const char* symbol = argv[3];
    const long size = std::strtol(argv[4], nullptr, 0);

    FILE* in = std::fopen(in_path, "rb");
    if (!in) {
        std::fprintf(stderr, "afterglow-embed: cannot open %s\n", in_path);
        return 2;
    }
    std::vector<unsigned char> bytes;
    int c;
    while ((c = std::fgetc(in)) != EOF) bytes.push_back(static_cast<unsigned char>(c));
    std::fclose(in);
    if (static_cast<long>(bytes.size()) != size) {
        std::fprintf(stderr, "afterglow-embed: %s is %zu bytes; expected exactly %ld\n", in_path,
                     bytes.size(), size);
        return 2;
    }

    // Write to a temporary name and rename, so a failed run leaves no half file.
    const std::string tmp_path = out_path + ".tmp";
    FILE* out = std::fopen(tmp_path.c_str(), "w");
    if (!out) {
        std::fprintf(stderr, "afterglow-embed: cannot write %s\n", tmp_path.c_str());
        return 2;
    }
    std::fprintf(out, "// Generated from %s by afterglow-embed; do not edit.\n", in_path);
    std::fprintf(out, "#include <cstdint>\nextern const uint8_t %s[%ld];\n", symbol, size);
    std::fprintf(out, "alignas(8) const uint8_t %s[%ld] = {\n", symbol, size);
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::fprintf(out, "%s0x%02x,%s", (i % 16 == 0) ? "  " : "", bytes[i], (i % 16 == 15) ? "\n" : "");
    }
    std::fprintf(out, "};\n");
    const bool ok = std::fclose(out) == 0;
    if (!ok || !file_replace(tmp_path.c_str(), out_path.c_str())) {
        std::remove(tmp_path.c_str());
        std::fprintf(stderr, "afterglow-embed: cannot write %s\n", out_path.c_str());
        return 2;
    }
    return 0;
}
