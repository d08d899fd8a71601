#include "render/Gl.h"

#include <GLES2/gl2ext.h>

#include <cstring>
#include <vector>

namespace render {

namespace {

constexpr const char* kVersionLine = "#version 300 es\n";

std::string InfoLog(GLuint object, bool program) {
    GLint length = 0;
    if (program)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    if (program)
        glGetProgramInfoLog(object, static_cast<GLsizei>(log.size()), nullptr, log.data());
    else
        glGetShaderInfoLog(object, static_cast<GLsizei>(log.size()), nullptr, log.data());
    std::string text(log.data());
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\0')) text.pop_back();
    return text.empty() ? std::string("(the driver gave no log)") : text;
}

}  // namespace

bool ParallelShaderCompile() {
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const auto* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (name && std::strcmp(name, "GL_KHR_parallel_shader_compile") == 0) return true;
    }
    return false;
}

// ---- Shaders and programs ---------------------------------------------------------------------

Shader::Shader(GLenum kind, std::initializer_list<const char*> parts) : kind_(kind) {
    std::vector<const char*> sources;
    sources.reserve(parts.size() + 1);
    sources.push_back(kVersionLine);
    sources.insert(sources.end(), parts.begin(), parts.end());
    id_ = glCreateShader(kind);
    glShaderSource(id_, static_cast<GLsizei>(sources.size()), sources.data(), nullptr);
    glCompileShader(id_);
}

Shader::~Shader() {
    if (id_) glDeleteShader(id_);  // a shader still attached goes with its program
}

bool Shader::Compiled(std::string& log) const {
    GLint ok = GL_FALSE;
    glGetShaderiv(id_, GL_COMPILE_STATUS, &ok);
    if (ok) return true;
    log = InfoLog(id_, false);
    return false;
}

const char* Shader::KindName() const { return kind_ == GL_VERTEX_SHADER ? "vertex shader" : "fragment shader"; }

Program::~Program() {
    if (id_) glDeleteProgram(id_);
}

void Program::Start(const char* name, const Shader& vertex, const Shader& fragment) {
    if (id_) glDeleteProgram(id_);
    uniforms_.clear();
    name_ = name;
    vertex_ = &vertex;
    fragment_ = &fragment;
    id_ = glCreateProgram();
    glAttachShader(id_, vertex.Id());
    glAttachShader(id_, fragment.Id());
    glLinkProgram(id_);
}

bool Program::Done() const {
    if (!id_ || !ParallelShaderCompile()) return true;
    GLint done = GL_FALSE;
    glGetProgramiv(id_, GL_COMPLETION_STATUS_KHR, &done);
    return done != GL_FALSE;
}

bool Program::Finish(std::string* error) {
    const Shader* vertex = vertex_;
    const Shader* fragment = fragment_;
    vertex_ = fragment_ = nullptr;
    if (!id_) {
        if (error) *error = std::string(name_).append(": never started");
        return false;
    }
    GLint ok = GL_FALSE;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (ok) return true;
    std::string why;
    std::string log;
    for (const Shader* shader : {vertex, fragment}) {
        if (shader && !shader->Compiled(log)) {
            why = std::string(name_).append(" program, ").append(shader->KindName()).append(": ").append(log);
            break;
        }
    }
    if (why.empty()) why = std::string(name_).append(" program, link: ").append(InfoLog(id_, true));
    if (error) *error = why;
    glDeleteProgram(id_);
    id_ = 0;
    return false;
}

bool Program::Build(const char* name, const Shader& vertex, const Shader& fragment, std::string* error) {
    Start(name, vertex, fragment);
    return Finish(error);
}

void Program::Use() const { glUseProgram(id_); }

GLint Program::Uniform(const char* name) {
    for (const auto& [known, location] : uniforms_)
        if (known == name) return location;
    const GLint location = glGetUniformLocation(id_, name);
    uniforms_.emplace_back(name, location);
    return location;
}

// ---- Counting ---------------------------------------------------------------------------------

void DrawCounter::Elements(GLenum mode, GLsizei count, GLenum type, const void* offset, GLsizei instances) {
    if (count <= 0 || instances <= 0) return;
    if (instances == 1)
        glDrawElements(mode, count, type, offset);
    else
        glDrawElementsInstanced(mode, count, type, offset, instances);
    ++calls_;
}

}  // namespace render
