/* The script language's grammar. The parser pulls tokens through the
 * preprocessor (yylex), builds the syntax tree of one source file, checks
 * modifiers as it goes and reports syntax errors through the diagnostics.
 * It resolves no names: the semantic passes work on the tree it returns. */

%code requires {
#include "engine/compiler/Token.h"
#define YYLTYPE yyltype
#define YYLTYPE_IS_DECLARED 1
#define YYLTYPE_IS_TRIVIAL 1
#define YYSTYPE_IS_TRIVIAL 1
}

%code top {
#include "engine/compiler/parse.h"

#include "engine/core/Log.h"
#include "engine/compiler/ParseContext.h"
#include "engine/compiler/StxNode.h"
#include "engine/compiler/errmgr.h"
#include "engine/compiler/scan.h"

#include <cstring>
#include <vector>
}

%code {
StxNode* _Root = nullptr;

namespace {
// The parser's stack starts with room for 200 entries and may grow to 10000.
#define YYINITDEPTH 200
#define YYMAXDEPTH 10000

// The one fixed text of the generated parser that reaches a user.
const char* parserText(const char* text)
{
    return std::strcmp(text, "memory exhausted") == 0 ? "parser stack overflow" : text;
}
#define YY_(Msgid) parserText(Msgid)

// A reduced symbol spans from its first symbol's first position to its last
// symbol's last position; an empty one starts at the lookahead and ends where
// the previous symbol ended.
#define YYLLOC_DEFAULT(Cur, Rhs, N)                                                                    \
    do                                                                                                 \
    {                                                                                                  \
        if (N)                                                                                         \
        {                                                                                              \
            (Cur) = YYRHSLOC(Rhs, 1);                                                                  \
            (Cur).last_line = YYRHSLOC(Rhs, N).last_line;                                              \
            (Cur).last_column = YYRHSLOC(Rhs, N).last_column;                                          \
        }                                                                                              \
        else                                                                                           \
        {                                                                                              \
            (Cur) = yychar != TK_YYEMPTY ? yylloc : YYRHSLOC(Rhs, 0);                                     \
            (Cur).last_line = YYRHSLOC(Rhs, 0).last_line;                                              \
            (Cur).last_column = YYRHSLOC(Rhs, 0).last_column;                                          \
        }                                                                                              \
    } while (0)

StxNode* ident(const yyltype& at, Symbol* s)
{
    return new StxNode(at, K_IDENTIFIER, s ? s->name : "");
}

// Lists are built by appending; the head of a chain caches its last node in
// its `resolved` word while the parse runs, so that long lists grow in
// constant time. The words are cleared when the tree is done.
StxNode* append(StxNode* a, StxNode* b)
{
    if (!a)
        return b;
    if (!b)
        return a;
    StxNode* tail = a->resolved ? static_cast<StxNode*>(a->resolved) : a;
    tail = last(tail);
    tail->next = b;
    StxNode* bTail = b->resolved ? static_cast<StxNode*>(b->resolved) : b;
    a->resolved = last(bTail);
    return a;
}

void checkModifiers(const yyltype& at, int mask, int allowed, const char* what)
{
    for (int bit = 0; bit < 10; ++bit)
        if ((mask & (1 << bit)) && !(allowed & (1 << bit)))
            yyerror2(at, "invalid modifier '%s' for %s.", _ModifierDescriptions[bit], what);
}

void disallowModifiers(const yyltype& at, int mask)
{
    if (mask)
        yyerror2(at, "modifier not allowed.");
}

enum
{
    M_DEFAULT = 1 << 0,
    M_TERMINAL = 1 << 1,
    M_PERSISTENT = 1 << 2,
    M_SIMULATED = 1 << 3,
    M_EDITABLE = 1 << 4,
    M_OVERRIDDEN = 1 << 6,
    M_FINAL = 1 << 7,
    M_LATENT = 1 << 8,
    M_SESSION = 1 << 9
};

// A declared name beginning with "_" is a field, any other a local; both sit
// at the name's position, their modifiers checked at checkAt.
StxNode* createFieldOrLocal(const yyltype& checkAt, int mods, int baseType, StxNode* className, StxNode* name,
                            int dims, const yyltype& nameAt)
{
    bool field = name->name && name->name[0] == '_';
    StxNode* n = new StxNode(nameAt, field ? K_FIELD : K_LOCAL, className, name);
    n->modifiers = uint16_t(mods);
    if (field)
        checkModifiers(checkAt, mods, M_PERSISTENT | M_EDITABLE | M_SESSION, "field");
    else
        checkModifiers(checkAt, mods, 0, "local");
    if (baseType >= 0)
        n->setStdType(Type(baseType));
    n->setDims(dims);
    return n;
}

// A declaration and, when it has an initialiser, its assignment.
StxNode* declare(const yyltype& checkAt, int mods, int baseType, StxNode* className, StxNode* name, int dims,
                 const yyltype& nameAt, StxNode* init, const yyltype& initAt)
{
    StxNode* decl = createFieldOrLocal(checkAt, mods, baseType, className, name, dims, nameAt);
    if (!init)
        return decl;
    StxNode* var = new StxNode(nameAt, K_VAR, name->name);
    decl->next = new StxNode(initAt, K_ASSIGN, var, init);
    return decl;
}

// Escapes of a string used as an expression: "\n" and "\\" only.
const char* applyEscapes(const yyltype& at, const char* text)
{
    bool any = false;
    for (const char* p = text; *p; ++p)
    {
        if (*p != '\\')
            continue;
        if (p[1] != 'n' && p[1] != '\\')
        {
            yyerror2(at, "unknown escape sequence '%c'.", p[1] ? p[1] : '\\');
            return text;
        }
        any = true;
        ++p;
    }
    if (!any)
        return text;
    std::string out;
    for (const char* p = text; *p; ++p)
    {
        if (*p == '\\')
        {
            ++p;
            out += *p == 'n' ? '\n' : '\\';
        }
        else
            out += *p;
    }
    return putString(out.c_str());
}

StxNode* concat(const yyltype& at, StxNode* first, StxNode* second)
{
    std::string joined = std::string(first->name ? first->name : "") + "." + (second->name ? second->name : "");
    StxNode* n = new StxNode(at, K_IDENTIFIER, putString(joined.c_str()));
    delete first;
    delete second;
    return n;
}

StxNode* negate(StxNode* lit)
{
    if (lit->getType() == T_FLOAT)
    {
        uint32_t bits;
        std::memcpy(&bits, &lit->value.f, 4);
        bits ^= 0x80000000u;
        std::memcpy(&lit->value.f, &bits, 4);
    }
    else
        lit->value.i = int(0u - uint32_t(lit->value.i));
    return lit;
}

bool isNumberLiteral(const StxNode* n)
{
    return n && n->kind == K_LITERAL && (n->getType() == T_INT || n->getType() == T_FLOAT);
}

// A shift parameter is always a float.
StxNode* shiftConst(const yyltype& at, bool isFloat, float f, int i, bool minus)
{
    float v = isFloat ? f : float(i);
    return new StxNode(at, K_LITERAL, T_FLOAT, minus ? -v : v);
}
} // namespace
}

%define api.token.prefix {TK_}
%define api.value.type {union YYSTYPE}
%define parse.error custom
%locations
%expect 23

%token <symbol> IMPORT_TK 258 ACTOR_TK 259 EXTENDS_TK 260 STATE_TK 261 AUTO_TK 262 CLASS_TK 263 GADGET_TK 264
%token <symbol> PROP_TK 265 ENTER_TK 266 UPDATE_TK 267 LEAVE_TK 268 BEGIN_TK 269 END_TK 270 RESTART_TK 271
%token <symbol> VOID_RETURN_TK 272 ARG_RETURN_TK 273
%token L_AND_TK 274 L_OR_TK 275 SAL_TK 276 SAR_TK 277 SHR_TK 278 EQ_TK 279 NE_TK 280 LE_TK 281 GE_TK 282
%token LT_TK 283 GT_TK 284
%token <symbol> IF_TK 285 ELSE_TK 286 TRUE_TK 287 FALSE_TK 288 NULL_TK 289 VOID_TK 290 WHILE_TK 291 FOR_TK 292
%token <symbol> DEFAULT_TK 293 TERMINAL_TK 294 PERSISTENT_TK 295 SIMULATED_TK 296 EDITABLE_TK 297
%token <symbol> OVERRIDDEN_TK 298 FINAL_TK 299 LATENT_TK 300 SESSION_TK 301 SHIFT_TK 302 SUCC_OF_TK 303
%token <symbol> PRED_OF_TK 304 YIELD_TK 305 OWNER_TK 306 NODE_TK 307 MODEL_NODE_TK 308 AFTER_TK 309
%token <symbol> SUPER_TK 310 WHEN_TK 311 HANDLE_TK 312 SIGNAL_TK 313 SEND_TK 314 INITIAL_TK 315
%token DECR_TK 316 INCR_TK 317
%token <symbol> NEW_TK 318 FUNCTION_TK 319 CONSTRUCTOR_TK 320
%token <f> F_LTRL 321
%token <i> I_LTRL 322
%token <s> S_LTRL 323
%token <symbol> VAR 324 TYPE 325
%token UNARY 326 CAST 327

%left L_OR_TK
%left L_AND_TK
%left '|'
%left '^'
%left '&'
%left EQ_TK NE_TK
%left LT_TK LE_TK GT_TK GE_TK
%left SAL_TK SAR_TK SHR_TK
%left '+' '-'
%left '*' '/' '%'
%precedence UNARY CAST

%type <i> modifiers modifier dim dims
%type <node> compilation_unit class_or_actor_declaration identifier import_block import_declarations
%type <node> import_declaration qualified_name class_declaration actor_declaration super_actor
%type <node> state_declaration super_state anim_track_name actor_body actor_body_declarations class_body
%type <node> class_body_declarations actor_body_declaration state_body state_body_declarations
%type <node> state_body_declaration class_body_declaration state_name single_state_name
%type <node> enter_code update_code leave_code begin_code end_code restart_code fn_declaration fn_declaration0
%type <node> constructor fn_param_list fn_param_list0 fn_param field_initializer_list field_initializer
%type <node> code_block stmts stmt shift_params shift_param_const stmt_or_empty expr_or_empty
%type <node> float_literal int_literal str_literal bool_literal null_literal invoke_op access_op
%type <node> array_initializers array_initializer array_initialization_list expr fn_invoke_parameters
%type <node> fn_invoke_parameters0 fn_invoke_parameter expr_or_array_initialization_list when_declaration
%type <node> handle_declaration gadget_declaration gadget_prop_declaration gadget_prop_declarations
%type <node> prop_declaration prop_value node_declaration model_node_declaration initial_declaration
%type <node> initial_list initial_list_item

/* Nodes that error recovery throws away are freed with everything below them. */
%destructor { delete $$; } <node>

%start goal

%%

/* The tree is handed over only once the whole input is accepted, so that an
 * error after the declaration cannot leave it both stored and freed. */
goal: compilation_unit { _Root = $1; } ;

compilation_unit
    : import_block class_or_actor_declaration { $$ = append($1, $2); }
    | import_block class_or_actor_declaration error
        {
            yyerrorFlush();
            if (yynerrs == 1)
                yyerror2(@3, "junk at the end of file.");
            delete $1;
            delete $2;
            $$ = nullptr;
        }
    ;

class_or_actor_declaration: class_declaration | actor_declaration ;

identifier: VAR { $$ = ident(@1, $1); } ;

import_block: import_declarations ;
import_declarations
    : %empty { $$ = nullptr; }
    | import_declarations import_declaration { $$ = append($1, $2); }
    ;
import_declaration
    : IMPORT_TK qualified_name
        {
            scannerGetContext()->addDependency($2, true);
            $$ = new StxNode(@2, K_IMPORT, $2);
        }
    ;

class_declaration
    : modifiers CLASS_TK identifier super_actor class_body
        {
            checkModifiers(@2, $1, 0, "class");
            $$ = new StxNode(@2, K_CLASS, $3, $4, nullptr, $5);
            $$->modifiers = uint16_t($1);
        }
    ;
actor_declaration
    : modifiers ACTOR_TK identifier super_actor actor_body
        {
            checkModifiers(@2, $1, M_PERSISTENT | M_SIMULATED, "actor");
            $$ = new StxNode(@2, K_ACTOR, $3, $4, nullptr, $5);
            $$->modifiers = uint16_t($1);
        }
    ;
super_actor
    : %empty { $$ = nullptr; }
    | EXTENDS_TK qualified_name { $$ = $2; }
    ;
qualified_name
    : identifier
    | qualified_name '.' identifier { $$ = append($1, $3); }
    ;

state_declaration
    : modifiers STATE_TK identifier super_state anim_track_name state_body
        {
            checkModifiers(@2, $1, M_DEFAULT | M_TERMINAL | M_OVERRIDDEN | M_FINAL, "state");
            $$ = new StxNode(@2, K_STATE, $3, $4, $5, $6);
            $$->modifiers = uint16_t($1);
        }
    ;
super_state
    : %empty { $$ = nullptr; }
    | EXTENDS_TK state_name { $$ = $2; }
    ;
anim_track_name
    : %empty { $$ = nullptr; }
    | '(' ')'
        {
            yyerror2(@2, "old syntax 'state stateName()' no longer supported - please update code to 'state "
                         "stateName(\"anim_name\")'.");
            $$ = nullptr;
        }
    | '(' AUTO_TK ')' { $$ = new StxNode(@1, K_LITERAL, T_STR, putString(".")); }
    | '(' str_literal ')' { $$ = $2; }
    ;

modifiers
    : %empty { $$ = 0; }
    | modifiers modifier
        {
            if ($1 & (1 << $2))
                yyerror2(@2, "duplicated modifier <%s> present.", _ModifierDescriptions[$2]);
            $$ = $1 | (1 << $2);
        }
    ;
modifier
    : DEFAULT_TK { $$ = 0; }
    | TERMINAL_TK { $$ = 1; }
    | PERSISTENT_TK { $$ = 2; }
    | SIMULATED_TK { $$ = 3; }
    | EDITABLE_TK { $$ = 4; }
    | OVERRIDDEN_TK { $$ = 6; }
    | FINAL_TK { $$ = 7; }
    | LATENT_TK { $$ = 8; }
    | SESSION_TK { $$ = 9; }
    ;

actor_body: '{' actor_body_declarations '}' { $$ = $2; } ;
actor_body_declarations
    : %empty { $$ = nullptr; }
    | actor_body_declarations actor_body_declaration { $$ = append($1, $2); }
    ;
class_body: '{' class_body_declarations '}' { $$ = $2; } ;
class_body_declarations
    : %empty { $$ = nullptr; }
    | class_body_declarations class_body_declaration { $$ = append($1, $2); }
    ;
actor_body_declaration: state_body_declaration | initial_declaration ;
state_body: '{' state_body_declarations '}' { $$ = $2; } ;
state_body_declarations
    : %empty { $$ = nullptr; }
    | state_body_declarations state_body_declaration { $$ = append($1, $2); }
    ;
state_body_declaration
    : class_body_declaration | enter_code | update_code | leave_code | begin_code | end_code | restart_code
    | gadget_declaration | when_declaration | handle_declaration | prop_declaration | state_declaration
    ;
class_body_declaration: constructor | stmt | fn_declaration ;

state_name
    : single_state_name
    | state_name ':' ':' single_state_name { $$ = append($1, $4); }
    ;
single_state_name
    : identifier
    | SUCC_OF_TK single_state_name { $$ = $2; $$->value.i += 1; $$->setLocation(@1); }
    | PRED_OF_TK single_state_name { $$ = $2; $$->value.i -= 1; $$->setLocation(@1); }
    ;

enter_code: ENTER_TK setup_void_return code_block { $$ = new StxNode(@1, K_ENTER_FN, nullptr, nullptr, nullptr, $3); } ;
update_code: UPDATE_TK setup_void_return code_block { $$ = new StxNode(@1, K_UPDATE_FN, nullptr, nullptr, nullptr, $3); } ;
leave_code: LEAVE_TK setup_void_return code_block { $$ = new StxNode(@1, K_LEAVE_FN, nullptr, nullptr, nullptr, $3); } ;
begin_code: BEGIN_TK setup_void_return code_block { $$ = new StxNode(@1, K_BEGIN_FN, nullptr, nullptr, nullptr, $3); } ;
end_code: END_TK setup_void_return code_block { $$ = new StxNode(@1, K_END_FN, nullptr, nullptr, nullptr, $3); } ;
restart_code: RESTART_TK setup_void_return code_block { $$ = new StxNode(@1, K_RESTART_FN, nullptr, nullptr, nullptr, $3); } ;

dim: '[' ']' { $$ = 1; } ;
dims
    : dim
    | dims dim { $$ = $1 + 1; }
    ;

fn_declaration
    : FUNCTION_TK fn_declaration0 { $$ = $2; }
    | fn_declaration0
    ;
fn_declaration0
    : modifiers TYPE identifier '(' fn_param_list ')' setup_arg_return code_block
        {
            checkModifiers(@2, $1, M_OVERRIDDEN | M_FINAL | M_LATENT, "fn");
            $$ = new StxNode(@3, K_REGULAR_FN, nullptr, $3, $5, $8);
            $$->modifiers = uint16_t($1);
            $$->setStdType(Type($2->code));
        }
    | modifiers identifier identifier '(' fn_param_list ')' setup_arg_return code_block
        {
            checkModifiers(@2, $1, M_OVERRIDDEN | M_FINAL | M_LATENT, "fn");
            $$ = new StxNode(@3, K_REGULAR_FN, $2, $3, $5, $8);
            $$->modifiers = uint16_t($1);
        }
    | modifiers VOID_TK identifier '(' fn_param_list ')' setup_void_return code_block
        {
            checkModifiers(@2, $1, M_OVERRIDDEN | M_FINAL | M_LATENT, "fn");
            $$ = new StxNode(@3, K_REGULAR_FN, nullptr, $3, $5, $8);
            $$->modifiers = uint16_t($1);
        }
    | modifiers TYPE dims identifier '(' fn_param_list ')' setup_arg_return code_block
        {
            checkModifiers(@2, $1, M_OVERRIDDEN | M_FINAL | M_LATENT, "fn");
            $$ = new StxNode(@4, K_REGULAR_FN, nullptr, $4, $6, $9);
            $$->modifiers = uint16_t($1);
            $$->setStdType(Type($2->code));
            $$->setDims($3);
        }
    | modifiers identifier dims identifier '(' fn_param_list ')' setup_arg_return code_block
        {
            checkModifiers(@2, $1, M_OVERRIDDEN | M_FINAL | M_LATENT, "fn");
            $$ = new StxNode(@4, K_REGULAR_FN, $2, $4, $6, $9);
            $$->modifiers = uint16_t($1);
            $$->setDims($3);
        }
    ;
constructor
    : CONSTRUCTOR_TK '(' fn_param_list ')' setup_void_return code_block
        { $$ = new StxNode(@3, K_CONSTRUCTOR, nullptr, new StxNode(@1, K_IDENTIFIER, putString("constructor()")), $3, $6); }
    | CONSTRUCTOR_TK '{' '}' setup_void_return code_block
        { $$ = new StxNode(@3, K_CONSTRUCTOR, nullptr, new StxNode(@1, K_IDENTIFIER, putString("constructor{}")), nullptr, $5); }
    ;
setup_arg_return: %empty { scannerSetReturnToken(ARG_RETURN_TK); } ;
setup_void_return: %empty { scannerSetReturnToken(VOID_RETURN_TK); } ;

fn_param_list
    : %empty { $$ = nullptr; }
    | fn_param_list0
    ;
fn_param_list0
    : fn_param
    | fn_param_list0 ',' fn_param { $$ = append($1, $3); }
    ;
fn_param
    : TYPE identifier { $$ = new StxNode(@2, K_PARAM, nullptr, $2); $$->setStdType(Type($1->code)); }
    | TYPE error { yyerror2(@2, "missing identifier after '%s'.", $1->name); $$ = nullptr; yyerrok; }
    | identifier identifier { $$ = new StxNode(@2, K_PARAM, $1, $2); }
    | identifier error { yyerror2(@2, "missing identifier after '%s'.", $1->name); delete $1; $$ = nullptr; yyerrok; }
    | TYPE dims identifier
        { $$ = new StxNode(@3, K_PARAM, nullptr, $3); $$->setStdType(Type($1->code)); $$->setDims($2); }
    | TYPE dims error { yyerror2(@3, "missing identifier after '%s'.", $1->name); $$ = nullptr; yyerrok; }
    | identifier dims identifier { $$ = new StxNode(@3, K_PARAM, $1, $3); $$->setDims($2); }
    | identifier dims error
        { yyerror2(@3, "missing identifier after '%s'.", $1->name); delete $1; $$ = nullptr; yyerrok; }
    ;

field_initializer_list
    : %empty { $$ = nullptr; }
    | field_initializer
    | field_initializer_list ',' field_initializer { $$ = append($1, $3); }
    ;
field_initializer
    : identifier '=' expr_or_array_initialization_list { $$ = new StxNode(@2, K_FIELD_INITIALIZER, $1, $3); }
    ;

code_block: stmt ;
stmts
    : %empty { $$ = nullptr; }
    | stmts stmt { $$ = append($1, $2); }
    ;
stmt
    : node_declaration
    | model_node_declaration
    | '{' stmts '}' { $$ = new StxNode(@1, K_BLOCK, $2); }
    | expr
    | ARG_RETURN_TK expr { $$ = new StxNode(@1, K_RETURN, $2); }
    | VOID_RETURN_TK { $$ = new StxNode(@1, K_RETURN); }
    | IF_TK '(' expr ')' code_block { $$ = new StxNode(@1, K_IF, $3, $5); }
    | IF_TK '(' expr ')' code_block ELSE_TK code_block { $$ = new StxNode(@1, K_IF, $3, $5, $7); }
    | WHILE_TK '(' expr ')' code_block { $$ = new StxNode(@1, K_WHILE, $3, $5); }
    | FOR_TK '(' stmt_or_empty ',' expr_or_empty ',' stmt_or_empty ')' code_block
        {
            /* for (init, cond, step) body is init followed by while (cond) { body step } */
            StxNode* loop = new StxNode(@1, K_WHILE, $5, append($9, $7));
            $$ = $3 ? new StxNode(@3, K_BLOCK, append($3, loop)) : loop;
        }
    | modifiers TYPE identifier '=' expr_or_array_initialization_list
        { $$ = declare(@2, $1, $2->code, nullptr, $3, 0, @3, $5, @5); }
    | modifiers TYPE identifier { $$ = declare(@2, $1, $2->code, nullptr, $3, 0, @3, nullptr, @3); }
    | modifiers TYPE error { yyerror2(@3, "missing identifier after '%s'.", $2->name); $$ = nullptr; yyerrok; }
    | modifiers identifier identifier '=' expr_or_array_initialization_list
        { $$ = declare(@2, $1, -1, $2, $3, 0, @3, $5, @5); }
    | modifiers identifier identifier { $$ = declare(@2, $1, -1, $2, $3, 0, @3, nullptr, @3); }
    | modifiers TYPE dims identifier '=' expr_or_array_initialization_list
        { $$ = declare(@2, $1, $2->code, nullptr, $4, $3, @4, $6, @6); }
    | modifiers TYPE dims identifier { $$ = declare(@2, $1, $2->code, nullptr, $4, $3, @4, nullptr, @4); }
    | modifiers TYPE dims error { yyerror2(@4, "missing identifier after '%s'.", $2->name); $$ = nullptr; yyerrok; }
    | modifiers identifier dims identifier '=' expr_or_array_initialization_list
        { $$ = declare(@2, $1, -1, $2, $4, $3, @4, $6, @6); }
    | modifiers identifier dims identifier { $$ = declare(@2, $1, -1, $2, $4, $3, @4, nullptr, @4); }
    | access_op '=' expr_or_array_initialization_list { $$ = new StxNode(@2, K_ASSIGN, $1, $3); }
    | SHIFT_TK state_name shift_params { $$ = new StxNode(@1, K_SHIFT, $2, $3); }
    | YIELD_TK { $$ = new StxNode(@1, K_YIELD); }
    | OWNER_TK { $$ = new StxNode(@1, K_OWNER); }
    | SUPER_TK { $$ = new StxNode(@1, K_SUPER); }
    | AFTER_TK '(' expr ')' stmt { $$ = new StxNode(@1, K_AFTER, $3, $5); }
    | SIGNAL_TK identifier '(' ')' { $$ = new StxNode(@2, K_SIGNAL, $2); }
    | access_op INCR_TK { $$ = new StxNode(@2, K_POSTFIX, (unsigned char)1, $1, nullptr); }
    | access_op DECR_TK { $$ = new StxNode(@2, K_POSTFIX, (unsigned char)0, $1, nullptr); }
    ;
shift_params
    : %empty { $$ = nullptr; }
    | '[' shift_param_const ']' { $$ = $2; }
    | '[' shift_param_const ',' shift_param_const ']' { $$ = append($2, $4); }
    | '[' shift_param_const ',' shift_param_const ',' shift_param_const ']' { $$ = append(append($2, $4), $6); }
    ;
shift_param_const
    : F_LTRL { $$ = shiftConst(@1, true, $1, 0, false); }
    | I_LTRL { $$ = shiftConst(@1, false, 0.0f, $1, false); }
    | '-' F_LTRL { $$ = shiftConst(@1, true, $2, 0, true); }
    | '-' I_LTRL { $$ = shiftConst(@1, false, 0.0f, $2, true); }
    ;
stmt_or_empty
    : %empty { $$ = nullptr; }
    | stmt
    ;
expr_or_empty
    : %empty { $$ = nullptr; }
    | expr
    ;

float_literal: F_LTRL { $$ = new StxNode(@1, K_LITERAL, T_FLOAT, $1); } ;
int_literal: I_LTRL { $$ = new StxNode(@1, K_LITERAL, T_INT, $1); } ;
str_literal: S_LTRL { $$ = new StxNode(@1, K_LITERAL, T_STR, $1); } ;
bool_literal
    : TRUE_TK { $$ = new StxNode(@1, K_LITERAL, T_BOOL, 1); }
    | FALSE_TK { $$ = new StxNode(@1, K_LITERAL, T_BOOL, 0); }
    ;
null_literal: NULL_TK { $$ = new StxNode(@1, K_LITERAL, T_REF, 0); } ;

invoke_op
    : modifiers identifier '(' fn_invoke_parameters ')'
        { disallowModifiers(@1, $1); $$ = new StxNode(@2, K_FN_INVOKE, $2, nullptr, $4); }
    | access_op '.' identifier '(' fn_invoke_parameters ')' { $$ = new StxNode(@2, K_FN_INVOKE, $1, $3, $5); }
    | invoke_op '.' identifier '(' fn_invoke_parameters ')' { $$ = new StxNode(@2, K_FN_INVOKE, $1, $3, $5); }
    ;
access_op
    : modifiers identifier { disallowModifiers(@1, $1); $$ = $2; $$->kind = K_VAR; }
    | modifiers identifier '[' expr ']'
        {
            disallowModifiers(@1, $1);
            $2->kind = K_VAR;
            $$ = new StxNode(@2, K_ARRAY_ACCESS, $2, $4);
        }
    | invoke_op '.' identifier { $$ = new StxNode(@2, K_ACCESS, $1, $3); }
    | access_op '.' identifier { $$ = new StxNode(@2, K_ACCESS, $1, $3); }
    | access_op '[' expr ']' { $$ = new StxNode(@2, K_ARRAY_ACCESS, $1, $3); }
    ;

array_initializers
    : array_initializer
    | array_initializers ',' array_initializer { $$ = append($1, $3); }
    ;
array_initializer: expr_or_array_initialization_list ;
array_initialization_list
    : '{' '}' { $$ = new StxNode(@1, K_ARRAY_INITIALIZER); }
    | '{' array_initializers '}' { $$ = new StxNode(@2, K_ARRAY_INITIALIZER, $2); }
    | '{' array_initializers ',' '}' { $$ = new StxNode(@2, K_ARRAY_INITIALIZER, $2); }
    ;

expr
    : invoke_op
    | access_op
    | float_literal
    | int_literal
    | str_literal { $$ = $1; $$->value.s = applyEscapes(@1, $$->value.s); }
    | bool_literal
    | null_literal
    | SEND_TK identifier '.' identifier '(' fn_invoke_parameters ')'
        { $2->kind = K_VAR; $$ = new StxNode(@1, K_FN_INVOKE, $2, $4, $6); }
    | expr '+' expr { $$ = new StxNode(@2, K_BIN_OP, (unsigned char)0, $1, $3); }
    | expr '-' expr { $$ = new StxNode(@2, K_BIN_OP, (unsigned char)1, $1, $3); }
    | expr '*' expr { $$ = new StxNode(@2, K_BIN_OP, (unsigned char)2, $1, $3); }
    | expr '/' expr { $$ = new StxNode(@2, K_BIN_OP, (unsigned char)3, $1, $3); }
    | expr '%' expr { $$ = new StxNode(@2, K_BIN_OP, (unsigned char)4, $1, $3); }
    | expr '^' expr { $$ = new StxNode(@2, K_BIN_OP, (unsigned char)5, $1, $3); }
    | expr L_AND_TK expr { $$ = new StxNode(@2, K_BIN_OP, (unsigned char)6, $1, $3); }
    | expr L_OR_TK expr { $$ = new StxNode(@2, K_BIN_OP, (unsigned char)7, $1, $3); }
    | expr '&' expr { $$ = new StxNode(@2, K_BIN_OP, (unsigned char)8, $1, $3); }
    | expr '|' expr { $$ = new StxNode(@2, K_BIN_OP, (unsigned char)9, $1, $3); }
    | expr SAR_TK expr { $$ = new StxNode(@2, K_BIN_OP, (unsigned char)10, $1, $3); }
    | expr SAL_TK expr { $$ = new StxNode(@2, K_BIN_OP, (unsigned char)11, $1, $3); }
    | expr SHR_TK expr { $$ = new StxNode(@2, K_BIN_OP, (unsigned char)12, $1, $3); }
    | expr LE_TK expr { $$ = new StxNode(@2, K_BIN_OP, (unsigned char)13, $1, $3); }
    | expr LT_TK expr { $$ = new StxNode(@2, K_BIN_OP, (unsigned char)14, $1, $3); }
    | expr GE_TK expr { $$ = new StxNode(@2, K_BIN_OP, (unsigned char)15, $1, $3); }
    | expr GT_TK expr { $$ = new StxNode(@2, K_BIN_OP, (unsigned char)16, $1, $3); }
    | expr EQ_TK expr { $$ = new StxNode(@2, K_BIN_OP, (unsigned char)17, $1, $3); }
    | expr NE_TK expr { $$ = new StxNode(@2, K_BIN_OP, (unsigned char)18, $1, $3); }
    | '-' expr %prec UNARY
        {
            if (isNumberLiteral($2))
            {
                $$ = negate($2);
                $$->setLocation(@1);
            }
            else
                $$ = new StxNode(@1, K_UN_OP, (unsigned char)0, $2, nullptr);
        }
    | '+' expr %prec UNARY { $$ = $2; $$->setLocation(@1); }
    | '!' expr %prec UNARY { $$ = new StxNode(@1, K_UN_OP, (unsigned char)2, $2, nullptr); }
    | '~' expr %prec UNARY { $$ = new StxNode(@1, K_UN_OP, (unsigned char)3, $2, nullptr); }
    | '$' expr %prec UNARY { $$ = new StxNode(@1, K_UN_OP, (unsigned char)4, $2, nullptr); }
    | '(' expr ')' { $$ = $2; }
    | '(' TYPE ')' expr %prec CAST { $$ = new StxNode(@1, K_CAST, $4); $$->setStdType(Type($2->code)); }
    | modifiers TYPE '(' fn_invoke_parameters ')'
        {
            checkModifiers(@1, $1, 0, "ctor");
            $$ = new StxNode(@2, K_CTOR, $4);
            $$->setStdType(Type($2->code));
        }
    | NEW_TK TYPE '[' expr ']'
        { $$ = new StxNode(@2, K_NEW_ARRAY, nullptr, $4); $$->setStdType(Type($2->code)); $$->setDims(1); }
    | NEW_TK TYPE dims '[' expr ']'
        { $$ = new StxNode(@2, K_NEW_ARRAY, nullptr, $5); $$->setStdType(Type($2->code)); $$->setDims($3 + 1); }
    | NEW_TK TYPE error
        {
            yyerror2(@2, "<new> can only create reference type: use native or actor type.");
            $$ = new StxNode(@2, K_NEW);
        }
    | NEW_TK identifier '[' expr ']' { $$ = new StxNode(@2, K_NEW_ARRAY, $2, $4); $$->setDims(1); }
    | NEW_TK identifier dims '[' expr ']' { $$ = new StxNode(@2, K_NEW_ARRAY, $2, $5); $$->setDims($3 + 1); }
    | NEW_TK identifier '(' fn_invoke_parameters ')' { $$ = new StxNode(@2, K_NEW, $2, $4); $$->value.i = 0; }
    | NEW_TK identifier '{' field_initializer_list '}'
        { $$ = new StxNode(@2, K_NEW, $2, nullptr, $4); $$->value.i = 1; }
    ;

fn_invoke_parameters
    : %empty { $$ = nullptr; }
    | fn_invoke_parameters0
    ;
fn_invoke_parameters0
    : fn_invoke_parameter
    | fn_invoke_parameters0 ',' fn_invoke_parameter { $$ = append($1, $3); }
    ;
fn_invoke_parameter: expr_or_array_initialization_list ;
expr_or_array_initialization_list: expr | array_initialization_list ;

when_declaration
    : WHEN_TK setup_void_return identifier '.' identifier '(' ')' code_block
        { $$ = new StxNode(@1, K_WHEN, $3, $5, $8); }
    ;
handle_declaration
    : HANDLE_TK setup_void_return str_literal '.' identifier '(' ')' code_block
        { $$ = new StxNode(@1, K_HANDLE, $3, $5, $8); }
    | HANDLE_TK error { yyerror2(@2, "wrong <handle> decl"); $$ = nullptr; yyerrok; }
    ;
gadget_declaration
    : GADGET_TK identifier identifier '(' gadget_prop_declarations ')' { $$ = new StxNode(@1, K_GADGET, $2, $3, $5); }
    | GADGET_TK identifier identifier { $$ = new StxNode(@1, K_GADGET, $2, $3); }
    | GADGET_TK identifier error
        { yyerror2(@3, "nameless gadgets are no longer supported"); delete $2; $$ = nullptr; yyerrok; }
    | GADGET_TK error { yyerror2(@2, "wrong gadget class"); $$ = nullptr; yyerrok; }
    ;
gadget_prop_declaration
    : identifier '=' prop_value { $$ = new StxNode(@1, K_PROP, nullptr, $1, $3); }
    | identifier '.' identifier '=' prop_value { $$ = new StxNode(@1, K_PROP, nullptr, concat(@1, $1, $3), $5); }
    ;
gadget_prop_declarations
    : %empty { $$ = nullptr; }
    | gadget_prop_declarations gadget_prop_declaration { $$ = append($1, $2); }
    ;
prop_declaration
    : PROP_TK identifier '.' identifier '=' prop_value { $$ = new StxNode(@1, K_PROP, $2, $4, $6); }
    | PROP_TK identifier '.' identifier '.' identifier '=' prop_value
        { $$ = new StxNode(@1, K_PROP, $2, concat(@4, $4, $6), $8); }
    | PROP_TK identifier '(' gadget_prop_declarations ')' { $$ = new StxNode(@1, K_PROP_LIST, $2, $4); }
    ;
prop_value
    : float_literal
    | int_literal
    | str_literal
    | bool_literal
    | '-' float_literal { $$ = negate($2); }
    | '-' int_literal { $$ = negate($2); }
    | identifier
    ;
node_declaration
    : modifiers NODE_TK identifier identifier '(' str_literal ')'
        {
            checkModifiers(@2, $1, M_OVERRIDDEN, "nodeRef");
            $$ = new StxNode(@1, K_NODE, $3, $4, $6);
            $$->modifiers = uint16_t($1);
        }
    | modifiers ACTOR_TK qualified_name identifier '(' str_literal ')'
        {
            checkModifiers(@2, $1, M_OVERRIDDEN, "actorRef");
            scannerGetContext()->addDependency($3, false);
            $$ = new StxNode(@1, K_NODE, nullptr, $4, $6, $3);
            $$->modifiers = uint16_t($1);
        }
    | modifiers NODE_TK identifier dim identifier '(' str_literal ')'
        {
            checkModifiers(@2, $1, M_OVERRIDDEN, "nodeRef");
            $$ = new StxNode(@1, K_NODE, $3, $5, $7);
            $$->modifiers = uint16_t($1);
            $$->setDims(1);
        }
    | modifiers ACTOR_TK qualified_name dim identifier '(' str_literal ')'
        {
            checkModifiers(@2, $1, M_OVERRIDDEN, "actorRef");
            scannerGetContext()->addDependency($3, false);
            $$ = new StxNode(@1, K_NODE, nullptr, $5, $7, $3);
            $$->modifiers = uint16_t($1);
            $$->setDims(1);
        }
    ;
model_node_declaration
    : MODEL_NODE_TK identifier '(' str_literal ')' { $$ = new StxNode(@1, K_MODEL_NODE, nullptr, $2, $4); }
    ;
initial_declaration: INITIAL_TK '{' initial_list '}' { $$ = new StxNode(@1, K_INITIAL_BLOCK, $3); } ;
initial_list
    : %empty { $$ = nullptr; }
    | initial_list initial_list_item { $$ = append($1, $2); }
    ;
initial_list_item
    : identifier '=' prop_value { $$ = new StxNode(@1, K_INITIAL_ENTRY, nullptr, $1, $3); }
    | state_name '.' identifier '=' prop_value { $$ = new StxNode(@1, K_INITIAL_ENTRY, $1, $3, $5); }
    ;

%%

// "parse error", and when fewer than 5 tokens could follow, the list of them.
static int yyreport_syntax_error(const yypcontext_t* ctx)
{
    std::string message = "parse error";
    yysymbol_kind_t expected[5];
    int n = yypcontext_expected_tokens(ctx, nullptr, 0);
    if (n > 0 && n < 5)
    {
        n = yypcontext_expected_tokens(ctx, expected, 5);
        for (int i = 0; i < n; ++i)
        {
            message += i == 0 ? ", expecting `" : " or `";
            message += yysymbol_name(expected[i]);
            message += "'";
        }
    }
    yyerror(message.c_str());
    return 0;
}

namespace {
// Clears the list-tail words the parse kept in the tree's nodes.
// How deep children may nest below the root. The semantic passes and the
// code generator descend into children by recursion (lists they walk in
// loops), and a long operator chain ("1+1+...+1") nests one level a term:
// such a tree is refused here with a compile error, far below the depth at
// which those passes would run out of stack.
constexpr int kMaxTreeDepth = 1000;

// Clears the parser's words out of the tree's resolved slots and reports the
// first node nested deeper than kMaxTreeDepth.
void clearParseWords(StxNode* root)
{
    struct Item
    {
        StxNode* node;
        int depth;
    };
    std::vector<Item> work;
    if (root)
        work.push_back({root, 0});
    bool tooDeep = false;
    while (!work.empty())
    {
        Item it = work.back();
        work.pop_back();
        StxNode* n = it.node;
        n->resolved = nullptr;
        if (it.depth > kMaxTreeDepth && !tooDeep)
        {
            tooDeep = true;
            n->notify("Expression nested too deeply (more than %i levels).", kMaxTreeDepth);
        }
        if (n->next)
            work.push_back({n->next, it.depth});
        for (StxNode* c : {n->A, n->B, n->C, n->D})
            if (c)
                work.push_back({c, it.depth + 1});
    }
}

int parseOpened(const char* path)
{
    _Root = nullptr;
    yynerrs = 0;
    yyerrorReset(); // a parse that ended in a fatal error may have left one held
    scannerSetReturnToken(ARG_RETURN_TK);
    int result = yyparse();
    yyerrorFlush();
    scannerCloseFile();
    clearParseWords(_Root);
    if (errmgrNumErrors() > 0)
    {
        // The phase fails; the tree of a faulty source is never used.
        delete _Root;
        _Root = nullptr;
        errmgrEnd("parse");
    }
    if (yynerrs > 0)
        errorf("%s: parse failed: returns %i, yynerrs=%i\n", path, result, yynerrs);
    if (!_Root)
        errorf("%s: parse failed: actor has not been parsed.", path);
    return result;
}
} // namespace

StxNode* parserParse(ParseContext* context, const char* path)
{
    (void)context;
    errmgrBegin();
    scannerOpenFile(path);
    parseOpened(path);
    return _Root;
}

StxNode* parserParseText(ParseContext* context, const char* name, const char* text, long long size)
{
    (void)context;
    errmgrBegin();
    scannerOpenText(name, text, size);
    parseOpened(name);
    return _Root;
}
