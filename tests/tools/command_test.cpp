// afterglow-asm as a command, and INCLUDE through the file system.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "tests/tools/hex_reader.h"
#include "tools/asm/assembler.h"

namespace {

namespace fs = std::filesystem;

// A fresh folder per test under the build tree.
fs::path scratch(const std::string& name) {
    // Each test names its own folder under the build tree, and the folder is wiped and recreated,
    // so outputs() sees only what the current run produced, even when one test loop reuses a
    // single name for every case.
    fs::path dir = fs::path(AFTERGLOW_BINARY_DIR) / "tests" / "tools" / "scratch" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// The parent folders are created first, so sources can be placed in subfolders such as lib/ or
// inc/ without a separate mkdir.
void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    // Binary mode writes the text byte for byte with no newline translation. The temporary stream
    // flushes and closes at the end of this statement, before anything assembles or reads the
    // file.
    std::ofstream(path, std::ios::binary) << text;
}

// Reads the whole file as raw bytes. A file that does not exist yields an empty string, because
// the unopened stream reads as end of file at once.
std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The status is the process's exit code, or -1 when it did not exit normally. The err field is
// everything the command wrote to standard error.
struct run_result {
    int status;
    std::string err;
};

// Runs afterglow-asm in `dir` with the given arguments.
run_result run(const fs::path& dir, const std::string& args) {
    // Changing into dir makes relative paths in args resolve there, and puts the outputs and both
    // captured streams beside the sources. The folder and the command are single-quoted, but args
    // are not, so the shell splits them into words and expands anything unquoted in them.
    std::string command =
        "cd '" + dir.string() + "' && '" AFTERGLOW_ASM_COMMAND "' " + args + " 2> stderr.txt > stdout.txt";
    int status = std::system(command.c_str());
    // std::system returns a wait status rather than the exit code. A crash or signal maps to -1,
    // which matches none of the statuses 0, 1 and 2 that the tests expect.
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return {code, read(dir / "stderr.txt")};
}

// Files in `dir` other than the sources and the captured streams.
std::vector<std::string> outputs(const fs::path& dir) {
    std::vector<std::string> names;
    // The walk is recursive, so stray files in subfolders count too. The .asm filter also skips
    // include sources such as inc/k.asm.
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        std::string name = fs::relative(entry.path(), dir).string();
        if (entry.is_directory() || name.ends_with(".asm") || name == "stderr.txt" || name == "stdout.txt") continue;
        names.push_back(name);
    }
    // Sorting makes the comparison with a literal list independent of directory iteration order.
    std::sort(names.begin(), names.end());
    return names;
}

// defs.asm is found beside main.asm in src. lib.asm exists only in lib, so it is found through
// include_dirs. deeper.asm is included from lib.asm and is found beside that file, not beside
// main.asm.
TEST(Include, FindsFilesBesideTheSourceThenInIncludeDirectories) {
    fs::path dir = scratch("include");
    write(dir / "src" / "main.asm", " ORG $1000\n INCLUDE \"defs.asm\"\n INCLUDE lib.asm\n FCB value\n");
    write(dir / "src" / "defs.asm", "value EQU 7\n");
    write(dir / "lib" / "lib.asm", " FCB 1\n INCLUDE \"deeper.asm\"\n");
    write(dir / "lib" / "deeper.asm", " FCB 2\n");
    asm_options options;
    options.include_dirs.push_back((dir / "lib").string());
    asm_result r = asm_assemble_file((dir / "src" / "main.asm").string(), options);
    // Google Test evaluates the streamed message only on failure, so errors[0] is read only when
    // r.ok is false.
    ASSERT_TRUE(r.ok) << r.errors[0];
    // The byte order shows each INCLUDE is spliced in place. lib.asm's FCB 1 lands at $1000,
    // deeper.asm's FCB 2 at $1001, and FCB value (7 from defs.asm) at $1002.
    EXPECT_EQ(r.memory[0x1000], 1);
    EXPECT_EQ(r.memory[0x1001], 2);
    EXPECT_EQ(r.memory[0x1002], 7);
}

TEST(Include, ErrorsNameTheIncludedFileAndLine) {
    fs::path dir = scratch("include-errors");
    write(dir / "main.asm", " NOP\n INCLUDE \"part.asm\"\n LDA #300\n");
    write(dir / "part.asm", " NOP\n\n FROB\n");
    asm_result r = asm_assemble_file((dir / "main.asm").string());
    ASSERT_EQ(r.errors.size(), 2u);
    EXPECT_EQ(r.errors[0], (dir / "part.asm").string() + ":3: error: unknown operation 'FROB'");
    EXPECT_EQ(r.errors[1], (dir / "main.asm").string() + ":3: error: value out of range: 300 does not fit in 8 bits");
}

TEST(Include, AFileThatIncludesItselfStops) {
    fs::path dir = scratch("include-loop");
    write(dir / "loop.asm", " NOP\n INCLUDE \"loop.asm\"\n");
    asm_result r = asm_assemble_file((dir / "loop.asm").string());
    ASSERT_FALSE(r.ok);
    // find is used because the message begins with the scratch path and further errors may follow.
    // The point is that self-inclusion ends with a depth error on the INCLUDE line rather than
    // recursing forever.
    EXPECT_NE(r.errors[0].find(":2: error: includes nested too deeply"), std::string::npos) << r.errors[0];
}

TEST(Command, WritesTheImageListingAndSymbols) {
    fs::path dir = scratch("command");
    write(dir / "rom.asm",
          "        ORG $E000\n"
          "reset   LDA #1\n"
          "        BRA reset\n"
          "        ORG $FFFE\n"
          "        FDB reset\n");
    // --origin $E000 with --size 8192 covers $E000-$FFFF, so an address maps to image index
    // address - $E000. For example, the vector at $FFFE lands at index $1FFE.
    run_result r = run(dir, "rom.asm -o rom.bin --origin 0xE000 --size 8192 --fill 0xFF --listing rom.lst --symbols rom.sym");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::string image = read(dir / "rom.bin");
    ASSERT_EQ(image.size(), 8192u);
    // 86 01 is the LDA #1 at $E000.
    EXPECT_EQ(uint8_t(image[0]), 0x86);
    EXPECT_EQ(uint8_t(image[1]), 0x01);
    EXPECT_EQ(uint8_t(image[2]), 0x20);
    // The BRA sits at $E002, so the next instruction is at $E004. Target $E000 minus $E004 gives
    // -4, which is stored as $FC.
    EXPECT_EQ(uint8_t(image[3]), 0xFC);
    EXPECT_EQ(uint8_t(image[4]), 0xFF);       // filled
    EXPECT_EQ(uint8_t(image[0x1FFD]), 0xFF);  // filled
    // FDB stores the high byte first, so reset ($E000) becomes E0 00.
    EXPECT_EQ(uint8_t(image[0x1FFE]), 0xE0);
    EXPECT_EQ(uint8_t(image[0x1FFF]), 0x00);
    EXPECT_EQ(read(dir / "rom.sym"), "reset EQU $E000\n");
    EXPECT_NE(read(dir / "rom.lst").find("E002  20 FC                   BRA reset"), std::string::npos) << read(dir / "rom.lst");
    // The listing and symbol files appear only because they were requested. No other file is
    // produced.
    EXPECT_EQ(outputs(dir), (std::vector<std::string>{"rom.bin", "rom.lst", "rom.sym"}));
}

// With no --origin or --size, the image spans the first to the last written byte, $C880-$C883. RMB
// reserves two bytes without writing them, so they take the fill value.
TEST(Command, ImageDefaultsToTheAssembledRange) {
    fs::path dir = scratch("command-range");
    write(dir / "p.asm", " ORG $C880\n FCB 1\n RMB 2\n FCB 2\n");
    // The fill value is quoted so the shell passes $EE through instead of expanding it as a
    // variable. This also shows that --fill accepts $ hex.
    run_result r = run(dir, "p.asm -o p.bin --fill '$EE'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read(dir / "p.bin"), std::string("\x01\xEE\xEE\x02", 4));
}

// The table uses status 1 for errors in the source and 2 for errors on the command line. A null
// message only requires that "error:" appear somewhere on standard error.
struct failure_case {
    const char* name;
    const char* source;
    const char* args;
    int status;
    const char* message;  // the whole of standard error
};

TEST(Command, FailsWithAMessageAndLeavesNoOutput) {
    // Each case also checks that no output remains, including the listing and symbol files that
    // the first case requests. In "branch out of range", BRA at 0 continues at 2, RMB 300 puts far
    // at 302, and the offset is 302 - 2 = 300. In "missing source", bad.asm is still written, but
    // the arguments name nothing.asm.
    const failure_case cases[] = {
        {"undefined symbol", " ORG $E000\n JMP nowhere\n", "bad.asm -o out.bin --listing out.lst --symbols out.sym", 1,
         "bad.asm:2: error: undefined symbol 'nowhere'\n"},
        {"duplicate symbol", "x NOP\nx NOP\n", "bad.asm -o out.bin", 1, "bad.asm:2: error: duplicate symbol 'x'\n"},
        {"unknown operation", " ORG $E000\n\n FROB #1\n", "bad.asm -o out.bin", 1, "bad.asm:3: error: unknown operation 'FROB'\n"},
        {"addressing mode", " STA #1\n", "bad.asm -o out.bin", 1, "bad.asm:1: error: addressing mode not valid for STA\n"},
        {"value out of range", " LDB #-200\n", "bad.asm -o out.bin", 1,
         "bad.asm:1: error: value out of range: -200 does not fit in 8 bits\n"},
        {"branch out of range", " BRA far\n RMB 300\nfar RTS\n", "bad.asm -o out.bin", 1,
         "bad.asm:1: error: branch out of range (offset 300)\n"},
        {"missing include", " INCLUDE \"gone.asm\"\n", "bad.asm -o out.bin", 1,
         "bad.asm:1: error: cannot open include file 'gone.asm'\n"},
        {"byte below the image", " ORG $DFFE\n FDB 0\n FCB 1\n", "bad.asm -o out.bin --origin 0xE000 --size 8192", 1,
         "bad.asm:2: error: address $DFFE outside the image $E000-$FFFF\n"},
        {"byte above the image", " ORG $E000\n FCB 1,2,3\n", "bad.asm -o out.bin --origin 0xE000 --size 2", 1,
         "bad.asm:2: error: address $E002 outside the image $E000-$E001\n"},
        {"two errors", " FROB\n BRA\n", "bad.asm -o out.bin", 1,
         "bad.asm:1: error: unknown operation 'FROB'\nbad.asm:2: error: syntax error: missing operand\n"},
        {"missing source", "", "nothing.asm -o out.bin", 1, "nothing.asm: error: cannot open source file\n"},
        {"no output named", " NOP\n", "bad.asm", 2, nullptr},
        {"bad origin", " NOP\n", "bad.asm -o out.bin --origin 0x12345", 2,
         "afterglow-asm: error: --origin '0x12345' is not an address from 0 to $FFFF\n"},
        {"bad fill", " NOP\n", "bad.asm -o out.bin --fill 256", 2,
         "afterglow-asm: error: --fill '256' is not a byte from 0 to $FF\n"},
        {"range past the end", " NOP\n", "bad.asm -o out.bin --origin 0xF000 --size 8192", 2,
         "afterglow-asm: error: --origin $F000 with --size 8192 goes beyond $FFFF\n"},
        {"unknown option", " NOP\n", "bad.asm -o out.bin --frob", 2, "afterglow-asm: error: unknown option '--frob' (try --help)\n"},
        {"size without origin", " NOP\n", "bad.asm -o out.bin --size 16", 2, "afterglow-asm: error: --size needs --origin\n"},
        {"unknown format", " NOP\n", "bad.asm -o out.bin --format elf", 2,
         "afterglow-asm: error: --format 'elf' is not raw, srec, ihex, decb or os9\n"},
        {"define without a name", " NOP\n", "bad.asm -o out.bin -D =3", 2,
         "afterglow-asm: error: -D '=3' does not start with a symbol name\n"},
        {"define with a bad value", " NOP\n", "bad.asm -o out.bin -DLEVEL=x", 2,
         "afterglow-asm: error: -D 'LEVEL=x': 'x' is not a number\n"},
        {"unknown pragma", " NOP\n", "bad.asm -o out.bin --pragma=6800compat,frob", 2,
         "afterglow-asm: error: --pragma: unknown pragma 'frob'\n"},
        {"unsupported pragma", " NOP\n", "bad.asm -o out.bin --pragma undefextern", 2,
         "afterglow-asm: error: --pragma: pragma 'undefextern' is only for object files (lwasm's --format=obj), which are not "
         "supported\n"},
        {"format without a name", " NOP\n", "bad.asm -o out.bin --format", 2, "afterglow-asm: error: --format needs a value\n"},
        {"S-records of a bad source", " JMP nowhere\n", "bad.asm -o out.s19 --format srec", 1,
         "bad.asm:1: error: undefined symbol 'nowhere'\n"},
    };
    for (const failure_case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path dir = scratch("command-failure");
        write(dir / "bad.asm", c.source);
        run_result r = run(dir, c.args);
        EXPECT_EQ(r.status, c.status);
        if (c.message) {
            // Each error's first line; where it stands on its line (indented
            // lines under it) is the ErrorsShowWhereTheyAre test's.
            std::string first_lines;
            // Keeps only lines that do not start with a space, dropping the indented context
            // lines. The loop runs only on nonempty err. When no newline follows, find returns
            // npos and the min clamps end to err.size(), so a last unterminated line is still
            // kept. For example, "a\n  b\n" yields "a\n".
            for (size_t at = 0; at < r.err.size();) {
                const size_t end = std::min(r.err.find('\n', at), r.err.size() - 1) + 1;
                if (r.err[at] != ' ') first_lines += r.err.substr(at, end - at);
                at = end;
            }
            EXPECT_EQ(first_lines, c.message);
        } else {
            EXPECT_NE(r.err.find("error:"), std::string::npos) << r.err;
        }
        // A failed run must leave no output file behind, whatever the cause.
        EXPECT_EQ(outputs(dir), std::vector<std::string>{});
    }
}

// What the user sees of an error: the message, then the line with a caret
// under the mistake and a hint; the exit status stays 1.
TEST(Command, ErrorsShowWhereTheyAre) {
    fs::path dir = scratch("command-caret");
    write(dir / "bad.asm", "start NOP\n BRA strat\n");
    run_result r = run(dir, "bad.asm -o out.bin");
    EXPECT_EQ(r.status, 1);
    // The caret sits at column 6: " BRA strat" has its 's' at the sixth character. The tildes
    // cover the rest of the word, and the hint offers 'start', the defined symbol with a close
    // spelling.
    EXPECT_EQ(r.err, "bad.asm:2: error: undefined symbol 'strat'\n"
                     "    2:6 |  BRA strat\n"
                     "        |      ^~~~~\n"
                     "        | did you mean 'start'?\n");
    EXPECT_EQ(outputs(dir), std::vector<std::string>{});
}

TEST(Command, AFailedBuildRemovesAnOlderOutput) {
    fs::path dir = scratch("command-stale");
    write(dir / "p.asm", " NOP\n");
    // The first build succeeds, and the edited source then fails. The empty outputs list shows
    // that the failure deletes both the earlier p.bin and p.sym rather than leaving them stale.
    ASSERT_EQ(run(dir, "p.asm -o p.bin --symbols p.sym").status, 0);
    ASSERT_TRUE(fs::exists(dir / "p.bin"));
    write(dir / "p.asm", " NOP\n JMP nowhere\n");
    EXPECT_EQ(run(dir, "p.asm -o p.bin --symbols p.sym").status, 1);
    EXPECT_EQ(outputs(dir), std::vector<std::string>{});
}

TEST(Command, HelpDescribesTheUsage) {
    fs::path dir = scratch("command-help");
    // Help goes to standard output with status 0. Each listed option string must appear in it.
    EXPECT_EQ(run(dir, "--help").status, 0);
    std::string help = read(dir / "stdout.txt");
    for (const char* option : {"-o FILE", "--format F", "--origin ADDR", "--size N", "--fill BYTE", "--listing FILE", "--symbols FILE", "-I DIR"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
}

TEST(Command, IncludeDirectoriesFromTheCommandLine) {
    fs::path dir = scratch("command-include");
    write(dir / "p.asm", " ORG 0\n INCLUDE \"k.asm\"\n FCB k\n");
    write(dir / "inc" / "k.asm", "k EQU 42\n");
    // k.asm exists only under inc, so without -I the include cannot be opened and the build fails
    // with status 1. Both the separated form "-I inc" and the joined form "-Iinc" are accepted.
    ASSERT_EQ(run(dir, "p.asm -o p.bin").status, 1);
    run_result r = run(dir, "p.asm -o p.bin -I inc");
    ASSERT_EQ(r.status, 0) << r.err;
    // ORG 0 with a single FCB gives a one-byte image. k is 42, which is $2A.
    EXPECT_EQ(read(dir / "p.bin"), "\x2A");
    r = run(dir, "p.asm -o p.bin -Iinc");
    EXPECT_EQ(r.status, 0) << r.err;
}

struct format_case {
    const char* name;
    const char* source;
    const char* args;  // range options, the same for all three formats
    int entry;         // the S9 record's address
};

// The same source as a raw image, S-records and Intel hex: both text forms,
// read back by a reader of their own, hold exactly the raw image's bytes at
// its addresses, in records of at most 16 bytes with valid checksums.
TEST(Command, SRecordsAndIntelHexHoldTheRawImage) {
    // "The top of memory" fills $FFF0-$FFFF exactly, so the records must end at $FFFF.
    const format_case cases[] = {
        {"END names the entry", " ORG $E000\n FCB 1,2,3\nstart LDA #1\n FCC \"hello, world! 0123456789\"\n RTS\n END start\n", "",
         0xE003},
        {"no END operand: the image's first byte", " ORG $C880\n FCC \"0123456789ABCDEF\"\n", "", 0xC880},
        {"origin, size and fill", " ORG $E010\n FDB $1234\n RMB 3\n FCB 5\n END $E011\n", "--origin 0xE000 --size 40 --fill 0xEE",
         0xE011},
        {"the top of memory", " ORG $FFF0\n FILL $A5,16\n", "", 0xFFF0},
    };
    for (const format_case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path dir = scratch("command-formats");
        write(dir / "p.asm", c.source);
        const std::string range = c.args;
        ASSERT_EQ(run(dir, "p.asm -o p.bin " + range).status, 0);
        ASSERT_EQ(run(dir, "p.asm -o p.s19 --format srec " + range).status, 0);
        ASSERT_EQ(run(dir, "p.asm -o p.hex --format ihex " + range).status, 0);
        // Raw is the default format, so p.bin and the explicit --format raw output must be
        // identical.
        ASSERT_EQ(run(dir, "p.asm -o p2.bin --format raw " + range).status, 0);
        const std::string raw = read(dir / "p.bin");
        ASSERT_FALSE(raw.empty());
        EXPECT_EQ(read(dir / "p2.bin"), raw);
        asm_result assembled = asm_assemble_file((dir / "p.asm").string());
        int first = 0;
        while (!assembled.written[size_t(first)]) ++first;
        if (range.find("--origin 0xE000") != std::string::npos) first = 0xE000;

        const hex_file files[] = {read_srec(read(dir / "p.s19")), read_ihex(read(dir / "p.hex"))};
        for (const hex_file& f : files) {
            ASSERT_TRUE(f.ok) << f.problem;
            // Records hold at most 16 bytes, so a 40-byte image such as the origin case needs 16,
            // 16 and 8 bytes. That is 3 data records with a largest record of 16 bytes.
            EXPECT_EQ(f.max_record_bytes, int(std::min<size_t>(16, raw.size())));
            EXPECT_EQ(f.data_records, int((raw.size() + 15) / 16));
            std::string bytes;
            int expected_address = first;
            // Every address must be exactly one more than the one before, starting at first, so
            // the text form has no gaps or overlaps. Fill bytes in the origin case therefore
            // appear as data too.
            for (const auto& [address, byte] : f.bytes) {
                EXPECT_EQ(address, expected_address);
                ++expected_address;
                bytes += char(byte);
            }
            EXPECT_EQ(bytes, raw);
        }
        // Only the S-record file is checked for the entry, since entry is the S9 record's address.
        EXPECT_EQ(files[0].entry, c.entry);
    }
}

// The disk binary: a header per run of bytes, then the entry address; the
// bytes are lwasm 4.18's for the same source (lwasm -9 --format=decb -DLEVEL=3
// --pragma=6800compat).
TEST(Command, DiskBinaryDefinesAndPragmas) {
    fs::path dir = scratch("command-decb");
    write(dir / "p.asm", " ORG $1000\n FCB LEVEL\n INX\n ORG $2000\n FCB 2\n END $1234\n");
    ASSERT_EQ(run(dir, "p.asm -o p.bin --format decb -D LEVEL=3 --pragma=6800compat").status, 0);
    // The first run's header is 00, then length 0003 (one FCB byte plus two INX bytes), then
    // address $1000. The second run has length 0001 at $2000. The file ends with FF, a zero length
    // and the entry $1234.
    const std::string expected("\x00\x00\x03\x10\x00\x03\x30\x01\x00\x00\x01\x20\x00\x02\xFF\x00\x00\x12\x34", 19);
    EXPECT_EQ(read(dir / "p.bin"), expected);
    // Without END's operand the entry address is 0, as lwasm writes it.
    write(dir / "q.asm", " ORG $1000\n NOP\n END\n");
    ASSERT_EQ(run(dir, "q.asm -o q.bin --format=decb").status, 0);
    // One NOP byte at $1000, then an end header whose entry address is 0.
    EXPECT_EQ(read(dir / "q.bin"), std::string("\x00\x00\x01\x10\x00\x12\xFF\x00\x00\x00\x00", 11));
}

// An OS-9 module: the file lwasm 4.18 -9 --format=os9 writes for the same
// source (header with its parity byte, the code, the CRC). Without the
// format, MOD is an error naming it.
TEST(Command, Os9Module) {
    fs::path dir = scratch("command-os9");
    write(dir / "m.asm", " MOD eom,name,$11,$81,start,256\nname FCS /Hi/\nstart LDA #1\n OS9 $8C\n CLRB\n EMOD\neom EQU *\n");
    ASSERT_EQ(run(dir, "m.asm -o m.bin --format=os9").status, 0);
    // The header's size field, $0018, equals 24, the full length of the expected file.
    const std::string expected("\x87\xCD\x00\x18\x00\x0D\x11\x81\x30\x00\x0F\x01\x00\x48\xE9\x86\x01\x10\x3F\x8C\x5F\xEB\x6D\x01", 24);
    EXPECT_EQ(read(dir / "m.bin"), expected);
    run_result plain = run(dir, "m.asm -o p.bin");
    EXPECT_EQ(plain.status, 1);
    // rfind from position 0 returning 0 means the message starts standard error. Lines after it
    // are allowed.
    EXPECT_EQ(plain.err.rfind("m.asm:1: error: directive MOD is only for OS-9 modules (--format=os9)\n", 0), 0u) << plain.err;
    EXPECT_FALSE(fs::exists(dir / "p.bin"));
}

TEST(Command, ASourceWithoutBytesWritesAnEmptyImage) {
    fs::path dir = scratch("command-empty");
    // EQU defines a symbol and RMB only reserves space, so nothing is written. The raw image is
    // still created, with a warning and status 0.
    write(dir / "e.asm", " ORG $C880\nX EQU 3\n RMB 4\n");
    run_result r = run(dir, "e.asm -o e.bin");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "afterglow-asm: warning: e.asm assembles no bytes; e.bin holds no data\n");
    ASSERT_TRUE(fs::exists(dir / "e.bin"));
    EXPECT_EQ(fs::file_size(dir / "e.bin"), 0u);
    // The text formats are still complete files: the end record alone.
    EXPECT_EQ(run(dir, "e.asm -o e.s19 --format srec").status, 0);
    // An S-record file with no data still gets its S9 end record, with address 0.
    EXPECT_EQ(read(dir / "e.s19"), "S9030000FC\n");
    EXPECT_EQ(run(dir, "e.asm -o e.hex --format ihex").status, 0);
    EXPECT_EQ(read(dir / "e.hex"), ":00000001FF\n");
    // Standard output takes no bytes without complaint either.
    EXPECT_EQ(run(dir, "e.asm -o -").status, 0);
    EXPECT_EQ(read(dir / "stdout.txt"), "");
}

}  // namespace
