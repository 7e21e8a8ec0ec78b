/*
 * Selects embedded JSON files by folder and parses them, and reads optional lists out of parsed
 * objects. The two functions report failure differently: the first returns an error result, the
 * second throws and leaves the catch to the parser calling it.
 */
#include "host/authority/data_files.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace orvane {

Result<std::vector<Json>> json_documents_below(std::span<EmbeddedFile const> files, std::initializer_list<std::string_view> folders)
{
    std::vector<Json> documents;
    for (auto folder : folders) {
        std::vector<EmbeddedFile> chosen;
        for (auto const& file : files) {
            if (file.name.starts_with(folder) && file.name.ends_with(".json"))
                chosen.push_back(file);
        }
        // Sorting within one folder keeps the order of the folders themselves, whatever order the
        // files were embedded in.
        std::sort(chosen.begin(), chosen.end(), [](auto const& a, auto const& b) { return a.name < b.name; });
        for (auto const& file : chosen) {
            // With exceptions turned off, a syntax error gives a discarded value, tested next.
            documents.push_back(Json::parse(file.bytes, nullptr, false));
            if (documents.back().is_discarded())
                return make_error(std::string(file.name) + " is not valid JSON");
        }
    }
    return documents;
}

std::vector<Json> json_list(Json const& object, char const* key)
{
    if (!object.contains(key))
        return {};
    auto const& list = object.at(key);
    if (!list.is_array())
        throw std::invalid_argument(std::string(key) + " must be a list");
    return { list.begin(), list.end() };
}

}
