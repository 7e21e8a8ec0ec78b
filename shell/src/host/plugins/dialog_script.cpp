/*
 * Plays back file dialog answers from a script: each call opens the file again, skips the answers
 * already used and checks that the next one has an allowed shape.
 */
#include "host/plugins/dialog_script.h"

#include <fstream>
#include <string>

namespace orvane {

namespace {

bool is_answer(Json const& value)
{
    if (value.is_null() || value.is_string())
        return true;
    if (!value.is_array())
        return false;
    for (auto const& item : value) {
        if (!item.is_string())
            return false;
    }
    return true;
}

}

DialogScript::DialogScript(std::filesystem::path file)
    : m_file(std::move(file))
{
}

Result<Json> DialogScript::next_answer()
{
    std::lock_guard lock(m_mutex);
    if (m_file.empty())
        return Json(nullptr);
    // Read afresh each time, so a test may write the answers after the program has started.
    std::ifstream in(m_file);
    if (!in)
        return make_error("cannot read the dialog script " + m_file.string());
    // Counted only once the file is open, so a call that fails to open it uses up no answer, while
    // a malformed line does.
    size_t const wanted = m_used++;
    size_t index = 0;
    size_t line_number = 0;
    for (std::string line; std::getline(in, line);) {
        ++line_number;
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        if (index++ != wanted)
            continue;
        auto answer = Json::parse(line, nullptr, false);
        if (answer.is_discarded() || !is_answer(answer))
            return make_error("dialog script line " + std::to_string(line_number) + " is not a path, a list of paths or null");
        return answer;
    }
    return Json(nullptr);
}

}
