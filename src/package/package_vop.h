// What the vop command domain does with packages, as plain functions over the package state. The
// commands that build or extract another package keep the running object's identity unchanged.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "package/package.h"

namespace rova::package {

struct CreateRequest {
    std::filesystem::path folder{};
    std::filesystem::path package{};
    std::string filter{};
    std::string object_id{};  // empty: a new random token
    std::string parent_id{};  // empty: the current object id
    std::string short_text{}; // empty: the current short text
    std::string long_text{};  // empty: the current long text
    std::string family_id{};  // empty: the current family id
    bool include_sources = false;
};

// vop.create: builds with the given identity, then restores the four current header fields.
BuildOutcome create_package(PackageState& state, const CreateRequest& request);

// vop.rebuild: makes the package file writable and packs the working folder into it with the current
// header fields and family, without sources.
BuildOutcome rebuild_package(PackageState& state, const std::filesystem::path& package);

// vop.extract: extracts into the folder without registering or making a working folder, then restores
// the four current header fields (the last-read family id keeps the package's).
ExtractOutcome extract_other_package(PackageState& state, const std::filesystem::path& package,
                                     const std::filesystem::path& folder, std::string_view filter);

// vop.currentheader.get: object id, parent id, short text, long text and family id joined by "^^".
std::string current_header_text(const PackageState& state);

// vop.currentheader.set: each field cut to its width; an empty argument empties the field.
void set_current_header(PackageState& state, std::string_view object_id, std::string_view parent_id,
                        std::string_view short_text, std::string_view long_text, std::string_view family_id);

} // namespace rova::package
