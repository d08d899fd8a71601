// The renderer's GL layer: programs started together, each failure said with its program, its
// shader and the driver's own words.

#include <gtest/gtest.h>

#include <string>

#include "RenderFixture.h"
#include "render/Gl.h"

namespace rendertest {
namespace {

using GlLayer = RenderTest;

constexpr const char* kVertex = "void main() { gl_Position = vec4(0.0, 0.0, 0.0, 1.0); }\n";
constexpr const char* kFragment = "precision highp float;\nout vec4 o_color;\nvoid main() { o_color = vec4(1.0); }\n";

struct BrokenCase {
    const char* name;  // of the program
    const char* vertex;
    const char* fragment;
    const char* said;     // what the error starts with
    const char* quoted;   // a word of the driver's that must come along
};

TEST_F(GlLayer, AProgramThatDoesNotBuildSaysWhichShaderAndWhyWhileTheOthersBuild) {
    const BrokenCase cases[] = {
        {"vertex", "void main() { gl_Position = vec4(no_such_position); }\n", kFragment,
         "vertex program, vertex shader: ", "no_such_position"},
        {"fragment", kVertex,
         "precision highp float;\nout vec4 o_color;\nvoid main() { o_color = vec4(1.0) * no_such_tint; }\n",
         "fragment program, fragment shader: ", "no_such_tint"},
        // Each compiles; the fragment shader wants a value the vertex shader never gives.
        {"link", kVertex,
         "precision highp float;\nin vec4 v_missing;\nout vec4 o_color;\nvoid main() { o_color = v_missing; }\n",
         "link program, link: ", "v_missing"},
    };
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A good program started on either side of the broken one, every status asked at the end.
        render::Shader goodVertex(GL_VERTEX_SHADER, {kVertex});
        render::Shader goodFragment(GL_FRAGMENT_SHADER, {kFragment});
        render::Shader vertex(GL_VERTEX_SHADER, {c.vertex});
        render::Shader fragment(GL_FRAGMENT_SHADER, {c.fragment});
        render::Program before, broken, after;
        before.Start("before", goodVertex, goodFragment);
        broken.Start(c.name, vertex, fragment);
        after.Start("after", goodVertex, goodFragment);
        std::string error;
        EXPECT_TRUE(before.Finish(&error)) << error;
        EXPECT_FALSE(broken.Finish(&error));
        EXPECT_EQ(error.rfind(c.said, 0), 0u) << error;
        EXPECT_NE(error.find(c.quoted), std::string::npos) << error;
        error.clear();
        EXPECT_TRUE(after.Finish(&error)) << error;
    }
}

TEST_F(GlLayer, ProgramsAreDoneOnceFinishedAndTheSourceFollowsTheVersionLine) {
    // ES 3.00 only: texelFetch and an unsigned attribute, so the version line came first.
    render::Shader vertex(GL_VERTEX_SHADER, {"layout(location = 0) in uint a_slot;\n",
                                             "uniform highp sampler2D u_table;\n",
                                             "void main() { gl_Position = texelFetch(u_table, ivec2(int(a_slot), 0), 0); }\n"});
    render::Shader fragment(GL_FRAGMENT_SHADER, {kFragment});
    render::Program program;
    program.Start("texel", vertex, fragment);
    std::string error;
    ASSERT_TRUE(program.Finish(&error)) << error;
    EXPECT_TRUE(program.Done());
}

}  // namespace
}  // namespace rendertest
