// The shader factory of this platform: the fourteen named shaders, each with
// the procedure that programs the combiner stages for a material just before
// its geometry is drawn.
//
// Procedures read the material's textures in order, its texture count and its
// shader data, and build a chain of stages from a few building blocks (the
// texture fetches, the lighting stage, the modulate stage). They rely on state
// that drawInit sets once: constant colours K1 = (0, 0, 255, 255) and
// K2 = (255, 255, 0, 0), swap tables 1 = (R, A, A, A) and 2 = (B, B, B, A),
// texture coordinates 0..2 from the mesh's sets 0..2 through texture matrices
// 0..2, REG2 = (ambient, opacity) and colour channel 0 = the lit vertex colour.
#pragma once

#include "engine/core/Point.h"
#include "engine/render/Shader.h"

class eMaterial;

typedef void (*eShaderProc)(eMaterial* m);

class eWiiShaderDesc : public eShaderDesc
{
public:
    eWiiShaderDesc(const char* name, eShaderProc p) : eShaderDesc(name), proc(p) {}

    eShaderProc proc;
};

enum
{
    NUM_WII_SHADERS = 14,
    SHADER_BASE1 = 0,
    SHADER_COMPOSITE2 = 1,
    SHADER_COMPOSITE3 = 2,
    SHADER_SEPARATE_OPACITY1 = 3,
    SHADER_ADDITIVE_COMPOSITE2 = 4,
    SHADER_LIGHTMAP2 = 5,
    SHADER_TERRAIN2 = 6,
    SHADER_TERRAIN3_RGB = 7,
    SHADER_LACZNIK1_RGB = 8,
    SHADER_ENV_RIM_LIGHTING = 9,
    SHADER_GRASS_FX = 10,
    SHADER_LIGHTMAP2_S = 11,
    SHADER_GRASS1_S = 12,
    SHADER_GRAY_COLOR1 = 13
};

// The descriptions in their fixed order (lookup order; index 0 is the
// default). Built on first use, never freed.
eWiiShaderDesc* const* wiiShaderArray();

class eWIIShaderFactory : public eShaderFactory
{
public:
    eWIIShaderFactory();

    void init() override;
    eShaderDesc* getShaderByName(const eString& name) override;
    eShaderDesc* getDefaultShader() override;
    void setBlurrAmount(float) override {}
    void setSelected(bool on) override { selected = on; }
    void setSelectionColor(const ePoint3& rgb) override { selectionColor = rgb; }

    bool selected;
    ePoint3 selectionColor;
};

// Installs an eWIIShaderFactory as theShaderFactory and initialises it
// (start-up, inside its memory scope).
void installShaderFactory();

// The shader a material draws with when the draw context binds it: its shader
// data's, else "SeparateOpacity1" for two textures with separate opacity,
// else "Base1", "Composite2" or "Composite3" by texture count, else the
// default. A null material gets the default.
eWiiShaderDesc* selectShader(eMaterial* m);

// The set-up counters shared by all procedures: the next free stage and the
// next free texture map (and palette slot). They live for one material's
// set-up, which starts them at 0.
struct ShaderSetupState
{
    int tevStage = 0;
    int hwTexMapId = 0;
};
extern ShaderSetupState g_shaderSetup;

void shaderProcBase1(eMaterial* m);
void shaderProcComposite2(eMaterial* m);
void shaderProcComposite3(eMaterial* m);
void shaderProcSeparateOpacity1(eMaterial* m);
void shaderAdditiveComposite2(eMaterial* m);
void shaderProcLightmap2(eMaterial* m);
void shaderTerrain2(eMaterial* m);
void shaderTerrain3RGB(eMaterial* m);
void shaderLacznikRGB(eMaterial* m);
void shaderEnvRimLighting(eMaterial* m);
void shaderGrassSmooth(eMaterial* m);
void shaderGrayColor1(eMaterial* m);
