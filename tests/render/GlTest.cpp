// The renderer's GL layer: programs started together, each failure said with its program, its
// shader and the driver's own words; a kept buffer that holds exactly what it was last given
// while sending only what changed; and a frame gathered without sending anything, then sent.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "RenderFixture.h"
#include "render/DrawLists.h"
#include "render/Gl.h"
#include "render/GpuResources.h"
#include "render/Renderer.h"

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

// What the GPU holds of a buffer, read back.
std::vector<std::uint8_t> Held(render::KeptBuffer& buffer, std::size_t bytes) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer.Id());
    std::vector<std::uint8_t> out(bytes);
    const void* mapped = glMapBufferRange(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), GL_MAP_READ_BIT);
    if (mapped) std::memcpy(out.data(), mapped, bytes);
    glUnmapBuffer(GL_ARRAY_BUFFER);
    return out;
}

struct KeptCase {
    const char* change;
    std::size_t size;                          // of the data after the change
    std::vector<std::size_t> touched;           // bytes changed
    int uploads;
    std::size_t mostBytes;
};

TEST_F(GlLayer, AKeptBufferHoldsWhatItWasGivenAndSendsOnlyWhatChanged) {
    const KeptCase cases[] = {
        {"nothing", 4096, {}, 0, 0},
        {"one byte", 4096, {1000}, 1, 64},
        {"two bytes close together", 4096, {1000, 1200}, 1, 320},
        {"two bytes far apart", 4096, {100, 3900}, 2, 128},
        {"the first and the last byte", 4096, {0, 4095}, 2, 128},
        {"longer than it had room for", 6000, {}, 1, 6000},
        {"a shorter buffer, a byte in it", 1000, {999}, 1, 64},
        {"the longer one again, as it was", 6000, {}, 0, 0},
        {"a longer tail within its room", 8000, {}, 1, 8000 - 6000},
        {"far more than it had room for", 20000, {5}, 1, 20000},
    };
    render::KeptBuffer buffer;
    render::DrawCounter counter;
    std::vector<std::uint8_t> data(4096);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7 + 3);
    buffer.Update(GL_ARRAY_BUFFER, data.data(), data.size(), counter);
    EXPECT_EQ(counter.UploadBytes(), 4096);
    ASSERT_EQ(Held(buffer, data.size()), data);
    std::vector<std::uint8_t> longest = data;
    for (const KeptCase& c : cases) {
        SCOPED_TRACE(c.change);
        if (c.size > longest.size())
            for (std::size_t i = longest.size(); i < c.size; ++i) longest.push_back(static_cast<std::uint8_t>(i * 13 + 1));
        for (std::size_t at : c.touched) longest[at] = static_cast<std::uint8_t>(longest[at] + 1);
        counter.Reset();
        buffer.Update(GL_ARRAY_BUFFER, longest.data(), c.size, counter);
        EXPECT_EQ(counter.Uploads(), c.uploads);
        EXPECT_LE(counter.UploadBytes(), static_cast<long long>(c.mostBytes));
        const std::vector<std::uint8_t> held = Held(buffer, c.size);
        EXPECT_TRUE(std::equal(held.begin(), held.end(), longest.begin())) << "the GPU holds what was given last";
    }
}

// Gathering a frame only names what it wants (the pictures, the buffers of a see-through mesh
// drawn instanced, a new mesh): nothing reaches the GPU until the send step, which sends it all
// before anything is drawn; a second frame of the same scene wants nothing new.
TEST_F(GlLayer, GatheringAFrameSendsNothingAndTheSendStepSendsWhatItWanted) {
    AddCamera();
    engine::MeshRenderer& pictured = AddCube({-1.5f, 0.0f, 4.0f}, {1, 1, 1, 1});
    auto picture = std::make_shared<engine::Texture>();
    picture->width = picture->height = 4;
    picture->rgba.assign(4 * 4 * 4, 200);
    pictured.material.texture = picture;
    engine::MeshRenderer& glass = AddCube({1.5f, 0.0f, 4.0f}, {0.2f, 0.6f, 1.0f, 0.5f});
    glass.material.transparent = true;

    render::GpuResources gpu;
    render::DrawCounter counter;
    gpu.CountInto(&counter);
    render::DrawLists lists;
    render::FrameStats stats;
    const engine::Camera& camera = *world->MainCamera();
    lists.Gather(*world, camera, gpu, 1, stats);
    EXPECT_EQ(counter.Uploads(), 0) << "gathering sends nothing";
    ASSERT_EQ(lists.transparent.size(), 1u);
    ASSERT_EQ(lists.pooled.size(), 1u);
    EXPECT_NE(lists.pooled[0].texture, 0u) << "the picture is named while gathering";
    EXPECT_EQ(lists.transparent[0]->key.mesh->sent, false);
    gpu.Send();
    EXPECT_EQ(lists.transparent[0]->key.mesh->sent, true) << "the see-through cube's own buffers";
    EXPECT_GE(counter.UploadBytes(), static_cast<long long>(picture->rgba.size() + cube->vertices.size() * sizeof(engine::Vertex)));
    counter.Reset();
    lists.Gather(*world, camera, gpu, 2, stats);
    gpu.Send();
    EXPECT_EQ(counter.Uploads(), 0) << "nothing new the second time";
}

}  // namespace
}  // namespace rendertest
