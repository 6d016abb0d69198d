#include "engine/core/EditorOptions.h"

#include "engine/core/NgEnumDesc.h"
#include "engine/core/Property.h"

namespace {
const char* const kPlatformNames[] = {"PC", "WII"};
const eNgSimpleRangedEnum kPlatformIdEnum("PlatformID", 0, 2, kPlatformNames);

#define FLAG(name) ePropDesc::field(#name, PT_BOOL, E_OFFSETOF(eEditorOptions, name))
const ePropDesc s_props[] = {
    FLAG(_canOpenRecentAtStartup),
    FLAG(_canShowDiagramObjectTypes),
    FLAG(_canCreateParentForVectorTypes),
    FLAG(_canExpandExternalAssets),
    FLAG(_canExpandInternalObjects),
    FLAG(_canKeepConstantScreenHeight),
    FLAG(_canSortProperties),
    FLAG(_isPreviewActiveInBackground),
    FLAG(_canShowObjectArraysProperties),
    FLAG(_canShowSafeFrame),
    FLAG(_canUseSquareDiagramLines),
    FLAG(_canShowTestClasses),
    FLAG(_showingSelectArea),
    FLAG(_canShowSelectedObject),
    ePropDesc::field("_platformID", PT_ENUM, E_OFFSETOF(eEditorOptions, _platformID), &kPlatformIdEnum),
    ePropDesc::field("_langID", PT_STRING, E_OFFSETOF(eEditorOptions, _langID)),
};
#undef FLAG
} // namespace

E_TYPE_IMPL(eEditorOptions, eRefCounter, 0x09020709, TYPE_CLASS, &eObject::handler, s_props, E_COUNTOF(s_props))

eEditorOptions theEditorOptions;

namespace {
// The global instance holds a reference of its own, so that no release ever
// frees a static object. Instances the factory makes (an archive's, an XML
// file's) are counted as usual and go with their last holder.
[[maybe_unused]] const bool s_globalHeld = (theEditorOptions.addRef(), true);
} // namespace

eEditorOptions::eEditorOptions()
    : _canOpenRecentAtStartup(true), _canShowDiagramObjectTypes(false), _canCreateParentForVectorTypes(false),
      _canExpandExternalAssets(true), _canExpandInternalObjects(true), _canKeepConstantScreenHeight(true),
      _canSortProperties(false), _isPreviewActiveInBackground(false), _canShowObjectArraysProperties(false),
      _canShowSafeFrame(true), _canUseSquareDiagramLines(false), _canShowTestClasses(false),
      _showingSelectArea(false), _canShowSelectedObject(true), _langID("en"), _platformID(0)
{
}

const eINgEnumDesc& eEditorOptions::platformIDs()
{
    return kPlatformIdEnum;
}
