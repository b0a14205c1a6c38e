// The `reg` domain: the object's private settings, the shared settings, and general access to the five
// roots of the settings store.
#include "domains/domain_handlers.h"
#include "script/args.h"
#include "script/interpreter.h"
#include "services/registry_keys.h"

namespace rova {

namespace {

SettingsRoot root_of(std::string_view word) {
    if (word == "classes_root") return SettingsRoot::ClassesRoot;
    if (word == "local_machine") return SettingsRoot::LocalMachine;
    if (word == "users") return SettingsRoot::Users;
    if (word == "current_config") return SettingsRoot::CurrentConfig;
    return SettingsRoot::CurrentUser;
}

// The section key of `reg.load` / `reg.save`, or of their `shared` forms.
std::string private_section(Engine& engine) {
    std::string base = engine.keyword(3) == "shared" ? shared_key() : object_key(engine.package);
    return section_key(base, engine.argument(1));
}

TextResult load(Engine& engine) {
    auto value =
        engine.system.settings->read(SettingsRoot::CurrentUser, private_section(engine), engine.argument(2));
    return value ? *value : std::string(engine.argument(3));
}

TextResult save(Engine& engine) {
    engine.system.settings->write(SettingsRoot::CurrentUser, private_section(engine), engine.argument(2),
                                  engine.argument(3));
    return std::nullopt;
}

TextResult read(Engine& engine, SettingsRoot root) {
    auto value = engine.system.settings->read(root, engine.argument(1), engine.argument(2));
    return value ? *value : std::string(engine.argument(3));
}

} // namespace

TextResult reg_domain(Engine& engine) {
    std::string_view word = engine.keyword(2);
    if (word == "load") return load(engine);
    if (word == "save") return save(engine);
    SettingsStore& store = *engine.system.settings;
    SettingsRoot root = root_of(engine.keyword(3));
    std::string_view key = engine.argument(1);
    if (word == "read") return read(engine, root);
    if (word == "write") return truth(store.write(root, key, engine.argument(2), engine.argument(3)));
    if (word == "createkey") return truth(store.create_key(root, key) && store.key_exists(root, key));
    if (word == "deletekey") return truth(store.delete_key(root, key));
    if (word == "deletevalue") {
        if (!store.create_key(root, key)) return truth(false);
        return truth(store.delete_value(root, key, engine.argument(2)));
    }
    return unknown_command(engine);
}

} // namespace rova
