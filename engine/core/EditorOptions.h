// eEditorOptions: the asset editor's preferences, as a reflected record. The
// game keeps one instance, theEditorOptions, with fixed defaults; the UI
// drawing reads _showingSelectArea.
#pragma once

#include "engine/core/Object.h"
#include "engine/core/String.h"

class eINgEnumDesc;

class eEditorOptions : public eRefCounter
{
    E_TYPE(eEditorOptions)

public:
    // A fresh record holds a reference of its own: it is never freed by
    // counting.
    eEditorOptions();

    bool _canOpenRecentAtStartup;
    bool _canShowDiagramObjectTypes;
    bool _canCreateParentForVectorTypes;
    bool _canExpandExternalAssets;
    bool _canExpandInternalObjects;
    bool _canKeepConstantScreenHeight;
    bool _canSortProperties;
    bool _isPreviewActiveInBackground;
    bool _canShowObjectArraysProperties;
    bool _canShowSafeFrame;
    bool _canUseSquareDiagramLines;
    bool _canShowTestClasses;
    bool _showingSelectArea;
    bool _canShowSelectedObject;
    eString _langID;
    int _platformID;

    // The "PlatformID" enumeration: 0 "PC", 1 "WII".
    static const eINgEnumDesc& platformIDs();
};

extern unsigned int eEditorOptions_ClassID;
extern eEditorOptions theEditorOptions;
