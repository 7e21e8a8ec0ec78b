#include "lib/commands/print_webview.h"

namespace orvane::commands {

Result<Json> print_webview(App& app)
{
    // Only the window transport can print; in browser mode the browser's own print does it.
    if (!app.print_page)
        return make_error("브라우저 모드에서는 창 인쇄를 쓸 수 없습니다. 브라우저의 인쇄 기능을 사용하세요");
    if (auto printed = app.print_page(); !printed)
        return printed.error();
    return Json(nullptr);
}

}
