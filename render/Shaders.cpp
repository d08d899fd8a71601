#include "render/Shaders.h"

namespace render::shaders {

const char* const kInstanceAttributes = R"(
layout(location = 4) in vec4 i_model0;
layout(location = 5) in vec4 i_model1;
layout(location = 6) in vec4 i_model2;
layout(location = 7) in vec4 i_model3;
layout(location = 8) in vec3 i_normal0;
layout(location = 9) in vec3 i_normal1;
layout(location = 10) in vec3 i_normal2;
layout(location = 11) in vec4 i_color;
layout(location = 12) in vec4 i_params;

mat4 InstanceModel() { return mat4(i_model0, i_model1, i_model2, i_model3); }
mat3 InstanceNormalMatrix() { return mat3(i_normal0, i_normal1, i_normal2); }
)";

const char* const kMeshVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_uv;

uniform mat4 u_viewProjection;

out vec3 v_normal;
out vec4 v_color;
out vec2 v_uv;
out float v_hue;
flat out float v_lit;

void main() {
    mat4 model = InstanceModel();
    gl_Position = u_viewProjection * (model * vec4(a_position, 1.0));
    v_normal = InstanceNormalMatrix() * a_normal;
    v_color = a_color * i_color;
    v_uv = a_uv;
    v_hue = i_params.x;
    v_lit = i_params.y;
}
)";

// A slot's texels (kPoolTexels a slot, kPoolSlotsPerRow slots a row, as in Shaders.h).
const char* const kPooledMeshVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_uv;
layout(location = 13) in uint a_slot;

uniform mat4 u_viewProjection;
uniform highp sampler2D u_instances;

out vec3 v_normal;
out vec4 v_color;
out vec2 v_uv;
out float v_hue;
flat out float v_lit;

vec4 Entry(ivec2 slot, int part) { return texelFetch(u_instances, slot + ivec2(part, 0), 0); }

void main() {
    ivec2 slot = ivec2(int(a_slot & 255u) * 7, int(a_slot >> 8u));
    vec4 place = Entry(slot, 0);
    if (place.w < 0.5) {
        // A copy nobody draws this frame: behind the far plane, every corner of it.
        gl_Position = vec4(0.0, 0.0, 2.0, 1.0);
        v_normal = vec3(0.0);
        v_color = vec4(0.0);
        v_uv = vec2(0.0);
        v_hue = 0.0;
        v_lit = 0.0;
        return;
    }
    vec4 c0 = Entry(slot, 1);
    vec4 c1 = Entry(slot, 2);
    vec4 c2 = Entry(slot, 3);
    vec4 n0 = Entry(slot, 4);
    vec4 n1 = Entry(slot, 5);
    mat4 model = mat4(vec4(c0.xyz, 0.0), vec4(c1.xyz, 0.0), vec4(c2.xyz, 0.0), vec4(place.xyz, 1.0));
    gl_Position = u_viewProjection * (model * vec4(a_position, 1.0));
    v_normal = mat3(n0.xyz, vec3(n0.w, n1.xy), vec3(n1.zw, c2.w)) * a_normal;
    v_color = a_color * Entry(slot, 6);
    v_uv = a_uv;
    v_hue = c0.w;
    v_lit = c1.w;
}
)";

const char* const kMeshFragment = R"(
precision highp float;

in vec3 v_normal;
in vec4 v_color;
in vec2 v_uv;
in float v_hue;
flat in float v_lit;

uniform sampler2D u_texture;
uniform float u_textured;
uniform vec3 u_toKey;
uniform vec3 u_keyColor;
uniform float u_keyWrap;
uniform vec3 u_toFill;
uniform vec3 u_fillColor;
uniform vec3 u_skyAmbient;
uniform vec3 u_groundAmbient;

out vec4 o_color;

vec3 ShiftHue(vec3 c, float turns) {
    float maxC = max(c.r, max(c.g, c.b));
    float minC = min(c.r, min(c.g, c.b));
    float chroma = maxC - minC;
    if (chroma <= 1e-6 || turns == 0.0) return c;
    float hue;
    if (maxC == c.r) hue = mod((c.g - c.b) / chroma, 6.0);
    else if (maxC == c.g) hue = (c.b - c.r) / chroma + 2.0;
    else hue = (c.r - c.g) / chroma + 4.0;
    hue = fract(hue / 6.0 + turns);
    float h6 = hue * 6.0;
    vec3 k = clamp(vec3(abs(h6 - 3.0) - 1.0, 2.0 - abs(h6 - 2.0), 2.0 - abs(h6 - 4.0)), 0.0, 1.0);
    return minC + k * chroma;
}

void main() {
    vec4 albedo = v_color;
    if (u_textured > 0.5) albedo *= texture(u_texture, v_uv);
    vec3 c = ShiftHue(albedo.rgb, v_hue);
    if (v_lit > 0.5) {
        // The warm key light, wrapped round the terminator; the cool fill; the sky and the ground.
        vec3 n = normalize(v_normal);
        float key = max(0.0, (dot(n, u_toKey) + u_keyWrap) / (1.0 + u_keyWrap));
        float fill = max(0.0, dot(n, u_toFill));
        vec3 ambient = mix(u_groundAmbient, u_skyAmbient, n.y * 0.5 + 0.5);
        c = min(c * (ambient + u_keyColor * key + u_fillColor * fill), vec3(1.0));
    }
    o_color = vec4(c, albedo.a);
}
)";

const char* const kOutlineVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;

uniform mat4 u_view;
uniform mat4 u_projection;
uniform vec3 u_center;  // the mesh's middle, in its own space
uniform float u_grow;   // times the highlight's width

out vec4 v_color;

void main() {
    mat4 model = InstanceModel();
    vec4 p = u_view * (model * vec4(a_position, 1.0));
    vec4 c = u_view * (model * vec4(u_center, 1.0));
    // Grow away from the middle in the view plane, so the rim is even all round on screen; a
    // vertex at the middle itself falls back on its normal.
    vec2 away = p.xy - c.xy;
    if (dot(away, away) < 1e-10) away = (u_view * vec4(InstanceNormalMatrix() * a_normal, 0.0)).xy;
    if (dot(away, away) > 1e-10) p.xy += normalize(away) * i_params.x * u_grow;
    gl_Position = u_projection * p;
    v_color = i_color;
}
)";

const char* const kOutlineFragment = R"(
precision highp float;
in vec4 v_color;
uniform float u_alpha;
out vec4 o_color;
void main() {
    o_color = vec4(v_color.rgb, v_color.a * u_alpha);
}
)";

// What the quads' fragment shader reads, from either vertex shader that feeds it.
const char* const kQuadOutputs = R"(
uniform mat4 u_viewProjection;

out vec2 v_uv;
out vec4 v_color;
out vec4 v_shape;
out vec4 v_params;
out vec4 v_color2;
flat out float v_picture;
)";

// A quad is an instance: corner i of it is index i of the index pattern 0 1 2 0 2 3, and every
// value of a corner is picked from the quad's, as they were given.
const char* const kQuadVertex = R"(
layout(location = 0) in vec3 q_corner0;
layout(location = 1) in vec3 q_corner1;
layout(location = 2) in vec3 q_corner2;
layout(location = 3) in vec3 q_corner3;
layout(location = 4) in vec4 q_uv;     // the lower-left corner's, the upper-right's
layout(location = 5) in vec4 q_local;  // the same corners relative to the shape's centre
layout(location = 6) in vec2 q_halfSize;
layout(location = 7) in vec4 q_color;
layout(location = 8) in vec4 q_color2;
layout(location = 9) in vec4 q_params;  // corner radius, kind, outline distance, picture

void main() {
    bool right = gl_VertexID == 1 || gl_VertexID == 2;
    bool top = gl_VertexID >= 2;
    vec3 corner = gl_VertexID == 0 ? q_corner0 : gl_VertexID == 1 ? q_corner1 : gl_VertexID == 2 ? q_corner2 : q_corner3;
    gl_Position = u_viewProjection * vec4(corner, 1.0);
    v_uv = vec2(right ? q_uv.z : q_uv.x, top ? q_uv.w : q_uv.y);
    v_color = q_color;
    v_shape = vec4(right ? q_local.z : q_local.x, top ? q_local.w : q_local.y, q_halfSize);
    v_params = vec4(q_params.xyz, 0.0);
    v_color2 = q_color2;
    v_picture = q_params.w;
}
)";

// A shadow is a rounded rectangle lying on its ground; its square reaches as far as it fades, the
// corners counter-clockwise from the lower-left as a quad's. Its sizes are in units of its scale,
// so that a round one keeps all but its scale as it grows.
const char* const kBlobVertex = R"(
layout(location = 0) in vec4 b_place;   // its middle on the ground; its opacity
layout(location = 1) in vec4 b_extent;  // the way of its first half size over the ground (x, z); its half sizes
layout(location = 2) in vec2 b_edge;    // its corners' radius; how far it fades out past its shape
layout(location = 3) in float b_scale;  // what those sizes are in: world units times this

uniform mat4 u_viewProjection;

out vec2 v_local;       // in the shape's own units, as are the rest
flat out vec4 v_shape;  // its half sizes, its corners' radius, its fade
flat out float v_opacity;

void main() {
    vec2 reach = b_extent.zw + b_edge.y;
    vec2 local = vec2(gl_VertexID == 1 || gl_VertexID == 2 ? reach.x : -reach.x, gl_VertexID >= 2 ? reach.y : -reach.y);
    vec2 across = b_extent.xy * b_scale;
    vec2 ground = b_place.xz + across * local.x + vec2(-across.y, across.x) * local.y;
    gl_Position = u_viewProjection * vec4(ground.x, b_place.y, ground.y, 1.0);
    v_local = local;
    v_shape = vec4(b_extent.zw, min(b_edge.x, min(b_extent.z, b_extent.w)), max(b_edge.y, 1e-4));
    v_opacity = b_place.w;
}
)";

const char* const kBlobFragment = R"(
precision highp float;

in vec2 v_local;
flat in vec4 v_shape;
flat in float v_opacity;

uniform vec3 u_shadowColor;

out vec4 o_color;

void main() {
    // How far outside the rounded rectangle: full inside, gone at the fade's end.
    vec2 q = abs(v_local) - v_shape.xy + v_shape.z;
    float outside = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - v_shape.z;
    float alpha = v_opacity * (1.0 - smoothstep(0.0, v_shape.w, outside));
    if (alpha <= 0.0) discard;
    o_color = vec4(u_shadowColor, alpha);
}
)";

const char* const kQuadFragment = R"(
precision highp float;

in vec2 v_uv;
in vec4 v_color;
in vec4 v_shape;
in vec4 v_params;
in vec4 v_color2;
flat in float v_picture;

uniform sampler2D u_pictures[8];
uniform sampler2D u_font;

out vec4 o_color;

// One of the draw's pictures, its level of detail from the derivatives taken outside any branch.
vec4 Picture(int which, vec2 uv, vec2 dx, vec2 dy) {
    switch (which) {
        case 0: return textureGrad(u_pictures[0], uv, dx, dy);
        case 1: return textureGrad(u_pictures[1], uv, dx, dy);
        case 2: return textureGrad(u_pictures[2], uv, dx, dy);
        case 3: return textureGrad(u_pictures[3], uv, dx, dy);
        case 4: return textureGrad(u_pictures[4], uv, dx, dy);
        case 5: return textureGrad(u_pictures[5], uv, dx, dy);
        case 6: return textureGrad(u_pictures[6], uv, dx, dy);
        default: return textureGrad(u_pictures[7], uv, dx, dy);
    }
}

// Coverage of a rectangle with rounded corners, smooth over one pixel at its edge.
float RoundedDistance(vec2 p, vec2 halfSize, float radius) {
    radius = min(radius, min(halfSize.x, halfSize.y));
    vec2 q = abs(p) - halfSize + radius;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
}

void main() {
    int kind = int(v_params.y + 0.5);
    // Derivatives first, outside any branch.
    float edgeDistance = RoundedDistance(v_shape.xy, v_shape.zw, v_params.x);
    float edgeWidth = max(fwidth(edgeDistance), 1e-5);
    float glyph = texture(u_font, v_uv).r;
    float glyphWidth = max(fwidth(glyph) * 0.7, 1e-4);
    vec2 uvDx = dFdx(v_uv);
    vec2 uvDy = dFdy(v_uv);

    if (kind == 2) {
        float fill = smoothstep(0.5 - glyphWidth, 0.5 + glyphWidth, glyph);
        float edge = 0.5 - v_params.z;
        float rim = v_params.z > 0.0 ? smoothstep(edge - glyphWidth, edge + glyphWidth, glyph) : 0.0;
        // The letter over its outline, both with their own opacity; the outline shows only where
        // the letter is not, so a fading letter shows what is behind it, never its outline.
        float front = fill * v_color.a;
        float back = (1.0 - fill) * rim * v_color2.a;
        float alpha = front + back;
        if (alpha <= 0.0) discard;
        o_color = vec4((v_color.rgb * front + v_color2.rgb * back) / alpha, alpha);
        return;
    }
    vec4 c = v_color;
    if (kind == 1) c *= Picture(int(v_picture + 0.5), v_uv, uvDx, uvDy);
    c.a *= clamp(0.5 - edgeDistance / edgeWidth, 0.0, 1.0);
    if (c.a <= 0.0) discard;
    o_color = c;
}
)";

}  // namespace render::shaders
