/*
 * Fills in the host methods and captions that turn a ServiceEntry into the more-games one, and
 * registers its fields and calls by name.
 */
#include "ads/more_game_manager.h"

namespace ads {

namespace {
// ServiceEntry keeps only this table's address, so the table must outlive the entries.
const ServiceEntryText kText{HostMethod::MoreGame,       HostMethod::SetMoreGame,
                             "setMoreGame",              "Vorn_MoreGameManager",
                             "更多精彩检测器已就绪",     "更多精彩管理器名字已重置",
                             "更多精彩按钮文案已重置为“更多精彩”", "更多精彩"};
}  // namespace

MoreGameManager::MoreGameManager() : ServiceEntry(kText) {}

void MoreGameManager::reflect(engine::TypeBuilder<MoreGameManager>& t) {
    t.field("TestValue", &MoreGameManager::TestValue);
    t.field("FirstEnable", &MoreGameManager::FirstEnable);
    t.op("MoreGame", &MoreGameManager::MoreGame);
    // Must stay equal to setMethod in kText, the name the host is told to answer to.
    t.message("setMoreGame", &MoreGameManager::setMoreGame);
}

}  // namespace ads
