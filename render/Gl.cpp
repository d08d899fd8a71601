#include "render/Gl.h"

#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace render {

namespace {

constexpr const char* kVersionLine = "#version 300 es\n";
// Changed ranges of a kept buffer closer than this go up as one.
constexpr std::size_t kKeptBlock = 64;
constexpr std::size_t kKeptGapBlocks = 4;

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

void DrawCounter::ElementsFrom(GLenum mode, GLsizei count, GLenum type, std::size_t first, GLsizei instances) {
    const std::size_t size = type == GL_UNSIGNED_INT ? 4 : type == GL_UNSIGNED_SHORT ? 2 : 1;
    Elements(mode, count, type, reinterpret_cast<const void*>(first * size), instances);
}

// ---- Kept buffers -----------------------------------------------------------------------------

KeptBuffer::~KeptBuffer() {
    if (id_) glDeleteBuffers(1, &id_);
}

GLuint KeptBuffer::Id() {
    if (!id_) glGenBuffers(1, &id_);
    return id_;
}

void KeptBuffer::Update(GLenum target, const void* data, std::size_t bytes, DrawCounter& counter) {
    glBindBuffer(target, Id());
    if (bytes == 0) return;
    const auto* from = static_cast<const std::uint8_t*>(data);
    if (bytes > capacity_) {
        capacity_ = std::max(bytes, capacity_ * 2);
        glBufferData(target, static_cast<GLsizeiptr>(capacity_), nullptr, GL_DYNAMIC_DRAW);
        glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), from);
        counter.Uploaded(bytes);
        held_.assign(from, from + bytes);
        return;
    }
    // Past what the buffer was ever given, everything is new.
    const std::size_t known = std::min(held_.size(), bytes);
    if (known < bytes) {
        glBufferSubData(target, static_cast<GLintptr>(known), static_cast<GLsizeiptr>(bytes - known), from + known);
        counter.Uploaded(bytes - known);
        held_.insert(held_.end(), from + known, from + bytes);
    }
    // Block by block; a run of changed blocks goes up once, with the unchanged gaps between
    // changes that lie close together.
    const std::size_t blocks = (known + kKeptBlock - 1) / kKeptBlock;
    const auto differs = [&](std::size_t block) {
        const std::size_t begin = block * kKeptBlock;
        const std::size_t length = std::min(kKeptBlock, known - begin);
        return std::memcmp(from + begin, held_.data() + begin, length) != 0;
    };
    std::size_t block = 0;
    while (block < blocks) {
        if (!differs(block)) {
            ++block;
            continue;
        }
        std::size_t last = block;
        for (std::size_t next = block + 1; next < blocks && next <= last + kKeptGapBlocks + 1; ++next)
            if (differs(next)) last = next;
        const std::size_t begin = block * kKeptBlock;
        const std::size_t end = std::min(known, (last + 1) * kKeptBlock);
        glBufferSubData(target, static_cast<GLintptr>(begin), static_cast<GLsizeiptr>(end - begin), from + begin);
        counter.Uploaded(end - begin);
        std::memcpy(held_.data() + begin, from + begin, end - begin);
        block = last + 1;
    }
}

}  // namespace render
