#include "engine/render/GLFunctions.h"

#include <SDL.h>

namespace engine {

bool GLFunctions::load(std::string& missing) {
    missing.clear();
#define TW_GL_LOAD(type, member, name)                             \
    member = reinterpret_cast<type>(SDL_GL_GetProcAddress(#name)); \
    if (!member) missing += (missing.empty() ? "" : ", ") + std::string(#name);
    TW_GL_FUNCTIONS(TW_GL_LOAD)
#undef TW_GL_LOAD
    return missing.empty();
}

}  // namespace engine
