// The first semantic pass: declares what a parsed script defines (states,
// fields, gadgets, functions with their override slots, special blocks,
// `when` reactions, initial values) in the compiler context and the Script
// being built, and reports declaration errors on their nodes.
#pragma once

class Context;
class Fnct;
class State;
class StxNode;

void check1(StxNode* tree, Context* ctx);
void check1R(StxNode* list);
// Moves the statements of an actor, class or state body into one latent
// state-code function placed after the declarations.
void separateStateCode(StxNode* decl);
Fnct* addFnct(StxNode* fnDecl, int index);
void recursiveAddFnIdx(State* s, unsigned short inherited, State* owner, unsigned short pos);
void recursiveSetFnIdx(State* s, int slot, unsigned short oldPos, unsigned short newPos);
void setupInitial(StxNode* entry);
