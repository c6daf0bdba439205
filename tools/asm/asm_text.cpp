// Reading sources: lines from files and strings, include files and the
// search for them, and the small text helpers every part uses.
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "tools/asm/asm_internal.h"

namespace asm_detail {

std::string asm_upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Names as lwasm spells them: `?`, `@` and (inside a name) `$` mark local
// labels, so they are name characters too.
bool asm_is_symbol_start(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '@' || c == '?';
}
bool asm_is_symbol_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '@' || c == '?' || c == '$';
}

std::string asm_hex(uint32_t value, int digits) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "$%0*X", digits, value);
    return buffer;
}

std::string asm_directory_of(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool asm_read_lines(const std::string& path, std::vector<std::string>& lines) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return true;
}

std::vector<std::string> asm_split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

void assembler::assemble_file(const source_file& file, int depth) {
    for (size_t i = 0; i < file.lines.size() && !pass_.ended && !pass_.file_ended; ++i) {
        stmt_.file = &file;
        stmt_.line = int(i + 1);
        assemble_line(file.lines[i], depth);
    }
    pass_.file_ended = false;
}

// The including file's own folder first, then each -I folder, then the
// name as given (relative to where the assembler runs).
std::vector<std::string> assembler::include_candidates(const std::string& name) const {
    std::vector<std::string> candidates;
    if (!name.empty() && name[0] == '/') {
        candidates.push_back(name);
    } else {
        candidates.push_back(asm_directory_of(stmt_.file->name) + name);
        for (const std::string& dir : options_.include_dirs)
            candidates.push_back(dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name);
        candidates.push_back(name);
    }
    return candidates;
}

const source_file* assembler::find_include(const std::string& name) {
    for (const std::string& path : include_candidates(name)) {
        auto it = run_.included.find(path);
        if (it != run_.included.end()) return &it->second;
        source_file f;
        f.name = path;
        if (asm_read_lines(path, f.lines)) return &run_.included.emplace(path, std::move(f)).first->second;
    }
    return nullptr;
}

// An INCLUDEBIN file, searched for as an include file is.
const std::vector<uint8_t>* assembler::find_binary(const std::string& name) {
    for (const std::string& path : include_candidates(name)) {
        auto it = run_.binaries.find(path);
        if (it != run_.binaries.end()) return &it->second;
        std::ifstream in(path, std::ios::binary);
        if (!in) continue;
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return &run_.binaries.emplace(path, std::move(bytes)).first->second;
    }
    return nullptr;
}

}  // namespace asm_detail
