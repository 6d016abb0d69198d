#include "engine/compiler/Preprocessor.h"

#include "engine/core/Log.h"
#include "engine/compiler/ParseContext.h"
#include "engine/compiler/errmgr.h"

#include <cstring>
#include <ostream>

namespace {
// Bounds that keep a hostile file from expanding or including forever.
const int MAX_EXPANSION_DEPTH = 256;
const int MAX_INCLUDE_DEPTH = 64;
const int MAX_ARG_DEPTH = 256;
const long long MAX_EXPANDED_TOKENS = 1 << 20;

Token endToken(const char* source, int line)
{
    Token t;
    std::memset(&t, 0, sizeof t);
    t.loc.source = source;
    t.loc.first_line = t.loc.last_line = line;
    return t;
}
} // namespace

// --- Macros ---------------------------------------------------------------------------

eString Macro::tag() const
{
    eString s;
    s.printf("%s/%i(", name.c_str(), params.count);
    if (params.count > 0)
    {
        s += " ";
        for (int i = 0; i < params.count; ++i)
        {
            if (i > 0)
                s += ", ";
            s += params[i];
        }
        s += " ";
    }
    s += ")";
    return s;
}

bool MacroExpandContext::next(Token& out)
{
    for (;;)
    {
        if (argIndex >= 0)
        {
            const eArray<Token>& a = args[argIndex];
            if (argPos < a.count)
            {
                out = a[argPos++];
                if (argPos >= a.count)
                    argIndex = -1;
                return true;
            }
            argIndex = -1;
        }
        if (bodyPos >= macro->body.count)
            return false;
        const Token& t = macro->body[bodyPos++];
        if (t.token == VAR && t.value.symbol)
        {
            int param = -1;
            for (int i = 0; i < macro->params.count; ++i)
                if (macro->params[i] == static_cast<const char*>(t.value.symbol->name))
                    param = i;
            if (param >= 0 && param < args.count)
            {
                if (args[param].count == 0)
                    continue; // an empty argument contributes nothing
                argIndex = param;
                argPos = 0;
                continue;
            }
        }
        out = t;
        return true;
    }
}

// --- Preprocessor ---------------------------------------------------------------------

Preprocessor::Preprocessor(ParseContext* ctx, const char* path)
    : mainScanner(new Scanner(ctx, path)), includeReplay(0), current(mainScanner), context(ctx), hasPending(false),
      argDepth(0), expandedTokens(0), expansionStopped(false)
{
    std::memset(&pending, 0, sizeof pending);
}

Preprocessor::Preprocessor(ParseContext* ctx, const char* name, const char* text, long long size)
    : mainScanner(new Scanner(ctx, name, text, size)), includeReplay(0), current(mainScanner), context(ctx),
      hasPending(false), argDepth(0), expandedTokens(0), expansionStopped(false)
{
    std::memset(&pending, 0, sizeof pending);
}

Preprocessor::~Preprocessor()
{
    for (Scanner* s : includeScanners)
        delete s;
    delete mainScanner;
}

void Preprocessor::restart()
{
    mainScanner->restart();
    for (Scanner* s : includeScanners)
        s->restart();
    definitions.empty();
    macros.empty();
    defIndex.empty();
    macroNames.empty();
    expansions.empty();
    includeStack.empty();
    includeReplay = 0;
    current = mainScanner;
    hasPending = false;
    argDepth = 0;
    expandedTokens = 0;
    expansionStopped = false;
}

void Preprocessor::dumpInfo(std::ostream& os)
{
    const char* sep = " // ---------------------------------------------------------------------------";
    os << sep << "\nPreprocessor: file: " << getName() << "(" << getLine() << ").\n";
    os << "macro expand context: ";
    for (int i = 0; i < expansions.count; ++i)
        os << "\n     -   " << expansions[i]->macro->tag().c_str();
    os << "\ninclude files context: ";
    for (int i = 0; i < includeStack.count; ++i)
        os << "\n     -   " << includeStack[i]->getName() << "(" << includeStack[i]->getLine() << ")";
    os << "\n" << sep << "\n";
}

void Preprocessor::error(const char* message, Token* token)
{
    eString where;
    // Each active expansion is reported with the fixed context text "TODO",
    // which is what the compiler's error texts have always printed there.
    for (int i = 0; i < expansions.count; ++i)
        where += "\n     -   TODO";
    if (expansions.count == 0)
    {
        if (token)
            errorf("Preprocessor error:\n%s(%i): %s\ntoken:\n%s", getName(), getLine(), message,
                   token->toString().c_str());
        errorf("Preprocessor error:\n%s(%i): %s", getName(), getLine(), message);
    }
    if (token)
        errorf("Preprocessor error:\n%s(%i): %s\nwhile expanding macro: %s\ntoken:\n%s\n", getName(), getLine(), message,
               where.c_str(), token->toString().c_str());
    errorf("Preprocessor error:\n%s(%i): %s\nwhile expanding macro: %s\n", getName(), getLine(), message, where.c_str());
}

eString Preprocessor::buildFileName(const eString& base, eString name)
{
    if (name.findChar('\\') >= 0 || name.findChar('/') >= 0)
        return name;
    int cut = -1;
    for (int i = 0; i < base.length(); ++i)
        if (base[i] == '/' || base[i] == '\\')
            cut = i;
    return base.left(cut + 1) + name;
}

int Preprocessor::rawToken(Token& t)
{
    for (;;)
    {
        t.token = current->getToken(t.value, t.loc);
        if (t.token != 0 || current == mainScanner)
            return t.token;
        current = includeStack.pop();
    }
}

bool Preprocessor::nextToken(Token& t)
{
    if (hasPending)
    {
        t = pending;
        hasPending = false;
        return true;
    }
    while (expansions.count > 0)
    {
        MacroExpandContext* ctx = expansions[expansions.count - 1];
        if (ctx->next(t))
        {
            pasteTokens(ctx, t);
            if (++expandedTokens > MAX_EXPANDED_TOKENS && !expansionStopped)
            {
                // Macros that multiply their own output would otherwise
                // run for ever: the rest of every expansion is dropped.
                yyerror2(t.loc, "macro expansion too large.");
                expansionStopped = true;
                expansions.empty();
            }
            return true;
        }
        expansions.pop();
    }
    return rawToken(t) != 0;
}

Symbol* Preprocessor::pastedName(const char* name)
{
    // A pasted name is an identifier even when it spells a keyword; an entry
    // that already makes it one serves again, so that a file read many times
    // does not grow the table.
    Symbol* s = context->getSymbol(name);
    return s && s->token == VAR ? s : context->putSymbol(name, VAR);
}

void Preprocessor::pasteTokens(MacroExpandContext* ctx, Token& t)
{
    for (;;)
    {
        if (ctx->argIndex >= 0)
            return;
        const eArray<Token>& body = ctx->macro->body;
        int p = ctx->bodyPos;
        if (p + 3 > body.count || body[p].token != '#' || body[p + 1].token != '#' || body[p + 2].token == '#')
            return;
        ctx->bodyPos += 2;
        Token u;
        if (!ctx->next(u))
            return;
        Token r = t;
        if (t.token == VAR && u.token == VAR)
        {
            eString joined = eString(t.value.symbol->name) + u.value.symbol->name;
            r.value.symbol = pastedName(joined.c_str());
        }
        else if ((t.token == VAR || t.token == S_LTRL) && u.token == I_LTRL && u.loc.text &&
                 u.loc.first_line == u.loc.last_line)
        {
            int n = u.loc.last_column - u.loc.first_column;
            eString digits;
            if (n > 0)
                digits.create(u.loc.text, n);
            if (t.token == VAR)
                r.value.symbol = pastedName((eString(t.value.symbol->name) + digits).c_str());
            else
                r.value.s = context->putString((eString(t.value.s) + digits).c_str());
        }
        else if (t.token == S_LTRL && (u.token == S_LTRL || u.token == VAR))
        {
            const char* tail = u.token == S_LTRL ? u.value.s : u.value.symbol->name;
            r.value.s = context->putString((eString(t.value.s) + tail).c_str());
        }
        else
        {
            yyerror2(u.loc, "unable to concatenate.");
            return;
        }
        r.loc.last_line = u.loc.last_line;
        r.loc.last_column = u.loc.last_column;
        t = r;
    }
}

const Definition* Preprocessor::findDefinition(const char* name) const
{
    Symbol* s = defIndex.get(name);
    return s ? &definitions[s->token] : nullptr;
}

void Preprocessor::addMacro(Macro* m)
{
    if (!macroNames.get(m->name.c_str()))
        macroNames.put(strdup(m->name.c_str()), 0);
    macros.add(m);
}

void Preprocessor::parseMacro()
{
    Token t;
    if (rawToken(t) != VAR)
    {
        yyerror2(t.loc, "must be identifier for macro name");
        return;
    }
    eRef<Macro> m = new Macro();
    m->name = t.value.symbol->name;
    if (rawToken(t) != '(')
    {
        yyerror2(t.loc, "'%c' expected", '(');
        return;
    }
    int k = rawToken(t);
    while (k != ')' && k != 0)
    {
        if (k == VAR)
        {
            eString p = t.value.symbol->name;
            for (int i = 0; i < m->params.count; ++i)
                if (m->params[i] == p)
                    yyerror2(t.loc, "argname duplicated");
            m->params.add(p);
            k = rawToken(t);
            if (k == ')')
                break;
            if (k != ',')
            {
                yyerror2(t.loc, "'%c' expected", ',');
                return;
            }
        }
        else
        {
            yyerror2(t.loc, "'%c' expected", ',');
            return;
        }
        k = rawToken(t);
    }
    if (k == 0)
    {
        yyerror2(t.loc, "unexpected <end of file> in definition of macro '%s'.", m->name.c_str());
        return;
    }
    bool redefined = false;
    for (const eRef<Macro>& o : macros)
        if (o->name == m->name && o->params.count == m->params.count)
            redefined = true;
    if (rawToken(t) != '{')
    {
        yyerror2(t.loc, "'%c' expected.", '{');
        if (redefined)
            yyerror2(t.loc, "<macro> '%s' redefined.", m->tag().c_str());
        addMacro(m);
        return;
    }
    int depth = 1;
    for (;;)
    {
        int tk = rawToken(t);
        if (tk == 0)
        {
            yyerror2(t.loc, "unexpected <end of file> in definition of macro '%s'.", m->name.c_str());
            return;
        }
        if (tk == '{')
            ++depth;
        else if (tk == '}' && --depth == 0)
            break;
        m->body.add(t);
    }
    if (redefined)
        yyerror2(t.loc, "<macro> '%s' redefined.", m->tag().c_str());
    addMacro(m);
}

void Preprocessor::directive()
{
    Token t;
    if (rawToken(t) != VAR)
    {
        yyerror2(t.loc, "identifier expected for preprocessor directive.");
        return;
    }
    const char* word = t.value.symbol->name;
    if (std::strcmp(word, "define") == 0)
    {
        Token n;
        if (rawToken(n) != VAR)
        {
            yyerror2(n.loc, "Identifier expected for <define> declaration.");
            return;
        }
        Token v;
        int k = rawToken(v);
        if (k == 0)
            return;
        if (k == '-' || k == '+')
        {
            Token lit;
            int l = rawToken(lit);
            if (l != I_LTRL && l != F_LTRL)
            {
                yyerror2(lit.loc, "float or int literal expected after '%c'.", k);
                return;
            }
            if (k == '-')
            {
                if (l == I_LTRL)
                    lit.value.i = int(0u - uint32_t(lit.value.i));
                else
                {
                    uint32_t bits;
                    std::memcpy(&bits, &lit.value.f, 4);
                    bits ^= 0x80000000u;
                    std::memcpy(&lit.value.f, &bits, 4);
                }
            }
            v = lit;
        }
        eString name = n.value.symbol->name;
        if (findDefinition(name.c_str()))
        {
            yyerror2(n.loc, "duplicated <define> '%s'.", name.c_str());
            return;
        }
        defIndex.put(strdup(name.c_str()), definitions.add(Definition{name, v}));
        return;
    }
    if (std::strcmp(word, "include") == 0)
    {
        Token s;
        if (rawToken(s) != S_LTRL)
        {
            yyerror2(s.loc, "string expected after <include>.");
            return;
        }
        if (includeStack.count >= MAX_INCLUDE_DEPTH)
        {
            // A file that includes itself, directly or not, ends here.
            yyerror2(s.loc, "include files nested too deep (%i).", MAX_INCLUDE_DEPTH);
            return;
        }
        includeStack.add(current);
        if (includeReplay < includeScanners.count)
            current = includeScanners[includeReplay];
        else
        {
            eString full = buildFileName(eString(current->getName()), eString(s.value.s));
            context->includedFiles.add(full);
            Scanner* sc = new Scanner(context, full.c_str());
            includeScanners.add(sc);
            current = sc;
        }
        ++includeReplay;
        return;
    }
    if (std::strcmp(word, "macro") == 0)
    {
        parseMacro();
        return;
    }
    yyerror2(t.loc, "invalid preprocessor directive");
}

bool Preprocessor::startExpansion(const Token& nameToken)
{
    // Arguments are read through fetch, which may start the expansion of a
    // macro named inside them: the depth of that recursion is bounded.
    struct DepthGuard
    {
        int& depth;
        explicit DepthGuard(int& d) : depth(d) { ++depth; }
        ~DepthGuard() { --depth; }
    } guard(argDepth);
    eString name = nameToken.value.symbol->name;
    Token t;
    if (!fetch(t))
    {
        yyerror2(nameToken.loc, "<end of file> while parsing macro args.");
        return false;
    }
    if (t.token != '(')
    {
        yyerror2(t.loc, "'%c' expected", '(');
        pending = t;
        hasPending = true;
        return false;
    }
    eRef<MacroExpandContext> ctx = new MacroExpandContext();
    if (!fetch(t))
    {
        yyerror2(nameToken.loc, "<end of file> while parsing macro args.");
        return true;
    }
    if (t.token != ')')
    {
        eArray<Token> arg;
        int parens = 0, braces = 0;
        for (;;)
        {
            if (parens == 0 && braces == 0 && (t.token == ',' || t.token == ')'))
            {
                ctx->args.add(arg);
                arg.empty();
                if (t.token == ')')
                    break;
            }
            else
            {
                if (t.token == '(')
                    ++parens;
                else if (t.token == ')')
                    --parens;
                else if (t.token == '{')
                    ++braces;
                else if (t.token == '}')
                    --braces;
                arg.add(t);
            }
            if (!fetch(t))
            {
                yyerror2(nameToken.loc, "<end of file> while parsing macro args.");
                return true;
            }
        }
    }
    Macro* chosen = nullptr;
    eString tags;
    for (const eRef<Macro>& m : macros)
        if (m->name == name)
        {
            tags += m->tag() + "\n";
            if (!chosen && m->params.count == ctx->args.count)
                chosen = m;
        }
    if (!chosen)
    {
        yyerror2(nameToken.loc, "version of macro '%s'/%i not found.\npossibilities:\n%s", name.c_str(), ctx->args.count,
                 tags.c_str());
        return false;
    }
    if (chosen->body.count == 0)
        return true;
    ctx->macro = chosen;
    for (const eRef<MacroExpandContext>& active : expansions)
    {
        if (active->macro != chosen || active->args.count != ctx->args.count)
            continue;
        bool same = true;
        for (int i = 0; i < ctx->args.count && same; ++i)
        {
            if (active->args[i].count != ctx->args[i].count)
                same = false;
            for (int j = 0; same && j < ctx->args[i].count; ++j)
                same = active->args[i][j].equals(ctx->args[i][j]);
        }
        if (same)
        {
            yyerror2(nameToken.loc, "infinity recursion calling '%s'.", chosen->tag().c_str());
            return true;
        }
    }
    if (expansions.count >= MAX_EXPANSION_DEPTH)
    {
        yyerror2(nameToken.loc, "infinity recursion calling '%s'.", chosen->tag().c_str());
        return true;
    }
    expansions.add(ctx);
    return true;
}

bool Preprocessor::fetch(Token& t)
{
    for (;;)
    {
        if (!nextToken(t))
        {
            t = endToken(getName(), getLine());
            return false;
        }
        if (t.token == VAR)
        {
            const char* word = t.value.symbol->name;
            const Definition* def = findDefinition(word);
            if (def)
            {
                t.token = def->token.token;
                t.value = def->token.value;
                return true;
            }
            bool isMacro = macroNames.get(word) != nullptr;
            if (isMacro && argDepth >= MAX_ARG_DEPTH)
                yyerror2(t.loc, "macro arguments nested too deep (%i).", MAX_ARG_DEPTH);
            else if (isMacro && !expansionStopped)
            {
                Token nameToken = t;
                if (startExpansion(nameToken))
                    continue;
                t = nameToken;
                return true;
            }
            return true;
        }
        if (t.token == '#' && expansions.count == 0)
        {
            directive();
            continue;
        }
        return true;
    }
}

int Preprocessor::getToken(YYSTYPE& value, yyltype& loc)
{
    Token t;
    bool more = fetch(t);
    value = t.value;
    loc = t.loc;
    return more ? t.token : 0;
}
