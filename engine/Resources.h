#pragma once
// Templates and the resource table. A template is a named builder that makes a fresh node tree,
// with its components and its internal references already wired; Instantiate (World) copies it into
// the scene. Resources maps a path such as "levels/level-3" to a template.

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace engine {

class Node;
class Scene;

struct Template {
    std::string name;
    // Builds the tree as a new root of `scene` and returns its root node.
    std::function<Node&(Scene& scene)> build;
};

using TemplateRef = std::shared_ptr<const Template>;

inline TemplateRef MakeTemplate(std::string name, std::function<Node&(Scene&)> build) {
    return std::make_shared<const Template>(Template{std::move(name), std::move(build)});
}

class Resources {
public:
    void Register(const std::string& path, TemplateRef templ) { table_[path] = std::move(templ); }
    TemplateRef Load(const std::string& path) const {
        auto it = table_.find(path);
        return it == table_.end() ? nullptr : it->second;
    }
    bool Has(const std::string& path) const { return table_.count(path) != 0; }

private:
    std::map<std::string, TemplateRef> table_;
};

}  // namespace engine
