#include "ads/show_loading_image.h"

#include "ads/placements.h"

namespace ads {

void ShowLoadingImage::reflect(engine::TypeBuilder<ShowLoadingImage>& t) { t.op("CloseImage", &ShowLoadingImage::CloseImage); }

void ShowLoadingImage::onEnable() {
    SourceImage = gameObject().getComponent<engine::Image>();
    // With no pictures set, the image keeps what it shows; the ad is still asked for.
    if (SourceImage && !LoadingImage.empty())
        SourceImage->sprite = LoadingImage[static_cast<std::size_t>(random().range(0, static_cast<int>(LoadingImage.size())))];
    log().info("这里要弹出一个图片和广告。");
    askUnguarded(engine(), HostMethod::ShowLoading);
}

void ShowLoadingImage::CloseImage() {
    log().info("点击Loading界面。");
    startRoutine(closeLater());
}

engine::Routine ShowLoadingImage::closeLater() {
    co_await engine::waitSeconds(2);
    log().info("关闭Loading界面。");
    gameObject().setActive(false);
}

}  // namespace ads
