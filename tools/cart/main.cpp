// afterglow-cart: seals an assembled cartridge image (fills in its header's
// length and checksum) or checks one as the system ROM would at power-on.
// See docs/cartridge-kit.md.
#include <cstdio>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "frontend/file_replace.h"
#include "tools/cart/cart_header.h"

namespace {

const char usage[] =
    "usage: afterglow-cart IMAGE [-o OUT]    seal: write the header's length and checksum\n"
    "       afterglow-cart --check IMAGE     check a sealed image as the system ROM does\n"
    "\n"
    "IMAGE is a cartridge assembled from $0000 (afterglow-asm --origin 0) that starts with\n"
    "the header of docs/cartridge-kit.md. Sealing rewrites IMAGE, or writes OUT; on any\n"
    "error nothing is written. Exit status: 0 done, 1 the image is not a cartridge or a\n"
    "file cannot be read or written, 2 a bad command line.\n";

// Reads at most one byte past the largest cartridge: enough to say it is too
// big. `size` is the file's true size, which a regular file tells without
// being read; for anything else (a pipe, a device) past the limit it is 0:
// unknown, more than the limit.
bool read_file(const std::string& path, std::vector<uint8_t>& out, uint64_t& size) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    out.assign(CART_MAX_SIZE + 1, 0);
    size_t got = 0, n;
    while (got < out.size() && (n = std::fread(out.data() + got, 1, out.size() - got, f)) > 0) got += n;
    out.resize(got);
    bool ok = !std::ferror(f);
    size = got;
    struct stat st {};
    if (got > CART_MAX_SIZE) size = fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
    std::fclose(f);
    return ok;
}

// Written under a temporary name and renamed into place: a failed write
// never leaves a half-written image under the real name.
bool write_file(const std::string& path, const std::vector<uint8_t>& data) {
    const std::string temp = path + ".tmp" + std::to_string(getpid());
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    ok = std::fclose(f) == 0 && ok;
    if (ok) ok = file_replace(temp.c_str(), path.c_str());
    if (!ok) std::remove(temp.c_str());
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::string image_path, out_path;
    bool check = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            std::fputs(usage, stdout);
            return 0;
        } else if (arg == "--check") {
            check = true;
        } else if (arg == "-o") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "afterglow-cart: error: -o needs a file name\n");
                return 2;
            }
            out_path = argv[++i];
        } else if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "afterglow-cart: error: unknown option '%s' (try --help)\n", arg.c_str());
            return 2;
        } else if (image_path.empty()) {
            image_path = arg;
        } else {
            std::fprintf(stderr, "afterglow-cart: error: more than one image ('%s' and '%s')\n", image_path.c_str(),
                         arg.c_str());
            return 2;
        }
    }
    if (image_path.empty()) {
        std::fprintf(stderr, "afterglow-cart: error: no image\n%s", usage);
        return 2;
    }
    if (check && !out_path.empty()) {
        std::fprintf(stderr, "afterglow-cart: error: --check writes nothing; -o does not go with it\n");
        return 2;
    }
    std::vector<uint8_t> image;
    uint64_t size = 0;
    if (!read_file(image_path, image, size)) {
        std::fprintf(stderr, "afterglow-cart: error: cannot read '%s'\n", image_path.c_str());
        return 1;
    }
    if (image.size() > CART_MAX_SIZE) {
        const std::string bytes = size ? "is " + std::to_string(size) : "is more than " + std::to_string(CART_MAX_SIZE);
        std::fprintf(stderr, "afterglow-cart: %s: the image %s bytes; a cartridge holds at most %zu\n",
                     image_path.c_str(), bytes.c_str(), CART_MAX_SIZE);
        return 1;
    }
    std::string error;
    if (check) {
        cart_info info;
        if (!cart_check(image.data(), image.size(), info, error, image_path)) {
            std::fprintf(stderr, "afterglow-cart: %s: %s\n", image_path.c_str(), error.c_str());
            return 1;
        }
        std::printf("%s: \"%s\", %u bytes, entry $%04X, %u bytes of RAM, table version %u\n", image_path.c_str(),
                    info.title.c_str(), info.length, info.entry, info.ram, info.needs);
        return 0;
    }
    if (!cart_seal(image, error)) {
        std::fprintf(stderr, "afterglow-cart: %s: %s\n", image_path.c_str(), error.c_str());
        return 1;
    }
    const std::string& target = out_path.empty() ? image_path : out_path;
    if (!write_file(target, image)) {
        std::fprintf(stderr, "afterglow-cart: error: cannot write '%s'\n", target.c_str());
        return 1;
    }
    return 0;
}
