#include "widgets/ShaderLooks.h"

#include <map>
#include <string>

#include "engine/render/ShaderProgram.h"
#include "engine/scene/Node.h"

using namespace engine;

namespace {

RefPtr<ShaderProgram> look(const std::string& fragment, ShaderProgram::SoftwareLook software) {
    static std::map<std::string, RefPtr<ShaderProgram>> cache;
    auto it = cache.find(fragment);
    if (it != cache.end()) return it->second;
    auto program = ShaderProgram::createWithFilenames("gray.vsh", fragment);
    // A missing shader is asked for again next time: the search paths may have grown since.
    if (!program) return nullptr;
    program->setSoftwareLook(software);
    cache[fragment] = program;
    return program;
}

// A stone, a menu item or a button draws through its child pictures: the look goes to them all.
void setLook(Node* node, const RefPtr<ShaderProgram>& program) {
    if (!node) return;
    node->setShaderProgram(program);
    for (auto& c : node->getChildren()) setLook(c.get(), program);
}

}  // namespace

namespace looks {

void bloom(Node* node) {
    if (node) setLook(node, look("bloom.fsh", ShaderProgram::SoftwareLook::Bloom));
}

void graySprite(Node* node) {
    if (node) setLook(node, look("example_greyScale.fsh", ShaderProgram::SoftwareLook::Grayscale));
}

void grayNormal(Node* node) {
    if (node) setLook(node, look("example_normal.fsh", ShaderProgram::SoftwareLook::Plain));
}

}  // namespace looks
