#include "DiscWrite.h"

#include "app/GlobalSettings.h"
#include "core/Archive.h"
#include "core/String.h"
#include "scene/Scene.h"

#include <cctype>

std::string onDisc(const eString& gameName)
{
    std::string name = gameName.c_str();
    for (char& c : name)
        c = c == '\\' ? '/' : char(std::tolower((unsigned char)c));
    while (!name.empty() && name[0] == '/')
        name.erase(0, 1);
    return name;
}

void writeSceneAs(eWriteDiscFn writeDisc, eScene* scene, const char* base)
{
    eArchive ar;
    ar.saveBegin(eScene::AR_VERSION_CURRENT, false);
    eObject* root = scene;
    ar.serializeObject(root);
    ar.saveClose();
    writeDisc(onDisc(theGlobalSettings.getOutputARName(eString(base))), ar.data(), ar.length());
}
