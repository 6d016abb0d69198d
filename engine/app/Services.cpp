#include "engine/app/Services.h"

// Each installer lives beside what it installs, in the file named.
void installIniReader(); // IniFile.cpp: INI files are read through the preprocessor
void installInputMapperReaders(); // InputMapper.cpp: texts and fonts name the mapped buttons
void installSettingsReaders(); // GlobalSettings.cpp: animation quality, bitmap forms and colour shift
void installSceneSettings(); // SceneSettings.cpp: the platform switches of the scene's passes
void installObserverWindow(); // FrameGlue.cpp: observers project into the window
void installBillboardCamera(); // Application.cpp: billboards face the application's camera
void installPivotObserver(); // Application.cpp: pivots measure update distances from the observer
void installPadCameraInput(); // PadCameraInput.cpp: the free pad camera reads the active pad

void registerAppServices()
{
    installIniReader();
    installInputMapperReaders();
    installSettingsReaders();
    installSceneSettings();
    installObserverWindow();
    installBillboardCamera();
    installPivotObserver();
    installPadCameraInput();
}
