#include "apps/automation/GalleryGame.h"

#include "content/Gallery.h"
#include "engine/World.h"

namespace automation {

void GalleryGame::Install(engine::World& world) { world.scenes.LoadSceneNow(content::RegisterGallery(world)); }

std::optional<engine::Vec2> GalleryGame::TargetPoint(engine::World&, const std::string& kind,
                                                     const std::string& argument, std::string& error) {
    error = "the gallery has no target " + kind + ":" + argument;
    return std::nullopt;
}

}  // namespace automation
