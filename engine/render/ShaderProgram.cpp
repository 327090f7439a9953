/*
 * Holds shader sources and named uniforms for a backend to use, without compiling anything itself.
 * Each typed setter fills a UniformValue and hands it to set(), which stores it and raises the
 * version, so a backend can spot changes by comparing numbers.
 */
#include "engine/render/ShaderProgram.h"

#include "engine/storage/FileUtils.h"

namespace engine {

std::function<void(uint32_t)> ShaderProgram::onBackendRelease;

RefPtr<ShaderProgram> ShaderProgram::createWithFilenames(const std::string& vertexFile,
                                                         const std::string& fragmentFile) {
    auto* fu = FileUtils::getInstance();
    auto vs = fu->getStringFromFile(vertexFile);
    auto fs = fu->getStringFromFile(fragmentFile);
    // Checked before creation, so a missing or empty file yields null rather than a half-filled
    // program.
    if (!vs || !fs || vs->empty() || fs->empty()) return nullptr;
    auto p = createWithSources(*vs, *fs);
    p->vertexFile_ = vertexFile;
    p->fragmentFile_ = fragmentFile;
    return p;
}

RefPtr<ShaderProgram> ShaderProgram::createWithSources(const std::string& vertexSource,
                                                       const std::string& fragmentSource) {
    auto p = makeRef<ShaderProgram>();
    p->vertexSource_ = vertexSource;
    p->fragmentSource_ = fragmentSource;
    return p;
}

ShaderProgram::~ShaderProgram() {
    // A program with no backend handle (0) has nothing to release, and the hook may be unset.
    if (backend.program && onBackendRelease) onBackendRelease(backend.program);
}

void ShaderProgram::set(const std::string& name, const UniformValue& v) {
    uniforms_[name] = v;
    // Rises even when the same value is set again; a new value replaces the old one under that
    // name.
    ++uniformsVersion_;
}

void ShaderProgram::setUniformInt(const std::string& name, int v) {
    UniformValue u;
    // count stays 0, which marks the value as an integer.
    u.i = v;
    set(name, u);
}

void ShaderProgram::setUniformFloat(const std::string& name, float v) {
    UniformValue u;
    u.count = 1;
    u.f[0] = v;
    set(name, u);
}

void ShaderProgram::setUniformVec2(const std::string& name, float x, float y) {
    UniformValue u;
    u.count = 2;
    u.f[0] = x;
    u.f[1] = y;
    set(name, u);
}

void ShaderProgram::setUniformVec3(const std::string& name, float x, float y, float z) {
    UniformValue u;
    u.count = 3;
    u.f[0] = x;
    u.f[1] = y;
    u.f[2] = z;
    set(name, u);
}

void ShaderProgram::setUniformVec4(const std::string& name, float x, float y, float z, float w) {
    UniformValue u;
    u.count = 4;
    u.f[0] = x;
    u.f[1] = y;
    u.f[2] = z;
    u.f[3] = w;
    set(name, u);
}

}  // namespace engine
