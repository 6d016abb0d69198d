// The UI package: preparing a loaded layout for display (compileAsset) and
// the package's registration (menuRegistration), which the application's
// usingEngine calls once at start-up through its package hook.
#pragma once

class eRefCounter;

// Uploads every bitmap the object graph reaches through counted references
// (weak pointers are not followed), once per reference met; nothing for
// null.
void compileAsset(eRefCounter* root);
void compileAssetR(eRefCounter* object);

// On the first call: the sum of the UI classes' ids (classes not in this
// program are left out) and the layout file type; 0 on later calls.
int menuRegistration();

// The particle assets that layouts name live with the particles (fx, above
// the UI), which installs the record of their file type; menuRegistration
// enters it right after the layouts' own. Unset, no particle asset file
// type is registered.
struct eMenuPackageHooks
{
    void (*addParticleAssetFileType)() = nullptr;
};
extern eMenuPackageHooks theMenuPackageHooks;

// The UI classes menuRegistration sums, in its order.
extern const char* const kMenuClassNames[37];
