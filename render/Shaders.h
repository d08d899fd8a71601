#pragma once
// The renderer's shaders, in GLSL ES 3.00 so that the same text runs on the phone, the desktop and
// WebGL 2. Each source here is what follows the version line (Shader puts that first); the
// instanced mesh shaders share one block of instance attributes, put right after it, and the two
// that feed the quads' fragment shader one block of what they give it. The programs:
//   mesh     instanced meshes, lit or flat, with each instance's colour and hue turn;
//   pooled   the same meshes drawn from the mesh pool: copies of many meshes in one draw, each
//            copy reading its instance from the pool's table;
//   outline  the food highlight: the silhouette grown in the view plane, drawn around the object;
//   quad     flat pictures: interface rectangles (rounded, filled), sprites, text from the distance
//            atlas, up to kQuadPictures pictures a draw;
//   blob     the soft shadows on the ground, one instance each: rounded rectangles fading out
//            past their edge (a round blob is one whose corners are all corner).
// Attribute locations and texture units are fixed here and shared with the vertex layouts in the
// renderer.

namespace render::shaders {

enum MeshAttribute {
    kPosition = 0,
    kNormal = 1,
    kColor = 2,
    kUv = 3,
    kModel0 = 4,        // 4 columns: 4..7
    kNormalMatrix0 = 8,  // 3 columns: 8..10
    kInstanceColor = 11,
    kInstanceParams = 12,  // x: hue turn (mesh) or outline width (outline); y: lit (mesh)
    kSlot = 13,            // pooled copies: the copy's slot in the pool's table
};

// A quad's, one set per quad (an instance).
enum QuadAttribute {
    kQuadCorner0 = 0,  // 4 corners: 0..3
    kQuadUv = 4,       // xy: the lower-left corner's, zw: the upper-right's
    kQuadLocal = 5,    // the same corners relative to the shape's centre (same units as the half size)
    kQuadHalfSize = 6,
    kQuadColor = 7,
    kQuadColor2 = 8,   // outline colour of text
    kQuadParams = 9,   // x: corner radius, y: kind, z: outline distance, w: which of the draw's pictures
};

enum BlobAttribute {
    kBlobPlace = 0,   // xyz: the middle of the shadow on its ground, w: its opacity
    kBlobExtent = 1,  // xy: the way of its first half size over the ground (x, z), zw: its half sizes
    kBlobEdge = 2,    // x: its corners' radius, y: how far it fades out past its shape
    kBlobScale = 3,   // the sizes above are in world units times this
};

// Kinds of quad.
enum QuadKind { kSolid = 0, kTextured = 1, kText = 2 };

// Texture units.
inline constexpr int kMeshTextureUnit = 0;
inline constexpr int kPoolTableUnit = 1;
inline constexpr int kQuadPictures = 8;  // units 0..7
inline constexpr int kFontUnit = 8;

// The pool's table: every slot is kPoolTexels texels of four floats in a row of kPoolSlotsPerRow
// slots: the translation with 1 for a drawn slot (0 hides the copy), the matrix' three columns
// with the hue turn, the lit flag and the normal matrix' last value, the rest of the normal
// matrix, and the colour.
inline constexpr int kPoolTexels = 7;
inline constexpr int kPoolSlotsPerRow = 256;

extern const char* const kInstanceAttributes;
extern const char* const kMeshVertex;
extern const char* const kPooledMeshVertex;
extern const char* const kMeshFragment;
extern const char* const kOutlineVertex;
extern const char* const kOutlineFragment;
extern const char* const kQuadOutputs;
extern const char* const kQuadVertex;
extern const char* const kBlobVertex;
extern const char* const kBlobFragment;
extern const char* const kQuadFragment;

}  // namespace render::shaders
