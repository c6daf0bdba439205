// lwasm's pragmas: which are taken, which change the bytes, and PRAGMA,
// OPT, *PRAGMA, *PRAGMAPUSH and *PRAGMAPOP.
#include <cctype>

#include "tools/asm/asm_internal.h"

namespace asm_detail {

namespace {

// lwasm's pragmas by their two spellings (in force, not in force), as its
// own table has them; those with no field change only lwasm's listing or
// warnings and are taken with no effect.
struct pragma_name {
    const char* on;
    const char* off;
    bool pragma_state::*field;
};
const pragma_name pragma_names[] = {
    {"forwardrefmax", "noforwardrefmax", &pragma_state::forwardrefmax},
    {"index0tonone", "noindex0tonone", &pragma_state::index0tonone},
    {"dollarlocal", "nodollarlocal", &pragma_state::dollarlocal},
    {"nodollarnotlocal", "dollarnotlocal", &pragma_state::dollarlocal},
    {"m80ext", "nom80ext", &pragma_state::m80ext},
    {"qrts", "noqrts", &pragma_state::qrts},
    {"6800compat", "no6800compat", &pragma_state::compat6800},
    {"6809conv", "no6809conv", &pragma_state::conv6809},
    {"6309conv", "no6309conv", &pragma_state::conv6309},
    {"autobranchlength", "noautobranchlength", &pragma_state::autobranch},
    {"pcaspcr", "nopcaspcr", &pragma_state::pcaspcr},
    {"condundefzero", "nocondundefzero", &pragma_state::condundefzero},
    {"cescapes", "nocescapes", &pragma_state::cescapes},
    {"emuext", "noemuext", &pragma_state::emuext},
    {"nolist", "list", &pragma_state::nolist},
    {"symbolnocase", "nosymbolnocase", &pragma_state::symbolnocase},
    {"nosymbolcase", "symbolcase", &pragma_state::symbolnocase},
    {"shadow", "noshadow", &pragma_state::shadow},
    {"nooutput", "output", &pragma_state::nooutput},
    {"newsource", "nonewsource", &pragma_state::newsource},
    {"nooldsource", "oldsource", &pragma_state::newsource},
    {"testmode", "notestmode", &pragma_state::testmode},
    {"6809", "no6309", nullptr},
    {"c", "noc", nullptr},
    {"cc", "nocc", nullptr},
    {"cd", "nocd", nullptr},
    {"ct", "noct", nullptr},
    {"operandsizewarning", "nooperandsizewarning", nullptr},
    {"noexpandcond", "expandcond", nullptr},
};

// Pragmas for lwasm's object files (its --format=obj and lwlink), which
// this assembler does not write.
const char* const object_file_pragmas[] = {"undefextern", "importundefexport", "export"};

}  // namespace

std::string asm_apply_pragma(pragma_state* state, std::string name, bool* unknown) {
    for (char& ch : name) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    if (unknown) *unknown = false;
    for (const pragma_name& p : pragma_names) {
        const bool on = name == p.on;
        if (!on && name != p.off) continue;
        if (state && p.field) state->*p.field = on;
        return "";
    }
    if (name == "6309" || name == "no6809") return "pragma '" + name + "' is not supported: the console's CPU is an MC6809";
    for (const char* n : object_file_pragmas) {
        // Turning one of these off is what is assembled anyway.
        if (name == std::string("no") + n) return "";
        if (name == n)
            return "pragma '" + name + "' is only for object files (lwasm's --format=obj), which are not supported";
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
