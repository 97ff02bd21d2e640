/*
 * Turns a failure to claim the data folder into text for the user, and ends a failed start by
 * giving shell::fatal the message and a callback that shows the notice.
 */
#include "app/start_notice.hpp"

#include "shell/fatal.hpp"
#include "shell/message_dialog.hpp"

namespace app {

StartNotice start_notice(const shell::InstanceFailure& failure, const std::filesystem::path& data_dir) {
  const std::string title = "Tempovia 无法启动";
  switch (failure.problem) {
    case shell::InstanceProblem::NotAnswering:
      return {title,
              "Tempovia 已经在运行，但它没有响应，也没有退出。\n\n"
              "请先关闭正在运行的 Tempovia 窗口；如果关不掉，请在系统监视器中结束“tempovia”进程，"
              "然后重新打开 Tempovia。"};
    // Leaves the switch for the text below, which also names the folder and quotes the failure's
    // own message.
    case shell::InstanceProblem::CannotLock:
      break;
  }
  return {title, "Tempovia 无法锁定它的数据文件夹：\n" + data_dir.string() +
                     "\n\n没有这把锁，两个同时运行的 Tempovia 会互相覆盖数据，所以程序没有启动。"
                     "这通常是因为数据文件夹位于不支持文件锁的网络磁盘上。\n\n"
                     "请把数据文件夹放在本机磁盘上（或把环境变量 XDG_DATA_HOME 设为本机磁盘上的文件夹），"
                     "或请管理员为该网络磁盘启用文件锁服务，然后重新打开 Tempovia。\n\n详细信息：" +
                     failure.message};
}

void show_start_notice_dialog(const StartNotice& notice) {
  shell::show_error_dialog(notice.title, notice.text);
}

void end_failed_start(const StartFailure& failure, const ShowStartNotice& show) {
  shell::fatal("Failed to setup app: " + failure.message, [&] {
    // A failure to create the folder carries no notice, and calling an empty std::function would
    // throw.
    if (failure.notice && show) show(*failure.notice);
  });
}

}  // namespace app
