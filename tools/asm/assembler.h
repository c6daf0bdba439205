// Afterglow's MC6809 assembler: Motorola-style source to a 64 KiB image.
//
// Source syntax, directives, the local-label convention and the error format
// are described in docs/assembler.md. It takes sources written for lwasm and
// gives the bytes lwasm gives them: an operand's size is chosen from what is
// known where the statement stands (a forward reference takes the longest
// form), and the passes repeat until every symbol's value settles.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Where an error stands on its line, to show it under the message.
struct asm_error_place {
    int column = 0;      // 1-based column of the offending token; 0 when the error has no place on a line
    int length = 0;      // the token's length
    std::string source;  // the line as assembled (a macro's line with its arguments put in)
    std::string hint;    // e.g. "did you mean 'start'?", or ""
};

struct asm_result {
    bool ok;                                 // true when there were no errors
    std::vector<std::string> errors;         // each "file:line: error: message"
    std::vector<std::string> warnings;       // each "file:line: warning: message"; they do not stop the build
    std::vector<asm_error_place> places;     // one per entry of errors
    std::vector<uint8_t> memory;             // 65,536 bytes: assembled bytes at their addresses, 0 elsewhere
    std::vector<bool> written;               // 65,536 flags: which addresses were assembled
    std::map<std::string, int32_t> symbols;  // every label and EQU/SET symbol, as spelt in the source
    std::string listing;                     // address, bytes, source line; when not ok, only up to the first error
    int32_t entry = -1;                      // END's operand: where the program starts; -1 when not given
};

struct asm_options {
    std::vector<std::string> include_dirs;  // searched after the including file's own folder
    bool limit_range = false;               // when set, bytes outside [origin, origin + size) are errors
    uint32_t origin = 0;                    // first address of the image
    uint32_t size = 0x10000;                // bytes in the image
    bool allow_include = true;              // false: INCLUDE and INCLUDEBIN are errors and no file is ever read
    // Two statements writing one address: lwasm keeps the later byte (a
    // warning here); set, it is an error, for images laid out by ORG.
    bool overlap_is_error = false;
    // lwasm's OS-9 target (--format=os9): MOD, EMOD and OS9 are taken, and a
    // `$` does not make a name local unless pragma dollarlocal says so.
    bool os9 = false;
    // -D NAME[=VALUE]: symbols defined before the first line (as EQU).
    std::vector<std::pair<std::string, int32_t>> defines;
    // --pragma: pragmas in force from the first line (see asm_pragma_error).
    std::vector<std::string> pragmas;
};

// Empty when `name` (in any case, with or without a "no" in front) is a
// pragma this assembler takes; otherwise the message that says why not.
std::string asm_pragma_error(const std::string& name);

// Assembles source text held in memory; `name` is the file name used in
// error messages and the base for relative INCLUDE paths.
asm_result asm_assemble(const std::string& source, const std::string& name = "<string>");
asm_result asm_assemble(const std::string& source, const std::string& name, const asm_options& options);

// Reads and assembles a file; a missing file is reported as an error.
asm_result asm_assemble_file(const std::string& path, const asm_options& options = {});

// Error i as the command shows it: its line (errors[i]), then, when it has
// a place, the line number and column, the source line, a caret under the
// offending token and any hint:
//   t.asm:2: error: undefined symbol 'strat'
//       2:6 |  LDA strat
//           |      ^~~~~
//           | did you mean 'start'?
std::string asm_error_text(const asm_result& result, size_t i);

// The symbol file: one "name EQU $hhhh" line per symbol, sorted by name,
// which another source can INCLUDE.
std::string asm_symbol_file(const asm_result& result);
