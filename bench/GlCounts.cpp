// The wrapped GL entry points: each counts, then calls the real one.
#include "bench/GlCounts.h"

#include <GLES3/gl3.h>

namespace {
bench::GlCounts counted;

long long Triangles(GLenum mode, GLsizei count, GLsizei instances) {
    if (mode != GL_TRIANGLES || count <= 0 || instances <= 0) return 0;
    return static_cast<long long>(count / 3) * instances;
}

long long PixelBytes(GLsizei width, GLsizei height, GLsizei depth, GLenum format, GLenum type) {
    int channels = 4;
    switch (format) {
        case GL_RED: case GL_RED_INTEGER: case GL_ALPHA: case GL_LUMINANCE: channels = 1; break;
        case GL_RG: case GL_RG_INTEGER: case GL_LUMINANCE_ALPHA: channels = 2; break;
        case GL_RGB: case GL_RGB_INTEGER: channels = 3; break;
        default: break;
    }
    const int size = type == GL_FLOAT ? 4 : (type == GL_HALF_FLOAT || type == GL_UNSIGNED_SHORT) ? 2 : 1;
    return static_cast<long long>(width) * height * depth * channels * size;
}

void Uploaded(long long bytes) {
    ++counted.uploads;
    counted.uploadBytes += bytes;
}
}  // namespace

namespace bench {
GlCounts GlCounted() { return counted; }
}  // namespace bench

extern "C" {
void __real_glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices);
void __real_glDrawElementsInstanced(GLenum mode, GLsizei count, GLenum type, const void* indices, GLsizei instances);
void __real_glDrawArrays(GLenum mode, GLint first, GLsizei count);
void __real_glDrawArraysInstanced(GLenum mode, GLint first, GLsizei count, GLsizei instances);
void __real_glBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage);
void __real_glBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data);
void __real_glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border,
                         GLenum format, GLenum type, const void* pixels);
void __real_glTexSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                            GLenum type, const void* pixels);

void __wrap_glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    ++counted.draws;
    counted.triangles += Triangles(mode, count, 1);
    __real_glDrawElements(mode, count, type, indices);
}
void __wrap_glDrawElementsInstanced(GLenum mode, GLsizei count, GLenum type, const void* indices, GLsizei instances) {
    ++counted.draws;
    counted.triangles += Triangles(mode, count, instances);
    __real_glDrawElementsInstanced(mode, count, type, indices, instances);
}
void __wrap_glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    ++counted.draws;
    counted.triangles += Triangles(mode, count, 1);
    __real_glDrawArrays(mode, first, count);
}
void __wrap_glDrawArraysInstanced(GLenum mode, GLint first, GLsizei count, GLsizei instances) {
    ++counted.draws;
    counted.triangles += Triangles(mode, count, instances);
    __real_glDrawArraysInstanced(mode, first, count, instances);
}
void __wrap_glBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
    if (data) Uploaded(size);
    __real_glBufferData(target, size, data, usage);
}
void __wrap_glBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data) {
    if (data) Uploaded(size);
    __real_glBufferSubData(target, offset, size, data);
}
void __wrap_glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border,
                         GLenum format, GLenum type, const void* pixels) {
    if (pixels) Uploaded(PixelBytes(width, height, 1, format, type));
    __real_glTexImage2D(target, level, internalFormat, width, height, border, format, type, pixels);
}
void __wrap_glTexSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                            GLenum type, const void* pixels) {
    if (pixels) Uploaded(PixelBytes(width, height, 1, format, type));
    __real_glTexSubImage2D(target, level, x, y, width, height, format, type, pixels);
}
}
