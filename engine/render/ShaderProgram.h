#pragma once
// ShaderProgram: a vertex and a fragment shader, as the GL renderer builds and links them, with
// the uniforms a node sets on it.
//
// Shaders see the attributes a_position (location 0, design units), a_color (1, premultiplied
// RGBA) and a_texCoord (2), and the uniforms u_MVPMatrix (mat4, design units to clip space) and
// u_texture (sampler2D). The files are GLSL ES 1.00 ("#version 100" is added when missing).
// Headless there is no GL: the program still exists, is set on its node, and the software
// renderer paints it with its software look.

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "engine/base/Ref.h"

namespace engine {

struct UniformValue {
    int count = 0;  // 1 to 4 floats, or 0 for an integer
    float f[4] = {0, 0, 0, 0};
    int i = 0;
};

class ShaderProgram : public Ref {
public:
    static constexpr int kAttribPosition = 0;
    static constexpr int kAttribColor = 1;
    static constexpr int kAttribTexCoord = 2;

    // Reads both files through the search paths; null when either is missing or empty.
    static RefPtr<ShaderProgram> createWithFilenames(const std::string& vertexFile,
                                                     const std::string& fragmentFile);
    static RefPtr<ShaderProgram> createWithSources(const std::string& vertexSource,
                                                   const std::string& fragmentSource);
    ~ShaderProgram() override;

    const std::string& getVertexSource() const { return vertexSource_; }
    const std::string& getFragmentSource() const { return fragmentSource_; }
    const std::string& getVertexFile() const { return vertexFile_; }
    const std::string& getFragmentFile() const { return fragmentFile_; }

    void setUniformInt(const std::string& name, int v);
    void setUniformFloat(const std::string& name, float v);
    void setUniformVec2(const std::string& name, float x, float y);
    void setUniformVec3(const std::string& name, float x, float y, float z);
    void setUniformVec4(const std::string& name, float x, float y, float z, float w);
    const std::map<std::string, UniformValue>& getUniforms() const { return uniforms_; }
    uint32_t getUniformsVersion() const { return uniformsVersion_; }

    // How the software renderer approximates this program.
    enum class SoftwareLook { Plain, Grayscale, Bloom };
    void setSoftwareLook(SoftwareLook look) { look_ = look; }
    SoftwareLook getSoftwareLook() const { return look_; }

    // Filled in by the GL renderer once it has compiled and linked the program.
    struct BackendSlot {
        uint32_t program = 0;
        bool linked = false;
        bool failed = false;
        std::string log;
    };
    mutable BackendSlot backend;
    static std::function<void(uint32_t)> onBackendRelease;

    ShaderProgram() = default;

private:
    void set(const std::string& name, const UniformValue& v);

    std::string vertexSource_, fragmentSource_, vertexFile_, fragmentFile_;
    std::map<std::string, UniformValue> uniforms_;
    uint32_t uniformsVersion_ = 1;
    SoftwareLook look_ = SoftwareLook::Plain;
};

}  // namespace engine
