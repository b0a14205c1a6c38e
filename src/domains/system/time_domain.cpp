// The `time` domain: tick counter, chronometer, local date and time fields, day numbers, time zone.
#include "domains/domain_handlers.h"
#include "domains/system/time_arithmetic.h"
#include "script/args.h"
#include "script/interpreter.h"

namespace rova {

namespace {

// An impossible date stops the statement through the error handling, as a failed conversion does.
constexpr std::string_view kInvalidDate = "Invalid date";

TextResult tick_command(Engine& engine) {
    // Tick readings come from the raw counter of system.clock, scaled by the frequency stored in
    // system.time.
    SystemServices& system = engine.system;
    std::string_view word = engine.keyword(3);
    if (word == "get")
        return number_text(
            ticks_since(system.clock->counter(), system.time.last_reset, system.time.frequency));
    if (word == "getlastreset")
        return number_text(
            static_cast<std::int32_t>(last_reset_ticks(system.time.last_reset, system.time.frequency)));
    if (word == "reset") {
        // A reset only moves the base. Later `tick.get` results count from this reading.
        system.time.last_reset = system.clock->counter();
        return std::nullopt;
    }
    return unknown_command(engine);
}

TextResult chrono_command(Engine& engine) {
    TimeState& time = engine.system.time;
    std::string_view word = engine.keyword(3);
    if (word == "start") {
        // The chronometer runs on the host's millisecond clock, not on the raw counter that tick
        // uses.
        time.chrono_start = engine.host().tick_ms();
        return std::nullopt;
    }
    if (word == "stop")
        return number_text(static_cast<std::int32_t>(engine.host().tick_ms() - time.chrono_start));
    if (word == "get") return number_text(static_cast<std::int32_t>(engine.host().tick_ms()));
    return unknown_command(engine);
}

TextResult date_to_number(Engine& engine) {
    // Year, month and day come from arguments 1 to 3 and default to 0, so a missing argument makes
    // the date invalid.
    auto number = day_number(int_arg(engine, 1, 0), int_arg(engine, 2, 0), int_arg(engine, 3, 0));
    if (!number) {
        report_script_error(engine, kInvalidDate);
        // Besides the error report, the abort flag is set, so the rest of the statement does not
        // run.
        engine.statement.abort = true;
        return std::nullopt;
    }
    return number_text(*number);
}

// `time.numberto<field>`: 0 for a day number outside the years 1 to 9999.
TextResult number_to(Engine& engine, int CivilDate::*field) {
    // The member pointer picks the field. For example, numbertoyear with 25569 gives 1970, and
    // numbertoday with 0 gives 30.
    auto date = date_of_day_number(int_arg(engine, 1, 0));
    return number_text(date ? (*date).*field : 0);
}

// The current-time fields, all from one reading taken before the word is looked at.
TextResult local_field(Engine& engine, std::string_view word) {
    // An unknown word still costs one clock reading before unknown_command.
    LocalDateTime now = engine.system.clock->local_now();
    if (word == "hour") return number_text(now.hour);
    if (word == "minute") return number_text(now.minute);
    if (word == "second") return number_text(now.second);
    if (word == "millisecond") return number_text(now.millisecond);
    if (word == "day") return number_text(now.day);
    if (word == "month") return number_text(now.month);
    if (word == "year") return number_text(now.year);
    // The clock's day of the week is moved up by one, so 0 prints as 1.
    if (word == "dayofweek") return number_text(now.day_of_week + 1);
    // The date is printed as a day number. An impossible date from the clock prints 0 rather than
    // an error.
    if (word == "date") return number_text(day_number(now.year, now.month, now.day).value_or(0));
    return unknown_command(engine);
}

} // namespace

// The fixed words are tested first. Any other word goes to local_field, which ends in
// unknown_command. zone gives the seconds west of the clock's time zone, and daylight gives 1 or
// 0.
TextResult time_domain(Engine& engine) {
    std::string_view word = engine.keyword(2);
    if (word == "tick") return tick_command(engine);
    if (word == "chrono") return chrono_command(engine);
    if (word == "datetonumber") return date_to_number(engine);
    if (word == "numbertoyear") return number_to(engine, &CivilDate::year);
    if (word == "numbertomonth") return number_to(engine, &CivilDate::month);
    if (word == "numbertoday") return number_to(engine, &CivilDate::day);
    if (word == "zone") return number_text(engine.system.clock->zone().seconds_west);
    if (word == "daylight") return number_text(engine.system.clock->zone().daylight ? 1 : 0);
    return local_field(engine, word);
}

} // namespace rova
