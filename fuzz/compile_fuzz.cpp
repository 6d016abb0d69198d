// Whole compilations of arbitrary sources: the input is a script on a disc of
// its own beside the two root scripts, and is loaded by path, so it runs
// through the chain builder, the parser, both semantic passes, the code
// generator and the deadlock check. Inputs whose first byte is odd extend a
// second script of the input's own text, so that every such run also takes
// the base-record path (and, when the text extends itself, the circular one).
// A fatal report in the middle of a compilation gives back what that
// compilation made: run with the leak checker on. The seeds hold operator
// chains of 100,000 terms (200 KB): give the target room for them,
//   compile_fuzz -max_len=262144 corpus
#include "FuzzSupport.h"

#include "engine/core/FS.h"
#include "engine/core/Factory.h"
#include "engine/script/codegen/Context.h"
#include "engine/compiler/errmgr.h"
#include "engine/compiler/scan.h"
#include "engine/script/codegen/ScriptLoad.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& media = fuzzDiscMedia();
    static bool roots = false;
    if (!roots)
    {
        roots = true;
        std::filesystem::create_directories(media + "/scripts");
        const std::string actor = "actor Actor {\n}\n", object = "class Object {\n}\n";
        fuzzWriteFile(media + "/scripts/actor.def", actor.data(), actor.size());
        fuzzWriteFile(media + "/scripts/object.def", object.data(), object.size());
        // The base of the demo's scripts among the seeds.
        const std::string turner = "actor Turner {\n    float _speed\n}\n";
        fuzzWriteFile(media + "/scripts/turner.def", turner.data(), turner.size());
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    fuzzWriteFile(media + "/scripts/fuzz.def", text.data(), text.size());
    const std::string derived = "actor Derived extends fuzz {\n}\n";
    fuzzWriteFile(media + "/scripts/derived.def", derived.data(), derived.size());

    const char* path = size > 0 && (data[0] & 1) ? "scripts/derived.def" : "scripts/fuzz.def";
    fuzzRun([&] { factoryScript(path); });
    // What an abandoned phase left counted is reported and forgotten.
    fuzzRun([] { errmgrEnd("fuzz"); });
    scannerCloseFile();
    scannerSetContext(nullptr);
    // Nothing of this input reaches the next one.
    theFactory.purge();
    Context::freeStaticData();
    eFS::shutdown();
    return 0;
}
