#pragma once
// The thin layer over OpenGL ES 3.0 that the renderer stands on:
//   Shader, Program  shaders compiled and programs linked without waiting on each in turn: every
//                    shader of the renderer is started, every program linked, and only then is any
//                    status asked (the question is what waits). Where the context has
//                    KHR_parallel_shader_compile (WebGL 2 in Chromium does) the driver compiles them
//                    side by side and a program can say whether it is done without waiting.
//                    Uniform locations are looked up once and found again without allocating.
//   DrawCounter      every draw of a frame goes through it, so the frame's draw calls can be
//                    reported.
// Only what WebGL 2 also has is used.

#include <GLES3/gl3.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace render {

// Whether the context compiles shaders in the background and answers GL_COMPLETION_STATUS_KHR.
bool ParallelShaderCompile();

// A shader, compiling from the moment it is made. Its source is the version line followed by the
// given parts, in order.
class Shader {
public:
    Shader(GLenum kind, std::initializer_list<const char*> parts);
    ~Shader();
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    GLuint Id() const { return id_; }
    // Waits for the compiler; false with its log in `log`.
    bool Compiled(std::string& log) const;
    const char* KindName() const;

private:
    GLenum kind_;
    GLuint id_ = 0;
};

class Program {
public:
    Program() = default;
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Links the two shaders, compiled or not yet; nothing waits. `name` says which program a
    // failure is about. The shaders must live until Finish.
    void Start(const char* name, const Shader& vertex, const Shader& fragment);
    // Whether the link has finished, without waiting, where the context can tell; true otherwise.
    bool Done() const;
    // Waits for the link; false with the reason in `error`: the program's name and the compiler's
    // log of the shader that failed, or the linker's.
    bool Finish(std::string* error);
    // Start and Finish in one, for a program on its own.
    bool Build(const char* name, const Shader& vertex, const Shader& fragment, std::string* error);

    void Use() const;
    GLint Uniform(const char* name);  // -1 when the shader has no such uniform

private:
    GLuint id_ = 0;
    const char* name_ = "";
    const Shader* vertex_ = nullptr;
    const Shader* fragment_ = nullptr;
    std::vector<std::pair<std::string, GLint>> uniforms_;  // a program has a handful
};

// Every draw of a frame goes through here.
class DrawCounter {
public:
    void Reset() { calls_ = 0; }
    int Calls() const { return calls_; }
    void Elements(GLenum mode, GLsizei count, GLenum type, const void* offset, GLsizei instances = 1);

private:
    int calls_ = 0;
};

}  // namespace render
