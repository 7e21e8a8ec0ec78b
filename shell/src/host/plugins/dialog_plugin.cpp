/*
 * Turns the page's open and save commands into a file choice. Each handler checks that the
 * arguments are a JSON object, reads them into a FileDialogRequest, and hands that to the app's
 * chooser if one is set, or else takes the next answer of the dialog script. Both routes end in
 * the same callback, which sends the choice or the error to the page.
 */
#include "host/plugins/dialog_plugin.h"

#include <memory>

#include "host/plugins/dialog_script.h"
#include "host/plugins/plugin_arguments.h"

namespace orvane {

namespace {

// The page's options: title, defaultPath, filters [{name, extensions}], and for open multiple and directory.
Result<FileDialogRequest> read_request(CommandRequest const& request, FileDialogRequest::Kind kind, std::string_view command)
{
    // Precondition: request.json() is a non-null object, which dialog_handler checks before
    // calling; the dereference below relies on it.
    FileDialogRequest dialog;
    dialog.kind = kind;
    auto title = optional_string_argument(request, "title", command);
    if (!title)
        return title.error();
    dialog.title = *title;
    auto default_path = optional_string_argument(request, "defaultPath", command);
    if (!default_path)
        return default_path.error();
    dialog.default_path = *default_path;

    auto const& options = *request.json();
    if (auto filters = options.find("filters"); filters != options.end() && !filters->is_null()) {
        // A missing key and a value of the wrong type both throw a Json::exception, so one catch
        // covers either kind of malformed filter.
        try {
            for (auto const& filter : *filters)
                dialog.filters.push_back({ filter.at("name").get<std::string>(), filter.at("extensions").get<std::vector<std::string>>() });
        } catch (Json::exception const&) {
            return invalid_args_error("filters", command, "expected a list of {name, extensions}");
        }
    }
    if (kind == FileDialogRequest::Kind::Open) {
        for (auto [key, flag] : { std::pair { "multiple", &dialog.multiple }, std::pair { "directory", &dialog.directory } }) {
            auto value = options.find(key);
            if (value == options.end() || value->is_null())
                continue;
            if (!value->is_boolean())
                return invalid_args_error(key, command, "expected a boolean");
            *flag = value->get<bool>();
        }
    }
    return dialog;
}

PluginHandler dialog_handler(App& app, std::shared_ptr<DialogScript> script, FileDialogRequest::Kind kind, std::string_view command)
{
    // The handler keeps command as a view, so callers must pass text that lasts, such as the
    // literals below; app is held by reference and must outlive the handler too.
    return [&app, script, kind, command](CommandRequest const& request, Responder responder, CommandScope const&) {
        if (!request.json() || !request.json()->is_object())
            return responder.error(invalid_args_error("options", command, "expected a JSON object").message);
        auto dialog = read_request(request, kind, command);
        if (!dialog)
            return responder.error(dialog.error().message);
        auto answer = [responder](Result<Json> chosen) {
            if (!chosen)
                return responder.error(chosen.error().message);
            responder.json(*chosen);
        };
        if (app.show_file_dialog)
            return app.show_file_dialog(std::move(*dialog), answer);
        answer(script->next_answer());
    };
}

}

void register_dialog_plugin(PluginRegistry& plugins, App& app, std::filesystem::path script_file)
{
    // One script serves both commands, so they draw from one sequence: after an open took the
    // first answer, a save gets the second.
    auto script = std::make_shared<DialogScript>(std::move(script_file));
    plugins.add("plugin:dialog|open", dialog_handler(app, script, FileDialogRequest::Kind::Open, "open"));
    plugins.add("plugin:dialog|save", dialog_handler(app, script, FileDialogRequest::Kind::Save, "save"));
}

}
