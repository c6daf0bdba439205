// The assembler's inside, shared by its files: the types every part uses and
// the `assembler` class whose members each file defines (docs/assembler.md,
// "Where things are", says which file holds what). Not for use outside
// tools/asm: assembler.h is the interface.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/asm/assembler.h"

namespace asm_detail {

// ---- Text (asm_text.cpp) ----

struct asm_error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string asm_upper(std::string s);
bool asm_is_symbol_start(char c);
bool asm_is_symbol_char(char c);
inline bool asm_is_space(char c) { return c == ' ' || c == '\t'; }
std::string asm_hex(uint32_t value, int digits);
std::string asm_directory_of(const std::string& path);
bool asm_read_lines(const std::string& path, std::vector<std::string>& lines);
std::vector<std::string> asm_split_lines(const std::string& text);
// One character of an FCC string under pragma cescapes (asm_directives.cpp).
uint8_t asm_escape(const std::string& text, size_t& k, size_t end);

// A position in an operand field. Inside parentheses spaces are free; at the
// outer level a space ends the operand (the rest of the line is a comment).
struct cursor {
    const std::string& s;
    size_t i;
    int depth = 0;
    char peek(size_t k = 0) const { return i + k < s.size() ? s[i + k] : '\0'; }
    bool at_end() const { return i >= s.size(); }
    void skip_spaces() {
        while (asm_is_space(peek())) ++i;
    }
};

// An expression's value; `known` is false while it depends on a symbol not
// yet defined (a forward reference in an early pass, or an undefined one).
struct value {
    int64_t v = 0;
    bool known = true;
    bool forward = false;  // uses a symbol not yet defined at this point of the pass
};

// ---- Instructions (asm_instructions.cpp) ----

enum asm_mode { m_inherent, m_immediate, m_direct, m_indexed, m_extended, m_rel8, m_rel16, m_pair, m_list_s, m_list_u, m_mode_count };

struct mnemonic_entry {
    int code[m_mode_count];  // (page << 8) | opcode, or -1 when the mode does not exist
    bool immediate16;        // the immediate operand is two bytes
};

// The mnemonic map, built once from the shared opcode tables.
const std::map<std::string, mnemonic_entry>& asm_mnemonics();

// Instructions that stand for a fixed sequence of bytes, each under its
// pragma: 6800compat, 6809conv, emuext.
enum sequence_kind { seq_6800, seq_6809conv, seq_emuext };
struct fixed_sequence {
    const char* name;
    const char* bytes;
    sequence_kind kind;
};

// ---- Pragmas (asm_pragmas.cpp) ----

// lwasm's pragmas. Those that change the bytes are followed; those that
// only shape lwasm's listing are taken and have no effect.
struct pragma_state {
    bool forwardrefmax = true;   // a forward reference takes the longest form
    bool index0tonone = true;    // a zero offset not written as 0 is the no-offset form
    bool m80ext = false;         // END ends an include file; FCC takes bytes after the string; LDD #'AB
    bool qrts = false;           // ?RTS as a branch target
    bool compat6800 = false;     // INX, TAB, ABA...
    bool conv6809 = false;       // CLRD, TSTD...
    bool autobranch = false;     // branches take the length their distance needs
    bool pcaspcr = false;        // n,PC is n,PCR
    bool dollarlocal = true;     // a $ inside a name makes it local
    bool condundefzero = false;  // a symbol not yet defined is 0 in a condition
    bool cescapes = false;       // C escapes (\n, \x41...) in FCC, FCN and FCS strings
    bool conv6309 = false;       // ASRQ, LSLE...: named in their error (their bytes are HD6309 code)
    bool emuext = false;         // BREAK and LOG, an emulator's debugger traps
    bool nolist = false;         // lines stay out of the listing, symbols out of the symbol table
    bool symbolnocase = false;   // symbols defined now match in any case
    bool shadow = false;         // a macro may have an instruction's or directive's name, and wins
    bool nooutput = false;       // bytes are not written (the address still moves)
    bool newsource = false;      // spaces inside operands; a comment needs ';'
    bool testmode = false;       // ';.' comments say the bytes (or error) expected
};

// Sets the pragma `name` (any case). Returns "" or why it was refused;
// `unknown` is set when lwasm does not know the name at all.
std::string asm_apply_pragma(pragma_state* state, std::string name, bool* unknown = nullptr);

// ---- State ----

struct symbol {
    int32_t value;
    bool redefinable;    // SET
    bool forward;        // its value came from a symbol defined further down
    size_t line_serial;  // the statement that defined it
};

struct macro_def {
    std::string name;  // as spelt on its MACRO line
    std::vector<std::string> lines;
    std::string file;
    int line;
    asm_error_place place;  // its MACRO, for "MACRO without ENDM"
};

// A statement's bytes: where they went and which line assembled them.
struct written_span {
    int64_t start;
    size_t length;
    std::string file;
    int line;
};

struct source_file {
    std::string name;
    std::vector<std::string> lines;
};

struct if_level {
    bool parent_active;  // the enclosing level assembles
    bool taken;          // the IF branch was taken
    bool in_else;
    std::string opener;  // IF, IFEQ, IFDEF...: names the level in "IFEQ without ENDC"
    std::string file;    // where the IF stands, for "IF without ENDIF"
    int line;
    asm_error_place place = {};
};

// Kept from one pass to the next.
struct asm_run_state {
    std::map<std::string, int32_t> previous;      // symbol values at the end of the last pass
    std::vector<uint8_t> forms;                   // per statement: the operand size class reached so far
    std::map<std::string, source_file> included;  // include files, read once
    std::map<std::string, std::vector<uint8_t>> binaries;  // INCLUDEBIN files, read once
    std::vector<int64_t> branch_points;           // the anonymous labels' addresses in the last pass
    size_t bytes_assembled = 0;                   // over all passes, against max_bytes_per_run
    bool stopped = false;                         // a work limit was reached: no further pass
    std::map<std::string, std::string> nocase_previous;  // symbolnocase names of the last pass, by upper case
};

// A STRUCT: its size and its members' offsets, nested structures' members
// flattened ("p.x"); `sized` are the members that are structures themselves.
struct struct_def {
    std::string name;  // as spelt on its STRUCT line
    std::string file;  // where it stands, for "STRUCT without ENDSTRUCT"
    int line = 0;
    asm_error_place place;
    int64_t size = 0;
    std::vector<std::pair<std::string, int64_t>> members;
    std::vector<std::pair<std::string, int64_t>> sized;
};

// Built afresh by every pass.
struct asm_pass_state {
    std::map<std::string, symbol> symbols;
    std::map<std::string, std::string> nocase;  // symbols defined under symbolnocase: upper case -> name
    std::vector<std::string> unlisted;          // symbols defined under nolist: not in the symbol table
    std::multimap<std::string, std::string> by_upper;  // every symbol by upper case, once symbolnocase asked
    bool cases_indexed = false;
    std::vector<std::string> errors;
    std::vector<asm_error_place> places;  // one per error, when it has one
    std::vector<std::string> warnings;
    size_t errors_not_shown = 0;
    size_t bytes_assembled = 0;  // this pass, against max_bytes_per_pass
    std::vector<uint8_t> memory = std::vector<uint8_t>(0x10000, 0);
    std::vector<bool> written = std::vector<bool>(0x10000, false);
    std::vector<written_span> spans;  // statements that wrote bytes, in order
    std::string listing;
    std::vector<if_level> if_stack;
    bool forms_changed = false;
    bool ended = false;
    bool file_ended = false;     // END in an included file under pragma m80ext
    int32_t entry = -1;          // END's operand, or -1
    bool in_condition = false;   // evaluating an lwasm-style condition: only symbols defined so far count
    size_t statement = 0;        // index into asm_run_state::forms
    int64_t pc = 0;
    int dp = 0;
    std::string scope;
    pragma_state pragmas;
    std::vector<pragma_state> pragma_stack;   // *PRAGMAPUSH
    std::map<std::string, macro_def> macros;  // by upper-case name
    std::string defining;                     // the macro whose lines are being recorded, or ""
    bool defining_skipped = false;            // that MACRO stands in lines not assembled
    int macro_depth = 0;
    bool macro_stopped = false;  // an expansion ran into a limit: the macros around it stop too
    size_t macro_lines = 0;      // lines expanded from macros this pass
    int context = 0, next_context = 0;       // lwasm's local-label blocks
    size_t line_serial = 0;                  // statements read this pass
    bool pc_forward = false;                 // the address depends on a symbol defined further down
    int64_t reorg_pc = -1;                   // where REORG goes back to (-1: no ORG yet)
    int64_t line_pc = 0, previous_line_pc = 0;  // the address of this line and of the line before
    int64_t rts_line = -1, rts_target = -1;     // the latest RTS (or ?RTS's own) for ?RTS
    std::vector<int64_t> branch_points;         // anonymous labels (`!`) met so far, their addresses
    std::map<std::string, struct_def> structs;  // by upper-case name
    std::string in_struct;                      // the STRUCT being defined (upper case), or ""
    bool in_module = false;                     // between MOD and EMOD
    int64_t data_pc = 0;                        // in a module: the data address RMB and ORG move
};

// The statement being assembled.
struct asm_statement {
    const source_file* file = nullptr;
    int line = 0;
    int depth = 0;          // include depth
    int64_t pc = 0;         // its address
    std::string text;       // the line as assembled (a line number in front taken off)
    std::string full_text;  // the line as written, for the listing
    std::string label, op;  // its fields (op in upper case)
    bool anonymous = false;    // the label field is `!`: an anonymous label
    size_t branch_points = 0;  // anonymous labels before this line
    bool wide_immediate = false;  // reading a 16-bit immediate operand (m80ext's 'AB)
    bool unlisted = false;        // the line starts under pragma nolist
    size_t errors_before = 0;     // the pass's errors when the line started (pragma testmode)
    bool tested = false;          // its testmode comment has been checked
    std::vector<uint8_t> bytes;
    std::vector<std::string> errors;
    size_t operands = 0;                    // where the operand field starts in text
    size_t op_begin = 0, op_end = 0;        // the operation field in text
    size_t mark_begin = 0, mark_end = 0;    // the token an error would be about (in text); empty: none
    std::string hint;                       // said under the next error ("did you mean ...")
};

class assembler {
public:
    explicit assembler(const asm_options& options) : options_(options) {}
    asm_result run(const source_file& top);

private:
    const asm_options& options_;
    asm_run_state run_;
    asm_pass_state pass_;
    asm_statement stmt_;

    // The first errors are what a reader can act on; a source that fails
    // on every line (code run past $FFFF) would otherwise bury them under
    // thousands more. The rest are counted.
    static constexpr size_t max_errors_shown = 100;
    // The work one source may ask for: four times the address space in a
    // pass, 32 times over all passes. A real program writes each address
    // about once; a source that FILLs all of memory again and again would
    // otherwise cost seconds (and a listing of millions of lines).
    static constexpr size_t max_bytes_per_pass = 4 * 0x10000;
    static constexpr size_t max_bytes_per_run = 32 * 0x10000;
    bool over_budget(size_t bytes);

    // assembler.cpp: the pass loop and one line.
    void begin_pass();
    void end_pass_checks();
    asm_result result() const;
    void assemble_file(const source_file& file, int depth);
    void assemble_line(const std::string& full_text, int depth);
    bool record_macro_line();
    size_t read_fields(const std::string& text);
    bool conditional_line(cursor& c, bool active);
    void operation(cursor& c);
    void new_source_operands();
    bool check_test_comment();
    bool line_is_active() const;
    void error_at(const std::string& file, int line, const std::string& message, const asm_error_place& place = {});
    asm_error_place operation_place() const;
    void error(const std::string& message);
    void warning(const std::string& message);
    void mark(size_t begin, size_t end) { stmt_.mark_begin = begin, stmt_.mark_end = end; }
    void mark_operands();
    std::string near_names(const std::string& name, bool operations) const;
    [[noreturn]] void bad_mode(const std::string& op);

    // asm_text.cpp: include files.
    std::vector<std::string> include_candidates(const std::string& name) const;
    const source_file* find_include(const std::string& name);
    const std::vector<uint8_t>* find_binary(const std::string& name);

    // asm_symbols.cpp
    bool is_block_local(const std::string& name) const;
    std::string full_name(const std::string& name) const;
    static std::string spelt_name(const std::string& name);
    value lookup(const std::string& spelt);
    std::string nocase_name(const std::string& name) const;
    bool clashes_in_case(const std::string& name);
    void index_cases();
    std::string other_case(const std::string& name, bool set);
    value lookup_in_condition(const std::string& name);
    void define(const std::string& spelt, int64_t v, bool redefinable, bool forward);
    void define_label(const std::string& label);
    value branch_point(bool ahead);

    // asm_expression.cpp
    value expression(cursor& c);
    value parse_binary(cursor& c, int level);
    value parse_unary(cursor& c);
    value parse_primary(cursor& c);
    value parse_character(cursor& c);
    value parse_number(cursor& c);
    value parse_sizeof(cursor& c);
    void expect_end(cursor& c);
    bool check_range(const value& v, int64_t low, int64_t high, const char* what);
    template <typename F>
    void expression_list(cursor& c, F each) {
        // Separated by commas (a space may follow a comma; one before it
        // ends the list, as in lwasm).
        for (;;) {
            each(expression(c));
            if (c.peek() != ',') break;
            ++c.i;
            c.skip_spaces();
        }
        expect_end(c);
    }

    // asm_output.cpp
    void emit(uint8_t b) { stmt_.bytes.push_back(b); }
    void emit16(int64_t v) {
        emit(uint8_t(v >> 8));
        emit(uint8_t(v));
    }
    int form(int needed);
    std::string first_writer(int64_t address) const;
    void flush_bytes();
    void list(const std::string& text, bool show_address, const std::string& value_column = "");
    void list_statement(bool show_address) { list(stmt_.text, show_address); }

    // asm_pragmas.cpp
    void pragma_list(const std::string& op, cursor& c);

    // asm_macros.cpp
    void macro_line();
    void expand_macro(const std::string& name, cursor& c, int depth);
    std::vector<std::string> macro_arguments(cursor& c);
    static std::string substitute(const macro_def& m, const std::string& line, const std::vector<std::string>& args);

    // asm_conditions.cpp
    bool condition(const std::string& op, cursor& c);

    // asm_directives.cpp: one function per directive, found through a table.
    bool directive(const std::string& op, cursor& c);
    void d_listing_only(cursor& c);
    void d_error(cursor& c);
    void d_pragma(cursor& c);
    void d_unsupported_conditional(cursor& c);
    void d_equ(cursor& c);
    void d_org(cursor& c);
    void d_reorg(cursor& c);
    void d_setdp(cursor& c);
    void d_end(cursor& c);
    void d_include(cursor& c);
    std::string file_operand(cursor& c);
    void d_reserve(cursor& c);
    void d_align(cursor& c);
    void d_fill(cursor& c);
    void d_values(cursor& c);
    void d_string(cursor& c);
    void d_includebin(cursor& c);
    void d_mod(cursor& c);
    void d_emod(cursor& c);
    void d_os9(cursor& c);
    void os9_only();
    void d_struct(cursor& c);
    bool struct_line(cursor& c);
    void place_struct(const struct_def& s, const std::string& prefix, int64_t base, struct_def* into);
    void emit_values(const std::string& op, cursor& c);

    // asm_instructions.cpp
    void emit_opcode(int code);
    void instruction(const std::string& op, const mnemonic_entry& e, cursor& c);
    void branch(const std::string& op, const mnemonic_entry& e, cursor& c);
    bool quick_return(int opcode, bool is_long, cursor& c);
    void register_pair(const std::string& op, int code, cursor& c);
    void register_list(const std::string& op, const mnemonic_entry& e, cursor& c);
    const fixed_sequence* sequence(const std::string& op) const;
    std::string unknown_operation(const std::string& op) const;

    // asm_operands.cpp
    void memory_operand(const std::string& op, const mnemonic_entry& e, cursor& c);
    struct operand;
    void immediate(const std::string& op, const mnemonic_entry& e, cursor& c);
    void read_offset(operand& o, cursor& c);
    void direct_or_extended(const std::string& op, const mnemonic_entry& e, const operand& o, cursor& c);
    void indexed(const std::string& op, const mnemonic_entry& e, operand& o, cursor& c);
    void pc_relative(const std::string& op, int opcode, const operand& o, const std::string& r);
    void constant_offset(const std::string& op, int opcode, const operand& o, int rbits);
};

bool asm_try_word(cursor& c, const char* word);
std::string asm_read_register(cursor& c);

}  // namespace asm_detail
