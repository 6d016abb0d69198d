// The front door to the script compiler. Compiled scripts are cached in the
// resource factory by path and made on first request: the script's base chain
// and the uncompiled scripts it depends on are gathered into one batch of
// dependency records, which the compiler then carries through its phases in
// a fixed order.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"

class Actor;
class DependencyRecord;
class Script;
class eRefCounter;

// The compiled script of a ".def" path or an inline ("?") source, from the
// factory's cache or compiled now. The cache key ends before a "?" found
// after the first character ("a.def?variant" is "a.def").
eRef<eRefCounter> factoryScript(const char* path);
eRef<eRefCounter> factoryScript(const eString& path);
// A new actor cloned from the factory's prototype for the path (made once by
// Actor::load).
eRef<Actor> factoryActor(const char* path);
// The factory's maker of scripts: compiles the script and all it needs.
eRef<eRefCounter> parseActor(const char* path);
// Compiles several scripts in one batch; between runs between the batch's
// two phases. masterName names the compilation in error reports.
void compileMultiple(const eArray<eString>& paths, void (*between)(), const char* masterName);

// Puts script into the cache under path (keyed as factoryScript keys it), in
// place of whatever the cache held for that path; null stands for a path
// without a script. Actors and the compiler then get it without compiling:
// the way to hand them a script built in code.
void cacheScript(const eString& path, Script* script);

// Makes the compiler's type resolution, the actors and the global pool get
// scripts here (done at start-up; tests that replaced the hook call it
// again).
void installScriptLoading();

// The record of path and of its uncompiled base scripts, appended to batch;
// null when the script is compiled already.
DependencyRecord* buildDependencyChain(eArray<DependencyRecord*>& batch, const eString& path);
// Adds every uncompiled dependency to batch, then runs phase 3 over the
// batch, between (when given) and phase 4.
void compileDependencyList(eArray<DependencyRecord*>& batch, void (*between)());
// The record of path in batch (letter case and separators ignored), or null.
DependencyRecord* findDependencyRecordByName(eArray<DependencyRecord*>& batch, const eString& path);
