// lwasm's pragmas: which are taken, which change the bytes, and PRAGMA,
// OPT, *PRAGMA, *PRAGMAPUSH and *PRAGMAPOP.
#include <cctype>

#include "tools/asm/asm_internal.h"

namespace asm_detail {

namespace {

struct pragma_flag {
    const char* name;
    bool pragma_state::*field;
};
const pragma_flag pragma_flags[] = {
    {"forwardrefmax", &pragma_state::forwardrefmax}, {"m80ext", &pragma_state::m80ext},
    {"qrts", &pragma_state::qrts},                   {"6800compat", &pragma_state::compat6800},
    {"6809conv", &pragma_state::conv6809},           {"autobranchlength", &pragma_state::autobranch},
    {"pcaspcr", &pragma_state::pcaspcr},             {"condundefzero", &pragma_state::condundefzero},
    {"cescapes", &pragma_state::cescapes},
};

// Names whose own spelling starts with "no" (not "no" + a pragma).
bool listed_with_no(const std::string& name) {
    static const char* const names[] = {"noindex0tonone", "nodollarlocal", "nooldsource", "nosymbolcase", "nooutput",
                                        "noexpandcond"};
    for (const char* n : names)
        if (name == n) return true;
    return false;
}

// Pragmas that change no byte: taken, with no effect.
bool listing_only(const std::string& name, const std::string& base) {
    static const char* const names[] = {"c", "cc", "cd", "ct", "list", "nolist", "operandsizewarning",
                                        "expandcond", "noexpandcond", "oldsource", "nooldsource"};
    for (const char* n : names)
        if (base == n || name == n) return true;
    return name == "6809" || name == "no6309" || name == "output" || name == "symbolcase";
}

}  // namespace

std::string asm_apply_pragma(pragma_state* state, std::string name, bool* unknown) {
    for (char& ch : name) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    if (unknown) *unknown = false;
    bool on = true;
    std::string base = name;
    if (!listed_with_no(name) && name.size() > 2 && name.compare(0, 2, "no") == 0) on = false, base = name.substr(2);
    if (base == "index0tonone" || base == "noindex0tonone") {
        if (state) state->index0tonone = (base == "index0tonone") == on;
        return "";
    }
    if (base == "dollarlocal" || base == "nodollarlocal" || base == "dollarnotlocal") {
        if (state) state->dollarlocal = (base == "dollarlocal") == on;
        return "";
    }
    for (const pragma_flag& f : pragma_flags)
        if (base == f.name) {
            if (state) state->*f.field = on;
            return "";
        }
    if (name == "6309" || name == "no6809") return "pragma '" + name + "' is not supported: the console's CPU is an MC6809";
    if (name == "nooutput") return "pragma 'nooutput' is not supported";
    if (listing_only(name, base)) return "";
    static const char* const refused[] = {"importundefexport", "undefextern", "shadow", "export",
                                          "symbolnocase", "nosymbolcase", "testmode", "newsource",
                                          "emuext", "6309conv"};
    for (const char* n : refused) {
        // Turning one of these off is what is assembled anyway.
        if (base == n && !on) return "";
        if (base == n) return "pragma '" + name + "' is not supported";
    }
    if (unknown) *unknown = true;
    return "unknown pragma '" + name + "'";
}

// PRAGMA, *PRAGMA and OPT: a list of names. PRAGMA refuses a name lwasm
// does not know; the other two pass over it, as lwasm does. A pragma
// that would change the bytes and is not supported is an error either way.
void assembler::pragma_list(const std::string& op, cursor& c) {
    if (op == "*PRAGMAPUSH") {
        pass_.pragma_stack.push_back(pass_.pragmas);
        c.i = c.s.size();
        return;
    }
    if (op == "*PRAGMAPOP") {
        if (!pass_.pragma_stack.empty()) {
            pass_.pragmas = pass_.pragma_stack.back();
            pass_.pragma_stack.pop_back();
        }
        c.i = c.s.size();
        return;
    }
    if (c.at_end() || c.peek() == ';') throw asm_error("syntax error: " + op + " needs a pragma name");
    while (!c.at_end() && !asm_is_space(c.peek())) {
        size_t start = c.i;
        while (!c.at_end() && !asm_is_space(c.peek()) && c.peek() != ',') ++c.i;
        bool unknown = false;
        std::string problem = asm_apply_pragma(&pass_.pragmas, c.s.substr(start, c.i - start), &unknown);
        if (!problem.empty() && (op == "PRAGMA" || !unknown)) throw asm_error(problem);
        if (c.peek() == ',') ++c.i;
    }
}

}  // namespace asm_detail
