// Prints a digest of every rigid body's pose and velocity after each physics step of a
// level-sized load (7 ragdolls of the game's body, 40 loose boxes, a walled floor), one line a
// frame. `make test-arm64` runs the x86 and the arm64 build of it and compares the lines: the
// first that differs is the frame where the two CPUs' simulations part.
//   step_hashes [FRAMES]   (300 by default)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "doll.h"
#include "engine/physics/physics.h"
#include "engine/physics/reference_scene.h"

using namespace engine;

int main(int argc, char** argv) {
    long frames = 300;
    if (argc > 1) {
        char* end = nullptr;
        frames = std::strtol(argv[1], &end, 10);
        if (argc > 2 || *end || frames < 1 || frames > 100000) {
            std::fprintf(stderr, "step_hashes: FRAMES must be a number from 1 to 100000, not: %s\n", argv[argc > 2 ? 2 : 1]);
            return 2;
        }
    }
    Engine e;
    buildLevelLoad(e, levelLoad(physics_test::doll::kBody, 7, 40));
    for (long f = 1; f <= frames; ++f) {
        e.frame(Time::fixedDeltaTime);
        std::uint64_t h = 1469598103934665603ull;
        auto add = [&h](float v) {
            std::uint32_t bits;
            std::memcpy(&bits, &v, sizeof bits);
            for (int i = 0; i < 4; ++i) h = (h ^ ((bits >> (8 * i)) & 0xff)) * 1099511628211ull;
        };
        for (auto* rb : e.findObjectsOfType<Rigidbody>(true)) {
            Vec3 p = rb->transform().position(), v = rb->velocity();
            Quat q = rb->transform().rotation();
            for (float x : {p.x, p.y, p.z, q.x, q.y, q.z, q.w, v.x, v.y, v.z}) add(x);
        }
        std::printf("frame %ld: %016llx\n", f, static_cast<unsigned long long>(h));
    }
    return 0;
}
