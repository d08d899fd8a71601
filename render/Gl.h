#pragma once
// The thin layer over OpenGL ES 3.0 that the renderer stands on: a linked shader program with its
// uniform locations looked up once (and found again without allocating), and a counter that every
// draw goes through, so that the frame's draw calls can be reported. Only what WebGL 2 also has is
// used.

#include <GLES3/gl3.h>

#include <string>
#include <utility>
#include <vector>

namespace render {

class Program {
public:
    Program() = default;
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Compiles and links; false with the compiler's log in `error`.
    bool Build(const char* vertexSource, const char* fragmentSource, std::string* error);
    void Use() const;
    GLint Uniform(const char* name);  // -1 when the shader has no such uniform

private:
    GLuint id_ = 0;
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
