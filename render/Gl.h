#pragma once
// The thin layer over OpenGL ES 3.0 that the renderer stands on:
//   Shader, Program  shaders compiled and programs linked without waiting on each in turn: every
//                    shader of the renderer is started, every program linked, and only then is any
//                    status asked (the question is what waits). Where the context has
//                    KHR_parallel_shader_compile (WebGL 2 in Chromium does) the driver compiles them
//                    side by side and a program can say whether it is done without waiting.
//                    Uniform locations are looked up once and found again without allocating.
//   DrawCounter      every draw and every upload of a frame goes through it, so the frame's draw
//                    calls and the bytes it sent to the GPU can be reported;
//   KeptBuffer       a buffer that keeps what it was last given, on the GPU and in a copy here, and
//                    sends only the ranges that differ.
// Only what WebGL 2 also has is used.

#include <GLES3/gl3.h>

#include <cstddef>
#include <cstdint>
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

class DrawCounter;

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

// Every draw and upload of a frame goes through here.
class DrawCounter {
public:
    void Reset() {
        calls_ = 0;
        uploads_ = 0;
        uploadBytes_ = 0;
    }
    int Calls() const { return calls_; }
    int Uploads() const { return uploads_; }
    long long UploadBytes() const { return uploadBytes_; }
    void Elements(GLenum mode, GLsizei count, GLenum type, const void* offset, GLsizei instances = 1);
    // `first` counted in indices of `type`.
    void ElementsFrom(GLenum mode, GLsizei count, GLenum type, std::size_t first, GLsizei instances = 1);
    void Uploaded(std::size_t bytes) {
        ++uploads_;
        uploadBytes_ += static_cast<long long>(bytes);
    }

private:
    int calls_ = 0;
    int uploads_ = 0;
    long long uploadBytes_ = 0;
};

// A GL buffer that holds what it was last given and is sent only the ranges that changed since
// (neighbouring changes go as one range). It grows to the largest size given and never shrinks.
class KeptBuffer {
public:
    KeptBuffer() = default;
    ~KeptBuffer();
    KeptBuffer(const KeptBuffer&) = delete;
    KeptBuffer& operator=(const KeptBuffer&) = delete;

    // Binds the buffer to `target` and makes its first `bytes` bytes those of `data`.
    void Update(GLenum target, const void* data, std::size_t bytes, DrawCounter& counter);
    GLuint Id();

private:
    GLuint id_ = 0;
    std::size_t capacity_ = 0;
    std::vector<std::uint8_t> held_;  // what the GPU holds, as far as it was given
};

}  // namespace render
