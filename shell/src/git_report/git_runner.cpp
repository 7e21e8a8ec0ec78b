/*
 * Runs git as a child process and turns what came of it into a Result: output text on success, a
 * message for the user otherwise. The argument list and the fixed environment go to run_child
 * together with the time limit. Its outcome is sorted first, and the exit status is looked at only
 * once git has ended by itself.
 */
#include "git_report/git_runner.h"

#include <cerrno>
#include <cstring>

#include "git_report/child_process.h"
#include "git_report/git_failure_text.h"
#include "host/url_codec.h"

namespace orvane::git_report {

namespace {

std::vector<std::pair<std::string, std::string>> const GIT_ENVIRONMENT {
    { "GIT_TERMINAL_PROMPT", "0" },
    { "GIT_SSH_COMMAND", "ssh -oBatchMode=yes -oStrictHostKeyChecking=accept-new -oConnectTimeout=10" },
    // Even a remote's redirect or a helper cannot bring in ext::, file:// or other transports.
    { "GIT_ALLOW_PROTOCOL", "http:https:ssh:git" },
    // The failure advice reads git's own English words; a translated git would hide them.
    { "LC_ALL", "C" },
};

}

Result<std::string> run_git(std::vector<std::string> const& arguments,
    std::optional<std::filesystem::path> const& working_folder, std::chrono::milliseconds time_limit)
{
    ChildCommand command { { "git" }, GIT_ENVIRONMENT, time_limit };
    if (working_folder) {
        // Git accepts -C only ahead of the subcommand, so it goes in before the caller's
        // arguments, as in "git -C /data/repo log".
        command.arguments.push_back("-C");
        command.arguments.push_back(working_folder->string());
    }
    command.arguments.insert(command.arguments.end(), arguments.begin(), arguments.end());

    auto run = run_child(command);
    switch (run.outcome) {
    case ChildRun::Outcome::StartFailed:
        if (run.error_number == ENOENT)
            return make_error("git이 설치되어 있지 않습니다. git 설치 후 다시 시도하세요.");
        return make_error("git 실행 실패: " + std::string(std::strerror(run.error_number)));
    case ChildRun::Outcome::WaitFailed:
        return make_error("git 대기 실패: " + std::string(std::strerror(run.error_number)));
    case ChildRun::Outcome::TimedOut:
        return make_error("저장소 조회가 시간을 초과했습니다.");
    case ChildRun::Outcome::Exited:
        break;
    }
    if (run.exit_status != 0)
        return make_error(git_failure_text(run.standard_error));
    // Names and messages in commits can hold bytes in other encodings, while callers are promised
    // UTF-8.
    return sanitize_utf8(run.standard_output);
}

}
