#pragma once
// The opaque meshes of a frame, drawn from one pool: one draw for all of them, or one for each
// picture they wear, however many different meshes the market shows (every food kind, shelf, piece
// of furniture and part of every figure would otherwise be a draw of its own).
//
// The pool holds copies of the meshes side by side in one vertex and index buffer (for each
// picture), as many copies of a mesh as it is drawn times (a quarter more once it has grown). Every vertex of a copy
// carries the copy's slot in the pool's table, a float texture with each slot's placement, normal
// matrix, colour, hue turn and lit flag, read by the vertex shader; a slot nobody fills this frame
// hides its copy. So a frame sends only the table's slots that changed: a mesh that does not move
// keeps its instance on the GPU, and its vertices went up once. (There are two tables, used a
// frame each in turn, so a frame sends what changed since the table's last frame, and never
// writes into a table that the frame before may still be drawing from.) The copies are drawn in the order
// the meshes first came, each mesh's copies in the order its renderers come in the scene, as the
// batches of instanced draws had them.
//
// New copies go up when a mesh is drawn more times than it has copies; the pool is packed anew
// (everything sent again) when its buffers or its table are full, or when what it holds for
// meshes nobody draws any more comes to a quarter of what it draws. Needs the GL context.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/Graphics.h"
#include "engine/Math.h"
#include "render/DrawLists.h"
#include "render/Gl.h"

namespace render {

class MeshPool {
public:
    MeshPool() = default;
    ~MeshPool();
    MeshPool(const MeshPool&) = delete;
    MeshPool& operator=(const MeshPool&) = delete;

    // Whether the pool can draw a mesh placed by this matrix: an affine one, as a node's is.
    static bool Takes(const engine::Mat4& model);

    // Gives this frame's meshes their copies, in order, and sends what changed.
    void Prepare(const std::vector<PooledMesh>& meshes, std::int64_t frame, DrawCounter& counter);
    // Draws the frame's copies with `program` (the pooled program, in use, its view and light set).
    void Draw(Program& program, DrawCounter& counter) const;
    // The draws Draw makes.
    int Draws() const;
    // Forgets the meshes not drawn since `frame`, and packs anew at the next Prepare when what it
    // holds for nothing comes to a quarter of what it draws.
    void ReleaseUnused(std::int64_t frame);

    // What the pool holds: vertices in its buffers and slots of its table taken.
    std::size_t Vertices() const;
    std::uint32_t SlotsTaken() const { return nextSlot_; }

private:
    struct Vertex {
        engine::Vertex vertex;
        std::uint32_t slot;
    };
    struct Key {
        const engine::Mesh* mesh;
        GLuint texture;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };
    // `copies` copies of one mesh side by side in its group's buffers, with consecutive slots.
    struct Chunk {
        std::size_t firstVertex = 0;
        std::uint32_t firstSlot = 0;
        std::uint32_t copies = 0;
    };
    // One mesh wearing one picture.
    struct Kept {
        std::weak_ptr<const engine::Mesh> source;
        std::uint32_t version = 0;
        GLsizei indexCount = 0;
        std::size_t vertexCount = 0;
        std::size_t group = 0;
        std::vector<Chunk> chunks;
        std::uint32_t copies = 0;  // in all its chunks
        std::uint32_t used = 0;    // this frame
        std::uint32_t peak = 0;    // the most used in a frame since the pool was packed
        std::int64_t lastFrame = -1;
        // Where the next copy of this frame is.
        std::size_t chunk = 0;
        std::uint32_t inChunk = 0;
    };
    // The copies wearing one picture: one draw.
    struct Group {
        GLuint texture = 0;
        GLuint vao = 0;
        GLuint vbo = 0;
        GLuint ibo = 0;
        std::size_t vertexCapacity = 0;
        std::size_t vertices = 0;
        std::size_t indexCapacity = 0;
        std::size_t indices = 0;
        std::uint32_t used = 0;  // copies drawn this frame: none, no draw
    };

    Kept& Find(const PooledMesh& item, std::int64_t frame);
    void Retire(Kept& kept);
    static std::uint32_t MoreCopies(std::uint32_t copies, std::uint32_t used);
    bool Append(Kept& kept, const engine::Mesh& mesh, std::uint32_t copies, DrawCounter& counter);
    void Pack(std::int64_t frame, DrawCounter& counter);
    std::size_t GroupFor(GLuint texture);
    void MakeGroupBuffers(Group& group, std::size_t vertices, std::size_t indices);
    void EmitCopies(const engine::Mesh& mesh, GLsizei indexCount, std::size_t firstVertex, std::uint32_t firstSlot,
                    std::uint32_t copies);
    void ReserveTable(std::uint32_t slots);
    void WriteSlot(std::uint32_t slot, const Instance& instance);
    void HideSlot(std::uint32_t slot);
    void SendTable(DrawCounter& counter);

    std::unordered_map<Key, Kept, KeyHash> kept_;
    std::vector<Group> groups_;
    std::vector<Kept*> touched_;  // this frame's, in the order they first came
    std::vector<Kept*> order_;    // each frame item's
    std::size_t deadVertices_ = 0;
    bool packWanted_ = true;

    // Two tables, a frame each in turn: a frame never writes into the table the frame before it
    // reads (a driver that draws behind the program, as Mesa's software one does, would wait for
    // that frame to be drawn first).
    static constexpr int kTables = 2;
    struct Table {
        GLuint id = 0;
        std::vector<engine::Vec4> sent;  // what it holds
        bool fresh = false;              // `sent` means nothing: send it all
    };
    Table tables_[kTables];
    int table_ = 0;  // this frame's
    std::uint32_t slotCapacity_ = 0;
    std::uint32_t nextSlot_ = 0;
    std::vector<engine::Vec4> slots_;  // what the tables should hold

    std::vector<Vertex> vertexScratch_;
    std::vector<std::uint32_t> indexScratch_;
};

}  // namespace render
