// ShowLoadingImage: a loading picture that asks the host for an ad each time it is shown.
#pragma once
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"

namespace ads {

class ShowLoadingImage : public engine::Component {
public:
    static constexpr std::string_view typeName = "ShowLoadingImage";
    static void reflect(engine::TypeBuilder<ShowLoadingImage>& t);

    /// Pictures to draw from; one is chosen at random each time.
    std::vector<engine::SpritePtr> LoadingImage;
    /// The image on its own object, found when enabled.
    engine::Ref<engine::Image> SourceImage;

    /// Closes the picture 2 s (game time) later.
    void CloseImage();
    void onEnable() override;

private:
    engine::Routine closeLater();
};

}  // namespace ads
