// The words a script window's two controls (the input box, the tree view) take alike, for either
// control's word table: `visible`, `editable`/`enabled`, `back.border`, `back.color`, `text.color`,
// `text.size`, `text.font`, the placing of `pos` and the lookup of the words themselves.
#pragma once

#include <concepts>
#include <span>

#include "platform/control.h"
#include "script/args.h"
#include "state/engine.h"

namespace rova::control_words {

// One entry of a control's table, `<domain>.<w>.<third>.<fourth>.<fifth>`: the words must match exactly.
template <typename Control>
struct Word {
    std::string_view third;
    std::string_view fourth;
    std::string_view fifth;
    TextResult (*handler)(Engine&, Control&, int window);
};

// The entry the statement's keyword fields 3 to 5 name; null when none does.
template <typename Control>
const Word<Control>* find(std::span<const Word<Control>> words, const Engine& engine) {
    for (const Word<Control>& word : words) {
        if (word.third == engine.keyword(3) && word.fourth == engine.keyword(4) &&
            word.fifth == engine.keyword(5))
            return &word;
    }
    return nullptr;
}

// `pos(left, top, width, height)`: without a width the size stays.
inline platform::Rect placed(const Engine& engine, platform::Rect place) {
    place.left = int_arg(engine, 1, 0);
    place.top = int_arg(engine, 2, 0);
    if (!engine.argument(3).empty()) {
        place.width = int_arg(engine, 3, place.width);
        place.height = int_arg(engine, 4, place.height);
    }
    return place;
}

template <std::derived_from<platform::Control> Control>
TextResult visible(Engine& engine, Control& control, int) {
    control.set_visible(truth_arg(engine, 1));
    return std::nullopt;
}

template <std::derived_from<platform::Control> Control>
TextResult enabled(Engine& engine, Control& control, int) {
    control.set_enabled(truth_arg(engine, 1));
    return std::nullopt;
}

template <std::derived_from<platform::Control> Control>
TextResult back_border(Engine& engine, Control& control, int) {
    control.set_border(truth_arg(engine, 1));
    return std::nullopt;
}

template <std::derived_from<platform::Control> Control>
TextResult back_color(Engine& engine, Control& control, int) {
    control.set_background(int_arg(engine, 1, 0));
    return std::nullopt;
}

template <std::derived_from<platform::Control> Control>
TextResult text_color(Engine& engine, Control& control, int) {
    control.set_text_colour(int_arg(engine, 1, 0));
    return std::nullopt;
}

template <std::derived_from<platform::Control> Control>
TextResult text_size(Engine& engine, Control& control, int) {
    control.set_font_size(int_arg(engine, 1, 0));
    return std::nullopt;
}

template <std::derived_from<platform::Control> Control>
TextResult text_font(Engine& engine, Control& control, int) {
    control.set_font_name(engine.argument(1));
    return std::nullopt;
}

} // namespace rova::control_words
