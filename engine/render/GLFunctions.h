#pragma once
// GLFunctions: the OpenGL ES 2 entry points the GL renderer calls, loaded at run time.
//
// Nothing links libGL or libGLESv2: every entry point comes from SDL_GL_GetProcAddress once a
// context is current, so the same binary runs on whatever driver SDL picks (a desktop X server,
// Xvfb, or the offscreen EGL driver of the tests).

#include <GLES2/gl2.h>

#include <string>

namespace engine {

// type, member, GL name
#define TW_GL_FUNCTIONS(X)                                                                  \
    X(PFNGLACTIVETEXTUREPROC, activeTexture, glActiveTexture)                               \
    X(PFNGLATTACHSHADERPROC, attachShader, glAttachShader)                                  \
    X(PFNGLBINDATTRIBLOCATIONPROC, bindAttribLocation, glBindAttribLocation)                \
    X(PFNGLBINDBUFFERPROC, bindBuffer, glBindBuffer)                                        \
    X(PFNGLBINDFRAMEBUFFERPROC, bindFramebuffer, glBindFramebuffer)                         \
    X(PFNGLBINDTEXTUREPROC, bindTexture, glBindTexture)                                     \
    X(PFNGLBLENDFUNCPROC, blendFunc, glBlendFunc)                                           \
    X(PFNGLBUFFERDATAPROC, bufferData, glBufferData)                                        \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, checkFramebufferStatus, glCheckFramebufferStatus)    \
    X(PFNGLCLEARPROC, clear, glClear)                                                       \
    X(PFNGLCLEARCOLORPROC, clearColor, glClearColor)                                        \
    X(PFNGLCOMPILESHADERPROC, compileShader, glCompileShader)                               \
    X(PFNGLCREATEPROGRAMPROC, createProgram, glCreateProgram)                               \
    X(PFNGLCREATESHADERPROC, createShader, glCreateShader)                                  \
    X(PFNGLDELETEBUFFERSPROC, deleteBuffers, glDeleteBuffers)                               \
    X(PFNGLDELETEFRAMEBUFFERSPROC, deleteFramebuffers, glDeleteFramebuffers)                \
    X(PFNGLDELETEPROGRAMPROC, deleteProgram, glDeleteProgram)                               \
    X(PFNGLDELETESHADERPROC, deleteShader, glDeleteShader)                                  \
    X(PFNGLDELETETEXTURESPROC, deleteTextures, glDeleteTextures)                            \
    X(PFNGLDISABLEPROC, disable, glDisable)                                                 \
    X(PFNGLDRAWELEMENTSPROC, drawElements, glDrawElements)                                  \
    X(PFNGLENABLEPROC, enable, glEnable)                                                    \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, enableVertexAttribArray, glEnableVertexAttribArray) \
    X(PFNGLFINISHPROC, finish, glFinish)                                                    \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, framebufferTexture2D, glFramebufferTexture2D)          \
    X(PFNGLGENBUFFERSPROC, genBuffers, glGenBuffers)                                        \
    X(PFNGLGENFRAMEBUFFERSPROC, genFramebuffers, glGenFramebuffers)                         \
    X(PFNGLGENTEXTURESPROC, genTextures, glGenTextures)                                     \
    X(PFNGLGETERRORPROC, getError, glGetError)                                              \
    X(PFNGLGETINTEGERVPROC, getIntegerv, glGetIntegerv)                                     \
    X(PFNGLGETPROGRAMINFOLOGPROC, getProgramInfoLog, glGetProgramInfoLog)                   \
    X(PFNGLGETPROGRAMIVPROC, getProgramiv, glGetProgramiv)                                  \
    X(PFNGLGETSHADERINFOLOGPROC, getShaderInfoLog, glGetShaderInfoLog)                      \
    X(PFNGLGETSHADERIVPROC, getShaderiv, glGetShaderiv)                                     \
    X(PFNGLGETSTRINGPROC, getString, glGetString)                                           \
    X(PFNGLGETUNIFORMLOCATIONPROC, getUniformLocation, glGetUniformLocation)                \
    X(PFNGLISPROGRAMPROC, isProgram, glIsProgram)                                           \
    X(PFNGLISTEXTUREPROC, isTexture, glIsTexture)                                           \
    X(PFNGLLINKPROGRAMPROC, linkProgram, glLinkProgram)                                     \
    X(PFNGLPIXELSTOREIPROC, pixelStorei, glPixelStorei)                                     \
    X(PFNGLREADPIXELSPROC, readPixels, glReadPixels)                                        \
    X(PFNGLSCISSORPROC, scissor, glScissor)                                                 \
    X(PFNGLSHADERSOURCEPROC, shaderSource, glShaderSource)                                  \
    X(PFNGLTEXIMAGE2DPROC, texImage2D, glTexImage2D)                                        \
    X(PFNGLTEXPARAMETERIPROC, texParameteri, glTexParameteri)                               \
    X(PFNGLUNIFORM1FVPROC, uniform1fv, glUniform1fv)                                        \
    X(PFNGLUNIFORM1IPROC, uniform1i, glUniform1i)                                           \
    X(PFNGLUNIFORM2FVPROC, uniform2fv, glUniform2fv)                                        \
    X(PFNGLUNIFORM3FVPROC, uniform3fv, glUniform3fv)                                        \
    X(PFNGLUNIFORM4FVPROC, uniform4fv, glUniform4fv)                                        \
    X(PFNGLUNIFORMMATRIX4FVPROC, uniformMatrix4fv, glUniformMatrix4fv)                      \
    X(PFNGLUSEPROGRAMPROC, useProgram, glUseProgram)                                        \
    X(PFNGLVERTEXATTRIBPOINTERPROC, vertexAttribPointer, glVertexAttribPointer)             \
    X(PFNGLVIEWPORTPROC, viewport, glViewport)

class GLFunctions {
public:
#define TW_GL_DECLARE(type, member, name) type member = nullptr;
    TW_GL_FUNCTIONS(TW_GL_DECLARE)
#undef TW_GL_DECLARE

    // OpenGL ES 3's framebuffer copy, where the context has it (null otherwise).
    using BlitFramebuffer = void(GL_APIENTRYP)(GLint, GLint, GLint, GLint, GLint, GLint, GLint,
                                               GLint, GLbitfield, GLenum);
    BlitFramebuffer blitFramebuffer = nullptr;
    // Its framebuffer targets (ES 3 values; the ES 2 header has no names for them).
    static constexpr GLenum kReadFramebuffer = 0x8CA8, kDrawFramebuffer = 0x8CA9;

    // Needs a current GL context. False, with the names that were not found in `missing`,
    // when the driver lacks any of them; the loaded ones are then not to be used either.
    bool load(std::string& missing);
};

}  // namespace engine
