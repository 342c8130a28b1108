#include "match/menu.h"

namespace match {

void Menu::reflect(engine::TypeBuilder<Menu>& t) {
    t.field("targetScore", &Menu::targetScore);
    t.field("Score", &Menu::Score);
}

}  // namespace match
