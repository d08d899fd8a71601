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

void main() {
    mat4 model = InstanceModel();
    gl_Position = u_viewProjection * (model * vec4(a_position, 1.0));
    v_normal = InstanceNormalMatrix() * a_normal;
    v_color = a_color * i_color;
    v_uv = a_uv;
    v_hue = i_params.x;
}
)";

const char* const kMeshFragment = R"(
precision highp float;

in vec3 v_normal;
in vec4 v_color;
in vec2 v_uv;
in float v_hue;

uniform sampler2D u_texture;
uniform float u_textured;
uniform float u_lit;
uniform vec3 u_toLight;
uniform vec3 u_lightColor;
uniform vec3 u_skyAmbient;
uniform vec3 u_groundAmbient;
uniform float u_wrap;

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
    if (u_lit > 0.5) {
        vec3 n = normalize(v_normal);
        float diffuse = max(0.0, (dot(n, u_toLight) + u_wrap) / (1.0 + u_wrap));
        vec3 ambient = mix(u_groundAmbient, u_skyAmbient, n.y * 0.5 + 0.5);
        c = min(c * (ambient + u_lightColor * diffuse), vec3(1.0));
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

const char* const kQuadVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec4 a_shape;
layout(location = 4) in vec4 a_params;
layout(location = 5) in vec4 a_color2;

uniform mat4 u_viewProjection;

out vec2 v_uv;
out vec4 v_color;
out vec4 v_shape;
out vec4 v_params;
out vec4 v_color2;

void main() {
    gl_Position = u_viewProjection * vec4(a_position, 1.0);
    v_uv = a_uv;
    v_color = a_color;
    v_shape = a_shape;
    v_params = a_params;
    v_color2 = a_color2;
}
)";

const char* const kQuadFragment = R"(
precision highp float;

in vec2 v_uv;
in vec4 v_color;
in vec4 v_shape;
in vec4 v_params;
in vec4 v_color2;

uniform sampler2D u_texture;
uniform sampler2D u_font;

out vec4 o_color;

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

    if (kind == 2) {
        float fill = smoothstep(0.5 - glyphWidth, 0.5 + glyphWidth, glyph);
        float edge = 0.5 - v_params.z;
        float rim = v_params.z > 0.0 ? smoothstep(edge - glyphWidth, edge + glyphWidth, glyph) : 0.0;
        // The letter over its outline, both with their own opacity.
        float front = fill * v_color.a;
        float back = (1.0 - front) * rim * v_color2.a;
        float alpha = front + back;
        if (alpha <= 0.0) discard;
        o_color = vec4((v_color.rgb * front + v_color2.rgb * back) / alpha, alpha);
        return;
    }
    if (kind == 3) {
        float r = length(v_shape.xy / v_shape.zw);
        float alpha = v_color.a * (1.0 - smoothstep(v_params.w, 1.0, r));
        if (alpha <= 0.0) discard;
        o_color = vec4(v_color.rgb, alpha);
        return;
    }
    vec4 c = v_color;
    if (kind == 1) c *= texture(u_texture, v_uv);
    c.a *= clamp(0.5 - edgeDistance / edgeWidth, 0.0, 1.0);
    if (c.a <= 0.0) discard;
    o_color = c;
}
)";

}  // namespace render::shaders
