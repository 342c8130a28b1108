#include "match/hud_status.h"

#include <cmath>
#include <cstdio>

#include "engine/ui/ui.h"
#include "fighter/player_controller.h"
#include "fighter/player_fall.h"
#include "match/levels.h"
#include "match/menu.h"

namespace match {

using namespace engine;

void HudStatus::reflect(TypeBuilder<HudStatus>& t) {
    t.field("levelNumber", &HudStatus::levelNumber).field("finishGoal", &HudStatus::finishGoal).field("tipSeconds", &HudStatus::tipSeconds);
    t.field("lostHold", &HudStatus::lostHold).field("lostFade", &HudStatus::lostFade);
}

namespace {
// Writes only on a difference; an empty reference or an object without a Text is passed over
// silently.
void setText(Ref<GameObject>& go, const std::string& s) {
    if (go)
        if (auto* t = go->getComponent<Text>(); t && t->text != s) t->text = s;
}
}  // namespace

// The score is capped for display: 6 knock-outs against a target of 5 read 5/5. Without a Menu
// both numbers are 0.
std::string HudStatus::goalText() const {
    const match::Menu* m = canvas ? canvas->getComponent<match::Menu>() : nullptr;
    int score = m ? m->Score : 0, target = m ? m->targetScore : 0;
    if (finishGoal) return "目标：跑到终点";
    return "击倒 " + std::to_string(std::min(score, target)) + "/" + std::to_string(target);
}

void HudStatus::start() {
    startedAt = time().time;
    setText(levelLabel, "第 " + std::to_string(levelNumber) + " 关");
    if (tipBanner) tipBanner->setActive(true);
    // The last level's win is the end of the game: next level starts it again from level 1. Said
    // from the start, so the panel reads so the moment it opens (a host's card may hold the game then).
    if (winPanel && levelNumber >= levelCount(scenes())) {
        if (auto* heading = winPanel->transform().find("Card/Heading"))
            if (auto* t = heading->gameObject().getComponent<Text>()) t->text = kClearedHeading;
        if (auto* caption = winPanel->transform().find("Card/NextButton/Text"))
            if (auto* t = caption->gameObject().getComponent<Text>()) t->text = kClearedNext;
    }
}

namespace {
bool hpBarShown(const fighter::PlayerFall* pf) { return !pf->HpBar || pf->HpBar->activeSelf(); }
}  // namespace

void HudStatus::showHp() {
    const fighter::PlayerFall* pf = fighterHealth ? fighterHealth->getComponent<fighter::PlayerFall>() : nullptr;
    if (!pf) return;
    // The number goes with its bar (off while the fighter is down for good).
    if (hpLabel && hpBarShown(pf) != hpLabel->activeSelf()) hpLabel->setActive(hpBarShown(pf));
    int hp = std::max(0, pf->Hp), most = std::max({1, pf->maxHp, hp});
    float share = static_cast<float>(hp) / static_cast<float>(most);
    if (shownHp >= 0 && hp < shownHp) {
        // A blow: the part it took stays on the bar, lit, from where the bar stood (a second
        // blow while it fades keeps the older start, so both read as one loss).
        float before = static_cast<float>(shownHp) / static_cast<float>(std::max(1, shownMost));
        lostFrom = lostAge < lostHold + lostFade ? std::max(lostFrom, before) : before;
        lostAge = 0;
    } else if (hp > shownHp) {
        lostFrom = 0;  // healed: nothing lost to show
    }
    if (hp != shownHp || most != shownMost) {
        shownHp = hp;
        shownMost = most;
        setText(hpLabel, std::to_string(hp) + "/" + std::to_string(most));
    }
    if (!hpLost) return;
    lostAge += time().unscaledDeltaTime;
    float alpha = lostAge < lostHold ? 1.0f : std::max(0.0f, 1.0f - (lostAge - lostHold) / std::max(1e-3f, lostFade));
    bool on = lostFrom > share && alpha > 0;
    if (hpLost->activeSelf() != on) hpLost->setActive(on);
    if (!on) return;
    if (auto* rt = hpLost->getComponent<RectTransform>()) {
        rt->anchorMin = {share, 0};
        rt->anchorMax = {lostFrom, 1};
    }
    if (auto* img = hpLost->getComponent<Image>()) img->color.a = alpha;
}

void HudStatus::update() {
    showHp();
    const match::Menu* m = canvas ? canvas->getComponent<match::Menu>() : nullptr;
    if (m && m->Score != lastScore) {
        lastScore = m->Score;
        setText(goalLabel, goalText());
    }
    // The tip: a banner for the level's first seconds, out of the way of the fight.
    if (tipBanner && tipBanner->activeSelf()) {
        double age = time().time - startedAt;
        if (age > tipSeconds) tipBanner->setActive(false);
        else if (auto* img = tipBanner->getComponent<Image>()) {
            float fade = static_cast<float>(std::clamp(tipSeconds - age, 0.0, 0.5) / 0.5);
            img->color.a = 0.7f * fade;
            for (auto* child : tipBanner->transform().children())
                if (auto* t = child->gameObject().getComponent<Text>()) t->color.a = fade;
        }
    }
    // Arms up to grab: the grab button lights up (its next press throws); and only once an
    // enemy or a prop is really in hand does it say so.
    if (fighterBody)
        if (auto* pc = fighterBody->getComponent<fighter::PlayerController>()) {
            if (pc->pickIndex != lastPick) {
                lastPick = pc->pickIndex;
                if (grabButton)
                    if (auto* img = grabButton->getComponent<Image>())
                        img->color = pc->pickIndex == 1 ? Color{0.3f, 0.8f, 0.35f, 1} : Color{0.96f, 0.62f, 0.16f, 1};
            }
            if (holdLabel)
                if (bool held = pc->holds(); holdLabel->activeSelf() != held) holdLabel->setActive(held);
        }
}

void HudStatus::lateUpdate() {
    // The panels say why and how, the moment they open: in the frame that opened them (after its
    // routines), before a host's card that the opening asked for can hold the game.
    const match::Menu* m = canvas ? canvas->getComponent<match::Menu>() : nullptr;
    if (losePanel) {
        bool shown = losePanel->activeInHierarchy();
        if (shown && !loseShown) {
            const fighter::PlayerFall* pf = fighterHealth ? fighterHealth->getComponent<fighter::PlayerFall>() : nullptr;
            // Far below every floor: it fell out (the fall-out empties the health too).
            bool fell = fighterHealth && fighterHealth->transform().position().y < -3;
            setText(loseReason, fell || !pf || pf->Hp > 0 ? "你掉出了场地" : "你被打倒了");
        }
        loseShown = shown;
    }
    if (winPanel) {
        bool shown = winPanel->activeInHierarchy();
        if (shown && !winShown) {
            char line[128];
            std::snprintf(line, sizeof line, "用时 %.1f 秒   击倒 %d", time().time - startedAt, m ? m->Score : 0);
            if (int levels = levelCount(scenes()); levelNumber >= levels)
                std::snprintf(line, sizeof line, "%d 关全部通过   用时 %.1f 秒   击倒 %d", levels, time().time - startedAt,
                              m ? m->Score : 0);
            setText(winSummary, line);
        }
        winShown = shown;
    }
}

}  // namespace match
