/*
 * Holds the fixed table of shader descriptions and chooses from it, by name for the factory and by
 * material for drawing. installShaderFactory publishes a factory and runs init, which gives the
 * shared descriptions their parameters; this has to come before shader data is created or loaded,
 * since such data takes its block from the defaults present at that moment. selectShader reads the
 * table directly and needs no factory.
 */
#include "engine/render/ShaderFactory.h"

#include "engine/core/MemoryTracker.h"
#include "engine/render/Material.h"

#include <strings.h>

eWiiShaderDesc* const* wiiShaderArray()
{
    // The order must match the SHADER_ constants, which index this table. Some names share a
    // procedure but remain separate descriptions with their own parameters.
    static eWiiShaderDesc* const table[NUM_WII_SHADERS] = {
        new eWiiShaderDesc("Base1", &shaderProcBase1),
        new eWiiShaderDesc("Composite2", &shaderProcComposite2),
        new eWiiShaderDesc("Composite3", &shaderProcComposite3),
        new eWiiShaderDesc("SeparateOpacity1", &shaderProcSeparateOpacity1),
        new eWiiShaderDesc("AdditiveComposite2", &shaderAdditiveComposite2),
        new eWiiShaderDesc("Lightmap2", &shaderProcLightmap2),
        new eWiiShaderDesc("Terrain2", &shaderTerrain2),
        new eWiiShaderDesc("Terrain3+s_RGB", &shaderTerrain3RGB),
        new eWiiShaderDesc("Lacznik1+s_RGB", &shaderLacznikRGB),
        new eWiiShaderDesc("EnvRimLighting", &shaderEnvRimLighting),
        new eWiiShaderDesc("shaderGrassFx", &shaderGrassSmooth),
        new eWiiShaderDesc("Lightmap2+s", &shaderProcLightmap2),
        new eWiiShaderDesc("Grass1+s", &shaderProcBase1),
        new eWiiShaderDesc("GrayColor1", &shaderGrayColor1),
    };
    return table;
}

eWIIShaderFactory::eWIIShaderFactory() : selected(false), selectionColor(1.0f, 0.0f, 0.0f) {}

void eWIIShaderFactory::init()
{
    eWiiShaderDesc* const* table = wiiShaderArray();
    static bool paramsAdded = false;
    // The table holds plain pointers, so this reference keeps a description alive when the last
    // shader data using it lets go.
    for (int i = 0; i < NUM_WII_SHADERS; ++i)
        table[i]->addRef();
    selected = false;
    selectionColor = ePoint3(1.0f, 0.0f, 0.0f);
    // The descriptions outlive any factory: a second factory (tests make
    // several) finds their parameters in place.
    if (paramsAdded)
        return;
    // Adding the parameters again would append duplicates and lengthen every block created
    // afterwards.
    paramsAdded = true;
    const ePoint4 black(0, 0, 0, 0);
    table[SHADER_TERRAIN3_RGB]->addParamColor4f("g_shadowConstantColor", black);
    table[SHADER_LACZNIK1_RGB]->addParamColor4f("g_shadowConstantColor", black);
    for (int i : {int(SHADER_LIGHTMAP2), int(SHADER_LIGHTMAP2_S)})
    {
        table[i]->addParamFloat("g_minLightmapVal", 0.0f);
        table[i]->addParamFloat("g_maxLightmapVal", 0.0f);
    }
    // The order matters because shaderEnvRimLighting reads by position: the colour is words 0 to
    // 3, the multiplier word 4.
    table[SHADER_ENV_RIM_LIGHTING]->addParamColor4f("g_rimColor", ePoint4(0.85f, 0.85f, 0.85f, 1.0f));
    table[SHADER_ENV_RIM_LIGHTING]->addParamFloat("g_rimMultiplier", 0.3f);
}

eShaderDesc* eWIIShaderFactory::getShaderByName(const eString& name)
{
    eWiiShaderDesc* const* table = wiiShaderArray();
    for (int i = 0; i < NUM_WII_SHADERS; ++i)
        if (strcasecmp(table[i]->name.c_str(), name.c_str()) == 0)
            return table[i];
    return nullptr;
}

eShaderDesc* eWIIShaderFactory::getDefaultShader()
{
    return wiiShaderArray()[SHADER_BASE1];
}

void installShaderFactory()
{
    theShaderFactory = new eWIIShaderFactory();
    theShaderFactory->init();
}

eWiiShaderDesc* selectShader(eMaterial* m)
{
    eWiiShaderDesc* const* table = wiiShaderArray();
    if (!m)
        return table[SHADER_BASE1];
    if (m->shaderData && m->shaderData->desc)
    {
        // Descriptions come from the table; any other has no procedure here.
        const eShaderDesc* d = m->shaderData->desc.get();
        // Matches by address, not by name, and yields the table's own type, which carries the
        // procedure.
        for (int i = 0; i < NUM_WII_SHADERS; ++i)
            if (table[i] == d)
                return table[i];
        return table[SHADER_BASE1];
    }
    const int n = m->getNumMaps();
    if ((m->flags & eMaterial::SEPARATE_OPACITY) && n == 2)
        return table[SHADER_SEPARATE_OPACITY1];
    // Relies on the first three entries being ordered by texture count: two textures give index 1,
    // "Composite2". None, or four and more, fall through to the default.
    if (n >= 1 && n <= 3)
        return table[n - 1];
    return table[SHADER_BASE1];
}
