// Shared by the runner's tests: running afterglow-run as a separate process,
// assembling the programs it runs, and a system ROM several tests count on.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/test_rom.h"
#include "tools/asm/assembler.h"

namespace runner_test {

struct run_result {
    int status;  // exit status, or -1 when the program did not exit normally
    std::string out, err;
};

inline std::string slurp_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs afterglow-run in `dir` with `args`; standard output and error are
// kept beside the folder, so that the folder holds only what the run wrote.
inline run_result run(const std::filesystem::path& dir, const std::vector<std::string>& args) {
    const std::filesystem::path out = dir.string() + ".stdout", err = dir.string() + ".stderr";
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(125);
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (o < 0 || e < 0) _exit(125);
        dup2(o, 1);
        dup2(e, 2);
        std::vector<char*> argv{const_cast<char*>(AFTERGLOW_RUNNER)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(AFTERGLOW_RUNNER, argv.data());
        _exit(126);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp_text(out), slurp_text(err)};
}

// Assembles `source` and writes the `size` bytes from address `first` as a
// raw file: a program for --cpu, or a system ROM (0xE000, 0x2000) for --rom.
inline void write_assembled(const std::filesystem::path& path, const std::string& source, uint16_t first,
                            uint32_t size) {
    const asm_result r = test_rom_assemble(source, path.filename().string() + ".asm");
    ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors.front());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(&r.memory[first]), size);
}

// A system ROM that makes three sound register writes a frame, then waits in
// the end-of-frame poll at 0xF19E/0xF1A0. Counted by hand from the datasheet:
//   frame 1: LDS # (4) only, since timer 2 stands at 0 after reset;
//   frame 2: the rest of the start (LDA # 2, TFR 6, LDA # 2, STA < 4 = 14)
//            and one frame's work (135) = 149, in 48 instructions: 4 of the
//            start, 5 to set timer 2 and the loop count, 3 loops of 12 sound
//            bus instructions, LDA, JMP and the poll's BITA;
//   frame 3 on: BEQ 3 taken, BITA < 4 (flag now set), BEQ 3, JMP 4 = 14,
//            and the work, 135 = 149.
// The work: timer 2 set-up and LDB # (2+4+2+4+2 = 14); three loops of 37
// (STB < 4, LDA # 2, STA < 4, LDA # 2, STA < 4, STB < 4, LDA # 2, STA < 4,
// LDA # 2, STA < 4, DECB 2, BNE 3); LDA # 2, JMP 4, BITA < 4.
inline const char* const psg_rom = R"(
        ORG   $E000
reset   LDS   #$CC00
        LDA   #$D0
        TFR   A,DP
        SETDP $D0
        LDA   #$81          ; port B: multiplexer off, RAMP released, sound bus idle
        STA   <$00
frame   LDA   #$30          ; timer 2: 30,000 cycles
        STA   <$08
        LDA   #$75
        STA   <$09
        LDB   #3
psg     STB   <$01          ; register number B
        LDA   #$99          ; latch
        STA   <$00
        LDA   #$81
        STA   <$00
        STB   <$01          ; value B
        LDA   #$91          ; write
        STA   <$00
        LDA   #$81
        STA   <$00
        DECB
        BNE   psg
        LDA   #$20
        JMP   wait
        INCLUDE "frame_wait.asm"
)";

}  // namespace runner_test
