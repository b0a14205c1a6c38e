// `draw.<img>.load` and `save`: picture files.
#include "domains/graphics/draw_words.h"
#include "script/interpreter.h"

namespace rova {

TextResult draw_load(Engine& engine, Surface&) {
    return unknown_command(engine);
}
TextResult draw_save(Engine& engine, Surface&) {
    return unknown_command(engine);
}

} // namespace rova
