// The component types of this folder, registered by name at start-up.
#include "title/title.h"

namespace title {

void registerTypes() { engine::registerType<TitleShow>(); }

}  // namespace title
