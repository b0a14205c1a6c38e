// `draw.<img>.text`, its font words and `text.ex`.
#include "domains/graphics/draw_words.h"
#include "script/interpreter.h"

namespace rova {

TextResult draw_text(Engine& engine, Surface&) {
    return unknown_command(engine);
}

} // namespace rova
