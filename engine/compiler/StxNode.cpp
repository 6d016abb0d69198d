/*
 * Builds, frees and prints the nodes of the syntax tree. A node has up to four children and a next
 * link that chains siblings, and it owns both: deleting it frees everything below and after it.
 * The constructors share one initialiser and then set what is special to their form. Dumping loops
 * along a chain and recurses into children, while the free functions at the end search, measure,
 * split and join chains by following or changing next, without copying nodes.
 */
#include "engine/compiler/StxNode.h"

#include "engine/compiler/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/compiler/errmgr.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <vector>

// Indexed by Kind, so the order must follow the enumeration; with too few strings it would still
// compile and hold null pointers at the end.
const char* const _KindDescription[NUM_KINDS] = {
    "enter_fn",  "update_fn",    "leave_fn",      "begin_fn",      "end_fn",        "restart_fn",
    "state_fn",  "regular_fn",   "constructor",   "?.fn.?",        "import",        "actor",
    "class",     "state",        "gadget",        "field",         "prop",          "prop_list",
    "node",      "model_node",   "when",          "handle",        "initial_block", "initial_entry",
    "?.code.?",  "identifier",   "literal",       "assign",        "var",           "bin_op",
    "un_op",     "block",        "param",         "access",        "array_access",  "dim",
    "fn_invoke", "ctor",         "return",        "if",            "while",         "local",
    "cast",      "shift",        "yield",         "owner",         "super",         "after",
    "signal",    "new",          "new_array",     "postfix",       "array_initializer",
    "field_initializer",         "?.top.?"};

// Indexed by a node's op, 10 being ">>" and 12 ">>>". dumpOne checks op against the sizes of this
// table and the next, so a longer table needs its check raised too.
const char* const _BinOpDescription[19] = {"+",  "-",  "*",   "/",  "%", "^",  "&&", "||", "&", "|",
                                           ">>", "<<", ">>>", "<=", "<", ">=", ">",  "==", "!="};
const char* const _UnOpDescription[4] = {"-", "+", "!", "~"};

bool StxNode::_DumpAsList = true;

// Clears op and type as well, so a constructor has to call this before it sets its own values.
void StxNode::clearAndInitLKTABCD(const yyltype& loc, Kind k, StxNode* a, StxNode* b, StxNode* c, StxNode* d)
{
    kind = k;
    modifiers = 0;
    op = 0;
    dims = 0;
    type = nullptr;
    next = nullptr;
    A = a;
    B = b;
    C = c;
    D = d;
    line = 0;
    column = 0;
    file = nullptr;
    resolved = nullptr;
    code = 0;
    name = nullptr;
    value.s = nullptr;
    setLocation(loc);
}

StxNode::StxNode(const yyltype& loc, Kind k, StxNode* a, StxNode* b, StxNode* c, StxNode* d)
{
    clearAndInitLKTABCD(loc, k, a, b, c, d);
    setStdType(T_VOID);
}

StxNode::StxNode(const yyltype& loc, Kind k, unsigned char o, StxNode* a, StxNode* b)
{
    clearAndInitLKTABCD(loc, k, a, b, nullptr, nullptr);
    setStdType(T_VOID);
    op = o;
}

// Keeps the pointer n, which the destructor does not free: the characters must outlive the node.
// The same holds for the text of a string literal.
StxNode::StxNode(const yyltype& loc, Kind k, const char* n)
{
    clearAndInitLKTABCD(loc, k, nullptr, nullptr, nullptr, nullptr);
    setStdType(T_VOID);
    name = const_cast<char*>(n);
}

StxNode::StxNode(const yyltype& loc, Kind k, Type t, const char* text)
{
    clearAndInitLKTABCD(loc, k, nullptr, nullptr, nullptr, nullptr);
    setStdType(t);
    value.s = text;
}

StxNode::StxNode(const yyltype& loc, Kind k, Type t, float v)
{
    clearAndInitLKTABCD(loc, k, nullptr, nullptr, nullptr, nullptr);
    setStdType(t);
    value.f = v;
}

StxNode::StxNode(const yyltype& loc, Kind k, Type t, int v)
{
    clearAndInitLKTABCD(loc, k, nullptr, nullptr, nullptr, nullptr);
    setStdType(t);
    value.i = v;
}

// Nodes below and after this one must come from new and hang in one place, or they would be
// deleted twice. To delete one node of a chain, clear its next first.
StxNode::~StxNode()
{
    // Chains and left-leaning expressions grow as long as the source is:
    // the nodes below are freed from a work list, never by recursion.
    std::vector<StxNode*> work;
    auto take = [&](StxNode*& p) {
        if (p)
            work.push_back(p);
        // With its links emptied here, a node deleted below has nothing left to take, so
        // destructor calls nest one deep at most.
        p = nullptr;
    };
    take(next);
    take(A);
    take(B);
    take(C);
    take(D);
    while (!work.empty())
    {
        StxNode* n = work.back();
        work.pop_back();
        take(n->next);
        take(n->A);
        take(n->B);
        take(n->C);
        take(n->D);
        delete n;
    }
}

// T_REF is tested before the range because it has a type object of its own. A value outside the
// range gives a null type, which dumpOne leaves out.
void StxNode::setStdType(Type t)
{
    if (t == T_REF)
        type = TypeRegistry::_NullExtType;
    else if (t >= 0 && t < NUM_STD_TYPES)
        type = TypeRegistry::_StdExtTypesRemap[t];
    else
        type = nullptr;
}

void StxNode::setLocation(const yyltype& loc)
{
    line = uint16_t(loc.first_line);
    column = uint16_t(loc.first_column);
    file = loc.source;
}

// dims is one byte: 300 is reported and held at 255, where the cast alone would give 44, and -1
// becomes 0.
void StxNode::setDims(int n)
{
    if (n > 255)
    {
        notify("maximum array depth (255) reached.");
        n = 255;
    }
    dims = uint8_t(n < 0 ? 0 : n);
}

// The formatted text is cut at 4095 characters before the location is added.
void StxNode::notify(const char* format, ...) const
{
    char text[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    eString message = errmgrFormat(file, line, column, text);
    errmgrNotify(message.c_str());
    // The message goes in as an argument, not as the format, since the finished text may itself
    // contain a percent sign.
    cerrorf("%s\n", message.c_str());
}

int StxNode::computeListLength(const StxNode* list)
{
    return length(list);
}

namespace {
// Goes by shape, not by kind: a node with a child or a successor would lose it if just its name
// were written.
bool isBareIdentifier(const StxNode* n)
{
    return n && !n->A && !n->B && !n->C && !n->D && !n->next && n->name;
}

void putEscaped(std::ostream& os, const char* s)
{
    for (; s && *s; ++s)
    {
        if (*s == '\\')
            os << "\\\\";
        else if (*s == '\n')
            os << "\\n";
        else
            os << *s;
    }
}
} // namespace

void StxNode::dumpOne(std::ostream& os, int indent) const
{
    std::string pad(size_t(indent) * 4, ' ');
    os << pad << _KindDescription[kind];
    for (int bit = 0; bit < 10; ++bit)
        if (modifiers & (1u << bit))
            os << " [" << _ModifierDescriptions[bit] << "]";
    if (type)
        os << " " << type->toString().c_str();
    StxNode* const children[4] = {A, B, C, D};
    // first counts the children written on this line and stops at one that is not a bare name:
    // with A a name, B a block and C a name, A is inline while B and C go between the braces.
    int first = 0;
    if (_DumpAsList)
        while (first < 4 && isBareIdentifier(children[first]))
            os << " '" << children[first++]->name << "'";
    if (name)
        os << ", name = '" << name << "'";
    char buf[64];
    if (kind == K_LITERAL)
    {
        os << " '";
        switch (getType())
        {
        case T_FLOAT:
            // The largest float has 39 digits before the point, so 64 bytes are enough.
            std::snprintf(buf, sizeof buf, "%.2f", double(value.f));
            os << buf;
            break;
        case T_BOOL:
            os << (value.i ? "true" : "false");
            break;
        case T_STR:
        case T_WSTR:
            putEscaped(os, value.s);
            break;
        case T_REF:
            os << "<=null=>";
            break;
        default:
            os << value.i;
            break;
        }
        os << "'";
    }
    else if (kind == K_BIN_OP && op < 19)
        os << " '" << _BinOpDescription[op] << "'";
    else if (kind == K_UN_OP && op < 4)
        os << " '" << _UnOpDescription[op] << "'";
    os << "\n";
    // Trailing nulls are dropped but earlier ones are printed, which keeps each child's place
    // readable: with B alone set, the output is <null> and then B.
    int lastChild = 3;
    while (lastChild >= first && !children[lastChild])
        --lastChild;
    if (lastChild < first)
        return;
    os << pad << "{\n";
    for (int i = first; i <= lastChild; ++i)
    {
        if (children[i])
            children[i]->dump(os, indent + 1);
        else
            os << pad << "    <null>\n";
    }
    os << pad << "} // " << _KindDescription[kind] << "\n";
}

// Starts at this node and prints its successors too, at the same indent; the stack grows with the
// depth of the tree, not with the length of a chain.
void StxNode::dump(std::ostream& os, int indent) const
{
    for (const StxNode* n = this; n; n = n->next)
        n->dumpOne(os, indent);
}

void StxNode::dump(int indent) const
{
    dump(logStream(), indent);
}

// --- Chains ------------------------------------------------------------------------

StxNode* last(StxNode* list)
{
    while (list && list->next)
        list = list->next;
    return list;
}

int length(const StxNode* list)
{
    int n = 0;
    for (; list; list = list->next)
        ++n;
    return n;
}

// Looks along the chain without entering children, and gives the first match.
StxNode* findNodeInList(StxNode* list, Kind kind)
{
    for (; list; list = list->next)
        if (list->kind == kind)
            return list;
    return nullptr;
}

// Relies on the numeric order of Kind: out[0] gets the kinds below k, out[1] gets k and those
// above, both in their former order. Kinds 14, 3, 20, 7 with k = 14 give 3, 7 and 14, 20. Either
// result may be null, and list no longer heads the whole chain.
void splitList(StxNode** out, StxNode* list, Kind k)
{
    StxNode* heads[2] = {nullptr, nullptr};
    StxNode* tails[2] = {nullptr, nullptr};
    while (list)
    {
        StxNode* n = list;
        // The successor is saved before next is cleared; clearing it ends each new chain properly.
        list = list->next;
        n->next = nullptr;
        int side = n->kind < k ? 0 : 1;
        if (tails[side])
            tails[side]->next = n;
        else
            heads[side] = n;
        tails[side] = n;
    }
    out[0] = heads[0];
    out[1] = heads[1];
}

// Either chain may be null. b must not already be part of a, or the links would form a ring that
// the loops over next never leave. Afterwards b is owned through a.
StxNode* glueChains(StxNode* a, StxNode* b)
{
    if (!a)
        return b;
    last(a)->next = b;
    return a;
}
