// The vop domain's package operations. Building or extracting another package overwrites the current
// header fields, so each saves them first and puts them back afterwards.
#include "package/package_vop.h"

#include <system_error>

#include "package/package_format.h"

namespace rova::package {

namespace {

// Keeps the first width bytes, counted in bytes rather than characters; a shorter text comes back
// whole.
std::string cut(std::string_view text, std::size_t width) {
    return std::string(text.substr(0, width));
}

// Adds the owner's write bit only to an existing file; errors go into the error code and are not
// reported, so a failure here does not stop the build.
void make_writable(const std::filesystem::path& package) {
    std::error_code error;
    if (std::filesystem::exists(package, error))
        std::filesystem::permissions(package, std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add, error);
}

} // namespace

BuildOutcome create_package(PackageState& state, const CreateRequest& request) {
    // A copy of the whole header, taken before any field changes; the defaults below read it, and
    // it is put back after the build whatever the outcome.
    const HeaderFields saved = state.header;
    HeaderFields& fields = state.header;
    // An empty parent defaults to the running object's id, so the new package names the current
    // object as its parent.
    fields.parent_id = cut(request.parent_id.empty() ? saved.object_id : request.parent_id, kParentWidth);
    fields.object_id =
        request.object_id.empty() ? random_token(state.random) : cut(request.object_id, kObjectWidth);
    // An empty text keeps the current one, since the fields still equal the saved copy at this
    // point.
    if (!request.short_text.empty()) fields.short_text = cut(request.short_text, kShortWidth);
    if (!request.long_text.empty()) fields.long_text = cut(request.long_text, kLongWidth);
    // The family is not part of HeaderFields; it reaches the build as an option, and the state's
    // family id is not changed.
    const std::string family =
        cut(request.family_id.empty() ? state.family_id : request.family_id, kFamilyWidth);
    make_writable(request.package);
    // The build options carry no object id, parent or texts, so the new identity reaches the build
    // through state.header.
    BuildOutcome outcome = build_package(state, {.folder = request.folder,
                                                 .package = request.package,
                                                 .filter = request.filter,
                                                 .include_sources = request.include_sources,
                                                 .family_id = family});
    state.header = saved;
    return outcome;
}

BuildOutcome rebuild_package(PackageState& state, const std::filesystem::path& package) {
    make_writable(package);
    // Packs the working folder, given without its final '/', with no filter.
    return build_package(state, {.folder = state.working_folder_bare,
                                 .package = package,
                                 .filter = {},
                                 .include_sources = false,
                                 .family_id = state.family_id});
}

ExtractOutcome extract_other_package(PackageState& state, const std::filesystem::path& package,
                                     const std::filesystem::path& folder, std::string_view filter) {
    const HeaderFields saved = state.header;
    // No working folder is made and no instances are registered, so the running object's folder
    // and registrations stay; afterwards only the four header fields are put back, and any other
    // state the read sets stays as it left it.
    ExtractOutcome outcome = extract_package(state, {.package = package,
                                                     .target = folder,
                                                     .make_working_folder = false,
                                                     .filter = std::string(filter),
                                                     .register_instances = false});
    state.header = saved;
    return outcome;
}

// Each of the four fields is followed by the separator and the family id comes last, so four empty
// fields give four separators in a row.
std::string current_header_text(const PackageState& state) {
    std::string text;
    for (const std::string* field : {&state.header.object_id, &state.header.parent_id,
                                     &state.header.short_text, &state.header.long_text}) {
        text += *field;
        text += kArraySeparator;
    }
    text += state.family_id;
    return text;
}

void set_current_header(PackageState& state, std::string_view object_id, std::string_view parent_id,
                        std::string_view short_text, std::string_view long_text, std::string_view family_id) {
    // All five values are overwritten; unlike create_package, nothing falls back to a current
    // value.
    state.header.object_id = cut(object_id, kObjectWidth);
    state.header.parent_id = cut(parent_id, kParentWidth);
    state.header.short_text = cut(short_text, kShortWidth);
    state.header.long_text = cut(long_text, kLongWidth);
    state.family_id = cut(family_id, kFamilyWidth);
}

} // namespace rova::package
