/*
 * Enabling the object sends the host its name and the message to answer with; the reply either
 * hides the object or fills the label with the mailbox and a suffix. The suffix comes from the
 * component's own field or, when that is empty, from the service settings, whose reader hands back
 * a given fallback if the resource or key is unusable.
 */
#include "ads/email_manager.h"

#include "ads/vorn_ad_manager.h"

namespace ads {

// A missing resource or key falls back silently, while a value of the wrong type first logs its
// line and column.
std::string serviceSetting(engine::Engine& e, std::string_view key, std::string_view fallback) {
    const engine::Value* s = e.resources().list("services");
    if (!s) return std::string(fallback);
    if (!s->isObject()) {
        e.log().error("services.json:" + std::to_string(s->line) + ":" + std::to_string(s->column) +
                      ": expected an object of settings, not " + s->typeName() + "; using " + std::string(fallback));
        return std::string(fallback);
    }
    const engine::Value* v = s->find(key);
    if (!v) return std::string(fallback);
    if (!v->isString()) {
        e.log().error("services.json:" + std::to_string(v->line) + ":" + std::to_string(v->column) + ": \"" + std::string(key) +
                      "\" must be a string, not " + v->typeName() + "; using " + std::string(fallback));
        return std::string(fallback);
    }
    return v->asString();
}

void EmailManager::reflect(engine::TypeBuilder<EmailManager>& t) {
    t.field("EmailNum", &EmailManager::EmailNum);
    t.field("TestValue", &EmailManager::TestValue);
    t.field("mailSuffix", &EmailManager::mailSuffix);
    t.message("setEmail", &EmailManager::setEmail);
}

const std::string& EmailManager::suffix() {
    // The result is kept in the reflected field, so a suffix set there wins over the settings, and
    // a non-empty one is looked up only once.
    if (mailSuffix.empty()) mailSuffix = serviceSetting(engine(), "mailSuffix", kDefaultMailSuffix);
    return mailSuffix;
}

void EmailManager::onEnable() {
    // The message name must stay equal to the one registered in reflect.
    SetEmail(gameObject().name(), "setEmail", TestValue);
    // A label, not a control: taps go nowhere.
    if (auto* b = gameObject().getComponent<engine::Button>()) b->setEnabled(false);
}

void EmailManager::SetEmail(const std::string& EmailManagerName, const std::string& SetMethod, const std::string& testValue) {
    VornADManager::ShowAD(engine(), "SetEmail", EmailManagerName, SetMethod, testValue);
}

void EmailManager::setEmail(const std::string& value) {
    // Returns before the label is touched, so its old text stays; activating the object again runs
    // onEnable and asks the host afresh.
    if (value == "-1") {
        log().info("隐藏" + gameObject().name());
        gameObject().setActive(false);
        return;
    }
    if (EmailNum) EmailNum->text = "客服邮箱：" + value + suffix();
}

void EmailManager::setUp() {
    log().info("邮箱检测器已就绪");
    if (gameObject().name() != "Vorn_EmailManager") {
        log().info("邮箱管理器名字已重置");
        gameObject().setName("Vorn_EmailManager");
    }
    auto* rt = gameObject().getComponent<engine::RectTransform>();
    if (!rt) rt = &gameObject().addComponent<engine::RectTransform>();
    // Anchor and pivot share the top-left corner, so the offset below puts the object 5 units
    // right of and 5 below its parent's corner.
    rt->setAnchor({0, 1});
    rt->pivot = {0, 1};
    rt->anchoredPosition = {5, -5};
    rt->sizeDelta = {0, 0};
    // A label assigned earlier keeps its text and style; a repeated set-up then renews only the
    // name and placement.
    if (EmailNum) return;
    auto* text = gameObject().getComponentInChildren<engine::Text>(true);
    if (!text) return;
    EmailNum = text;
    text->color = {0.5f, 0.5f, 0.5f, 1};
    text->text = "客服邮箱：" + TestValue + suffix();
    text->fontStyle = engine::FontStyle::Bold;
    text->alignment = engine::TextAnchor::UpperLeft;
    text->horizontalOverflow = engine::HorizontalWrapMode::Overflow;
    text->verticalOverflow = engine::VerticalWrapMode::Overflow;
    text->fontSize = 20;
    // An outline already present keeps its own colour and distance.
    if (!text->gameObject().getComponent<engine::Outline>()) {
        auto& o = text->gameObject().addComponent<engine::Outline>();
        o.effectColor = {1, 1, 1, 1};
        o.effectDistance = {2, 2};
    }
}

}  // namespace ads
