/*
 * Opens GTK's native file chooser without blocking and turns the user's response into JSON. The
 * request is read in full while the dialog is set up; what must outlive that call, the dialog
 * reference and the callback, sits in one heap record passed to the response signal. The response
 * handler takes the record back, collects the paths and calls back. A cancel answers null, a
 * single choice a string, a multiple choice an array, and a path that cannot be passed on an
 * error.
 */
#include "host/window/file_chooser.h"

#include <cctype>
#include <filesystem>
#include <memory>
#include <optional>

#include <gtk/gtk.h>

#include "host/glib_handles.h"

namespace orvane {

namespace {

// Holds the dialog's reference while it is on screen, since run_file_chooser returns before the
// user answers.
struct PendingChooser {
    GObjectPtr<GtkFileChooserNative> dialog;
    FileDialogDone done;
};

// GTK 3 matches patterns with case, so "png" becomes "*.[pP][nN][gG]".
std::string extension_pattern(std::string const& extension)
{
    if (extension == "*")
        return "*";
    std::string pattern = "*.";
    for (unsigned char c : extension) {
        if (std::isalpha(c)) {
            pattern += '[';
            pattern += static_cast<char>(std::tolower(c));
            pattern += static_cast<char>(std::toupper(c));
            pattern += ']';
        } else if (c == '*' || c == '?' || c == '[' || c == ']') {
            // Brackets make a glob character stand for itself: "a*" becomes "*.[aA][*]".
            pattern += '[';
            pattern += static_cast<char>(c);
            pattern += ']';
        } else {
            pattern += static_cast<char>(c);
        }
    }
    return pattern;
}

void apply_default_path(GtkFileChooser* chooser, FileDialogRequest const& request)
{
    if (!request.default_path || request.default_path->empty())
        return;
    std::filesystem::path path = *request.default_path;
    std::error_code ignored;
    // For saving, "/notes/a.md" opens "/notes", if it exists, with "a.md" filled in as the name.
    // An existing directory is opened with no name, and a relative path to no directory gives its
    // name alone.
    if (request.kind == FileDialogRequest::Kind::Save) {
        if (path.is_absolute() && std::filesystem::is_directory(path.parent_path(), ignored))
            gtk_file_chooser_set_current_folder(chooser, path.parent_path().c_str());
        if (!std::filesystem::is_directory(path, ignored))
            gtk_file_chooser_set_current_name(chooser, path.filename().c_str());
        else
            gtk_file_chooser_set_current_folder(chooser, path.c_str());
        return;
    }
    // For opening, tries the directory itself, then an existing file to preselect, then the parent
    // of a missing path. If none exists, the chooser keeps its own starting place.
    if (std::filesystem::is_directory(path, ignored))
        gtk_file_chooser_set_current_folder(chooser, path.c_str());
    else if (std::filesystem::exists(path, ignored))
        gtk_file_chooser_set_filename(chooser, path.c_str());
    else if (std::filesystem::is_directory(path.parent_path(), ignored))
        gtk_file_chooser_set_current_folder(chooser, path.parent_path().c_str());
}

// The page exchanges paths as JSON text; a name that is not UTF-8 cannot reach it unchanged.
Result<Json> path_answer(char const* filename)
{
    if (!g_utf8_validate(filename, -1, nullptr))
        return make_error(std::string("the chosen path is not valid UTF-8: ") + filename);
    return Json(filename);
}

Result<Json> chosen_paths(GtkFileChooser* chooser, bool multiple)
{
    if (!multiple) {
        GCharPtr filename(gtk_file_chooser_get_filename(chooser));
        if (!filename)
            return make_error("the chosen item is not a local file");
        return path_answer(filename.get());
    }
    GTextListPtr filenames(gtk_file_chooser_get_filenames(chooser));
    Json paths = Json::array();
    std::optional<Error> failure;
    // The first path that fails ends the loop, so the page gets the whole selection or an error,
    // not a partial list.
    for (GSList* item = filenames.get(); item && !failure; item = item->next) {
        auto path = path_answer(static_cast<char const*>(item->data));
        if (path)
            paths.push_back(*path);
        else
            failure = path.error();
    }
    if (failure)
        return *failure;
    return paths;
}

void on_response(GtkNativeDialog* native, gint response, gpointer data)
{
    // Takes ownership back from the signal, so the record and its dialog reference go when this
    // returns, after the chooser has been read.
    std::unique_ptr<PendingChooser> pending(static_cast<PendingChooser*>(data));
    auto* chooser = GTK_FILE_CHOOSER(native);
    // Any other response, such as closing the dialog, counts as a cancel and is no error.
    if (response != GTK_RESPONSE_ACCEPT) {
        pending->done(Json(nullptr));
        return;
    }
    pending->done(chosen_paths(chooser, gtk_file_chooser_get_select_multiple(chooser)));
}

}

void run_file_chooser(GtkWindow* parent, FileDialogRequest const& request, FileDialogDone done)
{
    GtkFileChooserAction action = GTK_FILE_CHOOSER_ACTION_OPEN;
    if (request.kind == FileDialogRequest::Kind::Save)
        action = GTK_FILE_CHOOSER_ACTION_SAVE;
    else if (request.directory)
        action = GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER;
    char const* title = request.title ? request.title->c_str() : nullptr;
    auto* pending = new PendingChooser { GObjectPtr<GtkFileChooserNative>(gtk_file_chooser_native_new(title, parent, action, nullptr, nullptr)), std::move(done) };
    auto* chooser = GTK_FILE_CHOOSER(pending->dialog.get());
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(pending->dialog.get()), TRUE);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    // GTK does not allow multiple selection in save mode, so request.multiple counts only for
    // opening.
    if (request.kind == FileDialogRequest::Kind::Save)
        gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    else
        gtk_file_chooser_set_select_multiple(chooser, request.multiple);
    for (auto const& filter : request.filters) {
        GtkFileFilter* gtk_filter = gtk_file_filter_new(); // the chooser takes the floating reference
        gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
        for (auto const& extension : filter.extensions)
            gtk_file_filter_add_pattern(gtk_filter, extension_pattern(extension).c_str());
        gtk_file_chooser_add_filter(chooser, gtk_filter);
    }
    apply_default_path(chooser, request);
    // From here the record belongs to on_response, which must run once for each dialog, as it
    // deletes the record.
    g_signal_connect(pending->dialog.get(), "response", G_CALLBACK(on_response), pending);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(pending->dialog.get()));
}

}
