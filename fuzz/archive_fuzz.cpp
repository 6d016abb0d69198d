// Object archives: the input is read as an archive image held in memory, with
// every version accepted so that every version gate of the registered
// classes is reached. What loads is written again at its own version and must
// read back: the writer and the reader agree on everything the reader takes.
//
// A scene that loads is then put through the post-load walk that every
// level's scene takes.
//
// Its starting corpus is written by fuzz_seeds at build time.
#include "FuzzSupport.h"

#include "engine/core/Archive.h"
#include "game/shell/ValidateEverything.h"
#include "engine/scene/Scene.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<unsigned char> saveAt(eObject* root, int version)
{
    eArchive ar;
    ar.saveBegin(version, false);
    ar.serializeObject(root);
    ar.saveClose();
    return std::vector<unsigned char>(ar.data(), ar.data() + ar.length());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    eRef<eRefCounter> root;
    eObject* plain = nullptr;
    int version = 0;
    bool loaded = false;
    fuzzRun([&] {
        eArchive ar;
        eObject* o = ar.loadFromMemory(data, size, 0, 0x7FFFFFFF, "fuzz.ar");
        version = ar.getVersion();
        if (eRefCounter* rc = dynamic_cast<eRefCounter*>(o))
            root = rc;
        else
            plain = o;
        loaded = true;
    });
    // Versions up to 10 are written with a count field they are read without.
    if (loaded && version > 10)
    {
        eObject* r = root ? static_cast<eObject*>(root.get()) : plain;
        std::vector<unsigned char> again;
        fuzzRun([&] { again = saveAt(r, version); });
        bool reread = false;
        fuzzRun([&] {
            eArchive ar;
            eObject* back = ar.loadFromMemory(again.data(), again.size(), 0, 0x7FFFFFFF, "again.ar");
            eRefCounter* hold = dynamic_cast<eRefCounter*>(back);
            if (back && !hold)
                delete back;
            if (hold)
            {
                hold->addRef();
                fuzzReleaseGraph(hold);
            }
            reread = true;
        });
        if (!again.empty() && !reread)
        {
            std::fprintf(stderr, "an archive written from a loaded graph does not read back\n");
            std::abort();
        }
    }
    if (root && root->instanceOf(&ePivot::_TypeInfo))
        fuzzRun([&] {
            ePivot* pivot = static_cast<ePivot*>(root.get());
            eValidateEverything walk(pivot);
            walk.process_ePivot(pivot, eSRP(eCtorIDENTITY), false);
        });
    // Counted graphs come back with their cycles, and an archive can make a
    // root that holds itself or rings below it: those go with the root.
    fuzzReleaseGraph(root.detach());
    delete plain;
    return 0;
}
