/*
 * Turns tokens back into text and source positions, and holds the keyword and modifier spellings.
 * getContent takes literals from the token's value, names from its symbol and operators from fixed
 * spellings, then falls back on getKeywordNameByToken.
 */
#include "engine/compiler/Token.h"

#include <cstring>

// Indexed by bit number: entry 4, editable, names mask 0x10, and entry 7, final, names 0x80.
const char* const _ModifierDescriptions[10] = {"default",    "terminal", "persistent", "simulated", "editable",
                                              "<meta new>", "overridden", "final",   "latent",    "session"};

// The null word ends the list, so new entries go before it. The word "return" is absent, as its
// token number varies with scannerSetReturnToken.
const KeywordEntry _Keywords[] = {
    {"gadget", GADGET_TK},         {"actor", ACTOR_TK},
    {"enter", ENTER_TK},           {"update", UPDATE_TK},
    {"leave", LEAVE_TK},           {"if", IF_TK},
    {"else", ELSE_TK},             {"true", TRUE_TK},
    {"false", FALSE_TK},           {"void", VOID_TK},
    {"while", WHILE_TK},           {"for", FOR_TK},
    {"state", STATE_TK},           {"default", DEFAULT_TK},
    {"terminal", TERMINAL_TK},     {"persistent", PERSISTENT_TK},
    {"simulated", SIMULATED_TK},   {"editable", EDITABLE_TK},
    {"shift", SHIFT_TK},           {"succ_of", SUCC_OF_TK},
    {"pred_of", PRED_OF_TK},       {"yield", YIELD_TK},
    {"owner", OWNER_TK},           {"prop", PROP_TK},
    {"node", NODE_TK},             {"model_node", MODEL_NODE_TK},
    {"extends", EXTENDS_TK},       {"overridden", OVERRIDDEN_TK},
    {"final", FINAL_TK},           {"super", SUPER_TK},
    {"after", AFTER_TK},           {"when", WHEN_TK},
    {"handle", HANDLE_TK},         {"signal", SIGNAL_TK},
    {"send", SEND_TK},             {"auto", AUTO_TK},
    {"initial", INITIAL_TK},       {"latent", LATENT_TK},
    {"new", NEW_TK},               {"class", CLASS_TK},
    {"null", NULL_TK},             {"import", IMPORT_TK},
    {"session", SESSION_TK},       {"beginSession", BEGIN_TK},
    {"endSession", END_TK},        {"restartSession", RESTART_TK},
    {"function", FUNCTION_TK},     {"constructor", CONSTRUCTOR_TK},
    {nullptr, 0},
};

const char* getKeywordNameByToken(int token)
{
    // Neither return token has a table entry, so both get names of their own here that tell them
    // apart.
    if (token == ARG_RETURN_TK)
        return "areturn";
    if (token == VOID_RETURN_TK)
        return "vreturn";
    for (const KeywordEntry* k = _Keywords; k->word; ++k)
        if (k->token == token)
            return k->word;
    return nullptr;
}

// The value is left out. Source and text are compared as pointers, so equal words read from two
// different buffers do not match.
bool Token::equals(const Token& t) const
{
    // Field by field: the record has padding beside its pointers.
    return token == t.token && loc.first_line == t.loc.first_line && loc.first_column == t.loc.first_column &&
           loc.last_line == t.loc.last_line && loc.last_column == t.loc.last_column && loc.source == t.loc.source &&
           loc.text == t.loc.text;
}

eString Token::toString() const
{
    eString s;
    s.printf("%s(%i,%i).", loc.source ? loc.source : "", loc.first_line, loc.first_column);
    return s;
}

eString Token::getContent() const
{
    eString s;
    switch (token)
    {
    case I_LTRL:
        s.printf("%i", value.i);
        return s;
    case F_LTRL:
        // %f prints six decimals: 0.5 gives 0.500000, and 0.0000001 gives 0.000000.
        s.printf("%f", double(value.f));
        return s;
    case S_LTRL:
        return eString(value.s ? value.s : "");
    case VAR:
    case TYPE:
        return eString(value.symbol ? value.symbol->name : "");
    case L_AND_TK: return "&&";
    case L_OR_TK: return "||";
    case SAL_TK: return "<<";
    case SAR_TK: return ">>";
    case SHR_TK: return ">>>";
    case EQ_TK: return "==";
    case NE_TK: return "!=";
    case LE_TK: return "<=";
    case GE_TK: return ">=";
    case LT_TK: return "<";
    case GT_TK: return ">";
    case INCR_TK: return "++";
    case DECR_TK: return "--";
    default:
        break;
    }
    // Single-character tokens are their own codes. The end of input, 0, must not become a
    // character: it goes on to the keyword search, finds nothing and yields an empty string.
    if (token > 0 && token < 256)
    {
        s.printf("%c", token);
        return s;
    }
    const char* word = getKeywordNameByToken(token);
    return eString(word ? word : "");
}
