#include "git_report/git_report.h"

namespace orvane::git_report {

Result<Json> git_report_commits(App&, std::string const&, std::string const&, std::string const&, std::string const&)
{
    return make_error("git 기록 읽기는 아직 구현되지 않았습니다");
}

}
