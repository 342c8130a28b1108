#include "app/bot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "enemies/enemy_fall.h"
#include "engine/nav/navigation.h"
#include "engine/physics/mover.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui.h"
#include "fighter/player_controller.h"
#include "fighter/player_fall.h"
#include "match/levels.h"
#include "match/menu.h"
#include "scenes/paths.h"

namespace paths = scenes::paths;

namespace app {

using namespace engine;

namespace {
constexpr float kReach = 1.35f;       // metres from guide to enemy hips where a punch lands
constexpr double kPunchEvery = 0.32;  // seconds between punches in reach
constexpr double kStuckAfter = 25;  // seconds without a knock-out
constexpr double kWaitForReward = 4;  // real seconds the bot waits on a paused level for a video's reward
constexpr int kHelpsPerLevel = 2;
}  // namespace

Bot::Bot(Engine& e) : eng(e) {
    sceneSub = eng.scenes().sceneLoaded.subscribe([this](const SceneInfo& s) { onScene(s); });
    hostSub = eng.host().addCallObserver([this](const HostCallRecord&) { ++hostCalls; });
    // The demo's report says what went wrong where a level was not won.
    logSink = eng.log().addSink([this](LogLevel level, std::string_view line) {
        if (!active || level != LogLevel::Error) return;
        runError = line;
        levelError = line;
    });
    hook = eng.addHook(Phase::FrameStart, [this] {
        if (!active) return;
        // A replay runs the bot again: what it feeds is not recorded.
        struct Quiet {
            Input& in;
            explicit Quiet(Input& i) : in(i) { ++in.quiet; }
            ~Quiet() { --in.quiet; }
        } quiet(eng.input());
        think();
    });
}

Bot::~Bot() {
    eng.removeHook(hook);
    eng.scenes().sceneLoaded.unsubscribe(sceneSub);
    eng.host().removeCallObserver(hostSub);
    eng.log().removeSink(logSink);
}

void Bot::setEnabled(bool on) {
    active = on;
    ++eng.input().quiet;
    if (!on) eng.input().setSteering(SteerSource::Bot, {});
    --eng.input().quiet;
    if (on) onScene(eng.scenes().active());
}

bool Bot::finishedAllLevels() const {
    std::vector<bool> seen(static_cast<std::size_t>(match::levelCount(eng.scenes())));
    for (auto& r : done)
        if (r.level >= 1 && r.level <= static_cast<int>(seen.size())) seen[static_cast<std::size_t>(r.level - 1)] = true;
    return std::find(seen.begin(), seen.end(), false) == seen.end();
}

int Bot::levelsWon() const {
    std::vector<bool> won(static_cast<std::size_t>(match::levelCount(eng.scenes())));
    for (auto& r : done)
        if (r.won && r.level >= 1 && r.level <= static_cast<int>(won.size())) won[static_cast<std::size_t>(r.level - 1)] = true;
    return static_cast<int>(std::count(won.begin(), won.end(), true));
}

void Bot::onScene(const SceneInfo& s) {
    eng.input().setSteering(SteerSource::Bot, {});
    levelIndex = match::levelAt(eng.scenes(), s.buildIndex) - 1;
    levelStart = eng.time().time;
    hostCallsAtStart = hostCalls;
    cardsAtStart = cardsShown ? cardsShown() : 0;
    levelOver = false;
    nextPunch = nextGrab = nextTap = nextPath = 0;
    path.clear();
    releaseAt = -1;
    lastScore = 0;
    helpsTaken = 0;
    powerUpTaken = false;
    pausedSince = -1;
    lastProgress = levelStart;
    wanderUntil = skipUntil = 0;
    skipped.reset();
    current.reset();
    refusedScene = false;
    lastHp = -1;
    hpLost = 0;
    if (!s.refused.empty() && levelIndex >= 0 && active) {
        // Nothing to play: the level is reported with the reader's line, not as a loss.
        refusedScene = true;
        levelOver = true;
        LevelResult r;
        r.level = levelIndex + 1;
        r.refused = s.refused;
        levelError.clear();  // the refusal's own line: not the next level's error
        done.push_back(r);
        if (onLevelEnd) onLevelEnd(r);
    }
}

void Bot::finishLevel(bool won, const std::string& reason) {
    if (levelOver || levelIndex < 0) return;
    levelOver = true;
    LevelResult r;
    r.level = levelIndex + 1;
    r.won = won;
    r.seconds = eng.time().time - levelStart;
    if (GameObject* canvas = held(paths::kCanvas))
        if (auto* m = canvas->getComponent<match::Menu>()) r.knockOuts = m->Score;
    r.hostCalls = hostCalls - hostCallsAtStart;
    r.hpLost = hpLost;
    r.cardsShown = (cardsShown ? cardsShown() : 0) - cardsAtStart;
    if (!won) r.reason = reason;
    // Errors of the level's loading come before its scene is there: the level's are all
    // those since the last level ended.
    r.error = std::exchange(levelError, {});
    done.push_back(r);
    if (onLevelEnd) onLevelEnd(r);
    eng.input().setSteering(SteerSource::Bot, {});
}

engine::GameObject* Bot::held(const char* path, bool includeInactive) {
    Held& h = heldObjects[includeInactive ? 1 : 0][path];
    if (h.at != eng.structureVersion()) {
        h.go = eng.find(path, includeInactive);
        h.at = eng.structureVersion();
    }
    return h.go.get();
}

bool Bot::tapIfShown(const char* panelPath, const char* buttonPath) {
    GameObject* panel = held(panelPath);
    // A panel waiting under another is not there yet for a player either.
    if (!panel || !eng.service<Ui>().takesInput(*panel)) return false;
    if (eng.time().unscaledTime < nextTap) return true;
    nextTap = eng.time().unscaledTime + 0.5;
    eng.service<Ui>().tap(buttonPath);
    return true;
}

bool Bot::frameworkScreens() {
    // The consent screen: tick the box, then play.
    if (GameObject* box = held(paths::kConsentToggle)) {
        auto* t = box->getComponent<Toggle>();
        if (t && !t->isOn()) tapIfShown(paths::kConsentCard, paths::kConsentToggle);
        else tapIfShown(paths::kConsentCard, paths::kConsentPlayButton);
        return true;
    }
    if (tapIfShown(paths::kHomePanel, paths::kHomeStartButton)) return true;
    if (held(paths::kHomeLoadingPanel)) return true;
    // Pause panels keep their continue button locked for two seconds; the taps retry until it takes.
    if (tapIfShown(paths::kHomePausePanel, paths::kHomeContinueButton)) return true;
    if (tapIfShown(paths::kReminderPanel, paths::kReminderOkButton)) return true;
    if (tapIfShown(paths::kPromoPausePanel, paths::kPromoContinueButton)) return true;
    return tapIfShown(paths::kCountdownTipPanel, paths::kCountdownConfirmButton);
}

void Bot::think() {
    int scene = eng.scenes().active().buildIndex;
    if (frameworkScreens()) return;
    if (refusedScene) {
        if (eng.scenes().has(scene + 1)) {
            refusedScene = false;
            eng.scenes().load(scene + 1);
        } else {
            tapIfShown(paths::kRefusedPanel, paths::kRefusedBackButton);
        }
        return;
    }
    // Dialogs first: the revive offer and the power-up notices are confirmed.
    if (tapIfShown(paths::kTipPanel, paths::kTipConfirmButton)) return;
    if (scene == match::kTitleScene) {
        GameObject* loading = held(paths::kLoading, true);
        if (loading && !loading->activeSelf()) tapIfShown(paths::kStartButton, paths::kStartButton);
        return;
    }
    if (levelIndex < 0) return;
    // What the level takes of the fighter's health, from the engine's kept list (no search a frame).
    if (const auto& falls = eng.objectsOfType<fighter::PlayerFall>(); !falls.empty() && !levelOver) {
        if (lastHp >= 0 && falls.front()->Hp < lastHp) hpLost += lastHp - falls.front()->Hp;
        lastHp = falls.front()->Hp;
    }
    if (GameObject* win = held(paths::kWinPanel); win && win->activeSelf()) {
        finishLevel(true);
        tapIfShown(paths::kWinPanel, paths::kWinNextButton);
        return;
    }
    if (GameObject* lose = held(paths::kLosePanel); lose && lose->activeSelf()) {
        finishLevel(false, "the lose panel came up");
        int tries = 0;
        for (auto& r : done) tries += r.level == levelIndex + 1;
        if (tries >= kTriesPerLevel) {
            // Give the level up and go on to the next, as a player may choose from the menu.
            if (GameObject* canvas = held(paths::kCanvas))
                if (auto* m = canvas->getComponent<match::Menu>(); m && !m->Loading->activeSelf())
                    eng.safeCall(*m, "bot", [m] { m->nextLevel(); });
            return;
        }
        tapIfShown(paths::kLosePanel, paths::kLoseRestartButton);
        return;
    }
    if (levelOver) return;
    if (eng.time().time - levelStart > levelTimeLimit) {
        char why[64];
        std::snprintf(why, sizeof why, "not won within %.0f s", levelTimeLimit);
        finishLevel(false, why);
        if (GameObject* canvas = held(paths::kCanvas))
            if (auto* m = canvas->getComponent<match::Menu>()) eng.safeCall(*m, "bot", [m] { m->Restart(); });
        return;
    }
    // A video that never paid out leaves the level paused behind its panel: after a while the
    // bot gives up waiting and plays on, as a player would.
    if (GameObject* pause = held(paths::kPausePanel); pause && pause->activeInHierarchy()) {
        if (pausedSince < 0) pausedSince = eng.time().unscaledTime;
        if (eng.time().unscaledTime - pausedSince > kWaitForReward) tapIfShown(paths::kPausePanel, paths::kPauseResumeButton);
        return;
    }
    pausedSince = -1;
    tapIfShown(paths::kTutor, paths::kTutorOkButton);
    if (takeOffers()) return;
    fight();
}

bool Bot::takeOffers() {
    // The offers a player takes: a refill when hurt, the damage power-up once a level.
    auto* fall = eng.findObjectOfType<fighter::PlayerFall>();
    auto shown = [&](const char* path) {
        GameObject* b = held(path);
        return b && eng.service<Ui>().takesInput(*b);
    };
    // A tap can miss while a host's card covers the button: it is tried again a moment later.
    if (eng.time().unscaledTime < nextTap) return false;
    auto tap = [&](const char* path) {
        nextTap = eng.time().unscaledTime + 0.5;
        return eng.service<Ui>().tap(path).ok;
    };
    if (fall && fall->maxHp > 0 && fall->Hp > 0 && fall->Hp * 2 <= fall->maxHp && helpsTaken < kHelpsPerLevel &&
        shown(paths::kHelpButton)) {
        helpsTaken += tap(paths::kHelpButton);
        return true;
    }
    if (!powerUpTaken && eng.time().time - levelStart > 3 && shown(paths::kPowerUpButton)) {
        powerUpTaken = tap(paths::kPowerUpButton);
        return true;
    }
    return false;
}

void Bot::fight() {
    GameObject* canvas = held(paths::kCanvas);
    auto* pc = eng.findObjectOfType<fighter::PlayerController>();
    if (!canvas || !pc || !pc->fixCoords) return;
    Transform& guide = pc->fixCoords->transform();
    Vec3 me = guide.position();
    double now = eng.time().time;
    if (auto* m = canvas->getComponent<match::Menu>(); m && m->Score != lastScore) {
        lastScore = m->Score;
        lastProgress = now;
    }
    if (now - lastProgress > kStuckAfter) {
        skipped = current;
        skipUntil = now + 12;
        wanderUntil = now + 2.5;
        float a = eng.random().range(0.0f, 2 * kPi);
        wander = {engine::pmath::cos(a), engine::pmath::sin(a)};
        lastProgress = now;
    }
    if (now < wanderUntil) {
        eng.input().setSteering(SteerSource::Bot, wander);
        return;
    }

    // The nearest enemy still standing; with none left, the finish zone if there is one.
    Vec3 target;
    float best = std::numeric_limits<float>::max();
    bool found = false;
    enemies::EnemyFall* chosen = nullptr;
    for (auto* ef : eng.objectsOfType<enemies::EnemyFall>()) {
        auto* vol = ef->gameObject().getComponent<CapsuleCollider>();
        if (!vol || !vol->enabled() || !ef->hips) continue;
        if (now < skipUntil && skipped.get() == ef) continue;
        Vec3 p = ef->hips->transform().position();
        if (p.y < me.y - 3) continue;  // fallen off the arena
        float d = distance({p.x, 0, p.z}, {me.x, 0, me.z});
        if (d < best) {
            best = d;
            target = p;
            found = true;
            chosen = ef;
        }
    }
    current = chosen;
    if (!found) {
        if (GameObject* finish = held(paths::kWinTrigger)) {
            target = finish->transform().position();
            best = distance({target.x, 0, target.z}, {me.x, 0, me.z});
            found = true;
        }
    }
    if (!found) {
        eng.input().setSteering(SteerSource::Bot, {});
        // An enemy still held is not standing anywhere: R throws whatever is held.
        for (auto& slot : pc->slots())
            if (slot.grabbed && slot.grabbed->activeInHierarchy() && now >= nextGrab) {
                eng.input().queueKeyPress(Key::R);
                nextGrab = now + 1.5;
                releaseAt = -1;
                break;
            }
        return;
    }

    Vec3 to = target - me;
    to.y = 0;
    // Far off, follow the navigation mesh round what stands in between; close by, go straight.
    if (best > 2.5f)
        if (auto* nav = eng.findService<Navigation>(); nav && nav->ready()) {
            if (now >= nextPath) {
                nav->findPath(me, target, path);
                nextPath = now + 0.5;
            }
            for (auto& corner : path) {
                Vec3 d{corner.x - me.x, 0, corner.z - me.z};
                if (d.length() > 0.5f) {
                    to = d;
                    break;
                }
            }
        }
    Vec3 dir = to.normalized();
    // Steer in the mover's frame: relative to its reference's heading when it has one.
    Vec3 fwd = Vec3::forward(), right = Vec3::right();
    if (auto* mover = pc->fixCoords->getComponent<CharacterMover>())
        if (GameObject* ref = mover->reference.get()) {
            Vec3 f = ref->transform().forward();
            f.y = 0;
            if (f.lengthSq() > 1e-6f) {
                fwd = f.normalized();
                right = cross(Vec3::up(), fwd);
            }
        }
    float facing = dot(guide.forward(), dir);
    bool inReach = best < kReach;
    Vec2 steer{dot(dir, right), dot(dir, fwd)};
    // In reach: keep turning towards the target at a crawl so the punches aim at it.
    if (inReach) steer = steer * 0.15f;
    eng.input().setSteering(SteerSource::Bot, steer);

    if (inReach && facing > 0.6f && now >= nextPunch) {
        eng.input().queueKeyPress(Key::F);
        nextPunch = now + kPunchEvery;
    }
    // Now and then grab an enemy in reach and throw it a moment later.
    if (releaseAt > 0 && now >= releaseAt) {
        // A grab that caught nothing has let its arms down already: nothing to release.
        if (pc->pickIndex == 1) eng.input().queueKeyPress(Key::R);
        releaseAt = -1;
        nextGrab = now + 6;
    } else if (inReach && releaseAt < 0 && now >= nextGrab && pc->pickIndex == 0 && eng.random().value() < 0.004f) {
        eng.input().queueKeyPress(Key::R);
        releaseAt = now + 1.0;
    }
}

}  // namespace app
