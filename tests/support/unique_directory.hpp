#pragma once
// A new, empty directory of its own for whatever writes files while the suite runs, removed with
// everything in it when its owner goes.
//
// ctest runs many test processes at once, and under AddressSanitizer every process gets the same
// object addresses, so neither an address nor a fixed name keeps two processes apart. The
// directory is made by mkdtemp under the system temporary directory: the name is the tag plus six
// characters chosen so that no existing entry is reused, and the creation is atomic, so two
// processes (or two threads) never share one. Nothing is written into the temporary directory
// itself or into the source tree.
#include <stdlib.h>  // mkdtemp

#include <cerrno>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace orvan::testing {

class UniqueDirectory {
  public:
    // The tag names the directory (characters other than letters, digits, '-', '_' and '.' become
    // '_'; at most 100 are kept) so that a directory left by a crashed process tells its owner.
    explicit UniqueDirectory(std::string_view tag) {
        std::string name = "orvan-";
        for (char c : tag.substr(0, 100)) {
            const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                               c == '-' || c == '_' || c == '.';
            name += plain ? c : '_';
        }
        name += "-XXXXXX";
        const std::string pattern = (std::filesystem::temp_directory_path() / name).string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (::mkdtemp(buffer.data()) == nullptr)
            throw std::system_error(errno, std::generic_category(), "cannot create a directory " + pattern);
        path_ = buffer.data();
    }
    ~UniqueDirectory() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    UniqueDirectory(const UniqueDirectory&) = delete;
    UniqueDirectory& operator=(const UniqueDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace orvan::testing
