#pragma once
// What the program hands to OpenGL, counted at the GL boundary itself: the benchmark program is
// linked with the GL entry points that draw and upload wrapped (bench/CMakeLists.txt), so every
// draw and every byte sent to a buffer or a texture is counted whatever code sends it.

namespace bench {

struct GlCounts {
    long long draws = 0;
    long long triangles = 0;  // drawn as triangles, every instance counted
    long long uploads = 0;    // buffer and texture uploads that carry data
    long long uploadBytes = 0;
};

// Since the program started.
GlCounts GlCounted();

inline GlCounts operator-(const GlCounts& a, const GlCounts& b) {
    return {a.draws - b.draws, a.triangles - b.triangles, a.uploads - b.uploads, a.uploadBytes - b.uploadBytes};
}

}  // namespace bench
