#include "engine/ui/UIAsset.h"

#include "engine/app/GlobalSettings.h"
#include "engine/core/Cloner.h"
#include "engine/core/FS.h"
#include "engine/core/Log.h"
#include "engine/core/Property.h"
#include "engine/core/ReportCount.h"
#include "engine/core/XmlDeserializer.h"
#include "engine/ui/UIEffect.h"
#include "engine/ui/UINode.h"
#include "engine/ui/UIXrefNode.h"

#include <cctype>
#include <string>
#include <vector>

namespace
{
const ePropDesc s_assetProps[] = {
    ePropDesc::field("_nodes", PT_OBJECTREF | PT_ARRAY, E_OFFSETOF(eUIAsset, _nodes), &eUINode::_TypeInfo),
    ePropDesc::field("_effects", PT_OBJECTREF | PT_ARRAY, E_OFFSETOF(eUIAsset, _effects), &eUIEffect::_TypeInfo),
};

// A layout read cleanly inside the outermost load, kept as read: a layout
// placed many times in one document (the items of a menu) is built from its
// file once and copied for every later placing. The key holds the chain of
// open files and the expected class, so that a copy stands only where
// reading the file again would meet the same checks.
struct BuiltLayout
{
    std::string key;
    eRef<eUIAsset> asset;
};

// The layouts being read, outermost first, by their normalised names: a
// layout that reaches one of them again refers to itself. Lives for the
// program; loads run on the main thread.
struct LoadState
{
    std::vector<std::string> files;
    std::vector<BuiltLayout> built; // dropped when the outermost load ends
};
LoadState theLoadState;

// Case and the separator do not tell two names of one file apart.
std::string normalised(const eString& path)
{
    std::string s = path.c_str();
    for (char& c : s)
        c = c == '\\' ? '/' : char(std::tolower(static_cast<unsigned char>(c)));
    while (!s.empty() && s[0] == '/')
        s.erase(0, 1);
    return s;
}

std::string builtKey(const std::string& name, const eTypeInfo* type)
{
    std::string key = type->name;
    for (const std::string& open : theLoadState.files)
        key.append(1, '\n').append(open);
    return key.append(1, '\n').append(name);
}

// A copy of the layout kept under key, or null.
eRef<eUIAsset> copyOfBuilt(const std::string& key)
{
    for (const BuiltLayout& b : theLoadState.built)
        if (b.key == key)
        {
            eCloner cloner;
            return eRef<eUIAsset>(cloner.clone(b.asset));
        }
    return nullptr;
}

struct Reading
{
    explicit Reading(const std::string& name) { theLoadState.files.push_back(name); }
    ~Reading()
    {
        theLoadState.files.pop_back();
        if (theLoadState.files.empty())
            theLoadState.built.clear();
    }
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;
};
} // namespace

eTypeInfo eUIAsset::_TypeInfo("eUIAsset", 0x9032915, &eRefCounter::_TypeInfo, &eUIAsset::newObject,
                              &eObject::handler, TYPE_CLASS, s_assetProps, E_COUNTOF(s_assetProps));
unsigned int eUIAsset_ClassID = eTypeInfo::registerTypeInfo(&eUIAsset::_TypeInfo);

eObject* eUIAsset::newObject()
{
    return new eUIAsset();
}

int eUIAsset::ownerOffset() const
{
    return int(reinterpret_cast<const char*>(&_editabler) -
               reinterpret_cast<const char*>(static_cast<const eRefCounter*>(this)));
}

eUIAsset::eUIAsset() : _parent(nullptr)
{
    _editabler.init(&_TypeInfo, ownerOffset());
}

eUIAsset::eUIAsset(eUIAsset& source, eCloner& cloner) : eRefCounter(source, cloner), _parent(nullptr)
{
    _fileName = source._fileName;
    _editabler.copy(&_TypeInfo, ownerOffset(), source, cloner);
}

eUIAsset::~eUIAsset()
{
    _playing.empty();
    _nodes.empty();
    _effects.empty();
}

const eTypeInfo* eUIAsset::getType() const
{
    return _editabler.getType();
}

eObject* eUIAsset::clone(eCloner& cloner)
{
    return new eUIAsset(*this, cloner);
}

bool eUIAsset::postEdit()
{
    for (int i = 0; i < _nodes.count; ++i)
        if (eUINode* n = _nodes[i])
            n->setParent(_parent);
    bool changed = eRefCounter::postEdit();
    if (_editabler.postEditMasterFields())
        changed = true;
    return changed;
}

eRef<eUIAsset> eUIAsset::load(eString path, const eTypeInfo* type)
{
    const std::string name = normalised(path);
    for (const std::string& open : theLoadState.files)
        if (open == name)
        {
            cerrorf("eUIAsset::load: '%s' refers to itself (through '%s').", path.c_str(),
                    theLoadState.files.back().c_str());
            return nullptr;
        }
    if (int(theLoadState.files.size()) >= MAX_NESTING)
    {
        cerrorf("eUIAsset::load: '%s': layouts nested deeper than %i files.", path.c_str(), int(MAX_NESTING));
        return nullptr;
    }
    // A missing layout is the caller's decision (a screen stops, an embedded
    // panel stays empty), not the file system's fatal error.
    if (!eFS::fileExists(path.c_str()))
    {
        cerrorf("eUIAsset::load: '%s' could not be loaded.", path.c_str());
        return nullptr;
    }
    const eTypeInfo* expected = type && type->isSpecializationOf(&_TypeInfo) ? type : &_TypeInfo;
    // Only a layout read inside another one is kept: the outermost load
    // drops what it kept when it ends.
    const bool nested = !theLoadState.files.empty();
    const std::string key = nested ? builtKey(name, expected) : std::string();
    if (nested)
        if (eRef<eUIAsset> copy = copyOfBuilt(key))
        {
            copy->_fileName = path;
            return copy;
        }
    const unsigned int errorsBefore = reportedErrorCount(), warningsBefore = reportedWarningCount();
    eRef<eRefCounter> loaded;
    {
        Reading reading(name);
        loaded = eXmlDeserializer::loadFromFile(path, expected);
    }
    if (!loaded)
    {
        cerrorf("eUIAsset::load: '%s' could not be loaded.", path.c_str());
        return nullptr;
    }
    const bool clean = reportedErrorCount() == errorsBefore && reportedWarningCount() == warningsBefore;
    if (reportedErrorCount() != errorsBefore)
        cerrorf("eUIAsset::load: '%s' was loaded with the errors above.", path.c_str());
    eUIAsset* asset = static_cast<eUIAsset*>(loaded.get());
    asset->_fileName = path;
    // A layout that reported anything is read again at its next placing, so
    // that each placing reports it as before. The kept one is a copy made
    // before the caller sets anything on the one it gets.
    if (nested && clean)
    {
        eCloner cloner;
        theLoadState.built.push_back(BuiltLayout{key, eRef<eUIAsset>(cloner.clone(eRef<eUIAsset>(asset)))});
    }
    return eRef<eUIAsset>(asset);
}

void eUIAsset::addNode(eUINode* node)
{
    _nodes.add(eRef<eUINode>(node));
}

void eUIAsset::addEffect(eUIEffect* effect)
{
    _effects.add(eRef<eUIEffect>(effect));
}

void eUIAsset::setParent(eUIXrefNode* x)
{
    _parent = x;
    for (int i = 0; i < _nodes.count; ++i)
        if (eUINode* n = _nodes[i])
            n->setParent(x);
}

int eUIAsset::findEffect(eString name)
{
    for (int i = 0; i < _effects.count; ++i)
        if (_effects[i] && _effects[i]->getName() == name)
            return i;
    warningf("UIEffect %s not found!", name.c_str());
    return _effects.count;
}

eUIEffect* eUIAsset::getEffect(eString name, bool mustExist)
{
    for (int i = 0; i < _effects.count; ++i)
        if (_effects[i] && _effects[i]->getName() == name)
            return _effects[i];
    if (mustExist)
        errorf("UIEffect %s not found!", name.c_str());
    return nullptr;
}

eUIEffect* eUIAsset::findAnyLevelEffectByType(const eTypeInfo* type)
{
    for (int i = 0; i < _effects.count; ++i)
        if (_effects[i])
            if (eUIEffect* e = _effects[i]->searchEffectByType(type))
                return e;
    return nullptr;
}

eUIEffect* eUIAsset::findAnyLevelEffectByName(const eString& name)
{
    for (int i = 0; i < _effects.count; ++i)
        if (_effects[i])
            if (eUIEffect* e = _effects[i]->searchEffectByName(name))
                return e;
    return nullptr;
}

void eUIAsset::playEffect(eUIEffect* effect, bool forward, bool restart)
{
    if (!effect)
        return;
    if (theGlobalSettings.isDebugUI())
        informationf("playEffect: %s, forward=%i, restart=%i", effect->getName().c_str(), forward ? 1 : 0,
                     restart ? 1 : 0);
    int at = -1;
    for (int i = 0; i < _playing.count; ++i)
        if (_playing[i].effect.get() == effect)
        {
            at = i;
            break;
        }
    if (at < 0)
        at = _playing.add(PlayedEffect{eRef<eUIEffect>(effect), 0});
    _playing[at].backward = forward ? 0 : 1;
    // Held for the calls below: an effect may leave the list meanwhile.
    eRef<eUIEffect> hold = effect;
    if (restart)
    {
        if (forward)
            effect->restart();
        else
            effect->update(float(BACKWARD_RESTART_STEP)); // carried to its end, to run back from there
    }
    effect->update(0.0f);
}

void eUIAsset::playEffectByName(eString name, bool forward, bool restart)
{
    const int i = findEffect(name);
    if (i >= 0 && i < _effects.count)
        playEffect(_effects[i], forward, restart);
}

void eUIAsset::breakEffect(eString name)
{
    for (int i = 0; i < _playing.count; ++i)
        if (_playing[i].effect && _playing[i].effect->getName() == name)
        {
            _playing[i].backward = _playing[i].backward ? 0 : 1;
            informationf("effect %s broken", name.c_str());
            return;
        }
}

bool eUIAsset::isPlayingEffect(const eString& name) const
{
    for (int i = 0; i < _playing.count; ++i)
        if (_playing[i].effect && _playing[i].effect->getName() == name)
            return true;
    return false;
}

void eUIAsset::update(float dt)
{
    for (int i = 0; i < _playing.count;)
    {
        eRef<eUIEffect> e = _playing[i].effect;
        const float s = _playing[i].backward ? -1.0f : 1.0f;
        const float leftover = e ? e->update(dt * s) : dt;
        if (leftover == 0.0f)
        {
            ++i;
            continue;
        }
        if (theGlobalSettings.isDebugUI())
            informationf("effectEnded: %s", e ? e->getName().c_str() : "");
        // The list may have changed under the effect's update only through
        // this asset, which is not re-entered from effects.
        if (i < _playing.count && _playing[i].effect.get() == e.get())
            _playing.cutByIndex(i);
        else
            ++i;
    }
    for (int i = 0; i < _nodes.count; ++i)
        if (eUINode* n = _nodes[i])
            n->update(dt);
}

void eUIAsset::restart()
{
    for (int i = 0; i < _nodes.count; ++i)
        if (eUINode* n = _nodes[i])
            n->restart();
    for (int i = 0; i < _effects.count; ++i)
        if (_effects[i])
            _effects[i]->restart();
    _playing.empty();
}

void eUIAsset::draw(eDrawContext* dc, const ePoint4& clip, float blend)
{
    for (int i = 0; i < _nodes.count; ++i)
        if (eUINode* n = _nodes[i])
            n->draw(dc, clip, blend);
}
