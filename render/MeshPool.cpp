// The pool of opaque meshes: copies laid side by side, their slots in the table, and what a frame
// sends of them.
#include "render/MeshPool.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>

#include "render/Shaders.h"

namespace render {

using engine::Vec3;
using engine::Vec4;

namespace {

constexpr std::size_t kRowTexels = static_cast<std::size_t>(shaders::kPoolSlotsPerRow) * shaders::kPoolTexels;
// Changed texels closer than a slot go up as one run.
constexpr std::size_t kTableGapTexels = shaders::kPoolTexels;

template <class T>
T RoomFor(T needed, T least) {
    return needed + needed / 4 + least;  // a quarter more, so that a few more copies fit without packing
}

}  // namespace

std::size_t MeshPool::KeyHash::operator()(const Key& key) const {
    std::size_t h = std::hash<const void*>()(key.mesh);
    return h ^ (std::hash<unsigned>()(key.texture) + 0x9e3779b9u + (h << 6) + (h >> 2));
}

MeshPool::~MeshPool() {
    for (Group& group : groups_) {
        glDeleteVertexArrays(1, &group.vao);
        glDeleteBuffers(1, &group.vbo);
        glDeleteBuffers(1, &group.ibo);
    }
    for (Table& table : tables_)
        if (table.id) glDeleteTextures(1, &table.id);
}

bool MeshPool::Takes(const engine::Mat4& model) {
    return model[0][3] == 0.0f && model[1][3] == 0.0f && model[2][3] == 0.0f && model[3][3] == 1.0f;
}

std::uint32_t MeshPool::MoreCopies(std::uint32_t copies, std::uint32_t used) {
    // Exactly as many as drawn the first time (most meshes never change their count); a mesh
    // drawn more often than before gets a quarter more room at least, so that it seldom grows.
    if (copies == 0) return used;
    return std::max(used - copies, std::max<std::uint32_t>(1, copies / 4));
}

// ---- A frame ----------------------------------------------------------------------------------

MeshPool::Kept& MeshPool::Find(const PooledMesh& item, std::int64_t frame) {
    const engine::MeshRef& mesh = *item.mesh;
    Kept& kept = kept_[Key{mesh.get(), item.texture}];
    if (kept.lastFrame != frame) {
        // The same mesh as last time, unchanged? Another one may have come at the same address.
        const bool same = !kept.source.owner_before(mesh) && !mesh.owner_before(kept.source) &&
                          kept.version == mesh->version && kept.indexCount == item.indexCount;
        if (!same) {
            Retire(kept);
            kept.source = mesh;
            kept.version = mesh->version;
            kept.indexCount = item.indexCount;
            kept.vertexCount = mesh->vertices.size();
            kept.group = GroupFor(item.texture);
        }
        kept.lastFrame = frame;
        kept.used = 0;
        kept.chunk = 0;
        kept.inChunk = 0;
        touched_.push_back(&kept);
    }
    ++kept.used;
    return kept;
}

void MeshPool::Retire(Kept& kept) {
    for (const Chunk& chunk : kept.chunks) {
        for (std::uint32_t copy = 0; copy < chunk.copies; ++copy) HideSlot(chunk.firstSlot + copy);
        deadVertices_ += chunk.copies * kept.vertexCount;
    }
    kept.chunks.clear();
    kept.copies = 0;
    kept.peak = 0;
}

void MeshPool::Prepare(const std::vector<PooledMesh>& meshes, std::int64_t frame, DrawCounter& counter) {
    touched_.clear();
    order_.clear();
    for (const PooledMesh& item : meshes) order_.push_back(&Find(item, frame));
    if (!packWanted_) {
        for (Kept* kept : touched_) {
            if (kept->used <= kept->copies) continue;
            const std::uint32_t more = MoreCopies(kept->copies, kept->used);
            const std::shared_ptr<const engine::Mesh> mesh = kept->source.lock();
            if (!mesh || !Append(*kept, *mesh, more, counter)) {
                packWanted_ = true;
                break;
            }
        }
    }
    if (packWanted_) Pack(frame, counter);

    for (std::size_t i = 0; i < meshes.size(); ++i) {
        Kept& kept = *order_[i];
        while (kept.inChunk >= kept.chunks[kept.chunk].copies) {
            ++kept.chunk;
            kept.inChunk = 0;
        }
        WriteSlot(kept.chunks[kept.chunk].firstSlot + kept.inChunk++, meshes[i].instance);
    }
    // Every copy nobody drew this frame hides.
    for (Group& group : groups_) group.used = 0;
    for (const Kept* kept : touched_) groups_[kept->group].used += kept->used;
    for (auto& [key, kept] : kept_) {
        if (kept.lastFrame != frame) {
            kept.chunk = 0;
            kept.inChunk = 0;
        }
        for (std::size_t c = kept.chunk; c < kept.chunks.size(); ++c)
            for (std::uint32_t copy = c == kept.chunk ? kept.inChunk : 0; copy < kept.chunks[c].copies; ++copy)
                HideSlot(kept.chunks[c].firstSlot + copy);
        if (kept.lastFrame == frame) kept.peak = std::max(kept.peak, kept.used);
    }
    SendTable(counter);
}

void MeshPool::Draw(Program& program, DrawCounter& counter) const {
    glActiveTexture(GL_TEXTURE0 + shaders::kPoolTableUnit);
    glBindTexture(GL_TEXTURE_2D, tables_[table_].id);
    glActiveTexture(GL_TEXTURE0 + shaders::kMeshTextureUnit);
    for (const Group& group : groups_) {
        if (group.used == 0) continue;
        glUniform1f(program.Uniform("u_textured"), group.texture ? 1.0f : 0.0f);
        glBindTexture(GL_TEXTURE_2D, group.texture);
        glBindVertexArray(group.vao);
        counter.Elements(GL_TRIANGLES, static_cast<GLsizei>(group.indices), GL_UNSIGNED_INT, nullptr);
    }
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

int MeshPool::Draws() const {
    return static_cast<int>(std::count_if(groups_.begin(), groups_.end(), [](const Group& g) { return g.used > 0; }));
}

void MeshPool::ReleaseUnused(std::int64_t frame) {
    std::size_t live = 0;
    for (auto it = kept_.begin(); it != kept_.end();) {
        if (it->second.lastFrame < frame) {
            Retire(it->second);
            it = kept_.erase(it);
        } else {
            live += it->second.copies * it->second.vertexCount;
            ++it;
        }
    }
    if (deadVertices_ > live / 4) packWanted_ = true;
}

std::size_t MeshPool::Vertices() const {
    std::size_t vertices = 0;
    for (const Group& group : groups_) vertices += group.vertices;
    return vertices;
}

// ---- Copies -----------------------------------------------------------------------------------

std::size_t MeshPool::GroupFor(GLuint texture) {
    for (std::size_t i = 0; i < groups_.size(); ++i)
        if (groups_[i].texture == texture) return i;
    groups_.emplace_back();
    groups_.back().texture = texture;
    return groups_.size() - 1;
}

void MeshPool::EmitCopies(const engine::Mesh& mesh, GLsizei indexCount, std::size_t firstVertex,
                          std::uint32_t firstSlot, std::uint32_t copies) {
    // Written in place rather than pushed one by one: a pool packed anew writes every vertex of
    // the market, and the web game's frame is short.
    const std::size_t vertexCount = mesh.vertices.size();
    const auto indices = static_cast<std::size_t>(indexCount);
    const std::size_t vertexAt = vertexScratch_.size();
    const std::size_t indexAt = indexScratch_.size();
    vertexScratch_.resize(vertexAt + copies * vertexCount);
    indexScratch_.resize(indexAt + copies * indices);
    Vertex* vertex = vertexScratch_.data() + vertexAt;
    std::uint32_t* index = indexScratch_.data() + indexAt;
    const engine::Vertex* from = mesh.vertices.data();
    const std::uint32_t* fromIndex = mesh.indices.data();
    for (std::uint32_t copy = 0; copy < copies; ++copy) {
        const std::uint32_t slot = firstSlot + copy;
        for (std::size_t v = 0; v < vertexCount; ++v) *vertex++ = {from[v], slot};
        const auto base = static_cast<std::uint32_t>(firstVertex + copy * vertexCount);
        for (std::size_t i = 0; i < indices; ++i) *index++ = base + fromIndex[i];
    }
}

bool MeshPool::Append(Kept& kept, const engine::Mesh& mesh, std::uint32_t copies, DrawCounter& counter) {
    Group& group = groups_[kept.group];
    const std::size_t vertices = copies * kept.vertexCount;
    const std::size_t indices = copies * static_cast<std::size_t>(kept.indexCount);
    if (group.vertices + vertices > group.vertexCapacity || group.indices + indices > group.indexCapacity ||
        nextSlot_ + copies > slotCapacity_)
        return false;
    vertexScratch_.clear();
    indexScratch_.clear();
    EmitCopies(mesh, kept.indexCount, group.vertices, nextSlot_, copies);
    glBindVertexArray(group.vao);
    glBindBuffer(GL_ARRAY_BUFFER, group.vbo);
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(group.vertices * sizeof(Vertex)),
                    static_cast<GLsizeiptr>(vertexScratch_.size() * sizeof(Vertex)), vertexScratch_.data());
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(group.indices * sizeof(std::uint32_t)),
                    static_cast<GLsizeiptr>(indexScratch_.size() * sizeof(std::uint32_t)), indexScratch_.data());
    glBindVertexArray(0);
    counter.Uploaded(vertexScratch_.size() * sizeof(Vertex));
    counter.Uploaded(indexScratch_.size() * sizeof(std::uint32_t));
    kept.chunks.push_back({group.vertices, nextSlot_, copies});
    kept.copies += copies;
    group.vertices += vertices;
    group.indices += indices;
    nextSlot_ += copies;
    return true;
}

void MeshPool::MakeGroupBuffers(Group& group, std::size_t vertices, std::size_t indices) {
    if (!group.vao) {
        glGenVertexArrays(1, &group.vao);
        glGenBuffers(1, &group.vbo);
        glGenBuffers(1, &group.ibo);
    }
    glBindVertexArray(group.vao);
    glBindBuffer(GL_ARRAY_BUFFER, group.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices * sizeof(Vertex)), nullptr, GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    const auto attribute = [&](GLuint location, GLint size, std::size_t offset) {
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(Vertex, vertex) + offset));
    };
    attribute(shaders::kPosition, 3, offsetof(engine::Vertex, position));
    attribute(shaders::kNormal, 3, offsetof(engine::Vertex, normal));
    attribute(shaders::kColor, 4, offsetof(engine::Vertex, color));
    attribute(shaders::kUv, 2, offsetof(engine::Vertex, uv));
    glEnableVertexAttribArray(shaders::kSlot);
    glVertexAttribIPointer(shaders::kSlot, 1, GL_UNSIGNED_INT, stride, reinterpret_cast<const void*>(offsetof(Vertex, slot)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, group.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices * sizeof(std::uint32_t)), nullptr,
                 GL_STATIC_DRAW);
    glBindVertexArray(0);
    group.vertexCapacity = vertices;
    group.indexCapacity = indices;
    group.vertices = 0;
    group.indices = 0;
}

void MeshPool::Pack(std::int64_t frame, DrawCounter& counter) {
    packWanted_ = false;
    deadVertices_ = 0;
    // What goes in: this frame's meshes in the order they came, then the others still alive that
    // were drawn since the last packing, each with room for the most it was drawn in a frame.
    std::vector<Kept*> packing = touched_;
    std::vector<std::shared_ptr<const engine::Mesh>> sources;
    for (Kept* kept : touched_) sources.push_back(kept->source.lock());
    for (auto it = kept_.begin(); it != kept_.end();) {
        Kept& kept = it->second;
        if (kept.lastFrame == frame) {
            ++it;
            continue;
        }
        std::shared_ptr<const engine::Mesh> source = kept.source.lock();
        if (!source || source->version != kept.version || kept.peak == 0) {
            it = kept_.erase(it);
            continue;
        }
        packing.push_back(&kept);
        sources.push_back(std::move(source));
        ++it;
    }

    std::vector<std::size_t> groupVertices(groups_.size(), 0);
    std::vector<std::size_t> groupIndices(groups_.size(), 0);
    for (Kept* kept : packing) {
        kept->chunks.clear();
        if (kept->lastFrame != frame) kept->used = 0;
        kept->copies = std::max(kept->used, kept->peak);
        kept->peak = kept->used;
        groupVertices[kept->group] += kept->copies * kept->vertexCount;
        groupIndices[kept->group] += kept->copies * static_cast<std::size_t>(kept->indexCount);
    }
    std::uint32_t slots = 0;
    for (const Kept* kept : packing) slots += kept->copies;
    ReserveTable(RoomFor<std::uint32_t>(slots, shaders::kPoolSlotsPerRow));
    std::fill(slots_.begin(), slots_.end(), Vec4(0.0f));
    for (Table& table : tables_) table.fresh = true;
    nextSlot_ = 0;

    for (std::size_t g = 0; g < groups_.size(); ++g) {
        Group& group = groups_[g];
        MakeGroupBuffers(group, RoomFor<std::size_t>(groupVertices[g], 1024), RoomFor<std::size_t>(groupIndices[g], 3072));
        vertexScratch_.clear();
        indexScratch_.clear();
        for (std::size_t i = 0; i < packing.size(); ++i) {
            Kept& kept = *packing[i];
            if (kept.group != g || kept.copies == 0) continue;
            EmitCopies(*sources[i], kept.indexCount, group.vertices, nextSlot_, kept.copies);
            kept.chunks.push_back({group.vertices, nextSlot_, kept.copies});
            group.vertices += kept.copies * kept.vertexCount;
            group.indices += kept.copies * static_cast<std::size_t>(kept.indexCount);
            nextSlot_ += kept.copies;
        }
        if (vertexScratch_.empty()) continue;
        glBindVertexArray(group.vao);
        glBindBuffer(GL_ARRAY_BUFFER, group.vbo);
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertexScratch_.size() * sizeof(Vertex)),
                        vertexScratch_.data());
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(indexScratch_.size() * sizeof(std::uint32_t)),
                        indexScratch_.data());
        glBindVertexArray(0);
        counter.Uploaded(vertexScratch_.size() * sizeof(Vertex));
        counter.Uploaded(indexScratch_.size() * sizeof(std::uint32_t));
    }
}

// ---- The table --------------------------------------------------------------------------------

void MeshPool::ReserveTable(std::uint32_t slots) {
    const std::uint32_t perRow = shaders::kPoolSlotsPerRow;
    const std::uint32_t capacity = (slots + perRow - 1) / perRow * perRow;
    if (capacity <= slotCapacity_) return;
    slotCapacity_ = capacity;
    glActiveTexture(GL_TEXTURE0 + shaders::kPoolTableUnit);
    for (Table& table : tables_) {
        if (!table.id) glGenTextures(1, &table.id);
        glBindTexture(GL_TEXTURE_2D, table.id);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, static_cast<GLsizei>(kRowTexels),
                     static_cast<GLsizei>(capacity / perRow), 0, GL_RGBA, GL_FLOAT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        table.sent.assign(static_cast<std::size_t>(capacity) * shaders::kPoolTexels, Vec4(0.0f));
        table.fresh = true;
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    slots_.assign(static_cast<std::size_t>(capacity) * shaders::kPoolTexels, Vec4(0.0f));
}

void MeshPool::WriteSlot(std::uint32_t slot, const Instance& instance) {
    Vec4* t = &slots_[static_cast<std::size_t>(slot) * shaders::kPoolTexels];
    const engine::Mat4& m = instance.model;
    t[0] = Vec4(Vec3(m[3]), 1.0f);
    t[1] = Vec4(Vec3(m[0]), instance.params.x);
    t[2] = Vec4(Vec3(m[1]), instance.params.y);
    t[3] = Vec4(Vec3(m[2]), instance.normal2.z);
    t[4] = Vec4(instance.normal0, instance.normal1.x);
    t[5] = Vec4(instance.normal1.y, instance.normal1.z, instance.normal2.x, instance.normal2.y);
    t[6] = instance.color;
}

void MeshPool::HideSlot(std::uint32_t slot) { slots_[static_cast<std::size_t>(slot) * shaders::kPoolTexels] = Vec4(0.0f); }

void MeshPool::SendTable(DrawCounter& counter) {
    const std::size_t used = static_cast<std::size_t>(nextSlot_) * shaders::kPoolTexels;
    if (used == 0) return;
    table_ = (table_ + 1) % kTables;
    Table& table = tables_[table_];
    std::vector<Vec4>& sent = table.sent;
    glActiveTexture(GL_TEXTURE0 + shaders::kPoolTableUnit);
    glBindTexture(GL_TEXTURE_2D, table.id);
    const auto send = [&](std::size_t begin, std::size_t end) {
        const std::size_t row = begin / kRowTexels;
        glTexSubImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(begin - row * kRowTexels), static_cast<GLint>(row),
                        static_cast<GLsizei>(end - begin), 1, GL_RGBA, GL_FLOAT, &slots_[begin]);
        counter.Uploaded((end - begin) * sizeof(Vec4));
        std::copy(slots_.begin() + static_cast<std::ptrdiff_t>(begin), slots_.begin() + static_cast<std::ptrdiff_t>(end),
                  sent.begin() + static_cast<std::ptrdiff_t>(begin));
    };
    if (table.fresh) {
        // Packed anew: both tables get all of it now, so that the next frame sends only what moves.
        const std::size_t rows = (used + kRowTexels - 1) / kRowTexels;
        for (Table& each : tables_) {
            if (!each.fresh) continue;
            each.fresh = false;
            glBindTexture(GL_TEXTURE_2D, each.id);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(kRowTexels), static_cast<GLsizei>(rows),
                            GL_RGBA, GL_FLOAT, slots_.data());
            counter.Uploaded(rows * kRowTexels * sizeof(Vec4));
            each.sent = slots_;
        }
    } else {
        const auto differs = [&](std::size_t texel) {
            return std::memcmp(&slots_[texel], &sent[texel], sizeof(Vec4)) != 0;
        };
        for (std::size_t rowBegin = 0; rowBegin < used; rowBegin += kRowTexels) {
            const std::size_t rowEnd = std::min(used, rowBegin + kRowTexels);
            std::size_t texel = rowBegin;
            while (texel < rowEnd) {
                if (!differs(texel)) {
                    ++texel;
                    continue;
                }
                std::size_t last = texel;
                for (std::size_t next = texel + 1; next < rowEnd && next <= last + kTableGapTexels; ++next)
                    if (differs(next)) last = next;
                send(texel, last + 1);
                texel = last + 1;
            }
        }
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
}

}  // namespace render
