// Level property files over arbitrary bytes, read as a level store and as a
// class store of two actors whose gadgets take the values.
// Seeds: the demo disc's property files (fuzz/seeds.cpp).
#include "FuzzSupport.h"

#include "engine/core/XmlDocument.h"
#include "game/shell/LevelProps.h"
#include "game/shell/NgDiagramGadget.h"
#include "engine/script/actor/Actor.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzRun([&] {
        eRef<Actor> actors[2] = {new Actor(), new Actor()};
        const char* const names[2] = {"lamp", "lamp2"};
        for (int i = 0; i < 2; ++i)
        {
            actors[i]->setName(names[i]);
            eRef<Gadget> g = new eNgDiagramGadget();
            g->setName("flow");
            actors[i]->gadgets.add(g);
        }
        eRef<eXmlDocument> doc = new eXmlDocument();
        doc->load("fuzz.exlprops", data, size, "windows-1250");
        for (int level = 0; level < 2; ++level)
        {
            eRef<ePropertyStoreDesc> store = new ePropertyStoreDesc();
            store->_isLevelStore = (unsigned char)level;
            store->_actors.add(actors[0].get());
            store->_actors.add(actors[1].get());
            levelProps_loadDocument(store.get(), doc->getRoot());
        }
    });
    return 0;
}
