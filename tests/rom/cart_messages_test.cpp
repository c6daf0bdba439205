// afterglow-cart's messages as an author reads them: each case a file, the
// command run on it, its exit status and the line it prints.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

// The smallest cartridge: the header, its title, then BRA * at the entry.
std::vector<uint8_t> small_cart(const std::string& title) {
    // Builds a 16-byte header, then the title, its 0 and BRA * (0x20 0xFE). Bytes 6 and 7 hold the
    // entry, big-endian. For "FULL": 16 + 4 + 1 = 21, so the entry is $0015 and the image is 23
    // bytes. For the 14-character font title the entry is 31 = $001F, the image is 33 bytes, and
    // sealing pads it to 34.
    std::vector<uint8_t> c = {'G', 'L', 'O', 'W', 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    c.insert(c.end(), title.begin(), title.end());
    c.push_back(0);
    // The entry is the offset just past the title's 0, which is where the BRA lands.
    c[6] = static_cast<uint8_t>(c.size() >> 8);
    c[7] = static_cast<uint8_t>(c.size());
    c.push_back(0x20);
    c.push_back(0xFE);
    return c;
}

// The result of one run of the command.
struct cart_run {
    // Exit code, or -1 when the process did not exit normally, for example when a signal killed
    // it.
    int status;
    std::string out;  // standard output and standard error together
};

class CartMessages : public ::testing::Test {
protected:
    // A scratch folder in the build tree, emptied and made again before each test.
    fs::path dir = fs::path(AFTERGLOW_BINARY_DIR) / "tests" / "rom" / "cart_messages";
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream(dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    }
    // The args go into the shell line unquoted, so a case can chain "&& afterglow-cart --check".
    // The redirection covers only the last command of such a chain, so the sealing step's own
    // output is not in out.
    cart_run run(const std::string& args) {
        const std::string command =
            "cd '" + dir.string() + "' && '" AFTERGLOW_CART_COMMAND "' " + args + " > out.txt 2>&1";
        const int status = std::system(command.c_str());
        std::ifstream in(dir / "out.txt", std::ios::binary);
        // WIFEXITED and WEXITSTATUS decode the status word that std::system returns.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())};
    }
};

// Every case: the file, then the command's exit status and its whole output.
TEST_F(CartMessages, SayWhatIsWrongWithTheImage) {
    struct message_case {
        const char* name;
        std::vector<uint8_t> image;
        const char* args;
        int status;
        const char* output;
    };
    // 32768 bytes, filled with 0x12 past the code: exactly one bank.
    std::vector<uint8_t> full = small_cart("FULL");
    full.resize(32768, 0x12);
    // 32767 bytes. The seal pads it by one byte, so --check reports 32768.
    std::vector<uint8_t> odd_full = full;
    odd_full.pop_back();
    // The copy is 32768 bytes, and resize then makes it 65537, one byte past two banks.
    std::vector<uint8_t> one_over = full;  // past two banks of 32,768
    one_over.resize(65537, 0);
    const message_case cases[] = {
        {"never sealed", small_cart("GAME"), "--check game.bin", 1,
         "afterglow-cart: game.bin: not sealed: run afterglow-cart game.bin\n"},
        {"at the limit", full, "game.bin && '" AFTERGLOW_CART_COMMAND "' --check game.bin", 0,
         "game.bin: \"FULL\", 32768 bytes, entry $0015, 0 bytes of RAM, table version 1\n"},
        {"one byte short of the limit, padded", odd_full, "game.bin && '" AFTERGLOW_CART_COMMAND "' --check game.bin", 0,
         "game.bin: \"FULL\", 32768 bytes, entry $0015, 0 bytes of RAM, table version 1\n"},
        {"one byte past the limit", one_over, "--check game.bin", 1,
         "afterglow-cart: game.bin: the image is 65537 bytes; a cartridge holds at most 65536\n"},
        {"40,960 zeros: a two-bank size, but no header", std::vector<uint8_t>(40960), "--check game.bin", 1,
         "afterglow-cart: game.bin: no cartridge header: the image does not start with \"GLOW\"\n"},
        {"100,000 zeros, sealing", std::vector<uint8_t>(100000), "game.bin", 1,
         "afterglow-cart: game.bin: the image is 100000 bytes; a cartridge holds at most 65536\n"},
        {"a device without end", {}, "--check /dev/zero", 1,
         "afterglow-cart: /dev/zero: the image is more than 65536 bytes; a cartridge holds at most 65536\n"},
        {"characters outside the font", small_cart("A#B@C#"), "game.bin", 1,
         "afterglow-cart: game.bin: the title has characters the executive cannot draw: '#', '@' (its font has "
         "space ! ' + - . / 0-9 : = ? A-Z)\n"},
        {"lower case and a control character", small_cart("Ab\tC"), "game.bin", 1,
         "afterglow-cart: game.bin: the title has characters the executive cannot draw: 'b', $09 (its font has "
         "space ! ' + - . / 0-9 : = ? A-Z)\n"},
        {"every character of the font", small_cart("AZ 09:!'+-./=?"), "game.bin && '" AFTERGLOW_CART_COMMAND
         "' --check game.bin", 0,
         "game.bin: \"AZ 09:!'+-./=?\", 34 bytes, entry $001F, 0 bytes of RAM, table version 1\n"},
    };
    for (const message_case& c : cases) {
        SCOPED_TRACE(c.name);
        // game.bin is written again for each case, so every case starts from its own image. The
        // /dev/zero case writes an empty file and never reads it.
        write("game.bin", c.image);
        const cart_run r = run(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.output);
        // Only refused cases are compared, because a successful seal rewrites the file in place.
        if (c.status != 0) {
            // A refused image is left exactly as it was.
            std::ifstream in(dir / "game.bin", std::ios::binary);
            const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ(after, std::string(c.image.begin(), c.image.end()));
        }
    }
}

}  // namespace
