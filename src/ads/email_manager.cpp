/*
 * Shows the support mailbox on a label and reads the text settings of the services document. On
 * enable the component sends the host its object name and the method "setEmail"; the host's answer
 * arrives there and either hides the label or fills it with the mailbox and a suffix. The suffix
 * comes from the component's own field or, if that is empty, from serviceSetting.
 */
#include "ads/email_manager.h"

#include "ads/placements.h"
#include "ads/vorn_ad_manager.h"
#include "engine/core/utf8.h"

namespace ads {

// An absent document or key gives the fallback silently, as both are optional. A wrong type or an
// overlong string gives it too, but fills `warning`, which is otherwise left untouched.
std::string serviceSetting(const engine::Value* s, std::string_view key, std::string_view fallback, std::size_t maxBytes,
                           std::string* warning) {
    auto refuse = [&](const engine::Value& at, const std::string& what) {
        if (warning)
            *warning = "services.json:" + std::to_string(at.line) + ":" + std::to_string(at.column) + ": " + what + "; using " +
                       std::string(fallback);
        return std::string(fallback);
    };
    if (!s) return std::string(fallback);
    if (!s->isObject()) return refuse(*s, std::string("expected an object of settings, not ") + s->typeName());
    const engine::Value* v = s->find(key);
    if (!v) return std::string(fallback);
    if (!v->isString()) return refuse(*v, "\"" + std::string(key) + "\" must be a string, not " + v->typeName());
    // The limit counts bytes, not characters, and is inclusive: with maxBytes 254, a string of 254
    // bytes passes and one of 255 is refused.
    if (v->asString().size() > maxBytes)
        return refuse(*v, "\"" + std::string(key) + "\" is " + std::to_string(v->asString().size()) + " bytes, at most " +
                              std::to_string(maxBytes));
    return v->asString();
}

std::string serviceSetting(engine::Engine& e, std::string_view key, std::string_view fallback, std::size_t maxBytes) {
    std::string warning;
    // `warning` stays empty unless a present value was refused, so a missing setting logs nothing.
    std::string value = serviceSetting(e.resources().list("services"), key, fallback, maxBytes, &warning);
    if (!warning.empty()) e.log().error(warning);
    return value;
}

void EmailManager::reflect(engine::TypeBuilder<EmailManager>& t) {
    t.field("EmailNum", &EmailManager::EmailNum);
    t.field("TestValue", &EmailManager::TestValue);
    t.field("mailSuffix", &EmailManager::mailSuffix);
    t.message("setEmail", &EmailManager::setEmail);
}

const std::string& EmailManager::suffix() {
    // The looked-up value is stored in the reflected field, so later calls reuse it and a changed
    // setting is not picked up while the field is filled. A suffix set on the component wins over
    // the settings.
    if (mailSuffix.empty()) mailSuffix = serviceSetting(engine(), "mailSuffix", kDefaultMailSuffix, kMaxMailSuffix);
    return mailSuffix;
}

void EmailManager::onEnable() {
    // Sends the object's current name, so renaming the object afterwards would leave the host with
    // an outdated one.
    SetEmail(gameObject().name(), "setEmail", TestValue);
    // A label, not a control: taps go nowhere.
    if (auto* b = gameObject().getComponent<engine::Button>()) b->setEnabled(false);
}

void EmailManager::SetEmail(const std::string& EmailManagerName, const std::string& SetMethod, const std::string& testValue) {
    VornADManager::ShowAD(engine(), std::string(hostName(HostMethod::SetEmail)), EmailManagerName, SetMethod, testValue);
}

void EmailManager::setEmail(const std::string& value) {
    // This test comes first, so that "-1" is never shown as a mailbox.
    if (value == "-1") {
        log().info("隐藏" + gameObject().name());
        gameObject().setActive(false);
        return;
    }
    // A mailbox is a few dozen bytes; anything longer is no mailbox to show.
    if (value.size() > kMaxMailbox) {
        // Returns without touching the text; EmailNum may be unset, in which case the message
        // quotes an empty label.
        log().warning("SetEmail: the host's mailbox is " + std::to_string(value.size()) + " bytes, more than " +
                      std::to_string(kMaxMailbox) + "; the label keeps " + engine::oneLine(EmailNum ? EmailNum->text : "", 80));
        return;
    }
    // The host sends only the part before the at sign; suffix() supplies the at sign and the
    // domain.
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
    rt->setAnchor({0, 1});
    rt->pivot = {0, 1};
    rt->anchoredPosition = {5, -5};
    rt->sizeDelta = {0, 0};
    // A label already assigned keeps its text and style, so a repeated set-up resets only the name
    // and the placement above.
    if (EmailNum) return;
    auto* text = gameObject().getComponentInChildren<engine::Text>(true);
    if (!text) return;
    EmailNum = text;
    text->color = {0.5f, 0.5f, 0.5f, 1};
    // TestValue fills the label until the host answers through setEmail.
    text->text = "客服邮箱：" + TestValue + suffix();
    text->fontStyle = engine::FontStyle::Bold;
    text->alignment = engine::TextAnchor::UpperLeft;
    text->horizontalOverflow = engine::HorizontalWrapMode::Overflow;
    text->verticalOverflow = engine::VerticalWrapMode::Overflow;
    text->fontSize = 20;
    // Checked first so that a text that already has an outline keeps its own and does not get a
    // second.
    if (!text->gameObject().getComponent<engine::Outline>()) {
        auto& o = text->gameObject().addComponent<engine::Outline>();
        o.effectColor = {1, 1, 1, 1};
        o.effectDistance = {2, 2};
    }
}

}  // namespace ads
