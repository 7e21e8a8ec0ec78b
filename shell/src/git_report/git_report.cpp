#include "git_report/git_report.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <system_error>

#include "git_report/cache_folder.h"
#include "git_report/git_runner.h"
#include "git_report/remote_address.h"
#include "git_report/repository_locks.h"
#include "git_report/text_trim.h"

namespace orvane::git_report {

namespace {

namespace fs = std::filesystem;

// One git run per commit, so only the newest commits get their branches.
constexpr size_t BRANCH_LOOKUP_LIMIT = 50;

Result<void> bring_cache_up_to_date(fs::path const& cache, std::string const& address, GitTimeLimits const& limits)
{
    std::error_code error;
    if (fs::exists(cache / "HEAD", error)) {
        auto fetched = run_git({ "fetch", "--prune", "--no-tags", "origin", "+refs/heads/*:refs/heads/*" }, cache, limits.fetch);
        if (!fetched)
            return fetched.error();
        return {};
    }
    fs::create_directories(cache.parent_path(), error);
    if (error)
        return make_error("캐시 폴더 생성 실패: " + error.message());
    auto unfinished = unfinished_clone_path(cache);
    // What an interrupted clone left behind; a failure shows up as the clone's own error.
    fs::remove_all(unfinished, error);
    auto cloned = run_git({ "clone", "--bare", "--filter=blob:none", "--", address, unfinished.string() }, std::nullopt,
        limits.clone);
    if (!cloned)
        return cloned.error();
    // A cache folder without HEAD holds no clone, and a rename cannot replace a folder that is not empty.
    fs::remove_all(cache, error);
    fs::rename(unfinished, cache, error);
    if (error)
        return make_error("캐시 폴더 이동 실패: " + error.message());
    return {};
}

void look_up_branches(fs::path const& cache, std::vector<GitCommit>& commits, GitTimeLimits const& limits)
{
    size_t count = std::min(commits.size(), BRANCH_LOOKUP_LIMIT);
    for (size_t i = 0; i < count; ++i) {
        auto listed = run_git({ "branch", "--format=%(refname:short)", "--contains", commits[i].hash }, cache, limits.branch);
        // A failed lookup only leaves the commit without branches.
        if (listed)
            commits[i].branches = parse_branch_list(*listed);
    }
}

}

Result<std::vector<GitCommit>> collect_git_report(fs::path const& data_dir, GitReportRequest const& request,
    GitTimeLimits const& limits)
{
    std::string address(trim_white_space(request.url));
    if (!is_allowed_remote_address(address))
        return make_error("저장소 주소가 올바르지 않습니다.");
    std::string author_email(trim_white_space(request.author_email));
    if (author_email.empty())
        return make_error("작성자 이메일이 설정되지 않았습니다.");

    auto cache = cache_folder_path(data_dir, address);
    auto lock = repository_lock(cache.string());
    std::unique_lock<std::mutex> held;
    try {
        held = std::unique_lock(*lock);
    } catch (std::system_error const&) {
        return make_error("내부 락 오류");
    }

    if (auto updated = bring_cache_up_to_date(cache, address, limits); !updated)
        return updated.error();
    auto log = run_git({ "log", "--all", "--since=" + request.since, "--until=" + request.until, "--date=iso-strict", LOG_FORMAT },
        cache, limits.log);
    if (!log)
        return log.error();
    auto commits = parse_git_log(*log, author_email);
    look_up_branches(cache, commits, limits);
    return commits;
}

Result<Json> git_report_commits(App& app, std::string const& url, std::string const& author_email,
    std::string const& since_iso, std::string const& until_iso)
{
    try {
        auto commits = collect_git_report(app.paths().data_dir, { url, author_email, since_iso, until_iso });
        if (!commits)
            return commits.error();
        Json list = Json::array();
        for (auto const& commit : *commits)
            list.push_back(to_json(commit));
        return list;
    } catch (std::exception const& failure) {
        // Only an internal failure gets here, such as no thread left for a pipe reader.
        return make_error(failure.what());
    }
}

}
