// The package's engine-wide state: the current header fields, the working folder, the generator and
// the instance registrations. The Engine holds one; the package functions take it by reference.
#pragma once

#include <filesystem>
#include <string>

#include "package/random_generator.h"
#include "platform/instance_counter.h"

namespace rova {

// The four fields the vop domain saves before it builds or extracts another package.
struct HeaderFields {
    std::string object_id;  // up to 16 bytes
    std::string parent_id;  // up to 16
    std::string short_text; // up to 50
    std::string long_text;  // up to 200
};

struct PackageState {
    HeaderFields header;
    std::string family_id;                // set only by a read that registers instances (start-up)
    std::string last_read_family_id;      // set by every read
    std::string working_folder;           // ends with '/'; empty until start-up makes it
    std::string working_folder_bare;      // the same without the final '/'
    std::filesystem::path package_path;   // the running object's package; start-up sets it
    std::filesystem::path app_folder;     // the object's own folder when it runs from elsewhere (vop run)
    std::filesystem::path runtime_folder; // the per-user folder that holds working folders
    RandomGenerator random;
    InstanceRegistration object_instance; // kInstanceBaseName + object id
    InstanceRegistration family_instance; // kInstanceBaseName + family id
};

} // namespace rova
