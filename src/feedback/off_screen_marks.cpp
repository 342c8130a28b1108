#include "feedback/off_screen_marks.h"

#include <algorithm>
#include <cmath>

#include "engine/render/render.h"
#include "engine/ui/ui.h"

namespace feedback {

using namespace engine;

void EnemyMark::reflect(TypeBuilder<EnemyMark>& t) { t.field("target", &EnemyMark::target).field("towards", &EnemyMark::towards); }

void OffScreenMarks::reflect(TypeBuilder<OffScreenMarks>& t) {
    t.field("markSize", &OffScreenMarks::markSize)
        .field("margin", &OffScreenMarks::margin)
        .field("clearance", &OffScreenMarks::clearance)
        .field("camera", &OffScreenMarks::camera)
        .field("layer", &OffScreenMarks::layer)
        .field("shown", &OffScreenMarks::shown);
}

void OffScreenMarks::track(GameObject& target, GameObject& body, std::function<bool()> stands, Color color) {
    if (!layer) return;
    auto& go = engine().createObject("Mark" + std::to_string(marks.size() + 1), layer.get());
    go.setLayer(5);
    auto& rt = go.addComponent<RectTransform>();
    rt.pivot = {0.5f, 0.5f};
    rt.sizeDelta = {markSize, markSize};
    auto& img = go.addComponent<Image>();
    img.color = color;
    img.raycastTarget = false;
    // A light rim: the heavy's dark grey reads on the dark floor too.
    auto& rim = go.addComponent<Outline>();
    rim.effectColor = {1, 1, 1, 0.9f};
    rim.effectDistance = {2, -2};
    auto& tip = engine().createObject("Tip", &go);
    tip.setLayer(5);
    auto& trt = tip.addComponent<RectTransform>();
    trt.setAnchor({0.5f, 0.5f});
    trt.pivot = {0.5f, 0.5f};
    trt.sizeDelta = {markSize * 0.42f, markSize * 0.42f};
    auto& timg = tip.addComponent<Image>();
    timg.color = {1, 1, 1, 0.95f};
    timg.raycastTarget = false;
    go.addComponent<EnemyMark>().target = &target;
    go.setActive(false);
    marks.push_back({&body, std::move(stands), &go, &tip});
}

namespace {

/// Where the ray from `from` along `dir` leaves the rectangle `r` (which holds `from`).
Vec2 edgePoint(Vec2 from, Vec2 dir, const Rect& r) {
    float t = 1e9f;
    if (dir.x > 1e-6f) t = std::min(t, (r.x + r.w - from.x) / dir.x);
    if (dir.x < -1e-6f) t = std::min(t, (r.x - from.x) / dir.x);
    if (dir.y > 1e-6f) t = std::min(t, (r.y + r.h - from.y) / dir.y);
    if (dir.y < -1e-6f) t = std::min(t, (r.y - from.y) / dir.y);
    t = std::max(0.0f, t);
    return {std::clamp(from.x + dir.x * t, r.x, r.x + r.w), std::clamp(from.y + dir.y * t, r.y, r.y + r.h)};
}

/// Moves a point on the edge of `inner` along that edge until it leaves `box`: to the nearer
/// end of the box, kept on the edge.
Vec2 slideOff(Vec2 p, const Rect& box, const Rect& inner) {
    bool onSide = std::abs(p.x - inner.x) < 0.5f || std::abs(p.x - inner.x - inner.w) < 0.5f;
    if (onSide) {
        float up = box.y - 0.5f, down = box.y + box.h + 0.5f;
        float y = (p.y - up < down - p.y && up >= inner.y) || down > inner.y + inner.h ? up : down;
        return {p.x, std::clamp(y, inner.y, inner.y + inner.h)};
    }
    float left = box.x - 0.5f, right = box.x + box.w + 0.5f;
    float x = (p.x - left < right - p.x && left >= inner.x) || right > inner.x + inner.w ? left : right;
    return {std::clamp(x, inner.x, inner.x + inner.w), p.y};
}

}  // namespace

void OffScreenMarks::lateUpdate() {
    shown = 0;
    Ui* ui = engine().findService<Ui>();
    const Camera* cam = camera ? camera->getComponent<Camera>() : nullptr;
    // A panel over the fight: the marks would only be in its way.
    bool hide = !ui || !cam || !cam->isActiveAndEnabled() || ui->topModal() != nullptr;
    if (hide) {
        for (auto& m : marks)
            if (m.go && m.go->activeSelf()) m.go->setActive(false);
        return;
    }
    // In screen pixels, where the canvas's units are square: the tip points the way it looks.
    Vec2 screen = ui->screenSize();
    Rect area = ui->layoutArea();
    float unit = 1;  // pixels per canvas unit, as the layer's canvas is drawn
    for (Transform* t = &layer->transform(); t; t = t->parent())
        if (auto* c = t->gameObject().getComponent<Canvas>()) unit = c->scaleFor({area.w, area.h});
    float half = markSize * 0.5f * unit;
    float in = half + margin * unit;
    Rect inner{area.x + in, area.y + in, std::max(0.0f, area.w - 2 * in), std::max(0.0f, area.h - 2 * in)};
    blocked.clear();
    float pad = half + clearance * unit;
    for (auto& k : keepClear)
        if (k && k->activeInHierarchy() && ui->drawn(*k))
            if (auto r = ui->referenceRect(*k)) {
                Vec2 a = ui->referenceToScreen({r->x, r->y}), b = ui->referenceToScreen({r->x + r->w, r->y + r->h});
                blocked.push_back({a.x - pad, a.y - pad, b.x - a.x + 2 * pad, b.y - a.y + 2 * pad});
            }
    Vec2 middle{screen.x * 0.5f, screen.y * 0.5f};
    for (auto& m : marks) {
        if (!m.go) continue;
        bool want = false;
        Vec2 dir;
        if (m.body && m.stands && m.stands()) {
            const GameObject& body = *m.body;
            Vec3 s = cam->worldToScreenPoint(body.transform().position() + Vec3{0, 0.3f, 0});
            Vec2 p = ui->referenceToScreen({s.x, s.y});
            bool inView = s.z > cam->nearClipPlane && p.x >= 0 && p.x <= screen.x && p.y >= 0 && p.y <= screen.y;
            if (!inView) {
                dir = p - middle;
                if (s.z <= 0) dir = dir * -1.0f;  // behind the camera the picture is turned round
                float len = std::sqrt(dir.x * dir.x + dir.y * dir.y);
                want = len > 1e-3f;
                if (want) dir = dir * (1.0f / len);
            }
        }
        if (m.go->activeSelf() != want) m.go->setActive(want);
        if (!want) continue;
        ++shown;
        Vec2 at = edgePoint(middle, dir, inner);
        for (int pass = 0; pass < 3; ++pass) {
            bool moved = false;
            for (const Rect& b : blocked)
                if (b.contains(at)) {
                    at = slideOff(at, b, inner);
                    moved = true;
                }
            if (!moved) break;
        }
        // The layer spans the layout area: its anchors are shares of it, y up.
        auto& rt = m.go->requireComponent<RectTransform>();
        rt.setAnchor({(at.x - area.x) / std::max(1.0f, area.w), 1 - (at.y - area.y) / std::max(1.0f, area.h)});
        rt.anchoredPosition = {0, 0};
        if (m.tip)
            if (auto* trt = m.tip->getComponent<RectTransform>()) trt->anchoredPosition = Vec2{dir.x, -dir.y} * (markSize * 0.5f);
        if (auto* mark = m.go->getComponent<EnemyMark>()) mark->towards = dir;
    }
}

}  // namespace feedback
