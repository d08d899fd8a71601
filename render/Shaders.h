#pragma once
// The renderer's shaders, in GLSL ES 3.00 so that the same text runs on the phone, the desktop and
// WebGL 2. Each source here is what follows the version line (Shader puts that first); the
// instanced ones share one block of instance attributes, put right after it. Three programs draw
// everything:
//   mesh    instanced meshes, lit or flat, with each instance's colour and hue turn;
//   outline the food highlight: the silhouette grown in the view plane, drawn around the object;
//   quad    flat pictures: interface rectangles (rounded, filled), sprites, text from the distance
//           atlas and the soft shadow blobs.
// Attribute locations are fixed here and shared with the vertex layouts in the renderer.

namespace render::shaders {

enum MeshAttribute {
    kPosition = 0,
    kNormal = 1,
    kColor = 2,
    kUv = 3,
    kModel0 = 4,        // 4 columns: 4..7
    kNormalMatrix0 = 8,  // 3 columns: 8..10
    kInstanceColor = 11,
    kInstanceParams = 12,  // x: hue turn (mesh) or outline width (outline)
};

enum QuadAttribute {
    kQuadPosition = 0,
    kQuadUv = 1,
    kQuadColor = 2,
    kQuadShape = 3,   // xy: point relative to the shape's centre, zw: half size (same units)
    kQuadParams = 4,  // x: corner radius, y: kind, z: outline distance, w: edge softness
    kQuadColor2 = 5,  // outline colour of text
};

// Kinds of quad.
enum QuadKind { kSolid = 0, kTextured = 1, kText = 2, kBlob = 3 };

extern const char* const kInstanceAttributes;
extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
extern const char* const kOutlineVertex;
extern const char* const kOutlineFragment;
extern const char* const kQuadVertex;
extern const char* const kQuadFragment;

}  // namespace render::shaders
